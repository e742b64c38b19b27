// One caster group of the shadow renderer: its objects drawn from the light's camera as flat
// silhouettes in the shadow colour into a square shadow map, behind the depth of the objects that
// hide them from the light. A static caster draws once and again only when invalidated or when its
// map's texture was made again (after a device loss).
#pragma once

#include "Engine/Graphics/RenderToTexture.h"

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <utility>
#include <vector>

class Camera;
class CDeviceManager;
class GeomObject;
class Scene;

// Each channel 255 at or above 1, 0 at or below 0, else trunc(value x 255 + 0.5): ARGB.
D3DCOLOR ShadowColorToFactor(const D3DXCOLOR& colour);

class CShadowCaster
{
public:
    CShadowCaster(std::vector<GeomObject*> objects, Camera* shadowCamera, Scene* scene, CDeviceManager* manager,
                  bool isStatic);
    CShadowCaster(const CShadowCaster&) = delete;
    CShadowCaster& operator=(const CShadowCaster&) = delete;

    // The map at the preferred edge, else at the fallback; false (the caster is then not ok) when
    // neither can be made.
    bool InitTarget(uint32_t preferredEdge, uint32_t fallbackEdge);
    // Drawn into the depth only, before the casters, so that what they hide from the light casts
    // nothing on them.
    void SetDepthObjects(std::vector<GeomObject*> objects) { m_DepthObjects = std::move(objects); }
    void SetColor(const D3DXCOLOR& colour) { m_Colour = colour; }
    const D3DXCOLOR& GetColor() const { return m_Colour; }
    void Invalidate() { m_bRendered = false; }
    bool IsOk() const { return m_bOk; }
    bool IsStatic() const { return m_bStatic; }

    void Render();
    // Not add-referenced; created first when there is none.
    IDirect3DTexture9* GetTexture() { return m_Target.GetTexture(); }

private:
    void DrawDepthObjects(IDirect3DDevice9* device) const;
    void DrawSilhouettes(IDirect3DDevice9* device) const;
    void GiveTheViewerItsTransforms() const;

    bool m_bOk = true;
    std::vector<GeomObject*> m_Objects;
    std::vector<GeomObject*> m_DepthObjects;
    Camera* m_pShadowCamera;
    Scene* m_pScene;
    CRenderToTexture m_Target;
    CDeviceManager* m_pManager;
    bool m_bStatic;
    bool m_bRendered = false;
    D3DXCOLOR m_Colour{0.0f, 0.0f, 0.0f, 1.0f};
    // Compared only, never used: a new texture means the map must be drawn again.
    IDirect3DTexture9* m_pLastTexture = nullptr;
};
