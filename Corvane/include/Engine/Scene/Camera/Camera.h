// A scene camera: an Object whose world placement becomes a Direct3D view matrix and whose lens
// (field of view, aspect ratio, near and far planes, or an orthographic size) becomes a projection.
// Apply makes it the process's current camera, sets both transforms through the device manager and
// publishes its six frustum planes, which mesh culling, the octree and the occluders read. The
// world is Z-up and right-handed while the projection is left-handed, so every view carries the
// mirror between them: the camera looks along its object's negative local Z with local Y up.
//   camera.SetFieldOfView(0.8f);
//   camera.Apply();
//   const FrustumPlanes& planes = Camera::GetFrustumPlanes();
#pragma once

#include "Engine/Overlay/ObjectInformationPanel.h"
#include "Engine/Scene/Culling/FrustumPlanes.h"
#include "Engine/Scene/Graph/Object.h"
#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

#include <string>

namespace ScenePack
{
class Camera;
}  // namespace ScenePack

// 0.5 - 0.5 cos(pi x): a smooth step from 0 at 0 to 1 at 1.
float CosineEase(float x);

class Camera : public Object, public CObjectInformationPanel::CCamera
{
public:
    // Field of view a quarter turn, aspect 4:3, near 10, far 10000, perspective.
    explicit Camera(const std::string& name);
    // The lens comes from the message's projection matrix; a matrix that gives no usable lens is
    // logged and replaced by the defaults above.
    explicit Camera(const ScenePack::Camera& message);
    // A copy of every camera member of the source, as an Object copy under the name.
    Camera(const Camera& source, const std::string& name);
    Camera& operator=(const Camera& source);
    // Lets go of every process-wide reference to this camera.
    ~Camera() override;

    int32_t GetType() const override { return kCamera; }
    // (x, z, y) of the translation while Y and Z are swapped.
    const float* GetWorldPosition() const override;

    // Makes this the current camera, sets the view and projection on the device (when the device
    // manager has one) and publishes the frustum planes.
    virtual void Apply();
    // The local translation (swapped when asked), then the update pass on the camera.
    virtual void SetPosition(const D3DXVECTOR3& point);
    virtual void UpdateViewMatrix();

    // Lens; every setter rebuilds the projection.
    void SetFieldOfView(float angle);
    float GetFieldOfView() const { return m_fFieldOfView; }
    void SetAspectRatio(float ratio);
    float GetAspectRatio() const { return m_fAspectRatio; }
    void SetOrthoSize(float width, float height);
    // Makes the lens orthographic: a view of width x height scene units between the two planes.
    void SetOrthographic(float width, float height, float nearPlane, float farPlane);
    float GetOrthoWidth() const { return m_fOrthoWidth; }
    float GetOrthoHeight() const { return m_fOrthoHeight; }
    bool IsOrthographic() const { return m_bOrthographic; }
    float GetNearPlane() const { return m_fNearPlane; }
    float GetFarPlane() const { return m_fFarPlane; }
    void SetNearPlane(float distance);
    void SetFarPlane(float distance);
    // Keeps the horizontal angle of a 4:3 view at any aspect ratio.
    void SetKeepFourThirds(bool on);
    // Eases the field of view to the angle over the seconds; under one float epsilon at once.
    void SetFieldOfViewAnimated(float angle, float duration);
    bool IsFovTransitionRunning() const { return m_fTransitionDuration > kFloatEpsilonValue; }
    // A lens that gives no finite projection keeps the last good one, with a log line.
    void UpdateProjection();

    // Aiming. A target object is looked at where it is each update; not owned.
    void SetTarget(Object* target);
    void SetTargetPoint(const D3DXVECTOR3& point);
    void ClearTarget();
    Object* GetTarget() const { return m_pTarget; }
    D3DXVECTOR3 GetTargetPosition() const;
    // Keeps the world height the camera has at the next view update.
    void EnableHeightLock();
    void DisableHeightLock() { m_bHeightLock = false; }
    void SetSwapYZ(bool on) { m_bSwapYZ = on; }
    bool IsSwapYZ() const { return m_bSwapYZ; }
    void SetReflection(bool on) { m_bReflection = on; }
    void SetReflectionPlane(const D3DXPLANE& plane);

    const D3DXMATRIX& GetViewMatrix() const { return m_View; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_Projection; }
    // The forward axis in world coordinates, after a view update.
    D3DXVECTOR3 GetViewDirection();
    // After a view update; swapped like the position.
    D3DXVECTOR3 GetUpVector();
    const D3DXVECTOR3& GetRightVector() const { return m_Right; }
    // The camera's own planes from its current view and projection; publishes nothing.
    const FrustumPlanes& UpdateFrustumPlanes();
    const FrustumPlanes& GetOwnFrustumPlanes() const { return m_FrustumPlanes; }
    // False at the gimbal poles, where z is 0.
    bool GetEulerAngles(float& x, float& y, float& z) const;
    // The unit direction from the camera through a viewport point given in fractions (x to the
    // right, y downwards).
    D3DXVECTOR3 GetPickRay(float x, float y);

    // What the last Apply published; the planes are zero before the first.
    static const FrustumPlanes& GetFrustumPlanes();
    static Camera* GetCurrentCamera();

protected:
    // For cameras that steer themselves: a view made elsewhere, with its axes as given.
    void SetViewAndAxes(const D3DXMATRIX& view, const D3DXVECTOR3& up, const D3DXVECTOR3& right);
    // A projection taken over as it is (the lens members stay).
    void SetProjectionMatrix(const D3DXMATRIX& projection) { m_Projection = projection; }
    // The reflection through the reflection plane when it is switched on.
    D3DXMATRIX Reflected(const D3DXMATRIX& view) const;
    void UpdateFovTransition();

private:
    static constexpr float kFloatEpsilonValue = 1.1920929e-7f;

    void SetDefaults();
    void CopyCameraMembers(const Camera& source);
    void ReadLens(const ScenePack::Camera& message);
    void ApplyTargetView(const D3DXVECTOR3& target);

    Object* m_pTarget = nullptr;
    D3DXVECTOR3 m_TargetPoint;
    bool m_bHasTargetPoint = false;
    float m_fLockedHeight = 0;
    bool m_bHeightLock = false;
    bool m_bHeightCaptured = false;
    FrustumPlanes m_FrustumPlanes;
    bool m_bReflection = false;
    bool m_bOrthographic = false;
    D3DXMATRIX m_MirrorScaling;
    D3DXMATRIX m_Reflection;
    D3DXMATRIX m_Projection;
    D3DXMATRIX m_View;
    D3DXVECTOR3 m_Up;
    D3DXVECTOR3 m_Right;
    float m_fFieldOfView = 0;
    float m_fTransitionDuration = 0;
    CLocalTimer m_TransitionTimer;
    float m_fTransitionTarget = 0;
    float m_fTransitionStart = 0;
    float m_fNearPlane = 0;
    float m_fFarPlane = 0;
    float m_fAspectRatio = 0;
    bool m_bSwapYZ = false;
    bool m_bKeepFourThirds = false;
    float m_fOrthoWidth = 0;
    float m_fOrthoHeight = 0;
    // The swapped world position handed out while Y and Z are swapped.
    mutable D3DXVECTOR3 m_SwappedPosition;
};
