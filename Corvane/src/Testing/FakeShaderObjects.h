// A pixel shader and a vertex declaration to hand to code under test with the recording device
// (beside CFakeVertexShader): they only count references, so a test sees who holds them.
#pragma once

#include <windows.h>
#include <d3d9.h>

// The parts every fake device object shares: no interfaces to query, no device, a counter.
template <typename Interface>
class CFakeDeviceChild : public Interface
{
public:
    virtual ~CFakeDeviceChild() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppvObject) override
    {
        if (ppvObject)
            *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_uReferences; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_uReferences; }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (ppDevice)
            *ppDevice = nullptr;
        return D3DERR_INVALIDCALL;
    }
    ULONG GetReferenceCount() const { return m_uReferences; }

private:
    ULONG m_uReferences = 1;
};

class CFakePixelShader : public CFakeDeviceChild<IDirect3DPixelShader9>
{
public:
    HRESULT STDMETHODCALLTYPE GetFunction(void*, UINT* pSize) override
    {
        if (pSize)
            *pSize = 0;
        return D3DERR_INVALIDCALL;
    }
};

class CFakeVertexDeclaration : public CFakeDeviceChild<IDirect3DVertexDeclaration9>
{
public:
    HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9*, UINT* pCount) override
    {
        if (pCount)
            *pCount = 0;
        return D3DERR_INVALIDCALL;
    }
};
