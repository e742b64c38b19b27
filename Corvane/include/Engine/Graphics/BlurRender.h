// CRandomBlur blurs a texture on the graphics card by stochastic sampling: each pass adds several
// copies of its source, each shifted by a normally distributed offset and weighted so that they sum
// to their average, into a render target; passes ping-pong between two targets. Construct with the
// source, set the parameters (or a blur level), then each frame SetSourceTexture when it changed
// and Render, which returns the texture to draw with.
#pragma once

#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/RefCounter.h"

#include <d3d9.h>

#include <cstdint>
#include <utility>
#include <vector>

class CRandomBlur
{
public:
    CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, bool staticSource);
    ~CRandomBlur() = default;
    CRandomBlur(const CRandomBlur&) = delete;
    CRandomBlur& operator=(const CRandomBlur&) = delete;

    // Negative counts become 0. New values make the next Render draw again.
    void SetParameters(int32_t passCount, int32_t samplesPerPass, float spread);
    void SetBlurLevel(int32_t level);
    static void SetBlurLevelTable(int32_t passesAtFull, int32_t samplesAtFull, float spreadStep, int32_t fullLevel);
    void SetSourceTexture(IDirect3DTexture9* texture);
    void Invalidate() { m_bRendered = false; }
    bool IsOk() const { return m_bOk; }

    // Not add-referenced: the blurred texture, the source itself when blurring is off, or null
    // after a failure. Render target 0, the depth surface and the viewport are left as found.
    IDirect3DTexture9* Render();

    HRESULT RenderPass(IDirect3DTexture9* source, CManagedTexture* destination, int32_t pass);
    HRESULT RenderSampleSingle(float u, float v, IDirect3DTexture9* texture, float weight);
    HRESULT RenderSampleGroup(int32_t start, int32_t count, int32_t pass, IDirect3DTexture9* texture, float weight);
    HRESULT RestoreTargets();
    static DWORD GetTextureFVF(int32_t textureCount);

    int32_t GetPassCount() const { return m_iPassCount; }
    int32_t GetSamplesPerPass() const { return m_iSamplesPerPass; }
    float GetSpread() const { return m_fSpread; }
    uint32_t GetMaxTextures() const { return m_uMaxTextures; }
    // The ping-pong target's texture (0 or 1), created when missing.
    IDirect3DTexture9* GetTargetTexture(int index);
    // The Gaussian offsets shared by all blurs, refilled by every constructor.
    static const std::vector<std::pair<float, float>>& GetJitterTable();

private:
    std::pair<float, float> PassMean(int32_t pass) const;
    std::pair<float, float> SampleOffset(int32_t pass, int32_t sample, const std::pair<float, float>& mean) const;
    // Failures are logged only when asked: the constructor's are, Render's are not.
    void RememberTargets(bool logFailures);
    void SetDrawStates() const;

    RECT m_BlurRect = {};
    bool m_bOk = true;
    int32_t m_iPassCount = 1;
    int32_t m_iSamplesPerPass = 1;
    float m_fSpread = 0.0f;
    IDirect3DDevice9* m_pDevice = nullptr;
    IDirect3DTexture9* m_pSource = nullptr;
    CountedRef<CManagedTexture> m_Targets[2];
    // Remembered without a reference: the device keeps them alive.
    IDirect3DSurface9* m_pSavedDepthSurface = nullptr;
    IDirect3DSurface9* m_pSavedRenderTarget = nullptr;
    D3DVIEWPORT9 m_SavedViewport = {};
    D3DVIEWPORT9 m_BlurViewport = {};
    bool m_bStaticSource = false;
    bool m_bRendered = false;
    bool m_bLevelSet = false;
    int32_t m_iLevel = 0;
    uint32_t m_uMaxTextures = 0;
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    std::vector<float> m_Vertices;
    bool m_bSourceChanged = false;
};
