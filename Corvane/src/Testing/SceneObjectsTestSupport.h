// Geometry objects for the scene graph's tests: a mesh of plain positions whose box is given.
#pragma once

#include "Engine/Scene/Graph/GeomObject.h"

#include <d3dx9math.h>

#include <memory>
#include <string>
#include <vector>

// Builds a GeomObject with one mesh of two D3DFVF_XYZ vertices, the minimum and maximum corners.
// It also gives the mesh the bone records listed in bones.
inline std::unique_ptr<GeomObject> MakeBoxObject(const std::string& name, const D3DXVECTOR3& minimum,
                                                 const D3DXVECTOR3& maximum,
                                                 const std::vector<std::string>& bones = {})
{
    auto object = std::make_unique<GeomObject>(name);
    const D3DXVECTOR3 corners[2] = {minimum, maximum};
    // Vertex count is 2, and the byte size is sizeof(corners), 2 * 12 = 24 bytes.
    auto mesh = MakeCounted<Mesh>(name + "_mesh00", D3DFVF_XYZ, 2, corners, sizeof(corners));
    std::vector<Mesh::SBone> records;
    for (const std::string& bone : bones)
        records.push_back({bone, int32_t(records.size())});
    mesh->SetBones(records);
    object->AddMesh(std::move(mesh));
    return object;
}

inline std::unique_ptr<GeomObject> MakeBoxObject(const std::string& name, const D3DXVECTOR3& centre, float half)
{
    // For example, centre (1, 2, 3) with half 0.5 gives corners (0.5, 1.5, 2.5) and (1.5, 2.5,
    // 3.5).
    const D3DXVECTOR3 extent(half, half, half);
    return MakeBoxObject(name, centre - extent, centre + extent);
}
