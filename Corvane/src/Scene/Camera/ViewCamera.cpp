/*
 * A look-at camera with a left-handed perspective projection whose setters cache their inputs and
 * derive the matrices at once; by default it looks from the origin down +Z with +Y up.
 */
#include "Engine/Scene/Camera/ViewCamera.h"

CViewCamera::CViewCamera()
{
    SetView(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 1, 0));
    SetProjection(D3DX_PI / 4, 1.0f, 1.0f, 1000.0f);
}

void CViewCamera::SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up)
{
    m_Eye = eye;
    m_LookAt = lookAt;
    m_Up = up;
    const D3DXVECTOR3 direction = lookAt - eye;
    D3DXVec3Normalize(&m_ViewDirection, &direction);
    D3DXVec3Cross(&m_Cross, &m_ViewDirection, &up);
    D3DXMatrixLookAtLH(&m_View, &eye, &lookAt, &up);
    // The inverse view with its translation cleared carries only the camera's rotation.
    D3DXMatrixInverse(&m_Billboard, nullptr, &m_View);
    m_Billboard._41 = 0;
    m_Billboard._42 = 0;
    m_Billboard._43 = 0;
}

void CViewCamera::SetProjection(float fieldOfView, float aspect, float nearPlane, float farPlane)
{
    m_fFieldOfView = fieldOfView;
    m_fAspect = aspect;
    m_fNearPlane = nearPlane;
    m_fFarPlane = farPlane;
    D3DXMatrixPerspectiveFovLH(&m_Projection, fieldOfView, aspect, nearPlane, farPlane);
}
