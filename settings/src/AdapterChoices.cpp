/*
 * Builds the settings dialog's lists of adapters, devices, modes and monitors from Direct3D.
 * Enumerate walks the system's adapters. For each one, AddAdapter gathers distinct full-screen
 * modes into a GatheredModes scratch record, sorts them with CompareDisplayModes and asks
 * FillDevice for a HAL and a REF device. FillDevice keeps only the modes whose format
 * FindUsableFormat accepts with a vertex processing and a depth/stencil format. Only adapters with
 * such a device are kept, and AddMonitor then appends the monitor at the same index, so the two
 * counts rise together.
 */
#include "AdapterChoices.h"

#include "Engine/Utils/Log.h"
#include "MonitorNames.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{
constexpr UINT kMinWidth = 640;
constexpr UINT kMinHeight = 480;
// Formats that one adapter's modes come in: the desktop's and the gathered modes' own.
constexpr UINT kMaxFormats = 20;

// 32-bit modes when the adapter has any, else 16-bit ones.
const D3DFORMAT kModeFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};

const D3DFORMAT kDepthStencilFormats[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16};

const struct
{
    D3DDEVTYPE type;
    const char* name;
} kDeviceTypes[] = {{D3DDEVTYPE_HAL, "HAL"}, {D3DDEVTYPE_REF, "REF"}};

// The distinct full-screen sizes of one adapter, with the formats they come in.
struct GatheredModes
{
    std::array<D3DDISPLAYMODE, CAdapterChoices::kMaxGatheredModes> modes;
    UINT modeCount = 0;
    std::array<D3DFORMAT, kMaxFormats> formats;
    UINT formatCount = 0;

    bool HasMode(const D3DDISPLAYMODE& mode) const
    {
        return std::any_of(modes.begin(), modes.begin() + modeCount, [&](const D3DDISPLAYMODE& listed) {
            return listed.Width == mode.Width && listed.Height == mode.Height && listed.Format == mode.Format;
        });
    }
    void AddFormat(D3DFORMAT format)
    {
        // A duplicate, or a format beyond the twentieth, is dropped without notice.
        if (formatCount < formats.size() && std::find(formats.begin(), formats.begin() + formatCount, format) ==
                                                 formats.begin() + formatCount)
            formats[formatCount++] = format;
    }
    // Stops once 100 distinct modes are held, so anything offered later is lost before sorting: of
    // 120 offered widths only the first 100 remain.
    void Gather(IDirect3D9& direct3D, UINT adapter, D3DFORMAT format)
    {
        const UINT count = direct3D.GetAdapterModeCount(adapter, format);
        for (UINT number = 0; number < count && modeCount < modes.size(); ++number)
        {
            D3DDISPLAYMODE mode = {};
            if (FAILED(direct3D.EnumAdapterModes(adapter, format, number, &mode)))
                continue;
            // HasMode ignores the refresh rate, so 1920 x 1080 at 50 Hz after 60 Hz is skipped;
            // 640 x 400 fails on its height though its width passes.
            if (mode.Width < kMinWidth || mode.Height < kMinHeight || HasMode(mode))
                continue;
            // Sizes that differ only in refresh rate count once.
            mode.RefreshRate = 0;
            modes[modeCount++] = mode;
            AddFormat(mode.Format);
        }
    }
};

template <size_t N>
void CopyText(char (&destination)[N], const char* text)
{
    snprintf(destination, N, "%s", text);
}
}  // namespace

// Returns 1 when a belongs after b, so sorting on a negative result puts larger sizes first (800 x
// 600 against 1024 x 768 gives 1). The smaller format number comes first, so X8R8G8B8 (22)
// precedes R5G6B5 (23). The refresh rate is not compared.
int CompareDisplayModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b)
{
    if (a.Width != b.Width)
        return a.Width < b.Width ? 1 : -1;
    if (a.Height != b.Height)
        return a.Height < b.Height ? 1 : -1;
    if (a.Format != b.Format)
        return a.Format > b.Format ? 1 : -1;
    return 0;
}

bool FindDepthStencilFormat(IDirect3D9& direct3D, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            D3DFORMAT& depthStencilFormat)
{
    for (const D3DFORMAT candidate : kDepthStencilFormats)
    {
        // The candidate must be accepted as a depth/stencil surface with this adapter format and
        // also match a render target of that same format; either failure moves on to the next
        // candidate.
        if (FAILED(direct3D.CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                              candidate)))
            continue;
        if (FAILED(direct3D.CheckDepthStencilMatch(adapter, type, adapterFormat, adapterFormat, candidate)))
            continue;
        depthStencilFormat = candidate;
        return true;
    }
    return false;
}

HRESULT CAdapterChoices::Enumerate(IDirect3D9& direct3D, const MonitorDescriber& describeMonitor)
{
    // Resetting the counts lets a second call overwrite the earlier lists.
    m_uAdapterCount = 0;
    m_uMonitorCount = 0;
    const UINT adapterCount = direct3D.GetAdapterCount();
    // m_uAdapterCount indexes the slot, so the slot of a refused adapter is reused by the next
    // one, and the loop ends once ten are kept.
    for (UINT adapter = 0; adapter < adapterCount && m_uAdapterCount < m_Adapters.size(); ++adapter)
    {
        AdapterChoice& record = m_Adapters[m_uAdapterCount];
        if (!AddAdapter(direct3D, adapter, record))
        {
            LogPrint(GlobalLog, "Display adapter %u has no usable device\n", adapter);
            continue;
        }
        // An adapter beyond the monitors that can be listed is left out with its monitor.
        if (m_uMonitorCount >= m_Monitors.size())
            break;
        AddMonitor(direct3D, adapter, record, describeMonitor);
        ++m_uAdapterCount;
    }
    return m_uAdapterCount > 0 ? S_OK : E_FAIL;
}

int CAdapterChoices::FindDisplayMode(UINT adapter, UINT width, UINT height, D3DFORMAT format) const
{
    // 0 also means not found, so a caller cannot tell a missing mode from the first mode of the
    // list.
    if (adapter >= m_uAdapterCount || m_Adapters[adapter].DeviceCount == 0)
        return 0;
    const DeviceChoice& device = m_Adapters[adapter].Devices[0];
    for (UINT index = 0; index < device.ModeCount; ++index)
    {
        const ModeChoice& mode = device.Modes[index];
        if (mode.Width == width && mode.Height == height && mode.Format == format)
            return static_cast<int>(index);
    }
    return 0;
}

// Accepts every combination; being virtual, it can be overridden to refuse some, and
// FindUsableFormat then drops those formats.
HRESULT CAdapterChoices::ConfirmDevice(const D3DCAPS9&, DWORD, D3DFORMAT) const
{
    return S_OK;
}

bool CAdapterChoices::AddAdapter(IDirect3D9& direct3D, UINT adapter, AdapterChoice& record) const
{
    // Cleared first, since the slot may hold a refused adapter's data from an earlier round.
    record = {};
    direct3D.GetAdapterIdentifier(adapter, 0, &record.Identifier);
    direct3D.GetAdapterDisplayMode(adapter, &record.DesktopMode);

    GatheredModes gathered;
    // The desktop format is put on the format list even when no gathered mode has it; since
    // FillDevice pairs formats only with modes of that format, it adds no mode by itself.
    gathered.AddFormat(record.DesktopMode.Format);
    // Stops after the first format that yields any mode of at least 640 x 480, so 16-bit modes are
    // asked for only when no 32-bit mode qualifies: a lone 32-bit 320 x 240 still leads to the
    // 16-bit list.
    for (const D3DFORMAT format : kModeFormats)
    {
        gathered.Gather(direct3D, adapter, format);
        if (gathered.modeCount > 0)
            break;
    }
    std::sort(gathered.modes.begin(), gathered.modes.begin() + gathered.modeCount,
              [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return CompareDisplayModes(a, b) < 0; });

    for (const auto& type : kDeviceTypes)
    {
        if (record.DeviceCount >= record.Devices.size())
            break;
        DeviceChoice& device = record.Devices[record.DeviceCount];
        if (FillDevice(direct3D, adapter, type.type, type.name, gathered.modes.data(), gathered.modeCount,
                       gathered.formats.data(), gathered.formatCount, device))
            ++record.DeviceCount;
    }
    return record.DeviceCount > 0;
}

bool CAdapterChoices::FillDevice(IDirect3D9& direct3D, UINT adapter, D3DDEVTYPE type, const char* name,
                                 const D3DDISPLAYMODE* modes, UINT modeCount, const D3DFORMAT* formats,
                                 UINT formatCount, DeviceChoice& device) const
{
    device = {};
    device.DeviceType = type;
    device.Name = name;
    direct3D.GetDeviceCaps(adapter, type, &device.Caps);

    // usableCount advances only on success, so the slot of a refused format is written over by the
    // next format.
    std::array<UsableFormat, kMaxFormats> usable = {};
    UINT usableCount = 0;
    for (UINT f = 0; f < formatCount; ++f)
    {
        if (FindUsableFormat(direct3D, adapter, device, formats[f], usable[usableCount]))
            ++usableCount;
    }
    for (UINT m = 0; m < modeCount; ++m)
    {
        // The outer loop walks the sorted modes, so the device list keeps the largest-first order;
        // it stops at 150 entries.
        for (UINT f = 0; f < usableCount && device.ModeCount < device.Modes.size(); ++f)
        {
            if (usable[f].Format != modes[m].Format)
                continue;
            device.Modes[device.ModeCount++] = {modes[m].Width, modes[m].Height, modes[m].Format, usable[f].Behavior,
                                                usable[f].DepthStencilFormat};
        }
    }
    return device.ModeCount > 0;
}

bool CAdapterChoices::FindUsableFormat(IDirect3D9& direct3D, UINT adapter, const DeviceChoice& device,
                                       D3DFORMAT format, UsableFormat& usable) const
{
    if (FAILED(direct3D.CheckDeviceType(adapter, device.DeviceType, format, format, FALSE)))
        return false;
    usable.Format = format;
    // Hardware vertex processing needs both the transform-and-lighting capability and
    // ConfirmDevice's consent; otherwise software is tried, and a format that gets neither is
    // unusable.
    if ((device.Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 &&
        SUCCEEDED(ConfirmDevice(device.Caps, D3DCREATE_HARDWARE_VERTEXPROCESSING, format)))
        usable.Behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    else if (SUCCEEDED(ConfirmDevice(device.Caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, format)))
        usable.Behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    else
        return false;
    return FindDepthStencilFormat(direct3D, adapter, device.DeviceType, format, usable.DepthStencilFormat);
}

void CAdapterChoices::AddMonitor(IDirect3D9& direct3D, UINT adapter, const AdapterChoice& record,
                                 const MonitorDescriber& describeMonitor)
{
    // Enumerate checks the monitor count before calling, so this index stays below nine.
    MonitorChoice& monitor = m_Monitors[m_uMonitorCount++];
    monitor = {};
    CopyText(monitor.AdapterDescription, record.Identifier.Description);
    describeMonitor(direct3D.GetAdapterMonitor(adapter), monitor);
    monitor.SelectedMode = -1;
    // Devices[0] exists because AddAdapter returned true, so the record has at least one device.
    LogPrint(GlobalLog, "Monitor %u: \"%s\" on \"%s\", %u modes\n", m_uMonitorCount - 1, monitor.Name,
             monitor.AdapterDescription, record.Devices[0].ModeCount);
}

void DescribeMonitor(HMONITOR handle, MonitorChoice& record)
{
    record.Monitor = handle;
    MONITORINFOEXA info = {};
    info.cbSize = sizeof(info);
    // On failure only the handle is set; the name and the rectangle stay empty.
    if (!GetMonitorInfoA(handle, &info))
        return;
    record.Rect = info.rcMonitor;
    CopyText(record.Name, info.szDevice);
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof(device);
    // The first active display device under the adapter's device name supplies the name and ends
    // the search; without one the device name from GetMonitorInfoA stays.
    for (DWORD number = 0; EnumDisplayDevicesA(info.szDevice, number, &device, 0); ++number)
    {
        if ((device.StateFlags & DISPLAY_DEVICE_ACTIVE) == 0)
            continue;
        const std::string friendlyName = QueryMonitorNames(device);
        CopyText(record.Name, friendlyName.empty() ? device.DeviceString : friendlyName.c_str());
        return;
    }
}
