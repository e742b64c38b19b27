// The vertex record the meshes and the tangent-space builder exchange: position, normal and the
// bump map's texture coordinates in, tangent, binormal and one further float out. Sixty bytes of
// little-endian floats, all zero when made.
#pragma once

#include <d3dx9math.h>

struct TangentVertex
{
    TangentVertex() : position(0, 0, 0), normal(0, 0, 0), tangent(0, 0, 0), binormal(0, 0, 0) {}

    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    float s = 0;
    float t = 0;
    D3DXVECTOR3 tangent;
    D3DXVECTOR3 binormal;
    float w = 0;
};

static_assert(sizeof(TangentVertex) == 60, "the mesh code and the builder exchange 60-byte records");
