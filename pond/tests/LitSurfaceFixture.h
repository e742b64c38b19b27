// What the pond's tests that draw a lit surface with the pond's own effects share: a checker
// texture, and a geometry object of one mesh record with a white material of its own (the checker
// as its colour map, or no map), facing the viewer in clip space with the view and projection set
// to identity.
#pragma once

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Utils/ComRef.h"
#include "MeshTestRecords.h"

#include <d3dx9.h>

#include <memory>
#include <string>
#include <vector>

// A 16 x 16 checker of light and orange squares of four texels; empty when it cannot be made.
inline ComRef<IDirect3DTexture9> MakeCheckerTexture(IDirect3DDevice9* device)
{
    ComRef<IDirect3DTexture9> texture;
    if (FAILED(D3DXCreateTexture(device, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return {};
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return {};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = ((x / 4 + y / 4) % 2) ? 0xFFE08020u : 0xFFF0F0E0u;
    texture->UnlockRect(0);
    return texture;
}

// Identity world, view and projection: positions are clip-space positions.
inline void SetIdentityTransforms()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const D3DTRANSFORMSTATETYPE type : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
        CDeviceManager::GetInstance()->SetTransform(type, &identity);
}

// Owns the objects it makes and their materials.
class CLitSurfaces
{
public:
    // The object, drawn from both sides and never tested for visibility, with a white material
    // that has the colour map when one is given.
    GeomObject& Make(Scene& scene, const std::string& name, const ScenePack::Mesh& mesh, IDirect3DTexture9* colourMap)
    {
        auto material = std::make_unique<Material>();
        material->SetName(name);
        if (colourMap)
        {
            material->GetDiffuseMap().AddTexture(colourMap);
            material->SetMapPresent(kSlotDiffuse, true);
        }
        D3DMATERIAL9& colours = material->GetDeviceMaterial();
        colours.Diffuse = colours.Ambient = {1, 1, 1, 1};
        m_pObjects.push_back(std::make_unique<GeomObject>(GeomRecord(name, {MeshFrame(0, {mesh})}), &scene));
        GeomObject& object = *m_pObjects.back();
        object.GetMesh(0)->SetMaterial(material.get());
        object.GetMesh(0)->SetTestVisibility(false);
        object.SetCullMode(D3DCULL_NONE);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        object.UpdateTransform(identity);
        m_Materials.push_back(std::move(material));
        return object;
    }

    void Clear()
    {
        m_pObjects.clear();
        m_Materials.clear();
    }

private:
    std::vector<std::unique_ptr<Material>> m_Materials;
    std::vector<std::unique_ptr<GeomObject>> m_pObjects;
};
