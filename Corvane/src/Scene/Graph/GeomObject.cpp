// The geometry object's making, copies, meshes, materials, flags and what it tells the object
// information panel. Drawing is in GeomObjectRender.cpp, the geometric queries in
// GeomObjectQueries.cpp, the mesh-frame animation in GeomObjectAnimation.cpp.
#include "Engine/Scene/Graph/GeomObject.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Culling/Octree.h"
#include "Engine/Scene/Graph/RenderTimeQuery.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Log.h"
#include "Scene.pb.h"
#include "Scene/Mesh/MeshCheck.h"

// m_LocalMin and m_LocalMax cache the local bounds of the meshes; AddMesh refreshes them whenever
// a mesh is added.
GeomObject::GeomObject(const std::string& name) : Object(name)
{
    m_LocalMin = GetLocalBoundingMin();
    m_LocalMax = GetLocalBoundingMax();
}

GeomObject::GeomObject(const ScenePack::ObjectProperties& record) : Object(record)
{
    m_LocalMin = GetLocalBoundingMin();
    m_LocalMax = GetLocalBoundingMax();
}

// LoadMeshFrames runs first so that the bound cache is taken after m_Meshes holds the first
// frame's meshes.
GeomObject::GeomObject(const ScenePack::GeomObject& record, Scene* scene) : Object(record.object())
{
    LoadMeshFrames(record, scene);
    m_LocalMin = GetLocalBoundingMin();
    m_LocalMax = GetLocalBoundingMax();
}

// The copy starts as a full assignment of the source and then drops what it must not share: its
// name, children, modifiers, parts and render-time query. Meshes are rebuilt one by one rather
// than kept from the assignment.
GeomObject::GeomObject(const GeomObject& source, const std::string& name, bool cloneMeshes)
    : Object(source, name), CObjectInformation(source)
{
    *this = source;
    // The copy keeps its own name and none of the source's children, modifiers or parts.
    SetName(name);
    // The loop walks a copy of the child list, because each RemoveChild call alters the children
    // being walked.
    const std::vector<Object*> children = GetChildren();
    for (Object* child : children)
        RemoveChild(child);
    // Always removing index 0 lets the loop end when the count reaches zero, however removal
    // shifts the rest.
    while (GetModifierCount() > 0)
        RemoveModifier(GetModifier(0));
    m_Parts.clear();
    // The query pointer taken over by the assignment is cleared, so the copy gets its own query
    // only if RegisterRenderTimeQuery is called on it.
    m_pRenderTimeQuery = nullptr;
    m_Meshes.clear();
    for (size_t i = 0; i < source.m_Meshes.size(); ++i)
    {
        const Mesh& mesh = *source.m_Meshes[i];
        // cloneMeshes chooses Mesh::Clone over Mesh's copy constructor. Either way the copy is a
        // fresh counted mesh, and SetOwner ties it to this object at the same index i it had in
        // the source.
        CountedRef<Mesh> copy = cloneMeshes ? mesh.Clone() : MakeCounted<Mesh>(mesh);
        copy->SetOwner(this, static_cast<uint32_t>(i));
        m_Meshes.push_back(std::move(copy));
    }
}

GeomObject& GeomObject::operator=(const GeomObject& source)
{
    // Self-assignment returns at once, leaving every field untouched. Otherwise every field,
    // m_Meshes, m_Parts and the pointers included, is assigned from the source.
    if (this == &source)
        return *this;
    Object::operator=(source);
    CObjectInformation::operator=(source);
    m_Meshes = source.m_Meshes;
    m_ExcludedLights = source.m_ExcludedLights;
    m_bExcludedLightsOn = source.m_bExcludedLightsOn;
    m_MeshAnimation = source.m_MeshAnimation;
    m_MeshFrames = source.m_MeshFrames;
    m_bVisible = source.m_bVisible;
    m_dwAmbient = source.m_dwAmbient;
    m_bAmbientOn = source.m_bAmbientOn;
    m_dwZWrite = source.m_dwZWrite;
    m_fDepthBias = source.m_fDepthBias;
    m_bDepthBiasOn = source.m_bDepthBiasOn;
    m_dwCullMode = source.m_dwCullMode;
    m_bSrcBlendOn = source.m_bSrcBlendOn;
    m_dwSrcBlend = source.m_dwSrcBlend;
    m_bDestBlendOn = source.m_bDestBlendOn;
    m_dwDestBlend = source.m_dwDestBlend;
    m_bFogColorOn = source.m_bFogColorOn;
    m_dwFogColor = source.m_dwFogColor;
    m_bAlphaTestOn = source.m_bAlphaTestOn;
    m_dwAlphaTest = source.m_dwAlphaTest;
    m_bAlphaBlendOn = source.m_bAlphaBlendOn;
    m_bAlphaBlend = source.m_bAlphaBlend;
    m_bFogEnableOn = source.m_bFogEnableOn;
    m_bFogEnable = source.m_bFogEnable;
    m_fLastMeshEventTime = source.m_fLastMeshEventTime;
    m_MeshEvents = source.m_MeshEvents;
    m_uDebugFlags = source.m_uDebugFlags;
    m_bOcclusionTest = source.m_bOcclusionTest;
    m_pOctreeManager = source.m_pOctreeManager;
    m_bOctreeCullable = source.m_bOctreeCullable;
    m_bOctreeCulled = source.m_bOctreeCulled;
    m_LocalMin = source.m_LocalMin;
    m_LocalMax = source.m_LocalMax;
    m_Parts = source.m_Parts;
    m_bLightRangeCulling = source.m_bLightRangeCulling;
    m_bFogDensityOn = source.m_bFogDensityOn;
    m_fFogDensity = source.m_fFogDensity;
    m_ExtraStates = source.m_ExtraStates;
    m_pRenderTimeQuery = source.m_pRenderTimeQuery;
    return *this;
}

GeomObject::~GeomObject()
{
    ForgetLastRendered();
}

// Builds the drawn meshes from the first frame only; the last argument tells each Mesh whether the
// record has a single frame. A mesh that reports itself refused is dropped, and everyMesh notes
// the loss. With two or more frames, the whole animation is stored only when FindMeshFramesProblem
// reports nothing and no first-frame mesh was refused. Otherwise an error is logged and the object
// keeps just its first frame.
void GeomObject::LoadMeshFrames(const ScenePack::GeomObject& record, Scene* scene)
{
    const int frameCount = record.meshframe_size();
    // A record with no frames leaves the object without meshes.
    if (frameCount == 0)
        return;
    const ScenePack::MeshFrame& first = record.meshframe(0);
    bool everyMesh = true;
    for (int i = 0; i < first.mesh_size(); ++i)
    {
        CountedRef<Mesh> mesh = MakeCounted<Mesh>(first.mesh(i), scene, this, static_cast<uint32_t>(i), frameCount == 1);
        if (mesh->IsRefused())
        {
            everyMesh = false;
            continue;
        }
        m_Meshes.push_back(std::move(mesh));
    }
    // With a single frame, the meshes built above are all there is, and no SMeshFrame is stored.
    if (frameCount < 2)
        return;
    std::string problem = FindMeshFramesProblem(record);
    // The check's own problem takes precedence; the lost-mesh message is used only when the check
    // found none.
    if (problem.empty() && !everyMesh)
        problem = "lost a mesh of its first frame";
    if (!problem.empty())
    {
        LogPrint(GlobalLog, "ERROR: Object %s %s: it keeps its first mesh frame\n", GetName().c_str(), problem.c_str());
        return;
    }
    for (const ScenePack::MeshFrame& frame : record.meshframe())
    {
        SMeshFrame stored;
        // The record's time is scaled by 0.001, so a frame time of 2500 is stored as 2.5.
        stored.fTime = frame.time() * 0.001f;
        for (const ScenePack::Mesh& mesh : frame.mesh())
            stored.meshes.push_back(MakeCounted<SoftwareMesh>(mesh));
        // Frame times are handed to m_MeshAnimation in the record's order, matching the order of
        // m_MeshFrames.
        m_MeshAnimation.AddFrameTime(stored.fTime);
        m_MeshFrames.push_back(std::move(stored));
    }
}

// Copies this object into the scene, and with recursive its whole subtree, appending suffix to
// each copy's name. The copy is refused without a scene, and, when recursive, if a direct child is
// not a GeomObject, since children are later cloned through a GeomObject cast. Each child's own
// Clone checks that child's children in turn.
GeomObject* GeomObject::Clone(const std::string& suffix, Scene* scene, Object* parent, bool cloneMaterials,
                              bool cloneMeshes, bool attach, bool recursive)
{
    if (!scene)
    {
        LogPrint(GlobalLog, "ERROR: object %s cannot be copied without a scene to keep the copy\n", GetName().c_str());
        return nullptr;
    }
    if (recursive)
    {
        for (const Object* child : GetChildren())
            if (child->GetType() != kGeomObject)
            {
                LogPrint(GlobalLog, "ERROR: object %s cannot be copied: its child %s is no geometry object\n",
                         GetName().c_str(), child->GetName().c_str());
                return nullptr;
            }
    }
    auto copy = std::make_unique<GeomObject>(*this, GetName() + suffix, cloneMeshes);
    // With cloneMaterials, each mesh of the copy points to a material named after the original
    // plus suffix, for example "Stone" becoming "Stone_2". That material is made from the original
    // only when the scene has none of that name, so meshes that shared a material share the new
    // one.
    if (cloneMaterials)
    {
        for (const CountedRef<Mesh>& mesh : copy->m_Meshes)
        {
            Material* const material = mesh->GetMaterial();
            if (!material)
                continue;
            const std::string name = material->GetName() + suffix;
            if (!scene->FindMaterial(name))
                scene->SetMaterial(name, std::make_unique<Material>(*material, name));
            // The material is looked up again because the unique_ptr moved into the scene is no
            // longer at hand.
            mesh->SetMaterial(scene->FindMaterial(name));
        }
    }
    // Without a given parent, the copy goes under the source's parent. Any parent link the copy
    // carries from the source is broken first, so it joins newParent only when attach is set.
    Object* const newParent = parent ? parent : GetParent();
    if (copy->GetParent())
        copy->GetParent()->RemoveChild(copy.get());
    if (attach && newParent)
        newParent->AddChild(copy.get());
    // Ownership moves to the scene. A null result from AddObject ends the clone before any child
    // is copied.
    GeomObject* const added = static_cast<GeomObject*>(scene->AddObject(std::move(copy)));
    if (!added)
        return nullptr;
    if (recursive)
    {
        // Children are walked from a copy of the list and cloned under added, the new copy, with
        // recursive kept on.
        const std::vector<Object*> children = GetChildren();
        for (Object* child : children)
            static_cast<GeomObject*>(child)->Clone(suffix, scene, added, cloneMaterials, cloneMeshes, attach, true);
    }
    return added;
}

// Transparency is judged by the first mesh's material alone: the object is transparent when that
// material has an alpha map. An object without meshes, or whose first mesh has no material, counts
// as opaque.
bool GeomObject::IsTransparent() const
{
    const Material* const material = m_Meshes.empty() ? nullptr : m_Meshes[0]->GetMaterial();
    return material && material->HasAlphaMap();
}

// The object leaves the octree manager's static set, when it has a manager, before the base class
// makes it dynamic.
void GeomObject::MakeDynamic()
{
    if (m_pOctreeManager)
        m_pOctreeManager->RemoveStaticObject(this);
    Object::MakeDynamic();
}

// With recursive set, the whole geometry-object subtree takes the same visibility; other child
// types and everything below them are left alone.
void GeomObject::SetVisible(bool visible, bool recursive)
{
    m_bVisible = visible;
    if (!recursive)
        return;
    for (Object* child : GetChildren())
        if (child->GetType() == kGeomObject)
            static_cast<GeomObject*>(child)->SetVisible(visible, true);
}

// The vertex counts of all meshes are summed in a uint32_t; an object without meshes gives 0.
uint32_t GeomObject::GetVertexCount() const
{
    uint32_t count = 0;
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        count += mesh->GetVertexCount();
    return count;
}

uint32_t GeomObject::GetFaceCount() const
{
    uint32_t count = 0;
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        count += mesh->GetFaceCount();
    return count;
}

// An empty parent name is returned as null; any other name as a pointer to the string
// Object::GetParentName returns by reference.
const std::string* GeomObject::GetParentName() const
{
    const std::string& kept = Object::GetParentName();
    return kept.empty() ? nullptr : &kept;
}

// Returns an empty SMeshInformation for an index with no mesh, and leaves material unset when the
// mesh has none. Otherwise it fills in the material's name, effect, map mask, colours, metadata
// and tangent need.
CObjectInformation::SMeshInformation GeomObject::GetMeshInformation(uint32_t index) const
{
    SMeshInformation information;
    const Mesh* const mesh = GetMesh(index);
    if (!mesh)
        return information;
    information.faceCount = mesh->GetFaceCount();
    information.vertexCount = mesh->GetVertexCount();
    information.fvf = mesh->GetFVF();
    information.skinned = mesh->HasBoneData();
    Material* const material = mesh->GetMaterial();
    if (!material)
        return information;
    SMaterialInformation& described = information.material.emplace();
    described.name = material->GetName();
    described.effectName = material->GetEffectName();
    described.filledMapSlots = material->GetMapMask();
    const D3DMATERIAL9& colors = material->GetDeviceMaterial();
    // Ambient, diffuse and specular are copied in that order, each as r, g, b, a into a four-float
    // array.
    const D3DCOLORVALUE* const sources[3] = {&colors.Ambient, &colors.Diffuse, &colors.Specular};
    float* const targets[3] = {described.ambient, described.diffuse, described.specular};
    for (int i = 0; i < 3; ++i)
    {
        targets[i][0] = sources[i]->r;
        targets[i][1] = sources[i]->g;
        targets[i][2] = sources[i]->b;
        targets[i][3] = sources[i]->a;
    }
    described.metadata = material->GetMetadata();
    described.needsTangentStream = material->NeedsTangentStream();
    return information;
}

// Parts are made on demand. Asking for index 3 with two parts stored appends parts 2 and 3, each
// built with its own index, so each part made here sits at the index it was built with. An index
// at or past the mesh count gives null.
RenderQueueObjectPart* GeomObject::GetPart(uint32_t index)
{
    if (index >= m_Meshes.size())
        return nullptr;
    while (m_Parts.size() <= index)
        m_Parts.push_back(std::make_shared<GeomObjectPart>(this, static_cast<uint32_t>(m_Parts.size())));
    return m_Parts[index].get();
}

// Adding a light also switches the exclusion list on; ClearFlag can switch it off again while the
// list stays.
void GeomObject::AddExcludedLight(Light* light)
{
    m_ExcludedLights.push_back(light);
    m_bExcludedLightsOn = true;
}

namespace
{
// Each override pairs a value with an on flag. Setting the value always switches its flag on, and
// ClearFlag switches the flag off without touching the value.
template <typename T>
void SwitchOn(T& field, bool& on, T value)
{
    field = value;
    on = true;
}
}  // namespace

void GeomObject::SetAmbientOverride(DWORD color)
{
    SwitchOn(m_dwAmbient, m_bAmbientOn, color);
}

void GeomObject::SetSrcBlend(DWORD value)
{
    SwitchOn(m_dwSrcBlend, m_bSrcBlendOn, value);
}

void GeomObject::SetDestBlend(DWORD value)
{
    SwitchOn(m_dwDestBlend, m_bDestBlendOn, value);
}

void GeomObject::SetFogColor(DWORD color)
{
    SwitchOn(m_dwFogColor, m_bFogColorOn, color);
}

void GeomObject::SetAlphaTestEnable(DWORD value)
{
    SwitchOn(m_dwAlphaTest, m_bAlphaTestOn, value);
}

void GeomObject::SetFogEnable(bool on)
{
    SwitchOn(m_bFogEnable, m_bFogEnableOn, on);
}

void GeomObject::SetDepthBias(float bias)
{
    SwitchOn(m_fDepthBias, m_bDepthBiasOn, bias);
}

void GeomObject::SetAlphaBlendEnable(bool on)
{
    SwitchOn(m_bAlphaBlend, m_bAlphaBlendOn, on);
}

void GeomObject::SetFogDensity(float density)
{
    SwitchOn(m_fFogDensity, m_bFogDensityOn, density);
}

// EFlag values index this table, so their order must match its 15 entries; a value past the last
// entry is ignored.
void GeomObject::ClearFlag(EFlag flag)
{
    bool* const flags[] = {
        &m_bVisible,      &m_bAmbientOn,     &m_bDepthBiasOn,      &m_bSrcBlendOn,     &m_bDestBlendOn,
        &m_bFogColorOn,   &m_bAlphaTestOn,   &m_bAlphaBlendOn,     &m_bFogEnableOn,    &m_bFogDensityOn,
        &m_bExcludedLightsOn, &m_bOcclusionTest, &m_bOctreeCullable, &m_bOctreeCulled, &m_bLightRangeCulling,
    };
    if (flag < sizeof(flags) / sizeof(flags[0]))
        *flags[flag] = false;
}

// The cached local bounds are refreshed after each added mesh.
void GeomObject::AddMesh(CountedRef<Mesh> mesh)
{
    m_Meshes.push_back(std::move(mesh));
    m_LocalMin = GetLocalBoundingMin();
    m_LocalMax = GetLocalBoundingMax();
}

// Only the first reference to that exact mesh is removed; a mesh the object does not hold is
// ignored.
void GeomObject::RemoveMesh(const Mesh* mesh)
{
    for (auto it = m_Meshes.begin(); it != m_Meshes.end(); ++it)
        if (it->Get() == mesh)
        {
            m_Meshes.erase(it);
            return;
        }
}

// Meshes are matched by material pointer, not by name; only those whose material is oldMaterial
// get newMaterial.
void GeomObject::ReplaceMaterial(Material* newMaterial, const Material* oldMaterial)
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        if (mesh->GetMaterial() == oldMaterial)
            mesh->SetMaterial(newMaterial);
}

// Only meshes whose material has map mapId get the new rate. A mapId out of range, negative
// included, changes nothing.
void GeomObject::SetMapFrameRate(uint32_t frameRate, int32_t mapId)
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
    {
        Material* const material = mesh->GetMaterial();
        if (material && mapId >= 0 && mapId < static_cast<int32_t>(MaterialMapSlot::kMapSlotCount) && material->IsMapPresent(mapId))
            material->GetMap(mapId).SetFrameRate(static_cast<float>(frameRate));
    }
}

// The value is set on the material object itself, so every mesh that points at that material sees
// it.
void GeomObject::SetAlphaRef(int32_t value)
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        if (Material* const material = mesh->GetMaterial())
            material->SetAlphaRef(value);
}

// The mode is kept on the object as well as pushed to each mesh it holds now.
void GeomObject::SetCullMode(DWORD mode)
{
    m_dwCullMode = mode;
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        mesh->SetCullMode(mode);
}

void GeomObject::SetDumpRenderInfo(bool on)
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        mesh->SetDumpRenderInfo(on);
}

void GeomObject::SetSkinned(bool on)
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        mesh->SetSkinned(on);
}

// The object counts as skinned only when every mesh is skinned; an object without meshes counts as
// skinned.
bool GeomObject::IsSkinned() const
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        if (!mesh->IsSkinned())
            return false;
    return true;
}

void GeomObject::BuildTriangleOctrees()
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        mesh->BuildTriangleOctree();
}

// Each mesh sorts its triangles against point under this object's m_World transform; farFirst
// chooses which end comes first.
void GeomObject::SortTriangles(const D3DXVECTOR3& point, bool farFirst)
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        mesh->SortTriangles(point, m_World, farFirst);
}

// Each mesh's smoothing mark is set, and only meshes whose mark is not already set are touched.
void GeomObject::SetMaterialVariantFlag()
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        if (!mesh->GetSmoothingMark())
            mesh->SetSmoothingMark(true);
}

void GeomObject::ClearMaterialVariantFlag()
{
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        if (mesh->GetSmoothingMark())
            mesh->SetSmoothingMark(false);
}

// The query is created at most once; later calls keep the existing one.
void GeomObject::RegisterRenderTimeQuery()
{
    if (!m_pRenderTimeQuery)
        m_pRenderTimeQuery = CQueryRenderTimeEntity::Create();
}
