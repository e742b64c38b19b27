// The record a mesh hands to the tangent-space builder for each vertex and takes back with its
// tangent frame: sixty bytes, fifteen floats. The mesh fills the position, the normal and the bump
// map's texture coordinates; the builder writes the tangent, the binormal and w.
#pragma once

#include <d3dx9math.h>

struct TangentVertex
{
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 normal{0.0f, 0.0f, 0.0f};
    float s = 0.0f;
    float t = 0.0f;
    D3DXVECTOR3 tangent{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 binormal{0.0f, 0.0f, 0.0f};
    float w = 0.0f;
};

static_assert(sizeof(TangentVertex) == 60, "the tangent record is fifteen packed floats");
