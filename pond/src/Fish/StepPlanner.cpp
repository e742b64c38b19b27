// The grid's step planner: small turns first, a few random tries per turn magnitude, then a slow
// systematic search over widening rings when the fish is hemmed in.
#include "AquaStaticGrid.h"

#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

const std::array<int32_t, 13> TurnTable = {2, 5, 8, 13, 15, 17, 20, 27, 45, 50, 60, 75, 90};

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;
// The pitch stays within this many degrees of level.
constexpr int32_t kLevelPitchLimit = 45;

int32_t TriesFor(float magnitude)
{
    if (magnitude < 20.0f)
        return 1;
    if (magnitude < 45.0f)
        return 4;
    if (magnitude < 75.0f)
        return 6;
    return 10;
}

// The free water a turn of m degrees needs: three body lengths straight on, 1.1 at 45 degrees and
// more again for sharper turns.
float RequiredFreeLength(float m, float bodyLength)
{
    const float straight = bodyLength * 3.0f;
    const float turned = bodyLength * 1.1f;
    if (m < 45.0f)
        return straight - (straight - turned) * m / 45.0f;
    return turned + (m - 45.0f) * (straight - turned) / 105.0f;
}

D3DXVECTOR3 TurnedDirection(float yaw, float pitch, int32_t yawOffset, int32_t pitchOffset)
{
    D3DXVECTOR3 direction;
    AnglesToDirection(&direction, yaw + yawOffset * kDegreesToRadians, pitch + pitchOffset * kDegreesToRadians);
    D3DXVec3Normalize(&direction, &direction);
    return direction;
}

float Clamped(float value, float lo, float hi)
{
    return std::max(lo, std::min(value, hi));
}

struct PitchWindow
{
    int32_t Lo;
    int32_t Hi;
};
}  // namespace

float CAquaStaticGrid::FreeLength(const int32_t turn[2], const D3DXVECTOR3& size, float maxLength,
                                  float aheadFraction, const PointDir& start, float step) const
{
    float yaw = 0;
    float pitch = 0;
    DirectionToAngles(start.Dir, &yaw, &pitch);
    const D3DXVECTOR3 direction = TurnedDirection(yaw, pitch, turn[0], turn[1]);
    if (maxLength < step)
        return maxLength;
    // Only a zero body length gives no step: nothing would ever advance.
    if (!(step > 0.0f))
        return 0.0f;
    for (float t = step;; t += step)
    {
        const PointDir pose{start.Point + direction * t, direction};
        if (IsBoxBlocked(GetBodyBox(pose, size, aheadFraction)))
            return t - step;
        if (t + step > maxLength)
            return maxLength;
    }
}

bool CAquaStaticGrid::PlanStep(PointDir& out, const PointDir& start, D3DXVECTOR3 size, float aheadFraction,
                               float maxStep, int32_t yawLimit, int32_t pitchLimit, int32_t yawBias,
                               int32_t pitchBias) const
{
    float yaw = 0;
    float pitch = 0;
    DirectionToAngles(start.Dir, &yaw, &pitch);
    const int32_t pitchDegrees = static_cast<int32_t>(pitch * kRadiansToDegrees);
    const PitchWindow window{-kLevelPitchLimit - pitchDegrees, kLevelPitchLimit - pitchDegrees};
    const float bodyLength = size.x;

    std::vector<PointDir> candidates;
    candidates.reserve(20);
    for (const int32_t magnitude : TurnTable)
    {
        const float m = GaussianRandom() * static_cast<float>(m_TurnSpread) + static_cast<float>(magnitude);
        const float required = RequiredFreeLength(m, bodyLength);
        const float step = std::min(required, bodyLength);
        candidates.clear();
        float best = 4.0f;
        const int32_t tries = TriesFor(m);
        for (int32_t attempt = 0; attempt < tries; ++attempt)
        {
            float pitchOffset = static_cast<float>(pitchBias) + GaussianRandom() * static_cast<float>(m_PitchSpread);
            pitchOffset = Clamped(pitchOffset, static_cast<float>(window.Lo), static_cast<float>(window.Hi));
            pitchOffset = Clamped(pitchOffset, static_cast<float>(-pitchLimit), static_cast<float>(pitchLimit));
            for (const float side : {-1.0f, 1.0f})
            {
                const float yawOffset = Clamped(side * m + static_cast<float>(yawBias), static_cast<float>(-yawLimit),
                                                static_cast<float>(yawLimit));
                const int32_t turn[2] = {static_cast<int32_t>(yawOffset), static_cast<int32_t>(pitchOffset)};
                const float free = FreeLength(turn, size, 3.0f * step, aheadFraction, start, step);
                if (!(free > required && free >= best))
                    continue;
                const D3DXVECTOR3 direction = TurnedDirection(yaw, pitch, turn[0], turn[1]);
                const double reach = 0.8 * free;
                float length = bodyLength < reach ? bodyLength : static_cast<float>(reach);
                length = std::min(length, maxStep);
                const PointDir candidate{start.Point + direction * length, direction};
                // The free length looks at whole steps only; a shorter move can end in a box that
                // clips an obstacle's corner between them.
                if (IsBoxBlocked(GetBodyBox(candidate, size, aheadFraction)))
                    continue;
                if (free > best)
                    candidates.clear();
                candidates.push_back(candidate);
                best = free;
            }
        }
        if (!candidates.empty())
        {
            out = candidates[static_cast<size_t>(DrawRandom()) % candidates.size()];
            return true;
        }
    }

    // Hemmed in: widening rings of yaw and pitch offsets around the biases, with a shrinking look-ahead.
    ++m_FallbackSearches;
    const int32_t yawReach = std::abs(yawBias) + yawLimit;
    const int32_t pitchReach = std::abs(pitchBias) + pitchLimit;
    for (float h = bodyLength; h > 1.0f; h *= 0.5f)
        for (int32_t r1 = 5; r1 <= yawReach; r1 += 5)
            for (int32_t r2 = 5; r2 <= pitchReach; r2 += 5)
                for (const int32_t yawOffset : {yawBias - r1, yawBias + r1})
                    for (const int32_t pitchOffset : {pitchBias - r2, pitchBias + r2})
                    {
                        if (pitchOffset < window.Lo || pitchOffset > window.Hi || std::abs(yawOffset) > yawLimit ||
                            std::abs(pitchOffset) > pitchLimit)
                            continue;
                        const int32_t turn[2] = {yawOffset, pitchOffset};
                        const float free = FreeLength(turn, size, 2.0f * h, aheadFraction, start, h);
                        if (!(free > 0.5 * bodyLength))
                            continue;
                        const D3DXVECTOR3 direction = TurnedDirection(yaw, pitch, yawOffset, pitchOffset);
                        const float length = std::min(std::min(bodyLength, free), maxStep);
                        const PointDir found{start.Point + direction * length, direction};
                        if (IsBoxBlocked(GetBodyBox(found, size, aheadFraction)))
                            continue;
                        out = found;
                        return true;
                    }
    return false;
}
