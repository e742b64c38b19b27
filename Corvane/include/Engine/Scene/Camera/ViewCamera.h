// A simple look-at camera: view, billboard and perspective projection matrices from an eye, a
// look-at point and an up vector.
#pragma once

#include <d3dx9math.h>

class CViewCamera
{
public:
    // Eye at the origin looking along +z with +y up; a quarter-turn field of view, aspect 1, near 1,
    // far 1000.
    CViewCamera();

    void SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up);
    void SetProjection(float fieldOfView, float aspect, float nearPlane, float farPlane);

    const D3DXVECTOR3& GetEye() const { return m_Eye; }
    const D3DXVECTOR3& GetLookAt() const { return m_LookAt; }
    const D3DXVECTOR3& GetUp() const { return m_Up; }
    const D3DXVECTOR3& GetViewDirection() const { return m_ViewDirection; }
    const D3DXVECTOR3& GetCross() const { return m_Cross; }
    const D3DXMATRIX& GetViewMatrix() const { return m_View; }
    // The inverse view without translation: turns a quad to face the camera.
    const D3DXMATRIX& GetBillboardMatrix() const { return m_Billboard; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_Projection; }
    float GetFieldOfView() const { return m_fFieldOfView; }
    float GetAspect() const { return m_fAspect; }
    float GetNearPlane() const { return m_fNearPlane; }
    float GetFarPlane() const { return m_fFarPlane; }

private:
    D3DXVECTOR3 m_Eye;
    D3DXVECTOR3 m_LookAt;
    D3DXVECTOR3 m_Up;
    D3DXVECTOR3 m_ViewDirection;
    D3DXVECTOR3 m_Cross;
    D3DXMATRIX m_View;
    D3DXMATRIX m_Billboard;
    float m_fFieldOfView = 0;
    float m_fAspect = 0;
    float m_fNearPlane = 0;
    float m_fFarPlane = 0;
    D3DXMATRIX m_Projection;
};
