// The frame step's render-target work: the wallpaper frame drawn into the wallpaper target, and the
// splash picture drawn in place of the fade rectangle until the fade is over.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/Log.h"
#include "ErrorName.h"

void CD3DApplication::SetWallpaperRenderTarget()
{
    if (!(m_bWallpaperMode && m_bWallpaperOutputLive && m_pDesktopRenderer))
        return;
    IDirect3DTexture9* texture = m_pWallpaperTarget ? m_pWallpaperTarget->GetTexture() : nullptr;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* depth = nullptr;
    HRESULT result = texture ? texture->GetSurfaceLevel(0, &target) : E_FAIL;
    if (SUCCEEDED(result))
        result = m_pd3dDevice->SetRenderTarget(0, target);
    if (SUCCEEDED(result))
        result = m_pd3dDevice->GetDepthStencilSurface(&depth);
    if (SUCCEEDED(result))
        result = m_pd3dDevice->SetDepthStencilSurface(depth);
    if (FAILED(result))
    {
        m_bWallpaperOutputLive = false;
        LogPrint(GlobalLog, "Failed to set render target: %s\n", GetErrorName(result));
    }
    if (target)
        target->Release();
    if (depth)
        depth->Release();
}

bool CD3DApplication::DrawSplash()
{
    if (!m_pSplash || !m_pSplash->IsInitialised())
        return false;
    D3DVIEWPORT9 viewport = {};
    m_pd3dDevice->GetViewport(&viewport);
    const RECT rect = {0, 0, LONG(viewport.Width - viewport.X), LONG(viewport.Height - viewport.Y)};
    m_pd3dDevice->BeginScene();
    // Created here when a device loss took the splash's texture away.
    IDirect3DTexture9* texture = m_pSplash->GetTexture();
    DXUtil::DrawTexturedRectAlpha(m_pd3dDevice, rect, texture, DWORD(m_FadeColor.a * 255.0f), false, true,
                                  0xFFFFFFFF);
    m_pd3dDevice->EndScene();
    return true;
}

void CD3DApplication::ReleaseSplash()
{
    if (!m_pSplash)
        return;
    LogPrint(GlobalLog, "Deleting splash screen\n");
    delete m_pSplash;
    m_pSplash = nullptr;
}
