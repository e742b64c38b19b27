// The caustic: its brightness texture, its set-up failures, the water's vertex as it reads it, the
// shader constants and the states of the projection call by call, and the picture of a small water
// grid of our own drawn through it.
#include "Lighting/Caustic.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Utils/ComRef.h"
#include "LogCapture.h"
#include "RecordingDeviceFixture.h"
#include "ResourceForwardingDevice.h"
#include "TestDevice.h"
#include "Water/WaterSurface.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// A small target keeps the tests quick. Measure's middle window is then texels 64 to 191 on each
// axis.
constexpr uint32_t kTargetSize = 256;

// The water grid's vertex, 36 bytes: position, normal, the texture coordinate and the wave's own.
const D3DVERTEXELEMENT9 kWaterVertexLayout[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};
// The count includes the D3DDECL_END element, so it is five. This matches the recorded declaration
// and the array copied below, both of which keep their terminator.
constexpr size_t kWaterLayoutElements = sizeof(kWaterVertexLayout) / sizeof(kWaterVertexLayout[0]);

// ASSERT in a void helper leaves only the helper, so a size mismatch skips the element loop while
// the test goes on. The whose argument names the source in every message.
void ExpectWaterVertexLayout(const std::vector<D3DVERTEXELEMENT9>& elements, const char* whose)
{
    ASSERT_EQ(kWaterLayoutElements, elements.size()) << whose;
    for (size_t i = 0; i < kWaterLayoutElements; ++i)
    {
        const D3DVERTEXELEMENT9& expected = kWaterVertexLayout[i];
        const D3DVERTEXELEMENT9& actual = elements[i];
        EXPECT_EQ(expected.Stream, actual.Stream) << whose << ", element " << i;
        EXPECT_EQ(expected.Offset, actual.Offset) << whose << ", element " << i;
        EXPECT_EQ(expected.Type, actual.Type) << whose << ", element " << i;
        EXPECT_EQ(expected.Method, actual.Method) << whose << ", element " << i;
        EXPECT_EQ(expected.Usage, actual.Usage) << whose << ", element " << i;
        EXPECT_EQ(expected.UsageIndex, actual.UsageIndex) << whose << ", element " << i;
    }
}

// The same normalised (0.25, -0.25, -1) that CausticLightDirection builds.
D3DXVECTOR3 LightDirection()
{
    D3DXVECTOR3 direction(0.25f, -0.25f, -1.0f);
    D3DXVec3Normalize(&direction, &direction);
    return direction;
}

// The grey of a level's texel (x, y): red, green and blue, -1 when they differ.
int LevelGrey(IDirect3DTexture9* texture, UINT level, UINT x, UINT y)
{
    D3DLOCKED_RECT locked;
    // Returns -2 when the level cannot be locked, a value that no expected grey (0 to 255) can
    // match.
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
        return -2;
    // Pitch is in bytes and each X8R8G8B8 texel takes 4, so Pitch / 4 is the row length in texels.
    const uint32_t texel = static_cast<const uint32_t*>(locked.pBits)[y * (locked.Pitch / 4) + x];
    texture->UnlockRect(level);
    const int r = (texel >> 16) & 0xFF;
    const int g = (texel >> 8) & 0xFF;
    const int b = texel & 0xFF;
    return r == g && g == b ? r : -1;
}

class CausticTest : public CTestDeviceFixture
{
protected:
    // The shipped tuning on a small target.
    bool InitShipped(CCaustic& caustic)
    {
        // The values the set-up reads from its keys, with only the target size shrunk.
        const bool initialised = caustic.Init(0.04f, kTargetSize, kTargetSize, 0.07f);
        caustic.SetProjectionSize(0.00155f, 0.00221f);
        caustic.SetNormalScale(7.0f);
        caustic.SetRefraction(0.63f);
        caustic.SetBottomHeight(-37.0f);
        return initialised;
    }
};

TEST_F(CausticTest, BrightnessLevelsAreEverLighterGreys)
{
    struct Case
    {
        float start, step;
        int levels[9];
    };
    // Each expected grey is (start + level x step) x 255, rounded down and clamped. For example,
    // 0.04 + 2 x 0.07 = 0.18 and 0.18 x 255 = 45.9, so level 2 is 45; 0.5 x 255 = 127.5 gives 127.
    const Case cases[] = {
        {0.04f, 0.07f, {10, 28, 45, 63, 81, 99, 117, 135, 153}},
        // No step: no level is brighter, so the pattern has no focus lines.
        {0.3f, 0.0f, {76, 76, 76, 76, 76, 76, 76, 76, 76}},
        // Past white the greys stay white instead of wrapping to dark.
        {0.5f, 0.1f, {127, 153, 178, 204, 229, 255, 255, 255, 255}},
    };
    CCaustic caustic(*CDeviceManager::GetInstance());
    ASSERT_TRUE(InitShipped(caustic));
    for (const Case& c : cases)
    {
        ASSERT_EQ(S_OK, caustic.CreateBrightnessTexture(c.start, c.step));
        IDirect3DTexture9* const texture = caustic.GetBrightnessTexture();
        ASSERT_NE(nullptr, texture);
        // A 256 texel chain has 9 levels: 256, 128, and so on down to 1.
        ASSERT_EQ(9u, texture->GetLevelCount());
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        EXPECT_EQ(256u, desc.Width);
        EXPECT_EQ(256u, desc.Height);
        EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
        EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
        for (UINT level = 0; level < 9; ++level)
        {
            // The last texel of the row. Checking a far texel as well as (0, 0) shows the whole
            // level is one grey; on level 8, last is 0, so both reads are the single texel.
            const UINT last = (256u >> level) - 1;
            EXPECT_EQ(c.levels[level], LevelGrey(texture, level, 0, 0)) << c.start << " + " << c.step << " x " << level;
            EXPECT_EQ(c.levels[level], LevelGrey(texture, level, last, last / 2)) << c.start << ", level " << level;
        }
    }
}

TEST_F(CausticTest, InitFailuresLeaveTheCausticOff)
{
    struct Case
    {
        const char* method;
        // Creations that succeed before the failing one.
        int succeedFirst;
        const char* logged;
    };
    const Case cases[] = {
        // The target's own failure says nothing more here.
        {"GetRenderTarget", 0, nullptr},
        {"CreateVertexShader", 0, "FAILED to load caustic vertex shader\n"},
        {"CreateVertexDeclaration", 0, "FAILED to load caustic vertex shader\n"},
        // The first texture is the target's.
        {"CreateTexture", 1, "FAILED to create caustic texture\n"},
    };
    for (const Case& c : cases)
    {
        // Forwards to the real test device but can be told to fail a named call. The manager is
        // pointed at it so that Init runs through it.
        CResourceForwardingDevice device(Device());
        CDeviceManager::GetInstance()->SetDevice(&device);
        // Queued successes are taken before the standing failure. For CreateTexture this lets the
        // target's texture be made and fails the brightness texture.
        for (int i = 0; i < c.succeedFirst; ++i)
            device.QueueResult(c.method, S_OK);
        device.SetResult(c.method, E_FAIL);
        const CLogCapture log;
        {
            CCaustic caustic(*CDeviceManager::GetInstance());
            EXPECT_FALSE(caustic.Init(0.04f, kTargetSize, kTargetSize, 0.07f)) << c.method;
            EXPECT_FALSE(caustic.IsInitialised());
            // Drops the set-up calls, so the count below sees only what BeginRender and
            // SetTextureProjection do.
            device.ClearCalls();
            EXPECT_EQ(E_FAIL, caustic.BeginRender(D3DXVECTOR3(0, 0, 0), LightDirection()));
            const Camera camera("Viewer");
            caustic.SetTextureProjection(&camera, nullptr);
            EXPECT_EQ(0u, device.CountSetCalls()) << "an uninitialised caustic draws nothing";
        }
        if (c.logged)
        {
            EXPECT_EQ(1u, log.Count(c.logged)) << c.method << ": " << log.Text();
        }
        else
        {
            EXPECT_FALSE(log.Contains("FAILED")) << log.Text();
        }
        // Puts the real device back before this iteration's forwarding device is destroyed.
        CDeviceManager::GetInstance()->SetDevice(Device());
    }
}

namespace
{
// A vertex shader of the version: the position's declaration, count times the line, and the
// position written out.
std::string ShaderOf(const char* version, const std::string& line, int count)
{
    // dcl_position is not counted as an instruction. ShaderOf("vs_1_1", add, 127) holds 127 adds
    // plus the final mov, which is 128 instructions: exactly vs_1_1's limit.
    std::string text = std::string(version) + "\ndcl_position v0\n";
    for (int i = 0; i < count; ++i)
        text += line;
    return text + "mov oPos, v0\n";
}
}  // namespace

// A shader file in the working folder comes first; one that does not work, or is longer than its
// version allows or far longer than the program's own, gives way to the program's own with one line
// (the device never sees a file it need not), a missing one silently. Comments count only towards
// the size.
TEST_F(CausticTest, AWorkingFolderShaderThatFailsGivesWayToTheResource)
{
    const std::string add = "add r0, r0, c1\n";
    const std::string refused = "Caustic.vsh in the working folder is not used: ";
    const std::string huge = ShaderOf("vs_1_1", add, 5000);
    struct Case
    {
        bool file;
        std::string fileText;
        bool refusedByDevice;
        std::string logged;
    };
    // Each case gives the file (if any), whether the device refuses the first shader, and the one
    // log line expected. An empty line means no mention of the working folder. The huge file's
    // 5000 lines of 15 bytes pass 65536 bytes, so the size message is the one expected. The 1000
    // comment lines stay under that size and count for no instructions.
    const Case cases[] = {
        {false, "", false, ""},
        {true, "vs_1_1\nmov oPos, v0\n", false, ""},
        {true, "vs_1_1\nnot an instruction r0\n", false, refused},
        {true, "vs_1_1\nmov oPos, v0\n", true, refused + "the device refuses the assembled shader\n"},
        {true, ShaderOf("vs_1_1", add, 127), false, ""},
        {true, ShaderOf("vs_1_1", add, 128), false, refused + "its 129 instructions are more than the 128 of vs_1_1\n"},
        {true, ShaderOf("vs_2_0", add, 255), false, ""},
        {true, ShaderOf("vs_2_0", add, 256), false, refused + "its 257 instructions are more than the 256 of vs_2_0\n"},
        {true, ShaderOf("vs_1_1", "; a note of the tuner's on the shader below\n", 1000), false, ""},
        {true, huge, false,
         refused + "the file holds " + std::to_string(huge.size()) + " bytes, more than the 65536 of a shader file\n"},
        {true, "ps_2_0\nmov oC0, c0\n", false, refused + "it is no vertex shader of a version from vs_1_0 to vs_3_0\n"},
    };
    for (const Case& c : cases)
    {
        if (c.file)
            std::ofstream(CCaustic::kShaderName, std::ios::binary) << c.fileText;
        CResourceForwardingDevice device(Device());
        CDeviceManager::GetInstance()->SetDevice(&device);
        if (c.refusedByDevice)
            device.QueueResult("CreateVertexShader", E_FAIL);
        const CLogCapture log;
        {
            CCaustic caustic(*CDeviceManager::GetInstance());
            // Init succeeds in every case because any rejected file falls back to the program's
            // shader.
            EXPECT_TRUE(caustic.Init(0.04f, kTargetSize, kTargetSize, 0.07f)) << log.Text();
            EXPECT_NE(nullptr, caustic.GetVertexShader());
        }
        // Removed so the next case, and other tests, never find a leftover file.
        std::remove(CCaustic::kShaderName);
        CDeviceManager::GetInstance()->SetDevice(Device());
        EXPECT_FALSE(log.Contains("FAILED")) << log.Text();
        // Files rejected for text, size, version or instruction count never reach the device, so
        // only the program's shader is created.
        EXPECT_EQ(c.refusedByDevice ? 2u : 1u, device.CountCalls("CreateVertexShader")) << c.logged;
        if (!c.logged.empty())
        {
            EXPECT_EQ(1u, log.Count(c.logged)) << log.Text();
        }
        else
        {
            EXPECT_FALSE(log.Contains("working folder")) << log.Text();
        }
    }
}

// The caustic draws the water's own vertex buffer: its declaration, the water's vertex format and
// the water's vertex record all lay the vertex out as written above.
TEST_F(CausticTest, TheDeclarationReadsTheWaterVertex)
{
    CResourceForwardingDevice device(Device());
    CDeviceManager::GetInstance()->SetDevice(&device);
    {
        CCaustic caustic(*CDeviceManager::GetInstance());
        ASSERT_TRUE(InitShipped(caustic));
        // Init creates exactly one declaration, so element 0 of the recorded list is the
        // caustic's.
        ASSERT_EQ(1u, device.GetDeclarations().size());
        ExpectWaterVertexLayout(device.GetDeclarations()[0], "the caustic's declaration");
    }
    CDeviceManager::GetInstance()->SetDevice(Device());

    D3DVERTEXELEMENT9 fromFormat[MAX_FVF_DECL_SIZE] = {};
    ASSERT_EQ(D3D_OK, D3DXDeclaratorFromFVF(kWaterVertexFormat, fromFormat));
    std::vector<D3DVERTEXELEMENT9> formatElements;
    // The array is copied up to and including the terminator, whose Stream is 0xFF, to match the
    // five elements the helper expects.
    for (const D3DVERTEXELEMENT9& element : fromFormat)
    {
        formatElements.push_back(element);
        if (element.Stream == 0xFF)
            break;
    }
    ExpectWaterVertexLayout(formatElements, "the water's vertex format");

    // 3 + 3 + 2 + 1 floats is 9 x 4 = 36 bytes.
    EXPECT_EQ(36u, sizeof(WaterVertex));
    EXPECT_EQ(36u, D3DXGetFVFVertexSize(kWaterVertexFormat));
    EXPECT_EQ(kWaterVertexLayout[0].Offset, offsetof(WaterVertex, Position));
    EXPECT_EQ(kWaterVertexLayout[1].Offset, offsetof(WaterVertex, Normal));
    EXPECT_EQ(kWaterVertexLayout[2].Offset, offsetof(WaterVertex, U));
    // V follows U directly because the FLOAT2 texture coordinate at offset 24 covers both.
    EXPECT_EQ(kWaterVertexLayout[2].Offset + sizeof(float), offsetof(WaterVertex, V));
    EXPECT_EQ(kWaterVertexLayout[3].Offset, offsetof(WaterVertex, Inner));
}

TEST_F(CausticTest, BeginRenderSetsTheShaderConstantsInOrder)
{
    CResourceForwardingDevice device(Device());
    CDeviceManager::GetInstance()->SetDevice(&device);
    {
        CCaustic caustic(*CDeviceManager::GetInstance());
        ASSERT_TRUE(InitShipped(caustic));

        const D3DXVECTOR3 centre(120.0f, -40.0f, 0.0f);
        const D3DXVECTOR3 light = LightDirection();
        device.ClearCalls();
        ASSERT_EQ(S_OK, caustic.BeginRender(centre, light));

        const std::vector<CResourceForwardingDevice::SShaderConstants>& constants = device.GetShaderConstants();
        std::vector<UINT> registers;
        for (const auto& c : constants)
            registers.push_back(c.uRegister);
        // This is the order of the set calls, so 15 comes before 14.
        EXPECT_EQ((std::vector<UINT>{0, 4, 8, 9, 10, 15, 14}), registers);
        // expectedValues has seven entries, so the indexing below needs exactly seven constants.
        ASSERT_EQ(7u, constants.size());

        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DXMATRIX view;
        D3DXMATRIX projection;
        // The eye sits 400 units back along the light from the centre, looking at the centre.
        const D3DXVECTOR3 eye = centre - 400.0f * light;
        const D3DXVECTOR3 up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &centre, &up);
        // An orthographic scale with depth zeroed. A view-space point 100 units to the right lands
        // at 0.155 in x.
        D3DXMatrixScaling(&projection, 0.00155f, 0.00221f, 0.0f);
        const D3DXMATRIX product = view * projection;
        D3DXMATRIX viewProjection;
        // Transposed, as the register values hold it. Each 16-float matrix fills four registers,
        // so c0 ends at c3, c4 at c7, and c10 at c13, leaving c8, c9, c14 and c15 for single
        // vectors.
        D3DXMatrixTranspose(&viewProjection, &product);
        const std::vector<float> expectedValues[] = {
            std::vector<float>(static_cast<const float*>(identity), static_cast<const float*>(identity) + 16),
            std::vector<float>(static_cast<const float*>(viewProjection), static_cast<const float*>(viewProjection) + 16),
            {-37.0f, 0.63f, 0.0f, 0.0f},
            {light.x, light.y, light.z, 0.0f},
            std::vector<float>(static_cast<const float*>(identity), static_cast<const float*>(identity) + 16),
            {7.0f, 7.0f, 1.0f, 1.0f},
            {0.5f, 0.0f, 0.0f, 0.0f},
        };
        for (size_t i = 0; i < constants.size(); ++i)
        {
            ASSERT_EQ(expectedValues[i].size(), constants[i].Values.size()) << "register " << registers[i];
            for (size_t k = 0; k < expectedValues[i].size(); ++k)
                EXPECT_NEAR(expectedValues[i][k], constants[i].Values[k], 1e-6f) << "register " << registers[i] << "." << k;
        }
        EXPECT_EQ(view, caustic.GetViewMatrix());
        EXPECT_EQ(projection, caustic.GetProjectionMatrix());

        // BeginRender binds only stage 0, with the brightness chain and not the target being drawn
        // into.
        const std::vector<SDeviceCall> textures = device.GetCallsOf("SetTexture");
        ASSERT_EQ(1u, textures.size());
        EXPECT_EQ((std::vector<uint64_t>{0, uint64_t(uintptr_t(caustic.GetBrightnessTexture()))}), textures[0].Args);
        EXPECT_EQ(1u, device.CountCalls("SetVertexShader"));
        EXPECT_EQ(1u, device.CountCalls("SetVertexDeclaration"));
        EXPECT_EQ(S_OK, caustic.EndRender());
    }
    CDeviceManager::GetInstance()->SetDevice(Device());
}

TEST_F(CausticTest, TextureProjectionStates)
{
    CResourceForwardingDevice device(Device());
    CDeviceManager::GetInstance()->SetDevice(&device);
    {
        CCaustic caustic(*CDeviceManager::GetInstance());
        ASSERT_TRUE(InitShipped(caustic));
        // Straight down, so that the caustic's x runs against the world's x and its y with the world's y.
        caustic.SetProjectionSize(0.001f, 0.002f);
        const D3DXVECTOR3 centre(10.0f, 20.0f, 0.0f);
        ASSERT_EQ(S_OK, caustic.BeginRender(centre, D3DXVECTOR3(0.0f, 0.0f, -1.0f)));
        ASSERT_EQ(S_OK, caustic.EndRender());
        Camera camera("Viewer");
        camera.SetPosition(D3DXVECTOR3(30.0f, -300.0f, 80.0f));
        camera.SetTargetPoint(D3DXVECTOR3(0.0f, 0.0f, -30.0f));
        camera.UpdateViewMatrix();

        ComRef<IDirect3DTexture9> leaf;
        ASSERT_EQ(S_OK, Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &leaf, nullptr));
        DiffuseAlphaMap withTexture;
        withTexture.AddTexture(leaf.Get());
        // Mirror and border differ from the default map's modes, so seeing them on sampler 1 shows
        // they were copied from the map.
        withTexture.SetAddressModes(D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER);
        DiffuseAlphaMap withoutTexture;

        struct Case
        {
            Map* map;
            IDirect3DBaseTexture9* stageOneTexture;
            DWORD addressU, addressV;
        };
        const Case cases[] = {
            {&withTexture, leaf.Get(), D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER},
            {&withoutTexture, nullptr, withoutTexture.GetAddressU(), withoutTexture.GetAddressV()},
            {nullptr, nullptr, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
        };
        for (const Case& c : cases)
        {
            device.ClearCalls();
            caustic.SetTextureProjection(&camera, c.map);
            // What the device holds: the manager skips values it already has.
            const CDeviceManager& manager = *CDeviceManager::GetInstance();
            struct Stage
            {
                DWORD stage;
                D3DTEXTURESTAGESTATETYPE type;
                DWORD value;
            };
            const Stage stages[] = {
                {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},     {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},     {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                {1, D3DTSS_COLORARG1, D3DTA_CURRENT},     {1, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},     {1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                {2, D3DTSS_COLOROP, D3DTOP_DISABLE},      {2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
                {0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION},
                {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
                {1, D3DTSS_TEXCOORDINDEX, c.map ? c.map->GetTexCoordIndex() : 0},
            };
            for (const Stage& s : stages)
                EXPECT_EQ(s.value, manager.GetTextureStageState(s.stage, s.type))
                    << "stage " << s.stage << " state " << s.type;
            // Clamping the projected caustic means points outside its area take edge texels
            // instead of a repeat of the pattern.
            EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), manager.GetSamplerState(0, D3DSAMP_ADDRESSU));
            EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), manager.GetSamplerState(0, D3DSAMP_ADDRESSV));
            EXPECT_EQ(c.addressU, manager.GetSamplerState(1, D3DSAMP_ADDRESSU));
            EXPECT_EQ(c.addressV, manager.GetSamplerState(1, D3DSAMP_ADDRESSV));
            const D3DRENDERSTATETYPE blendStates[] = {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND,
                                                      D3DRS_ALPHATESTENABLE, D3DRS_FOGCOLOR};
            // Dest colour times source plus source colour times dest gives 2 x src x dst. A 0x80
            // texel (about 0.502) leaves the frame almost unchanged (x 1.004), and lighter texels
            // brighten it. Grey fog fades the layer toward that same no-change value.
            const DWORD blendValues[] = {TRUE, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, TRUE, 0xFF808080};
            for (size_t i = 0; i < 5; ++i)
                EXPECT_EQ(blendValues[i], manager.GetRenderState(blendStates[i]));

            const std::vector<SDeviceCall> textures = device.GetCallsOf("SetTexture");
            // Stage 0 gets the caustic target and stage 1 the alpha texture, or null when there is
            // none.
            ASSERT_EQ(2u, textures.size());
            EXPECT_EQ((std::vector<uint64_t>{0, uint64_t(uintptr_t(caustic.GetTexture()))}), textures[0].Args);
            EXPECT_EQ((std::vector<uint64_t>{1, uint64_t(uintptr_t(c.stageOneTexture))}), textures[1].Args);
            const std::vector<SDeviceCall> shaders = device.GetCallsOf("SetPixelShader");
            ASSERT_EQ(1u, shaders.size());
            EXPECT_EQ(0u, shaders[0].Args[0]);
        }

        // A point of the bottom seen by the camera lands where the caustic drew it: 100 units along
        // the world's x is -0.1 in the caustic's x, 50 along its y +0.1.
        D3DXMATRIX toTexture;
        device.GetTransform(D3DTS_TEXTURE0, &toTexture);
        EXPECT_EQ(toTexture, D3DXMATRIX(*CDeviceManager::GetInstance()->GetTransform(D3DTS_TEXTURE0)))
            << "the device manager knows the matrix the device has";
        // A point at the bottom height used in InitShipped, 100 units along x and 50 along y from
        // the centre.
        const D3DXVECTOR3 world(centre.x + 100.0f, centre.y + 50.0f, -37.0f);
        D3DXVECTOR3 cameraSpace;
        D3DXVec3TransformCoord(&cameraSpace, &world, &camera.GetViewMatrix());
        D3DXVECTOR4 uv;
        D3DXVec3Transform(&uv, &cameraSpace, &toTexture);
        // The caustic's -0.1 maps to u = 0.5 + 0.5 x -0.1 = 0.45. Its +0.1 maps to v = 0.5 - 0.5 x
        // 0.1 = 0.45, with v running the other way.
        EXPECT_NEAR(0.45f, uv.x, 1e-4f);
        EXPECT_NEAR(0.45f, uv.y, 1e-4f);
    }
    CDeviceManager::GetInstance()->SetDevice(Device());
}

// A water grid of our own, 200 units square around the origin, its normals from the slope of a
// wave across it (none for still water).
class CausticPicture : public CausticTest
{
protected:
    // There are 65 x 65 = 4225 vertices, which fits 16-bit indices.
    static constexpr int kCells = 64;
    static constexpr float kExtent = 200.0f;

    void MakeGrid(float amplitude)
    {
        m_Vertices.clear();
        m_Indices.clear();
        // The wave number for a 25 unit wavelength.
        const float k = 2.0f * 3.14159265f / 25.0f;
        for (int row = 0; row <= kCells; ++row)
            for (int column = 0; column <= kCells; ++column)
            {
                const float x = -kExtent / 2 + kExtent * column / kCells;
                const float y = -kExtent / 2 + kExtent * row / kCells;
                // The slopes are the derivatives of amplitude x sin(k x) and amplitude x sin(0.7 k
                // y); the extra 0.7 comes from the chain rule.
                const float slopeX = amplitude * k * std::cos(k * x);
                const float slopeY = amplitude * k * std::cos(k * 0.7f * y) * 0.7f;
                // (-dh/dx, -dh/dy, 1) is the surface normal of a height field; with zero amplitude
                // it stays (0, 0, 1).
                D3DXVECTOR3 normal(-slopeX, -slopeY, 1.0f);
                D3DXVec3Normalize(&normal, &normal);
                m_Vertices.push_back(
                    {D3DXVECTOR3(x, y, 0.0f), normal, float(column) / kCells, float(row) / kCells, 0.0f});
            }
        for (int row = 0; row < kCells; ++row)
            for (int column = 0; column < kCells; ++column)
            {
                // Two triangles per cell. For row 0, column 0, a = 0 and b = 65, giving (0, 1, 65)
                // and (1, 66, 65).
                const uint16_t a = uint16_t(row * (kCells + 1) + column);
                const uint16_t b = uint16_t(a + kCells + 1);
                for (const uint16_t index : {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b})
                    m_Indices.push_back(index);
            }
    }

    // The caustic of the grid, as the frame draws it: added onto the neutral grey.
    CTestImage Draw(CCaustic& caustic)
    {
        CDeviceManager& manager = *CDeviceManager::GetInstance();
        manager.PushStates();
        Device()->BeginScene();
        EXPECT_EQ(S_OK, caustic.BeginRender(D3DXVECTOR3(0, 0, 0), LightDirection()));
        // Cleared after BeginRender, because only then is the caustic target bound.
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, CCaustic::kNeutralGrey, 1.0f, 0);
        manager.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        manager.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        manager.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        manager.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        manager.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        manager.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        manager.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        manager.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Depth is off so every triangle adds its grey, however they overlap.
        manager.SetRenderState(D3DRS_ZENABLE, FALSE);
        Device()->SetPixelShader(nullptr);
        Device()->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(m_Vertices.size()), UINT(m_Indices.size() / 3),
                                         m_Indices.data(), D3DFMT_INDEX16, m_Vertices.data(), sizeof(WaterVertex));
        EXPECT_EQ(S_OK, caustic.EndRender());
        Device()->EndScene();
        // Cleared so the caustic's vertex shader is not left on the shared test device.
        Device()->SetVertexShader(nullptr);
        manager.PopStates();
        return CTestDevice::ReadTexture(Device(), caustic.GetTexture());
    }

    struct SLevels
    {
        double mean = 0;
        int brightest = 0;
    };

    // Over the middle of the target, which the grid covers whatever its waves.
    static SLevels Measure(const CTestImage& image)
    {
        SLevels levels;
        int count = 0;
        for (uint32_t y = kTargetSize / 4; y < 3 * kTargetSize / 4; ++y)
            for (uint32_t x = kTargetSize / 4; x < 3 * kTargetSize / 4; ++x)
            {
                // The image is grey, so the green channel alone gives the level.
                const int green = int(image.Pixel(x, y) >> 8 & 0xFF);
                levels.mean += green;
                levels.brightest = std::max(levels.brightest, green);
                ++count;
            }
        // The window holds 128 x 128 = 16384 texels.
        levels.mean /= count;
        return levels;
    }

    std::vector<WaterVertex> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

TEST_F(CausticPicture, StillWaterIsEvenAndWavesFocusThinBrightLines)
{
    CCaustic caustic(*CDeviceManager::GetInstance());
    ASSERT_TRUE(InitShipped(caustic));
    // The grid fills most of the target.
    caustic.SetProjectionSize(1.6f / kExtent, 1.6f / kExtent);

    MakeGrid(0.0f);
    const SLevels still = Measure(Draw(caustic));
    MakeGrid(0.12f);
    const CTestImage wavy = Draw(caustic);
    const SLevels waves = Measure(wavy);

    // The threshold is 0x80 + 5 = 133, so still water must add at least a visible grey.
    EXPECT_GT(still.mean, 0x80 + 5) << "the grid adds its grey onto the neutral grey";
    EXPECT_LT(still.brightest - still.mean, 6.0) << "still water: no lines";
    EXPECT_GT(waves.brightest - waves.mean, 40.0) << "waves: lines far brighter than the mean " << waves.mean;
    int lineTexels = 0;
    for (uint32_t y = kTargetSize / 4; y < 3 * kTargetSize / 4; ++y)
        for (uint32_t x = kTargetSize / 4; x < 3 * kTargetSize / 4; ++x)
            lineTexels += int(wavy.Pixel(x, y) >> 8 & 0xFF) > waves.mean + 30 ? 1 : 0;
    // 256 x 256 / 4 / 5 = 3276, a fifth of the 16384 measured texels.
    EXPECT_LT(lineTexels, int(kTargetSize * kTargetSize / 4 / 5)) << "the lines are thin";
    EXPECT_GT(lineTexels, 0);
}
}  // namespace
