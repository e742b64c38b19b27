// A pixel shader and a vertex declaration to hand to code under test with the recording device
// (beside CFakeVertexShader): they only count references, so a test sees who holds them.
#pragma once

#include <windows.h>
#include <d3d9.h>

class CFakePixelShader : public IDirect3DPixelShader9
{
public:
    virtual ~CFakePixelShader() = default;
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
    HRESULT STDMETHODCALLTYPE GetFunction(void*, UINT* pSize) override
    {
        if (pSize)
            *pSize = 0;
        return D3DERR_INVALIDCALL;
    }
    ULONG GetReferenceCount() const { return m_uReferences; }

private:
    ULONG m_uReferences = 1;
};

class CFakeVertexDeclaration : public IDirect3DVertexDeclaration9
{
public:
    virtual ~CFakeVertexDeclaration() = default;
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
    HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9*, UINT* pCount) override
    {
        if (pCount)
            *pCount = 0;
        return D3DERR_INVALIDCALL;
    }
    ULONG GetReferenceCount() const { return m_uReferences; }

private:
    ULONG m_uReferences = 1;
};
