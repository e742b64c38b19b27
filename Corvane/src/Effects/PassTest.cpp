// Passes and techniques on the recording device: which calls Pass::Apply makes and in what order,
// how shader variants are chosen, what shader constants upload, and what a technique copy shares.
#include "Engine/Effects/Effect.h"
#include "Engine/Effects/Pass.h"
#include "Engine/Effects/Technique.h"

#include "Engine/Utils/Singleton.h"
#include "FakeShaderObjects.h"
#include "LogCapture.h"
#include "RecordingDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Fixture over the recording device. Each test applies passes and compares the recorded state
// calls as readable text.
class PassApply : public CRecordingDeviceFixture
{
protected:
    // The calls of the methods that matter here, as "Method(arg,arg)" texts in order; pointers
    // that the test named read as their names.
    std::vector<std::string> Calls() const
    {
        // Only state-setting methods are kept. Other recorded calls are dropped so the expected
        // lists name just the state traffic.
        static const char* const kMethods[] = {
            "SetRenderState", "SetTextureStageState", "SetSamplerState", "SetTexture", "SetTransform",
            "SetPixelShader", "SetPixelShaderConstantF", "SetVertexShader", "SetVertexShaderConstantF",
            "SetVertexDeclaration"};
        std::vector<std::string> calls;
        for (const SDeviceCall& call : m_Device.GetCalls())
        {
            if (std::find(std::begin(kMethods), std::end(kMethods), call.strMethod) == std::end(kMethods))
                continue;
            std::string text = call.strMethod + "(";
            // For SetTransform only the first argument, the transform type, is shown. Its other
            // recorded arguments are the matrix's float bits, which
            // TransformsTakeTheirVariablesMatrix reads directly.
            const size_t shown = call.strMethod == "SetTransform" ? 1 : call.Args.size();
            for (size_t i = 0; i < shown; ++i)
                text += (i ? "," : "") + Name(call.Args[i]);
            calls.push_back(text + ")");
        }
        return calls;
    }

    // Records which name an address should print as. Names are kept in a vector and searched in
    // order, so the first registration of an address wins.
    void Name(const void* pointer, const std::string& name) { m_Names.emplace_back(reinterpret_cast<uintptr_t>(pointer), name); }

    std::string Name(uint64_t value) const
    {
        for (const auto& [pointer, name] : m_Names)
            if (value != 0 && pointer == value)
                return name;
        return std::to_string(value);
    }

    static std::string TextureStage(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
    {
        // Builds an expected stage call with the enum values in decimal, the same way Calls prints
        // recorded arguments.
        return "SetTextureStageState(" + std::to_string(stage) + "," + std::to_string(state) + "," + std::to_string(value) + ")";
    }

    // The stage switch-off after a pass's last stage, on a fresh cache: stages 1 to 7 start
    // disabled, so only stage 0 needs its operations set.
    static std::vector<std::string> StageOff(DWORD stage)
    {
        std::vector<std::string> calls;
        // Only stage 0 has enabled operations on a fresh cache, so only stage 0 needs its colour
        // and alpha operations set to DISABLE.
        if (stage == 0)
            calls = {TextureStage(0, D3DTSS_COLOROP, D3DTOP_DISABLE), TextureStage(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE)};
        // Each switched-off stage gets its texture unbound, as "SetTexture(n,0)".
        calls.push_back("SetTexture(" + std::to_string(stage) + ",0)");
        return calls;
    }

    // Concatenates the parts in order into one expected call list.
    static std::vector<std::string> Join(std::vector<std::vector<std::string>> parts)
    {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    std::vector<std::pair<uint64_t, std::string>> m_Names;
};

EffectVariablePtr NamedVariable(const char* name)
{
    return std::make_shared<EffectVariable>(name, "Test");
}
}  // namespace

TEST_F(PassApply, EmptyPassSwitchesStageZeroOffAndLeavesTheVertexStage)
{
    // An empty pass has no last stage, so Apply switches off stage 0 and sets no pixel shader. It
    // makes no vertex-stage call.
    Pass().Apply();
    EXPECT_EQ(Join({StageOff(0), {"SetPixelShader(0)"}}), Calls());
}

TEST_F(PassApply, StatesGoThroughTheCacheAndReadTheirVariablesWhenApplied)
{
    const EffectVariablePtr alphaRef = NamedVariable("AlphaRef");
    // A made-up address that is never dereferenced; it is only recorded as an argument and printed
    // as "diffuse".
    IDirect3DBaseTexture9* const texture = reinterpret_cast<IDirect3DBaseTexture9*>(0x5000);
    const EffectVariablePtr diffuse = NamedVariable("Diffuse");
    diffuse->SetTexture(texture);
    Name(texture, "diffuse");

    Pass pass;
    pass.AddRenderState(D3DRS_ALPHATESTENABLE, TRUE, nullptr);
    // The value 0 is unused because the variable is given: Apply reads its DWORD at each call, 128
    // now and 64 later.
    pass.AddRenderState(D3DRS_ALPHAREF, 0, alphaRef);
    pass.AddTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X, nullptr);
    pass.AddSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, nullptr);
    pass.AddTexture(0, diffuse);
    // A texture entry with no variable binds null to stage 1.
    pass.AddTexture(1, nullptr);

    alphaRef->SetDWORD(128);
    pass.Apply();
    // Order: render states, stage states, sampler states, textures, then the stage after the last
    // used stage (2) switched off, then the pixel shader. StageOff(2) is only SetTexture(2,0)
    // because stage 2 starts disabled.
    EXPECT_EQ(Join({{"SetRenderState(" + std::to_string(D3DRS_ALPHATESTENABLE) + ",1)",
                     "SetRenderState(" + std::to_string(D3DRS_ALPHAREF) + ",128)",
                     TextureStage(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X),
                     "SetSamplerState(1," + std::to_string(D3DSAMP_ADDRESSU) + "," + std::to_string(D3DTADDRESS_CLAMP) + ")",
                     "SetTexture(0,diffuse)", "SetTexture(1,0)"},
                    StageOff(2),
                    {"SetPixelShader(0)"}}),
              Calls());

    // Applied again, only the direct calls and the changed variable reach the device.
    m_Device.ClearCalls();
    alphaRef->SetDWORD(64);
    pass.Apply();
    // Unchanged render, stage and sampler states are dropped by the cache. SetTexture and
    // SetPixelShader still reach the device on every Apply.
    EXPECT_EQ(Join({{"SetRenderState(" + std::to_string(D3DRS_ALPHAREF) + ",64)", "SetTexture(0,diffuse)",
                     "SetTexture(1,0)", "SetTexture(2,0)", "SetPixelShader(0)"}}),
              Calls());
}

TEST_F(PassApply, HighestStageSevenSwitchesNothingOff)
{
    Pass pass;
    pass.AddTextureStageState(7, D3DTSS_COLOROP, D3DTOP_SELECTARG1, nullptr);
    pass.Apply();
    // Stage 7 is the last stage, so no following stage exists to switch off, not even by unbinding
    // its texture.
    EXPECT_EQ(Join({{TextureStage(7, D3DTSS_COLOROP, D3DTOP_SELECTARG1), "SetPixelShader(0)"}}), Calls());
}

TEST_F(PassApply, StagesOfEightAndAboveAreRefused)
{
    Pass pass;
    const CLogCapture log;
    // Each out-of-range add returns false and logs one line naming the stage or sampler. Stage 7
    // is the highest that is accepted.
    EXPECT_FALSE(pass.AddTextureStageState(8, D3DTSS_COLOROP, D3DTOP_SELECTARG1, nullptr));
    EXPECT_FALSE(pass.AddSamplerState(9, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, nullptr));
    EXPECT_FALSE(pass.AddTexture(12, nullptr));
    EXPECT_TRUE(pass.AddTexture(7, nullptr));
    EXPECT_EQ("Error: texture stage 8 is out of range (0 to 7); the entry is skipped.\n"
              "Error: sampler 9 is out of range (0 to 7); the entry is skipped.\n"
              "Error: texture stage 12 is out of range (0 to 7); the entry is skipped.\n",
              log.UnstampedText());

    pass.Apply();
    // Only the accepted stage 7 entry is applied; stage 7 being last, nothing after it is switched
    // off.
    EXPECT_EQ(Join({{"SetTexture(7,0)", "SetPixelShader(0)"}}), Calls());
    EXPECT_FALSE(log.Contains("Error in")) << "nothing reached past the device caches";
}

TEST_F(PassApply, TransformsTakeTheirVariablesMatrix)
{
    const EffectVariablePtr texture0 = NamedVariable("DiffuseTransformMatrix");
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, 2, 3, 1);
    texture0->SetMatrix(scale);
    Pass pass;
    pass.AddTransform(D3DTS_TEXTURE0, texture0);
    // A transform with no variable is still set, as the check of the cache below shows.
    pass.AddTransform(D3DTS_TEXTURE1, nullptr);
    pass.Apply();

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const std::vector<SDeviceCall> transforms = m_Device.GetCallsOf("SetTransform");
    ASSERT_EQ(2u, transforms.size());
    EXPECT_EQ(D3DTS_TEXTURE0, transforms[0].Args[0]);
    // Args[0] is the transform type, so Args[1 + k] is matrix element k in row order. _11 is k =
    // 0, giving Args[1] = 2. _22 is k = 5, giving Args[6] = 3.
    EXPECT_EQ(CRecordingDevice::FloatBits(2.0f), transforms[0].Args[1]);
    EXPECT_EQ(CRecordingDevice::FloatBits(3.0f), transforms[0].Args[6]);
    EXPECT_EQ(D3DTS_TEXTURE1, transforms[1].Args[0]);
    // Read from the device manager's cache, since the recorded text shows only the transform type.
    EXPECT_EQ(0, memcmp(&identity, CDeviceManager::GetInstance()->GetTransform(D3DTS_TEXTURE1), sizeof(identity)))
        << "a transform without a variable is the identity";
}

TEST_F(PassApply, ShaderVariantsAreChosenByTheirMatchVariable)
{
    CFakeVertexShader shader0, shader1, always;
    CFakeVertexDeclaration declaration;
    CFakePixelShader pixelShader;
    Name(&shader0, "vs0");
    Name(&shader1, "vs1");
    Name(&always, "always");
    Name(&declaration, "decl");
    Name(&pixelShader, "ps");

    const EffectVariablePtr quality = NamedVariable("Quality");
    Pass pass;
    // Two vertex-shader variants on the Quality variable, keyed 0 and 1; both share one
    // declaration.
    pass.AddVertexShader(&shader0, &declaration, 0, quality);
    pass.AddVertexShader(&shader1, &declaration, 1, quality);
    pass.AddPixelShader(&pixelShader, 0, nullptr);

    quality->SetDWORD(1);
    pass.Apply();
    std::vector<std::string> calls = Calls();
    // The last three calls are the pixel shader, then the vertex shader, then its declaration: the
    // vertex stage is set last.
    EXPECT_EQ("SetPixelShader(ps)", calls[calls.size() - 3]);
    EXPECT_EQ("SetVertexShader(vs1)", calls[calls.size() - 2]);
    EXPECT_EQ("SetVertexDeclaration(decl)", calls.back());

    m_Device.ClearCalls();
    quality->SetDWORD(2);
    pass.Apply();
    // No variant is keyed 2, so no vertex shader or declaration is sent. Stage 0's operations were
    // disabled by the first Apply and stay cached, so only its texture is sent again.
    EXPECT_EQ((std::vector<std::string>{"SetTexture(0,0)", "SetPixelShader(ps)"}), Calls())
        << "no variant: the vertex stage stays as it was";

    Pass withDefault;
    // This variant has no match variable, so its key 7 is not compared.
    withDefault.AddVertexShader(&always, &declaration, 7, nullptr);
    // Quality is still 2, so this variant would also match, yet "always", added first, is chosen.
    withDefault.AddVertexShader(&shader0, &declaration, 2, quality);
    m_Device.ClearCalls();
    withDefault.Apply();
    // The second-to-last call is SetVertexShader, since the declaration comes after it.
    EXPECT_EQ("SetVertexShader(always)", Calls()[Calls().size() - 2]) << "a variant without a match variable comes first";
}

TEST_F(PassApply, ShaderConstantsUploadWhatTheirVariablesHold)
{
    CFakeVertexShader vertexShader;
    CFakeVertexDeclaration declaration;
    CFakePixelShader pixelShader;
    Name(&vertexShader, "vs");
    Name(&declaration, "decl");
    Name(&pixelShader, "ps");

    const EffectVariablePtr eye = NamedVariable("EyePosition");
    const EffectVariablePtr world = NamedVariable("WorldMatrix");
    const EffectVariablePtr bones = NamedVariable("Bones");
    const EffectVariablePtr palette = NamedVariable("Palette");
    const EffectVariablePtr lights = NamedVariable("LightPosition");
    const EffectVariablePtr empty = NamedVariable("Empty");
    std::vector<D3DXMATRIX> matrices(5);
    std::vector<D3DXVECTOR4> rows(6);
    // Arrays whose declared size exceeds the elements they hold: 5 of 8 matrices, 6 of 6 vectors,
    // 3 of 4 vectors and 0 of 4.
    bones->SetArraySize(8);
    bones->SetMatrixArray(matrices.data(), 5);
    palette->SetArraySize(6);
    palette->SetVectorArray(rows.data(), 6);
    lights->SetArraySize(4);
    lights->SetVectorArray(rows.data(), 3);
    empty->SetArraySize(4);
    empty->SetVectorArray(nullptr, 0);
    Name(&eye->GetVector(), "eye");
    Name(&world->GetMatrix(), "world");
    Name(matrices.data(), "bones");
    Name(rows.data(), "rows");

    EffectVariable literal("", "");
    literal.SetVector(D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0.25f));

    Pass pass;
    pass.AddVertexShaderConstant(0, ShaderConstantKind::Matrix, 1, world);
    pass.AddVertexShaderConstant(4, ShaderConstantKind::Float4, 1, eye);
    // Declared count 8, but only the 5 held matrices go: 5 × 4 = 20 registers from the matrices'
    // address.
    pass.AddVertexShaderConstant(5, ShaderConstantKind::MatrixArray, 8, bones);
    // The 6 vectors held in the palette go as 6 registers starting at 37.
    pass.AddVertexShaderConstant(37, ShaderConstantKind::MatrixArray4x3, 6, palette);
    // An array holding nothing sends no call at all.
    pass.AddVertexShaderConstant(43, ShaderConstantKind::Float4Array, 4, empty);
    // Declared count 4, but the 3 held vectors go as "SetPixelShaderConstantF(0,rows,3)".
    pass.AddPixelShaderConstant(0, ShaderConstantKind::Float4Array, 4, lights);
    pass.AddPixelShaderConstantValue(15, ShaderConstantKind::Float4, literal);
    pass.AddVertexShader(&vertexShader, &declaration, 0, nullptr);
    pass.AddPixelShader(&pixelShader, 0, nullptr);
    CDeviceManager* const manager = CDeviceManager::GetInstance();
    // Non-default stage states are set, and the calls are then cleared, so only Apply's resets are
    // recorded: stage 3's index back to 3 and stage 5's transform flags back to DISABLE.
    manager->SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, 1);
    manager->SetTextureStageState(5, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    m_Device.ClearCalls();
    pass.Apply();

    const std::vector<std::string> calls = Calls();
    // The pixel constants come first, the array at 0 and then the literal at 15. After them come
    // the pixel shader, the vertex constants, the stage resets, the vertex shader and its
    // declaration.
    const auto first = std::find(calls.begin(), calls.end(), "SetPixelShaderConstantF(0,rows,3)");
    ASSERT_NE(calls.end(), first);
    // At least four calls from the first upload on, so first[1] and the slice from first + 2 are
    // valid.
    ASSERT_LT(3, calls.end() - first);
    // The literal's address is not registered, so only its register, 15, is checked.
    EXPECT_EQ(0u, first[1].find("SetPixelShaderConstantF(15,")) << "the literal is uploaded from its own local variable";
    EXPECT_EQ(Join({{"SetPixelShader(ps)", "SetVertexShaderConstantF(0,world,4)", "SetVertexShaderConstantF(4,eye,1)",
                     "SetVertexShaderConstantF(5,bones,20)", "SetVertexShaderConstantF(37,rows,6)",
                     TextureStage(3, D3DTSS_TEXCOORDINDEX, 3),
                     TextureStage(5, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE), "SetVertexShader(vs)",
                     "SetVertexDeclaration(decl)"}}),
              std::vector<std::string>(first + 2, calls.end()))
        << "an empty array sends nothing; texture coordinates are reset before the vertex shader";
}

TEST_F(PassApply, ThePassHoldsOneReferenceToEachShaderObject)
{
    // Each fake starts with one reference, the test's own, as the counts after the block show.
    CFakeVertexShader vertexShader;
    CFakeVertexDeclaration declaration;
    CFakePixelShader pixelShader;
    {
        Pass pass;
        pass.AddVertexShader(&vertexShader, &declaration, 0, nullptr);
        pass.AddPixelShader(&pixelShader, 0, nullptr);
        // Adding a shader or declaration to the pass adds one reference to it.
        EXPECT_EQ(2u, vertexShader.GetReferenceCount());
        EXPECT_EQ(2u, declaration.GetReferenceCount());
        EXPECT_EQ(2u, pixelShader.GetReferenceCount());
        // Copying the pass adds one more reference to each shared shader object.
        const Pass copy = pass;
        EXPECT_EQ(3u, vertexShader.GetReferenceCount());
        EXPECT_EQ(3u, pixelShader.GetReferenceCount());
        // Reset releases the original pass's references; the declaration drops back to 2, the
        // copy's and the test's.
        pass.Reset();
        EXPECT_EQ(2u, declaration.GetReferenceCount());
    }
    // With both passes destroyed, only the test's own reference is left.
    EXPECT_EQ(1u, vertexShader.GetReferenceCount());
    EXPECT_EQ(1u, declaration.GetReferenceCount());
    EXPECT_EQ(1u, pixelShader.GetReferenceCount());
}

TEST_F(PassApply, ApplyPassOutsideThePassesSendsNothingButRunsTheHook)
{
    Technique technique;
    technique.AddPass(Pass());
    int hookCalls = 0;
    technique.SetHook([&hookCalls](Technique&) { ++hookCalls; });
    // The technique has one pass, so 1 and -1 are outside it. Neither sends a device call, but the
    // hook runs for each.
    technique.ApplyPass(1);
    technique.ApplyPass(-1);
    EXPECT_EQ(0u, m_Device.GetCalls().size());
    EXPECT_EQ(2, hookCalls);
    // A valid index runs the hook too and applies the empty pass, giving the same calls as
    // EmptyPassSwitchesStageZeroOff.
    technique.ApplyPass(0);
    EXPECT_EQ(3, hookCalls);
    EXPECT_EQ(Join({StageOff(0), {"SetPixelShader(0)"}}), Calls());
}

TEST(Technique, RegisteredVariablesAndTheirUse)
{
    Technique technique;
    technique.SetEffectName("Water");
    // The same variable is registered for passes 0, 2 and 2 again. The set holds each pass once,
    // and only the first registration's parameter name is kept.
    technique.RegisterVariable("Specular", 0, "SpecX", "", "", "");
    technique.RegisterVariable("Specular", 2, "Other", "", "", "");
    technique.RegisterVariable("Specular", 2, "", "", "", "");

    const Technique::PassIndexSet* const passes = technique.FindVariable("Specular");
    ASSERT_NE(nullptr, passes);
    EXPECT_EQ((Technique::PassIndexSet{0, 2}), *passes);
    EXPECT_EQ("SpecX", technique.GetVariableTable().at("Specular").ParamNames[0]) << "later parameter names are ignored";
    EXPECT_TRUE(technique.IsVariableUsedInPass(2, "Specular"));
    EXPECT_FALSE(technique.IsVariableUsedInPass(1, "Specular"));
    EXPECT_EQ("Water", technique.GetVariable("Specular")->GetEffectName());

    // A name no pass references is made on request, and still reported absent.
    const EffectVariablePtr created = technique.GetVariable("Unused");
    // A variable made on request has no type until a setter gives it one.
    EXPECT_EQ(TVUndefined, created->GetType());
    EXPECT_EQ(nullptr, technique.FindVariable("Unused"));
    EXPECT_FALSE(technique.IsVariableUsed("Unused"));
    // The variable made on request is stored, so a second request returns the same pointer.
    EXPECT_EQ(created, technique.GetVariable("Unused"));

    technique.SetEffectName("Pond");
    EXPECT_EQ("Pond", created->GetEffectName()) << "renaming the effect renames its variables";
}

TEST(Technique, SettersByNameReachOnlyExistingVariables)
{
    Technique technique;
    technique.SetEffectName("Water");
    technique.RegisterVariable("Factor", 0, "", "", "", "");
    // The setter by name reaches the registered variable and gives it DWORD 9.
    technique.SetDWORD("Factor", 9);
    EXPECT_EQ(9u, technique.GetVariable("Factor")->GetDWORD());

    LogPrint(GlobalLog, "\n");
    const CLogCapture log;
    technique.SetVector("Missing", D3DXVECTOR4(1, 1, 1, 1));
    // A missing name logs one error line naming the variable and the effect.
    EXPECT_EQ("Error: Can't find variable \"Missing\" in effect \"Water\"\n", log.UnstampedText());
    EXPECT_EQ(0u, technique.GetVariableTable().count("Missing")) << "nothing is created";
}

TEST_F(PassApply, TechniqueCopyHasItsOwnNamedVariablesAndSharesLocalOnes)
{
    CFakeVertexShader shader;
    CFakeVertexDeclaration declaration;

    Technique source;
    source.SetName("OmniPass");
    source.RegisterVariable("Eye", 0, "", "", "", "");
    EffectVariable literal("", "");
    literal.SetVector(D3DXVECTOR4(1, 2, 3, 4));
    Pass pass;
    // The pass's constant at register 0 refers to the source technique's Eye variable.
    pass.AddVertexShaderConstant(0, ShaderConstantKind::Float4, 1, source.GetVariable("Eye"));
    // The literal goes in by value and is shared by later copies of the pass, as the upload
    // addresses show.
    pass.AddVertexShaderConstantValue(1, ShaderConstantKind::Float4, literal);
    pass.AddVertexShader(&shader, &declaration, 0, nullptr);
    source.AddPass(pass);
    source.GetVariable("Eye")->SetVector(D3DXVECTOR4(5, 5, 5, 5));

    // The copy gets its own Eye variable, and its pass uploads from that one, not from the
    // source's.
    Technique copy(source);
    copy.GetVariable("Eye")->SetVector(D3DXVECTOR4(7, 7, 7, 7));
    EXPECT_EQ(D3DXVECTOR4(5, 5, 5, 5), source.GetVariable("Eye")->GetVector());
    EXPECT_EQ(D3DXVECTOR4(7, 7, 7, 7), copy.GetVariable("Eye")->GetVector());
    EXPECT_EQ("OmniPass", copy.GetName());
    EXPECT_NE(nullptr, copy.FindVariable("Eye"));

    // Each applies its own named variable and the one shared literal.
    source.ApplyPass(0);
    copy.ApplyPass(0);
    const std::vector<SDeviceCall> uploads = m_Device.GetCallsOf("SetVertexShaderConstantF");
    // Two uploads per ApplyPass, in order: [0] source Eye, [1] literal, [2] copy Eye, [3] literal.
    // Entries [1] and [3] have the same address.
    ASSERT_EQ(4u, uploads.size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&source.GetVariable("Eye")->GetVector()), uploads[0].Args[1]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&copy.GetVariable("Eye")->GetVector()), uploads[2].Args[1]);
    EXPECT_EQ(uploads[1].Args[1], uploads[3].Args[1]);

    source = source;
    EXPECT_EQ(D3DXVECTOR4(5, 5, 5, 5), source.GetVariable("Eye")->GetVector()) << "self-assignment keeps everything";
}

TEST(Technique, ResetKeepsTheEffectNameAndTheHook)
{
    Technique technique;
    technique.SetEffectName("Water");
    technique.SetName("Bump14");
    technique.SetHook([](Technique&) {});
    technique.RegisterVariable("A", 0, "", "", "", "");
    technique.AddPass(Pass());
    // Reset empties the name, passes and variable table but keeps the effect name and the hook.
    technique.Reset();
    EXPECT_EQ("", technique.GetName());
    EXPECT_EQ(0, technique.GetPassCount());
    EXPECT_TRUE(technique.GetVariableTable().empty());
    EXPECT_FALSE(technique.IsVariableUsed("A"));
    EXPECT_EQ("Water", technique.GetEffectName());
    EXPECT_TRUE(static_cast<bool>(technique.GetHook()));
}

TEST(Technique, RequiredStreamsComeFromTheSemanticNames)
{
    struct SCase
    {
        std::vector<std::string> Names;
        uint32_t uBits;
    };
    const SCase cases[] = {
        {{"Position", "Normal", "TexCoord"}, kStreamPosition | kStreamNormal | kStreamTexCoord},
        {{"Tangent", "Binormal"}, kStreamTangent | kStreamBinormal},
        {{"Texcoord"}, kStreamPosition},
        {{"Depth"}, kStreamPosition},
        {{}, 0},
    };
    for (const SCase& c : cases)
    {
        Pass pass;
        pass.SetRequiredStreams(c.Names);
        EXPECT_EQ(c.uBits, pass.GetRequiredStreams());
        Technique technique;
        // The tested pass is second, after an empty one, so the tangent need is found in a pass
        // other than the first.
        technique.AddPass(Pass());
        technique.AddPass(pass);
        EXPECT_EQ((c.uBits & kStreamTangent) != 0, technique.NeedsTangentStream());
    }
}

TEST(Technique, PrintVariablesListsTheTable)
{
    Technique technique;
    technique.RegisterVariable("Count", 0, "", "", "", "");
    technique.GetVariable("Count")->SetDWORD(3);
    LogPrint(GlobalLog, "\n");
    const CLogCapture log;
    technique.PrintVariables();
    // Each variable prints on one line as its name, its type and its value, between a header line
    // and a footer line.
    EXPECT_EQ("Variables========================= \n>>> Count >>>TVDWORD:3\n================================== \n",
              log.UnstampedText());
}

TEST(Effect, TechniquesAreNamedAfterTheEffectAndConditionsMatchExactly)
{
    Effect effect;
    effect.SetName("BasicDiffuseBump");
    Technique technique;
    technique.RegisterVariable("Diffuse", 0, "", "", "", "");
    // AddTechnique stores a copy, named after the effect along with its variables; the local
    // technique keeps an empty effect name.
    effect.AddTechnique(technique);
    ASSERT_EQ(1, effect.GetTechniqueCount());
    EXPECT_EQ("BasicDiffuseBump", effect.GetTechnique(0)->GetEffectName());
    EXPECT_EQ("BasicDiffuseBump", effect.GetTechnique(0)->GetVariable("Diffuse")->GetEffectName());
    EXPECT_EQ("", technique.GetEffectName()) << "the effect keeps a copy";

    effect.AddCondition("Diffuse", nullptr);
    effect.AddCondition("Bump", "Normal");
    std::vector<std::string> textures;
    // Condition texture names come back in the order they were added.
    effect.GetConditionTextures(textures);
    EXPECT_EQ((std::vector<std::string>{"Diffuse", "Bump"}), textures);
    EXPECT_EQ("Normal", effect.GetConditions()[1].second);
    // Order does not matter, but every name given must be a condition. An extra name or a case
    // difference ("bump") makes the check false.
    EXPECT_TRUE(effect.HasConditionTextures({"Bump", "Diffuse"}));
    EXPECT_FALSE(effect.HasConditionTextures({"Bump", "Diffuse", "EnvironmentAlpha"}));
    EXPECT_FALSE(effect.HasConditionTextures({"bump", "Diffuse"}));

    Effect copy = effect;
    EXPECT_EQ("BasicDiffuseBump", copy.GetName());
    // Copying the effect copies its techniques, so the two effects hold different Diffuse
    // variables.
    EXPECT_NE(effect.GetTechnique(0)->GetVariable("Diffuse"), copy.GetTechnique(0)->GetVariable("Diffuse"));
}
