/*
 * Enumerates Direct3D adapters into fixed-size records of devices and modes. For each adapter it
 * collects distinct modes of at least 640 x 480 in two adapter formats. It then tests each format
 * on the HAL device: a device-type check, the hooks' acceptance with hardware and then software
 * vertex processing, and, if wished, a depth-stencil format. Modes whose format passed are kept,
 * and an adapter without any is logged with a reason while its slot is reused. After enumeration,
 * the first record's current mode is set to the mode matching the desktop, and the lookup methods
 * index records by their position.
 */
#include "Engine/D3DApplication/DisplayAdapters.h"

#include "Engine/D3DApplication/ApplicationErrors.h"
#include "Engine/Utils/Log.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// These cap the distinct modes kept per adapter and the distinct formats, with the desktop format
// counted among them.
constexpr uint32_t kMaxCollectedModes = 100;
constexpr uint32_t kMaxCollectedFormats = 20;
constexpr uint32_t kMinModeWidth = 640;
constexpr uint32_t kMinModeHeight = 480;

struct CollectedMode
{
    uint32_t width;
    uint32_t height;
    D3DFORMAT format;
};

bool SameMode(const CollectedMode& a, const CollectedMode& b)
{
    // Refresh rate is not compared, so modes that differ only in refresh collapse into one.
    return a.width == b.width && a.height == b.height && a.format == b.format;
}

// Width, then height ascending; within a size the higher format value first (R5G6B5 before
// X8R8G8B8).
bool ModeOrder(const CollectedMode& a, const CollectedMode& b)
{
    if (a.width != b.width)
        return a.width < b.width;
    if (a.height != b.height)
        return a.height < b.height;
    return a.format > b.format;
}

// The number of modes the adapter lists, before the small ones are left out.
UINT CollectModes(IDirect3D9* d3d, UINT adapter, D3DFORMAT desktopFormat, std::vector<CollectedMode>& modes,
                  std::vector<D3DFORMAT>& formats)
{
    // The desktop format is always formats[0]; EnumerateAdapter relies on this to decide windowed
    // support. Only R5G6B5 and X8R8G8B8 modes are queried.
    UINT listed = 0;
    formats.push_back(desktopFormat);
    for (const D3DFORMAT adapterFormat : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    {
        const UINT count = d3d->GetAdapterModeCount(adapter, adapterFormat);
        // Counts every mode the adapter reports, including those dropped later.
        listed += count;
        for (UINT i = 0; i < count; ++i)
        {
            D3DDISPLAYMODE mode = {};
            if (FAILED(d3d->EnumAdapterModes(adapter, adapterFormat, i, &mode)))
                continue;
            if (mode.Width < kMinModeWidth || mode.Height < kMinModeHeight)
                continue;
            const CollectedMode collected = {mode.Width, mode.Height, mode.Format};
            const auto same = [&](const CollectedMode& m) { return SameMode(m, collected); };
            // A duplicate is skipped before the cap is checked, and once 100 modes are kept new
            // ones are dropped. A format is added only together with a kept mode, up to 20.
            if (std::any_of(modes.begin(), modes.end(), same) || modes.size() >= kMaxCollectedModes)
                continue;
            modes.push_back(collected);
            if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end() &&
                formats.size() < kMaxCollectedFormats)
                formats.push_back(mode.Format);
        }
    }
    // Sorted after collection, so the device mode lists built from it come out in the same order.
    std::sort(modes.begin(), modes.end(), ModeOrder);
    return listed;
}

uint32_t PixelShaderVersion(const D3DCAPS9& caps)
{
    // Major times ten plus minor, taken from the two low bytes with the higher bits masked off:
    // version 2.0 gives 20 and 1.4 gives 14.
    return ((caps.PixelShaderVersion >> 8) & 0xFF) * 10 + (caps.PixelShaderVersion & 0xFF);
}

struct DepthCandidate
{
    D3DFORMAT format;
    uint32_t depthBits;
    uint32_t stencilBits;
};

// Tried in order; a candidate needs a wished depth at most its depth bits and a wished stencil at
// most its stencil bits.
const DepthCandidate kDepthCandidates[] = {
    {D3DFMT_D32, 32, 0}, {D3DFMT_D24X8, 24, 0}, {D3DFMT_D24S8, 24, 8},
    {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D16, 16, 0}, {D3DFMT_D15S1, 15, 1},
};

bool FindDepthStencilFormat(IDirect3D9* d3d, const DeviceWishes& wishes, UINT adapter, D3DDEVTYPE deviceType,
                            D3DFORMAT adapterFormat, D3DFORMAT* depthStencilFormat)
{
    for (const DepthCandidate& candidate : kDepthCandidates)
    {
        // For example, a wished depth of 16 with stencil 1 skips D32 and D24X8 for lack of stencil
        // and tries D24S8 first.
        if (wishes.nMinDepthBits > candidate.depthBits || wishes.nMinStencilBits > candidate.stencilBits)
            continue;
        if (FAILED(d3d->CheckDeviceFormat(adapter, deviceType, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                          D3DRTYPE_SURFACE, candidate.format)))
            continue;
        // The adapter format also serves as the render-target format. *depthStencilFormat is
        // written only on success.
        if (FAILED(d3d->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, adapterFormat, candidate.format)))
            continue;
        *depthStencilFormat = candidate.format;
        return true;
    }
    return false;
}
std::string VersionText(uint32_t version)
{
    // 20 gives "2.0" and 14 gives "1.4".
    return std::to_string(version / 10) + "." + std::to_string(version % 10);
}

// Why an adapter has no usable device, in the order the enumeration finds it out.
std::string UnusableAdapterReason(UINT listedModes, size_t largeModes, uint32_t pixelShaders, uint32_t wanted)
{
    if (listedModes == 0)
        return "it lists no display mode";
    if (largeModes == 0)
        return "it lists no display mode of " + std::to_string(kMinModeWidth) + " x " + std::to_string(kMinModeHeight) +
               " or more";
    if (pixelShaders < wanted)
        return "its pixel shader version " + VersionText(pixelShaders) + " is below the " + VersionText(wanted) +
               " asked for";
    return "no display format passes the device checks";
}
}  // namespace

// m_Adapters is constructed with kMaxAdapters, and Enumerate never passes that count, so slot
// m_nAdapters stays in range.
CDisplayAdapters::CDisplayAdapters() : m_Adapters(kMaxAdapters) {}

HRESULT CDisplayAdapters::Enumerate(IDirect3D9* d3d, const DeviceWishes& wishes, IDeviceHooks& hooks)
{
    // The count is reset so a repeat enumeration starts over; each slot is reset by
    // EnumerateAdapter before it is used.
    m_nAdapters = 0;
    const UINT adapterCount = d3d->GetAdapterCount();
    // The start-up then ends for want of a usable device; the log says there was none to look at.
    if (adapterCount == 0)
        LogPrint(GlobalLog, "No display adapter: Direct3D lists none\n");
    // Stops once kMaxAdapters usable adapters are recorded, even if more ordinals remain.
    for (UINT ordinal = 0; ordinal < adapterCount && m_nAdapters < kMaxAdapters; ++ordinal)
        EnumerateAdapter(d3d, ordinal, wishes, hooks);

    if (m_nAdapters == 0)
        return APP_E_NO_COMPATIBLE_DEVICES;

    D3DDISPLAYMODE desktop = {};
    // FindDisplayMode returns 0 when nothing matches, so the first and smallest mode then becomes
    // current.
    d3d->GetAdapterDisplayMode(0, &desktop);
    m_Adapters[0].dwCurrentDevice = 0;
    m_Adapters[0].devices[0].dwCurrentMode = FindDisplayMode(0, desktop);
    return S_OK;
}

// A record whose adapter turns out unusable is overwritten by the next adapter.
void CDisplayAdapters::EnumerateAdapter(IDirect3D9* d3d, UINT ordinal, const DeviceWishes& wishes,
                                        IDeviceHooks& hooks)
{
    AdapterRecord& adapter = m_Adapters[m_nAdapters];
    // The reset clears dwNumDevices, so the HAL device always goes into devices[0]; one device is
    // recorded per adapter.
    adapter = AdapterRecord();
    d3d->GetAdapterIdentifier(ordinal, 0, &adapter.d3dAdapterIdentifier);
    d3d->GetAdapterDisplayMode(ordinal, &adapter.d3ddmDesktop);

    std::vector<CollectedMode> modes;
    std::vector<D3DFORMAT> formats;
    const UINT listedModes = CollectModes(d3d, ordinal, adapter.d3ddmDesktop.Format, modes, formats);

    DeviceRecord& device = adapter.devices[adapter.dwNumDevices];
    device = DeviceRecord();
    device.DeviceType = D3DDEVTYPE_HAL;
    d3d->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &device.d3dCaps);
    device.strDesc = "HAL";

    const uint32_t pixelShaders = PixelShaderVersion(device.d3dCaps);
    // Below the wished pixel shader version no format is tested, and the device keeps no modes.
    if (pixelShaders >= wishes.nMinPixelShaderVersion)
    {
        // These three arrays run parallel to formats. They hold whether the format passed, its
        // vertex-processing flag and its depth-stencil format, which stays UNKNOWN when no depth
        // buffer is wished.
        std::vector<bool> confirmed(formats.size(), false);
        std::vector<DWORD> behavior(formats.size(), 0);
        std::vector<D3DFORMAT> depth(formats.size(), D3DFMT_UNKNOWN);
        const bool hardwareTnL = (device.d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
        // Vertex shaders count as present when their major version is above zero.
        const bool vertexShaders = ((device.d3dCaps.VertexShaderVersion >> 8) & 0xFF) > 0;
        for (size_t j = 0; j < formats.size(); ++j)
        {
            const D3DFORMAT format = formats[j];
            // Checked for full-screen use with the same display and back-buffer format.
            if (FAILED(d3d->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, format, format, FALSE)))
                continue;
            // Hardware vertex processing is offered only with hardware T&L, and, when the wishes
            // require vertex shaders, only if they are present. If the hooks refuse it, software
            // processing is tried next.
            if (hardwareTnL && (!wishes.bHwVpNeedsVertexShaders || vertexShaders))
            {
                behavior[j] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
                confirmed[j] = SUCCEEDED(hooks.AcceptDevice(&device.d3dCaps, behavior[j], format));
            }
            if (!confirmed[j])
            {
                behavior[j] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                confirmed[j] = SUCCEEDED(hooks.AcceptDevice(&device.d3dCaps, behavior[j], format));
            }
            // A wished depth buffer with no matching format withdraws the format.
            if (confirmed[j] && wishes.bUseDepthBuffer &&
                !FindDepthStencilFormat(d3d, wishes, ordinal, D3DDEVTYPE_HAL, format, &depth[j]))
                confirmed[j] = false;
        }

        // Formats are unique, so each mode joins at most once, in sorted order, until
        // kMaxModesPerDevice is reached.
        for (const CollectedMode& mode : modes)
        {
            for (size_t j = 0; j < formats.size(); ++j)
            {
                if (mode.format != formats[j] || !confirmed[j] || device.dwNumModes >= kMaxModesPerDevice)
                    continue;
                device.modes[device.dwNumModes++] = {mode.width, mode.height, mode.format, behavior[j], depth[j]};
            }
        }
        // formats[0] is the desktop format, so the device can run windowed only when that format
        // passed.
        if (confirmed[0])
        {
            device.bWindowed = TRUE;
            device.bCanDoWindowed = TRUE;
        }
    }

    // The device counts only if it has a mode, and the adapter only if it has a device; otherwise
    // the slot is left for the next ordinal.
    if (device.dwNumModes > 0)
        ++adapter.dwNumDevices;
    if (adapter.dwNumDevices > 0)
    {
        ++m_nAdapters;
        return;
    }
    // A start-up that ends for want of a usable device says why each adapter had none.
    const std::string reason =
        UnusableAdapterReason(listedModes, modes.size(), pixelShaders, wishes.nMinPixelShaderVersion);
    LogPrint(GlobalLog, "Adapter %u (%s) has no usable device: %s\n", ordinal,
             adapter.d3dAdapterIdentifier.Description, reason.c_str());
}

const DeviceRecord& CDisplayAdapters::CurrentDevice(uint32_t adapter) const
{
    // adapter is a position among the recorded adapters, not a Direct3D ordinal.
    const AdapterRecord& record = m_Adapters[adapter];
    return record.devices[record.dwCurrentDevice];
}

const ModeRecord& CDisplayAdapters::CurrentMode(uint32_t adapter) const
{
    const DeviceRecord& device = CurrentDevice(adapter);
    return device.modes[device.dwCurrentMode];
}

int32_t CDisplayAdapters::FindOrdinal(const char* deviceName) const
{
    // An exact, case-sensitive name match that returns the record position, or -1 when no adapter
    // matches.
    for (uint32_t i = 0; i < m_nAdapters; ++i)
    {
        if (strcmp(m_Adapters[i].d3dAdapterIdentifier.DeviceName, deviceName) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

uint32_t CDisplayAdapters::FindDisplayMode(uint32_t adapter, const D3DDISPLAYMODE& mode) const
{
    const AdapterRecord& record = m_Adapters[adapter];
    for (uint32_t d = 0; d < record.dwNumDevices; ++d)
    {
        const DeviceRecord& device = record.devices[d];
        for (uint32_t m = 0; m < device.dwNumModes; ++m)
        {
            const ModeRecord& candidate = device.modes[m];
            // Refresh rate is ignored, and the index belongs to the device that matched first.
            // With no match, 0 is returned, which is the first mode.
            if (candidate.Width == mode.Width && candidate.Height == mode.Height && candidate.Format == mode.Format)
                return m;
        }
    }
    return 0;
}

uint32_t CDisplayAdapters::FindLargestDisplayMode(uint32_t adapter) const
{
    const AdapterRecord& record = m_Adapters[adapter];
    uint32_t bestWidth = 0;
    uint32_t bestHeight = 0;
    uint32_t bestIndex = 0;
    for (uint32_t d = 0; d < record.dwNumDevices; ++d)
    {
        const DeviceRecord& device = record.devices[d];
        for (uint32_t m = 0; m < device.dwNumModes; ++m)
        {
            // Both sides must grow strictly, so after 1280 x 1024 a 1600 x 900 mode is not taken.
            // Equal sizes keep the earlier mode, which in the sorted list has the higher format
            // value, and 0 is returned when there are no modes.
            if (device.modes[m].Width > bestWidth && device.modes[m].Height > bestHeight)
            {
                bestWidth = device.modes[m].Width;
                bestHeight = device.modes[m].Height;
                bestIndex = m;
            }
        }
    }
    return bestIndex;
}
