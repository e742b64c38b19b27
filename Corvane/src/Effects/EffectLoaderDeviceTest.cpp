// Effect descriptions on a real Direct3D 9 device: assembled and HLSL (vs_2_0, ps_2_0) shaders are
// created and draw what their constants and match variables say, the water stand-in loads every
// technique, and a shader that does not compile is logged while the rest of the library stays usable.
#include "EffectLoader.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Storage/MainStorage.h"
#include "LogCapture.h"
#include "TestDevice.h"
#include "TechniqueNames.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The water effect the product looks up (the test data names it so).
constexpr char kWaterEffectName[] = "PondwickDiffuseRefractionBumpSpecular";
const char kPosition[] =
    "<Declaration><Stream><Register Number=\"0\" Type=\"FLOAT3\" Semantics=\"POSITION\"/></Stream></Declaration>";

// Full-screen quads drawn without culling or depth test, in two techniques: HLSL shaders reading
// their constants by name, and assembled ones whose pixel shader variant a match variable chooses.
// (Wine's HLSL compiler places matrix constants where it likes, whatever their register: the HLSL
// vertex shader here passes the position through.)
const std::string kEffect = std::string("<Effect><Name>Flat</Name>") +
                            "<Technique><Name>Hlsl</Name><Pass>"
                            "<RenderState State=\"CullMode\" Value=\"None\"/><RenderState State=\"ZEnable\" Value=\"False\"/>"
                            "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:Tint\"/>"
                            "<VertexShader>" + kPosition +
                            "<Code Type=\"hlsl\"><![CDATA[\n"
                            "float4 main(float4 position : POSITION) : POSITION\n"
                            "{\n"
                            "    return position;\n"
                            "}\n"
                            "]]></Code></VertexShader>"
                            "<PixelShader><Code Type=\"hlsl\"><![CDATA[\n"
                            "float4 main() : COLOR\n"
                            "{\n"
                            "    return Tint;\n"
                            "}\n"
                            "]]></Code></PixelShader>"
                            "</Pass></Technique>"
                            "<Technique><Name>Assembly</Name><Pass>"
                            "<RenderState State=\"CullMode\" Value=\"None\"/><RenderState State=\"ZEnable\" Value=\"False\"/>"
                            "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldViewProjectionMatrix\"/>"
                            "<VertexShader>" + kPosition +
                            "<Code><![CDATA[\nvs_2_0\ndcl_position v0\nm4x4 oPos, v0, c0\n]]></Code></VertexShader>"
                            "<PixelShader>"
                            "<Match Value=\"Variable:Colour\" Equal=\"0\" Default=\"0\"/>"
                            "<Code><![CDATA[\nps_2_0\ndef c1, 1, 0, 0, 1\nmov oC0, c1\n]]></Code>"
                            "<Match Value=\"Variable:Colour\" Equal=\"1\"/>"
                            "<Code><![CDATA[\nps_2_0\ndef c1, 0, 0, 1, 1\nmov oC0, c1\n]]></Code>"
                            "</PixelShader>"
                            "</Pass></Technique></Effect>";

class EffectsOnDevice : public CTestDeviceFixture
{
protected:
    // The centre pixel (without alpha) of a frame drawn with the technique's first pass.
    uint32_t DrawnColour(Technique& technique)
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        if (technique.IsVariableUsed("WorldViewProjectionMatrix"))
            technique.GetVariable("WorldViewProjectionMatrix")->SetMatrix(identity);
        const CTestImage image = TestDevice().DrawFrame(0xFF000000, [&] {
            const float corners[4][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};
            technique.GetPass(0).Apply();
            Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(corners[0]));
        });
        return image.IsEmpty() ? 0xDEADBEEF : image.Pixel(CTestDevice::kWidth / 2, CTestDevice::kHeight / 2) & 0xFFFFFF;
    }
};
}  // namespace

TEST_F(EffectsOnDevice, AssembledAndHlslShadersDrawWithTheirVariables)
{
    Effect effect;
    EffectLoader loader;
    ASSERT_TRUE(loader.Load(kEffect.data(), static_cast<int>(kEffect.size()), effect));
    ASSERT_TRUE(loader.GetMessages().empty()) << loader.GetMessages()[0];
    ASSERT_EQ(2, effect.GetTechniqueCount());

    Technique& hlsl = *effect.GetTechnique(0);
    hlsl.GetVariable("Tint")->SetVector(D3DXVECTOR4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(0x00FF00u, DrawnColour(hlsl));

    Technique& assembly = *effect.GetTechnique(1);
    EXPECT_EQ(0xFF0000u, DrawnColour(assembly)) << "the Default of the match";
    assembly.GetVariable("Colour")->SetDWORD(1);
    EXPECT_EQ(0x0000FFu, DrawnColour(assembly));
}

TEST_F(EffectsOnDevice, TheWaterStandInLoadsEveryTechnique)
{
    const Effect* const water = EffectManager::GetInstance(Storage::GetMainStorage())->GetRefractionEffect(kWaterEffectName);
    ASSERT_NE(nullptr, water);
    EXPECT_EQ((std::vector<std::string>{"Bump14", "NoBump", "NoCubeTex", "Wrecking"}), TechniqueNames(*water));
}

TEST_F(EffectsOnDevice, AShaderThatDoesNotCompileIsLoggedAndTheTechniqueStays)
{
    const std::string text = "<Effect><Name>Faulty</Name><Technique><Name>Kept</Name><Pass>"
                             "<PixelShader><Code Type=\"hlsl\"><![CDATA[\n"
                             "float4 main() : COLOR\n"
                             "{\n"
                             "    return undefinedColour;\n"
                             "}\n"
                             "]]></Code></PixelShader></Pass></Technique></Effect>";
    Effect effect;
    EffectLoader loader;
    ASSERT_TRUE(loader.Load(text.data(), static_cast<int>(text.size()), effect));
    ASSERT_EQ(1u, loader.GetMessages().size());
    // Wine's compiler names the place in a form of its own ("<anonymous>:line:column:"), which the
    // report does not show; the Direct3D compiler's "(line,column):" brings the failing line.
    const std::string& message = loader.GetMessages()[0];
    EXPECT_EQ(0u, message.find("Error in pixel shader: \n")) << message;
    if (message.find("):") != std::string::npos)
    {
        EXPECT_NE(std::string::npos, message.find("    return undefinedColour;\n")) << message;
    }
    ASSERT_EQ(1, effect.GetTechniqueCount());
    EXPECT_EQ(1, effect.GetTechnique(0)->GetPassCount());

    // Other effects still draw.
    Effect drawn;
    ASSERT_TRUE(EffectLoader().Load(kEffect.data(), static_cast<int>(kEffect.size()), drawn));
    EXPECT_EQ(0xFF0000u, DrawnColour(*drawn.GetTechnique(1)));
}
