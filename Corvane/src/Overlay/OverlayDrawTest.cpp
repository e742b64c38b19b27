// Drawing tests on a real device in the virtual display. The tuning panel test also leaves its
// picture as TuningPanel.bmp in the test's working folder.
#include "Engine/Overlay/BinaryFont.h"
#include "Engine/Overlay/CachedText.h"
#include "Engine/Overlay/Font.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Tuning/TuningControl.h"
#include "TestDevice.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

namespace
{
constexpr D3DCOLOR kCanvas = 0xFF203040;

uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
uint32_t Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
uint32_t Blue(uint32_t pixel) { return pixel & 0xFF; }

int CountPixels(const CTestImage& image, int left, int top, int right, int bottom,
                const std::function<bool(uint32_t)>& test)
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, int(image.uHeight)); ++y)
        for (int x = std::max(left, 0); x < std::min(right, int(image.uWidth)); ++x)
            count += test(image.Pixel(uint32_t(x), uint32_t(y))) ? 1 : 0;
    return count;
}

class OverlayDraw : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        ASSERT_TRUE(font.LoadFromResource("NEWFONT.FNT"));
        text.SetFont(&font);
    }

    CTestImage Frame(const std::function<void()>& draw) { return TestDevice().DrawFrame(kCanvas, draw); }

    CBinaryFont font;
    CachedText text;
};
}  // namespace

TEST_F(OverlayDraw, RectanglesBlendTheirColour)
{
    const CTestImage image = Frame([] {
        Font::DrawRect(nullptr, 10, 10, 50, 30, 1.0f, 0.0f, 0.0f, 1.0f);
        Font::DrawRect(nullptr, 60, 10, 100, 30, 1.0f, 1.0f, 1.0f, 0.5f);
    });
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(0xFF0000u, image.Pixel(20, 20) & 0xFFFFFF);
    EXPECT_EQ(kCanvas & 0xFFFFFF, image.Pixel(20, 40) & 0xFFFFFF);
    // Half white over the canvas: halfway between each channel and 255.
    EXPECT_NEAR(0x90, int(Red(image.Pixel(80, 20))), 2);
    EXPECT_NEAR(0xA0, int(Blue(image.Pixel(80, 20))), 2);
}

TEST_F(OverlayDraw, TextIsDrawnInsideItsBox)
{
    const float position[2] = {10.0f, 20.0f};
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    const int width = text.AddText("Pond 42", position, yellow, 1.0f);
    const CTestImage image = Frame([&] { text.Draw(); });
    auto isYellow = [](uint32_t p) { return Red(p) > 0xC0 && Green(p) > 0xC0 && Blue(p) < 0x60; };
    const int inside = CountPixels(image, 10, 20, 10 + width + 1, 20 + 43, isYellow);
    EXPECT_GT(inside, 200);
    EXPECT_EQ(inside, CountPixels(image, 0, 0, 256, 256, isYellow));
    // The same batch draws again without a rebuild.
    EXPECT_EQ(inside, CountPixels(Frame([&] { text.Draw(); }), 0, 0, 256, 256, isYellow));
}

TEST_F(OverlayDraw, TuningPanelShowsReadableLines)
{
    // The renderer's own panel settings, then a few parameters of a pond.
    TuningControl control;
    ASSERT_TRUE(control.LoadFromResource());
    const char* path = "TuningPanel.txt";
    std::ofstream(path) << "Water.Height 80 10 <0, 100>\nWater.Waves.Number 12 (int)\nWater.Waves.Speeds[] 1; 2\n"
                           "Fish.Speed 2.5\nFish.Count 40 (int)\n";
    ASSERT_TRUE(control.LoadFile(path, 2));
    remove(path);
    *control.GetValuePointer("Tuning.EnableDraw") = 1.0f;
    // Reading the settings may create parameters (the font scale), so the cursor is placed after.
    TuningControl::CPanelSettings settings = control.ReadPanelSettings("Tuning");
    control.SetAllExpanded(true);
    control.RestoreCursor({"Water", "Height"}, 0);
    // The 256 x 256 test screen takes the panel at half size.
    settings.m_fFontScale = 0.5f;
    settings.m_fPosY = 150.0f;
    settings.m_iShownLines = 5;

    const CTestImage image = Frame([&] {
        control.Draw(text, settings);
        text.Draw();
    });
    ASSERT_FALSE(image.IsEmpty());
    ComRef<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(D3D_OK, Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
    EXPECT_EQ(D3D_OK, D3DXSaveSurfaceToFileA("TuningPanel.bmp", D3DXIFF_BMP, backBuffer.Get(), nullptr, nullptr));

    // The cursor line (Water.Height, depth 2) sits at the panel position on the black background,
    // in the brightened leaf colour; the other leaves keep the plain leaf colour.
    const int lineHeight = int(43 * 0.5f);
    const int cursorTop = 150;
    const int cursorLeft = 10 + 2 * 15;
    auto isBlack = [](uint32_t p) { return (p & 0xFFFFFF) == 0; };
    auto isBrightLeaf = [](uint32_t p) { return Red(p) > 0xC0 && Green(p) > 0xC0 && Blue(p) > 0x80; };
    auto isPlainLeaf = [](uint32_t p) { return Green(p) > 0x60 && Red(p) < 0x50 && Blue(p) < 0x30; };
    auto isPath = [](uint32_t p) { return Red(p) > 0x90 && Green(p) < 0x50 && Blue(p) < 0x20; };
    EXPECT_TRUE(isBlack(image.Pixel(cursorLeft - 2, cursorTop - 3)));
    EXPECT_GT(CountPixels(image, cursorLeft, cursorTop, 256, cursorTop + lineHeight, isBrightLeaf), 40);
    EXPECT_EQ(0, CountPixels(image, cursorLeft, cursorTop, 256, cursorTop + lineHeight, isPlainLeaf));
    EXPECT_GT(CountPixels(image, 0, cursorTop + lineHeight, 256, 256, isPlainLeaf), 40);
    EXPECT_GT(CountPixels(image, 0, cursorTop - 5 * lineHeight, 256, cursorTop, isPlainLeaf), 40);
    // The header shows the cursor path in its own colour, seven lines above the cursor.
    const int headerTop = cursorTop - 7 * lineHeight;
    EXPECT_GT(CountPixels(image, 10, headerTop, 256, headerTop + lineHeight, isPath), 40);
    // Left of the indented lines the canvas shows (how far down and right the panel's background
    // reaches depends on the shipped control file's keys).
    EXPECT_EQ(kCanvas & 0xFFFFFF, image.Pixel(2, 250) & 0xFFFFFF);
}

TEST_F(OverlayDraw, DescriptorFontDrawsOnItsBackground)
{
    // A 2 x 2 white atlas whose one glyph, A, covers it whole.
    const uint8_t tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
    std::ofstream image("DescriptorFont.tga", std::ios::binary);
    image.write(reinterpret_cast<const char*>(tga), sizeof(tga));
    image.write(std::string(16, '\xFF').data(), 16);
    image.close();
    std::ofstream("DescriptorFont.fnt") << "common lineHeight=20 base=16 scaleW=2 scaleH=2 pages=1\n"
                                           "char id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=7 xadvance=3 "
                                           "page=0\n";
    Font font;
    ASSERT_EQ(S_OK, font.InitFromFiles(Device(), "DescriptorFont"));
    font.SetHeight(40.0f);
    ASSERT_FLOAT_EQ(4.0f, font.GetScale());
    font.SetBackgroundColor(D3DCOLOR_ARGB(0x80, 0xFF, 0, 0));
    const CTestImage picture = Frame([&] { font.DrawText(20, 30, "AAA"); });
    remove("DescriptorFont.tga");
    remove("DescriptorFont.fnt");

    // Glyphs of 8 x 8 pixels every 12 pixels; the half-red background from (18, 29) to (58, 71).
    EXPECT_EQ(0xFFFFFFu, picture.Pixel(22, 33) & 0xFFFFFF);
    EXPECT_EQ(0xFFFFFFu, picture.Pixel(46, 33) & 0xFFFFFF);
    const uint32_t background = picture.Pixel(30, 50);
    EXPECT_NEAR(0x8F, int(Red(background)), 2);
    EXPECT_NEAR(0x20, int(Blue(background)), 2);
    EXPECT_EQ(background, picture.Pixel(19, 70));
    EXPECT_EQ(kCanvas & 0xFFFFFF, picture.Pixel(17, 50) & 0xFFFFFF);
    EXPECT_EQ(kCanvas & 0xFFFFFF, picture.Pixel(60, 50) & 0xFFFFFF);
}
