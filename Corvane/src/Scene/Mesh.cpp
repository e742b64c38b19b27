/*
 * Builds a mesh from raw vertices of a given vertex format and keeps them in one buffer from the
 * vertex buffer manager. Positions are read back from that buffer's local copy, and GetBound
 * transforms them to find bounds. SetVertexBufferUsage swaps in a new buffer with the new usage
 * and the same bytes. The length shown for debug normals and tangents is one value shared by all
 * meshes.
 */
#include "Engine/Scene/Mesh.h"

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/GeometryHelpers.h"
#include "Engine/Scene/VertexFormat.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float kDefaultDebugVectorsLength = 0.01f;

// The length of the normals and tangents every mesh's debug drawing shows, in world units.
struct SDebugVectors : singleton<SDebugVectors>
{
    float fLength = kDefaultDebugVectorsLength;
};
}  // namespace

Mesh::Mesh(const std::string& bufferName, DWORD fvf, uint32_t vertexCount, const void* vertices, uint32_t byteSize)
    : m_strBufferName(bufferName), m_dwFVF(fvf), m_uStride(VertexFormat::GetVertexSize(fvf))
{
    // Computed in 64 bits so stride times count cannot wrap: 40 bytes times 200 million vertices
    // would overflow 32 bits.
    const uint64_t expected = uint64_t(m_uStride) * vertexCount;
    // A stride under 12 bytes cannot hold a position. A stride that is too short, a size mismatch
    // or null data is logged, and the constructor returns before the vertex count is stored or a
    // buffer is made.
    if (m_uStride < 3 * sizeof(float) || expected != byteSize || !vertices)
    {
        LogPrint(GlobalLog, "Error: mesh %s: %u bytes are no %u vertices of format 0x%lX\n", bufferName.c_str(),
                 byteSize, vertexCount, static_cast<unsigned long>(fvf));
        return;
    }
    m_uVertexCount = vertexCount;
    // Zero bytes with a matching size means zero vertices, so no buffer is made.
    if (byteSize == 0)
        return;
    m_pVertexBuffer = CVertexBufferManager::GetInstance()->Allocate(byteSize, fvf, D3DUSAGE_WRITEONLY,
                                                                   D3DPOOL_DEFAULT, false, bufferName);
    std::memcpy(m_pVertexBuffer->GetData(true), vertices, byteSize);
}

D3DXVECTOR3 Mesh::GetVertexPosition(uint32_t index) const
{
    D3DXVECTOR3 position(0, 0, 0);
    if (!m_pVertexBuffer || index >= m_uVertexCount)
        return position;
    // The position is the first 12 bytes of each vertex.
    std::memcpy(&position, m_pVertexBuffer->GetLocalCopy() + size_t(index) * m_uStride, sizeof(position));
    return position;
}

D3DXVECTOR3 Mesh::GetBoundingMin(const D3DXMATRIX& matrix) const
{
    // Starting at kFloatMax lets the first vertex set the bound. With no vertices, the minimum
    // stays at kFloatMax, above the maximum.
    return GetBound(matrix, D3DXVec3Minimize, kFloatMax);
}

D3DXVECTOR3 Mesh::GetBoundingMax(const D3DXMATRIX& matrix) const
{
    return GetBound(matrix, D3DXVec3Maximize, -kFloatMax);
}

D3DXVECTOR3 Mesh::GetBound(const D3DXMATRIX& matrix, BoundStep step, float start) const
{
    D3DXVECTOR3 bound(start, start, start);
    for (uint32_t i = 0; i < m_uVertexCount; ++i)
    {
        const D3DXVECTOR3 position = GetVertexPosition(i);
        D3DXVECTOR3 placed;
        D3DXVec3TransformCoord(&placed, &position, &matrix);
        step(&bound, &bound, &placed);
    }
    return bound;
}

void Mesh::SetVertexBufferUsage(DWORD usage)
{
    if (!m_pVertexBuffer || m_pVertexBuffer->GetUsage() == usage)
        return;
    const std::shared_ptr<CManagedVertexBuffer> old = m_pVertexBuffer;
    m_pVertexBuffer = CVertexBufferManager::GetInstance()->Allocate(old->GetSize(), old->GetKey(), usage,
                                                                   old->GetMemoryPool(), old->IsOwnBuffer(),
                                                                   m_strBufferName);
    std::memcpy(m_pVertexBuffer->GetData(true), old->GetLocalCopy(), old->GetSize());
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
