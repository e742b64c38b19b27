// An offscreen render target: a one-level default-pool texture, optionally with a depth surface
// shared with every other target of the same size and depth format. Init once, then draw between
// BeginRender and EndRender (which save and restore the caller's targets and viewport) and read the
// result through GetTexture. Device loss releases everything; the next use creates it again.
#pragma once

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Utils/ComRef.h"

#include <d3d9.h>

#include <cstdint>

// A depth surface of the shared cache. Letting go of it also drops the cache's entry once the cache
// is its only holder, so the cache never keeps a surface that no render target uses.
class CSharedDepthSurface
{
public:
    CSharedDepthSurface() = default;
    CSharedDepthSurface(const CSharedDepthSurface& source) = default;
    CSharedDepthSurface& operator=(const CSharedDepthSurface& source);
    ~CSharedDepthSurface() { Reset(); }

    void Reset();
    IDirect3DSurface9* Get() const { return m_Surface.Get(); }
    // For an out parameter: the slot takes the reference the callee gives.
    IDirect3DSurface9** operator&()
    {
        Reset();
        return &m_Surface;
    }

private:
    ComRef<IDirect3DSurface9> m_Surface;
};

class CRenderToTexture : public CDeviceObject
{
public:
    // Copies hold their own references to every Direct3D object of the source.

    // Width or height 0: the size of render target 0.
    HRESULT Init(IDirect3DDevice9* device, bool wantDepth, uint32_t width, uint32_t height, bool allowNonPow2);
    HRESULT BeginRender();
    HRESULT EndRender();
    // Not add-referenced; created first when there is none (null when that failed).
    IDirect3DTexture9* GetTexture();
    HRESULT CreateRenderTarget();
    // The caller gets its own reference in *surface.
    HRESULT FindOrCreateDepthBuffer(uint32_t width, uint32_t height, D3DFORMAT format, IDirect3DSurface9** surface);
    // Not add-referenced; requested again with the remembered parameters when there is none.
    IDirect3DSurface9* GetDepthSurface();
    void SetViewport(const D3DVIEWPORT9& viewport) { m_TargetViewport = viewport; }
    // Colour that BeginRender clears to, red, green, blue, alpha in [0, 1]; opaque black by default.
    void SetClearColour(float r, float g, float b, float a);
    HRESULT Clear();
    bool IsInitialised() const { return m_bInitialised; }
    bool IsNonPow2() const { return m_bNonPow2Created; }
    uint32_t GetWidth() const { return m_uWidth; }
    uint32_t GetHeight() const { return m_uHeight; }
    D3DFORMAT GetFormat() const { return m_Format; }
    void ReleaseResources();
    void OnDeviceLost() override;

    // Depth surfaces currently shared through the process-wide cache.
    static size_t GetCachedDepthSurfaceCount();

private:
    struct SPow2Attempt;

    HRESULT CreateTextureNonPow2(uint32_t width, uint32_t height);
    HRESULT CreateTexturePow2(uint32_t width, uint32_t height, const SPow2Attempt& attempt);
    void ReleaseSavedTargets();
    void RestoreSavedTargets();

    bool m_bInitialised = false;
    bool m_bWantDepth = false;
    bool m_bDepthHasStencil = false;
    bool m_bCapsRead = false;
    bool m_bPow2Only = false;
    bool m_bNonPow2Created = false;
    bool m_bAllowNonPow2 = false;
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    D3DFORMAT m_Format = D3DFMT_UNKNOWN;
    D3DSURFACE_DESC m_BackBufferDesc = {};
    ComRef<IDirect3DTexture9> m_pTexture;
    ComRef<IDirect3DSurface9> m_pSavedRenderTarget;
    ComRef<IDirect3DSurface9> m_pSavedDepthSurface;
    CSharedDepthSurface m_pDepthSurface;
    ComRef<IDirect3DDevice9> m_pDevice;
    bool m_bDepthParamsSet = false;
    uint32_t m_uDepthWidth = 0;
    uint32_t m_uDepthHeight = 0;
    D3DFORMAT m_DepthFormat = D3DFMT_UNKNOWN;
    D3DVIEWPORT9 m_SavedViewport = {};
    D3DVIEWPORT9 m_TargetViewport = {};
    float m_ClearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
