/*
 * Creates and tears down a windowed Direct3D 9 device for drawing tests and copies render targets
 * back into memory. Create builds the window, then the Direct3D object, then the device, and hands
 * the device to the device manager. Any failing step goes through Fail, which records the reason
 * and calls Destroy. Destroy releases whatever exists, so it also cleans up after a partial
 * Create. The read-back helpers return an empty CTestImage when any call they make fails.
 */
#include "TestDevice.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Singleton.h"

#include <cstring>

namespace
{
const char* const kWindowClass = "CorvaneTestDevice";

ATOM RegisterTestWindowClass()
{
    // The function-local static registers the class once per process, and later calls return the
    // same atom. If that one registration failed, the atom stays 0 and every Create fails.
    static const ATOM atom = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassA(&windowClass);
    }();
    return atom;
}
}

CTestDevice::~CTestDevice()
{
    Destroy();
}

// Returns false so each failing step of Create can end with a single return. Destroy takes down
// what the earlier steps built.
bool CTestDevice::Fail(const char* reason)
{
    m_pError = reason;
    Destroy();
    return false;
}

bool CTestDevice::Create(bool visible)
{
    // A Create on a live object first releases the previous device and window, so the object never
    // holds two of them.
    Destroy();
    if (!RegisterTestWindowClass())
        return Fail("RegisterClass failed");

    RECT frame = {0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)};
    // Grows the rectangle by the frame and title bar, so the client area, not the outer window, is
    // 256x256, matching the back buffer.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    m_hWindow = CreateWindowA(kWindowClass, "Corvane test device", WS_OVERLAPPEDWINDOW, 0, 0,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (!m_hWindow)
        return Fail("CreateWindow failed");
    if (visible)
        ShowWindow(m_hWindow, SW_SHOWNOACTIVATE);

    m_pDirect3D.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    if (!m_pDirect3D)
        return Fail("Direct3DCreate9 failed");

    m_Parameters = D3DPRESENT_PARAMETERS{};
    m_Parameters.BackBufferWidth = kWidth;
    m_Parameters.BackBufferHeight = kHeight;
    m_Parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    m_Parameters.BackBufferCount = 1;
    m_Parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_Parameters.hDeviceWindow = m_hWindow;
    m_Parameters.Windowed = TRUE;
    m_Parameters.EnableAutoDepthStencil = TRUE;
    m_Parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    m_Parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    // CreateDevice gets a copy, so m_Parameters stays as built here whatever the call writes back
    // into its argument.
    D3DPRESENT_PARAMETERS parameters = m_Parameters;
    if (FAILED(m_pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWindow,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &m_pDevice)))
        return Fail("CreateDevice failed");

    CDeviceManager::GetInstance()->SetDevice(m_pDevice.Get());
    return true;
}

void CTestDevice::Destroy()
{
    if (m_pDevice)
    {
        CDeviceManager* const pManager = CDeviceManager::PeekInstance();
        // The manager is touched only when it exists and still holds this device, so a device a
        // test set there itself is left alone.
        if (pManager && pManager->GetDevice() == m_pDevice.Get())
        {
            // Pools and other device objects give up what they made on this device, so the next
            // test's device re-creates them instead of drawing from released buffers.
            pManager->NotifyDeviceLost();
            pManager->SetDevice(nullptr);
        }
        // Releases the device before the Direct3D object that made it, and both before the window
        // they draw into.
        m_pDevice.Reset();
    }
    m_pDirect3D.Reset();
    if (m_hWindow)
    {
        DestroyWindow(m_hWindow);
        m_hWindow = nullptr;
    }
}

CTestImage CTestDevice::ReadBackBuffer() const
{
    CTestImage image;
    if (!m_pDevice)
        return image;
    ComRef<IDirect3DSurface9> target;
    if (FAILED(m_pDevice->GetRenderTarget(0, &target)))
        return image;
    return ReadSurface(m_pDevice.Get(), target.Get());
}

CTestImage CTestDevice::DrawFrame(D3DCOLOR canvas, const std::function<void()>& draw) const
{
    if (!m_pDevice)
        return CTestImage();
    // Depth is cleared to 1.0 and stencil to 0. The HRESULTs of the scene calls and of draw itself
    // are not checked.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, canvas, 1.0f, 0);
    m_pDevice->BeginScene();
    draw();
    m_pDevice->EndScene();
    return ReadBackBuffer();
}

CTestImage CTestDevice::ReadTexture(IDirect3DDevice9* pDevice, IDirect3DTexture9* pTexture)
{
    ComRef<IDirect3DSurface9> surface;
    if (!pTexture || FAILED(pTexture->GetSurfaceLevel(0, &surface)))
        return CTestImage();
    return ReadSurface(pDevice, surface.Get());
}

CTestImage CTestDevice::ReadSurface(IDirect3DDevice9* pDevice, IDirect3DSurface9* pRenderTarget)
{
    CTestImage image;
    D3DSURFACE_DESC desc;
    if (!pDevice || !pRenderTarget || FAILED(pRenderTarget->GetDesc(&desc)))
        return image;
    ComRef<IDirect3DSurface9> pCopy;
    // GetRenderTargetData needs a system-memory surface of the same size and format as the target,
    // and only that copy is locked.
    if (FAILED(pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &pCopy,
                                                    nullptr)))
        return image;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(pDevice->GetRenderTargetData(pRenderTarget, pCopy.Get())) &&
        SUCCEEDED(pCopy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        image.uWidth = desc.Width;
        image.uHeight = desc.Height;
        image.Pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
        // Rows are copied one by one because locked rows can be padded: at width 256 each row is
        // 1024 bytes while Pitch may be larger. Four bytes per pixel are assumed whatever the
        // format.
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&image.Pixels[static_cast<size_t>(y) * desc.Width],
                        static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        desc.Width * sizeof(uint32_t));
        // If the copy or the lock fails, width, height and pixels stay empty.
        pCopy->UnlockRect();
    }
    return image;
}

void CTestDeviceFixture::SetUp()
{
    // ASSERT in SetUp ends the test before its body runs, and the message carries the step that
    // failed.
    ASSERT_TRUE(m_TestDevice.Create()) << m_TestDevice.GetError();
}

void CTestDeviceFixture::TearDown()
{
    m_TestDevice.Destroy();
    // The next test starts from fresh pools, caches and managers.
    ResetSingletons();
}
