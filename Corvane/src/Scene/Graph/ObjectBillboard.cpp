// The billboard turn of Object::UpdateTransform: after world = local x parent world, a billboard
// object turns toward the billboard camera. Degenerate set-ups (the camera at the object, a
// direction along the turning axis, a world matrix without an inverse) leave the world matrix as
// it is rather than putting a NaN into it.
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/MatrixHelpers.h"
#include "Engine/Scene/Graph/Object.h"

namespace
{
// False for a vector of no length, which has no direction.
bool Normalize(D3DXVECTOR3& vector)
{
    const float length = D3DXVec3Length(&vector);
    if (!(length > 0))
        return false;
    vector /= length;
    return true;
}

D3DXMATRIX RotationFromRows(const D3DXVECTOR3& x, const D3DXVECTOR3& y, const D3DXVECTOR3& z)
{
    return D3DXMATRIX(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1);
}

// Local X goes to a, local Y to b (the negated horizontal part of the camera's up direction), Z stays.
bool TowardCameraUp(const D3DXMATRIX& world, Camera& camera, D3DXMATRIX& rotation)
{
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &world))
        return false;
    const D3DXVECTOR3 position = ToVector3(camera.GetWorldPosition());
    const D3DXMATRIX& view = camera.GetViewMatrix();
    const D3DXVECTOR3 viewUp(view._12, view._22, view._32);
    const D3DXVECTOR3 above = position + D3DXVec3Length(&position) * viewUp;
    D3DXVECTOR3 first;
    D3DXVECTOR3 second;
    D3DXVec3TransformCoord(&first, &position, &inverse);
    D3DXVec3TransformCoord(&second, &above, &inverse);
    D3DXVECTOR3 up = second - first;
    if (!Normalize(up))
        return false;
    D3DXVECTOR3 a(-up.y, up.x, 0);
    if (!Normalize(a))
        return false;
    D3DXVECTOR3 b(-a.y, a.x, 0);
    Normalize(b);
    rotation = RotationFromRows(a, b, D3DXVECTOR3(0, 0, 1));
    return true;
}

// Turns about the object's own Z axis until its local +Y points at the camera.
bool AboutOwnZ(const D3DXMATRIX& world, const Camera& camera, D3DXMATRIX& rotation)
{
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &world))
        return false;
    const D3DXMATRIX cameraInLocal = camera.GetWorldMatrix() * inverse;
    D3DXVECTOR3 d(cameraInLocal._41, cameraInLocal._42, 0);
    if (!Normalize(d))
        return false;
    D3DXVECTOR3 e(d.y, -d.x, 0);
    Normalize(e);
    rotation = RotationFromRows(e, d, D3DXVECTOR3(0, 0, 1));
    return true;
}

// Full facing: local X to the right, local Y toward the camera, local Z up.
bool FacingCamera(const D3DXMATRIX& world, Camera& camera, D3DXMATRIX& rotation)
{
    D3DXVECTOR3 forward = ToVector3(camera.GetWorldPosition()) - D3DXVECTOR3(world._41, world._42, world._43);
    if (!Normalize(forward))
        return false;
    const D3DXVECTOR3 up = camera.GetUpVector();
    D3DXVECTOR3 x;
    D3DXVec3Cross(&x, &forward, &up);
    if (!Normalize(x))
        return false;
    D3DXVECTOR3 z;
    D3DXVec3Cross(&z, &x, &forward);
    Normalize(z);
    rotation = RotationFromRows(x, forward, z);
    return true;
}
}  // namespace

void Object::ApplyBillboard()
{
    Camera* const camera = GetBillboardCamera();
    if (!m_bBillboard || !camera)
        return;
    D3DXMATRIX rotation;
    if (m_bBB3Billboard)
    {
        if (TowardCameraUp(m_World, *camera, rotation))
            m_World = rotation * m_World;
        return;
    }
    if (m_bAxisBillboard)
    {
        if (AboutOwnZ(m_World, *camera, rotation))
            m_World = rotation * m_World;
        return;
    }
    if (!FacingCamera(m_World, *camera, rotation))
        return;
    D3DXMATRIX translation;
    D3DXMATRIX scale;
    D3DXMATRIX oldRotation;
    DecomposeMatrix(m_World, &translation, &scale, &oldRotation);
    m_World = rotation * scale * translation;
}
