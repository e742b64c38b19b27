/*
 * Tests CGlowRender and CBrillianceSelector on a real test device against a processor model,
 * ExpectedGlow, which follows the same subtract, add and saturate steps. Every picture is grey, so
 * one channel carries the whole result. Failure tests hand the device manager a recording device
 * that queues SetRenderTarget results, then check the log line, which object gets disabled, that
 * the caller's target comes back and that later calls leave the device alone.
 */
#include "Engine/Graphics/GlowRender.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComRef.h"

#include "LogCapture.h"
#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"
#include "TargetState.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = int(CGlowRender::kSize);

using GreyImage = std::vector<int>;
using GreyPattern = std::function<int(int x, int y)>;

// A weight or threshold as the byte the device gets.
int Byte(float value)
{
    // Follows the D3DXCOLOR rounding that FactorColour uses, so the model subtracts and weights
    // with the same bytes as the device: 0.5 gives 128 and 0.25 gives 64.
    return value >= 1.0f ? 255 : value <= 0.0f ? 0 : int(value * 255.0f + 0.5f);
}

class Glow : public CTestDeviceFixture
{
protected:
    // An opaque grey picture in the managed pool.
    ComRef<IDirect3DTexture9> MakeSource(int size, const GreyPattern& grey)
    {
        ComRef<IDirect3DTexture9> texture;
        // The managed pool keeps the texture lockable for filling.
        EXPECT_EQ(S_OK, Device()->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
        D3DLOCKED_RECT locked = {};
        if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0)))
            return texture;
        for (int y = 0; y < size; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < size; ++x)
                row[x] = 0xFF000000u | uint32_t(grey(x, y)) * 0x010101u;
        }
        texture->UnlockRect(0);
        return texture;
    }

    ComRef<IDirect3DTexture9> MakeTarget(int size)
    {
        ComRef<IDirect3DTexture9> texture;
        EXPECT_EQ(S_OK, Device()->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                D3DPOOL_DEFAULT, &texture, nullptr));
        return texture;
    }

    // The blue channel of each pixel; every pixel must be grey.
    GreyImage ReadGrey(IDirect3DTexture9* texture)
    {
        const CTestImage image = CTestDevice::ReadTexture(Device(), texture);
        GreyImage grey(image.Pixels.size());
        for (size_t i = 0; i < grey.size(); ++i)
        {
            const uint32_t pixel = image.Pixels[i];
            grey[i] = int(pixel & 0xFF);
            EXPECT_EQ(grey[i], int((pixel >> 8) & 0xFF)) << "grey stays grey at " << i;
            EXPECT_EQ(grey[i], int((pixel >> 16) & 0xFF)) << "grey stays grey at " << i;
        }
        return grey;
    }

    IDirect3DTexture9* RenderGlow(CGlowRender& glow, IDirect3DTexture9* source)
    {
        // The glow's draws need to run inside a scene.
        Device()->BeginScene();
        IDirect3DTexture9* result = glow.Render(source);
        Device()->EndScene();
        return result;
    }
};

GreyImage Paint(int size, const GreyPattern& grey)
{
    GreyImage image(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image[y * size + x] = grey(x, y);
    return image;
}

// What the glow must produce, computed on the processor: the selection, then the copies of each
// direction added one draw at a time, each weighted and rounded, the sum held at 255 after each.
GreyImage ExpectedGlow(const GreyImage& source, float threshold, float start, float end, int count, int distance)
{
    GreyImage image = source;
    for (int& grey : image)
        grey = std::max(grey - Byte(threshold), 0);
    for (const bool vertical : {false, true})
    {
        GreyImage sum(image.size(), 0);
        for (int step = 0; step < count; ++step)
        {
            const float fraction = count > 1 ? float(step) / float(count - 1) : 0.0f;
            const int weight = Byte(start + (end - start) * fraction);
            for (const int side : {1, -1})
            {
                const int shift = side * step * distance;
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x)
                    {
                        const int sx = vertical ? x : x + shift;
                        const int sy = vertical ? y + shift : y;
                        const bool inside = sx >= 0 && sx < kSize && sy >= 0 && sy < kSize;
                        const int copy = inside ? image[sy * kSize + sx] : 0;
                        int& out = sum[y * kSize + x];
                        // Each draw is rounded and saturated before the next one is added, just as
                        // additive blending into an 8-bit target does.
                        out = std::min(255, out + int(std::lround(copy * weight / 255.0)));
                    }
                if (step == 0)
                    break;
            }
        }
        image = sum;
    }
    return image;
}

TEST_F(Glow, TheSelectorKeepsWhatLiesAboveTheThreshold)
{
    constexpr int size = 64;
    // The ramp runs from 0 to 252, so a threshold of 0.25 (byte 64) keeps 0 up to x = 16 and then
    // rises by 4 per pixel.
    const GreyPattern ramp = [](int x, int) { return x * 4; };
    const ComRef<IDirect3DTexture9> source = MakeSource(size, ramp);
    const ComRef<IDirect3DTexture9> destination = MakeTarget(size);
    for (const float threshold : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(threshold);
        CBrillianceSelector selector;
        selector.SetThreshold(threshold);
        // What lay there before is cleared away.
        ComRef<IDirect3DSurface9> surface;
        destination->GetSurfaceLevel(0, &surface);
        // Filling with white first shows that the selector's target clear removes what was there
        // before.
        Device()->ColorFill(surface.Get(), nullptr, 0xFFFFFFFF);
        Device()->BeginScene();
        EXPECT_TRUE(selector.Render(source.Get(), destination.Get()));
        Device()->EndScene();
        const GreyImage result = ReadGrey(destination.Get());
        ASSERT_EQ(size_t(size * size), result.size());
        for (int x = 0; x < size; ++x)
            EXPECT_NEAR(std::max(ramp(x, 0) - Byte(threshold), 0), result[7 * size + x], 1) << "x " << x;
    }
}

TEST_F(Glow, SpreadsTheBrightPartsAsTheModelDoes)
{
    // A dim background, a bright square, one white pixel and a bar that brightens to the right.
    const GreyPattern picture = [](int x, int y) {
        if (x == 100 && y == 100)
            return 255;
        if (x >= 200 && x < 232 && y >= 200 && y < 232)
            return 240;
        if (x >= 50 && x < 450 && y >= 300 && y < 310)
            return 128 + (x - 50) * 127 / 400;
        return 100;
    };
    const ComRef<IDirect3DTexture9> source = MakeSource(kSize, picture);
    CGlowRender glow;
    // A threshold of 0.5 (byte 128) takes the background of 100 to 0, the square of 240 to 112 and
    // the white pixel to 127.
    glow.GetSelector().SetThreshold(0.5f);
    // Weights of bytes 255, 159 and 64 apply at shifts of 0, 2 and 4 texels.
    glow.SetSteps(1.0f, 0.25f, 3, 2.0f);

    // An unusual viewport makes it visible if the caller's viewport is not restored.
    const D3DVIEWPORT9 viewport = {10, 20, 100, 50, 0.25f, 0.75f};
    Device()->SetViewport(&viewport);
    const STargetState before = ReadTargetState(Device());

    IDirect3DTexture9* result = RenderGlow(glow, source.Get());
    ASSERT_NE(nullptr, result);
    EXPECT_TRUE(glow.IsOk());

    ExpectSameTargetState(before, ReadTargetState(Device()));

    const GreyImage glowImage = ReadGrey(result);
    ASSERT_EQ(size_t(kSize * kSize), glowImage.size());
    const GreyImage expected = ExpectedGlow(Paint(kSize, picture), 0.5f, 1.0f, 0.25f, 3, 2);
    double difference = 0;
    int distant = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        difference += std::abs(glowImage[i] - expected[i]);
        // Counts pixels more than 3 away from the model; at most one in a hundred may be.
        distant += std::abs(glowImage[i] - expected[i]) > 3;
        if (expected[i] == 0)
        {
            ASSERT_EQ(0, glowImage[i]) << "dark where no copy reaches: x " << i % kSize << ", y " << i / kSize;
        }
    }
    EXPECT_LT(difference / double(expected.size()), 0.5) << "mean difference from the expected picture";
    EXPECT_LE(distant, int(expected.size() / 100)) << "pixels far from the expected picture";

    const auto at = [&](int x, int y) { return glowImage[y * kSize + x]; };
    EXPECT_EQ(0, at(10, 10)) << "the background lies below the threshold";
    // Across, 112 × (1 + 2 × 159/255 + 2 × 64/255) ≈ 308, which is already held at 255 before the
    // copies down are added.
    EXPECT_EQ(255, at(215, 215)) << "the square's copies add up beyond white";
    // The white pixel's copies lie on every second pixel up to 4 away, fading outwards.
    EXPECT_NEAR(127, at(100, 100), 1);
    // Reached only by the copy across at step 2, with weight 64, followed by the unshifted copy
    // down.
    EXPECT_NEAR(127 * 64 / 255, at(104, 100), 1);
    EXPECT_NEAR(127 * 159 / 255, at(100, 102), 1);
    // Reached by a shift of 4 in each direction, so both weights of 64 apply.
    EXPECT_NEAR(127 * 64 / 255 * 64 / 255, at(104, 96), 1);
    // Odd offsets stay dark because every shift is a multiple of 2.
    EXPECT_EQ(0, at(101, 100));
    EXPECT_EQ(0, at(106, 100));
    EXPECT_EQ(0, at(100, 94));
}

TEST_F(Glow, StretchesAnySourceOverItsWorkingTarget)
{
    // A uniform source shows that stretching and filtering leave the values unchanged.
    const ComRef<IDirect3DTexture9> source = MakeSource(64, [](int, int) { return 200; });
    CGlowRender glow;
    IDirect3DTexture9* result = RenderGlow(glow, source.Get());
    ASSERT_NE(nullptr, result);
    const GreyImage image = ReadGrey(result);
    ASSERT_EQ(size_t(kSize * kSize), image.size());
    EXPECT_EQ(200, *std::min_element(image.begin(), image.end()));
    EXPECT_EQ(200, *std::max_element(image.begin(), image.end()));
}

TEST_F(Glow, StepCountsBelowOneCountAsOne)
{
    CGlowRender glow;
    glow.SetSteps(0.5f, 0.1f, 0, 3.0f);
    EXPECT_EQ(1, glow.GetStepCount());
    glow.SetSteps(0.5f, 0.1f, -4, 3.0f);
    EXPECT_EQ(1, glow.GetStepCount());
    EXPECT_FLOAT_EQ(0.5f, glow.GetStartWeight());
    EXPECT_FLOAT_EQ(0.1f, glow.GetEndWeight());
    EXPECT_FLOAT_EQ(3.0f, glow.GetStepDistance());
}

// The reset takes the working targets; the next glow makes them again.
TEST_F(Glow, DrawsAgainAfterADeviceReset)
{
    const ComRef<IDirect3DTexture9> source = MakeSource(64, [](int, int) { return 180; });
    CGlowRender glow;
    ASSERT_NE(nullptr, RenderGlow(glow, source.Get()));
    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    // A reset fails while default-pool resources are still alive, so success shows the glow
    // released its targets.
    ASSERT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters))
        << "the glow's targets must be given up before a reset";
    IDirect3DTexture9* result = RenderGlow(glow, source.Get());
    ASSERT_NE(nullptr, result);
    EXPECT_NEAR(180, ReadGrey(result)[kSize * kSize / 2], 1);
}

TEST_F(Glow, AFailedTargetIsLoggedAndDisablesTheGlow)
{
    struct Case
    {
        const char* what;
        std::vector<HRESULT> renderTargetResults;
        const char* log;
        bool selectorEnabled;
    };
    // The calls of one glow in order: the working target, the selector's target and its way
    // back, the target of the copies across, the one of the copies down, the caller's target.
    const Case cases[] = {
        {"the working target", {D3DERR_INVALIDCALL}, "Failed to set render target in CGlowRender::Render: D3DERR_INVALIDCALL\n", true},
        {"the selector's target",
         {S_OK, D3DERR_INVALIDCALL},
         "Failed to set render target in CBrillianceSelector::Render: D3DERR_INVALIDCALL\n",
         false},
        {"the selector's way back",
         {S_OK, S_OK, D3DERR_INVALIDCALL},
         "Failed to set render target in CBrillianceSelector::Render: D3DERR_INVALIDCALL\n",
         false},
        {"the copies down",
         {S_OK, S_OK, S_OK, S_OK, D3DERR_OUTOFVIDEOMEMORY},
         "Failed to set render target in CGlowRender::Render: D3DERR_OUTOFVIDEOMEMORY\n",
         true},
    };
    const ComRef<IDirect3DTexture9> source = MakeSource(64, [](int, int) { return 200; });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGlowRender glow;
        // Made on the real device first, so that the recording device is handed real targets.
        ASSERT_NE(nullptr, RenderGlow(glow, source.Get()));
        CRecordingDevice device;
        const CScopedManagerDevice scope(&device);
        for (const HRESULT result : c.renderTargetResults)
            device.QueueResult("SetRenderTarget", result);
        const CLogCapture log;
        EXPECT_EQ(nullptr, glow.Render(source.Get()));
        EXPECT_EQ(1u, log.Count(c.log)) << log.Text();
        EXPECT_FALSE(glow.IsOk());
        EXPECT_EQ(c.selectorEnabled, glow.GetSelector().IsEnabled());
        const std::vector<SDeviceCall> targets = device.GetCallsOf("SetRenderTarget");
        // Beyond the queued results, at least one more call is made, the one that restores the
        // caller's target.
        ASSERT_GT(targets.size(), c.renderTargetResults.size());
        // Args[1] is the surface pointer; the recording device had no target to save, so null is
        // put back.
        EXPECT_EQ(0u, targets.back().Args[1]) << "the caller's target (none here) is put back last";
        device.ClearCalls();
        EXPECT_EQ(nullptr, glow.Render(source.Get()));
        EXPECT_EQ(0u, device.GetCalls().size()) << "a disabled glow leaves the device alone";
    }
}

TEST_F(Glow, TargetsThatCannotBeMadeAreLogged)
{
    // The recording device creates no textures.
    CRecordingDevice device;
    const CScopedManagerDevice scope(&device);
    const ComRef<IDirect3DTexture9> source = MakeSource(64, [](int, int) { return 200; });
    CGlowRender glow;
    const CLogCapture log;
    // The working target was never made and recorded no failure, so the glow reports E_FAIL.
    EXPECT_EQ(nullptr, glow.Render(source.Get()));
    EXPECT_TRUE(log.Contains("Failed to set render target in CGlowRender::Render: E_FAIL\n")) << log.Text();
    // No quad is drawn once the targets are missing.
    EXPECT_EQ(0u, device.CountCalls("DrawPrimitiveUP"));
}
} // namespace
