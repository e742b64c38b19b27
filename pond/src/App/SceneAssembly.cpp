// The pond's scene assembly: the quality switches, the scene pack loaded, the sounds, then each
// pond part set up in a fixed order, the obstacle boxes out of the drawn scene and the objects'
// ambient colour tied to the tuning panel. ReleaseScene frees what it made before the shell
// deletes the scene.
#include "App/PondwickApp.h"

#include "App/QualitySwitches.h"
#include "Cameras/CameraLogic.h"
#include "Cameras/PondCameras.h"
#include "Dragonflies/PondDragonfly.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Camera/ControlledCamera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Log.h"
#include "Fish/PondFish.h"
#include "Sound/SoundLoadingSteps.h"

#include <algorithm>
#include <memory>

namespace
{
const char kScenePackName[] = "Pondwick.SSS";
const char kSceneTuningPrefix[] = "Scene.";
const char kWaterObjectName[] = "Water01";
// Materials with light maps need a second texture stage.
constexpr DWORD kLightMapTextures = 2;

}  // namespace

HRESULT CPondwickApp::InitScene()
{
    ApplyQualitySwitches();
    SetMainScene(std::make_unique<Scene>(Devices().GetDevice()));
    Scene& scene = *GetMainScene();
    LogPrint(GlobalLog, "Loading scene...\n");
    if (Devices().GetDeviceCaps().MaxSimultaneousTextures < kLightMapTextures)
        SetLightMapsEnabled(false);

    uint32_t steps = static_cast<uint32_t>(std::max(scene.ParseScenePack(kScenePackName), 0));
    if (Settings().GetInt("DisableSound") == 0)
        steps += kSoundLoadingSteps;
    Loading().SetStepCount(steps);
    // The meshes keep the pack's vertex and face order.
    Mesh::DisableOptimization();
    scene.Load(kScenePackName, &Loading());
    scene.RegisterTuning(&Tuning(), kSceneTuningPrefix);
    for (const auto& [name, object] : scene.GetObjects())
    {
        if (object->GetType() == Object::kCamera)
            static_cast<Camera*>(object.get())->SetAspectRatio(Display().GetAspectRatio());
    }
    LogPrint(GlobalLog, "Loading scene completed\n");

    InitSounds();
    // The water, the fish, the lilies, the dragonfly and the camera changes all live in the views
    // of the pond's cameras: without one the pond is the scene alone.
    const bool hasPondCamera = !CollectPondCameras(scene).empty();
    if (!hasPondCamera)
        LogPrint(GlobalLog, "Error: scene has no pond camera; the water, fish, water lilies, dragonfly and camera "
                            "changes are left out\n");
    if (hasPondCamera)
        InitFishObjects();
    ReadCausticTuning();
    if (hasPondCamera)
    {
        InitWater(!m_bFullWater);
        InitWaterlilies();
        InitDragonflies();
    }
    ShowObjectLabels();
    if (hasPondCamera)
    {
        InitCameraSwitcher();
        InitAquaSystem();
        ReadFishTuning();
    }
    HideWaterMesh();
    if (m_bShadows && hasPondCamera)
        InitShadows();
    SetupMaterials(m_bBumpMaterials);
    ReadFrameTuning();
    m_pFish->TakeOutObstacleBoxes(scene);
    scene.GetRoot()->Update();
    m_AmbientBindings.Bind(Tuning(), scene);
    return S_OK;
}

void CPondwickApp::ReleaseScene()
{
    ReleaseShadows();
    ReleaseWaterlilies();
    m_Shading.Release();
    // The ambient bindings' release also removes the shading variables' "Ambient.r/g/b" bindings.
    m_AmbientBindings.Release();
    m_pFish->Release();
    m_pDragonfly->Release();
    m_pCameraLogic.reset();
    // The groups point into the scene, which goes next.
    m_Passes.Forget();
    m_Cameras.clear();
    m_pWater->Release();
    ReleaseCaustic();
}

void CPondwickApp::ApplyQualitySwitches()
{
    const SQualitySwitches switches = ChooseQualitySwitches(
        Settings().GetInt("GraphicsQuality"), PixelShaderVersionOf(Devices().GetDeviceCaps().PixelShaderVersion));
    m_pWater->SetBumpQuality(switches.waterBump);
    m_bBumpMaterials = switches.bumpMaterials;
    m_bFullWater = switches.fullWater;
    m_bCaustic = switches.caustic;
    m_bShadows = switches.shadows;
}

void CPondwickApp::ShowObjectLabels()
{
    if (Tuning().ReadValue("DrawLabels") <= 0.0f)
        return;
    for (const auto& [name, object] : GetMainScene()->GetObjects())
    {
        if (object->GetType() == Object::kGeomObject)
            static_cast<GeomObject*>(object.get())->SetDebugFlags(kNameLabelDebugFlag);
    }
}

// The water surface is drawn by the pond's water, not as the scene's mesh.
void CPondwickApp::HideWaterMesh()
{
    GeomObject* const water = GetMainScene()->FindGeomObject(kWaterObjectName);
    if (!water)
    {
        LogPrint(GlobalLog, "Error: scene has no geometry object \"%s\"\n", kWaterObjectName);
        return;
    }
    water->SetVisible(false, true);
}

void CPondwickApp::InitFishObjects()
{
    ::InitFishObjects(*GetMainScene(), m_Passes.Objects());
}

void CPondwickApp::InitAquaSystem()
{
    m_pFish->Attach(*GetMainScene(), m_Cameras);
}

void CPondwickApp::ReadFishTuning()
{
    m_pFish->ReadTuning();
}

void CPondwickApp::InitCameraSwitcher()
{
    m_pCameraLogic = std::make_unique<CCameraLogic>(*GetMainScene(), m_Cameras, Tuning(), IsWallpaperMode(),
                                                    [](Camera* camera) -> Camera* {
                                                        return CControlledCamera::GetInstance(camera);
                                                    });
}
