// Prints what the pond scene costs a frame: the application's frame (clear, the pond as the
// application assembles and draws it, present) against an empty frame (clear and present) on the
// same device at the display mode's size, as a ratio, with the scene's load time, the frame rates
// and the triangles and draw calls of one frame, at graphics quality 3 and 4; the caustic's own pass
// (the water grid drawn into the caustic texture) is timed apart. Textures are sampled and loaded as
// the renderer does (the shell's filtering and the control file's "MipMapNumber"). Run it from the
// build folder in a display:
//   cd build && ../tools/wine-run.sh pond/SceneFrameBenchmark.exe [frames]
#include "App/CausticPass.h"
#include "App/PondwickApp.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/RenderStatistics.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/TextureFiltering.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Node.h"
#include "Engine/Tuning/TuningControl.h"
#include "Lighting/Caustic.h"

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
constexpr int kDefaultFrames = 200;
constexpr int kQualities[] = {3, 4};
const D3DCOLOR kSkyColor = D3DCOLOR_XRGB(150, 180, 200);

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DrawFrame(IDirect3DDevice9* device, const std::function<void()>& draw)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kSkyColor, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene()))
    {
        draw();
        device->EndScene();
    }
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Milliseconds a frame over the frames, after a few frames of warming up.
double MeasureFrames(IDirect3DDevice9* device, int frames, const std::function<void()>& draw)
{
    for (int i = 0; i < 5; ++i)
        DrawFrame(device, draw);
    return 1000.0 * Seconds([&] {
               for (int i = 0; i < frames; ++i)
                   DrawFrame(device, draw);
           }) /
           frames;
}

// The samplers, default render states and texture mip levels as the shell sets them up before the
// scene loads: anisotropic filtering allowed (the setting's default) and the control file's
// "MipMapNumber".
void SetUpTexturesAsTheRenderer(IDirect3D9* direct3D, IDirect3DDevice9* device, TuningControl& tuning)
{
    D3DCAPS9 caps = {};
    device->GetDeviceCaps(&caps);
    D3DADAPTER_IDENTIFIER9 adapter = {};
    direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &adapter);
    ApplyTextureFiltering(*CDeviceManager::GetInstance(), caps, adapter.DeviceId, true,
                          *tuning.GetValuePointerWithDefault("MipMapNumber", 1.0f));
}

struct SFrameCounts
{
    uint32_t triangles = 0;
    uint32_t drawCalls = 0;
};

// What the meshes drew in one frame, by the engine's render statistics.
SFrameCounts CountFrame(IDirect3DDevice9* device, const std::function<void()>& draw)
{
    RenderStatistics::ResetFaces();
    RenderStatistics::ResetDrawCalls();
    DrawFrame(device, draw);
    return {RenderStatistics::GetFaces(), RenderStatistics::GetDrawCalls()};
}

// The pond at the quality: its load, its frame against the empty one and the caustic pass alone.
bool BenchmarkQuality(int quality, IDirect3D9* direct3D, IDirect3DDevice9* device, D3DPRESENT_PARAMETERS& params,
                      int frames, double empty)
{
    CPondwickApp application("");
    application.Devices().UseDevice(device, params);
    application.Tuning().LoadFile(SCENE_BENCHMARK_DATA_FOLDER "/ControlFile.txt", 0);
    SetUpTexturesAsTheRenderer(direct3D, device, application.Tuning());
    application.SettingsValues().Get("DisableSound") = NodeValue(1);
    application.SettingsValues().Get("GraphicsQuality") = NodeValue(quality);
    const double loadSeconds = Seconds([&] { application.InitScene(); });
    if (!application.GetScene() || application.GetScene()->GetStepCount() == 0)
    {
        printf("The scene pack did not load: run from the build folder\n");
        return false;
    }
    const double scene = MeasureFrames(device, frames, [&application] { application.RenderScene(); });
    const SFrameCounts counts = CountFrame(device, [&application] { application.RenderScene(); });
    CCaustic* const caustic = application.GetCaustic();
    const bool hasCaustic = caustic && caustic->IsInitialised();
    const double causticPass = hasCaustic ? MeasureFrames(device, frames, [&] {
        RenderCausticPass(*caustic, application.GetWater(), *CDeviceManager::GetInstance(), application.Tuning());
    }) - empty : 0.0;
    printf("Quality %d\n", quality);
    printf("  Scene load                %9.3f s (%d steps)\n", loadSeconds, application.GetScene()->GetStepCount());
    printf("  Scene frame               %9.3f ms (%.1f frames a second)\n", scene, 1000.0 / scene);
    printf("  Scene frame / empty frame %9.2f\n", scene / empty);
    if (hasCaustic)
        printf("  Caustic pass              %9.3f ms (%.0f %% of the scene frame)\n", causticPass,
               100.0 * causticPass / scene);
    else
        printf("  Caustic pass              none (the caustic did not initialise)\n");
    printf("  Triangles a frame         %9u\n", counts.triangles);
    printf("  Draw calls a frame        %9u\n", counts.drawCalls);
    application.ReleaseScene();
    application.SetMainScene(nullptr);
    EffectManager::DestroyInstance();
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : kDefaultFrames;
    GlobalLog.Open("SceneFrameBenchmark.log");
    Storage::CDiskStorage buildFolder;
    buildFolder.SetRoot(".");
    Storage::CDiskStorage effects;
    effects.SetRoot(SCENE_BENCHMARK_DATA_FOLDER "/effects");
    Storage::GetMainStorage()->AddStorage(&buildFolder, false);
    Storage::GetMainStorage()->AddStorage(&effects, false);

    ComRef<IDirect3D9> direct3D;
    direct3D.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    D3DDISPLAYMODE mode = {};
    if (!direct3D || FAILED(direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
    {
        printf("No Direct3D\n");
        return 1;
    }
    const HWND window = CreateWindowExA(0, "STATIC", "SceneFrameBenchmark", WS_POPUP | WS_VISIBLE, 0, 0, int(mode.Width),
                                        int(mode.Height), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = mode.Width;
    params.BackBufferHeight = mode.Height;
    params.BackBufferFormat = mode.Format;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ComRef<IDirect3DDevice9> device;
    if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                      &device)))
    {
        printf("No Direct3D device\n");
        return 1;
    }
    CDeviceManager::GetInstance()->SetDevice(device.Get());

    printf("Display mode                %u x %u\n", mode.Width, mode.Height);
    const double empty = MeasureFrames(device.Get(), frames, [] {});
    printf("Empty frame                 %9.3f ms (%.1f frames a second)\n", empty, 1000.0 / empty);
    for (const int quality : kQualities)
    {
        if (!BenchmarkQuality(quality, direct3D.Get(), device.Get(), params, frames, empty))
            return 1;
    }
    CDeviceManager::GetInstance()->SetDevice(nullptr);
    device = nullptr;
    DestroyWindow(window);
    return 0;
}
