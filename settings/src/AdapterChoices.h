// The display adapters as the settings dialog offers them: every adapter with a usable Direct3D
// device (HAL before REF), the full-screen modes of each device and one monitor per listed adapter,
// so monitor i belongs to adapter i and "CurMonitor" indexes both. The lists are fixed arrays filled
// once when the dialog starts. (The renderer's own list, the engine's CDisplayAdapters, chooses the
// device it runs on; the two records differ and so do their names.)
//   CAdapterChoices adapters;
//   if (SUCCEEDED(adapters.Enumerate(*direct3D, DescribeMonitor))) ShowMonitors(adapters);
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <array>
#include <functional>

struct ModeChoice
{
    UINT Width;
    UINT Height;
    // D3DFMT_X8R8G8B8, or D3DFMT_R5G6B5 on an adapter without a usable 32-bit mode.
    D3DFORMAT Format;
    // The vertex processing to create the device with: hardware (0x40) or software (0x20).
    DWORD Behavior;
    D3DFORMAT DepthStencilFormat;
};

struct DeviceChoice
{
    static constexpr UINT kMaxModes = 150;

    D3DDEVTYPE DeviceType;
    D3DCAPS9 Caps;
    // "HAL" or "REF".
    const char* Name;
    UINT ModeCount;
    // Largest first, every size once.
    std::array<ModeChoice, kMaxModes> Modes;
};

struct AdapterChoice
{
    static constexpr UINT kMaxDevices = 5;

    D3DADAPTER_IDENTIFIER9 Identifier;
    D3DDISPLAYMODE DesktopMode;
    UINT DeviceCount;
    std::array<DeviceChoice, kMaxDevices> Devices;
};

struct MonitorChoice
{
    char AdapterDescription[128];
    // As the monitor list shows it.
    char Name[128];
    HMONITOR Monitor;
    RECT Rect;
    // The mode of the adapter's first device that the user chose in the dialog; -1 until then.
    int SelectedMode;
};

// Fills a monitor's name, handle and desktop rectangle from the monitor that shows an adapter.
using MonitorDescriber = std::function<void(HMONITOR monitor, MonitorChoice& record)>;

// The system's answer: the display device name (\\.\DISPLAY1), replaced by the friendly name of its
// first active monitor from WMI, else by that monitor's device string.
void DescribeMonitor(HMONITOR monitor, MonitorChoice& record);

// The order of the mode lists: larger width first, then larger height, then the smaller format
// number; 0 for equal modes.
int CompareDisplayModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b);

class CAdapterChoices
{
public:
    static constexpr UINT kMaxAdapters = 10;
    static constexpr UINT kMaxMonitors = 9;
    // Distinct modes gathered for one adapter before the devices are asked.
    static constexpr UINT kMaxGatheredModes = 100;

    CAdapterChoices() = default;
    CAdapterChoices(const CAdapterChoices&) = delete;
    CAdapterChoices& operator=(const CAdapterChoices&) = delete;
    virtual ~CAdapterChoices() = default;

    // Lists every adapter that has a device with at least one usable mode; E_FAIL when none has.
    HRESULT Enumerate(IDirect3D9& direct3D, const MonitorDescriber& describeMonitor);

    UINT GetAdapterCount() const { return m_uAdapterCount; }
    UINT GetMonitorCount() const { return m_uMonitorCount; }
    // The index must be below the count.
    const AdapterChoice& GetAdapter(UINT index) const { return m_Adapters[index]; }
    MonitorChoice& GetMonitor(UINT index) { return m_Monitors[index]; }
    const MonitorChoice& GetMonitor(UINT index) const { return m_Monitors[index]; }

    // The index of the mode in the list of the adapter's first device, the list the dialog shows;
    // 0 when that list has no such mode or there is no such adapter.
    int FindDisplayMode(UINT adapter, UINT width, UINT height, D3DFORMAT format) const;

protected:
    // Whether the product can run on a device with these capabilities, this vertex processing and
    // this format. Every device that Direct3D accepts will do.
    virtual HRESULT ConfirmDevice(const D3DCAPS9& caps, DWORD behavior, D3DFORMAT format) const;

private:
    struct UsableFormat
    {
        D3DFORMAT Format;
        DWORD Behavior;
        D3DFORMAT DepthStencilFormat;
    };

    bool AddAdapter(IDirect3D9& direct3D, UINT adapter, AdapterChoice& record) const;
    bool FillDevice(IDirect3D9& direct3D, UINT adapter, D3DDEVTYPE type, const char* name,
                    const D3DDISPLAYMODE* modes, UINT modeCount, const D3DFORMAT* formats, UINT formatCount,
                    DeviceChoice& device) const;
    bool FindUsableFormat(IDirect3D9& direct3D, UINT adapter, const DeviceChoice& device, D3DFORMAT format,
                          UsableFormat& usable) const;
    void AddMonitor(IDirect3D9& direct3D, UINT adapter, const AdapterChoice& record,
                    const MonitorDescriber& describeMonitor);

    std::array<AdapterChoice, kMaxAdapters> m_Adapters = {};
    UINT m_uAdapterCount = 0;
    std::array<MonitorChoice, kMaxMonitors> m_Monitors = {};
    UINT m_uMonitorCount = 0;
};

// The first depth/stencil format that the device offers with that adapter format, in the order
// D32, D24X8, D24S8, D24X4S4, D16; false when none is.
bool FindDepthStencilFormat(IDirect3D9& direct3D, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            D3DFORMAT& depthStencilFormat);
