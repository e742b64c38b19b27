// The pond's water set-up: the grid sized by quality, the drop emitters, one grid per pond camera,
// the warm-up, the damping tables, the water material, the sky cube maps and the refraction target.
#include "App/PondwickApp.h"

#include "App/WaterMargins.h"
#include "App/WaterTechnique.h"
#include "Cameras/PondCameras.h"
#include "Engine/Effects/Effect.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/CubeTextureResource.h"
#include "Engine/Graphics/DdsImageCheck.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/PowerOfTwo.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Node.h"
#include "Water/DampingTableFolder.h"
#include "Water/DropSoundObjects.h"
#include "Water/WaterSurface.h"

#include <dxerr9.h>

#include <algorithm>
#include <cstdio>

namespace
{
const char kWaterMaterialName[] = "Water 01";
const char kSpecularCubeName[] = "Specular.dds";
const char kEnvironmentCubeName[] = "Environment.dds";
// The warm-up's time step in seconds, passed to WarmUp beside the tuned total time.
constexpr float kWarmUpStepSeconds = 0.03f;
// The fall-back refraction target when the display's size cannot be had.
constexpr uint32_t kSmallRefractionWidth = 512;
constexpr uint32_t kSmallRefractionHeight = 256;


uint16_t ReadCount(TuningControl& tuning, const std::string& key)
{
    // The tuned float is truncated to int and clamped to the uint16_t range: -5 gives 0, 12.9
    // gives 12, 70000 gives 65535.
    return static_cast<uint16_t>(std::clamp(static_cast<int>(tuning.ReadValue(key)), 0, 0xFFFF));
}

using DropSounds = CDropSoundObjects<CLeastUsedRandomSelector<SoundObject*>>;

void LogCubeFailure(const char* name, HRESULT hr)
{
    // DXGetErrorString9A gives the HRESULT's symbolic name for the log.
    LogPrint(GlobalLog, "FAILED loading cube map %s: %s\n", name, DXGetErrorString9A(hr));
}

// A cube file in the working folder comes first; one that is there but is refused or does not load
// is logged and the program's own cube is taken. Null (logged) when neither loads; the caller takes
// the reference.
IDirect3DCubeTexture9* LoadCubeMap(IDirect3DDevice9* device, const char* name)
{
    IDirect3DCubeTexture9* texture = nullptr;
    // Existence is tested first, so an absent file goes straight to the resource without a log
    // line; AcceptDdsCubeFile then checks the file against the device's largest cube side.
    if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES && AcceptDdsCubeFile(name, GetMaxCubeSide(device)))
    {
        // D3DX_DEFAULT size and 0 mip levels take the file's size with a full mip chain,
        // D3DFMT_UNKNOWN keeps the file's format, and the managed pool lets the texture survive a
        // device reset.
        const HRESULT hr = D3DXCreateCubeTextureFromFileExA(device, name, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                            nullptr, &texture);
        if (SUCCEEDED(hr))
            return texture;
        LogCubeFailure(name, hr);
        texture = nullptr;
    }
    const HRESULT hr = CreateCubeTextureFromResourceEx(device, nullptr, name, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                                       D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                       nullptr, &texture);
    if (SUCCEEDED(hr))
        return texture;
    LogCubeFailure(name, hr);
    return nullptr;
}
}  // namespace

SWaterMargins ChooseWaterMargins(bool low, bool causticReady, TuningControl& tuning)
{
    // Low quality and no caustic each get fixed margins; only at full quality with the caustic
    // ready are the four read, each clamped by ReadCount.
    if (low)
        return {2, 2, 2, 2};
    if (!causticReady)
        return {2, 3, 2, 3};
    return {ReadCount(tuning, "Water.Extents.Left"), ReadCount(tuning, "Water.Extents.Top"),
            ReadCount(tuning, "Water.Extents.Right"), ReadCount(tuning, "Water.Extents.Bottom")};
}

void CPondwickApp::InitWater(bool low)
{
    LogPrint(GlobalLog, "InitWater started.\n");
    Scene& scene = *GetMainScene();
    TuningControl& tuning = Tuning();
    // Stays set until InitRefraction gets a render target.
    m_bNoRefraction = true;
    m_pWater = std::make_unique<CWaterSurface>(*CDeviceManager::GetInstance(), *CVertexBufferManager::GetInstance(),
                                               *CIndexBufferManager::GetInstance());
    CWaterSurface& water = *m_pWater;

    Camera* const current = scene.GetCurrentCamera();
    const float aspect = current ? current->GetAspectRatio() : Display().GetAspectRatio();
    water.SetGridSize(ReadCount(tuning, low ? "Water.Low.Height" : "Water.Height"), aspect);
    const SWaterMargins margins = ChooseWaterMargins(low, IsCausticReady(), tuning);
    water.SetExtents(margins.left, margins.top, margins.right, margins.bottom);
    // The plane z = 0 with its normal along +Z: the surface lies flat at height zero.
    water.SetPlane(D3DXPLANE(0, 0, 1, 0));
    water.SetViscosity(tuning.ReadValue(low ? "Water.Low.Viscosity" : "Water.Viscosity"));
    const float normalScale = tuning.ReadValue("Water.NormalScale");
    water.SetNormalScale(normalScale, normalScale, 1.0f);
    water.SetUpdateRate(tuning.ReadValue("Water.UpdatesPerSecond"));

    // Only the last emitter's drops sound.
    const int emitters = static_cast<int>(tuning.ReadValue("Water.Waves.Number"));
    // Keys are numbered from 1 with two digits: with 3 emitters Wave01 to Wave03 are read and only
    // Wave03 gets the drop sounds; a count of zero or less adds none.
    for (int i = 1; i <= emitters; ++i)
    {
        char key[32];
        // The prefix with the widest int needs at most 28 bytes, so 32 never truncates.
        std::snprintf(key, sizeof key, "Water.Waves.Wave%02i", i);
        const std::string prefix = key;
        water.AddWaveEmitter(tuning.ReadValue(prefix + ".MinSize"), tuning.ReadValue(prefix + ".MaxSize"),
                             tuning.ReadValue(prefix + ".MinTime"), tuning.ReadValue(prefix + ".MaxTime"),
                             i == emitters ? std::make_unique<DropSounds>(m_PondSounds.WaterDropSounds()) : nullptr);
    }

    // The grids lie where the cameras look: their world places and targets first.
    scene.GetRoot()->Update();
    m_Cameras = CollectPondCameras(scene);
    // Each camera gets its grid; after the loop the last collected camera is the one set.
    for (Camera* const camera : m_Cameras)
    {
        water.AddCamera(camera);
        water.SetCamera(camera);
    }
    water.WarmUp(tuning.ReadValue("Water.WavesInitTime"), kWarmUpStepSeconds);
    // The flag is a float; anything above 0.5 counts as on.
    if (tuning.ReadValue("Water.CalculateDampingFactor") > 0.5f)
        LoadOrComputeDamping();
    // The scene camera takes the first pond camera's field of view; with no pond camera it keeps
    // its own.
    if (current && !m_Cameras.empty())
        current->SetFieldOfView(m_Cameras.front()->GetFieldOfView());

    Material* const material = scene.FindMaterial(kWaterMaterialName);
    if (!material)
        LogPrint(GlobalLog, "Error: scene has no material \"%s\"\n", kWaterMaterialName);
    // A missing material is still set, as null; InitRefraction sets the material up only when
    // GetMaterial gives one.
    water.SetMaterial(material);
    IDirect3DDevice9* const device = Devices().GetDevice();
    // Attach takes over the reference LoadCubeMap returns; a failed load leaves the pointer null.
    m_pSpecularCubeTexture.Attach(LoadCubeMap(device, kSpecularCubeName));
    m_pEnvironmentCubeTexture.Attach(LoadCubeMap(device, kEnvironmentCubeName));
    // Last, after the material is set, because it sets that material up.
    InitRefraction();
    LogPrint(GlobalLog, "InitWater end.\n");
}

// Later factors overwrite earlier ones: the pond's shape wins over the lilies, the lilies over the
// duckweed.
void CPondwickApp::LoadOrComputeDamping()
{
    const CDampingTableFolder tables(GetDampingTableFolder());
    std::string refused;
    // A loaded table ends here; otherwise whatever the load put in refused is handed to
    // SaveDamping along with the folder.
    if (m_pWater->LoadDamping(&refused))
        return;
    LogPrint(GlobalLog, "FAILED to load water dumping information. Just create this.\n");
    const Scene& scene = *GetMainScene();
    const auto damp = [this, &scene](const char* pattern, float factor) {
        scene.ForEachObject(pattern, [this, factor](Object* object) {
            // Only geometry objects take a factor; other matches are passed over.
            if (object->GetType() == Object::kGeomObject)
                m_pWater->ComputeDamping(factor, *static_cast<GeomObject*>(object));
        });
    };
    damp("Duckweed01_\\d+", 0.99f);
    damp("Waterlily\\d+", 0.95f);
    damp("Pond_shape01", 0.0f);
    m_pWater->SaveDamping(tables.GetFolder(), refused);
}

void CPondwickApp::InitRefraction()
{
    IDirect3DDevice9* const device = Devices().GetDevice();
    D3DDISPLAYMODE mode = {};
    // The zeroed mode leaves width and height at 0 if the call fails.
    device->GetDisplayMode(0, &mode);
    uint32_t width = mode.Width;
    uint32_t height = mode.Height;
    if (!m_bWaterBump)
    {
        // Without the water bump the display's size goes through FloorPowerOfTwo; with it the size
        // is taken as it is.
        width = static_cast<uint32_t>(FloorPowerOfTwo(width));
        height = static_cast<uint32_t>(FloorPowerOfTwo(height));
    }
    // The second Init runs only if the first fails, with the fixed 512 by 256 size and false as
    // its last argument; the flag is set only when both fail.
    m_bNoRefraction = FAILED(m_RefractionTarget.Init(device, true, width, height, true)) &&
                      FAILED(m_RefractionTarget.Init(device, true, kSmallRefractionWidth, kSmallRefractionHeight, false));

    EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage());
    // A missing library or effect is logged, and the technique loop then does nothing.
    Effect* const effect = library ? library->GetRefractionEffect(kWaterEffectName) : nullptr;
    if (!effect)
        LogPrint(GlobalLog, "Error: no water effect \"%s\"\n", kWaterEffectName);
    for (int i = 0; effect && i < effect->GetTechniqueCount(); ++i)
        SetWaterEffectParameters(effect->GetTechnique(i), kWaterPrefix);
    if (Material* const material = m_pWater->GetMaterial())
        SetupWaterMaterial(material);
}

void CPondwickApp::ReleaseWater()
{
    // The surface goes first, then the target's resources, and the flag is left as InitWater sets
    // it at its start.
    m_pWater.reset();
    m_RefractionTarget.ReleaseResources();
    m_bNoRefraction = true;
}
