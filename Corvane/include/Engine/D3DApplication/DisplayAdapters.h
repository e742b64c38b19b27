// The display adapters that have a usable device, in ordinal order, each with the full-screen modes
// its device can render with and the vertex processing and depth/stencil format to use for each.
// Filled once at start-up; the shell picks its display mode from it. An index into the list serves
// as the Direct3D adapter ordinal, which is right whenever every adapter has a usable device.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <vector>

constexpr uint32_t kMaxAdapters = 10;
constexpr uint32_t kMaxDevicesPerAdapter = 5;
constexpr uint32_t kMaxModesPerDevice = 150;

struct ModeRecord
{
    uint32_t Width;
    uint32_t Height;
    D3DFORMAT Format;
    DWORD dwBehavior;
    D3DFORMAT DepthStencilFormat;
};

struct DeviceRecord
{
    D3DDEVTYPE DeviceType;
    D3DCAPS9 d3dCaps;
    const char* strDesc;
    BOOL bCanDoWindowed;
    uint32_t dwNumModes;
    ModeRecord modes[kMaxModesPerDevice];
    uint32_t dwCurrentMode;
    BOOL bWindowed;
    D3DMULTISAMPLE_TYPE MultiSampleType;
};

struct AdapterRecord
{
    D3DADAPTER_IDENTIFIER9 d3dAdapterIdentifier;
    D3DDISPLAYMODE d3ddmDesktop;
    uint32_t dwNumDevices;
    DeviceRecord devices[kMaxDevicesPerAdapter];
    uint32_t dwCurrentDevice;
};

// What the program asks of a device; the shell sets them from its settings before Create.
struct DeviceWishes
{
    bool bUseDepthBuffer = true;
    uint32_t nMinDepthBits = 16;
    uint32_t nMinStencilBits = 0;
    bool bShowCursorFullscreen = false;
    bool bHwVpNeedsVertexShaders = true;
    // Major x 10 + minor.
    uint32_t nMinPixelShaderVersion = 0;
    bool bAntialiasing = false;
    uint32_t nAntialiasingQuality = 1;
    bool bVSync = true;
};

// The derived class's say in the choice of a device (CD3DApplication's hooks of the same names).
class IDeviceHooks
{
public:
    virtual HRESULT PrepareDeviceCreation() = 0;
    // A negative result rejects the candidate.
    virtual HRESULT AcceptDevice(D3DCAPS9* caps, DWORD behavior, D3DFORMAT format) = 0;
    // Sets the current device and mode of the adapter's record to the mode wanted.
    virtual void SelectDisplayMode(uint32_t adapter) = 0;
    // The group picture without its depth surface cannot go on.
    virtual void EndProcess(int exitCode) = 0;

protected:
    ~IDeviceHooks() = default;
};

class CDisplayAdapters
{
public:
    CDisplayAdapters();

    // Fills the list; APP_E_NO_COMPATIBLE_DEVICES when no adapter has a usable device. Adapter 0's
    // current mode is then the desktop's mode when it has it, else its first.
    HRESULT Enumerate(IDirect3D9* d3d, const DeviceWishes& wishes, IDeviceHooks& hooks);

    uint32_t GetCount() const { return m_nAdapters; }
    AdapterRecord& Get(uint32_t adapter) { return m_Adapters[adapter]; }
    const AdapterRecord& Get(uint32_t adapter) const { return m_Adapters[adapter]; }
    // The adapter's current device, and that device's current mode.
    const DeviceRecord& CurrentDevice(uint32_t adapter) const;
    const ModeRecord& CurrentMode(uint32_t adapter) const;
    // The index of the adapter whose device name this is (as Windows names display devices), or -1.
    int32_t FindOrdinal(const char* deviceName) const;

    // The first mode of equal size and format (the refresh rate is not compared), counted within
    // the first device that has it; 0 when none has it.
    uint32_t FindDisplayMode(uint32_t adapter, const D3DDISPLAYMODE& mode) const;
    // The last mode larger in both directions than every mode before it, counted within its device.
    uint32_t FindLargestDisplayMode(uint32_t adapter) const;

private:
    void EnumerateAdapter(IDirect3D9* d3d, UINT ordinal, const DeviceWishes& wishes, IDeviceHooks& hooks);

    std::vector<AdapterRecord> m_Adapters;
    uint32_t m_nAdapters = 0;
};
