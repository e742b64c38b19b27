// The effect loader on the recording device: what each element of a description adds to its pass
// (seen in what the pass sends when applied), the messages of refused elements, the walk over
// techniques and passes, shader constants with their registers and HLSL prologues, vertex
// declarations, shader variants and links, and techniques dropped when the device refuses a shader.
#include "EffectLoader.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Singleton.h"
#include "HostileText.h"
#include "LogCapture.h"
#include "RecordingDeviceFixture.h"
#include "SecondsTaken.h"
#include "TechniqueNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// vs_2_0 assembly that multiplies the position by the matrix in c0 to c3. It is the default body
// of VertexShader().
const char kVertexCode[] =
    "<Code><![CDATA[\n"
    "vs_2_0\n"
    "dcl_position v0\n"
    "m4x4 oPos, v0, c0\n"
    "]]></Code>";

// ps_2_0 assembly that writes constant c0 as the output colour.
const char kPixelCode[] =
    "<Code><![CDATA[\n"
    "ps_2_0\n"
    "mov oC0, c0\n"
    "]]></Code>";

// A single-stream declaration with a FLOAT3 POSITION at offset 0. A vertex shader read before any
// declaration is refused (see the Early test), so the default vertex shader carries it.
const char kPositionDeclaration[] =
    "<Declaration><Stream><Register Number=\"0\" Type=\"FLOAT3\" Semantics=\"POSITION\"/></Stream></Declaration>";

std::string TechniqueText(const std::string& name, const std::string& body)
{
    return "<Technique><Name>" + name + "</Name>" + body + "</Technique>";
}

std::string EffectText(const std::string& body)
{
    return "<Effect><Name>Test</Name>" + body + "</Effect>";
}

std::string OnePass(const std::string& passBody)
{
    // Wraps a pass body into an effect named "Test" with a single technique "T". The hostile-input
    // test relies on both names staying after a refused load.
    return EffectText(TechniqueText("T", "<Pass>" + passBody + "</Pass>"));
}

// Passing "" as children gives an empty shader element; the Link tests use this, because a link
// brings its code from the named shader.
std::string VertexShader(const std::string& attributes = "", const std::string& children = std::string(kPositionDeclaration) + kVertexCode)
{
    return "<VertexShader " + attributes + ">" + children + "</VertexShader>";
}

std::string PixelShader(const std::string& attributes = "", const std::string& children = kPixelCode)
{
    return "<PixelShader " + attributes + ">" + children + "</PixelShader>";
}

class EffectLoading : public CRecordingDeviceFixture
{
protected:
    // A fresh device manager (its caches as on a new device) over the recording device.
    void RestartManager()
    {
        // TearDown then SetUp rebuilds the fixture's device manager with fresh caches. ClearCalls
        // drops the calls SetUp made, so counts start from zero.
        TearDown();
        SetUp();
        m_Device.ClearCalls();
    }

    // Loads the text into a fresh effect with a fresh loader; answers the loader's result.
    bool Load(const std::string& text)
    {
        // Fresh objects, so messages, techniques and register counters from an earlier load never
        // leak into the next.
        m_Effect = Effect();
        m_Loader = EffectLoader();
        return m_Loader.Load(text.data(), static_cast<int>(text.size()), m_Effect);
    }

    const std::vector<std::string>& Messages() const { return m_Loader.GetMessages(); }

    // Applies the first pass of the first technique; false when there is none.
    bool ApplyFirstPass()
    {
        // Guarded because a refused or empty description can leave no technique or no pass, and
        // GetTechnique(0) would then have nothing to answer.
        if (m_Effect.GetTechniqueCount() == 0 || m_Effect.GetTechnique(0)->GetPassCount() == 0)
            return false;
        // Cleared so that the counts afterwards hold only what Apply sent.
        m_Device.ClearCalls();
        m_Effect.GetTechnique(0)->GetPass(0).Apply();
        return true;
    }

    // (register, count) of every vertex or pixel shader constant upload, in order.
    std::vector<std::pair<uint64_t, uint64_t>> Uploads(const char* method) const
    {
        std::vector<std::pair<uint64_t, uint64_t>> uploads;
        // SetVertexShaderConstantF and SetPixelShaderConstantF take (start register, data, vector
        // count), so Args[0] and Args[2] give the register and count.
        for (const SDeviceCall& call : m_Device.GetCallsOf(method))
            uploads.emplace_back(call.Args[0], call.Args[2]);
        return uploads;
    }

    Effect m_Effect;
    EffectLoader m_Loader;
};

// The names of a refusal message's expectation: the text after "expected: " up to the final ".".
std::vector<std::string> ExpectedNames(const std::string& message)
{
    // The expectation list starts right after "expected: "; the trailing period is cut off in the
    // next line.
    const size_t start = message.find("expected: ") + std::strlen("expected: ");
    // For example, "Error: Find: X; expected: A, B." gives the list "A, B", which the loop splits
    // into {"A", "B"}.
    const std::string list = message.substr(start, message.size() - start - 1);
    std::vector<std::string> names;
    for (size_t at = 0;;)
    {
        const size_t comma = list.find(", ", at);
        names.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            return names;
        // Skips the two characters of ", " to reach the next name.
        at = comma + 2;
    }
}

// Selects which device-manager query checks a case's value; None means the element must add
// nothing.
enum class EState
{
    None,
    Render,
    TextureStage,
    Sampler,
};

// One state-element case: the pass text, the expected message, and, when the element is taken, the
// state and value that the manager must hold for stage 0.
struct SStateCase
{
    const char* pPass;
    // Empty when the element is taken.
    const char* pMessage;
    EState eKind;
    DWORD uState;
    DWORD uValue;
};
}  // namespace

TEST_F(EffectLoading, StateElementsAddTheirLiteralsOrRecordWhyNot)
{
    // Float values are stored as their IEEE bit patterns: 0.5 is 0x3F000000, -1 is 0xBF800000 and
    // 2 is 0x40000000. "count2|Projected" gives 258, that is COUNT2 (2) | PROJECTED (256). "010"
    // is read as octal 8, and names ignore case. Spaces around "|" are refused because the flag
    // text must match a table entry whole.
    const SStateCase cases[] = {
        {"<Stage><TextureStageState State=\"ColorOp\" Value=\"Modulate\"/></Stage>", "", EState::TextureStage, D3DTSS_COLOROP, D3DTOP_MODULATE},
        {"<stage><texturestagestate State=\"colorop\" Value=\"modulate\"/></stage>", "", EState::TextureStage, D3DTSS_COLOROP, D3DTOP_MODULATE},
        {"<Stage><TextureStageState State=\"ColorArg1\" Value=\"TFactor\"/></Stage>", "", EState::TextureStage, D3DTSS_COLORARG1, D3DTA_TFACTOR},
        {"<Stage><TextureStageState State=\"BumpEnvMat00\" Value=\"0.5\"/></Stage>", "", EState::TextureStage, D3DTSS_BUMPENVMAT00, 0x3F000000u},
        {"<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"CameraSpaceReflectionVector\"/></Stage>", "", EState::TextureStage,
         D3DTSS_TEXCOORDINDEX, 0x30000u},
        {"<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"2\"/></Stage>", "", EState::TextureStage, D3DTSS_TEXCOORDINDEX, 2},
        {"<Stage><TextureStageState State=\"TexCoordIndex\" Value=\"X\"/></Stage>",
         "Error: Find: X; expected: Dec or Hex number or CAMERASPACENORMAL, CAMERASPACEPOSITION, CAMERASPACEREFLECTIONVECTOR.",
         EState::None, 0, 0},
        {"<Stage><TextureStageState State=\"TextureTransformFlags\" Value=\"count2|Projected\"/></Stage>", "", EState::TextureStage,
         D3DTSS_TEXTURETRANSFORMFLAGS, 258},
        {"<Stage><TextureStageState State=\"TextureTransformFlags\" Value=\"COUNT2 | PROJECTED\"/></Stage>",
         "Error: Find: COUNT2 | PROJECTED; expected: COUNT1, COUNT1|PROJECTED, COUNT2, COUNT2|PROJECTED, COUNT3, COUNT3|PROJECTED, "
         "COUNT4, COUNT4|PROJECTED, DISABLE, PROJECTED.",
         EState::None, 0, 0},
        {"<Stage><TextureStageState State=\"Constant\" Value=\"0\"/></Stage>",
         "Error: Find: Constant; expected: ALPHAARG0, ALPHAARG1, ALPHAARG2, ALPHAOP, BUMPENVLOFFSET, BUMPENVLSCALE, BUMPENVMAT00, "
         "BUMPENVMAT01, BUMPENVMAT10, BUMPENVMAT11, COLORARG0, COLORARG1, COLORARG2, COLOROP, RESULTARG, TEXCOORDINDEX, "
         "TEXTURETRANSFORMFLAGS.",
         EState::None, 0, 0},
        {"<Stage><SamplerState State=\"MinFilter\" Value=\"Linear\"/></Stage>", "", EState::Sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
        {"<Stage><SamplerState State=\"AddressU\" Value=\"MirrorOnce\"/></Stage>", "", EState::Sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRRORONCE},
        {"<Stage><SamplerState State=\"MipMapLodBias\" Value=\"-1\"/></Stage>", "", EState::Sampler, D3DSAMP_MIPMAPLODBIAS, 0xBF800000u},
        {"<Stage><SamplerState State=\"MaxAnisotropy\" Value=\"0x4\"/></Stage>", "", EState::Sampler, D3DSAMP_MAXANISOTROPY, 4},
        {"<Stage><SamplerState State=\"MagFilter\" Value=\"GaussianQuad\"/></Stage>",
         "Error: Find: GaussianQuad; expected: ANISOTROPIC, LINEAR, NONE, POINT.", EState::None, 0, 0},
        {"<Stage><SamplerState State=\"MaxAnisotropy\" Value=\"many\"/></Stage>", "Error: Find: many; expected: dec or hex number.",
         EState::None, 0, 0},
        {"<RenderState State=\"AlphaTestEnable\" Value=\"true\"/>", "", EState::Render, D3DRS_ALPHATESTENABLE, 1},
        {"<RenderState State=\"AlphaTestEnable\" Value=\"yes\"/>", "Error: Find: yes; expected: TRUE or FALSE.", EState::None, 0, 0},
        {"<RenderState State=\"FogDensity\" Value=\"0.5\"/>", "", EState::Render, D3DRS_FOGDENSITY, 0x3F000000u},
        {"<RenderState State=\"FogStart\" Value=\"near\"/>", "Error: Find: near; expected: float number.", EState::None, 0, 0},
        {"<RenderState State=\"AlphaRef\" Value=\"0x80\"/>", "", EState::Render, D3DRS_ALPHAREF, 128},
        {"<RenderState State=\"AlphaRef\" Value=\"010\"/>", "", EState::Render, D3DRS_ALPHAREF, 8},
        {"<RenderState State=\"TextureFactor\" Value=\"0xFF808080\"/>", "", EState::Render, D3DRS_TEXTUREFACTOR, 0xFF808080u},
        {"<RenderState State=\"VertexBlend\" Value=\"0Weights\"/>", "", EState::Render, D3DRS_VERTEXBLEND, 256},
        {"<RenderState State=\"ZEnable\" Value=\"UseW\"/>", "", EState::Render, D3DRS_ZENABLE, D3DZB_USEW},
        {"<RenderState State=\"CullMode\" Value=\"CW\"/>", "", EState::Render, D3DRS_CULLMODE, D3DCULL_CW},
        {"<RenderState State=\"PointSizeMin\" Value=\"2\"/>", "", EState::Render, D3DRS_POINTSIZE_MIN, 0x40000000u},
        {"<RenderState State=\"SrcBlend\" Value=\"BlendFactor\"/>",
         "Error: Find: BlendFactor; expected: BOTHINVSRCALPHA, BOTHSRCALPHA, DESTALPHA, DESTCOLOR, INVDESTALPHA, INVDESTCOLOR, "
         "INVSRCALPHA, INVSRCCOLOR, ONE, SRCALPHA, SRCALPHASAT, SRCCOLOR, ZERO.",
         EState::None, 0, 0},
        // Attribute names are matched as written: a lower-case "state" is no State.
        {"<RenderState state=\"ZEnable\" Value=\"TRUE\"/>", nullptr, EState::None, 0, 0},
        {"<Stage><Texture Value=\"0\"/></Stage>", "Warning: Texture value is not a variable(\"0\").", EState::None, 0, 0},
        {"<Transform State=\"World\" Value=\"Variable:WorldMatrix\"/>",
         "Error: Find World; Expected: PROJECTION, TEXTURE0, TEXTURE1, TEXTURE2, TEXTURE3, TEXTURE4, TEXTURE5, TEXTURE6, TEXTURE7, VIEW\n",
         EState::None, 0, 0},
        {"<Transform State=\"View\" Value=\"Identity\"/>", "Transformation value must be variable\n", EState::None, 0, 0},
    };
    for (const SStateCase& c : cases)
    {
        // Each case starts from a fresh manager cache. The EState::None branch counts exactly the
        // two stage-0 calls that a fresh cache causes.
        RestartManager();
        ASSERT_TRUE(Load(OnePass(c.pPass))) << c.pPass;
        if (!c.pMessage)
        {
            ASSERT_EQ(1u, Messages().size()) << c.pPass;
            // A missing State attribute reads as empty text, which no render state matches, so the
            // whole render-state table is listed.
            EXPECT_EQ(0u, Messages()[0].find("Error: Find: ; expected: ALPHABLENDENABLE, ")) << Messages()[0];
        }
        else if (*c.pMessage)
        {
            EXPECT_EQ(std::vector<std::string>{c.pMessage}, Messages()) << c.pPass;
        }
        else
        {
            // An element that is taken must add no message of any kind, not even a warning.
            EXPECT_TRUE(Messages().empty()) << c.pPass << ": " << Messages()[0];
        }
        // The pass is applied even when nothing was added, so the None branch can check that the
        // device got no state calls.
        ASSERT_TRUE(ApplyFirstPass()) << c.pPass;
        const CDeviceManager& manager = Manager();
        switch (c.eKind)
        {
        case EState::Render:
            // The cached value is read back from the manager, which holds what the pass sent to
            // the device.
            EXPECT_EQ(c.uValue, manager.GetRenderState(static_cast<D3DRENDERSTATETYPE>(c.uState))) << c.pPass;
            break;
        case EState::TextureStage:
            EXPECT_EQ(c.uValue, manager.GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(c.uState))) << c.pPass;
            break;
        case EState::Sampler:
            EXPECT_EQ(c.uValue, manager.GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(c.uState))) << c.pPass;
            break;
        case EState::None:
            // Nothing but the switch-off of stage 0 (its two operations on a fresh cache).
            EXPECT_EQ(0u, m_Device.CountCalls("SetRenderState") + m_Device.CountCalls("SetSamplerState")) << c.pPass;
            EXPECT_EQ(2u, m_Device.CountCalls("SetTextureStageState")) << c.pPass;
            EXPECT_EQ(0u, m_Device.CountCalls("SetTransform")) << c.pPass;
            break;
        }
    }
}

TEST_F(EffectLoading, RefusedStateNamesListTheWholeTableInOrder)
{
    // Names carry no D3DRS_ prefix, so the prefixed form is refused and the message lists every
    // accepted name.
    ASSERT_TRUE(Load(OnePass("<RenderState State=\"D3DRS_ZENABLE\" Value=\"TRUE\"/>")));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(0u, Messages()[0].find("Error: Find: D3DRS_ZENABLE; expected: ALPHABLENDENABLE, "));
    const std::vector<std::string> names = ExpectedNames(Messages()[0]);
    // Sixty-nine render states, listed in sorted order; the last one is ZWRITEENABLE.
    EXPECT_EQ(69u, names.size());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ("ZWRITEENABLE", names.back());

    // SRGBTexture is not in the sampler table, which lists ten names.
    ASSERT_TRUE(Load(OnePass("<Stage><SamplerState State=\"SRGBTexture\" Value=\"1\"/></Stage>")));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ((std::vector<std::string>{"ADDRESSU", "ADDRESSV", "ADDRESSW", "BORDERCOLOR", "MAGFILTER", "MAXANISOTROPY",
                                        "MAXMIPLEVEL", "MINFILTER", "MIPFILTER", "MIPMAPLODBIAS"}),
              ExpectedNames(Messages()[0]));
}

TEST_F(EffectLoading, StagesAreNumberedInOrderAndEndAtDisabled)
{
    // Stage numbers follow element order: the second Stage is stage 1 even though its only child
    // is a refused Texture, so the third Stage is stage 2.
    ASSERT_TRUE(Load(OnePass("<Stage><TextureStageState State=\"ColorOp\" Value=\"Add\"/><Disabled/>"
                             "<TextureStageState State=\"AlphaOp\" Value=\"Add\"/></Stage>"
                             "<Stage><Texture Value=\"0\"/></Stage>"
                             "<Stage><SamplerState State=\"MinFilter\" Value=\"Point\"/>"
                             "<TextureStageState State=\"ColorOp\" Value=\"SelectArg1\"/></Stage>")));
    ASSERT_TRUE(ApplyFirstPass());
    EXPECT_EQ(std::vector<std::string>{"Warning: Texture value is not a variable(\"0\")."}, Messages());
    const CDeviceManager& manager = Manager();
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_ADD), manager.GetTextureStageState(0, D3DTSS_COLOROP));
    // SELECTARG1 is what the manager holds for stage 0's alpha operation when the Add after
    // Disabled was never read.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG1), manager.GetTextureStageState(0, D3DTSS_ALPHAOP)) << "after Disabled";
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG1), manager.GetTextureStageState(2, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_POINT), manager.GetSamplerState(2, D3DSAMP_MINFILTER));
}

TEST_F(EffectLoading, StagesBeyondTheEighthAreRefused)
{
    std::string stages;
    // Eight empty stages take numbers 0 to 7, so the next Stage is number 8.
    for (int i = 0; i < 8; ++i)
        stages += "<Stage/>";
    stages += "<Stage><TextureStageState State=\"ColorOp\" Value=\"Add\"/><SamplerState State=\"MinFilter\" Value=\"Linear\"/>"
              "<Texture Value=\"Variable:Ninth\"/></Stage>";
    const CLogCapture log;
    ASSERT_TRUE(Load(OnePass(stages + "<PixelShader><Code Type=\"hlsl\"><![CDATA[float4 main() : COLOR { return 1; }]]></Code>"
                                      "</PixelShader>")));
    // The three out-of-range refusals go to the log rather than to the loader's messages: texture
    // stage state, sampler state and texture, in that order.
    EXPECT_EQ("Error: texture stage 8 is out of range (0 to 7); the entry is skipped.\n"
              "Error: sampler 8 is out of range (0 to 7); the entry is skipped.\n"
              "Error: texture stage 8 is out of range (0 to 7); the entry is skipped.\n",
              log.UnstampedText());
    // The prologue is empty sampler and constant sections around the code, because the refused
    // texture recorded no sampler.
    EXPECT_EQ("\n\nCODE", m_Loader.BuildPixelShaderPrologue("CODE")) << "no sampler for a refused texture";
    ASSERT_TRUE(ApplyFirstPass());
    EXPECT_EQ(0u, m_Device.CountCalls("SetSamplerState"));
}

TEST_F(EffectLoading, LinkedEntriesReadTheirVariablesWhenApplied)
{
    // The "variable:" prefix is accepted in lower case as well.
    ASSERT_TRUE(Load(OnePass("<RenderState State=\"AlphaRef\" Value=\"Variable:Reference\"/>"
                             "<Stage><Texture Value=\"variable:Diffuse\"/></Stage>"
                             "<Transform State=\"Texture0\" Value=\"Variable:DiffuseTransformMatrix\"/>")));
    EXPECT_TRUE(Messages().empty());
    Technique& technique = *m_Effect.GetTechnique(0);
    for (const char* name : {"Reference", "Diffuse", "DiffuseTransformMatrix"})
    {
        ASSERT_NE(nullptr, technique.FindVariable(name)) << name;
        // Each linked variable is registered with the indices of the passes that use it, here pass
        // 0 only.
        EXPECT_EQ(Technique::PassIndexSet{0}, *technique.FindVariable(name)) << name;
    }
    // The value is set after loading and still reaches the device, because a linked entry reads
    // its variable when applied.
    technique.GetVariable("Reference")->SetDWORD(77);
    ASSERT_TRUE(ApplyFirstPass());
    EXPECT_EQ(77u, m_Device.GetStoredRenderState(D3DRS_ALPHAREF));
    EXPECT_EQ(1u, m_Device.CountCalls("SetTransform"));
    // Only Texture0 is sent; the other transforms are untouched.
    EXPECT_EQ(static_cast<uint64_t>(D3DTS_TEXTURE0), m_Device.GetCallsOf("SetTransform")[0].Args[0]);
}

TEST_F(EffectLoading, TheWalkOverEffectsTechniquesAndPasses)
{
    // Names ignore case; a disabled technique is left out but its named shaders stay linkable.
    ASSERT_TRUE(Load("<effect><Name>Walk</Name>"
                     "<Technique><Name>Off</Name><Pass>" + VertexShader("Name=\"SharedVS\"") + "</Pass>"
                     "<Pass>" + PixelShader("Name=\"SharedPS\"") + "</Pass><disabled/></Technique>"
                     "<Technique><Pass><RenderState State=\"AlphaRef\" Value=\"Variable:First\"/><Disabled/>"
                     "<RenderState State=\"AlphaRef\" Value=\"Variable:Never\"/></Pass>"
                     "<Pass><RenderState State=\"AlphaRef\" Value=\"Variable:Second\"/>" +
                     VertexShader("Link=\"SharedVS\"", "") + PixelShader("Link=\"SharedPS\"", "") + "</Pass></Technique>"
                     "</effect>"));
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    // Only the second technique remains, and it has no Name element.
    ASSERT_EQ(std::vector<std::string>{""}, TechniqueNames(m_Effect)) << "a technique without a Name has an empty one";
    const Technique& technique = *m_Effect.GetTechnique(0);
    EXPECT_EQ(1, technique.GetPassCount());
    // The disabled pass keeps what it registered, and the next pass takes its number.
    EXPECT_EQ(Technique::PassIndexSet{0}, *technique.FindVariable("First"));
    EXPECT_EQ(Technique::PassIndexSet{0}, *technique.FindVariable("Second"));
    // Never is never registered, because Disabled ended the walk over the first pass before it.
    EXPECT_EQ(nullptr, technique.FindVariable("Never"));
    ASSERT_TRUE(ApplyFirstPass());
    // Exactly one vertex shader is set, and it comes from the linked SharedVS.
    EXPECT_EQ(1u, m_Device.CountCalls("SetVertexShader")) << "the linked vertex shader";
    EXPECT_EQ("Walk", technique.GetEffectName());
}

TEST_F(EffectLoading, DocumentsAndConditions)
{
    // Two top-level Effect elements add up; the last name wins.
    ASSERT_TRUE(Load("<Effect><Name>First</Name>" + TechniqueText("A", "<Pass/>") + "</Effect>"
                     "<Effect><Name>Second</Name>" + TechniqueText("B", "<Pass/>") + "</Effect>"));
    EXPECT_EQ("Second", m_Effect.GetName());
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), TechniqueNames(m_Effect));

    ASSERT_TRUE(Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- maps -->\n<Effect><Condition>"
                     "<Texture>Diffuse</Texture><Texture Type=\"Cube\">Bump</Texture><Texture/></Condition></Effect>"));
    // A Texture with no text adds no condition; a Texture without a Type attribute gets an empty
    // type.
    EXPECT_EQ((std::vector<Effect::Condition>{{"Diffuse", ""}, {"Bump", "Cube"}}), m_Effect.GetConditions());
    EXPECT_EQ(0, m_Effect.GetTechniqueCount());
    EXPECT_TRUE(Messages().empty());

    // A Name or a Condition block read on its own.
    Effect block;
    EXPECT_TRUE(EffectLoader().LoadNameBlock("<Name>Alone</Name>", block));
    EXPECT_TRUE(EffectLoader().LoadConditionBlock("<Condition><Texture>Light</Texture></Condition>", block));
    EXPECT_EQ("Alone", block.GetName());
    EXPECT_EQ((std::vector<Effect::Condition>{{"Light", ""}}), block.GetConditions());

    // Nothing to read: false, no messages, the effect untouched.
    for (const char* nothing : {"", "   ", "<!-- only a comment -->", "<Root><Effect/></Root>"})
    {
        EXPECT_FALSE(Load(nothing)) << nothing;
        EXPECT_TRUE(Messages().empty()) << nothing << ": " << Messages()[0];
        EXPECT_EQ(0, m_Effect.GetTechniqueCount()) << nothing;
    }
}

TEST_F(EffectLoading, BrokenXmlIsRecordedInTheParsersWords)
{
    // What the parser read before the fault is still used.
    ASSERT_TRUE(Load("<Effect><Name>Broken</Name>" + TechniqueText("Kept", "<Pass/>") + "<Technique><Name>Cut</Name><Pass>"));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(0u, Messages()[0].find("XML error: ")) << Messages()[0];
    EXPECT_EQ("Broken", m_Effect.GetName());
    EXPECT_EQ("Kept", m_Effect.GetTechnique(0)->GetName());

    ASSERT_TRUE(Load("<Effect>\n<Name>Mismatched</Name>\n<Technique></Pass></Technique>\n</Effect>"));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(0u, Messages()[0].find("XML error: ")) << Messages()[0];
    EXPECT_NE(std::string::npos, Messages()[0].find("(line 3, column ")) << Messages()[0];
}

TEST_F(EffectLoading, ShaderConstantsTakeRegistersAndDeclareThemselvesToHlsl)
{
    struct SConstantCase
    {
        const char* pConstants;
        const char* pPrologue;
        std::vector<std::string> Messages;
    };
    // A Matrix takes four registers and a Float4 one, so case one places c0, c4, c8 and c9.
    const SConstantCase cases[] = {
        {"<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldViewProjectionMatrix\"/>"
         "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldMatrix\"/>"
         "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:EyePosition\"/>"
         "<VertexShaderConstant Type=\"float4\" Value=\"Variable:FogDensity\"/>",
         "float4x4 WorldViewProjectionMatrix : register(c0);\n"
         "float4x4 WorldMatrix : register(c4);\n"
         "float4 EyePosition : register(c8);\n"
         "float4 FogDensity : register(c9);\n"
         "CODE",
         {}},
        {"<VertexShaderConstant Type=\"Float4Array\" ArraySize=\"8\" Value=\"Variable:Lights\"/>"
         "<VertexShaderConstant Type=\"MatrixArray4x3\" ArraySize=\"20\" Value=\"Variable:Bones\"/>"
         "<VertexShaderConstant Type=\"Float4\" ArraySize=\"3\" Value=\"Variable:Three\"/>"
         "<VertexShaderConstant Type=\"MatrixArray\" ArraySize=\"2\" Value=\"Variable:Palette\"/>"
         "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:After\"/>",
         "float4 Lights[8] : register(c0);\n"
         "float4x3 Bones[20] : register(c8);\n"
         "float4 Three : register(c68);\n"
         "float4x4 Palette[2] : register(c71);\n"
         "float4 After : register(c79);\n"
         "CODE",
         {}},
        // A given Register moves the counter; literals take registers but are no HLSL names; refused
        // constants keep the counter where it was.
        {"<VertexShaderConstant Type=\"Float4\" Register=\"10\" Value=\"Variable:Ten\"/>"
         "<VertexShaderConstant Type=\"Float4\" Value=\"(0.5, 0.5, 0.5, 0.25)\"/>"
         "<VertexShaderConstant Type=\"Float4\" Register=\"abc\" Value=\"Variable:Bad\"/>"
         "<VertexShaderConstant Type=\"Float5\" Value=\"Variable:Worse\"/>"
         "<VertexShaderConstant Type=\"Float4\" Value=\"0.5\"/>"
         "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:Last\"/>",
         "float4 Ten : register(c10);\n"
         "float4 Last : register(c13);\n"
         "CODE",
         {"Error in VertexShaderConstant->Register: Find abc; Expected Integer\n",
          "Error in VertexShaderConstant->Type: Find Float5; Expected \"Matrix\", \"Float4\", \"MatrixArray\", \"MatrixArray4x3\" or "
          "\"Float4Array\"\n",
          "Error in VertexShaderConstant->Value: Find 0.5; Expected variable or vector\n"}},
    };
    for (const SConstantCase& c : cases)
    {
        ASSERT_TRUE(Load(OnePass(c.pConstants))) << c.pConstants;
        EXPECT_EQ(c.Messages, Messages()) << c.pConstants;
        // Only the vertex prologue is checked here; no vertex constant produces pixel prologue
        // lines.
        EXPECT_EQ(c.pPrologue, m_Loader.BuildVertexShaderPrologue("CODE")) << c.pConstants;
    }
    ASSERT_TRUE(Load(OnePass(cases[1].pConstants)));
    Technique& technique = *m_Effect.GetTechnique(0);
    // The 20 float4x3 bones are stored as a vector array of 60 rows (20 × 3), unlike the
    // MatrixArray Palette.
    EXPECT_EQ(60u, technique.GetVariable("Bones")->GetArraySize());
    EXPECT_EQ(TVVectorArray, technique.GetVariable("Bones")->GetType());
    EXPECT_EQ(TVMatrixArray, technique.GetVariable("Palette")->GetType());
    EXPECT_EQ(8u, technique.GetVariable("Lights")->GetArraySize());
}

TEST_F(EffectLoading, PixelShaderProloguesDeclareTheStageTexturesAsSamplers)
{
    // The empty Stage between the two textures takes number 1, so the samplers land at s0 and s2.
    ASSERT_TRUE(Load(OnePass("<Stage><Texture Value=\"Variable:Diffuse\"/></Stage><Stage/>"
                             "<Stage><Texture Value=\"Variable:Bump\"/></Stage>"
                             "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:Tint\"/>"
                             "<PixelShaderConstant Type=\"Matrix\" Register=\"-2\" Value=\"Variable:Bad\"/>")));
    EXPECT_EQ(std::vector<std::string>{"Error in PixelShaderConstant->Register: Find -2; Expected Integer\n"}, Messages());
    // A blank line follows the sampler section and another follows the constant section. The
    // constant counter starts at c0 again for pixel constants.
    EXPECT_EQ("sampler Diffuse : register(s0);\n"
              "sampler Bump : register(s2);\n"
              "\n"
              "float4 Tint : register(c0);\n"
              "\n"
              "CODE",
              m_Loader.BuildPixelShaderPrologue("CODE"));
    // Without vertex constants the vertex prologue is just the code, with no blank lines, unlike
    // the pixel prologue.
    EXPECT_EQ("CODE", m_Loader.BuildVertexShaderPrologue("CODE"));
}

TEST_F(EffectLoading, ConstantsUploadAtTheirRegistersWhenTheShaderIsSet)
{
    ASSERT_TRUE(Load(OnePass("<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldViewProjectionMatrix\"/>"
                             "<VertexShaderConstant Type=\"Float4\" Register=\"15\" Value=\"(0.5,0.5,0.5,0.25)\"/>"
                             "<PixelShaderConstant Type=\"Float4Array\" ArraySize=\"4\" Value=\"Variable:Rows\"/>" +
                             VertexShader() + PixelShader())));
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    const D3DXVECTOR4 rows[3] = {};
    // Rows was declared with four entries but holds three, and the pixel upload count follows the
    // three it holds.
    m_Effect.GetTechnique(0)->GetVariable("Rows")->SetVectorArray(rows, 3);
    ASSERT_TRUE(ApplyFirstPass());
    // The matrix goes to c0 as four vectors, and the literal goes to its given register c15 as
    // one.
    EXPECT_EQ((std::vector<std::pair<uint64_t, uint64_t>>{{0, 4}, {15, 1}}), Uploads("SetVertexShaderConstantF"));
    EXPECT_EQ((std::vector<std::pair<uint64_t, uint64_t>>{{0, 3}}), Uploads("SetPixelShaderConstantF"));
}

TEST_F(EffectLoading, VertexDeclarationsFromStreamsAndRegisters)
{
    // The offset grows by each accepted type's size: FLOAT3 takes 12 bytes, so offsets run 0, 12,
    // 24, and FLOAT2 takes 8, so the next is 32. Refused registers add no element and move no
    // offset. The empty Stream still takes number 1, so the third Stream is stream 2.
    ASSERT_TRUE(Load(OnePass(VertexShader("",
                                          "<Declaration>"
                                          "<Stream>"
                                          "<Register Number=\"0\" Type=\"FLOAT3\" Semantics=\"POSITION\"/>"
                                          "<Register Number=\"1\" Type=\"Float3\" Semantics=\"Normal\"/>"
                                          "<Register Number=\"2\" Type=\"FLOAT2\" Semantics=\"TexCoord\"/>"
                                          "<Register Number=\"3\" Type=\"FLOAT2\" Semantics=\"TEXCOORD\"/>"
                                          "<Register Number=\"4\" Type=\"D3DCOLOR\" Semantics=\"COLOR\"/>"
                                          "<Register Number=\"4\" Type=\"FLOAT3\" Semantics=\"Depth\"/>"
                                          "<Register Number=\"x\" Type=\"FLOAT3\" Semantics=\"NORMAL\"/>"
                                          "<Register Number=\"4\" Type=\"FLOAT3\"/>"
                                          "</Stream>"
                                          "<Stream/>"
                                          "<Stream>"
                                          "<Register Number=\"5\" Type=\"color\" Semantics=\"Tangent\"/>"
                                          "<Register Number=\"6\" Type=\"FLOAT2\" Semantics=\"TEXCOORD\"/>"
                                          "</Stream>"
                                          "</Declaration>" +
                                              std::string(kVertexCode)))));
    EXPECT_EQ((std::vector<std::string>{
                  "Error in Declaration->Stream->Register->Type: Find D3DCOLOR; Expected one of: COLOR, FLOAT1, FLOAT2, FLOAT3, "
                  "FLOAT4, SHORT2, SHORT4, UBYTE4\n",
                  "Error in Declaration->Stream->Register->Semantic: Find Depth; Expected one of: BINORMAL, BLENDINDICES, "
                  "BLENDWEIGHT, COLOR, NORMAL, POSITION, TANGENT, TEXCOORD\n",
                  "Error in Declaration->Stream->Register->Number: Find x; Expected Integer\n",
                  "Error in Declaration->Stream->Register->Semantics: empty value\n",
              }),
              Messages());
    ASSERT_EQ(1u, m_Device.GetDeclarations().size());
    struct SElement
    {
        WORD uStream, uOffset;
        BYTE uType, uUsage, uUsageIndex;
    };
    const SElement expected[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},   {0, 32, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1},
        {2, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TANGENT, 0},   {2, 4, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 2},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0},
    };
    const std::vector<D3DVERTEXELEMENT9>& elements = m_Device.GetDeclarations()[0];
    ASSERT_EQ(std::size(expected), elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
    {
        EXPECT_EQ(expected[i].uStream, elements[i].Stream) << i;
        EXPECT_EQ(expected[i].uOffset, elements[i].Offset) << i;
        EXPECT_EQ(expected[i].uType, elements[i].Type) << i;
        EXPECT_EQ(D3DDECLMETHOD_DEFAULT, elements[i].Method) << i;
        EXPECT_EQ(expected[i].uUsage, elements[i].Usage) << i;
        EXPECT_EQ(expected[i].uUsageIndex, elements[i].UsageIndex) << i;
    }
    // "Tangent" among the semantics: the mesh must give the pass a tangent stream.
    EXPECT_TRUE(m_Effect.GetTechnique(0)->NeedsTangentStream());
}

TEST_F(EffectLoading, MatchesChooseVariantsAndLinksAddNamedOnesAgain)
{
    std::string variants;
    // Eight pixel-shader variants match Quality against 3 to 10; only the first gives Default="3",
    // which becomes the variable's starting value.
    for (int equal = 3; equal <= 10; ++equal)
        variants += PixelShader("", "<Match Value=\"Variable:Quality\" Equal=\"" + std::to_string(equal) + "\"" +
                                        (equal == 3 ? " Default=\"3\"" : "") + "/>" + kPixelCode);
    const std::string bumpDeclaration =
        "<Declaration><Stream><Register Number=\"0\" Type=\"FLOAT3\" Semantics=\"POSITION\"/>"
        "<Register Number=\"1\" Type=\"FLOAT3\" Semantics=\"Tangent\"/></Stream></Declaration>";
    ASSERT_TRUE(Load(EffectText(TechniqueText("T", "<Pass>" + variants + VertexShader("Name=\"BumpVS\"", bumpDeclaration + kVertexCode) +
                                                   "</Pass><Pass>" + VertexShader("Link=\"BumpVS\"", "") +
                                                   VertexShader("Link=\"Missing\"", "") + PixelShader("Link=\"Missing\"", "") +
                                                   PixelShader("", "<Match Value=\"Quality\" Equal=\"1\"/>") +
                                                   PixelShader("", "<Match Value=\"Variable:Quality\"/>") + "</Pass>"))));
    // Messages come in element order: the two missing links, a Match value without the Variable:
    // prefix, and a Match without Equal.
    EXPECT_EQ((std::vector<std::string>{"Can't find link to vertex shader Missing\n", "Can't find link to pixel shader Missing\n",
                                        "Expected variable in 'Value' attribute\n", "Expected integer in 'Equal' attribute\n"}),
              Messages());
    Technique& technique = *m_Effect.GetTechnique(0);
    const EffectVariablePtr quality = technique.GetVariable("Quality");
    EXPECT_EQ(TVDWORD, quality->GetType());
    EXPECT_EQ(3u, quality->GetDWORD());
    EXPECT_EQ(Technique::PassIndexSet{0}, *technique.FindVariable("Quality"));
    // The linked variant brings the streams of the named variant's declaration to the second pass.
    EXPECT_TRUE(technique.GetPass(1).NeedsTangentStream());
    // The link in the second pass reuses BumpVS, so only one vertex shader is created.
    EXPECT_EQ(1u, m_Device.CountCalls("CreateVertexShader")) << "a link creates nothing";
    // The eight variants each create a pixel shader; the refused and linked pixel shaders create
    // none.
    EXPECT_EQ(8u, m_Device.CountCalls("CreatePixelShader"));
}

TEST_F(EffectLoading, TechniquesTheDeviceRefusesAreDropped)
{
    struct SRefusalCase
    {
        const char* pMethod;
        const char* pMessage;
    };
    const SRefusalCase cases[] = {
        {"CreateVertexDeclaration", "Effect Water: Failed to create vertex declaration: D3DERR_INVALIDCALL\n"},
        {"CreateVertexShader", "Effect Water: Failed to create vertex shader: D3DERR_INVALIDCALL\n"},
        {"CreatePixelShader", "Effect Water: Failed to create pixel shader: D3DERR_INVALIDCALL\n"},
    };
    const std::string text = "<Effect><Name>Water</Name>" + TechniqueText("Bump14", "<Pass>" + VertexShader() + PixelShader() + "</Pass>") +
                             TechniqueText("NoBump", "<Pass>" + VertexShader() + PixelShader() + "</Pass>") + "</Effect>";
    for (const SRefusalCase& c : cases)
    {
        // ClearResults drops any queued result the previous case left unused.
        m_Device.ClearResults();
        // Only the first call of the method fails, so Bump14 is dropped and NoBump, built after
        // it, is kept.
        m_Device.QueueResult(c.pMethod, D3DERR_INVALIDCALL);
        ASSERT_TRUE(Load(text)) << c.pMethod;
        EXPECT_EQ(std::vector<std::string>{c.pMessage}, Messages()) << c.pMethod;
        EXPECT_EQ(std::vector<std::string>{"NoBump"}, TechniqueNames(m_Effect)) << c.pMethod;
    }
}

TEST_F(EffectLoading, AVertexShaderBeforeAnyDeclarationIsRefusedWithoutReachingTheDevice)
{
    // The first technique's vertex shader has no declaration and is refused with the device's
    // error text, although nothing was sent to the device. The third has no declaration of its own
    // either.
    ASSERT_TRUE(Load("<Effect><Name>Early</Name>" + TechniqueText("First", "<Pass>" + VertexShader("", kVertexCode) + "</Pass>") +
                     TechniqueText("Second", "<Pass>" + VertexShader() + "</Pass>") +
                     TechniqueText("Third", "<Pass>" + VertexShader("", kVertexCode) + "</Pass>") + "</Effect>"));
    EXPECT_EQ(std::vector<std::string>{"Effect Early: Failed to create vertex declaration: D3DERR_INVALIDCALL\n"}, Messages());
    // The third technique reuses the declaration the second one read.
    EXPECT_EQ((std::vector<std::string>{"Second", "Third"}), TechniqueNames(m_Effect));
    // Two declarations are recorded, one for each of the second and third techniques.
    ASSERT_EQ(2u, m_Device.GetDeclarations().size());
    for (const std::vector<D3DVERTEXELEMENT9>& elements : m_Device.GetDeclarations())
    {
        // Each holds the position element and the end marker.
        ASSERT_EQ(2u, elements.size());
        EXPECT_EQ(0xFF, elements.back().Stream) << "terminated";
    }
}

TEST_F(EffectLoading, ShadersThatDoNotBuildAreReportedAndTheTechniqueStays)
{
    // The assembly has an unknown instruction and the HLSL names an undeclared Missing, so both
    // fail to build. The technique is kept but creates no shader.
    ASSERT_TRUE(Load(OnePass("<VertexShader>" + std::string(kPositionDeclaration) +
                             "<Code><![CDATA[vs_2_0\nnot_an_instruction r0\n]]></Code></VertexShader>"
                             "<PixelShader><Code Type=\"HLSL\"><![CDATA[float4 main() : COLOR { return Missing; }]]></Code>"
                             "</PixelShader><PixelShader><Code/></PixelShader>")));
    ASSERT_EQ(2u, Messages().size());
    EXPECT_EQ(0u, Messages()[0].find("Error in vertex shader: "));
    EXPECT_EQ(0u, Messages()[1].find("Error in pixel shader: \n"));
    EXPECT_EQ(1, m_Effect.GetTechniqueCount());
    EXPECT_EQ(0u, m_Device.CountCalls("CreateVertexShader") + m_Device.CountCalls("CreatePixelShader"));
}

TEST_F(EffectLoading, HlslShadersCompileWithTheirEntriesAndProfiles)
{
    // The HLSL uses WorldViewProjectionMatrix and Tint without declaring them. They compile
    // because the prologues declare the constants before the code.
    ASSERT_TRUE(Load(OnePass("<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldViewProjectionMatrix\"/>"
                             "<PixelShaderConstant Type=\"Float4\" Value=\"Variable:Tint\"/>"
                             "<Stage><Texture Value=\"Variable:Diffuse\"/></Stage>"
                             "<VertexShader>" +
                             std::string(kPositionDeclaration) +
                             "<Code Type=\"hlsl\" Entry=\"Transform\"><![CDATA[\n"
                             "float4 Transform(float4 position : POSITION) : POSITION\n"
                             "{\n"
                             "    return mul(position, WorldViewProjectionMatrix);\n"
                             "}\n"
                             "]]></Code></VertexShader>"
                             "<PixelShader><Code Type=\"HLSL\" Profile=\"ps_2_0\"><![CDATA[\n"
                             "float4 main(float2 uv : TEXCOORD0) : COLOR\n"
                             "{\n"
                             "    return Tint * uv.x;\n"
                             "}\n"
                             "]]></Code></PixelShader>")));
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    EXPECT_EQ(1u, m_Device.CountCalls("CreateVertexShader"));
    EXPECT_EQ(1u, m_Device.CountCalls("CreatePixelShader"));
}

// Descriptions that would overflow the stack, take quadratic time or be read apart by the two XML
// readers are refused before parsing; constants whose registers leave the shader model's are
// refused alone. Each answers in bounded time, with its message, and leaves what the effect held.
TEST_F(EffectLoading, HostileDescriptionsAreRefusedAndLeaveTheEffectAsItWas)
{
    struct SCase
    {
        const char* pWhat;
        std::string Text;
        std::vector<std::string> Messages;
        // The technique the text adds: none when the whole text is refused.
        bool bAddsTechnique;
    };
    // Ten thousand open tags nested inside the Effect, far deeper than the 64 levels allowed.
    const std::string deep = "<Effect><Name>Deep</Name>" + RepeatText("<a>", 10000) + RepeatText("</a>", 10000) + "</Effect>";
    const SCase cases[] = {
        {"10,000 nested elements", deep, {"XML refused: elements are nested more than 64 deep"}, false},
        {"10,000 stray close tags before them", RepeatText("</a>", 10000) + deep,
         {"XML refused: elements are nested more than 64 deep"}, false},
        {"50,000 attributes on the Effect", "<Effect" + ManyAttributes(50000) + "><Name>Wide</Name></Effect>",
         {"XML refused: an element has more than 256 attributes"}, false},
        {"a DOCTYPE with an entity",
         "<!DOCTYPE Effect [<!ENTITY n \"Named\">]><Effect><Name>&n;</Name>" + TechniqueText("T", "<Pass/>") + "</Effect>",
         {"XML refused: it declares a DOCTYPE"}, false},
        {"a register of 2147483647, then the next free one",
         OnePass("<VertexShaderConstant Type=\"Float4\" Register=\"2147483647\" Value=\"Variable:Far\"/>"
                 "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:Next\"/>"),
         {"Error in VertexShaderConstant->Register: Find 2147483647; Expected Integer from 0 to 255\n"}, true},
        {"a register past the vertex and the pixel registers",
         OnePass("<VertexShaderConstant Type=\"Float4\" Register=\"256\" Value=\"Variable:A\"/>"
                 "<PixelShaderConstant Type=\"Float4\" Register=\"0xE0\" Value=\"Variable:B\"/>"
                 "<PixelShaderConstant Type=\"Float4\" Register=\"223\" Value=\"Variable:C\"/>"),
         {"Error in VertexShaderConstant->Register: Find 256; Expected Integer from 0 to 255\n",
          "Error in PixelShaderConstant->Register: Find 0xE0; Expected Integer from 0 to 223\n"}, true},
        {"an array size of 2147483647",
         OnePass("<VertexShaderConstant Type=\"MatrixArray4x3\" ArraySize=\"2147483647\" Value=\"Variable:Bones\"/>"
                 "<VertexShaderConstant Type=\"Float4Array\" ArraySize=\"99999999999999999999\" Value=\"Variable:Lights\"/>"),
         {"Error in VertexShaderConstant->ArraySize: Find 2147483647; Expected at most 85 from register 0 of 256\n",
          "Error in VertexShaderConstant->ArraySize: Find 99999999999999999999; Expected at most 256 from register 0 of "
          "256\n"},
         true},
        {"registers used up",
         OnePass("<VertexShaderConstant Type=\"Float4Array\" ArraySize=\"255\" Value=\"Variable:Most\"/>"
                 "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:Matrix\"/>"
                 "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:Last\"/>"
                 "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:None\"/>"),
         {"Error in VertexShaderConstant->ArraySize: Find 1 (none given); Expected at most 0 from register 255 of 256\n",
          "Error in VertexShaderConstant->Register: Find c256 (the next free one); Expected Integer from 0 to 255\n"},
         true},
    };
    for (const SCase& c : cases)
    {
        // A base effect named "Test" with technique T is loaded first. A fresh loader then reads
        // each case into the same effect, so the checks below show what that effect kept.
        ASSERT_TRUE(Load(OnePass("<VertexShaderConstant Type=\"Float4\" Value=\"Variable:Before\"/>")));
        m_Loader = EffectLoader();
        bool loaded = false;
        // SecondsTaken times only the hostile load, which must finish under kHostileInputSeconds.
        const double seconds =
            SecondsTaken([&] { loaded = m_Loader.Load(c.Text.data(), static_cast<int>(c.Text.size()), m_Effect); });
        EXPECT_LT(seconds, kHostileInputSeconds) << c.pWhat;
        EXPECT_EQ(c.bAddsTechnique, loaded) << c.pWhat;
        EXPECT_EQ(c.Messages, Messages()) << c.pWhat;
        EXPECT_EQ("Test", m_Effect.GetName()) << c.pWhat;
        // An accepted case appends its own technique T after the base one.
        ASSERT_EQ(c.bAddsTechnique ? 2 : 1, m_Effect.GetTechniqueCount()) << c.pWhat;
        EXPECT_EQ("T", m_Effect.GetTechnique(0)->GetName()) << c.pWhat;
        EXPECT_EQ(1, m_Effect.GetTechnique(0)->GetPassCount()) << c.pWhat;
    }
    // What the refused constants leave: the others at their registers, the counter where it was.
    ASSERT_TRUE(Load(cases[4].Text));
    // Far is refused without moving the counter, so Next takes c0.
    EXPECT_EQ("float4 Next : register(c0);\nCODE", m_Loader.BuildVertexShaderPrologue("CODE"));
    ASSERT_TRUE(Load(cases[7].Text));
    // After the refused Matrix, Last still takes c255 and None takes nothing.
    EXPECT_EQ("float4 Most[255] : register(c0);\nfloat4 Last : register(c255);\nCODE",
              m_Loader.BuildVertexShaderPrologue("CODE"));
}
