// Creation of the Direct3D device on the selected monitor, or on all monitors of an adapter group,
// with its fall-backs, and the hand-over of the new device to the render device manager.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"
#include "ErrorName.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr UINT kNoAdapter = ~0u;
constexpr float kScreenScaleX = 0.0009765625f;
constexpr float kScreenScaleY = 0.0013020834f;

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
        return "SW";
    }
}

void LogDeviceLost(HRESULT result)
{
    LogPrint(GlobalLog, "Can't CreateDevice: %s!\n", GetErrorName(result));
}
}  // namespace

std::string DescribeDevice(D3DDEVTYPE type, DWORD behavior, const char* adapterDescription)
{
    std::string text = DeviceTypeText(type);
    text += VertexProcessingText(type, behavior);
    if (type == D3DDEVTYPE_HAL)
    {
        text += ": ";
        text += adapterDescription;
    }
    return text;
}

HRESULT CD3DApplication::CreateDevices()
{
    AdapterRecord& adapter = m_Adapters[m_nCurMonitor];
    DeviceRecord& device = adapter.devices[adapter.dwCurrentDevice];
    const ModeRecord& mode = device.modes[device.dwCurrentMode];
    PrepareDeviceCreation();

    if (m_bMultiMonitorMode)
        m_bVSync = false;

    m_PresentParams = D3DPRESENT_PARAMETERS();
    m_PresentParams.BackBufferCount = 1;
    m_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_PresentParams.Windowed = m_bWindowedMode;
    m_PresentParams.EnableAutoDepthStencil = m_bMultiMonitorMode ? FALSE : m_bUseDepthBuffer;
    m_PresentParams.AutoDepthStencilFormat = mode.DepthStencilFormat;
    m_PresentParams.hDeviceWindow = m_hMainWindow;
    m_PresentParams.MultiSampleType = m_bAntialiasing ? D3DMULTISAMPLE_NONMASKABLE : D3DMULTISAMPLE_NONE;
    if (m_bAntialiasing)
    {
        DWORD levels = 0;
        if (FAILED(m_pD3D->CheckDeviceMultiSampleType(m_nCurMonitor, device.DeviceType, adapter.d3ddmDesktop.Format,
                                                      m_bWindowedMode, D3DMULTISAMPLE_NONMASKABLE, &levels)))
            levels = 0;
        m_PresentParams.MultiSampleQuality = std::min<DWORD>(m_nAntialiasingQuality, levels - 1);
    }
    m_PresentParams.PresentationInterval = m_bVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    if (m_bWallpaperMode && m_bWallpaperOutputLive)
    {
        m_PresentParams.BackBufferWidth = adapter.d3ddmDesktop.Width;
        m_PresentParams.BackBufferHeight = adapter.d3ddmDesktop.Height;
        m_PresentParams.BackBufferFormat = adapter.d3ddmDesktop.Format;
    }
    else if (m_bWindowedMode)
    {
        m_PresentParams.BackBufferWidth = m_rcMainClient.right - m_rcMainClient.left;
        m_PresentParams.BackBufferHeight = m_rcMainClient.bottom - m_rcMainClient.top;
        m_PresentParams.BackBufferFormat = adapter.d3ddmDesktop.Format;
    }
    else
    {
        m_PresentParams.BackBufferWidth = mode.Width;
        m_PresentParams.BackBufferHeight = mode.Height;
        m_PresentParams.BackBufferFormat = mode.Format;
        m_PresentParams.FullScreen_RefreshRateInHz = 0;
    }

    UINT adapterOrdinal = m_nCurMonitor;
    D3DDEVTYPE type = device.DeviceType;
    DWORD behavior = mode.dwBehavior;
    const UINT perfHud = FindPerfHudAdapter(m_pD3D);
    if (perfHud != kNoAdapter)
    {
        adapterOrdinal = perfHud;
        type = D3DDEVTYPE_REF;
        behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    }

    CreateOtherMonitorWindows();

    if (m_bMultiMonitorMode)
    {
        behavior |= D3DCREATE_ADAPTERGROUP_DEVICE;
        const UINT heads = std::max<UINT>(1, m_DeviceCaps.NumberOfAdaptersInGroup);
        m_pPresentParamsArray = new D3DPRESENT_PARAMETERS[heads];
        for (UINT head = 0; head < heads; ++head)
        {
            D3DPRESENT_PARAMETERS& params = m_pPresentParamsArray[head];
            params = m_PresentParams;
            if (head == m_nCurMonitor || head >= kMaxAdapters)
                continue;
            SelectDisplayMode(head);
            params.hDeviceWindow = FindMonitorWindow(static_cast<int32_t>(head));
            const AdapterRecord& other = m_Adapters[head];
            const DeviceRecord& otherDevice = other.devices[other.dwCurrentDevice];
            const ModeRecord& otherMode = otherDevice.modes[otherDevice.dwCurrentMode];
            params.BackBufferWidth = otherMode.Width;
            params.BackBufferHeight = otherMode.Height;
            params.BackBufferFormat = otherMode.Format;
        }
        m_hFocusWindow = FindMonitorWindow(0);
    }
    else
    {
        m_pPresentParamsArray = &m_PresentParams;
    }

    HRESULT result = m_pD3D->CreateDevice(adapterOrdinal, type, m_hFocusWindow, behavior | D3DCREATE_FPU_PRESERVE,
                                          m_pPresentParamsArray, &m_pd3dDevice);
    if (FAILED(result) && m_bMultiMonitorMode)
        result = CreateMultiMonitorFallbacks(result, type, behavior);
    if (FAILED(result))
        result = CreateSingleDeviceFallbacks(result, type, mode.dwBehavior);
    if (FAILED(result))
        return result;
    return FinishDeviceCreation(type, behavior);
}

// A lost device ends every fall-back; the caller's single-device step reports it.
HRESULT CD3DApplication::CreateMultiMonitorFallbacks(HRESULT result, D3DDEVTYPE type, DWORD behavior)
{
    if (result == D3DERR_DEVICELOST)
        return result;
    LogPrint(GlobalLog, "ERROR: Failed to create multihead device %s\n", GetErrorName(result));
    m_bWindowedMode = true;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    const UINT heads = std::max<UINT>(1, m_DeviceCaps.NumberOfAdaptersInGroup);
    const UINT adapterCount = std::min(m_pD3D->GetAdapterCount(), heads);
    for (UINT i = 0; i < adapterCount; ++i)
    {
        D3DDISPLAYMODE current = {};
        m_pD3D->GetAdapterDisplayMode(i, &current);
        D3DPRESENT_PARAMETERS& params = m_pPresentParamsArray[i];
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
    behavior &= ~static_cast<DWORD>(D3DCREATE_ADAPTERGROUP_DEVICE);
    const AdapterRecord& adapter = m_Adapters[m_nCurMonitor];
    m_PresentParams.EnableAutoDepthStencil = m_bUseDepthBuffer;
    m_PresentParams.BackBufferWidth = m_rcMainClient.right - m_rcMainClient.left;
    m_PresentParams.BackBufferHeight = m_rcMainClient.bottom - m_rcMainClient.top;
    m_PresentParams.Windowed = TRUE;
    m_PresentParams.BackBufferFormat = adapter.d3ddmDesktop.Format;
    m_PresentParams.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    m_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_PresentParams.MultiSampleQuality = 0;
    m_hFocusWindow = FindMonitorWindow(static_cast<int32_t>(m_nCurMonitor));
    result = m_pD3D->CreateDevice(m_nCurMonitor, type, m_hFocusWindow, behavior, &m_PresentParams, &m_pd3dDevice);
    if (SUCCEEDED(result))
    {
        for (UINT i = 0; i < adapterCount && m_nSwapChains < kMaxSwapChains; ++i)
        {
            if (i == m_nCurMonitor)
                continue;
            result = m_pd3dDevice->CreateAdditionalSwapChain(&m_pPresentParamsArray[i], &m_pSwapChains[m_nSwapChains]);
            if (FAILED(result))
            {
                LogPrint(GlobalLog, "ERROR: Failed to create additional swap chain\n");
                // The set starts again in the first slot, so the chains made so far go now or leak;
                // ReleaseSwapChains would also free the present parameters this loop still reads.
                for (UINT chain = 0; chain < m_nSwapChains; ++chain)
                {
                    if (m_pSwapChains[chain])
                        m_pSwapChains[chain]->Release();
                    m_pSwapChains[chain] = nullptr;
                }
                m_nSwapChains = 0;
                continue;
            }
            ++m_nSwapChains;
        }
        if (SUCCEEDED(result))
            return result;
    }
    if (result == D3DERR_DEVICELOST)
        return result;

    LogPrint(GlobalLog, "ERROR: Failed to create device in multi head mode: %s\n", GetErrorName(result));
    LogPrint(GlobalLog, "       Trying to create device when multi head mode is disabled\n");
    // A device made by the attempt above is replaced by the next one.
    if (m_pd3dDevice)
    {
        ReleaseSwapChains();
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
    }
    m_PresentParams.EnableAutoDepthStencil = m_bUseDepthBuffer;
    m_bMultiMonitorMode = false;
    m_hFocusWindow = FindMonitorWindow(static_cast<int32_t>(m_nCurMonitor));
    return m_pD3D->CreateDevice(m_nCurMonitor, type, m_hFocusWindow, behavior, &m_PresentParams, &m_pd3dDevice);
}

HRESULT CD3DApplication::CreateSingleDeviceFallbacks(HRESULT result, D3DDEVTYPE type, DWORD behavior)
{
    if (result == D3DERR_DEVICELOST)
    {
        LogDeviceLost(result);
        return result;
    }
    const DWORD flags = behavior | D3DCREATE_FPU_PRESERVE;
    if (!m_PresentParams.Windowed)
    {
        LogPrint(GlobalLog, "ERROR: Failed to create device %s\n", GetErrorName(result));
        LogPrint(GlobalLog, "       Trying to create device in windowed mode\n");
        m_PresentParams.Windowed = TRUE;
        result = m_pD3D->CreateDevice(m_nCurMonitor, type, m_hFocusWindow, flags, &m_PresentParams, &m_pd3dDevice);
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
    m_PresentParams.BackBufferWidth = 640;
    m_PresentParams.BackBufferHeight = 480;
    m_PresentParams.BackBufferFormat = D3DFMT_R5G6B5;
    m_PresentParams.SwapEffect = D3DSWAPEFFECT_COPY;
    result = m_pD3D->CreateDevice(m_nCurMonitor, type, m_hFocusWindow, behavior, &m_PresentParams, &m_pd3dDevice);
    if (FAILED(result))
    {
        LogDeviceLost(result);
        return result;
    }
    const D3DDISPLAYMODE fallback = {640, 480, 0, D3DFMT_R5G6B5};
    AdapterRecord& adapter = m_Adapters[m_nCurMonitor];
    adapter.devices[0].dwCurrentMode = FindDisplayMode(m_nCurMonitor, fallback);
    return result;
}

HRESULT CD3DApplication::FinishDeviceCreation(D3DDEVTYPE type, DWORD behavior)
{
    const AdapterRecord& adapter = m_Adapters[m_nCurMonitor];
    const DeviceRecord& device = adapter.devices[adapter.dwCurrentDevice];
    const ModeRecord& mode = device.modes[device.dwCurrentMode];

    ShowOtherMonitorWindows();
    CDeviceManager::GetInstance()->SetDevice(m_pd3dDevice);
    m_pd3dDevice->GetDeviceCaps(&m_DeviceCaps);
    m_fScreenScaleX = m_PresentParams.BackBufferWidth * kScreenScaleX;
    m_fScreenScaleY = m_PresentParams.BackBufferHeight * kScreenScaleY;

    const std::string description = DescribeDevice(type, mode.dwBehavior, adapter.d3dAdapterIdentifier.Description);
    snprintf(m_szDeviceDescription, sizeof(m_szDeviceDescription), "%s", description.c_str());
    LogPrint(GlobalLog, "Using device: %s\n", m_szDeviceDescription);
    LogPrint(GlobalLog, "Available texture memory: %.2f MB\n", m_pd3dDevice->GetAvailableTextureMem() / 1048576.0);
    LogPrint(GlobalLog, "\n");

    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer)
    {
        backBuffer->GetDesc(&m_BackBufferDesc);
        backBuffer->Release();
    }

    if (m_bMultiMonitorMode)
        PrepareMultiMonitorTargets(mode);

    if (m_bWallpaperMode)
    {
        if (m_bDwmWallpaper)
        {
            m_bWallpaperOutputLive = true;
        }
        else if (FAILED(InitWallpaperRendering()))
        {
            ShowErrorBox("Failed to setup wallpaper", "Error");
            EndProcess(1);
            return E_FAIL;
        }
    }

    if (m_bShowCursorFullscreen && !m_bWindowedMode)
    {
        UseClassCursorOnDevice();
    }

    const HRESULT objects = InitDeviceObjects();
    m_pTimer->SetTime(0);
    m_pTimer->Pause();
    LogPrint(GlobalLog, "Available texture memory: %.2f MB\n", m_pd3dDevice->GetAvailableTextureMem() / 1048576.0);
    if (FAILED(objects))
    {
        GlobalLog.Write("Error: InitDeviceObjects FAILED!\n");
        ReleaseDeviceObjects();
        DestroyDeviceObjects();
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
        return objects;
    }

    m_bRenderingActive = true;
    return S_OK;
}

void CD3DApplication::PrepareMultiMonitorTargets(const ModeRecord& mode)
{
    if (m_bUseDepthBuffer)
    {
        const RECT& rect = m_Monitors[0].rcMonitor;
        RECT selected = rect;
        for (uint32_t i = 0; i < m_nMonitors; ++i)
        {
            if (m_Monitors[i].nAdapterOrdinal == static_cast<int32_t>(m_nCurMonitor))
                selected = m_Monitors[i].rcMonitor;
        }
        IDirect3DSurface9* depth = nullptr;
        const HRESULT result = m_pd3dDevice->CreateDepthStencilSurface(
            selected.right - selected.left, selected.bottom - selected.top, mode.DepthStencilFormat,
            m_PresentParams.MultiSampleType, m_PresentParams.MultiSampleQuality, TRUE, &depth, nullptr);
        if (FAILED(result) || !depth)
        {
            LogPrint(GlobalLog, "ERROR: Failed to create depth stencil surface: %s\n", GetErrorName(result));
            EndProcess(1);
            return;
        }
        m_pd3dDevice->SetDepthStencilSurface(depth);
        depth->Release();
    }
    if (m_nCurMonitor == 0)
        return;

    IDirect3DSwapChain9* chain = nullptr;
    HRESULT result = m_pd3dDevice->GetSwapChain(m_nSwapChains != 0 ? 0 : m_nCurMonitor, &chain);
    if (FAILED(result) || !chain)
    {
        LogPrint(GlobalLog, "ERROR: Failed to get main swap chain: %s\n", GetErrorName(result));
        return;
    }
    IDirect3DSurface9* backBuffer = nullptr;
    result = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    chain->Release();
    if (FAILED(result) || !backBuffer)
    {
        LogPrint(GlobalLog, "ERROR: Failed to get main swap chain back buffer: %s\n", GetErrorName(result));
        return;
    }
    result = m_pd3dDevice->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    if (FAILED(result))
        LogPrint(GlobalLog, "ERROR: Failed to set render target for main chain: %s\n", GetErrorName(result));
}
