#include "FishGoalChooser.h"

#include "FishErrors.h"

#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/RandomSource.h"

#include <algorithm>

namespace
{
constexpr float kMaxApproach = 2000.0f;
// A weight at or below this counts as switched off when the previous kind is left out.
constexpr double kLeastWeight = 0.0001;
// An Air stay is 110 to 310 units of path long: a draw between 0.11 and 0.31 thousands.
constexpr float kAirStaySpread = 0.2f;
constexpr float kAirStayLeast = 0.11f;
constexpr float kAirStayUnit = 1000.0f;

// The fixed part of each kind of goal, in normalised region coordinates (z 0 at the region's
// bottom). Air rises to the surface anywhere and leans steeply up; Bottom goes down anywhere and
// leans a little down; Research goes near one of the settings' points and does not lean. The Air
// stay is drawn, the Research target picked.
struct GoalShape
{
    int32_t Type;
    D3DXVECTOR3 Target;
    D3DXVECTOR3 TargetJitter;
    D3DXVECTOR3 AttainTolerance;
    D3DXVECTOR3 HeadingBias;
    float StayLength;
};
const GoalShape kGoalShapes[] = {
    {kFishGoalAir, {0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.1f}, {1.0f, 1.0f, 0.2f}, {0.0f, 0.0f, 3.5f}, 0.0f},
    {kFishGoalBottom, {0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.06f}, {1.0f, 1.0f, 0.48f}, {0.0f, 0.0f, -0.5f}, 900.0f},
    {kFishGoalResearch, {0.0f, 0.0f, 0.0f}, {0.05f, 0.05f, 0.05f}, {0.1f, 0.1f, 0.1f}, {0.0f, 0.0f, 0.0f}, 1200.0f},
};

const GoalShape* FindGoalShape(int32_t type)
{
    for (const GoalShape& shape : kGoalShapes)
        if (shape.Type == type)
            return &shape;
    return nullptr;
}
}  // namespace

CFishGoalChooser::CFishGoalChooser() : m_Types{kFishGoalAir, kFishGoalBottom, kFishGoalResearch}
{
}

void CFishGoalChooser::SetSettings(const FishGoalSettings& settings)
{
    if (&settings != &m_Settings)
        m_Settings = settings;
    NormaliseProbabilities(m_Settings.Probabilities);
}

void CFishGoalChooser::NormaliseProbabilities(std::vector<float>& probabilities) const
{
    bool ok = true;
    if (probabilities.size() != m_Types.size())
    {
        LogFishError(kFishLineProbabilityCount);
        ok = false;
    }
    float sum = 0;
    for (const float value : probabilities)
    {
        if (value < 0)
        {
            LogFishError(kFishLineNegativeProbability);
            ok = false;
        }
        else
            sum += value;
    }
    if (sum <= 0)
    {
        LogFishError(kFishLineProbabilitySum);
        return;
    }
    if (!ok)
        return;
    for (float& value : probabilities)
        value /= sum;
}

int32_t CFishGoalChooser::PickType(const std::vector<float>& probabilities, float u) const
{
    float running = 0;
    const size_t count = std::min(probabilities.size(), m_Types.size());
    for (size_t i = 0; i < count; ++i)
    {
        running += probabilities[i];
        if (running > u)
            return m_Types[i];
    }
    // u at 1 with weights that add up to exactly 1, or no weight at all: the last kind that has a
    // weight, else Air.
    for (size_t i = count; i-- > 0;)
        if (probabilities[i] > 0)
            return m_Types[i];
    return kFishGoalAir;
}

FishGoal CFishGoalChooser::ChooseGoal(const FishGoal* previous) const
{
    const float u = RandomRange(0.0f, 1.0f);
    std::vector<float> probabilities = m_Settings.Probabilities;
    if (previous)
    {
        if (!probabilities.empty())
        {
            int32_t weighted = 0;
            for (size_t i = 0; i < probabilities.size() && i < m_Types.size(); ++i)
            {
                if (m_Types[i] == previous->Type)
                    probabilities[i] = 0;
                if (static_cast<double>(probabilities[i]) > kLeastWeight)
                    ++weighted;
            }
            if (weighted == 0)
                probabilities = m_Settings.Probabilities;
        }
        else
            probabilities = m_Settings.Probabilities;
        NormaliseProbabilities(probabilities);
    }
    FishGoal goal;
    goal.Type = PickType(probabilities, u);
    FillGoal(goal);
    return goal;
}

void CFishGoalChooser::FillGoal(FishGoal& goal) const
{
    const GoalShape* const shape = FindGoalShape(goal.Type);
    if (!shape)
    {
        LogPrint(GlobalLog, "Unknown fish goal type \n");
        return;
    }
    goal.Target = shape->Target;
    goal.TargetJitter = shape->TargetJitter;
    goal.AttainTolerance = shape->AttainTolerance;
    goal.HeadingBias = shape->HeadingBias;
    goal.MaxApproach = kMaxApproach;
    goal.StayLength = shape->StayLength;
    if (goal.Type == kFishGoalAir)
        goal.StayLength = (RandomRange(0.0f, 1.0f) * kAirStaySpread + kAirStayLeast) * kAirStayUnit;
    if (goal.Type == kFishGoalResearch)
    {
        const std::vector<D3DXVECTOR3>& points = m_Settings.ResearchPoints;
        const int draw = DrawRandom();
        if (!points.empty())
            goal.Target = points[static_cast<size_t>(draw) % points.size()];
    }
}
