/*
 * Ties the fish system to a scene and its cameras. Attach builds the CAquaSystem from the first
 * camera's aspect ratio and tuning values, and ReadTuning pushes fresh settings into it and into
 * the waves. The per-frame calls Update, RenderWaves, DrawGrids and DrawTrajectories forward to
 * the aqua system only while it exists. Release drops the system, the wave countdowns, the held
 * obstacle boxes and the camera list.
 */
#include "PondFish.h"

#include "AquaSystem.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Tuning/TuningControl.h"

#include <algorithm>
#include <utility>

namespace
{
// The height bounds of every fish region.
constexpr float kRegionBottom = -500.0f;
constexpr float kRegionTop = 15.0f;
// The height the visible rectangle is drawn at.
constexpr float kVisibleRectZ = -500.0f;
const float kVisibleRectColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
}  // namespace

CPondFish::CPondFish(TuningControl& tuning, CLeastUsedRandomSelector<SoundObject*>& splashes, FishCourseSource courses)
    : m_Tuning(tuning), m_Courses(std::move(courses)), m_Waves(tuning, splashes)
{
}

CPondFish::~CPondFish() = default;

float CPondFish::AspectFactor() const
{
    // Without cameras the aspect factor is a neutral 1.
    return m_Cameras.empty() ? 1.0f : FishAspectFactor(m_Cameras.front()->GetAspectRatio());
}

void CPondFish::Attach(Scene& scene, const std::vector<Camera*>& cameras)
{
    m_Cameras = cameras;
    // Without a camera there is no aspect ratio, so no aqua system is made.
    if (m_Cameras.empty())
        return;
    const float aspect = m_Cameras.front()->GetAspectRatio();
    const float height = m_Tuning.ReadValue("Fish.AquaSystem.STATIC.RegionSizeY");
    const float cage = m_Tuning.ReadValue("Fish.AquaSystem.STATIC.CageSize");
    const FishGoalSettings goals = ReadFishGoals(m_Tuning);
    // The region's width is its height scaled by the aspect ratio: a height of 400 at aspect 1.5
    // gives a 600 by 400 region.
    m_pAquaSystem = std::make_unique<CAquaSystem>(scene, m_Cameras, D3DXVECTOR2(height * aspect, height),
                                                  D3DXVECTOR3(cage, cage, cage), goals, kRegionBottom, kRegionTop,
                                                  m_Courses);
}

void CPondFish::ReadTuning()
{
    if (!m_pAquaSystem)
        return;
    // Settings are read only once an aqua system exists, so m_Settings, which DrawVisibleRect also
    // uses, keeps its defaults until then.
    m_Settings = ReadPondFishSettings(m_Tuning, AspectFactor());
    m_pAquaSystem->SetSettings(m_Settings.Speed, m_Settings.Animation, m_Settings.Trajectory, m_Settings.Goals);
    m_pAquaSystem->SetPreparationStart(m_Settings.CameraPeriod, m_Settings.PreparationTime);
    m_Waves.ReadTuning();
}

void CPondFish::TakeOutObstacleBoxes(Scene& scene)
{
    m_ObstacleBoxes.TakeOut(scene);
}

void CPondFish::Update(int32_t currentCamera, int32_t nextCamera)
{
    if (m_pAquaSystem)
        m_pAquaSystem->Update(currentCamera, nextCamera);
}

void CPondFish::RenderWaves(CWaterSurface* water)
{
    if (m_pAquaSystem && water)
        m_Waves.Update(m_pAquaSystem->CurrentGroupDummyStates(), *water);
}

void CPondFish::DrawVisibleRect(int32_t currentCamera)
{
    if (m_Cameras.empty())
        return;
    const Camera& camera =
        *m_Cameras[static_cast<size_t>(std::clamp(currentCamera, 0, static_cast<int32_t>(m_Cameras.size()) - 1))];
    const float* p = camera.GetWorldPosition();
    const std::array<D3DXVECTOR3, 4> corners =
        VisibleRectCorners(m_Settings.VisibleRect, AspectFactor(), D3DXVECTOR3(p[0], p[1], p[2]), kVisibleRectZ);
    m_VisibleRectLines.Clear();
    for (size_t i = 0; i < corners.size(); ++i)
        m_VisibleRectLines.AddLine(corners[i], corners[(i + 1) % corners.size()]);
    m_VisibleRectLines.Draw(kVisibleRectColor);
}

void CPondFish::DrawGrids(IDirect3DDevice9* device, bool drawMarked, bool drawPermanent, bool drawBorder)
{
    if (m_pAquaSystem)
        m_pAquaSystem->DrawGrids(device, drawMarked, drawPermanent, drawBorder);
}

void CPondFish::DrawTrajectories() const
{
    if (m_pAquaSystem)
        m_pAquaSystem->DrawTrajectories();
}

void CPondFish::Release()
{
    m_pAquaSystem.reset();
    // Clearing the countdowns means the first records after a new Attach make fresh ones.
    m_Waves.Reset();
    m_ObstacleBoxes.Release();
    m_Cameras.clear();
}
