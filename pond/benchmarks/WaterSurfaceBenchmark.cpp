// Prints what the water costs on one core: a frame's update (a step and the vertex rewrite) on the
// grids of the lowest and the highest graphics quality, and the warm-up of a simulated minute.
// Goal: fish and water together under 2 ms a frame. Run it from the build folder.
#include "Water/Testing/WaterTestCamera.h"
#include "Water/WaterSurface.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/GlobalTimer.h"

#include <chrono>
#include <cstdio>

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
}  // namespace

int main()
{
    const SGridSize sizes[] = {{"quality 0", 40, 2, 2, 2, 2},
                               {"quality 1-2", 80, 2, 3, 2, 3},
                               {"quality 3+ with caustic", 80, 70, 55, 21, 3}};
    for (const SGridSize& size : sizes)
        Measure(size);
    return 0;
}
