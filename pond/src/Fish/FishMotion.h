// The planning half of one fish. It owns the fish's path and builds it one point per call while the
// fish is hidden: a start outside the picture, steps towards each goal's target (approach, then a
// stay of a set path length around it), then on until the path leaves the picture again. While the
// fish swims the path it keeps the path's cells marked in the region's grid, and it answers which
// goal and stage a path distance belongs to.
//   CFishMotion motion;
//   motion.SetSettings(trajectorySettings);
//   motion.SetRegion(&grid, camera);
//   motion.SetGoals(&goals);
//   motion.Reset();
//   while (!motion.IsFinished()) motion.Advance();   // one call a frame in the pond
#pragma once

#include "AquaStaticGrid.h"
#include "FishGoalChooser.h"
#include "FishSettings.h"
#include "FishErrors.h"
#include "FishTrajectory.h"

#include <memory>
#include <vector>

class Object;

// The planned path length of a goal's two stages; kOpenStageLength while not yet booked.
struct StageLength
{
    float Approach;
    float Stay;
};

// The goal (null when there is none) and stage weight of a path distance.
struct GoalStage
{
    const FishGoal* Goal = nullptr;
    float Weight = 0;
};

class CFishMotion
{
public:
    static constexpr float kOpenStageLength = 1e25f;
    // How far from its end every reader of the path keeps.
    static constexpr double kPathEndMargin = 0.2;

    CFishMotion();

    void SetSettings(const FishTrajectorySettings& settings) { m_Settings = settings; }
    // The region's grid and camera (the centre of the visible rectangle); either may be null.
    void SetRegion(CAquaStaticGrid* grid, const Object* camera)
    {
        m_pGrid = grid;
        m_pRegionCamera = camera;
    }
    // Length, width and height of the fish's body.
    void SetBodySize(const D3DXVECTOR3& size) { m_BodySize = size; }
    // The fish's goal list (not owned); call Reset after changing it.
    void SetGoals(const std::vector<FishGoal>* goals) { m_pGoals = goals; }

    // Forgets the path (clearing its marks) and the goal progress.
    void Reset();
    // One planning step: places the start while the path is empty, else plans the next point.
    void Advance();
    // A finished path through the given points instead of a planned one, marked in the grid (its
    // goals' stages stay open).
    void FollowPath(std::vector<D3DXVECTOR3> points);
    void PlanNextPoint();
    // Marks (or clears) the body boxes at every piece start of the path and near its end.
    void MarkTrajectory(bool mark);
    // Per frame while swimming: frees the piece a body length behind the fish and marks the rest.
    void UpdateMarks(float distance);

    PointDir GetBiasedPose(float distance, bool tent);
    GoalStage GetGoalStage(float distance, bool tent) const;
    float GetStageFraction(float distance, bool allowApproach) const;
    float GetStageElapsed() const;
    bool HasStayLength(float distance) const;
    // True once the fish turns down steeply near the end of an Air stay; stays true until Reset.
    bool IsSurfacing(float distance, float window, float threshold);
    float GetHeightChange(float distance, float window);
    // Inside the visible rectangle around the region's camera (z not tested); always without one.
    bool IsInVisibleRect(const D3DXVECTOR3& point) const;
    D3DXVECTOR3 NewTarget() const;
    D3DXVECTOR3 ToRegion(const D3DXVECTOR3& normalised) const;
    bool IsGoalAttained() const;
    void SetStageLength(float length);
    void NextStage();

    bool IsFinished() const { return m_bFinished; }
    const FishTrajectorySettings& GetSettings() const { return m_Settings; }
    FishTrajectory& GetTrajectory() { return *m_pTrajectory; }
    const FishTrajectory& GetTrajectory() const { return *m_pTrajectory; }
    int32_t GetGoalIndex() const { return m_GoalIndex; }
    uint8_t GetStage() const { return m_Stage; }
    const std::vector<StageLength>& GetStageLengths() const { return m_StageLengths; }
    const D3DXVECTOR3& GetTarget() const { return m_Target; }
    const D3DXVECTOR3& GetBodySize() const { return m_BodySize; }
    float GetAheadFraction() const { return m_AheadFraction; }
    const CAquaStaticGrid* GetGrid() const { return m_pGrid; }

private:
    // Where a path distance lies in the stage sequence approach(0), stay(0), approach(1), ...
    struct StageSpot
    {
        int32_t Goal = 0;
        int32_t Stage = 0;
        // The walking sum at the end of the stage, and the stage's length.
        float End = 0;
        float Length = 0;
        bool Open = false;
        bool Past = false;
    };

    // What the planner is asked for one step: the turn the fish would like in degrees (a positive
    // pitch turns it down), the turn's limits and the longest step.
    struct StepRequest
    {
        int32_t YawBias;
        int32_t PitchBias;
        int32_t YawLimit;
        int32_t PitchLimit;
        float MaxStep;
    };

    int32_t GoalCount() const;
    const FishGoal* CurrentGoal() const;
    // Towards the target, or straight on while all goals are done; the second half of an Air stay
    // asks for a dive.
    StepRequest SteerTowardsTarget(const PointDir& end, const FishGoal* goal) const;
    // Books the stage progress of the step just planned to out.
    void AdvanceStage(const PointDir& out, const FishGoal* goal);
    // All goals done: the path ends once a step leaves the picture, or starts over after too long.
    void LeaveTheView(const PointDir& out, float elapsed);
    void AdvanceApproach(const FishGoal& goal, float elapsed);
    // Wanders from target to target around the goal until the stay length is used up.
    void AdvanceStay(const FishGoal& goal, float elapsed);
    StageSpot FindStage(float distance, bool openCountsZero, EFishErrorLine outsideLine) const;
    void PlaceStart();
    GridBox BodyBoxAt(float distance);

    FishTrajectorySettings m_Settings;
    float m_AheadFraction = 0.2f;
    const Object* m_pRegionCamera = nullptr;
    int32_t m_GoalIndex = 0;
    uint8_t m_Stage = 0;
    std::vector<StageLength> m_StageLengths;
    D3DXVECTOR3 m_Target{0, 0, 0};
    bool m_bFinished = false;
    std::unique_ptr<FishTrajectory> m_pTrajectory;
    const std::vector<FishGoal>* m_pGoals = nullptr;
    CAquaStaticGrid* m_pGrid = nullptr;
    D3DXVECTOR3 m_BodySize{60.0f, 20.4f, 40.4f};
    float m_GiveUpLength = 5000.0f;
    bool m_bSurfacingLatch = false;
    std::vector<float> m_Samples;
    // The boxes the last marking of the whole path wrote.
    std::vector<GridBox> m_MarkedBoxes;
};
