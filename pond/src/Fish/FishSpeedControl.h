// The speed law of one fish: its speed along its finished path is a function of the path distance
// alone, from the goal stage there, a slow noise and the slope of the path, between the settings'
// minimum and maximum; out of the region camera's sight the fish swims at the separate unseen speed.
// The fish integrates the speed every frame; the object control samples the factor for the body
// wave and the fin beat.
//   FishSpeedControl speed(motion, 0.5f * bodyLength);
//   speed.SetSettings(settings);
//   distance += speed.GetSpeed(distance) * frameDelta;
#pragma once

#include "FishSettings.h"

class CFishMotion;

class FishSpeedControl
{
public:
    // The motion is borrowed; half length is the half-window of the slope measurement.
    FishSpeedControl(CFishMotion& motion, float halfLength) : m_Motion(motion), m_HalfLength(halfLength) {}

    void SetSettings(const FishSpeedSettings& settings) { m_Settings = settings; }
    const FishSpeedSettings& GetSettings() const { return m_Settings; }

    // World units per second at the path distance.
    float GetSpeed(float distance) const;
    // 0 to 1 between the minimum and the maximum speed.
    float GetSpeedFactor(float distance) const;

    // The stage profile of an Air goal: a0 the fraction through the stay (0 while approaching), a1
    // the fraction through the current stage, hasStay whether the goal's stay has a length.
    static float AirStageFactor(const FishSpeedSettings& settings, float a0, float a1, bool hasStay);

private:
    FishSpeedSettings m_Settings;
    CFishMotion& m_Motion;
    float m_HalfLength;
};
