// The fish's object control on a rig made in the test: the lookup tables, the laws of bend limit,
// roll and surfacing, the skin choice from the pool, the modifiers it attaches, shares and takes
// off again, fish with missing objects, and the marker dummies' surface records.
#include "FishDummies.h"
#include "FishInterp.h"
#include "FishMotion.h"
#include "FishObjectControl.h"
#include "FishRig.h"
#include "FishSpeedControl.h"
#include "FishTrajectory.h"
#include "FishTuning.h"

#include "LcgRandom.h"
#include "LogCapture.h"
#include "TestingClock.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// pi/2 as a float, the largest bend the limit law gives; the bend cases state their expectations
// as shares of it.
constexpr float kHalfPi = 1.57079637f;

// Interp(samples, x, lo, hi) spreads the samples evenly over lo..hi and joins neighbours with
// straight lines; the table's cases all run over 0..1.
TEST(FishInterpTest, ReadsStraightLinesBetweenEvenSamples)
{
    struct Case
    {
        std::vector<float> samples;
        float x;
        float expected;
    };
    // With {1, 2, 4} on 0..1 the samples sit at 0, 0.5 and 1, so 0.75 lies halfway from 2 to 4 and
    // gives 3; x = 2 continues the last piece's slope of 4 per unit, 4 + 4 * 1 = 8, and x = -1
    // continues the first piece's slope of 2, 1 - 2 = -1. No samples read as 0, and a single
    // sample holds its value everywhere.
    const Case cases[] = {
        {{}, 0.5f, 0.0f},
        {{7.0f}, 3.0f, 7.0f},
        {{1, 2}, 1.5f, 2.5f},       // past the end: the last piece extended
        {{1, 2, 4}, -1.0f, -1.0f},  // before the start: the first piece extended
        {{1, 2, 4}, 0.75f, 3.0f},
        {{1, 2, 4}, 1.0f, 4.0f},
        {{1, 2, 4}, 2.0f, 8.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, Interp(c.samples, c.x, 0, 1)) << "x " << c.x << " of " << c.samples.size();
    // Five samples over -0.2..0.2 lie 0.1 apart, so x = 0 falls exactly on the middle sample, 1.0.
    EXPECT_FLOAT_EQ(1.0f, Interp({0.7f, 0.8f, 1.0f, 1.7f, 2.0f}, 0.0f, -0.2f, 0.2f));
}

// The cases expect the full pi/2 for a Bottom goal and for Research at a speed factor above a
// third; below a third the limit shrinks in proportion, 0.2 * 3 = 0.6 of pi/2. For Air the weight
// leaves (1 - weight^0.2) of pi/2, all of it at weight 0 and none at 1, and the last case adds the
// speed scaling, 0.1 * 3 = 0.3.
TEST(FishControlLawsTest, BendLimitFollowsGoalStageAndSpeed)
{
    struct Case
    {
        int32_t type;
        float weight;
        float speedFactor;
        float expected;
    };
    const Case cases[] = {
        {kFishGoalBottom, 0.7f, 1.0f, kHalfPi},
        {kFishGoalResearch, 0.0f, 0.3334f, kHalfPi},
        {kFishGoalResearch, 0.0f, 0.2f, kHalfPi * 0.6f},
        {kFishGoalAir, 0.0f, 1.0f, kHalfPi},
        {kFishGoalAir, 1.0f, 1.0f, 0.0f},
        {kFishGoalAir, 0.5f, 0.1f, static_cast<float>((1.0 - std::pow(0.5, 0.2)) * kHalfPi) * 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, CPondwick::CFishObjectControl::LimitBend(c.type, c.weight, c.speedFactor), 1e-6f)
            << "type " << c.type << " weight " << c.weight << " factor " << c.speedFactor;
}

// The body reads its path behind the fish's distance: never before the start, and never so near the
// end that the pose's look-ahead falls off it, even on a start piece shorter than that look-ahead.
TEST(FishTrajectoryFunctorTest, ReadsBetweenTheStartAndTheEndLessItsMargin)
{
    struct Case
    {
        const char* what;
        float distance;
        float offset;
        float expectedX;
    };
    // The path runs straight along +x at z = -50, so the read point's x shows where the functor
    // reads: distance 80 with offset 20 reads 10 behind, at 70; 50 - 200 / 2 would be -50 and
    // stops at the start; distance 500 stops a margin short of the end it may read.
    const Case cases[] = {
        {"half the offset behind", 80, 20, 70},
        {"an offset beyond twice the distance reads the start", 50, 200, 0},
        {"a distance beyond the end reads the end less the margin", 500, 0, 199.8f},
    };
    FishTrajectory path;
    path.Build({{0, 0, -50}, {100, 0, -50}, {200, 0, -50}, {300, 0, -50}});
    CPondwick::CFishObjectControl::CFishTrajectoryFunctor functor(path);
    for (const Case& c : cases)
    {
        functor.SetDistance(c.distance);
        // A capture per case ties any logged error to the case that caused it.
        const CLogCapture log;
        const D3DXVECTOR3 point = functor.GetPosition(c.offset);
        EXPECT_NEAR(c.expectedX, point.x, 0.5f) << c.what;
        EXPECT_NEAR(-50.0f, point.z, 1e-3f) << c.what;
        EXPECT_NEAR(1.0f, functor.GetDirection(c.offset).x, 1e-3f) << c.what;
        EXPECT_FALSE(log.Contains("Error!")) << c.what << "\n" << log.Text();
    }

    // A new course's first piece joins two jittered start points, which can lie closer together than
    // the look-ahead; the body reads it while the planner is still growing the path.
    FishTrajectory stub;
    // Points 0.05 apart give a path whose whole length is below the look-ahead, as the first piece
    // of a new course can be.
    stub.Build({{0, 0, -50}, {0.05f, 0, -50}, {0.1f, 0, -50}});
    ASSERT_LT(stub.GetEndDistance(), 0.1f);
    CPondwick::CFishObjectControl::CFishTrajectoryFunctor stubFunctor(stub);
    // One distance at the start and one far past the end; only finite results and a log without
    // errors are required, not a place.
    for (const float distance : {0.0f, 300.0f})
    {
        stubFunctor.SetDistance(distance);
        const CLogCapture log;
        const D3DXVECTOR3 point = stubFunctor.GetPosition(0);
        const D3DXVECTOR3 direction = stubFunctor.GetDirection(0);
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(direction.x)) << distance;
        EXPECT_FALSE(log.Contains("Error!")) << distance << "\n" << log.Text();
    }
}

// With a step of 0.1 the roll moves 0.03 * pi, about 0.094, towards zero: from 0.5 a sixth step
// would pass zero at about -0.065, so it must stop at exactly 0, and -0.05 likewise stops at 0
// instead of crossing to +0.044.
TEST(FishControlLawsTest, RollReturnsToZeroWithoutOvershoot)
{
    float roll = 0.5f;
    roll = CPondwick::CFishObjectControl::ReturnRoll(roll, 0.1f);
    EXPECT_NEAR(0.5f - 0.03f * 3.14159274f, roll, 1e-6f);
    for (int i = 1; i < 6; ++i)
        roll = CPondwick::CFishObjectControl::ReturnRoll(roll, 0.1f);
    EXPECT_EQ(0.0f, roll);
    EXPECT_EQ(0.0f, CPondwick::CFishObjectControl::ReturnRoll(-0.05f, 0.1f));
    EXPECT_NEAR(-0.4f + 0.03f * 3.14159274f, CPondwick::CFishObjectControl::ReturnRoll(-0.4f, 0.1f), 1e-6f);
}

// A scene with the rigs of fish 1 and 2, their skin materials, a texture pool of three pairs, and
// a fish's motion and speed law to hand to the controls.
class FishObjectControlTest : public ::testing::Test
{
protected:
    // motion is declared before speed, so it is built before the speed law that is handed it; each
    // of the three pool keys starts free, with the key plus 100 as its partner.
    FishObjectControlTest() : speed(motion, 30.0f)
    {
        for (uintptr_t i = 1; i <= 3; ++i)
            pool[FakeTexture(i)] = {false, FakeTexture(100 + i)};
    }

    // Every control gets the fixture's scene, motion, speed law and pool, so all controls made
    // here draw their skins from the one pool.
    std::unique_ptr<CPondwick::CFishObjectControl> MakeControl(int32_t fishNumber)
    {
        return std::make_unique<CPondwick::CFishObjectControl>(scene, fishNumber, motion, speed, pool);
    }

    // One Research goal, still being approached, along a path through the points.
    void ResearchAlong(const std::vector<D3DXVECTOR3>& points)
    {
        FishGoal research;
        research.Type = kFishGoalResearch;
        // goals is a fixture member because the motion is given its address, which has to stay
        // valid while a control swims.
        goals = {research};
        motion.SetGoals(&goals);
        motion.Reset();
        motion.GetTrajectory().Build(points);
    }

    // Fish 1's body material is named "Fish 01"; null means its diffuse alpha map holds no
    // texture.
    IDirect3DBaseTexture9* BodySkin(int32_t number) const
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Fish %02i", number);
        const Map& map = scene.FindMaterial(name)->GetDiffuseAlphaMap();
        return map.GetTextureCount() ? map.GetTextures()[0] : nullptr;
    }

    CTestingClock clock;
    Scene scene;
    std::vector<FishGoal> goals;
    CFishMotion motion;
    FishSpeedControl speed;
    FishTexturePool pool;
};

// A rise from below to the surface raises the just-surfaced flag for that update only, at updates
// 1 and 5; staying up clears it again, while the at-surface flag simply mirrors the input.
TEST_F(FishObjectControlTest, SurfacingIsRaisedOncePerVisit)
{
    AddFishRig(scene, 1, {});
    auto control = MakeControl(1);
    const bool atSurface[] = {false, true, true, true, false, true, true};
    const uint8_t just[] = {0, 1, 0, 0, 0, 1, 0};
    for (size_t i = 0; i < std::size(atSurface); ++i)
    {
        control->UpdateSurfacing(atSurface[i]);
        EXPECT_EQ(just[i], control->GetJustSurfaced()) << "update " << i;
        EXPECT_EQ(atSurface[i] ? 1 : 0, control->GetAtSurface()) << "update " << i;
    }
}

TEST_F(FishObjectControlTest, SkinComesFromAFreePairAndAFullPoolGivesTheFirst)
{
    // The seeded generator makes the pick among the free pairs repeatable.
    const CScopedLcgRandom random(3);
    AddFishRig(scene, 1, {});
    AddSkinMaterials(scene, 1, FakeTexture(50), FakeTexture(150));
    auto control = MakeControl(1);
    control->ChooseSkin();
    // After the pick the body wears a pool key, now marked used, and the fin wears that key's
    // partner.
    IDirect3DBaseTexture9* const taken = BodySkin(1);
    ASSERT_TRUE(pool.count(taken));
    EXPECT_TRUE(pool[taken].first);
    EXPECT_EQ(1u, control->GetBodyMaterial()->GetDiffuseAlphaMap().GetTextureCount());
    EXPECT_EQ(pool[taken].second, control->GetFinMaterial()->GetDiffuseAlphaMap().GetTextures()[0]);

    // Every pair taken: the fish gives back its own, which is then free again.
    for (auto& entry : pool)
        entry.second.first = true;
    // With every pair marked used nothing else is free, so the fish keeps the texture it already
    // wears, its own pair.
    control->ChooseSkin();
    EXPECT_EQ(taken, BodySkin(1));
    for (auto& entry : pool)
        entry.second.first = true;
    // Clearing the body map leaves the fish no pair of its own, so with the pool full it falls
    // back to the first entry, the smallest key of the ordered map.
    control->GetBodyMaterial()->GetDiffuseAlphaMap().ClearTextures();
    control->ChooseSkin();
    EXPECT_EQ(pool.begin()->first, BodySkin(1));
}

TEST_F(FishObjectControlTest, FishOfAGroupWearDistinctSkins)
{
    const CScopedLcgRandom random(9);
    pool.clear();
    for (uintptr_t i = 1; i <= 14; ++i)
        pool[FakeTexture(i)] = {false, FakeTexture(100 + i)};
    std::vector<std::unique_ptr<CPondwick::CFishObjectControl>> controls;
    for (int32_t n = 1; n <= 8; ++n)
    {
        AddFishRig(scene, n, {});
        AddSkinMaterials(scene, n, nullptr, nullptr);
        controls.push_back(MakeControl(n));
    }
    // Eight fish drawing from fourteen pairs, each choosing again in turn for twenty rounds, must
    // never share a body texture within a round; the set counts the distinct ones.
    for (int round = 0; round < 20; ++round)
    {
        std::set<IDirect3DBaseTexture9*> worn;
        for (int32_t n = 1; n <= 8; ++n)
        {
            controls[n - 1]->ChooseSkin();
            worn.insert(BodySkin(n));
        }
        EXPECT_EQ(8u, worn.size()) << "round " << round;
    }
}

// An empty pool leaves fish 1's own texture 50 in place; fish 2 has a rig but no skin materials,
// and choosing must not mark the pool's entry used.
TEST_F(FishObjectControlTest, EmptyPoolOrMissingMaterialLeavesTheSkinAlone)
{
    AddFishRig(scene, 1, {});
    AddSkinMaterials(scene, 1, FakeTexture(50), FakeTexture(150));
    pool.clear();
    auto control = MakeControl(1);
    control->ChooseSkin();
    EXPECT_EQ(FakeTexture(50), BodySkin(1));

    AddFishRig(scene, 2, {});
    pool[FakeTexture(1)] = {false, FakeTexture(101)};
    auto withoutMaterials = MakeControl(2);
    withoutMaterials->ChooseSkin();
    EXPECT_FALSE(pool[FakeTexture(1)].first);
}

// The first control on a rig owns the body modifier and the second reuses it, so the bone, the
// body and the eye each carry a single modifier; removing the second leaves them on, and only the
// first's destruction at the end of the block takes all three off.
TEST_F(FishObjectControlTest, SecondControlSharesTheModifiersAndBothTakeThemOff)
{
    AddFishRig(scene, 1, {});
    Object* bone = scene.FindObject("Fish01_Bone06", Object::kObject);
    GeomObject* body = scene.FindGeomObject("Fish01_body01");
    GeomObject* eye = scene.FindGeomObject("Fish01_eye02");
    {
        auto first = MakeControl(1);
        auto second = MakeControl(1);
        EXPECT_TRUE(first->OwnsBodyModifier());
        EXPECT_FALSE(second->OwnsBodyModifier());
        EXPECT_EQ(first->GetBodyModifier(), second->GetBodyModifier());
        EXPECT_EQ(9u, first->GetBodyModifier()->GetBones().size());
        EXPECT_EQ(1, bone->GetModifierCount());
        EXPECT_EQ(1, body->GetModifierCount());
        EXPECT_NE(nullptr, body->FindModifier("SkeletalAnimationModifier"));
        EXPECT_EQ(1, eye->GetModifierCount()) << "each eye moves once, not once per group";
        second.reset();
        EXPECT_EQ(1, bone->GetModifierCount());
    }
    EXPECT_EQ(0, bone->GetModifierCount());
    EXPECT_EQ(0, body->GetModifierCount());
    EXPECT_EQ(0, eye->GetModifierCount());
}

// The root dummy, the body and Bone06 are required: without one the fish is not driven and one log
// line names the missing object; the eye, the jaw and fin bones and the face dummy may be missing
// and leave the fish driven with nothing logged.
TEST_F(FishObjectControlTest, FishMissingARequiredObjectIsNotDrivenAndStaysHidden)
{
    struct Case
    {
        const char* missing;
        bool driven;
        size_t lines;
    };
    const Case cases[] = {
        {"Fish01_Dummy01", false, 1},     {"Fish01_body01", false, 1},   {"Fish01_Bone06", false, 1},
        {"Fish01_eye01", true, 0},        {"Fish01_jaw_Bone01", true, 0}, {"Fish01_plav_Bone03", true, 0},
        {"Fish01_facedummy01", true, 0},
    };
    for (const Case& c : cases)
    {
        // Each case builds its own scene, since each rig lacks a different object.
        Scene own;
        AddFishRig(own, 1, {c.missing});
        const CLogCapture log;
        {
            CPondwick::CFishObjectControl control(own, 1, motion, speed, pool);
            EXPECT_EQ(c.driven, control.IsDriven()) << c.missing;
            EXPECT_EQ(c.lines, log.Count("Fish 01 is not driven")) << c.missing << "\n" << log.Text();
            if (c.lines)
            {
                EXPECT_TRUE(log.Contains(c.missing)) << log.Text();
            }
            // Showing the parts makes the body visible only for a driven fish; where the body
            // itself is missing there is nothing to check.
            control.SetPartsVisible(true);
            if (GeomObject* body = own.FindGeomObject("Fish01_body01"))
            {
                EXPECT_EQ(c.driven, body->IsVisible()) << c.missing;
            }
            // Swimming a path with missing pieces neither crashes nor reaches an undriven fish.
            ResearchAlong({{0, 0, -50}, {100, 0, -50}, {200, 50, -50}, {300, 0, -50}});
            // Update and the scene update run for undriven fish too; getting through them is the
            // check.
            control.Update(20);
            own.GetRoot()->Update();
        }
    }
}

TEST_F(FishObjectControlTest, UpdatePlacesTheRootOnThePathFacingAlongIt)
{
    AddFishRig(scene, 1, {});
    auto control = MakeControl(1);
    control->SetSettings(DefaultAnimationSettings());
    // The path starts at x = -100 and runs along +x at z = -80, so distance 100 should put the
    // root at the origin's x and y at that depth.
    ResearchAlong({{-100, 0, -80}, {0, 0, -80}, {100, 0, -80}, {200, 0, -80}, {300, 0, -80}});
    const CLogCapture log;
    control->Update(100);
    scene.GetRoot()->Update();

    const D3DXMATRIX& root = scene.FindObject("Fish01_Dummy01", Object::kObject)->GetLocalMatrix();
    EXPECT_NEAR(0.0f, root._41, 0.5f);
    EXPECT_NEAR(0.0f, root._42, 0.5f);
    EXPECT_NEAR(-80.0f, root._43, 0.5f);
    // The model's forward +y goes along the path (+x) and its +z stays about up.
    EXPECT_NEAR(1.0f, root._21, 0.05f);
    EXPECT_NEAR(1.0f, root._33, 0.05f);
    // Bones 2 to 10 must come out of the scene update with finite world matrices.
    for (int32_t bone = 2; bone <= 10; ++bone)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Fish01_Bone%02i", bone);
        const D3DXMATRIX& world = scene.FindObject(name, Object::kObject)->GetWorldMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(world[i])) << name;
    }
    // No line containing "Error in" may be logged during the update.
    EXPECT_FALSE(log.Contains("Error in")) << log.Text();
}

// The rig on a circle turning left, without the swimming wave: the bent spine follows the path.
TEST_F(FishObjectControlTest, BentSpineStaysOnALeftTurningCircle)
{
    constexpr float kRadius = 200.0f;
    AddFishRig(scene, 1, {});
    FishAnimationSettings animation = DefaultAnimationSettings();
    animation.BodyBaseAmplitude = 0;
    auto control = MakeControl(1);
    control->SetSettings(animation);
    std::vector<D3DXVECTOR3> points;
    // 41 points 0.1 rad apart trace four radians of a counter-clockwise circle of radius 200 at z
    // = -80.
    for (int i = 0; i <= 40; ++i)
    {
        const float angle = 0.1f * i;
        points.emplace_back(kRadius * std::cos(angle), kRadius * std::sin(angle), -80.0f);
    }
    ResearchAlong(points);
    // Halfway along, about two radians in, keeps the whole body clear of both ends of the path.
    const float distance = 0.5f * motion.GetTrajectory().GetEndDistance();
    for (int frame = 0; frame < 3; ++frame)
    {
        clock.Timer().Update();
        control->Update(distance);
        scene.GetRoot()->Update();
    }
    for (int32_t bone = 2; bone <= 10; ++bone)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Fish01_Bone%02i", bone);
        const float* p = scene.FindObject(name, Object::kObject)->GetWorldPosition();
        // Each bone has to lie within 3 units of the circle's radius and of its depth.
        EXPECT_NEAR(kRadius, std::hypot(p[0], p[1]), 3.0f) << name;
        EXPECT_NEAR(-80.0f, p[2], 3.0f) << name;
    }
}

TEST_F(FishObjectControlTest, DummiesFollowTheSurfaceAndKeepEnteredWhenSinkingAgain)
{
    AddFishRig(scene, 1, {});
    auto control = MakeControl(1);
    // Three records indexed 0, 1 and 2; the checks below read record 0 for the face dummy and
    // record 1 for the body.
    FishDummyState states[3];
    for (int32_t i = 0; i < 3; ++i)
        states[i].DummyIndex = i;
    CFishDummies dummies(scene, 1, {&states[0], &states[1], &states[2]}, motion, *control);

    // A path the motion finishes at once: no goals, and every point outside a rectangle of no size.
    Camera camera("Camera01");
    CAquaStaticGrid grid;
    grid.Setup({{-1000, -1000, -500}, {1000, 1000, 0}}, D3DXVECTOR3(50, 50, 50));
    std::vector<FishGoal> none;
    motion.SetGoals(&none);
    motion.SetRegion(&grid, &camera);
    motion.Reset();
    dummies.Update();
    // Record 0 stays inactive while the motion has not yet finished its path.
    EXPECT_EQ(0, states[0].Active);
    motion.Advance();
    motion.Advance();
    ASSERT_TRUE(motion.IsFinished());

    Object* face = scene.FindObject("Fish01_facedummy01", Object::kObject);
    struct Step
    {
        float z;
        uint8_t active;
        uint8_t entered;
    };
    // Each step moves the face dummy to a height: active at -10, -5 and -20, inactive at -100, -60
    // and -70. Entered is 1 on the update that turns active, drops to 0 while it stays active, and
    // keeps its last value while inactive: 0 after the -5 step, 1 after the -20 step. The record's
    // z follows the dummy each step.
    const Step steps[] = {{-100, 0, 0}, {-10, 1, 1}, {-5, 1, 0}, {-60, 0, 0}, {-20, 1, 1}, {-60, 0, 1}, {-70, 0, 1}};
    for (const Step& step : steps)
    {
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, 0, 0, step.z);
        face->SetWorldMatrix(place);
        dummies.Update();
        EXPECT_EQ(step.active, states[0].Active) << "z " << step.z;
        EXPECT_EQ(step.entered, states[0].Entered) << "z " << step.z;
        EXPECT_FLOAT_EQ(step.z, states[0].Position[2]);
    }
    // The body's record carries the surfacing edge, not its own height.
    EXPECT_EQ(control->GetJustSurfaced(), states[1].Active);
}
}  // namespace
