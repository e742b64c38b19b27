/*
 * Answers IDirect3D9 queries from adapters the test builds with AddAdapter, each index checked by
 * IsAdapter, so a test scripts capability answers by editing an adapter's fields. CreateDevice
 * records every call and takes its result from the front of a queue the test fills.
 */
#include "FakeDirect3D.h"

#include <cstdio>

CFakeAdapter& CFakeDirect3D::AddAdapter(const char* description, const char* deviceName)
{
    // Adapters live in a deque, so references already returned for earlier adapters stay valid
    // after this one is added.
    m_Adapters.emplace_back();
    CFakeAdapter& adapter = m_Adapters.back();
    // snprintf with %s truncates a long name to fit the fixed arrays and still terminates it.
    snprintf(adapter.Identifier.Description, sizeof(adapter.Identifier.Description), "%s", description);
    snprintf(adapter.Identifier.DeviceName, sizeof(adapter.Identifier.DeviceName), "%s", deviceName);
    // The rest of Caps stays zero; tests weaken the adapter through the returned reference.
    adapter.Caps.DeviceType = D3DDEVTYPE_HAL;
    adapter.Caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    adapter.Caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    adapter.Caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    adapter.Caps.NumberOfAdaptersInGroup = 1;
    return adapter;
}

HRESULT CFakeDirect3D::QueryInterface(REFIID riid, void** ppvObject)
{
    if (riid == IID_IUnknown || riid == IID_IDirect3D9)
    {
        *ppvObject = this;
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

HRESULT CFakeDirect3D::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    // An out-of-range index fails without writing to pIdentifier.
    if (!IsAdapter(Adapter))
        return D3DERR_INVALIDCALL;
    *pIdentifier = m_Adapters[Adapter].Identifier;
    return S_OK;
}

UINT CFakeDirect3D::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    if (!IsAdapter(Adapter))
        return 0;
    // Counts only modes of exactly this format: modes 800x600 X8R8G8B8, 640x480 R5G6B5 and
    // 1024x768 X8R8G8B8 give 2 for X8R8G8B8.
    UINT count = 0;
    for (const D3DDISPLAYMODE& mode : m_Adapters[Adapter].Modes)
        count += mode.Format == Format ? 1 : 0;
    return count;
}

HRESULT CFakeDirect3D::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    if (!IsAdapter(Adapter))
        return D3DERR_INVALIDCALL;
    // Mode indexes only matching entries in insertion order; with the modes above, Mode 1 for
    // X8R8G8B8 skips R5G6B5 and returns 1024x768, and Mode 2 falls out of the loop as INVALIDCALL.
    for (const D3DDISPLAYMODE& mode : m_Adapters[Adapter].Modes)
    {
        if (mode.Format != Format)
            continue;
        if (Mode == 0)
        {
            *pMode = mode;
            return S_OK;
        }
        --Mode;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT CFakeDirect3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (!IsAdapter(Adapter))
        return D3DERR_INVALIDCALL;
    *pMode = m_Adapters[Adapter].Desktop;
    return S_OK;
}

HRESULT CFakeDirect3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE, D3DFORMAT AdapterFormat, D3DFORMAT, WINBOOL)
{
    // An unknown adapter answers NOTAVAILABLE here, not INVALIDCALL, and only formats in
    // RefusedFormats are refused.
    if (!IsAdapter(Adapter) || m_Adapters[Adapter].RefusedFormats.count(AdapterFormat))
        return D3DERR_NOTAVAILABLE;
    return S_OK;
}

HRESULT CFakeDirect3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE, D3DFORMAT AdapterFormat, DWORD Usage,
                                         D3DRESOURCETYPE ResourceType, D3DFORMAT CheckFormat)
{
    if (!IsAdapter(Adapter))
        return D3DERR_INVALIDCALL;
    const CFakeAdapter& adapter = m_Adapters[Adapter];
    const std::set<D3DFORMAT>& depth = adapter.DepthFormats;
    if ((Usage & D3DUSAGE_DEPTHSTENCIL) && !depth.empty() && !depth.count(CheckFormat))
        return D3DERR_NOTAVAILABLE;
    // Applies only to plain texture checks once TextureFormats is set: AdapterFormat R5G6B5
    // against an X8R8G8B8 desktop is refused even for a listed format.
    if (Usage == 0 && ResourceType == D3DRTYPE_TEXTURE && adapter.TextureFormats &&
        (AdapterFormat != adapter.Desktop.Format || !adapter.TextureFormats->count(CheckFormat)))
        return D3DERR_NOTAVAILABLE;
    return S_OK;
}

HRESULT CFakeDirect3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE, D3DFORMAT, WINBOOL, D3DMULTISAMPLE_TYPE,
                                                  DWORD* pQualityLevels)
{
    if (!IsAdapter(Adapter))
        return D3DERR_INVALIDCALL;
    // One level count serves every multisample type; it is written even when 0.
    const DWORD levels = m_Adapters[Adapter].MultiSampleLevels;
    if (pQualityLevels)
        *pQualityLevels = levels;
    return levels != 0 ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CFakeDirect3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                              D3DFORMAT, D3DFORMAT DepthStencilFormat)
{
    // The render-target format is dropped, so DepthFormats alone decides both depth checks.
    return CheckDeviceFormat(Adapter, DeviceType, AdapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                             DepthStencilFormat);
}

HRESULT CFakeDirect3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE, D3DCAPS9* pCaps)
{
    if (!IsAdapter(Adapter))
        return D3DERR_INVALIDCALL;
    *pCaps = m_Adapters[Adapter].Caps;
    return S_OK;
}

HRESULT CFakeDirect3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                    D3DPRESENT_PARAMETERS* pPresentationParameters,
                                    IDirect3DDevice9** ppReturnedDeviceInterface)
{
    // Recorded before the result is chosen, so failed attempts appear too.
    m_CreateCalls.push_back({Adapter, DeviceType, hFocusWindow, BehaviorFlags, *pPresentationParameters});
    HRESULT result = S_OK;
    // Queue NOTAVAILABLE, then S_OK: the first call fails, the second succeeds, and a third falls
    // back to S_OK.
    if (!m_CreateResults.empty())
    {
        result = m_CreateResults.front();
        m_CreateResults.pop_front();
    }
    *ppReturnedDeviceInterface = SUCCEEDED(result) ? &m_Device : nullptr;
    return result;
}
