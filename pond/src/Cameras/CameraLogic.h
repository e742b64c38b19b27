// The pond's camera of each frame: automatic changes through the camera switcher with a fade
// through black, or a camera chosen by number, the free-fly camera and the light-camera view, all
// by tuning keys; the shadow renderer's light camera follows the viewer. The application makes it
// once the pond cameras are known and forwards its frame's camera update to it.
//   CCameraLogic cameras(scene, pondCameras, tuning, wallpaperMode, freeCamera);
//   const std::optional<float> fade = cameras.GetFadeLevel();   // the frame's fade writer decides
//   cameras.UpdateCamera();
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

class CCameraLogic
{
public:
    // The free-fly camera, made from the scene's current camera on first use.
    using FreeCameraSource = std::function<Camera*(Camera* sceneCamera)>;

    // The cameras are the pond's (at least one; they and the scene belong to the scene's owner),
    // in their numbering order. The runs counter decides the first two static shadow refreshes:
    // null means the process's own.
    CCameraLogic(Scene& scene, std::vector<Camera*> cameras, TuningControl& tuning, bool wallpaperMode,
                 FreeCameraSource freeCamera, CTimer* clock = GetGlobalTimer(), int* runCounter = nullptr);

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

    // Writes the value into the tuning tree: the tree's only output (see the definition).
    void Write(const char* key, float value) const;

    Scene& m_Scene;
    std::vector<Camera*> m_Cameras;
    TuningControl& m_Tuning;
    bool m_bWallpaper;
    FreeCameraSource m_FreeCamera;
    CTimer* m_pClock;
    CCameraSwitcher m_Switcher;
    int& m_RunCount;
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
