// The Direct3D 9 object and the device the program draws with. At start-up it lists the adapters
// and their modes, then creates one device on the selected monitor's adapter, or one device over
// all monitors of an adapter group (falling back to additional swap chains, one monitor, windowed,
// then 640 x 480 x 16), fills the present parameters and hands the device to the render device
// manager. The application owns one; the shell sets the wishes from its settings and resets the
// device with the present parameters after a loss.
#pragma once

#include "Engine/D3DApplication/DisplayAdapters.h"
#include "Engine/Utils/ComRef.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

class CMonitorWindows;

constexpr uint32_t kMaxSwapChains = 10;

// "HAL (hw vp): <adapter>" and its kin, for the "Using device" line.
std::string DescribeDevice(D3DDEVTYPE type, DWORD behavior, const char* adapterDescription);

class CDeviceSetup
{
public:
    CDeviceSetup();
    ~CDeviceSetup();
    CDeviceSetup(const CDeviceSetup&) = delete;
    CDeviceSetup& operator=(const CDeviceSetup&) = delete;

    // Takes over the caller's reference to the Direct3D object.
    void AttachDirect3D(IDirect3D9* d3d) { m_pD3D.Attach(d3d); }
    IDirect3D9* GetDirect3D() const { return m_pD3D.Get(); }
    // A device made elsewhere (a test's, a tool's) and the parameters it was made with; the setup
    // holds a reference of its own and takes the description of the device's back buffer and the
    // screen scale of its size.
    void UseDevice(IDirect3DDevice9* device, const D3DPRESENT_PARAMETERS& params);
    IDirect3DDevice9* GetDevice() const { return m_pd3dDevice.Get(); }

    DeviceWishes& Wishes() { return m_Wishes; }
    const DeviceWishes& Wishes() const { return m_Wishes; }
    // Windowed rather than full screen: enumeration sets it, the shell decides in InitApplication.
    bool IsWindowed() const { return m_bWindowedMode; }
    void SetWindowed(bool windowed) { m_bWindowedMode = windowed; }

    // Fills the adapter list and makes the program windowed; APP_E_NO_COMPATIBLE_DEVICES when no
    // adapter has a usable device.
    HRESULT EnumerateDevices(IDeviceHooks& hooks);
    CDisplayAdapters& Adapters() { return m_Adapters; }
    const CDisplayAdapters& Adapters() const { return m_Adapters; }
    // The formats adapter 0 offers, logged by name and counted (the shell's mode report).
    uint32_t LogTextureFormats(DWORD usage, D3DFORMAT adapterFormat);
    uint32_t LogDepthStencilFormats(D3DFORMAT adapterFormat);
    void LogAdapterIdentifier(UINT adapter);
    // The selected monitor's adapter memory as WMI reports it (0 when it does not).
    void ReadVideoMemory(HMONITOR monitor);
    // That memory in bytes when known, else DirectDraw's total video memory.
    uint32_t GetVideoMemory() const;

    // Creates the device on the selected monitor (wallpaperLive: a back buffer of the desktop's
    // size), hands it to the render device manager, describes it and, in multi-monitor mode, gives
    // the group picture its depth surface and render target. The result of the last attempt.
    HRESULT CreateDevices(CMonitorWindows& windows, bool wallpaperLive, IDeviceHooks& hooks);

    D3DPRESENT_PARAMETERS& PresentParams() { return m_PresentParams; }
    const D3DPRESENT_PARAMETERS& PresentParams() const { return m_PresentParams; }
    // One set for each head of a group device, else the set above.
    D3DPRESENT_PARAMETERS* GetPresentParamsArray();
    const D3DCAPS9& GetDeviceCaps() const { return m_DeviceCaps; }
    void SetDeviceCaps(const D3DCAPS9& caps) { m_DeviceCaps = caps; }
    const D3DSURFACE_DESC& GetBackBufferDesc() const { return m_BackBufferDesc; }
    const char* GetDescription() const { return m_szDeviceDescription; }
    // The overlays are laid out for 1024 x 768 and scaled by these.
    float GetScreenScaleX() const { return m_fScreenScaleX; }
    float GetScreenScaleY() const { return m_fScreenScaleY; }
    uint16_t GetSwapChainCount() const { return m_nSwapChains; }
    IDirect3DSwapChain9* GetSwapChain(uint32_t index) const { return m_pSwapChains[index].Get(); }

    // The additional swap chains and the heads' present parameters.
    void ReleaseSwapChains();
    void ReleaseDevice() { m_pd3dDevice.Reset(); }
    void ReleaseDirect3D() { m_pD3D.Reset(); }
    // Both, with their log lines.
    void ReleaseDeviceAndDirect3D();

private:
    // The overlays' scale from the back buffer's size.
    void TakeScreenScale();
    void FillPresentParams(const CMonitorWindows& windows, const ModeRecord& mode, bool wallpaperLive);
    void PrepareHeads(CMonitorWindows& windows, IDeviceHooks& hooks);
    HRESULT CreateMultiMonitorFallbacks(CMonitorWindows& windows, HRESULT result, D3DDEVTYPE type, DWORD behavior);
    HRESULT CreateAdditionalSwapChains(UINT heads, uint32_t selected);
    HRESULT CreateSingleDeviceFallbacks(HWND focus, uint32_t selected, HRESULT result, D3DDEVTYPE type,
                                        DWORD behavior);
    void FinishCreation(const CMonitorWindows& windows, D3DDEVTYPE type, IDeviceHooks& hooks);
    void PrepareMultiMonitorTargets(const CMonitorWindows& windows, IDeviceHooks& hooks);
    void DropSwapChains();

    ComRef<IDirect3D9> m_pD3D;
    ComRef<IDirect3DDevice9> m_pd3dDevice;
    CDisplayAdapters m_Adapters;
    DeviceWishes m_Wishes;
    bool m_bWindowedMode = false;
    D3DCAPS9 m_DeviceCaps = {};
    D3DPRESENT_PARAMETERS m_PresentParams = {};
    std::vector<D3DPRESENT_PARAMETERS> m_PresentParamsArray;
    D3DSURFACE_DESC m_BackBufferDesc = {};
    char m_szDeviceDescription[90] = {};
    uint16_t m_nSwapChains = 0;
    ComRef<IDirect3DSwapChain9> m_pSwapChains[kMaxSwapChains];
    float m_fScreenScaleX = 0;
    float m_fScreenScaleY = 0;
    uint32_t m_nVideoMemory = static_cast<uint32_t>(-1);
};
