// The render target, depth surface and viewport of a device, read before and after a drawing step
// to check that the step gives back what it was handed.
#pragma once

#include "Engine/Utils/ComRef.h"

#include <d3d9.h>
#include <gtest/gtest.h>

struct STargetState
{
    ComRef<IDirect3DSurface9> renderTarget;
    ComRef<IDirect3DSurface9> depth;
    D3DVIEWPORT9 viewport = {};
};

inline STargetState ReadTargetState(IDirect3DDevice9* device)
{
    STargetState state;
    device->GetRenderTarget(0, &state.renderTarget);
    device->GetDepthStencilSurface(&state.depth);
    device->GetViewport(&state.viewport);
    return state;
}

inline void ExpectSameTargetState(const STargetState& before, const STargetState& after)
{
    EXPECT_EQ(before.renderTarget.Get(), after.renderTarget.Get());
    EXPECT_EQ(before.depth.Get(), after.depth.Get());
    EXPECT_EQ(before.viewport.X, after.viewport.X);
    EXPECT_EQ(before.viewport.Y, after.viewport.Y);
    EXPECT_EQ(before.viewport.Width, after.viewport.Width);
    EXPECT_EQ(before.viewport.Height, after.viewport.Height);
    EXPECT_FLOAT_EQ(before.viewport.MinZ, after.viewport.MinZ);
    EXPECT_FLOAT_EQ(before.viewport.MaxZ, after.viewport.MaxZ);
}
