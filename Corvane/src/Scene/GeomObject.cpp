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

void GeomObject::AddMesh(Mesh* mesh)
{
    m_Meshes.emplace_back(mesh);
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
    D3DXVECTOR3 minimum(kFloatMax, kFloatMax, kFloatMax);
    for (const CountedRef<Mesh>& mesh : m_Meshes)
    {
        const D3DXVECTOR3 bound = mesh->GetBoundingMin(m_World);
        D3DXVec3Minimize(&minimum, &minimum, &bound);
    }
    if (recursive)
        for (const Object* child : GetChildren())
            if (child->GetType() == kGeomObject)
            {
                const D3DXVECTOR3 bound = static_cast<const GeomObject*>(child)->GetBoundingMin(true);
                D3DXVec3Minimize(&minimum, &minimum, &bound);
            }
    return minimum;
}

D3DXVECTOR3 GeomObject::GetBoundingMax(bool recursive) const
{
    D3DXVECTOR3 maximum(-kFloatMax, -kFloatMax, -kFloatMax);
    for (const CountedRef<Mesh>& mesh : m_Meshes)
    {
        const D3DXVECTOR3 bound = mesh->GetBoundingMax(m_World);
        D3DXVec3Maximize(&maximum, &maximum, &bound);
    }
    if (recursive)
        for (const Object* child : GetChildren())
            if (child->GetType() == kGeomObject)
            {
                const D3DXVECTOR3 bound = static_cast<const GeomObject*>(child)->GetBoundingMax(true);
                D3DXVec3Maximize(&maximum, &maximum, &bound);
            }
    return maximum;
}
