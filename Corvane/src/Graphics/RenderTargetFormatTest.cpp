/*
 * Checks the format query on the test device: a plain 32-bit format is accepted, while a
 * compressed format and a null Direct3D object are refused.
 */
#include "Engine/Graphics/RenderTargetFormat.h"

#include "TestDevice.h"

#include <gtest/gtest.h>

namespace
{
class RenderTargetFormat : public CTestDeviceFixture
{
};

TEST_F(RenderTargetFormat, TakesTheFirstFormatTheAdapterRendersInto)
{
    D3DDISPLAYMODE mode = {};
    ASSERT_EQ(S_OK, Device()->GetDisplayMode(0, &mode));
    IDirect3D9* direct3D = TestDevice().GetDirect3D();
    EXPECT_TRUE(IsRenderTargetFormatSupported(direct3D, mode.Format, D3DFMT_X8R8G8B8));
    EXPECT_FALSE(IsRenderTargetFormatSupported(direct3D, mode.Format, D3DFMT_DXT1)) << "no compressed targets";
    EXPECT_FALSE(IsRenderTargetFormatSupported(nullptr, mode.Format, D3DFMT_X8R8G8B8));
    // X8R8G8B8 is first among the candidates, so it is picked whenever the adapter supports it.
    EXPECT_EQ(D3DFMT_X8R8G8B8, SelectRenderTargetFormat(Device()));
    EXPECT_EQ(D3DFMT_UNKNOWN, SelectRenderTargetFormat(nullptr));
}
} // namespace
