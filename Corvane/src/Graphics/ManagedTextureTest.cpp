/*
 * Tests that a managed texture is created once, is rebuilt after a device reset at its size and
 * can be used as a render target. They also check that a failed creation reports its result and is
 * retried, and that the resource registry counts plain and cube textures but logs and skips a
 * volume texture. The failure test replaces the device with a recording device and sets null again
 * at its end.
 */
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Utils/Log.h"

#include "LogCapture.h"
#include "RecordingDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

namespace
{
class ManagedTexture : public CTestDeviceFixture
{
protected:
    // Clears the texture through the device and reads it back: the texture is a working target.
    uint32_t ClearAndRead(IDirect3DTexture9* texture, D3DCOLOR colour)
    {
        ComRef<IDirect3DSurface9> surface;
        ComRef<IDirect3DSurface9> backBuffer;
        texture->GetSurfaceLevel(0, &surface);
        // The current target is saved and put back after the read, so later drawing goes to it
        // again.
        Device()->GetRenderTarget(0, &backBuffer);
        Device()->SetRenderTarget(0, surface.Get());
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        const CTestImage image = CTestDevice::ReadSurface(Device(), surface.Get());
        Device()->SetRenderTarget(0, backBuffer.Get());
        // Pixel (10, 10) lies inside every texture cleared here. An empty read gives 0, so the
        // comparison fails instead of reading outside the image.
        return image.IsEmpty() ? 0 : image.Pixel(10, 10);
    }
};

TEST_F(ManagedTexture, CreatedOnceAndAgainAfterADeviceReset)
{
    const auto target = MakeCounted<CManagedTexture>(64, 32, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    const auto kept = MakeCounted<CManagedTexture>(16, 16, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    IDirect3DTexture9* first = target->GetTexture();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, target->GetTexture()) << "two requests create one texture";
    EXPECT_EQ(S_OK, target->GetLastResult());
    IDirect3DTexture9* managed = kept->GetTexture();
    ASSERT_NE(nullptr, managed);

    // Resets with the fixture device's own parameters, which succeeds only if no default-pool
    // texture is still held.
    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    ASSERT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters))
        << "a default-pool texture left alive makes the reset fail";
    EXPECT_EQ(managed, kept->GetTexture()) << "a managed-pool texture survives";
    IDirect3DTexture9* again = target->GetTexture();
    ASSERT_NE(nullptr, again);
    D3DSURFACE_DESC desc;
    again->GetLevelDesc(0, &desc);
    EXPECT_EQ(64u, desc.Width);
    EXPECT_EQ(32u, desc.Height);
    // The target is X8R8G8B8, so alpha is masked off and only the green of 0xFF00FF00 is compared.
    EXPECT_EQ(0x00FF00u, ClearAndRead(again, 0xFF00FF00) & 0xFFFFFF);
}

TEST(ManagedTextureFailure, ReportsTheResultAndRetries)
{
    CRecordingDevice device;
    device.SetResult("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    CDeviceManager::GetInstance()->SetDevice(&device);
    const auto texture = MakeCounted<CManagedTexture>(8, 8, D3DFMT_A8R8G8B8, 0, D3DPOOL_DEFAULT);
    EXPECT_EQ(nullptr, texture->GetTexture());
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, texture->GetLastResult());
    texture->GetTexture();
    // The first failure kept no texture, so the second request called CreateTexture again.
    EXPECT_EQ(2u, device.CountCalls("CreateTexture"));
    CDeviceManager::GetInstance()->SetDevice(nullptr);
}

TEST_F(ManagedTexture, RegistryAddsPlainAndCubeTexturesOnly)
{
    CResourceManager* registry = CResourceManager::GetInstance();
    ComRef<IDirect3DTexture9> plain;
    ComRef<IDirect3DCubeTexture9> cube;
    ComRef<IDirect3DVolumeTexture9> volume;
    ASSERT_EQ(S_OK, Device()->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain, nullptr));
    ASSERT_EQ(S_OK, Device()->CreateCubeTexture(8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &cube, nullptr));
    ASSERT_EQ(S_OK, Device()->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr));

    const uint32_t start = registry->GetTotal();
    registry->AddTexture(plain.Get());
    registry->AddTexture(plain.Get());
    // A 64 x 64 A8R8G8B8 texture is 64 * 64 * 4 = 16384 bytes, added once per call.
    EXPECT_EQ(start + 2 * 16384, registry->GetTotal()) << "the same texture counts each time";
    registry->AddTexture(cube.Get());
    // Each of the six 8 x 8 R5G6B5 cube faces is 8 * 8 * 2 = 128 bytes.
    EXPECT_EQ(start + 2 * 16384 + 6 * 128, registry->GetTotal());
    const CLogCapture log;
    registry->AddTexture(volume.Get());
    EXPECT_EQ(start + 2 * 16384 + 6 * 128, registry->GetTotal());
    // The volume texture adds nothing to the total and is reported in the log instead.
    EXPECT_TRUE(log.Contains("CResourceManager: unknown texture type: 4\n"));
}
} // namespace
