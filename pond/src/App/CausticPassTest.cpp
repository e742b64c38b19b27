// The caustic's pass in the pond's frame: the pond assembled on the test device from a small pack
// and the shipped control file, then a caustic pass of the test's own drawn from the pond's water grid
// over a device that records every call (its resources real): the states the grid is drawn with,
// the grey it is drawn onto, where the caustic looks, the preview, and the vertex shader and
// declaration of the frame given back as they were, reference counts included.
#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"
#include "App/Testing/PondAppFixture.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Node.h"
#include "Lighting/Caustic.h"
#include "Lighting/CausticPass.h"
#include "Water/WaterSurface.h"

#include "ResourceForwardingDevice.h"
#include "ScopedManagerDevice.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char kFramePack[] = "AssemblyPacks/Frame";

// The caustic shader's input, for a vertex shader and declaration of the frame's own.
const D3DVERTEXELEMENT9 kFrameElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    D3DDECL_END(),
};

ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

size_t IndexOf(const std::vector<SDeviceCall>& calls, const std::string& method, size_t from = 0)
{
    for (size_t i = from; i < calls.size(); ++i)
    {
        if (calls[i].strMethod == method)
            return i;
    }
    return calls.size();
}

class CausticPassTest : public CPondAppFixture
{
protected:
    void SetUp() override { MountPack(kFramePack); }

    void TearDown() override
    {
        m_pCaustic.reset();
        m_pScope.reset();
        m_pRecording.reset();
        CPondAppFixture::TearDown();
    }

    // From now on the device manager draws on the recording device, and a caustic pass of the test's
    // own, set up from the pond's tuning, lives on it.
    CCausticPass& RecordWithCaustic()
    {
        m_pRecording = std::make_unique<CResourceForwardingDevice>(Device());
        m_pScope = std::make_unique<CScopedManagerDevice>(m_pRecording.get());
        m_pCaustic = std::make_unique<CCausticPass>(*CDeviceManager::GetInstance(), m_pApp->Tuning());
        m_pCaustic->Init();
        m_pRecording->ClearCalls();
        return *m_pCaustic;
    }

    // A panel edit of the key, as the application hands it to the caustic.
    void Edit(const char* key, float value)
    {
        *m_pApp->Tuning().GetValuePointer(key) = value;
        m_pCaustic->ReadTuning();
    }

    void RenderPass() { m_pCaustic->Render(CPondAppAccess::Water(*m_pApp).GetSurface()); }

    std::unique_ptr<CResourceForwardingDevice> m_pRecording;
    std::unique_ptr<CScopedManagerDevice> m_pScope;
    std::unique_ptr<CCausticPass> m_pCaustic;
};
}  // namespace

TEST_F(CausticPassTest, OnlyFromQualityThreeTheCausticWorksAndTheWaterTakesItsTunedMargins)
{
    const struct
    {
        int quality;
        bool caustic;
    } cases[] = {{2, false}, {3, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quality);
        CPondwickApp& app = AssembleShippedPond(c.quality);
        ASSERT_NE(nullptr, CPondAppAccess::Caustic(app));
        EXPECT_EQ(c.caustic, CPondAppAccess::Caustic(app)->IsReady());
        ASSERT_NE(nullptr, CPondAppAccess::Water(app).GetSurface());
        // The caustic draws over the wide left and top margins of "Water.Extents.*".
        EXPECT_EQ(c.caustic, CPondAppAccess::Water(app).GetSurface()->GetWidth() - CPondAppAccess::Water(app).GetSurface()->GetInnerWidth() > 70);
        app.ReleaseScene();
        EXPECT_EQ(nullptr, CPondAppAccess::Caustic(app));
        app.SetMainScene(nullptr);
        m_pApp.reset();
    }
}

// The grid adds its greys onto the neutral grey through the caustic shader, looking along the light
// at the middle of the grid; the frame's shader and declaration are back afterwards.
TEST_F(CausticPassTest, TheGridIsDrawnOntoTheNeutralGreyAlongTheLightAtTheGridsMiddle)
{
    CPondwickApp& app = AssembleShippedPond(3);
    ASSERT_NE(nullptr, CPondAppAccess::Water(app).GetSurface());
    ASSERT_TRUE(RecordWithCaustic().IsReady());
    const CCaustic& caustic = m_pCaustic->GetCaustic();
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    Edit("Caustic.MipMapLodBias", 0.5f);
    // Render states by their number, stage states from 100 on and sampler states from 200 on.
    const std::pair<std::pair<int, int>, DWORD> expected[] = {
        {{0, 200 + D3DSAMP_MIPMAPLODBIAS}, DWORD(CRecordingDevice::FloatBits(0.5f))},
        {{0, 200 + D3DSAMP_MIPFILTER}, D3DTEXF_LINEAR},
        {{0, 100 + D3DTSS_COLORARG1}, D3DTA_TEXTURE},
        {{0, 100 + D3DTSS_COLOROP}, D3DTOP_SELECTARG1},
        {{0, 100 + D3DTSS_ALPHAARG1}, D3DTA_DIFFUSE},
        {{0, 100 + D3DTSS_ALPHAOP}, D3DTOP_SELECTARG1},
        {{0, 100 + D3DTSS_TEXCOORDINDEX}, 0},
        {{1, 100 + D3DTSS_COLOROP}, D3DTOP_DISABLE},
        {{1, 100 + D3DTSS_ALPHAOP}, D3DTOP_DISABLE},
        {{-1, D3DRS_SRCBLEND}, D3DBLEND_ONE},
        {{-1, D3DRS_DESTBLEND}, D3DBLEND_ONE},
        {{-1, D3DRS_ALPHABLENDENABLE}, TRUE},
        {{-1, D3DRS_ALPHATESTENABLE}, FALSE},
        {{-1, D3DRS_CULLMODE}, D3DCULL_NONE},
    };
    const auto cached = [&manager](const std::pair<int, int>& key) {
        if (key.first < 0)
            return manager.GetRenderState(D3DRENDERSTATETYPE(key.second));
        if (key.second >= 200)
            return manager.GetSamplerState(DWORD(key.first), D3DSAMPLERSTATETYPE(key.second - 200));
        return manager.GetTextureStageState(DWORD(key.first), D3DTEXTURESTAGESTATETYPE(key.second - 100));
    };
    std::map<std::pair<int, int>, DWORD> before;
    for (const auto& entry : expected)
        before[entry.first] = cached(entry.first);
    std::map<std::pair<int, int>, DWORD> states = before;
    RenderPass();

    const std::vector<SDeviceCall> calls = m_pRecording->GetCalls();
    const size_t bound = IndexOf(calls, "SetRenderTarget");
    const size_t drawn = IndexOf(calls, "DrawIndexedPrimitive");
    size_t cleared = calls.size();
    for (size_t i = bound; i < drawn; ++i)
        cleared = calls[i].strMethod == "Clear" ? i : cleared;
    const size_t unbound = IndexOf(calls, "SetRenderTarget", bound + 1);
    const size_t restored = IndexOf(calls, "SetVertexShader", unbound);
    EXPECT_LT(IndexOf(calls, "GetVertexShader"), bound);
    EXPECT_LT(IndexOf(calls, "GetVertexDeclaration"), bound);
    EXPECT_LT(bound, cleared);
    EXPECT_LT(cleared, drawn);
    EXPECT_LT(drawn, unbound);
    EXPECT_LT(unbound, restored);
    ASSERT_LT(restored, calls.size());
    EXPECT_EQ(0u, calls[restored].Args[0]) << "the frame had no vertex shader";
    EXPECT_EQ((std::vector<uint64_t>{0, 0, D3DCLEAR_TARGET, 0xFF808080u, CRecordingDevice::FloatBits(1.0f), 0}),
              calls[cleared].Args);
    EXPECT_EQ(0u, m_pRecording->CountCalls("DrawPrimitiveUP")) << "no preview by default";

    // The states the grid meets, as the device holds them at the draw.
    for (size_t i = 0; i < drawn; ++i)
    {
        const SDeviceCall& call = calls[i];
        if (call.strMethod == "SetRenderState")
            states[{-1, int(call.Args[0])}] = DWORD(call.Args[1]);
        else if (call.strMethod == "SetTextureStageState")
            states[{int(call.Args[0]), 100 + int(call.Args[1])}] = DWORD(call.Args[2]);
        else if (call.strMethod == "SetSamplerState")
            states[{int(call.Args[0]), 200 + int(call.Args[1])}] = DWORD(call.Args[2]);
    }
    for (const auto& [key, value] : expected)
        EXPECT_EQ(value, states[key]) << key.first << " " << key.second;
    EXPECT_EQ(0u, manager.GetStateLevel());
    for (const auto& [key, value] : before)
        EXPECT_EQ(value, cached(key)) << "put back: " << key.first << " " << key.second;

    const std::vector<D3DXVECTOR3>& points = CPondAppAccess::Water(app).GetSurface()->GetCurrentGrid()->Positions;
    ASSERT_FALSE(points.empty());
    const D3DXVECTOR3 centre = (points.front() + points.back()) / 2.0f;
    const D3DXVECTOR3 light = CausticLightDirection();
    EXPECT_NEAR(0.2357f, light.x, 1e-4f);
    EXPECT_NEAR(-0.9428f, light.z, 1e-4f);
    const D3DXVECTOR3 eye = centre - 400.0f * light;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &centre, &up);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(view[i], caustic.GetViewMatrix()[i], 1e-3f) << i;
}

// The frame's own vertex shader and declaration are set again after the pass and keep their
// reference counts, frame after frame, also when the caustic target cannot be bound.
TEST_F(CausticPassTest, TheFramesShaderAndDeclarationComeBackWithTheirReferenceCounts)
{
    AssembleShippedPond(3);
    ASSERT_TRUE(RecordWithCaustic().IsReady());
    ComRef<ID3DXBuffer> code;
    const char source[] = "vs_1_1\ndcl_position v0\nmov oPos, v0\n";
    ASSERT_EQ(S_OK, D3DXAssembleShader(source, sizeof(source) - 1, nullptr, nullptr, 0, &code, nullptr));
    ComRef<IDirect3DVertexShader9> shader;
    ComRef<IDirect3DVertexDeclaration9> declaration;
    ASSERT_EQ(S_OK, Device()->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader));
    ASSERT_EQ(S_OK, Device()->CreateVertexDeclaration(kFrameElements, &declaration));
    m_pRecording->SetVertexShader(shader.Get());
    m_pRecording->SetVertexDeclaration(declaration.Get());
    const ULONG shaderReferences = References(shader.Get());
    const ULONG declarationReferences = References(declaration.Get());

    for (const bool bindFails : {false, false, true})
    {
        SCOPED_TRACE(bindFails ? "the target cannot be bound" : "a frame");
        if (bindFails)
            m_pRecording->QueueResult("GetViewport", E_FAIL);
        m_pRecording->ClearCalls();
        RenderPass();
        EXPECT_EQ(bindFails ? 0u : 1u, m_pRecording->CountCalls("DrawIndexedPrimitive"));
        const std::vector<SDeviceCall> shaders = m_pRecording->GetCallsOf("SetVertexShader");
        const std::vector<SDeviceCall> declarations = m_pRecording->GetCallsOf("SetVertexDeclaration");
        ASSERT_FALSE(shaders.empty());
        ASSERT_FALSE(declarations.empty());
        EXPECT_EQ(uint64_t(uintptr_t(shader.Get())), shaders.back().Args[0]);
        EXPECT_EQ(uint64_t(uintptr_t(declaration.Get())), declarations.back().Args[0]);
        EXPECT_EQ(shaderReferences, References(shader.Get()));
        EXPECT_EQ(declarationReferences, References(declaration.Get()));
        EXPECT_EQ(0u, CDeviceManager::GetInstance()->GetStateLevel());
    }
    m_pRecording->SetVertexShader(nullptr);
    m_pRecording->SetVertexDeclaration(nullptr);
}

TEST_F(CausticPassTest, ThePreviewIsDrawnWhereItsKeysSayEachEdgeTruncated)
{
    CPondwickApp& app = AssembleShippedPond(3);
    ASSERT_NE(nullptr, CPondAppAccess::Caustic(app));
    const RECT shipped = CausticPreviewRect(CPondAppAccess::Caustic(app)->GetSettings());
    EXPECT_EQ((std::vector<LONG>{180, 570, 680, 1070}),
              (std::vector<LONG>{shipped.left, shipped.top, shipped.right, shipped.bottom}));
    const struct
    {
        float x, y, width, height;
        RECT expected;
    } cases[] = {
        {20.0f, 20.0f, 256.0f, 256.0f, {20, 20, 276, 276}},
        // The sums are truncated, not the parts: 20.7 + 255.6 = 276.3.
        {20.7f, 10.5f, 255.6f, 100.4f, {20, 10, 276, 110}},
    };
    for (const auto& c : cases)
    {
        SCausticSettings settings;
        settings.previewX = c.x;
        settings.previewY = c.y;
        settings.previewWidth = c.width;
        settings.previewHeight = c.height;
        const RECT rect = CausticPreviewRect(settings);
        EXPECT_EQ((std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}),
                  (std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}))
            << c.x << " " << c.width;
    }

    // Shown: a textured square after the caustic is drawn, with the caustic's texture.
    RecordWithCaustic();
    Edit("Caustic.Preview.Visible", 1.0f);
    RenderPass();
    const std::vector<SDeviceCall> calls = m_pRecording->GetCalls();
    const size_t preview = IndexOf(calls, "DrawPrimitiveUP");
    EXPECT_LT(IndexOf(calls, "DrawIndexedPrimitive"), preview);
    ASSERT_LT(preview, calls.size());
    bool textured = false;
    for (size_t i = 0; i < preview; ++i)
        textured = calls[i].strMethod == "SetTexture" && calls[i].Args[0] == 0
                       ? calls[i].Args[1] == uint64_t(uintptr_t(m_pCaustic->GetReadyCaustic()->GetTexture()))
                       : textured;
    EXPECT_TRUE(textured);
}

// A caustic set up with a fractional target size makes its target of the whole part.
TEST_F(CausticPassTest, AFractionalTargetSizeIsCutToItsWholePart)
{
    AssembleShippedPond(3);
    *m_pApp->Tuning().GetValuePointer("Caustic.TextureWidth") = 300.9f;
    *m_pApp->Tuning().GetValuePointer("Caustic.TextureHeight") = 200.5f;
    ASSERT_TRUE(RecordWithCaustic().IsReady());
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(S_OK, m_pCaustic->GetReadyCaustic()->GetTexture()->GetLevelDesc(0, &desc));
    EXPECT_EQ(300u, desc.Width);
    EXPECT_EQ(200u, desc.Height);
}
