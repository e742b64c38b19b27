/*
 * Tests the billboard turn and the debug display as they happen during Object::Update. The
 * CBillboards fixture puts a camera under a root and registers it as the billboard camera in
 * SetUp; PlaceCamera moves it and runs an update, so billboard objects added afterwards are turned
 * against its new place. The cases cover each billboard kind, a camera sitting on the objects, and
 * no billboard camera. The display test draws one frame on a test device and checks that arrows,
 * path lines and text reach the overlay, then renders the overlay.
 */
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Object.h"

#include "SceneTestRecords.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

namespace
{
// A root with a camera and one billboard object at the origin.
class CBillboards : public ::testing::Test
{
protected:
    Object m_Root{"root"};
    Camera m_Camera{"cam"};

    void SetUp() override
    {
        m_Root.AddChild(&m_Camera);
        Object::SetBillboardCamera(&m_Camera);
    }

    void PlaceCamera(float x, float y, float z)
    {
        m_Camera.SetLocalPosition(x, y, z);
        m_Root.Update();
    }
};

// Object at the origin, camera at (10, 0, 3): the camera's direction in the object's local XY
// plane is +X, so local Y's row becomes (1, 0, 0), giving _21 = 1 and _22 = 0, while the turn
// about Z leaves _33 alone.
TEST_F(CBillboards, AxisKindTurnsItsYAxisTowardTheCamera)
{
    Object reed("bb_reed");
    m_Root.AddChild(&reed);
    reed.SetBillboard(true);
    reed.SetAxisBillboard(true);
    PlaceCamera(10, 0, 3);
    m_Root.Update();
    const D3DXMATRIX& world = reed.GetWorldMatrix();
    EXPECT_NEAR(1.0f, world._21, 1e-5f);
    EXPECT_NEAR(0.0f, world._22, 1e-5f);
    EXPECT_NEAR(1.0f, world._33, 1e-5f) << "the Z axis stays";
}

// Scale 2 at (1, 0, 0), camera straight above at (1, 0, 10): forward is (0, 0, 1), so row Y is
// forward times the scale, giving _23 = 2. The expected _32 assumes a camera up of +Y, which makes
// X = forward x up = (-1, 0, 0) and Z = X x forward = (0, 1, 0). Translation is put back from the
// decomposed matrix.
TEST_F(CBillboards, FullKindFacesTheCamera)
{
    Object sprite("bb2_sprite");
    m_Root.AddChild(&sprite);
    sprite.SetBillboard(true);
    D3DXMATRIX scaled;
    D3DXMatrixScaling(&scaled, 2, 2, 2);
    scaled._41 = 1;
    sprite.SetLocalMatrix(scaled);
    PlaceCamera(1, 0, 10);
    m_Root.Update();
    const D3DXMATRIX& world = sprite.GetWorldMatrix();
    EXPECT_NEAR(2.0f, world._23, 1e-5f) << "local Y, scaled, toward the camera";
    EXPECT_NEAR(2.0f, world._32, 1e-5f) << "local Z along the camera's up";
    EXPECT_EQ(1.0f, world._41) << "the position stays";
}

TEST_F(CBillboards, ThirdKindFollowsTheCamerasUp)
{
    // The bb3_ prefix in the record alone makes the object a billboard of the third kind; no
    // setter is called.
    ScenePack::ObjectProperties record = MakeObjectRecord("bb3_leaf", {0}, 0);
    Object leaf(record);
    m_Root.AddChild(&leaf);
    PlaceCamera(0, 0, 10);
    // TowardCameraUp reads the up direction from the view matrix, so it must be current before the
    // update.
    m_Camera.UpdateViewMatrix();
    m_Root.Update();
    const D3DXMATRIX& world = leaf.GetWorldMatrix();
    EXPECT_NEAR(-1.0f, world._11, 1e-5f);
    EXPECT_NEAR(-1.0f, world._22, 1e-5f);
}

// The camera is put at the origin, where all three objects stand: the full kind's forward, the
// axis kind's local direction and the third kind's lifted point all have no length, so each turn
// is skipped and the identity world matrix stays finite with _11 = 1.
TEST_F(CBillboards, DegenerateSetUpsLeaveTheWorldMatrix)
{
    Object axis("bb_axis");
    Object full("bb2_full");
    Object third(MakeObjectRecord("bb3_third", {0}, 0));
    for (Object* object : {&axis, &full, &third})
    {
        m_Root.AddChild(object);
        object->SetBillboard(true);
    }
    axis.SetAxisBillboard(true);
    PlaceCamera(0, 0, 0);
    m_Root.Update();
    for (const Object* object : {&axis, &full, &third})
    {
        EXPECT_TRUE(IsFiniteMatrix(object->GetWorldMatrix())) << object->GetName();
        EXPECT_EQ(1.0f, object->GetWorldMatrix()._11) << object->GetName();
    }
}

TEST_F(CBillboards, NoCameraNoTurn)
{
    // With no billboard camera ApplyBillboard returns before any turn.
    Object::SetBillboardCamera(nullptr);
    Object reed("bb_reed");
    m_Root.AddChild(&reed);
    reed.SetBillboard(true);
    m_Root.Update();
    EXPECT_EQ(1.0f, reed.GetWorldMatrix()._11);
}

class ObjectDebugDisplay : public CTestDeviceFixture
{
};

// Only walker has keys, so all six line vertices are its three segments; ClearFrame empties the
// overlay first so only this frame's entries are counted.
TEST_F(ObjectDebugDisplay, AxesLabelAndKeyframePathReachTheOverlay)
{
    Object root("root");
    Camera camera("cam");
    Object walker(MakeObjectRecord("walker", {0, 1000, 2000}, 2000));
    Object behind("behind");
    root.AddChild(&camera);
    root.AddChild(&walker);
    root.AddChild(&behind);
    walker.SetLocalPosition(0, 0, -100);
    behind.SetLocalPosition(0, 0, 100);
    root.Update();
    camera.Apply();
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    overlay.ClearFrame();
    EXPECT_TRUE(walker.SetDebugDisplay(true));
    behind.SetDebugDisplay(true);
    // The label of the object behind the camera is drawn at once, at the screen's border.
    TestDevice().DrawFrame(0xFF000000, [&root] { root.Update(); });
    EXPECT_FALSE(overlay.GetTriangles().GetVertices().empty()) << "the axis arrows";
    // The path from the object through its three keys.
    EXPECT_EQ(2u * 3, overlay.GetWorldLines().GetVertices().size());
    EXPECT_FALSE(overlay.GetFrameText().GetEntries().empty()) << "the on-screen name";
    // A second frame renders what the overlay gathered during the first.
    const CTestImage image = TestDevice().DrawFrame(0xFF000000, [&overlay] { overlay.Render(); });
    EXPECT_FALSE(image.IsEmpty());
}
}  // namespace
