// The pond's graphics quality switches, from the user's "GraphicsQuality" (0 to 4) and the
// device's pixel shader version (10 x major + minor: 20 for 2.0). The texture size is the shell's
// choice from the same setting (Engine/Shell/DisplayShape.h):
//   const SQualitySwitches switches = ChooseQualitySwitches(quality, PixelShaderVersionOf(caps));
#pragma once

#include <windows.h>
#include <d3d9.h>

struct SQualitySwitches
{
    bool waterBump = false;
    bool bumpMaterials = false;
    bool fullWater = true;
    bool caustic = true;
    bool shadows = true;
};

SQualitySwitches ChooseQualitySwitches(int graphicsQuality, int pixelShaderVersion);
// 10 x major + minor of the caps' PixelShaderVersion.
int PixelShaderVersionOf(DWORD pixelShaderVersion);
