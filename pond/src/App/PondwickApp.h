// The product's application: the pond on the screensaver shell. It names the product, declares the
// user settings with the product's defaults, assembles the pond scene from the scene pack in a
// fixed order of steps (SceneAssembly.cpp), draws it, and fades the picture, the sounds and the
// music in over the first three seconds. The pond's own parts (fish, dragonflies, water, cameras,
// shadows) are components in the rooms beside App (see the README's layout); the application keeps
// the operations' names and forwards to them.
#pragma once

#include "App/FramePasses.h"
#include "App/ObstacleBoxes.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Shell/ScreensaverApp.h"
#include "Engine/Utils/LeastUsedRandomSelector.h"
#include "Engine/Utils/LocalTimer.h"
#include "Lighting/AmbientBindings.h"

#include <memory>
#include <vector>

struct GraphicsHardwareFacts;
class CCameraLogic;
class CDeviceManager;
struct IDirect3DCubeTexture9;
class Camera;
class CMusicPlayer;
class CWaterSurface;
class Material;
class Technique;
class SoundObject;

class CCaustic;

class CPondwickApp : public CScreensaverApp
{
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
    void UpdateFish();
    void HandCameraToWater(Camera* camera);
    void RenderUnderwater();
    void RenderFishWaves();
    void RenderWater();
    void RenderCaustic();
    void DrawVisibleRect();
    void UpdateWaterlilies();
    void UpdateDragonfly();
    void DrawGrids();
    void DrawTrajectories();
    void RenderGroupWithCaustic(const std::vector<GeomObject*>& group);
    void RenderFishWithCaustic();
    void SetGroupVisible(const std::vector<GeomObject*>& group, bool visible);
    void SetUnderwaterGroupsVisible(bool visible);
    void HideFish();
    void SetWaterliliesVisible(bool visible);
    void RenderWaterlilies();
    float ReadKey(const char* key);
    static void SetRefractionSamplerStates(CDeviceManager& manager);

    // The application's time, counted from construction on the game clock.
    CLocalTimer m_Timer;
    float m_fRefractCameraFovFactor = 1.2f;
    IDirect3DCubeTexture9* m_pSpecularCubeTexture = nullptr;
    IDirect3DCubeTexture9* m_pEnvironmentCubeTexture = nullptr;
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

public:
    // The caustic (CausticPass.cpp): made with the scene, working from quality 3 on; null before the
    // scene assembly and after the release.
    CCaustic* GetCaustic() const { return m_pCaustic.get(); }

private:
    // Initialised: the water takes its tuned margins, which the caustic draws over.
    bool IsCausticReady() const;
    void ReleaseCaustic();
    std::unique_ptr<CCaustic> m_pCaustic;
};
