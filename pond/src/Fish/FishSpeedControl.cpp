#include "FishSpeedControl.h"

#include "FishMotion.h"

#include "Engine/Scene/Animation/ImprovedNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
// The noise of the speed runs along the path at this scale and fades out towards the middle of a
// stay.
constexpr float kNoiseScale = 117.0f;
constexpr double kNoiseShare = 0.1;
constexpr double kStayStart = 1e-5;
// The Air stay: slowing down over the first 30 %, speeding up to 75 %, back to normal at the end.
constexpr float kAirSlowEnd = 0.3f;
constexpr float kAirRiseEnd = 0.75f;
constexpr float kAirRiseSpan = 0.45f;

float ResearchFactor(const FishSpeedSettings& settings, float distance)
{
    const float noise = ImprovedNoise3(0.4f, 0.3f, distance / settings.ResearchNoiseScale);
    return (std::fabs(noise) * settings.ResearchNoiseFactor + 1.0f) * 0.5f;
}

float BottomFactor(const FishSpeedSettings& settings, float weight)
{
    return (1.0f + (settings.BottomMinFactor - 1.0f) * weight) * 0.5f;
}
}  // namespace

float FishSpeedControl::AirStageFactor(const FishSpeedSettings& settings, float a0, float a1, bool hasStay)
{
    const float pre = settings.AirPreFactor;
    const float least = settings.AirMinFactor;
    const float rise = settings.AirAcelFactor;
    if (static_cast<double>(a0) < kStayStart)
    {
        // From the middle of the approach the fish slows towards the start of the stay.
        if (hasStay && a1 > 0.5f)
            return 1.0f + 2.0f * (pre - 1.0f) * (a1 - 0.5f);
        return 1.0f;
    }
    if (a0 < kAirSlowEnd)
    {
        const double ease = std::pow(static_cast<double>(a0 / kAirSlowEnd), static_cast<double>(1.0f - a0 * 2.9999998f));
        return static_cast<float>(pre + (least - pre) * ease);
    }
    if (a0 < kAirRiseEnd)
        return least + (rise - least) / kAirRiseSpan * (a0 - kAirSlowEnd);
    const double ease = std::pow(static_cast<double>((a0 - kAirRiseEnd) * 4.0f), static_cast<double>(2.1f - a0 * 1.5999999f));
    return static_cast<float>(rise + (1.0f - rise) * ease);
}

float FishSpeedControl::GetSpeed(float distance) const
{
    const D3DXVECTOR3 point = m_Motion.GetBiasedPose(distance, false).Point;
    // Without a region camera every point counts as seen.
    if (!m_Motion.IsInVisibleRect(point))
        return m_Settings.Unvisible;
    return m_Settings.Min + GetSpeedFactor(distance) * (m_Settings.Max - m_Settings.Min);
}

float FishSpeedControl::GetSpeedFactor(float distance) const
{
    const float end = m_Motion.GetTrajectory().GetEndDistance();
    const float d = distance < end ? distance : end;

    const GoalStage stage = m_Motion.GetGoalStage(d, true);
    const float a0 = m_Motion.GetStageFraction(d, false);
    const float a1 = m_Motion.GetStageFraction(d, true);
    const bool hasStay = m_Motion.HasStayLength(d);
    const float weight = stage.Weight;

    float factor = 0.5f;
    if (stage.Goal)
    {
        switch (stage.Goal->Type)
        {
        case kFishGoalResearch:
            factor = ResearchFactor(m_Settings, d);
            break;
        case kFishGoalBottom:
            factor = BottomFactor(m_Settings, weight);
            break;
        case kFishGoalAir:
            factor = AirStageFactor(m_Settings, a0, a1, hasStay) * 0.5f;
            break;
        default:
            break;
        }
    }

    const double noise = ImprovedNoise3(0.4f, 0.3f, d / kNoiseScale);
    const double fade = static_cast<float>(std::pow(1.0 - weight, 6.0));
    factor = static_cast<float>((1.0 + noise * kNoiseShare * fade) * factor);

    // Fish speed up when the path sinks and slow down when it climbs.
    const float dz = m_Motion.GetHeightChange(d, m_HalfLength);
    const float slope = dz / m_HalfLength;
    const float lift = dz < 0 ? 1.0f + slope * (1.0f - m_Settings.LiftingFactorDown) / 2.0f
                              : 1.0f + slope * (m_Settings.LiftingFactorUp - 1.0f) / 2.0f;
    return std::max(0.0f, std::min(lift * factor, 1.0f));
}
