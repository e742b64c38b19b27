// What a fish swims towards: rise to the surface (Air), go down to the floor (Bottom) or inspect one
// of a few places in the middle of the region (Research). The chooser picks the kind at random by
// tuned weights, avoiding the kind just finished, and fills the goal from a fixed table.
//   CFishGoalChooser chooser;
//   chooser.SetSettings(settings);
//   const FishGoal goal = chooser.ChooseGoal(&previous);
#pragma once

#include <d3dx9math.h>

#include <cstdint>
#include <vector>

enum FishGoalType : int32_t
{
    kFishGoalAir = 0,
    kFishGoalBottom = 1,
    kFishGoalResearch = 2,
};

// The surface record of one dummy of a fish: the group creates it, the fish's dummies fill it every
// frame and the fish waves read it.
struct FishDummyState
{
    uint8_t Active = 0;
    int32_t DummyIndex = 0;
    float Position[3] = {0, 0, 0};
    float Height = 0;
    uint8_t Entered = 0;
};

struct FishGoalSettings
{
    // One weight per goal type, in type order.
    std::vector<float> Probabilities;
    // Research targets in normalised region coordinates; never empty.
    std::vector<D3DXVECTOR3> ResearchPoints;
};

// Target, spreads and tolerances in normalised region coordinates (0 to 1 along each axis of the
// region box, z 0 at its bottom); lengths in world units of path.
struct FishGoal
{
    int32_t Type = kFishGoalAir;
    D3DXVECTOR3 Target{0, 0, 0};
    D3DXVECTOR3 TargetJitter{0, 0, 0};
    D3DXVECTOR3 AttainTolerance{0, 0, 0};
    D3DXVECTOR3 HeadingBias{0, 0, 0};
    float MaxApproach = 0;
    float StayLength = 0;
};

class CFishGoalChooser
{
public:
    CFishGoalChooser();

    // Copies the settings and normalises the copy's weights.
    void SetSettings(const FishGoalSettings& settings);
    // Divides the weights by their sum in place; a list of the wrong length or with a negative weight
    // is logged and left as it is, and so is one whose sum is not above 0.
    void NormaliseProbabilities(std::vector<float>& probabilities) const;
    // A new goal; previous is the goal just finished, or null.
    FishGoal ChooseGoal(const FishGoal* previous) const;

    const FishGoalSettings& GetSettings() const { return m_Settings; }

private:
    int32_t PickType(const std::vector<float>& probabilities, float u) const;
    void FillGoal(FishGoal& goal) const;

    std::vector<int32_t> m_Types;
    FishGoalSettings m_Settings;
};
