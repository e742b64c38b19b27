/*
 * A fake Direct3D 9 device for tests: each interface method packs its arguments into 64-bit values
 * and passes them, with its name, to Record. Record logs the call and picks the result, taking a
 * queued result first, then a fixed result set for that method, and otherwise S_OK. Render,
 * texture-stage and sampler states, transforms, shaders and the vertex declaration are kept when
 * set, so the matching Get methods return them. Tests read the log back through GetCallsOf,
 * CountCalls and CountSetCalls. The device creates only swap chains; every other Create method
 * hands back null.
 */
#include "RecordingDevice.h"

#include <cstring>

// Keeps the float's bit pattern in the low 32 bits, so logged floats compare exactly; 1.0f is
// logged as 0x3F800000. memcpy copies the bits without aliasing the float through an integer
// pointer.
uint64_t CRecordingDevice::FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Reverses FloatBits and ignores the upper 32 bits, so BitsFloat(FloatBits(z)) returns z
// unchanged.
float CRecordingDevice::BitsFloat(uint64_t bits)
{
    const uint32_t low = static_cast<uint32_t>(bits);
    float value = 0.0f;
    std::memcpy(&value, &low, sizeof(value));
    return value;
}

// The call is logged before the result is chosen, so a failing result still shows in the log.
// Queued results for a method are used once each, in order. For example, if E_FAIL is queued for
// "Present" and D3DERR_DEVICELOST is set as its fixed result, the first Present returns E_FAIL and
// every later one returns D3DERR_DEVICELOST.
HRESULT CRecordingDevice::Record(const char* method, std::vector<uint64_t> args)
{
    m_Calls.push_back({method, std::move(args)});
    const auto queued = m_QueuedResults.find(method);
    if (queued != m_QueuedResults.end() && !queued->second.empty())
    {
        const HRESULT result = queued->second.front();
        queued->second.pop_front();
        return result;
    }
    const auto found = m_Results.find(method);
    return found == m_Results.end() ? S_OK : found->second;
}

// Copies the matching calls in the order they were made. Names must match exactly, including case.
std::vector<SDeviceCall> CRecordingDevice::GetCallsOf(const std::string& method) const
{
    std::vector<SDeviceCall> calls;
    for (const SDeviceCall& call : m_Calls)
        if (call.strMethod == method)
            calls.push_back(call);
    return calls;
}

size_t CRecordingDevice::CountCalls(const std::string& method) const
{
    size_t count = 0;
    for (const SDeviceCall& call : m_Calls)
        count += call.strMethod == method ? 1 : 0;
    return count;
}

// Counts every call whose name does not start with "Get". This includes Create, Draw, BeginScene
// and Present calls, not only Set calls.
size_t CRecordingDevice::CountSetCalls() const
{
    size_t count = 0;
    for (const SDeviceCall& call : m_Calls)
        count += call.strMethod.compare(0, 3, "Get") != 0 ? 1 : 0;
    return count;
}

// States never set read as 0, not as Direct3D's defaults.
DWORD CRecordingDevice::GetStoredRenderState(D3DRENDERSTATETYPE state) const
{
    const auto found = m_RenderStates.find(state);
    return found == m_RenderStates.end() ? 0 : found->second;
}

DWORD CRecordingDevice::GetStoredTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
{
    // Texture-stage states are keyed by the pair (stage, type), so the same type on two stages is
    // kept apart.
    const auto found = m_TextureStageStates.find({stage, static_cast<DWORD>(type)});
    return found == m_TextureStageStates.end() ? 0 : found->second;
}

DWORD CRecordingDevice::GetStoredSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
    const auto found = m_SamplerStates.find({sampler, static_cast<DWORD>(type)});
    return found == m_SamplerStates.end() ? 0 : found->second;
}

// Only IUnknown and IDirect3DDevice9 are answered, both with this same object and a new reference.
HRESULT CRecordingDevice::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirect3DDevice9))
    {
        *ppvObject = this;
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CRecordingDevice::AddRef()
{
    return ++m_uReferences;
}

// Only counts down and never frees the object, so the test that created the device keeps
// ownership.
ULONG CRecordingDevice::Release()
{
    return --m_uReferences;
}

HRESULT CRecordingDevice::TestCooperativeLevel()
{
    return Record("TestCooperativeLevel", {});
}

// The result Record chooses is dropped, so this always returns 0. ShowCursor,
// GetNumberOfSwapChains, GetSoftwareVertexProcessing and GetNPatchMode do the same.
UINT CRecordingDevice::GetAvailableTextureMem()
{
    Record("GetAvailableTextureMem", {});
    return 0;
}

HRESULT CRecordingDevice::EvictManagedResources()
{
    return Record("EvictManagedResources", {});
}

HRESULT CRecordingDevice::GetDirect3D(IDirect3D9** ppD3D9)
{
    // The pointer is written and referenced before Record, so the caller gets it, and must release
    // it, even when a failure is queued.
    if (ppD3D9)
    {
        *ppD3D9 = m_pDirect3D;
        if (m_pDirect3D)
            m_pDirect3D->AddRef();
    }
    return Record("GetDirect3D", {Pointer(ppD3D9)});
}

HRESULT CRecordingDevice::GetDeviceCaps(D3DCAPS9* pCaps)
{
    // Copies the caps the test stored in m_Caps, whatever result Record then returns.
    if (pCaps)
        *pCaps = m_Caps;
    return Record("GetDeviceCaps", {Pointer(pCaps)});
}

HRESULT CRecordingDevice::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (pMode)
        *pMode = {};
    return Record("GetDisplayMode", {static_cast<uint64_t>(iSwapChain), Pointer(pMode)});
}

HRESULT CRecordingDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS * pParameters)
{
    if (pParameters)
        *pParameters = {};
    return Record("GetCreationParameters", {Pointer(pParameters)});
}

HRESULT CRecordingDevice::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap)
{
    return Record("SetCursorProperties", {static_cast<uint64_t>(XHotSpot), static_cast<uint64_t>(YHotSpot), Pointer(pCursorBitmap)});
}

void CRecordingDevice::SetCursorPosition(int X, int Y, DWORD Flags)
{
    // Negative coordinates sign-extend when cast, so X = -1 is logged as 0xFFFFFFFFFFFFFFFF.
    Record("SetCursorPosition", {static_cast<uint64_t>(X), static_cast<uint64_t>(Y), static_cast<uint64_t>(Flags)});
}

WINBOOL CRecordingDevice::ShowCursor(WINBOOL bShow)
{
    Record("ShowCursor", {static_cast<uint64_t>(bShow)});
    return 0;
}

HRESULT CRecordingDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain)
{
    // Nulled first, so a failing result leaves the caller with null.
    if (pSwapChain)
        *pSwapChain = nullptr;
    const HRESULT result = Record("CreateAdditionalSwapChain", {Pointer(pPresentationParameters), Pointer(pSwapChain)});
    if (SUCCEEDED(result) && pSwapChain)
    {
        // The swap chain is owned by m_SwapChains and lives as long as the device. The caller gets
        // a raw pointer with no extra reference, and the presentation parameters are not read.
        m_SwapChains.push_back(std::make_unique<CFakeSwapChain>());
        *pSwapChain = m_SwapChains.back().get();
    }
    return result;
}

HRESULT CRecordingDevice::GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain)
{
    // Always gives null, including for swap chains made by CreateAdditionalSwapChain.
    if (pSwapChain)
        *pSwapChain = nullptr;
    return Record("GetSwapChain", {static_cast<uint64_t>(iSwapChain), Pointer(pSwapChain)});
}

UINT CRecordingDevice::GetNumberOfSwapChains()
{
    Record("GetNumberOfSwapChains", {});
    return 0;
}

HRESULT CRecordingDevice::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    return Record("Reset", {Pointer(pPresentationParameters)});
}

HRESULT CRecordingDevice::Present(const RECT * src_rect, const RECT * dst_rect, HWND dst_window_override, const RGNDATA * dirty_region)
{
    return Record("Present", {Pointer(src_rect), Pointer(dst_rect), Pointer(dst_window_override), Pointer(dirty_region)});
}

HRESULT CRecordingDevice::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer)
{
    if (ppBackBuffer)
        *ppBackBuffer = nullptr;
    return Record("GetBackBuffer", {static_cast<uint64_t>(iSwapChain), static_cast<uint64_t>(iBackBuffer), static_cast<uint64_t>(Type), Pointer(ppBackBuffer)});
}

HRESULT CRecordingDevice::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus)
{
    return Record("GetRasterStatus", {static_cast<uint64_t>(iSwapChain), Pointer(pRasterStatus)});
}

HRESULT CRecordingDevice::SetDialogBoxMode(WINBOOL bEnableDialogs)
{
    return Record("SetDialogBoxMode", {static_cast<uint64_t>(bEnableDialogs)});
}

void CRecordingDevice::SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP * ramp)
{
    Record("SetGammaRamp", {static_cast<uint64_t>(swapchain_idx), static_cast<uint64_t>(flags), Pointer(ramp)});
}

void CRecordingDevice::GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp)
{
    Record("GetGammaRamp", {static_cast<uint64_t>(iSwapChain), Pointer(pRamp)});
}

HRESULT CRecordingDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    if (ppTexture)
        *ppTexture = nullptr;
    return Record("CreateTexture", {static_cast<uint64_t>(Width), static_cast<uint64_t>(Height), static_cast<uint64_t>(Levels), static_cast<uint64_t>(Usage), static_cast<uint64_t>(Format), static_cast<uint64_t>(Pool), Pointer(ppTexture), Pointer(pSharedHandle)});
}

HRESULT CRecordingDevice::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle)
{
    if (ppVolumeTexture)
        *ppVolumeTexture = nullptr;
    return Record("CreateVolumeTexture", {static_cast<uint64_t>(Width), static_cast<uint64_t>(Height), static_cast<uint64_t>(Depth), static_cast<uint64_t>(Levels), static_cast<uint64_t>(Usage), static_cast<uint64_t>(Format), static_cast<uint64_t>(Pool), Pointer(ppVolumeTexture), Pointer(pSharedHandle)});
}

HRESULT CRecordingDevice::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle)
{
    if (ppCubeTexture)
        *ppCubeTexture = nullptr;
    return Record("CreateCubeTexture", {static_cast<uint64_t>(EdgeLength), static_cast<uint64_t>(Levels), static_cast<uint64_t>(Usage), static_cast<uint64_t>(Format), static_cast<uint64_t>(Pool), Pointer(ppCubeTexture), Pointer(pSharedHandle)});
}

HRESULT CRecordingDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    if (ppVertexBuffer)
        *ppVertexBuffer = nullptr;
    return Record("CreateVertexBuffer", {static_cast<uint64_t>(Length), static_cast<uint64_t>(Usage), static_cast<uint64_t>(FVF), static_cast<uint64_t>(Pool), Pointer(ppVertexBuffer), Pointer(pSharedHandle)});
}

HRESULT CRecordingDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    if (ppIndexBuffer)
        *ppIndexBuffer = nullptr;
    return Record("CreateIndexBuffer", {static_cast<uint64_t>(Length), static_cast<uint64_t>(Usage), static_cast<uint64_t>(Format), static_cast<uint64_t>(Pool), Pointer(ppIndexBuffer), Pointer(pSharedHandle)});
}

HRESULT CRecordingDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (ppSurface)
        *ppSurface = nullptr;
    return Record("CreateRenderTarget", {static_cast<uint64_t>(Width), static_cast<uint64_t>(Height), static_cast<uint64_t>(Format), static_cast<uint64_t>(MultiSample), static_cast<uint64_t>(MultisampleQuality), static_cast<uint64_t>(Lockable), Pointer(ppSurface), Pointer(pSharedHandle)});
}

HRESULT CRecordingDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (ppSurface)
        *ppSurface = nullptr;
    return Record("CreateDepthStencilSurface", {static_cast<uint64_t>(Width), static_cast<uint64_t>(Height), static_cast<uint64_t>(Format), static_cast<uint64_t>(MultiSample), static_cast<uint64_t>(MultisampleQuality), static_cast<uint64_t>(Discard), Pointer(ppSurface), Pointer(pSharedHandle)});
}

HRESULT CRecordingDevice::UpdateSurface(IDirect3DSurface9 * src_surface, const RECT * src_rect, IDirect3DSurface9 * dst_surface, const POINT * dst_point)
{
    return Record("UpdateSurface", {Pointer(src_surface), Pointer(src_rect), Pointer(dst_surface), Pointer(dst_point)});
}

HRESULT CRecordingDevice::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture)
{
    return Record("UpdateTexture", {Pointer(pSourceTexture), Pointer(pDestinationTexture)});
}

HRESULT CRecordingDevice::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    return Record("GetRenderTargetData", {Pointer(pRenderTarget), Pointer(pDestSurface)});
}

HRESULT CRecordingDevice::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface)
{
    return Record("GetFrontBufferData", {static_cast<uint64_t>(iSwapChain), Pointer(pDestSurface)});
}

HRESULT CRecordingDevice::StretchRect(IDirect3DSurface9 * src_surface, const RECT * src_rect, IDirect3DSurface9 * dst_surface, const RECT * dst_rect, D3DTEXTUREFILTERTYPE filter)
{
    return Record("StretchRect", {Pointer(src_surface), Pointer(src_rect), Pointer(dst_surface), Pointer(dst_rect), static_cast<uint64_t>(filter)});
}

HRESULT CRecordingDevice::ColorFill(IDirect3DSurface9 * surface, const RECT * rect, D3DCOLOR color)
{
    return Record("ColorFill", {Pointer(surface), Pointer(rect), static_cast<uint64_t>(color)});
}

HRESULT CRecordingDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (ppSurface)
        *ppSurface = nullptr;
    return Record("CreateOffscreenPlainSurface", {static_cast<uint64_t>(Width), static_cast<uint64_t>(Height), static_cast<uint64_t>(Format), static_cast<uint64_t>(Pool), Pointer(ppSurface), Pointer(pSharedHandle)});
}

HRESULT CRecordingDevice::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    return Record("SetRenderTarget", {static_cast<uint64_t>(RenderTargetIndex), Pointer(pRenderTarget)});
}

HRESULT CRecordingDevice::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (ppRenderTarget)
        *ppRenderTarget = nullptr;
    return Record("GetRenderTarget", {static_cast<uint64_t>(RenderTargetIndex), Pointer(ppRenderTarget)});
}

HRESULT CRecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    return Record("SetDepthStencilSurface", {Pointer(pNewZStencil)});
}

HRESULT CRecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (ppZStencilSurface)
        *ppZStencilSurface = nullptr;
    return Record("GetDepthStencilSurface", {Pointer(ppZStencilSurface)});
}

HRESULT CRecordingDevice::BeginScene()
{
    return Record("BeginScene", {});
}

HRESULT CRecordingDevice::EndScene()
{
    return Record("EndScene", {});
}

HRESULT CRecordingDevice::Clear(DWORD rect_count, const D3DRECT * rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // The depth is logged by its bits; BitsFloat on the fifth argument gives back the float.
    return Record("Clear", {static_cast<uint64_t>(rect_count), Pointer(rects), static_cast<uint64_t>(flags), static_cast<uint64_t>(color), FloatBits(z), static_cast<uint64_t>(stencil)});
}

HRESULT CRecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX * matrix)
{
    // A null matrix leaves the stored transform unchanged.
    if (matrix)
        m_Transforms[state] = *matrix;
    std::vector<uint64_t> args = {static_cast<uint64_t>(state)};
    // The log holds the state, then 16 floats in row order, so entry i + 1 is m[i / 4][i % 4]; i =
    // 5 gives m[1][1]. With a null matrix only the state is logged.
    for (int i = 0; i < 16 && matrix; ++i)
        args.push_back(FloatBits(matrix->m[i / 4][i % 4]));
    return Record("SetTransform", args);
}

HRESULT CRecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    // A transform never set reads as the all-zero matrix, not identity. The operator[] only runs
    // after count finds the key, so it adds no entry.
    if (pMatrix)
        *pMatrix = m_Transforms.count(State) ? m_Transforms[State] : D3DMATRIX{};
    // Only the state is logged, not the output pointer.
    return Record("GetTransform", {static_cast<uint64_t>(State)});
}

HRESULT CRecordingDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX * matrix)
{
    return Record("MultiplyTransform", {static_cast<uint64_t>(state), Pointer(matrix)});
}

HRESULT CRecordingDevice::SetViewport(const D3DVIEWPORT9 * viewport)
{
    return Record("SetViewport", {Pointer(viewport)});
}

HRESULT CRecordingDevice::GetViewport(D3DVIEWPORT9* pViewport)
{
    // Unlike most Get methods here, the output is neither filled nor cleared. GetMaterial,
    // GetLight, GetClipStatus and GetScissorRect behave the same way.
    return Record("GetViewport", {Pointer(pViewport)});
}

HRESULT CRecordingDevice::SetMaterial(const D3DMATERIAL9 * material)
{
    return Record("SetMaterial", {Pointer(material)});
}

HRESULT CRecordingDevice::GetMaterial(D3DMATERIAL9* pMaterial)
{
    return Record("GetMaterial", {Pointer(pMaterial)});
}

HRESULT CRecordingDevice::SetLight(DWORD index, const D3DLIGHT9 * light)
{
    return Record("SetLight", {index, Pointer(light)});
}

HRESULT CRecordingDevice::GetLight(DWORD Index, D3DLIGHT9* arg1)
{
    return Record("GetLight", {static_cast<uint64_t>(Index), Pointer(arg1)});
}

HRESULT CRecordingDevice::LightEnable(DWORD Index, WINBOOL Enable)
{
    return Record("LightEnable", {Index, static_cast<uint64_t>(Enable)});
}

HRESULT CRecordingDevice::GetLightEnable(DWORD Index, WINBOOL* pEnable)
{
    return Record("GetLightEnable", {static_cast<uint64_t>(Index), Pointer(pEnable)});
}

HRESULT CRecordingDevice::SetClipPlane(DWORD index, const float * plane)
{
    // Always logs five values. A null plane logs four zeros, so tests can read the arguments at
    // fixed positions.
    std::vector<uint64_t> args = {index};
    for (int i = 0; i < 4; ++i)
        args.push_back(plane ? FloatBits(plane[i]) : 0);
    return Record("SetClipPlane", args);
}

HRESULT CRecordingDevice::GetClipPlane(DWORD Index, float* pPlane)
{
    return Record("GetClipPlane", {static_cast<uint64_t>(Index), Pointer(pPlane)});
}

HRESULT CRecordingDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // Stored before Record, so the value is kept even when a failure is returned, and
    // GetRenderState reads it back.
    m_RenderStates[State] = Value;
    return Record("SetRenderState", {static_cast<uint64_t>(State), Value});
}

HRESULT CRecordingDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    // Comes from the stored map, so an unset state gives 0 while the call still returns Record's
    // result.
    if (pValue)
        *pValue = GetStoredRenderState(State);
    return Record("GetRenderState", {static_cast<uint64_t>(State)});
}

HRESULT CRecordingDevice::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB)
{
    if (ppSB)
        *ppSB = nullptr;
    return Record("CreateStateBlock", {static_cast<uint64_t>(Type), Pointer(ppSB)});
}

HRESULT CRecordingDevice::BeginStateBlock()
{
    return Record("BeginStateBlock", {});
}

HRESULT CRecordingDevice::EndStateBlock(IDirect3DStateBlock9** ppSB)
{
    if (ppSB)
        *ppSB = nullptr;
    return Record("EndStateBlock", {Pointer(ppSB)});
}

HRESULT CRecordingDevice::SetClipStatus(const D3DCLIPSTATUS9 * clip_status)
{
    return Record("SetClipStatus", {Pointer(clip_status)});
}

HRESULT CRecordingDevice::GetClipStatus(D3DCLIPSTATUS9* pClipStatus)
{
    return Record("GetClipStatus", {Pointer(pClipStatus)});
}

HRESULT CRecordingDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    if (ppTexture)
        *ppTexture = nullptr;
    return Record("GetTexture", {static_cast<uint64_t>(Stage), Pointer(ppTexture)});
}

HRESULT CRecordingDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    return Record("SetTexture", {static_cast<uint64_t>(Stage), Pointer(pTexture)});
}

HRESULT CRecordingDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (pValue)
        *pValue = GetStoredTextureStageState(Stage, Type);
    return Record("GetTextureStageState", {Stage, static_cast<uint64_t>(Type)});
}

HRESULT CRecordingDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    // Stored before Record, like render states, and read back by GetTextureStageState.
    m_TextureStageStates[{Stage, static_cast<DWORD>(Type)}] = Value;
    return Record("SetTextureStageState", {Stage, static_cast<uint64_t>(Type), Value});
}

HRESULT CRecordingDevice::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    if (pValue)
        *pValue = GetStoredSamplerState(Sampler, Type);
    return Record("GetSamplerState", {Sampler, static_cast<uint64_t>(Type)});
}

HRESULT CRecordingDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    // Same pattern for sampler states, keyed by (sampler, type).
    m_SamplerStates[{Sampler, static_cast<DWORD>(Type)}] = Value;
    return Record("SetSamplerState", {Sampler, static_cast<uint64_t>(Type), Value});
}

HRESULT CRecordingDevice::ValidateDevice(DWORD* pNumPasses)
{
    return Record("ValidateDevice", {Pointer(pNumPasses)});
}

HRESULT CRecordingDevice::SetPaletteEntries(UINT palette_idx, const PALETTEENTRY * entries)
{
    return Record("SetPaletteEntries", {static_cast<uint64_t>(palette_idx), Pointer(entries)});
}

HRESULT CRecordingDevice::GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries)
{
    return Record("GetPaletteEntries", {static_cast<uint64_t>(PaletteNumber), Pointer(pEntries)});
}

HRESULT CRecordingDevice::SetCurrentTexturePalette(UINT PaletteNumber)
{
    return Record("SetCurrentTexturePalette", {static_cast<uint64_t>(PaletteNumber)});
}

HRESULT CRecordingDevice::GetCurrentTexturePalette(UINT * PaletteNumber)
{
    return Record("GetCurrentTexturePalette", {Pointer(PaletteNumber)});
}

HRESULT CRecordingDevice::SetScissorRect(const RECT * rect)
{
    return Record("SetScissorRect", {Pointer(rect)});
}

HRESULT CRecordingDevice::GetScissorRect(RECT* pRect)
{
    return Record("GetScissorRect", {Pointer(pRect)});
}

HRESULT CRecordingDevice::SetSoftwareVertexProcessing(WINBOOL bSoftware)
{
    return Record("SetSoftwareVertexProcessing", {static_cast<uint64_t>(bSoftware)});
}

WINBOOL CRecordingDevice::GetSoftwareVertexProcessing()
{
    Record("GetSoftwareVertexProcessing", {});
    return 0;
}

HRESULT CRecordingDevice::SetNPatchMode(float nSegments)
{
    return Record("SetNPatchMode", {FloatBits(nSegments)});
}

float CRecordingDevice::GetNPatchMode()
{
    Record("GetNPatchMode", {});
    return 0;
}

HRESULT CRecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    return Record("DrawPrimitive", {static_cast<uint64_t>(PrimitiveType), static_cast<uint64_t>(StartVertex), static_cast<uint64_t>(PrimitiveCount)});
}

HRESULT CRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE arg0, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount)
{
    // BaseVertexIndex is signed, so -2 is logged as 0xFFFFFFFFFFFFFFFE.
    return Record("DrawIndexedPrimitive", {static_cast<uint64_t>(arg0), static_cast<uint64_t>(BaseVertexIndex), static_cast<uint64_t>(MinVertexIndex), static_cast<uint64_t>(NumVertices), static_cast<uint64_t>(startIndex), static_cast<uint64_t>(primCount)});
}

HRESULT CRecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void * data, UINT stride)
{
    return Record("DrawPrimitiveUP", {static_cast<uint64_t>(primitive_type), static_cast<uint64_t>(primitive_count), Pointer(data), static_cast<uint64_t>(stride)});
}

HRESULT CRecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count, UINT primitive_count, const void * index_data, D3DFORMAT index_format, const void * data, UINT stride)
{
    return Record("DrawIndexedPrimitiveUP", {static_cast<uint64_t>(primitive_type), static_cast<uint64_t>(min_vertex_idx), static_cast<uint64_t>(vertex_count), static_cast<uint64_t>(primitive_count), Pointer(index_data), static_cast<uint64_t>(index_format), Pointer(data), static_cast<uint64_t>(stride)});
}

HRESULT CRecordingDevice::ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags)
{
    return Record("ProcessVertices", {static_cast<uint64_t>(SrcStartIndex), static_cast<uint64_t>(DestIndex), static_cast<uint64_t>(VertexCount), Pointer(pDestBuffer), Pointer(pVertexDecl), static_cast<uint64_t>(Flags)});
}

HRESULT CRecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9 * elements, IDirect3DVertexDeclaration9 ** declaration)
{
    if (declaration)
        *declaration = nullptr;
    std::vector<D3DVERTEXELEMENT9> copy;
    // Copies elements up to and including the first with stream 0xFF, which is the stream of the
    // D3DDECL_END marker. At most MAXD3DDECLLENGTH + 1 entries are copied. A null array adds an
    // empty list, so m_Declarations gains one entry per call.
    for (size_t i = 0; elements && i <= MAXD3DDECLLENGTH; ++i)
    {
        copy.push_back(elements[i]);
        if (elements[i].Stream == 0xFF)
            break;
    }
    m_Declarations.push_back(std::move(copy));
    return Record("CreateVertexDeclaration", {Pointer(elements), Pointer(declaration)});
}

HRESULT CRecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    // Kept without AddRef. GetVertexDeclaration adds a reference to each pointer it hands out, and
    // the caller must release it.
    m_pVertexDeclaration = pDecl;
    return Record("SetVertexDeclaration", {Pointer(pDecl)});
}

HRESULT CRecordingDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    if (ppDecl)
    {
        *ppDecl = m_pVertexDeclaration;
        if (m_pVertexDeclaration)
            m_pVertexDeclaration->AddRef();
    }
    return Record("GetVertexDeclaration", {Pointer(ppDecl)});
}

HRESULT CRecordingDevice::SetFVF(DWORD FVF)
{
    return Record("SetFVF", {static_cast<uint64_t>(FVF)});
}

HRESULT CRecordingDevice::GetFVF(DWORD* pFVF)
{
    return Record("GetFVF", {Pointer(pFVF)});
}

HRESULT CRecordingDevice::CreateVertexShader(const DWORD * byte_code, IDirect3DVertexShader9 ** shader)
{
    if (shader)
        *shader = nullptr;
    return Record("CreateVertexShader", {Pointer(byte_code), Pointer(shader)});
}

HRESULT CRecordingDevice::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    m_pVertexShader = pShader;
    return Record("SetVertexShader", {Pointer(pShader)});
}

HRESULT CRecordingDevice::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    if (ppShader)
    {
        *ppShader = m_pVertexShader;
        if (m_pVertexShader)
            m_pVertexShader->AddRef();
    }
    // Logged with no arguments, unlike GetPixelShader, which logs its output pointer.
    return Record("GetVertexShader", {});
}

HRESULT CRecordingDevice::SetVertexShaderConstantF(UINT reg_idx, const float * data, UINT count)
{
    return Record("SetVertexShaderConstantF", {static_cast<uint64_t>(reg_idx), Pointer(data), static_cast<uint64_t>(count)});
}

HRESULT CRecordingDevice::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    return Record("GetVertexShaderConstantF", {static_cast<uint64_t>(StartRegister), Pointer(pConstantData), static_cast<uint64_t>(Vector4fCount)});
}

HRESULT CRecordingDevice::SetVertexShaderConstantI(UINT reg_idx, const int * data, UINT count)
{
    return Record("SetVertexShaderConstantI", {static_cast<uint64_t>(reg_idx), Pointer(data), static_cast<uint64_t>(count)});
}

HRESULT CRecordingDevice::GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    return Record("GetVertexShaderConstantI", {static_cast<uint64_t>(StartRegister), Pointer(pConstantData), static_cast<uint64_t>(Vector4iCount)});
}

HRESULT CRecordingDevice::SetVertexShaderConstantB(UINT reg_idx, const WINBOOL * data, UINT count)
{
    return Record("SetVertexShaderConstantB", {static_cast<uint64_t>(reg_idx), Pointer(data), static_cast<uint64_t>(count)});
}

HRESULT CRecordingDevice::GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount)
{
    return Record("GetVertexShaderConstantB", {static_cast<uint64_t>(StartRegister), Pointer(pConstantData), static_cast<uint64_t>(BoolCount)});
}

HRESULT CRecordingDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride)
{
    return Record("SetStreamSource", {static_cast<uint64_t>(StreamNumber), Pointer(pStreamData), static_cast<uint64_t>(OffsetInBytes), static_cast<uint64_t>(Stride)});
}

HRESULT CRecordingDevice::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes, UINT* pStride)
{
    // Only the buffer pointer is cleared. The offset and stride outputs are left as the caller
    // passed them.
    if (ppStreamData)
        *ppStreamData = nullptr;
    return Record("GetStreamSource", {static_cast<uint64_t>(StreamNumber), Pointer(ppStreamData), Pointer(OffsetInBytes), Pointer(pStride)});
}

HRESULT CRecordingDevice::SetStreamSourceFreq(UINT StreamNumber, UINT Divider)
{
    return Record("SetStreamSourceFreq", {static_cast<uint64_t>(StreamNumber), static_cast<uint64_t>(Divider)});
}

HRESULT CRecordingDevice::GetStreamSourceFreq(UINT StreamNumber, UINT* Divider)
{
    return Record("GetStreamSourceFreq", {static_cast<uint64_t>(StreamNumber), Pointer(Divider)});
}

HRESULT CRecordingDevice::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    return Record("SetIndices", {Pointer(pIndexData)});
}

HRESULT CRecordingDevice::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    if (ppIndexData)
        *ppIndexData = nullptr;
    return Record("GetIndices", {Pointer(ppIndexData)});
}

HRESULT CRecordingDevice::CreatePixelShader(const DWORD * byte_code, IDirect3DPixelShader9 ** shader)
{
    if (shader)
        *shader = nullptr;
    return Record("CreatePixelShader", {Pointer(byte_code), Pointer(shader)});
}

HRESULT CRecordingDevice::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    m_pPixelShader = pShader;
    return Record("SetPixelShader", {Pointer(pShader)});
}

HRESULT CRecordingDevice::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    if (ppShader)
    {
        *ppShader = m_pPixelShader;
        if (m_pPixelShader)
            m_pPixelShader->AddRef();
    }
    return Record("GetPixelShader", {Pointer(ppShader)});
}

HRESULT CRecordingDevice::SetPixelShaderConstantF(UINT reg_idx, const float * data, UINT count)
{
    return Record("SetPixelShaderConstantF", {static_cast<uint64_t>(reg_idx), Pointer(data), static_cast<uint64_t>(count)});
}

HRESULT CRecordingDevice::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount)
{
    return Record("GetPixelShaderConstantF", {static_cast<uint64_t>(StartRegister), Pointer(pConstantData), static_cast<uint64_t>(Vector4fCount)});
}

HRESULT CRecordingDevice::SetPixelShaderConstantI(UINT reg_idx, const int * data, UINT count)
{
    return Record("SetPixelShaderConstantI", {static_cast<uint64_t>(reg_idx), Pointer(data), static_cast<uint64_t>(count)});
}

HRESULT CRecordingDevice::GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount)
{
    return Record("GetPixelShaderConstantI", {static_cast<uint64_t>(StartRegister), Pointer(pConstantData), static_cast<uint64_t>(Vector4iCount)});
}

HRESULT CRecordingDevice::SetPixelShaderConstantB(UINT reg_idx, const WINBOOL * data, UINT count)
{
    return Record("SetPixelShaderConstantB", {static_cast<uint64_t>(reg_idx), Pointer(data), static_cast<uint64_t>(count)});
}

HRESULT CRecordingDevice::GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount)
{
    return Record("GetPixelShaderConstantB", {static_cast<uint64_t>(StartRegister), Pointer(pConstantData), static_cast<uint64_t>(BoolCount)});
}

HRESULT CRecordingDevice::DrawRectPatch(UINT handle, const float * segment_count, const D3DRECTPATCH_INFO * patch_info)
{
    return Record("DrawRectPatch", {static_cast<uint64_t>(handle), Pointer(segment_count), Pointer(patch_info)});
}

HRESULT CRecordingDevice::DrawTriPatch(UINT handle, const float * segment_count, const D3DTRIPATCH_INFO * patch_info)
{
    return Record("DrawTriPatch", {static_cast<uint64_t>(handle), Pointer(segment_count), Pointer(patch_info)});
}

HRESULT CRecordingDevice::DeletePatch(UINT Handle)
{
    return Record("DeletePatch", {static_cast<uint64_t>(Handle)});
}

HRESULT CRecordingDevice::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery)
{
    if (ppQuery)
        *ppQuery = nullptr;
    return Record("CreateQuery", {static_cast<uint64_t>(Type), Pointer(ppQuery)});
}

// An inert shader object: it answers no interface, has no device and yields an empty function of
// size 0 with D3DERR_INVALIDCALL.
HRESULT CFakeVertexShader::QueryInterface(REFIID, void** ppvObject)
{
    if (ppvObject)
        *ppvObject = nullptr;
    return E_NOINTERFACE;
}

HRESULT CFakeVertexShader::GetDevice(IDirect3DDevice9** ppDevice)
{
    if (ppDevice)
        *ppDevice = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT CFakeVertexShader::GetFunction(void*, UINT* pSize)
{
    if (pSize)
        *pSize = 0;
    return D3DERR_INVALIDCALL;
}
