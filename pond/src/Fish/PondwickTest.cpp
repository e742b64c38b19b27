// One fish in an open region around a camera, with its rig made in the test: hidden while it plans,
// entering and leaving outside the camera's view, a new course at once when a frame carries it past
// its path, a fish that prepares unseen never touching its scene objects, and a fish held still.
#include "Pondwick.h"

#include "FishMotion.h"
#include "FishObjectControl.h"
#include "FishRig.h"
#include "HeldFish.h"
#include "FishTuning.h"
#include "GridCells.h"

#include "LcgRandom.h"
#include "LogCapture.h"
#include "TestingClock.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// Caps each waiting loop, so a fish that never finishes planning or never hides fails the test
// instead of hanging it.
constexpr int kMostFrames = 4000;

class PondwickTest : public ::testing::Test
{
protected:
    // Builds the rig and skin materials of fish number 1, a grid region with the camera, default
    // goal settings and one fish whose course source is the held-fish helper.
    PondwickTest() : random(21), camera("Camera01")
    {
        clock.Timer().SetSpeed(0.04f);
        AddFishRig(scene, 1, {});
        AddSkinMaterials(scene, 1, nullptr, nullptr);
        for (uintptr_t i = 1; i <= 4; ++i)
            pool[FakeTexture(i)] = {false, FakeTexture(100 + i)};
        grid.Setup(GetRegionBox(D3DXVECTOR3(0, 0, 0), 1700.0f * 4 / 3, 1700.0f, -500, 15), D3DXVECTOR3(17, 17, 17));
        grid.SetCamera(&camera);
        chooser.SetSettings(DefaultGoalSettings());
        // Each surface record gets the dummy index of its slot, 0 to 2.
        for (int32_t i = 0; i < 3; ++i)
            states[i].DummyIndex = i;
        // The constructor already starts a course by asking the held-fish source. Nothing is held
        // yet, so that course is a planned one.
        fish = std::make_unique<CPondwick>(&grid, chooser, D3DXVECTOR3(60.0f, 20.4f, 40.4f), 1, scene, pool,
                                           CPondwick::DummyStates{&states[0], &states[1], &states[2]}, held.Source());
        fish->SetSettings(DefaultSpeedSettings(), DefaultAnimationSettings(), DefaultTrajectorySettings());
        // The constructor set the region without a camera. The camera is added here and a new
        // course is started, so planning and the visibility checks use it.
        fish->GetMotion().SetRegion(&grid, &camera);
        fish->NextGoal(true);
        // These are found by the names the rig gives fish number 1.
        root = scene.FindObject("Fish01_Dummy01", Object::kObject);
        body = scene.FindGeomObject("Fish01_body01");
    }

    void Frame(bool updateObjects)
    {
        // The clock advances before the fish, so Update reads this frame's delta. The scene update
        // after it refreshes world positions from the fish's move.
        clock.Timer().Update();
        fish->Update(updateObjects);
        scene.GetRoot()->Update();
    }

    D3DXVECTOR3 RootPosition() const
    {
        const float* p = root->GetWorldPosition();
        return D3DXVECTOR3(p[0], p[1], p[2]);
    }

    // Frames until the fish swims its finished path, visible.
    bool SwimUntilVisible()
    {
        // Stops once the body shows on a finished path, or at the cap; the caller asserts on the
        // visibility returned.
        for (int frame = 0; frame < kMostFrames && !(body->IsVisible() && fish->GetMotion().IsFinished()); ++frame)
            Frame(true);
        return body->IsVisible();
    }

    const CScopedLcgRandom random;
    CTestingClock clock;
    Scene scene;
    Camera camera;
    FishTexturePool pool;
    CAquaStaticGrid grid;
    CFishGoalChooser chooser;
    FishDummyState states[3];
    CHeldFish held;
    std::unique_ptr<CPondwick> fish;
    Object* root = nullptr;
    GeomObject* body = nullptr;
};

TEST_F(PondwickTest, HiddenWhilePlanningAndSeenOnlyInsideTheView)
{
    const CLogCapture log;
    // Runs three courses. The body must stay hidden while planning, and the fish must both appear
    // and vanish outside the visible rectangle.
    for (int course = 0; course < 3; ++course)
    {
        int planned = 0;
        while (!fish->GetMotion().IsFinished() && planned < kMostFrames)
        {
            Frame(true);
            EXPECT_FALSE(body->IsVisible() && !fish->GetMotion().IsFinished()) << "course " << course;
            ++planned;
        }
        ASSERT_TRUE(SwimUntilVisible()) << "course " << course;
        EXPECT_FALSE(fish->GetMotion().IsInVisibleRect(RootPosition())) << "course " << course << " appeared in view";
        D3DXVECTOR3 last = RootPosition();
        int frames = 0;
        // last keeps the position from before the frame that hid the fish, which is its final
        // visible place.
        while (body->IsVisible() && frames++ < kMostFrames)
        {
            last = RootPosition();
            Frame(true);
        }
        EXPECT_FALSE(body->IsVisible());
        EXPECT_FALSE(fish->GetMotion().IsInVisibleRect(last)) << "course " << course << " vanished in view";
    }
    EXPECT_FALSE(log.Contains("Error in Fish")) << log.Text();
}

TEST_F(PondwickTest, FrameCarryingItPastTheEndStartsTheNextCourseHidden)
{
    ASSERT_TRUE(SwimUntilVisible());
    // At this clock speed one frame's step carries the distance past the path's end minus its
    // margin. Update then starts a new course: distance back to 0, an empty trajectory and one
    // goal.
    clock.Timer().SetSpeed(1000.0f);
    Frame(true);
    EXPECT_FALSE(body->IsVisible());
    EXPECT_EQ(0.0f, fish->GetDistance());
    EXPECT_FALSE(fish->GetMotion().IsFinished());
    EXPECT_TRUE(fish->GetMotion().GetTrajectory().IsEmpty());
    EXPECT_EQ(1u, fish->GetGoals().size());
}

TEST_F(PondwickTest, PreparingFishPlansAndSwimsWithoutTouchingItsObjects)
{
    const D3DXMATRIX rootBefore = root->GetLocalMatrix();
    const bool visibleBefore = body->IsVisible();
    Material* skin = fish->GetObjectControl().GetBodyMaterial();
    IDirect3DBaseTexture9* const skinBefore = skin->GetDiffuseAlphaMap().GetTextures()[0];
    bool marked = false;
    int courses = 0;
    float lastDistance = 0;
    // Objects are never updated in this loop. The grid's marks are sampled every 100 frames, and a
    // drop in distance counts a new course, since NextGoal resets it to 0.
    for (int frame = 0; frame < 2500; ++frame)
    {
        Frame(false);
        if (frame % 100 == 0)
            marked = marked || CountCells(grid, kCellMarked) > 0;
        if (fish->GetDistance() < lastDistance)
            ++courses;
        lastDistance = fish->GetDistance();
    }
    EXPECT_GT(courses, 0) << "the fish finished no course";
    EXPECT_TRUE(marked);
    // The matrices are compared byte for byte. The root's matrix, the body's visibility, the skin
    // texture and the first dummy's Active flag must all be unchanged.
    EXPECT_EQ(0, std::memcmp(&rootBefore, &root->GetLocalMatrix(), sizeof(rootBefore)));
    EXPECT_EQ(visibleBefore, body->IsVisible());
    EXPECT_EQ(skinBefore, skin->GetDiffuseAlphaMap().GetTextures()[0]);
    EXPECT_EQ(0, states[0].Active);
}
// Told where to be, the fish stands there in view, heading as told, while time passes, until its
// next course sends it off to plan unseen.
TEST_F(PondwickTest, AHeldFishStaysWhereItIsToldUntilItsNextCourse)
{
    const CLogCapture log;
    const D3DXVECTOR3 place(120.0f, -80.0f, -200.0f);
    D3DXVECTOR3 heading(1.0f, 1.0f, 0.0f);
    D3DXVec3Normalize(&heading, &heading);
    // Hold lays a straight five-point path through the place. The held fish does not advance its
    // distance, so it stays at the start of the third piece.
    held.Hold(*fish, place, heading);
    ASSERT_TRUE(fish->IsHeld());
    EXPECT_TRUE(fish->GetMotion().IsFinished());
    EXPECT_GT(CountCells(grid, kCellMarked), 0) << "its path keeps other fish away";
    const float distance = fish->GetDistance();
    for (int frame = 0; frame < 200; ++frame)
    {
        Frame(true);
        ASSERT_TRUE(body->IsVisible()) << frame;
        const D3DXVECTOR3 offset = RootPosition() - place;
        ASSERT_LT(D3DXVec3Length(&offset), 0.01f) << frame;
    }
    EXPECT_EQ(distance, fish->GetDistance());
    const D3DXMATRIX& m = root->GetWorldMatrix();
    // The test reads the second row of the world matrix as the model's forward axis, which must
    // match the given heading.
    const D3DXVECTOR3 forward(m._21, m._22, m._23);
    EXPECT_NEAR(1.0f, D3DXVec3Dot(&heading, &forward), 1e-3f) << "the model's forward axis";

    // After Let the source gives no course, so NextGoal plans one. On the next frame the fish is
    // hidden and unfinished.
    held.Let();
    fish->NextGoal(true);
    EXPECT_FALSE(fish->IsHeld());
    Frame(true);
    EXPECT_FALSE(body->IsVisible());
    EXPECT_FALSE(fish->GetMotion().IsFinished());
    EXPECT_FALSE(log.Contains("Error in Fish")) << log.Text();
}
}  // namespace
