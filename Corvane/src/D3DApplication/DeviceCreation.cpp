// Creation of the Direct3D device on the selected monitor, or on all monitors of an adapter group,
// with its fall-backs, and the hand-over of the new device to the render device manager.
#include "Engine/D3DApplication/DeviceSetup.h"

#include "Engine/D3DApplication/MessagePump.h"
#include "Engine/D3DApplication/MonitorWindows.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Input/MouseDevice.h"
#include "Engine/Utils/Log.h"
#include "ErrorName.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// All bits set; FindPerfHudAdapter returns it when no adapter matches.
constexpr UINT kNoAdapter = ~0u;
// TakeScreenScale multiplies the back buffer size by these; a 2048-pixel width gives an X scale of
// 2.0.
constexpr float kScreenScaleX = 0.0009765625f;
constexpr float kScreenScaleY = 0.0013020834f;

// Returns the first adapter whose description contains "PerfHUD"; adapters whose identifier cannot
// be read are skipped.
UINT FindPerfHudAdapter(IDirect3D9* d3d)
{
    const UINT count = d3d->GetAdapterCount();
    for (UINT i = 0; i < count; ++i)
    {
        D3DADAPTER_IDENTIFIER9 identifier = {};
        if (SUCCEEDED(d3d->GetAdapterIdentifier(i, 0, &identifier)) && strstr(identifier.Description, "PerfHUD"))
            return i;
    }
    return kNoAdapter;
}

const char* VertexProcessingText(D3DDEVTYPE type, DWORD behavior)
{
    const bool simulated = type != D3DDEVTYPE_HAL;
    // Pure plus hardware is checked before hardware alone, or a pure device would be reported as
    // plain hw vp. Any type but HAL is marked simulated, e.g. REF with hardware processing gives "
    // (simulated hw vp)".
    if ((behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (behavior & D3DCREATE_PUREDEVICE))
        return simulated ? " (simulated pure hw vp)" : " (pure hw vp)";
    if (behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING)
        return simulated ? " (simulated hw vp)" : " (hw vp)";
    if (behavior & D3DCREATE_MIXED_VERTEXPROCESSING)
        return simulated ? " (simulated mixed vp)" : " (mixed vp)";
    if (behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        return " (sw vp)";
    return "";
}

const char* DeviceTypeText(D3DDEVTYPE type)
{
    switch (type)
    {
    case D3DDEVTYPE_REF:
        return "REF";
    case D3DDEVTYPE_HAL:
        return "HAL";
    default:
        // Any type other than REF and HAL is reported as SW.
        return "SW";
    }
}

void LogDeviceLost(HRESULT result)
{
    // Logs the failed creation with the name of its error code.
    LogPrint(GlobalLog, "Can't CreateDevice: %s!\n", GetErrorName(result));
}

// The quality levels of non-maskable multisampling; 0 when the device has none.
DWORD NonMaskableQualityLevels(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT format, bool windowed)
{
    DWORD levels = 0;
    // A failed check is treated as no levels, so antialiasing is switched off.
    if (FAILED(d3d->CheckDeviceMultiSampleType(adapter, type, format, windowed, D3DMULTISAMPLE_NONMASKABLE, &levels)))
        return 0;
    return levels;
}

LONG Width(const RECT& rect)
{
    return rect.right - rect.left;
}

LONG Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

}  // namespace

std::string DescribeDevice(D3DDEVTYPE type, DWORD behavior, const char* adapterDescription)
{
    // Example: HAL with hardware and pure flags gives "HAL (pure hw vp): " plus the adapter
    // description; other types carry no description.
    std::string text = DeviceTypeText(type);
    text += VertexProcessingText(type, behavior);
    if (type == D3DDEVTYPE_HAL)
    {
        text += ": ";
        text += adapterDescription;
    }
    return text;
}

HRESULT CDeviceSetup::CreateDevices(CMonitorWindows& windows, bool wallpaperLive, IDeviceHooks& hooks)
{
    const uint32_t selected = windows.GetCurrentMonitor();
    const D3DDEVTYPE deviceType = m_Adapters.CurrentDevice(selected).DeviceType;
    const ModeRecord& mode = m_Adapters.CurrentMode(selected);
    hooks.PrepareDeviceCreation();

    // Cleared before FillPresentParams, so group devices present immediately; the change stays in
    // m_Wishes for later creations.
    if (windows.IsMultiMonitorMode())
        m_Wishes.bVSync = false;
    FillPresentParams(windows, mode, wallpaperLive);

    UINT adapterOrdinal = selected;
    D3DDEVTYPE type = deviceType;
    DWORD behavior = mode.dwBehavior;
    // A PerfHUD adapter replaces the ordinal, device type and behaviour for the first attempt. The
    // fall-backs use the selected adapter and only keep the changed type.
    const UINT perfHud = FindPerfHudAdapter(m_pD3D.Get());
    if (perfHud != kNoAdapter)
    {
        adapterOrdinal = perfHud;
        type = D3DDEVTYPE_REF;
        behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    }

    // The other monitors' windows must exist before PrepareHeads looks them up.
    windows.CreateOtherMonitorWindows();
    // Emptied so heads from an earlier creation do not remain.
    m_PresentParamsArray.clear();
    if (windows.IsMultiMonitorMode())
    {
        behavior |= D3DCREATE_ADAPTERGROUP_DEVICE;
        PrepareHeads(windows, hooks);
    }

    HRESULT result = m_pD3D->CreateDevice(adapterOrdinal, type, windows.GetFocusWindow(),
                                          behavior | D3DCREATE_FPU_PRESERVE, GetPresentParamsArray(), &m_pd3dDevice);
    // Fall-backs run in a chain: the multi-monitor ones first, then the single-device ones on
    // whatever result those leave.
    if (FAILED(result) && windows.IsMultiMonitorMode())
        result = CreateMultiMonitorFallbacks(windows, result, type, behavior);
    if (FAILED(result))
        result = CreateSingleDeviceFallbacks(windows.GetFocusWindow(), selected, result, type, mode.dwBehavior);
    if (FAILED(result))
        return result;
    FinishCreation(windows, type, hooks);
    return S_OK;
}

void CDeviceSetup::FillPresentParams(const CMonitorWindows& windows, const ModeRecord& mode, bool wallpaperLive)
{
    const uint32_t selected = windows.GetCurrentMonitor();
    const AdapterRecord& adapter = m_Adapters.Get(selected);
    const DeviceRecord& device = m_Adapters.CurrentDevice(selected);

    // Reset to all zeros, so fields not set below take their zero defaults.
    m_PresentParams = D3DPRESENT_PARAMETERS();
    m_PresentParams.BackBufferCount = 1;
    m_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_PresentParams.Windowed = m_bWindowedMode;
    // No automatic depth buffer in multi-monitor mode; PrepareMultiMonitorTargets makes one sized
    // to the selected monitor after creation.
    m_PresentParams.EnableAutoDepthStencil = windows.IsMultiMonitorMode() ? FALSE : m_Wishes.bUseDepthBuffer;
    m_PresentParams.AutoDepthStencilFormat = mode.DepthStencilFormat;
    m_PresentParams.hDeviceWindow = windows.GetMainWindow();
    if (m_Wishes.bAntialiasing)
    {
        const DWORD levels = NonMaskableQualityLevels(m_pD3D.Get(), selected, device.DeviceType,
                                                      adapter.d3ddmDesktop.Format, m_bWindowedMode);
        // A device asked for a sample type it cannot do fails every creation attempt.
        if (levels == 0)
        {
            LogPrint(GlobalLog, "Antialiasing is not supported by the device: it is switched off\n");
        }
        else
        {
            m_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
            // Clamped to the highest valid level: with 4 levels and a wished quality of 7, the
            // quality used is 3.
            m_PresentParams.MultiSampleQuality = std::min<DWORD>(m_Wishes.nAntialiasingQuality, levels - 1);
        }
    }
    m_PresentParams.PresentationInterval =
        m_Wishes.bVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    // Live wallpaper takes the desktop size and format, windowed mode the main client area, and
    // full screen the selected mode. A refresh rate of 0 leaves the rate to the adapter's default.
    if (wallpaperLive)
    {
        m_PresentParams.BackBufferWidth = adapter.d3ddmDesktop.Width;
        m_PresentParams.BackBufferHeight = adapter.d3ddmDesktop.Height;
        m_PresentParams.BackBufferFormat = adapter.d3ddmDesktop.Format;
    }
    else if (m_bWindowedMode)
    {
        m_PresentParams.BackBufferWidth = Width(windows.GetMainClientRect());
        m_PresentParams.BackBufferHeight = Height(windows.GetMainClientRect());
        m_PresentParams.BackBufferFormat = adapter.d3ddmDesktop.Format;
    }
    else
    {
        m_PresentParams.BackBufferWidth = mode.Width;
        m_PresentParams.BackBufferHeight = mode.Height;
        m_PresentParams.BackBufferFormat = mode.Format;
        m_PresentParams.FullScreen_RefreshRateInHz = 0;
    }
}

// One set of present parameters for every head of the group, each in its own adapter's mode.
void CDeviceSetup::PrepareHeads(CMonitorWindows& windows, IDeviceHooks& hooks)
{
    const uint32_t selected = windows.GetCurrentMonitor();
    // At least one head, even when the caps report zero. m_DeviceCaps is filled by FinishCreation
    // after a device exists.
    const UINT heads = std::max<UINT>(1, m_DeviceCaps.NumberOfAdaptersInGroup);
    // Every head starts as a copy of the main parameters; the selected head keeps them unchanged,
    // as do heads at or beyond kMaxAdapters.
    m_PresentParamsArray.assign(heads, m_PresentParams);
    for (UINT head = 0; head < heads; ++head)
    {
        if (head == selected || head >= kMaxAdapters)
            continue;
        // The head's display mode is chosen before CurrentMode(head) is read below.
        hooks.SelectDisplayMode(head);
        D3DPRESENT_PARAMETERS& params = m_PresentParamsArray[head];
        params.hDeviceWindow = windows.FindMonitorWindow(static_cast<int32_t>(head));
        const ModeRecord& headMode = m_Adapters.CurrentMode(head);
        params.BackBufferWidth = headMode.Width;
        params.BackBufferHeight = headMode.Height;
        params.BackBufferFormat = headMode.Format;
    }
    // A group device takes monitor 0's window as its focus window.
    windows.SetFocusWindow(windows.FindMonitorWindow(0));
}

// A lost device ends every fall-back; the caller's single-device step reports it.
HRESULT CDeviceSetup::CreateMultiMonitorFallbacks(CMonitorWindows& windows, HRESULT result, D3DDEVTYPE type,
                                                  DWORD behavior)
{
    if (result == D3DERR_DEVICELOST)
        return result;
    LogPrint(GlobalLog, "ERROR: Failed to create multihead device %s\n", GetErrorName(result));
    // Every later attempt in this path is windowed.
    m_bWindowedMode = true;
    DispatchWaitingMessages();

    const UINT heads = static_cast<UINT>(m_PresentParamsArray.size());
    // Limited to both the adapter count and the prepared heads, so the array is never indexed past
    // its end.
    const UINT adapterCount = std::min(m_pD3D->GetAdapterCount(), heads);
    for (UINT i = 0; i < adapterCount; ++i)
    {
        D3DDISPLAYMODE current = {};
        m_pD3D->GetAdapterDisplayMode(i, &current);
        D3DPRESENT_PARAMETERS& params = m_PresentParamsArray[i];
        // Each head's window is resized to its adapter's current desktop size, to match the
        // windowed back buffer set just after.
        SetWindowPos(params.hDeviceWindow, nullptr, 0, 0, current.Width, current.Height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER |
                         SWP_NOSENDCHANGING);
        params.Windowed = TRUE;
        params.BackBufferWidth = current.Width;
        params.BackBufferHeight = current.Height;
        params.BackBufferFormat = current.Format;
        params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    }

    // One device with an additional swap chain for every other monitor.
    const uint32_t selected = windows.GetCurrentMonitor();
    // Without the group flag the device drives only the selected adapter; the other heads become
    // extra swap chains. This attempt and the next one pass no FPU flag.
    behavior &= ~static_cast<DWORD>(D3DCREATE_ADAPTERGROUP_DEVICE);
    m_PresentParams.EnableAutoDepthStencil = m_Wishes.bUseDepthBuffer;
    m_PresentParams.BackBufferWidth = Width(windows.GetMainClientRect());
    m_PresentParams.BackBufferHeight = Height(windows.GetMainClientRect());
    m_PresentParams.Windowed = TRUE;
    m_PresentParams.BackBufferFormat = m_Adapters.Get(selected).d3ddmDesktop.Format;
    m_PresentParams.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    // Multisampling is dropped, since the extra chains copy m_PresentParamsArray, which may
    // differ.
    m_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_PresentParams.MultiSampleQuality = 0;
    windows.SetFocusWindow(windows.FindMonitorWindow(static_cast<int32_t>(selected)));
    result = m_pD3D->CreateDevice(selected, type, windows.GetFocusWindow(), behavior, &m_PresentParams,
                                  &m_pd3dDevice);
    if (SUCCEEDED(result))
    {
        // A device may exist here and the chains still fail; that device is released below before
        // the next attempt.
        result = CreateAdditionalSwapChains(adapterCount, selected);
        if (SUCCEEDED(result))
            return result;
    }
    if (result == D3DERR_DEVICELOST)
        return result;

    LogPrint(GlobalLog, "ERROR: Failed to create device in multi head mode: %s\n", GetErrorName(result));
    LogPrint(GlobalLog, "       Trying to create device when multi head mode is disabled\n");
    // A device made by the attempt above is replaced by the next one.
    if (m_pd3dDevice)
        ReleaseSwapChains();
    m_PresentParams.EnableAutoDepthStencil = m_Wishes.bUseDepthBuffer;
    // Leaving multi-monitor mode here also skips PrepareMultiMonitorTargets in FinishCreation.
    windows.SetMultiMonitorMode(false);
    windows.SetFocusWindow(windows.FindMonitorWindow(static_cast<int32_t>(selected)));
    return m_pD3D->CreateDevice(selected, type, windows.GetFocusWindow(), behavior, &m_PresentParams,
                                &m_pd3dDevice);
}

// The attempt succeeds when the last chain made succeeded.
HRESULT CDeviceSetup::CreateAdditionalSwapChains(UINT heads, uint32_t selected)
{
    HRESULT result = S_OK;
    // Stops at kMaxSwapChains, so m_pSwapChains is never written past its end.
    for (UINT i = 0; i < heads && m_nSwapChains < kMaxSwapChains; ++i)
    {
        if (i == selected)
            continue;
        result = m_pd3dDevice->CreateAdditionalSwapChain(&m_PresentParamsArray[i], &m_pSwapChains[m_nSwapChains]);
        if (FAILED(result))
        {
            LogPrint(GlobalLog, "ERROR: Failed to create additional swap chain\n");
            // The set starts again in the first slot, so the chains made so far go now.
            DropSwapChains();
            continue;
        }
        ++m_nSwapChains;
    }
    // Example: three heads with head 0 selected. If head 1 fails and head 2 succeeds, the result
    // is S_OK.
    return result;
}

HRESULT CDeviceSetup::CreateSingleDeviceFallbacks(HWND focus, uint32_t selected, HRESULT result, D3DDEVTYPE type,
                                                  DWORD behavior)
{
    if (result == D3DERR_DEVICELOST)
    {
        LogDeviceLost(result);
        return result;
    }
    // The windowed retry runs only when the failed parameters were full screen.
    if (!m_PresentParams.Windowed)
    {
        LogPrint(GlobalLog, "ERROR: Failed to create device %s\n", GetErrorName(result));
        LogPrint(GlobalLog, "       Trying to create device in windowed mode\n");
        m_PresentParams.Windowed = TRUE;
        result = m_pD3D->CreateDevice(selected, type, focus, behavior | D3DCREATE_FPU_PRESERVE, &m_PresentParams,
                                      &m_pd3dDevice);
        if (SUCCEEDED(result))
            return result;
        if (result == D3DERR_DEVICELOST)
        {
            LogDeviceLost(result);
            return result;
        }
    }

    LogPrint(GlobalLog, "ERROR: Failed to create device %s\n", GetErrorName(result));
    LogPrint(GlobalLog, "       Trying to create device in 640x480x16 mode\n");
    // Last resort: 640x480 with a 16-bit R5G6B5 back buffer and a copying swap chain.
    m_PresentParams.BackBufferWidth = 640;
    m_PresentParams.BackBufferHeight = 480;
    m_PresentParams.BackBufferFormat = D3DFMT_R5G6B5;
    m_PresentParams.SwapEffect = D3DSWAPEFFECT_COPY;
    // A copying swap chain never takes a multisampled back buffer.
    m_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_PresentParams.MultiSampleQuality = 0;
    // The last attempt leaves the floating-point unit as Direct3D wants it.
    result = m_pD3D->CreateDevice(selected, type, focus, behavior, &m_PresentParams, &m_pd3dDevice);
    // Every failure of this attempt is logged through LogDeviceLost.
    if (FAILED(result))
    {
        LogDeviceLost(result);
        return result;
    }
    const D3DDISPLAYMODE fallback = {640, 480, 0, D3DFMT_R5G6B5};
    // The first device record's current mode becomes the 640x480 R5G6B5 display mode, so later
    // lookups of the current mode match the device actually made.
    m_Adapters.Get(selected).devices[0].dwCurrentMode = m_Adapters.FindDisplayMode(selected, fallback);
    return result;
}

void CDeviceSetup::FinishCreation(const CMonitorWindows& windows, D3DDEVTYPE type, IDeviceHooks& hooks)
{
    const uint32_t selected = windows.GetCurrentMonitor();
    const ModeRecord& mode = m_Adapters.CurrentMode(selected);

    windows.ShowOtherMonitorWindows();
    // The device manager receives the device before caps and back-buffer details are read.
    CDeviceManager::GetInstance()->SetDevice(m_pd3dDevice.Get());
    // The free-fly debug camera reads the mouse through DirectInput.
    if (CMouseDevice* const mouse = GetMouseDevice())
        mouse->Acquire();
    // Caps are read after creation; PrepareHeads reads the group size from them at the next
    // creation.
    m_pd3dDevice->GetDeviceCaps(&m_DeviceCaps);
    TakeScreenScale();

    const char* adapterDescription = m_Adapters.Get(selected).d3dAdapterIdentifier.Description;
    // The description uses the selected mode's behaviour and adapter, even when the PerfHUD
    // adapter was the one used.
    const std::string description = DescribeDevice(type, mode.dwBehavior, adapterDescription);
    snprintf(m_szDeviceDescription, sizeof(m_szDeviceDescription), "%s", description.c_str());
    LogPrint(GlobalLog, "Using device: %s\n", m_szDeviceDescription);
    // Bytes to megabytes: 268435456 bytes is logged as 256.00 MB.
    LogPrint(GlobalLog, "Available texture memory: %.2f MB\n", m_pd3dDevice->GetAvailableTextureMem() / 1048576.0);
    LogPrint(GlobalLog, "\n");

    ComRef<IDirect3DSurface9> backBuffer;
    // The description is kept only when the back buffer can be fetched.
    if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer)
        backBuffer->GetDesc(&m_BackBufferDesc);

    if (windows.IsMultiMonitorMode())
        PrepareMultiMonitorTargets(windows, hooks);
}

void CDeviceSetup::PrepareMultiMonitorTargets(const CMonitorWindows& windows, IDeviceHooks& hooks)
{
    const uint32_t selected = windows.GetCurrentMonitor();
    if (m_Wishes.bUseDepthBuffer)
    {
        // Sized to the monitor whose adapter ordinal is the selected one; if none matches, monitor
        // 0's size is used.
        RECT rect = windows.GetMonitor(0).rcMonitor;
        for (uint32_t i = 0; i < windows.GetMonitorCount(); ++i)
        {
            if (windows.GetMonitor(i).nAdapterOrdinal == static_cast<int32_t>(selected))
                rect = windows.GetMonitor(i).rcMonitor;
        }
        ComRef<IDirect3DSurface9> depth;
        const HRESULT result = m_pd3dDevice->CreateDepthStencilSurface(
            Width(rect), Height(rect), m_Adapters.CurrentMode(selected).DepthStencilFormat,
            m_PresentParams.MultiSampleType, m_PresentParams.MultiSampleQuality, TRUE, &depth, nullptr);
        if (FAILED(result) || !depth)
        {
            LogPrint(GlobalLog, "ERROR: Failed to create depth stencil surface: %s\n", GetErrorName(result));
            // Without the depth surface the process is ended through the hooks with exit code 1.
            hooks.EndProcess(1);
            return;
        }
        m_pd3dDevice->SetDepthStencilSurface(depth.Get());
    }
    // Monitor 0 keeps the device's default render target.
    if (selected == 0)
        return;

    ComRef<IDirect3DSwapChain9> chain;
    // With extra swap chains (the single-device fall-back), chain 0 is the selected device's own;
    // otherwise a group device's chain index is the head number.
    HRESULT result = m_pd3dDevice->GetSwapChain(m_nSwapChains != 0 ? 0 : selected, &chain);
    if (FAILED(result) || !chain)
    {
        LogPrint(GlobalLog, "ERROR: Failed to get main swap chain: %s\n", GetErrorName(result));
        return;
    }
    ComRef<IDirect3DSurface9> backBuffer;
    result = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    if (FAILED(result) || !backBuffer)
    {
        LogPrint(GlobalLog, "ERROR: Failed to get main swap chain back buffer: %s\n", GetErrorName(result));
        return;
    }
    result = m_pd3dDevice->SetRenderTarget(0, backBuffer.Get());
    if (FAILED(result))
        LogPrint(GlobalLog, "ERROR: Failed to set render target for main chain: %s\n", GetErrorName(result));
}

void CDeviceSetup::TakeScreenScale()
{
    // Example: a 1024x768 back buffer gives X scale 1.0 and Y scale about 1.0.
    m_fScreenScaleX = m_PresentParams.BackBufferWidth * kScreenScaleX;
    m_fScreenScaleY = m_PresentParams.BackBufferHeight * kScreenScaleY;
}
