// The fish of the dragonfly test build, tuned by its control file, in every camera's region of the
// pond with its obstacles: the build's sound run listens to the first seconds of the picture for a
// splash, so the group in view must surface in them whichever camera opens the run.
#include "AquaSystem.h"
#include "FishGroup.h"
#include "FishRegions.h"
#include "FishRig.h"
#include "FishTuning.h"

#include "LcgRandom.h"
#include "TestingClock.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Ten frames a second, a slow rate for the software renderer: planning takes one step a frame, so
// fewer frames mean fewer courses (at 5 or 20 frames a second the first splash comes about as soon).
constexpr float kFrame = 0.1f;
// What the build's sound run listens to after the first frame.
constexpr float kListenSeconds = 30.0f;

struct DragonflyBuildTuning
{
    float Air = 0;
    float Bottom = 0;
    float Research = 0;
    float MaxAngleB = 0;
};

// The seconds after the first frame at which a fish of the group in view first surfaces with a
// splash (its body dummy active), or a negative value when none does within the listen.
float FirstSplash(const FishRegions& regions, const FishRegionCamera& region, const DragonflyBuildTuning& tuning,
                  uint32_t seed)
{
    const CScopedLcgRandom random(seed);
    CTestingClock clock;
    clock.Timer().SetSpeed(kFrame);
    Scene scene;
    for (int32_t n = 1; n <= CFishGroup::kFishCount; ++n)
        AddFishRig(scene, n, {});
    for (int32_t nn = 1; nn <= CAquaSystem::kSkinCount; ++nn)
        AddSkinMaterials(scene, nn, FakeTexture(nn), FakeTexture(100 + nn));
    // The pack's obstacles, which the fish system marks as the scene assembly's boxes.
    regions.AddObstacleObjects(scene);
    const std::unique_ptr<Camera> camera = PlaceRegionCamera(region);
    const FishGoalSettings goals{{tuning.Air, tuning.Bottom, tuning.Research}, kDefaultResearchPoints};
    const float depth = regions.Keys.RegionSizeY;
    CAquaSystem system(scene, {camera.get()}, D3DXVECTOR2(depth * kAspect4x3, depth),
                       D3DXVECTOR3(regions.Keys.CageSize, regions.Keys.CageSize, regions.Keys.CageSize), goals,
                       FishRegions::kBottom, FishRegions::kTop);
    FishTrajectorySettings trajectory = regions.TrajectorySettings(kAspect4x3);
    trajectory.MaxAngleB = static_cast<int32_t>(tuning.MaxAngleB);
    system.SetSettings(DefaultSpeedSettings(), DefaultAnimationSettings(), trajectory, goals);
    system.SetPreparationStart(60, 15);
    for (int frame = 0; frame * kFrame < kListenSeconds; ++frame)
    {
        clock.Timer().Update();
        system.Update(0, 0);
        scene.GetRoot()->Update();
        for (const FishDummyState& state : system.CurrentGroupDummyStates())
            if (state.DummyIndex == 1 && state.Active)
                return frame * kFrame;
    }
    return -1;
}

TEST(DragonflyBuildFishTest, TheGroupInViewSplashesSoonInEveryRegion)
{
    FishRegions regions;
    std::string error;
    ASSERT_TRUE(LoadFishRegions(FISH_REGIONS_FILE, FISH_CONTROL_FILE, regions, error)) << error;
    DragonflyBuildTuning tuning;
    ASSERT_TRUE(ReadControlValues(DRAGONFLY_CONTROL_FILE,
                                  {{"Fish.Goals.Probabilities.Air", &tuning.Air},
                                   {"Fish.Goals.Probabilities.Bottom", &tuning.Bottom},
                                   {"Fish.Goals.Probabilities.Research", &tuning.Research},
                                   {"Fish.Trajectory.MaxAngles.B", &tuning.MaxAngleB}},
                                  error))
        << error;
    ASSERT_FALSE(regions.Cameras.empty());
    for (size_t i = 0; i < regions.Cameras.size(); ++i)
    {
        const float first = FirstSplash(regions, regions.Cameras[i], tuning, static_cast<uint32_t>(i + 1));
        EXPECT_GE(first, 0.0f) << regions.Cameras[i].Name << ": no splash in " << kListenSeconds << " s";
    }
}
}  // namespace
