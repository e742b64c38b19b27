// Skinned meshes: the "BoneInfo" stream of weights and palette indices, the bones' rest offsets and
// the palette of bone matrices handed to the technique's "BoneMatrices" every draw.
#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Log.h"
#include "Scene/Mesh/SkinVertices.h"

#include <cstring>

namespace
{
// The record's three float weights fill the 12-byte position and its four palette index bytes fill
// the 4-byte diffuse colour. That is 12 + 4 = 16 bytes, the same as kBoneRecordBytes.
constexpr DWORD kBoneInfoFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr uint32_t kBoneRecordBytes = 16;
// Each bone takes three float4 vectors in the palette, one for each of the first three columns of
// its matrix. Four bones make twelve vectors.
constexpr uint32_t kRowsPerBone = 3;

// The rest pose of an object: its first keyframe placed under its ancestors' first keyframes.
D3DXMATRIX ComposeRestMatrix(const Object* object)
{
    D3DXMATRIX rest;
    D3DXMatrixIdentity(&rest);
    // The object's own keyframe is multiplied first and then each parent's, up to the root. A null
    // object gives the identity.
    for (; object; object = object->GetParent())
        rest = rest * object->GetFirstKeyframe().Matrix;
    return rest;
}
}  // namespace

// Indices at or past boneCount are first turned into kNoBone. The influences ReadInfluences gives
// back are then packed from slot 0. Slots that no influence fills keep index 0 and weight 0. For
// example, with two bones, a palette index of 5 becomes kNoBone before the influences are read.
Mesh::SBoneWeights BoneStreamRecord(const Mesh::SBoneWeights& record, uint32_t boneCount)
{
    // A slot beyond the bones has no palette rows: it counts as no influence.
    Mesh::SBoneWeights known = record;
    for (uint8_t& index : known.indices)
        index = index < boneCount ? index : Mesh::kNoBone;
    std::vector<float> weights;
    std::vector<uint32_t> indices;
    ReadInfluences(known, weights, indices);
    // The shader reads the fourth weight as 1 less the other three, so the weights are stored as
    // the processor skinning uses them: normalised, the influences first, the empty ones with
    // weight 0 on palette slot 0.
    Mesh::SBoneWeights stream = {{0, 0, 0}, {0, 0, 0, 0}};
    for (size_t n = 0; n < indices.size(); ++n)
    {
        stream.indices[n] = static_cast<uint8_t>(indices[n]);
        // Every influence keeps its palette index, but only the first three weights are written.
        // The record has no room for a fourth.
        if (n < 3)
            stream.weights[n] = weights[n];
    }
    return stream;
}

// Writes one 16-byte record for each entry in m_BoneData, so 100 entries take 1600 bytes. Passing
// m_Bones.size() clears indices that have no bone. SetSkinned calls it, and so does every tangent
// rebuild that carries bone data.
void Mesh::CreateBoneInfoBuffer()
{
    const uint32_t bytes = static_cast<uint32_t>(m_BoneData.size()) * kBoneRecordBytes;
    // The old buffer is dropped first, so empty bone data leaves no buffer at all rather than a
    // stale one.
    m_pBoneInfoBuffer = nullptr;
    if (bytes == 0)
        return;
    m_pBoneInfoBuffer =
        CVertexBufferManager::GetInstance()->Allocate(bytes, kBoneInfoFVF, 0, D3DPOOL_DEFAULT, false, "BoneInfo");
    uint8_t* const out = m_pBoneInfoBuffer->GetData(true);
    for (size_t v = 0; v < m_BoneData.size(); ++v)
    {
        const SBoneWeights record = BoneStreamRecord(m_BoneData[v], static_cast<uint32_t>(m_Bones.size()));
        std::memcpy(out + v * kBoneRecordBytes, &record, kBoneRecordBytes);
    }
}

// Only turning skinning on does anything beyond storing the flag. The bone buffer is made once,
// when there is data and no buffer yet. Turning skinning off leaves m_bTestVisibility false.
void Mesh::SetSkinned(bool on)
{
    m_bSkinned = on;
    if (!on)
        return;
    if (!m_BoneData.empty() && !m_pBoneInfoBuffer)
    {
        CreateBoneInfoBuffer();
        m_bBonesBound = false;
    }
    m_bTestVisibility = false;
}

void Mesh::SetBones(const std::vector<SBone>& bones)
{
    m_Bones = bones;
    // Bone objects are looked up by name and index, so any change to the list clears the binding.
    // The next ApplySkinning then calls BindBones again.
    m_bBonesBound = false;
}

void Mesh::AppendBoneNameSuffix(const std::string& suffix)
{
    for (SBone& bone : m_Bones)
        bone.strName += suffix;
    m_bBonesBound = false;
}

// Only the first bone carrying the name is renamed. The binding is cleared even when no bone
// matches.
void Mesh::RenameBone(const std::string& name, const SBone& replacement)
{
    for (SBone& bone : m_Bones)
    {
        if (bone.strName != name)
            continue;
        if (&bone != &replacement)
            bone.strName = replacement.strName;
        break;
    }
    m_bBonesBound = false;
}

// Fills one object and one offset for each bone slot, using the slot named by iIndex. Slots that
// are out of range, missing from the scene or singular keep a null object and an identity offset.
// When two bones share a slot, the last one that binds wins.
void Mesh::BindBones()
{
    const size_t count = m_Bones.size();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_BoneObjects.assign(count, nullptr);
    m_BoneOffsets.assign(count, identity);
    const D3DXMATRIX ownerRest = ComposeRestMatrix(m_pOwner);
    for (const SBone& bone : m_Bones)
    {
        const size_t slot = static_cast<size_t>(bone.iIndex);
        // With no scene every bone counts as missing.
        Object* const object = m_pScene ? m_pScene->FindObject(bone.strName, Object::kObject) : nullptr;
        if (slot >= count)
            continue;
        if (!object)
        {
            // The vertices of a missing bone stay where the mesh was made.
            if (!m_bMissingBonesLogged)
                LogPrint(GlobalLog, "ERROR: mesh %s: bone %s is not in the scene; its vertices stay at rest\n",
                         GetBufferName().c_str(), bone.strName.c_str());
            continue;
        }
        const D3DXMATRIX boneRest = ComposeRestMatrix(object);
        D3DXMATRIX inverse;
        if (!D3DXMatrixInverse(&inverse, nullptr, &boneRest))
            continue;
        m_BoneObjects[slot] = object;
        // The offset takes a vertex from the owner's rest pose into the bone's rest space. For
        // example, take an owner rest of identity and a bone rest that translates by (0,2,0). The
        // offset then translates by (0,-2,0). With the bone's world matrix equal to that rest, the
        // palette matrix is the identity.
        m_BoneOffsets[slot] = ownerRest * inverse;
    }
    m_bMissingBonesLogged = true;
    m_bBonesBound = true;
}

// Called on every ApplySkinning, because it reads each bone's current world matrix.
void Mesh::UpdateBonePalette()
{
    const size_t count = m_BoneObjects.size();
    m_BonePalette.resize(count * kRowsPerBone);
    for (size_t i = 0; i < count; ++i)
    {
        D3DXMATRIX m = m_BoneOffsets[i];
        // Slots without a bound object send the identity rather than their offset.
        if (m_BoneObjects[i])
            m = m * m_BoneObjects[i]->GetWorldMatrix();
        else
            D3DXMatrixIdentity(&m);
        // Column c is sent as a vector. A dot product of a row position (x,y,z,1) with it gives
        // output coordinate c of p * m. The fourth column is not sent.
        for (uint32_t column = 0; column < kRowsPerBone; ++column)
            m_BonePalette[kRowsPerBone * i + column] =
                D3DXVECTOR4(m(0, column), m(1, column), m(2, column), m(3, column));
    }
}

// Returns the next free stream index. If the bone stream is bound to stream 1 it returns 2. If
// there is no BoneMatrices variable or no bone buffer, the stream is returned unchanged and
// nothing is bound.
uint32_t Mesh::ApplySkinning(IDirect3DDevice9* device, uint32_t stream)
{
    if (!m_bBonesBound)
        BindBones();
    // The variable is fetched again only when the material changed or the weak pointer has
    // expired.
    if (m_pMaterial != m_pSkinningMaterial || m_pBoneMatrixVariable.expired())
    {
        m_pSkinningMaterial = m_pMaterial;
        // The effect is updated before GetTechnique so that the variable comes from the current
        // technique.
        if (m_pMaterial && m_pMaterial->NeedsUpdate())
            m_pMaterial->UpdateEffect();
        if (Technique* const technique = m_pMaterial ? m_pMaterial->GetTechnique() : nullptr)
            m_pBoneMatrixVariable = technique->GetVariable("BoneMatrices");
    }
    const std::shared_ptr<EffectVariable> variable = m_pBoneMatrixVariable.lock();
    if (!variable || !m_pBoneInfoBuffer)
        return stream;
    UpdateBonePalette();
    variable->SetVectorArray(m_BonePalette.data(), static_cast<uint32_t>(m_BonePalette.size()));
    IDirect3DVertexBuffer9* const buffer = m_pBoneInfoBuffer->GetBuffer();
    device->SetStreamSource(stream, buffer, m_pBoneInfoBuffer->GetOffset(), kBoneRecordBytes);
    return stream + 1;
}
