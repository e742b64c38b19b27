/*
 * Holds the Direct3D object, the device with its present parameters and swap chains, and the
 * enumerated adapters, and writes adapter and format details to the global log. EnumerateDevices
 * fills m_Adapters from the stored wishes and the caller's hooks and switches to windowed mode on
 * success; UseDevice then adopts a created device and reads its back-buffer description. Both
 * format loggers test a fixed list against the HAL device of adapter 0 and return how many formats
 * passed. Teardown releases the device before the Direct3D object.
 */
#include "Engine/D3DApplication/DeviceSetup.h"

#include "Engine/Graphics/FormatNames.h"
#include "Engine/System/SystemInfo.h"
#include "Engine/System/VideoMemory.h"
#include "Engine/Utils/Log.h"

namespace
{
const D3DFORMAT kReportedTextureFormats[] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A8P8,
    D3DFMT_P8,       D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_V8U8,     D3DFMT_L6V5U5,
    D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_UYVY,     D3DFMT_YUY2,     D3DFMT_DXT1,
    D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5,
};

const D3DFORMAT kReportedDepthFormats[] = {
    D3DFMT_D16_LOCKABLE, D3DFMT_D32,     D3DFMT_D15S1,          D3DFMT_D24S8,  D3DFMT_D16,
    D3DFMT_D24X8,        D3DFMT_D24X4S4, D3DFMT_D32F_LOCKABLE, D3DFMT_D24FS8,
};

// D24FS8 is reported by its own name, although the general name table does not list it.
const char* ReportedFormatName(D3DFORMAT format)
{
    return format == D3DFMT_D24FS8 ? "D3DFMT_D24FS8" : GetFormatName(format);
}
}  // namespace

CDeviceSetup::CDeviceSetup() = default;
CDeviceSetup::~CDeviceSetup() = default;

void CDeviceSetup::UseDevice(IDirect3DDevice9* device, const D3DPRESENT_PARAMETERS& params)
{
    // m_BackBufferDesc is only overwritten when a device is given and its first back buffer can be
    // fetched; otherwise the previous description stays.
    m_pd3dDevice = ComRef<IDirect3DDevice9>(device);
    m_PresentParams = params;
    TakeScreenScale();
    ComRef<IDirect3DSurface9> backBuffer;
    if (device && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer)
        backBuffer->GetDesc(&m_BackBufferDesc);
}

HRESULT CDeviceSetup::EnumerateDevices(IDeviceHooks& hooks)
{
    const HRESULT result = m_Adapters.Enumerate(m_pD3D.Get(), m_Wishes, hooks);
    // A failed enumeration leaves the windowed flag as it was.
    if (SUCCEEDED(result))
        m_bWindowedMode = true;
    return result;
}

uint32_t CDeviceSetup::LogTextureFormats(DWORD usage, D3DFORMAT adapterFormat)
{
    uint32_t count = 0;
    for (const D3DFORMAT format : kReportedTextureFormats)
    {
        // Adapter 0 and the HAL device type are fixed here, whatever adapter the device runs on;
        // only the adapter format and the usage vary.
        if (FAILED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, usage, D3DRTYPE_TEXTURE, format)))
            continue;
        LogPrint(GlobalLog, "%s\n", GetFormatName(format));
        ++count;
    }
    return count;
}

uint32_t CDeviceSetup::LogDepthStencilFormats(D3DFORMAT adapterFormat)
{
    uint32_t count = 0;
    for (const D3DFORMAT format : kReportedDepthFormats)
    {
        if (FAILED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, format)))
            continue;
        // Unlike the texture list, depth names go through ReportedFormatName, so D24FS8 is printed
        // by name.
        LogPrint(GlobalLog, "%s\n", ReportedFormatName(format));
        ++count;
    }
    return count;
}

void CDeviceSetup::LogAdapterIdentifier(UINT adapter)
{
    D3DADAPTER_IDENTIFIER9 identifier = {};
    // The identifier starts zeroed, so a failed query logs empty fields. The scope operator on the
    // next line selects the free function rather than this member.
    m_pD3D->GetAdapterIdentifier(adapter, 0, &identifier);
    ::LogAdapterIdentifier(identifier, GetVideoMemory());
}

void CDeviceSetup::ReadVideoMemory(HMONITOR monitor)
{
    GetAdapterMemoryWmi(monitor, &m_nVideoMemory);
}

uint32_t CDeviceSetup::GetVideoMemory() const
{
    return ChooseVideoMemory(m_nVideoMemory);
}

D3DPRESENT_PARAMETERS* CDeviceSetup::GetPresentParamsArray()
{
    // Callers always get a valid pointer: the per-swap-chain array when it has entries, otherwise
    // the single set used by the device.
    return m_PresentParamsArray.empty() ? &m_PresentParams : m_PresentParamsArray.data();
}

void CDeviceSetup::DropSwapChains()
{
    // Only the chains are released and the count zeroed; their present parameters stay.
    // ReleaseSwapChains also clears those, so GetPresentParamsArray falls back to m_PresentParams.
    for (ComRef<IDirect3DSwapChain9>& chain : m_pSwapChains)
        chain.Reset();
    m_nSwapChains = 0;
}

void CDeviceSetup::ReleaseSwapChains()
{
    DropSwapChains();
    m_PresentParamsArray.clear();
}

void CDeviceSetup::ReleaseDeviceAndDirect3D()
{
    LogPrint(GlobalLog, "Release m_pd3dDevice\n");
    m_pd3dDevice.Reset();
    LogPrint(GlobalLog, "Release m_pD3D\n");
    m_pD3D.Reset();
}
