// The list of adapters with the full-screen modes each can render with, and the format reports.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/FormatNames.h"
#include "Engine/Utils/Log.h"

#include <algorithm>
#include <vector>

namespace
{
// At most 100 distinct modes and 20 formats are gathered per adapter.
constexpr uint32_t kMaxCollectedModes = 100;
constexpr uint32_t kMaxCollectedFormats = 20;
// Modes narrower than 640 or lower than 480 are skipped, so 640x400 is dropped even though its
// width passes.
constexpr uint32_t kMinModeWidth = 640;
constexpr uint32_t kMinModeHeight = 480;

// One entry per size and format; the refresh rate is not kept, so modes that differ only in
// refresh rate merge.
struct CollectedMode
{
    uint32_t width;
    uint32_t height;
    D3DFORMAT format;
};

bool SameMode(const CollectedMode& a, const CollectedMode& b)
{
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

// The desktop format is pushed first, so formats[0] is always the desktop format, which
// EnumerateAdapter relies on for windowed support. Only R5G6B5 and X8R8G8B8 adapter formats are
// listed, and modes that fail to enumerate are skipped.
void CollectModes(IDirect3D9* d3d, UINT adapter, D3DFORMAT desktopFormat, std::vector<CollectedMode>& modes,
                  std::vector<D3DFORMAT>& formats)
{
    formats.push_back(desktopFormat);
    for (const D3DFORMAT adapterFormat : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    {
        const UINT count = d3d->GetAdapterModeCount(adapter, adapterFormat);
        for (UINT i = 0; i < count; ++i)
        {
            D3DDISPLAYMODE mode = {};
            if (FAILED(d3d->EnumAdapterModes(adapter, adapterFormat, i, &mode)))
                continue;
            if (mode.Width < kMinModeWidth || mode.Height < kMinModeHeight)
                continue;
            const CollectedMode collected = {mode.Width, mode.Height, mode.Format};
            const auto same = [&](const CollectedMode& m) { return SameMode(m, collected); };
            // Duplicates are dropped. Once 100 modes are held, every later mode is skipped but the
            // loop keeps running.
            if (std::any_of(modes.begin(), modes.end(), same) || modes.size() >= kMaxCollectedModes)
                continue;
            modes.push_back(collected);
            if (std::find(formats.begin(), formats.end(), mode.Format) == formats.end() &&
                formats.size() < kMaxCollectedFormats)
                formats.push_back(mode.Format);
        }
    }
    // Sorting after collection makes the order independent of the order the adapter reports modes
    // in.
    std::sort(modes.begin(), modes.end(), ModeOrder);
}

// Builds major * 10 + minor from the low two bytes. For example, version 2.0 has 2 in the second
// byte and 0 in the lowest, giving 20, and 3.0 gives 30.
uint32_t PixelShaderVersion(const D3DCAPS9& caps)
{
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

// Formats probed as textures for the log report, in this order.
const D3DFORMAT kReportedTextureFormats[] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A8P8,
    D3DFMT_P8,       D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_V8U8,     D3DFMT_L6V5U5,
    D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_UYVY,     D3DFMT_YUY2,     D3DFMT_DXT1,
    D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5,
};

// Formats probed as depth-stencil surfaces for the log report.
const D3DFORMAT kReportedDepthFormats[] = {
    D3DFMT_D16_LOCKABLE, D3DFMT_D32,     D3DFMT_D15S1,          D3DFMT_D24S8,  D3DFMT_D16,
    D3DFMT_D24X8,        D3DFMT_D24X4S4, D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8,
};
}  // namespace

HRESULT CD3DApplication::EnumerateDevices()
{
    // Resetting the count lets enumeration run again from scratch on the same application.
    m_nAdapters = 0;
    const UINT adapterCount = m_pD3D->GetAdapterCount();
    // Stops once kMaxAdapters records exist; adapters without a usable device take no record.
    for (UINT ordinal = 0; ordinal < adapterCount && m_nAdapters < kMaxAdapters; ++ordinal)
        EnumerateAdapter(ordinal);

    if (m_nAdapters == 0)
        return APP_E_NO_COMPATIBLE_DEVICES;

    D3DDISPLAYMODE desktop = {};
    m_pD3D->GetAdapterDisplayMode(0, &desktop);
    m_Adapters[0].dwCurrentDevice = 0;
    // The first record's first device starts on the mode matching ordinal 0's desktop mode, and
    // the application starts windowed.
    m_Adapters[0].devices[0].dwCurrentMode = FindDisplayMode(0, desktop);
    m_bWindowedMode = true;
    return S_OK;
}

HRESULT CD3DApplication::EnumerateAdapter(UINT ordinal)
{
    // Fills the next free slot but only claims it at the end, so a rejected adapter's slot is
    // reused by the next ordinal.
    AdapterRecord& adapter = m_Adapters[m_nAdapters];
    adapter = AdapterRecord();
    m_pD3D->GetAdapterIdentifier(ordinal, 0, &adapter.d3dAdapterIdentifier);
    m_pD3D->GetAdapterDisplayMode(ordinal, &adapter.d3ddmDesktop);

    std::vector<CollectedMode> modes;
    std::vector<D3DFORMAT> formats;
    CollectModes(m_pD3D, ordinal, adapter.d3ddmDesktop.Format, modes, formats);

    // The device slot is likewise committed only if it ends up with at least one mode. Only the
    // HAL device type is examined.
    DeviceRecord& device = adapter.devices[adapter.dwNumDevices];
    device = DeviceRecord();
    device.DeviceType = D3DDEVTYPE_HAL;
    m_pD3D->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &device.d3dCaps);
    device.strDesc = "HAL";

    // A device below the minimum pixel shader version gets no modes, so the adapter is not
    // counted.
    if (PixelShaderVersion(device.d3dCaps) >= m_nMinPixelShaderVersion)
    {
        // Parallel to formats: whether each format is usable, its vertex processing flag and its
        // depth format.
        std::vector<bool> confirmed(formats.size(), false);
        std::vector<DWORD> behavior(formats.size(), 0);
        std::vector<D3DFORMAT> depth(formats.size(), D3DFMT_UNKNOWN);
        const bool hardwareTnL = (device.d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
        const bool vertexShaders = ((device.d3dCaps.VertexShaderVersion >> 8) & 0xFF) > 0;
        for (size_t j = 0; j < formats.size(); ++j)
        {
            const D3DFORMAT format = formats[j];
            // The format must work as both display and back buffer format in full screen.
            if (FAILED(m_pD3D->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, format, format, FALSE)))
                continue;
            // Hardware vertex processing is tried only with hardware transform and lighting, and
            // with vertex shaders too when m_bHwVpNeedsVertexShaders is set. Otherwise, or if
            // AcceptDevice refuses it, software processing is tried.
            if (hardwareTnL && (!m_bHwVpNeedsVertexShaders || vertexShaders))
            {
                behavior[j] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
                confirmed[j] = SUCCEEDED(AcceptDevice(&device.d3dCaps, behavior[j], format));
            }
            if (!confirmed[j])
            {
                behavior[j] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                confirmed[j] = SUCCEEDED(AcceptDevice(&device.d3dCaps, behavior[j], format));
            }
            // When a depth buffer is wished for, a format without a matching depth-stencil format
            // is unusable.
            if (confirmed[j] && m_bUseDepthBuffer && !FindDepthStencilFormat(ordinal, D3DDEVTYPE_HAL, format, &depth[j]))
                confirmed[j] = false;
        }

        // Walking the sorted modes keeps device.modes in ModeOrder. Each mode copies its format's
        // behavior and depth format, up to kMaxModesPerDevice.
        for (const CollectedMode& mode : modes)
        {
            for (size_t j = 0; j < formats.size(); ++j)
            {
                if (mode.format != formats[j] || !confirmed[j] || device.dwNumModes >= kMaxModesPerDevice)
                    continue;
                device.modes[device.dwNumModes++] = {mode.width, mode.height, mode.format, behavior[j], depth[j]};
            }
        }
        // confirmed[0] belongs to the desktop format, so windowed rendering is offered only when
        // the desktop format passed every check.
        if (confirmed[0])
        {
            device.bWindowed = TRUE;
            device.bCanDoWindowed = TRUE;
        }
    }

    if (device.dwNumModes > 0)
        ++adapter.dwNumDevices;
    if (adapter.dwNumDevices > 0)
        ++m_nAdapters;
    return S_OK;
}

// Returns the first candidate in table order that meets both minimums, is supported as a depth
// surface and matches the adapter format. For example, a minimum stencil of 1 skips D32 and D24X8
// and tries D24S8 next. On false the output is left untouched.
bool CD3DApplication::FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                             D3DFORMAT* depthStencilFormat)
{
    for (const DepthCandidate& candidate : kDepthCandidates)
    {
        if (m_nMinDepthBits > candidate.depthBits || m_nMinStencilBits > candidate.stencilBits)
            continue;
        if (FAILED(m_pD3D->CheckDeviceFormat(adapter, deviceType, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, candidate.format)))
            continue;
        if (FAILED(m_pD3D->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, adapterFormat, candidate.format)))
            continue;
        *depthStencilFormat = candidate.format;
        return true;
    }
    return false;
}

// Probes adapter 0's HAL device only, logs each supported format's name and returns how many were
// logged.
uint32_t CD3DApplication::LogTextureFormats(DWORD usage, D3DFORMAT adapterFormat)
{
    uint32_t count = 0;
    for (const D3DFORMAT format : kReportedTextureFormats)
    {
        if (FAILED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, usage, D3DRTYPE_TEXTURE, format)))
            continue;
        LogPrint(GlobalLog, "%s\n", GetFormatName(format));
        ++count;
    }
    return count;
}

// Same as LogTextureFormats, but for depth-stencil surfaces.
uint32_t CD3DApplication::LogDepthStencilFormats(D3DFORMAT adapterFormat)
{
    uint32_t count = 0;
    for (const D3DFORMAT format : kReportedDepthFormats)
    {
        if (FAILED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, format)))
            continue;
        // D24FS8 is reported by its own name, although the general name table does not list it.
        LogPrint(GlobalLog, "%s\n", format == D3DFMT_D24FS8 ? "D3DFMT_D24FS8" : GetFormatName(format));
        ++count;
    }
    return count;
}
