/*
 * Copies a packed mesh record's vertices into CPU memory: the position from the start of each
 * stride-sized vertex and, when the format has one, the normal at its layout offset, otherwise a
 * zero normal. A record with no vertices, a stride shorter than a position or too few bytes leaves
 * the vertex list empty.
 */
#include "Engine/Scene/Mesh/SoftwareMesh.h"

#include "Engine/Scene/Mesh/VertexFormat.h"
#include "Scene.pb.h"

#include <cstring>

SoftwareMesh::SoftwareMesh(const ScenePack::Mesh& record)
{
    const uint32_t fvf = static_cast<uint32_t>(record.vertexformat());
    const uint32_t stride = VertexFormat::GetVertexSize(fvf);
    const std::string& bytes = record.vertices();
    if (record.numvertices() <= 0 || stride < sizeof(D3DXVECTOR3) ||
        bytes.size() < size_t(stride) * size_t(record.numvertices()))
        return;
    VertexLayout layout;
    GetVertexLayout(layout, fvf);
    m_bHasNormals = layout.hasNormal != 0;
    m_Vertices.resize(static_cast<size_t>(record.numvertices()));
    for (size_t v = 0; v < m_Vertices.size(); ++v)
    {
        // Format 0x112 has a stride of 32, so vertex 2 starts at byte 64.
        const char* const vertex = bytes.data() + v * stride;
        SVertex& out = m_Vertices[v];
        std::memcpy(&out.position, vertex, sizeof(out.position));
        out.normal = D3DXVECTOR3(0, 0, 0);
        if (m_bHasNormals)
            std::memcpy(&out.normal, vertex + layout.normalOffset, sizeof(out.normal));
    }
}
