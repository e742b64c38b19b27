// CPondwick is one fish (the application beside it is CPondwickApp) of a fish group: its planning
// part (CFishMotion), its speed law, the control of its scene objects and its marker dummies, and
// the goal list of its course. A fish lives in courses: a new goal and a path planned one point a
// frame from out of sight while the fish is hidden, then it swims the path at the speed law until
// 10 units before its end, where the next course starts.
//   CPondwick fish(&grid, chooser, bodySize, 1, scene, pool, states);
//   fish.SetSettings(speed, animation, trajectory);
//   fish.Update(true);   // every frame; false moves and plans without touching the scene
// A course source given at construction may hold the fish at a place instead of a planned course.
#pragma once

#include "AquaStaticGrid.h"
#include "FishCourseSource.h"
#include "FishGoalChooser.h"
#include "FishSettings.h"

#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CFishDummies;
class CFishMotion;
class FishSpeedControl;
class Scene;

class CPondwick
{
public:
    class CFishObjectControl;

    // The fish's three surface records (face, body, fin), kept by the group.
    using DummyStates = std::array<FishDummyState*, 3>;

    // The grid is the group's current region; the fish number (1-based) names its scene objects.
    // Chooser, scene, pool and states are borrowed. The course source is asked at every new course,
    // the first one here too.
    CPondwick(CAquaStaticGrid* grid, const CFishGoalChooser& chooser, const D3DXVECTOR3& bodySize, int32_t fishNumber,
              Scene& scene, FishTexturePool& pool, const DummyStates& states, FishCourseSource courses = {});
    ~CPondwick();
    CPondwick(const CPondwick&) = delete;
    CPondwick& operator=(const CPondwick&) = delete;

    // The frame's step; with update objects false the scene objects and dummies are left alone.
    void Update(bool updateObjects);
    // A new course: the one the course source gives, else a goal, a path to plan and, when
    // restarting objects, a skin and roll of its own.
    void NextGoal(bool restartObjects);
    // On a course the source gave.
    bool IsHeld() const { return m_bHeld; }
    void SetSettings(const FishSpeedSettings& speed, const FishAnimationSettings& animation,
                     const FishTrajectorySettings& trajectory);

    CFishMotion& GetMotion() { return *m_pMotion; }
    const CFishMotion& GetMotion() const { return *m_pMotion; }
    CFishObjectControl& GetObjectControl() { return *m_pObjectControl; }
    const std::vector<FishGoal>& GetGoals() const { return m_Goals; }
    float GetDistance() const { return m_Distance; }
    const PointDir& GetPose() const { return m_Pose; }

private:
    // A straight path through the course's point: the updates place, bend and show the fish there
    // without moving on.
    void Hold(const FishGivenCourse& course);

    // Members in order of destruction from the last: the dummies and the object control go before
    // the speed law and the motion they read.
    std::vector<FishGoal> m_Goals;
    std::unique_ptr<CFishMotion> m_pMotion;
    std::unique_ptr<FishSpeedControl> m_pSpeedControl;
    CLocalTimer m_Timer;
    const CFishGoalChooser& m_GoalChooser;
    FishCourseSource m_Courses;
    PointDir m_Pose{D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0)};
    float m_Distance = 0;
    bool m_bHeld = false;
    D3DXVECTOR3 m_BodySize;
    std::unique_ptr<CFishObjectControl> m_pObjectControl;
    std::unique_ptr<CFishDummies> m_pDummies;
};
