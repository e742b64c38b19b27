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
    switch (goal.Type)
    {
    case kFishGoalAir:
        goal.Target = D3DXVECTOR3(0.5f, 0.5f, 1.0f);
        goal.TargetJitter = D3DXVECTOR3(0.5f, 0.5f, 0.1f);
        goal.AttainTolerance = D3DXVECTOR3(1.0f, 1.0f, 0.2f);
        goal.HeadingBias = D3DXVECTOR3(0.0f, 0.0f, 3.5f);
        goal.MaxApproach = kMaxApproach;
        goal.StayLength = (RandomRange(0.0f, 1.0f) * 0.2f + 0.11f) * 1000.0f;
        return;
    case kFishGoalBottom:
        goal.Target = D3DXVECTOR3(0.5f, 0.5f, 0.0f);
        goal.TargetJitter = D3DXVECTOR3(0.5f, 0.5f, 0.06f);
        goal.AttainTolerance = D3DXVECTOR3(1.0f, 1.0f, 0.48f);
        goal.HeadingBias = D3DXVECTOR3(0.0f, 0.0f, -0.5f);
        goal.MaxApproach = kMaxApproach;
        goal.StayLength = 900.0f;
        return;
    case kFishGoalResearch:
    {
        const std::vector<D3DXVECTOR3>& points = m_Settings.ResearchPoints;
        const int draw = DrawRandom();
        if (!points.empty())
            goal.Target = points[static_cast<size_t>(draw) % points.size()];
        goal.TargetJitter = D3DXVECTOR3(0.05f, 0.05f, 0.05f);
        goal.AttainTolerance = D3DXVECTOR3(0.1f, 0.1f, 0.1f);
        goal.HeadingBias = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        goal.MaxApproach = kMaxApproach;
        goal.StayLength = 1200.0f;
        return;
    }
    default:
        LogPrint(GlobalLog, "Unknown fish goal type \n");
        return;
    }
}
