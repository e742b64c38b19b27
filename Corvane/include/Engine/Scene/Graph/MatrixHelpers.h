// Matrix helpers of the scene graph: printing to a log, element-wise blending and the split of a
// world matrix into translation, scale and rotation that billboards rebuild from.
#pragma once

#include <d3dx9math.h>

class CLog;

// The four rows, each "%f %f %f %f\n".
void PrintMatrix(CLog& log, const D3DXMATRIX& matrix);
// a (1 - t) + b t, element by element.
D3DXMATRIX LerpMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b, float t);
// Translation: the identity with the matrix's translation row. Scale: the lengths of the first three
// columns of the upper 3x3 part on the diagonal. Rotation: that 3x3 part with each column
// normalised (a zero column stays zero), in an otherwise identity matrix.
void DecomposeMatrix(const D3DXMATRIX& matrix, D3DXMATRIX* translation, D3DXMATRIX* scale, D3DXMATRIX* rotation);
