// Tangent space: on the first draw whose technique reads tangents the mesh hands its vertices and
// triangles to the tangent-space builder, rebuilds its buffers for the split vertex set and keeps a
// 32-byte tangent stream (tangent, 1, binormal, w) that drawing binds as stream 1. The split and the
// stream can be read from cache files in "Tangents" while the process-wide switch is on.
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Mesh/MeshMender.h"
#include "Engine/Scene/Mesh/TangentVertex.h"
#include "Engine/Scene/Mesh/VertexFormat.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/OpenFile.h"
#include "Engine/Utils/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Off by default. Only EnsureTangents reads it. Saving a cache does not check it.
bool g_bUseTangentCache = false;
// Used as the storage root for reading and as a directory under the working directory for writing.
const char kCacheFolder[] = "Tangents";
constexpr uint32_t kNormalOffset = 12;
// Normals this short or shorter are replaced by (0,0,1) before the builder sees them.
constexpr float kMinNormalLength = 1.1920929e-7f;
// A cache file never holds more than a mesh can draw: 65535 vertices and this many indices.
constexpr uint32_t kMaxCacheIndices = 3u * 1024u * 1024u;

struct FileCloser
{
    // unique_ptr calls this only for a non-null FILE, so fclose runs on every return.
    void operator()(FILE* file) const { fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Once for each main storage the process makes (tests make several).
void AddCacheFolderToMainStorage()
{
    // Static, so the folder outlives every main storage it is added to.
    static Storage::CDiskStorage folder;
    static Storage::IStorage* addedTo = nullptr;
    Storage::CMainStorage* const main = Storage::GetMainStorage();
    // Comparing pointers adds the folder once to each new main storage and skips repeated calls
    // for the same one.
    if (!main || main == addedTo)
        return;
    folder.SetRoot(kCacheFolder);
    main->AddStorage(&folder, true);
    addedTo = main;
}

// Byte offset of a texture-coordinate set of at least two floats, or false.
bool FindTexCoordSet(DWORD fvf, uint32_t set, uint32_t& offset)
{
    std::vector<VertexFormat::TElement> elements;
    const uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (!VertexFormat::GetLayout(fvf, elements) || set >= sets || elements.size() < sets)
        return false;
    const size_t element = elements.size() - sets + set;
    offset = 0;
    for (size_t i = 0; i < element; ++i)
        offset += VertexFormat::GetElementSize(elements[i]);
    return elements[element].kind == VertexFormat::EElementKind::Float && elements[element].count >= 2;
}

// Read answers non-zero when it copied every byte asked for, not the number of bytes.
bool ReadValues(Storage::IStorageFile& file, uint32_t* values, uint32_t count)
{
    // Callers cap count at kMaxVertices or kMaxCacheIndices, which keeps count × 4 within int. A
    // count of zero reads nothing and succeeds.
    const int bytes = static_cast<int>(count * sizeof(uint32_t));
    return count == 0 || file.Read(values, bytes) != 0;
}
}  // namespace

void Mesh::SetUseTangentCache(bool on)
{
    g_bUseTangentCache = on;
}

bool Mesh::GetUseTangentCache()
{
    return g_bUseTangentCache;
}

std::string Mesh::GetTangentCacheName(bool variant, bool remap) const
{
    // The separator keeps "Rock1" mesh 12 and "Rock11" mesh 2 apart.
    const std::string owner = m_pOwner ? m_pOwner->GetName() : m_strBufferName;
    // Owner "Tile" with mesh index 0 gives Tile_0.mend and Tile_0.tbn, or Tile_0.mends and
    // Tile_0.tbns for the variant. No folder is included.
    const char* const extension = remap ? (variant ? ".mends" : ".mend") : (variant ? ".tbns" : ".tbn");
    return owner + FormatTemp("_%u", m_uMeshIndex) + extension;
}

void Mesh::PrepareTangents()
{
    // Either tangent buffer, or having no material, stops the build. Once one variant is built,
    // this never builds the other.
    if (m_pTangentBuffers[0] || m_pTangentBuffers[1] || !m_pMaterial)
        return;
    // The effect is updated first so that NeedsTangentStream asks the current technique.
    if (m_pMaterial->NeedsUpdate())
        m_pMaterial->UpdateEffect();
    if (m_pMaterial->NeedsTangentStream())
        EnsureTangents();
}

void Mesh::EnsureTangents()
{
    // A refusal is permanent, so a mesh that failed once is never rebuilt.
    if (m_bTangentsRefused)
        return;
    // Cache files describe a split of the loaded vertices.
    const bool loaded = g_bUseTangentCache && m_NewToOld.empty() && LoadTangentCache(m_bSmoothingMark);
    BuildTangents(m_bSmoothingMark, loaded);
}

void Mesh::RefuseTangents(const char* reason)
{
    // The flag is set before logging. EnsureTangents checks it, and nothing in this file clears
    // it.
    m_bTangentsRefused = true;
    LogPrint(GlobalLog, "ERROR: Object %s mesh %u %s: it is not drawn with tangents\n",
             (m_pOwner ? m_pOwner->GetName() : m_strBufferName).c_str(), m_uMeshIndex, reason);
}

bool Mesh::CheckTangentLayout(uint32_t& texCoordOffset) const
{
    const uint32_t channel = m_pMaterial ? m_pMaterial->GetBumpMap().GetTexCoordIndex() : 0;
    // The position must be exactly XYZ, so formats such as XYZRHW or XYZB1 are refused. Only with
    // plain XYZ does the normal start at the fixed 12-byte offset. With no material, set 0 is
    // used.
    return (m_dwFVF & D3DFVF_POSITION_MASK) == D3DFVF_XYZ && (m_dwFVF & D3DFVF_NORMAL) &&
           FindTexCoordSet(m_dwFVF, channel, texCoordOffset);
}

// With loaded set, m_NewToOld, m_IndexList and the tangent stream already hold the cache's values,
// so the builder is skipped. Otherwise the builder runs and the stream is written from its
// records. In both cases the vertex, index and bone buffers are rebuilt for the split set.
void Mesh::BuildTangents(bool variant, bool loaded)
{
    uint32_t texCoordOffset = 0;
    if (!CheckTangentLayout(texCoordOffset))
    {
        RefuseTangents(FormatTemp("has the vertex format 0x%lX without a normal or the bump map's texture set",
                                  static_cast<unsigned long>(m_dwFVF)));
        return;
    }
    if (variant && !m_bSmoothedDataBuilt)
        BuildSmoothedNormals();
    // A second build (the other variant) splits the already split set; the map it keeps still
    // names loaded vertices.
    const std::vector<uint32_t> earlierSplit = loaded ? std::vector<uint32_t>() : m_NewToOld;
    std::vector<uint32_t> newToOld = loaded ? m_NewToOld : std::vector<uint32_t>();
    std::vector<uint32_t> indexList = loaded ? m_IndexList : std::vector<uint32_t>();
    if (!loaded)
    {
        const std::vector<uint16_t>& indices = *m_pIndexData;
        // Indices past 3 × m_uFaceCount are not passed on.
        indexList.assign(indices.begin(), indices.begin() + std::min<size_t>(indices.size(), 3 * m_uFaceCount));
    }
    std::vector<TangentVertex> records(loaded ? newToOld.size() : m_uVertexCount);
    FillTangentVertices(variant, records, newToOld);
    if (!loaded)
    {
        MeshMender mender;
        // records, indexList and newToOld are handed over by reference, so the builder can change
        // them. The checks below read them after it runs.
        if (!mender.Run(records, indexList, newToOld))
        {
            RefuseTangents("has triangles the tangent builder refused");
            return;
        }
    }
    // The check follows the build, because only the split count matters. A split of 65535 vertices
    // into 65536 is refused here and leaves every buffer and count as it was.
    if (records.size() > kMaxVertices)
    {
        LogPrint(GlobalLog, "ERROR: Object %s contain more than 65535 vertices\n",
                 (m_pOwner ? m_pOwner->GetName() : m_strBufferName).c_str());
        RefuseTangents("splits into more than 65535 vertices for tangent space");
        return;
    }
    // Both rebuilds read the pre-split variant data through newToOld. The remaps below must
    // therefore come after them, or the indices would name already moved vertices.
    RebuildVertexBuffer(records, variant, newToOld);
    RebuildIndexBuffer(indexList);
    m_uVertexCount = static_cast<uint32_t>(records.size());
    m_uFaceCount = static_cast<uint32_t>(indexList.size() / 3);
    // Copies that shared the loaded data keep it.
    auto vertices = std::make_shared<std::vector<uint8_t>>(*m_pVertexData);
    RemapVertexData(*vertices, newToOld);
    m_pVertexData = vertices;
    if (!m_SmoothedVertexData.empty())
        RemapVertexData(m_SmoothedVertexData, newToOld);
    // The processor copy of the triangles follows the buffer, so that smoothing and rays see the
    // vertices they index.
    m_pIndexData = std::make_shared<std::vector<uint16_t>>(indexList.begin(), indexList.end());
    m_IndexList = std::move(indexList);
    m_NewToOld = std::move(newToOld);
    // Composing the maps: if the first split mapped vertex 5 to loaded vertex 2 and this one maps
    // 7 to 5, then entry 7 becomes 2.
    if (!earlierSplit.empty())
        for (uint32_t& source : m_NewToOld)
            source = earlierSplit[source];
    // With a loaded cache, the stream already came from the file.
    if (!loaded)
        BuildTangentStream(variant, records);
}

void Mesh::FillTangentVertices(bool variant, std::vector<TangentVertex>& records,
                               const std::vector<uint32_t>& newToOld) const
{
    uint32_t texCoordOffset = 0;
    // The layout is checked again only to get the texture offset. A failed check leaves the
    // records default.
    if (!CheckTangentLayout(texCoordOffset))
        return;
    const std::vector<uint8_t>& data = GetVariantData(variant);
    for (size_t j = 0; j < records.size(); ++j)
    {
        const size_t source = newToOld.empty() ? j : newToOld[j];
        // Sources past the data leave their record default rather than reading outside the buffer.
        if ((source + 1) * m_uStride > data.size())
            continue;
        const uint8_t* const vertex = data.data() + source * m_uStride;
        TangentVertex& record = records[j];
        std::memcpy(&record.position, vertex, sizeof(record.position));
        std::memcpy(&record.normal, vertex + kNormalOffset, sizeof(record.normal));
        if (D3DXVec3Length(&record.normal) <= kMinNormalLength)
            record.normal = D3DXVECTOR3(0, 0, 1);
        std::memcpy(&record.s, vertex + texCoordOffset, sizeof(float));
        std::memcpy(&record.t, vertex + texCoordOffset + sizeof(float), sizeof(float));
    }
}

void Mesh::RemapVertexData(std::vector<uint8_t>& data, const std::vector<uint32_t>& newToOld) const
{
    if (newToOld.empty())
        return;
    // Entries whose source is past the data stay as zero bytes. An empty map leaves the data
    // untouched.
    std::vector<uint8_t> remapped(newToOld.size() * m_uStride);
    for (size_t i = 0; i < newToOld.size(); ++i)
        if ((size_t(newToOld[i]) + 1) * m_uStride <= data.size())
            std::memcpy(remapped.data() + i * m_uStride, data.data() + size_t(newToOld[i]) * m_uStride, m_uStride);
    data = std::move(remapped);
}

void Mesh::RebuildVertexBuffer(const std::vector<TangentVertex>& records, bool variant,
                               const std::vector<uint32_t>& newToOld)
{
    const size_t count = records.size();
    // Sources can point anywhere in the old set, so the originals are copied before m_BoneData is
    // overwritten in place.
    const std::vector<SBoneWeights> oldBones = m_BoneData;
    if (!m_BoneData.empty())
        m_BoneData.resize(count);
    m_pVertexBuffer = AllocateVertexBuffer(static_cast<uint32_t>(count * m_uStride), m_dwFVF, GetAllocationUsage(0),
                                           GetBufferName());
    const std::vector<uint8_t>& data = GetVariantData(variant);
    // If allocation fails, no vertex bytes are written, but the bone data is still remapped.
    uint8_t* const out = m_pVertexBuffer ? m_pVertexBuffer->GetData(true) : nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t source = newToOld.empty() ? i : newToOld[i];
        if (out && (source + 1) * m_uStride <= data.size())
            std::memcpy(out + i * m_uStride, data.data() + source * m_uStride, m_uStride);
        if (!oldBones.empty() && source < oldBones.size())
            m_BoneData[i] = oldBones[source];
    }
    if (m_BoneData.empty())
        return;
    // The bone stream must match the new vertex count, and binding is cleared so that bones bind
    // again before the next draw.
    CreateBoneInfoBuffer();
    m_bBonesBound = false;
}

void Mesh::RebuildIndexBuffer(const std::vector<uint32_t>& indices)
{
    // An empty list leaves the mesh with no index buffer.
    m_pIndexBuffer = nullptr;
    if (indices.empty())
        return;
    m_pIndexBuffer = CIndexBufferManager::GetInstance()->Allocate(static_cast<uint32_t>(indices.size() * 2),
                                                                   D3DFMT_INDEX16, D3DUSAGE_WRITEONLY,
                                                                   D3DPOOL_DEFAULT, false, GetBufferName());
    auto* const out = reinterpret_cast<uint16_t*>(m_pIndexBuffer->GetData(true));
    for (size_t i = 0; i < indices.size(); ++i)
        out[i] = static_cast<uint16_t>(indices[i]);
}

void Mesh::BuildTangentStream(bool variant, const std::vector<TangentVertex>& records)
{
    // Slot 1 holds the variant stream and slot 0 the plain one. A failed allocation leaves the
    // slot null.
    std::shared_ptr<CManagedVertexBuffer>& buffer = m_pTangentBuffers[variant ? 1 : 0];
    buffer = AllocateVertexBuffer(static_cast<uint32_t>(records.size() * kTangentStride), kTangentFVF,
                                  GetAllocationUsage(0), GetBufferName());
    if (!buffer)
        return;
    uint8_t* const out = buffer->GetData(true);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const TangentVertex& record = records[i];
        // Eight floats make one 32-byte record, in the order StreamRecord in the tests reads.
        const float stream[8] = {record.tangent.x,  record.tangent.y,  record.tangent.z,  1.0f,
                                 record.binormal.x, record.binormal.y, record.binormal.z, record.w};
        std::memcpy(out + i * kTangentStride, stream, sizeof(stream));
    }
}

// The file layout is: the count, count map entries, the index count, and then that many indices,
// all 32-bit words. The size must be exactly 8 + 4 × count + 4 × indexCount. The members change
// only when every check passes.
bool Mesh::ReadRemapFile(const std::string& path)
{
    Storage::COpenFile file = Storage::OpenFromMainStorage(path.c_str());
    if (!file)
        return false;
    const int64_t size = file->GetSize();
    uint32_t count = 0;
    // The count and the file size are checked before the map is allocated, so an oversized count
    // never reaches the allocation.
    if (size < 8 || !ReadValues(*file.Get(), &count, 1) || count > kMaxVertices ||
        size < 8 + 4 * int64_t(count))
        return false;
    std::vector<uint32_t> newToOld(count);
    uint32_t indexCount = 0;
    if (!ReadValues(*file.Get(), newToOld.data(), count) || !ReadValues(*file.Get(), &indexCount, 1) ||
        indexCount > kMaxCacheIndices || indexCount % 3 != 0 || size != 8 + 4 * int64_t(count) + 4 * int64_t(indexCount))
        return false;
    std::vector<uint32_t> indices(indexCount);
    if (!ReadValues(*file.Get(), indices.data(), indexCount))
        return false;
    // The split may only name loaded vertices, the triangles only split ones.
    const uint32_t loaded = m_uVertexCount;
    if (std::any_of(newToOld.begin(), newToOld.end(), [loaded](uint32_t v) { return v >= loaded; }) ||
        std::any_of(indices.begin(), indices.end(), [count](uint32_t i) { return i >= count; }))
        return false;
    m_NewToOld = std::move(newToOld);
    m_IndexList = std::move(indices);
    return true;
}

bool Mesh::WriteRemapFile(const std::string& path) const
{
    // Writes the same layout the reader checks, in native byte order.
    FilePtr file(fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    const uint32_t count = static_cast<uint32_t>(m_NewToOld.size());
    const uint32_t indexCount = static_cast<uint32_t>(m_IndexList.size());
    fwrite(&count, sizeof(count), 1, file.get());
    fwrite(m_NewToOld.data(), sizeof(uint32_t), count, file.get());
    fwrite(&indexCount, sizeof(indexCount), 1, file.get());
    fwrite(m_IndexList.data(), sizeof(uint32_t), indexCount, file.get());
    return true;
}

bool Mesh::LoadTangentCache(bool variant)
{
    AddCacheFolderToMainStorage();
    // ReadRemapFile sets the map and indices on success. They are kept here so that a stream-file
    // failure afterwards can restore them.
    const std::vector<uint32_t> keptMap = m_NewToOld;
    const std::vector<uint32_t> keptIndices = m_IndexList;
    const std::string remapName = GetTangentCacheName(variant, true);
    if (!ReadRemapFile(remapName))
    {
        // Opening the file again tells an absent cache, which stays silent, from a damaged one,
        // which is logged.
        if (Storage::COpenFile(Storage::GetMainStorage(), remapName.c_str()))
            LogPrint(GlobalLog, "ERROR: tangent cache %s is damaged; the mesh builds its tangent space\n",
                     remapName.c_str());
        m_NewToOld = keptMap;
        m_IndexList = keptIndices;
        return false;
    }
    const std::string streamName = GetTangentCacheName(variant, false);
    Storage::COpenFile file = Storage::OpenFromMainStorage(streamName.c_str());
    const uint32_t bytes = static_cast<uint32_t>(m_NewToOld.size()) * kTangentStride;
    std::shared_ptr<CManagedVertexBuffer> buffer;
    // The stream must hold exactly one record for each map entry. Four entries need 128 bytes.
    if (file && file->GetSize() == static_cast<int>(bytes))
    {
        buffer = AllocateVertexBuffer(bytes, kTangentFVF, GetAllocationUsage(0), GetBufferName());
        if (buffer && !file->Read(buffer->GetData(true), static_cast<int>(bytes)))
            buffer = nullptr;
    }
    if (!buffer)
    {
        if (file)
            LogPrint(GlobalLog, "ERROR: tangent cache %s is damaged; the mesh builds its tangent space\n",
                     streamName.c_str());
        m_NewToOld = keptMap;
        m_IndexList = keptIndices;
        return false;
    }
    m_pTangentBuffers[variant ? 1 : 0] = buffer;
    return true;
}

void Mesh::SaveTangentCache(bool variant)
{
    const std::shared_ptr<CManagedVertexBuffer>& buffer = GetTangentBuffer(variant);
    // Nothing is written without a split, an index list and the variant's stream. The cache switch
    // is not consulted.
    if (m_IndexList.empty() || m_NewToOld.empty() || !buffer)
        return;
    CreateDirectoryA(kCacheFolder, nullptr);
    const std::string folder = std::string(kCacheFolder) + "\\";
    // The stream file is written only after the remap file opens.
    if (!WriteRemapFile(folder + GetTangentCacheName(variant, true)))
        return;
    FilePtr file(fopen((folder + GetTangentCacheName(variant, false)).c_str(), "wb"));
    if (file)
        fwrite(buffer->GetLocalCopy(), 1, std::min<size_t>(buffer->GetSize(), m_uVertexCount * kTangentStride),
               file.get());
}
