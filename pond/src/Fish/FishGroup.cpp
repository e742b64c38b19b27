/*
 * Owns kFishCount fish that share one grid pointer, one goal chooser and one flat array of dummy
 * surface records. The constructor gives each fish its own block of records and a reference to the
 * shared chooser. Update runs every fish in list order and counts the calls. SetRegion clears the
 * old grid's fish marks, hands the new grid and its camera to every motion, and makes each fish
 * take a new goal. DrawTrajectories draws each fish's path pieces in a blue that grows paler from
 * fish to fish.
 */
#include "FishGroup.h"

#include "FishMotion.h"
#include "Pondwick.h"

#include "Engine/Scene/Animation/Spline.h"

namespace
{
// Length, width and height of every fish's body.
const D3DXVECTOR3 kBodySize(60.0f, 20.4f, 40.4f);
}  // namespace

CFishGroup::CFishGroup(Scene& scene, CAquaStaticGrid* grid, FishTexturePool& pool, const FishGoalSettings& goalSettings,
                       const FishCourseSource& courses)
    : m_Scene(scene), m_pGrid(grid), m_DummyStates(kFishCount * kDummiesPerFish)
{
    // Set before any fish is made, because each fish is given a reference to this chooser.
    m_Chooser.SetSettings(goalSettings);
    for (int32_t n = 1; n <= kFishCount; ++n)
    {
        // Fish numbers start at 1, so fish 1 gets the first block of records.
        const size_t first = static_cast<size_t>(kDummiesPerFish * (n - 1));
        CPondwick::DummyStates states{};
        for (size_t i = 0; i < states.size(); ++i)
        {
            // Each record's index within its block becomes its DummyIndex, which CFishDummies uses
            // to file it.
            m_DummyStates[first + i].DummyIndex = static_cast<int32_t>(i);
            states[i] = &m_DummyStates[first + i];
        }
        m_Fish.push_back(std::make_unique<CPondwick>(grid, m_Chooser, kBodySize, n, scene, pool, states, courses));
    }
}

CFishGroup::~CFishGroup()
{
    // In list order, as they were made.
    for (std::unique_ptr<CPondwick>& fish : m_Fish)
        fish.reset();
}

void CFishGroup::Update(bool updateObjects)
{
    for (const std::unique_ptr<CPondwick>& fish : m_Fish)
        fish->Update(updateObjects);
    ++m_UpdateCount;
}

void CFishGroup::SetRegion(CAquaStaticGrid* grid)
{
    // Marks left by fish on the old grid are cleared before the group switches grids.
    if (m_pGrid)
        m_pGrid->ClearFishMarks();
    m_pGrid = grid;
    for (const std::unique_ptr<CPondwick>& fish : m_Fish)
    {
        fish->GetMotion().SetRegion(grid, grid ? grid->GetCamera() : nullptr);
        fish->NextGoal(true);
    }
}

void CFishGroup::SetSettings(const FishSpeedSettings& speed, const FishAnimationSettings& animation,
                             const FishTrajectorySettings& trajectory, const FishGoalSettings& goals)
{
    for (const std::unique_ptr<CPondwick>& fish : m_Fish)
        fish->SetSettings(speed, animation, trajectory);
    m_Chooser.SetSettings(goals);
}

void CFishGroup::DrawTrajectories() const
{
    // Red and green rise by 1/count after each fish while blue stays 1, so the first fish is drawn
    // pure blue.
    const float step = 1.0f / static_cast<float>(m_Fish.size());
    float pale = 0;
    for (const std::unique_ptr<CPondwick>& fish : m_Fish)
    {
        for (const FishPathSegment& piece : fish->GetMotion().GetTrajectory().GetSegments())
        {
            CSpline::TCatmullRomSegment segment = piece.Segment;
            DrawSplineSegment(segment, D3DXCOLOR(pale, pale, 1, 1));
        }
        pale += step;
    }
}
