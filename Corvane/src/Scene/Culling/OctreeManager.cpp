/*
 * Gathers the scene's static geometry into owned entries, builds an octree over them, and marks
 * each entry culled or not against the camera frustum on every update. Build collects the objects
 * and then calls Rebuild, which refreshes each entry's box before the root node splits them. Nodes
 * hold raw pointers to entries owned here, so removal goes through the tree before an entry is
 * freed. Excluded objects only count if they are registered before Build, and switching off clears
 * every mark.
 */
#include "Engine/Scene/Culling/Octree.h"

#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Log.h"

#include <algorithm>
#include <string>

namespace
{
constexpr float kWhite[4] = {1, 1, 1, 1};
}  // namespace

void COctreeStaticEntry::UpdateBoundingPoints()
{
    // A meshless object gets a zero box at the origin so it still has a place in the tree.
    if (m_pObject->GetMeshCount() == 0)
    {
        LogPrint(GlobalLog,
                 "Error while updating bounding points for static object %s, object doesn't contain meshes.\n",
                 m_pObject->GetName().c_str());
        m_Max = D3DXVECTOR3(0, 0, 0);
        m_Min = D3DXVECTOR3(0, 0, 0);
        return;
    }
    m_Max = m_pObject->GetBoundingMax(false);
    m_Min = m_pObject->GetBoundingMin(false);
}

void COctreeStaticEntry::DrawDebug() const
{
    DrawDebugBox(kWhite, m_Min, m_Max);
}

COctreeManager::COctreeManager(Scene* scene) : m_pScene(scene), m_pRoot(std::make_unique<COctreeNode>())
{
}

COctreeManager::~COctreeManager() = default;

void COctreeManager::Build(int32_t kind, int32_t depth)
{
    CollectStaticObjects();
    Rebuild(kind, depth);
}

void COctreeManager::Rebuild(int32_t kind, int32_t depth)
{
    // Depths above kMaxDepth are clamped and logged; the tests expect a request for 40 to be built
    // to 6.
    if (depth > kMaxDepth)
    {
        LogPrint(GlobalLog, "Error: an octree of depth %d is built to depth %d\n", depth, kMaxDepth);
        depth = kMaxDepth;
    }
    // Boxes are refreshed on every rebuild so objects moved since the last build land in the right
    // cells.
    for (const std::unique_ptr<COctreeStaticEntry>& entry : m_Entries)
        entry->UpdateBoundingPoints();
    // With no parent, the root takes every entry and sizes itself to their union.
    m_pRoot->Build(GetEntryPointers(), kind, nullptr, depth);
}

void COctreeManager::CollectStaticObjects()
{
    // Bones are gathered across all objects without duplicates. They are made dynamic only after
    // the loop, once every skinned mesh has named its bones.
    std::vector<GeomObject*> bones;
    for (const auto& [name, object] : m_pScene->GetObjects())
    {
        if (object->GetType() != Object::kGeomObject)
            continue;
        GeomObject* const geometry = static_cast<GeomObject*>(object.get());
        // Set before the skip checks, so every geometry object visited knows the manager, even
        // ones that never become entries.
        geometry->SetOctreeManager(this);
        if (geometry->GetMeshCount() == 0 || geometry->IsBillboard())
            continue;
        bool skinned = false;
        for (const CountedRef<Mesh>& mesh : geometry->GetMeshes())
        {
            if (!mesh->HasBones())
                continue;
            skinned = true;
            for (const Mesh::SBone& bone : mesh->GetBones())
            {
                // Bone names that match no geometry object are ignored.
                GeomObject* const boneObject = m_pScene->FindGeomObject(bone.strName);
                if (boneObject && std::find(bones.begin(), bones.end(), boneObject) == bones.end())
                    bones.push_back(boneObject);
            }
        }
        // HasEntry keeps a repeated Build from adding the same object twice.
        if (skinned || IsExcluded(geometry) || HasEntry(geometry))
            continue;
        geometry->SetStatic(true);
        m_Entries.push_back(std::make_unique<COctreeStaticEntry>(geometry));
    }
    for (GeomObject* bone : bones)
        bone->MakeDynamic();
    // Any top-level object not marked static is then made dynamic; the tests expect a qualifying
    // child under such an object to end up not static.
    for (Object* topLevel : m_pScene->GetRoot()->GetChildren())
        if (!topLevel->IsStatic())
            topLevel->MakeDynamic();
}

void COctreeManager::UpdateVisibility()
{
    // With no entries, or while switched off, the existing marks are left untouched.
    if (m_Entries.empty() || !m_bEnabled)
        return;
    // Every mark is cleared first because TestFrustum marks only objects in cells it can decide.
    // Objects in a straddling leaf, or held only by a straddling parent, stay unmarked and so
    // count as visible.
    ResetCulling();
    m_pRoot->TestFrustum();
}

void COctreeManager::ResetCulling()
{
    for (const std::unique_ptr<COctreeStaticEntry>& entry : m_Entries)
        entry->GetObject()->SetOctreeCulled(false);
}

void COctreeManager::SetMeshCulling(bool on)
{
    for (const std::unique_ptr<COctreeStaticEntry>& entry : m_Entries)
        for (const CountedRef<Mesh>& mesh : entry->GetObject()->GetMeshes())
            mesh->SetTestVisibility(on);
}

void COctreeManager::SetEnabled(bool enabled)
{
    // Only the switch from on to off clears the marks. Updates do nothing while off, so every
    // object stays visible until culling is switched back on.
    if (m_bEnabled && !enabled)
        ResetCulling();
    m_bEnabled = enabled;
}

int32_t COctreeManager::GetCulledCount() const
{
    return static_cast<int32_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                              [](const auto& entry) { return entry->GetObject()->IsOctreeCulled(); }));
}

void COctreeManager::RemoveStaticObject(GeomObject* object)
{
    // Linear search over the owned entries; an unknown object is ignored.
    const auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                    [object](const auto& entry) { return entry->GetObject() == object; });
    if (found == m_Entries.end())
        return;
    // The tree is cleaned first because its nodes compare through entry pointers, which must still
    // be alive during the search. The flag is cleared last so a removed object is not left hidden.
    m_pRoot->RemoveObject(object);
    m_Entries.erase(found);
    object->SetOctreeCulled(false);
}

void COctreeManager::RemoveStaticObject(Object* object)
{
    // Null and non-geometry objects are ignored.
    if (object && object->GetType() == Object::kGeomObject)
        RemoveStaticObject(static_cast<GeomObject*>(object));
}

void COctreeManager::AddExcludedStaticObject(GeomObject* object)
{
    // No check is made for null or duplicates, and only the next collection consults the list.
    m_ExcludedObjects.push_back(object);
}

void COctreeManager::AddExcludedStaticObject(const std::string& name)
{
    GeomObject* const object = m_pScene->FindGeomObject(name);
    if (!object)
    {
        // An unknown name is logged and nothing is added.
        LogPrint(GlobalLog, "Error at function COctreeManager::AddExcludedStaticObject no object with name %s\n",
                 name.c_str());
        return;
    }
    m_ExcludedObjects.push_back(object);
}

void COctreeManager::DrawStatistics() const
{
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    // Both counts are shown in white at fixed screen positions.
    const std::string total = "Total object count: " + std::to_string(m_Entries.size());
    const std::string culled = "Cctree occluded count: " + std::to_string(GetCulledCount());
    overlay.PrintText(200, 100, total.c_str(), kWhite, false);
    overlay.PrintText(200, 120, culled.c_str(), kWhite, false);
}

void COctreeManager::DrawDebug() const
{
    DrawStatistics();
    m_pRoot->DrawDebug();
    for (const std::unique_ptr<COctreeStaticEntry>& entry : m_Entries)
        entry->DrawDebug();
}

void COctreeManager::DumpStaticObjects() const
{
    LogPrint(GlobalLog, "==================================================\n");
    LogPrint(GlobalLog, "= Scene static objects (%d)\n", static_cast<int>(m_Entries.size()));
    int number = 0;
    for (const std::unique_ptr<COctreeStaticEntry>& entry : m_Entries)
        LogPrint(GlobalLog, "(% 4i) Static object: \"%s\"\n", ++number, entry->GetObject()->GetName().c_str());
    LogPrint(GlobalLog, "==================================================\n");
}

// These are non-owning pointers for the nodes, valid only while the entries remain in m_Entries.
std::vector<COctreeStaticEntry*> COctreeManager::GetEntryPointers() const
{
    std::vector<COctreeStaticEntry*> pointers;
    pointers.reserve(m_Entries.size());
    for (const std::unique_ptr<COctreeStaticEntry>& entry : m_Entries)
        pointers.push_back(entry.get());
    return pointers;
}

bool COctreeManager::IsExcluded(const GeomObject* object) const
{
    return std::find(m_ExcludedObjects.begin(), m_ExcludedObjects.end(), object) != m_ExcludedObjects.end();
}

bool COctreeManager::HasEntry(const GeomObject* object) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [object](const auto& entry) { return entry->GetObject() == object; });
}
