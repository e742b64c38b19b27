/*
 * A geometry object keeps a list of counted mesh references and works out its world-space bounds
 * from them and, on request, from its geometry-object children. GetBoundingMin and GetBoundingMax
 * share GetBound, passing in the per-mesh getter, the per-object getter, a componentwise min or
 * max step and a start value for the running bound. Making the object dynamic first takes it out
 * of its octree manager's static set, when it has a manager.
 */
#include "Engine/Scene/GeomObject.h"

#include "Engine/Scene/GeometryHelpers.h"
#include "Engine/Scene/Octree.h"

GeomObject::GeomObject(const std::string& name) : Object(name)
{
}

GeomObject::GeomObject(const ScenePack::ObjectProperties& record) : Object(record)
{
}

GeomObject::~GeomObject() = default;

void GeomObject::MakeDynamic()
{
    if (m_pOctreeManager)
        m_pOctreeManager->RemoveStaticObject(this);
    Object::MakeDynamic();
}

void GeomObject::AddMesh(CountedRef<Mesh> mesh)
{
    m_Meshes.push_back(std::move(mesh));
}

void GeomObject::SetVisible(bool visible, bool recursive)
{
    m_bVisible = visible;
    if (!recursive)
        return;
    for (Object* child : GetChildren())
        if (child->GetType() == kGeomObject)
            static_cast<GeomObject*>(child)->SetVisible(visible, true);
}

D3DXVECTOR3 GeomObject::GetBoundingMin(bool recursive) const
{
    return GetBound(recursive, &Mesh::GetBoundingMin, &GeomObject::GetBoundingMin, D3DXVec3Minimize, kFloatMax);
}

D3DXVECTOR3 GeomObject::GetBoundingMax(bool recursive) const
{
    return GetBound(recursive, &Mesh::GetBoundingMax, &GeomObject::GetBoundingMax, D3DXVec3Maximize, -kFloatMax);
}

D3DXVECTOR3 GeomObject::GetBound(bool recursive, MeshBound meshBound, ObjectBound objectBound, Mesh::BoundStep step,
                                 float start) const
{
    // Starting at kFloatMax for a minimum, or −kFloatMax for a maximum, means an object with no
    // meshes and no geometry children returns that start value unchanged.
    D3DXVECTOR3 bound(start, start, start);
    for (const CountedRef<Mesh>& mesh : m_Meshes)
    {
        // Each mesh's bound is taken under this object's m_World transform.
        const D3DXVECTOR3 meshValue = (mesh.Get()->*meshBound)(m_World);
        step(&bound, &bound, &meshValue);
    }
    if (!recursive)
        return bound;
    for (const Object* child : GetChildren())
        if (child->GetType() == kGeomObject)
        {
            // Children recurse with recursive set, so the whole geometry subtree below is folded
            // in. Children of other types, and everything below them, are skipped.
            const D3DXVECTOR3 childValue = (static_cast<const GeomObject*>(child)->*objectBound)(true);
            step(&bound, &bound, &childValue);
        }
    return bound;
}
