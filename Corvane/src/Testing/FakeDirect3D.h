// A scripted stand-in for IDirect3D9: adapters with their modes, capabilities and depth formats,
// and a queue of CreateDevice results, so that multi-monitor, adapter-group and fall-back paths can
// be tested on a machine with one screen. Every CreateDevice call is recorded with a copy of its
// present parameters; a successful one hands out the fixture's CRecordingDevice. The test owns
// the object: AddRef/Release only count.
//
//   CFakeDirect3D d3d;
//   CFakeAdapter& adapter = d3d.AddAdapter("Display", "\\\\.\\DISPLAY1");
//   adapter.AddMode(1024, 768, D3DFMT_X8R8G8B8);
//   d3d.QueueCreateDeviceResult(D3DERR_NOTAVAILABLE);
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "RecordingDevice.h"

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct CFakeAdapter
{
    D3DADAPTER_IDENTIFIER9 Identifier = {};
    D3DDISPLAYMODE Desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> Modes;
    D3DCAPS9 Caps = {};
    // What GetAdapterMonitor answers; tests give each adapter a number of their own.
    HMONITOR Monitor = nullptr;
    // Depth/stencil formats that pass both checks; empty means every format passes.
    std::set<D3DFORMAT> DepthFormats;
    // Adapter formats that CheckDeviceType refuses.
    std::set<D3DFORMAT> RefusedFormats;
    // Plain texture formats that pass on the desktop format; unset means every format passes.
    std::optional<std::set<D3DFORMAT>> TextureFormats;
    // Quality levels of every multisample type; 0 makes the check fail.
    DWORD MultiSampleLevels = 4;

    void AddMode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate = 60)
    {
        Modes.push_back({width, height, refreshRate, format});
    }
};

struct CFakeCreateDeviceCall
{
    UINT uAdapter;
    D3DDEVTYPE DeviceType;
    HWND hFocusWindow;
    DWORD dwBehavior;
    D3DPRESENT_PARAMETERS Params;
};

class CFakeDirect3D : public IDirect3D9
{
public:
    // A HAL adapter with hardware transform and lighting and vertex and pixel shaders 3.0.
    CFakeAdapter& AddAdapter(const char* description, const char* deviceName);
    CFakeAdapter& Adapter(UINT index) { return m_Adapters[index]; }
    // Results handed out by the next CreateDevice calls in order; S_OK once the queue is empty.
    void QueueCreateDeviceResult(HRESULT result) { m_CreateResults.push_back(result); }
    const std::vector<CFakeCreateDeviceCall>& GetCreateDeviceCalls() const { return m_CreateCalls; }
    CRecordingDevice& Device() { return m_Device; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_uReferences; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_uReferences; }
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override { return E_NOTIMPL; }
    UINT STDMETHODCALLTYPE GetAdapterCount() override { return static_cast<UINT>(m_Adapters.size()); }
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                   D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode,
                                               D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                              D3DFORMAT BackBufferFormat, WINBOOL bWindowed) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                                DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType,
                                                         D3DFORMAT SurfaceFormat, WINBOOL Windowed,
                                                         D3DMULTISAMPLE_TYPE MultiSampleType,
                                                         DWORD* pQualityLevels) override;
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                                     D3DFORMAT RenderTargetFormat,
                                                     D3DFORMAT DepthStencilFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType,
                                                          D3DFORMAT SourceFormat, D3DFORMAT TargetFormat) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override
    {
        return IsAdapter(Adapter) ? m_Adapters[Adapter].Monitor : nullptr;
    }
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                           DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                           IDirect3DDevice9** ppReturnedDeviceInterface) override;

private:
    bool IsAdapter(UINT adapter) const { return adapter < m_Adapters.size(); }

    std::deque<CFakeAdapter> m_Adapters;
    std::deque<HRESULT> m_CreateResults;
    std::vector<CFakeCreateDeviceCall> m_CreateCalls;
    CRecordingDevice m_Device;
    ULONG m_uReferences = 1;
};
