/*
 * Turns the last direction about Z by a random angle within the maximum and scales the result to
 * the hop's length.
 */
#include "FlyPointSelection.h"

#include "Engine/Utils/FloatMath.h"

D3DXVECTOR3 CFlyForwardFunctor::SelectNextPoint(const D3DXVECTOR3& direction, float length)
{
    const float angle = RandomRange(-m_fMaxAngle, m_fMaxAngle);
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, angle);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &direction, &turn);
    // The negated test also sends a NaN length to the zero offset.
    if (!(D3DXVec3Length(&turned) > 0.0f))
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &turned);
    return unit * length;
}
