// Drawing with materials on the recording device: the standard variables a technique declares
// (fixed values, fog, maps written once or at every pass, light arrays), per-light OmniPass drawing
// with its ambient pass and depth states, every guarded denominator, the normalization cube texels,
// the multipass depth bias's tuning key and tuning parameters reaching a material's constants.
#include "Engine/Effects/Material.h"

#include "Engine/Effects/MaterialTuning.h"
#include "Engine/Effects/NormalizationCubeMap.h"
#include "Engine/Tuning/TuningControl.h"
#include "FakeMaterialSceneValues.h"
#include "LogCapture.h"
#include "MaterialStandardVariables.h"
#include "MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The float's bit pattern as a DWORD, the form the fog and depth-bias render states hold.
DWORD Bits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// True only when all four components are finite; every guard case must pass this before its values
// are compared.
bool IsFinite(const D3DXVECTOR4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// A point light turned about x and moved, so that each has a direction and place of its own.
SPassLight MakeLight(float range, float turn)
{
    // Direction (0, -sin turn, cos turn) has unit length. The x of both positions equals turn, and
    // range is both the record's and the shader's.
    SPassLight light{};
    light.Record.Type = D3DLIGHT_POINT;
    light.Record.Range = range;
    light.Record.Attenuation0 = 1.0f;
    light.Record.Position = {turn, 2.0f, 3.0f};
    light.WorldTranslation = D3DXVECTOR4(turn, 2.0f, 3.0f, 1.0f);
    light.Direction = D3DXVECTOR3(0.0f, -std::sin(turn), std::cos(turn));
    light.fShaderRange = range;
    light.fAttenuationSmooth = 1.0f;
    return light;
}

class MaterialPasses : public CMaterialFixture
{
protected:
    // Only the Diffuse slot is marked present, matching the maps the test effects are made for.
    std::unique_ptr<Material> Diffuse(const std::string& name)
    {
        auto material = std::make_unique<Material>();
        material->SetName(name);
        material->SetMapPresent(kSlotDiffuse, true);
        return material;
    }

    // Dereferences the result unchecked, so the variable must exist in the material's current
    // technique.
    EffectVariable& VariableOf(Material& material, const std::string& name)
    {
        return *material.GetTechnique()->GetVariable(name);
    }

    // Places the lights in the device's first slots and hands them to the materials, as the scene's
    // light list does each frame.
    void ApplyLights(int count)
    {
        // Every enabled slot is switched off first, so lights from an earlier call never linger; a
        // count of 0 leaves the device with none.
        for (DWORD slot = 0; slot < CDeviceManager::kLightCount; ++slot)
            if (Manager().IsLightEnabled(slot))
                Manager().LightEnable(slot, FALSE);
        m_SceneValues.Lights.clear();
        for (int i = 0; i < count; ++i)
        {
            // Light i gets range 10(i+1) and turn 0.5(i+1). So light 1 has range 20 and sits at
            // (1, 2, 3), the position the light-array test expects.
            const SPassLight light = MakeLight(10.0f * (i + 1), 0.5f * (i + 1));
            Manager().SetLight(static_cast<DWORD>(i), &light.Record);
            Manager().LightEnable(static_cast<DWORD>(i), TRUE);
            m_SceneValues.Lights.push_back(light);
        }
    }

    // The light list the materials read, refilled by ApplyLights.
    CFakeMaterialSceneValues m_SceneValues;
};

// An ambient effect that follows the Bump map's channel: the technique's name, its stage 0 channel
// and its pixel shader say which channel it was compiled for.
const char kAmbientBump[] =
    "<Effect>\n"
    "<Name>AmbientEnvironmentBump</Name>\n"
    "<Condition><Texture>Environment</Texture><Texture>Bump</Texture></Condition>\n"
    "<Technique><Name>Ambient<lua>print(Variable.BumpTexCoordIndex)</lua></Name><Pass>\n"
    "<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"<lua>print(Variable.BumpTexCoordIndex)</lua>\"/></Stage>\n"
    "<PixelShader><Code><![CDATA[ps_2_0\ndcl t<lua>print(Variable.BumpTexCoordIndex)</lua>\n"
    "mov oC0, t<lua>print(Variable.BumpTexCoordIndex)</lua>\n]]></Code></PixelShader>\n"
    "</Pass></Technique>\n"
    "</Effect>\n";

// Stands in for a texture: the recording device only records the pointer.
IDirect3DBaseTexture9* FakeTexture()
{
    // A distinct, stable address that is never dereferenced.
    static char storage;
    return reinterpret_cast<IDirect3DBaseTexture9*>(&storage);
}
}  // namespace

TEST_F(MaterialPasses, FixedValuesFogAndMapChannels)
{
    AddEffect("Values.xml",
              EffectText("BasicValues", {"Diffuse"},
                         {"<Pass><RenderState State=\"TextureFactor\" Value=\"Variable:TextureFactor\"/>"
                          "<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"Variable:DiffuseTexCoordIndex\"/></Stage>"
                          "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:FogLinearParameters\"/>"
                          "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldMatrix\"/></Pass>"}));
    // Fog from 10 to 50 gives FogLinearParameters x = 1 / (50 - 10) = 0.025 and y = 50, as checked
    // below.
    Manager().SetRenderState(D3DRS_FOGSTART, Bits(10.0f));
    Manager().SetRenderState(D3DRS_FOGEND, Bits(50.0f));
    const auto stone = Diffuse("Stone");
    TextureMapDesc channel;
    channel.uTexCoordChannel = 1;
    // No image loads, so the Diffuse map has channel 1 but no texture. The stage still takes the
    // channel, while the Diffuse variable goes unused.
    stone->GetDiffuseMap().LoadTextures(channel, NoImages(), nullptr, std::string());
    ASSERT_EQ(S_OK, stone->BeginPass(&m_Device, 0));

    EXPECT_EQ(0xFF000000u, m_Device.GetStoredRenderState(D3DRS_TEXTUREFACTOR)) << "the default mix value, alpha only";
    EXPECT_EQ(1u, m_Device.GetStoredTextureStageState(0, D3DTSS_TEXCOORDINDEX)) << "the channel without the texture";
    EXPECT_FALSE(stone->GetTechnique()->IsVariableUsed("Diffuse"));
    const D3DXVECTOR4 fog = VariableOf(*stone, "FogLinearParameters").GetVector();
    EXPECT_FLOAT_EQ(0.025f, fog.x);
    EXPECT_EQ(50.0f, fog.y);
    EXPECT_EQ(0.0f, fog.z);
    EXPECT_EQ(0.0f, fog.w);
    EXPECT_EQ(TVMatrix, VariableOf(*stone, "WorldMatrix").GetType());
    EXPECT_EQ(D3DCULL_NONE, m_Device.GetStoredRenderState(D3DRS_CULLMODE)) << "the engine's material is two-sided";
    EXPECT_EQ(1u, m_Device.CountCalls("SetMaterial"));
}

TEST_F(MaterialPasses, AStaticMapIsWrittenOnceAndAnAnimatedOneAtEveryPass)
{
    AddEffect("Map.xml", EffectText("BasicMap", {"Diffuse"}, {"<Pass><Stage><Texture Value=\"Variable:Diffuse\"/></Stage></Pass>"}));
    const auto stone = Diffuse("Stone");
    stone->GetDiffuseMap().AddTexture(FakeTexture());
    ASSERT_EQ(S_OK, stone->BeginPass(&m_Device, 0));
    EffectVariable& texture = VariableOf(*stone, "Diffuse");
    EXPECT_EQ(FakeTexture(), texture.GetTexture());

    // Clearing the variable by hand shows whether the next pass writes it again.
    texture.SetTexture(nullptr);
    ASSERT_EQ(S_OK, stone->BeginPass(&m_Device, 0));
    EXPECT_EQ(nullptr, texture.GetTexture()) << "a static map that did not change is not written again";

    // A frame rate makes the map animated.
    stone->SetMapFrameRate(10, kSlotDiffuse);
    ASSERT_EQ(S_OK, stone->BeginPass(&m_Device, 0));
    EXPECT_EQ(FakeTexture(), texture.GetTexture()) << "an animated map is written at every pass";
}

TEST_F(MaterialPasses, LightArraysHoldOneEntryPerLight)
{
    AddEffect("Lights.xml",
              EffectText("BasicLights", {"Diffuse"},
                         {"<Pass><VertexShaderConstant Type=\"Float4Array\" ArraySize=\"4\" Value=\"Variable:LightDirection\"/>"
                          "<VertexShaderConstant Type=\"Float4Array\" ArraySize=\"4\" Value=\"Variable:LightPosition\"/>"
                          "<VertexShaderConstant Type=\"Float4Array\" ArraySize=\"1\" Value=\"Variable:LightRangeValues\"/>"
                          "</Pass>"}));
    // Two lights against arrays of 4: direction entries 2 and 3 stay zero, and position entry 3 is
    // far away.
    ApplyLights(2);
    const auto stone = Diffuse("Stone");
    ASSERT_EQ(S_OK, stone->BeginPass(&m_Device, 0));
    const EffectVariable& directions = VariableOf(*stone, "LightDirection");
    ASSERT_EQ(4u, directions.GetVectorArrayCount());
    for (uint32_t i = 0; i < 2; ++i)
    {
        const D3DXVECTOR3 expected = m_SceneValues.Lights[i].Direction;
        EXPECT_EQ(D3DXVECTOR4(expected.x, expected.y, expected.z, 0), directions.GetVectorArray()[i]) << i;
    }
    EXPECT_EQ(D3DXVECTOR4(0, 0, 0, 0), directions.GetVectorArray()[2]);
    EXPECT_EQ(D3DXVECTOR4(0, 0, 0, 0), directions.GetVectorArray()[3]);
    EXPECT_EQ(D3DXVECTOR4(1.0f, 2.0f, 3.0f, 1.0f), VariableOf(*stone, "LightPosition").GetVectorArray()[1]);
    EXPECT_EQ(FLT_MAX, VariableOf(*stone, "LightPosition").GetVectorArray()[3].x) << "far away past the lights";
    // Two lights for a declared size of 1: clamped, and nothing written past the array.
    EXPECT_EQ(1u, VariableOf(*stone, "LightRangeValues").GetVectorArrayCount());
}

TEST_F(MaterialPasses, OmniPassDrawsTheAmbientPassThenEachLightsPasses)
{
    // Two technique passes, three lights and one ambient pass give 2 * 3 + 1 = 7 passes.
    AddEffect("Omni.xml", EffectText("BasicOmni", {"Diffuse"}, {OnePass(), OnePass()}, {"OmniPass"}));
    AddEffect("Ambient.xml", EffectText("AmbientDiffuse", {"Diffuse"},
                                        {"<Pass><RenderState State=\"TextureFactor\" Value=\"Variable:TextureFactor\"/></Pass>"}));
    // The ambient pass is expected to put this colour in the texture factor.
    Manager().SetRenderState(D3DRS_AMBIENT, 0x00404040);
    ApplyLights(3);
    const auto stone = Diffuse("Stone");
    stone->SetAmbientEffectName("Ambient.*");
    ASSERT_EQ(7u, stone->GetPassCount());
    EXPECT_TRUE(stone->IsOmniPass());
    const MaterialEffect& effect = stone->GetEffectPart();
    // The light index is (pass - 1) / 2 truncated toward zero. Pass 0 gives (0 - 1) / 2 = 0, so
    // the ambient pass also reports slot 0. Passes 1 and 2 give 0, 3 and 4 give 1, and 5 and 6
    // give 2.
    const int32_t expectedSlots[] = {0, 0, 0, 1, 1, 2, 2};
    const float bias = MaterialEffect::GetMultipassDepthBias();
    for (uint32_t pass = 0; pass < 7; ++pass)
    {
        ASSERT_EQ(S_OK, stone->BeginPass(&m_Device, pass));
        EXPECT_EQ(expectedSlots[pass], effect.GetLightIndexForPass(static_cast<int32_t>(pass))) << pass;
        // Only pass 0 writes depth; every later pass has the tuned bias.
        EXPECT_EQ(static_cast<DWORD>(pass == 0 ? TRUE : FALSE), Manager().GetRenderState(D3DRS_ZWRITEENABLE)) << pass;
        EXPECT_EQ(Bits(pass == 0 ? 0.0f : bias), Manager().GetRenderState(D3DRS_DEPTHBIAS)) << pass;
        if (pass == 0)
        {
            EXPECT_EQ(0x00404040u, Manager().GetRenderState(D3DRS_TEXTUREFACTOR)) << "the ambient colour";
            EXPECT_EQ(static_cast<DWORD>(FALSE), Manager().GetRenderState(D3DRS_LIGHTING));
            EXPECT_EQ(static_cast<DWORD>(D3DTA_TFACTOR), Manager().GetTextureStageState(0, D3DTSS_COLORARG2));
        }
    }
    // Pass 4 is the second pass of its light: (4 - 1) % 2 = 1.
    EXPECT_EQ(1, effect.GetTechniquePassIndex(4));

    // With no lights the count falls to 2 * 0 + 1 = 1. Asking for pass 1 anyway still returns S_OK
    // but logs that no light was found, since the light index is -1.
    ApplyLights(0);
    EXPECT_EQ(1u, stone->GetPassCount()) << "without lights only the ambient pass";
    const CLogCapture log;
    EXPECT_EQ(S_OK, stone->BeginPass(&m_Device, 1));
    EXPECT_EQ("FAILED to setup advanced lighting technique: can't find any light source for material Stone.\n",
              log.UnstampedText());

    const auto lonely = Diffuse("Lonely");
    // An ambient name matching no effect leaves the material with no passes, and its error is
    // appended to the same log.
    lonely->SetAmbientEffectName("Missing.*");
    EXPECT_EQ(0u, lonely->GetPassCount());
    EXPECT_EQ("FAILED to setup advanced lighting technique: can't find any light source for material Stone.\n"
              "Lonely: FAILED to find suitable ambient effect \"Missing.*\" with maps: Diffuse\n",
              log.UnstampedText());
}

TEST_F(MaterialPasses, EachBumpChannelHasItsOwnAmbientPass)
{
    AddEffect("Omni.xml", EffectText("BasicOmni", {"Bump", "Environment"}, {OnePass()}, {"OmniPass"}));
    AddEffect("AmbientBump.xml", kAmbientBump);
    ApplyLights(1);
    // Channels 1, 2, 1: the ambient effect is expanded from BumpTexCoordIndex, so the two
    // materials on channel 1 are expected to share one compile.
    const uint32_t channels[] = {1, 2, 1};
    std::vector<std::unique_ptr<Material>> materials;
    for (const uint32_t channel : channels)
    {
        auto material = std::make_unique<Material>();
        material->SetName("Pebble" + std::to_string(materials.size()));
        material->SetMapPresent(kSlotBump, true);
        material->SetMapPresent(kSlotEnvironment, true);
        SetChannel(material->GetBumpMap(), channel);
        material->SetAmbientEffectName("Ambient.*");
        ASSERT_EQ(2u, material->GetPassCount()) << "the ambient pass and one for the light";
        materials.push_back(std::move(material));
    }
    EXPECT_EQ(2u, m_Device.CountCalls("CreatePixelShader")) << "one compile for channel 1, one for channel 2";

    // Drawn right after each other, twice over, each ambient pass keeps its own material's channel.
    for (int round = 0; round < 2; ++round)
    {
        for (size_t i = 0; i < materials.size(); ++i)
        {
            ASSERT_EQ(S_OK, materials[i]->BeginPass(&m_Device, 0));
            EXPECT_EQ(channels[i], m_Device.GetStoredTextureStageState(0, D3DTSS_TEXCOORDINDEX)) << i;
            EXPECT_EQ("Ambient" + std::to_string(channels[i]),
                      materials[i]->GetEffectPart().GetAmbientTechnique().GetName()) << i;
        }
    }
    // The shared library effect itself must stay uncompiled, even after three materials compiled
    // for two channels.
    const Effect* const library = materials[0]->GetEffectPart().GetAmbientEffect();
    ASSERT_NE(nullptr, library);
    EXPECT_FALSE(library->IsCompiled()) << "the library's shared effect is never compiled in place";
}

// The ambient effect follows the same rule: a meta effect whose expansion the loader refuses gives
// way to the next effect of its name.
TEST_F(MaterialPasses, AnAmbientMetaEffectThatDoesNotCompileGivesWayToTheNextOfItsName)
{
    AddEffect("Omni.xml", EffectText("BasicOmni", {"Diffuse"}, {OnePass()}, {"OmniPass"}));
    // A.xml's meta effect expands to no whole effect, so the loader refuses it. B.xml's effect of
    // the same name, with its FromB technique, is used instead.
    AddEffect("A.xml", CutMetaEffectText("AmbientDiffuse", {"Diffuse"}));
    AddEffect("B.xml", EffectText("AmbientDiffuse", {"Diffuse"}, {OnePass()}, {"FromB"}));
    ApplyLights(1);
    const CLogCapture log;
    for (const char* name : {"Stone", "Pebble"})
    {
        const auto material = Diffuse(name);
        material->SetAmbientEffectName("Ambient.*");
        ASSERT_EQ(2u, material->GetPassCount()) << name << ": " << log.UnstampedText();
        EXPECT_EQ("FromB", material->GetEffectPart().GetAmbientTechnique().GetName()) << name;
    }
    // The refusal is logged once, though two materials looked the effect up.
    EXPECT_EQ(1u, log.Count("Effect file A.xml refused: its expanded text holds no whole effect\n")) << log.UnstampedText();
}

TEST(MaterialValues, EveryDenominatorIsGuarded)
{
    D3DLIGHT9 noLinear{};
    noLinear.Attenuation0 = 1.0f;
    D3DLIGHT9 tinyLinear{};
    // Its reciprocal would overflow a float; w is expected to come out 0 rather than infinite.
    tinyLinear.Attenuation1 = 1e-40f;
    D3DLIGHT9 linear{};
    linear.Attenuation1 = 0.5f;
    struct SGuardCase
    {
        const char* pWhat;
        D3DXVECTOR4 Value;
        D3DXVECTOR4 Expected;
    };
    // The expected values fit x = -1 / range, y = -1 / smoothness, z = range / smoothness + 1 and
    // w = 1 / z, with each zero denominator giving 0 for that quotient. So (40, 10) gives -0.025,
    // -0.1, 5 and 0.2, while (5, -5) makes z 0 and so w 0.
    const SGuardCase cases[] = {
        {"attenuation smoothness 0", ShaderLightParameters(40.0f, 0.0f), {-0.025f, 0.0f, 1.0f, 1.0f}},
        {"range 0 (directional)", ShaderLightParameters(0.0f, 5.0f), {0.0f, -0.2f, 1.0f, 1.0f}},
        {"range and smoothness 0", ShaderLightParameters(0.0f, 0.0f), {0.0f, 0.0f, 1.0f, 1.0f}},
        {"range / smoothness + 1 = 0", ShaderLightParameters(5.0f, -5.0f), {-0.2f, 0.2f, 0.0f, 0.0f}},
        {"smooth attenuation", ShaderLightParameters(40.0f, 10.0f), {-0.025f, -0.1f, 5.0f, 0.2f}},
        {"Attenuation1 0", LightRangeValues(noLinear), {1.0f, 0.0f, 0.0f, 0.0f}},
        {"Attenuation1 overflowing a float", LightRangeValues(tinyLinear), {0.0f, 1e-40f, 0.0f, 0.0f}},
        {"Attenuation1 0.5", LightRangeValues(linear), {0.0f, 0.5f, 0.0f, 0.08f}},
        {"FOGEND = FOGSTART", FogLinearParameters(20.0f, 20.0f), {0.0f, 20.0f, 0.0f, 0.0f}},
        {"linear fog", FogLinearParameters(10.0f, 50.0f), {0.025f, 50.0f, 0.0f, 0.0f}},
    };
    for (const SGuardCase& c : cases)
    {
        EXPECT_TRUE(IsFinite(c.Value)) << c.pWhat;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(static_cast<const float*>(c.Expected)[i], static_cast<const float*>(c.Value)[i]) << c.pWhat << " " << i;
    }
    D3DXMATRIX flat;
    // Scaling y by 0 makes a singular matrix, for which SafeInverse is expected to give the
    // identity.
    D3DXMatrixScaling(&flat, 1.0f, 0.0f, 1.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(identity, SafeInverse(flat)) << "a world matrix without an inverse";
}

TEST(MaterialValues, NormalizationCubeTexels)
{
    struct STexelCase
    {
        uint32_t uFace;
        uint32_t uX;
        uint32_t uY;
        uint32_t uTexel;
    };
    // Channels map -1..1 to 0..255, so 1 reads FF, 0 reads 80 and -1 reads 00. The centre of +X,
    // direction (1, 0, 0), gives FF8080, and the corner's components of 1/sqrt(3), about 0.577,
    // give C9.
    const STexelCase cases[] = {
        {D3DCUBEMAP_FACE_POSITIVE_X, 128, 128, 0xFF8080},
        {D3DCUBEMAP_FACE_NEGATIVE_X, 128, 128, 0x008080},
        {D3DCUBEMAP_FACE_POSITIVE_Y, 128, 128, 0x80FF80},
        {D3DCUBEMAP_FACE_NEGATIVE_Z, 128, 128, 0x808000},
        // The corner: (1, 1, 1) normalised.
        {D3DCUBEMAP_FACE_POSITIVE_X, 0, 0, 0xC9C9C9},
    };
    for (const STexelCase& c : cases)
        EXPECT_EQ(c.uTexel, GetNormalizationCubeTexel(c.uFace, c.uX, c.uY)) << c.uFace << " " << c.uX << " " << c.uY;
}

TEST_F(MaterialPasses, TheMultipassDepthBiasHasOneTuningKey)
{
    TuningControl tuning;
    // Binding with no key set keeps the default.
    MaterialEffect::BindMultipassDepthBias(tuning);
    EXPECT_FLOAT_EQ(-0.00001f, MaterialEffect::GetMultipassDepthBias()) << "the default without a key";
    tuning.NotifyChanged(-0.0002f, "MultipassDepthBias");
    EXPECT_FLOAT_EQ(-0.0002f, MaterialEffect::GetMultipassDepthBias()) << "an edit";

    TuningControl fromFile;
    *fromFile.GetValuePointer("MultipassDepthBias") = -0.003f;
    // A value already in the control when it is bound is adopted.
    MaterialEffect::BindMultipassDepthBias(fromFile);
    EXPECT_FLOAT_EQ(-0.003f, MaterialEffect::GetMultipassDepthBias()) << "the control file's value";
    // The bias is static, so it is set back for later tests.
    MaterialEffect::SetMultipassDepthBias(-0.00001f);
}

TEST_F(MaterialPasses, TuningEditsReachTheMaterialsConstants)
{
    AddEffect("Gloss.xml",
              EffectText("BasicGloss", {"Diffuse"},
                         {"<Pass><PixelShaderConstant Type=\"Float4\" ParamX=\"Shine\" ParamZ=\"Depth\" Value=\"Variable:Gloss\"/>"
                          "<PixelShaderConstant Type=\"Float4\" Params=\"Wet\" Value=\"Variable:Sheen\"/>"
                          "<VertexShaderConstant Type=\"Matrix\" Params=\"Turn\" Value=\"Variable:Spin\"/></Pass>"}));
    // Depth is preset before registering, so Gloss's z starts at 2; Shine, unset, is made with 0.
    TuningControl tuning;
    *tuning.GetValuePointer("Scene.Materials.Stone.Depth") = 2.0f;
    auto stone = Diffuse("Stone");
    VariableOf(*stone, "Spin").SetMatrix(D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1));
    stone->RegisterTuningVariables(tuning, "Scene.Materials.Stone.");
    EXPECT_TRUE(tuning.HasParameter("Scene.Materials.Stone.Shine")) << "made with 0";
    EXPECT_EQ(D3DXVECTOR4(0, 0, 2, 0), VariableOf(*stone, "Gloss").GetVector());

    tuning.NotifyChanged(0.5f, "Scene.Materials.Stone.Shine");
    // Wet is the only leaf of Sheen, so its edit fills all four components.
    tuning.NotifyChanged(0.25f, "Scene.Materials.Stone.Wet");
    // Turn targets a matrix variable, so the edit leaves Spin's scaling matrix unchanged.
    tuning.NotifyChanged(3.0f, "Scene.Materials.Stone.Turn");
    EXPECT_EQ(D3DXVECTOR4(0.5f, 0, 2, 0), VariableOf(*stone, "Gloss").GetVector());
    EXPECT_EQ(D3DXVECTOR4(0.25f, 0.25f, 0.25f, 0.25f), VariableOf(*stone, "Sheen").GetVector()) << "one leaf, four components";
    EXPECT_EQ(TVMatrix, VariableOf(*stone, "Spin").GetType()) << "a matrix is no vector to tune";
    EXPECT_EQ(2.0f, VariableOf(*stone, "Spin").GetMatrix()._11);

    // The edit reaches whatever effect copy the material has at that moment, and nothing after it.
    stone->UpdateEffect();
    tuning.NotifyChanged(0.75f, "Scene.Materials.Stone.Shine");
    EXPECT_EQ(0.75f, VariableOf(*stone, "Gloss").GetVector().x);
    stone.reset();
    // After the reset, an edit must reach no material at all.
    tuning.NotifyChanged(1.0f, "Scene.Materials.Stone.Shine");
}
