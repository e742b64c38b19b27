/*
 * Checks one scene-pack mesh record, and the frames of an animated geometry object, before
 * anything reads them. FindMeshRecordProblem checks in a fixed order: the vertex format, the
 * vertex byte length against the count, the vertex limit, the 16-bit indices, and then the bone
 * palette slots for skinned formats only. It returns the first problem as text, or an empty string
 * when there is none. CheckMeshRecord logs that text. FindMeshFramesProblem applies the record
 * check to every frame after the first and also requires matching mesh and vertex counts and
 * rising times.
 */
#include "Scene/Mesh/MeshCheck.h"

#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Mesh/VertexFormat.h"
#include "Engine/Utils/Log.h"

#include <cstring>

namespace
{
// Only the bits in this mask decide the position layout, and the two constants below are compared
// against the masked value; the rest of the format is judged by VertexFormat::GetLayout alone.
constexpr uint32_t kPositionBits = 0x400E | 0x1000 | 0x8000;
constexpr uint32_t kPlainPosition = 0x002;
// D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4.
constexpr uint32_t kSkinnedPosition = 0x00C | 0x1000;
// Indices are stored as two bytes each, low byte first.
constexpr size_t kIndexBytes = 2;
// Returned as a problem like any other, then recognised by its content in CheckMeshRecord so that
// it gets its own log wording.
const char kTooManyVertices[] = "contain more than 65535 vertices";

// The byte length must be exactly two per declared index; for example, 6 indices need 12 bytes. A
// negative count is refused before it is cast.
std::string CheckIndices(const ScenePack::Mesh& mesh)
{
    const int64_t count = mesh.numindices();
    if (count < 0 || mesh.indices().size() != static_cast<size_t>(count) * kIndexBytes)
        return FormatTemp("holds %u index bytes for %d indices", static_cast<unsigned>(mesh.indices().size()),
                          mesh.numindices());
    const auto* const bytes = reinterpret_cast<const unsigned char*>(mesh.indices().data());
    for (int64_t i = 0; i < count; ++i)
    {
        // Little-endian: bytes 5 and 1 give 5 + 256 = 261.
        const int index = bytes[2 * i] | bytes[2 * i + 1] << 8;
        // The caller has already refused a negative vertex count, so any index from 0 up to
        // numvertices - 1 passes.
        if (index >= mesh.numvertices())
            return FormatTemp("has index %d of a vertex beyond its %d vertices", index, mesh.numvertices());
    }
    return std::string();
}

// Bones name palette slots by the low byte of their index; every slot a bone names must exist.
// (Vertex influences beyond the bones are dropped by the mesh, not refused.)
std::string CheckBones(const ScenePack::Mesh& mesh)
{
    const uint32_t boneCount = static_cast<uint32_t>(mesh.bone_size());
    for (const ScenePack::Bone& bone : mesh.bone())
    {
        // For example, bone index 258 names slot 2, which passes only when the mesh has at least 3
        // bones.
        const uint32_t slot = static_cast<uint32_t>(bone.index()) & 0xFF;
        if (slot >= boneCount)
            return FormatTemp("has bone %s in palette slot %u of its %u bones", bone.name().c_str(), slot, boneCount);
    }
    return std::string();
}
}  // namespace

bool IsSkinnedVertexFormat(uint32_t fvf)
{
    return (fvf & kPositionBits) == kSkinnedPosition;
}

bool IsDrawableVertexFormat(uint32_t fvf)
{
    // The format must first have a layout; the layout itself is not used.
    std::vector<VertexFormat::TElement> layout;
    if (!VertexFormat::GetLayout(fvf, layout))
        return false;
    return (fvf & kPositionBits) == kPlainPosition || IsSkinnedVertexFormat(fvf);
}

std::string FindMeshRecordProblem(const ScenePack::Mesh& mesh)
{
    const uint32_t format = static_cast<uint32_t>(mesh.vertexformat());
    if (!IsDrawableVertexFormat(format))
        return FormatTemp("has the vertex format 0x%X, which meshes do not draw", format);
    // Computed in 64 bits so that a large count times the vertex size cannot overflow; for
    // example, 4 vertices of a 32-byte format need exactly 128 bytes.
    const int64_t vertexBytes = static_cast<int64_t>(mesh.numvertices()) * VertexFormat::GetVertexSize(format);
    if (mesh.numvertices() < 0 || static_cast<int64_t>(mesh.vertices().size()) != vertexBytes)
        return FormatTemp("holds %u vertex bytes for %d vertices of format 0x%X",
                          static_cast<unsigned>(mesh.vertices().size()), mesh.numvertices(), format);
    // The cast is sound only because a negative count was refused just above. A mesh over the
    // limit but with wrong byte lengths is reported for its bytes instead.
    if (static_cast<uint32_t>(mesh.numvertices()) > Mesh::kMaxVertices)
        return kTooManyVertices;
    const std::string problem = CheckIndices(mesh);
    // An index problem is reported before any bone problem, and bones are checked only for the
    // skinned format.
    if (!problem.empty() || !IsSkinnedVertexFormat(format))
        return problem;
    return CheckBones(mesh);
}

bool CheckMeshRecord(const ScenePack::Mesh& mesh, const std::string& owner, uint32_t meshIndex)
{
    const std::string problem = FindMeshRecordProblem(mesh);
    if (problem.empty())
        return true;
    // Compared by content, so this holds only when FindMeshRecordProblem returned kTooManyVertices
    // itself.
    if (problem == kTooManyVertices)
        LogPrint(GlobalLog, "ERROR: Object %s contain more than 65535 vertices\n", owner.c_str());
    else
        LogPrint(GlobalLog, "ERROR: Object %s mesh %u %s: the mesh is left out\n", owner.c_str(), meshIndex,
                 problem.c_str());
    return false;
}

std::string FindMeshFramesProblem(const ScenePack::GeomObject& object)
{
    const int frameCount = object.meshframe_size();
    // With fewer than two frames there is nothing to compare. The first frame's meshes are only
    // used as the reference here and are not record-checked.
    if (frameCount < 2)
        return std::string();
    const ScenePack::MeshFrame& first = object.meshframe(0);
    for (int c = 1; c < frameCount; ++c)
    {
        const ScenePack::MeshFrame& frame = object.meshframe(c);
        // Times must strictly rise; for example, times 0, 40, 40 are refused at frame 2.
        if (frame.time() <= object.meshframe(c - 1).time())
            return FormatTemp("mesh frame %d at %d ms does not follow frame %d at %d ms", c, frame.time(), c - 1,
                              object.meshframe(c - 1).time());
        if (frame.mesh_size() != first.mesh_size())
            return FormatTemp("mesh frame %d holds %d meshes, the first frame %d", c, frame.mesh_size(),
                              first.mesh_size());
        for (int i = 0; i < frame.mesh_size(); ++i)
        {
            const ScenePack::Mesh& mesh = frame.mesh(i);
            // Mesh i of the first frame exists because the mesh counts were found equal just
            // above.
            if (mesh.numvertices() != first.mesh(i).numvertices())
                return FormatTemp("mesh %d of frame %d holds %d vertices, of the first frame %d", i, c,
                                  mesh.numvertices(), first.mesh(i).numvertices());
            const std::string problem = FindMeshRecordProblem(mesh);
            if (!problem.empty())
                return FormatTemp("mesh %d of frame %d %s", i, c, problem.c_str());
        }
    }
    return std::string();
}
