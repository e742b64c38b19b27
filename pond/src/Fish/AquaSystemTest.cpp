// The fish system on a scene made in the test: eight rigged fish, fourteen skin pairs, cameras 3000
// units apart and obstacle boxes. The groups' placing, warm-up and turns at camera changes, the
// grids' obstacles, the skin pool, camera numbers outside the list, a minute of pond time, and the
// fish surfacing at the end of their Air stays.
#include "AquaSystem.h"

#include "FishGroup.h"
#include "FishMotion.h"
#include "FishObjectControl.h"
#include "FishRig.h"
#include "FishTuning.h"
#include "GridCells.h"
#include "Pondwick.h"

#include "LcgRandom.h"
#include "LogCapture.h"
#include "SceneObjectsTestSupport.h"
#include "TestingClock.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace
{
constexpr float kFrame = 0.04f;
// This is a 4:3 region 1700 deep and about 2267 wide; with cameras 3000 apart along x the regions
// never overlap.
const D3DXVECTOR2 kRegion(1700.0f * 4 / 3, 1700.0f);
const D3DXVECTOR3 kCage(17, 17, 17);

class AquaSystemTest : public ::testing::Test
{
protected:
    AquaSystemTest() : random(5)
    {
        clock.Timer().SetSpeed(kFrame);
        for (int32_t n = 1; n <= CFishGroup::kFishCount; ++n)
            AddFishRig(scene, n, {});
        // Body textures 1 .. 14 and fins 101 .. 114 keep every texture distinct.
        for (int32_t nn = 1; nn <= CAquaSystem::kSkinCount; ++nn)
            AddSkinMaterials(scene, nn, FakeTexture(nn), FakeTexture(100 + nn));
    }

    void MakeCameras(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            cameras.push_back(std::make_unique<Camera>("Camera" + std::to_string(i)));
            D3DXMATRIX place;
            // Camera i sits at (3000 i, 0, 1000); its region takes this x and y, while the heights
            // come from z1 and z2.
            D3DXMatrixTranslation(&place, 3000.0f * i, 0, 1000);
            cameras.back()->SetWorldMatrix(place);
            cameraList.push_back(cameras.back().get());
        }
    }

    std::unique_ptr<CAquaSystem> MakeSystem(int cameraCount, float period = 60, float preparation = 15,
                                            const FishGoalSettings& goals = DefaultGoalSettings())
    {
        // Cameras are made once per test, so a second system reuses the first one's cameras
        // whatever count it asks for.
        if (cameras.empty())
            MakeCameras(cameraCount);
        auto system = std::make_unique<CAquaSystem>(scene, cameraList, kRegion, kCage, goals, -500, 15);
        system->SetSettings(DefaultSpeedSettings(), DefaultAnimationSettings(), DefaultTrajectorySettings(), goals);
        // The preparation start is the period minus the preparation, 45 s with the defaults.
        system->SetPreparationStart(period, preparation);
        return system;
    }

    void Frame(CAquaSystem& system, int32_t current, int32_t next)
    {
        // The clock steps first, then the system, then the scene graph, so the fish objects' world
        // matrices are read after this frame's step.
        clock.Timer().Update();
        system.Update(current, next);
        scene.GetRoot()->Update();
    }

    const CAquaStaticGrid* GridOf(const CAquaSystem& system, int32_t camera) const
    {
        // This indexes the grid list directly, without the system's clamping.
        return &system.GetGrids()[static_cast<size_t>(camera)];
    }

    const CScopedLcgRandom random;
    CTestingClock clock;
    Scene scene;
    std::vector<std::unique_ptr<Camera>> cameras;
    std::vector<Camera*> cameraList;
};

TEST_F(AquaSystemTest, FirstUpdatePlacesBothGroupsAndWarmsUpTheCurrentOne)
{
    auto system = MakeSystem(6);
    EXPECT_EQ(-1, system->GetCurrentGroup());
    Frame(*system, 2, 5);
    EXPECT_EQ(0, system->GetCurrentGroup());
    EXPECT_EQ(GridOf(*system, 2), system->GetGroup(0).GetGrid());
    EXPECT_EQ(GridOf(*system, 5), system->GetGroup(1).GetGrid());
    // This is one frame's update plus the 450 warm-up updates.
    EXPECT_EQ(451u, system->GetGroup(0).GetUpdateCount());
    EXPECT_EQ(0u, system->GetGroup(1).GetUpdateCount()) << "the idle group waits for the preparation start";
    EXPECT_EQ(24u, system->CurrentGroupDummyStates().size());
    // 13.5 s of swimming: some fish are on their way already.
    int swimming = 0;
    for (const auto& fish : system->GetGroup(0).GetFish())
        swimming += fish->GetMotion().IsFinished() && fish->GetDistance() > 0;
    EXPECT_GT(swimming, 0);
    // The frame delta still reads the warm-up's 0.03 s, not the 0.04 s frame.
    EXPECT_FLOAT_EQ(CAquaSystem::kWarmUpFrameDelta, static_cast<float>(clock.Timer().GetFrameDelta()))
        << "the warm-up's step holds for the rest of the frame";

    // Once the preparation start lies behind the change timer, the idle group moves from the start.
    auto early = MakeSystem(6, 15, 16);
    Frame(*early, 2, 5);
    EXPECT_EQ(1u, early->GetGroup(1).GetUpdateCount());
}

TEST_F(AquaSystemTest, SameCameraChangesNothingAndAChangeSwapsTheGroups)
{
    // The preparation start is 1 s: the first 11 frames of 0.04 s stay short of it, while 31
    // frames pass it.
    auto system = MakeSystem(6, 1, 0);
    Frame(*system, 2, 5);
    for (int i = 0; i < 10; ++i)
        Frame(*system, 2, 5);
    EXPECT_EQ(0u, system->GetGroup(1).GetUpdateCount());
    EXPECT_EQ(GridOf(*system, 5), system->GetGroup(1).GetGrid());
    for (int i = 0; i < 20; ++i)
        Frame(*system, 2, 5);
    const uint64_t idleUpdates = system->GetGroup(1).GetUpdateCount();
    EXPECT_GT(idleUpdates, 0u) << "the idle group starts after the preparation start";

    // Group 1 has waited in grid 5, so it becomes current there, and group 0 is sent on to grid 1.
    Frame(*system, 5, 1);
    EXPECT_EQ(1, system->GetCurrentGroup());
    EXPECT_EQ(GridOf(*system, 5), system->GetGroup(1).GetGrid());
    EXPECT_EQ(GridOf(*system, 1), system->GetGroup(0).GetGrid());
    // The new current group steps once in the change frame.
    EXPECT_EQ(idleUpdates + 1, system->GetGroup(1).GetUpdateCount());
    const uint64_t placed = system->GetGroup(0).GetUpdateCount();
    for (int i = 0; i < 10; ++i)
        Frame(*system, 5, 1);
    // Ten frames after the restart stay under the 1 s start, so group 0 has not stepped since it
    // was placed.
    EXPECT_EQ(placed, system->GetGroup(0).GetUpdateCount()) << "the change restarted the timer";
    // The old region keeps no mark of the group that left it.
    EXPECT_EQ(0, CountCells(*GridOf(*system, 2), kCellMarked));
    for (const auto& fish : system->GetGroup(0).GetFish())
    {
        const D3DXVECTOR3& target = fish->GetMotion().GetTarget();
        const CAquaStaticGrid& grid = *GridOf(*system, 1);
        // Only x and y are checked against grid 1's bounds.
        EXPECT_TRUE(target.x >= grid.GetBoundsMin().x && target.x <= grid.GetBoundsMax().x &&
                    target.y >= grid.GetBoundsMin().y && target.y <= grid.GetBoundsMax().y);
    }
}

TEST_F(AquaSystemTest, QuickSecondChangeMakesCurrentAGroupThatHasNotMovedSincePlaced)
{
    auto system = MakeSystem(6);
    Frame(*system, 2, 5);
    // This change comes at once, long before the 45 s start, so group 0 is sent to grid 1 without
    // having stepped.
    Frame(*system, 5, 1);
    const uint64_t placed = system->GetGroup(0).GetUpdateCount();
    Frame(*system, 1, 3);
    // The next change makes group 0 current again, in the grid it was sent to.
    EXPECT_EQ(0, system->GetCurrentGroup());
    EXPECT_EQ(GridOf(*system, 1), system->GetGroup(0).GetGrid());
    EXPECT_EQ(GridOf(*system, 3), system->GetGroup(1).GetGrid());
    // Its only step since being placed is this frame's step as the current group.
    EXPECT_EQ(placed + 1, system->GetGroup(0).GetUpdateCount());
}

TEST_F(AquaSystemTest, SingleCameraKeepsBothGroupsInItsRegion)
{
    // Both groups get grid 0 because the current and next cameras are the same, and the camera
    // never changes, so group 0 stays current.
    auto system = MakeSystem(1, 0.2f, 0);
    for (int i = 0; i < 20; ++i)
        Frame(*system, 0, 0);
    EXPECT_EQ(0, system->GetCurrentGroup());
    EXPECT_EQ(GridOf(*system, 0), system->GetGroup(0).GetGrid());
    EXPECT_EQ(GridOf(*system, 0), system->GetGroup(1).GetGrid());
    // This is 20 frames plus the 450 warm-up updates.
    EXPECT_EQ(470u, system->GetGroup(0).GetUpdateCount());
    EXPECT_GT(system->GetGroup(1).GetUpdateCount(), 0u);
}

TEST_F(AquaSystemTest, CameraNumbersOutsideTheListAreHeldWithinIt)
{
    auto system = MakeSystem(3);
    const CLogCapture log;
    // With three cameras, the first frame places group 0 in grid 2 (from 9) and group 1 in grid 0
    // (from -3). The repeat is no change. Then -1 differs from 9, so group 1 becomes current and
    // group 0 goes to grid 2 (from 7).
    Frame(*system, 9, -3);
    Frame(*system, 9, -3);
    Frame(*system, -1, 7);
    EXPECT_EQ(1, system->GetCurrentGroup());
    EXPECT_EQ(GridOf(*system, 0), system->GetGroup(1).GetGrid());
    EXPECT_EQ(GridOf(*system, 2), system->GetGroup(0).GetGrid());
    // Three out-of-range numbers over three frames give one log line.
    EXPECT_EQ(1u, log.Count("The fish were given camera")) << log.Text();
}

TEST_F(AquaSystemTest, WithoutCamerasTheFishWaitUnseen)
{
    const CLogCapture log;
    auto system = MakeSystem(0);
    for (int i = 0; i < 3; ++i)
        Frame(*system, 0, 0);
    // Drawing runs with no device and with both groups lacking a grid.
    system->DrawGrids(nullptr, true, true, true);
    system->DrawTrajectories();
    EXPECT_EQ(nullptr, system->GetGroup(0).GetGrid());
    // The fish stay hidden when they have no region to swim in.
    EXPECT_FALSE(scene.FindGeomObject("Fish01_body01")->IsVisible());
    EXPECT_EQ(1u, log.Count("The fish have no camera region to swim in")) << log.Text();
}

TEST_F(AquaSystemTest, ObstaclesAreTheBoxesNumberedFromTwo)
{
    struct Case
    {
        std::vector<std::string> boxes;
        bool withoutMeshes;
        bool blocked;
        size_t lines;
    };
    // The second case has no Bbox002, so the search ends at once and Bbox003 is never read. In the
    // third, Bbox002 has no meshes and is logged and skipped, while Bbox003 still marks the grid.
    const Case cases[] = {
        {{"Bbox002", "Bbox003"}, false, true, 0},
        {{"Bbox003", "Bbox004"}, false, false, 0},
        {{"Bbox002", "Bbox003"}, true, true, 1},  // the box without meshes is left out, the next one counts
    };
    MakeCameras(1);
    for (const Case& c : cases)
    {
        Scene own;
        for (size_t i = 0; i < c.boxes.size(); ++i)
        {
            // Only the first box of a case can lack meshes; the others are placed at x = 100 i, z
            // = -200, within camera 0's region and its -500 .. 15 heights.
            if (i == 0 && c.withoutMeshes)
                own.AddObject(std::make_unique<GeomObject>(c.boxes[i]));
            else
                own.AddObject(MakeBoxObject(c.boxes[i], D3DXVECTOR3(100.0f * i, 0, -200), 40.0f));
        }
        const CLogCapture log;
        CAquaSystem system(own, cameraList, kRegion, kCage, DefaultGoalSettings(), -500, 15);
        const int permanent = CountCells(system.GetGrids()[0], kCellPermanent);
        EXPECT_EQ(c.blocked, permanent > 0) << c.boxes[0];
        EXPECT_LT(permanent, 1000) << "a box covered the region";
        EXPECT_EQ(c.lines, log.Count("Fish obstacle")) << log.Text();
    }
}

TEST_F(AquaSystemTest, SkinPoolHoldsOnlyCompletePairs)
{
    Scene own;
    // Pair 3 is added separately below, and pair 7 gets no body texture.
    for (int32_t nn = 1; nn <= CAquaSystem::kSkinCount; ++nn)
        if (nn != 3)
            AddSkinMaterials(own, nn, nn == 7 ? nullptr : FakeTexture(nn), FakeTexture(100 + nn));
    // Fish 03's fins are missing altogether.
    AddSkinMaterials(own, 3, FakeTexture(3), FakeTexture(103));
    // An emptied texture list takes the zero-count branch of the skin lookup.
    own.FindMaterial("Fish 03_01")->GetDiffuseAlphaMap().ClearTextures();
    MakeCameras(1);
    const CLogCapture log;
    CAquaSystem system(own, cameraList, kRegion, kCage, DefaultGoalSettings(), -500, 15);
    // The 14 pairs, less pair 3 (fins map emptied) and pair 7 (no body texture), leave 12.
    EXPECT_EQ(12u, system.GetTexturePool().size());
    EXPECT_EQ(0u, system.GetTexturePool().count(FakeTexture(3)));
    EXPECT_EQ(1u, log.Count("\"Fish 03_01\" is left out")) << log.Text();
    EXPECT_EQ(1u, log.Count("\"Fish 07\" is left out")) << log.Text();
    // The eight fish models wear one pair each; the second group's fish gave back what they replaced.
    int taken = 0;
    for (const auto& entry : system.GetTexturePool())
        taken += entry.second.first;
    EXPECT_EQ(8, taken);
}

TEST_F(AquaSystemTest, FishModelsNeverWearTheSameSkin)
{
    // Model n wears pair n from the pack: no fish may take it while the model still wears it.
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        // Six seeds give six different runs of the random source for the same check.
        CScopedLcgRandom::Reseed(seed);
        Scene own;
        for (int32_t nn = 1; nn <= CAquaSystem::kSkinCount; ++nn)
            AddSkinMaterials(own, nn, FakeTexture(nn), FakeTexture(100 + nn));
        if (cameraList.empty())
            MakeCameras(1);
        CAquaSystem system(own, cameraList, kRegion, kCage, DefaultGoalSettings(), -500, 15);
        std::set<IDirect3DBaseTexture9*> worn;
        for (int32_t n = 1; n <= CFishGroup::kFishCount; ++n)
            worn.insert(own.FindMaterial("Fish 0" + std::to_string(n))->GetDiffuseAlphaMap().GetTextures()[0]);
        EXPECT_EQ(8u, worn.size()) << "seed " << seed;
    }
}

// A minute of pond time with a camera change every 20 s and the scene updated every frame.
TEST_F(AquaSystemTest, AMinuteOfPondKeepsTheFishSoundAndEnteringAtTheEdge)
{
    auto system = MakeSystem(4);
    const CLogCapture log;
    std::vector<std::set<int>> courses(CFishGroup::kFishCount);
    std::vector<bool> wasVisible(CFishGroup::kFishCount, false);
    int32_t current = 0;
    int appearances = 0;
    // 1500 frames of 0.04 s make 60 s, and a change every 500 frames is one every 20 s.
    for (int frame = 0; frame < 1500; ++frame)
    {
        // The first frame and each change open on fish already swimming.
        const bool change = frame % 500 == 0;
        // Frame 0 counts as a change, so the warm-up frame is left out of the appearance checks.
        if (change && frame > 0)
            current = (current + 1) % 4;
        Frame(*system, current, (current + 1) % 4);
        const CFishGroup& group = system->GetGroup(system->GetCurrentGroup());
        for (int32_t n = 1; n <= CFishGroup::kFishCount; ++n)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "Fish%02i_body01", n);
            const bool visible = scene.FindGeomObject(name)->IsVisible();
            std::snprintf(name, sizeof(name), "Fish%02i_Dummy01", n);
            const Object* root = scene.FindObject(name, Object::kObject);
            const float* p = root->GetWorldPosition();
            const CPondwick& fish = *group.GetFish()[static_cast<size_t>(n - 1)];
            // A fish appears one frame's swim from the start of its path, which lies out of view.
            if (visible && !wasVisible[n - 1] && !change)
            {
                // A fish that becomes visible outside a change frame must have begun its path out
                // of view and be at most one frame's swim along it: 700 per second for 0.04 s is
                // 28 units, plus 1%.
                ++appearances;
                CFishMotion& motion = const_cast<CPondwick&>(fish).GetMotion();
                EXPECT_FALSE(motion.IsInVisibleRect(motion.GetTrajectory().GetPoseAt(0).Point))
                    << "fish " << n << " started in view at frame " << frame;
                EXPECT_LE(fish.GetDistance(), 700.0f * kFrame * 1.01f) << "fish " << n << " at frame " << frame;
                const D3DXVECTOR3 start = motion.GetTrajectory().GetPoseAt(0).Point;
                const D3DXVECTOR3 off = D3DXVECTOR3(p[0], p[1], p[2]) - start;
                // The model root must also lie within that distance of the path's start.
                EXPECT_LE(D3DXVec3Length(&off), 700.0f * kFrame * 1.01f) << "fish " << n << " at frame " << frame;
            }
            wasVisible[n - 1] = visible;
            // All 16 matrix entries must be finite in every frame.
            for (int i = 0; i < 16; ++i)
                ASSERT_TRUE(std::isfinite(root->GetWorldMatrix()[i])) << name << " at frame " << frame;
            // The path's end distance, truncated, tells the courses apart, and each fish must swim
            // at least two.
            if (fish.GetMotion().IsFinished())
                courses[n - 1].insert(static_cast<int>(fish.GetMotion().GetTrajectory().GetEndDistance()));
        }
    }
    EXPECT_GT(appearances, 0);
    for (int32_t n = 1; n <= CFishGroup::kFishCount; ++n)
        EXPECT_GT(courses[n - 1].size(), 1u) << "fish " << n << " swam no second course";
    std::set<IDirect3DBaseTexture9*> skins;
    for (int32_t n = 1; n <= CFishGroup::kFishCount; ++n)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Fish %02i", n);
        skins.insert(scene.FindMaterial(name)->GetDiffuseAlphaMap().GetTextures()[0]);
    }
    // No two models wear the same skin after the minute.
    EXPECT_EQ(8u, skins.size());
    EXPECT_FALSE(log.Contains("Error in Fish")) << log.Text();
    EXPECT_FALSE(log.Contains("Error!")) << log.Text();
}

// Air goals favoured (20, 1, 2): a fish surfaces at the end of every Air stay
// whose path falls steeply (more than 15 units over the 100 around the stay's end) and raises
// JustSurfaced once for it; the other stays, about half of them, end under water.
TEST_F(AquaSystemTest, FishOnAirGoalsSurfaceOncePerStayThatEndsInADive)
{
    // One camera with a period of 60 runs 3000 frames, which is 120 s in one region.
    auto system = MakeSystem(1, 60, 15, {{20, 1, 2}, kDefaultResearchPoints});
    const CLogCapture log;
    struct Stay
    {
        bool dives = false;
        int surfacingUpdates = 0;
        int justSurfaced = 0;
        float fraction = 0;
    };
    // Per fish and course (the path's length tells the courses apart).
    std::map<std::pair<int32_t, int>, Stay> stays;
    for (int frame = 0; frame < 3000; ++frame)
    {
        Frame(*system, 0, 0);
        const CFishGroup& group = system->GetGroup(system->GetCurrentGroup());
        for (int32_t n = 0; n < CFishGroup::kFishCount; ++n)
        {
            CPondwick& fish = *group.GetFish()[static_cast<size_t>(n)];
            CFishMotion& motion = fish.GetMotion();
            const float d = fish.GetDistance();
            const float fraction = motion.GetStageFraction(d, false);
            // Only finished motions whose first goal is Air and whose stage fraction is above zero
            // are counted.
            if (!motion.IsFinished() || fish.GetGoals()[0].Type != kFishGoalAir || fraction <= 0)
                continue;
            // The key is the fish index and the truncated end distance of its path.
            Stay& stay = stays[{n, static_cast<int>(motion.GetTrajectory().GetEndDistance())}];
            const StageLength& lengths = motion.GetStageLengths()[0];
            // A stay dives when the height change taken at the end of approach plus stay falls by
            // more than 15 (0.3 × 50).
            stay.dives = -motion.GetHeightChange(lengths.Approach + lengths.Stay, 50) / 50 > 0.3f;
            // This counts the updates in which IsSurfacing holds with the same 50 and 0.3.
            stay.surfacingUpdates += motion.IsSurfacing(d, 50, 0.3f) ? 1 : 0;
            stay.justSurfaced += fish.GetObjectControl().GetJustSurfaced();
            stay.fraction = fraction;
        }
    }
    int surfaced = 0;
    int ended = 0;
    for (const auto& [course, stay] : stays)
    {
        const std::string which = "fish " + std::to_string(course.first + 1) + ", course " +
                                  std::to_string(course.second) + ", stay fraction " + std::to_string(stay.fraction);
        // Surfacing shows up in some update exactly when the stay dives.
        EXPECT_EQ(stay.dives, stay.surfacingUpdates > 0) << which;
        // A stay still short of its surfacing part when the group goes out of view (or the run
        // ends) has not surfaced yet.
        if (stay.fraction <= 0.85f)
            continue;
        // A stay past 0.85 must raise JustSurfaced once if it dives and never if it does not.
        EXPECT_EQ(stay.dives ? 1 : 0, stay.justSurfaced) << which;
        surfaced += stay.justSurfaced;
        ++ended;
    }
    // There must be at least eight finished stays, some but not all of which surfaced.
    EXPECT_GE(ended, 8);
    EXPECT_GT(surfaced, 0);
    EXPECT_LT(surfaced, ended);
    EXPECT_FALSE(log.Contains("Error in Fish")) << log.Text();
}
}  // namespace
