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

// Tries per turn magnitude: more for sharper turns, which have more room to miss in.
struct TurnTries
{
    float Below;
    int32_t Tries;
};
constexpr TurnTries kTriesByMagnitude[] = {{20.0f, 1}, {45.0f, 4}, {75.0f, 6}};
constexpr int32_t kMostTries = 10;
// Each try looks to both sides.
constexpr size_t kMostCandidates = 2 * kMostTries;

// The free water a turn needs, in body lengths: three straight on, 1.1 at 45 degrees and more again
// for sharper turns, back at three for a turn of 150 degrees.
constexpr float kStraightFreeLengths = 3.0f;
constexpr float kTurnedFreeLengths = 1.1f;
constexpr float kEasiestTurn = 45.0f;
constexpr float kSharpTurnSpan = 105.0f;

// A try looks three steps ahead, and counts only from 4 units of free water on; the step takes at
// most 0.8 of the free water it found.
constexpr float kLookAheadSteps = 3.0f;
constexpr float kLeastFreeLength = 4.0f;
constexpr double kStepShareOfFree = 0.8;

// The fallback search: rings of yaw and pitch offsets 5 degrees apart, looking two looks ahead,
// the look halved from a body length while it is longer than 1; a ring's turn needs half a body
// length of free water.
constexpr int32_t kRingStep = 5;
constexpr float kRingLookAheadSteps = 2.0f;
constexpr float kRingLookShrink = 0.5f;
constexpr float kShortestRingLook = 1.0f;
constexpr double kRingFreeShare = 0.5;

int32_t TriesFor(float magnitude)
{
    for (const TurnTries& tries : kTriesByMagnitude)
        if (magnitude < tries.Below)
            return tries.Tries;
    return kMostTries;
}

float RequiredFreeLength(float m, float bodyLength)
{
    const float straight = bodyLength * kStraightFreeLengths;
    const float turned = bodyLength * kTurnedFreeLengths;
    if (m < kEasiestTurn)
        return straight - (straight - turned) * m / kEasiestTurn;
    return turned + (m - kEasiestTurn) * (straight - turned) / kSharpTurnSpan;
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
}  // namespace

// One plan's question: the start with its angles, the body, the step's bounds and the wanted turn.
struct CAquaStaticGrid::StepQuery
{
    const PointDir& Start;
    const D3DXVECTOR3& Size;
    float AheadFraction;
    float MaxStep;
    int32_t YawLimit;
    int32_t PitchLimit;
    int32_t YawBias;
    int32_t PitchBias;
    float Yaw;
    float Pitch;
    // The pitch offsets that keep the new pitch within the level limit.
    int32_t PitchLo;
    int32_t PitchHi;

    float BodyLength() const { return Size.x; }
    PointDir MovedAlong(int32_t yawOffset, int32_t pitchOffset, float length) const
    {
        const D3DXVECTOR3 direction = TurnedDirection(Yaw, Pitch, yawOffset, pitchOffset);
        return PointDir{Start.Point + direction * length, direction};
    }
};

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
    const StepQuery query{start,    size,     aheadFraction, maxStep, yawLimit,
                          pitchLimit, yawBias, pitchBias,     yaw,     pitch,
                          -kLevelPitchLimit - pitchDegrees,   kLevelPitchLimit - pitchDegrees};
    std::vector<PointDir> candidates;
    candidates.reserve(kMostCandidates);
    for (const int32_t magnitude : TurnTable)
    {
        CollectCandidates(query, magnitude, candidates);
        if (!candidates.empty())
        {
            out = candidates[static_cast<size_t>(DrawRandom()) % candidates.size()];
            return true;
        }
    }
    ++m_FallbackSearches;
    return SearchWideningRings(query, out);
}

void CAquaStaticGrid::CollectCandidates(const StepQuery& query, int32_t magnitude,
                                        std::vector<PointDir>& candidates) const
{
    const float bodyLength = query.BodyLength();
    const float m = GaussianRandom() * static_cast<float>(m_TurnSpread) + static_cast<float>(magnitude);
    const float required = RequiredFreeLength(m, bodyLength);
    const float step = std::min(required, bodyLength);
    candidates.clear();
    float best = kLeastFreeLength;
    const int32_t tries = TriesFor(m);
    for (int32_t attempt = 0; attempt < tries; ++attempt)
    {
        float pitchOffset =
            static_cast<float>(query.PitchBias) + GaussianRandom() * static_cast<float>(m_PitchSpread);
        pitchOffset = Clamped(pitchOffset, static_cast<float>(query.PitchLo), static_cast<float>(query.PitchHi));
        pitchOffset =
            Clamped(pitchOffset, static_cast<float>(-query.PitchLimit), static_cast<float>(query.PitchLimit));
        for (const float side : {-1.0f, 1.0f})
        {
            const float yawOffset = Clamped(side * m + static_cast<float>(query.YawBias),
                                            static_cast<float>(-query.YawLimit), static_cast<float>(query.YawLimit));
            const int32_t turn[2] = {static_cast<int32_t>(yawOffset), static_cast<int32_t>(pitchOffset)};
            const float free =
                FreeLength(turn, query.Size, kLookAheadSteps * step, query.AheadFraction, query.Start, step);
            if (!(free > required && free >= best))
                continue;
            const double reach = kStepShareOfFree * free;
            float length = bodyLength < reach ? bodyLength : static_cast<float>(reach);
            length = std::min(length, query.MaxStep);
            const PointDir candidate = query.MovedAlong(turn[0], turn[1], length);
            // The free length looks at whole steps only; a shorter move can end in a box that
            // clips an obstacle's corner between them.
            if (IsBoxBlocked(GetBodyBox(candidate, query.Size, query.AheadFraction)))
                continue;
            if (free > best)
                candidates.clear();
            candidates.push_back(candidate);
            best = free;
        }
    }
}

bool CAquaStaticGrid::SearchWideningRings(const StepQuery& query, PointDir& out) const
{
    // Hemmed in: widening rings of yaw and pitch offsets around the biases, with a shrinking look-ahead.
    const int32_t yawReach = std::abs(query.YawBias) + query.YawLimit;
    const int32_t pitchReach = std::abs(query.PitchBias) + query.PitchLimit;
    for (float look = query.BodyLength(); look > kShortestRingLook; look *= kRingLookShrink)
        for (int32_t r1 = kRingStep; r1 <= yawReach; r1 += kRingStep)
            for (int32_t r2 = kRingStep; r2 <= pitchReach; r2 += kRingStep)
                for (const int32_t yawOffset : {query.YawBias - r1, query.YawBias + r1})
                    for (const int32_t pitchOffset : {query.PitchBias - r2, query.PitchBias + r2})
                        if (TryRingTurn(query, yawOffset, pitchOffset, look, out))
                            return true;
    return false;
}

bool CAquaStaticGrid::TryRingTurn(const StepQuery& query, int32_t yawOffset, int32_t pitchOffset, float look,
                                  PointDir& out) const
{
    if (pitchOffset < query.PitchLo || pitchOffset > query.PitchHi || std::abs(yawOffset) > query.YawLimit ||
        std::abs(pitchOffset) > query.PitchLimit)
        return false;
    const int32_t turn[2] = {yawOffset, pitchOffset};
    const float free = FreeLength(turn, query.Size, kRingLookAheadSteps * look, query.AheadFraction, query.Start, look);
    const float bodyLength = query.BodyLength();
    if (!(free > kRingFreeShare * bodyLength))
        return false;
    const float length = std::min(std::min(bodyLength, free), query.MaxStep);
    const PointDir found = query.MovedAlong(yawOffset, pitchOffset, length);
    if (IsBoxBlocked(GetBodyBox(found, query.Size, query.AheadFraction)))
        return false;
    out = found;
    return true;
}
