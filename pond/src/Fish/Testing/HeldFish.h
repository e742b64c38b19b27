// A course source that holds one fish still where a test wants to look at it: passed at the fish's
// (or the fish system's) construction, it gives no course until told which fish to hold and where.
//   CHeldFish held;
//   CAquaSystem fish(scene, cameras, region, cage, goals, -500, 15, held.Source());
//   held.Hold(*fish.GetGroup(0).GetFish().front(), place, heading);   // at once
//   held.Let();   // its next course is its own
#pragma once

#include "FishCourseSource.h"
#include "Pondwick.h"

#include <memory>

class CHeldFish
{
public:
    // The source shares what it gives with this object, so either may go first.
    FishCourseSource Source() const
    {
        return [state = m_pState](const CPondwick& fish) -> std::optional<FishGivenCourse> {
            if (&fish != state->pFish)
                return std::nullopt;
            return state->Course;
        };
    }

    // The fish takes the course at once, in place of the one it swims.
    void Hold(CPondwick& fish, const D3DXVECTOR3& point, const D3DXVECTOR3& heading)
    {
        m_pState->pFish = &fish;
        m_pState->Course = {point, heading};
        fish.NextGoal(true);
    }

    void Let() { m_pState->pFish = nullptr; }

private:
    struct SState
    {
        const CPondwick* pFish = nullptr;
        FishGivenCourse Course{};
    };
    std::shared_ptr<SState> m_pState = std::make_shared<SState>();
};
