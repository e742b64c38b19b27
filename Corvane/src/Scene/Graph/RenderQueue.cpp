/*
 * Orders and draws the render parts of geometry objects. AddObject and RemoveObject keep a list of
 * part pointers owned by their GeomObjects; Render then updates every sort key against the current
 * camera, sorts by group and key, and draws each part with the blend state its transparency calls
 * for, in that order. A transparent part stays in kTransparentGroup; an opaque part, on its first
 * key update, moves to kOpaqueGroup plus an id of its mesh's vertex buffer, so opaque parts
 * sharing a buffer sort together. Keys are distances, negated for transparent parts.
 */
#include "Engine/Scene/Graph/RenderQueue.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"

#include <algorithm>
#include <map>

namespace
{
// Separates parts of one object at the same distance: distance 5 with mesh 3 gives 5.0003.
constexpr float kMeshIndexStep = 0.0001f;
}  // namespace

// Ids go to buffers in order of first sight: the first buffer gets 0, the next 1, and a buffer
// seen again gets its old id, since emplace keeps an existing entry. A null buffer gets an id like
// any other.
uint32_t GetVertexBufferGroupId(const void* vertexBuffer)
{
    // Never cleared: ids stay stable for the whole run, across scenes.
    static std::map<uintptr_t, uint32_t> ids;
    const auto inserted = ids.emplace(reinterpret_cast<uintptr_t>(vertexBuffer), static_cast<uint32_t>(ids.size()));
    return inserted.first->second;
}

// Transparency is read from the mesh once here and fixes the starting group.
GeomObjectPart::GeomObjectPart(GeomObject* owner, uint32_t meshIndex)
    : m_pOwner(owner), m_uMeshIndex(meshIndex), m_bTransparent(owner->GetMesh(meshIndex)->IsTransparent())
{
    m_iGroup = m_bTransparent ? kTransparentGroup : kOpaqueGroup;
}

void GeomObjectPart::UpdateSortKey()
{
    const Camera* const camera = Camera::GetCurrentCamera();
    float distance = 0;
    if (camera)
    {
        const D3DXVECTOR3 offset = ToVector3(camera->GetWorldPosition()) - ToVector3(m_pOwner->GetWorldPosition());
        distance = D3DXVec3Length(&offset);
    }
    // With no camera the distance is 0, and a NaN distance is replaced by 0 so the sort's
    // comparison stays consistent. Example: distance 10, mesh 2 gives 10.0002, or -10.0002 when
    // transparent, which sorts before -5.0001, so farther transparent parts come first.
    if (IsNaNFloat(distance))
        distance = 0;
    const float key = distance + m_uMeshIndex * kMeshIndexStep;
    m_fKey = m_bTransparent ? -key : key;
    // The opaque group is worked out only once per part, guarded by m_bGrouped.
    if (m_bTransparent || m_bGrouped)
        return;
    m_bGrouped = true;
    const Mesh* const mesh = m_pOwner->GetMesh(m_uMeshIndex);
    m_iGroup = kOpaqueGroup + static_cast<int32_t>(GetVertexBufferGroupId(mesh ? mesh->GetDeviceVertexBuffer() : nullptr));
}

void GeomObjectPart::Render()
{
    // The device manager is fetched on the first draw and kept.
    if (!m_pDeviceManager)
        m_pDeviceManager = CDeviceManager::GetInstance();
    if (m_bTransparent)
    {
        // Transparent parts use source-alpha blending with alpha testing; opaque parts turn both
        // off, so state left by a transparent part does not carry over.
        m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        m_pDeviceManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_pDeviceManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_pDeviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    }
    else
    {
        m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        m_pDeviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }
    m_pOwner->Render(m_pDeviceManager->GetDevice(), m_uMeshIndex, 0);
}

// Group decides first, key only within a group; both ascending.
bool CompareRenderQueueParts(const RenderQueueObjectPart* a, const RenderQueueObjectPart* b)
{
    if (a->GetGroup() != b->GetGroup())
        return a->GetGroup() < b->GetGroup();
    return a->GetKey() < b->GetKey();
}

void RenderQueue::AddObject(Object* object)
{
    // Only geometry objects have parts; anything else, or null, is ignored.
    if (!object || object->GetType() != Object::kGeomObject)
        return;
    GeomObject* const geometry = static_cast<GeomObject*>(object);
    for (uint32_t i = 0; i < geometry->GetPartCount(); ++i)
        m_Parts.push_back(geometry->GetPart(i));
}

void RenderQueue::RemoveObject(const Object* object)
{
    if (!object || object->GetType() != Object::kGeomObject)
        return;
    // Removes every entry that points to one of this object's parts, duplicates included.
    const auto& parts = static_cast<const GeomObject*>(object)->GetParts();
    m_Parts.erase(std::remove_if(m_Parts.begin(), m_Parts.end(),
                                 [&parts](const RenderQueueObjectPart* part) {
                                     return std::any_of(parts.begin(), parts.end(),
                                                        [part](const auto& own) { return own.get() == part; });
                                 }),
                  m_Parts.end());
}

void RenderQueue::UpdateSortKeys()
{
    for (RenderQueueObjectPart* part : m_Parts)
        part->UpdateSortKey();
}

void RenderQueue::Sort()
{
    std::sort(m_Parts.begin(), m_Parts.end(), CompareRenderQueueParts);
}

void RenderQueue::RenderParts()
{
    for (RenderQueueObjectPart* part : m_Parts)
        part->Render();
}

void RenderQueue::Render()
{
    // Keys must be fresh before sorting, and sorting must come before drawing.
    UpdateSortKeys();
    Sort();
    RenderParts();
}
