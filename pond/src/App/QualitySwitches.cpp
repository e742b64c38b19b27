/*
 * Turns a quality level and a pixel shader version into feature switches by fixed thresholds: only
 * the bump needs both values, and the other switches depend on quality alone.
 */
#include "QualitySwitches.h"

#include <d3d9.h>

namespace
{
constexpr int kBumpQuality = 2;
constexpr int kBumpPixelShaderVersion = 20;
constexpr int kFullWaterQuality = 1;
constexpr int kCausticQuality = 3;
constexpr int kShadowQuality = 4;
}  // namespace

SQualitySwitches ChooseQualitySwitches(int graphicsQuality, int pixelShaderVersion)
{
    SQualitySwitches switches;
    // Quality 4 on version 14 thus gets shadows but no bump.
    const bool bump = graphicsQuality >= kBumpQuality && pixelShaderVersion >= kBumpPixelShaderVersion;
    switches.waterBump = bump;
    switches.bumpMaterials = bump;
    switches.fullWater = graphicsQuality >= kFullWaterQuality;
    switches.caustic = graphicsQuality >= kCausticQuality;
    switches.shadows = graphicsQuality >= kShadowQuality;
    return switches;
}

int PixelShaderVersionOf(DWORD pixelShaderVersion)
{
    // Version 2.0 gives 2 × 10 + 0 = 20, and version 1.4 gives 14.
    return static_cast<int>(D3DSHADER_VERSION_MAJOR(pixelShaderVersion) * 10 + D3DSHADER_VERSION_MINOR(pixelShaderVersion));
}
