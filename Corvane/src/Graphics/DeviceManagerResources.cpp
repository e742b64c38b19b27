// Creation wrappers, memory counters and byte sizes of the device manager.
#include "Engine/Graphics/DeviceManager.h"

#include "Engine/Graphics/DdsImageCheck.h"
#include "Engine/Utils/Log.h"
#include "Graphics/FormatTable.h"

namespace
{
// A plain texture's levels, or one face's levels of a cube texture.
template <typename Texture>
uint32_t SumLevelSizes(Texture* pTexture)
{
    // A null texture sizes to 0, so a creation wrapper can pass on what a failed call left behind,
    // since each wrapper sets the pointer to null before the device call.
    if (!pTexture)
        return 0;
    uint32_t size = 0;
    // Each level is sized from its own description. A level whose GetLevelDesc fails is skipped
    // rather than ending the sum. For example, a full 256x256 A8R8G8B8 chain gives 4 × (65536 +
    // 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1) = 349524.
    const DWORD levels = pTexture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level)
    {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(pTexture->GetLevelDesc(level, &desc)))
            size += CDeviceManager::GetImageSize(desc.Width, desc.Height, desc.Format);
    }
    return size;
}
}

// The byte count is width × height divided by the record's counted texels, then times its counted
// bytes, all in 32-bit unsigned arithmetic. Because the division truncates before the
// multiplication, an image smaller than one counted block gives 0; the tests expect 2x2 DXT1 to
// give 0 while 8x8 DXT1 gives 32. A format with no record, such as L8 in the tests, also counts 0.
uint32_t CDeviceManager::GetImageSize(uint32_t width, uint32_t height, D3DFORMAT format)
{
    const SFormatRecord* const record = FindFormatRecord(format);
    if (!record)
        return 0;
    return width * height / record->uCountedTexels * record->uCountedBytes;
}

// One texture's memory is the sum of its levels' sizes.
uint32_t CDeviceManager::GetTextureMemorySize(IDirect3DTexture9* pTexture)
{
    return SumLevelSizes(pTexture);
}

// The six faces are taken to share one level layout, so one face's sum is multiplied by six. For
// example, a 16-edge A8R8G8B8 cube with one level gives 16 × 16 × 4 × 6 = 6144.
uint32_t CDeviceManager::GetCubeTextureMemorySize(IDirect3DCubeTexture9* pTexture)
{
    return 6 * SumLevelSizes(pTexture);
}

// A surface is one image. A null surface, or a failed GetDesc, counts 0.
uint32_t CDeviceManager::GetSurfaceMemorySize(IDirect3DSurface9* pSurface)
{
    if (!pSurface)
        return 0;
    D3DSURFACE_DESC desc;
    if (FAILED(pSurface->GetDesc(&desc)))
        return 0;
    return GetImageSize(desc.Width, desc.Height, desc.Format);
}

// Every format other than D3DFMT_INDEX16 is sized as 4 bytes, including formats that are not index
// formats.
uint32_t GetIndexSize(D3DFORMAT format)
{
    return format == D3DFMT_INDEX16 ? 2 : 4;
}

// D3DX computes the size from the flags. For example, XYZRHW | DIFFUSE | TEX1 is 16 + 4 + 8 = 28
// bytes.
uint32_t GetFVFVertexSize(DWORD fvf)
{
    return D3DXGetFVFVertexSize(fvf);
}

void CDeviceManager::AddVertexBufferMemory(uint32_t bytes)
{
    AddToCounter(m_uVertexBufferMemory, bytes);
}

void CDeviceManager::AddIndexBufferMemory(uint32_t bytes)
{
    AddToCounter(m_uIndexBufferMemory, bytes);
}

void CDeviceManager::AddLoadedTextureMemory(uint32_t bytes)
{
    AddToCounter(m_uLoadedTextureMemory, bytes);
}

void CDeviceManager::AddCreatedTextureMemory(uint32_t bytes)
{
    AddToCounter(m_uCreatedTextureMemory, bytes);
}

// A release subtracts by adding the size's two's-complement. There are release methods only for
// the two buffer counters, so the texture counters only grow.
void CDeviceManager::ReleaseVertexBufferMemory(uint32_t bytes)
{
    AddToCounter(m_uVertexBufferMemory, 0u - bytes);
}

void CDeviceManager::ReleaseIndexBufferMemory(uint32_t bytes)
{
    AddToCounter(m_uIndexBufferMemory, 0u - bytes);
}

// The category counter and the total always change by the same amount, so the total equals the sum
// of the four categories as long as every change goes through here. For example, 200 index bytes
// released by 50 become 200 + (2^32 − 50), which wraps to 150. Releasing more than was added wraps
// to a huge value rather than stopping at 0.
void CDeviceManager::AddToCounter(uint32_t& counter, uint32_t bytes)
{
    // Unsigned wrap-around makes a release the addition of the negated size.
    counter += bytes;
    m_uTotalMemory += bytes;
}

// The caps are re-read from the device on each call while a device is set; without one, the last
// stored copy is returned. The returned pointer is to the member, so a later call rewrites what it
// points at.
const D3DCAPS9* CDeviceManager::GetDeviceCaps() const
{
    if (m_pDevice)
        m_pDevice->GetDeviceCaps(&m_DeviceCaps);
    return &m_DeviceCaps;
}

// Bytes are added only when the call succeeded and produced an object. The size argument has
// already been computed by the caller, which is why the sizing helpers must accept the null a
// failed call leaves. The device's result is returned unchanged.
HRESULT CDeviceManager::CountCreated(HRESULT hr, const void* pObject, void (CDeviceManager::*add)(uint32_t),
                                     uint32_t bytes)
{
    if (SUCCEEDED(hr) && pObject)
        (this->*add)(bytes);
    return hr;
}

// A missing device or out-pointer gives E_FAIL without any device call. The requested length is
// counted as the buffer's bytes.
HRESULT CDeviceManager::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                           IDirect3DVertexBuffer9** ppBuffer)
{
    if (!m_pDevice || !ppBuffer)
        return E_FAIL;
    // Sizes are read before the result is known: never from a stale pointer.
    *ppBuffer = nullptr;
    // No shared handle is requested.
    const HRESULT hr = m_pDevice->CreateVertexBuffer(length, usage, fvf, pool, ppBuffer, nullptr);
    // The requested length in bytes is what gets counted.
    return CountCreated(hr, *ppBuffer, &CDeviceManager::AddVertexBufferMemory, length);
}

HRESULT CDeviceManager::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DIndexBuffer9** ppBuffer)
{
    if (!m_pDevice || !ppBuffer)
        return E_FAIL;
    *ppBuffer = nullptr;
    const HRESULT hr = m_pDevice->CreateIndexBuffer(length, usage, format, pool, ppBuffer, nullptr);
    return CountCreated(hr, *ppBuffer, &CDeviceManager::AddIndexBufferMemory, length);
}

HRESULT CDeviceManager::CreateRenderTargetTexture(UINT width, UINT height, D3DFORMAT format,
                                                  IDirect3DTexture9** ppTexture)
{
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    // This creates one level with render-target usage in the default pool. It is sized from the
    // created texture, so 64x32 A8R8G8B8 counts 8192.
    const HRESULT hr = m_pDevice->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                                ppTexture, nullptr);
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddCreatedTextureMemory, GetTextureMemorySize(*ppTexture));
}

HRESULT CDeviceManager::CreateTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** ppTexture)
{
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    // D3DX may adjust the size or format to what the device supports. The count is read back from
    // the created texture's levels, so it follows the adjusted values.
    const HRESULT hr = D3DXCreateTexture(m_pDevice, width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                         ppTexture);
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddCreatedTextureMemory, GetTextureMemorySize(*ppTexture));
}

HRESULT CDeviceManager::CreateCubeTexture(UINT edge, D3DFORMAT format, IDirect3DCubeTexture9** ppTexture)
{
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    // This creates one level with usage 0 in the managed pool, counted as six faces under created
    // texture memory.
    const HRESULT hr = D3DXCreateCubeTexture(m_pDevice, edge, 1, 0, format, D3DPOOL_MANAGED, ppTexture);
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddCreatedTextureMemory, GetCubeTextureMemorySize(*ppTexture));
}

HRESULT CDeviceManager::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                  IDirect3DSurface9** ppSurface)
{
    if (!m_pDevice || !ppSurface)
        return E_FAIL;
    *ppSurface = nullptr;
    // The depth surface has no multisampling, and its contents may be discarded. It is counted
    // with the created textures, so 64x32 D24S8 adds 8192.
    const HRESULT hr = m_pDevice->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                            ppSurface, nullptr);
    return CountCreated(hr, *ppSurface, &CDeviceManager::AddCreatedTextureMemory, GetSurfaceMemorySize(*ppSurface));
}

HRESULT CDeviceManager::CreateTextureFromFileInMemoryEx(LPCVOID pData, UINT dataSize, UINT width, UINT height,
                                                        UINT mipLevels, D3DFORMAT format, DWORD filter,
                                                        DWORD mipFilter, D3DXIMAGE_INFO* pInfo,
                                                        IDirect3DTexture9** ppTexture)
{
    // A refused image returns D3DXERR_INVALIDDATA before D3DX is called, with the out-pointer
    // already null and nothing counted.
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    // The callers check with the image's name; this catches any that does not.
    if (!AcceptDdsImage(pData, dataSize, "(an image in memory)"))
        return D3DXERR_INVALIDDATA;
    // This uses usage 0, the managed pool, no color key and no palette. The count comes from the
    // texture D3DX built, so the requested levels and format set it: 32x32 A8R8G8B8 with one level
    // counts 4096.
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(m_pDevice, pData, dataSize, width, height, mipLevels, 0,
                                                           format, D3DPOOL_MANAGED, filter, mipFilter, 0, pInfo,
                                                           nullptr, ppTexture);
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddLoadedTextureMemory, GetTextureMemorySize(*ppTexture));
}

HRESULT CDeviceManager::CreateTextureFromFileInMemory(LPCVOID pData, UINT dataSize, IDirect3DTexture9** ppTexture)
{
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    // The callers check with the image's name; this catches any that does not.
    if (!AcceptDdsImage(pData, dataSize, "(an image in memory)"))
        return D3DXERR_INVALIDDATA;
    // All other creation parameters are left to D3DX's defaults.
    const HRESULT hr = D3DXCreateTextureFromFileInMemory(m_pDevice, pData, dataSize, ppTexture);
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddLoadedTextureMemory, GetTextureMemorySize(*ppTexture));
}

HRESULT CDeviceManager::CreateTextureFromFileEx(const char* fileName, D3DXIMAGE_INFO* pInfo,
                                                IDirect3DTexture9** ppTexture)
{
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    // A null name is refused here, before the file check runs.
    if (!fileName || !AcceptDdsFile(fileName))
        return D3DXERR_INVALIDDATA;
    // This loads a single level at the file's own size and format into the managed pool.
    const HRESULT hr = D3DXCreateTextureFromFileExA(m_pDevice, fileName, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                    pInfo, nullptr, ppTexture);
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddLoadedTextureMemory, GetTextureMemorySize(*ppTexture));
}

HRESULT CDeviceManager::CreateTextureFromFile(const char* fileName, IDirect3DTexture9** ppTexture)
{
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    if (!fileName || !AcceptDdsFile(fileName))
        return D3DXERR_INVALIDDATA;
    const HRESULT hr = D3DXCreateTextureFromFileA(m_pDevice, fileName, ppTexture);
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddLoadedTextureMemory, GetTextureMemorySize(*ppTexture));
}

HRESULT CDeviceManager::CreateTextureFromResourceEx(const char* resource, D3DXIMAGE_INFO* pInfo,
                                                    IDirect3DTexture9** ppTexture)
{
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    // The resource is looked up in a null module handle, unlike CreateTextureFromResource, which
    // takes the module from its caller.
    if (!AcceptDdsResource(nullptr, resource))
        return D3DXERR_INVALIDDATA;
    const HRESULT hr = D3DXCreateTextureFromResourceExA(m_pDevice, nullptr, resource, D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                        0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                        D3DX_DEFAULT, 0, pInfo, nullptr, ppTexture);
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddLoadedTextureMemory, GetTextureMemorySize(*ppTexture));
}

HRESULT CDeviceManager::CreateTextureFromResource(HMODULE module, const char* resource, IDirect3DTexture9** ppTexture)
{
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    if (!AcceptDdsResource(module, resource))
        return D3DXERR_INVALIDDATA;
    // The module is passed unchanged both to the check and to D3DX.
    const HRESULT hr = D3DXCreateTextureFromResourceA(m_pDevice, module, resource, ppTexture);
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddLoadedTextureMemory, GetTextureMemorySize(*ppTexture));
}

HRESULT CDeviceManager::CreateCubeTextureFromFileInMemory(LPCVOID pData, UINT dataSize,
                                                          IDirect3DCubeTexture9** ppTexture)
{
    if (!m_pDevice || !ppTexture)
        return E_FAIL;
    *ppTexture = nullptr;
    // The callers check with the image's name; this catches any that does not.
    if (!AcceptDdsImage(pData, dataSize, "(an image in memory)"))
        return D3DXERR_INVALIDDATA;
    const HRESULT hr = D3DXCreateCubeTextureFromFileInMemory(m_pDevice, pData, dataSize, ppTexture);
    // A loaded cube is counted as six faces of its levels under loaded texture memory.
    return CountCreated(hr, *ppTexture, &CDeviceManager::AddLoadedTextureMemory, GetCubeTextureMemorySize(*ppTexture));
}
