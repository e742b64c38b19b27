/*
 * Tests CRandomBlur, which blurs a source texture by drawing it several times in each pass at
 * offsets from a jitter table, alternating between two render targets. The tests that need no
 * device check the level table and the FVF for each texture count. The Blur fixture draws a
 * 64-texel grey square with point sampling and compares rendered pictures with ExpectedBlur, a
 * processor model of the same sums. Other tests check that targets, viewport and shaders are
 * restored, that a static source is drawn again only after a change, an Invalidate or a device
 * reset, and that a failed viewport fails the render.
 */
#include "Engine/Graphics/BlurRender.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TextureTexels.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"

#include "FakeShaderObjects.h"
#include "LogCapture.h"
#include "RecordingDevice.h"
#include "TargetState.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Side of the square test textures in texels; the mirroring and the half-texel offset in
// ExpectedBlur are built on it too.
constexpr uint32_t kSize = 64;

TEST(BlurLevel, FollowsTheLevelTable)
{
    struct Case
    {
        int32_t level;
        int32_t passes;
        int32_t samples;
        float spread;
    };
    // Levels at or below 0 turn the blur off; levels 1 to 5 give that many passes with one sample
    // fewer; above 5, passes and samples stay at 5 and 4 and only the spread grows, level 7 giving
    // 0.000201.
    const Case cases[] = {
        {-2, 0, 0, 0.0f},        {0, 0, 0, 0.0f},         {1, 1, 0, 0.000001f},
        {2, 2, 1, 0.000001f},    {3, 3, 2, 0.000001f},    {4, 4, 3, 0.000001f},
        {5, 5, 4, 0.000001f},    {7, 5, 4, 0.000201f},
    };
    // With no device and no source, SetBlurLevel still fills in the parameters, so the getters can
    // be checked without rendering.
    CRandomBlur blur(nullptr, nullptr, false);
    for (const Case& t : cases)
    {
        blur.SetBlurLevel(t.level);
        EXPECT_EQ(t.passes, blur.GetPassCount()) << "level " << t.level;
        EXPECT_EQ(t.samples, blur.GetSamplesPerPass()) << "level " << t.level;
        EXPECT_FLOAT_EQ(t.spread, blur.GetSpread()) << "level " << t.level;
    }
    EXPECT_FALSE(blur.IsOk()) << "a blur without device or source never renders";
    EXPECT_EQ(nullptr, blur.Render());
}

TEST(BlurTextureFvf, OneCoordinateSetPerStage)
{
    // Counts 1 to 8 map to the matching TEXn flag; 0 gives no coordinate sets, and 9 is out of
    // range, gives 0 and is logged.
    const std::pair<int32_t, DWORD> cases[] = {{0, 0}, {1, D3DFVF_TEX1}, {4, D3DFVF_TEX4}, {8, D3DFVF_TEX8}, {9, 0}};
    // The capture spans the whole loop, so the message for count 9 can be looked up afterwards.
    const CLogCapture capture;
    for (const auto& [count, fvf] : cases)
        EXPECT_EQ(fvf, CRandomBlur::GetTextureFVF(count)) << count;
    EXPECT_TRUE(capture.Contains("CRandomBlur::GetTextureFVF bad texture count 9.\n"));
}

class Blur : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        // The offsets come from the C runtime's generator: a fixed seed makes the picture fixed.
        srand(1);
        ASSERT_EQ(S_OK, Device()->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pSource,
                                                nullptr));
        DrawSquare(m_pSource.Get(), 1.0f);
        // Point filtering makes each sample read exactly one texel, which is what ExpectedBlur
        // models; linear filtering would mix neighbours and break the comparison.
        CDeviceManager::GetInstance()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        CDeviceManager::GetInstance()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }

    void TearDown() override
    {
        m_pSource.Reset();
        CTestDeviceFixture::TearDown();
    }

    // A grey square from 16 to 47 on black.
    static void DrawSquare(IDirect3DTexture9* texture, float grey)
    {
        // The square covers the same range on both axes, so the picture is the same whichever
        // index ProcessTextureTexels takes as the row.
        TexelImage image(kSize, std::vector<D3DXVECTOR3>(kSize, D3DXVECTOR3(0, 0, 0)));
        for (uint32_t x = 16; x < 48; ++x)
            for (uint32_t y = 16; y < 48; ++y)
                image[x][y] = D3DXVECTOR3(grey, grey, grey);
        ASSERT_EQ(S_OK, ProcessTextureTexels(texture, image));
    }

    // The tests take the low byte of each read pixel as its grey level.
    CTestImage Read(IDirect3DTexture9* texture) { return CTestDevice::ReadTexture(Device(), texture); }

    ComRef<IDirect3DTexture9> m_pSource;
};

// What the blur must produce, computed on the processor: point sampling with mirrored addressing,
// each group of samples summed at the weight byte and rounded once, groups added with saturation.
std::vector<int> ExpectedBlur(const std::vector<int>& source, int passes, int n, float spread, uint32_t maxTextures)
{
    const auto& table = CRandomBlur::GetJitterTable();
    // Weight of one sample as a byte: n = 4 gives 63.75 + 0.5, so 64; n = 9 gives 28.33 + 0.5, so
    // 28.
    const int c = int(1.0f / float(n) * 255.0f + 0.5f);
    const auto texel = [](const std::vector<int>& image, float u, float v) {
        // Mirror addressing with a period of 128: index -1 maps to 0, 64 to 63 and 127 to 0, so
        // samples past an edge read back into the texture.
        const auto mirror = [](int i) {
            const int period = 2 * int(kSize);
            int m = ((i % period) + period) % period;
            return m >= int(kSize) ? period - 1 - m : m;
        };
        // Flooring turns u and v into texel indices as point sampling does; v picks the row.
        return image[mirror(int(std::floor(v * kSize))) * kSize + mirror(int(std::floor(u * kSize)))];
    };
    std::vector<int> current = source;
    for (int p = 0; p < passes; ++p)
    {
        // The pass's offsets are centred on their mean, so the copies stay centred on the source
        // instead of drifting by the average offset.
        float mx = 0, my = 0;
        for (int k = 0; k < n; ++k)
        {
            // Each pass reads its own n entries of the jitter table, starting at n·p.
            mx += table[n * p + k].first;
            my += table[n * p + k].second;
        }
        mx /= float(n);
        my /= float(n);
        std::vector<int> next(current.size(), 0);
        for (int i = 0; i < n;)
        {
            // Samples go in groups of up to maxTextures; a single leftover sample goes alone. With
            // n = 9 and 8 textures, i = 0 takes 8 and i = 8 takes 1.
            const int count = n - i > 1 && maxTextures > 1 ? std::min<int>(n - i, int(maxTextures)) : 1;
            for (uint32_t y = 0; y < kSize; ++y)
                for (uint32_t x = 0; x < kSize; ++x)
                {
                    float sum = 0;
                    for (int s = i; s < i + count; ++s)
                    {
                        // Half a texel puts an unshifted sample on the texel centre, so a zero
                        // offset reads exactly texel (x, y).
                        const float du = (table[n * p + s].first - mx) * spread + 0.5f / kSize;
                        const float dv = (table[n * p + s].second - my) * spread + 0.5f / kSize;
                        sum += texel(current, float(x) / kSize + du, float(y) / kSize + dv) * (c / 255.0f);
                    }
                    int& out = next[y * kSize + x];
                    out = std::min(255, out + int(std::lround(sum)));
                }
            i += count;
        }
        // The next pass reads this pass's picture.
        current = next;
    }
    return current;
}

TEST_F(Blur, SoftensEdgesKeepsBrightnessAndMatchesTheExpectedPicture)
{
    struct Case
    {
        int passes;
        int samples;
        float spread;
    };
    // One multi-texture group a pass; a full group plus one single weighted draw; single copies,
    // whose one offset is their mean, so that they only copy.
    const Case cases[] = {{2, 4, 0.03f}, {1, 9, 0.02f}, {3, 1, 0.05f}};
    // The model starts from what the device stored, read back, rather than from the values given
    // to DrawSquare.
    const CTestImage original = Read(m_pSource.Get());
    std::vector<int> source(kSize * kSize);
    for (uint32_t i = 0; i < source.size(); ++i)
        source[i] = int(original.Pixels[i] & 0xFF);
    for (const Case& t : cases)
    {
        SCOPED_TRACE(testing::Message() << t.passes << " passes of " << t.samples << " samples");
        CRandomBlur blur(Device(), m_pSource.Get(), false);
        ASSERT_GE(blur.GetMaxTextures(), 8u) << "the fixed-function device samples 8 textures at once";
        blur.SetParameters(t.passes, t.samples, t.spread);
        IDirect3DTexture9* result = blur.Render();
        ASSERT_NE(nullptr, result);
        ASSERT_NE(m_pSource.Get(), result);
        const CTestImage picture = Read(result);
        ASSERT_FALSE(picture.IsEmpty());
        // The model gets the blur's own texture count, so its groups and roundings fall the same
        // way.
        const std::vector<int> expected = ExpectedBlur(source, t.passes, t.samples, t.spread, blur.GetMaxTextures());

        double sourceTotal = 0, resultTotal = 0, difference = 0;
        int distant = 0;
        for (uint32_t i = 0; i < source.size(); ++i)
        {
            const int got = int(picture.Pixels[i] & 0xFF);
            EXPECT_EQ(got, int((picture.Pixels[i] >> 8) & 0xFF)) << "grey stays grey";
            sourceTotal += source[i];
            resultTotal += got;
            difference += std::abs(got - expected[i]);
            // Counts pixels more than 3 levels off; at most 1% of the 4096 may be, and the mean
            // difference must stay under half a level.
            distant += std::abs(got - expected[i]) > 3;
        }
        // The copies of a pass add up to their average, up to the rounding of the weight to a byte.
        const int c = int(255.0f / t.samples + 0.5f);
        // Brightness kept after all passes: 4 samples of 64 give min(255, 256)/255 = 1 a pass; 9
        // samples of 28 give 252/255, about 0.988 a pass; 1 sample of 255 gives 1.
        const double kept = std::pow(std::min(255, t.samples * c) / 255.0, t.passes);
        EXPECT_NEAR(kept, resultTotal / sourceTotal, 0.01);
        EXPECT_LT(difference / source.size(), 0.5) << "mean difference from the expected picture";
        EXPECT_LE(distant, int(source.size() / 100)) << "pixels far from the expected picture";

        const auto grey = [&](uint32_t x, uint32_t y) { return int(picture.Pixel(x, y) & 0xFF); };
        // With one sample, the only offset is the mean, so every pass copies the previous picture
        // texel for texel and the result must equal the source.
        if (t.samples == 1)
        {
            EXPECT_EQ(source, std::vector<int>(expected)) << "the model copies too";
            EXPECT_EQ(0.0, difference);
            continue;
        }
        // Edges are softened both ways; the middle of the square and the far corner stay.
        EXPECT_GT(grey(15, 32) + grey(14, 32) + grey(13, 32), 0);
        EXPECT_LT(grey(16, 32) + grey(17, 32) + grey(18, 32), 3 * 255);
        EXPECT_GE(grey(32, 32), 240);
        EXPECT_EQ(0, grey(1, 1));
    }
}

TEST_F(Blur, LeavesTheCallersTargetsAndViewportAsFound)
{
    // The viewport is neither at the origin nor the full target, and its depth range is not 0 to
    // 1, so any part the blur changed and left changed would show.
    const D3DVIEWPORT9 viewport = {10, 20, 100, 50, 0.25f, 0.75f};
    Device()->SetViewport(&viewport);
    const STargetState before = ReadTargetState(Device());

    CRandomBlur blur(Device(), m_pSource.Get(), false);
    blur.SetParameters(3, 5, 0.01f);
    ASSERT_NE(nullptr, blur.Render());

    ExpectSameTargetState(before, ReadTargetState(Device()));
}

TEST_F(Blur, ReturnsTheSourceWhenBlurringIsOff)
{
    struct Case
    {
        int32_t passes;
        int32_t samples;
        float spread;
    };
    CRandomBlur blur(Device(), m_pSource.Get(), false);
    // Zero spread, zero passes, zero samples and negative values all turn the blur off, and a
    // spread of 5e-8 counts as zero too.
    for (const Case& t : {Case{2, 4, 0.0f}, Case{2, 4, 5e-8f}, Case{0, 4, 0.01f}, Case{2, 0, 0.01f},
                          Case{-3, -1, 0.002f}})
    {
        blur.SetParameters(t.passes, t.samples, t.spread);
        // Negative passes are not kept as given: the count reads back as 0 or more.
        EXPECT_GE(blur.GetPassCount(), 0);
        // Render hands back the source texture itself, not a copy.
        EXPECT_EQ(m_pSource.Get(), blur.Render()) << t.passes << " " << t.samples << " " << t.spread;
    }
}

TEST_F(Blur, EndsInTheTargetOfTheLastPass)
{
    CRandomBlur blur(Device(), m_pSource.Get(), false);
    for (int32_t passes = 1; passes <= 3; ++passes)
    {
        blur.SetParameters(passes, 2, 0.01f);
        // The passes alternate between two targets: 1 pass ends in target 0, 2 in target 1 and 3
        // in target 0 again, which is target (passes + 1) % 2.
        EXPECT_EQ(blur.GetTargetTexture((passes + 1) % 2), blur.Render()) << passes << " passes";
        EXPECT_NE(nullptr, blur.GetTargetTexture(passes));
    }
}

TEST_F(Blur, StaticSourceIsDrawnOnceUntilSomethingChanges)
{
    // The last argument marks the source as static: a result is kept and returned again until the
    // source, the parameters or an Invalidate call ask for a new one.
    CRandomBlur blur(Device(), m_pSource.Get(), true);
    blur.SetParameters(1, 2, 0.001f);
    const auto centre = [&](IDirect3DTexture9* texture) { return int(Read(texture).Pixel(32, 32) & 0xFF); };
    ASSERT_GE(centre(blur.Render()), 250);

    // The texels change without the blur being told, so a static blur returns its old picture.
    DrawSquare(m_pSource.Get(), 0.5f);
    EXPECT_GE(centre(blur.Render()), 250) << "not drawn again";
    // Setting the same texture pointer again still counts as a new source; the 0.5 square comes
    // out near 127.
    blur.SetSourceTexture(m_pSource.Get());
    EXPECT_NEAR(127, centre(blur.Render()), 2) << "a new source is drawn";
    DrawSquare(m_pSource.Get(), 1.0f);
    // A change of spread alone counts as new parameters.
    blur.SetParameters(1, 2, 0.002f);
    EXPECT_GE(centre(blur.Render()), 250) << "new parameters are drawn";
    DrawSquare(m_pSource.Get(), 0.5f);
    blur.Invalidate();
    EXPECT_NEAR(127, centre(blur.Render()), 2);

    // Without the static flag, the source is drawn on each Render, so a change to its texels shows
    // at once.
    CRandomBlur moving(Device(), m_pSource.Get(), false);
    moving.SetParameters(1, 2, 0.001f);
    moving.Render();
    DrawSquare(m_pSource.Get(), 1.0f);
    EXPECT_GE(centre(moving.Render()), 250) << "a changing source is drawn every time";
}

// A static source is drawn again without being asked: the reset took the blurred picture.
TEST_F(Blur, DrawsAgainAfterADeviceReset)
{
    CRandomBlur blur(Device(), m_pSource.Get(), true);
    blur.SetParameters(2, 4, 0.01f);
    ASSERT_NE(nullptr, blur.Render());
    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    ASSERT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters))
        << "the blur's targets must be given up before a reset";
    // A reset puts device states back to their defaults, so the minifying filter is set to point
    // sampling again before the picture is compared.
    CDeviceManager::GetInstance()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    IDirect3DTexture9* result = blur.Render();
    ASSERT_NE(nullptr, result);
    EXPECT_GE(int(Read(result).Pixel(32, 32) & 0xFF), 250);
}

// Creates textures on the real device, so that passes get real targets, and records the rest.
class RealTexturesDevice : public CRecordingDevice
{
public:
    // m_pReal is borrowed, with no reference taken, so the real device must outlive this object.
    explicit RealTexturesDevice(IDirect3DDevice9* real) : m_pReal(real) {}
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override
    {
        return m_pReal->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
    }

private:
    IDirect3DDevice9* m_pReal;
};

// The passes draw with the fixed-function pipeline; the caller's shaders are bound again after them.
TEST_F(Blur, LeavesTheDevicesShadersAsFound)
{
    // Textures come from the real device, so render targets exist, while every other call, shader
    // binds and draws included, goes to the recording device.
    RealTexturesDevice device(Device());
    CFakeVertexShader vertexShader;
    CFakePixelShader pixelShader;
    device.SetVertexShader(&vertexShader);
    device.SetPixelShader(&pixelShader);
    // The device manager must use the recording device as well; it is pointed back at the real
    // device at the end.
    CDeviceManager::GetInstance()->SetDevice(&device);
    {
        // The blur lives in its own scope, so its destructor has run before the shaders are
        // checked.
        CRandomBlur blur(&device, m_pSource.Get(), false);
        blur.SetParameters(2, 9, 0.01f);
        ASSERT_NE(nullptr, blur.Render());
        EXPECT_LT(0u, device.CountCalls("DrawPrimitiveUP"));
    }
    ComRef<IDirect3DVertexShader9> boundVertex;
    ComRef<IDirect3DPixelShader9> boundPixel;
    device.GetVertexShader(&boundVertex);
    device.GetPixelShader(&boundPixel);
    EXPECT_EQ(&vertexShader, boundVertex.Get());
    EXPECT_EQ(&pixelShader, boundPixel.Get());
    // The device manager's state level is back at 0 once the blur is gone.
    EXPECT_EQ(0u, CDeviceManager::GetInstance()->GetStateLevel());
    CDeviceManager::GetInstance()->SetDevice(Device());
}

TEST_F(Blur, ViewportFailureFailsThePass)
{
    RealTexturesDevice device(Device());
    // Every SetViewport call on the recording device fails, so no pass can set up its target.
    device.SetResult("SetViewport", D3DERR_INVALIDCALL);
    CDeviceManager::GetInstance()->SetDevice(&device);
    {
        CRandomBlur blur(&device, m_pSource.Get(), false);
        blur.SetParameters(1, 2, 0.01f);
        const CLogCapture capture;
        // Render gives null rather than the source, and the blur reports not ok afterwards.
        EXPECT_EQ(nullptr, blur.Render());
        EXPECT_FALSE(blur.IsOk());
        const std::string log = capture.Text();
        // The log gives the 64 by 64 viewport the pass asked for and the size of the texture it
        // drew into.
        EXPECT_NE(std::string::npos, log.find("ViewPort.W = 64, ViewPort.H = 64 \n"));
        EXPECT_NE(std::string::npos, log.find(" Texture.W = 64,  Texture.H = 64 \n"));
        EXPECT_NE(std::string::npos, log.find("Error in Corvane\\src\\Graphics\\BlurRender, line 794\n"));
        EXPECT_NE(std::string::npos, log.find("Error in Corvane\\src\\Graphics\\BlurRender, line 1097\n"));
        EXPECT_EQ(0u, device.CountCalls("DrawPrimitiveUP")) << "nothing drawn into a target without viewport";
    }
    CDeviceManager::GetInstance()->SetDevice(Device());
}
} // namespace
