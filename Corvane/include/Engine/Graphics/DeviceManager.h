// The one path from drawing code to the Direct3D 9 device: a cache of render, texture-stage and
// sampler states that skips unchanged values, push/pop levels that restore exactly what a drawing
// routine changed, cached transforms, lights and clip plane 0, the creation wrappers that count
// video memory, and the list of device objects that give up their resources before a reset.
// Get it with CDeviceManager::GetInstance(); the application hands it the device with SetDevice.
#pragma once

#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Singleton.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <list>

// A float render state (a depth bias, a fog range) as the state's value: the float's bits.
inline DWORD FloatState(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class IDeviceLossListener;
class CSceneLights;

class CDeviceManager : public singleton<CDeviceManager>
{
public:
    static constexpr uint32_t kRenderStateCount = 210;
    static constexpr uint32_t kTextureStageCount = 8;
    static constexpr uint32_t kTextureStageStateCount = 33;
    static constexpr uint32_t kSamplerCount = 8;
    static constexpr uint32_t kSamplerStateCount = 14;
    // The base level and up to 10 nested pushes.
    static constexpr uint32_t kLevelCount = 11;
    static constexpr uint32_t kLightCount = 8;

    CDeviceManager();
    ~CDeviceManager();
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    // Not owned: the manager never adds or releases a reference. Writes the device defaults into
    // the three state caches without calling the device.
    void SetDevice(IDirect3DDevice9* pDevice);
    IDirect3DDevice9* GetDevice() const { return m_pDevice; }

    // Cached sets: a value equal to the cached one makes no device call. Float states are passed as
    // the bit pattern of the float. Out-of-range indexes are refused with an internal error line.
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    DWORD GetRenderState(D3DRENDERSTATETYPE state) const;
    DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    DWORD GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;

    // Push opens a level; pop puts back, with at most one device call per entry, the value every
    // entry changed at that level had when it was opened. At most 10 pushes may be open.
    void PushStates();
    void PopStates();
    uint32_t GetStateLevel() const { return m_uLevel; }

    // Shaders set through these inside a push are bound again by its pop as the level found them
    // (read from the device at the level's first set). The device's result unchanged.
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader);
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader);

    // Transforms. The projection slot keeps the matrix as given; the device gets it with the depth
    // bias folded into its near plane.
    const D3DMATRIX* GetTransform(D3DTRANSFORMSTATETYPE type) const;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* pMatrix);
    void SetDepthBias(float bias);
    float GetDepthBias() const { return m_fDepthBias; }

    // Lights.
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT SetLight(DWORD index, const D3DLIGHT9* pLight);
    // S_OK when the light is enabled, E_FAIL when not; the record is copied out either way.
    HRESULT GetLight(DWORD index, D3DLIGHT9* pLight) const;
    bool IsLightEnabled(DWORD index) const;
    int32_t GetEnabledLightCount() const { return m_iEnabledLightCount; }
    // The scene's light set that last applied its lights; not owned.
    void SetCurrentLights(CSceneLights* pLights) { m_pCurrentLights = pLights; }
    CSceneLights* GetCurrentLights() const { return m_pCurrentLights; }

    // Clip plane 0, kept in world space and in clip space so that it means the same with or without
    // a vertex shader bound.
    HRESULT SetClipPlane(DWORD index, const float* pPlane);
    bool TransformClipPlane();
    // Called right before each draw; true when the device held the world plane until now and a
    // shader is bound (the caller then issues one extra small draw).
    bool UpdateClipPlane();
    bool IsClipPlaneEnabled() const;
    void SetClipPlaneInClipSpace();
    void SetClipPlaneInWorldSpace();
    void MarkWorldClipPlaneSet() { m_bWorldClipPlaneSet = true; }
    const float* GetWorldClipPlane() const { return m_WorldClipPlane.data(); }
    const float* GetClipSpaceClipPlane() const { return m_ClipSpaceClipPlane.data(); }

    // Creation wrappers: the Direct3D or D3DX result unchanged; a success with an object counts its
    // bytes in the total and in one category counter.
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** ppBuffer);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** ppBuffer);
    HRESULT CreateRenderTargetTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** ppTexture);
    HRESULT CreateTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** ppTexture);
    HRESULT CreateCubeTexture(UINT edge, D3DFORMAT format, IDirect3DCubeTexture9** ppTexture);
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** ppSurface);
    // The texture loads refuse a DDS whose header the data cannot hold (AcceptDdsImage, logged) with
    // D3DXERR_INVALIDDATA before D3DX sees it; callers of the memory loads check first, with the
    // image's name.
    HRESULT CreateTextureFromFileInMemoryEx(LPCVOID pData, UINT dataSize, UINT width, UINT height, UINT mipLevels,
                                            D3DFORMAT format, DWORD filter, DWORD mipFilter, D3DXIMAGE_INFO* pInfo,
                                            IDirect3DTexture9** ppTexture);
    HRESULT CreateTextureFromFileInMemory(LPCVOID pData, UINT dataSize, IDirect3DTexture9** ppTexture);
    HRESULT CreateTextureFromFileEx(const char* fileName, D3DXIMAGE_INFO* pInfo, IDirect3DTexture9** ppTexture);
    HRESULT CreateTextureFromFile(const char* fileName, IDirect3DTexture9** ppTexture);
    // The resource is a name or MAKEINTRESOURCE number in the program's own module.
    HRESULT CreateTextureFromResourceEx(const char* resource, D3DXIMAGE_INFO* pInfo, IDirect3DTexture9** ppTexture);
    HRESULT CreateTextureFromResource(HMODULE module, const char* resource, IDirect3DTexture9** ppTexture);
    HRESULT CreateCubeTextureFromFileInMemory(LPCVOID pData, UINT dataSize, IDirect3DCubeTexture9** ppTexture);

    // Memory counters in bytes. Buffers subtract on release; texture counters only grow, so they
    // count every byte loaded or created since start.
    void AddVertexBufferMemory(uint32_t bytes);
    void AddIndexBufferMemory(uint32_t bytes);
    void AddLoadedTextureMemory(uint32_t bytes);
    void AddCreatedTextureMemory(uint32_t bytes);
    void ReleaseVertexBufferMemory(uint32_t bytes);
    void ReleaseIndexBufferMemory(uint32_t bytes);
    uint32_t GetTotalMemory() const { return m_uTotalMemory; }
    uint32_t GetVertexBufferMemory() const { return m_uVertexBufferMemory; }
    uint32_t GetIndexBufferMemory() const { return m_uIndexBufferMemory; }
    uint32_t GetLoadedTextureMemory() const { return m_uLoadedTextureMemory; }
    uint32_t GetCreatedTextureMemory() const { return m_uCreatedTextureMemory; }

    // The manager's record, refreshed from the device on each call (zeros before the first device).
    const D3DCAPS9* GetDeviceCaps() const;

    // Byte sizes; 0 for formats the engine does not count.
    static uint32_t GetImageSize(uint32_t width, uint32_t height, D3DFORMAT format);
    static uint32_t GetTextureMemorySize(IDirect3DTexture9* pTexture);
    static uint32_t GetCubeTextureMemorySize(IDirect3DCubeTexture9* pTexture);
    static uint32_t GetSurfaceMemorySize(IDirect3DSurface9* pSurface);

    // Device objects, in order of registration; not owned.
    void RegisterDeviceObject(IDeviceLossListener* pObject);
    void UnregisterDeviceObject(IDeviceLossListener* pObject);
    void NotifyDeviceLost();
    // Every device object gives up its resources, then the device is reset and the state caches
    // return to the device defaults. False (logged) when the reset failed.
    bool ResetDevice(D3DPRESENT_PARAMETERS* pParameters);

private:
    struct SStateRecord
    {
        uint32_t uEntry;
        DWORD uOldValue;
    };

    // One kind of state: its cache and, per level, the change flags and the change list.
    template <uint32_t Count>
    struct SStateTable
    {
        std::array<DWORD, Count> Values{};
        std::array<std::array<uint8_t, Count>, kLevelCount> Changed{};
        std::array<std::array<SStateRecord, Count + 1>, kLevelCount> Records{};
        std::array<uint32_t, kLevelCount> RecordCount{};

        bool Set(uint32_t level, uint32_t entry, DWORD value);
        void Open(uint32_t level);
        template <typename Apply> void Restore(uint32_t level, Apply apply);
    };

    // The shaders a level found bound, kept from its first set to its pop.
    struct SSavedShaders
    {
        bool bVertexSaved = false;
        ComRef<IDirect3DVertexShader9> pVertex;
        bool bPixelSaved = false;
        ComRef<IDirect3DPixelShader9> pPixel;
    };

    struct SLightEntry
    {
        BOOL bEnabled = FALSE;
        D3DLIGHT9 Light{};
    };

    static uint32_t GetTransformSlot(D3DTRANSFORMSTATETYPE type);
    void AddToCounter(uint32_t& counter, uint32_t bytes);
    HRESULT CountCreated(HRESULT hr, const void* pObject, void (CDeviceManager::*add)(uint32_t), uint32_t bytes);
    void WriteDefaultStates();
    void RestoreShaders(uint32_t level);

    IDirect3DDevice9* m_pDevice = nullptr;
    uint32_t m_uLevel = 0;
    SStateTable<kRenderStateCount> m_RenderStates;
    SStateTable<kTextureStageCount * kTextureStageStateCount> m_TextureStageStates;
    SStateTable<kSamplerCount * kSamplerStateCount> m_SamplerStates;
    std::array<SSavedShaders, kLevelCount> m_SavedShaders;

    std::array<D3DMATRIX, 16> m_Transforms;
    float m_fDepthBias = 0.0f;
    std::array<SLightEntry, kLightCount> m_Lights;
    int32_t m_iEnabledLightCount = 0;
    CSceneLights* m_pCurrentLights = nullptr;

    std::array<float, 4> m_WorldClipPlane{};
    std::array<float, 4> m_ClipSpaceClipPlane{};
    bool m_bClipDirty = true;
    bool m_bWorldClipPlaneSet = true;

    uint32_t m_uTotalMemory = 0;
    uint32_t m_uVertexBufferMemory = 0;
    uint32_t m_uIndexBufferMemory = 0;
    uint32_t m_uLoadedTextureMemory = 0;
    uint32_t m_uCreatedTextureMemory = 0;
    mutable D3DCAPS9 m_DeviceCaps{};

    std::list<IDeviceLossListener*> m_DeviceObjects;
};

// 2 for D3DFMT_INDEX16, 4 for anything else.
uint32_t GetIndexSize(D3DFORMAT format);
uint32_t GetFVFVertexSize(DWORD fvf);

// Diagnostic: drives random state changes through the cache and compares each with the device,
// logging every difference. Returns the number of differences. Nothing in the program calls it.
uint32_t VerifyDeviceStateCache(uint32_t passes = 1000, uint32_t changesPerPass = 5000);
