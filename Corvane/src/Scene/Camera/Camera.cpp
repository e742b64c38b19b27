/*
 * Holds a camera's lens and builds its projection, derives the view from the world matrix, an
 * optional target and an optional reflection, and hands both to the device. Apply is the per-frame
 * entry: it records the camera in a process-wide singleton, rebuilds the view, sets the device
 * transforms and publishes the frustum planes that GetFrustumPlanes returns. Lens setters rebuild
 * the projection at once, and a field of view can also move to a new value over time through a
 * timer read in UpdateViewMatrix. The destructor clears each global camera pointer it checks that
 * still names it.
 */
#include "Engine/Scene/Camera/Camera.h"

#include "Engine/Graphics/CameraViewSource.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Animation/MaxNoiseModifier.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"
#include "Scene/Graph/SceneMaterialValues.h"

#include "Scene.pb.h"

#include <algorithm>
#include <cmath>

namespace
{
// A quarter turn, a 4:3 aspect ratio and plane distances of 10 and 10000.
constexpr float kDefaultFieldOfView = 1.5707964f;
constexpr float kDefaultAspectRatio = 1.3333334f;
constexpr float kFourThirds = 1.3333334f;
constexpr float kDefaultNearPlane = 10.0f;
constexpr float kDefaultFarPlane = 10000.0f;
constexpr int kMatrixValues = 16;

// The camera applied last and the frustum planes it published, kept for the process; the camera is
// not owned and leaves the record when it is destroyed.
struct SAppliedCamera : singleton<SAppliedCamera>
{
    Camera* pCamera = nullptr;
    FrustumPlanes Planes = MakeEmptyFrustum();
};

// What the texture maps read of a camera, registered with the graphics room by every camera made.
const D3DXMATRIX& ViewMatrixOf(const Camera& camera)
{
    return camera.GetViewMatrix();
}

struct SLens
{
    bool bOrthographic = false;
    float fFieldOfView = 0;
    float fAspectRatio = 0;
    float fNearPlane = 0;
    float fFarPlane = 0;
    float fOrthoWidth = 0;
    float fOrthoHeight = 0;
};

// Reads the lens parameters out of a left-handed projection (perspective or orthographic). False
// when the matrix gives no lens a projection can be rebuilt from: a zero diagonal term, _33 of 1 in
// a perspective, non-finite values, a field of view outside (0, pi) or equal planes.
bool LensFromProjection(const D3DXMATRIX& p, SLens& lens)
{
    // The formulas invert the D3DX left-handed builders: a perspective has _44 = 0, _22 =
    // cot(fov/2) and _11 = _22 / aspect, so fov = 2 atan(1 / _22); a quarter turn gives _22 = 1.
    lens.bOrthographic = p._44 > 0;
    lens.fAspectRatio = p._22 / p._11;
    lens.fFieldOfView = 2.0f * std::atan(1.0f / p._22);
    if (lens.bOrthographic)
    {
        lens.fOrthoWidth = 2.0f / p._11;
        lens.fOrthoHeight = 2.0f / p._22;
        // Orthographic: _33 = 1 / (far − near) and _43 = −near / (far − near), so near = −_43 /
        // _33 and far = near + 1 / _33.
        lens.fNearPlane = -p._43 / p._33;
        lens.fFarPlane = 1.0f / p._33 + lens.fNearPlane;
    }
    else
    {
        // Perspective: _33 = far / (far − near) and _43 = −near·far / (far − near), so far = _43 /
        // (1 − _33) and near = (1 − 1 / _33)·far.
        lens.fFarPlane = p._43 / (1.0f - p._33);
        lens.fNearPlane = (1.0f - 1.0f / p._33) * lens.fFarPlane;
    }
    const float values[] = {lens.fAspectRatio, lens.fFieldOfView, lens.fNearPlane,
                            lens.fFarPlane,    lens.fOrthoWidth,  lens.fOrthoHeight};
    if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }))
        return false;
    if (lens.fNearPlane == lens.fFarPlane)
        return false;
    if (lens.bOrthographic)
        return lens.fOrthoWidth != 0 && lens.fOrthoHeight != 0;
    return lens.fAspectRatio > 0 && lens.fFieldOfView > 0 && lens.fFieldOfView < kPi;
}

void Swap(float& a, float& b)
{
    std::swap(a, b);
}
}  // namespace

float CosineEase(float x)
{
    // Smooth step from 0 at x = 0 to 1 at x = 1, with 0.5 at the middle.
    return 0.5f - 0.5f * CosF(kPi * x);
}

Camera::Camera(const std::string& name) : Object(name), m_TransitionTimer(-1.0f)
{
    SetCameraViewSource(ViewMatrixOf);
    SetDefaults();
}

Camera::Camera(const ScenePack::Camera& message) : Object(message.object()), m_TransitionTimer(-1.0f)
{
    SetCameraViewSource(ViewMatrixOf);
    SetDefaults();
    // The lens is read after the defaults, so a rejected matrix leaves the default lens.
    ReadLens(message);
}

Camera::Camera(const Camera& source, const std::string& name) : Object(source, name), m_TransitionTimer(-1.0f)
{
    SetCameraViewSource(ViewMatrixOf);
    // Copies the lens, view and target state without SetDefaults; a target object is shared by
    // pointer.
    CopyCameraMembers(source);
}

Camera& Camera::operator=(const Camera& source)
{
    if (this != &source)
    {
        Object::operator=(source);
        CopyCameraMembers(source);
    }
    return *this;
}

void Camera::CopyCameraMembers(const Camera& source)
{
    m_pTarget = source.m_pTarget;
    m_TargetPoint = source.m_TargetPoint;
    m_bHasTargetPoint = source.m_bHasTargetPoint;
    m_fLockedHeight = source.m_fLockedHeight;
    m_bHeightLock = source.m_bHeightLock;
    m_bHeightCaptured = source.m_bHeightCaptured;
    m_FrustumPlanes = source.m_FrustumPlanes;
    m_bReflection = source.m_bReflection;
    m_bOrthographic = source.m_bOrthographic;
    m_MirrorScaling = source.m_MirrorScaling;
    m_Reflection = source.m_Reflection;
    m_Projection = source.m_Projection;
    m_View = source.m_View;
    m_Up = source.m_Up;
    m_Right = source.m_Right;
    m_fFieldOfView = source.m_fFieldOfView;
    m_fTransitionDuration = source.m_fTransitionDuration;
    m_TransitionTimer = source.m_TransitionTimer;
    m_fTransitionTarget = source.m_fTransitionTarget;
    m_fTransitionStart = source.m_fTransitionStart;
    m_fNearPlane = source.m_fNearPlane;
    m_fFarPlane = source.m_fFarPlane;
    m_fAspectRatio = source.m_fAspectRatio;
    m_bSwapYZ = source.m_bSwapYZ;
    m_bKeepFourThirds = source.m_bKeepFourThirds;
    m_fOrthoWidth = source.m_fOrthoWidth;
    m_fOrthoHeight = source.m_fOrthoHeight;
}

Camera::~Camera()
{
    // Each global pointer still naming this camera is cleared, so none is left pointing at a
    // destroyed camera.
    SAppliedCamera* const applied = SAppliedCamera::PeekInstance();
    if (applied && applied->pCamera == this)
        applied->pCamera = nullptr;
    if (GetBillboardCamera() == this)
        SetBillboardCamera(nullptr);
    if (EnvironmentMap::GetCamera() == this)
        EnvironmentMap::SetCamera(nullptr);
    if (ProjectionMap::GetCamera() == this)
        ProjectionMap::SetCamera(nullptr);
    if (MaxNoiseModifier::GetCamera() == this)
        MaxNoiseModifier::SetCamera(nullptr);
}

void Camera::SetDefaults()
{
    m_TargetPoint = D3DXVECTOR3(0, 0, 0);
    m_FrustumPlanes = MakeEmptyFrustum();
    m_fFieldOfView = kDefaultFieldOfView;
    m_fNearPlane = kDefaultNearPlane;
    m_fFarPlane = kDefaultFarPlane;
    m_fAspectRatio = kDefaultAspectRatio;
    m_fOrthoWidth = 1;
    m_fOrthoHeight = 1;
    D3DXMatrixIdentity(&m_View);
    D3DXMatrixIdentity(&m_Projection);
    m_Up = D3DXVECTOR3(0, 1, 0);
    m_Right = D3DXVECTOR3(1, 0, 0);
    m_SwappedPosition = D3DXVECTOR3(0, 0, 0);
    // Built from the default lens; the mirror scaling flips y and the reflection plane is z = 0.
    UpdateProjection();
    D3DXMatrixScaling(&m_MirrorScaling, 1, -1, 1);
    SetReflectionPlane(D3DXPLANE(0, 0, 1, 0));
}

void Camera::ReadLens(const ScenePack::Camera& message)
{
    const ScenePack::Matrix& values = message.projectionmatrix();
    D3DXMATRIX projection;
    D3DXMatrixIdentity(&projection);
    const int count = std::min(values.values_size(), kMatrixValues);
    // Values go in row by row, _11 first; a count other than 16 is rejected below even though a
    // short list was padded from the identity.
    for (int i = 0; i < count; ++i)
        static_cast<float*>(projection)[i] = values.values(i);
    SLens lens;
    if (values.values_size() != kMatrixValues || !LensFromProjection(projection, lens))
    {
        LogPrint(GlobalLog, "Error: camera %s has no usable projection matrix (%d values), it keeps the default lens\n",
                 GetName().c_str(), values.values_size());
        return;
    }
    m_bOrthographic = lens.bOrthographic;
    m_fAspectRatio = lens.fAspectRatio;
    m_fFieldOfView = lens.fFieldOfView;
    m_fNearPlane = lens.fNearPlane;
    m_fFarPlane = lens.fFarPlane;
    m_fOrthoWidth = lens.bOrthographic ? lens.fOrthoWidth : 0.0f;
    m_fOrthoHeight = lens.bOrthographic ? lens.fOrthoHeight : 0.0f;
    UpdateProjection();
}

const float* Camera::GetWorldPosition() const
{
    if (!m_bSwapYZ)
        return Object::GetWorldPosition();
    // The translation with y and z exchanged, kept in a member so the returned pointer stays valid
    // after the call; the next call overwrites it.
    m_SwappedPosition = D3DXVECTOR3(m_World._41, m_World._43, m_World._42);
    return m_SwappedPosition;
}

void Camera::Apply()
{
    SAppliedCamera* const applied = SAppliedCamera::GetInstance();
    if (applied)
        applied->pCamera = this;
    RegisterSceneMaterialValues();
    UpdateViewMatrix();
    CDeviceManager* const manager = CDeviceManager::GetInstance();
    // Without a device the transforms are skipped, but the frustum is still extracted and
    // published.
    if (manager->GetDevice())
    {
        manager->SetTransform(D3DTS_VIEW, &m_View);
        manager->SetTransform(D3DTS_PROJECTION, &m_Projection);
    }
    const FrustumPlanes& planes = UpdateFrustumPlanes();
    if (applied)
        applied->Planes = planes;
}

void Camera::SetPosition(const D3DXVECTOR3& point)
{
    m_Local._41 = point.x;
    // The reverse of the exchange in GetWorldPosition: the caller's y goes to _43 and z to _42.
    m_Local._42 = m_bSwapYZ ? point.z : point.y;
    m_Local._43 = m_bSwapYZ ? point.y : point.z;
    Update();
}

void Camera::UpdateViewMatrix()
{
    UpdateFovTransition();
    // The first update after EnableHeightLock captures the world height; later ones write it back
    // into m_World.
    if (m_bHeightLock)
    {
        if (m_bHeightCaptured)
            m_World._43 = m_fLockedHeight;
        else
        {
            m_fLockedHeight = m_World._43;
            m_bHeightCaptured = true;
        }
    }
    D3DXMATRIX mirrored = m_World;
    // Negating the third row flips the world's z axis before inversion.
    mirrored._31 = -mirrored._31;
    mirrored._32 = -mirrored._32;
    mirrored._33 = -mirrored._33;
    mirrored._34 = -mirrored._34;
    // A world matrix without an inverse (a zero scale) keeps the last view.
    D3DXMATRIX view;
    if (D3DXMatrixInverse(&view, nullptr, &mirrored))
        m_View = view;
    if (m_pTarget || m_bHasTargetPoint)
        ApplyTargetView(m_pTarget ? ToVector3(m_pTarget->GetWorldPosition()) : m_TargetPoint);
    m_View = Reflected(m_View);
    // The second and first columns of the view are the camera's up and right axes in world space.
    D3DXVECTOR3 up(m_View._12, m_View._22, m_View._32);
    D3DXVECTOR3 right(m_View._11, m_View._21, m_View._31);
    D3DXVec3Normalize(&m_Up, &up);
    D3DXVec3Normalize(&m_Right, &right);
}

D3DXMATRIX Camera::Reflected(const D3DXMATRIX& view) const
{
    // Row vectors: points are reflected through the plane, then viewed, then y is flipped in view
    // space.
    return m_bReflection ? m_Reflection * view * m_MirrorScaling : view;
}

void Camera::SetViewAndAxes(const D3DXMATRIX& view, const D3DXVECTOR3& up, const D3DXVECTOR3& right)
{
    m_View = view;
    m_Up = up;
    m_Right = right;
}

// The look-at view is built with x and y exchanged and its first two rows exchanged back, which
// puts the world's handedness mirror into it. A target at the eye, or straight above or below it,
// gives no view and keeps the one from the world matrix.
void Camera::ApplyTargetView(const D3DXVECTOR3& target)
{
    // The eye is the world translation with x and y exchanged, as is the target.
    const D3DXVECTOR3 eye(m_World._42, m_World._41, m_World._43);
    const D3DXVECTOR3 at(target.y, target.x, target.z);
    const D3DXVECTOR3 up(0, 0, 1);
    D3DXVECTOR3 forward = at - eye;
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &up, &forward);
    if (D3DXVec3LengthSq(&side) <= 0)
        return;
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    if (!IsFiniteMatrix(view))
        return;
    Swap(view._11, view._21);
    Swap(view._12, view._22);
    Swap(view._13, view._23);
    m_View = view;
}

// Each lens setter stores its value and rebuilds the projection; when the result is not finite the
// value stays stored while the old projection remains.
void Camera::SetFieldOfView(float angle)
{
    m_fFieldOfView = angle;
    UpdateProjection();
}

void Camera::SetAspectRatio(float ratio)
{
    m_fAspectRatio = ratio;
    UpdateProjection();
}

void Camera::SetNearPlane(float distance)
{
    m_fNearPlane = distance;
    UpdateProjection();
}

void Camera::SetFarPlane(float distance)
{
    m_fFarPlane = distance;
    UpdateProjection();
}

void Camera::SetOrthoSize(float width, float height)
{
    m_fOrthoWidth = width;
    m_fOrthoHeight = height;
    UpdateProjection();
}

void Camera::SetOrthographic(float width, float height, float nearPlane, float farPlane)
{
    m_bOrthographic = true;
    m_fOrthoWidth = width;
    m_fOrthoHeight = height;
    m_fNearPlane = nearPlane;
    m_fFarPlane = farPlane;
    UpdateProjection();
}

void Camera::SetKeepFourThirds(bool on)
{
    m_bKeepFourThirds = on;
    UpdateProjection();
}

void Camera::SetFieldOfViewAnimated(float angle, float duration)
{
    // A duration below epsilon changes the field of view at once and ends any running transition.
    if (duration < kFloatEpsilonValue)
    {
        m_fFieldOfView = angle;
        m_fTransitionDuration = 0;
    }
    else
    {
        // The transition starts from the current field of view; the timer is read as the time
        // remaining.
        m_fTransitionStart = m_fFieldOfView;
        m_fTransitionTarget = angle;
        m_TransitionTimer.SetTime(duration);
        m_fTransitionDuration = duration;
    }
    UpdateProjection();
}

void Camera::UpdateFovTransition()
{
    // Written negated so that a NaN duration also skips.
    if (!(m_fTransitionDuration > kFloatEpsilonValue))
        return;
    const float remaining = static_cast<float>(m_TransitionTimer.GetTime());
    if (remaining > 0)
    {
        // Example: a duration of 2 with 1 remaining gives ease 0.5, halfway; at the full duration
        // ease is 1 and the start angle holds.
        const float ease = CosineEase(remaining / m_fTransitionDuration);
        m_fFieldOfView = (1.0f - ease) * m_fTransitionTarget + ease * m_fTransitionStart;
    }
    else
    {
        m_fFieldOfView = m_fTransitionTarget;
        m_fTransitionDuration = 0;
    }
    UpdateProjection();
}

void Camera::UpdateProjection()
{
    D3DXMATRIX projection;
    if (m_bOrthographic)
        D3DXMatrixOrthoLH(&projection, m_fOrthoWidth, m_fOrthoHeight, m_fNearPlane, m_fFarPlane);
    else
    {
        // The field of view is taken as the vertical angle at 4:3 and the horizontal extent is
        // kept: a quarter turn at 16:9 gives 2·atan(0.75), about 73.7 degrees.
        const float vertical = m_bKeepFourThirds
                                   ? 2.0f * std::atan2(std::tan(m_fFieldOfView * 0.5f) * kFourThirds, m_fAspectRatio)
                                   : m_fFieldOfView;
        D3DXMatrixPerspectiveFovLH(&projection, vertical, m_fAspectRatio, m_fNearPlane, m_fFarPlane);
    }
    if (!IsFiniteMatrix(projection))
    {
        LogPrint(GlobalLog,
                 "Error: camera %s: field of view %f, aspect %f, near %f and far %f give no projection, the last "
                 "one stays\n",
                 GetName().c_str(), m_fFieldOfView, m_fAspectRatio, m_fNearPlane, m_fFarPlane);
        return;
    }
    m_Projection = projection;
}

void Camera::SetTarget(Object* target)
{
    m_pTarget = target;
    // An object target and a target point exclude each other; each setter clears the other.
    m_bHasTargetPoint = false;
}

void Camera::SetTargetPoint(const D3DXVECTOR3& point)
{
    m_TargetPoint = point;
    m_bHasTargetPoint = true;
    m_pTarget = nullptr;
}

void Camera::ClearTarget()
{
    m_pTarget = nullptr;
    m_TargetPoint = D3DXVECTOR3(0, 0, 0);
    m_bHasTargetPoint = false;
}

D3DXVECTOR3 Camera::GetTargetPosition() const
{
    if (m_pTarget)
        return ToVector3(m_pTarget->GetWorldPosition());
    if (m_bHasTargetPoint)
        return m_TargetPoint;
    return D3DXVECTOR3(0, 0, 0);
}

void Camera::EnableHeightLock()
{
    m_bHeightLock = true;
    // The height is captured on the next UpdateViewMatrix.
    m_bHeightCaptured = false;
}

void Camera::SetReflectionPlane(const D3DXPLANE& plane)
{
    // Used only while m_bReflection is set.
    D3DXMatrixReflect(&m_Reflection, &plane);
}

D3DXVECTOR3 Camera::GetViewDirection()
{
    // The view is rebuilt first, which also advances a field-of-view transition.
    UpdateViewMatrix();
    return D3DXVECTOR3(m_View._13, m_View._23, m_View._33);
}

D3DXVECTOR3 Camera::GetUpVector()
{
    UpdateViewMatrix();
    return m_bSwapYZ ? D3DXVECTOR3(m_Up.x, m_Up.z, m_Up.y) : m_Up;
}

const FrustumPlanes& Camera::UpdateFrustumPlanes()
{
    // This camera's own planes; they reach GetFrustumPlanes only through Apply.
    const D3DXMATRIX viewProjection = m_View * m_Projection;
    ExtractFrustumPlanes(m_FrustumPlanes, viewProjection);
    return m_FrustumPlanes;
}

bool Camera::GetEulerAngles(float& x, float& y, float& z) const
{
    const D3DXMATRIX& w = m_World;
    // _13 holds sin y; strictly between −1 and 1 the three angles separate. The identity gives 0,
    // 0, 0.
    if (w._13 > -1 && w._13 < 1)
    {
        x = std::atan2(-w._23, w._33);
        y = std::asin(w._13);
        z = std::atan2(-w._12, w._11);
        return true;
    }
    // At ±1 the x and z rotations share one axis: z is set to 0, x takes the whole turn, and false
    // tells the caller.
    if (w._13 <= -1)
    {
        x = -std::atan2(w._21, w._22);
        y = -kPi / 2;
    }
    else
    {
        x = std::atan2(w._21, w._22);
        y = kPi / 2;
    }
    z = 0;
    return false;
}

D3DXVECTOR3 Camera::GetPickRay(float x, float y)
{
    const D3DXMATRIX viewProjection = m_View * m_Projection;
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &viewProjection))
        return D3DXVECTOR3(m_View._13, m_View._23, m_View._33);
    // x and y run from 0 to 1 from the top left and map to −1 to 1, with y flipped.
    const D3DXVECTOR3 clip(2.0f * x - 1.0f, 1.0f - 2.0f * y, -100.0f);
    D3DXVECTOR3 point;
    D3DXVec3TransformCoord(&point, &clip, &inverse);
    // The ray runs from the camera's world position, y and z exchanged when set, to the
    // unprojected point.
    const D3DXVECTOR3 offset = point - ToVector3(GetWorldPosition());
    D3DXVECTOR3 direction;
    D3DXVec3Normalize(&direction, &offset);
    return direction;
}

const FrustumPlanes& Camera::GetFrustumPlanes()
{
    static const FrustumPlanes kNoPlanes = MakeEmptyFrustum();
    const SAppliedCamera* const applied = SAppliedCamera::GetInstance();
    // The planes of the last Apply of any camera, or an empty frustum.
    return applied ? applied->Planes : kNoPlanes;
}

Camera* Camera::GetCurrentCamera()
{
    const SAppliedCamera* const applied = SAppliedCamera::PeekInstance();
    // Null when no camera has been applied, or once the applied one was destroyed.
    return applied ? applied->pCamera : nullptr;
}


