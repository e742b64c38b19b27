// The debug overlay and the debug lines drawn on a real device in the virtual display. The camera
// looks down +Z through an orthographic projection 32 units wide, so a world point (x, y) lands on
// the pixel (128 + 8x, 128 - 8y) of the 256 x 256 back buffer. The overlay's font is the renderer's
// own (no font file lies in the working folder).
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Overlay/DebugLines.h"

#include "Engine/Graphics/DeviceManager.h"
#include "LogCapture.h"
#include "FontFileBuilder.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr D3DCOLOR kCanvas = 0xFF203040;
constexpr float kPixelsPerUnit = 8.0f;

struct SColour
{
    float rgba[4];
    uint32_t packed;
};
constexpr SColour kRed = {{1, 0, 0, 1}, 0xFF0000};
constexpr SColour kGreen = {{0, 1, 0, 1}, 0x00FF00};
constexpr SColour kBlue = {{0, 0, 1, 1}, 0x0000FF};
constexpr SColour kYellow = {{1, 1, 0, 1}, 0xFFFF00};
constexpr SColour kMagenta = {{1, 0, 1, 1}, 0xFF00FF};
constexpr SColour kCyan = {{0, 1, 1, 1}, 0x00FFFF};

struct SArea
{
    int left, top, right, bottom;
};

int CountPixels(const CTestImage& image, const SArea& area, const std::function<bool(uint32_t)>& test)
{
    int count = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, int(image.uHeight)); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, int(image.uWidth)); ++x)
            count += test(image.Pixel(uint32_t(x), uint32_t(y)) & 0xFFFFFF) ? 1 : 0;
    return count;
}

int CountColour(const CTestImage& image, const SArea& area, uint32_t colour)
{
    return CountPixels(image, area, [colour](uint32_t pixel) { return pixel == colour; });
}

// Bright text pixels: the glyphs are white in the atlas, tinted by the text colour.
int CountBright(const CTestImage& image, const SArea& area)
{
    return CountPixels(image, area, [](uint32_t pixel) {
        return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 && (pixel & 0xFF) > 200;
    });
}

// The 64 x 64 pixel cell of column c and row r (8 x 8 units) and its centre in world units.
SArea Cell(int c, int r)
{
    return {64 * c, 64 * r, 64 * c + 64, 64 * r + 64};
}

D3DXVECTOR3 CellCentre(int c, int r)
{
    return D3DXVECTOR3(-12.0f + 8.0f * float(c), 12.0f - 8.0f * float(r), 0.0f);
}

class DebugInfoDraw : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        CDeviceManager& manager = *CDeviceManager::GetInstance();
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 eye(0, 0, -50), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixOrthoLH(&projection, 256.0f / kPixelsPerUnit, 256.0f / kPixelsPerUnit, 1.0f, 100.0f);
        manager.SetTransform(D3DTS_VIEW, &view);
        manager.SetTransform(D3DTS_PROJECTION, &projection);
        info = CDebugInfo::GetInstance();
    }

    CTestImage Frame(const std::function<void()>& draw) { return TestDevice().DrawFrame(kCanvas, draw); }

    CTestImage RenderFrame()
    {
        return Frame([this] { info->Render(); });
    }

    CDebugInfo* info = nullptr;
};

struct SShapeCase
{
    const char* shape;
    int column, row;
    const SColour* colour;
    std::function<void(CDebugInfo&, const D3DXVECTOR3&, const float*)> queue;
};
}  // namespace

TEST_F(DebugInfoDraw, FindsTheRenderersOwnFontWithoutFontFiles)
{
    const CLogCapture log;
    const CDebugInfo own;
    EXPECT_EQ(43, own.GetLineHeight());
    EXPECT_NE(nullptr, own.GetFont().GetTexture());
    EXPECT_FALSE(log.Contains("CDebugInfo: FAILED to find any fonts"));
}

TEST_F(DebugInfoDraw, PrefersTheSmallFontFileThenTheNewFontFile)
{
    const CTestFolder folder("DebugInfoFonts");
    const auto fontFile = [](int32_t lineHeight) {
        const std::vector<uint8_t> bytes = BuildFontFile('0', {{'A', 0, 0, 1, 1, 1}}, {}, lineHeight);
        return std::string(bytes.begin(), bytes.end());
    };
    folder.WriteFile("SmallFont.fnt", fontFile(12));
    folder.WriteFile("NewFont.fnt", fontFile(30));
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.GetPath().c_str()));
    const int32_t smallFirst = CDebugInfo().GetLineHeight();
    DeleteFileA("SmallFont.fnt");
    const int32_t newFontNext = CDebugInfo().GetLineHeight();
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(12, smallFirst);
    EXPECT_EQ(30, newFontNext);
}

TEST_F(DebugInfoDraw, ComplainsOnlyWhenNoFontLoadsAtAll)
{
    // Without a device no font can make its texture.
    CDeviceManager::GetInstance()->SetDevice(nullptr);
    const CLogCapture log;
    const CDebugInfo without;
    EXPECT_EQ(1u, log.Count("CDebugInfo: FAILED to find any fonts\n"));
}

TEST_F(DebugInfoDraw, EveryShapeAppearsInItsPlaceAndClearFrameDropsThem)
{
    const SShapeCase cases[] = {
        {"line", 0, 0, &kRed,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) {
             d.AddLine(c + D3DXVECTOR3(-3, 0, 0), c + D3DXVECTOR3(3, 0, 0), k);
         }},
        {"triangle", 1, 0, &kGreen,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) {
             d.AddTriangle(c + D3DXVECTOR3(-3, -3, 0), c + D3DXVECTOR3(3, -3, 0), c + D3DXVECTOR3(0, 3, 0), k);
         }},
        {"box", 2, 0, &kBlue,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) {
             D3DXVECTOR3 corners[8];
             for (int i = 0; i < 8; ++i)
                 corners[i] = c + D3DXVECTOR3(i % 4 < 2 ? -2.5f : 2.5f, (i % 4 == 1 || i % 4 == 2) ? 2.5f : -2.5f,
                                              i < 4 ? 2.5f : -2.5f);
             d.AddBox(corners, k);
         }},
        {"oriented box", 3, 0, &kYellow,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) {
             D3DXMATRIX turn;
             D3DXMatrixRotationZ(&turn, D3DX_PI / 4);
             d.AddOrientedBox(c, D3DXVECTOR3(4, 4, 4), turn, k);
         }},
        {"axis-aligned box", 0, 1, &kMagenta,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) { d.AddAxisAlignedBox(c, 5, 5, 5, k); }},
        {"grid", 1, 1, &kCyan,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) { d.AddGrid(c, 6, 6, 3, 3, k); }},
        {"point marker", 2, 1, &kRed,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) { d.AddPointMarker(c, k); }},
        {"circle", 3, 1, &kGreen,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) { d.AddCircle(c, D3DXVECTOR3(0, 0, 1), k, 3); }},
        {"sphere", 0, 2, &kBlue,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) { d.AddSphere(c, k, 3); }},
        {"cone", 1, 2, &kYellow,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) {
             d.AddCone(c + D3DXVECTOR3(-3, 0, 0), D3DXVECTOR3(1, 0, 0), 6, 2, k);
         }},
        {"cylinder", 2, 2, &kMagenta,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) {
             d.AddCylinder(c + D3DXVECTOR3(-3, 0, 0), D3DXVECTOR3(1, 0, 0), 6, 2, true, true, k, 0);
         }},
        {"arrow", 3, 2, &kCyan,
         [](CDebugInfo& d, const D3DXVECTOR3& c, const float* k) {
             d.AddArrow(c + D3DXVECTOR3(-3, 0, 0), c + D3DXVECTOR3(2, 0, 0), k);
         }},
    };
    for (const SShapeCase& c : cases)
        c.queue(*info, CellCentre(c.column, c.row), c.colour->rgba);

    const CTestImage image = RenderFrame();
    ASSERT_FALSE(image.IsEmpty());
    for (const SShapeCase& c : cases)
        EXPECT_GT(CountColour(image, Cell(c.column, c.row), c.colour->packed), 10) << c.shape;
    // Wire shapes are hollow; the triangle and the arrow's head are filled.
    EXPECT_EQ(kCanvas & 0xFFFFFF, image.Pixel(64 * 0 + 32 + 8, 64 * 1 + 32 + 8) & 0xFFFFFF);
    EXPECT_EQ(kGreen.packed, image.Pixel(64 * 1 + 32, 64 * 0 + 40) & 0xFFFFFF);
    EXPECT_EQ(kCyan.packed, image.Pixel(64 * 3 + 32 + 20, 64 * 2 + 32) & 0xFFFFFF);

    info->ClearFrame();
    const CTestImage cleared = RenderFrame();
    EXPECT_EQ(0, CountPixels(cleared, {0, 0, 256, 192}, [](uint32_t p) { return p != (kCanvas & 0xFFFFFF); }));
}

TEST_F(DebugInfoDraw, ScreenLinesLabelsConsoleAndImmediateText)
{
    // Top band: a screen line and a graph; middle: a label; bottom: the console and immediate text.
    info->AddLine2D(D3DXVECTOR2(10, 20), D3DXVECTOR2(100, 20), kRed.rgba);
    info->AddGraphValue("g", 10.0f);
    info->DrawGraph(150, 5, 40, 40, "g", 1.0f, kGreen.rgba, kBlue.rgba);
    info->AddText3D(D3DXVECTOR3(-12, 4, 0), "Mm", kYellow.rgba, 1.0f);
    info->SetConsoleLayout(20, 200, 12);
    info->PrintLine("Mm");

    const float white[4] = {1, 1, 1, 1};
    const CTestImage image = Frame([&] {
        info->Render();
        info->PrintText(160, 150, "Mm", white, true);
    });
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(kRed.packed, image.Pixel(50, 20) & 0xFFFFFF);
    // The bar of the one value rises from the middle line at x = 150 + 40 - 2, y = 5 + 1 + 19.
    EXPECT_GT(CountColour(image, {186, 13, 190, 25}, kGreen.packed), 3);
    EXPECT_GT(CountColour(image, {150, 5, 191, 6}, kBlue.packed), 30);
    // The label hangs from its anchor (32, 96) down and to the right.
    EXPECT_GT(CountPixels(image, {32, 96, 96, 140}, [](uint32_t p) { return p == kYellow.packed; }), 20);
    EXPECT_EQ(0, CountPixels(image, {0, 60, 31, 95}, [](uint32_t p) { return p == kYellow.packed; }));
    // The console line on its background, which reaches 5 pixels left of the console.
    EXPECT_GT(CountBright(image, {20, 200, 80, 256}), 20);
    EXPECT_EQ(0x000000u, image.Pixel(17, 198) & 0xFFFFFF);
    EXPECT_GT(CountBright(image, {160, 150, 220, 195}), 20);

    info->ClearFrame();
    const CTestImage cleared = RenderFrame();
    EXPECT_EQ(0, CountPixels(cleared, {0, 0, 256, 256}, [](uint32_t p) { return p != (kCanvas & 0xFFFFFF); }));
}

TEST_F(DebugInfoDraw, ImmediateTextDrawsOnlyItsOwnText)
{
    const float white[4] = {1, 1, 1, 1};
    const CTestImage image = Frame([&] {
        info->PrintText(10, 10, "Mm", white, true);
        info->PrintText(10, 120, "Mm", white, true);
        info->PrintText(10, 200, "queued", white, false);
    });
    EXPECT_GT(CountBright(image, {10, 10, 80, 55}), 20);
    EXPECT_GT(CountBright(image, {10, 120, 80, 165}), 20);
    EXPECT_EQ(0, CountBright(image, {0, 190, 256, 256}));
}

TEST_F(DebugInfoDraw, LabelsBehindTheCameraAreNotDrawn)
{
    info->AddText3D(D3DXVECTOR3(0, 0, -60), "Mm", kYellow.rgba, 1.0f);
    const CTestImage image = RenderFrame();
    EXPECT_EQ(0, CountColour(image, {0, 0, 256, 256}, kYellow.packed));
}

TEST_F(DebugInfoDraw, DebugLinesAreHiddenBehindNearerGeometryAndWriteDepth)
{
    // A filled triangle in front (z -10) over the left half, then a line across the picture at z 0.
    info->AddTriangle(D3DXVECTOR3(-20, -20, -10), D3DXVECTOR3(0, 20, -10), D3DXVECTOR3(0, -20, -10), kBlue.rgba);
    CDebugLines lines;
    const float from[3] = {-15, 0, 0}, to[3] = {15, 0, 0};
    lines.AddLine(from, to);

    const CTestImage image = Frame([&] {
        info->Render();
        lines.Draw(kRed.rgba);
        // Then a triangle behind the line (z 10) over the right half, which must not cover it.
        info->ClearFrame();
        info->AddTriangle(D3DXVECTOR3(0, -20, 10), D3DXVECTOR3(0, 20, 10), D3DXVECTOR3(20, -20, 10), kGreen.rgba);
        info->Render();
    });
    EXPECT_EQ(kBlue.packed, image.Pixel(60, 128) & 0xFFFFFF);
    EXPECT_GT(CountColour(image, {150, 126, 250, 131}, kRed.packed), 60);
}
