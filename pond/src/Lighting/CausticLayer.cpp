/*
 * Draws one mesh of an object a second time with the caustic projected onto it. The material is
 * switched off and the manager's states pushed, the caustic is bound with the mesh's alpha map,
 * and the depth bias and any fog range are set. Then the mesh is drawn, the states are popped and
 * the material is switched back on.
 */
#include "Lighting/CausticLayer.h"

#include "Lighting/Caustic.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"

namespace
{
Map* CausticAlphaMap(const Mesh& mesh)
{
    Material* const material = mesh.GetMaterial();
    if (!material)
        return nullptr;
    Map& diffuseAlpha = material->GetDiffuseAlphaMap();
    // A diffuse alpha map that holds no textures gives way to the material's alpha slot. A mesh
    // with no material gives null, so stage 1 gets no alpha.
    return diffuseAlpha.GetTextureCount() > 0 ? &diffuseAlpha : &material->GetMap(kSlotAlpha);
}
}  // namespace

void RenderCausticLayer(CDeviceManager& manager, IDirect3DDevice9* device, CCaustic& caustic, const Camera* camera,
                        GeomObject& object, uint32_t index, float depthBias, const FogRange* fogRange)
{
    Mesh& mesh = *object.GetMesh(index);
    mesh.SetUseMaterial(false);
    manager.PushStates();
    caustic.SetTextureProjection(camera, CausticAlphaMap(mesh));
    manager.SetRenderState(D3DRS_DEPTHBIAS, FloatState(depthBias));
    if (fogRange)
        SetFogRange(manager, *fogRange);
    object.Render(device, index);
    manager.PopStates();
    mesh.SetUseMaterial(true);
}
