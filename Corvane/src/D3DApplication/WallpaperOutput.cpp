/*
 * Holds the resources of the overlay wallpaper path: the scene target, the converted target, the
 * read-back texture, the overlay shader and the desktop output, along with flags for the live
 * state and error logging. The setters take ownership by move. SetRenderTarget points the device
 * at the scene target each frame, RestoreDesktop undoes the desktop changes, and Release drops
 * every resource, which also happens at destruction.
 */
#include "Engine/D3DApplication/WallpaperOutput.h"

#include "Engine/D3DApplication/DesktopSystem.h"
#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/Log.h"
#include "ErrorName.h"

// Starts with the real desktop system; tests replace it through SetDesktopSystem.
CWallpaperOutput::CWallpaperOutput() : m_pDesktopSystem(&GetRealDesktopSystem()) {}

CWallpaperOutput::~CWallpaperOutput()
{
    Release();
}

void CWallpaperOutput::SetTarget(CountedRef<CManagedTexture> target)
{
    m_pWallpaperTarget = std::move(target);
}

void CWallpaperOutput::SetConverted(CountedRef<CManagedTexture> converted)
{
    m_pWallpaperConverted = std::move(converted);
}

void CWallpaperOutput::SetOutput(std::unique_ptr<DesktopWallpaper> output)
{
    m_pWallpaperOutput = std::move(output);
}

bool CWallpaperOutput::TakeErrorLogTurn()
{
    // True only on the first call. The flag is swapped to true and its old value negated, so every
    // later call returns false.
    return !std::exchange(m_bWallpaperErrorLogged, true);
}

void CWallpaperOutput::SetRenderTarget(IDirect3DDevice9* device)
{
    // Nothing is redirected unless the wallpaper path is drawing, so an ordinary run keeps its own
    // target.
    if (!IsDrawing())
        return;
    IDirect3DTexture9* texture = m_pWallpaperTarget ? m_pWallpaperTarget->GetTexture() : nullptr;
    ComRef<IDirect3DSurface9> target;
    ComRef<IDirect3DSurface9> depth;
    // A missing target or texture is folded into E_FAIL, so a single failure branch below covers
    // every step.
    HRESULT result = texture ? texture->GetSurfaceLevel(0, &target) : E_FAIL;
    if (SUCCEEDED(result))
        result = device->SetRenderTarget(0, target.Get());
    if (SUCCEEDED(result))
        result = device->GetDepthStencilSurface(&depth);
    if (SUCCEEDED(result))
        result = device->SetDepthStencilSurface(depth.Get());
    if (FAILED(result))
    {
        // Any failed step clears the live flag and logs the error's name. Steps that succeeded
        // before it are not undone.
        m_bWallpaperOutputLive = false;
        LogPrint(GlobalLog, "Failed to set render target: %s\n", GetErrorName(result));
    }
}

void CWallpaperOutput::RestoreDesktop()
{
    if (!m_pWallpaperOutput)
        return;
    // The desktop wallpaper is restored before composition comes back on.
    m_pWallpaperOutput->RestoreDesktopWallpaper();
    m_pWallpaperOutput->RestoreComposition();
}

void CWallpaperOutput::Release()
{
    m_pWallpaperConverted.Reset();
    m_pWallpaperOutput.reset();
    m_pWallpaperTarget.Reset();
    m_pWallpaperReadback.Reset();
    m_pOverlayShader.Reset();
}
