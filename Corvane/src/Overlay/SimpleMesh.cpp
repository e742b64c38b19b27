/*
 * Keeps a growable pair of dynamic buffers for a mesh queue that is rewritten each frame: one for
 * vertices and one for 32-bit indices. Fill reserves room and copies the caller's arrays in. Draw
 * uploads both buffers, binds them with the stored FVF and no vertex shader, and issues one
 * indexed draw. The buffers keep only their capacity, not how much was filled, so the counts given
 * to Draw must match the last Fill.
 */
#include "Engine/Overlay/SimpleMesh.h"

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"

#include <cstring>

namespace
{
const char kBufferName[] = "SimpleMesh";
constexpr DWORD kUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
// Capacity is set 20% past the request, so a queue that grows slowly does not reallocate on every
// frame.
constexpr float kGrowth = 1.2f;

int GrownCapacity(int count)
{
    // The result truncates toward zero: 100 gives 120, 7 gives 8 (from 8.4), and 0 gives 0.
    return int(float(count) * kGrowth);
}
}  // namespace

CSimpleMeshBuffers::CSimpleMeshBuffers(uint32_t stride, DWORD fvf, D3DPRIMITIVETYPE primitive)
    : m_uStride(stride), m_dwFvf(fvf), m_ePrimitive(primitive)
{
}

void CSimpleMeshBuffers::Reserve(int vertexCount, int indexCount)
{
    // Capacity only grows; a smaller request keeps the buffers already held.
    if (m_iVertexCapacity < vertexCount)
    {
        m_iVertexCapacity = GrownCapacity(vertexCount);
        // A vertex buffer of its own: the whole queue is rewritten at every draw.
        m_pVertexBuffer = CVertexBufferManager::GetInstance()->Allocate(
            uint32_t(m_iVertexCapacity) * m_uStride, m_dwFvf, kUsage, D3DPOOL_DEFAULT, true, kBufferName);
    }
    if (m_iIndexCapacity < indexCount)
    {
        m_iIndexCapacity = GrownCapacity(indexCount);
        m_pIndexBuffer = CIndexBufferManager::GetInstance()->Allocate(
            uint32_t(m_iIndexCapacity) * sizeof(uint32_t), D3DFMT_INDEX32, kUsage, D3DPOOL_DEFAULT, false, kBufferName);
    }
}

void CSimpleMeshBuffers::Fill(const void* vertices, int vertexCount, const uint32_t* indices, int indexCount)
{
    Reserve(vertexCount, indexCount);
    // When a buffer could not be obtained, the copy is skipped and Draw later returns without
    // drawing.
    if (uint8_t* data = m_pVertexBuffer ? m_pVertexBuffer->GetData(true) : nullptr)
        memcpy(data, vertices, size_t(vertexCount) * m_uStride);
    if (uint8_t* data = m_pIndexBuffer ? m_pIndexBuffer->GetData(true) : nullptr)
        memcpy(data, indices, size_t(indexCount) * sizeof(uint32_t));
}

uint32_t CSimpleMeshBuffers::GetPrimitiveCount(int indexCount) const
{
    // A triangle list takes three indices per primitive; every other primitive type is counted two
    // indices apiece. For example, 12 indices give 4 triangles or 6 lines.
    return uint32_t(indexCount) / (m_ePrimitive == D3DPT_TRIANGLELIST ? 3u : 2u);
}

void CSimpleMeshBuffers::Draw(int vertexCount, int indexCount)
{
    IDirect3DDevice9* const device = CDeviceManager::GetInstance()->GetDevice();
    // Nothing is drawn before the first Fill or while there is no device.
    if (!device || !m_pVertexBuffer || !m_pIndexBuffer)
        return;
    m_pVertexBuffer->Upload();
    device->SetStreamSource(0, m_pVertexBuffer->GetBuffer(), m_pVertexBuffer->GetOffset(), m_uStride);
    m_pIndexBuffer->Upload();
    device->SetIndices(m_pIndexBuffer->GetBuffer());
    device->SetVertexShader(nullptr);
    device->SetFVF(m_dwFvf);
    // The vertex stream is bound at the buffer's own offset and the index buffer supplies its own
    // start index, so the draw uses base vertex 0.
    device->DrawIndexedPrimitive(m_ePrimitive, 0, 0, UINT(vertexCount), m_pIndexBuffer->GetStartIndex(),
                                 GetPrimitiveCount(indexCount));
}
