// The overlay wallpaper path: the set-up when the device is made, and the per-frame hand-over that
// takes the place of Present. The frame is converted to YCbCr by the overlay shader when there is
// one, read back into system memory and given to the desktop output.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Graphics/DXUtilHelpers.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/ShaderFile.h"
#include "Engine/Utils/Log.h"
#include "ErrorName.h"

#include <d3dx9.h>

#include <cstring>
#include <vector>

namespace
{
constexpr char kOverlayShaderName[] = "Overlay.psh";
// X8R8G8B8 frames take four bytes a pixel; this gives the packed row size the desktop output
// expects.
constexpr uint32_t kFrameBytesPerPixel = 4;

// One wallpaper render error is logged a run; the frame is dropped either way.
HRESULT WallpaperError(CWallpaperOutput& wallpaper, HRESULT result, const char* text)
{
    if (wallpaper.TakeErrorLogTurn())
        LogPrint(GlobalLog, "%s", text);
    return result;
}

CountedRef<CManagedTexture> MakeWallpaperTarget(const D3DSURFACE_DESC& backBuffer)
{
    // A default-pool render target the size of the back buffer. Both the scene target and the
    // converted target are made this way.
    return MakeCounted<CManagedTexture>(backBuffer.Width, backBuffer.Height, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                        D3DPOOL_DEFAULT);
}

HRESULT GetLevelZero(CManagedTexture* texture, ComRef<IDirect3DSurface9>& surface)
{
    // A null wrapper or a wrapper without a texture gives E_FAIL without touching any surface.
    IDirect3DTexture9* made = texture ? texture->GetTexture() : nullptr;
    return made ? made->GetSurfaceLevel(0, &surface) : E_FAIL;
}

// The renderer takes packed rows; a read-back copy with padded rows is packed first.
void HandOverFrame(DesktopWallpaper& output, const D3DLOCKED_RECT& locked, uint32_t width, uint32_t height)
{
    const size_t rowBytes = size_t(width) * kFrameBytesPerPixel;
    // A pitch equal to width * 4 means the rows are already packed, so the locked bits go out
    // directly with no copy.
    if (size_t(locked.Pitch) == rowBytes)
    {
        output.Render(locked.pBits);
        return;
    }
    // Otherwise the first width * 4 bytes of each row are copied and the padding is skipped. For
    // example, width 100 with pitch 512 copies 400 bytes out of each 512-byte row.
    std::vector<uint8_t> packed(rowBytes * height);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(&packed[y * rowBytes], static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                    rowBytes);
    output.Render(packed.data());
}
}  // namespace

HRESULT CD3DApplication::InitWallpaperRendering()
{
    IDirect3DDevice9* device = m_Devices.GetDevice();
    const D3DSURFACE_DESC& backBuffer = m_Devices.GetBackBufferDesc();
    // Live is set before anything is made and cleared on each failure return below, so a failed
    // set-up leaves the path off.
    m_Wallpaper.SetLive(true);
    m_Wallpaper.SetTarget(MakeWallpaperTarget(backBuffer));
    if (!m_Wallpaper.GetTarget())
    {
        m_Wallpaper.SetLive(false);
        LogPrint(GlobalLog, "Failed to create render target texture: %s\n", GetErrorName(S_OK));
        return E_FAIL;
    }
    ComRef<IDirect3DTexture9> readback;
    // GetRenderTargetData needs a system-memory destination of the back buffer's size and format;
    // this is the texture the CPU locks each frame.
    const HRESULT created = device->CreateTexture(backBuffer.Width, backBuffer.Height, 1, 0, D3DFMT_X8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &readback, nullptr);
    if (FAILED(created))
    {
        m_Wallpaper.SetLive(false);
        LogPrint(GlobalLog, "Failed to create wallpaper lockable texture: %s\n", GetErrorName(created));
        return created;
    }
    m_Wallpaper.SetReadback(std::move(readback));
    // The converted target is not required here, because RenderToWallpaper converts only when it
    // and the shader both exist.
    m_Wallpaper.SetConverted(MakeWallpaperTarget(backBuffer));

    m_Wallpaper.SetOutput(std::make_unique<DesktopWallpaper>(m_Wallpaper.GetDesktopSystem(),
                                                             m_Wallpaper.GetSavedStateKey()));
    DesktopWallpaper& output = *m_Wallpaper.GetOutput();
    // Leftover desktop state from an earlier run is restored before composition is switched off
    // and the overlay renderer is made.
    output.RestoreLeftoverDesktop();
    output.SwitchCompositionOff();
    const HRESULT renderer = output.CreateOverlayRenderer(backBuffer.Width, backBuffer.Height);
    if (FAILED(renderer))
    {
        // The run ends here: composition comes back on before it does.
        output.RestoreComposition();
        m_Wallpaper.SetLive(false);
        LogPrint(GlobalLog, "Failed to initialize RenderToDesktop object: %s\n", GetErrorName(renderer));
        return renderer;
    }

    // Without the shader the renderer converts the frames itself.
    if (SUCCEEDED(CreateOverlayShader()) && m_Wallpaper.GetOverlayShader())
        output.EnablePreconvertedFrames();
    // This returns the read-back texture's success code, so a missing shader does not fail set-up;
    // the renderer then converts the frames itself.
    return created;
}

HRESULT CD3DApplication::CreateOverlayShader()
{
    // A file of the name in the working folder comes before the program's own; one that is refused
    // gives way to it with its line.
    ComRef<ID3DXBuffer> code;
    ComRef<ID3DXBuffer> errors;
    HRESULT result = S_OK;
    // A local file that assembles leaves result at S_OK and errors empty. Otherwise the program's
    // resource of the same name is assembled.
    if (AssembleShaderFile(kOverlayShaderName, EShaderStage::Pixel, code) != EShaderFile::Assembled)
        result = D3DXAssembleShaderFromResourceA(GetModuleHandleA(nullptr), kOverlayShaderName, nullptr, nullptr, 0,
                                                 &code, &errors);
    const char* errorText = errors ? static_cast<const char*>(errors->GetBufferPointer()) : nullptr;
    if (errorText)
        LogPrint(GlobalLog, "%s\n", errorText);
    if (!code)
    {
        LogPrint(GlobalLog, "Failed to assemble overlay shader.\n");
        if (errorText)
            LogPrint(GlobalLog, "%s\n", errorText);
        // A missing code buffer with a success code still reports E_FAIL, so callers never see
        // success without a shader.
        return FAILED(result) ? result : E_FAIL;
    }
    ComRef<IDirect3DPixelShader9> shader;
    // The assembled buffer holds the DWORD token stream that CreatePixelShader takes.
    result = m_Devices.GetDevice()->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "Failed to create pixel shader.\n");
        return result;
    }
    // The shader is stored only on success. InitWallpaperRendering checks both the result and the
    // stored shader before enabling preconverted frames.
    m_Wallpaper.SetOverlayShader(std::move(shader));
    return S_OK;
}

HRESULT CD3DApplication::ConvertWallpaperFrame()
{
    IDirect3DDevice9* device = m_Devices.GetDevice();
    ComRef<IDirect3DSurface9> converted;
    // Draws the scene target through the overlay shader into the converted target, and leaves the
    // converted target bound so RenderToWallpaper reads that one back.
    HRESULT result = GetLevelZero(m_Wallpaper.GetConverted(), converted);
    if (FAILED(result))
        return WallpaperError(m_Wallpaper, result,
                              "Wallpaper render error: filed to get overlay render target surface.\n");
    ComRef<IDirect3DSurface9> depth;
    // The current depth surface is fetched here and set again together with the new colour target.
    result = device->GetDepthStencilSurface(&depth);
    if (FAILED(result))
        return WallpaperError(m_Wallpaper, result, "Wallpaper render error: failed to get depth stencil surface.\n");
    result = device->SetRenderTarget(0, converted.Get());
    if (SUCCEEDED(result))
        result = device->SetDepthStencilSurface(depth.Get());
    if (FAILED(result))
        return WallpaperError(m_Wallpaper, result,
                              "Wallpaper render error: failed to set render target or set depth stencil surface.\n");

    CDeviceManager& states = *CDeviceManager::GetInstance();
    const D3DSURFACE_DESC& backBuffer = m_Devices.GetBackBufferDesc();
    // Device states are pushed before the full-screen draw and popped after it, around the scene.
    states.PushStates();
    device->BeginScene();
    CManagedTexture* scene = m_Wallpaper.GetTarget();
    DXUtil::DrwaRect(device, static_cast<int>(backBuffer.Width), static_cast<int>(backBuffer.Height),
                     scene ? scene->GetTexture() : nullptr, m_Wallpaper.GetOverlayShader());
    // The pixel shader is unset after the draw so that later draws do not run through the overlay
    // shader.
    device->SetPixelShader(nullptr);
    device->EndScene();
    states.PopStates();
    return S_OK;
}

HRESULT CD3DApplication::RenderToWallpaper()
{
    IDirect3DDevice9* device = m_Devices.GetDevice();
    // A lost or not-reset device fails here, before any surface is touched, and the frame is
    // dropped.
    HRESULT result = device->TestCooperativeLevel();
    if (FAILED(result))
        return WallpaperError(m_Wallpaper, result, "Wallpaper render error: failed to test cooperative level.\n");
    DesktopWallpaper* output = m_Wallpaper.GetOutput();
    if (!output || !output->IsActive())
        return WallpaperError(m_Wallpaper, E_FAIL, "Wallpaper render error: render to desktop is not initialized.\n");
    ComRef<IDirect3DSurface9> readback;
    // The read-back surface is fetched before any drawing, so a missing texture drops the frame
    // early.
    result = m_Wallpaper.GetReadback() ? m_Wallpaper.GetReadback()->GetSurfaceLevel(0, &readback) : E_FAIL;
    if (FAILED(result))
        return WallpaperError(m_Wallpaper, result,
                              "Wallpaper render error: failed to lock wallpaper lockable texture.\n");

    // Conversion needs both the converted target and the shader. Without them the scene target
    // itself is read back, and the desktop renderer converts the frame.
    const bool convert = m_Wallpaper.GetConverted() && m_Wallpaper.GetOverlayShader();
    if (convert && FAILED(result = ConvertWallpaperFrame()))
        return result;

    ComRef<IDirect3DSurface9> target;
    // Whatever target is bound is read back: the converted target after conversion, otherwise the
    // scene target bound by SetRenderTarget.
    result = device->GetRenderTarget(0, &target);
    if (FAILED(result))
        return WallpaperError(m_Wallpaper, result, "Wallpaper render error: failed to get render target.\n");
    result = device->GetRenderTargetData(target.Get(), readback.Get());
    target.Reset();
    if (FAILED(result))
        return WallpaperError(m_Wallpaper, result, "Wallpaper render error: failed to get render target data.\n");
    D3DLOCKED_RECT locked = {};
    // A read-only lock, since the CPU only copies out of it.
    result = readback->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(result))
        return WallpaperError(m_Wallpaper, result, "Wallpaper render error: failed to lock rect.\n");
    const D3DSURFACE_DESC& backBuffer = m_Devices.GetBackBufferDesc();
    HandOverFrame(*output, locked, backBuffer.Width, backBuffer.Height);
    // Unlocked only after the hand-over, because HandOverFrame may pass the locked bits on
    // directly.
    readback->UnlockRect();

    // The desktop turns to the key colour only once the second frame has reached the overlay.
    if (!m_Wallpaper.IsBackgroundColorSet() && !m_Wallpaper.IsFirstFrame())
    {
        output->SetDesktopBackgroundColor();
        m_Wallpaper.MarkBackgroundColorSet();
    }
    // Marked after the check, so the first frame never sets the key colour and the second does.
    // Over three frames the colour is set exactly once.
    m_Wallpaper.MarkFirstFrameDone();
    // Without conversion the scene target is still bound, so there is nothing to restore.
    if (!convert)
        return S_OK;

    ComRef<IDirect3DSurface9> sceneTarget;
    // The converted target is bound after conversion; the scene target is bound again so the next
    // frame draws into it.
    result = GetLevelZero(m_Wallpaper.GetTarget(), sceneTarget);
    if (FAILED(result))
        return WallpaperError(m_Wallpaper, result,
                              "Wallpaper render error: failed to get wallpaper render texture surface.\n");
    ComRef<IDirect3DSurface9> depth;
    device->GetDepthStencilSurface(&depth);
    result = device->SetRenderTarget(0, sceneTarget.Get());
    // Both calls run even when the first fails, and the first failure's code is the one reported.
    const HRESULT depthResult = device->SetDepthStencilSurface(depth.Get());
    if (FAILED(result) || FAILED(depthResult))
        return WallpaperError(m_Wallpaper, FAILED(result) ? result : depthResult,
                              "Wallpaper render error: failed to restore render target or depth stencil surface.\n");
    return result;
}
