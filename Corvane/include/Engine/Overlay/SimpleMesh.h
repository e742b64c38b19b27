// A small indexed mesh that draws its vertex and index arrays with one indexed draw call from pooled
// buffers tagged "SimpleMesh". The debug overlay keeps its line and triangle queues in three of them:
//   SimpleMesh<DebugVertex, kDebugVertexFvf, D3DPT_LINELIST> lines;
//   lines.AddIndex(lines.AddVertex(a)); lines.AddIndex(lines.AddVertex(b)); lines.Draw();
// The arrays stay until Clear; the buffers grow to 1.2 times what a draw needs and never shrink.
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <vector>

// A world-space vertex with its colour (FVF 0x42).
struct DebugVertex
{
    float x, y, z;
    D3DCOLOR color;
};
static_assert(sizeof(DebugVertex) == 16, "debug vertices are 16 bytes");
constexpr DWORD kDebugVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// A pre-transformed screen vertex with its colour (FVF 0x44); z is 0 and rhw 1.
struct DebugScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
};
static_assert(sizeof(DebugScreenVertex) == 20, "debug screen vertices are 20 bytes");
constexpr DWORD kDebugScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The buffers and the draw of a SimpleMesh, the same for every vertex type.
class CSimpleMeshBuffers
{
public:
    CSimpleMeshBuffers(uint32_t stride, DWORD fvf, D3DPRIMITIVETYPE primitive);
    CSimpleMeshBuffers(const CSimpleMeshBuffers&) = delete;
    CSimpleMeshBuffers& operator=(const CSimpleMeshBuffers&) = delete;

    // Grows either buffer that holds fewer than the counts to 1.2 times the count (a new buffer).
    void Reserve(int vertexCount, int indexCount);
    // Reserves and copies both arrays into the buffers' local copies; no device call.
    void Fill(const void* vertices, int vertexCount, const uint32_t* indices, int indexCount);
    // Uploads, binds and draws the filled arrays as one indexed draw on the device manager's device.
    void Draw(int vertexCount, int indexCount);

    int GetVertexCapacity() const { return m_iVertexCapacity; }
    int GetIndexCapacity() const { return m_iIndexCapacity; }
    const std::shared_ptr<CManagedVertexBuffer>& GetVertexBuffer() const { return m_pVertexBuffer; }
    const std::shared_ptr<CManagedIndexBuffer>& GetIndexBuffer() const { return m_pIndexBuffer; }

private:
    uint32_t GetPrimitiveCount(int indexCount) const;

    const uint32_t m_uStride;
    const DWORD m_dwFvf;
    const D3DPRIMITIVETYPE m_ePrimitive;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexBuffer;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexBuffer;
    int m_iVertexCapacity = 0;
    int m_iIndexCapacity = 0;
};

template <typename TVertex, DWORD Fvf, D3DPRIMITIVETYPE Primitive>
class SimpleMesh
{
public:
    void Clear()
    {
        m_Vertices.clear();
        m_Indices.clear();
    }
    // Returns the new vertex's index.
    uint32_t AddVertex(const TVertex& vertex)
    {
        m_Vertices.push_back(vertex);
        return uint32_t(m_Vertices.size() - 1);
    }
    void AddIndex(uint32_t index) { m_Indices.push_back(index); }
    void Reserve(int vertexCount, int indexCount) { m_Buffers.Reserve(vertexCount, indexCount); }
    // Fills the buffers without drawing. Both do nothing while either array is empty.
    void Update()
    {
        if (!IsEmpty())
            m_Buffers.Fill(m_Vertices.data(), VertexCount(), m_Indices.data(), IndexCount());
    }
    void Draw()
    {
        if (IsEmpty())
            return;
        Update();
        m_Buffers.Draw(VertexCount(), IndexCount());
    }

    const std::vector<TVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<uint32_t>& GetIndices() const { return m_Indices; }
    const CSimpleMeshBuffers& GetBuffers() const { return m_Buffers; }

private:
    bool IsEmpty() const { return m_Vertices.empty() || m_Indices.empty(); }
    int VertexCount() const { return int(m_Vertices.size()); }
    int IndexCount() const { return int(m_Indices.size()); }

    std::vector<TVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
    CSimpleMeshBuffers m_Buffers{sizeof(TVertex), Fvf, Primitive};
};
