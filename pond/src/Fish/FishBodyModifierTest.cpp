// The body bending on paths made in the test (a straight line, a circle, a standing point) and the
// eye's random rotation, with the testing clock stepping the frames.
#include "FishBodyModifier.h"
#include "RandomRotationModifier.h"

#include "LcgRandom.h"
#include "TestingClock.h"

#include "Engine/Scene/Graph/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Nine bones make the spine, so every test's chain runs from distance 0 at the head to 64 at the
// tail.
constexpr int kSpine = 9;
constexpr float kBoneStep = 8.0f;

// A path read the way the fish reads its own: the point half the offset behind the fish.
class CTestPath : public CTrajectoryFunctor
{
public:
    enum class EShape
    {
        Straight,
        LeftCircle,
        Standing,
    };

    // The radius is read only by the circle, and the heading only by the straight line and by
    // every shape's direction except the circle's.
    CTestPath(EShape shape, float radius, const D3DXVECTOR3& heading) : m_Shape(shape), m_Radius(radius), m_Heading(heading) {}

    // Each bone reads the point at its chain distance halved behind the fish. For example, the
    // bone at distance 16 reads s = 400 - 8 = 392, so the head reads furthest along the path.
    D3DXVECTOR3 GetPosition(float offset) override
    {
        const float s = m_Distance - offset * 0.5f;
        switch (m_Shape)
        {
        case EShape::Straight:
            return m_Heading * s;
        // A counterclockwise circle about the origin at depth -50, where arc length s becomes
        // angle s / radius.
        case EShape::LeftCircle:
            return D3DXVECTOR3(m_Radius * std::cos(s / m_Radius), m_Radius * std::sin(s / m_Radius), -50);
        // Every offset gives the same point, so every difference between bone points is zero.
        case EShape::Standing:
        default:
            return D3DXVECTOR3(5, 5, -50);
        }
    }
    // For the circle this is the unit tangent of the position above. For the standing path it is
    // the zero heading the test passes in.
    D3DXVECTOR3 GetDirection(float offset) override
    {
        const float s = m_Distance - offset * 0.5f;
        if (m_Shape == EShape::LeftCircle)
            return D3DXVECTOR3(-std::sin(s / m_Radius), std::cos(s / m_Radius), 0);
        return m_Heading;
    }

    // How far along its path the fish stands; the spine's 64 units stay well inside it.
    float m_Distance = 400.0f;

private:
    EShape m_Shape;
    float m_Radius;
    D3DXVECTOR3 m_Heading;
};

// A spine of bones 8 units apart, head first, with the testing clock.
class FishBodyModifierTest : public ::testing::Test
{
protected:
    // Each clock update gives a frame delta of 0.04 s, which the phase checks below rely on. The
    // bones have no parent, so their local and world matrices hold the same downward step of 8
    // units.
    FishBodyModifierTest()
    {
        clock.Timer().SetSpeed(0.04f);
        for (int i = 0; i < kSpine; ++i)
        {
            auto bone = std::make_unique<Object>("Bone" + std::to_string(i));
            D3DXMATRIX place;
            D3DXMatrixTranslation(&place, 0, -kBoneStep * i, 0);
            bone->SetWorldMatrix(place);
            bone->SetLocalMatrix(place);
            bones.push_back(std::move(bone));
        }
    }

    // Bones are added head first, because each distance adds the gap to the previously added bone.
    void Attach(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            bones[i]->AddModifier(&body);
            body.AddBone(bones[i].get());
        }
    }

    std::vector<float> Angles() const
    {
        std::vector<float> angles;
        for (const FishBodyBone& bone : body.GetBones())
            angles.push_back(bone.Angle);
        return angles;
    }

    CTestingClock clock;
    std::vector<std::unique_ptr<Object>> bones;
    CFishBodyModifier body;
};

// Distances come from world positions when added: 0, 8, 16 and so on.
TEST_F(FishBodyModifierTest, ChainDistancesAddUpFromTheHead)
{
    Attach(kSpine);
    EXPECT_EQ("FishBodyModifier", body.GetName());
    for (int i = 0; i < kSpine; ++i)
        EXPECT_FLOAT_EQ(kBoneStep * i, body.GetBones()[i].Distance);
}

// On any straight line, the back and forward vectors at each bone are parallel, so the path turn
// is zero and only the wave bends. The second modifier is never attached as a modifier; it only
// shares the bone objects.
TEST_F(FishBodyModifierTest, StraightPathBendsByTheWaveAloneWhateverItsHeading)
{
    Attach(kSpine);
    CTestPath alongX(CTestPath::EShape::Straight, 0, D3DXVECTOR3(1, 0, 0));
    CTestPath diagonal(CTestPath::EShape::Straight, 0, D3DXVECTOR3(0.6f, -0.8f, 0));
    body.SetTrajectory(&alongX);
    body.ComputeBending();
    const float phase = body.GetPhase();
    const std::vector<float> first = Angles();

    CFishBodyModifier other;
    for (int i = 0; i < kSpine; ++i)
        other.AddBone(bones[i].get());
    other.SetTrajectory(&diagonal);
    other.ComputeBending();
    ASSERT_FLOAT_EQ(phase, other.GetPhase());
    for (int i = 0; i < kSpine; ++i)
        EXPECT_NEAR(first[i], other.GetBones()[i].Angle, 1e-4f) << "bone " << i;
    // The wave bends all but the last bone, which never takes a wave term.
    EXPECT_NE(0.0f, first[kSpine - 2]);
    EXPECT_EQ(0.0f, first[kSpine - 1]);

    // Amplitude zero flattens the wave: both neighbour vectors become (1, 0), so the wave term is
    // zero as well.
    body.SetWave(10.0f, 0.025f, 0.0f, 10.0f);
    body.ComputeBending();
    for (const float angle : Angles())
        EXPECT_EQ(0.0f, angle);
}

// Radius 200 with amplitude 0 leaves the path turn alone. The growth factor is 1 + 3.5 *
// along^2.5, which is 1 at the head (along 0) and 4.5 at the tail (along 64 / 64 = 1).
TEST_F(FishBodyModifierTest, WithoutWaveATurnGrowsTowardsTheTailWithinTheLimit)
{
    Attach(kSpine);
    CTestPath circle(CTestPath::EShape::LeftCircle, 200.0f, D3DXVECTOR3(0, 0, 0));
    body.SetTrajectory(&circle);
    body.SetWave(10.0f, 0.025f, 0.0f, 10.0f);
    body.ComputeBending();
    std::vector<float> angles = Angles();
    // The end bones see half the turn of a bone between two others (the path's own direction on
    // one side); the last one bends 4.5 times as much as the first.
    for (int i = 1; i < kSpine; ++i)
        EXPECT_GT(angles[i] * angles[0], 0.0f) << "bone " << i << " bends the other way";
    for (int i = 2; i + 1 < kSpine; ++i)
        EXPECT_GT(std::fabs(angles[i]), std::fabs(angles[i - 1])) << "bone " << i;
    // Both ends see half a turn, so the ratio is the growth factor alone: 4.5 / 1.
    EXPECT_NEAR(4.5f, angles.back() / angles[0], 0.05f);

    // The tail would reach 4.5 times the head's angle, so a limit of twice that angle clamps it.
    // The clamp assigns the limit itself, which lets an exact comparison follow.
    const float limit = std::fabs(angles[0]) * 2.0f;
    body.SetMaxBend(limit);
    body.ComputeBending();
    angles = Angles();
    EXPECT_FLOAT_EQ(std::fabs(angles.back()), limit);
    for (const float angle : angles)
        EXPECT_LE(std::fabs(angle), limit);
}

// On the standing path, zero vectors normalise to zero and their cross product is zero, so every
// turn is exactly zero. A single bone has a last distance of 0, so along is taken as 0 rather than
// 0 / 0.
TEST_F(FishBodyModifierTest, StandingPathAndASingleBoneGiveNoNaN)
{
    CTestPath standing(CTestPath::EShape::Standing, 0, D3DXVECTOR3(0, 0, 0));
    Attach(kSpine);
    body.SetTrajectory(&standing);
    body.SetWave(10.0f, 0.025f, 0.0f, 10.0f);
    body.ComputeBending();
    for (const float angle : Angles())
        EXPECT_EQ(0.0f, angle);

    CFishBodyModifier single;
    single.AddBone(bones[0].get());
    CTestPath circle(CTestPath::EShape::LeftCircle, 200.0f, D3DXVECTOR3(0, 0, 0));
    single.SetTrajectory(&circle);
    single.ComputeBending();
    EXPECT_TRUE(std::isfinite(single.GetBones()[0].Angle));
}

// One update makes the frame delta 0.04. The first Apply recomputes all 9 bones, moving the phase
// 9 * 0.04 * 2 = 0.72. Bone 3 plays no keyframes, so it turns from its added translation (0, -24,
// 0).
TEST_F(FishBodyModifierTest, OneFrameBendsEachBoneOnceAndAdvancesThePhaseOncePerBone)
{
    Attach(kSpine);
    CTestPath circle(CTestPath::EShape::LeftCircle, 200.0f, D3DXVECTOR3(0, 0, 0));
    body.SetTrajectory(&circle);
    body.SetWave(2.0f, 0.025f, 1.0f, 10.0f);
    clock.Timer().Update();
    body.Apply(bones[3].get());
    EXPECT_NEAR(kSpine * 0.04f * 2.0f, body.GetPhase(), 1e-5f);
    const D3DXMATRIX once = bones[3]->GetLocalMatrix();
    D3DXMATRIX expected;
    D3DXMatrixRotationY(&expected, body.GetBones()[3].Angle);
    D3DXMATRIX base;
    D3DXMatrixTranslation(&base, 0, -kBoneStep * 3, 0);
    expected = expected * base;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], once[i], 1e-5f);

    // In the same frame the shared timer was reset, so nothing is recomputed. Bone 3's own timer
    // was also reset, so its matrix stays as it is.
    body.Apply(bones[3].get());
    body.Apply(bones[5].get());
    EXPECT_EQ(0, std::memcmp(&once, &bones[3]->GetLocalMatrix(), sizeof(once)));
    EXPECT_NEAR(kSpine * 0.04f * 2.0f, body.GetPhase(), 1e-5f);

    // The next frame recomputes and turns from the pose the bone was added in, not from the last.
    clock.Timer().Update();
    body.Apply(bones[3].get());
    D3DXMatrixRotationY(&expected, body.GetBones()[3].Angle);
    expected = expected * base;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], bones[3]->GetLocalMatrix()[i], 1e-5f);
}

// Frequency 40 moves the phase 1.6 per bone, or 14.4 per frame, which is over two turns. The phase
// only grows, so subtracting whole turns keeps it within [0, 2π).
TEST_F(FishBodyModifierTest, PhaseStaysWithinOneTurn)
{
    Attach(kSpine);
    CTestPath circle(CTestPath::EShape::LeftCircle, 200.0f, D3DXVECTOR3(0, 0, 0));
    body.SetTrajectory(&circle);
    body.SetWave(40.0f, 0.025f, 1.0f, 10.0f);
    for (int frame = 0; frame < 50; ++frame)
    {
        clock.Timer().Update();
        body.Apply(bones[0].get());
        EXPECT_GE(body.GetPhase(), 0.0f);
        EXPECT_LT(body.GetPhase(), 6.2832f);
    }
}

// With zero hold times, each Apply must produce a new rotation. The world matrix is reset to
// identity first, so afterwards it equals the drawn rotation alone.
TEST(RandomRotationModifierTest, DrawsANewRotationEveryTimeWithoutAHoldAndTurnsOnlyAboutItsAxes)
{
    const CTestingClock clock;
    const CScopedLcgRandom random(11);
    CRandomRotationModifier eye;
    eye.SetParameters(D3DXVECTOR3(0.35f, 0, 0.35f), 0, 0);
    Object object("Eye");
    object.SetStatic(true);
    D3DXMATRIX previous = eye.GetRotation();
    for (int i = 0; i < 4; ++i)
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        object.SetWorldMatrix(identity);
        eye.Apply(&object);
        EXPECT_NE(0, std::memcmp(&previous, &eye.GetRotation(), sizeof(previous))) << "application " << i;
        previous = eye.GetRotation();
        EXPECT_EQ(0, std::memcmp(&previous, &object.GetWorldMatrix(), sizeof(previous)));
    }
    EXPECT_FALSE(object.IsStatic());

    // Draw order: the hold, then y, x and z; without a y angle the rotation is RotationX x RotationZ.
    CLcgSequence draws(5);
    const CScopedLcgRandom again(5);
    CRandomRotationModifier held;
    held.SetParameters(D3DXVECTOR3(0.35f, 0, 0.35f), 0.3f, 2.5f);
    held.Apply(&object);
    draws.Next();
    draws.Next();
    const float rx = -0.35f + draws.NextUnit() * 0.7f;
    const float rz = -0.35f + draws.NextUnit() * 0.7f;
    D3DXMATRIX aboutX;
    D3DXMATRIX aboutZ;
    D3DXMatrixRotationX(&aboutX, rx);
    D3DXMatrixRotationZ(&aboutZ, rz);
    const D3DXMATRIX expected = aboutX * aboutZ;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], held.GetRotation()[i], 1e-6f);
    // Held: the next application within the hold draws nothing.
    held.Apply(&object);
    // Equal values show that the second Apply took no draw from the shared generator.
    EXPECT_EQ(draws.Next(), DrawRandom());
}
}  // namespace
