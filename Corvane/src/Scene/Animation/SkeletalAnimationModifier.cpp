/*
 * Skins a geometry object's meshes on the CPU from a palette of bone objects. Apply first checks
 * whether the object's mesh count or any vertex count differs from the last binding and rebinds if
 * so. Binding copies each mesh's vertex bytes, builds per-vertex skin records against the object's
 * world matrix, and looks up the bones listed by the first mesh in the scene. Each found bone goes
 * into its palette slot together with the inverse of its world matrix at that moment. Once an
 * object is bound and skinnable, Apply sets its world to identity. Right after binding, and
 * otherwise once the update timer reaches kUpdateInterval, it recomputes the skin and normal
 * matrices from the bones' current worlds and writes the skinned vertices, plus tangents where
 * present, back into the mesh buffers.
 */
#include "Engine/Scene/Animation/SkeletalAnimationModifier.h"

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Log.h"
#include "Scene/Mesh/SkinVertices.h"

namespace
{
// The skin is written again once the clock has moved on by this much (seconds).
constexpr double kUpdateInterval = 0.001;
}  // namespace

// What binding keeps for one mesh. The records hold each vertex's skin data, and source is the
// buffer's bytes before any skinning, so every skin pass starts from those bytes rather than from
// its own earlier output. uVertexCount lets NeedsBinding notice a changed mesh, and bTangents
// records whether the tangent buffer covers every vertex.
struct SkeletalAnimationModifier::SBoundMesh
{
    std::vector<SkinVertex> records;
    std::vector<uint8_t> source;
    uint32_t uVertexCount = 0;
    bool bTangents = false;
};

// Every palette slot starts empty, with identity matrices, so a slot no bone fills leaves its
// vertices where they are.
SkeletalAnimationModifier::SkeletalAnimationModifier(Scene* scene)
    : m_BoneObjects(kPaletteSize, nullptr),
      m_InverseBindMatrices(kPaletteSize),
      m_SkinMatrices(kPaletteSize),
      m_NormalMatrices(kPaletteSize),
      m_pScene(scene),
      m_UpdateTimer(1.0f, 0.0f)
{
    // A palette slot whose bone is never found moves nothing.
    for (uint32_t e = 0; e < kPaletteSize; ++e)
    {
        D3DXMatrixIdentity(&m_InverseBindMatrices[e]);
        D3DXMatrixIdentity(&m_SkinMatrices[e]);
        D3DXMatrixIdentity(&m_NormalMatrices[e]);
    }
}

SkeletalAnimationModifier::~SkeletalAnimationModifier() = default;

// A null bone is ignored. An index outside the palette is logged and ignored, and an occupied slot
// keeps its first bone. The bone's world matrix at this call becomes the bind pose. If that matrix
// cannot be inverted, the inverse becomes identity, and the skin matrix is then simply the bone's
// world.
void SkeletalAnimationModifier::SetBone(Object* bone, int32_t index)
{
    if (!bone)
        return;
    if (index < 0 || index >= static_cast<int32_t>(kPaletteSize))
    {
        LogPrint(GlobalLog, "Error: bone %s has palette index %i, outside 0 to 254; it is ignored\n",
                 bone->GetName().c_str(), index);
        return;
    }
    if (m_BoneObjects[index])
    {
        LogPrint(GlobalLog, "Error: bone %s with index %i is already present!\n", bone->GetName().c_str(), index);
        return;
    }
    m_BoneObjects[index] = bone;
    if (!D3DXMatrixInverse(&m_InverseBindMatrices[index], nullptr, &bone->GetWorldMatrix()))
        D3DXMatrixIdentity(&m_InverseBindMatrices[index]);
}

// Only the bone pointer is cleared. UpdatePalette skips empty slots, so the slot keeps the last
// skin matrix it was given.
void SkeletalAnimationModifier::ClearBone(int32_t index)
{
    if (index >= 0 && index < static_cast<int32_t>(kPaletteSize))
        m_BoneObjects[index] = nullptr;
}

Object* SkeletalAnimationModifier::GetBone(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(kPaletteSize) ? m_BoneObjects[index] : nullptr;
}

// Each flag starts true and is cleared by any failure below. m_bBound stays true even after a
// failed binding, so NeedsBinding does not rebind, and log again, every frame while the counts are
// unchanged.
void SkeletalAnimationModifier::Bind(GeomObject* object)
{
    m_bBound = true;
    m_bSkinPending = true;
    m_bSkinnable = true;
    m_Meshes.clear();
    // Emptying the slots first lets a rebinding place the same bones again instead of being
    // refused as duplicates.
    std::fill(m_BoneObjects.begin(), m_BoneObjects.end(), nullptr);
    if (!object)
    {
        m_bSkinnable = false;
        return;
    }
    m_Meshes.resize(object->GetMeshCount());
    for (uint32_t i = 0; i < m_Meshes.size(); ++i)
    {
        if (!BindMesh(*object, i, m_Meshes[i]))
            m_bSkinnable = false;
    }
    // BindBones reads mesh 0, so it runs only when at least one mesh exists.
    if (m_Meshes.empty())
    {
        LogPrint(GlobalLog, "Error: object %s has no meshes to skin\n", object->GetName().c_str());
        m_bSkinnable = false;
    }
    else if (!BindBones(*object))
        m_bSkinnable = false;
    if (!m_bSkinnable)
        LogPrint(GlobalLog, "Error: object %s is drawn unskinned\n", object->GetName().c_str());
}

// The vertex count is stored before any check, so NeedsBinding can compare against it even when
// this mesh fails.
bool SkeletalAnimationModifier::BindMesh(GeomObject& object, uint32_t index, SBoundMesh& bound)
{
    Mesh* const mesh = object.GetMesh(index);
    const char* const name = object.GetName().c_str();
    if (!mesh)
        return false;
    mesh->PrepareTangents();
    bound.uVertexCount = mesh->GetVertexCount();
    if (!mesh->HasBones())
    {
        LogPrint(GlobalLog, "Error: mesh %u of object %s doesn't contain bones!\n", index, name);
        return false;
    }
    if (!mesh->HasBoneData())
    {
        LogPrint(GlobalLog, "Error: mesh %u of object %s doesn't contain bone weights!\n", index, name);
        return false;
    }
    const CManagedVertexBuffer* const vertices = mesh->GetVertexBuffer().get();
    // The buffer must hold count × stride bytes, for example 3 vertices with a stride of 40 need
    // 120 bytes, and there must be at least one bone-data entry per vertex.
    const uint32_t bytes = bound.uVertexCount * mesh->GetStride();
    if (mesh->GetBoneData().size() < bound.uVertexCount || !vertices || vertices->GetSize() < bytes)
    {
        LogPrint(GlobalLog, "Error: mesh %u of object %s has bone weights or vertices missing\n", index, name);
        return false;
    }
    // One mesh without normals turns normal skinning off for every later skin pass. The records of
    // meshes bound before it were already built with normal skinning on.
    if (!(mesh->GetFVF() & D3DFVF_NORMAL))
        m_bSkinNormals = false;

    // The vertices as the buffer holds them before any skinning: the smoothed ones for a mesh
    // marked for smoothing.
    bound.source.assign(vertices->GetLocalCopy(), vertices->GetLocalCopy() + bytes);
    // PrepareTangents above runs first so that this tangent buffer exists before it is read. The
    // buffer counts only if it holds a full record for every vertex.
    const CManagedVertexBuffer* const tangents = mesh->GetTangentBuffer(mesh->GetSmoothingMark()).get();
    bound.bTangents = tangents && tangents->GetSize() >= bound.uVertexCount * kTangentRecordSize;

    SSkinSource source;
    source.pVertices = bound.source.data();
    source.uStride = mesh->GetStride();
    source.uCount = bound.uVertexCount;
    source.pBoneData = mesh->GetBoneData().data();
    source.pTangents = bound.bTangents ? tangents->GetLocalCopy() : nullptr;
    uint32_t withoutBones = 0;
    // Vertices with no bone weight are counted and logged but still kept; per the log line, they
    // stay in place when the mesh is skinned.
    bound.records = BuildSkinVertices(source, object.GetWorldMatrix(), m_bSkinNormals, withoutBones);
    if (withoutBones)
        LogPrint(GlobalLog, "Error: %u vertices of mesh %u of object %s have no bone weights; they stay in place\n",
                 withoutBones, index, name);
    return true;
}

// Bones come only from mesh 0's list. A bone that cannot be found makes the result false but does
// not stop the others from being placed. Bones that are geometry objects are hidden.
bool SkeletalAnimationModifier::BindBones(GeomObject& object)
{
    bool allFound = true;
    for (const Mesh::SBone& entry : object.GetMesh(0)->GetBones())
    {
        Object* const bone = m_pScene ? m_pScene->FindObject(entry.strName, Object::kObject) : nullptr;
        if (!bone)
        {
            LogPrint(GlobalLog, "Error: can't find bone object %s\n", entry.strName.c_str());
            allFound = false;
            continue;
        }
        if (bone->GetType() == Object::kGeomObject)
            bone->SetVisible(false, false);
        SetBone(bone, entry.iIndex);
    }
    return allFound;
}

// Rebinding is needed before the first binding, and again whenever the mesh count or any mesh's
// vertex count changes or a mesh is missing.
bool SkeletalAnimationModifier::NeedsBinding(const GeomObject& object) const
{
    if (!m_bBound || m_Meshes.size() != object.GetMeshCount())
        return true;
    for (uint32_t i = 0; i < m_Meshes.size(); ++i)
    {
        const Mesh* const mesh = object.GetMesh(i);
        if (!mesh || mesh->GetVertexCount() != m_Meshes[i].uVertexCount)
            return true;
    }
    return false;
}

// An object that is not geometry is ignored, and an unskinnable one keeps its own world matrix and
// vertices.
void SkeletalAnimationModifier::Apply(Object* object)
{
    if (!object || object->GetType() != Object::kGeomObject)
        return;
    GeomObject& geometry = static_cast<GeomObject&>(*object);
    if (NeedsBinding(geometry))
        Bind(&geometry);
    if (!m_bEnabled || !m_bSkinnable)
        return;

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The skin records were built against the object's world matrix, so skinned vertices are
    // already in world space, and keeping that world matrix would apply it twice.
    geometry.SetWorldMatrix(identity);
    // Making a static object dynamic here, before any vertex is rewritten below.
    if (geometry.IsStatic())
        geometry.MakeDynamic();
    // Right after binding (here or by the owner) the buffers still hold the object's own
    // vertices, which the identity world would draw in the wrong place: skin them at once.
    if (!m_bSkinPending && m_UpdateTimer.GetTime() < kUpdateInterval)
        return;
    // The pending flag and the timer are reset before skinning, so the next pass waits a full
    // interval.
    m_bSkinPending = false;
    m_UpdateTimer.SetTime(0);
    UpdatePalette();
    SkinMeshes(geometry);
}

// Skin matrix = bind inverse × current bone world, in D3DX row-vector order, which is identity
// while the bone has not moved since SetBone. The normal matrix is its inverse transpose, and it
// keeps its previous value when the skin matrix cannot be inverted.
void SkeletalAnimationModifier::UpdatePalette()
{
    for (uint32_t e = 0; e < kPaletteSize; ++e)
    {
        if (!m_BoneObjects[e])
            continue;
        m_SkinMatrices[e] = m_InverseBindMatrices[e] * m_BoneObjects[e]->GetWorldMatrix();
        D3DXMATRIX inverse;
        if (D3DXMatrixInverse(&inverse, nullptr, &m_SkinMatrices[e]))
            D3DXMatrixTranspose(&m_NormalMatrices[e], &inverse);
    }
}

// Each mesh is skinned from its bind-time copy into the live buffer. Meshes without a buffer or
// without records are skipped, and tangents are written only when binding found a full tangent
// buffer.
void SkeletalAnimationModifier::SkinMeshes(GeomObject& object)
{
    for (uint32_t i = 0; i < m_Meshes.size(); ++i)
    {
        const SBoundMesh& bound = m_Meshes[i];
        Mesh* const mesh = object.GetMesh(i);
        CManagedVertexBuffer* const vertices = mesh ? mesh->GetVertexBuffer().get() : nullptr;
        uint8_t* const target = vertices ? vertices->GetData(true) : nullptr;
        if (!target || bound.records.empty())
            continue;
        CManagedVertexBuffer* const tangents = mesh->GetTangentBuffer(mesh->GetSmoothingMark()).get();
        uint8_t* const tangentTarget = bound.bTangents && tangents ? tangents->GetData(true) : nullptr;
        SkinVertices(bound.records, m_SkinMatrices.data(), m_NormalMatrices.data(), m_bSkinNormals,
                     bound.source.data(), mesh->GetStride(), target, tangentTarget);
    }
}
