// Small vector helpers of the controlled cameras, which turn and move in plain vector steps, and
// their key lookups.
#pragma once

#include <d3dx9math.h>

#include <algorithm>

inline D3DXVECTOR3 Normalized(const D3DXVECTOR3& vector)
{
    D3DXVECTOR3 result;
    D3DXVec3Normalize(&result, &vector);
    return result;
}

inline D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 result;
    D3DXVec3Cross(&result, &a, &b);
    return result;
}

inline D3DXVECTOR3 Transformed(const D3DXVECTOR3& vector, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 result;
    D3DXVec3TransformCoord(&result, &vector, &matrix);
    return result;
}

inline D3DXVECTOR3 Rotated(const D3DXVECTOR3& vector, const D3DXVECTOR3& axis, float angle)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationAxis(&rotation, &axis, angle);
    return Transformed(vector, rotation);
}

template <size_t N>
bool IsKeyIn(const int (&keys)[N], int virtualKey)
{
    return std::find(keys, keys + N, virtualKey) != keys + N;
}
