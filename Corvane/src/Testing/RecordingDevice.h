// A recording stand-in for IDirect3DDevice9, for paths a real device cannot show: calls that must
// not reach the device, and failing calls. Every method appends an SDeviceCall (method name and
// arguments: integers as they are, pointers as addresses, floats as bit patterns; SetClipPlane
// records the index and 4 plane floats, SetTransform the type and 16 matrix floats) and returns
// S_OK unless QueueResult or SetResult scripted another result for that method. Out-pointers to
// objects are set to null, so Create* succeed without an object, except that a successful
// CreateAdditionalSwapChain hands out a CFakeSwapChain the device keeps for inspection. Render, texture-stage and sampler states, the
// transforms, the vertex shader and its declaration are remembered so that the Get* methods answer with them.
// The test owns the object: AddRef/Release only count.
//
//   CRecordingDevice device;
//   CDeviceManager manager;
//   manager.SetDevice(&device);
//   manager.SetRenderState(D3DRS_ZENABLE, TRUE);
//   EXPECT_EQ(device.CountCalls("SetRenderState"), 0u);
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "FakeSwapChain.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One recorded call: the method name and its arguments, each widened to the single uint64_t type
// of Args so that a DWORD, a pointer from Pointer and a float from FloatBits can all sit in one
// list.
struct SDeviceCall
{
    // The name the call was recorded under; SetResult and QueueResult take the same kind of string
    // as their key.
    std::string strMethod;
    // Every value is widened to 64 bits, so pointers fit on a 64-bit build. A float argument is
    // compared by turning the expected float into the same form with FloatBits, not by comparing
    // numbers.
    std::vector<uint64_t> Args;
};

// Implements the IDirect3DDevice9 interface so it can be handed to code that expects a real
// device. Its overrides stay virtual, so CResourceForwardingDevice can replace a few of them and
// still call back into this class's versions.
class CRecordingDevice : public IDirect3DDevice9
{
public:
    // Default construction leaves m_Caps zeroed, with no Direct3D object, no shaders and a
    // reference count of 1.
    CRecordingDevice() = default;
    // Virtual so that a derived device such as CResourceForwardingDevice is destroyed completely
    // through a base pointer.
    virtual ~CRecordingDevice() = default;
    // Copying is disabled. The vector of unique_ptr swap chains could not be copied anyway, and
    // the code under test keeps the device's address, so a copy would record calls that nobody
    // makes.
    CRecordingDevice(const CRecordingDevice&) = delete;
    CRecordingDevice& operator=(const CRecordingDevice&) = delete;

    // What GetDeviceCaps reports from now on (zeros until set).
    void SetCaps(const D3DCAPS9& caps) { m_Caps = caps; }
    // What GetDirect3D hands out from now on (nothing until set); the caller keeps it alive.
    void SetDirect3D(IDirect3D9* direct3D) { m_pDirect3D = direct3D; }
    // Every later call of the method returns hr (until ClearResults).
    void SetResult(const std::string& method, HRESULT hr) { m_Results[method] = hr; }
    // The next call of the method returns hr; queued results come before the SetResult one.
    void QueueResult(const std::string& method, HRESULT hr) { m_QueuedResults[method].push_back(hr); }
    // Empties both the sticky and the queued tables at once, so every method falls back to its
    // unscripted result. Clearing only one table would leave the other's results in force.
    void ClearResults()
    {
        m_Results.clear();
        m_QueuedResults.clear();
    }

    // Returns a reference to the live log. Iterators and element references taken from it can be
    // invalidated by any later recorded call, because appending may reallocate, and all of them
    // are invalidated by ClearCalls.
    const std::vector<SDeviceCall>& GetCalls() const { return m_Calls; }
    // Returns a copy, so the result stays valid while the device keeps recording.
    std::vector<SDeviceCall> GetCallsOf(const std::string& method) const;
    size_t CountCalls(const std::string& method) const;
    // Calls other than the Get* queries, which a caller may make freely.
    size_t CountSetCalls() const;
    // Drops only the call log. Scripted results, stored states, transforms, declarations and swap
    // chains are all kept, so a test can clear the log after setup and still rely on what was set.
    void ClearCalls() { m_Calls.clear(); }
    // Starts at 1, so a device nobody has AddRef'd reads 1. For example, one AddRef followed by
    // one Release brings it back to 1.
    ULONG GetReferenceCount() const { return m_uReferences; }
    // The elements of every CreateVertexDeclaration call up to its end marker, in call order (at
    // most MAXD3DDECLLENGTH + 1 elements are read).
    const std::vector<std::vector<D3DVERTEXELEMENT9>>& GetDeclarations() const { return m_Declarations; }
    // Every swap chain handed out, in order; the device keeps them alive.
    const std::vector<std::unique_ptr<CFakeSwapChain>>& GetSwapChains() const { return m_SwapChains; }

    // What the device holds; unset states read as 0.
    DWORD GetStoredRenderState(D3DRENDERSTATETYPE state) const;
    // Looks up the (stage, type) pair in m_TextureStageStates.
    DWORD GetStoredTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    // Looks up the (sampler, type) pair in m_SamplerStates.
    DWORD GetStoredSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;

    // Turns an expected float into the uint64_t form stored in Args. For example, Args[i] ==
    // FloatBits(0.5f) checks a recorded 0.5f exactly.
    static uint64_t FloatBits(float value);
    // Reads an Args entry that holds a float back as a float.
    static float BitsFloat(uint64_t bits);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override;
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS * pParameters) override;
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
    void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override;
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override;
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain) override;
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override;
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override;
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT * src_rect, const RECT * dst_rect, HWND dst_window_override, const RGNDATA * dirty_region) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override;
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL bEnableDialogs) override;
    void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP * ramp) override;
    void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9 * src_surface, const RECT * src_rect, IDirect3DSurface9 * dst_surface, const POINT * dst_point) override;
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override;
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9 * src_surface, const RECT * src_rect, IDirect3DSurface9 * dst_surface, const RECT * dst_rect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9 * surface, const RECT * rect, D3DCOLOR color) override;
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    HRESULT STDMETHODCALLTYPE Clear(DWORD rect_count, const D3DRECT * rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX * matrix) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX * matrix) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9 * viewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9 * material) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* pMaterial) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9 * light) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT9* arg1) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL* pEnable) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float * plane) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** ppSB) override;
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9 * clip_status) override;
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override;
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY * entries) override;
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override;
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override;
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT * PaletteNumber) override;
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT * rect) override;
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* pRect) override;
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL bSoftware) override;
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override;
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float nSegments) override;
    float STDMETHODCALLTYPE GetNPatchMode() override;
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE arg0, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void * data, UINT stride) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count, UINT primitive_count, const void * index_data, D3DFORMAT index_format, const void * data, UINT stride) override;
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags) override;
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9 * elements, IDirect3DVertexDeclaration9 ** declaration) override;
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override;
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* pFVF) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD * byte_code, IDirect3DVertexShader9 ** shader) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** ppShader) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg_idx, const float * data, UINT count) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT reg_idx, const int * data, UINT count) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT reg_idx, const WINBOOL * data, UINT count) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes, UINT* pStride) override;
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT StreamNumber, UINT Divider) override;
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) override;
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD * byte_code, IDirect3DPixelShader9 ** shader) override;
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** ppShader) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg_idx, const float * data, UINT count) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT reg_idx, const int * data, UINT count) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT reg_idx, const WINBOOL * data, UINT count) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override;
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float * segment_count, const D3DRECTPATCH_INFO * patch_info) override;
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float * segment_count, const D3DTRIPATCH_INFO * patch_info) override;
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override;
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;

private:
    // Takes the argument list by value, so callers can pass a braced list built in place.
    HRESULT Record(const char* method, std::vector<uint64_t> args);
    // Records a pointer argument as its address widened through uintptr_t, so a null pointer
    // records as 0. For a pointer argument this overload is preferred over the reference one,
    // because partial ordering ranks T* as more specialized than const T&.
    template <typename T> static uint64_t Pointer(T* p) { return reinterpret_cast<uintptr_t>(p); }
    // Records the address of an argument passed by reference, such as REFIID, which is a const
    // reference to a GUID. The address is stored, not the GUID's contents.
    template <typename T> static uint64_t Pointer(const T& p) { return reinterpret_cast<uintptr_t>(&p); }

    // The log in the order calls arrive. Each call appends one entry.
    std::vector<SDeviceCall> m_Calls;
    // Value-initialised with {}, so every capability reads as zero until SetCaps.
    D3DCAPS9 m_Caps{};
    IDirect3D9* m_pDirect3D = nullptr;
    // The sticky result for each method name. SetResult assigns through operator[], so a second
    // SetResult for the same method replaces the first.
    std::map<std::string, HRESULT> m_Results;
    // A FIFO of results for each method name. QueueResult appends at the back, and the deque lets
    // the results be taken from the front in the order they were queued.
    std::map<std::string, std::deque<HRESULT>> m_QueuedResults;
    // Owned by the device: a swap chain pointer the test took stays valid only while the device
    // lives.
    std::vector<std::unique_ptr<CFakeSwapChain>> m_SwapChains;
    // Holds copies of the elements, so the caller's array may be freed after
    // CreateVertexDeclaration returns.
    std::vector<std::vector<D3DVERTEXELEMENT9>> m_Declarations;
    // Starts at 1, as a newly created COM object does.
    ULONG m_uReferences = 1;
    // Render states keyed by the state number.
    std::map<DWORD, DWORD> m_RenderStates;
    // Keyed by (stage, type), so the same type on two stages is stored separately.
    std::map<std::pair<DWORD, DWORD>, DWORD> m_TextureStageStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> m_SamplerStates;
    // Whole matrices copied per transform type, so the caller's D3DMATRIX need not outlive the
    // call.
    std::map<D3DTRANSFORMSTATETYPE, D3DMATRIX> m_Transforms;
    IDirect3DVertexShader9* m_pVertexShader = nullptr;
    IDirect3DPixelShader9* m_pPixelShader = nullptr;
    IDirect3DVertexDeclaration9* m_pVertexDeclaration = nullptr;
};

// A vertex shader object to bind on the recording device; it only counts references.
class CFakeVertexShader : public IDirect3DVertexShader9
{
public:
    virtual ~CFakeVertexShader() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppvObject) override;
    // Increments before returning, so the result is the new count.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_uReferences; }
    // Only decrements and never deletes, so the test owns the object and may keep it on the stack.
    // ULONG is unsigned, so releasing at 0 wraps to the maximum value instead of going negative.
    ULONG STDMETHODCALLTYPE Release() override { return --m_uReferences; }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;
    HRESULT STDMETHODCALLTYPE GetFunction(void* pData, UINT* pSize) override;
    // Lets a test check that the code under test balanced its AddRef and Release calls. With
    // balanced calls it reads 1 again.
    ULONG GetReferenceCount() const { return m_uReferences; }

private:
    // Starts at 1, the creator's reference.
    ULONG m_uReferences = 1;
};
