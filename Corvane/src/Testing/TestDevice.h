// A real Direct3D 9 device for drawing tests, created in the virtual display: a 256x256 windowed
// X8R8G8B8 back buffer with a D24S8 depth-stencil, HAL, hardware vertex processing, handed to
// CDeviceManager::SetDevice. ReadBackBuffer copies the back buffer into memory for pixel checks.
//
//   class MyTest : public CTestDeviceFixture {};
//   TEST_F(MyTest, Draws) {
//       Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
//       Device()->BeginScene(); ... Device()->EndScene();
//       const CTestImage image = TestDevice().ReadBackBuffer();
//       EXPECT_EQ(image.Pixel(10, 10) & 0xFFFFFF, 0x000000u);
//   }
#pragma once

#include "Engine/Utils/ComRef.h"

#include <windows.h>
#include <d3d9.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A copy of a render target: 32-bit A8R8G8B8/X8R8G8B8 pixels, rows top-down without padding.
struct CTestImage
{
    uint32_t uWidth = 0;
    uint32_t uHeight = 0;
    std::vector<uint32_t> Pixels;

    uint32_t Pixel(uint32_t x, uint32_t y) const { return Pixels[y * uWidth + x]; }
    bool IsEmpty() const { return Pixels.empty(); }
};

class CTestDevice
{
public:
    static constexpr UINT kWidth = 256;
    static constexpr UINT kHeight = 256;

    CTestDevice() = default;
    ~CTestDevice();
    CTestDevice(const CTestDevice&) = delete;
    CTestDevice& operator=(const CTestDevice&) = delete;

    // Opens the window (shown when visible), creates the device and hands it to the device
    // manager. False, with the reason in GetError(), when any step fails.
    bool Create(bool visible = false);
    // Releases the device and the Direct3D object and closes the window; the device manager is
    // left pointing at no device.
    void Destroy();

    IDirect3D9* GetDirect3D() const { return m_pDirect3D.Get(); }
    IDirect3DDevice9* GetDevice() const { return m_pDevice.Get(); }
    HWND GetWindow() const { return m_hWindow; }
    // The parameters the device was created with; a test may reset the device with them.
    D3DPRESENT_PARAMETERS GetPresentParameters() const { return m_Parameters; }
    const char* GetError() const { return m_pError; }

    // The current render target (the back buffer unless a test changed it), through a
    // system-memory surface. Empty on failure.
    CTestImage ReadBackBuffer() const;
    // One frame: the target cleared to the canvas colour and the depth to 1, draw() between
    // BeginScene and EndScene, then the render target read back.
    CTestImage DrawFrame(D3DCOLOR canvas, const std::function<void()>& draw) const;
    static CTestImage ReadSurface(IDirect3DDevice9* pDevice, IDirect3DSurface9* pRenderTarget);
    // Level 0 of a render-target texture. Empty on failure.
    static CTestImage ReadTexture(IDirect3DDevice9* pDevice, IDirect3DTexture9* pTexture);

private:
    bool Fail(const char* reason);

    HWND m_hWindow = nullptr;
    ComRef<IDirect3D9> m_pDirect3D;
    ComRef<IDirect3DDevice9> m_pDevice;
    D3DPRESENT_PARAMETERS m_Parameters{};
    const char* m_pError = "";
};

// Creates a hidden test device before each test and destroys it after, then resets the singletons
// (ResetSingletons); the test fails at once when no device can be made.
class CTestDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CTestDevice& TestDevice() { return m_TestDevice; }
    IDirect3DDevice9* Device() const { return m_TestDevice.GetDevice(); }

private:
    CTestDevice m_TestDevice;
};
