/*
 * Tests DXUtil helpers on a test device or a recording device. It checks a textured screen
 * rectangle that must cover exactly the given size before and after a device reset, and gamma
 * ramps built from a device ramp read once. It also checks the projection of view points to
 * viewport pixels, table and vertex fog render states, and textures loaded from a folder mounted
 * in the main storage, which must raise the loaded-texture counter. GammaDevice replaces the
 * device's ramp with a known one and keeps what is set.
 */
#include "Engine/Graphics/DXUtilHelpers.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"

#include "RecordingDevice.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ScreenQuad : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        // The managed pool survives a device reset, so the same texture can be drawn in both
        // rounds.
        ASSERT_EQ(S_OK, Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pTexture, nullptr));
        D3DLOCKED_RECT locked;
        m_pTexture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                static_cast<DWORD*>(locked.pBits)[y * locked.Pitch / 4 + x] = 0xFFFF0000;
        m_pTexture->UnlockRect(0);
    }

    void TearDown() override
    {
        // Released before the base teardown takes down the device.
        m_pTexture.Reset();
        CTestDeviceFixture::TearDown();
    }

    CTestImage DrawQuad(int width, int height)
    {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        Device()->BeginScene();
        // DrwaRect draws the texture over a width x height rectangle from the top-left corner, as
        // the checks below require.
        DXUtil::DrwaRect(Device(), width, height, m_pTexture.Get());
        Device()->EndScene();
        return TestDevice().ReadBackBuffer();
    }

    ComRef<IDirect3DTexture9> m_pTexture;
};

TEST_F(ScreenQuad, CoversTheRectangleAndSurvivesADeviceReset)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round ? "after a reset" : "first drawing");
        const CTestImage image = DrawQuad(100, 50);
        ASSERT_FALSE(image.IsEmpty());
        // (0, 0) and (99, 49) are the first and last pixels of 100 x 50; (100, 20) and (20, 50)
        // lie just past the right and bottom edges.
        EXPECT_EQ(0xFF0000u, image.Pixel(0, 0) & 0xFFFFFF);
        EXPECT_EQ(0xFF0000u, image.Pixel(99, 49) & 0xFFFFFF);
        EXPECT_EQ(0u, image.Pixel(100, 20) & 0xFFFFFF);
        EXPECT_EQ(0u, image.Pixel(20, 50) & 0xFFFFFF);
        D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
        // The reset closes each round, so the second round draws on the reset device.
        ASSERT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters));
    }
}

// Fills the ramp with entry i = i x 257 and keeps what is set.
class GammaDevice : public CRecordingDevice
{
public:
    void STDMETHODCALLTYPE GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override
    {
        // The base call records the call, which CountCalls reads below.
        CRecordingDevice::GetGammaRamp(swapChain, ramp);
        for (int i = 0; i < 256; ++i)
            ramp->red[i] = ramp->green[i] = ramp->blue[i] = WORD(i * 257);
    }
    void STDMETHODCALLTYPE SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override
    {
        CRecordingDevice::SetGammaRamp(swapChain, flags, ramp);
        // Keeps the ramp last set so the test can read its entries.
        m_Set = *ramp;
    }
    D3DGAMMARAMP m_Set = {};
};

TEST(GammaRamp, EveryCallStartsFromTheFirstRamp)
{
    GammaDevice device;
    DXUtil::ApplyGammaRamp(&device, DXUtil::GammaLinear, 0.5);
    // The kept entry is the low byte moved up: i x 257 << 8 keeps i x 256.
    EXPECT_EQ(50 * 128, device.m_Set.green[50]);
    DXUtil::ApplyGammaRamp(&device, DXUtil::GammaLinear, 1.5);
    // Two applications read the device ramp only once, so the second starts from that first ramp
    // rather than from what the first call set.
    EXPECT_EQ(1u, device.CountCalls("GetGammaRamp"));
    struct Entry
    {
        int index;
        WORD value;
    };
    // Red and blue must follow the same ramp as green.
    for (const Entry& e : {Entry{0, 0}, Entry{1, 256}, Entry{2, 768}, Entry{100, 38400}, Entry{255, WORD(97920)}})
    {
        EXPECT_EQ(e.value, device.m_Set.red[e.index]) << e.index;
        EXPECT_EQ(e.value, device.m_Set.blue[e.index]) << e.index;
    }
    EXPECT_EQ(65535, DXUtil::GammaPower(65535, 2.2));
    EXPECT_EQ(46340, DXUtil::GammaPower(32768, 2.0)) << "sqrt(0.5) x 65535";
    // Zero and full scale map to themselves.
    EXPECT_EQ(0, DXUtil::GammaPower(0, 2.0));
}

class ProjectToScreen : public CTestDeviceFixture
{
};

TEST_F(ProjectToScreen, MapsTheViewToViewportPixels)
{
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    CDeviceManager::GetInstance()->SetTransform(D3DTS_VIEW, &view);
    CDeviceManager::GetInstance()->SetTransform(D3DTS_PROJECTION, &projection);
    // Viewport origin 10, 10, size 200 x 100, depth 0 to 1.
    const D3DVIEWPORT9 viewport = {10, 10, 200, 100, 0.0f, 1.0f};
    Device()->SetViewport(&viewport);
    struct Case
    {
        D3DXVECTOR3 point;
        float x, y;
    };
    // At depth 5 with a 90 degree field of view the view spans -5 to 5; offsets are not added.
    const Case cases[] = {{{0, 0, 5}, 100, 50}, {{5, 5, 5}, 200, 0}, {{-2.5f, -5, 5}, 50, 100}};
    // Screen y grows downward: y = 5 maps to 0 and y = -5 to 100, while x = -2.5 is a quarter of
    // the way across 200, giving 50.
    for (const Case& t : cases)
    {
        const D3DXVECTOR3 screen = DXUtil::ProjectToScreen(t.point);
        EXPECT_NEAR(t.x, screen.x, 1e-3) << t.point.x << "," << t.point.y;
        EXPECT_NEAR(t.y, screen.y, 1e-3) << t.point.x << "," << t.point.y;
    }
}

TEST(Fog, LinearSetsItsRangeOtherModesTheirDensity)
{
    CRecordingDevice device;
    CDeviceManager::GetInstance()->SetDevice(&device);
    // FogSettings fields in order: colour, mode, rangeFog, density, start, end.
    DXUtil::ApplyTableFog({0xFF808080, D3DFOG_LINEAR, FALSE, 0.5f, 10.0f, 20.0f});
    EXPECT_EQ(TRUE, device.GetStoredRenderState(D3DRS_FOGENABLE));
    EXPECT_EQ(D3DFOG_LINEAR, device.GetStoredRenderState(D3DRS_FOGTABLEMODE));
    EXPECT_EQ(CRecordingDevice::FloatBits(10.0f), device.GetStoredRenderState(D3DRS_FOGSTART));
    EXPECT_EQ(CRecordingDevice::FloatBits(20.0f), device.GetStoredRenderState(D3DRS_FOGEND));
    // Linear fog leaves density at its untouched value of 0.
    EXPECT_EQ(0u, device.GetStoredRenderState(D3DRS_FOGDENSITY));

    DXUtil::ApplyVertexFog({0xFF000000, D3DFOG_EXP, TRUE, 0.25f, 1.0f, 2.0f});
    EXPECT_EQ(CRecordingDevice::FloatBits(0.25f), device.GetStoredRenderState(D3DRS_FOGDENSITY));
    EXPECT_EQ(D3DFOG_EXP, device.GetStoredRenderState(D3DRS_FOGVERTEXMODE));
    EXPECT_EQ(TRUE, device.GetStoredRenderState(D3DRS_RANGEFOGENABLE));
    DXUtil::ApplyVertexFog({0xFF000000, D3DFOG_NONE, FALSE, 0.25f, 1.0f, 2.0f});
    // A mode of D3DFOG_NONE switches fog off.
    EXPECT_EQ(FALSE, device.GetStoredRenderState(D3DRS_FOGENABLE));
    // Leaves the manager with no pointer to the local device.
    CDeviceManager::GetInstance()->SetDevice(nullptr);
}

class StorageTextures : public CTestDeviceFixture
{
};

TEST_F(StorageTextures, LoadFromTheMainStorageAndCountAsLoaded)
{
    CTestFolder folder("DXUtilTextures");
    ComRef<IDirect3DTexture9> made;
    ASSERT_EQ(S_OK, Device()->CreateTexture(8, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &made, nullptr));
    // An 8 x 4 image saved as a BMP in the test folder.
    const std::string path = folder.GetPath() + "\\picture.bmp";
    ASSERT_EQ(S_OK, D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_BMP, made.Get(), nullptr));
    made.Reset();
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.GetPath().c_str());
    // Mounting the folder makes picture.bmp a file of the main storage.
    Storage::GetMainStorage()->AddStorage(&disk, true);

    CDeviceManager* manager = CDeviceManager::GetInstance();
    const uint32_t before = manager->GetLoadedTextureMemory();
    const ComRef<IDirect3DTexture9> plain = DXUtil::LoadTextureFromStorage("picture.bmp");
    ASSERT_TRUE(plain);
    EXPECT_GT(manager->GetLoadedTextureMemory(), before);
    D3DXIMAGE_INFO info = {};
    const ComRef<IDirect3DTexture9> exact = DXUtil::LoadTextureFromStorageEx(
        "picture.bmp", 0, 0, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, &info);
    ASSERT_TRUE(exact);
    EXPECT_EQ(8u, info.Width);
    EXPECT_EQ(4u, info.Height);
    EXPECT_FALSE(DXUtil::LoadTextureFromStorage("absent.bmp"));
    EXPECT_FALSE(DXUtil::LoadCubeTextureFromStorage("absent.dds"));
    // Unmounted before disk goes out of scope.
    Storage::GetMainStorage()->RemoveStorage(&disk);

    D3DSURFACE_DESC desc;
    EXPECT_TRUE(DXUtil::GetRenderTargetDesc(Device(), &desc));
    // The test device's render target is 256 pixels wide.
    EXPECT_EQ(256u, desc.Width);
}
} // namespace
