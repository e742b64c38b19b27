// The pond's shadow renderer made on a loaded scene: the lilies shade the fish, the fish shade the
// bottom, stones and trunks, seen from the light camera "SCamera01", which keeps its set-up offset
// from the first pond camera "Camera01" as it follows the viewer.
//   SPondShadows shadows = CreatePondShadows(scene, *CDeviceManager::GetInstance());
//   if (shadows.pRenderer) cameraLogic.SetShadowCamera(link, shadows.CameraOffset);
#pragma once

#include "Lighting/ShadowRenderer.h"

#include <d3dx9math.h>

#include <memory>

class CDeviceManager;
class Scene;

struct SPondShadows
{
    std::unique_ptr<CShadowRenderer> pRenderer;
    // The light camera's place minus the first pond camera's, both at set-up.
    D3DXVECTOR3 CameraOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
};

// No renderer, with a log line, when the scene lacks either camera: the pond is drawn unshadowed.
SPondShadows CreatePondShadows(Scene& scene, CDeviceManager& manager);
