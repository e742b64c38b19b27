/*
 * Validates a decoded scene pack and reports the first problem as text, empty when none is found.
 * Each object's matrix frames must hold 16 values and present metadata must parse as JSON;
 * geometry objects then check every mesh of every frame for a known vertex format, a vertex byte
 * length of count times stride, two bytes per index and indices below the vertex count. Cameras
 * also check their projection matrix, materials only their metadata.
 */
#include "Scene/ScenePackCheck.h"

#include "Engine/Scene/VertexFormat.h"
#include "Engine/Utils/Log.h"

#include <nlohmann/json.hpp>

namespace
{
constexpr int kMatrixValues = 16;
constexpr size_t kIndexBytes = 2;

std::string CheckMatrix(const ScenePack::Matrix& matrix, const std::string& owner)
{
    if (matrix.values_size() == kMatrixValues)
        return std::string();
    return FormatTemp("%s holds %d matrix values instead of %d", owner.c_str(), matrix.values_size(), kMatrixValues);
}

std::string CheckMetadata(bool present, const std::string& metadata, const std::string& owner)
{
    // Absent metadata passes whatever its text holds.
    if (!present || nlohmann::json::accept(metadata))
        return std::string();
    return owner + " has metadata that is no valid JSON";
}

std::string CheckObject(const ScenePack::ObjectProperties& object, const char* kind)
{
    const std::string owner = std::string(kind) + " " + object.name();
    for (int i = 0; i < object.matrixframe_size(); ++i)
    {
        // The first bad frame stops the scan, named by kind, object name and frame number.
        const std::string problem = CheckMatrix(object.matrixframe(i).matrix(), owner + FormatTemp(" frame %d", i));
        if (!problem.empty())
            return problem;
    }
    return CheckMetadata(object.has_metadata(), object.metadata(), owner);
}

std::string CheckIndices(const ScenePack::Mesh& mesh, const std::string& owner)
{
    const int64_t count = mesh.numindices();
    // A negative count, or a length that is not exactly two bytes per index, fails; 3 indices need
    // 6 bytes.
    if (count < 0 || mesh.indices().size() != static_cast<size_t>(count) * kIndexBytes)
        return owner + FormatTemp(" holds %u index bytes for %d indices", static_cast<unsigned>(mesh.indices().size()), mesh.numindices());
    const auto* const bytes = reinterpret_cast<const unsigned char*>(mesh.indices().data());
    for (int64_t i = 0; i < count; ++i)
    {
        // Indices are little-endian 16-bit values: bytes 0x05, 0x01 give 261.
        const int index = bytes[2 * i] | bytes[2 * i + 1] << 8;
        // An index equal to the vertex count is out of range too, so a mesh with no vertices fails
        // on any index.
        if (index >= mesh.numvertices())
            return owner + FormatTemp(" has index %d of a vertex beyond its %d vertices", index, mesh.numvertices());
    }
    return std::string();
}

std::string CheckMesh(const ScenePack::Mesh& mesh, const std::string& owner)
{
    std::vector<VertexFormat::TElement> layout;
    const uint32_t format = static_cast<uint32_t>(mesh.vertexformat());
    // The format is checked first because GetVertexSize gives 0 for a rejected code, and such a
    // mesh would otherwise pass the size check with empty vertex bytes.
    if (!VertexFormat::GetLayout(format, layout))
        return owner + FormatTemp(" has the unknown vertex format 0x%X", format);
    // The product is formed in 64 bits so a large count times the stride cannot overflow.
    const int64_t vertexBytes = static_cast<int64_t>(mesh.numvertices()) * VertexFormat::GetVertexSize(format);
    if (mesh.numvertices() < 0 || static_cast<int64_t>(mesh.vertices().size()) != vertexBytes)
    {
        return owner + FormatTemp(" holds %u vertex bytes for %d vertices of format 0x%X", static_cast<unsigned>(mesh.vertices().size()),
                                  mesh.numvertices(), format);
    }
    return CheckIndices(mesh, owner);
}
}  // namespace

std::string FindGeomObjectProblem(const ScenePack::GeomObject& object)
{
    const std::string problem = CheckObject(object.object(), "object");
    if (!problem.empty())
        return problem;
    // Meshes are checked only after the object's own record passes.
    for (int frame = 0; frame < object.meshframe_size(); ++frame)
    {
        for (int i = 0; i < object.meshframe(frame).mesh_size(); ++i)
        {
            const std::string owner = FormatTemp("mesh %d of frame %d of object %s", i, frame, object.object().name().c_str());
            const std::string meshProblem = CheckMesh(object.meshframe(frame).mesh(i), owner);
            if (!meshProblem.empty())
                return meshProblem;
        }
    }
    return std::string();
}

std::string FindMaterialProblem(const ScenePack::Material& material)
{
    return CheckMetadata(material.has_metadata(), material.metadata(), "material " + material.name());
}

std::string FindCameraProblem(const ScenePack::Camera& camera)
{
    const std::string problem = CheckObject(camera.object(), "camera");
    if (!problem.empty())
        return problem;
    return CheckMatrix(camera.projectionmatrix(), "the projection of camera " + camera.object().name());
}

std::string FindLightProblem(const ScenePack::Light& light)
{
    return CheckObject(light.object(), "light");
}
