// The pond's camera of each frame: automatic changes through the camera switcher with a fade
// through black, or a camera chosen by number, the free-fly camera and the light-camera view, all
// by tuning keys; the shadow renderer's light camera follows the viewer. The application makes it
// once the pond cameras are known, forwards its frame's camera update to it and hands it the
// panel's edits of its keys.
//   CCameraLogic cameras(scene, pondCameras, tuning, wallpaperMode, freeCamera);   // reads the keys
//   const std::optional<float> fade = cameras.GetFadeLevel();   // the frame's fade writer decides
//   cameras.UpdateCamera();
//   cameras.ReadTuning();                                        // on a panel edit of a key
#pragma once

#include "Cameras/CameraSwitcher.h"

#include <d3dx9math.h>

#include <functional>
#include <optional>
#include <vector>

class Camera;
class IShadowCamera;
class Scene;
class TuningControl;

// The camera keys, each named after its key.
struct SCameraTuning
{
    float autoChange = 0;
    // "CameraPeriod", or "CameraPeriodWallpaper" as the wallpaper.
    float period = 0;
    float blackTime = 0;
    // "CameraNo": the 1-based number manual mode shows; automatic mode writes the one it shows.
    float number = 0;
    // "CameraEnableControl" and "CameraEnableControlSetInitPos".
    float freeCamera = 0;
    float pinFreeCamera = 0;
    // "ShadowCameraEnable".
    float lightCamera = 0;
};

class CCameraLogic
{
public:
    // The free-fly camera, made from the scene's current camera on first use.
    using FreeCameraSource = std::function<Camera*(Camera* sceneCamera)>;

    // The cameras are the pond's (at least one; they and the scene belong to the scene's owner),
    // in their numbering order. The runs counter decides the first two static shadow refreshes:
    // null means the process's own. Reads the camera keys.
    CCameraLogic(Scene& scene, std::vector<Camera*> cameras, TuningControl& tuning, bool wallpaperMode,
                 FreeCameraSource freeCamera, CTimer* clock = GetGlobalTimer(), int* runCounter = nullptr);

    // The camera keys again, after the panel edited one of them; the next frame follows them.
    void ReadTuning();

    // From the shadow set-up on: the renderer to keep in step and the light camera's place
    // relative to the first pond camera. Null: no shadows.
    void SetShadowCamera(IShadowCamera* shadow, const D3DXVECTOR3& offset);

    // The frame's brightness while automatic changes are on; otherwise nothing. The start-up fade
    // comes first: the frame's one fade writer takes this only once that is over.
    std::optional<float> GetFadeLevel();
    // Once a frame: advances the switcher, chooses the pond camera and makes the scene's current
    // camera the pond camera, the free camera or the light camera.
    void UpdateCamera();

    Camera* GetCurrentCamera() const { return m_pCurrentCamera; }
    int GetCurrentNumber() const { return m_nCurrentCamera; }
    // The camera the fish prepare for.
    int GetNextNumber() const { return m_nNextCamera; }
    CCameraSwitcher& Switcher() { return m_Switcher; }

private:
    void ChooseAutomatic();
    void ChooseByNumber();
    void UseFreeCamera();
    void UseLightCamera();
    void LogChange();

    // Writes the camera number into the tuning tree: the tree's only output (see the definition).
    void WriteNumber(float number);

    Scene& m_Scene;
    std::vector<Camera*> m_Cameras;
    TuningControl& m_Tuning;
    bool m_bWallpaper;
    FreeCameraSource m_FreeCamera;
    CTimer* m_pClock;
    CCameraSwitcher m_Switcher;
    int& m_RunCount;
    SCameraTuning m_Settings;
    IShadowCamera* m_pShadow = nullptr;
    D3DXVECTOR3 m_vShadowCameraOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    Camera* m_pCurrentCamera = nullptr;
    Camera* m_pLoggedCamera = nullptr;
    int m_nCurrentCamera = 0;
    int m_nNextCamera = 0;
    bool m_bLightCameraMissingLogged = false;
};

// The camera whose water grid the frame uses: the scene's current camera when it is a pond camera,
// else the current pond camera (the free camera and the light camera have no water grid).
Camera* ChooseWaterCamera(Camera* sceneCamera, const std::vector<Camera*>& pondCameras, Camera* currentPondCamera);
