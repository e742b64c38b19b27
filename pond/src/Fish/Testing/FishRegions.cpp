/*
 * Loads the regions for fish tests from two files. LoadFishRegions first reads six region keys
 * from a whitespace-separated control file through ReadControlValues. It then parses the JSON
 * export and appends its camera positions and obstacle boxes to the given FishRegions. BuildGrid
 * and TrajectorySettings turn the loaded keys into a static grid over a camera's region, and into
 * trajectory limits at a given aspect ratio. AddObstacleObjects copies the obstacle boxes into a
 * scene as named box objects, and PlaceRegionCamera and GoalOfKind build a placed camera and a
 * goal of one kind for tests.
 */
#include "FishRegions.h"

#include "PondFishTuning.h"

#include "SceneObjectsTestSupport.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace
{
// Needs an array of at least three numbers; a shorter array or a non-number throws a json
// exception, which LoadFishRegions catches.
D3DXVECTOR3 ReadVector(const nlohmann::json& value)
{
    return D3DXVECTOR3(value.at(0).get<float>(), value.at(1).get<float>(), value.at(2).get<float>());
}

// The region keys of the control file.
bool ReadKeys(const std::string& path, FishRegionKeys& keys, std::string& error)
{
    // The pointers write straight into keys, so a read that fails on a missing key may already
    // have set some of the other fields.
    return ReadControlValues(path,
                             {
                                 {"Fish.AquaSystem.STATIC.RegionSizeY", &keys.RegionSizeY},
                                 {"Fish.AquaSystem.STATIC.CageSize", &keys.CageSize},
                                 {"Fish.Trajectory.VisibleRect.left", &keys.VisibleLeft},
                                 {"Fish.Trajectory.VisibleRect.top", &keys.VisibleTop},
                                 {"Fish.Trajectory.VisibleRect.right", &keys.VisibleRight},
                                 {"Fish.Trajectory.VisibleRect.bottom", &keys.VisibleBottom},
                             },
                             error);
}
}  // namespace

// Each line's first word is a name and its second a float, and any words after that are ignored:
// "Fish.AquaSystem.STATIC.CageSize 17 x" sets CageSize to 17. A key on several lines keeps its
// last value.
bool ReadControlValues(const std::string& path, const std::map<std::string, float*>& wanted, std::string& error)
{
    std::ifstream file(path);
    if (!file)
    {
        error = "cannot open " + path;
        return false;
    }
    std::set<std::string> found;
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream words(line);
        std::string name;
        float value = 0;
        // Blank lines, and lines whose second word is not a number, fail here and are skipped.
        if (!(words >> name >> value))
            continue;
        const auto key = wanted.find(name);
        if (key == wanted.end())
            continue;
        *key->second = value;
        found.insert(name);
    }
    // Runs only after the whole file is read; the map iterates in sorted order, so the error names
    // the alphabetically first missing key.
    for (const auto& key : wanted)
    {
        if (!found.count(key.first))
        {
            error = path + " has no line for " + key.first;
            return false;
        }
    }
    return true;
}

void FishRegions::BuildGrid(CAquaStaticGrid& grid, const D3DXVECTOR3& cameraPosition, float aspect) const
{
    // The two sizes passed are depth × aspect and depth: RegionSizeY 1700 at 4:3 gives about 2267
    // and 1700. Cells are cubes CageSize on a side.
    const float depth = Keys.RegionSizeY;
    grid.Setup(GetRegionBox(cameraPosition, depth * aspect, depth, kBottom, kTop),
               D3DXVECTOR3(Keys.CageSize, Keys.CageSize, Keys.CageSize));
    for (const FishObstacle& obstacle : Obstacles)
        grid.MarkBox(obstacle.Box, true, true);
}

void FishRegions::AddObstacleObjects(Scene& scene) const
{
    // Numbering starts at 2, so obstacle 0 is "Bbox002" and obstacle 9 is "Bbox011".
    for (size_t b = 0; b < Obstacles.size(); ++b)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Bbox%03zu", b + 2);
        scene.AddObject(MakeBoxObject(name, Obstacles[b].Box.Min, Obstacles[b].Box.Max));
    }
}

FishTrajectorySettings FishRegions::TrajectorySettings(float aspect) const
{
    // The visible rectangle's sides widen with the aspect ratio over that of 4:3.
    const float widening = FishAspectFactor(aspect);
    FishTrajectorySettings settings;
    // The angle, shadow and size values are fixed here; only the visible rectangle comes from the
    // keys.
    settings.MaxAngleA = 25;
    settings.MaxAngleB = 12;
    settings.ShadowVisibleDisplX = 1000;
    settings.ShadowVisibleDisplY = 1000;
    settings.VisibleSizeFactor = 2;
    // Only left and right are widened. Top and bottom pass through unchanged, and each cast
    // truncates toward zero.
    settings.VisibleRectLeft = static_cast<int32_t>(widening * Keys.VisibleLeft);
    settings.VisibleRectTop = static_cast<int32_t>(Keys.VisibleTop);
    settings.VisibleRectRight = static_cast<int32_t>(widening * Keys.VisibleRight);
    settings.VisibleRectBottom = static_cast<int32_t>(Keys.VisibleBottom);
    return settings;
}

bool LoadFishRegions(const std::string& exportFile, const std::string& controlFile, FishRegions& regions,
                     std::string& error)
{
    // The keys are read before the export is opened, so a bad control file fails first. Cameras
    // and obstacles are appended, not cleared, so loading twice duplicates them.
    if (!ReadKeys(controlFile, regions.Keys, error))
        return false;
    std::ifstream file(exportFile);
    if (!file)
    {
        error = "cannot open " + exportFile;
        return false;
    }
    try
    {
        // Any parse error, missing field or wrong type throws. Entries already pushed before the
        // throw stay in regions.
        const nlohmann::json root = nlohmann::json::parse(file);
        for (const nlohmann::json& camera : root.at("cameras"))
            regions.Cameras.push_back({camera.at("name").get<std::string>(), ReadVector(camera.at("position"))});
        for (const nlohmann::json& obstacle : root.at("obstacles"))
            regions.Obstacles.push_back(
                {obstacle.at("name").get<std::string>(),
                 SortedBox(ReadVector(obstacle.at("min")), ReadVector(obstacle.at("max")))});
    }
    catch (const nlohmann::json::exception& failure)
    {
        error = exportFile + ": " + failure.what();
        return false;
    }
    return true;
}

std::unique_ptr<Camera> PlaceRegionCamera(const FishRegionCamera& region)
{
    // Only the translation is set, so the camera keeps an identity orientation.
    auto camera = std::make_unique<Camera>(region.Name);
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, region.Position.x, region.Position.y, region.Position.z);
    camera->SetWorldMatrix(place);
    return camera;
}

FishGoal GoalOfKind(int32_t kind)
{
    // kind must be 0, 1 or 2, the three weight slots. With only that weight nonzero, the chooser
    // draws a goal of that kind.
    std::vector<float> weights(3, 0.0f);
    weights[size_t(kind)] = 1.0f;
    CFishGoalChooser chooser;
    chooser.SetSettings({weights, kDefaultResearchPoints});
    return chooser.ChooseGoal(nullptr);
}
