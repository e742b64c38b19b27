// The processor-side positions and normals of one mesh of a further mesh frame, from which a
// geometry object with several frames blends its mesh's vertices (Mesh::BlendVertexFrames).
// Reference counted: hold it through CountedRef<SoftwareMesh>.
#pragma once

#include "Engine/Utils/RefCounter.h"

#include <d3dx9math.h>

#include <cstdint>
#include <vector>

namespace ScenePack
{
class Mesh;
}  // namespace ScenePack

class SoftwareMesh : public RefCounter
{
public:
    struct SVertex
    {
        D3DXVECTOR3 position;
        D3DXVECTOR3 normal;
    };

    SoftwareMesh() = default;
    // Position and normal of every vertex (read where the vertex format puts them); a format
    // without a normal gives (0, 0, 0) normals. The record is expected to be checked already: data
    // shorter than its count gives no vertices.
    explicit SoftwareMesh(const ScenePack::Mesh& record);
    explicit SoftwareMesh(std::vector<SVertex> vertices) : m_Vertices(std::move(vertices)) {}

    uint32_t GetVertexCount() const { return static_cast<uint32_t>(m_Vertices.size()); }
    bool HasNormals() const { return m_bHasNormals; }
    const std::vector<SVertex>& GetVertices() const { return m_Vertices; }

private:
    std::vector<SVertex> m_Vertices;
    bool m_bHasNormals = true;
};
