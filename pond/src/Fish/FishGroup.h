// The school of eight fish that swims in one camera region: it owns the fish (numbered 1 to 8, so
// both groups of the fish system drive the same eight fish models), the goal chooser they share
// and their surface records, and relays the frame's update, settings and debug drawing to them.
//   CFishGroup group(scene, &grid, pool, goalSettings);
//   group.SetRegion(&otherGrid);   // every fish starts a new course there
//   group.Update(true);
#pragma once

#include "AquaStaticGrid.h"
#include "FishCourseSource.h"
#include "FishGoalChooser.h"
#include "FishSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPondwick;
class Scene;

class CFishGroup
{
public:
    static constexpr int32_t kFishCount = 8;
    static constexpr int32_t kDummiesPerFish = 3;

    // Scene, grid and pool are borrowed; every fish asks the course source at each new course.
    CFishGroup(Scene& scene, CAquaStaticGrid* grid, FishTexturePool& pool, const FishGoalSettings& goalSettings,
               const FishCourseSource& courses = {});
    ~CFishGroup();
    CFishGroup(const CFishGroup&) = delete;
    CFishGroup& operator=(const CFishGroup&) = delete;

    // With update objects false the fish only move and plan; their scene objects stay as they are.
    void Update(bool updateObjects);
    // The group's marks leave the old region and every fish starts a new course in the new one.
    void SetRegion(CAquaStaticGrid* grid);
    void SetSettings(const FishSpeedSettings& speed, const FishAnimationSettings& animation,
                     const FishTrajectorySettings& trajectory, const FishGoalSettings& goals);
    // Every fish's planned path, the first blue and later ones paler.
    void DrawTrajectories() const;

    const std::vector<FishDummyState>& GetDummyStates() const { return m_DummyStates; }
    CAquaStaticGrid* GetGrid() const { return m_pGrid; }
    const CFishGoalChooser& GetChooser() const { return m_Chooser; }
    const std::vector<std::unique_ptr<CPondwick>>& GetFish() const { return m_Fish; }
    // Updates since construction.
    uint64_t GetUpdateCount() const { return m_UpdateCount; }

private:
    Scene& m_Scene;
    CAquaStaticGrid* m_pGrid;
    // The fish borrow the chooser and their records: both outlive them.
    CFishGoalChooser m_Chooser;
    std::vector<FishDummyState> m_DummyStates;
    std::vector<std::unique_ptr<CPondwick>> m_Fish;
    uint64_t m_UpdateCount = 0;
};
