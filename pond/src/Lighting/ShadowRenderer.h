// The pond's soft shadows, without depth comparisons: from a light camera with an orthographic view
// each caster group is drawn as flat silhouettes into a square shadow map, every map is softened
// by a CRandomBlur, and each receiver group is drawn from the viewer's camera with its map projected
// onto it into a screen-space mask (white where nothing falls, the shadow colour where a shadow
// does). The frame multiplies each mask over the picture right after the receiver group is drawn.
//
// Over the ordered object groups 0 to n-1: caster k draws group k, receiver k draws group k+1 and
// receives caster k's shadow, the last caster draws the last group into its depth first, and there
// is one mask per receiver.
//
//   CShadowRenderer shadows;
//   shadows.Init(params);                 // once the scene's groups are made
//   ReadShadowTuning(&shadows, tuning);   // colour, blur and projection before the first Render
//   shadows.Render();                     // each frame, right after the depth was cleared
//   shadows.DrawTexturePreview(0, 1);     // multiplies mask 1 over the picture
//   shadows.Release();                    // before the scene goes
#pragma once

#include "Engine/Graphics/RenderToTexture.h"

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Camera;
class CDeviceManager;
class CRandomBlur;
class CShadowCaster;
class CShadowReceiver;
class GeomObject;
class Scene;

class CShadowRenderer
{
public:
    using ObjectGroup = std::vector<GeomObject*>;
    using ObjectGroups = std::vector<ObjectGroup>;

    struct TInitParams
    {
        CDeviceManager* pDeviceManager = nullptr;
        // Copied by Init; at least two groups. The objects belong to the scene.
        const ObjectGroups* pObjectGroups = nullptr;
        // (preferred, fallback) square edges in pixels, one pair per caster.
        std::vector<std::pair<uint32_t, uint32_t>> CasterTargetSizes;
        // 0: the size of render target 0; otherwise a square of this edge.
        uint32_t uMaskSize = 0;
        uint32_t uMaskFallbackSize = 0;
        Camera* pShadowCamera = nullptr;
        Scene* pScene = nullptr;
        // One per caster.
        std::vector<bool> StaticFlags;
    };

    // What DrawTexturePreview shows: the mask multiplied over the picture, or a texture on its own.
    enum EPreviewMode : int32_t
    {
        kPreviewApplyMask = 0,
        kPreviewMask0 = 1,
        kPreviewMask1 = 2,
        kPreviewCaster0Map = 3,
        kPreviewCaster1Map = 4,
    };

    CShadowRenderer();
    ~CShadowRenderer();
    CShadowRenderer(const CShadowRenderer&) = delete;
    CShadowRenderer& operator=(const CShadowRenderer&) = delete;

    // Builds casters, blurs, receivers and masks. A renderer whose parameters do not fit or whose
    // render target 0 or masks cannot be had stays not ready, with a log line.
    CShadowRenderer& Init(TInitParams params);
    // Draws every shadow map, blurs them and fills the masks.
    void Render();
    // The three steps of Render, in its order, for measuring them apart; Render checks readiness
    // first, these do not.
    void RenderMaps();
    void BlurMaps();
    void RenderMasks();
    void DrawTexturePreview(int32_t mode, int32_t index);
    // The light's orthographic view: 2 x half width by 2 x half height scene units.
    void SetProjectionSize(float halfWidth, float halfHeight);
    void SetBlurParameters(int32_t iterations, int32_t steps, float displacement);
    void SetShadowColor(float r, float g, float b, float a);
    void InvalidateStaticShadows();
    void SetCameraPosition(const D3DXVECTOR3& position);
    // False from the first failure on, for good.
    bool IsReady();
    void Release();

    size_t GetMaskCount() const { return m_Masks.size(); }
    // Not add-referenced; null for an index without a usable mask.
    IDirect3DTexture9* GetMaskTexture(size_t index);
    IDirect3DTexture9* GetCasterTexture(size_t index);
    // Null past the end.
    const CRandomBlur* GetBlur(size_t index) const;
    // The colour the casters draw with (black before the first SetShadowColor).
    D3DXCOLOR GetShadowColor() const;

private:
    bool ParametersFit(const TInitParams& params) const;
    void CreateCasters(const TInitParams& params);
    void CreateMasks(uint32_t width, uint32_t height, uint32_t fallbackEdge);
    bool CheckCastersAndBlurs();
    void SetMaterialsEnabled(bool enabled) const;
    void RenderMask(size_t index);
    bool IsMaskUsable(int32_t index) const;

    Scene* m_pScene = nullptr;
    ObjectGroups m_ObjectGroups;
    std::vector<std::unique_ptr<CShadowCaster>> m_Casters;
    std::vector<std::unique_ptr<CRandomBlur>> m_Blurs;
    std::vector<std::unique_ptr<CShadowReceiver>> m_Receivers;
    std::vector<std::unique_ptr<CRenderToTexture>> m_Masks;
    Camera* m_pShadowCamera = nullptr;
    CDeviceManager* m_pManager = nullptr;
    bool m_bReady = false;
};
