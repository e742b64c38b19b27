// CPondwick is one fish (the application beside it is CPondwickApp) of a fish group: its planning
// part (CFishMotion), its speed law, the control of its scene objects and its marker dummies, and
// the goal list of its course. A fish lives in courses: a new goal and a path planned one point a
// frame from out of sight while the fish is hidden, then it swims the path at the speed law until
// 10 units before its end, where the next course starts.
//   CPondwick fish(&grid, chooser, bodySize, 1, scene, pool, states);
//   fish.SetSettings(speed, animation, trajectory);
//   fish.Update(true);   // every frame; false moves and plans without touching the scene
//   fish.Hold(point, heading);   // stays there, beating its tail, until its next course
#pragma once

#include "AquaStaticGrid.h"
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
    // Chooser, scene, pool and states are borrowed.
    CPondwick(CAquaStaticGrid* grid, const CFishGoalChooser& chooser, const D3DXVECTOR3& bodySize, int32_t fishNumber,
              Scene& scene, FishTexturePool& pool, const DummyStates& states);
    ~CPondwick();
    CPondwick(const CPondwick&) = delete;
    CPondwick& operator=(const CPondwick&) = delete;

    // The frame's step; with update objects false the scene objects and dummies are left alone.
    void Update(bool updateObjects);
    // A new course: a goal, a path to plan and, when restarting objects, a skin and roll of its own.
    // It ends a hold.
    void NextGoal(bool restartObjects);
    // Holds the fish at the point, heading along the unit heading, on a straight path through it: its
    // updates place, bend and show it there without moving on, until its next course. For looking at
    // one fish where it is wanted (pictures, tests).
    void Hold(const D3DXVECTOR3& point, const D3DXVECTOR3& heading);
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
    // Members in order of destruction from the last: the dummies and the object control go before
    // the speed law and the motion they read.
    std::vector<FishGoal> m_Goals;
    std::unique_ptr<CFishMotion> m_pMotion;
    std::unique_ptr<FishSpeedControl> m_pSpeedControl;
    CLocalTimer m_Timer;
    const CFishGoalChooser& m_GoalChooser;
    PointDir m_Pose{D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0)};
    float m_Distance = 0;
    bool m_bHeld = false;
    D3DXVECTOR3 m_BodySize;
    std::unique_ptr<CFishObjectControl> m_pObjectControl;
    std::unique_ptr<CFishDummies> m_pDummies;
};
