// The real regions for the fish tests and the benchmark: the cameras and obstacle boxes that the
// scene generator exports beside the pack, the region keys of the control file, and the grids and
// trajectory settings the fish system makes of them at a given aspect ratio.
//   FishRegions regions;
//   std::string error;
//   ASSERT_TRUE(LoadFishRegions(FISH_REGIONS_FILE, FISH_CONTROL_FILE, regions, error)) << error;
//   CAquaStaticGrid grid;
//   regions.BuildGrid(grid, regions.Cameras[0].Position, kAspect16x9);
#pragma once

#include "AquaStaticGrid.h"
#include "FishGoalChooser.h"
#include "FishSettings.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Scene;

constexpr float kAspect4x3 = 4.0f / 3.0f;
constexpr float kAspect16x9 = 16.0f / 9.0f;
// The pond's Research targets in normalised region coordinates.
inline const std::vector<D3DXVECTOR3> kDefaultResearchPoints = {
    {0.5f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}, {0.5f, 0.4f, 0.6f}, {0.3f, 0.4f, 0.6f}, {0.35f, 0.6f, 0.3f}};

struct FishRegionCamera
{
    std::string Name;
    D3DXVECTOR3 Position;
};

struct FishObstacle
{
    std::string Name;
    GridBox Box;
};

// The control file's region keys.
struct FishRegionKeys
{
    float RegionSizeY = 0;
    float CageSize = 0;
    float VisibleLeft = 0;
    float VisibleTop = 0;
    float VisibleRight = 0;
    float VisibleBottom = 0;
};

struct FishRegions
{
    // The region heights the scene assembly passes.
    static constexpr float kBottom = -500.0f;
    static constexpr float kTop = 15.0f;

    std::vector<FishRegionCamera> Cameras;
    std::vector<FishObstacle> Obstacles;
    FishRegionKeys Keys;

    // Sets the grid up over the camera's region and marks every obstacle permanent.
    void BuildGrid(CAquaStaticGrid& grid, const D3DXVECTOR3& cameraPosition, float aspect) const;
    // The obstacles as the pack holds them, box objects numbered from "Bbox002", for a fish system
    // made on the scene to mark.
    void AddObstacleObjects(Scene& scene) const;
    // The default angle limits and the visible rectangle of the keys at the aspect ratio.
    FishTrajectorySettings TrajectorySettings(float aspect) const;
};

// The first number after each named key in a control file; false, with the reason, when the file
// cannot be read or lacks one of the keys.
bool ReadControlValues(const std::string& path, const std::map<std::string, float*>& wanted, std::string& error);

bool LoadFishRegions(const std::string& exportFile, const std::string& controlFile, FishRegions& regions,
                     std::string& error);

// A bare scene camera at the region camera's place (its world position is all the fish read).
std::unique_ptr<Camera> PlaceRegionCamera(const FishRegionCamera& region);
// A goal of one kind as the chooser fills it (its draws from the random source).
FishGoal GoalOfKind(int32_t kind);
