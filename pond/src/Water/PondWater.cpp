// The pond water's set-up (grid, emitters, grids under the pond cameras, warm-up, damping tables,
// sky cubes, refraction target, material and effect values), its release, and the panel's edits of
// its keys.
#include "Water/PondWater.h"

#include "Water/DampingTableFolder.h"
#include "Water/DropSoundObjects.h"
#include "Water/WaterMargins.h"
#include "Water/WaterSurface.h"
#include "Water/WaterTechnique.h"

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
#include "Engine/Graphics/TexMap.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Tuning/TuningFields.h"
#include "Engine/Utils/LeastUsedRandomSelector.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Node.h"

#include <dxerr9.h>

#include <algorithm>
#include <cstdio>

namespace
{
const char kWaterMaterialName[] = "Water 01";
const char kSpecularCubeName[] = "Specular.dds";
const char kEnvironmentCubeName[] = "Environment.dds";
constexpr float kWarmUpStepSeconds = 0.03f;
const char kWaveCountKey[] = "Water.Waves.Number";
const char kGridHeightKey[] = "Water.Height";
// The wave keys number their emitters with two digits.
constexpr int32_t kMostWaveEmitters = 99;
// The fall-back refraction target when the display's size cannot be had.
constexpr uint32_t kSmallRefractionWidth = 512;
constexpr uint32_t kSmallRefractionHeight = 256;

// The surface's keys, read at set-up; low water has its own size and viscosity.
struct SSurfaceTuning
{
    float rows;
    float viscosity;
    float normalScale;
    float updatesPerSecond;
    float emitterCount;
    float warmUpSeconds;
    float computeDamping;
    float refractFovFactor;
};

const TuningField<SSurfaceTuning> kFullWaterKeys[] = {
    {kGridHeightKey, &SSurfaceTuning::rows},
    {"Water.Viscosity", &SSurfaceTuning::viscosity},
};
const TuningField<SSurfaceTuning> kLowWaterKeys[] = {
    {"Water.Low.Height", &SSurfaceTuning::rows},
    {"Water.Low.Viscosity", &SSurfaceTuning::viscosity},
};
const TuningField<SSurfaceTuning> kSurfaceKeys[] = {
    {"Water.NormalScale", &SSurfaceTuning::normalScale},
    {"Water.UpdatesPerSecond", &SSurfaceTuning::updatesPerSecond},
    {kWaveCountKey, &SSurfaceTuning::emitterCount},
    {"Water.WavesInitTime", &SSurfaceTuning::warmUpSeconds},
    {"Water.CalculateDampingFactor", &SSurfaceTuning::computeDamping},
    {"RefractCameraFOVFactor", &SSurfaceTuning::refractFovFactor},
};

// One drop emitter's keys: "Water.Waves.Wave<nn>" and the field's ending.
struct SWaveTuning
{
    float minSize;
    float maxSize;
    float minTime;
    float maxTime;
};

const struct
{
    const char* pEnding;
    float SWaveTuning::*pField;
} kWaveKeys[] = {
    {".MinSize", &SWaveTuning::minSize},
    {".MaxSize", &SWaveTuning::maxSize},
    {".MinTime", &SWaveTuning::minTime},
    {".MaxTime", &SWaveTuning::maxTime},
};

// The number of drop emitters the tuned count asks for, at set-up and on an edit alike.
int WaveEmitterCount(float tuned)
{
    return TuningCountWithin(kWaveCountKey, tuned, 0, kMostWaveEmitters);
}

// The emitter of the number, from 1.
SWaveTuning ReadWaveTuning(TuningControl& tuning, int number)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "Water.Waves.Wave%02i", number);
    SWaveTuning wave{};
    for (const auto& key : kWaveKeys)
        wave.*key.pField = tuning.ReadValue(std::string(prefix) + key.pEnding);
    return wave;
}

// A panel edit's rule: the first whose text the path begins with (or is, for a whole-path rule)
// applies; "Water.Low.Viscosity" is read only at set-up.
struct SWaterEditRule
{
    const char* pText;
    bool bWholePath;
    void (CPondWater::*pAction)();
};

using DropSounds = CDropSoundObjects<CLeastUsedRandomSelector<SoundObject*>>;

void LogCubeFailure(const char* name, HRESULT hr)
{
    LogPrint(GlobalLog, "FAILED loading cube map %s: %s\n", name, DXGetErrorString9A(hr));
}

// A cube file in the working folder comes first; one that is there but is refused or does not load
// is logged and the program's own cube is taken. Null (logged) when neither loads; the caller takes
// the reference.
IDirect3DCubeTexture9* LoadCubeMap(IDirect3DDevice9* device, const char* name)
{
    IDirect3DCubeTexture9* texture = nullptr;
    if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES && AcceptDdsCubeFile(name, GetMaxCubeSide(device)))
    {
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

CPondWater::CPondWater(TuningControl& tuning, CLocalTimer& clock) : m_Tuning(tuning), m_Clock(clock) {}

CPondWater::~CPondWater() = default;

std::vector<Camera*> CPondWater::Init(CDeviceManager& manager, Scene& scene, const SWaterSetup& setup)
{
    LogPrint(GlobalLog, "InitWater started.\n");
    m_pManager = &manager;
    m_bNoRefraction = true;
    m_pSurface = std::make_unique<CWaterSurface>(manager, *CVertexBufferManager::GetInstance(),
                                                 *CIndexBufferManager::GetInstance());
    CWaterSurface& water = *m_pSurface;

    SSurfaceTuning tuning{};
    ReadTuningFields(m_Tuning, setup.low ? kLowWaterKeys : kFullWaterKeys, tuning);
    ReadTuningFields(m_Tuning, kSurfaceKeys, tuning);
    m_fRefractFovFactor = tuning.refractFovFactor;
    Camera* const current = scene.GetCurrentCamera();
    water.SetGridSize(GridCount(kGridHeightKey, tuning.rows), current ? current->GetAspectRatio() : setup.displayAspect);
    const SWaterMargins margins = ChooseWaterMargins(setup.low, setup.causticReady, m_Tuning);
    water.SetExtents(margins.left, margins.top, margins.right, margins.bottom);
    water.SetPlane(D3DXPLANE(0, 0, 1, 0));
    water.SetViscosity(tuning.viscosity);
    water.SetNormalScale(tuning.normalScale, tuning.normalScale, 1.0f);
    water.SetUpdateRate(tuning.updatesPerSecond);

    // Only the last emitter's drops sound.
    const int emitters = WaveEmitterCount(tuning.emitterCount);
    for (int i = 1; i <= emitters; ++i)
    {
        const SWaveTuning wave = ReadWaveTuning(m_Tuning, i);
        water.AddWaveEmitter(wave.minSize, wave.maxSize, wave.minTime, wave.maxTime,
                             i == emitters ? std::make_unique<DropSounds>(setup.dropSounds) : nullptr);
    }

    // The grids lie where the cameras look: their world places and targets first.
    scene.GetRoot()->Update();
    std::vector<Camera*> cameras = CollectPondCameras(scene);
    for (Camera* const camera : cameras)
    {
        water.AddCamera(camera);
        water.SetCamera(camera);
    }
    water.WarmUp(tuning.warmUpSeconds, kWarmUpStepSeconds);
    if (tuning.computeDamping > 0.5f)
        LoadOrComputeDamping(scene);
    if (current && !cameras.empty())
        current->SetFieldOfView(cameras.front()->GetFieldOfView());

    Material* const material = scene.FindMaterial(kWaterMaterialName);
    if (!material)
        LogPrint(GlobalLog, "Error: scene has no material \"%s\"\n", kWaterMaterialName);
    water.SetMaterial(material);
    IDirect3DDevice9* const device = manager.GetDevice();
    m_pSpecularCube.Attach(LoadCubeMap(device, kSpecularCubeName));
    m_pEnvironmentCube.Attach(LoadCubeMap(device, kEnvironmentCubeName));
    InitRefraction();
    LogPrint(GlobalLog, "InitWater end.\n");
    return cameras;
}

// Later factors overwrite earlier ones: the pond's shape wins over the lilies, the lilies over the
// duckweed.
void CPondWater::LoadOrComputeDamping(const Scene& scene)
{
    const CDampingTableFolder tables(GetDampingTableFolder());
    std::string refused;
    if (m_pSurface->LoadDamping(&refused))
        return;
    LogPrint(GlobalLog, "FAILED to load water dumping information. Just create this.\n");
    const auto damp = [this, &scene](const char* pattern, float factor) {
        scene.ForEachObject(pattern, [this, factor](Object* object) {
            if (object->GetType() == Object::kGeomObject)
                m_pSurface->ComputeDamping(factor, *static_cast<GeomObject*>(object));
        });
    };
    damp("Duckweed01_\\d+", 0.99f);
    damp("Waterlily\\d+", 0.95f);
    damp("Pond_shape01", 0.0f);
    m_pSurface->SaveDamping(tables.GetFolder(), refused);
}

void CPondWater::InitRefraction()
{
    IDirect3DDevice9* const device = m_pManager->GetDevice();
    D3DDISPLAYMODE mode = {};
    device->GetDisplayMode(0, &mode);
    uint32_t width = mode.Width;
    uint32_t height = mode.Height;
    if (!m_bBump)
    {
        width = static_cast<uint32_t>(FloorPowerOfTwo(width));
        height = static_cast<uint32_t>(FloorPowerOfTwo(height));
    }
    m_bNoRefraction = FAILED(m_RefractionTarget.Init(device, true, width, height, true)) &&
                      FAILED(m_RefractionTarget.Init(device, true, kSmallRefractionWidth, kSmallRefractionHeight, false));

    EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage());
    Effect* const effect = library ? library->GetRefractionEffect(kWaterEffectName) : nullptr;
    if (!effect)
        LogPrint(GlobalLog, "Error: no water effect \"%s\"\n", kWaterEffectName);
    // Each technique's keys as it needs them; without the effect the two intensities alone.
    if (!effect)
        ReadWaterEffectTuning(nullptr, m_Tuning, m_EffectTuning);
    for (int i = 0; effect && i < effect->GetTechniqueCount(); ++i)
    {
        Technique* const technique = effect->GetTechnique(i);
        ReadWaterEffectTuning(technique, m_Tuning, m_EffectTuning);
        WriteWaterEffectParameters(technique, m_EffectTuning, m_fRefractFovFactor, m_Clock.GetTime());
    }
    if (m_pSurface->GetMaterial())
        SetupMaterial();
}

void CPondWater::SetupMaterial()
{
    Material& material = *m_pSurface->GetMaterial();
    if (!m_bNoRefraction)
        material.GetProjectionMap().AddTexture(m_RefractionTarget.GetTexture());
    material.GetBumpMap().AddTexture(nullptr);
    material.GetSpecularMap().SetCubeTexture(m_pSpecularCube.Get());
    material.GetEnvironmentMap().SetCubeTexture(m_pEnvironmentCube.Get());
    for (const int32_t slot : {kSlotProjection, kSlotBump, kSlotSpecular, kSlotEnvironment})
        material.SetMapPresent(slot, true);
    material.SetEffectName(kWaterEffectName);
}

void CPondWater::Release()
{
    m_pSurface.reset();
    m_RefractionTarget.ReleaseResources();
    m_bNoRefraction = true;
    m_bIntoRefraction = false;
    m_pSpecularCube.Reset();
    m_pEnvironmentCube.Reset();
}

bool CPondWater::ApplyTuning(const std::string& path)
{
    static const SWaterEditRule kRules[] = {
        {"Water.Wave", false, &CPondWater::ApplyWaveEmitterTuning},
        {"Water.NormalScale", true, &CPondWater::ApplyNormalScale},
        {"Water.Viscosity", true, &CPondWater::ApplyViscosity},
        {"Water.UpdatesPerSecond", false, &CPondWater::ApplyUpdateRate},
    };
    if (ReadWaterEffectEdit(path, m_Tuning, m_EffectTuning))
        return true;
    for (const SWaterEditRule& rule : kRules)
    {
        const bool matches = rule.bWholePath ? path == rule.pText : path.rfind(rule.pText, 0) == 0;
        if (!matches)
            continue;
        if (m_pSurface)
            (this->*rule.pAction)();
        return true;
    }
    return false;
}

// The first "Water.Waves.Number" wave definitions, each to the drop emitter of its number (also
// after the count was lowered: the emitters beyond it keep their values); waves without an emitter
// are not read.
void CPondWater::ApplyWaveEmitterTuning()
{
    const int number = WaveEmitterCount(m_Tuning.ReadValue(kWaveCountKey));
    const int count = std::min(number, static_cast<int>(m_pSurface->GetEmitterCount()));
    for (int k = 1; k <= count; ++k)
    {
        const SWaveTuning wave = ReadWaveTuning(m_Tuning, k);
        m_pSurface->SetWaveEmitter(k - 1, wave.minSize, wave.maxSize, wave.minTime, wave.maxTime);
    }
}

void CPondWater::ApplyNormalScale()
{
    const float scale = m_Tuning.ReadValue("Water.NormalScale");
    m_pSurface->SetNormalScale(scale, scale, 1.0f);
}

void CPondWater::ApplyViscosity()
{
    m_pSurface->SetViscosity(m_Tuning.ReadValue("Water.Viscosity"));
}

void CPondWater::ApplyUpdateRate()
{
    m_pSurface->SetUpdateRate(m_Tuning.ReadValue("Water.UpdatesPerSecond"));
}
