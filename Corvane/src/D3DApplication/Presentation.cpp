// Presentation of the finished frame, with the copy of the main picture to the other monitors.
#include "Presentation.h"

#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"

#include <mmsystem.h>

namespace
{
// Linear filtering is chosen only if StretchRect supports both minification and magnification
// filtering; otherwise point filtering is used.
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
    // Source 1920x1080 onto target 1280x1024: x = 1080/1024*1280 = 1350 < 1920, so left = 285,
    // right = 1635, and the full height is kept.
    const float x = H / h * w;
    if (W > x)
    {
        rect.left = static_cast<LONG>((W - x) * 0.5f);
        rect.right = static_cast<LONG>(rect.left + x);
        rect.top = 0;
        rect.bottom = static_cast<LONG>(H);
        return rect;
    }
    // Source 1280x1024 onto target 1920x1080: x = 1820 is not above 1280, so y = 1280/1920*1080 =
    // 720, top = 152, bottom = 872.
    const float y = W / w * h;
    rect.top = static_cast<LONG>((H - y) * 0.5f);
    rect.bottom = static_cast<LONG>(rect.top + y);
    rect.left = 0;
    rect.right = static_cast<LONG>(W);
    return rect;
}

HRESULT CD3DApplication::Present()
{
    // While the wallpaper is drawing, both the device Present and the copies to other monitors are
    // skipped.
    if (m_bWallpaperMode && m_Wallpaper.IsDrawing())
    {
        RenderToWallpaper();
        return S_OK;
    }
    if (m_Windows.IsMultiMonitorMode())
        CopyToSecondaryMonitors();
    // Begin and end take the same period value, as the timer calls must be paired.
    timeBeginPeriod(m_Pacing.GetTimerPeriod());
    m_Devices.GetDevice()->Present(nullptr, nullptr, nullptr, nullptr);
    timeEndPeriod(m_Pacing.GetTimerPeriod());
    return S_OK;
}

HRESULT CD3DApplication::CopyToSecondaryMonitors()
{
    IDirect3DDevice9* device = m_Devices.GetDevice();
    const uint32_t selected = m_Windows.GetCurrentMonitor();
    const uint16_t swapChains = m_Devices.GetSwapChainCount();
    ComRef<IDirect3DSwapChain9> mainChain;
    // With additional swap chains, the main picture is in chain 0. Otherwise it is the group
    // device's chain of the selected head.
    HRESULT result = device->GetSwapChain(swapChains != 0 ? 0 : selected, &mainChain);
    if (FAILED(result) || !mainChain)
    {
        LogPrint(GlobalLog, "m_pd3dDevice->GetSwapChain FAILED: \n");
        return result;
    }
    ComRef<IDirect3DSurface9> source;
    result = mainChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &source);
    if (FAILED(result) || !source)
    {
        LogPrint(GlobalLog, "pMainSwapChain->GetBackBuffer FAILED: \n");
        return result;
    }
    D3DSURFACE_DESC sourceDesc = {};
    source->GetDesc(&sourceDesc);

    const D3DCAPS9& caps = m_Devices.GetDeviceCaps();
    // With additional chains every adapter is a target; otherwise only the heads of the adapter
    // group are.
    const UINT targets = swapChains != 0 ? m_Devices.GetDirect3D()->GetAdapterCount() : caps.NumberOfAdaptersInGroup;
    uint32_t nextChain = 0;
    for (UINT head = 0; head < targets; ++head)
    {
        if (head == selected)
            continue;
        // An additional swap chain in order, else the group device's chain of the head.
        ComRef<IDirect3DSwapChain9> chain(nextChain < kMaxSwapChains ? m_Devices.GetSwapChain(nextChain) : nullptr);
        // Advances for every head except the selected one, even when a fallback chain is used, so
        // the additional chains stay in head order.
        ++nextChain;
        if (!chain && (FAILED(device->GetSwapChain(head, &chain)) || !chain))
        {
            LogPrint(GlobalLog, "m_pd3dDevice->GetSwapChain FAILED: \n");
            continue;
        }
        ComRef<IDirect3DSurface9> destination;
        result = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &destination);
        if (FAILED(result) || !destination)
        {
            LogPrint(GlobalLog, "pSwapChain->GetBackBuffer FAILED: \n");
            continue;
        }
        D3DSURFACE_DESC targetDesc = {};
        destination->GetDesc(&targetDesc);
        const RECT sourceRect = CenteredSourceRect(sourceDesc.Width, sourceDesc.Height, targetDesc.Width,
                                                   targetDesc.Height);
        // A null destination rect stretches the cropped source over the whole back buffer.
        result = device->StretchRect(source.Get(), &sourceRect, destination.Get(), nullptr, StretchFilter(caps));
        if (FAILED(result))
            LogPrint(GlobalLog, "m_pd3dDevice->StretchRect FAILED: \n");
        // Only the additional chains are presented here. Group heads are presented by the device
        // Present in Present().
        if (swapChains != 0)
            chain->Present(nullptr, nullptr, nullptr, nullptr, 0);
    }
    // Returns the last HRESULT recorded in the loop, or the main back buffer's result if no head
    // was copied. Failures on a single head only skip that head.
    return result;
}

// Power handling's last picture before the monitor goes off.
void CD3DApplication::BlackenPicture()
{
    IDirect3DDevice9* device = m_Devices.GetDevice();
    if (!device)
        return;
    // Clears the target to black (colour 0).
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    if (m_Windows.IsMultiMonitorMode())
        CopyToSecondaryMonitors();
    ComRef<IDirect3DSwapChain9> chain;
    if (FAILED(device->GetSwapChain(0, &chain)) || !chain)
        return;
    // D3DPRESENT_DONOTWAIT plus 1 ms sleeps retry until the GPU accepts the frame, so the black
    // picture is queued before the method returns.
    while (chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT) == D3DERR_WASSTILLDRAWING)
        SleepPrecise(1);
}
