// The pond fish's tuning: the "Fish." keys as tables of the settings they fill, read in one fixed
// order (the order in which a missing key is created), and the visible rectangle the fish count as
// seen inside, tuned for a 4:3 picture and widened for a wider one.
//   const PondFishSettings settings = ReadPondFishSettings(tuning, FishAspectFactor(aspectRatio));
//   aquaSystem.SetSettings(settings.Speed, settings.Animation, settings.Trajectory, settings.Goals);
#pragma once

#include "FishGoalChooser.h"
#include "FishSettings.h"

#include <d3dx9math.h>

#include <array>

class TuningControl;

// The rectangle's sides around the region's camera in world units, as tuned.
struct FishVisibleRect
{
    float Bottom = 0;
    float Top = 0;
    float Left = 0;
    float Right = 0;
};

struct PondFishSettings
{
    FishSpeedSettings Speed;
    FishAnimationSettings Animation;
    // Its rectangle is the tuned one with left and right widened and cut to whole units; its turn
    // limits are kept within 0 to 180 degrees.
    FishTrajectorySettings Trajectory;
    FishVisibleRect VisibleRect;
    FishGoalSettings Goals;
    // The idle group starts this long before each camera change of the period.
    float CameraPeriod = 0;
    float PreparationTime = 0;
};

// A picture's aspect ratio against the 4:3 the rectangle is tuned for.
float FishAspectFactor(float aspectRatio);
// The goal weights, each at least 0.01 so that the chooser's sum is never 0, and the pond's
// research points.
FishGoalSettings ReadFishGoals(TuningControl& tuning);
// Speed, animation, trajectory and rectangle, goals, then the camera period and preparation time.
PondFishSettings ReadPondFishSettings(TuningControl& tuning, float aspectFactor);
// The rectangle around the camera's place at height z, its left and right widened by the aspect
// factor: left top, right top, right bottom, left bottom.
std::array<D3DXVECTOR3, 4> VisibleRectCorners(const FishVisibleRect& rect, float aspectFactor,
                                              const D3DXVECTOR3& camera, float z);
