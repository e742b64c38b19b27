// A drawable scene object: an Object (type 0) that owns references to its meshes. This is the part
// the scene math reads and writes (meshes and their bounds, the visible flag, occlusion and
// octree culling flags, the octree that keeps it static); loading from the scene pack, drawing and
// the object information panel's view join it with the mesh code.
#pragma once

#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Object.h"
#include "Engine/Utils/RefCounter.h"

#include <cstdint>
#include <string>
#include <vector>

class COctreeManager;

class GeomObject : public Object
{
public:
    explicit GeomObject(const std::string& name);
    explicit GeomObject(const ScenePack::ObjectProperties& record);
    ~GeomObject() override;

    int32_t GetType() const override { return kGeomObject; }
    bool IsGeometry() const override { return true; }
    bool IsVisible() const override { return m_bVisible; }
    // Leaves the octree that keeps it static first.
    void MakeDynamic() override;

    void AddMesh(CountedRef<Mesh> mesh);
    const std::vector<CountedRef<Mesh>>& GetMeshes() const { return m_Meshes; }
    size_t GetMeshCount() const { return m_Meshes.size(); }
    Mesh* GetMesh(size_t index) const { return index < m_Meshes.size() ? m_Meshes[index].Get() : nullptr; }

    // Recursive: every geometry descendant follows.
    void SetVisible(bool visible, bool recursive) override;
    void SetCanBeOccluded(bool on) { m_bCanBeOccluded = on; }
    bool CanBeOccluded() const { return m_bCanBeOccluded; }

    // The world-space box over the meshes (recursive: also over the geometry descendants); an
    // object without meshes answers the start values +/-3.4028235e38.
    D3DXVECTOR3 GetBoundingMin(bool recursive) const;
    D3DXVECTOR3 GetBoundingMax(bool recursive) const;

    // The octree that has visited the object; not owned.
    void SetOctreeManager(COctreeManager* manager) { m_pOctreeManager = manager; }
    COctreeManager* GetOctreeManager() const { return m_pOctreeManager; }
    void SetOctreeCulled(bool culled) { m_bOctreeCulled = culled; }
    bool IsOctreeCulled() const { return m_bOctreeCulled; }
    // Whether drawing honours the octree's decision; on at construction.
    void SetOctreeCulling(bool on) { m_bOctreeCulling = on; }
    bool GetOctreeCulling() const { return m_bOctreeCulling; }
    // The object's debug drawings, bits 0 to 5.
    void SetDebugDisplayFlags(uint32_t flags) { m_uDebugDisplayFlags = flags; }
    uint32_t GetDebugDisplayFlags() const { return m_uDebugDisplayFlags; }

private:
    using MeshBound = D3DXVECTOR3 (Mesh::*)(const D3DXMATRIX&) const;
    using ObjectBound = D3DXVECTOR3 (GeomObject::*)(bool) const;
    D3DXVECTOR3 GetBound(bool recursive, MeshBound meshBound, ObjectBound objectBound, Mesh::BoundStep step,
                         float start) const;

    std::vector<CountedRef<Mesh>> m_Meshes;
    bool m_bVisible = true;
    bool m_bCanBeOccluded = true;
    COctreeManager* m_pOctreeManager = nullptr;
    bool m_bOctreeCulled = false;
    bool m_bOctreeCulling = true;
    uint32_t m_uDebugDisplayFlags = 0;
};
