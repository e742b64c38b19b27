// A recording device whose resources are real: the queries and creations that render targets,
// D3DX textures, buffers and shaders need go on to a real device (after being recorded, and only when no
// failure is scripted for them), every other call is only recorded. So code that draws through
// CRenderToTexture can be checked call by call, and a creation can be made to fail:
//
//   CResourceForwardingDevice device(TestDevice().GetDevice());
//   CDeviceManager::GetInstance()->SetDevice(&device);
//   device.SetResult("CreateVertexShader", E_FAIL);
//
// Vertex shader constants are kept with their values (GetShaderConstants).
#pragma once

#include "RecordingDevice.h"

#include <cstdint>
#include <utility>
#include <vector>

// Each override first runs the CRecordingDevice version, which records the call and yields its
// scripted result. It then passes that result to Forward, which decides whether the real device is
// called. Methods that are not overridden here stay record-only.
class CResourceForwardingDevice : public CRecordingDevice
{
public:
    // One SetVertexShaderConstantF call: its start register and the 4 * count floats it wrote.
    struct SShaderConstants
    {
        UINT uRegister = 0;
        std::vector<float> Values;
    };

    // Stores the real device without AddRef. The caller keeps it alive for as long as this object
    // forwards to it.
    explicit CResourceForwardingDevice(IDirect3DDevice9* real) : m_pReal(real) {}

    // A reference to the live list. Entries are added by SetVertexShaderConstantF and removed only
    // by ClearShaderConstants.
    const std::vector<SShaderConstants>& GetShaderConstants() const { return m_Constants; }
    void ClearShaderConstants() { m_Constants.clear(); }

    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** direct3D) override
    {
        // The real call writes *direct3D after the base call, so on success the caller sees the
        // real device's Direct3D object rather than one set through SetDirect3D.
        return Forward(CRecordingDevice::GetDirect3D(direct3D), [&] { return m_pReal->GetDirect3D(direct3D); });
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override
    {
        return Forward(CRecordingDevice::GetDeviceCaps(caps), [&] { return m_pReal->GetDeviceCaps(caps); });
    }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override
    {
        return Forward(CRecordingDevice::GetDisplayMode(swapChain, mode),
                       [&] { return m_pReal->GetDisplayMode(swapChain, mode); });
    }
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override
    {
        return Forward(CRecordingDevice::GetCreationParameters(parameters),
                       [&] { return m_pReal->GetCreationParameters(parameters); });
    }
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* viewport) override
    {
        return Forward(CRecordingDevice::GetViewport(viewport), [&] { return m_pReal->GetViewport(viewport); });
    }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override
    {
        return Forward(CRecordingDevice::GetRenderTarget(index, surface),
                       [&] { return m_pReal->GetRenderTarget(index, surface); });
    }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** surface) override
    {
        return Forward(CRecordingDevice::GetDepthStencilSurface(surface),
                       [&] { return m_pReal->GetDepthStencilSurface(surface); });
    }
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override
    {
        // On success the real device fills *texture, so the caller gets a real texture. When a
        // failure is scripted, the out-pointer is left as the base call set it.
        return Forward(CRecordingDevice::CreateTexture(width, height, levels, usage, format, pool, texture, shared),
                       [&] { return m_pReal->CreateTexture(width, height, levels, usage, format, pool, texture, shared); });
    }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                        D3DMULTISAMPLE_TYPE multiSample, DWORD quality, WINBOOL discard,
                                                        IDirect3DSurface9** surface, HANDLE* shared) override
    {
        return Forward(CRecordingDevice::CreateDepthStencilSurface(width, height, format, multiSample, quality, discard,
                                                                   surface, shared),
                       [&] {
                           return m_pReal->CreateDepthStencilSurface(width, height, format, multiSample, quality,
                                                                     discard, surface, shared);
                       });
    }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer9** buffer, HANDLE* shared) override
    {
        return Forward(CRecordingDevice::CreateVertexBuffer(length, usage, fvf, pool, buffer, shared),
                       [&] { return m_pReal->CreateVertexBuffer(length, usage, fvf, pool, buffer, shared); });
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer9** buffer, HANDLE* shared) override
    {
        return Forward(CRecordingDevice::CreateIndexBuffer(length, usage, format, pool, buffer, shared),
                       [&] { return m_pReal->CreateIndexBuffer(length, usage, format, pool, buffer, shared); });
    }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader) override
    {
        return Forward(CRecordingDevice::CreateVertexShader(code, shader),
                       [&] { return m_pReal->CreateVertexShader(code, shader); });
    }
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                      IDirect3DVertexDeclaration9** declaration) override
    {
        return Forward(CRecordingDevice::CreateVertexDeclaration(elements, declaration),
                       [&] { return m_pReal->CreateVertexDeclaration(elements, declaration); });
    }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg, const float* data, UINT count) override
    {
        // Copied before the base call, and outside Forward, so constants are kept even when a
        // failure is scripted. They are never sent to the real device. For example, reg 5 with
        // count 2 stores 8 floats starting at register 5.
        m_Constants.push_back({reg, std::vector<float>(data, data + 4 * count)});
        return CRecordingDevice::SetVertexShaderConstantF(reg, data, count);
    }

private:
    template <typename Call>
    static HRESULT Forward(HRESULT recorded, Call call)
    {
        // recorded is evaluated before Forward runs, so the call is always logged first. FAILED
        // treats only negative HRESULTs as failures, so S_FALSE still reaches the real device. For
        // example, SetResult("CreateVertexShader", E_FAIL) makes the base return E_FAIL, and the
        // lambda never runs, so no real shader is created.
        return FAILED(recorded) ? recorded : call();
    }

    // Not owned; the real device that successful creations and queries are sent on to.
    IDirect3DDevice9* m_pReal;
    std::vector<SShaderConstants> m_Constants;
};
