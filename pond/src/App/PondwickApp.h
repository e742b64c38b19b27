// The product's application: the pond on the screensaver shell. It names the product, declares the
// user settings with the product's defaults, assembles the pond scene from the scene pack in a
// fixed order of steps (SceneAssembly.cpp), draws it, and fades the picture, the sounds and the
// music in over the first three seconds. The pond's own parts (fish, dragonflies, water, cameras,
// shadows) are components in the rooms beside App (see the README's layout); the application keeps
// the operations' names and forwards to them.
#pragma once

#include "App/FishWaves.h"
#include "App/FramePasses.h"
#include "App/ObstacleBoxes.h"
#include "Dragonflies/Dragonfly.h"
#include "Dragonflies/FlyPointSelection.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Overlay/DebugLines.h"
#include "Engine/Shell/ScreensaverApp.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/LeastUsedRandomSelector.h"
#include "Engine/Utils/LocalTimer.h"
#include "Lighting/AmbientBindings.h"
#include "Plants/FloatingPlants.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct FishGoalSettings;
struct GraphicsHardwareFacts;
class CBumpEffectVariables;
class CCameraLogic;
class CDeviceManager;
class CNoiseRotation;
class CNoiseTranslation;
struct IDirect3DCubeTexture9;
class CAquaSystem;
class Camera;
class CMusicPlayer;
class CWaterSurface;
class Material;
class Technique;
class SoundObject;
class CCausticPass;
class CPondShadows;

class CPondwickApp : public CScreensaverApp
{
    // The tests' and the benchmarks' way to the parts (App/Testing/PondAppAccess.h).
    friend class CPondAppAccess;

public:
    // The entry point's own command line, without the program path.
    explicit CPondwickApp(std::string commandLine, IShellSystem& system = GetRealShellSystem());
    ~CPondwickApp() override;

    HRESULT UpdateFrame() override;
    HRESULT InitScene() override;
    void InitSounds() override;
    // The product's declaration replaces the shell's: the same keys with the product's defaults,
    // the quality and display mode chosen by the graphics hardware.
    void SetDefaultSettings() override;
    void ReleaseScene() override;
    void RenderScene() override;
    void OnParameterChanged(const std::string& path, const float& value) override;

    // What the framework knows of the graphics hardware so far (zeros before the enumeration).
    GraphicsHardwareFacts GetHardwareFacts();

    // The assembled scene, for the tests and the benchmark.
    Scene* GetScene() const { return GetMainScene(); }
    const std::vector<Camera*>& GetCameras() const { return m_Cameras; }
    const CObstacleBoxes& GetObstacleBoxes() const { return m_ObstacleBoxes; }
    // Null without a pond camera.
    CCameraLogic* GetCameraLogic() const { return m_pCameraLogic.get(); }
    CFramePasses& GetFramePasses() { return m_Passes; }
    // Null before the water set-up and after the release.
    CWaterSurface* GetWater() const { return m_pWater.get(); }
    bool IsRefractionOff() const { return m_bNoRefraction; }
    const CRenderToTexture& GetRefractionTarget() const { return m_RefractionTarget; }
    CAquaSystem* GetAquaSystem() const { return m_pAquaSystem.get(); }
    // The fish's frame step and their debug rectangle (steps of the frame).
    void UpdateFish();
    void DrawVisibleRect();
    const CDebugLines& GetVisibleRectLines() const { return m_VisibleRectLines; }

    // The floating plants (PlantSetup.cpp) in their order; none before their set-up.
    const std::vector<WaterlilyRecord>& GetWaterlilies() const;

private:
    // The steps of the scene assembly, in their order (SceneAssembly.cpp); those of parts still
    // to come do nothing yet.
    void ApplyQualitySwitches();
    void InitFishObjects();
    void ReadCausticTuning();
    void InitWater(bool low);
    void InitWaterlilies();
    void InitDragonflies();
    void ShowObjectLabels();
    void InitCameraSwitcher();
    void InitAquaSystem();
    void ReadFishTuning();
    void HideWaterMesh();
    void InitShadows();
    void SetupMaterials(bool bump);

    // The steps of the frame, in their order (FrameOrder.cpp); those of parts still to come do
    // nothing yet.
    void UpdateCamera();
    void HandCameraToWater(Camera* camera);
    void RenderUnderwater();
    void RenderFishWaves();
    void RenderWater();
    void RenderCaustic();
    void UpdateWaterlilies();
    void DrawGrids();
    void DrawTrajectories();
    void RenderGroupWithCaustic(const std::vector<GeomObject*>& group);
    void RenderFishWithCaustic();
    void SetGroupVisible(const std::vector<GeomObject*>& group, bool visible);
    void SetUnderwaterGroupsVisible(bool visible);
    void HideFish();
    void SetWaterliliesVisible(bool visible);
    void RenderWaterlilies();
    static void SetRefractionSamplerStates(CDeviceManager& manager);

    // The application's time, counted from construction on the game clock.
    CLocalTimer m_Timer;
    float m_fRefractCameraFovFactor = 1.2f;
    ComRef<IDirect3DCubeTexture9> m_pSpecularCubeTexture;
    ComRef<IDirect3DCubeTexture9> m_pEnvironmentCubeTexture;
    int m_nGraphicsQuality = 0;
    bool m_bWaterBump = false;
    bool m_bShadows = true;
    bool m_bCaustic = true;
    bool m_bFullWater = true;
    bool m_bBumpMaterials = true;
    // Until the water set-up has a refraction target.
    bool m_bNoRefraction = true;

    // Sounds (PondSounds.cpp), owned by the shell's list.
    void CreatePondSounds();
    void AddMusicTracks(CMusicPlayer& player);
    SoundObject* m_pAmbientSound = nullptr;
    // The two dragonfly wing sounds and the four splashes, in their table order.
    CLeastUsedRandomSelector<SoundObject*> m_DragonflySoundSelector;
    CLeastUsedRandomSelector<SoundObject*> m_SplashSoundSelector;
    std::vector<SoundObject*> m_WaterDropSounds;
    // Surfacing fish ring the water and splash (FishWaves.cpp); its countdowns go with the scene.
    CFishWaves m_FishWaves{Tuning(), m_SplashSoundSelector};
    bool m_bAmbientStarted = false;
    bool m_bMusicStarted = false;
    // The three seconds of fade-in are over: the levels are the user's (or a mute's) from now on.
    bool m_bFadeInDone = false;

    // The scene cameras the pond switches between.
    std::vector<Camera*> m_Cameras;
    // The obstacle boxes out of the drawn scene, and the objects' ambient colour bound to tuning.
    CObstacleBoxes m_ObstacleBoxes;
    CAmbientBindings m_AmbientBindings;
    // The camera of each frame and the fade around camera changes; made once the pond cameras are
    // known.
    std::unique_ptr<CCameraLogic> m_pCameraLogic;
    // The underwater groups, the fish and the lilies, and the passes that draw them.
    CFramePasses m_Passes{Tuning()};

    // The water (InitWater.cpp, WaterPass.cpp): the surface with a grid per pond camera, the
    // underwater picture it refracts, its material's textures, technique and effect values.
    static constexpr const char* kWaterEffectName = "PondwickDiffuseRefractionBumpSpecular";
    static constexpr const char* kWaterPrefix = "Water";
    void LoadOrComputeDamping();
    void InitRefraction();
    void ReleaseWater();
    void SetupWaterMaterial(Material* material);
    void ChooseWaterTechnique(Material* material, const char* prefix);
    void SetWaterEffectParameters(Technique* technique, const char* prefix);
    std::unique_ptr<CWaterSurface> m_pWater;
    CRenderToTexture m_RefractionTarget;

    // The fish (FishSetup.cpp): the fish system, its tuning and its debug rectangle.
    struct SFishCameraNumbers
    {
        int current;
        int next;
    };
    FishGoalSettings ReadFishGoals();
    // The camera on screen and the one shown next, as the fish system is told them.
    SFishCameraNumbers FishCameraNumbers() const;
    Camera* FishCurrentCamera() const;
    // The first pond camera's aspect ratio against the 4:3 the fish's rectangle is tuned for.
    float FishAspectFactor() const;
    std::unique_ptr<CAquaSystem> m_pAquaSystem;
    CDebugLines m_VisibleRectLines;

    // The dragonfly (DragonflySetup.cpp) and the fish and dragonfly shading (PondMaterials.cpp).
public:
    // Once a frame before the scene is drawn: the flight box of the current camera, then the flight.
    void UpdateDragonfly();
    const CDragonfly& GetDragonfly() const { return m_Dragonfly; }
    const std::vector<std::shared_ptr<CBumpEffectVariables>>& GetBumpEffectVariables() const
    {
        return m_BumpEffectVariables;
    }

private:
    void SetupDragonflyNoise(const std::string& bodyName);
    void ReadDragonflyTuning();
    void ReadDragonflyNoiseTuning();
    // The corners of the water's visible part in the grid the frame handed to the water (zeros
    // without water or grid points).
    std::pair<D3DXVECTOR3, D3DXVECTOR3> VisibleWaterCorners() const;
    void SetupShadedMaterial(Material& material, bool cookTorrance, const char* group);
    void ReleaseMaterials();
    // The name labels follow "DrawLabels" (TuningDispatch.cpp).
    void ApplyObjectLabels();
    // The water's tuning that the panel edits (each does nothing without water).
    void ApplyWaveEmitterTuning();
    void ApplyWaterNormalScale();
    void ApplyWaterViscosity();
    void ApplyWaterUpdateRate();
    // The name label of the geometry objects' debug display.
    static constexpr uint32_t kNameLabelDebugFlag = 8;
    CFlyForwardFunctor m_FlyForwardFunctor;
    CDragonfly m_Dragonfly;
    std::vector<std::shared_ptr<CNoiseTranslation>> m_DragonflyNoise;
    std::vector<std::shared_ptr<CNoiseRotation>> m_DragonflyWingsNoise;
    // The seed key prefix of each wing's flutter ("Dragonfly_lwing01_Seed").
    std::map<const CNoiseRotation*, std::string> m_DragonflySeeds;
    // The camera the flight box was last set for; null makes the next frame set it.
    Camera* m_pDragonflyAreaCamera = nullptr;
    std::vector<std::shared_ptr<CBumpEffectVariables>> m_BumpEffectVariables;
    // The floating plants (PlantSetup.cpp).
    void ReleaseWaterlilies();
    std::unique_ptr<CFloatingPlants> m_pPlants;

    // The soft shadows and the caustic (LightingParts.cpp): their set-up, passes, panel edits and
    // release. The shadows exist from quality 4 with a pond camera; the caustic with every scene, so
    // that tuning may reach it, and works from quality 3 on (initialised: the water takes its tuned
    // margins, which the caustic draws over).
    void ReleaseShadows();
    void RenderShadows();
    void ApplyShadowMask(int32_t index);
    void ReadShadowTuning();
    bool IsCausticReady() const;
    void ReleaseCaustic();
    void ReadCausticEdit();
    std::unique_ptr<CPondShadows> m_pShadows;
    std::unique_ptr<CCausticPass> m_pCaustic;
};
