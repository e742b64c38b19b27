/*
 * Tests OverlayRenderer against a fake desktop system whose DirectDraw accepts chosen overlay
 * formats and records locks, restores, overlay updates and flips. Each test sets up the fake and
 * calls Init with a frame size. It then drives Render, RenderFlipped, SetColorKey or
 * ReleaseDirectDraw and reads bytes back from the fake surfaces through FirstBytes. Expected YUV
 * bytes are worked out by hand from the 32-bit source pixels. Log lines are checked through a
 * CLogCapture created before Init, and only the last test uses the real desktop system.
 */
#include "Engine/D3DApplication/OverlayRenderer.h"
#include "FakeDesktopSystem.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Colour key handed to SetColorKey; the tests only check that the same value reaches the overlay
// and is reused after a restore.
constexpr COLORREF kKey = 0x00100010;

// One 32-bit source pixel in memory order: blue, green, red, then an unused byte, so an array of
// these has the layout of the frame Render reads.
struct Pixel
{
    uint8_t b, g, r, x;
};
constexpr Pixel kWhite = {255, 255, 255, 0};
constexpr Pixel kBlack = {0, 0, 0, 0};
constexpr Pixel kRed = {0, 0, 255, 0};
constexpr Pixel kBlue = {255, 0, 0, 0};

// Copies the first count bytes of one row of a fake surface. Rows start pitch bytes apart, so with
// a pitch of 8, row 1 starts at byte 8 however many bytes the pixels themselves use.
std::vector<uint8_t> FirstBytes(CFakeDirectDrawSurface& surface, int row, size_t count)
{
    const auto start = surface.Pixels().begin() + ptrdiff_t(row) * surface.GetPitch();
    return {start, start + ptrdiff_t(count)};
}

TEST(OverlayRendererTest, PairsArePackedInTheOverlaysByteOrder)
{
    struct Case
    {
        const char* format;
        bool preconverted;
        Pixel p0, p1;
        std::vector<uint8_t> expected;
    };
    // Each case renders one pair into a 2x1 frame: UYVY expects U, Y0, V, Y1 and YUY2 expects Y0,
    // U, Y1, V from the same values. In the preconverted cases the averages truncate: (100 + 103)
    // / 2 gives 101 and (200 + 201) / 2 gives 200.
    const Case cases[] = {
        // White: Y = 63 + 129 + 25 + 16 = 233, U = V = 129 (each product shifted on its own).
        {"UYVY", false, kWhite, kWhite, {129, 233, 129, 233}},
        {"YUY2", false, kWhite, kWhite, {233, 129, 233, 129}},
        {"UYVY", false, kBlack, kBlack, {128, 16, 128, 16}},
        // Red then blue: Y 79 and 41, U = (91 + 239) / 2, V = (239 + 111) / 2.
        {"UYVY", false, kRed, kBlue, {165, 79, 175, 41}},
        {"YUY2", false, kRed, kBlue, {79, 165, 41, 175}},
        // Already converted: Cb, Cr and Y in the blue, green and red bytes; the chroma is averaged.
        {"UYVY", true, {100, 200, 50, 0}, {103, 201, 60, 0}, {101, 50, 200, 60}},
        {"YUY2", true, {100, 200, 50, 0}, {103, 201, 60, 0}, {50, 101, 60, 200}},
    };
    for (const Case& c : cases)
    {
        // A fresh fake per case, so the flip count checked below belongs to this case's single
        // Render.
        CFakeDesktopSystem system;
        CFakeDirectDraw& directDraw = system.DirectDraw;
        // Only this FourCC is offered, which decides the byte order Init settles on.
        directDraw.AcceptOverlayFormat(c.format);
        OverlayRenderer renderer(system);
        ASSERT_EQ(S_OK, renderer.Init(2, 1));
        renderer.SetPreconverted(c.preconverted);
        const Pixel frame[] = {c.p0, c.p1};
        ASSERT_EQ(S_OK, renderer.Render(frame));
        // Render writes the back buffer and then flips, so the converted pair is read from the
        // back buffer's first row.
        EXPECT_EQ(c.expected, FirstBytes(*directDraw.GetOverlayBackBuffer(), 0, 4)) << c.format;
        EXPECT_EQ(1, directDraw.GetOverlay()->nFlipCalls);
    }
}

TEST(OverlayRendererTest, OddWidthLeavesTheLastPixelAndReadsEachRowFromItsStart)
{
    CFakeDesktopSystem system;
    CFakeDirectDraw& directDraw = system.DirectDraw;
    directDraw.AcceptOverlayFormat("UYVY");
    OverlayRenderer renderer(system);
    ASSERT_EQ(S_OK, renderer.Init(3, 2));
    // Width 3 gives one pair per row plus a lone third pixel. Row 1 must start at the fourth
    // source pixel (black, black), which the black-pair bytes below confirm.
    const Pixel frame[] = {kWhite, kWhite, kRed, kBlack, kBlack, kWhite};
    ASSERT_EQ(S_OK, renderer.Render(frame));
    CFakeDirectDrawSurface& backBuffer = *directDraw.GetOverlayBackBuffer();
    // Past the one pair of each row the back buffer is not written.
    EXPECT_EQ((std::vector<uint8_t>{129, 233, 129, 233, 0xCD, 0xCD}), FirstBytes(backBuffer, 0, 6));
    // 0xCD is what the fake back buffer holds in the bytes Render left alone.
    EXPECT_EQ((std::vector<uint8_t>{128, 16, 128, 16, 0xCD, 0xCD}), FirstBytes(backBuffer, 1, 6));
    // The lock never waits: a busy overlay costs a frame, not a stall.
    EXPECT_EQ(DWORD(DDLOCK_WRITEONLY), backBuffer.dwLastLockFlags);
}

TEST(OverlayRendererTest, InitLogsItsStepsAndTheColorKeyShowsTheOverlay)
{
    CFakeDesktopSystem system;
    CFakeDirectDraw& directDraw = system.DirectDraw;
    directDraw.AcceptOverlayFormat("YUY2");
    OverlayRenderer renderer(system);
    // The capture starts before Init so every step's line is caught.
    const CLogCapture log;
    ASSERT_EQ(S_OK, renderer.Init(16, 8));
    EXPECT_TRUE(renderer.IsInitialized());
    // Init asks for the normal cooperative level, not exclusive mode.
    EXPECT_EQ(DWORD(DDSCL_NORMAL), directDraw.dwCooperativeFlags);
    EXPECT_EQ(MAKEFOURCC('Y', 'U', 'Y', '2'), renderer.GetOverlayFormat().dwFourCC);
    const std::string text = log.UnstampedText();
    // Compared as a whole, so the three lines must appear in this order and nothing else may be
    // logged during Init.
    EXPECT_EQ("Initializing overlay desktop renderer.\nDirect draw initialized correctly.\n"
              "Overlay initialized correctly.\n",
              text);

    CFakeDirectDrawSurface& overlay = *directDraw.GetOverlay();
    EXPECT_EQ(0, overlay.nUpdateOverlayCalls) << "the overlay stays hidden until the key is given";
    // SetColorKey is what shows the overlay: one UpdateOverlay call onto the primary, with the key
    // as the destination override.
    EXPECT_EQ(S_OK, renderer.SetColorKey(kKey));
    EXPECT_EQ(1, overlay.nUpdateOverlayCalls);
    EXPECT_EQ(DWORD(DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE), overlay.dwLastOverlayFlags);
    EXPECT_EQ(kKey, overlay.dwLastOverlayKey);
    EXPECT_EQ(directDraw.GetPrimary(), overlay.pLastOverlayTarget);

    EXPECT_EQ(S_OK, renderer.ReleaseDirectDraw());
    // After the release Render returns E_FAIL, even with a full 16x8 frame.
    EXPECT_EQ(E_FAIL, renderer.Render(std::vector<uint32_t>(16 * 8).data()));
}

TEST(OverlayRendererTest, LostSurfacesAreRestoredAndTheOverlayShownAgain)
{
    CFakeDesktopSystem system;
    CFakeDirectDraw& directDraw = system.DirectDraw;
    directDraw.AcceptOverlayFormat("UYVY");
    OverlayRenderer renderer(system);
    ASSERT_EQ(S_OK, renderer.Init(2, 1));
    ASSERT_EQ(S_OK, renderer.SetColorKey(kKey));
    CFakeDirectDrawSurface& primary = *directDraw.GetPrimary();
    CFakeDirectDrawSurface& overlay = *directDraw.GetOverlay();
    CFakeDirectDrawSurface& backBuffer = *directDraw.GetOverlayBackBuffer();
    const Pixel frame[] = {kWhite, kWhite};

    // A display mode change: every surface is lost.
    primary.SetLost(true);
    overlay.SetLost(true);
    backBuffer.SetLost(true);
    // Render restores each lost surface once, shows the overlay again with the stored key, and
    // still draws and flips the frame.
    ASSERT_EQ(S_OK, renderer.Render(frame));
    EXPECT_EQ(1, primary.nRestoreCalls);
    EXPECT_EQ(1, overlay.nRestoreCalls);
    EXPECT_EQ(1, backBuffer.nRestoreCalls);
    // Two calls: the SetColorKey above plus the re-show after the restore.
    EXPECT_EQ(2, overlay.nUpdateOverlayCalls);
    EXPECT_EQ(kKey, overlay.dwLastOverlayKey);
    EXPECT_EQ((std::vector<uint8_t>{129, 233, 129, 233}), FirstBytes(backBuffer, 0, 4));
    EXPECT_EQ(1, overlay.nFlipCalls);

    // Only the primary lost: still shown again.
    primary.SetLost(true);
    // A lost primary alone also triggers the re-show, bringing the count to 3.
    ASSERT_EQ(S_OK, renderer.Render(frame));
    EXPECT_EQ(3, overlay.nUpdateOverlayCalls);
    // Nothing lost: not shown again.
    ASSERT_EQ(S_OK, renderer.Render(frame));
    EXPECT_EQ(3, overlay.nUpdateOverlayCalls);

    // A restore that fails or a busy lock drops the frame.
    backBuffer.SetLost(true);
    // A failing restore makes Render return E_FAIL without flipping.
    backBuffer.SetRestoreResult(DDERR_WRONGMODE);
    EXPECT_EQ(E_FAIL, renderer.Render(frame));
    backBuffer.SetLost(false);
    // A lock that reports the surface still drawing also fails the frame rather than waiting.
    backBuffer.SetLockResult(DDERR_WASSTILLDRAWING);
    EXPECT_EQ(E_FAIL, renderer.Render(frame));
    // Three flips: one for each successful Render above; the two failed frames flipped nothing.
    EXPECT_EQ(3, overlay.nFlipCalls);
}

TEST(OverlayRendererTest, MissingCapsOrFormatsFailInit)
{
    {
        CFakeDesktopSystem system;
        system.DirectDraw.AcceptOverlayFormat("UYVY");
        // Replaces the fake's caps with the overlay bit alone, so Init rejects them and logs each
        // capability it checked.
        system.DirectDraw.Caps().dwCaps = DDCAPS_OVERLAY;
        OverlayRenderer renderer(system);
        const CLogCapture log;
        EXPECT_EQ(E_FAIL, renderer.Init(16, 8));
        EXPECT_FALSE(renderer.IsInitialized());
        EXPECT_TRUE(log.Contains("Bad overlay caps.\n")) << log.Text();
        EXPECT_TRUE(log.Contains("Overlay.Enabled (true).\n")) << log.Text();
        EXPECT_TRUE(log.Contains("Overlay.Stretch(false).\n")) << log.Text();
        EXPECT_TRUE(log.Contains("Overlay.DestCKey(true).\n")) << log.Text();
    }
    {
        CFakeDesktopSystem system;
        // No format is accepted, so overlay creation fails and the success line never appears.
        OverlayRenderer renderer(system);
        const CLogCapture log;
        EXPECT_EQ(E_FAIL, renderer.Init(16, 8));
        EXPECT_TRUE(log.Contains("Error while creating overlay no overlay formats support.\n")) << log.Text();
        EXPECT_TRUE(log.Contains("Failed to create overaly.\n")) << log.Text();
        EXPECT_FALSE(log.Contains("Overlay initialized correctly.")) << log.Text();
    }
}

TEST(OverlayRendererTest, FlippedVariantWritesTheFrontSurfaceUpsideDown)
{
    CFakeDesktopSystem system;
    CFakeDirectDraw& directDraw = system.DirectDraw;
    directDraw.AcceptOverlayFormat("UYVY");
    OverlayRenderer renderer(system);
    ASSERT_EQ(S_OK, renderer.Init(2, 2));
    const Pixel frame[] = {kWhite, kWhite, kBlack, kBlack};
    ASSERT_EQ(S_OK, renderer.RenderFlipped(frame));
    CFakeDirectDrawSurface& overlay = *directDraw.GetOverlay();
    // Index 1 is the first luma byte in UYVY order. Upside down, the black source row lands on row
    // 0 (16) and the white source row on row 1.
    EXPECT_EQ(16, FirstBytes(overlay, 0, 4)[1]);
    EXPECT_EQ(235, FirstBytes(overlay, 1, 4)[1]);
    // RenderFlipped writes straight into the overlay's front surface and does not flip.
    EXPECT_EQ(0, overlay.nFlipCalls);
}

// Wine's DirectDraw makes the object and the primary surface but reports no overlay: the renderer
// logs its steps and the missing caps, and fails without a crash.
TEST(OverlayRendererTest, DriverWithoutOverlaysFailsCleanly)
{
    // Runs on the real desktop system, so the outcome depends on the machine's DirectDraw; the
    // expectations fit a driver with no overlay support.
    OverlayRenderer renderer(GetRealDesktopSystem());
    const CLogCapture log;
    const HRESULT result = renderer.Init(64, 32);
    EXPECT_TRUE(FAILED(result));
    EXPECT_FALSE(renderer.IsInitialized());
    EXPECT_TRUE(log.Contains("Initializing overlay desktop renderer.\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Direct draw initialized correctly.\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Bad overlay caps.\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Overlay.Enabled (false).\n")) << log.Text();
    // Releasing after a failed Init still returns S_OK.
    EXPECT_EQ(S_OK, renderer.ReleaseDirectDraw());
}
}  // namespace
