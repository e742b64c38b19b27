/*
 * Checks a parsed scene pack's materials, geometry objects, lights and cameras for what the
 * message schema leaves open. Every matrix frame of an object must hold 16 values, and metadata,
 * when present, must be valid JSON. Each check returns an empty string, or the text of the first
 * problem with its owner named.
 */
#include "Scene/Graph/ScenePackCheck.h"

#include "Engine/Utils/Log.h"

#include <nlohmann/json.hpp>

namespace
{
constexpr int kMatrixValues = 16;

std::string CheckMatrix(const ScenePack::Matrix& matrix, const std::string& owner)
{
    if (matrix.values_size() == kMatrixValues)
        return std::string();
    return FormatTemp("%s holds %d matrix values instead of %d", owner.c_str(), matrix.values_size(), kMatrixValues);
}

std::string CheckMetadata(bool present, const std::string& metadata, const std::string& owner)
{
    // Absent metadata passes; metadata that is present but empty fails, since an empty string is
    // no JSON.
    if (!present || nlohmann::json::accept(metadata))
        return std::string();
    return owner + " has metadata that is no valid JSON";
}

std::string CheckObject(const ScenePack::ObjectProperties& object, const char* kind)
{
    const std::string owner = std::string(kind) + " " + object.name();
    // Frames are checked in order before the metadata, so a bad frame 0 is reported and nothing
    // after it is looked at.
    for (int i = 0; i < object.matrixframe_size(); ++i)
    {
        const std::string problem = CheckMatrix(object.matrixframe(i).matrix(), owner + FormatTemp(" frame %d", i));
        if (!problem.empty())
            return problem;
    }
    return CheckMetadata(object.has_metadata(), object.metadata(), owner);
}

}  // namespace

// The meshes check themselves when their object is made (MeshCheck.h): a bad mesh is left out and
// the rest of the scene loads.
std::string FindGeomObjectProblem(const ScenePack::GeomObject& object)
{
    return CheckObject(object.object(), "object");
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
    // The projection is only checked once the camera's object part is clean.
    return CheckMatrix(camera.projectionmatrix(), "the projection of camera " + camera.object().name());
}

std::string FindLightProblem(const ScenePack::Light& light)
{
    return CheckObject(light.object(), "light");
}
