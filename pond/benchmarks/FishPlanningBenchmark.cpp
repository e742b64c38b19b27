// Prints what the fish's planning costs on the real regions (the cameras and obstacle boxes the
// scene generator exports beside the pack): building every camera's grid at 4:3 and 16:9 with its
// memory, one planner step (mean, 99th percentile, maximum, and how often the slow fallback search
// ran), whole courses of one fish, and the warm-up of the first update (451 updates of eight fish
// planning and swimming in the first camera's region), and the whole fish system a frame: both
// groups of eight rigged fish updated (the idle one preparing unseen) with the scene update that
// bends their bodies. Run it from the build folder:
//   cd build && ../tools/wine-run.sh pond/src/Fish/FishPlanningBenchmark.exe
#include "AquaSystem.h"
#include "FishMotion.h"
#include "FishRegions.h"
#include "FishRig.h"
#include "FishTuning.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/GlobalTimer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kCourseSeeds = 4;
constexpr int kMostSteps = 3000;
constexpr int kWarmUpUpdates = 451;
constexpr int kFishPerGroup = 8;
constexpr float kSwimPerUpdate = 15.0f;

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct CourseFigures
{
    int Courses = 0;
    int Unfinished = 0;
    double Steps = 0;
    double Microseconds = 0;
    std::vector<PointDir> Poses;
};

// One fish's course of each goal kind per seed; the planned poses are kept for the planner timing.
void RunCourses(const FishRegions& regions, const FishRegionCamera& region, float aspect, CourseFigures& figures)
{
    CAquaStaticGrid grid;
    regions.BuildGrid(grid, region.Position, aspect);
    const std::unique_ptr<Camera> camera = PlaceRegionCamera(region);
    for (int32_t kind = kFishGoalAir; kind <= kFishGoalResearch; ++kind)
        for (int seed = 0; seed < kCourseSeeds; ++seed)
        {
            srand(static_cast<unsigned>(seed * 7919 + kind));
            const std::vector<FishGoal> goals = {GoalOfKind(kind)};
            CFishMotion motion;
            motion.SetSettings(regions.TrajectorySettings(aspect));
            motion.SetRegion(&grid, camera.get());
            motion.SetGoals(&goals);
            motion.Reset();
            int steps = 0;
            const Clock::time_point start = Clock::now();
            while (!motion.IsFinished() && steps < kMostSteps)
            {
                motion.Advance();
                ++steps;
            }
            figures.Microseconds += Microseconds(start);
            figures.Steps += steps;
            ++figures.Courses;
            figures.Unfinished += motion.IsFinished() ? 0 : 1;
            const std::vector<FishPathSegment>& pieces = motion.GetTrajectory().GetSegments();
            for (size_t i = 1; i + 1 < pieces.size(); ++i)
            {
                const CSpline::TCatmullRomSegment& piece = pieces[i].Segment;
                PointDir pose{piece.GetControlPoint(3), piece.GetControlPoint(3) - piece.GetControlPoint(2)};
                D3DXVec3Normalize(&pose.Dir, &pose.Dir);
                figures.Poses.push_back(pose);
            }
            motion.Reset();
        }
}

// The planner from every pose the courses reached, in a grid of obstacles only, with the limits of
// an approach and no bias.
void TimePlanSteps(const FishRegions& regions, const FishRegionCamera& region, float aspect,
                   const std::vector<PointDir>& poses, std::vector<double>& times, uint64_t& fallbacks)
{
    CAquaStaticGrid grid;
    regions.BuildGrid(grid, region.Position, aspect);
    const D3DXVECTOR3 body(60, 20.4f, 40.4f);
    for (const PointDir& pose : poses)
    {
        PointDir out{};
        const Clock::time_point start = Clock::now();
        grid.PlanStep(out, pose, body, 0.2f, 1e25f, 25, 12, 0, 0);
        times.push_back(Microseconds(start));
    }
    fallbacks += grid.GetFallbackSearches();
}

// The first update's warm-up: eight fish of one group in one region, 451 updates, each fish
// planning one step an update while hidden and swimming its finished course (marks moving with it).
double WarmUpMilliseconds(const FishRegions& regions, const FishRegionCamera& region, float aspect)
{
    srand(1);
    CAquaStaticGrid grid;
    regions.BuildGrid(grid, region.Position, aspect);
    const std::unique_ptr<Camera> camera = PlaceRegionCamera(region);
    CFishGoalChooser chooser;
    chooser.SetSettings({{4, 1, 2}, kDefaultResearchPoints});
    std::vector<std::vector<FishGoal>> goals(kFishPerGroup);
    std::vector<CFishMotion> fish(kFishPerGroup);
    std::vector<float> swum(kFishPerGroup, 0.0f);
    for (size_t n = 0; n < fish.size(); ++n)
    {
        goals[n] = {chooser.ChooseGoal(nullptr)};
        fish[n].SetSettings(regions.TrajectorySettings(aspect));
        fish[n].SetRegion(&grid, camera.get());
        fish[n].SetGoals(&goals[n]);
        fish[n].Reset();
    }
    const Clock::time_point start = Clock::now();
    for (int update = 0; update < kWarmUpUpdates; ++update)
        for (size_t n = 0; n < fish.size(); ++n)
        {
            CFishMotion& motion = fish[n];
            if (!motion.IsFinished())
            {
                motion.Advance();
                continue;
            }
            swum[n] += kSwimPerUpdate;
            if (swum[n] < motion.GetTrajectory().GetEndDistance() - 10.0f)
            {
                motion.UpdateMarks(swum[n]);
                continue;
            }
            // The course is over: a new goal, a new course.
            const FishGoal previous = goals[n][0];
            goals[n] = {chooser.ChooseGoal(&previous)};
            motion.Reset();
            swum[n] = 0;
        }
    return Microseconds(start) / 1000.0;
}

struct SystemFigures
{
    double FirstUpdate = 0;
    double Frame = 0;
    double FrameWithScene = 0;
};

// The fish system on the real regions with eight rigs: the first update with its warm-up, then
// frames of 0.04 s with a camera change every 60 s and the idle group always preparing.
SystemFigures TimeFishSystem(const FishRegions& regions, float aspect)
{
    constexpr int kFrames = 3000;
    constexpr int kChangeEvery = 1500;
    srand(1);
    Scene scene;
    for (int32_t n = 1; n <= 8; ++n)
        AddFishRig(scene, n, {});
    for (int32_t nn = 1; nn <= CAquaSystem::kSkinCount; ++nn)
        AddSkinMaterials(scene, nn, FakeTexture(nn), FakeTexture(100 + nn));
    regions.AddObstacleObjects(scene);
    std::vector<std::unique_ptr<Camera>> cameras;
    std::vector<Camera*> list;
    for (const FishRegionCamera& region : regions.Cameras)
    {
        cameras.push_back(PlaceRegionCamera(region));
        list.push_back(cameras.back().get());
    }
    const float depth = regions.Keys.RegionSizeY;
    const float cage = regions.Keys.CageSize;
    const FishGoalSettings goals = DefaultGoalSettings();
    CAquaSystem system(scene, list, D3DXVECTOR2(depth * aspect, depth), D3DXVECTOR3(cage, cage, cage), goals,
                       FishRegions::kBottom, FishRegions::kTop);
    system.SetSettings(DefaultSpeedSettings(), DefaultAnimationSettings(), regions.TrajectorySettings(aspect), goals);
    system.SetPreparationStart(0, 0);

    SystemFigures figures;
    CTimer& timer = *GetGlobalTimer();
    timer.SetSpeed(0.04f);
    const int32_t count = static_cast<int32_t>(list.size());
    timer.Update();
    Clock::time_point start = Clock::now();
    system.Update(0, 1 % count);
    figures.FirstUpdate = Microseconds(start) / 1000.0;
    int32_t current = 0;
    double withoutScene = 0;
    start = Clock::now();
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        if (frame % kChangeEvery == 0)
            current = (current + 1) % count;
        timer.Update();
        const Clock::time_point update = Clock::now();
        system.Update(current, (current + 1) % count);
        withoutScene += Microseconds(update);
        scene.GetRoot()->Update();
    }
    figures.FrameWithScene = Microseconds(start) / 1000.0 / kFrames;
    figures.Frame = withoutScene / 1000.0 / kFrames;
    return figures;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()))];
}
}  // namespace

int main(int argc, char** argv)
{
    const std::string exportFile = argc > 1 ? argv[1] : "scenegen/FishRegions.json";
    const std::string controlFile = argc > 2 ? argv[2] : FISH_BENCHMARK_CONTROL_FILE;
    // The testing clock: every frame is 0.04 s of pond time, however fast the machine.
    TimerMode = kTimerModeTesting;
    FishRegions regions;
    std::string error;
    if (!LoadFishRegions(exportFile, controlFile, regions, error) || regions.Cameras.empty())
    {
        printf("The fish regions did not load (%s): run from the build folder\n",
               error.empty() ? "no pond camera" : error.c_str());
        return 1;
    }
    printf("Fish regions: %zu cameras, %zu obstacle boxes\n", regions.Cameras.size(), regions.Obstacles.size());
    const struct
    {
        const char* name;
        float aspect;
    } aspects[] = {{"4:3", kAspect4x3}, {"16:9", kAspect16x9}};
    for (const auto& aspect : aspects)
    {
        std::vector<std::unique_ptr<CAquaStaticGrid>> grids;
        size_t bytes = 0;
        const Clock::time_point start = Clock::now();
        for (const FishRegionCamera& region : regions.Cameras)
        {
            grids.push_back(std::make_unique<CAquaStaticGrid>());
            regions.BuildGrid(*grids.back(), region.Position, aspect.aspect);
            bytes += grids.back()->GetCellBytes();
        }
        const double milliseconds = Microseconds(start) / 1000.0;
        const CAquaStaticGrid& first = *grids.front();
        printf("%-5s grids: %d x %d x %d cells a camera, %.1f MB for all, built in %.1f ms (%.2f ms a camera)\n",
               aspect.name, first.GetCountX(), first.GetCountY(), first.GetCountZ(), bytes / 1048576.0, milliseconds,
               milliseconds / regions.Cameras.size());
    }
    for (const auto& aspect : aspects)
    {
        CourseFigures courses;
        std::vector<double> times;
        uint64_t fallbacks = 0;
        for (const FishRegionCamera& region : regions.Cameras)
        {
            CourseFigures one;
            RunCourses(regions, region, aspect.aspect, one);
            TimePlanSteps(regions, region, aspect.aspect, one.Poses, times, fallbacks);
            courses.Courses += one.Courses;
            courses.Unfinished += one.Unfinished;
            courses.Steps += one.Steps;
            courses.Microseconds += one.Microseconds;
        }
        double sum = 0;
        for (const double t : times)
            sum += t;
        printf("%-5s PlanStep: %zu plans, mean %.1f us, 99th percentile %.1f us, max %.1f us, fallback %.2f %%\n",
               aspect.name, times.size(), times.empty() ? 0.0 : sum / times.size(), Percentile(times, 0.99),
               times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()),
               times.empty() ? 0.0 : 100.0 * fallbacks / times.size());
        printf("%-5s courses: %d (%d unfinished), %.1f steps and %.2f ms a course (%.1f us a step)\n", aspect.name,
               courses.Courses, courses.Unfinished, courses.Steps / courses.Courses,
               courses.Microseconds / 1000.0 / courses.Courses, courses.Microseconds / courses.Steps);
        double warmUpSum = 0;
        double warmUpMost = 0;
        for (const FishRegionCamera& region : regions.Cameras)
        {
            const double ms = WarmUpMilliseconds(regions, region, aspect.aspect);
            warmUpSum += ms;
            warmUpMost = std::max(warmUpMost, ms);
        }
        printf("%-5s warm-up (451 updates of 8 fish): %.1f ms in %s, mean %.1f ms and most %.1f ms over the cameras\n",
               aspect.name, WarmUpMilliseconds(regions, regions.Cameras.front(), aspect.aspect),
               regions.Cameras.front().Name.c_str(), warmUpSum / regions.Cameras.size(), warmUpMost);
        const SystemFigures system = TimeFishSystem(regions, aspect.aspect);
        printf("%-5s fish system: first update %.1f ms, then %.3f ms a frame for both groups (%.3f ms with the "
               "scene update)\n",
               aspect.name, system.FirstUpdate, system.Frame, system.FrameWithScene);
    }
    return 0;
}
