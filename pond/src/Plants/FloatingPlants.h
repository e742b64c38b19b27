// The floating plants of the pond, duckweed and water lily leaves, riding the ripples: each frame
// every plant in view is tilted and lifted onto the plane through three points of the water surface
// around it. The surface's heights are small, so they are exaggerated by a rocking factor first.
// Each pose is made from the plant's rest matrix, never from the last pose, so nothing drifts.
//
//   CFloatingPlants plants(manager);
//   plants.Attach(scene);                     // after the water is set up
//   plants.Update(heightAt, rockFactor);      // each frame, after the water was updated
//   plants.Release();                         // before the scene goes
#pragma once

#include <d3dx9math.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class CDeviceManager;
class GeomObject;
class Scene;

struct WaterlilyRecord
{
    GeomObject* object = nullptr;  // the scene's
    // On a circle of radius 45 around the plant's place at set-up, at -90, 30 and 150 degrees from
    // the x axis; only their x and y are used.
    std::array<D3DXVECTOR3, 3> samplePoints;
    D3DXMATRIX restMatrix;
};

class CFloatingPlants
{
public:
    // The water's height under a world point (0 where there is no water grid).
    using HeightSource = std::function<float(const D3DXVECTOR3& point)>;

    // The radius of the circle the water is sampled on around a plant.
    static constexpr float kSampleRadius = 45.0f;

    explicit CFloatingPlants(CDeviceManager& manager);
    CFloatingPlants(const CFloatingPlants&) = delete;
    CFloatingPlants& operator=(const CFloatingPlants&) = delete;

    // Takes every duckweed ("Duckweed01_<n>") and then every water lily ("Waterlily<n>") of the
    // scene in name order and draws them without depth writes from now on. A plant without a mesh
    // is left out with a log line.
    void Attach(Scene& scene);
    // Poses every plant in the current camera's view on the water; the others keep their pose.
    void Update(const HeightSource& heightAt, float rockFactor);
    // The scene may go afterwards.
    void Release();

    const std::vector<WaterlilyRecord>& GetRecords() const { return m_Records; }
    std::vector<GeomObject*> GetObjects() const;

private:
    void Add(GeomObject& object);
    void Pose(const WaterlilyRecord& record, const HeightSource& heightAt, float rockFactor) const;

    CDeviceManager& m_Manager;
    std::vector<WaterlilyRecord> m_Records;
};

// The local matrix that lays a plant at rest onto the plane through three world points; nothing
// when the points stand on a vertical plane.
std::optional<D3DXMATRIX> FloatingPose(const D3DXMATRIX& rest, const std::array<D3DXVECTOR3, 3>& points);
