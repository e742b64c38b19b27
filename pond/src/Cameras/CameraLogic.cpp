#include "Cameras/CameraLogic.h"

#include "Cameras/ShadowCamera.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Tuning/TuningFields.h"
#include "Engine/Utils/Log.h"

#include <algorithm>

namespace
{
// The first runs of the process refresh the static shadows whatever the camera.
constexpr int kFirstShadowRefreshes = 2;
constexpr char kLightCameraName[] = "SCamera01";
constexpr char kNumberKey[] = "CameraNo";

// In the order the frame's camera update has always read them (the order missing keys are created
// in), the period of the program's mode first.
const TuningField<SCameraTuning> kScreensaverPeriodKey[] = {{"CameraPeriod", &SCameraTuning::period}};
const TuningField<SCameraTuning> kWallpaperPeriodKey[] = {{"CameraPeriodWallpaper", &SCameraTuning::period}};
const TuningField<SCameraTuning> kCameraKeys[] = {
    {"CameraBlackTime", &SCameraTuning::blackTime},
    {"CameraAutoChange", &SCameraTuning::autoChange},
    {kNumberKey, &SCameraTuning::number},
    {"CameraEnableControl", &SCameraTuning::freeCamera},
    {"CameraEnableControlSetInitPos", &SCameraTuning::pinFreeCamera},
    {"ShadowCameraEnable", &SCameraTuning::lightCamera},
};

// Lives for the whole process, like the static shadow maps it guards.
int& ProcessRunCount()
{
    static int count = 0;
    return count;
}

// The key's 1-based camera number truncated toward zero; a value no int holds (or not a number)
// counts as past the last camera.
int CameraNumberOf(float value)
{
    constexpr float kIntLimit = 2147483648.0f;
    if (!(value > -kIntLimit && value < kIntLimit))
        return -1;
    return static_cast<int>(value);
}
}  // namespace

CCameraLogic::CCameraLogic(Scene& scene, std::vector<Camera*> cameras, TuningControl& tuning, bool wallpaperMode,
                           FreeCameraSource freeCamera, CTimer* clock, int* runCounter)
    : m_Scene(scene),
      m_Cameras(cameras),
      m_Tuning(tuning),
      m_bWallpaper(wallpaperMode),
      m_FreeCamera(std::move(freeCamera)),
      m_pClock(clock),
      m_Switcher(std::move(cameras), clock),
      m_RunCount(runCounter ? *runCounter : ProcessRunCount())
{
    ReadTuning();
}

void CCameraLogic::ReadTuning()
{
    ReadTuningFields(m_Tuning, m_bWallpaper ? kWallpaperPeriodKey : kScreensaverPeriodKey, m_Settings);
    ReadTuningFields(m_Tuning, kCameraKeys, m_Settings);
}

void CCameraLogic::SetShadowCamera(IShadowCamera* shadow, const D3DXVECTOR3& offset)
{
    m_pShadow = shadow;
    m_vShadowCameraOffset = offset;
}

std::optional<float> CCameraLogic::GetFadeLevel()
{
    if (m_Cameras.empty() || m_Settings.autoChange <= 0.0f)
        return std::nullopt;
    return m_Switcher.GetFadeFactor();
}

void CCameraLogic::UpdateCamera()
{
    if (m_Cameras.empty())
        return;
    m_Switcher.SetTimes(m_Settings.period, m_Settings.blackTime);
    m_Switcher.Update();
    Camera* const previous = m_Scene.GetCurrentCamera();

    if (m_Settings.autoChange > 0.0f)
        ChooseAutomatic();
    else
        ChooseByNumber();
    LogChange();
    // The order matters: the light camera follows the free camera when that is on, and the
    // light-camera view wins over both.
    if (m_Settings.freeCamera > 0.0f)
        UseFreeCamera();
    else
        m_Scene.SetCurrentCamera(m_pCurrentCamera);
    if (m_pShadow)
    {
        const float* const viewer = m_Scene.GetCurrentCamera()->GetWorldPosition();
        m_pShadow->SetCameraPosition(D3DXVECTOR3(viewer[0] + m_vShadowCameraOffset.x,
                                                 viewer[1] + m_vShadowCameraOffset.y,
                                                 viewer[2] + m_vShadowCameraOffset.z));
    }
    if (m_Settings.lightCamera > 0.0f)
        UseLightCamera();

    // While the free or the light camera is on the scene's camera is never the pond camera, so
    // the static shadows are redrawn every frame.
    if (m_pCurrentCamera != previous || m_RunCount < kFirstShadowRefreshes)
    {
        if (m_pShadow)
            m_pShadow->InvalidateStaticShadows();
        ++m_RunCount;
    }
}

void CCameraLogic::ChooseAutomatic()
{
    m_nCurrentCamera = m_Switcher.GetCurrentNumber();
    m_nNextCamera = m_Switcher.GetNextNumber();
    m_pCurrentCamera = m_Cameras[m_nCurrentCamera];
    // The panel shows the 1-based number; nobody is told of the change.
    WriteNumber(static_cast<float>(m_nCurrentCamera + 1));
}

// The switcher keeps running meanwhile, so automatic changes resume in its own order.
void CCameraLogic::ChooseByNumber()
{
    const int count = static_cast<int>(m_Cameras.size());
    int key = CameraNumberOf(m_Settings.number);
    // Negative numbers too are past the last camera.
    if (static_cast<unsigned>(key) > static_cast<unsigned>(count))
    {
        WriteNumber(static_cast<float>(count));
        key = count;
    }
    int number = 0;
    if (key == 0)
        WriteNumber(1.0f);
    else
        number = key - 1;
    m_nCurrentCamera = number;
    m_nNextCamera = number > 0 ? number - 1 : count - 1;
    m_pCurrentCamera = m_Cameras[number];
}

void CCameraLogic::UseFreeCamera()
{
    Camera* const free = m_FreeCamera ? m_FreeCamera(m_Scene.GetCurrentCamera()) : nullptr;
    if (!free)
    {
        m_Scene.SetCurrentCamera(m_pCurrentCamera);
        return;
    }
    const D3DXMATRIX& world = m_pCurrentCamera->GetWorldMatrix();
    m_Scene.SetCurrentCamera(free);
    // The free camera keeps its position in its own frame, y up: every frame while the key is on
    // it stands where the chosen camera stands.
    if (m_Settings.pinFreeCamera > 0.0f)
        free->SetPosition(D3DXVECTOR3(world._41, world._43, world._42));
}

void CCameraLogic::UseLightCamera()
{
    Camera* const light = m_Scene.FindCamera(kLightCameraName);
    if (light)
    {
        m_Scene.SetCurrentCamera(light);
        return;
    }
    if (!m_bLightCameraMissingLogged)
        LogPrint(GlobalLog, "Error: scene has no camera \"%s\"; the light camera view stays off\n", kLightCameraName);
    m_bLightCameraMissingLogged = true;
}

// One line a change of the pond camera with the clock's time, so a log shows which view each moment
// of the run had.
void CCameraLogic::LogChange()
{
    if (m_pCurrentCamera == m_pLoggedCamera)
        return;
    m_pLoggedCamera = m_pCurrentCamera;
    LogPrint(GlobalLog, "Pond camera %i of %i from %.2f s: \"%s\"\n", m_nCurrentCamera + 1,
             static_cast<int>(m_Cameras.size()), m_pClock->GetTime(), m_pCurrentCamera->GetName().c_str());
}


// The one place where the pond writes into the tuning tree instead of reading it: "CameraNo" is at
// once the panel's choice of camera and its display of the camera on screen, so every switch and
// every number out of range is written back for the panel to show. The logic keeps the number it
// wrote as the tree now holds it, so that manual mode goes on from there as from an edit.
void CCameraLogic::WriteNumber(float number)
{
    m_Settings.number = number;
    *m_Tuning.GetValuePointer(kNumberKey) = number;
}

Camera* ChooseWaterCamera(Camera* sceneCamera, const std::vector<Camera*>& pondCameras, Camera* currentPondCamera)
{
    const bool isPondCamera = std::find(pondCameras.begin(), pondCameras.end(), sceneCamera) != pondCameras.end();
    return isPondCamera && sceneCamera ? sceneCamera : currentPondCamera;
}
