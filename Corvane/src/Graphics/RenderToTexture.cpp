/*
 * Renders into a texture in place of the back buffer and shares depth-stencil surfaces between
 * such targets. Init takes the back buffer's format and size, creates the colour texture and finds
 * or creates a depth surface. The texture is non-power-of-two when allowed and supported,
 * otherwise power-of-two through D3DX, with a rounded retry when the real size is off. BeginRender
 * saves the current viewport, target and depth surface, binds the texture's own and clears them;
 * EndRender rebinds the saved ones and releases them. OnDeviceLost drops the default-pool
 * resources and empties the process-wide depth cache.
 */
#include "Engine/Graphics/RenderToTexture.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FormatNames.h"
#include "Engine/Graphics/PowerOfTwo.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"

#include <d3dx9.h>
#include <dxerr9.h>

#include <algorithm>
#include <vector>

namespace
{
// The internal-error lines of the render targets: fixed numbers, so that a log read next to older
// logs keeps meaning the same check.
enum ERenderToTextureErrorLine : unsigned
{
    kRenderToTextureLineDepthBuffer = 333,
    kRenderToTextureLineNotInitialised = 368,
    kRenderToTextureLineSaveViewport = 379,
    kRenderToTextureLineSaveTarget = 386,
    kRenderToTextureLineSaveDepth = 393,
    kRenderToTextureLineSetTargets = 414,
    kRenderToTextureLineSetViewport = 427,
    kRenderToTextureLineRestoreTargets = 454,
    kRenderToTextureLineRestoreViewport = 464,
    kRenderToTextureLineCreateTexture = 559,
    kRenderToTextureLineAdjustTexture = 583,
};

void LogRenderToTextureError(ERenderToTextureErrorLine line)
{
    LogInternalError("Corvane\\src\\Graphics\\RenderToTexture", line);
}

// Depth surfaces shared by all render targets. The cache holds a reference of its own, so an entry
// can never be a freed surface; an entry that only the cache still holds is dropped when its last
// render target lets go of it.
class CDepthSurfaceCache : public singleton<CDepthSurfaceCache>
{
public:
    std::vector<ComRef<IDirect3DSurface9>> m_Surfaces;
};

// Null only once the singletons are closed at process exit.
std::vector<ComRef<IDirect3DSurface9>>* DepthSurfaceCache()
{
    CDepthSurfaceCache* const cache = CDepthSurfaceCache::GetInstance();
    return cache ? &cache->m_Surfaces : nullptr;
}

// Drops the cache's entry of the surface when the cache alone still holds it.
void DropIfOnlyCached(IDirect3DSurface9* surface)
{
    std::vector<ComRef<IDirect3DSurface9>>* const cache = DepthSurfaceCache();
    if (!cache)
        return;
    const auto entry = std::find_if(cache->begin(), cache->end(),
                                    [surface](const ComRef<IDirect3DSurface9>& cached) { return cached.Get() == surface; });
    // An only-reference entry is used by no render target, so erasing it frees the surface; a
    // surface still held elsewhere stays cached for reuse.
    if (entry != cache->end() && entry->IsOnlyReference())
        cache->erase(entry);
}

void EmptyDepthSurfaceCache()
{
    // Destroying the singleton releases every cached reference at once.
    CDepthSurfaceCache::DestroyInstance();
}

void CountCreatedTexture(IDirect3DTexture9* texture)
{
    if (CDeviceManager* manager = CDeviceManager::GetInstance())
        manager->AddCreatedTextureMemory(CDeviceManager::GetTextureMemorySize(texture));
}

D3DCOLOR ToArgb(const float (&colour)[4])
{
    const auto component = [](float c) -> DWORD {
        // Clamps each channel to 0..1 and rounds to the nearest byte, so 0.5 gives 128 and 1.2
        // gives 255. The input is r, g, b, a, while the packed value puts alpha first.
        if (c >= 1.0f)
            return 255;
        if (c <= 0.0f)
            return 0;
        return DWORD(c * 255.0f + 0.5f);
    };
    return D3DCOLOR_ARGB(component(colour[3]), component(colour[0]), component(colour[1]), component(colour[2]));
}

bool IsStencilFormat(D3DFORMAT format)
{
    // Only these depth formats carry stencil bits, so only they get a stencil clear.
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D24FS8;
}

D3DSURFACE_DESC LevelDesc(IDirect3DTexture9* texture)
{
    // Zeroed so that a failing GetLevelDesc leaves a 0 x 0 description.
    D3DSURFACE_DESC desc = {};
    texture->GetLevelDesc(0, &desc);
    return desc;
}
} // namespace

CSharedDepthSurface& CSharedDepthSurface::operator=(const CSharedDepthSurface& source)
{
    // Self-assignment is skipped so that Reset cannot drop the surface about to be copied.
    if (this != &source)
    {
        Reset();
        m_Surface = source.m_Surface;
    }
    return *this;
}

void CSharedDepthSurface::Reset()
{
    // The raw pointer is kept so the cache entry can still be matched after the reset.
    IDirect3DSurface9* const surface = m_Surface.Get();
    if (!surface)
        return;
    m_Surface.Reset();
    // The cache's own reference keeps the surface alive for this check.
    DropIfOnlyCached(surface);
}

void CRenderToTexture::ReleaseSavedTargets()
{
    m_pSavedRenderTarget.Reset();
    m_pSavedDepthSurface.Reset();
}

void CRenderToTexture::RestoreSavedTargets()
{
    m_pDevice->SetRenderTarget(0, m_pSavedRenderTarget.Get());
    m_pDevice->SetDepthStencilSurface(m_pSavedDepthSurface.Get());
    m_pDevice->SetViewport(&m_SavedViewport);
    // Dropping the saved references keeps the back buffer from being held after the restore.
    ReleaseSavedTargets();
}

void CRenderToTexture::ReleaseResources()
{
    m_pTexture.Reset();
    m_pDepthSurface.Reset();
}

void CRenderToTexture::OnDeviceLost()
{
    ReleaseResources();
    // Depth-stencil surfaces live in the default pool, so the cached ones must be released before
    // a reset too.
    EmptyDepthSurfaceCache();
    // Held only between BeginRender and EndRender; a caller that never reached EndRender would
    // otherwise keep the back buffer alive and every reset would fail.
    ReleaseSavedTargets();
}

size_t CRenderToTexture::GetCachedDepthSurfaceCount()
{
    const std::vector<ComRef<IDirect3DSurface9>>* const cache = DepthSurfaceCache();
    return cache ? cache->size() : 0;
}

void CRenderToTexture::SetClearColour(float r, float g, float b, float a)
{
    m_ClearColour[0] = r;
    m_ClearColour[1] = g;
    m_ClearColour[2] = b;
    m_ClearColour[3] = a;
}

HRESULT CRenderToTexture::Init(IDirect3DDevice9* device, bool wantDepth, uint32_t width, uint32_t height,
                               bool allowNonPow2)
{
    // Every result of Init is cleared first, so a failed Init leaves the object uninitialised and
    // BeginRender refuses it.
    m_bInitialised = false;
    m_bNonPow2Created = false;
    m_bCapsRead = false;
    m_bAllowNonPow2 = allowNonPow2;
    if (!device)
        return E_FAIL;

    D3DCAPS9 caps;
    // Without caps, m_bCapsRead stays false, and CreateRenderTarget neither tries non-power-of-two
    // nor rounds the size first.
    if (SUCCEEDED(device->GetDeviceCaps(&caps)))
    {
        m_bCapsRead = true;
        m_bPow2Only = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    }

    m_bWantDepth = wantDepth;
    ReleaseResources();
    ReleaseSavedTargets();
    m_pDevice = ComRef<IDirect3DDevice9>(device);

    // Read here too, so m_SavedViewport is valid before the first BeginRender.
    HRESULT hr = device->GetViewport(&m_SavedViewport);
    if (FAILED(hr))
        return hr;

    ComRef<IDirect3DSurface9> renderTarget;
    hr = device->GetRenderTarget(0, &renderTarget);
    if (FAILED(hr))
        return hr;
    hr = renderTarget->GetDesc(&m_BackBufferDesc);
    if (FAILED(hr))
        return hr;
    m_Format = m_BackBufferDesc.Format;

    ComRef<IDirect3DSurface9> currentDepth;
    hr = device->GetDepthStencilSurface(&currentDepth);
    if (FAILED(hr))
        return hr;
    D3DSURFACE_DESC currentDepthDesc = {};
    // This depth format is the first one tried for the target's own depth surface.
    currentDepth->GetDesc(&currentDepthDesc);

    // A zero side means the back buffer's size: on an 800 x 600 back buffer, a request of 0 x 256
    // asks for 800 x 256.
    m_uWidth = width ? width : m_BackBufferDesc.Width;
    m_uHeight = height ? height : m_BackBufferDesc.Height;

    hr = CreateRenderTarget();
    if (FAILED(hr))
        return hr;

    if (wantDepth)
    {
        hr = FindOrCreateDepthBuffer(m_uWidth, m_uHeight, currentDepthDesc.Format, &m_pDepthSurface);
        // D16 is the fallback when the current depth format cannot be had at this size.
        if (FAILED(hr))
            hr = FindOrCreateDepthBuffer(m_uWidth, m_uHeight, D3DFMT_D16, &m_pDepthSurface);
        if (FAILED(hr))
        {
            LogRenderToTextureError(kRenderToTextureLineDepthBuffer);
            // Without a depth surface the whole target is given up, and m_bInitialised stays
            // false.
            m_pTexture.Reset();
            return hr;
        }
        D3DSURFACE_DESC depthDesc = {};
        m_pDepthSurface.Get()->GetDesc(&depthDesc);
        m_bDepthHasStencil = IsStencilFormat(depthDesc.Format);
    }

    // Uses the size CreateRenderTarget actually got, which can differ from the request.
    m_TargetViewport = {0, 0, m_uWidth, m_uHeight, 0.0f, 1.0f};
    m_bInitialised = true;
    return S_OK;
}

HRESULT CRenderToTexture::CreateTextureNonPow2(uint32_t width, uint32_t height)
{
    const HRESULT hr = m_pDevice->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, m_Format, D3DPOOL_DEFAULT,
                                                &m_pTexture, nullptr);
    if (FAILED(hr))
    {
        m_pTexture.Reset();
        return hr;
    }
    CountCreatedTexture(m_pTexture.Get());
    m_bNonPow2Created = true;
    LogPrint(GlobalLog, " RenderToTexture: Creating render target (NONPOW2CONDITIONAL) %u x %u x %s... ", width,
             height, GetFormatName(m_Format));
    return hr;
}

// A power-of-two creation: its log line, the error line of a failure and whether the failure names
// the DirectX error.
struct CRenderToTexture::SPow2Attempt
{
    const char* pMessage;
    unsigned uFailureLine;
    bool bNamesError;
};

HRESULT CRenderToTexture::CreateTexturePow2(uint32_t width, uint32_t height, const SPow2Attempt& attempt)
{
    // The message ends without a newline; the error or the real size completes the same log line.
    LogPrint(GlobalLog, attempt.pMessage, width, height, GetFormatName(m_Format));
    const HRESULT hr = D3DXCreateTexture(m_pDevice.Get(), width, height, 1, D3DUSAGE_RENDERTARGET, m_Format,
                                         D3DPOOL_DEFAULT, &m_pTexture);
    if (FAILED(hr))
    {
        m_pTexture.Reset();
        // A failed creation marks the target uninitialised, so BeginRender refuses it until Init
        // runs again.
        m_bInitialised = false;
        if (attempt.bNamesError)
            LogPrint(GlobalLog, "error %x - %s\n", unsigned(hr), DXGetErrorString9A(hr));
        else
            LogPrint(GlobalLog, "error %x\n", unsigned(hr));
        LogRenderToTextureError(ERenderToTextureErrorLine(attempt.uFailureLine));
        return hr;
    }
    CountCreatedTexture(m_pTexture.Get());
    return hr;
}

HRESULT CRenderToTexture::CreateRenderTarget()
{
    static constexpr SPow2Attempt kFirstAttempt = {
        " RenderToTexture: Creating render target %u x %u x %s... ", kRenderToTextureLineCreateTexture, true};
    static constexpr SPow2Attempt kAdjustedAttempt = {
        " RenderToTexture:  adjusting params to %u x %u x %s... ", kRenderToTextureLineAdjustTexture, false};
    if (!m_pDevice)
        return E_FAIL;
    m_pTexture.Reset();
    uint32_t w = m_uWidth;
    uint32_t h = m_uHeight;
    // Nearest, not floor: 600 rounds to 512 and 1536 rounds to 2048.
    const uint32_t wp = uint32_t(NearestPowerOfTwo(w));
    const uint32_t hp = uint32_t(NearestPowerOfTwo(h));
    const bool pow2Size = IsPowerOfTwo(w) && IsPowerOfTwo(h);

    // Non-power-of-two is tried only when asked for, when the caps were read and allow it, and
    // when the size is not already a power of two.
    const bool tryNonPow2 = m_bAllowNonPow2 && m_bCapsRead && !m_bPow2Only && !pow2Size;
    if (!tryNonPow2 || FAILED(CreateTextureNonPow2(w, h)))
    {
        if (m_bCapsRead && m_bPow2Only && !pow2Size)
        {
            w = wp;
            h = hp;
        }
        const HRESULT hr = CreateTexturePow2(w, h, kFirstAttempt);
        if (FAILED(hr))
            return hr;
    }

    D3DSURFACE_DESC real = LevelDesc(m_pTexture.Get());
    LogPrint(GlobalLog, "real params %u x %u\n", real.Width, real.Height);
    // The texture is kept when each real side equals the requested or the rounded size. For
    // example, a 600 request that comes back as 1024 is neither 600 nor 512, so it is remade at
    // 512.
    if ((real.Width != w && real.Width != wp) || (real.Height != h && real.Height != hp))
    {
        m_pTexture.Reset();
        w = wp;
        h = hp;
        const HRESULT hr = CreateTexturePow2(w, h, kAdjustedAttempt);
        if (FAILED(hr))
            return hr;
        real = LevelDesc(m_pTexture.Get());
        LogPrint(GlobalLog, "real params %u x %u\n", w, h);
    }

    // The real size becomes the target size, so the viewport set by Init covers the whole texture.
    m_uWidth = real.Width;
    m_uHeight = real.Height;
    CResourceManager::GetInstance()->AddTexture(m_pTexture.Get());
    return S_OK;
}

HRESULT CRenderToTexture::FindOrCreateDepthBuffer(uint32_t width, uint32_t height, D3DFORMAT format,
                                                  IDirect3DSurface9** surface)
{
    LogPrint(GlobalLog, " RenderToTexture:  creating depth buffer %u x %u x %s... ", width, height,
             GetFormatName(format));
    // The parameters are kept even if creation fails, so GetDepthSurface can try again with them
    // later.
    m_bDepthParamsSet = true;
    m_uDepthWidth = width;
    m_uDepthHeight = height;
    m_DepthFormat = format;

    std::vector<ComRef<IDirect3DSurface9>>* const cache = DepthSurfaceCache();
    for (size_t i = 0; cache && i < cache->size(); ++i)
    {
        const ComRef<IDirect3DSurface9>& cached = (*cache)[i];
        D3DSURFACE_DESC desc;
        // A match needs the exact width, height and format; an entry whose description cannot be
        // read is skipped.
        if (FAILED(cached->GetDesc(&desc)) || desc.Width != width || desc.Height != height || desc.Format != format)
            continue;
        LogPrint(GlobalLog, "found in cache\n");
        *surface = ComRef<IDirect3DSurface9>(cached).Detach();
        return S_OK;
    }

    if (!m_pDevice)
        return E_FAIL;
    ComRef<IDirect3DSurface9> created;
    const HRESULT hr = m_pDevice->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                            &created, nullptr);
    if (FAILED(hr))
    {
        LogPrint(GlobalLog, "error %x\n", unsigned(hr));
        return hr;
    }
    if (CDeviceManager* manager = CDeviceManager::GetInstance())
        manager->AddCreatedTextureMemory(CDeviceManager::GetSurfaceMemorySize(created.Get()));
    D3DSURFACE_DESC desc = {};
    created->GetDesc(&desc);
    LogPrint(GlobalLog, "real params %u x %u\n", desc.Width, desc.Height);
    // New surfaces join the cache, so later targets of the same size and format share them.
    if (cache)
        cache->push_back(created);
    *surface = created.Detach();
    return S_OK;
}

IDirect3DSurface9* CRenderToTexture::GetDepthSurface()
{
    // Brings back a surface released by a device loss, using the last parameters; nothing happens
    // before a first FindOrCreateDepthBuffer.
    if (!m_pDepthSurface.Get() && m_bDepthParamsSet)
        FindOrCreateDepthBuffer(m_uDepthWidth, m_uDepthHeight, m_DepthFormat, &m_pDepthSurface);
    return m_pDepthSurface.Get();
}

IDirect3DTexture9* CRenderToTexture::GetTexture()
{
    // Rebuilds after a device loss; a failed rebuild returns null.
    if (!m_pTexture)
        CreateRenderTarget();
    return m_pTexture.Get();
}

HRESULT CRenderToTexture::Clear()
{
    if (!m_bInitialised)
        return E_FAIL;
    // Clears whatever target is bound to transparent black rather than the clear colour, and
    // clears depth and stencil only when present.
    DWORD flags = D3DCLEAR_TARGET;
    if (m_bWantDepth)
        flags |= D3DCLEAR_ZBUFFER | (m_bDepthHasStencil ? D3DCLEAR_STENCIL : 0);
    return m_pDevice->Clear(0, nullptr, flags, 0x00000000, 1.0f, 0);
}

HRESULT CRenderToTexture::BeginRender()
{
    if (!m_bInitialised)
    {
        LogRenderToTextureError(kRenderToTextureLineNotInitialised);
        return E_FAIL;
    }
    if (!m_pTexture)
        CreateRenderTarget();

    // References left by an unfinished earlier pass are dropped before saving again.
    ReleaseSavedTargets();
    HRESULT hr = m_pDevice->GetViewport(&m_SavedViewport);
    if (FAILED(hr))
    {
        LogRenderToTextureError(kRenderToTextureLineSaveViewport);
        m_bInitialised = false;
        return hr;
    }
    hr = m_pDevice->GetRenderTarget(0, &m_pSavedRenderTarget);
    if (FAILED(hr))
    {
        m_pSavedRenderTarget.Reset();
        LogRenderToTextureError(kRenderToTextureLineSaveTarget);
        m_bInitialised = false;
        return hr;
    }
    hr = m_pDevice->GetDepthStencilSurface(&m_pSavedDepthSurface);
    if (FAILED(hr))
    {
        // A device without a depth surface reports it as not found; the caller's "none" is restored.
        m_pSavedDepthSurface.Reset();
        if (hr != D3DERR_NOTFOUND)
        {
            LogRenderToTextureError(kRenderToTextureLineSaveDepth);
            ReleaseSavedTargets();
            m_bInitialised = false;
            return hr;
        }
    }

    ComRef<IDirect3DSurface9> level;
    if (!m_pTexture || FAILED(hr = m_pTexture->GetSurfaceLevel(0, &level)))
    {
        // Creation failed and was logged; a later call tries again.
        ReleaseSavedTargets();
        return m_pTexture ? hr : E_FAIL;
    }
    // Gets the depth surface back if a device loss released it.
    if (m_bWantDepth)
        GetDepthSurface();

    hr = m_pDevice->SetRenderTarget(0, level.Get());
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(m_bWantDepth ? m_pDepthSurface.Get() : nullptr);
    if (FAILED(hr))
    {
        LogRenderToTextureError(kRenderToTextureLineSetTargets);
        // After a failed bind, the saved targets and viewport go back, so the caller's state is as
        // before.
        RestoreSavedTargets();
        m_bInitialised = false;
        return hr;
    }

    hr = m_pDevice->SetViewport(&m_TargetViewport);
    if (FAILED(hr))
    {
        RestoreSavedTargets();
        LogRenderToTextureError(kRenderToTextureLineSetViewport);
        m_bInitialised = false;
        return hr;
    }

    DWORD flags = D3DCLEAR_TARGET;
    if (m_bWantDepth)
        flags |= D3DCLEAR_ZBUFFER | (m_bDepthHasStencil ? D3DCLEAR_STENCIL : 0);
    // The clear result is not checked; the pass has begun once the targets and viewport are set.
    m_pDevice->Clear(0, nullptr, flags, ToArgb(m_ClearColour), 1.0f, 0);
    return S_OK;
}

HRESULT CRenderToTexture::EndRender()
{
    if (!m_bInitialised)
        return E_FAIL;
    // The saved render target is rebound before the saved depth surface, the same order
    // BeginRender used for its own.
    HRESULT hr = m_pDevice->SetRenderTarget(0, m_pSavedRenderTarget.Get());
    if (SUCCEEDED(hr))
        hr = m_pDevice->SetDepthStencilSurface(m_pSavedDepthSurface.Get());
    if (FAILED(hr))
    {
        LogRenderToTextureError(kRenderToTextureLineRestoreTargets);
        m_bInitialised = false;
        return hr;
    }
    // The saved references are released once rebound, even if the viewport restore below fails.
    ReleaseSavedTargets();
    hr = m_pDevice->SetViewport(&m_SavedViewport);
    if (FAILED(hr))
    {
        LogRenderToTextureError(kRenderToTextureLineRestoreViewport);
        m_bInitialised = false;
    }
    return hr;
}
