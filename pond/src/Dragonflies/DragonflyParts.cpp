/*
 * Acts on one dragonfly model's scene objects; only entries that are geometry objects are shown,
 * hidden or tested against the frustum. Writing the root matrix refreshes the world matrices below
 * it at once, so later view tests and drawing see the new place.
 */
#include "DragonflyParts.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"

namespace
{
GeomObject* AsGeometry(Object* object)
{
    // A null object, or an object of any other type, gives null, so callers skip it.
    return object && object->GetType() == Object::kGeomObject ? static_cast<GeomObject*>(object) : nullptr;
}
}  // namespace

void AppendToIndexedList(DragonflyParts& parts, Object* object, int key)
{
    if (object)
        parts.Parts[key].push_back(object);
}

void DragonflyParts::SetVisible(bool visible) const
{
    for (const auto& [key, objects] : Parts)
    {
        for (Object* const object : objects)
        {
            GeomObject* const geometry = AsGeometry(object);
            if (!geometry)
                continue;
            // Direct children that are not geometry objects are passed over.
            geometry->SetVisible(visible, false);
            for (Object* const child : geometry->GetChildren())
            {
                if (GeomObject* const childGeometry = AsGeometry(child))
                    childGeometry->SetVisible(visible, true);
            }
        }
    }
}

bool DragonflyParts::IsInView() const
{
    // There is no early exit: every mesh of every geometry object is tested, each after its own
    // object's world transform is set.
    bool inView = false;
    for (const auto& [key, objects] : Parts)
    {
        for (Object* const object : objects)
        {
            GeomObject* const geometry = AsGeometry(object);
            if (!geometry)
                continue;
            // The meshes test their boxes under the device's world transform.
            CDeviceManager::GetInstance()->SetTransform(D3DTS_WORLD, &geometry->GetWorldMatrix());
            for (uint32_t i = 0; i < geometry->GetMeshCount(); ++i)
            {
                Mesh* const mesh = geometry->GetMesh(i);
                if (mesh && mesh->IsInFrustum(true))
                    inView = true;
            }
        }
    }
    return inView;
}

void DragonflyParts::SetRootMatrix(const D3DXMATRIX& matrix) const
{
    if (!pRoot)
        return;
    // A static root becomes dynamic here.
    pRoot->SetLocalMatrix(matrix);
    Object* const parent = pRoot->GetParent();
    if (parent)
    {
        // Updating the parent also covers the root below it. A root without a parent is instead
        // transformed from identity.
        parent->Update();
        return;
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    pRoot->UpdateTransform(identity);
    pRoot->Update();
}
