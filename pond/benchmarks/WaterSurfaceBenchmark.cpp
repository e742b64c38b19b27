// Prints what the water costs on one core: a frame's update (a step and the vertex rewrite) on the
// grids of each graphics quality, the warm-up of a simulated minute, and the damping tables of the
// generated pond pack (every "Camera.." of it, the plants and the pond's shape). Goal: fish and
// water together under 2 ms a frame. Run it from the build folder, where the pack lies:
//   cd build && wine pond/src/Water/WaterSurfaceBenchmark.exe
#include "Water/Testing/WaterTestCamera.h"
#include "Water/WaterSurface.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Log.h"

#include <chrono>
#include <cstdio>
#include <regex>

namespace
{
struct SGridSize
{
    const char* name;
    uint16_t rows;
    uint16_t left, top, right, bottom;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Measure(const SGridSize& size)
{
    CWaterSurface water(*CDeviceManager::GetInstance(), *CVertexBufferManager::GetInstance(),
                        *CIndexBufferManager::GetInstance());
    water.SetGridSize(size.rows, 4.0f / 3.0f);
    water.SetExtents(size.left, size.top, size.right, size.bottom);
    water.SetPlane(D3DXPLANE(0, 0, 1, 0));
    water.SetViscosity(0.0008f);
    water.SetNormalScale(1.1f, 1.1f, 1.0f);
    water.SetUpdateRate(50.0f);
    const float emitters[5][4] = {{1.7f, 8.9f, 0.1f, 1.8f}, {5.6f, 10.1f, 0.5f, 2.0f}, {9.4f, 15.7f, 1.5f, 4.0f},
                                  {14.3f, 25.5f, 2.0f, 6.0f}, {17.3f, 30.5f, 2.0f, 9.0f}};
    for (const auto& e : emitters)
        water.AddWaveEmitter(e[0], e[1], e[2], e[3], nullptr);
    const auto camera = MakeWaterTestCamera("Camera01", 700.0f, 80.0f, 42.0f, 4.0f / 3.0f);
    water.AddCamera(camera.get());
    water.SetCamera(camera.get());

    auto start = std::chrono::steady_clock::now();
    water.WarmUp(60.0f, 0.03f);
    const double warmUp = MillisecondsSince(start);

    constexpr int kFrames = 500;
    start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        // Every frame a step is due, as at 50 steps a second and fewer frames.
        water.GetStepTimer().SetTime(1.0f);
        water.Update();
    }
    const double update = MillisecondsSince(start) / kFrames;
    std::printf("%-22s %3i x %3i: Update %.3f ms a frame, WarmUp(60, 0.03) %.1f ms\n", size.name, water.GetWidth(),
                water.GetHeight(), update, warmUp);
}
// The damping tables of the pond pack at quality 3 and above; the scene loads without a device.
void MeasureDamping()
{
    Storage::CDiskStorage buildFolder;
    buildFolder.SetRoot(".");
    Storage::GetMainStorage()->AddStorage(&buildFolder, false);
    Scene scene(nullptr);
    if (scene.ParseScenePack("PONDWICK.SSS") <= 0)
    {
        std::printf("No PONDWICK.SSS here: run from the build folder for the damping figures\n");
        return;
    }
    scene.Load("PONDWICK.SSS", nullptr);
    CWaterSurface water(*CDeviceManager::GetInstance(), *CVertexBufferManager::GetInstance(),
                        *CIndexBufferManager::GetInstance());
    water.SetGridSize(80, 4.0f / 3.0f);
    water.SetExtents(70, 55, 21, 3);
    water.SetPlane(D3DXPLANE(0, 0, 1, 0));
    const std::regex cameraName("Camera..");
    for (const auto& [name, object] : scene.GetObjects())
    {
        if (object->GetType() != Object::kCamera || !std::regex_match(name, cameraName))
            continue;
        Camera* const camera = static_cast<Camera*>(object.get());
        camera->SetAspectRatio(4.0f / 3.0f);
        water.AddCamera(camera);
    }
    struct SObjects
    {
        const char* pattern;
        float factor;
    };
    const SObjects kinds[] = {{"Duckweed01_\\d+", 0.99f}, {"Waterlily\\d+", 0.95f}, {"Pond_shape01", 0.0f}};
    const auto start = std::chrono::steady_clock::now();
    int objects = 0;
    for (const SObjects& kind : kinds)
    {
        const std::regex pattern(kind.pattern);
        for (const auto& [name, object] : scene.GetObjects())
        {
            if (object->GetType() != Object::kGeomObject || !std::regex_match(name, pattern))
                continue;
            water.ComputeDamping(kind.factor, static_cast<const GeomObject&>(*object));
            ++objects;
        }
    }
    std::printf("ComputeDamping on the pack: %zu cameras x %i x %i points, %i objects: %.0f ms\n",
                water.GetCameras().size(), water.GetWidth(), water.GetHeight(), objects, MillisecondsSince(start));
}
}  // namespace

int main()
{
    const SGridSize sizes[] = {{"quality 0", 40, 2, 2, 2, 2},
                               {"quality 1-2", 80, 2, 3, 2, 3},
                               {"quality 3+ with caustic", 80, 70, 55, 21, 3}};
    for (const SGridSize& size : sizes)
        Measure(size);
    MeasureDamping();
    return 0;
}
