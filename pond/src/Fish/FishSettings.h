// The plain records that configure the fish: the pond application fills them from its tuning
// parameters and every fish keeps its own copies. FishTexturePool is the fish system's table of
// skin textures, which the fish borrow an entry of and give back.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct IDirect3DBaseTexture9;

// Read by the speed law.
struct FishSpeedSettings
{
    float Max = 0;
    float Min = 0;
    float Unvisible = 0;
    float AirPreFactor = 0;
    float AirMinFactor = 0;
    float AirAcelFactor = 0;
    float ResearchNoiseScale = 0;
    float ResearchNoiseFactor = 0;
    float BottomMinFactor = 0;
    float LiftingFactorDown = 0;
    float LiftingFactorUp = 0;
};

// Read by the fish object control.
struct FishAnimationSettings
{
    float BodySpeedBase = 0;
    std::vector<float> SpeedFactors;
    float AccelTime = 0;
    float MaxAbsAccel = 0;
    std::vector<float> AccelFactors;
    float GillsAnimAirFactor = 0;
    float GillsAirNoiseFactor = 0;
    float GillsAirNoiseScale = 0;
    float BodyBaseAmplitude = 0;
    std::vector<float> BodySpeedFactorsAmplitude;
    std::vector<float> BodyAccelFactorsAmplitude;
    float NoiseRotationAmplitude = 0;
    float NoiseRotationScale = 0;
};

// Read by the fish motion: turn limits in degrees and the visible rectangle around the region's
// camera in world units (left and right already scaled by the aspect ratio).
struct FishTrajectorySettings
{
    int32_t MaxAngleA = 0;
    int32_t MaxAngleB = 0;
    float ShadowVisibleDisplX = 0;
    float ShadowVisibleDisplY = 0;
    float VisibleSizeFactor = 0;
    int32_t VisibleRectLeft = 0;
    int32_t VisibleRectTop = 0;
    int32_t VisibleRectRight = 0;
    int32_t VisibleRectBottom = 0;
};

// A skin texture (compared by identity) to whether a fish uses it and its partner texture.
using FishTexturePool = std::map<IDirect3DBaseTexture9*, std::pair<bool, IDirect3DBaseTexture9*>>;
