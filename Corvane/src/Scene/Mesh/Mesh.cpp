// The mesh's data: loading from the scene pack, its pooled buffers, copies, bounds, usage changes,
// vertex frames and export. Drawing, tangent space, rays and skinning live in the Mesh*.cpp files
// beside this one.
#include "Engine/Scene/Mesh/Mesh.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/SoftwareMesh.h"
#include "Engine/Scene/Mesh/VertexFormat.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"
#include "Scene.pb.h"
#include "Scene/Mesh/MeshCheck.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float kDefaultDebugVectorsLength = 0.01f;
// The bits of the skinned layout that loading takes out of the format.
constexpr DWORD kBlendBits = 0x1000 | 0x8 | 0x4;
// Each skinned vertex carries 16 bytes of blend data right after its 12-byte position. The normal,
// when present, follows the position.
constexpr uint32_t kBoneBytes = 16;
constexpr uint32_t kPositionBytes = 12;
constexpr uint32_t kNormalBytes = 12;

// The length of the normals and tangents every mesh's debug drawing shows, in world units.
struct SDebugVectors : singleton<SDebugVectors>
{
    float fLength = kDefaultDebugVectorsLength;
};

// D3DXMATRIX's default constructor leaves its elements unset, so the cached world matrix is filled
// with zeros explicitly.
D3DXMATRIX ZeroMatrix()
{
    const float zeros[16] = {};
    return D3DXMATRIX(zeros);
}

// Locks the whole buffer, lets the copy fill it as its description says, unlocks; the first failure.
template <typename Desc, typename Buffer, typename Copy>
HRESULT FillLockedBuffer(Buffer* buffer, Copy copy)
{
    // The description is read before locking so the copy knows the buffer's size and format. A
    // lock with offset and size 0 covers the whole buffer. If GetDesc or Lock fails, its code is
    // returned before the copy and without Unlock; otherwise Unlock's result is returned.
    Desc desc;
    HRESULT hr = buffer->GetDesc(&desc);
    if (FAILED(hr))
        return hr;
    void* data = nullptr;
    hr = buffer->Lock(0, 0, &data, 0);
    if (FAILED(hr))
        return hr;
    copy(data, desc);
    return buffer->Unlock();
}

// Copies at most the buffer's size. A null buffer, a zero size or a buffer that gives no writable
// data is left untouched.
void CopyToBuffer(const std::shared_ptr<CManagedVertexBuffer>& buffer, const void* data, size_t size)
{
    if (!buffer || size == 0)
        return;
    if (uint8_t* const copy = buffer->GetData(true))
        std::memcpy(copy, data, std::min<size_t>(size, buffer->GetSize()));
}
}  // namespace

Mesh::Mesh(const ScenePack::Mesh& record, Scene* scene, GeomObject* owner, uint32_t meshIndex, bool optimize)
    : m_pVertexData(std::make_shared<std::vector<uint8_t>>()),
      m_pIndexData(std::make_shared<std::vector<uint16_t>>()),
      m_CachedPlanes(MakeEmptyFrustum()),
      m_pOwner(owner),
      m_uMeshIndex(meshIndex),
      m_pScene(scene)
{
    m_CachedWorld = ZeroMatrix();
    // The mark is set before loading because LoadFromScenePack picks the vertex variant from it.
    m_bSmoothingMark = scene && owner && scene->IsSmoothingName(owner->GetName());
    // A record that fails the check is marked refused and loads nothing, yet its bounds and
    // corners are still computed.
    if (!CheckMeshRecord(record, owner ? owner->GetName() : std::string(), meshIndex))
    {
        m_bRefused = true;
        ComputeBounds();
        return;
    }
    LoadFromScenePack(record, scene, optimize);
    ComputeBounds();
}

Mesh::Mesh(const std::string& bufferName, DWORD fvf, uint32_t vertexCount, const void* vertices, uint32_t byteSize,
           const std::vector<uint16_t>& indices)
    : m_pVertexData(std::make_shared<std::vector<uint8_t>>()),
      m_pIndexData(std::make_shared<std::vector<uint16_t>>()),
      m_dwFVF(fvf),
      m_uStride(VertexFormat::GetVertexSize(fvf)),
      m_CachedPlanes(MakeEmptyFrustum()),
      m_strBufferName(bufferName)
{
    m_CachedWorld = ZeroMatrix();
    const uint64_t expected = uint64_t(m_uStride) * vertexCount;
    const bool indicesInRange =
        std::all_of(indices.begin(), indices.end(), [vertexCount](uint16_t index) { return index < vertexCount; });
    // Refused are: a stride too short for a position, a size other than stride times count,
    // missing data for a non-empty size, and any index at or past the vertex count (with 3
    // vertices, index 3 is refused). An empty mesh with null data passes.
    if (m_uStride < kPositionBytes || expected != byteSize || (byteSize && !vertices) || !indicesInRange)
    {
        LogPrint(GlobalLog, "Error: mesh %s: %u bytes are no %u vertices of format 0x%lX with %u indices\n",
                 bufferName.c_str(), byteSize, vertexCount, static_cast<unsigned long>(fvf),
                 static_cast<unsigned>(indices.size()));
        m_bRefused = true;
        ComputeBounds();
        return;
    }
    m_uVertexCount = vertexCount;
    const auto* const bytes = static_cast<const uint8_t*>(vertices);
    m_pVertexData->assign(bytes, bytes + byteSize);
    *m_pIndexData = indices;
    // Faces count whole triangles: 7 indices make 2 faces.
    m_uFaceCount = static_cast<uint32_t>(indices.size() / 3);
    // Meshes built this way never get face or vertex optimisation.
    CreateBuffers(false);
    ComputeBounds();
}

// The base is default-constructed rather than copied; every member then comes from the source.
Mesh::Mesh(const Mesh& source) : RefCounter()
{
    CopyFrom(source);
}

Mesh::~Mesh() = default;

// Shared pointers are copied, so the copy shares vertex data, index data, buffers and tangent
// buffers with the source until one of them replaces its own.
Mesh& Mesh::CopyFrom(const Mesh& source)
{
    if (this == &source)
        return *this;
    m_pVertexData = source.m_pVertexData;
    m_SmoothedVertexData = source.m_SmoothedVertexData;
    m_RemapTable = source.m_RemapTable;
    m_bSmoothedDataBuilt = source.m_bSmoothedDataBuilt;
    m_uVertexCount = source.m_uVertexCount;
    m_pIndexData = source.m_pIndexData;
    m_uFaceCount = source.m_uFaceCount;
    m_pMaterial = source.m_pMaterial;
    m_pOwnMaterial = source.m_pOwnMaterial;
    m_pLastTechnique = source.m_pLastTechnique;
    m_bOmniPassTechnique = source.m_bOmniPassTechnique;
    m_dwFVF = source.m_dwFVF;
    m_BoneData = source.m_BoneData;
    m_bTransparent = source.m_bTransparent;
    m_pVertexBuffer = source.m_pVertexBuffer;
    m_uStride = source.m_uStride;
    m_pIndexBuffer = source.m_pIndexBuffer;
    m_dwCullMode = source.m_dwCullMode;
    m_BoundingMin = source.m_BoundingMin;
    m_BoundingMax = source.m_BoundingMax;
    m_Corners = source.m_Corners;
    m_CachedPlanes = source.m_CachedPlanes;
    m_bCachedInFrustum = source.m_bCachedInFrustum;
    m_CachedWorld = source.m_CachedWorld;
    m_bTestVisibility = source.m_bTestVisibility;
    m_bFixedFunction = source.m_bFixedFunction;
    m_bUseMaterial = source.m_bUseMaterial;
    m_Bones = source.m_Bones;
    m_bDumpRenderInfo = source.m_bDumpRenderInfo;
    m_pOwner = source.m_pOwner;
    m_uMeshIndex = source.m_uMeshIndex;
    m_strBufferName = source.m_strBufferName;
    m_pTangentBuffers = source.m_pTangentBuffers;
    m_bCurrentVariant = source.m_bCurrentVariant;
    m_pOccluders = source.m_pOccluders;
    m_bOccluded = source.m_bOccluded;
    m_NewToOld = source.m_NewToOld;
    m_IndexList = source.m_IndexList;
    m_bUsageOverride = source.m_bUsageOverride;
    m_dwOverrideUsage = source.m_dwOverrideUsage;
    m_Positions = source.m_Positions;
    m_TriangleOctree = source.m_TriangleOctree;
    m_pScene = source.m_pScene;
    m_pBoneInfoBuffer = source.m_pBoneInfoBuffer;
    m_BoneOffsets = source.m_BoneOffsets;
    m_BoneObjects = source.m_BoneObjects;
    m_BonePalette = source.m_BonePalette;
    m_bSkinned = source.m_bSkinned;
    m_pSkinningMaterial = source.m_pSkinningMaterial;
    m_pBoneMatrixVariable = source.m_pBoneMatrixVariable;
    m_bBonesBound = source.m_bBonesBound;
    m_bSmoothingMark = source.m_bSmoothingMark;
    m_bTangentsRefused = source.m_bTangentsRefused;
    m_bMissingBonesLogged = source.m_bMissingBonesLogged;
    m_bRefused = source.m_bRefused;
    return *this;
}

CountedRef<Mesh> Mesh::Clone() const
{
    // Only the vertex data and the vertex buffer are made separate. The index data, index buffer
    // and tangent buffers stay shared with the source.
    CountedRef<Mesh> clone = MakeCounted<Mesh>(*this);
    clone->m_pVertexData = std::make_shared<std::vector<uint8_t>>(*m_pVertexData);
    if (!m_pVertexBuffer)
        return clone;
    // The new buffer takes the usage the source would allocate with now, and its name gets a
    // _clone suffix.
    clone->m_pVertexBuffer = AllocateVertexBuffer(m_pVertexBuffer->GetSize(), m_dwFVF, GetAllocationUsage(0),
                                                  GetBufferName() + "_clone");
    CopyToBuffer(clone->m_pVertexBuffer, m_pVertexBuffer->GetLocalCopy(), m_pVertexBuffer->GetSize());
    return clone;
}

void Mesh::SetOwner(GeomObject* owner, uint32_t meshIndex)
{
    m_pOwner = owner;
    m_uMeshIndex = meshIndex;
}

std::string Mesh::GetBufferName() const
{
    // A mesh with an owner is named by owner and two-digit index: Rock with index 3 gives
    // Rock_mesh03. A mesh without one keeps the name given at construction.
    if (!m_pOwner)
        return m_strBufferName;
    return m_pOwner->GetName() + FormatTemp("_mesh%02u", m_uMeshIndex);
}

void Mesh::LoadFromScenePack(const ScenePack::Mesh& record, Scene* scene, bool optimize)
{
    // The format and stride are set first, since SplitBoneData and CreateBuffers depend on them.
    m_dwFVF = static_cast<DWORD>(record.vertexformat());
    const std::string ownerName = m_pOwner ? m_pOwner->GetName() : m_strBufferName;
    if (m_dwFVF & D3DFVF_DIFFUSE)
        LogPrint(GlobalLog, "Object %s[%u] have vertex color.\n", ownerName.c_str(), m_uMeshIndex);
    m_uStride = VertexFormat::GetVertexSize(m_dwFVF);
    m_uVertexCount = static_cast<uint32_t>(record.numvertices());
    m_pVertexData->assign(record.vertices().begin(), record.vertices().end());
    // Skinned vertices lose their blend bytes here, before any buffer is made, so the buffers hold
    // the shorter layout.
    if (IsSkinnedVertexFormat(m_dwFVF))
        SplitBoneData();

    // The face count follows numindices, while the index data follows the length of the byte
    // string. An odd trailing byte is dropped by the division.
    m_uFaceCount = static_cast<uint32_t>(record.numindices()) / 3;
    const std::string& indexBytes = record.indices();
    m_pIndexData->resize(indexBytes.size() / sizeof(uint16_t));
    // Copied with memcpy because the string's bytes need not be aligned for uint16_t.
    std::memcpy(m_pIndexData->data(), indexBytes.data(), m_pIndexData->size() * sizeof(uint16_t));

    // Optimisation is considered only for meshes without bone data.
    CreateBuffers(m_BoneData.empty() && optimize && IsOptimizationEnabled());
    SelectVertexVariant(m_bSmoothingMark);
    BindMaterial(record.materialname(), scene);
    if (m_BoneData.empty())
        return;
    for (const ScenePack::Bone& bone : record.bone())
        m_Bones.push_back({bone.name(), bone.index() & 0xFF});
    // Counts influences whose palette index is neither empty nor below the bone count. With 4
    // bones, an influence naming slot 6 is counted and then logged.
    uint32_t strayInfluences = 0;
    for (const SBoneWeights& weights : m_BoneData)
        for (const uint8_t index : weights.indices)
            strayInfluences += IsEmptyInfluence(index) || index < m_Bones.size() ? 0 : 1;
    if (strayInfluences > 0)
        LogPrint(GlobalLog, "Object %s[%u]: %u vertex influences name palette slots beyond its %u bones; they are left out\n",
                 ownerName.c_str(), m_uMeshIndex, strayInfluences, static_cast<unsigned>(m_Bones.size()));
}

void Mesh::SplitBoneData()
{
    const uint32_t oldStride = m_uStride;
    // A stride too short for both position and blend data leaves the vertices and format
    // unchanged, and no bone data is made.
    if (oldStride < kPositionBytes + kBoneBytes)
        return;
    // Example: a 48-byte vertex becomes 32 bytes. Bytes 0 to 11 stay, 12 to 27 go to the bone
    // data, and 28 to 47 move to 12 to 31.
    const uint32_t newStride = oldStride - kBoneBytes;
    const std::vector<uint8_t>& old = *m_pVertexData;
    std::vector<uint8_t> split(size_t(newStride) * m_uVertexCount);
    m_BoneData.resize(m_uVertexCount);
    for (uint32_t v = 0; v < m_uVertexCount; ++v)
    {
        const uint8_t* const source = old.data() + size_t(v) * oldStride;
        uint8_t* const target = split.data() + size_t(v) * newStride;
        std::memcpy(target, source, kPositionBytes);
        std::memcpy(&m_BoneData[v], source + kPositionBytes, kBoneBytes);
        std::memcpy(target + kPositionBytes, source + kPositionBytes + kBoneBytes, newStride - kPositionBytes);
    }
    // The old vector is only read while the new one is filled, and is then replaced as a whole.
    m_pVertexData = std::make_shared<std::vector<uint8_t>>(std::move(split));
    // The blend bits are removed and plain XYZ is set, to describe the layout that is now 16 bytes
    // shorter.
    m_dwFVF = (m_dwFVF & ~kBlendBits) | D3DFVF_XYZ;
    m_uStride = newStride;
}

DWORD Mesh::GetAllocationUsage(DWORD base) const
{
    // An override from SetVertexBufferUsage wins. Otherwise skinned meshes get dynamic usage and
    // others get the base usage. Write-only is always added.
    const DWORD usage = m_bUsageOverride ? m_dwOverrideUsage : (m_BoneData.empty() ? base : D3DUSAGE_DYNAMIC);
    return usage | D3DUSAGE_WRITEONLY;
}

std::shared_ptr<CManagedVertexBuffer> Mesh::AllocateVertexBuffer(uint32_t size, DWORD fvf, DWORD usage,
                                                                 const std::string& name) const
{
    // A zero size gives no buffer; the callers here accept a null buffer.
    if (size == 0)
        return nullptr;
    return CVertexBufferManager::GetInstance()->Allocate(size, fvf, usage, D3DPOOL_DEFAULT, false, name);
}

void Mesh::CreateBuffers(bool optimize)
{
    const std::string name = GetBufferName();
    std::vector<uint16_t>& indices = *m_pIndexData;
    const uint32_t indexBytes = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
    // The old index buffer is dropped first, so a mesh without indices ends up with none.
    m_pIndexBuffer = nullptr;
    if (indexBytes > 0)
        m_pIndexBuffer = CIndexBufferManager::GetInstance()->Allocate(indexBytes, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY,
                                                                       D3DPOOL_DEFAULT, false, name);
    // Faces are reordered in place in the index data, only when optimisation was asked for, the
    // platform supports it and the reorder succeeds.
    const bool facesOptimized = optimize && CanPlatformOptimize() && OptimizeFaces(indices);

    const uint32_t vertexBytes = m_uStride * m_uVertexCount;
    m_pVertexBuffer = AllocateVertexBuffer(vertexBytes, m_dwFVF, GetAllocationUsage(0), name);
    if (facesOptimized)
    {
        // Vertices are reordered on a copy, which replaces the data only if OptimizeVertices
        // succeeds.
        auto vertices = std::make_shared<std::vector<uint8_t>>(*m_pVertexData);
        if (OptimizeVertices(indices, *vertices))
            m_pVertexData = vertices;
    }
    // The buffers are filled after optimisation, so they hold the final order.
    if (m_pIndexBuffer)
        std::memcpy(m_pIndexBuffer->GetData(true), indices.data(), indexBytes);
    CopyToBuffer(m_pVertexBuffer, m_pVertexData->data(), m_pVertexData->size());
}

void Mesh::BindMaterial(const std::string& name, Scene* scene)
{
    // A name missing from the scene gets a new material of that name. The scene adopts it, or,
    // without a scene, this mesh owns it.
    Material* material = scene ? scene->FindMaterial(name) : nullptr;
    if (!material)
    {
        auto made = std::make_unique<Material>();
        made->SetName(name);
        if (scene)
            material = scene->AdoptMaterial(std::move(made));
        else
        {
            m_pOwnMaterial = std::move(made);
            material = m_pOwnMaterial.get();
        }
    }
    else if (material->IsMapPresent(kSlotLight) && ((m_dwFVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) == 1)
    {
        // An existing material with a light map, on a mesh with exactly one texture coordinate
        // set, has its light map's coordinate index reset. A newly made material is not checked.
        material->GetLightMap().ResetTexCoordIndex();
    }
    SetMaterial(material);
}

void Mesh::SetMaterial(Material* material)
{
    // Transparency follows the material's alpha map. A null material leaves the flag as it was.
    m_pMaterial = material;
    if (material)
        m_bTransparent = material->HasAlphaMap();
}

uint16_t Mesh::GetIndex(uint32_t i) const
{
    // An index past the end reads as 0.
    return i < m_pIndexData->size() ? (*m_pIndexData)[i] : 0;
}

D3DXVECTOR3 Mesh::GetVertexPosition(uint32_t index) const
{
    D3DXVECTOR3 position(0, 0, 0);
    if (!m_pVertexBuffer || index >= m_uVertexCount)
        return position;
    std::memcpy(&position, m_pVertexBuffer->GetLocalCopy() + size_t(index) * m_uStride, sizeof(position));
    return position;
}

IDirect3DVertexBuffer9* Mesh::GetDeviceVertexBuffer() const
{
    return m_pVertexBuffer ? m_pVertexBuffer->GetBuffer() : nullptr;
}

// Orders meshes by device buffer address, so meshes sharing a buffer sort together. Meshes without
// a buffer compare as address 0 and come first.
bool Mesh::CompareByVertexBuffer(const Mesh& a, const Mesh& b)
{
    return reinterpret_cast<uintptr_t>(a.GetDeviceVertexBuffer()) <
           reinterpret_cast<uintptr_t>(b.GetDeviceVertexBuffer());
}

void Mesh::ReleaseBuffers()
{
    // Only the references are dropped. The vertex and index data stay, so CreateBuffers can build
    // the buffers again.
    m_pVertexBuffer = nullptr;
    m_pIndexBuffer = nullptr;
}

void Mesh::ComputeBounds()
{
    // Bounds in the mesh's own space come from the identity matrix.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_BoundingMin = GetBoundingMin(identity);
    m_BoundingMax = GetBoundingMax(identity);
    const D3DXVECTOR3& a = m_BoundingMin;
    const D3DXVECTOR3& b = m_BoundingMax;
    // The corners start with min and max, then the six mixed ones: for min (0,0,0) and max
    // (1,2,3), the third corner is (0,0,3).
    m_Corners = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z},
                 {b.x, a.y, b.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}};
}

D3DXVECTOR3 Mesh::GetBoundingMin(const D3DXMATRIX& matrix) const
{
    return GetBound(matrix, D3DXVec3Minimize, kFloatMax);
}

D3DXVECTOR3 Mesh::GetBoundingMax(const D3DXMATRIX& matrix) const
{
    return GetBound(matrix, D3DXVec3Maximize, -kFloatMax);
}

D3DXVECTOR3 Mesh::GetBound(const D3DXMATRIX& matrix, BoundStep step, float start) const
{
    // Starting at plus or minus kFloatMax lets the first vertex set the bound. With no vertices,
    // the minimum stays above the maximum.
    D3DXVECTOR3 bound(start, start, start);
    for (uint32_t i = 0; i < m_uVertexCount; ++i)
    {
        // Positions come from the buffer's local copy. Without a vertex buffer, each position
        // reads as the origin.
        const D3DXVECTOR3 position = GetVertexPosition(i);
        D3DXVECTOR3 placed;
        D3DXVec3TransformCoord(&placed, &position, &matrix);
        step(&bound, &bound, &placed);
    }
    return bound;
}

const std::vector<uint8_t>& Mesh::GetVariantData(bool variant) const
{
    // The smoothed data is used only when it is asked for and has been built; otherwise the loaded
    // data is used.
    return variant && !m_SmoothedVertexData.empty() ? m_SmoothedVertexData : *m_pVertexData;
}

void Mesh::SelectVertexVariant(bool request)
{
    // Nothing happens when the request is already current or there is no buffer to upload to.
    if (request == m_bCurrentVariant || !m_pVertexBuffer)
        return;
    // Smoothed normals are built only when first needed.
    if (m_bSmoothingMark && !m_bSmoothedDataBuilt)
        BuildSmoothedNormals();
    // The uploaded bytes follow the smoothing mark, while the request is only recorded as current.
    // The copy stops at stride times vertex count.
    const std::vector<uint8_t>& source = GetVariantData(m_bSmoothingMark);
    CopyToBuffer(m_pVertexBuffer, source.data(), std::min<size_t>(source.size(), size_t(m_uStride) * m_uVertexCount));
    m_bCurrentVariant = request;
}

void Mesh::SetSmoothingMark(bool on)
{
    if (on == m_bSmoothingMark)
        return;
    m_bSmoothingMark = on;
    // Shown again at once, whichever variant was current.
    m_bCurrentVariant = !on;
    SelectVertexVariant(on);
}

DWORD Mesh::GetVertexBufferUsage() const
{
    return m_pVertexBuffer ? m_pVertexBuffer->GetUsage() : 0;
}

void Mesh::SetVertexBufferUsage(DWORD usage)
{
    // Each replaced buffer keeps its size, format key, pool and ownership, changes only its usage,
    // and is filled from the old buffer's local copy.
    const auto replace = [this, usage](std::shared_ptr<CManagedVertexBuffer>& buffer, const std::string& name) {
        if (!buffer || buffer->GetUsage() == usage)
            return;
        const std::shared_ptr<CManagedVertexBuffer> old = buffer;
        buffer = CVertexBufferManager::GetInstance()->Allocate(old->GetSize(), old->GetKey(), usage,
                                                               old->GetMemoryPool(), old->IsOwnBuffer(), name);
        CopyToBuffer(buffer, old->GetLocalCopy(), old->GetSize());
    };
    const std::string name = GetBufferName();
    replace(m_pVertexBuffer, name);
    // Only the tangent buffer of the current smoothing variant is replaced.
    replace(m_pTangentBuffers[m_bSmoothingMark ? 1 : 0], name);
    // The override is recorded so that buffers allocated later, as in Clone, take this usage.
    m_bUsageOverride = true;
    m_dwOverrideUsage = usage;
}

void Mesh::BlendVertexFrames(float t, const SoftwareMesh& a, const SoftwareMesh& b)
{
    if (!m_pVertexBuffer || !m_pVertexBuffer->GetLocalCopy())
        return;
    // After a tangent split every vertex blends its source vertex.
    const uint32_t sourceCount = m_NewToOld.empty() ? m_uVertexCount : static_cast<uint32_t>(m_NewToOld.size());
    // The frames must hold every source vertex that is named. After a split that is the largest
    // entry of m_NewToOld plus one; without a split it is the vertex count. A map not sized to the
    // vertex count is refused too.
    const uint32_t loadedCount = m_NewToOld.empty() ? m_uVertexCount
                                                    : *std::max_element(m_NewToOld.begin(), m_NewToOld.end()) + 1;
    if (a.GetVertexCount() < loadedCount || b.GetVertexCount() < loadedCount || sourceCount != m_uVertexCount)
    {
        LogPrint(GlobalLog, "ERROR: mesh %s: frames of %u and %u vertices cannot blend its %u\n",
                 GetBufferName().c_str(), a.GetVertexCount(), b.GetVertexCount(), loadedCount);
        return;
    }
    // Normals blend only when the format has them and both frames carry them. The other bytes of
    // each vertex are left as they are.
    const bool normals = (m_dwFVF & D3DFVF_NORMAL) && a.HasNormals() && b.HasNormals();
    uint8_t* const data = m_pVertexBuffer->GetData(true);
    for (uint32_t i = 0; i < m_uVertexCount; ++i)
    {
        const uint32_t source = m_NewToOld.empty() ? i : m_NewToOld[i];
        const SoftwareMesh::SVertex& va = a.GetVertices()[source];
        const SoftwareMesh::SVertex& vb = b.GetVertices()[source];
        // Linear blend: t of 0 gives frame a, t of 1 gives frame b, and t of 0.25 gives three
        // parts a to one part b.
        const D3DXVECTOR3 position = va.position * (1.0f - t) + vb.position * t;
        uint8_t* const vertex = data + size_t(i) * m_uStride;
        std::memcpy(vertex, &position, kPositionBytes);
        if (!normals)
            continue;
        const D3DXVECTOR3 normal = va.normal * (1.0f - t) + vb.normal * t;
        // The normal is written right after the position, where the fixed vertex format places it.
        std::memcpy(vertex + kPositionBytes, &normal, kNormalBytes);
    }
}

void Mesh::CopyVerticesTo(void* destination, uint32_t byteSize, DWORD fvf) const
{
    const std::vector<uint8_t>& source = *m_pVertexData;
    // A zero or equal format copies the raw bytes, up to the smaller of the two sizes.
    if (fvf == 0 || fvf == m_dwFVF)
    {
        std::memcpy(destination, source.data(), std::min<size_t>(byteSize, source.size()));
        return;
    }
    // When converting, the destination is zeroed first, so fields the source lacks read as zero.
    std::memset(destination, 0, byteSize);
    VertexLayout from;
    VertexLayout to;
    GetVertexLayout(from, m_dwFVF);
    GetVertexLayout(to, fvf);
    const uint32_t targetStride = VertexFormat::GetVertexSize(fvf);
    // A target format of zero size gets nothing beyond the zeroing.
    if (targetStride == 0)
        return;
    auto* const target = static_cast<uint8_t*>(destination);
    // Only whole target vertices that fit are written. For a mesh of 50 vertices, 1000 bytes at a
    // 24-byte stride take 41 vertices, and the last 16 bytes stay zero.
    const uint32_t count = std::min(m_uVertexCount, byteSize / targetStride);
    const auto copyPart = [](uint8_t* out, const uint8_t* in, uint32_t bytes) { std::memcpy(out, in, bytes); };
    for (uint32_t v = 0; v < count; ++v)
    {
        const uint8_t* const in = source.data() + size_t(v) * m_uStride;
        uint8_t* const out = target + size_t(v) * targetStride;
        copyPart(out, in, kPositionBytes);
        if (from.hasNormal && to.hasNormal)
            copyPart(out + to.normalOffset, in + from.normalOffset, kNormalBytes);
        if (from.hasDiffuse && to.hasDiffuse)
            copyPart(out + to.diffuseOffset, in + from.diffuseOffset, sizeof(DWORD));
        // Up to three texture coordinate sets of two floats each are copied, as many as both
        // layouts have.
        for (uint32_t set = 0; set < 3; ++set)
            if (from.texCoordSetCount > set && to.texCoordSetCount > set)
                copyPart(out + to.texCoordOffset + 8 * set, in + from.texCoordOffset + 8 * set, 8);
    }
}

HRESULT Mesh::FillVertexBuffer(IDirect3DVertexBuffer9* buffer) const
{
    // The buffer's own size and format decide the conversion.
    return FillLockedBuffer<D3DVERTEXBUFFER_DESC>(buffer, [this](void* data, const D3DVERTEXBUFFER_DESC& desc) {
        CopyVerticesTo(data, desc.Size, desc.FVF);
    });
}

void Mesh::CopyIndicesTo(void* destination, uint32_t byteSize) const
{
    const size_t bytes = m_pIndexData->size() * sizeof(uint16_t);
    // Copies at most byteSize bytes.
    std::memcpy(destination, m_pIndexData->data(), std::min<size_t>(byteSize, bytes));
}

HRESULT Mesh::FillIndexBuffer(IDirect3DIndexBuffer9* buffer) const
{
    return FillLockedBuffer<D3DINDEXBUFFER_DESC>(
        buffer, [this](void* data, const D3DINDEXBUFFER_DESC& desc) { CopyIndicesTo(data, desc.Size); });
}

uint32_t Mesh::LookupIndexRemap(uint32_t key) const
{
    const auto found = m_RemapTable.find(key);
    // A key without an entry maps to itself.
    return found == m_RemapTable.end() ? key : found->second;
}

void Mesh::SetDebugVectorsLength(float length)
{
    // Without an instance, the setter does nothing and the getter returns the default.
    if (SDebugVectors* const vectors = SDebugVectors::GetInstance())
        vectors->fLength = length;
}

float Mesh::GetDebugVectorsLength()
{
    const SDebugVectors* const vectors = SDebugVectors::GetInstance();
    return vectors ? vectors->fLength : kDefaultDebugVectorsLength;
}
