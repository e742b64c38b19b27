/*
 * Implements the fake swap chain's interface calls. QueryInterface gives out the object itself for
 * IUnknown and IDirect3DSwapChain9 and adds a reference, as COM requires. Every other method fails
 * with D3DERR_INVALIDCALL and first clears any out-pointer it is given.
 */
#include "FakeSwapChain.h"

HRESULT CFakeSwapChain::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirect3DSwapChain9))
    {
        *ppvObject = this;
        // This AddRef balances the caller's later Release, so GetReferenceCount returns to its
        // earlier value once the caller lets go.
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

HRESULT CFakeSwapChain::Present(const RECT*, const RECT*, HWND, const RGNDATA*, DWORD)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CFakeSwapChain::GetFrontBufferData(IDirect3DSurface9*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CFakeSwapChain::GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** ppBackBuffer)
{
    // Clearing the out-pointer gives a caller that ignores the failure a null instead of an
    // uninitialised value.
    if (ppBackBuffer)
        *ppBackBuffer = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT CFakeSwapChain::GetRasterStatus(D3DRASTER_STATUS*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CFakeSwapChain::GetDisplayMode(D3DDISPLAYMODE*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CFakeSwapChain::GetDevice(IDirect3DDevice9** ppDevice)
{
    if (ppDevice)
        *ppDevice = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT CFakeSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS*)
{
    return D3DERR_INVALIDCALL;
}
