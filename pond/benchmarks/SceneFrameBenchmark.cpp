// Prints what the pond scene costs a frame at graphics qualities 3 and 4, at 1280 x 1024 and at
// 800 x 600: the application's frame (clear, the pond as the application assembles and draws it,
// present) against an empty frame (clear and present) on a device of the same size in the same run,
// as a ratio; the engine's own work a frame (the application's updates and draw submission, timed
// without waiting for the renderer); each pass drawn alone in a frame that waits for the renderer,
// less such a frame without it (the caustic's own pass, the water grid drawn into the caustic
// texture, from quality 3; with shadows, at quality 4, the shadow pass's maps, blurs and masks
// apart); the triangles and draw calls of one frame; and the fish's and the water's update on one
// core. Textures are sampled and loaded as the renderer does (the shell's
// filtering and the control file's "MipMapNumber"). Run it from the build folder in a display:
//   cd build && ../tools/wine-run.sh pond/SceneFrameBenchmark.exe [frames]
#include "App/CausticPass.h"
#include "App/PondwickApp.h"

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
#include "Lighting/Caustic.h"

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

// Waits until the renderer has done everything asked of it so far.
void WaitForRenderer(IDirect3DDevice9* device)
{
    IDirect3DQuery9* query = nullptr;
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || !query)
        return;
    query->Issue(D3DISSUE_END);
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
    {
    }
    query->Release();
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
    return 1000.0 * Seconds([&] {
               for (int i = 0; i < frames; ++i)
                   frame();
           }) /
           frames;
}

// Milliseconds a call of the work, on the calling thread.
double MeasureWork(int calls, const std::function<void()>& work)
{
    work();
    return 1000.0 * Seconds([&] {
               for (int i = 0; i < calls; ++i)
                   work();
           }) /
           calls;
}

struct SDevice
{
    HWND window = nullptr;
    D3DPRESENT_PARAMETERS params = {};
    ComRef<IDirect3DDevice9> device;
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
    return SUCCEEDED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, out.window,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING, &out.params, &out.device));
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
    IDirect3DDevice9* const device = made.device.Get();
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
        Scene* const scene = application.GetScene();
        loaded = scene && scene->GetStepCount() > 0;
        if (loaded)
        {
            const double empty = MeasureFrames(device, frames, [] {});
            double submission = 0.0;
            const double full = MeasureFrames(device, frames, [&] {
                submission += Seconds([&] { application.RenderScene(); });
            });
            // The warm-up frames were timed too.
            submission = 1000.0 * submission / (frames + 5);
            const SFrameCounts counts = CountFrame(device, [&application] { application.RenderScene(); });

            // Each pass alone at the states and the camera the last frame left.
            CFramePasses& passes = application.GetFramePasses();
            CDeviceManager& manager = *CDeviceManager::GetInstance();
            const double fenced = MeasurePass(device, frames / 4 + 1, [] {});
            const auto pass = [&](const std::function<void()>& draw) {
                return MeasurePass(device, frames / 4 + 1, draw) - fenced;
            };
            const double underwater = pass([&] {
                manager.PushStates();
                passes.SetUnderwaterStates(manager);
                for (const std::vector<GeomObject*>* group : passes.UnderwaterGroups())
                {
                    CFramePasses::SetGroupVisible(*group, true);
                    passes.RenderGroupWithCaustic(manager, device, *group);
                    CFramePasses::SetGroupVisible(*group, false);
                }
                manager.PopStates();
            });
            const double fish = pass([&] {
                manager.PushStates();
                passes.SetFishFogRange(manager);
                passes.RenderFishWithCaustic(manager, device);
                manager.PopStates();
            });
            const double water = pass([&] {
                if (application.GetWater())
                    application.GetWater()->Render();
            });
            const double above = pass([&] { scene->Render(); });
            CCaustic* const caustic = application.GetCaustic();
            const bool hasCaustic = caustic && caustic->IsInitialised();
            const double causticPass = hasCaustic ? pass([&] {
                RenderCausticPass(*caustic, application.GetWater(), manager, application.Tuning());
            }) : 0.0;
            // The lilies' shadow map is drawn once per camera in the pond's frames; here every frame.
            CShadowRenderer* const shadows = application.GetShadowRenderer();
            const bool shadowed = shadows && shadows->IsReady();
            const double shadowMaps = shadowed ? pass([shadows] { shadows->RenderMaps(); }) : 0.0;
            const double shadowBlurs = shadowed ? pass([shadows] { shadows->BlurMaps(); }) : 0.0;
            const double shadowMasks = shadowed ? pass([shadows] { shadows->RenderMasks(); }) : 0.0;

            // The updates on this one thread: the fish's frame step, and a water step with its
            // vertices written each call.
            SetThreadAffinityMask(GetCurrentThread(), 1);
            const double fishUpdate = MeasureWork(frames, [&] { application.UpdateFish(); });
            double waterUpdate = 0.0;
            if (CWaterSurface* const surface = application.GetWater())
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
            printf("  Engine work a frame         %9.3f ms (updates and draw submission)\n", submission);
            printf("  Pass: underwater groups     %9.3f ms\n", underwater);
            printf("  Pass: fish                  %9.3f ms\n", fish);
            printf("  Pass: water                 %9.3f ms\n", water);
            printf("  Pass: scene above water     %9.3f ms\n", above);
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
    printf("Display mode %u x %u, %d frames a measure\n", mode.Width, mode.Height, frames);
    for (const int quality : {3, 4})
    {
        for (const auto& [width, height] : {std::pair<UINT, UINT>{1280, 1024}, std::pair<UINT, UINT>{800, 600}})
        {
            if (!MeasurePond(direct3D.Get(), mode, quality, width, height, frames))
                return 1;
        }
    }
    return 0;
}
