#include "Pondwick.h"

#include "FishDummies.h"
#include "FishMotion.h"
#include "FishObjectControl.h"
#include "FishSpeedControl.h"

#include "Engine/Utils/RandomSource.h"

#include <optional>
#include <utility>

namespace
{
// A course ends this far before the end of its path, out of sight.
constexpr float kCourseEndMargin = 10.0f;
// The piece of a held fish's path that starts at the fish.
constexpr size_t kHeldPiece = 2;
// The roll at 70 % and at the end of an Air stay: 18 to 36 and 72 to 90 degrees, to either side.
constexpr float kRollSpan = 0.314159274f;
constexpr float kRollEndLeast = 1.2566371f;

float DrawUnit()
{
    return static_cast<float>(DrawRandom()) / 32767.0f;
}
}  // namespace

CPondwick::CPondwick(CAquaStaticGrid* grid, const CFishGoalChooser& chooser, const D3DXVECTOR3& bodySize,
                     int32_t fishNumber, Scene& scene, FishTexturePool& pool, const DummyStates& states,
                     FishCourseSource courses)
    : m_GoalChooser(chooser), m_Courses(std::move(courses)), m_BodySize(bodySize)
{
    m_pMotion = std::make_unique<CFishMotion>();
    m_pMotion->SetGoals(&m_Goals);
    m_pMotion->SetRegion(grid, nullptr);
    m_pMotion->SetBodySize(bodySize);
    m_pMotion->Reset();
    m_pSpeedControl = std::make_unique<FishSpeedControl>(*m_pMotion, bodySize.x * 0.5f);
    m_pObjectControl = std::make_unique<CFishObjectControl>(scene, fishNumber, *m_pMotion, *m_pSpeedControl, pool);
    m_pDummies = std::make_unique<CFishDummies>(scene, fishNumber, states, *m_pMotion, *m_pObjectControl);
    NextGoal(true);
}

CPondwick::~CPondwick() = default;

void CPondwick::SetSettings(const FishSpeedSettings& speed, const FishAnimationSettings& animation,
                            const FishTrajectorySettings& trajectory)
{
    m_pSpeedControl->SetSettings(speed);
    m_pObjectControl->SetSettings(animation);
    m_pMotion->SetSettings(trajectory);
}

void CPondwick::Update(bool updateObjects)
{
    if (!m_pMotion->IsFinished())
    {
        // Planning, one point a frame, while the fish is out of sight.
        if (updateObjects)
            m_pObjectControl->SetPartsVisible(false);
        m_pMotion->Advance();
        if (updateObjects)
            m_pDummies->Update();
        return;
    }
    const float dt = static_cast<float>(m_Timer.GetFrameDelta());
    if (!m_bHeld)
        m_Distance += m_pSpeedControl->GetSpeed(m_Distance) * dt;
    if (!m_bHeld && m_Distance + kCourseEndMargin > m_pMotion->GetTrajectory().GetEndDistance())
    {
        if (updateObjects)
            m_pObjectControl->SetPartsVisible(false);
        NextGoal(updateObjects);
        if (updateObjects)
            m_pDummies->Update();
        return;
    }
    m_Pose = m_pMotion->GetBiasedPose(m_Distance, true);
    m_pMotion->UpdateMarks(m_Distance);
    if (updateObjects)
    {
        m_pObjectControl->Update(m_Distance);
        m_pObjectControl->SetPartsVisible(true);
        m_pDummies->Update();
    }
}

void CPondwick::NextGoal(bool restartObjects)
{
    // A given course keeps the goals, the skin and the roll the fish has.
    if (const std::optional<FishGivenCourse> given = m_Courses ? m_Courses(*this) : std::nullopt)
    {
        Hold(*given);
        return;
    }
    m_bHeld = false;
    m_pMotion->MarkTrajectory(false);
    std::optional<FishGoal> previous;
    if (!m_Goals.empty())
        previous = m_Goals.back();
    m_Goals.clear();
    m_Goals.push_back(m_GoalChooser.ChooseGoal(previous ? &*previous : nullptr));
    m_Distance = 0;
    m_pMotion->Reset();
    if (!restartObjects)
        return;
    m_pObjectControl->ChooseSkin();
    float rollMid = DrawUnit() * kRollSpan + kRollSpan;
    float rollEnd = DrawUnit() * kRollSpan + kRollEndLeast;
    if (DrawUnit() < 0.5f)
    {
        rollMid = -rollMid;
        rollEnd = -rollEnd;
    }
    m_pObjectControl->StartCourse(rollMid, rollEnd);
}

void CPondwick::Hold(const FishGivenCourse& course)
{
    // Two body lengths behind the point, for the bent body to follow, and one ahead with the
    // look-ahead point after it; the fish stands where the third piece starts.
    const D3DXVECTOR3& point = course.Point;
    const D3DXVECTOR3 step = course.Heading * m_BodySize.x;
    m_pMotion->FollowPath({point - 2.0f * step, point - step, point, point + step, point + 2.0f * step});
    m_Distance = m_pMotion->GetTrajectory().GetSegments()[kHeldPiece].StartDistance;
    m_bHeld = true;
}
