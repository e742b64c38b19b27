// Presentation of the finished frame, with the copy of the main picture to the other monitors.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/Log.h"

#include <algorithm>

namespace
{
struct SwapChainTarget
{
    IDirect3DSwapChain9* chain;
    bool owned;
};

D3DTEXTUREFILTERTYPE StretchFilter(const D3DCAPS9& caps)
{
    const DWORD linear = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    return (caps.StretchRectFilterCaps & linear) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
}
}  // namespace

RECT CenteredSourceRect(UINT sourceWidth, UINT sourceHeight, UINT targetWidth, UINT targetHeight)
{
    const float W = static_cast<float>(sourceWidth);
    const float H = static_cast<float>(sourceHeight);
    const float w = static_cast<float>(targetWidth);
    const float h = static_cast<float>(targetHeight);
    RECT rect = {};
    const float x = H / h * w;
    if (W > x)
    {
        rect.left = static_cast<LONG>((W - x) * 0.5f);
        rect.right = static_cast<LONG>(rect.left + x);
        rect.top = 0;
        rect.bottom = static_cast<LONG>(H);
        return rect;
    }
    const float y = W / w * h;
    rect.top = static_cast<LONG>((H - y) * 0.5f);
    rect.bottom = static_cast<LONG>(rect.top + y);
    rect.left = 0;
    rect.right = static_cast<LONG>(W);
    return rect;
}

HRESULT CD3DApplication::Present()
{
    if (m_bWallpaperMode && m_bWallpaperOutputLive && m_pDesktopRenderer)
    {
        RenderToWallpaper();
        return S_OK;
    }
    if (m_bMultiMonitorMode)
        CopyToSecondaryMonitors();
    timeBeginPeriod(m_uTimerPeriod);
    m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
    timeEndPeriod(m_uTimerPeriod);
    return S_OK;
}

HRESULT CD3DApplication::CopyToSecondaryMonitors()
{
    IDirect3DSwapChain9* mainChain = nullptr;
    HRESULT result = m_pd3dDevice->GetSwapChain(m_nSwapChains != 0 ? 0 : m_nCurMonitor, &mainChain);
    if (FAILED(result) || !mainChain)
    {
        LogPrint(GlobalLog, "m_pd3dDevice->GetSwapChain FAILED: \n");
        return result;
    }
    IDirect3DSurface9* source = nullptr;
    result = mainChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &source);
    mainChain->Release();
    if (FAILED(result) || !source)
    {
        LogPrint(GlobalLog, "pMainSwapChain->GetBackBuffer FAILED: \n");
        return result;
    }
    D3DSURFACE_DESC sourceDesc = {};
    source->GetDesc(&sourceDesc);

    const UINT targets = m_nSwapChains != 0 ? m_pD3D->GetAdapterCount() : m_DeviceCaps.NumberOfAdaptersInGroup;
    uint32_t nextChain = 0;
    for (UINT head = 0; head < targets; ++head)
    {
        if (head == m_nCurMonitor)
            continue;
        SwapChainTarget target = {nextChain < kMaxSwapChains ? m_pSwapChains[nextChain] : nullptr, false};
        ++nextChain;
        if (!target.chain)
        {
            if (FAILED(m_pd3dDevice->GetSwapChain(head, &target.chain)) || !target.chain)
            {
                LogPrint(GlobalLog, "m_pd3dDevice->GetSwapChain FAILED: \n");
                continue;
            }
            target.owned = true;
        }
        IDirect3DSurface9* destination = nullptr;
        result = target.chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &destination);
        if (FAILED(result) || !destination)
        {
            LogPrint(GlobalLog, "pSwapChain->GetBackBuffer FAILED: \n");
        }
        else
        {
            D3DSURFACE_DESC targetDesc = {};
            destination->GetDesc(&targetDesc);
            const RECT sourceRect =
                CenteredSourceRect(sourceDesc.Width, sourceDesc.Height, targetDesc.Width, targetDesc.Height);
            result = m_pd3dDevice->StretchRect(source, &sourceRect, destination, nullptr, StretchFilter(m_DeviceCaps));
            if (FAILED(result))
                LogPrint(GlobalLog, "m_pd3dDevice->StretchRect FAILED: \n");
            if (m_nSwapChains != 0)
                target.chain->Present(nullptr, nullptr, nullptr, nullptr, 0);
            destination->Release();
        }
        if (target.owned)
            target.chain->Release();
    }
    source->Release();
    return result;
}
