// The shadow renderer on a small scene of our own: a lily pad over a fish over the floor, lit along
// the pond's light. Pictures on the real device (soft shadows displaced along the light, silhouettes
// by material, a white map for an empty group), draws counted on the recording device, each failure
// line once, the light's view, the shadow colour and the tuning.
#include "Lighting/ShadowRenderer.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Graphics/BlurRender.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/ComRef.h"
#include "Lighting/ShadowCaster.h"
#include "Lighting/ShadowReceiver.h"
#include "Lighting/ShadowTuning.h"
#include "LogCapture.h"
#include "ResourceForwardingDevice.h"
#include "TestDevice.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// The layout must match kVertexFormat: a position, then one texture coordinate pair, 20 bytes a
// vertex.
struct SVertex
{
    float x, y, z;
    float u, v;
};
constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_TEX1;

// The shadow colour of the control file: (0.45, 0.5, 0.3).
constexpr int kShadowGreen = 128;

// A flat square at height z, seen from both sides; u runs along x, v against y.
std::unique_ptr<GeomObject> MakeSquare(const std::string& name, float minX, float minY, float maxX, float maxY,
                                       float z)
{
    const SVertex vertices[] = {
        {minX, minY, z, 0, 1}, {maxX, minY, z, 1, 1}, {minX, maxY, z, 0, 0}, {maxX, maxY, z, 1, 0}};
    // The first two triangles, then the same two with reversed winding, so the square is drawn
    // whichever side faces the camera or the light.
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
    auto object = std::make_unique<GeomObject>(name);
    object->AddMesh(MakeCounted<Mesh>(name + "_mesh00", kVertexFormat, 4, vertices, uint32_t(sizeof(vertices)), indices));
    return object;
}

// Bits 8 to 15 of an ARGB pixel. The factor 0xFF73804D gives 0x80, that is 128 = trunc(0.5 x 255 +
// 0.5).
int Green(uint32_t pixel)
{
    return int(pixel >> 8 & 0xFF);
}

// Lily pad 40 units square at height 60, a fish 40 units square at 30, the floor 200 square at 0;
// the light looks down along (0.25, -0.25, -1), the viewer from the south.
class ShadowScene : public CTestDeviceFixture
{
protected:
    // The groups go lily, fish, floor. Caster 0 draws the lily and caster 1 the fish with the
    // floor in its depth; receiver 0 draws the fish and receiver 1 the floor.
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        m_pScene = std::make_unique<Scene>(Device());
        // The light comes from the north-west, along (0.25, -0.25, -1).
        Place(m_Light, D3DXVECTOR3(-125.0f, 125.0f, 500.0f));
        Place(m_Viewer, D3DXVECTOR3(0.0f, -60.0f, 120.0f));
        m_Viewer.SetAspectRatio(1.0f);
        m_Viewer.SetFieldOfView(0.8f);
        m_pScene->SetCurrentCamera(&m_Viewer);
        m_pLily = MakeSquare("Waterlily01", 0, 0, 40, 40, 60);
        m_pFish = MakeSquare("Fish01_body01", -20, -20, 20, 20, 30);
        m_pFloor = MakeSquare("Underwater_Pond01", -100, -100, 100, 100, 0);
        m_Groups = {{m_pLily.get()}, {m_pFish.get()}, {m_pFloor.get()}};
    }

    void TearDown() override
    {
        // The renderer is released before the scene and the objects whose pointers its groups
        // hold.
        m_Renderer.Release();
        m_pScene.reset();
        m_pLily.reset();
        m_pFish.reset();
        m_pFloor.reset();
        CTestDeviceFixture::TearDown();
    }

    // A camera of no hierarchy, looking at the origin.
    static void Place(Camera& camera, const D3DXVECTOR3& position)
    {
        camera.SetPosition(position);
        D3DXMATRIX root;
        D3DXMatrixIdentity(&root);
        camera.UpdateTransform(root);
        camera.SetTargetPoint(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    }

    CShadowRenderer::TInitParams Params()
    {
        // Three groups make two casters, hence two (128 preferred, 64 fallback) pairs and two
        // flags. Caster 0, the lily, is static; caster 1, the fish, draws each frame. A mask size
        // of 0 uses render target 0's size, with 128 as the fallback.
        CShadowRenderer::TInitParams params;
        params.pDeviceManager = CDeviceManager::GetInstance();
        params.pObjectGroups = &m_Groups;
        params.CasterTargetSizes = {{128, 64}, {128, 64}};
        params.uMaskSize = 0;
        params.uMaskFallbackSize = 128;
        params.pShadowCamera = &m_Light;
        params.pScene = m_pScene.get();
        params.StaticFlags = {true, false};
        return params;
    }

    void InitWithTuning(int32_t iterations, int32_t steps, float displacement)
    {
        m_Renderer.Init(Params());
        // Half sizes of 100 give a light view 200 units square, as wide as the floor.
        m_Renderer.SetProjectionSize(100.0f, 100.0f);
        m_Renderer.SetShadowColor(0.45f, 0.5f, 0.3f, 1.0f);
        m_Renderer.SetBlurParameters(iterations, steps, displacement);
    }

    void RenderFrame()
    {
        m_Viewer.Apply();
        Device()->BeginScene();
        m_Renderer.Render();
        Device()->EndScene();
    }

    // The mask's pixel that shows the world point.
    uint32_t MaskPixel(const CTestImage& mask, const D3DXVECTOR3& world)
    {
        m_Viewer.UpdateViewMatrix();
        const D3DXMATRIX viewProjection = m_Viewer.GetViewMatrix() * m_Viewer.GetProjectionMatrix();
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &world, &viewProjection);
        // Clip to pixels: x = (cx + 1) / 2 x width and y = (1 - cy) / 2 x height. So cx = 0 lands
        // at width / 2 and cy = 1 on the top row; the clamp keeps cx = 1 or cy = -1 on the last
        // pixel.
        const uint32_t x = uint32_t((clip.x + 1.0f) * 0.5f * mask.uWidth);
        const uint32_t y = uint32_t((1.0f - clip.y) * 0.5f * mask.uHeight);
        return mask.Pixel(std::min(x, mask.uWidth - 1), std::min(y, mask.uHeight - 1));
    }

    // Mask 1 pixels between the shadow and white along the floor at y = -7.5, from inside the fish's
    // shadow out past its edge at x = 27.5.
    int CountEdgePixels(const CTestImage& mask)
    {
        // 110 samples, x from 0 to 54.5 in half units. A sample counts when its green lies
        // strictly between 143 (shadow plus 15) and 240 (white less 15), that is, neither fully in
        // the shadow nor out of it.
        int between = 0;
        for (float x = 0.0f; x < 55.0f; x += 0.5f)
        {
            const int green = Green(MaskPixel(mask, D3DXVECTOR3(x, -7.5f, 0.0f)));
            between += green > kShadowGreen + 15 && green < 255 - 15 ? 1 : 0;
        }
        return between;
    }

    std::unique_ptr<Scene> m_pScene;
    Camera m_Light{"SCamera01"};
    Camera m_Viewer{"Camera01"};
    std::unique_ptr<GeomObject> m_pLily;
    std::unique_ptr<GeomObject> m_pFish;
    std::unique_ptr<GeomObject> m_pFloor;
    CShadowRenderer::ObjectGroups m_Groups;
    CShadowRenderer m_Renderer;
};

TEST_F(ShadowScene, TheFishShadesTheFloorAlongTheLightWithASoftEdge)
{
    InitWithTuning(7, 5, 0.005f);
    ASSERT_TRUE(m_Renderer.IsReady());
    RenderFrame();
    ASSERT_TRUE(m_Renderer.IsReady());
    const CTestImage soft = CTestDevice::ReadTexture(Device(), m_Renderer.GetMaskTexture(1));
    ASSERT_FALSE(soft.IsEmpty());

    // The light falls along (0.25, -0.25, -1): the fish's shadow lies 7.5 units east and south of it.
    EXPECT_LT(Green(MaskPixel(soft, D3DXVECTOR3(7.5f, -7.5f, 0.0f))), kShadowGreen + 10) << "under the fish";
    // (22, -22) lies inside the shadow but within 5.5 units of two of its edges, where the blur
    // lightens it, hence the wider margin.
    EXPECT_LT(Green(MaskPixel(soft, D3DXVECTOR3(22.0f, -22.0f, 0.0f))), kShadowGreen + 40) << "beside it, along the light";
    // (-18, 18) is past the shadow's x -12.5 and y 12.5 bounds.
    EXPECT_GT(Green(MaskPixel(soft, D3DXVECTOR3(-18.0f, 18.0f, 0.0f))), 245) << "under it, against the light";
    EXPECT_EQ(0xFFFFFFu, MaskPixel(soft, D3DXVECTOR3(-80.0f, 60.0f, 0.0f)) & 0xFFFFFF) << "far away";
    const uint32_t shade = MaskPixel(soft, D3DXVECTOR3(7.5f, -7.5f, 0.0f));
    // The shadow colour's red: trunc(0.45 x 255 + 0.5) = 115.
    EXPECT_NEAR(115, int(shade >> 16 & 0xFF), 12) << "the shadow colour's red";
    EXPECT_NEAR(76, int(shade & 0xFF), 12) << "the shadow colour's blue";

    // The lily's shadow falls on the fish: mask 0 holds it where the fish is seen.
    const CTestImage lilies = CTestDevice::ReadTexture(Device(), m_Renderer.GetMaskTexture(0));
    // The lily (0 to 40, at 60) shades the plane at 30 shifted by 7.5: x 7.5 to 47.5, y -7.5 to
    // 32.5. That overlaps the fish (-20 to 20) at x 7.5 to 20, y -7.5 to 20. (15, 5) lies in the
    // overlap and (-15, -15) outside it.
    EXPECT_LT(Green(MaskPixel(lilies, D3DXVECTOR3(15.0f, 5.0f, 30.0f))), kShadowGreen + 20);
    EXPECT_EQ(0xFFFFFFu, MaskPixel(lilies, D3DXVECTOR3(-15.0f, -15.0f, 30.0f)) & 0xFFFFFF);

    // At least 8 half-unit samples, that is 4 units of floor, between the shadow and white.
    EXPECT_GE(CountEdgePixels(soft), 8) << "the blurred edge is a ramp over several texels";

    // Without steps, iterations or displacement the map itself is projected: a hard edge.
    struct Blur
    {
        int32_t iterations, steps;
        float displacement;
    };
    // Each setting zeroes one of the three, or makes the displacement slightly negative. Each must
    // give at most two in-between samples, with the same values inside and outside as before.
    const Blur hardBlurs[] = {{7, 0, 0.005f}, {0, 5, 0.005f}, {7, 5, 0.0f}, {7, 5, -5e-8f}};
    for (const Blur& b : hardBlurs)
    {
        m_Renderer.SetBlurParameters(b.iterations, b.steps, b.displacement);
        RenderFrame();
        const CTestImage hard = CTestDevice::ReadTexture(Device(), m_Renderer.GetMaskTexture(1));
        EXPECT_LE(CountEdgePixels(hard), 2) << b.iterations << ", " << b.steps << ", " << b.displacement;
        EXPECT_LT(Green(MaskPixel(hard, D3DXVECTOR3(7.5f, -7.5f, 0.0f))), kShadowGreen + 10);
        EXPECT_GT(Green(MaskPixel(hard, D3DXVECTOR3(-18.0f, 18.0f, 0.0f))), 245) << "under it, against the light";
        EXPECT_EQ(0xFFFFFFu, MaskPixel(hard, D3DXVECTOR3(-80.0f, 60.0f, 0.0f)) & 0xFFFFFF) << "far away";
    }
}
}  // namespace

namespace
{
class ShadowCalls : public ShadowScene
{
};

// A static caster draws once, and again only after InvalidateStaticShadows.
TEST_F(ShadowCalls, AStaticCasterDrawsOnceUntilInvalidated)
{
    // The forwarding device passes calls on to the test device and counts them, so a frame's draws
    // can be checked.
    CResourceForwardingDevice device(Device());
    CDeviceManager::GetInstance()->SetDevice(&device);
    InitWithTuning(7, 5, 0.01f);
    ASSERT_TRUE(m_Renderer.IsReady());
    // Per frame: the floor into caster 1's depth, the fish's silhouette, each receiver's group; the
    // lily pad's silhouette only when its map is drawn.
    const size_t expected[] = {5, 4, 4, 5, 4};
    for (size_t frame = 0; frame < 5; ++frame)
    {
        if (frame == 3)
            m_Renderer.InvalidateStaticShadows();
        device.ClearCalls();
        m_Renderer.Render();
        EXPECT_EQ(expected[frame], device.CountCalls("DrawIndexedPrimitive")) << "frame " << frame;
    }
    EXPECT_TRUE(m_Renderer.IsReady());
    m_Renderer.Release();
    // The device manager is shared, so it points back at the test device before the local
    // forwarding device goes.
    CDeviceManager::GetInstance()->SetDevice(Device());
}
}  // namespace

namespace
{
// Refuses textures of the listed edges; everything else as the forwarding device.
class SizeRefusingDevice : public CResourceForwardingDevice
{
public:
    SizeRefusingDevice(IDirect3DDevice9* real, std::set<UINT> refused)
        : CResourceForwardingDevice(real), m_Refused(std::move(refused))
    {
    }
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override
    {
        // The check looks at the width only. A refused texture comes back as out of video memory
        // with the out pointer nulled.
        if (m_Refused.count(width))
        {
            *texture = nullptr;
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        return CResourceForwardingDevice::CreateTexture(width, height, levels, usage, format, pool, texture, shared);
    }

private:
    std::set<UINT> m_Refused;
};

class ShadowFailures : public ShadowScene
{
};

// Each failure is logged once; the renderer is then not ready for good, and silent.
TEST_F(ShadowFailures, EachFailureLineOnceThenNotReadyAndSilent)
{
    struct Case
    {
        const char* what;
        std::set<UINT> refusedEdges;
        bool renderTargetFails;
        const char* logged;
        size_t count;
    };
    // Edges 128 and 64 are both refused, so each of the two casters fails and logs its line: two
    // lines. Both mask sizes are 256, which no caster uses, and CreateMasks stops at the first
    // failing mask: one line. A failing GetRenderTarget stops Init before any caster is made: one
    // line.
    const Case cases[] = {
        {"render target 0", {}, true, "Error in Shadows, line 758\n", 1},
        {"both caster sizes", {128, 64}, false, "Error in Shadows, line 351\n", 2},
        {"both mask sizes", {256}, false, "Error in Shadows, line 824\n", 1},
    };
    for (const Case& c : cases)
    {
        SizeRefusingDevice device(Device(), c.refusedEdges);
        if (c.renderTargetFails)
            device.SetResult("GetRenderTarget", E_FAIL);
        CDeviceManager::GetInstance()->SetDevice(&device);
        CShadowRenderer::TInitParams params = Params();
        params.uMaskSize = 256;
        params.uMaskFallbackSize = 256;
        const CLogCapture log;
        CShadowRenderer renderer;
        renderer.Init(params);
        EXPECT_FALSE(renderer.IsReady()) << c.what;
        // Once the renderer is not ready, Render, a preview and Render again must neither draw nor
        // log.
        renderer.Render();
        renderer.DrawTexturePreview(0, 1);
        renderer.Render();
        EXPECT_FALSE(renderer.IsReady()) << c.what;
        EXPECT_EQ(c.count, log.Count(c.logged)) << c.what << ": " << log.Text();
        // Counting the common prefix too proves that no other shadow error line was written.
        EXPECT_EQ(c.count, log.Count("Error in Shadows")) << c.what << ": " << log.Text();
        EXPECT_EQ(0u, device.CountCalls("DrawIndexedPrimitive")) << c.what;
        renderer.Release();
        CDeviceManager::GetInstance()->SetDevice(Device());
    }
}

TEST_F(ShadowFailures, APreviewWithoutRenderTargetStopsTheShadows)
{
    CResourceForwardingDevice device(Device());
    CDeviceManager::GetInstance()->SetDevice(&device);
    InitWithTuning(7, 5, 0.005f);
    ASSERT_TRUE(m_Renderer.IsReady());
    // GetRenderTarget fails only after Init, so the first preview is where the failure is found.
    device.SetResult("GetRenderTarget", E_FAIL);
    const CLogCapture log;
    m_Renderer.DrawTexturePreview(0, 0);
    // The second preview and the Render return at IsReady, so the preview error is logged once and
    // nothing else is logged.
    m_Renderer.DrawTexturePreview(0, 0);
    m_Renderer.Render();
    EXPECT_FALSE(m_Renderer.IsReady());
    EXPECT_EQ(1u, log.Count("Error in Shadows, line 1012\n")) << log.Text();
    EXPECT_EQ(1u, log.Count("Error in")) << log.Text();
    m_Renderer.Release();
    CDeviceManager::GetInstance()->SetDevice(Device());
}

TEST_F(ShadowFailures, ParametersThatDoNotFitLeaveItNotReady)
{
    // Swapped in by the first case; one group gives zero casters.
    CShadowRenderer::ObjectGroups oneGroup = {{m_pFish.get()}};
    struct Case
    {
        const char* what;
        void (*spoil)(CShadowRenderer::TInitParams&, CShadowRenderer::ObjectGroups&);
    };
    // Each case breaks one requirement of ParametersFit: too few groups, fewer size pairs or
    // static flags than the two casters, or no light camera.
    const Case cases[] = {
        {"one group", [](CShadowRenderer::TInitParams& p, CShadowRenderer::ObjectGroups& one) { p.pObjectGroups = &one; }},
        {"a size pair short", [](CShadowRenderer::TInitParams& p, CShadowRenderer::ObjectGroups&) { p.CasterTargetSizes.pop_back(); }},
        {"a static flag short", [](CShadowRenderer::TInitParams& p, CShadowRenderer::ObjectGroups&) { p.StaticFlags.pop_back(); }},
        {"no light camera", [](CShadowRenderer::TInitParams& p, CShadowRenderer::ObjectGroups&) { p.pShadowCamera = nullptr; }},
    };
    for (const Case& c : cases)
    {
        CShadowRenderer::TInitParams params = Params();
        c.spoil(params, oneGroup);
        const CLogCapture log;
        CShadowRenderer renderer;
        renderer.Init(params);
        // After the refused Init every list is empty, so these calls do nothing and log nothing
        // more.
        renderer.Render();
        renderer.DrawTexturePreview(1, 0);
        renderer.SetShadowColor(1, 0, 0, 1);
        renderer.SetBlurParameters(1, 1, 0.1f);
        renderer.InvalidateStaticShadows();
        EXPECT_FALSE(renderer.IsReady()) << c.what;
        EXPECT_EQ(1u, log.Count("Shadow renderer: needs")) << c.what << ": " << log.Text();
    }
}

TEST(ShadowColour, ChannelsAreClampedIntoTheTextureFactor)
{
    struct Case
    {
        D3DXCOLOR colour;
        D3DCOLOR factor;
    };
    // 0.45, 0.5 and 0.3 give trunc(114.75 + 0.5) = 115 = 0x73, 128 = 0x80 and trunc(76.5 + 0.5) =
    // 77 = 0x4D. Channels out of range clamp to 0xFF or 0. 0.999 gives trunc(255.245) = 255, 0.001
    // gives 0, and alpha 0.5 gives 128 = 0x80.
    const Case cases[] = {
        {D3DXCOLOR(0.45f, 0.5f, 0.3f, 1.0f), 0xFF73804D},
        {D3DXCOLOR(1.2f, -0.1f, 0.0f, 1.0f), 0xFFFF0000},
        {D3DXCOLOR(1.0f, 0.999f, 0.001f, 0.5f), 0x80FFFF00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.factor, ShadowColorToFactor(c.colour)) << std::hex << c.factor;
}

TEST_F(ShadowScene, TheLightViewAndTheReceiverMatrix)
{
    InitWithTuning(7, 5, 0.005f);
    // Half sizes of 1000 must give exactly the 2000 by 2000 orthographic matrix with planes 1 and
    // 10000.
    m_Renderer.SetProjectionSize(1000.0f, 1000.0f);
    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, 2000.0f, 2000.0f, 1.0f, 10000.0f);
    EXPECT_EQ(ortho, m_Light.GetProjectionMatrix());
    m_Renderer.SetProjectionSize(100.0f, 100.0f);

    // The light moves twice as far along the same line, so the direction stays (0.25, -0.25, -1);
    // the identity parent applies the new position.
    m_Renderer.SetCameraPosition(D3DXVECTOR3(-250.0f, 250.0f, 1000.0f));
    m_Light.UpdateTransform(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    // A point of the floor, in the viewer's camera space, lands where the light's view puts it.
    const D3DXMATRIX toMap = ShadowTextureMatrix(&m_Viewer, &m_Light);
    const D3DXVECTOR3 world(30.0f, -40.0f, 0.0f);
    D3DXVECTOR3 cameraSpace;
    D3DXVec3TransformCoord(&cameraSpace, &world, &m_Viewer.GetViewMatrix());
    const D3DXMATRIX lightViewProjection = m_Light.GetViewMatrix() * m_Light.GetProjectionMatrix();
    D3DXVECTOR3 light;
    D3DXVec3TransformCoord(&light, &world, &lightViewProjection);
    D3DXVECTOR4 uv;
    // The point enters through the viewer's camera space, as the receivers feed it. Its u and v
    // must equal the light's clip position mapped by u = 0.5 + 0.5 x and v = 0.5 - 0.5 y.
    D3DXVec3Transform(&uv, &cameraSpace, &toMap);
    EXPECT_NEAR(0.5f + 0.5f * light.x, uv.x, 1e-4f);
    EXPECT_NEAR(0.5f - 0.5f * light.y, uv.y, 1e-4f);
    // A point on the axis would give 0.5 on both sides without testing the light's view.
    EXPECT_GT(std::fabs(light.x), 0.01f) << "a point off the light's axis";

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(identity, ShadowTextureMatrix(nullptr, &m_Light));
    EXPECT_EQ(identity, ShadowTextureMatrix(&m_Viewer, nullptr));
}

// What each preview mode draws over the whole target, and with which blend.
TEST_F(ShadowScene, PreviewModes)
{
    CResourceForwardingDevice device(Device());
    CDeviceManager::GetInstance()->SetDevice(&device);
    InitWithTuning(7, 5, 0.005f);
    ASSERT_TRUE(m_Renderer.IsReady());
    struct Case
    {
        int32_t mode;
        int32_t index;
        IDirect3DTexture9* texture;
        D3DBLEND source, destination;
    };
    // Mode -1 counts as the multiplying mode. In the other modes the index only has to pass the
    // usable-mask check: mode 1 with index 1 still shows mask 0, and mode 7 falls to caster 1's
    // map.
    const Case cases[] = {
        {-1, 1, m_Renderer.GetMaskTexture(1), D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
        {0, 0, m_Renderer.GetMaskTexture(0), D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
        {1, 1, m_Renderer.GetMaskTexture(0), D3DBLEND_ONE, D3DBLEND_ZERO},
        {2, 0, m_Renderer.GetMaskTexture(1), D3DBLEND_ONE, D3DBLEND_ZERO},
        {3, 0, m_Renderer.GetCasterTexture(0), D3DBLEND_ONE, D3DBLEND_ZERO},
        {4, 0, m_Renderer.GetCasterTexture(1), D3DBLEND_ONE, D3DBLEND_ZERO},
        {7, 0, m_Renderer.GetCasterTexture(1), D3DBLEND_ONE, D3DBLEND_ZERO},
    };
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, c.texture);
        // Other blend factors before, so that the preview's own reach the device.
        manager.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        manager.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device.ClearCalls();
        m_Renderer.DrawTexturePreview(c.mode, c.index);
        // The first SetTexture must put the chosen texture on stage 0. The first two blend states
        // must be the source factor, then the destination factor.
        const std::vector<SDeviceCall> textures = device.GetCallsOf("SetTexture");
        ASSERT_FALSE(textures.empty()) << "mode " << c.mode;
        EXPECT_EQ((std::vector<uint64_t>{0, uint64_t(uintptr_t(c.texture))}), textures.front().Args) << "mode " << c.mode;
        std::vector<uint64_t> blends;
        for (const SDeviceCall& call : device.GetCallsOf("SetRenderState"))
            if (call.Args[0] == D3DRS_SRCBLEND || call.Args[0] == D3DRS_DESTBLEND)
                blends.push_back(call.Args[1]);
        ASSERT_GE(blends.size(), 2u) << "mode " << c.mode;
        EXPECT_EQ(uint64_t(c.source), blends[0]) << "mode " << c.mode;
        EXPECT_EQ(uint64_t(c.destination), blends[1]) << "mode " << c.mode;
        EXPECT_EQ(1u, device.CountCalls("DrawPrimitiveUP")) << "mode " << c.mode;
    }
    // An index without a mask draws nothing, whatever the mode.
    for (const int32_t mode : {0, 1, 3})
    {
        device.ClearCalls();
        m_Renderer.DrawTexturePreview(mode, 2);
        m_Renderer.DrawTexturePreview(mode, -1);
        EXPECT_EQ(0u, device.CountSetCalls()) << "mode " << mode;
    }
    m_Renderer.Release();
    CDeviceManager::GetInstance()->SetDevice(Device());
}
}  // namespace

namespace
{
// Texels of the map that something was drawn into.
int ShadedTexels(const CTestImage& map)
{
    int shaded = 0;
    // Alpha is masked off: a texel counts when its colour is not pure white.
    for (const uint32_t pixel : map.Pixels)
        shaded += (pixel & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    return shaded;
}

// A 16 x 16 white texture, transparent on its left half (u below 0.5).
ComRef<IDirect3DTexture9> HalfTransparentTexture(IDirect3DDevice9* device)
{
    ComRef<IDirect3DTexture9> texture;
    if (FAILED(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return texture;
    D3DLOCKED_RECT locked;
    // Pitch is in bytes, so a row holds Pitch / 4 pixels; the first eight columns get alpha 0.
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            static_cast<uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x] = x < 8 ? 0x00FFFFFF : 0xFFFFFFFF;
    texture->UnlockRect(0);
    return texture;
}

// A leaf's or a fin's shadow has the shape of its texture's alpha: DiffuseAlpha first, then Alpha;
// without either the whole mesh casts.
TEST_F(ShadowScene, SilhouettesFollowTheAlphaOfTheirMaterial)
{
    const ComRef<IDirect3DTexture9> alpha = HalfTransparentTexture(Device());
    ASSERT_TRUE(alpha);
    struct Case
    {
        const char* what;
        int32_t slot;
        double shareOfSolid;
    };
    // The no-alpha case must come first, because it sets solid, which the other cases are measured
    // against. The fish's u runs along x, so half its texels have u below 0.5.
    const Case cases[] = {
        {"no alpha map", -1, 1.0},
        {"DiffuseAlpha", kSlotDiffuseAlpha, 0.5},
        {"Alpha", kSlotAlpha, 0.5},
    };
    int solid = 0;
    for (const Case& c : cases)
    {
        Material material;
        if (c.slot >= 0)
            material.GetMap(c.slot).AddTexture(alpha.Get());
        m_pFish->GetMesh(0)->SetMaterial(&material);
        // Init runs again per case, after the Release below, so each case draws the fish's map
        // from scratch.
        InitWithTuning(7, 5, 0.005f);
        RenderFrame();
        ASSERT_TRUE(m_Renderer.IsReady()) << c.what;
        const int shaded = ShadedTexels(CTestDevice::ReadTexture(Device(), m_Renderer.GetCasterTexture(1)));
        EXPECT_TRUE(m_pFish->GetMesh(0)->GetUseMaterial()) << "the materials are back on after the passes";
        m_Renderer.Release();
        // The material is local to the iteration, so it is detached from the mesh before it goes.
        m_pFish->GetMesh(0)->SetMaterial(nullptr);
        if (c.slot < 0)
            solid = shaded;
        ASSERT_GT(solid, 100);
        EXPECT_NEAR(c.shareOfSolid, double(shaded) / solid, 0.12) << c.what;
    }
}

// The texels of the map in the shadow colour (0.45, 0.5, 0.3), give or take a few steps.
int TexelsInShadowColour(const CTestImage& map)
{
    int count = 0;
    // 115, 128 and 77 are the channels of (0.45, 0.5, 0.3) as ShadowColorToFactor rounds them;
    // each must be within 7.
    for (const uint32_t pixel : map.Pixels)
        count += std::abs(int(pixel >> 16 & 0xFF) - 115) < 8 && std::abs(Green(pixel) - kShadowGreen) < 8 &&
                         std::abs(int(pixel & 0xFF) - 77) < 8
                     ? 1
                     : 0;
    return count;
}

// A pixel shader that paints everything black, as one an earlier effect pass left on the device.
ComRef<IDirect3DPixelShader9> BlackPixelShader(IDirect3DDevice9* device)
{
    const char source[] = "ps_1_1\ndef c0, 0, 0, 0, 1\nmov r0, c0\n";
    ComRef<ID3DXBuffer> code;
    ComRef<IDirect3DPixelShader9> shader;
    // On any failure the returned shader is null, which the test asserts against.
    if (SUCCEEDED(D3DXAssembleShader(source, sizeof(source) - 1, nullptr, nullptr, 0, &code, nullptr)))
        device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    return shader;
}

// The pond draws its effects before the shadows; the shaders their passes leave on the device do not
// reach the maps or the masks, soft or hard, and are there again afterwards.
TEST_F(ShadowScene, AShaderLeftOnTheDeviceDoesNotReachTheMapsOrTheMasks)
{
    const ComRef<IDirect3DPixelShader9> black = BlackPixelShader(Device());
    ASSERT_NE(nullptr, black.Get());
    InitWithTuning(7, 5, 0.005f);
    // Steps 5 blurs the map and steps 0 projects it unblurred, so both paths run with the black
    // shader set.
    for (const int32_t steps : {5, 0})
    {
        SCOPED_TRACE(steps);
        m_Renderer.SetBlurParameters(7, steps, 0.005f);
        Device()->SetPixelShader(black.Get());
        RenderFrame();
        ComRef<IDirect3DPixelShader9> after;
        Device()->GetPixelShader(&after);
        EXPECT_EQ(black.Get(), after.Get()) << "the caller's shader is put back";
        // Cleared so that nothing after this draws with it.
        Device()->SetPixelShader(nullptr);
        ASSERT_TRUE(m_Renderer.IsReady());
        // A black shader reaching the map would give black texels instead of the shadow colour.
        EXPECT_GT(TexelsInShadowColour(CTestDevice::ReadTexture(Device(), m_Renderer.GetCasterTexture(1))), 100)
            << "the fish's silhouette in the shadow colour";
        const CTestImage mask = CTestDevice::ReadTexture(Device(), m_Renderer.GetMaskTexture(1));
        EXPECT_LT(Green(MaskPixel(mask, D3DXVECTOR3(7.5f, -7.5f, 0.0f))), kShadowGreen + 10) << "under the fish";
        // Between 118 and 138: the shadow colour's green, not black.
        EXPECT_GT(Green(MaskPixel(mask, D3DXVECTOR3(7.5f, -7.5f, 0.0f))), kShadowGreen - 10) << "in the shadow colour";
        EXPECT_EQ(0xFFFFFFu, MaskPixel(mask, D3DXVECTOR3(-80.0f, 60.0f, 0.0f)) & 0xFFFFFF) << "far away";
    }
}

TEST_F(ShadowScene, AnEmptyCasterGroupGivesAWhiteMap)
{
    // An empty group still passes ParametersFit, which counts only the groups.
    m_Groups[0].clear();
    InitWithTuning(7, 5, 0.005f);
    RenderFrame();
    ASSERT_TRUE(m_Renderer.IsReady());
    // Caster 0 draws nothing, so its map stays white and so does mask 0; caster 1 still shades the
    // floor in mask 1.
    EXPECT_EQ(0, ShadedTexels(CTestDevice::ReadTexture(Device(), m_Renderer.GetCasterTexture(0))));
    EXPECT_EQ(0, ShadedTexels(CTestDevice::ReadTexture(Device(), m_Renderer.GetMaskTexture(0))))
        << "the fish get no shadow";
    EXPECT_GT(ShadedTexels(CTestDevice::ReadTexture(Device(), m_Renderer.GetMaskTexture(1))), 100);
}

TEST_F(ShadowScene, TuningFromTheControlFile)
{
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadFile(LIGHTING_CONTROL_FILE, 0));
    // Reading into no renderer is exercised before the renderer exists.
    ReadShadowTuning(nullptr, tuning);
    m_Renderer.Init(Params());
    ReadShadowTuning(&m_Renderer, tuning);
    ASSERT_NE(nullptr, m_Renderer.GetBlur(1));
    // The control file gives 7 passes of 5 samples, a spread of 0.002, a 2000 x 2000 light view
    // and the colour (0.45, 0.5, 0.3).
    for (size_t k = 0; k < 2; ++k)
    {
        EXPECT_EQ(7, m_Renderer.GetBlur(k)->GetPassCount());
        EXPECT_EQ(5, m_Renderer.GetBlur(k)->GetSamplesPerPass());
        EXPECT_FLOAT_EQ(0.002f, m_Renderer.GetBlur(k)->GetSpread());
    }
    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, 2000.0f, 2000.0f, 1.0f, 10000.0f);
    EXPECT_EQ(ortho, m_Light.GetProjectionMatrix());
    EXPECT_EQ(D3DXCOLOR(0.45f, 0.5f, 0.3f, 1.0f), m_Renderer.GetShadowColor());

    struct Case
    {
        float iterations, steps;
        int32_t passes, samples;
    };
    // Tuning values are floats. -3 gives 0 passes and 2.9 gives 2 samples; 1e12 is held at
    // 2147483647 passes; 7.99 gives 7 and -0.5 gives 0 samples.
    const Case cases[] = {{-3.0f, 2.9f, 0, 2}, {1e12f, 0.0f, 2147483647, 0}, {7.99f, -0.5f, 7, 0}};
    for (const Case& c : cases)
    {
        *tuning.GetValuePointer("Shadow.Blur.IterNum") = c.iterations;
        *tuning.GetValuePointer("Shadow.Blur.StepNum") = c.steps;
        *tuning.GetValuePointer("Shadow.Projective.Width") = 300.0f;
        *tuning.GetValuePointer("Shadow.Color.r") = 0.2f;
        ReadShadowTuning(&m_Renderer, tuning);
        EXPECT_EQ(c.passes, m_Renderer.GetBlur(0)->GetPassCount()) << c.iterations;
        EXPECT_EQ(c.samples, m_Renderer.GetBlur(0)->GetSamplesPerPass()) << c.steps;
    }
    // A width of 300 is a half width, so the view is 600 wide; the height keeps the file's 2000.
    EXPECT_FLOAT_EQ(600.0f, m_Light.GetOrthoWidth());
    EXPECT_FLOAT_EQ(2000.0f, m_Light.GetOrthoHeight());
    EXPECT_FLOAT_EQ(0.2f, m_Renderer.GetShadowColor().r);
}
}  // namespace

namespace
{
// A device reset takes the static map's texture; the next frame draws the map again.
TEST_F(ShadowScene, AStaticMapIsDrawnAgainAfterADeviceReset)
{
    InitWithTuning(7, 5, 0.005f);
    RenderFrame();
    // Caster 0, the lily's, is the static one.
    const int before = ShadedTexels(CTestDevice::ReadTexture(Device(), m_Renderer.GetCasterTexture(0)));
    ASSERT_GT(before, 100);
    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    // The reset makes caster 0's texture again. The static caster sees a new texture and draws its
    // map at the next frame, so the same number of texels is shaded as before.
    ASSERT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters));
    RenderFrame();
    ASSERT_TRUE(m_Renderer.IsReady());
    EXPECT_EQ(before, ShadedTexels(CTestDevice::ReadTexture(Device(), m_Renderer.GetCasterTexture(0))));
}
}  // namespace
