// Smoothed normals: every vertex takes the normalised sum of the face normals of all faces that
// meet at its position, positions being compared to a ten-thousandth of a unit.
#include "Engine/Scene/Mesh/Mesh.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace
{
// Coordinates are scaled to ten-thousandths and truncated toward zero, so 0.12345 becomes key
// 1234. Because of the truncation, -0.00009 and 0.00009 both map to key 0.
constexpr float kKeyScale = 10000.0f;
// The normal starts right after the 12-byte XYZ position.
constexpr uint32_t kNormalOffset = 12;

// A position in ten-thousandths, truncated toward zero.
struct SmoothingKey
{
    int32_t x, y, z;

    explicit SmoothingKey(const D3DXVECTOR3& p)
        : x(static_cast<int32_t>(p.x * kKeyScale)), y(static_cast<int32_t>(p.y * kKeyScale)),
          z(static_cast<int32_t>(p.z * kKeyScale))
    {
    }
    bool operator<(const SmoothingKey& other) const
    {
        return std::tie(x, y, z) < std::tie(other.x, other.y, other.z);
    }
};

D3DXVECTOR3 ReadPosition(const std::vector<uint8_t>& data, uint32_t stride, uint32_t vertex)
{
    D3DXVECTOR3 position;
    std::memcpy(&position, data.data() + size_t(vertex) * stride, sizeof(position));
    return position;
}
}  // namespace

// Works on a copy of the loaded vertices. Vertex indices are grouped by position key, and each
// face's unit normal is added under the key of each of its three corners. Every vertex of a key
// then gets the normalised sum. The built flag is set before the early return, so a format without
// normals still counts as built.
void Mesh::BuildSmoothedNormals()
{
    m_SmoothedVertexData = *m_pVertexData;
    m_bSmoothedDataBuilt = true;
    // Without a normal there is nothing to smooth; the copy stays the plain data.
    if (!(m_dwFVF & D3DFVF_NORMAL) || m_uStride < kNormalOffset + sizeof(D3DXVECTOR3))
        return;
    std::vector<uint8_t>& data = m_SmoothedVertexData;
    std::map<SmoothingKey, std::vector<uint32_t>> verticesOfKey;
    for (uint32_t v = 0; v < m_uVertexCount; ++v)
        verticesOfKey[SmoothingKey(ReadPosition(data, m_uStride, v))].push_back(v);

    std::map<SmoothingKey, std::vector<D3DXVECTOR3>> normalsOfKey;
    const std::vector<uint16_t>& indices = *m_pIndexData;
    // The loop stops at m_uFaceCount or at the end of the index data, whichever comes first. Faces
    // with a corner index past the vertex count are skipped.
    for (uint32_t face = 0; face < m_uFaceCount && 3 * face + 2 < indices.size(); ++face)
    {
        const uint16_t* const corner = &indices[3 * face];
        if (corner[0] >= m_uVertexCount || corner[1] >= m_uVertexCount || corner[2] >= m_uVertexCount)
            continue;
        const D3DXVECTOR3 p0 = ReadPosition(data, m_uStride, corner[0]);
        const D3DXVECTOR3 p1 = ReadPosition(data, m_uStride, corner[1]);
        const D3DXVECTOR3 p2 = ReadPosition(data, m_uStride, corner[2]);
        const D3DXVECTOR3 e1 = p2 - p0;
        const D3DXVECTOR3 e2 = p1 - p0;
        D3DXVECTOR3 normal;
        // The normal is (p2 - p0) × (p1 - p0). With p0=(0,0,0), p1=(1,0,0) and p2=(0,1,0) this
        // gives (0,0,-1).
        D3DXVec3Cross(&normal, &e1, &e2);
        D3DXVec3Normalize(&normal, &normal);
        for (const D3DXVECTOR3& p : {p0, p1, p2})
            normalsOfKey[SmoothingKey(p)].push_back(normal);
    }
    // Each face counts once at each corner, with the same weight, whatever its area or angle.
    for (const auto& [key, normals] : normalsOfKey)
    {
        D3DXVECTOR3 sum(0, 0, 0);
        for (const D3DXVECTOR3& normal : normals)
            sum += normal;
        D3DXVec3Normalize(&sum, &sum);
        // Every vertex at the key gets the same normal, whatever its own normal was.
        for (const uint32_t v : verticesOfKey[key])
            std::memcpy(data.data() + size_t(v) * m_uStride + kNormalOffset, &sum, sizeof(sum));
    }
}
