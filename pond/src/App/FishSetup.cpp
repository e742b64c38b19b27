// The pond's fish: the fish system built over the pond cameras' regions, its tuning read from the
// "Fish." parameters and handed to every fish, its frame step with the camera on screen and the one
// shown next, and the debug rectangle inside which the fish count as visible.
#include "App/PondwickApp.h"

#include "Cameras/CameraLogic.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Fish/AquaSystem.h"

#include <algorithm>

namespace
{
// The fish's visible rectangle is tuned for a 4:3 picture.
constexpr float kTunedAspectRatio = 1.333f;
// Every goal type keeps a weight, so the chooser's sum is never 0.
constexpr double kMinGoalWeight = 0.01;
// The height bounds of every fish region.
constexpr float kRegionBottom = -500.0f;
constexpr float kRegionTop = 15.0f;
// The height the visible rectangle is drawn at.
constexpr float kVisibleRectZ = -500.0f;
const float kVisibleRectColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};


int32_t Truncated(float value)
{
    return static_cast<int32_t>(value);
}
}  // namespace

// How much wider the first camera's picture is than the tuned 4:3. At 16:9 it is 1.7778 / 1.333 ≈
// 1.3337, so a tuned 850 becomes 1133. With no camera the factor is 1 and the tuned values stand.
float CPondwickApp::FishAspectFactor() const
{
    return m_Cameras.empty() ? 1.0f : m_Cameras.front()->GetAspectRatio() / kTunedAspectRatio;
}

// Builds the fish system over the pond cameras. The region is RegionSizeY high and as wide as the
// first camera's aspect makes it: 600 high at 4:3 gives 800 wide. The cage is a cube with CageSize
// on each side. With no camera, m_pAquaSystem stays empty, and ReadFishTuning and UpdateFish then
// return at once.
void CPondwickApp::InitAquaSystem()
{
    if (m_Cameras.empty())
        return;
    const float aspect = m_Cameras.front()->GetAspectRatio();
    const float height = Tuning().ReadValue("Fish.AquaSystem.STATIC.RegionSizeY");
    const float cage = Tuning().ReadValue("Fish.AquaSystem.STATIC.CageSize");
    // The goal weights are read before construction, so the system starts with weights already
    // held above 0.
    const FishGoalSettings goals = ReadFishGoals();
    m_pAquaSystem = std::make_unique<CAquaSystem>(*GetMainScene(), m_Cameras, D3DXVECTOR2(height * aspect, height),
                                                  D3DXVECTOR3(cage, cage, cage), goals, kRegionBottom, kRegionTop);
}

// Hands the speed, animation and trajectory settings and fresh goal weights to the system in a
// single SetSettings call. Without a system it returns before reading any key.
void CPondwickApp::ReadFishTuning()
{
    if (!m_pAquaSystem)
        return;
    TuningControl& tuning = Tuning();
    // The order of the reads is the order missing keys are created in.
    FishSpeedSettings speed;
    speed.Min = tuning.ReadValue("Fish.Speed.Min");
    speed.Max = tuning.ReadValue("Fish.Speed.Max");
    speed.Unvisible = tuning.ReadValue("Fish.Speed.Unvisible");
    speed.AirPreFactor = tuning.ReadValue("Fish.Speed.Acts.Air.PreFactor");
    speed.AirMinFactor = tuning.ReadValue("Fish.Speed.Acts.Air.MinFactor");
    speed.AirAcelFactor = tuning.ReadValue("Fish.Speed.Acts.Air.AcelFactor");
    speed.ResearchNoiseFactor = tuning.ReadValue("Fish.Speed.Acts.Research.NoiseFactor");
    speed.ResearchNoiseScale = tuning.ReadValue("Fish.Speed.Acts.Research.NoiseScale");
    speed.BottomMinFactor = tuning.ReadValue("Fish.Speed.Acts.Bottom.MinFactor");
    speed.LiftingFactorDown = tuning.ReadValue("Fish.Speed.Lifting.FactorDown");
    speed.LiftingFactorUp = tuning.ReadValue("Fish.Speed.Lifting.FactorUp");

    FishAnimationSettings animation;
    animation.AccelTime = tuning.ReadValue("Fish.Animation.Speed.AccelTime");
    animation.SpeedFactors = tuning.GetVector("Fish.Animation.Speed.SpeedFactors");
    animation.BodySpeedBase = tuning.ReadValue("Fish.Animation.Body.Speed.Base");
    animation.MaxAbsAccel = tuning.ReadValue("Fish.Animation.Speed.MaxAbsAccel");
    animation.AccelFactors = tuning.GetVector("Fish.Animation.Speed.AccelFactors");
    animation.GillsAnimAirFactor = tuning.ReadValue("Fish.Animation.Gills.AnimAirFactor");
    animation.GillsAirNoiseFactor = tuning.ReadValue("Fish.Animation.Gills.AirNoiseFactor");
    animation.GillsAirNoiseScale = tuning.ReadValue("Fish.Animation.Gills.AirNoiseScale");
    animation.BodyBaseAmplitude = tuning.ReadValue("Fish.Animation.Body.BaseAmplitude");
    animation.BodySpeedFactorsAmplitude = tuning.GetVector("Fish.Animation.Body.SpeedFactorsAmplitude");
    animation.BodyAccelFactorsAmplitude = tuning.GetVector("Fish.Animation.Body.AccelFactorsAmplitude");
    animation.NoiseRotationAmplitude = tuning.ReadValue("Fish.Animation.NoiseRotationAmplitude");
    animation.NoiseRotationScale = tuning.ReadValue("Fish.Animation.NoiseRotationScale");

    FishTrajectorySettings trajectory;
    // The angle limits and the rectangle's sides are whole numbers: Truncated drops the fraction.
    trajectory.MaxAngleB = Truncated(tuning.ReadValue("Fish.Trajectory.MaxAngles.B"));
    trajectory.MaxAngleA = Truncated(tuning.ReadValue("Fish.Trajectory.MaxAngles.A"));
    trajectory.VisibleSizeFactor = tuning.ReadValue("Fish.Trajectory.Visible.SizeFactor");
    trajectory.ShadowVisibleDisplY = tuning.ReadValue("Fish.Trajectory.Visible.ShadowVisibleDispl.y");
    trajectory.ShadowVisibleDisplX = tuning.ReadValue("Fish.Trajectory.Visible.ShadowVisibleDispl.x");
    // Only the left and right sides are scaled. At 16:9 a left of 850 and a right of 610 become
    // 1133 and 813, while top and bottom keep their tuned values.
    const float a = FishAspectFactor();
    trajectory.VisibleRectBottom = Truncated(tuning.ReadValue("Fish.Trajectory.VisibleRect.bottom"));
    trajectory.VisibleRectTop = Truncated(tuning.ReadValue("Fish.Trajectory.VisibleRect.top"));
    trajectory.VisibleRectLeft = Truncated(a * tuning.ReadValue("Fish.Trajectory.VisibleRect.left"));
    trajectory.VisibleRectRight = Truncated(a * tuning.ReadValue("Fish.Trajectory.VisibleRect.right"));

    m_pAquaSystem->SetSettings(speed, animation, trajectory, ReadFishGoals());
}

// The research points are fixed here, not tuned. One weight is read per goal type, in the order
// Air, Bottom, Research. A weight of 0.01 or less, 0 and negatives included, is stored as 0.01: -3
// gives 0.01, while 0.02 stays 0.02.
FishGoalSettings CPondwickApp::ReadFishGoals()
{
    FishGoalSettings goals;
    goals.ResearchPoints = {D3DXVECTOR3(0.5f, 0.5f, 0.5f), D3DXVECTOR3(0.7f, 0.5f, 0.5f),
                            D3DXVECTOR3(0.5f, 0.4f, 0.6f), D3DXVECTOR3(0.3f, 0.4f, 0.6f),
                            D3DXVECTOR3(0.35f, 0.6f, 0.3f)};
    for (const char* key :
         {"Fish.Goals.Probabilities.Air", "Fish.Goals.Probabilities.Bottom", "Fish.Goals.Probabilities.Research"})
    {
        const float v = Tuning().ReadValue(key);
        goals.Probabilities.push_back(static_cast<double>(v) > kMinGoalWeight ? v : static_cast<float>(kMinGoalWeight));
    }
    return goals;
}

// The period and preparation keys are read every frame, so an edit to either moves the preparation
// start at the next frame. The system is then stepped with the camera numbers on screen and next.
void CPondwickApp::UpdateFish()
{
    if (!m_pAquaSystem)
        return;
    m_pAquaSystem->SetPreparationStart(Tuning().ReadValue("CameraPeriod"), Tuning().ReadValue("CameraChangePrepTime"));
    const SFishCameraNumbers cameras = FishCameraNumbers();
    m_pAquaSystem->Update(cameras.current, cameras.next);
}

// The camera logic's numbers; without it (no pond camera) there is no fish system to tell.
CPondwickApp::SFishCameraNumbers CPondwickApp::FishCameraNumbers() const
{
    // Both numbers are 0 here, which is the first camera.
    if (!m_pCameraLogic)
        return {0, 0};
    return {m_pCameraLogic->GetCurrentNumber(), m_pCameraLogic->GetNextNumber()};
}

Camera* CPondwickApp::FishCurrentCamera() const
{
    if (m_Cameras.empty())
        return nullptr;
    const int number = FishCameraNumbers().current;
    // An out-of-range number is clamped to the list: 5 with two cameras gives index 1, and -1
    // gives 0.
    return m_Cameras[static_cast<size_t>(std::clamp(number, 0, static_cast<int>(m_Cameras.size()) - 1))];
}

// Draws the same rectangle the fish are tuned with, placed around the current camera's position.
// Left and right are scaled by the aspect factor and top and bottom are not. A camera at x 0 with
// factor 1, left 850 and right 610 spans x from -850 to 610.
void CPondwickApp::DrawVisibleRect()
{
    Camera* const camera = FishCurrentCamera();
    if (!camera)
        return;
    const float f = FishAspectFactor();
    const float* p = camera->GetWorldPosition();
    const float left = p[0] - f * Tuning().ReadValue("Fish.Trajectory.VisibleRect.left");
    const float right = p[0] + f * Tuning().ReadValue("Fish.Trajectory.VisibleRect.right");
    const float top = p[1] + Tuning().ReadValue("Fish.Trajectory.VisibleRect.top");
    const float bottom = p[1] - Tuning().ReadValue("Fish.Trajectory.VisibleRect.bottom");
    const float corners[4][3] = {
        {left, top, kVisibleRectZ}, {right, top, kVisibleRectZ}, {right, bottom, kVisibleRectZ}, {left, bottom, kVisibleRectZ}};
    // Clearing first leaves only this call's four lines. Each corner joins the next, and (i + 1) %
    // 4 closes the last side back to the first corner, giving eight points.
    m_VisibleRectLines.Clear();
    for (int i = 0; i < 4; ++i)
        m_VisibleRectLines.AddLine(corners[i], corners[(i + 1) % 4]);
    m_VisibleRectLines.Draw(kVisibleRectColor);
}
