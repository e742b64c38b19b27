// The water material's technique over the graphics quality, the pixel shader version and the sky
// cubes, on the water effect as the device loads it; and the values its effect variables take from
// the tuning tree.
#include "App/QualitySwitches.h"
#include "App/WaterMargins.h"
#include "App/WaterTechnique.h"

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "LogCapture.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Both the material and the WaterTechnique helper name this effect, so the techniques they see
// come from the same effect.
constexpr const char* kWaterEffect = "PondwickDiffuseRefractionBumpSpecular";

// Each test runs with an effect manager that reads from the data folder's effects, so a material's
// effect name resolves to the shipped water effect.
class WaterTechniqueTest : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        // The root is set before the manager is asked for with this storage, so effects are looked
        // up in the data folder's effects.
        m_Effects.SetRoot(POND_DATA_FOLDER "/effects");
        EffectManager::GetInstance(&m_Effects);
    }

    void TearDown() override
    {
        // The material is released first, while the effect manager it took its effect from still
        // exists.
        m_pMaterial.reset();
        EffectManager::DestroyInstance();
        CTestDeviceFixture::TearDown();
    }

    // The water material with the maps of the effect's condition; no textures are needed to choose.
    Material& MakeWaterMaterial()
    {
        // Each call replaces the previous material, so every case starts from a material with no
        // technique chosen.
        m_pMaterial = std::make_unique<Material>();
        m_pMaterial->SetName("Water 01");
        // Only the presence flags are set: the technique choice reads which maps are present, not
        // their textures.
        for (const int slot : {kSlotDiffuse, kSlotBump, kSlotEnvironment, kSlotProjection, kSlotSpecular})
            m_pMaterial->SetMapPresent(slot, true);
        m_pMaterial->SetEffectName(kWaterEffect);
        return *m_pMaterial;
    }

    static std::string TechniqueName(Material& material)
    {
        const Technique* const technique = material.GetEffectPart().GetTechnique();
        return technique ? technique->GetName() : "(none)";
    }

    // Searches the refraction effect's techniques by name; if the effect is null or has no such
    // technique, it records a failure and returns m_Empty so the test goes on without a null
    // reference.
    Technique& WaterTechnique(const char* name)
    {
        Effect* const effect = EffectManager::GetInstance(&m_Effects)->GetRefractionEffect(kWaterEffect);
        for (int i = 0; effect && i < effect->GetTechniqueCount(); ++i)
        {
            if (effect->GetTechnique(i)->GetName() == name)
                return *effect->GetTechnique(i);
        }
        ADD_FAILURE() << "the water effect has no technique " << name;
        return m_Empty;
    }

    Storage::CDiskStorage m_Effects;
    std::unique_ptr<Material> m_pMaterial;
    // The fallback WaterTechnique returns when the name is not found.
    Technique m_Empty;
};

struct STechniqueCase
{
    int quality;
    // 10 x major + minor.
    int pixelShader;
    bool bothCubes;
    // The material is put on Wrecking before the choice, to check that the choice keeps it there.
    bool startWrecking;
    const char* expected;
};
}  // namespace

TEST_F(WaterTechniqueTest, FollowsQualityShaderVersionAndCubesAndNeverLeavesWrecking)
{
    // Every case with both cubes ends on NoBump whatever the bump switch says, a missing cube
    // gives NoCubeTex, and a start on Wrecking stays on Wrecking.
    const STechniqueCase cases[] = {
        {4, 20, true, false, "NoBump"},      // the first surviving technique (the bump ones are disabled)
        {2, 20, true, false, "NoBump"},
        {2, 14, true, false, "NoBump"},      // no quality flag below pixel shader 2.0
        {1, 30, true, false, "NoBump"},      // nor below quality 2
        {0, 30, true, false, "NoBump"},
        {3, 20, false, false, "NoCubeTex"},  // a cube missing
        {0, 0, false, false, "NoCubeTex"},
        {3, 20, false, true, "Wrecking"},
        {0, 0, true, true, "Wrecking"},
        {0, 0, false, true, "Wrecking"},
    };
    for (const STechniqueCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", ps " << c.pixelShader << ", cubes "
                                        << c.bothCubes << ", wrecking " << c.startWrecking);
        Material& material = MakeWaterMaterial();
        if (c.startWrecking)
        {
            // The material's effect is loaded first, so that SetTechnique has the effect's
            // techniques to pick from.
            material.UpdateEffect();
            ASSERT_TRUE(material.SetTechnique("Wrecking"));
        }
        // The bump switch comes from quality and shader version together: quality 2 with ps 1.4
        // and quality 1 with ps 3.0 both have it off.
        const bool quality = ChooseQualitySwitches(c.quality, c.pixelShader).waterBump;
        ChooseWaterTechnique(material, quality, c.bothCubes);
        EXPECT_EQ(c.expected, TechniqueName(material));
        // Every frame asks again: nothing changes after the first.
        ChooseWaterTechnique(material, quality, c.bothCubes);
        EXPECT_EQ(c.expected, TechniqueName(material));
        // After two choices the material has no update left pending.
        EXPECT_FALSE(material.NeedsUpdate());
    }
}

TEST_F(WaterTechniqueTest, EffectValuesComeFromTheTuningTree)
{
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadLines({"Water.BumpReflectIntensity 0.078994", "Water.BumpRefractIntensity 0.022000",
                                  "BumpRefractIntensityPS14Factor 1.000000",
                                  "Water.RefractPerVertexDisplFactor 0.900000 0.100000",
                                  "Water.RefractPerVertexExpansionFactor 1.001700 0.000100",
                                  "Water.RefractPerVertexBottomDepth -25.000000",
                                  "Water.BumpTexCoordDisplSpeedX 0.250000 0.010000",
                                  "Water.BumpTexCoordDisplSpeedY 0.000000 0.010000", "Water.BumpTexCoordTileX 1.240000",
                                  "Water.BumpTexCoordTileY 1.070000 0.010000", "IceNoPSDiffuseColorFactor 0.000000"},
                                 0, "WaterTechniqueTest"));
    Technique& noBump = WaterTechnique("NoBump");
    // Written with 1.15 and time 10.0. The expected x is 1 / 1.15, y is the bottom depth -25
    // negated, z is 1 - 1.0017, and w is 0.9.
    WriteWaterEffectParameters(&noBump, "Water", tuning, 1.15f, 10.0);
    const D3DXVECTOR4 perVertex = noBump.GetVariable("RefractPerVertexParams")->GetVector();
    EXPECT_FLOAT_EQ(1.0f / 1.15f, perVertex.x);
    EXPECT_FLOAT_EQ(25.0f, perVertex.y);
    EXPECT_FLOAT_EQ(1.0f - 1.0017f, perVertex.z);
    EXPECT_FLOAT_EQ(0.9f, perVertex.w);
    EXPECT_EQ(D3DXVECTOR4(0.078994f, 0, 0, 0), noBump.GetVariable("BumpReflectIntensity")->GetVector());
    EXPECT_EQ(D3DXVECTOR4(1.24f, 1.07f, 0, 0), noBump.GetVariable("BumpTexCoordTile")->GetVector());
    // The expected displacement fits the fractional part of speed times time: 0.25 × 10.0 = 2.5
    // gives 0.5.
    EXPECT_FLOAT_EQ(0.5f, noBump.GetVariable("BumpTexCoordDispl")->GetVector().x);
    WriteWaterEffectParameters(&noBump, "Water", tuning, 1.15f, 10.5);
    // At time 10.5, 0.25 × 10.5 = 2.625 gives 0.625.
    EXPECT_FLOAT_EQ(0.625f, noBump.GetVariable("BumpTexCoordDispl")->GetVector().x);
    // The no-bump light is not in the control file: it starts dark.
    EXPECT_EQ(D3DXVECTOR4(0, 0, 0, 0), noBump.GetVariable("LightColorForNoBumpTech")->GetVector());

    // The fixed-function technique's refraction colour: a byte of the factor in every channel.
    Technique& wrecking = WaterTechnique("Wrecking");
    // Factor 0.5 gives 0x80 in every colour channel, 2.0 stops at 0xFF, and 0 gives 0; alpha is
    // 0xFF in all three.
    for (const auto& [factor, colour] : {std::pair{0.5f, 0xFF808080u}, std::pair{2.0f, 0xFFFFFFFFu},
                                         std::pair{0.0f, 0xFF000000u}})
    {
        *tuning.GetValuePointer("IceNoPSRefractColorFactor") = factor;
        WriteWaterEffectParameters(&wrecking, "Water", tuning, 1.15f, 0.0);
        EXPECT_EQ(colour, wrecking.GetVariable("RafractColorFactor")->GetDWORD()) << factor;
    }
}

TEST_F(WaterTechniqueTest, ATechniqueWithoutAVariableCreatesNoKeyButTheTwoIntensities)
{
    TuningControl tuning;
    Technique bare;
    // One call with a technique that has none of the variables and one with no technique at all.
    WriteWaterEffectParameters(&bare, "Water", tuning, 1.15f, 10.0);
    WriteWaterEffectParameters(nullptr, "Water", tuning, 1.15f, 10.0);
    // Only the two intensity keys are created in an empty tree; each key listed below stays
    // absent.
    EXPECT_TRUE(tuning.HasParameter("Water.BumpReflectIntensity"));
    EXPECT_TRUE(tuning.HasParameter("Water.BumpRefractIntensity"));
    for (const char* key : {"Water.RefractPerVertexBottomDepth", "BumpRefractIntensityPS14Factor",
                            "RefractNoBumpTechLightPosX", "Water.BumpTexCoordTileX", "IceNoPSRefractColorFactor"})
        EXPECT_FALSE(tuning.HasParameter(key)) << key;
}

// Low water gives a margin of 2 on every side, with or without the caustic. Without the caustic
// the margins are 2, 3, 2, 3. Only normal water with the caustic takes the tuned extents.
TEST(WaterMargins, NarrowWithLowWaterTunedOnlyWithTheCaustic)
{
    TuningControl tuning;
    // The left line carries a second number (10), and the tuned left margin expected is still 70.
    ASSERT_TRUE(tuning.LoadLines({"Water.Extents.Left 70.000000 10.000000", "Water.Extents.Top 55.000000",
                                  "Water.Extents.Right 21.000000", "Water.Extents.Bottom 3.000000"},
                                 0, "WaterMargins"));
    struct
    {
        bool low;
        bool caustic;
        SWaterMargins expected;
    } const cases[] = {
        {true, true, {2, 2, 2, 2}},
        {true, false, {2, 2, 2, 2}},
        {false, false, {2, 3, 2, 3}},
        {false, true, {70, 55, 21, 3}},
    };
    for (const auto& c : cases)
    {
        const SWaterMargins m = ChooseWaterMargins(c.low, c.caustic, tuning);
        EXPECT_EQ(c.expected.left, m.left) << c.low << c.caustic;
        EXPECT_EQ(c.expected.top, m.top) << c.low << c.caustic;
        EXPECT_EQ(c.expected.right, m.right) << c.low << c.caustic;
        EXPECT_EQ(c.expected.bottom, m.bottom) << c.low << c.caustic;
    }
}
