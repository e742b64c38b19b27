/*
 * Matrix helpers for logging, element-wise blending, and splitting a matrix into translation,
 * scale and rotation matrices.
 */
#include "Engine/Scene/Graph/MatrixHelpers.h"

#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Log.h"

void PrintMatrix(CLog& log, const D3DXMATRIX& matrix)
{
    for (int row = 0; row < 4; ++row)
        LogPrint(log, "%f %f %f %f\n", matrix(row, 0), matrix(row, 1), matrix(row, 2), matrix(row, 3));
}

// Blends every element independently, with t unclamped: t = 0 gives a and t = 1 gives b.
D3DXMATRIX LerpMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b, float t)
{
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result(row, column) = a(row, column) * (1.0f - t) + b(row, column) * t;
    return result;
}

// Translation comes from the fourth row. Each of the first three columns gives its length as the
// diagonal scale, and that column divided by its length becomes the rotation column. A zero-length
// column yields zero rather than a division by zero.
void DecomposeMatrix(const D3DXMATRIX& matrix, D3DXMATRIX* translation, D3DXMATRIX* scale, D3DXMATRIX* rotation)
{
    D3DXMatrixTranslation(translation, matrix._41, matrix._42, matrix._43);
    D3DXMatrixIdentity(scale);
    D3DXMatrixIdentity(rotation);
    for (int column = 0; column < 3; ++column)
    {
        const float length = SqrtF(matrix(0, column) * matrix(0, column) + matrix(1, column) * matrix(1, column) +
                                   matrix(2, column) * matrix(2, column));
        (*scale)(column, column) = length;
        const float inverse = length > 0 ? 1.0f / length : 0.0f;
        for (int row = 0; row < 3; ++row)
            (*rotation)(row, column) = matrix(row, column) * inverse;
    }
}
