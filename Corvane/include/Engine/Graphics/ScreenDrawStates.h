// The states of every screen-space draw of pre-transformed vertices (the screen quad, text, the
// overlay's rectangles), described in one place: alpha blending over what is there, no depth, fog,
// lighting or culling, fixed-function shading from texture stage 0 alone. The draws differ only in
// the parameters below.
//   ApplyScreenDrawStates(*CDeviceManager::GetInstance(), device, fontTexture, kScreenTextStates);
#pragma once

#include <windows.h>
#include <d3d9.h>

class CDeviceManager;

// Where a drawn pixel's colour and alpha come from.
enum class EScreenColour
{
    kTexture,
    kVertex,
    kTextureTimesVertex,
};

struct SScreenDrawStates
{
    EScreenColour eColour;
    // Drops the pixels whose alpha is 0.
    bool bAlphaTest;
    bool bColourVertex;
    // Sampler 0's magnification, minification and mip filter; D3DTEXF_NONE leaves them as they are.
    D3DTEXTUREFILTERTYPE eFilter;
};

// Sets the states through the manager and binds the texture to stage 0 (null for none), no textures
// on stages 1 and 2 and no shaders. The states stay set; callers that must leave the device as found
// push and pop the manager's states around the draw.
void ApplyScreenDrawStates(CDeviceManager& manager, IDirect3DDevice9* device, IDirect3DBaseTexture9* texture,
                           const SScreenDrawStates& states);
