/*
 * Builds per-vertex tangent and binormal directions for an indexed triangle list and splits
 * vertices where their faces disagree. Prepare validates the input, computes a frame for each face
 * and groups faces by the exact position of their corners. Run then grows smoothing groups, per
 * position, among faces that share an edge, averages each group's face vector, and appends vertex
 * copies when groups meet at one vertex. Index edits live in m_Faces until CopyTriangleIndices
 * writes them back, and origins maps every output vertex to its input vertex. Prepare must run
 * before any smoothing, since the smoothing passes read the face and group state it fills.
 */
#include "Engine/Scene/Mesh/MeshMender.h"

#include "Engine/Utils/Log.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

// What one smoothing pass reads from the faces and writes to the vertices.
struct MeshMender::SmoothKind
{
    // The per-face vector that Smooth averages, chosen by member pointer so one routine serves all
    // three passes.
    D3DXVECTOR3 Face::*faceVector;
    D3DXVECTOR3 TangentVertex::*vertexField;
    // Tangents and binormals come from the texture coordinates: a face without a texture frame has
    // none to offer.
    bool fromTexture;
    // Set only by the binormal pass, which then writes 1 to the vertex w.
    bool setsW;
};

const MeshMender::SmoothKind MeshMender::kNormalKind = {&Face::normal, &TangentVertex::normal, false, false};
const MeshMender::SmoothKind MeshMender::kTangentKind = {&Face::tangent, &TangentVertex::tangent, true, false};
const MeshMender::SmoothKind MeshMender::kBinormalKind = {&Face::binormal, &TangentVertex::binormal, true, true};

namespace
{
constexpr float kNormalizeEpsilon = 1.1920929e-7f;
constexpr int64_t kNoFace = -1;
constexpr uint32_t kCornerEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsZero(const D3DXVECTOR3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 result;
    D3DXVec3Cross(&result, &a, &b);
    return result;
}

// A frame around the normal alone: the tangent across the x or y axis, whichever lies further from
// the normal, so that no normal leaves the frame empty.
void FrameFromNormal(const D3DXVECTOR3& normal, D3DXVECTOR3& tangent, D3DXVECTOR3& binormal)
{
    const D3DXVECTOR3 axis =
        std::fabs(normal.y) > std::fabs(normal.x) ? D3DXVECTOR3(1.0f, 0.0f, 0.0f) : D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    tangent = Cross(normal, axis);
    binormal = Cross(normal, tangent);
}

// NormalizeSafe into a separate destination: a vector too short to normalise leaves it unwritten.
void NormalizeInto(const D3DXVECTOR3& source, D3DXVECTOR3& destination)
{
    const float length = D3DXVec3Length(&source);
    if (length > kNormalizeEpsilon)
        destination = source / length;
}

// PositionKey compares raw bits, so +0 and -0 would land in different position groups although
// they compare equal as floats; adding +0 folds -0 into +0 under default rounding.
uint32_t ZeroFreeBits(float value)
{
    // -0 and +0 are one position.
    const float positive = value + 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &positive, sizeof(bits));
    return bits;
}
} // namespace

MeshMender::PositionKey::PositionKey(const D3DXVECTOR3& position)
    : bits{ZeroFreeBits(position.x), ZeroFreeBits(position.y), ZeroFreeBits(position.z)}
{
}

bool MeshMender::PositionKey::operator==(const PositionKey& other) const
{
    return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2];
}

size_t MeshMender::PositionHash::operator()(const PositionKey& key) const
{
    // Equal keys hash alike. Keys that only permute the same coordinates collide, and operator==
    // then tells them apart.
    return key.bits[0] ^ key.bits[1] ^ key.bits[2];
}

void MeshMender::SetThresholds(float normal, float tangent, float binormal)
{
    m_fNormalThreshold = normal;
    m_fTangentThreshold = tangent;
    m_fBinormalThreshold = binormal;
}

// A vector too short to normalise is left as it is, so a zero vector stays zero.
void MeshMender::NormalizeSafe(D3DXVECTOR3& vector)
{
    const float length = D3DXVec3Length(&vector);
    if (length > kNormalizeEpsilon)
        vector /= length;
}

bool MeshMender::Run(std::vector<TangentVertex>& vertices, std::vector<uint32_t>& indices,
                     std::vector<uint32_t>& origins)
{
    // A threshold of 0 means unit face vectors smooth together when their dot product is at least
    // 0, that is, when they are up to 90 degrees apart. EdgeMode::Positions lets faces split along
    // a texture seam still count as neighbours.
    SetThresholds(0.0f, 0.0f, 0.0f);
    SetEdgeMode(EdgeMode::Positions);
    // On failure vertices, indices and origins are left untouched.
    if (!Prepare(vertices, indices, origins))
        return false;
    for (const PositionGroup& group : m_PositionGroups)
    {
        SmoothTangents(group.faces, vertices, origins, group.position);
        SmoothBinormals(group.faces, vertices, origins, group.position);
    }
    // Smooth redirects corners to copies only inside m_Faces; this step writes them back to the
    // caller's indices.
    CopyTriangleIndices(indices);
    FinishTangentFrames(vertices);
    return true;
}

bool MeshMender::Prepare(const std::vector<TangentVertex>& vertices, const std::vector<uint32_t>& indices,
                         std::vector<uint32_t>& origins)
{
    // State is cleared first, so a call refused below leaves no faces or groups from an earlier
    // mesh.
    m_Faces.clear();
    m_PositionGroups.clear();
    m_GroupOfPosition.clear();
    if (indices.size() % 3 != 0)
    {
        LogPrint(GlobalLog, "MeshMender: %u indices are no whole triangles\n", unsigned(indices.size()));
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size())
        {
            LogPrint(GlobalLog, "MeshMender: index %u names vertex %u of %u\n", unsigned(i), unsigned(indices[i]),
                     unsigned(vertices.size()));
            return false;
        }

    m_uInputVertexCount = uint32_t(vertices.size());
    // Validation comes before this, so a refused mesh leaves origins untouched. Each input vertex
    // maps to itself, and copies are appended later by RecordOrigin.
    origins.resize(vertices.size());
    for (uint32_t i = 0; i < m_uInputVertexCount; ++i)
        origins[i] = i;

    m_Faces.resize(indices.size() / 3);
    for (uint32_t id = 0; id < m_Faces.size(); ++id)
    {
        Face& face = m_Faces[id];
        for (int corner = 0; corner < 3; ++corner)
            face.indices[corner] = indices[3 * id + corner];
        face.id = id;
        ComputeFaceFrame(vertices, face);
    }
    for (const Face& face : m_Faces)
        for (const uint32_t index : face.indices)
        {
            const D3DXVECTOR3& position = vertices[index].position;
            // Each distinct position gets the next group number the first time it is seen. Every
            // face is added once per corner, so a face appears in the group of each of its corner
            // positions.
            const auto [entry, added] = m_GroupOfPosition.try_emplace(PositionKey(position), m_PositionGroups.size());
            if (added)
                m_PositionGroups.push_back({position, {}});
            m_PositionGroups[entry->second].faces.push_back(face.id);
        }
    return true;
}

void MeshMender::ComputeFaceFrame(const std::vector<TangentVertex>& vertices, Face& face)
{
    const TangentVertex& p0 = vertices[face.indices[0]];
    const TangentVertex& p1 = vertices[face.indices[1]];
    const TangentVertex& p2 = vertices[face.indices[2]];
    const D3DXVECTOR3 e1 = p1.position - p0.position;
    const D3DXVECTOR3 e2 = p2.position - p0.position;
    const float du1 = p1.s - p0.s;
    const float dv1 = p1.t - p0.t;
    const float du2 = p2.s - p0.s;
    const float dv2 = p2.t - p0.t;
    // Left unnormalised: its length is twice the face area, so larger faces weigh more when Smooth
    // sums the vectors.
    face.normal = Cross(e1, e2);

    // Texture coordinates that span no area give no directions (1 / 0): such a face gets none and
    // its vertices are later given a frame from their normals.
    const float determinant = du1 * dv2 - du2 * dv1;
    if (determinant != 0.0f)
    {
        const float r = 1.0f / determinant;
        // For example, e1 = (1,0,0) with du1 = 1, dv1 = 0 and e2 = (0,1,0) with du2 = 0, dv2 = 1
        // give determinant 1, tangent (1,0,0) and binormal (0,1,0).
        face.tangent = (e1 * dv2 - e2 * dv1) * r;
        face.binormal = (e2 * du1 - e1 * du2) * r;
        // A tiny nonzero determinant can still overflow to infinity, so the result is checked as
        // well as the determinant.
        face.textureFrame = IsFinite(face.tangent) && IsFinite(face.binormal);
    }
    else
    {
        face.textureFrame = false;
    }
    if (!face.textureFrame)
    {
        face.tangent = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        face.binormal = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}

void MeshMender::SmoothNormals(const std::vector<uint32_t>& faceIds, std::vector<TangentVertex>& vertices,
                               std::vector<uint32_t>& origins, const D3DXVECTOR3& position)
{
    Smooth(kNormalKind, m_fNormalThreshold, faceIds, vertices, origins, position);
}

void MeshMender::SmoothTangents(const std::vector<uint32_t>& faceIds, std::vector<TangentVertex>& vertices,
                                std::vector<uint32_t>& origins, const D3DXVECTOR3& position)
{
    Smooth(kTangentKind, m_fTangentThreshold, faceIds, vertices, origins, position);
}

void MeshMender::SmoothBinormals(const std::vector<uint32_t>& faceIds, std::vector<TangentVertex>& vertices,
                                 std::vector<uint32_t>& origins, const D3DXVECTOR3& position)
{
    Smooth(kBinormalKind, m_fBinormalThreshold, faceIds, vertices, origins, position);
}

void MeshMender::Smooth(const SmoothKind& kind, float threshold, const std::vector<uint32_t>& faceIds,
                        std::vector<TangentVertex>& vertices, std::vector<uint32_t>& origins,
                        const D3DXVECTOR3& position)
{
    for (const uint32_t id : faceIds)
        ResetFace(m_Faces[id]);
    SmoothingGroups groups;
    for (const uint32_t id : faceIds)
        if (!m_Faces[id].handled)
            GrowSmoothingGroups(id, faceIds, groups, vertices, kind, threshold);

    // The first group to meet a vertex keeps it; every later group that meets it gets a copy (one
    // copy a group, shared by the group's faces).
    std::unordered_set<uint32_t> claimed;
    for (const std::vector<uint32_t>& group : groups)
    {
        D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
        for (const uint32_t id : group)
            direction += m_Faces[id].*kind.faceVector;
        // Summing unnormalised face vectors weighs each face by its area.
        NormalizeSafe(direction);

        std::unordered_set<uint32_t> used;
        for (const uint32_t id : group)
            for (int corner = 0; corner < 3; ++corner)
            {
                uint32_t index = m_Faces[id].indices[corner];
                // Only the corner at this group's position is written; the face's other corners
                // belong to other position groups.
                if (!(vertices[index].position == position))
                    continue;
                if (claimed.count(index))
                {
                    TangentVertex copy = vertices[index];
                    const uint32_t copyIndex = uint32_t(vertices.size());
                    vertices.push_back(copy);
                    RecordOrigin(index, origins);
                    // Redirecting the rest of the group to the copy makes later faces of this
                    // group reuse it, because the copy is not yet in claimed; this is what keeps
                    // one copy per group.
                    ReplaceIndex(index, copyIndex, group);
                    index = copyIndex;
                }
                TangentVertex& vertex = vertices[index];
                vertex.*kind.vertexField = direction;
                if (kind.setsW)
                    vertex.w = 1.0f;
                used.insert(index);
            }
        claimed.insert(used.begin(), used.end());
    }
}

// Grows smoothing groups from the face through its neighbours: each face joins the group of a
// neighbour (of the first two it finds) that it may smooth with, or starts a group of its own, and
// the growth goes on through the first neighbour before the second. Kept on a stack of its own,
// as a fan of many faces around one position would nest as deep as it has faces.
void MeshMender::GrowSmoothingGroups(uint32_t first, const std::vector<uint32_t>& faceIds, SmoothingGroups& groups,
                                     const std::vector<TangentVertex>& vertices, const SmoothKind& kind,
                                     float threshold)
{
    std::vector<int64_t> pending = {first};
    while (!pending.empty())
    {
        const int64_t next = pending.back();
        pending.pop_back();
        if (next == kNoFace || m_Faces[next].handled)
            continue;
        Face& face = m_Faces[next];
        int64_t neighbours[2];
        FindTwoNeighbours(face.id, faceIds, vertices, neighbours[0], neighbours[1]);
        // When both neighbours accept the face it is listed in both groups and keeps the second.
        for (const int64_t neighbour : neighbours)
        {
            if (neighbour == kNoFace)
                continue;
            const Face& other = m_Faces[neighbour];
            if (other.smoothingGroup >= 0 && CanSmooth(face, other, kind, threshold))
            {
                groups[other.smoothingGroup].push_back(face.id);
                face.smoothingGroup = other.smoothingGroup;
            }
        }
        if (face.smoothingGroup < 0)
        {
            face.smoothingGroup = int32_t(groups.size());
            groups.push_back({face.id});
        }
        face.handled = true;
        // Pushed in reverse so that the first neighbour is popped and grown before the second. An
        // absent neighbour is pushed as kNoFace and skipped when popped.
        pending.push_back(neighbours[1]);
        pending.push_back(neighbours[0]);
    }
}

bool MeshMender::CanSmooth(const Face& a, const Face& b, const SmoothKind& kind, float threshold)
{
    // A face without texture directions smooths only with faces like it: its zero vectors must
    // neither dilute nor bridge the directions of its neighbours.
    if (kind.fromTexture && (!a.textureFrame || !b.textureFrame))
        return a.textureFrame == b.textureFrame;
    D3DXVECTOR3 va = a.*kind.faceVector;
    D3DXVECTOR3 vb = b.*kind.faceVector;
    NormalizeSafe(va);
    NormalizeSafe(vb);
    if (D3DXVec3Dot(&va, &vb) >= threshold)
        return true;
    // When neither vector can be normalised, both stay zero and such faces may still group
    // together.
    return IsZero(va) && IsZero(vb);
}

void MeshMender::FindTwoNeighbours(uint32_t face, const std::vector<uint32_t>& faceIds,
                                   const std::vector<TangentVertex>& vertices, int64_t& first, int64_t& second) const
{
    first = kNoFace;
    second = kNoFace;
    for (const uint32_t id : faceIds)
    {
        // Only faces touching the current position are searched. A third face sharing an edge is
        // never looked at, since the search returns at the second.
        if (id == face || !TrianglesShareEdge(m_Faces[face], m_Faces[id], vertices))
            continue;
        if (first == kNoFace)
        {
            first = id;
            continue;
        }
        second = id;
        return;
    }
}

bool MeshMender::TrianglesShareEdge(const Face& a, const Face& b, const std::vector<TangentVertex>& vertices) const
{
    const auto same = [&](uint32_t i, uint32_t j) {
        // In Positions mode vertices that differ only in texture coordinates still join faces
        // across a seam.
        return m_EdgeMode == EdgeMode::Indices ? i == j : vertices[i].position == vertices[j].position;
    };
    for (const auto& edgeA : kCornerEdges)
    {
        const uint32_t a0 = a.indices[edgeA[0]];
        const uint32_t a1 = a.indices[edgeA[1]];
        for (const auto& edgeB : kCornerEdges)
        {
            const uint32_t b0 = b.indices[edgeB[0]];
            const uint32_t b1 = b.indices[edgeB[1]];
            if ((same(a0, b0) && same(a1, b1)) || (same(a0, b1) && same(a1, b0)))
                return true;
        }
    }
    return false;
}

void MeshMender::ReplaceIndex(uint32_t oldIndex, uint32_t newIndex, const std::vector<uint32_t>& faceIds)
{
    for (const uint32_t id : faceIds)
        for (uint32_t& index : m_Faces[id].indices)
            if (index == oldIndex)
                index = newIndex;
}

void MeshMender::RecordOrigin(uint32_t vertex, std::vector<uint32_t>& origins) const
{
    // A copy of a copy names the input vertex the first copy came from.
    if (vertex < m_uInputVertexCount || vertex >= origins.size())
        origins.push_back(vertex);
    else
        origins.push_back(origins[vertex]);
}

void MeshMender::ResetFace(Face& face)
{
    face.handled = false;
    face.smoothingGroup = -1;
}

void MeshMender::CopyTriangleIndices(std::vector<uint32_t>& indices) const
{
    indices.resize(3 * m_Faces.size());
    for (size_t id = 0; id < m_Faces.size(); ++id)
        for (int corner = 0; corner < 3; ++corner)
            indices[3 * id + corner] = m_Faces[id].indices[corner];
}

void MeshMender::FinishTangentFrames(std::vector<TangentVertex>& vertices) const
{
    for (TangentVertex& vertex : vertices)
    {
        const D3DXVECTOR3& normal = vertex.normal;
        // Removes the part of the tangent along the normal, then removes from the binormal its
        // parts along the normal and along t1.
        const D3DXVECTOR3 t1 = vertex.tangent - normal * D3DXVec3Dot(&normal, &vertex.tangent);
        const D3DXVECTOR3 b1 = vertex.binormal - normal * D3DXVec3Dot(&normal, &vertex.binormal) -
                               t1 * D3DXVec3Dot(&t1, &vertex.binormal);
        D3DXVECTOR3 tangent = vertex.tangent;
        D3DXVECTOR3 binormal = vertex.binormal;
        // If the projected vector is too short, the unprojected vector is kept.
        NormalizeInto(t1, tangent);
        NormalizeInto(b1, binormal);

        const float tangentLength = D3DXVec3Length(&tangent);
        const float binormalLength = D3DXVec3Length(&binormal);
        if (tangentLength > 0.001f && binormalLength > 0.001f)
        {
            // Near-parallel tangent and binormal carry no second direction, so the binormal is
            // rebuilt from the normal and the tangent.
            if (D3DXVec3Dot(&tangent, &binormal) > 0.999f)
                binormal = Cross(normal, tangent);
        }
        else if (tangentLength > 0.5f)
            binormal = Cross(normal, tangent);
        else if (binormalLength > 0.5f)
            tangent = Cross(binormal, normal);
        else
            FrameFromNormal(normal, tangent, binormal);

        // A normal that is no number leaves nothing to build on: the frame of +z stands in.
        if (!IsFinite(tangent) || !IsFinite(binormal))
            FrameFromNormal(IsFinite(normal) ? normal : D3DXVECTOR3(0.0f, 0.0f, 1.0f), tangent, binormal);
        vertex.tangent = tangent;
        vertex.binormal = binormal;
    }
}

void MeshMender::WrapTextureSeams(std::vector<TangentVertex>& vertices, std::vector<uint32_t>& indices,
                                  std::vector<uint32_t>& origins)
{
    float TangentVertex::*const coordinates[2] = {&TangentVertex::s, &TangentVertex::t};
    const auto inTexture = [](float c) { return c >= 0.0f && c <= 1.0f; };
    // Triangles are taken three indices at a time; trailing indices that make no whole triangle
    // are skipped.
    for (size_t first = 0; first + 2 < indices.size(); first += 3)
    {
        bool copied[3] = {false, false, false};
        for (const auto& edge : kCornerEdges)
            for (float TangentVertex::*const coordinate : coordinates)
            {
                const float a = vertices[indices[first + edge[0]]].*coordinate;
                const float b = vertices[indices[first + edge[1]]].*coordinate;
                // Only edges whose two coordinates both lie in [0,1] and are more than half apart
                // are taken to wrap across a seam.
                if (!inTexture(a) || !inTexture(b) || std::fabs(a - b) <= 0.5f)
                    continue;
                // The smaller coordinate is moved up; for example, 0.9 and 0.1 make the 0.1 corner
                // 1.1, leaving the edge 0.2 long.
                const uint32_t corner = a < b ? edge[0] : edge[1];
                uint32_t& index = indices[first + corner];
                // Each corner is copied at most once per triangle, and copies are never shared
                // between triangles. Once shifted, the coordinate lies above 1, so other edges of
                // the same triangle no longer shift it again.
                if (!copied[corner])
                {
                    const TangentVertex copy = vertices[index];
                    vertices.push_back(copy);
                    RecordOrigin(index, origins);
                    index = uint32_t(vertices.size() - 1);
                    copied[corner] = true;
                }
                vertices[index].*coordinate += 1.0f;
            }
    }
}
