// The caustic laid over a mesh: the mesh drawn once more without its material, with the caustic
// texture projected from the camera over it, nearer by a depth bias so that it wins the depth test
// on the same triangles, and under a fog range of its own when one is given.
//   RenderCausticLayer(manager, device, caustic, camera, object, mesh, kGroupCausticDepthBias, range);
#pragma once

#include "Lighting/UnderwaterFog.h"

#include <cstdint>

struct IDirect3DDevice9;
class Camera;
class CCaustic;
class CDeviceManager;
class GeomObject;

constexpr float kGroupCausticDepthBias = -0.0001f;
constexpr float kFishCausticDepthBias = -0.0002f;

// Cut-out parts take the caustic only where they are opaque. Without a fog range the fog stays as
// it is; the states are put back afterwards.
void RenderCausticLayer(CDeviceManager& manager, IDirect3DDevice9* device, CCaustic& caustic, const Camera* camera,
                        GeomObject& object, uint32_t mesh, float depthBias, const FogRange* fogRange);
