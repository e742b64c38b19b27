// Geometry objects: loading mesh frames (and refusing frames that do not match), the mesh-frame
// animation, copies, visibility, flags, render-state overrides and the lights switched around a draw.
#include "Engine/Scene/Graph/GeomObject.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/RenderQueue.h"
#include "Engine/Scene/Graph/Scene.h"
#include "LogCapture.h"
#include "MeshTestRecords.h"
#include "RecordingDeviceFixture.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Records device calls. The clock moves only when a test sets it.
class GeomObjectTest : public CRecordingDeviceFixture
{
protected:
    // The vertices of Triangle(height) with nx also set to height, so a test can check that
    // normals blend along with positions.
    static std::vector<STestVertex> Raised(float height)
    {
        std::vector<STestVertex> vertices = Triangle(height);
        for (STestVertex& vertex : vertices)
            vertex.nx = height;
        return vertices;
    }

    // A frame at time milliseconds holding a single triangle mesh.
    static ScenePack::MeshFrame Frame(int32_t time, float height)
    {
        return MeshFrame(time, {MeshRecord(Raised(height), {0, 1, 2})});
    }

    // The clocks move only when a test sets them.
    CTestingClock m_Clock;
};

const STestVertex& ShownVertex(const GeomObject& object, uint32_t index)
{
    // Reads the shown vertex from the vertex buffer's local copy, taken as an array of
    // STestVertex.
    return reinterpret_cast<const STestVertex*>(object.GetMesh(0)->GetVertexBuffer()->GetLocalCopy())[index];
}
}  // namespace

// In every case an error line is logged, and all mesh frames are refused while the object keeps at
// least one mesh. Playing then does nothing, since fewer than two frame times remain.
TEST_F(GeomObjectTest, FramesThatDoNotMatchTheFirstAreRefusedAndTheFirstFrameStays)
{
    const ScenePack::Mesh triangle = MeshRecord(Triangle(0), {0, 1, 2});
    std::vector<STestVertex> four = Triangle(0);
    // Appending a copy of the first vertex makes four vertices while the indices still name only
    // 0, 1 and 2.
    four.push_back(four[0]);
    const struct
    {
        const char* name;
        std::vector<ScenePack::MeshFrame> frames;
        const char* line;
    } cases[] = {
        {"more meshes", {MeshFrame(0, {triangle}), MeshFrame(100, {triangle, triangle})},
         "ERROR: Object Weed mesh frame 1 holds 2 meshes, the first frame 1: it keeps its first mesh frame\n"},
        {"more vertices", {MeshFrame(0, {triangle}), MeshFrame(100, {MeshRecord(four, {0, 1, 2})})},
         "ERROR: Object Weed mesh 0 of frame 1 holds 4 vertices, of the first frame 3: it keeps its first mesh frame\n"},
        {"equal times", {MeshFrame(100, {triangle}), MeshFrame(100, {triangle})},
         "ERROR: Object Weed mesh frame 1 at 100 ms does not follow frame 0 at 100 ms: it keeps its first mesh frame\n"},
        {"a bad later mesh", {MeshFrame(0, {triangle}), MeshFrame(100, {MeshRecord(Triangle(0), {0, 1, 5})})},
         "ERROR: Object Weed mesh 0 of frame 1 has index 5 of a vertex beyond its 3 vertices"},
        {"a bad first mesh", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 5}), triangle}), MeshFrame(100, {triangle, triangle})},
         "ERROR: Object Weed lost a mesh of its first frame: it keeps its first mesh frame\n"},
    };
    for (const auto& c : cases)
    {
        const CLogCapture log;
        GeomObject weed(GeomRecord("Weed", c.frames), nullptr);
        EXPECT_TRUE(log.Contains(c.line)) << c.name << "\n" << log.Text();
        EXPECT_EQ(0u, weed.GetMeshFrameCount()) << c.name;
        EXPECT_GE(weed.GetMeshCount(), 1u) << c.name;
        // PlayMeshAnimation returns early because the animation has fewer than two frames.
        weed.PlayMeshAnimation(0, 100, 0, 1.0f, -1, false);
        EXPECT_FALSE(weed.IsMeshAnimationPlaying()) << c.name;
    }
}

// Frames at 0, 1 and 3 s with heights 0, 2 and 4. At 0.5 s the fraction is 0.5 between heights 0
// and 2, giving 1. At 2.0 s the fraction is (2 - 1) / 2 = 0.5 between 2 and 4, giving 3. At 2.5 s
// it is 0.75, giving 3.5. u is equal in all frames, so it stays 1.
TEST_F(GeomObjectTest, TheMeshAnimationBlendsBetweenFramesAndFiresItsEvents)
{
    GeomObject weed(GeomRecord("Weed", {Frame(0, 0), Frame(1000, 2), Frame(3000, 4)}), nullptr);
    ASSERT_EQ(3u, weed.GetMeshFrameCount());
    EXPECT_EQ(0u, weed.GetFirstMeshFrameTime());
    EXPECT_EQ(3000u, weed.GetLastMeshFrameTime());
    // Before any playback the vertex buffer is not dynamic.
    EXPECT_EQ(0u, weed.GetMesh(0)->GetVertexBufferUsage() & D3DUSAGE_DYNAMIC);
    weed.SetStatic(true);
    // Range 3000 to 3000 runs no length: nothing plays and the object stays static.
    weed.PlayMeshAnimation(3000, 3000, 0, 1.0f, -1, false);
    EXPECT_FALSE(weed.IsMeshAnimationPlaying());
    EXPECT_TRUE(weed.IsStatic()) << "a range of no length does nothing";

    std::vector<float> fired;
    weed.AddMeshAnimationEvent(1.5f, [&fired](int32_t, Object*, float position) { fired.push_back(position); }, 7);
    // Loop count 1 plays the range once.
    weed.PlayMeshAnimation(0, 3000, 0, 1.0f, 1, false);
    EXPECT_TRUE(weed.IsMeshAnimationPlaying());
    EXPECT_FALSE(weed.IsStatic());
    EXPECT_EQ(DWORD(D3DUSAGE_DYNAMIC), weed.GetMesh(0)->GetVertexBufferUsage() & D3DUSAGE_DYNAMIC);

    const struct
    {
        float time;
        float height;
        float normal;
    } steps[] = {{0.5f, 1.0f, 1.0f}, {2.0f, 3.0f, 3.0f}, {2.5f, 3.5f, 3.5f}};
    for (const auto& step : steps)
    {
        weed.GetMeshAnimation().GetTimer().SetTime(step.time);
        weed.UpdateAnimation();
        EXPECT_FLOAT_EQ(step.height, ShownVertex(weed, 1).z) << step.time;
        EXPECT_FLOAT_EQ(step.normal, ShownVertex(weed, 1).nx) << step.time;
        EXPECT_FLOAT_EQ(1.0f, ShownVertex(weed, 1).u) << step.time;
    }
    // The event at 1.5 s fires once, on the first update past it, and receives that update's
    // position, 2.0.
    EXPECT_EQ((std::vector<float>{2.0f}), fired);

    // 3.5 s lies past the 3 s end of the single loop, so playback stops and the vertex shows the
    // last frame's height, 4.
    weed.GetMeshAnimation().GetTimer().SetTime(3.5f);
    weed.UpdateAnimation();
    EXPECT_FALSE(weed.IsMeshAnimationPlaying()) << "one loop only";
    EXPECT_FLOAT_EQ(4.0f, ShownVertex(weed, 1).z) << "ends on the last frame";
}

// Frame times 0, 0.1, 0.2 and 2.0 s, looping. At 0.15 the fraction is 0.5 into frame 1. At 1.1 it
// is (1.1 - 0.2) / 1.8 = 0.5 into frame 2, and at 1.999 it is 1.799 / 1.8 ≈ 0.99944. At 2.5 the
// position wraps to 0.5, giving (0.5 - 0.2) / 1.8 ≈ 0.16667.
TEST_F(GeomObjectTest, FrameLookupWalksToTheFramePairAroundThePosition)
{
    MeshFrameAnimation animation;
    for (const float time : {0.0f, 0.1f, 0.2f, 2.0f})
        animation.AddFrameTime(time);
    animation.Play(0.0f, 2.0f, 0.0f, 1.0f, -1, false);
    const struct
    {
        float time;
        uint32_t frame;
        float fraction;
    } cases[] = {{0.0f, 0, 0.0f}, {0.15f, 1, 0.5f}, {1.1f, 2, 0.5f}, {1.999f, 2, 0.99944f}, {2.5f, 2, 0.16667f}};
    for (const auto& c : cases)
    {
        animation.GetTimer().SetTime(c.time);
        uint32_t frame = 99;
        float fraction = -1;
        float position = -1;
        animation.FindFrame(frame, fraction, position);
        EXPECT_EQ(c.frame, frame) << c.time;
        EXPECT_NEAR(c.fraction, fraction, 1e-4f) << c.time;
    }
    // Once stopped, FindFrame writes frame 0 and leaves fraction and position untouched.
    animation.Stop();
    uint32_t frame = 5;
    float fraction = -1;
    float position = -1;
    animation.FindFrame(frame, fraction, position);
    EXPECT_EQ(0u, frame);
    EXPECT_EQ(-1.0f, fraction) << "not playing: only the frame is written";
}

// Without meshes the bounds keep their start values. Render with a null device returns before any
// drawing and leaves the last-rendered pointer alone.
TEST_F(GeomObjectTest, AnObjectWithoutMeshesHasNoPartsNoCountsAndTheStartBounds)
{
    GeomObject root("SceneRoot");
    EXPECT_EQ(0u, root.GetPartCount());
    EXPECT_EQ(nullptr, root.GetPart(0));
    EXPECT_EQ(0u, root.GetVertexCount());
    EXPECT_EQ(0u, root.GetFaceCount());
    EXPECT_EQ(kFloatMax, root.GetBoundingMin(true).x);
    EXPECT_EQ(-kFloatMax, root.GetBoundingMax(false).z);
    EXPECT_TRUE(root.IsSkinned());
    EXPECT_FALSE(root.IsTransparent());
    GeomObject* const before = GeomObject::GetLastRendered();
    root.Render(nullptr, 0, 0);
    EXPECT_EQ(before, GeomObject::GetLastRendered());
}

// A copy joins the source's parent as its last child but takes no children or parts. It has its
// own Mesh owned by the copy. With cloning off the vertex buffer is shared; with cloning on it is
// copied under a name ending in _clone.
TEST_F(GeomObjectTest, ACopyTakesTheStatesAndMeshesButNoChildrenOrParts)
{
    GeomObject parent("Bank");
    GeomObject rock(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 2})})}), nullptr);
    parent.AddChild(&rock);
    GeomObject pebble("Pebble");
    rock.AddChild(&pebble);
    rock.SetAmbientOverride(0xFF102030);
    rock.SetDebugFlags(GeomObject::kDebugBox);
    ASSERT_NE(nullptr, rock.GetPart(0));

    GeomObject shared(rock, "Rock2", false);
    EXPECT_EQ("Rock2", shared.GetName());
    EXPECT_EQ(&parent, shared.GetParent());
    EXPECT_EQ(parent.GetChildren().back(), &shared);
    EXPECT_TRUE(shared.GetChildren().empty());
    EXPECT_TRUE(shared.GetParts().empty());
    EXPECT_TRUE(shared.HasAmbientOverride());
    EXPECT_EQ(DWORD(0xFF102030), shared.GetAmbientOverride());
    EXPECT_EQ(uint32_t(GeomObject::kDebugBox), shared.GetDebugFlags());
    ASSERT_EQ(1u, shared.GetMeshCount());
    EXPECT_NE(rock.GetMesh(0), shared.GetMesh(0));
    EXPECT_EQ(rock.GetMesh(0)->GetVertexBuffer(), shared.GetMesh(0)->GetVertexBuffer());
    EXPECT_EQ(&shared, shared.GetMesh(0)->GetOwner());

    GeomObject cloned(rock, "Rock3", true);
    EXPECT_NE(rock.GetMesh(0)->GetVertexBuffer(), cloned.GetMesh(0)->GetVertexBuffer());
    EXPECT_EQ("Rock_mesh00_clone", cloned.GetMesh(0)->GetVertexBuffer()->GetName());
    // Detaches the copies so that parent, destroyed last, no longer lists them.
    parent.RemoveChild(&shared);
    parent.RemoveChild(&cloned);
}

// Cloning with suffix _b registers Rock_b in the scene and gives its mesh a registered material
// copy, Stone_b. Without a scene the clone returns nullptr and logs why.
TEST_F(GeomObjectTest, CloningThroughTheSceneRegistersCopiesAndTheirMaterials)
{
    Scene scene;
    auto stone = std::make_unique<Material>();
    stone->SetName("Stone");
    scene.SetMaterial("Stone", std::move(stone));
    auto owned = std::make_unique<GeomObject>(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 2})})}),
                                              &scene);
    GeomObject* const rock = static_cast<GeomObject*>(scene.AddObject(std::move(owned)));
    ASSERT_NE(nullptr, rock);
    GeomObject* const copy = rock->Clone("_b", &scene, nullptr, true, true, true, true);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(copy, scene.FindGeomObject("Rock_b"));
    EXPECT_EQ(scene.FindMaterial("Stone_b"), copy->GetMesh(0)->GetMaterial());
    EXPECT_NE(scene.FindMaterial("Stone"), copy->GetMesh(0)->GetMaterial());

    const CLogCapture log;
    EXPECT_EQ(nullptr, rock->Clone("_c", nullptr, nullptr, false, false, true, false));
    EXPECT_TRUE(log.Contains("cannot be copied without a scene")) << log.Text();
}

// Hiding recurses through geometry children but stops at the camera, so the object under the
// camera stays visible.
TEST_F(GeomObjectTest, HidingRecursivelyStopsAtObjectsThatAreNoGeometry)
{
    GeomObject root("Root");
    GeomObject child("Child");
    Camera camera("Camera01");
    GeomObject underCamera("Lens");
    root.AddChild(&child);
    root.AddChild(&camera);
    camera.AddChild(&underCamera);
    root.SetVisible(false, true);
    EXPECT_FALSE(root.IsVisible());
    EXPECT_FALSE(child.IsVisible());
    EXPECT_TRUE(underCamera.IsVisible());
}

// Clearing a flag turns its feature off. SetDebugFlags replaces the whole set, so the name flag
// added before it is gone. The material variant flag shows as the mesh's smoothing mark, and the
// cull mode passes through to the mesh.
TEST_F(GeomObjectTest, FlagsAndTheMaterialVariant)
{
    Scene scene;
    GeomObject rock(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 2})})}), &scene);
    rock.ClearFlag(GeomObject::kFlagOcclusionTest);
    EXPECT_FALSE(rock.IsOcclusionTestEnabled());
    rock.ClearFlag(GeomObject::kFlagVisible);
    EXPECT_FALSE(rock.IsVisible());
    rock.SetAmbientColor(0xFF000000);
    rock.ClearFlag(GeomObject::kFlagAmbientOverride);
    EXPECT_FALSE(rock.HasAmbientOverride());

    rock.AddDebugFlags(GeomObject::kDebugName);
    rock.SetDebugFlags(GeomObject::kDebugAxes);
    rock.ClearDebugFlags(GeomObject::kDebugName);
    EXPECT_EQ(uint32_t(GeomObject::kDebugAxes), rock.GetDebugDisplayFlags());

    EXPECT_FALSE(rock.GetMesh(0)->GetSmoothingMark());
    rock.SetMaterialVariantFlag();
    EXPECT_TRUE(rock.GetMesh(0)->GetSmoothingMark());
    rock.ClearMaterialVariantFlag();
    EXPECT_FALSE(rock.GetMesh(0)->GetSmoothingMark());

    rock.SetCullMode(D3DCULL_CW);
    EXPECT_EQ(DWORD(D3DCULL_CW), rock.GetMesh(0)->GetCullMode());
}

// Z write comes first, then the overrides that are on, in table order, then the extra states. The
// third call carries the depth bias as float bits. PopStates brings Z write back to TRUE after it
// was set to 0.
TEST_F(GeomObjectTest, OverridesAreAppliedInTheirOrderWithTheExtraStatesLast)
{
    GeomObject rock("Rock");
    rock.SetRenderStateOverride(D3DRS_STENCILREF, 3);
    rock.SetRenderStateOverride(D3DRS_COLORWRITEENABLE, 1);
    rock.SetFogDensity(0.5f);
    rock.SetAlphaBlendEnable(true);
    rock.SetDepthBias(0.25f);
    rock.SetAmbientOverride(0xFF112233);
    rock.SetZWriteValue(0);
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    manager.PushStates();
    m_Device.ClearCalls();
    rock.ApplyRenderStates();
    std::vector<uint64_t> states;
    for (const SDeviceCall& call : m_Device.GetCallsOf("SetRenderState"))
        states.push_back(call.Args[0]);
    EXPECT_EQ((std::vector<uint64_t>{D3DRS_ZWRITEENABLE, D3DRS_AMBIENT, D3DRS_DEPTHBIAS, D3DRS_ALPHABLENDENABLE,
                                     D3DRS_FOGDENSITY, D3DRS_STENCILREF, D3DRS_COLORWRITEENABLE}),
              states);
    EXPECT_EQ(CRecordingDevice::FloatBits(0.25f), m_Device.GetCallsOf("SetRenderState")[2].Args[1]);
    manager.PopStates();
    EXPECT_EQ(DWORD(TRUE), manager.GetRenderState(D3DRS_ZWRITEENABLE));
}

// The lamp in slot 2 is switched off around the draw and back on. The distant light in slot 9
// causes no LightEnable call.
TEST_F(GeomObjectTest, ExcludedLightsAreSwitchedOffAroundTheDrawAndBackOn)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    ScenePack::Light record;
    record.mutable_object()->set_name("Lamp");
    record.set_type(ScenePack::Light::POINT);
    Light lamp(record);
    lamp.Enable();
    lamp.SetDeviceIndex(2);
    Light distant(record);
    distant.Enable();
    distant.SetDeviceIndex(9);
    manager.LightEnable(2, TRUE);

    GeomObject rock(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 2})})}), nullptr);
    // Turning visibility testing off skips the frustum and occlusion tests, so Render goes
    // straight to the draw.
    rock.GetMesh(0)->SetTestVisibility(false);
    rock.AddExcludedLight(&lamp);
    rock.AddExcludedLight(&distant);
    m_Device.ClearCalls();
    rock.Render(&m_Device, 0, 0);
    const std::vector<SDeviceCall> calls = m_Device.GetCallsOf("LightEnable");
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ((std::vector<uint64_t>{2, FALSE}), calls[0].Args);
    EXPECT_EQ((std::vector<uint64_t>{2, TRUE}), calls[1].Args);
    EXPECT_TRUE(manager.IsLightEnabled(2));
    EXPECT_EQ(&rock, GeomObject::GetLastRendered());
}

// A hidden object with an ambient override but no debug flags sets no render state and does not
// become last rendered. Once visible, the octree's culled flag stops it until octree culling is
// switched off.
TEST_F(GeomObjectTest, AHiddenOrCulledObjectDrawsOnlyItsDebugItems)
{
    GeomObject rock(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 2})})}), nullptr);
    rock.GetMesh(0)->SetTestVisibility(false);
    rock.SetVisible(false, false);
    rock.SetAmbientOverride(0xFF445566);
    m_Device.ClearCalls();
    GeomObject* const before = GeomObject::GetLastRendered();
    rock.Render(&m_Device, 0, 0);
    EXPECT_EQ(0u, m_Device.CountCalls("SetRenderState")) << "no states without debug flags";
    EXPECT_EQ(before, GeomObject::GetLastRendered());

    rock.SetVisible(true, false);
    rock.SetOctreeCulled(true);
    rock.Render(&m_Device, 0, 0);
    EXPECT_EQ(before, GeomObject::GetLastRendered()) << "culled by the octree";
    rock.SetOctreeCulling(false);
    rock.Render(&m_Device, 0, 0);
    EXPECT_EQ(&rock, GeomObject::GetLastRendered()) << "the octree's decision is ignored";
}
