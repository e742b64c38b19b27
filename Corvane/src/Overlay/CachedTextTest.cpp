/*
 * Tests CachedText layout against a small font of A, B and V with line height 20 and kerning pairs
 * A-V of -3 and A-B of 5. It covers widths, origin snapping and alignment, quad placement,
 * capacity growth, clipping and the built flag. It also checks that an empty batch sets no device
 * state.
 */
#include "Engine/Overlay/CachedText.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/BinaryFont.h"
#include "FontFileBuilder.h"
#include "Overlay/OverlayDraw.h"
#include "RecordingDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

namespace
{
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Glyphs for A, B and V; their atlas needs a device.
class CachedTextLayout : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        const std::vector<uint8_t> bytes = BuildFontFile(
            '0', {{'A', 0, 0, 10, 20, 11}, {'B', 20, 0, 8, 20, 9, 1, 2}, {'V', 40, 0, 10, 20, 12}},
            {{'A', 'V', -3}, {'A', 'B', 5}}, 20);
        ASSERT_TRUE(font.Load(bytes.data(), bytes.size()));
        text.SetFont(&font);
    }

    // Returns the k-th quad's four vertices from the vertex buffer's local copy.
    const ScreenTextVertex* Quad(int k) const
    {
        return reinterpret_cast<const ScreenTextVertex*>(text.GetVertexData()) + 4 * k;
    }
    int Add(const char* string, float x = 0.0f, float y = 0.0f, float scale = 1.0f)
    {
        const float position[2] = {x, y};
        return text.AddText(string, position, kWhite, scale);
    }

    CBinaryFont font;
    CachedText text;
};
}  // namespace

TEST_F(CachedTextLayout, WidthsFollowAdvanceKerningAndScale)
{
    // The widths work out as AV 11 - 3 + 12 = 20 and VA 12 + 11 = 23, since there is no V-A pair.
    // AxV is also 23, because kerning only looks at the next character. AB is 11 + 5 + 9 = 25, and
    // unknown characters add 0.
    const struct
    {
        const char* text;
        float scale;
        float width;
    } cases[] = {
        {"", 1.0f, 0.0f},       {"A", 1.0f, 11.0f},   {"AV", 1.0f, 20.0f}, {"AV", 2.0f, 40.0f},
        {"VA", 1.0f, 23.0f},    {"AxV", 1.0f, 23.0f}, {"xyz", 1.0f, 0.0f}, {"AB", 1.0f, 25.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.width, text.GetTextWidth(c.text, c.scale)) << c.text << " " << c.scale;
    EXPECT_EQ(20, Add("AV", 3.0f, 4.0f));
}

TEST_F(CachedTextLayout, PositionsSnapAndAlign)
{
    Add("A", 10.7f, 20.2f);
    EXPECT_FLOAT_EQ(10.5f, text.GetEntries()[0].x);
    EXPECT_FLOAT_EQ(20.5f, text.GetEntries()[0].y);

    const float position[2] = {100.0f, 50.0f};
    const float alignment[2] = {0.5f, 0.5f};
    text.AddTextAligned("AV", position, alignment, kWhite, 1.0f);
    // Half of width 20 to the left, half of line height 20 up.
    EXPECT_FLOAT_EQ(90.5f, text.GetEntries()[1].x);
    EXPECT_FLOAT_EQ(40.5f, text.GetEntries()[1].y);
}

TEST_F(CachedTextLayout, BuildPlacesQuadsWithKerningAcrossAbsentCharacters)
{
    Add("AxV", 0.0f, 0.0f);
    Add("B", 100.0f, 0.0f, 2.0f);
    text.Update();
    ASSERT_EQ(3, text.GetQuadCount());
    // V follows A: its kerning applies though an absent x stands between them.
    EXPECT_FLOAT_EQ(0.5f + 11.0f - 3.0f, Quad(1)[0].x);
    EXPECT_FLOAT_EQ(0.5f + 11.0f - 3.0f + 10.0f, Quad(1)[1].x);
    EXPECT_FLOAT_EQ(20.5f, Quad(1)[2].y);
    // Offsets and size scale with the entry.
    EXPECT_FLOAT_EQ(100.5f + 2.0f, Quad(2)[0].x);
    // B's offsets (1, 2) and width 8 are doubled by the scale, giving y 0.5 + 4 and a right edge
    // at 102.5 + 16.
    EXPECT_FLOAT_EQ(0.5f + 4.0f, Quad(2)[0].y);
    EXPECT_FLOAT_EQ(100.5f + 2.0f + 16.0f, Quad(2)[2].x);
    EXPECT_EQ(ColorToD3D(kWhite), Quad(2)[3].color);
    // V's record starts at x 40 in the 256-texel atlas.
    EXPECT_FLOAT_EQ(40.0f / 256.0f, Quad(1)[0].u);

    text.Clear();
    Add("xyz");
    text.Update();
    EXPECT_EQ(0, text.GetQuadCount());
}

TEST_F(CachedTextLayout, CapacityGrowsWithHeadroomAndStopsAtTheIndexRange)
{
    Add("AAAAABBBBB");
    text.Draw();
    // The 10 characters plus 1000 of headroom give 1010.
    EXPECT_EQ(1010, text.GetCapacity());
    text.Clear();
    Add(std::string(1010, 'A').c_str());
    text.Draw();
    // Exactly 1010 characters fit, so the buffers are kept.
    EXPECT_EQ(1010, text.GetCapacity());
    text.Clear();
    Add(std::string(1011, 'A').c_str());
    text.Draw();
    // One character past capacity reserves 1011 + 1000.
    EXPECT_EQ(2011, text.GetCapacity());

    text.Clear();
    Add(std::string(20000, 'A').c_str());
    text.Draw();
    // The request is clamped to the cap, and with no clipping every capped quad is kept.
    EXPECT_EQ(CachedText::kMaxCapacity, text.GetCapacity());
    EXPECT_EQ(CachedText::kMaxCapacity, text.GetQuadCount());
}

TEST_F(CachedTextLayout, ClipRectangleDropsQuadsBeyondAndAcrossIt)
{
    text.SetClipRect(0, 0, 100, 100);
    Add("A", 10.0f, 10.0f);
    Add("A", 200.0f, 10.0f);
    Add("A", 95.0f, 10.0f);
    text.Update();
    // Only the first A survives. The second lies wholly right of the rectangle, and the third,
    // from 95.5 to 105.5, crosses its right edge.
    EXPECT_EQ(1, text.GetQuadCount());
    EXPECT_FLOAT_EQ(10.5f, Quad(0)[0].x);

    text.SetOuterClipRect(0, 0, 200, 200);
    text.Update();
    // The outer rectangle admits the crossing quad, while the quad wholly outside is dropped
    // before the outer test is reached.
    EXPECT_EQ(2, text.GetQuadCount());
}

TEST_F(CachedTextLayout, TextAddedAfterTheBuildWaitsForTheNextClear)
{
    Add("A");
    text.Update();
    Add("B");
    text.Draw();
    // Draw skipped the rebuild because Update had already run, so B is counted but has no quad.
    EXPECT_EQ(1, text.GetQuadCount());
    EXPECT_EQ(2, text.GetCharCount());
}

TEST(CachedTextDraw, EmptyBatchTouchesNoState)
{
    CRecordingDevice device;
    CDeviceManager::GetInstance()->SetDevice(&device);
    CachedText text;
    text.Draw();
    const float position[2] = {0.0f, 0.0f};
    text.AddText("", position, kWhite, 1.0f);
    text.Draw();
    // Neither an empty batch nor an empty string reaches the device, and no buffers are reserved.
    EXPECT_EQ(0u, device.CountSetCalls());
    EXPECT_EQ(0, text.GetCapacity());
    CDeviceManager::GetInstance()->SetDevice(nullptr);
}
