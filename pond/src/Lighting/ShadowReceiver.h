// One receiver group of the shadow renderer: its objects drawn from the viewer's camera with the
// blurred shadow map projected onto them from the light, into a screen-space mask.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <vector>

class Camera;
class CDeviceManager;
class GeomObject;
class Scene;

// Takes a position in the viewer's camera space to the light's shadow map: u = 0.5 + 0.5 x and
// v = 0.5 - 0.5 y of the light's view. The identity without either camera.
D3DXMATRIX ShadowTextureMatrix(Camera* viewer, Camera* light);

class CShadowReceiver
{
public:
    CShadowReceiver(std::vector<GeomObject*> objects, Camera* shadowCamera, Scene* scene, CDeviceManager* manager);

    // Not owned: this frame's blurred map.
    void SetShadowTexture(IDirect3DTexture9* texture) { m_pShadowTexture = texture; }
    void Render() const;

private:
    std::vector<GeomObject*> m_Objects;
    IDirect3DTexture9* m_pShadowTexture = nullptr;
    Camera* m_pShadowCamera;
    Scene* m_pScene;
    CDeviceManager* m_pManager;
};
