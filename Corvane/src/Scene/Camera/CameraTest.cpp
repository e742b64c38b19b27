/*
 * Tests the scene Camera against its projection, view, frustum and animation rules, and against
 * the static pointers other classes keep to it. Cameras are built either from a scene-pack message
 * that carries a projection matrix, or by name with the default lens. Tests that call Apply
 * install a recording device or none through CScopedManagerDevice, then read back the current
 * camera and its published frustum planes. Transition tests advance a CTestingClock and call
 * UpdateViewMatrix, which moves the field of view along its easing. Axis, height-lock, target and
 * Euler tests attach the camera under a root Object and call root.Update to refresh world matrices
 * first.
 */
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Camera/DXSceneUtil.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Animation/MaxNoiseModifier.h"

#include "LogCapture.h"
#include "RecordingDevice.h"
#include "SceneTestRecords.h"
#include "ScopedManagerDevice.h"
#include "TestDevice.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Wraps a projection in a camera message whose object record carries the given name, so the Camera
// constructor reads its lens back from the 16 matrix values.
ScenePack::Camera CameraMessage(const std::string& name, const D3DXMATRIX& projection)
{
    ScenePack::Camera message;
    *message.mutable_object() = MakeObjectRecord(name, {0}, 0);
    SetMatrix(*message.mutable_projectionmatrix(), projection);
    return message;
}

// Compares all 16 floats one by one and tags each failure with its index, so a broken entry is
// named.
void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

// A perspective matrix must give back its field of view, aspect and planes. The far plane gets the
// widest tolerance (0.5 against 500), the near plane 1e-3.
TEST(Camera, PerspectiveLensRoundTrips)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 1.6f, 2.0f, 500.0f);
    const Camera camera(CameraMessage("cam", projection));
    EXPECT_FALSE(camera.IsOrthographic());
    EXPECT_NEAR(0.9f, camera.GetFieldOfView(), 1e-5f);
    EXPECT_NEAR(1.6f, camera.GetAspectRatio(), 1e-5f);
    EXPECT_NEAR(2.0f, camera.GetNearPlane(), 1e-3f);
    EXPECT_NEAR(500.0f, camera.GetFarPlane(), 0.5f);
    ExpectMatrixNear(projection, camera.GetProjectionMatrix(), 1e-4f);
    EXPECT_EQ(Object::kCamera, camera.GetType());
}

// An orthographic matrix must be recognised as such and give back its width, height and planes,
// with a tighter matrix tolerance than the perspective case.
TEST(Camera, OrthographicLensRoundTrips)
{
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, 40.0f, 30.0f, 1.0f, 200.0f);
    const Camera camera(CameraMessage("top", projection));
    EXPECT_TRUE(camera.IsOrthographic());
    EXPECT_NEAR(40.0f, camera.GetOrthoWidth(), 1e-4f);
    EXPECT_NEAR(30.0f, camera.GetOrthoHeight(), 1e-4f);
    EXPECT_NEAR(1.0f, camera.GetNearPlane(), 1e-4f);
    EXPECT_NEAR(200.0f, camera.GetFarPlane(), 1e-2f);
    ExpectMatrixNear(projection, camera.GetProjectionMatrix(), 1e-6f);
}

// Each case spoils the good matrix in one way and must log the message and fall back to the
// default lens: field of view 1.5707964, aspect 1.3333334, near 10, far 10000.
TEST(Camera, UnusableProjectionsKeepTheDefaultLens)
{
    D3DXMATRIX good;
    D3DXMatrixPerspectiveFovLH(&good, 0.9f, 1.6f, 2.0f, 500.0f);
    const struct
    {
        const char* name;
        // Index into the 16 row-major floats (0 is _11, 5 is _22, 10 is _33, 14 is _43), or -1 to
        // leave the values as they are.
        int element;
        float value;
        // How many values the message ends with: 15 drops the last one, and 17 appends one extra
        // value of 7.
        int valueCount;
    } cases[] = {
        {"15 values", -1, 0, 15},
        {"17 values", -1, 0, 17},
        {"zero _11", 0, 0, 16},
        {"zero _22", 5, 0, 16},
        {"unit _33", 10, 1, 16},
        {"zero _33", 10, 0, 16},
        {"NaN _43", 14, std::numeric_limits<float>::quiet_NaN(), 16},
    };
    for (const auto& c : cases)
    {
        D3DXMATRIX projection = good;
        if (c.element >= 0)
            static_cast<float*>(projection)[c.element] = c.value;
        ScenePack::Camera message = CameraMessage(c.name, projection);
        ScenePack::Matrix& values = *message.mutable_projectionmatrix();
        // Cutting to at most 16 and then padding with 7s gives exactly valueCount entries, so the
        // matrix can be too short or too long.
        values.mutable_values()->Truncate(std::min(c.valueCount, 16));
        while (values.values_size() < c.valueCount)
            values.add_values(7);
        const CLogCapture capture;
        const Camera camera(message);
        EXPECT_TRUE(capture.Contains("has no usable projection matrix")) << c.name;
        EXPECT_FLOAT_EQ(1.5707964f, camera.GetFieldOfView()) << c.name;
        EXPECT_FLOAT_EQ(1.3333334f, camera.GetAspectRatio()) << c.name;
        EXPECT_EQ(10.0f, camera.GetNearPlane()) << c.name;
        EXPECT_EQ(10000.0f, camera.GetFarPlane()) << c.name;
        EXPECT_TRUE(IsFiniteMatrix(camera.GetProjectionMatrix())) << c.name;
    }
}

// A zero field of view or aspect gives no projection, so each setter must log and leave the
// previous matrix in place unchanged.
TEST(Camera, LensSettersNeverPutANaNIntoTheProjection)
{
    Camera camera("cam");
    const D3DXMATRIX before = camera.GetProjectionMatrix();
    const CLogCapture capture;
    camera.SetFieldOfView(0.0f);
    camera.SetAspectRatio(0.0f);
    EXPECT_TRUE(IsFiniteMatrix(camera.GetProjectionMatrix()));
    EXPECT_TRUE(before == camera.GetProjectionMatrix()) << "the last good projection stays";
    EXPECT_TRUE(capture.Contains("give no projection, the last one stays")) << capture.Text();
}

// With the 4:3 lock on, _22 (the vertical cotangent term) stays the same at 4:3 and grows at 16:9,
// so the vertical angle shrinks on wider views.
TEST(Camera, KeepFourThirdsNarrowsWideViews)
{
    Camera camera("cam");
    camera.SetFieldOfView(1.0f);
    camera.SetAspectRatio(4.0f / 3.0f);
    const D3DXMATRIX plain = camera.GetProjectionMatrix();
    camera.SetKeepFourThirds(true);
    EXPECT_NEAR(plain._22, camera.GetProjectionMatrix()._22, 1e-5f) << "the same vertical angle at 4:3";
    camera.SetAspectRatio(16.0f / 9.0f);
    EXPECT_GT(camera.GetProjectionMatrix()._22, plain._22) << "a smaller vertical angle when wider";
}

// Apply must make this camera current, set two transforms on the device, cache a view equal to its
// own, and publish its frustum planes.
TEST(Camera, ApplyPublishesItsPlanesAndSetsTheTransforms)
{
    CRecordingDevice device;
    const CScopedManagerDevice scope(&device);
    Camera camera("cam");
    Camera other("other");
    camera.SetPosition(D3DXVECTOR3(0, 0, 0));
    other.SetPosition(D3DXVECTOR3(100, 0, 0));
    camera.Apply();
    EXPECT_EQ(&camera, Camera::GetCurrentCamera());
    EXPECT_EQ(2u, device.CountCalls("SetTransform"));
    const D3DXMATRIX cachedView(*scope.Manager()->GetTransform(D3DTS_VIEW));
    EXPECT_TRUE(cachedView == camera.GetViewMatrix());

    const FrustumPlanes published = Camera::GetFrustumPlanes();
    // Updating another camera's planes must not change the published set.
    const FrustumPlanes& own = other.UpdateFrustumPlanes();
    for (int i = 0; i < kFrustumPlaneCount; ++i)
        EXPECT_TRUE(published[i] == Camera::GetFrustumPlanes()[i]) << "updating planes publishes nothing";
    (void)own;

    // The camera looks along its negative local z; the near plane is 10 away.
    const struct
    {
        D3DXVECTOR3 point;
        bool inside;
    } points[] = {
        {{0, 0, -100}, true}, {{0, 0, 100}, false}, {{0, 0, -10}, true}, {{0, 0, -9}, false},
        {{0, 0, -20000}, false}, {{-132, 0, -100}, true}, {{-135, 0, -100}, false},
    };
    for (const auto& p : points)
        EXPECT_EQ(p.inside, IsPointInFrustum(Camera::GetFrustumPlanes(), p.point))
            << p.point.x << " " << p.point.z;
    D3DXVECTOR3 forward = camera.GetViewDirection();
    EXPECT_NEAR(-1.0f, forward.z, 1e-6f);
    // A pick ray through the screen centre (0.5, 0.5) runs along the view direction.
    D3DXVECTOR3 pick = camera.GetPickRay(0.5f, 0.5f);
    EXPECT_NEAR(-1.0f, pick.z, 1e-5f);
}

// Without a device, Apply must still make the camera current and publish its planes, and must log
// nothing.
TEST(Camera, ApplyWithoutADeviceStillPublishes)
{
    const CScopedManagerDevice scope(nullptr);
    Camera camera("cam");
    const CLogCapture capture;
    camera.Apply();
    EXPECT_EQ(&camera, Camera::GetCurrentCamera());
    EXPECT_EQ("", capture.Text());
    EXPECT_TRUE(IsPointInFrustum(Camera::GetFrustumPlanes(), D3DXVECTOR3(0, 0, -100)));
}

TEST(Camera, FieldOfViewTransitionsEaseOverTheirDuration)
{
    CTestingClock clock;
    Camera camera("cam");
    camera.SetFieldOfView(1.0f);
    // A zero duration sets the angle at once and starts no transition.
    camera.SetFieldOfViewAnimated(0.5f, 0.0f);
    EXPECT_EQ(0.5f, camera.GetFieldOfView());
    EXPECT_FALSE(camera.IsFovTransitionRunning());

    camera.SetFieldOfViewAnimated(1.5f, 2.0f);
    camera.UpdateViewMatrix();
    EXPECT_NEAR(0.5f, camera.GetFieldOfView(), 1e-6f);
    // At time 1.0, half of the 2-second duration, CosineEase(0.5) = 0.5 gives 0.5 + 0.5 × (1.5 −
    // 0.5) = 1.0.
    clock.SetTime(1.0);
    camera.UpdateViewMatrix();
    EXPECT_NEAR(1.0f, camera.GetFieldOfView(), 1e-5f);
    // Past the end the angle lands exactly on the target and the transition stops.
    clock.SetTime(2.5);
    camera.UpdateViewMatrix();
    EXPECT_EQ(1.5f, camera.GetFieldOfView());
    EXPECT_FALSE(camera.IsFovTransitionRunning());
    EXPECT_FLOAT_EQ(0.5f, CosineEase(0.5f));
}

TEST(Camera, SwappedAxes)
{
    Object root("root");
    Camera camera("cam");
    root.AddChild(&camera);
    // With y and z swapped, the position (1,2,3) is stored locally as (1,3,2). The world matrix
    // keeps that order (_42 = 3), and GetWorldPosition swaps it back to (1,2,3).
    camera.SetSwapYZ(true);
    camera.SetPosition(D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(D3DXVECTOR3(1, 3, 2), camera.GetLocalPosition());
    root.Update();
    const D3DXVECTOR3 world = ToVector3(camera.GetWorldPosition());
    EXPECT_EQ(D3DXVECTOR3(1, 2, 3), world);
    EXPECT_EQ(3.0f, camera.GetWorldMatrix()._42);
}

TEST(Camera, HeightLockHoldsTheHeightItFound)
{
    Object root("root");
    Camera camera("cam");
    root.AddChild(&camera);
    camera.SetLocalPosition(0, 0, 50);
    root.Update();
    // Enabling the lock takes the current world height, 50. It is held after the camera moves to
    // 80, released when the lock is disabled, and taken anew as 80 on the next enable.
    camera.EnableHeightLock();
    camera.UpdateViewMatrix();
    camera.SetLocalPosition(0, 0, 80);
    root.Update();
    camera.UpdateViewMatrix();
    EXPECT_EQ(50.0f, camera.GetWorldMatrix()._43);
    camera.DisableHeightLock();
    root.Update();
    camera.UpdateViewMatrix();
    EXPECT_EQ(80.0f, camera.GetWorldMatrix()._43);
    camera.EnableHeightLock();
    camera.UpdateViewMatrix();
    camera.SetLocalPosition(0, 0, 20);
    root.Update();
    camera.UpdateViewMatrix();
    EXPECT_EQ(80.0f, camera.GetWorldMatrix()._43) << "taken anew";
}

TEST(Camera, TargetsAreLookedAt)
{
    Object root("root");
    Camera camera("cam");
    Object fish("fish");
    root.AddChild(&camera);
    root.AddChild(&fish);
    camera.SetLocalPosition(0, -10, 5);
    fish.SetLocalPosition(10, -10, 5);
    root.Update();
    // The fish sits 10 units along +x from the camera at the same y and z, so the view direction
    // must be (1,0,0).
    camera.SetTarget(&fish);
    const D3DXVECTOR3 forward = camera.GetViewDirection();
    EXPECT_NEAR(1.0f, forward.x, 1e-5f);
    EXPECT_NEAR(0.0f, forward.y, 1e-5f);
    EXPECT_EQ(D3DXVECTOR3(10, -10, 5), camera.GetTargetPosition());

    // A target straight above the camera must leave a finite view matrix and up vector rather than
    // a broken look-at.
    camera.SetTargetPoint(D3DXVECTOR3(0, -10, 100));
    const D3DXMATRIX before = camera.GetViewMatrix();
    camera.UpdateViewMatrix();
    EXPECT_TRUE(IsFiniteMatrix(camera.GetViewMatrix())) << "a target straight above gives no look-at";
    EXPECT_TRUE(IsFiniteVector(camera.GetUpVector()));
    (void)before;
    camera.ClearTarget();
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), camera.GetTargetPosition());
}

TEST(Camera, EulerAnglesOfTheWorldMatrix)
{
    Object root("root");
    Camera camera("cam");
    root.AddChild(&camera);
    D3DXMATRIX turn;
    D3DXMatrixRotationX(&turn, 0.3f);
    camera.SetLocalMatrix(turn);
    root.Update();
    float x = 0;
    float y = 0;
    float z = 0;
    // A 0.3 rotation about X reads back as -0.3 on the x angle.
    EXPECT_TRUE(camera.GetEulerAngles(x, y, z));
    EXPECT_NEAR(-0.3f, x, 1e-5f);
    D3DXMatrixRotationY(&turn, kPi / 2);
    camera.SetLocalMatrix(turn);
    root.Update();
    // A quarter turn about Y has no unique decomposition: the call returns false and sets z to 0.
    EXPECT_FALSE(camera.GetEulerAngles(x, y, z));
    EXPECT_EQ(0.0f, z);
}

TEST(Camera, CopiesCarryTheLens)
{
    Object root("root");
    Camera source("source");
    root.AddChild(&source);
    source.SetFieldOfView(0.7f);
    source.SetSwapYZ(true);
    // The copy constructor carries the lens, the swap flag and the parent, and assignment carries
    // the lens.
    const Camera copy(source, "copy");
    EXPECT_EQ(0.7f, copy.GetFieldOfView());
    EXPECT_TRUE(copy.IsSwapYZ());
    EXPECT_EQ(&root, copy.GetParent());
    Camera assigned("assigned");
    assigned = source;
    EXPECT_EQ(0.7f, assigned.GetFieldOfView());
}

// Once the camera goes out of scope, the current camera and each class-wide camera pointer it was
// handed must read null.
TEST(Camera, DestroyedCamerasLeaveNoPointerBehind)
{
    {
        Camera camera("short-lived");
        const CScopedManagerDevice scope(nullptr);
        camera.Apply();
        Object::SetBillboardCamera(&camera);
        EnvironmentMap::SetCamera(&camera);
        ProjectionMap::SetCamera(&camera);
        MaxNoiseModifier::SetCamera(&camera);
    }
    EXPECT_EQ(nullptr, Camera::GetCurrentCamera());
    EXPECT_EQ(nullptr, Object::GetBillboardCamera());
    EXPECT_EQ(nullptr, EnvironmentMap::GetCamera());
    EXPECT_EQ(nullptr, ProjectionMap::GetCamera());
    EXPECT_EQ(nullptr, MaxNoiseModifier::GetCamera());
}

TEST(Camera, CubeCornersInTheFrustum)
{
    Camera camera("cam");
    camera.UpdateViewMatrix();
    // The default camera sits at the origin looking down -z with its near plane at 10. A size of
    // 10 puts a corner on that plane, which counts as inside, while a size of 9 does not reach it.
    EXPECT_TRUE(DXUtil::IsCubeCornerInFrustum(camera, D3DXVECTOR3(0, 0, -100), 1.0f));
    EXPECT_FALSE(DXUtil::IsCubeCornerInFrustum(camera, D3DXVECTOR3(0, 0, 100), 1.0f));
    EXPECT_TRUE(DXUtil::IsCubeCornerInFrustum(camera, D3DXVECTOR3(0, 0, 0), 10.0f)) << "a corner on the near plane";
    EXPECT_FALSE(DXUtil::IsCubeCornerInFrustum(camera, D3DXVECTOR3(0, 0, 0), 9.0f));
}

using CameraEnvironmentMap = CTestDeviceFixture;

// The environment map's transform must be the inverse view with its translation cleared, turned
// -90° about X and mirrored in z. The camera's offset (5,-3,7) must therefore leave no
// translation.
TEST_F(CameraEnvironmentMap, CubeTextureFollowsTheCameraRotationOnly)
{
    ComRef<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(D3D_OK, Device()->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr));
    EnvironmentMap map;
    map.SetCubeTexture(cube.Get());
    Object root("root");
    Camera camera("cam");
    root.AddChild(&camera);
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, 0.4f);
    turn._41 = 5;
    turn._42 = -3;
    turn._43 = 7;
    camera.SetLocalMatrix(turn);
    root.Update();
    camera.UpdateViewMatrix();
    EnvironmentMap::SetCamera(&camera);
    map.UpdateTransform(0, 0);

    D3DXMATRIX inverseView;
    D3DXMatrixInverse(&inverseView, nullptr, &camera.GetViewMatrix());
    inverseView._41 = inverseView._42 = inverseView._43 = 0;
    D3DXMATRIX rotation;
    D3DXMATRIX mirror;
    D3DXMatrixRotationX(&rotation, -D3DX_PI / 2);
    D3DXMatrixScaling(&mirror, 1, 1, -1);
    ExpectMatrixNear(inverseView * rotation * mirror, *map.GetTransform(), 1e-5f);
    EXPECT_EQ(0.0f, (*map.GetTransform())._41) << "no translation";
}
}  // namespace
