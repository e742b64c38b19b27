// The screensaver's texture sampling and default render states: the best filters the device's
// capabilities allow on every sampler, its mip filter, the render states every frame starts from,
// and the mip levels that later texture loads ask for ("MipMapNumber"; 0 is the whole chain). The
// shell applies them after the device exists and after every reset; benchmarks apply them to draw
// as the renderer does.
#pragma once

#include <windows.h>
#include <d3d9.h>

class CDeviceManager;

void ApplyTextureFiltering(CDeviceManager& manager, const D3DCAPS9& caps, DWORD deviceId, bool anisotropicAllowed,
                           float mipMapNumber);
