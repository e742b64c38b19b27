// The product's application: the pond on the screensaver shell. It names the product, declares the
// user settings with the product's defaults, assembles the pond scene from the scene pack in a
// fixed order of steps (SceneAssembly.cpp), draws it, and fades the picture, the sounds and the
// music in over the first three seconds. The pond's own parts (fish, dragonflies, water, cameras,
// shadows) are components in the rooms beside App (see the README's layout); the application keeps
// the operations' names and forwards to them.
#pragma once

#include "App/FramePasses.h"
#include "Engine/Shell/ScreensaverApp.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/LocalTimer.h"
#include "Lighting/AmbientBindings.h"
#include "Lighting/CreatureShading.h"
#include "Plants/FloatingPlants.h"
#include "Sound/PondSounds.h"
#include "Water/PondWater.h"

#include <memory>
#include <vector>

struct GraphicsHardwareFacts;
class CCameraLogic;
class Camera;
class CPondFish;
class CCausticPass;
class CPondDragonfly;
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

private:
    // The steps of the scene assembly, in their order (SceneAssembly.cpp).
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
    void ReadFrameTuning();

    // What the framework knows of the graphics hardware so far (zeros before the enumeration).
    GraphicsHardwareFacts GetHardwareFacts();

    // The steps of the frame, in their order (FrameOrder.cpp).
    void UpdateCamera();
    void UpdateFish();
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
    void DrawVisibleRect();
    // Once a frame before the scene is drawn: the flight box of the current camera, then the flight.
    void UpdateDragonfly();

    // The application's time, counted from construction on the game clock.
    CLocalTimer m_Timer;
    bool m_bShadows = true;
    bool m_bCaustic = true;
    bool m_bFullWater = true;
    bool m_bBumpMaterials = true;

    // The start-up fade, and the pond's sounds and music (Sound/PondSounds.h), which fade in with it.
    CStartFade m_StartFade;
    CPondSounds m_PondSounds{Sounds(), Settings(), Tuning()};
    // The fish (Fish/PondFish.h): their system, their waves with the splashes above, the obstacle
    // boxes and the debug rectangle.
    std::unique_ptr<CPondFish> m_pFish;

    // The scene cameras the pond switches between.
    std::vector<Camera*> m_Cameras;
    // The objects' ambient colour bound to tuning.
    CAmbientBindings m_AmbientBindings;
    // The camera of each frame and the fade around camera changes; made once the pond cameras are
    // known.
    std::unique_ptr<CCameraLogic> m_pCameraLogic;
    // The underwater groups, the fish and the lilies, and the passes that draw them.
    CFramePasses m_Passes{Tuning()};

    // The water (Water/CPondWater): the surface with a grid per pond camera, the underwater picture
    // it refracts, its tuning and its pass.
    std::unique_ptr<CPondWater> m_pWater = std::make_unique<CPondWater>(Tuning(), m_Timer);

    // The dragonfly (Dragonflies/PondDragonfly.h, PondwickApp.cpp), the creatures' shading (LightingParts.cpp).
    void ReadDragonflyTuning();
    void ReadDragonflyNoiseTuning();
    // The dispatch's own actions: the name labels, the camera keys (TuningDispatch.cpp).
    void ApplyObjectLabels();
    void ReadCameraTuning();
    void ReadCameraPeriodTuning();
    // The name label of the geometry objects' debug display.
    static constexpr uint32_t kNameLabelDebugFlag = 8;
    // Lives as long as the application: the scene's dragonfly objects point at its modifiers.
    std::unique_ptr<CPondDragonfly> m_pDragonfly;
    CCreatureShading m_Shading{Tuning()};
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
