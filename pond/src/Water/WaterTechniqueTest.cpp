// The water material's technique over the water's quality and the sky cubes, on the water effect as
// the device loads it; and the values its effect variables take from the tuning tree, read as each
// technique needs them and again on an edit.
#include "Water/WaterTechnique.h"

#include "Water/Testing/WaterEffectFixture.h"

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Tuning/TuningControl.h"
#include "LogCapture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
class WaterTechniqueTest : public CWaterEffectFixture
{
protected:
    void TearDown() override
    {
        m_pMaterial.reset();
        EffectManager::DestroyInstance();
        CTestDeviceFixture::TearDown();
    }

    // The water material with the maps of the effect's condition; no textures are needed to choose.
    Material& MakeWaterMaterial()
    {
        m_pMaterial = std::make_unique<Material>();
        m_pMaterial->SetName("Water 01");
        for (const int slot : {kSlotDiffuse, kSlotBump, kSlotEnvironment, kSlotProjection, kSlotSpecular})
            m_pMaterial->SetMapPresent(slot, true);
        m_pMaterial->SetEffectName(kWaterEffectName);
        return *m_pMaterial;
    }

    static std::string TechniqueName(Material& material)
    {
        const Technique* const technique = material.GetEffectPart().GetTechnique();
        return technique ? technique->GetName() : "(none)";
    }

    Technique& WaterTechnique(const char* name)
    {
        Effect* const effect = EffectManager::GetInstance(&m_Effects)->GetRefractionEffect(kWaterEffectName);
        for (int i = 0; effect && i < effect->GetTechniqueCount(); ++i)
        {
            if (effect->GetTechnique(i)->GetName() == name)
                return *effect->GetTechnique(i);
        }
        ADD_FAILURE() << "the water effect has no technique " << name;
        return m_Empty;
    }

    std::unique_ptr<Material> m_pMaterial;
    Technique m_Empty;
};

struct STechniqueCase
{
    // The water's quality: from graphics quality 2 on a device with pixel shader 2.0.
    bool waterQuality;
    bool bothCubes;
    bool startWrecking;
    const char* expected;
};
}  // namespace

TEST_F(WaterTechniqueTest, FollowsQualityAndCubesAndNeverLeavesWrecking)
{
    const STechniqueCase cases[] = {
        {true, true, false, "NoBump"},      // the first surviving technique (the bump ones are disabled)
        {false, true, false, "NoBump"},
        {true, false, false, "NoCubeTex"},  // a cube missing
        {false, false, false, "NoCubeTex"},
        {true, false, true, "Wrecking"},
        {false, true, true, "Wrecking"},
        {false, false, true, "Wrecking"},
    };
    for (const STechniqueCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "quality " << c.waterQuality << ", cubes " << c.bothCubes << ", wrecking "
                                        << c.startWrecking);
        Material& material = MakeWaterMaterial();
        if (c.startWrecking)
        {
            material.UpdateEffect();
            ASSERT_TRUE(material.SetTechnique("Wrecking"));
        }
        ChooseWaterTechnique(material, c.waterQuality, c.bothCubes);
        EXPECT_EQ(c.expected, TechniqueName(material));
        // Every frame asks again: nothing changes after the first.
        ChooseWaterTechnique(material, c.waterQuality, c.bothCubes);
        EXPECT_EQ(c.expected, TechniqueName(material));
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
    SWaterEffectTuning values;
    ReadWaterEffectTuning(&noBump, tuning, values);
    WriteWaterEffectParameters(&noBump, values, 1.15f, 10.0);
    const D3DXVECTOR4 perVertex = noBump.GetVariable("RefractPerVertexParams")->GetVector();
    EXPECT_FLOAT_EQ(1.0f / 1.15f, perVertex.x);
    EXPECT_FLOAT_EQ(25.0f, perVertex.y);
    EXPECT_FLOAT_EQ(1.0f - 1.0017f, perVertex.z);
    EXPECT_FLOAT_EQ(0.9f, perVertex.w);
    EXPECT_EQ(D3DXVECTOR4(0.078994f, 0, 0, 0), noBump.GetVariable("BumpReflectIntensity")->GetVector());
    EXPECT_EQ(D3DXVECTOR4(1.24f, 1.07f, 0, 0), noBump.GetVariable("BumpTexCoordTile")->GetVector());
    EXPECT_FLOAT_EQ(0.5f, noBump.GetVariable("BumpTexCoordDispl")->GetVector().x);
    WriteWaterEffectParameters(&noBump, values, 1.15f, 10.5);
    EXPECT_FLOAT_EQ(0.625f, noBump.GetVariable("BumpTexCoordDispl")->GetVector().x);
    // The no-bump light is not in the control file: it starts dark.
    EXPECT_EQ(D3DXVECTOR4(0, 0, 0, 0), noBump.GetVariable("LightColorForNoBumpTech")->GetVector());

    // The fixed-function technique's refraction colour, edited: a byte of the factor in every channel.
    Technique& wrecking = WaterTechnique("Wrecking");
    ReadWaterEffectTuning(&wrecking, tuning, values);
    for (const auto& [factor, colour] : {std::pair{0.5f, 0xFF808080u}, std::pair{2.0f, 0xFFFFFFFFu},
                                         std::pair{0.0f, 0xFF000000u}})
    {
        *tuning.GetValuePointer("IceNoPSRefractColorFactor") = factor;
        ASSERT_TRUE(ReadWaterEffectEdit("IceNoPSRefractColorFactor", tuning, values));
        WriteWaterEffectParameters(&wrecking, values, 1.15f, 0.0);
        EXPECT_EQ(colour, wrecking.GetVariable("RafractColorFactor")->GetDWORD()) << factor;
    }
}

// The water effect's techniques read their keys at set-up as they need them: a key read for the
// first time is created, and a saved control file lists the keys in the order of their creation (a
// tree keeps the keys of one branch together).
TEST_F(WaterTechniqueTest, ATechniqueCreatesTheKeysOfItsVariablesOnlyButTheTwoIntensities)
{
    TuningControl tuning;
    Technique bare;
    SWaterEffectTuning values;
    ReadWaterEffectTuning(&bare, tuning, values);
    ReadWaterEffectTuning(nullptr, tuning, values);
    EXPECT_TRUE(tuning.HasParameter("Water.BumpReflectIntensity"));
    EXPECT_TRUE(tuning.HasParameter("Water.BumpRefractIntensity"));
    for (const char* key : {"Water.RefractPerVertexBottomDepth", "BumpRefractIntensityPS14Factor",
                            "RefractNoBumpTechLightPosX", "Water.BumpTexCoordTileX", "IceNoPSRefractColorFactor"})
        EXPECT_FALSE(tuning.HasParameter(key)) << key;

    for (const char* name : {"NoBump", "NoCubeTex", "Wrecking"})
        ReadWaterEffectTuning(&WaterTechnique(name), tuning, values);
    const CTestFolder folder("WaterEffectKeys");
    const std::string path = folder.GetPath() + "\\Control.txt";
    ASSERT_TRUE(tuning.Save(path));
    std::ifstream saved(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ("Water.BumpReflectIntensity 0\r\n"
              "Water.BumpRefractIntensity 0\r\n"
              "Water.RefractPerVertexDisplFactor 0\r\n"
              "Water.RefractPerVertexExpansionFactor 0\r\n"
              "Water.RefractPerVertexBottomDepth 0\r\n"
              "Water.BumpTexCoordDisplSpeedY 0\r\n"
              "Water.BumpTexCoordDisplSpeedX 0\r\n"
              "Water.BumpTexCoordTileY 0\r\n"
              "Water.BumpTexCoordTileX 0\r\n"
              "RefractNoBumpTechLightPosZ 0\r\n"
              "RefractNoBumpTechLightPosY 0\r\n"
              "RefractNoBumpTechLightPosX 0\r\n"
              "RefractNoBumpTechLightColorB 0\r\n"
              "RefractNoBumpTechLightColorG 0\r\n"
              "RefractNoBumpTechLightColorR 0\r\n"
              "IceNoPSRefractColorFactor 0\r\n"
              "IceNoPSDiffuseColorFactor 0\r\n",
              text);
}

// An edit reaches only the value of its own key; any other path is not the effect's.
TEST_F(WaterTechniqueTest, AnEditReadsItsOwnKeyOnly)
{
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadLines({"Water.BumpTexCoordTileX 1.24", "Water.BumpTexCoordTileY 1.07"}, 0, "WaterTechniqueTest"));
    SWaterEffectTuning values;
    *tuning.GetValuePointer("Water.BumpTexCoordTileX") = 2.0f;
    EXPECT_TRUE(ReadWaterEffectEdit("Water.BumpTexCoordTileX", tuning, values));
    EXPECT_FLOAT_EQ(2.0f, values.bumpTexCoordTileX);
    EXPECT_FLOAT_EQ(0.0f, values.bumpTexCoordTileY);
    for (const char* path : {"Water.BumpTexCoordTile", "Water.NormalScale", "RefractCameraFOVFactor"})
        EXPECT_FALSE(ReadWaterEffectEdit(path, tuning, values)) << path;
    EXPECT_FALSE(tuning.HasParameter("Water.BumpTexCoordTile"));
}
