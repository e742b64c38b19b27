/*
 * Holds one random rotation and premultiplies the object's world matrix by it on every Apply. When
 * the local timer reaches the last hold time, it draws new angles and a new hold.
 */
#include "RandomRotationModifier.h"

#include "Engine/Scene/Graph/Object.h"
#include "Engine/Utils/RandomSource.h"

namespace
{
float DrawUnit()
{
    return static_cast<float>(DrawRandom()) / 32767.0f;
}

float DrawAngle(float maxAngle)
{
    // Maps a unit draw onto [-maxAngle, maxAngle]: with 0.35, a unit of 0 gives -0.35 and a unit
    // of 1 gives 0.35.
    return -maxAngle + DrawUnit() * 2.0f * maxAngle;
}
}  // namespace

CRandomRotationModifier::CRandomRotationModifier()
{
    D3DXMatrixIdentity(&m_Rotation);
}

void CRandomRotationModifier::SetParameters(const D3DXVECTOR3& maxAngles, float minInterval, float maxInterval)
{
    m_MaxAngleX = maxAngles.x;
    m_MaxAngleY = maxAngles.y;
    m_MaxAngleZ = maxAngles.z;
    m_MinInterval = minInterval;
    m_MaxInterval = maxInterval;
}

void CRandomRotationModifier::Apply(Object* object)
{
    // m_NextChange starts at 0, so the first Apply draws a rotation.
    if (!(m_Timer.GetTime() < m_NextChange))
    {
        m_Timer.SetTime(0);
        // With hold bounds 0.3 and 2.5, a unit draw of 0.5 gives 1.4.
        m_NextChange = m_MinInterval + DrawUnit() * (m_MaxInterval - m_MinInterval);
        const float ry = DrawAngle(m_MaxAngleY);
        const float rx = DrawAngle(m_MaxAngleX);
        const float rz = DrawAngle(m_MaxAngleZ);
        D3DXMATRIX aboutY;
        D3DXMATRIX aboutX;
        D3DXMATRIX aboutZ;
        D3DXMatrixRotationY(&aboutY, ry);
        D3DXMatrixRotationX(&aboutX, rx);
        D3DXMatrixRotationZ(&aboutZ, rz);
        m_Rotation = aboutY * aboutX * aboutZ;
    }
    // Premultiplying turns the object about its local origin inside this update's world matrix.
    object->SetWorldMatrix(m_Rotation * object->GetWorldMatrix());
    if (object->IsStatic())
        object->MakeDynamic();
}
