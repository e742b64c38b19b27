/*
 * Tests the noise source and the noise, vertex-noise and jitter modifiers against a testing clock.
 * Every test resets singletons before and after it runs. The fixture's At sets the clock and
 * updates the root, which drives the timers and runs the modifiers of every attached object. Equal
 * low and high range bounds make the output exact whatever the noise returns, which lets the tests
 * check matrices and multipliers precisely.
 */
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Animation/MaxNoiseModifier.h"
#include "Engine/Scene/Animation/NoiseModifiers.h"
#include "Engine/Scene/Animation/VertexJitterModifier.h"
#include "Engine/Utils/Singleton.h"

#include "TestingClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// 2e-6 is above the 1e-6 activation threshold, so adding it turns an axis on while hardly changing
// the bound.
const D3DXVECTOR3 kTiny(2e-6f, 2e-6f, 2e-6f);

// A geometry object with one mesh of plain positions.
std::unique_ptr<GeomObject> MakeGeometry(const std::string& name, const std::vector<D3DXVECTOR3>& positions)
{
    auto object = std::make_unique<GeomObject>(name);
    object->AddMesh(MakeCounted<Mesh>(name + "_mesh00", D3DFVF_XYZ, uint32_t(positions.size()), positions.data(),
                                      uint32_t(positions.size() * sizeof(D3DXVECTOR3))));
    return object;
}

D3DXVECTOR3 VertexOf(const GeomObject& object, uint32_t index)
{
    return object.GetMesh(0)->GetVertexPosition(index);
}

class NoiseModifiers : public ::testing::Test
{
protected:
    void SetUp() override { ResetSingletons(); }
    void TearDown() override { ResetSingletons(); }

    CTestingClock m_Clock;
    Object m_Root{"root"};

    // Update order matters: the clock has to move before the hierarchy is updated, or the
    // modifiers see the old time.
    void At(double seconds)
    {
        m_Clock.SetTime(seconds);
        m_Root.Update();
    }
};

TEST_F(NoiseModifiers, ANewSourceGivesNothing)
{
    // Without an amplitude or range no axis is active, so both the raw value and the rotation
    // modifier leave everything untouched.
    CNoiseCoord noise;
    m_Clock.SetTime(3.3);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), noise.Evaluate());
    Object swaying("swaying");
    m_Root.AddChild(&swaying);
    swaying.SetLocalPosition(1, 2, 3);
    CNoiseRotation sway;
    swaying.AddModifier(&sway);
    At(4.7);
    EXPECT_EQ(1.0f, swaying.GetWorldMatrix()._11);
    EXPECT_EQ(3.0f, swaying.GetWorldMatrix()._43);
    EXPECT_EQ("NoiseRotation", sway.GetName());
}

TEST_F(NoiseModifiers, ChannelsBecomeActiveByTheirAmplitude)
{
    CNoiseCoord noise;
    // 0 and 1e-7 both stay under the threshold, so only x varies, and bipolar amplitude 0.5 bounds
    // it.
    noise.SetAmplitude(0.5f, 0.0f, 1e-7f);
    noise.SetPhase(0.3f);
    float largest = 0;
    for (int i = 1; i < 20; ++i)
    {
        m_Clock.SetTime(i * 0.37);
        const D3DXVECTOR3 value = noise.Evaluate();
        EXPECT_EQ(0.0f, value.y);
        EXPECT_EQ(0.0f, value.z);
        EXPECT_LE(std::fabs(value.x), 0.5f);
        largest = std::max(largest, std::fabs(value.x));
    }
    EXPECT_GT(largest, 0.01f);
}

TEST_F(NoiseModifiers, RangesMapTheNoiseBetweenLowAndHigh)
{
    CNoiseCoord noise;
    // SetRange takes high first and GetRange gives low first. Inactive y and z keep the 0.5 of the
    // unit mapping.
    noise.SetRange(D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(1, 0, 0));
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    noise.GetRange(low, high);
    EXPECT_EQ(1.0f, low.x);
    for (int i = 1; i < 20; ++i)
    {
        m_Clock.SetTime(i * 0.29);
        const D3DXVECTOR3 value = noise.Evaluate();
        EXPECT_GE(value.x, 1.0f);
        EXPECT_LE(value.x, 2.0f);
        EXPECT_EQ(0.5f, value.y);
        EXPECT_EQ(0.5f, value.z);
    }
}

TEST_F(NoiseModifiers, FadesScaleTheOutput)
{
    CNoiseCoord noise;
    // High equals low, so the noise contributes exactly 1 and only the fade multiplier shows.
    // FadeTo(0, 2) reads 1 at time 0, 0.5 at one second, and 0 at three seconds, where the fade
    // ends.
    noise.SetRange(D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(1, 1, 1));
    noise.FadeTo(0.0f, 2.0f);
    EXPECT_FLOAT_EQ(1.0f, noise.Evaluate().x);
    m_Clock.SetTime(1.0);
    EXPECT_FLOAT_EQ(0.5f, noise.Evaluate().x);
    m_Clock.SetTime(3.0);
    EXPECT_EQ(0.0f, noise.Evaluate().x);
    m_Clock.SetTime(4.0);
    EXPECT_EQ(0.0f, noise.Evaluate().x);
    noise.FadeTo(1.0f, 0.0f);
    EXPECT_EQ(1.0f, noise.Evaluate().x);

    // Evaluating a second source must not alter a result already returned.
    CNoiseCoord other;
    other.SetRange(D3DXVECTOR3(3, 3, 3), D3DXVECTOR3(3, 3, 3));
    const D3DXVECTOR3 first = noise.Evaluate();
    other.Evaluate();
    EXPECT_EQ(1.0f, first.x) << "results are values of their own";
}

TEST_F(NoiseModifiers, TranslationsNeverAddUp)
{
    Object mover("mover");
    Object rider("rider");
    m_Root.AddChild(&mover);
    mover.AddChild(&rider);
    mover.SetLocalPosition(10, 0, 0);
    rider.SetLocalPosition(0, 1, 0);
    mover.SetStatic(true);
    CNoiseTranslation drift;
    mover.AddModifier(&drift);
    // Equal bounds give a fixed offset of about 1 on x.
    drift.SetRange(D3DXVECTOR3(1, 0, 0) + kTiny, D3DXVECTOR3(1, 0, 0) + kTiny);
    At(0.5);
    // On the first update the static object is translated from the world matrix it had; from the
    // next update on, its local position 10 is included and yields 11.
    EXPECT_NEAR(1.0f, mover.GetWorldMatrix()._41, 1e-4f) << "static: the noise moved its unchanged world matrix";
    EXPECT_NEAR(1.0f, rider.GetWorldMatrix()._41, 1e-4f) << "children follow";
    EXPECT_FALSE(mover.IsStatic()) << "met static, made dynamic";
    At(0.7);
    EXPECT_NEAR(11.0f, mover.GetWorldMatrix()._41, 1e-4f);
    // Narrowing the range to 0.5 gives 10.5 rather than 11.5, so offsets never build up across
    // updates.
    drift.SetRange(D3DXVECTOR3(0.5f, 0, 0) + kTiny, D3DXVECTOR3(0.5f, 0, 0) + kTiny);
    At(1.0);
    EXPECT_NEAR(10.5f, mover.GetWorldMatrix()._41, 1e-4f);
    EXPECT_EQ("NoiseTranslation", drift.GetName());
}

TEST_F(NoiseModifiers, RotationAndScalingKeepThePosition)
{
    Object leaf("leaf");
    m_Root.AddChild(&leaf);
    leaf.SetLocalPosition(4, 5, 6);
    CNoiseRotation sway;
    sway.SetRange(D3DXVECTOR3(0.5f, 0, 0) + kTiny, D3DXVECTOR3(0.5f, 0, 0) + kTiny);
    leaf.AddModifier(&sway);
    At(0.5);
    // An angle of 0.5 about X puts cos 0.5 at _22 and leaves the translation row alone.
    EXPECT_NEAR(std::cos(0.5f), leaf.GetWorldMatrix()._22, 1e-5f) << "turned about its own X";
    EXPECT_EQ(5.0f, leaf.GetWorldMatrix()._42);

    Object bloom("bloom");
    m_Root.AddChild(&bloom);
    CNoiseScaling grow;
    // Equal bounds of 2 give a uniform scale factor of exactly 2.
    grow.SetRange(D3DXVECTOR3(2, 2, 2), D3DXVECTOR3(2, 2, 2));
    bloom.AddModifier(&grow);
    At(0.7);
    EXPECT_FLOAT_EQ(2.0f, bloom.GetWorldMatrix()._11);
}

TEST_F(NoiseModifiers, MaxNoiseMovesVerticesAroundTheirRest)
{
    const std::vector<D3DXVECTOR3> rest = {{1, 2, 3}, {-4, 0.5f, 2}, {0.25f, -3, 1}};
    std::unique_ptr<GeomObject> still = MakeGeometry("still", rest);
    std::unique_ptr<GeomObject> moving = MakeGeometry("moving", rest);
    m_Root.AddChild(still.get());
    m_Root.AddChild(moving.get());
    // The modifier with no strength set must leave its mesh unchanged.
    MaxNoiseModifier unset;
    MaxNoiseModifier shaking;
    shaking.SetStrength(0.5f, 0.5f, 0.5f);
    shaking.SetScale(0.7f);
    still->AddModifier(&unset);
    moving->AddModifier(&shaking);
    At(0.0);
    At(0.5);
    At(1.0);
    for (uint32_t v = 0; v < rest.size(); ++v)
    {
        EXPECT_EQ(rest[v], VertexOf(*still, v)) << "no strength given: no movement";
        const D3DXVECTOR3 offset = VertexOf(*moving, v) - rest[v];
        // Offsets are allowed 10% beyond the strength of 0.5.
        EXPECT_LE(std::fabs(offset.x), 0.5f * 1.1f);
        EXPECT_TRUE(IsFiniteVector(offset));
    }
    EXPECT_NE(rest[0], VertexOf(*moving, 0));
    // Moving vertices requires the vertex buffer to carry the dynamic usage flag.
    EXPECT_EQ(D3DUSAGE_DYNAMIC, moving->GetMesh(0)->GetVertexBuffer()->GetUsage() & D3DUSAGE_DYNAMIC);
    Object plain("plain");
    // The test only requires that applying a vertex modifier to an object without meshes returns.
    shaking.Apply(&plain);
}

TEST_F(NoiseModifiers, MaxNoiseFadesWithTheCameraDistance)
{
    const std::vector<D3DXVECTOR3> rest = {{1, 2, 3}, {-4, 0.5f, 2}};
    Camera camera("cam");
    m_Root.AddChild(&camera);
    MaxNoiseModifier::SetCamera(&camera);
    std::unique_ptr<GeomObject> closeBy = MakeGeometry("near", rest);
    std::unique_ptr<GeomObject> half = MakeGeometry("half", rest);
    std::unique_ptr<GeomObject> farAway = MakeGeometry("far", rest);
    closeBy->SetLocalPosition(5, 0, 0);
    half->SetLocalPosition(55, 0, 0);
    // With a fade from 10 to 100, the object at 5 gets the full offset, the one at 55 gets (55 -
    // 10) / 90 = half, and the one at 100 gets none.
    farAway->SetLocalPosition(100, 0, 0);
    MaxNoiseModifier modifiers[3];
    GeomObject* const objects[3] = {closeBy.get(), half.get(), farAway.get()};
    for (int i = 0; i < 3; ++i)
    {
        m_Root.AddChild(objects[i]);
        modifiers[i].SetStrength(1, 1, 1);
        modifiers[i].SetCameraFade(true, 10, 100);
        objects[i]->AddModifier(&modifiers[i]);
    }
    At(0.0);
    At(0.5);
    for (uint32_t v = 0; v < rest.size(); ++v)
    {
        const D3DXVECTOR3 full = VertexOf(*closeBy, v) - rest[v];
        const D3DXVECTOR3 halved = VertexOf(*half, v) - rest[v];
        EXPECT_NEAR(0.5f * full.x, halved.x, 1e-5f);
        EXPECT_NEAR(0.5f * full.z, halved.z, 1e-5f);
        EXPECT_EQ(rest[v], VertexOf(*farAway, v)) << "at the far distance nothing moves";
    }
    // Once the camera is cleared, fading modifiers move nothing.
    MaxNoiseModifier::SetCamera(nullptr);
    const D3DXVECTOR3 before = VertexOf(*closeBy, 0);
    At(1.0);
    EXPECT_EQ(before, VertexOf(*closeBy, 0)) << "fading without a camera: nothing moves";
}

TEST_F(NoiseModifiers, FalloffOfVerticesAllAtTheOrigin)
{
    // Two vertices at the origin give no distance to weigh by, so the falloff must not produce NaN
    // or motion.
    std::unique_ptr<GeomObject> point = MakeGeometry("point", {{0, 0, 0}, {0, 0, 0}});
    m_Root.AddChild(point.get());
    MaxNoiseModifier noise;
    noise.SetParameters(1, 1, 0, D3DXVECTOR3(1, 1, 1), true);
    point->AddModifier(&noise);
    At(0.3);
    At(0.6);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), VertexOf(*point, 0)) << "no distance to weigh by: no NaN, no movement";
    D3DXVECTOR3 displaced;
    const float parameters[5] = {1, 0.5f, 1, 1, 1};
    // Calls the displacement helper directly with a five-value parameter array and requires a
    // finite, moved point.
    NoiseDisplacePoint(displaced, D3DXVECTOR3(1.5f, 2.5f, 0.5f), 0.7f, parameters);
    EXPECT_TRUE(IsFiniteVector(displaced));
    EXPECT_NE(D3DXVECTOR3(1.5f, 2.5f, 0.5f), displaced);
}

TEST_F(NoiseModifiers, JitterZigZagsAroundTheRest)
{
    const std::vector<D3DXVECTOR3> rest = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}};
    std::unique_ptr<GeomObject> reed = MakeGeometry("reed", rest);
    m_Root.AddChild(reed.get());
    // Only the first axis gets a strength, so y has to stay 0 throughout.
    VertexJitterModifier jitter(0.5f, 0, 0, 0.001f, 0.002f);
    reed->AddModifier(&jitter);
    At(0.0);
    At(0.2);
    for (uint32_t v = 0; v < rest.size(); ++v)
        EXPECT_EQ(rest[v], VertexOf(*reed, v)) << "the first step snaps back to the rest";
    for (int step = 1; step < 50; ++step)
    {
        At(0.2 + step * 0.05);
        for (uint32_t v = 0; v < rest.size(); ++v)
        {
            const D3DXVECTOR3 position = VertexOf(*reed, v);
            EXPECT_LE(std::fabs(position.x - rest[v].x), 0.5f + 1e-4f) << v;
            EXPECT_EQ(0.0f, position.y) << "inactive axis";
        }
    }
    // The rest vertex at the object's position has to stay put after all forty-nine steps.
    EXPECT_EQ(rest[0], VertexOf(*reed, 0)) << "the vertex at the object's position has no weight";

    std::unique_ptr<GeomObject> dot = MakeGeometry("dot", {{0, 0, 0}});
    m_Root.AddChild(dot.get());
    // A single vertex at the origin with every setting at 1 has to stay finite.
    VertexJitterModifier still(1, 1, 1, 1, 1);
    dot->AddModifier(&still);
    At(5.0);
    At(6.0);
    EXPECT_TRUE(IsFiniteVector(VertexOf(*dot, 0)));
}
}  // namespace
