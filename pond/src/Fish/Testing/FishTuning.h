// The control file's fish tuning as plain records, for tests that run whole fish.
#pragma once

#include "FishRegions.h"
#include "FishSettings.h"

// Fixed speed tuning; a test that varies one field takes this record and changes that field.
inline FishSpeedSettings DefaultSpeedSettings()
{
    FishSpeedSettings settings;
    settings.Max = 130;
    settings.Min = 6;
    settings.Unvisible = 700;
    settings.AirPreFactor = 0.5f;
    settings.AirMinFactor = 0.02f;
    settings.AirAcelFactor = 0.4f;
    settings.ResearchNoiseScale = 481;
    settings.ResearchNoiseFactor = 2;
    settings.BottomMinFactor = 0.0201f;
    settings.LiftingFactorDown = 1.700003f;
    settings.LiftingFactorUp = 0.6f;
    return settings;
}

// Table lengths are fixed here: ten speed factors, five acceleration factors, seven speed
// amplitudes and four acceleration amplitudes.
inline FishAnimationSettings DefaultAnimationSettings()
{
    FishAnimationSettings settings;
    settings.BodySpeedBase = 0.43f;
    settings.SpeedFactors = {1.5f, 1.1f, 0.7f, 0.800002f, 1.0f, 1.1f, 1.3f, 1.2f, 1.3f, 1.2f};
    settings.AccelTime = 0.3f;
    settings.MaxAbsAccel = 0.2f;
    settings.AccelFactors = {0.7f, 0.8f, 1.0f, 1.7f, 2.0f};
    settings.GillsAnimAirFactor = 5.599976f;
    settings.GillsAirNoiseFactor = 0.81f;
    settings.GillsAirNoiseScale = 3.0f;
    settings.BodyBaseAmplitude = 0.5f;
    settings.BodySpeedFactorsAmplitude = {0.3f, 0.7f, 1.0f, 1.1f, 1.0f, 1.0f, 1.0f};
    settings.BodyAccelFactorsAmplitude = {1.0f, 1.0f, 1.0f, 1.1f};
    settings.NoiseRotationAmplitude = 0.08f;
    settings.NoiseRotationScale = 80;
    return settings;
}

// At 4:3, from the control file's region keys.
inline FishTrajectorySettings DefaultTrajectorySettings()
{
    FishRegions regions;
    // Keys in FishRegionKeys order: RegionSizeY 1700, CageSize 17, visible left 850, top 840,
    // right 610, bottom 610. Left and right are then widened by FishAspectFactor at 4:3.
    regions.Keys = {1700, 17, 850, 840, 610, 610};
    return regions.TrajectorySettings(kAspect4x3);
}

inline FishGoalSettings DefaultGoalSettings()
{
    // Weights 4, 1 and 2 for the three goal kinds, with the pond's default research points.
    return {{4, 1, 2}, kDefaultResearchPoints};
}
