// The tangent-space builder: gives every vertex of a triangle mesh a tangent and a binormal that
// follow its bump map's texture coordinates. Each triangle gets its own directions; the triangles
// meeting at one position are grouped into smoothing groups of neighbours whose directions agree,
// each group's directions are averaged, and a vertex is copied where two groups meet at it. A
// final pass makes every frame orthogonal to its normal and repairs degenerate frames.
//
//   MeshMender mender;
//   mender.Run(vertices, indices, origins);   // or the steps of Run one by one
//
// The caller owns the vertices, the index list and the origin list; they grow in place: entry i of
// the origins names the input vertex that output vertex i was copied from.
#pragma once

#include "Engine/Scene/Mesh/TangentVertex.h"

#include <d3dx9math.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class MeshMender
{
public:
    enum class EdgeMode : int32_t
    {
        // Triangles are neighbours when two of their corners share positions.
        Positions = 0,
        // ... when they share two vertex indices.
        Indices = 1,
    };

    struct Face
    {
        uint32_t indices[3] = {0, 0, 0};
        D3DXVECTOR3 normal{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 tangent{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 binormal{0.0f, 0.0f, 0.0f};
        // False when the texture coordinates span no area (or give no finite directions): the
        // tangent and binormal are then zero and the face smooths only with faces like it.
        bool textureFrame = true;
        bool handled = false;
        int32_t smoothingGroup = -1;
        uint32_t id = 0;
    };

    // Every face with a corner at one position, once per such corner, in face order.
    struct PositionGroup
    {
        D3DXVECTOR3 position;
        std::vector<uint32_t> faces;
    };

    MeshMender() = default;

    // Minimum cosines between two faces' directions for them to share a vertex direction.
    void SetThresholds(float normal, float tangent, float binormal);
    void SetEdgeMode(EdgeMode mode) { m_EdgeMode = mode; }

    // Thresholds 0 and neighbours by position, Prepare, SmoothTangents and SmoothBinormals for each
    // position group in order of first appearance, CopyTriangleIndices, FinishTangentFrames. False,
    // with nothing changed, when Prepare refuses the mesh.
    bool Run(std::vector<TangentVertex>& vertices, std::vector<uint32_t>& indices, std::vector<uint32_t>& origins);

    // Makes the origins the identity over the vertices (whatever they held), one face per index
    // triple with its directions, and the position groups. False (logged, nothing prepared) when
    // the index list is not whole triangles of existing vertices.
    bool Prepare(const std::vector<TangentVertex>& vertices, const std::vector<uint32_t>& indices,
                 std::vector<uint32_t>& origins);
    const std::vector<PositionGroup>& GetPositionGroups() const { return m_PositionGroups; }
    const std::vector<Face>& GetFaces() const { return m_Faces; }

    // Smooth one kind of direction over the faces of one position group: each smoothing group's
    // summed direction goes to the vertices at the position it meets, copying a vertex that an
    // earlier group of the same call already gave a direction. The binormal pass also sets w to 1.
    void SmoothNormals(const std::vector<uint32_t>& faceIds, std::vector<TangentVertex>& vertices,
                       std::vector<uint32_t>& origins, const D3DXVECTOR3& position);
    void SmoothTangents(const std::vector<uint32_t>& faceIds, std::vector<TangentVertex>& vertices,
                        std::vector<uint32_t>& origins, const D3DXVECTOR3& position);
    void SmoothBinormals(const std::vector<uint32_t>& faceIds, std::vector<TangentVertex>& vertices,
                         std::vector<uint32_t>& origins, const D3DXVECTOR3& position);

    // Replaces the index list by the faces' current indices, three a face in face order.
    void CopyTriangleIndices(std::vector<uint32_t>& indices) const;
    // Makes tangent and binormal orthogonal to the normal (and to each other) and normalises them;
    // where they come out parallel or missing, they are rebuilt from the normal. Normal and w stay.
    void FinishTangentFrames(std::vector<TangentVertex>& vertices) const;
    // Copies the corner of smaller u (then v) of every triangle edge whose texture coordinates lie
    // in [0, 1] and jump by more than half the texture, with the coordinate raised by 1, so that
    // the triangle does not stretch back over the texture. Call after Prepare.
    void WrapTextureSeams(std::vector<TangentVertex>& vertices, std::vector<uint32_t>& indices,
                          std::vector<uint32_t>& origins);

    // Scales the vector to unit length when it is longer than 1.1920929e-7; a shorter one is left
    // as it is.
    static void NormalizeSafe(D3DXVECTOR3& vector);

private:
    struct SmoothKind;
    // A position's three bit patterns, with -0 taken as +0: equal keys are exactly equal positions.
    struct PositionKey
    {
        uint32_t bits[3];
        explicit PositionKey(const D3DXVECTOR3& position);
        bool operator==(const PositionKey& other) const;
    };
    struct PositionHash
    {
        size_t operator()(const PositionKey& key) const;
    };
    using SmoothingGroups = std::vector<std::vector<uint32_t>>;
    static const SmoothKind kNormalKind;
    static const SmoothKind kTangentKind;
    static const SmoothKind kBinormalKind;

    static void ComputeFaceFrame(const std::vector<TangentVertex>& vertices, Face& face);
    void Smooth(const SmoothKind& kind, float threshold, const std::vector<uint32_t>& faceIds,
                std::vector<TangentVertex>& vertices, std::vector<uint32_t>& origins, const D3DXVECTOR3& position);
    void GrowSmoothingGroups(uint32_t first, const std::vector<uint32_t>& faceIds, SmoothingGroups& groups,
                             const std::vector<TangentVertex>& vertices, const SmoothKind& kind, float threshold);
    static bool CanSmooth(const Face& a, const Face& b, const SmoothKind& kind, float threshold);
    void FindTwoNeighbours(uint32_t face, const std::vector<uint32_t>& faceIds,
                           const std::vector<TangentVertex>& vertices, int64_t& first, int64_t& second) const;
    bool TrianglesShareEdge(const Face& a, const Face& b, const std::vector<TangentVertex>& vertices) const;
    void ReplaceIndex(uint32_t oldIndex, uint32_t newIndex, const std::vector<uint32_t>& faceIds);
    void RecordOrigin(uint32_t vertex, std::vector<uint32_t>& origins) const;
    static void ResetFace(Face& face);

    float m_fNormalThreshold = 0.3f;
    float m_fTangentThreshold = 0.0f;
    float m_fBinormalThreshold = 0.0f;
    EdgeMode m_EdgeMode = EdgeMode::Positions;
    std::vector<Face> m_Faces;
    std::vector<PositionGroup> m_PositionGroups;
    std::unordered_map<PositionKey, size_t, PositionHash> m_GroupOfPosition;
    uint32_t m_uInputVertexCount = 0;
};
