#include "Engine/D3DApplication/WallpaperOutput.h"

#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "ErrorName.h"

CWallpaperOutput::CWallpaperOutput() = default;

CWallpaperOutput::~CWallpaperOutput()
{
    Release();
}

void CWallpaperOutput::SetTarget(CountedRef<CManagedTexture> target)
{
    m_pWallpaperTarget = std::move(target);
}

void CWallpaperOutput::SetOverlayTarget(CountedRef<CManagedTexture> target)
{
    m_pOverlayTarget = std::move(target);
}

void CWallpaperOutput::SetRenderTarget(IDirect3DDevice9* device)
{
    if (!IsDrawing())
        return;
    IDirect3DTexture9* texture = m_pWallpaperTarget ? m_pWallpaperTarget->GetTexture() : nullptr;
    ComRef<IDirect3DSurface9> target;
    ComRef<IDirect3DSurface9> depth;
    HRESULT result = texture ? texture->GetSurfaceLevel(0, &target) : E_FAIL;
    if (SUCCEEDED(result))
        result = device->SetRenderTarget(0, target.Get());
    if (SUCCEEDED(result))
        result = device->GetDepthStencilSurface(&depth);
    if (SUCCEEDED(result))
        result = device->SetDepthStencilSurface(depth.Get());
    if (FAILED(result))
    {
        m_bWallpaperOutputLive = false;
        LogPrint(GlobalLog, "Failed to set render target: %s\n", GetErrorName(result));
    }
}

void CWallpaperOutput::Release()
{
    m_pOverlayTarget.Reset();
    m_pDesktopRenderer.reset();
    m_pWallpaperTarget.Reset();
}
