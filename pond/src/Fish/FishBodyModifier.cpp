#include "FishBodyModifier.h"

#include "Engine/Scene/Graph/Object.h"
#include "Engine/Utils/FloatMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.28318548f;
// The turn grows towards the tail, to 4.5 times its value at the last bone.
constexpr double kTailGrowthPower = 2.5;
constexpr double kTailGrowth = 3.5;

struct Vector2
{
    float x;
    float y;
};

// A zero vector stays zero, so that it bends nothing.
Vector2 Normalised(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    if (!(length > 0))
        return {0, 0};
    return {x / length, y / length};
}

// The signed angle from a to b of two unit vectors; rounding may carry the cross product past 1.
float SignedTurn(const Vector2& a, const Vector2& b)
{
    const float cross = a.x * b.y - a.y * b.x;
    return -ASinF(std::max(-1.0f, std::min(cross, 1.0f)));
}
}  // namespace

CFishBodyModifier::CFishBodyModifier() = default;

CFishBodyModifier::~CFishBodyModifier() = default;

void CFishBodyModifier::AddBone(Object* bone)
{
    FishBodyBone record;
    record.Bone = bone;
    record.Timer = std::make_unique<CLocalTimer>();
    record.BaseMatrix = bone->GetLocalMatrix();
    if (!m_Bones.empty())
    {
        const FishBodyBone& previous = m_Bones.back();
        const float* here = bone->GetWorldPosition();
        const float* there = previous.Bone->GetWorldPosition();
        const D3DXVECTOR3 step(here[0] - there[0], here[1] - there[1], here[2] - there[2]);
        record.Distance = D3DXVec3Length(&step) + previous.Distance;
    }
    m_BoneIndex[bone] = static_cast<int32_t>(m_Bones.size());
    m_Bones.push_back(std::move(record));
}

void CFishBodyModifier::Apply(Object* object)
{
    if (!m_pTrajectory)
        return;
    if (m_Timer.GetTime() > 0)
    {
        ComputeBending();
        m_Timer.SetTime(0);
    }
    const auto found = m_BoneIndex.find(object);
    if (found == m_BoneIndex.end())
        return;
    FishBodyBone& record = m_Bones[static_cast<size_t>(found->second)];
    if (!(record.Timer->GetTime() > 0))
        return;
    // A bone whose keyframes play bends what they pose; otherwise its pose when it was added.
    const D3DXMATRIX& base = object->IsAnimationPlaying(false) ? object->GetLocalMatrix() : record.BaseMatrix;
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, record.Angle);
    object->SetLocalMatrix(turn * base);
    record.Timer->SetTime(0);
}

void CFishBodyModifier::ComputeBending()
{
    if (!m_pTrajectory || m_Bones.empty())
        return;
    const size_t count = m_Bones.size();
    const float lastDistance = m_Bones.back().Distance;
    const float dt = static_cast<float>(m_Timer.GetFrameDelta());
    CTrajectoryFunctor& path = *m_pTrajectory;

    for (size_t i = 0; i < count; ++i)
    {
        const float s = m_Bones[i].Distance;
        const D3DXVECTOR3 point = path.GetPosition(s);
        const D3DXVECTOR3 back = i > 0 ? point - path.GetPosition(m_Bones[i - 1].Distance) : -path.GetDirection(s);
        const D3DXVECTOR3 fwd = i + 1 < count ? path.GetPosition(m_Bones[i + 1].Distance) - point : -path.GetDirection(s);
        const float turn = SignedTurn(Normalised(back.x, back.y), Normalised(fwd.x, fwd.y));
        // A single bone has no chain to grow along.
        const float along = lastDistance > 0 ? s / lastDistance : 0.0f;
        float bend = static_cast<float>(turn * (std::pow(static_cast<double>(along), kTailGrowthPower) * kTailGrowth + 1.0));
        if (std::fabs(bend) > m_MaxBend)
            bend = bend < 0 ? -m_MaxBend : m_MaxBend;
        m_Bones[i].Angle = bend;

        // The wave advances once for every bone, and each bone sees the phase after its own step.
        m_Phase += dt * m_Frequency;
        m_Phase -= kTwoPi * std::trunc(m_Phase / kTwoPi);

        const auto wave = [this](float distance) { return m_WaveNumber * distance - m_Phase; };
        const auto height = [this](float g) { return static_cast<float>(m_Amplitude * std::sin(static_cast<double>(g))); };
        const float g = wave(s);
        const float y = height(g);
        Vector2 behind{1, 0};
        if (i > 0)
        {
            const float gBack = wave(m_Bones[i - 1].Distance);
            behind = Normalised(g - gBack, y - height(gBack));
        }
        if (i + 1 < count)
        {
            const float gNext = wave(m_Bones[i + 1].Distance);
            const Vector2 ahead = Normalised(gNext - g, height(gNext) - y);
            m_Bones[i].Angle += SignedTurn(behind, ahead) * static_cast<float>(i + 1) / m_WaveDivisor;
        }
    }
}
