// Prints what the pond scene costs a frame at graphics qualities 3 and 4, at 1280 x 1024 and at
// 800 x 600: the application's frame (clear, the pond as the application assembles and draws it,
// present) against an empty frame (clear and present) on a device of the same size in the same run,
// as a ratio; that frame split into the engine's own work (the same frame on a device that takes
// every call but draws nothing: the updates, culling, sorting and state setting) and the rendering
// (the rest of the frame: Wine's Direct3D runs on the program's own thread, so the time the drawing
// calls take is the rendering's, not the engine's); each pass drawn alone in a frame that waits for
// the renderer, less such a frame without it (the caustic's own pass, the water grid drawn into the
// caustic texture, from quality 3; with shadows, at quality 4, the shadow pass's maps, blurs and
// masks apart), and the engine's own work of the underwater, fish, water and above-water passes;
// the triangles and draw calls of one frame; and the fish's and the water's update on one core.
// Textures are sampled and loaded as the renderer does (the shell's filtering and the control file's
// "MipMapNumber"). Run it from the build folder in a display:
//   cd build && ../tools/wine-run.sh pond/SceneFrameBenchmark.exe [frames] [width x height] [quality]
// The refraction target takes the display's size, as a full-screen run has it: measure a size in
// a display of that size (a size or a quality given measures that one alone).
#include "DrawSkippingDevice.h"

#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Water/WaterSurface.h"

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
#include "Lighting/CausticPass.h"
#include "Lighting/ShadowRenderer.h"

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace
{
constexpr int kDefaultFrames = 200;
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

// The machine is shared: the frames are timed in a few runs and the quickest run counts.
constexpr int kRuns = 3;

// Milliseconds a call of the work over the calls, the quickest of a few runs.
double BestOfRuns(int calls, const std::function<void()>& work)
{
    const int perRun = std::max(1, calls / kRuns);
    double best = 0.0;
    for (int run = 0; run < kRuns; ++run)
    {
        const double seconds = Seconds([&] {
            for (int i = 0; i < perRun; ++i)
                work();
        });
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return 1000.0 * best / perRun;
}

// Milliseconds a frame, after a few frames of warming up.
double MeasureFrames(IDirect3DDevice9* device, int frames, const std::function<void()>& draw)
{
    for (int i = 0; i < 5; ++i)
        DrawFrame(device, draw);
    return BestOfRuns(frames, [&] { DrawFrame(device, draw); });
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

// Waits until the renderer has done everything asked of it so far: the software renderer's own
// threads may still be filling pixels after the calls have returned.
void WaitForRenderer(IDirect3DDevice9* device)
{
    ComRef<IDirect3DQuery9> query;
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || !query)
        return;
    query->Issue(D3DISSUE_END);
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
    {
    }
}

// Milliseconds a frame that draws only the pass and waits for the renderer.
double MeasurePass(IDirect3DDevice9* device, int frames, const std::function<void()>& draw)
{
    const auto frame = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSkyColor, 1.0f, 0);
        if (SUCCEEDED(device->BeginScene()))
        {
            draw();
            device->EndScene();
        }
        WaitForRenderer(device);
    };
    frame();
    return BestOfRuns(frames, frame);
}

// Milliseconds a frame of the drawing costs the engine alone: the frame with the device's drawing
// off, so that every call but those that make pixels reaches the device as in a drawn frame.
double MeasureEngineWork(IDrawSkippingDevice* device, int frames, const std::function<void()>& draw)
{
    device->SetDrawing(false);
    const double milliseconds = MeasureFrames(device, frames, draw);
    device->SetDrawing(true);
    return milliseconds;
}

// Milliseconds a call of the work, on the calling thread.
double MeasureWork(int calls, const std::function<void()>& work)
{
    work();
    return BestOfRuns(calls, work);
}

struct SDevice
{
    HWND window = nullptr;
    D3DPRESENT_PARAMETERS params = {};
    // The application and the device manager use the real device through the wrapper alone.
    ComRef<IDrawSkippingDevice> device;
};

bool CreateBenchmarkDevice(IDirect3D9* direct3D, const D3DDISPLAYMODE& mode, UINT width, UINT height, SDevice& out)
{
    out.window = CreateWindowExA(0, "STATIC", "SceneFrameBenchmark", WS_POPUP | WS_VISIBLE, 0, 0, int(width),
                                 int(height), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    out.params.BackBufferWidth = width;
    out.params.BackBufferHeight = height;
    out.params.BackBufferFormat = mode.Format;
    out.params.BackBufferCount = 1;
    out.params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    out.params.hDeviceWindow = out.window;
    out.params.Windowed = TRUE;
    out.params.EnableAutoDepthStencil = TRUE;
    out.params.AutoDepthStencilFormat = D3DFMT_D24S8;
    out.params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ComRef<IDirect3DDevice9> real;
    if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, out.window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &out.params, &real)))
        return false;
    out.device = MakeDrawSkippingDevice(real.Get());
    return bool(out.device);
}

// One quality at one size: the pond assembled on a device of its own, measured, released.
bool MeasurePond(IDirect3D9* direct3D, const D3DDISPLAYMODE& mode, int quality, UINT width, UINT height, int frames)
{
    SDevice made;
    if (!CreateBenchmarkDevice(direct3D, mode, width, height, made))
    {
        printf("No Direct3D device of %u x %u\n", width, height);
        return false;
    }
    IDrawSkippingDevice* const device = made.device.Get();
    CDeviceManager::GetInstance()->SetDevice(device);
    bool loaded = false;
    {
        CPondwickApp application("");
        application.Devices().UseDevice(device, made.params);
        D3DCAPS9 caps = {};
        device->GetDeviceCaps(&caps);
        application.Devices().SetDeviceCaps(caps);
        application.Tuning().LoadFile(SCENE_BENCHMARK_DATA_FOLDER "/ControlFile.txt", 0);
        SetUpTexturesAsTheRenderer(direct3D, device, application.Tuning());
        application.SettingsValues().Get("DisableSound") = NodeValue(1);
        application.SettingsValues().Get("GraphicsQuality") = NodeValue(quality);
        const double loadSeconds = Seconds([&] { application.InitScene(); });
        Scene* const scene = CPondAppAccess::GetScene(application);
        loaded = scene && scene->GetStepCount() > 0;
        if (loaded)
        {
            const double empty = MeasureFrames(device, frames, [] {});
            const double full = MeasureFrames(device, frames, [&] { application.RenderScene(); });
            // The water steps by a clock of its own, at most once a frame: the engine's frames, far
            // quicker than the drawn ones, give that clock a drawn frame's time each, so that they
            // step the water as often as the drawn frames do.
            CWaterSurface* const waterSurface = CPondAppAccess::Water(application).GetSurface();
            const double engine = MeasureEngineWork(device, frames, [&] {
                if (waterSurface)
                {
                    CLocalTimer& stepClock = waterSurface->GetStepTimer();
                    stepClock.SetTime(static_cast<float>(stepClock.GetTime() + full / 1000.0));
                }
                application.RenderScene();
            });
            const SFrameCounts counts = CountFrame(device, [&application] { application.RenderScene(); });

            // Each pass alone at the states and the camera the last frame left.
            CFramePasses& passes = CPondAppAccess::FramePasses(application);
            CDeviceManager& manager = *CDeviceManager::GetInstance();
            const double fenced = MeasurePass(device, frames / 2 + kRuns, [] {});
            const auto pass = [&](const std::function<void()>& draw) {
                return MeasurePass(device, frames / 2 + kRuns, draw) - fenced;
            };
            const std::function<void()> drawUnderwater = [&] {
                manager.PushStates();
                passes.SetUnderwaterStates(manager);
                for (const std::vector<GeomObject*>* group : passes.UnderwaterGroups())
                {
                    CFramePasses::SetGroupVisible(*group, true);
                    passes.RenderGroupWithCaustic(manager, device, *group);
                    CFramePasses::SetGroupVisible(*group, false);
                }
                manager.PopStates();
            };
            // The frame hides the fish after their pass; their step shows those in the region.
            const std::function<void()> drawFish = [&] {
                CPondAppAccess::UpdateFish(application);
                manager.PushStates();
                passes.SetFishFogRange(manager);
                passes.RenderFishWithCaustic(manager, device);
                manager.PopStates();
                passes.HideFish();
            };
            const std::function<void()> drawWater = [&] {
                if (CWaterSurface* const surface = CPondAppAccess::Water(application).GetSurface())
                    surface->Render();
            };
            const std::function<void()> drawAbove = [&] { scene->Render(); };
            const double underwater = pass(drawUnderwater);
            const double fish = pass(drawFish);
            const double water = pass(drawWater);
            const double above = pass(drawAbove);
            const auto engineWork = [&](const std::function<void()>& draw) {
                return MeasureEngineWork(device, frames / 2 + 1, draw);
            };
            const double underwaterEngine = engineWork(drawUnderwater);
            const double fishEngine = engineWork(drawFish);
            const double waterEngine = engineWork(drawWater);
            const double aboveEngine = engineWork(drawAbove);
            CCausticPass* const caustic = CPondAppAccess::Caustic(application);
            const bool hasCaustic = caustic && caustic->IsReady();
            const double causticPass = hasCaustic ? pass([&] { caustic->Render(CPondAppAccess::Water(application).GetSurface()); }) : 0.0;
            // The lilies' shadow map is drawn once per camera in the pond's frames; here every frame.
            CShadowRenderer* const shadows = CPondAppAccess::ShadowRenderer(application);
            const bool shadowed = shadows && shadows->IsReady();
            const double shadowMaps = shadowed ? pass([shadows] { shadows->RenderMaps(); }) : 0.0;
            const double shadowBlurs = shadowed ? pass([shadows] { shadows->BlurMaps(); }) : 0.0;
            const double shadowMasks = shadowed ? pass([shadows] { shadows->RenderMasks(); }) : 0.0;

            // The updates on this one thread: the fish's frame step, and a water step with its
            // vertices written each call.
            SetThreadAffinityMask(GetCurrentThread(), 1);
            const double fishUpdate = MeasureWork(frames, [&] { CPondAppAccess::UpdateFish(application); });
            double waterUpdate = 0.0;
            if (CWaterSurface* const surface = CPondAppAccess::Water(application).GetSurface())
            {
                waterUpdate = MeasureWork(frames, [surface] {
                    surface->GetStepTimer().SetTime(1.0f);
                    surface->Update();
                });
            }

            printf("\nQuality %d at %u x %u\n", quality, width, height);
            printf("  Scene load                  %9.3f s (%d steps)\n", loadSeconds, scene->GetStepCount());
            printf("  Empty frame                 %9.3f ms\n", empty);
            printf("  Scene frame                 %9.3f ms (%.1f frames a second)\n", full, 1000.0 / full);
            printf("  Scene frame / empty frame   %9.2f\n", full / empty);
            printf("  Engine work a frame         %9.3f ms (updates, culling, sorting, state setting; nothing drawn)\n",
                   engine);
            printf("  Rendering a frame           %9.3f ms (the scene frame less the engine's work)\n", full - engine);
            printf("  Pass: underwater groups     %9.3f ms (engine %.3f ms)\n", underwater, underwaterEngine);
            printf("  Pass: fish                  %9.3f ms (engine %.3f ms)\n", fish, fishEngine);
            printf("  Pass: water                 %9.3f ms (engine %.3f ms)\n", water, waterEngine);
            printf("  Pass: scene above water     %9.3f ms (engine %.3f ms)\n", above, aboveEngine);
            if (hasCaustic)
                printf("  Pass: caustic               %9.3f ms\n", causticPass);
            else
                printf("  Pass: caustic               none (the caustic did not initialise)\n");
            if (shadowed)
            {
                printf("  Pass: shadow maps           %9.3f ms\n", shadowMaps);
                printf("  Pass: shadow blurs          %9.3f ms\n", shadowBlurs);
                printf("  Pass: shadow masks          %9.3f ms\n", shadowMasks);
            }
            printf("  Triangles a frame           %9u\n", counts.triangles);
            printf("  Draw calls a frame          %9u\n", counts.drawCalls);
            printf("  Fish update (one core)      %9.3f ms\n", fishUpdate);
            printf("  Water update (one core)     %9.3f ms\n", waterUpdate);
            SetThreadAffinityMask(GetCurrentThread(), ~DWORD_PTR(0));
        }
        else
        {
            printf("The scene pack did not load: run from the build folder\n");
        }
        application.ReleaseScene();
        application.SetMainScene(nullptr);
        EffectManager::DestroyInstance();
    }
    CDeviceManager::GetInstance()->SetDevice(nullptr);
    made.device = nullptr;
    DestroyWindow(made.window);
    return loaded;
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
    std::vector<std::pair<UINT, UINT>> sizes = {{1280, 1024}, {800, 600}};
    UINT width = 0;
    UINT height = 0;
    if (argc > 2 && sscanf(argv[2], "%ux%u", &width, &height) == 2 && width > 0 && height > 0)
        sizes = {{width, height}};
    std::vector<int> qualities = {3, 4};
    if (argc > 3 && atoi(argv[3]) > 0)
        qualities = {atoi(argv[3])};
    printf("Display mode %u x %u, %d frames a measure\n", mode.Width, mode.Height, frames);
    int result = 0;
    for (const int quality : qualities)
    {
        for (const auto& [w, h] : sizes)
        {
            if (result == 0 && !MeasurePond(direct3D.Get(), mode, quality, w, h, frames))
                result = 1;
        }
    }
    direct3D = nullptr;
    Storage::GetMainStorage()->RemoveStorage(&effects);
    Storage::GetMainStorage()->RemoveStorage(&buildFolder);
    return result;
}
