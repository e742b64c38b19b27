// Runs the renderer program and gives it input as a user would: a key ends the screensaver (the
// settings-reload message does not), P saves numbered screenshots to the user's pictures (and a
// screenshot that cannot be written does not stop the run), and in a testing session F1 puts the
// key help over the picture and F the frame rate, which is written back at the end.
#include "Engine/Shell/ShellOverlay.h"
#include "RendererPictures.h"
#include "RendererProcess.h"
#include "RunLogFolder.h"
#include "ScopedPicturesFolder.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <d3dx9.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

using namespace RendererTest;

namespace
{
const char kReloadMessage[] = "BrightmoorReloadRegInfoMessage";

std::string PicturesFolder()
{
    char folder[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, folder, CSIDL_MYPICTURES, FALSE);
    return folder;
}

std::string ScreenshotPath(int number)
{
    char name[64] = {};
    snprintf(name, sizeof(name), "\\Pondwick Screenshot %02i.jpg", number);
    return PicturesFolder() + name;
}

// A whole JPEG file: its size no longer grows and D3DX reads it.
bool IsWrittenPicture(const std::string& path)
{
    D3DXIMAGE_INFO info = {};
    return FileExists(path) && SUCCEEDED(D3DXGetImageInfoFromFileA(path.c_str(), &info)) &&
           info.ImageFileFormat == D3DXIFF_JPG;
}

// The logo colour of the help and the frame rate (228, 170, 5): strong red and green, little blue.
bool IsLogoColoured(uint32_t pixel)
{
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    return r > 150 && g > 90 && r > b + 110 && g > b + 50;
}

struct SArea
{
    UINT left, top, right, bottom;
    bool Holds(UINT x, UINT y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The counts of the help's pixels were laid out on a screen of 1280 x 1024: on another they follow
// the area of the overlay's text, which is drawn at a size that follows the screen's height (and a
// little larger on narrow screens).
double TextScaleAgainst1280x1024(const D3DXIMAGE_INFO& info)
{
    return OverlayTextScale(info.Width, info.Height, 1) / OverlayTextScale(1280, 1024, 1);
}

size_t ScaledPixelCount(size_t countAt1280x1024, double textScale)
{
    return static_cast<size_t>(double(countAt1280x1024) * textScale * textScale);
}

struct SAreaCounts
{
    size_t logoColoured = 0;
    size_t changed = 0;
};

// What the overlay changed against the same frame without it, inside the area and outside all.
SAreaCounts CountArea(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& plain, UINT width,
                      const SArea& area)
{
    SAreaCounts counts;
    for (size_t i = 0; i < shown.size() && i < plain.size(); ++i)
    {
        if (!area.Holds(UINT(i % width), UINT(i / width)) || !IsFarApart(shown[i], plain[i]))
            continue;
        ++counts.changed;
        counts.logoColoured += IsLogoColoured(shown[i]) ? 1 : 0;
    }
    return counts;
}

class ScreensaverInputRunTest : public CTestDeviceFixture
{
protected:
    std::string LogPath() const { return m_strFolder + "\\Pondwick.log"; }
    std::string Log() const { return ReadText(LogPath()); }
    // The renderer has drawn its first frame (it logs the video memory in use once).
    bool HasDrawn() const { return Log().find("Total video memory used") != std::string::npos; }
    ::testing::AssertionResult StartsDrawing(const CRendererProcess& renderer) const
    {
        if (!renderer.IsStarted())
            return ::testing::AssertionFailure() << "not started";
        if (!WaitUntil([&] { return HasDrawn() || !renderer.IsRunning(); }) || !renderer.IsRunning())
            return ::testing::AssertionFailure() << "no frame:\n" << Log();
        return ::testing::AssertionSuccess();
    }

    const CRunLogFolder m_Run{"ScreensaverInputRun"};
    const std::string m_strFolder{m_Run.GetPath()};
    // The user's pictures folder is one of the test's own for the run, so that pictures left in
    // the real one by an earlier run cannot take the numbers.
    const CScopedPicturesFolder m_PicturesFolder{m_Run.MakeFolder("Pictures")};
};
}  // namespace

// One start serves the keys and messages that leave the run going, then a key ends it.
TEST_F(ScreensaverInputRunTest, ScreenshotKeyAndReloadMessageLeaveTheRunGoingAndAKeyEndsIt)
{
    const CRendererProcess renderer("", m_strFolder);
    ASSERT_TRUE(StartsDrawing(renderer));
    const HWND window = renderer.FindMainWindow();
    ASSERT_NE(nullptr, window);

    // The screenshot key saves numbered pictures of the display's size.
    for (const int number : {1, 2})
    {
        PostMessageA(window, WM_KEYDOWN, 'P', 0);
        EXPECT_TRUE(WaitUntil([&] { return IsWrittenPicture(ScreenshotPath(number)); })) << ScreenshotPath(number);
    }
    D3DXIMAGE_INFO info = {};
    D3DXGetImageInfoFromFileA(ScreenshotPath(1).c_str(), &info);
    D3DDISPLAYMODE mode = {};
    TestDevice().GetDirect3D()->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, info.Width);
    EXPECT_TRUE(renderer.IsRunning()) << "P does not end the screensaver";
    EXPECT_EQ(std::string::npos, Log().find("Screenshot failed")) << Log();

    // The reload message reads the settings again.
    const size_t reads = CountOccurrences(Log(), "Reading m_Settings");
    PostMessageA(window, RegisterWindowMessageA(kReloadMessage), 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return CountOccurrences(Log(), "Reading m_Settings") > reads; })) << Log();
    EXPECT_TRUE(renderer.IsRunning()) << "the reload message does not end the screensaver";

    PostMessageA(window, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(0, renderer.WaitForExit());
    EXPECT_TRUE(HasLinesInOrder(Log(), {"Deleting resources...", "Delete m_pMainScene", "Delete sounds",
                                        "Releasing DirectSound", "Releasing managers", "Deleting resources completed",
                                        "Release m_pd3dDevice", "Release m_pD3D"}));
    EXPECT_EQ(std::string::npos, Log().find("Screenshot failed")) << Log();
}

TEST_F(ScreensaverInputRunTest, FailingScreenshotIsLoggedAndTheRunGoesOn)
{
    // Every name is taken, the last by a folder: the file cannot be written.
    for (int number = 1; number <= 999; ++number)
        CreateDirectoryA(ScreenshotPath(number).c_str(), nullptr);
    ASSERT_TRUE(FileExists(ScreenshotPath(999)));

    const CRendererProcess renderer("", m_strFolder);
    const bool drawing = StartsDrawing(renderer);
    const HWND window = renderer.FindMainWindow();
    PostMessageA(window, WM_KEYDOWN, 'P', 0);
    const bool logged = WaitUntil([&] { return Log().find("Screenshot failed: ") != std::string::npos; });
    // The window still answers: the reload message is read after the failure.
    const size_t reads = CountOccurrences(Log(), "Reading m_Settings");
    PostMessageA(window, RegisterWindowMessageA(kReloadMessage), 0, 0);
    const bool answers = WaitUntil([&] { return CountOccurrences(Log(), "Reading m_Settings") > reads; });
    const bool running = renderer.IsRunning();
    const int exitCode = renderer.CloseAndWait();

    ASSERT_TRUE(drawing);
    EXPECT_TRUE(logged) << Log();
    EXPECT_NE(std::string::npos, Log().find("Screenshot failed: Function \"Screenshot\": The file \"" + ScreenshotPath(999) +
                                            "\" could not be created."))
        << Log();
    EXPECT_TRUE(answers);
    EXPECT_TRUE(running);
    EXPECT_EQ(0, exitCode);
}

// Two testing sessions on the same fixed clock, the second given F1 and F once its first frame is
// drawn: its picture shows every line of the key help, label and text, and the frame rate over the
// same pond, and the frame rate is written back at the end.
TEST_F(ScreensaverInputRunTest, HelpAndFrameRateAppearOverTheSamePicture)
{
    const CScopedRegistryText fpsKey(kMakerKey, "EnableShowFPS", "1");
    const CScopedRegistryText videoKey(kMakerKey, "EnableVideoRecording", nullptr);
    const CScopedRegistryText showFps(kProductKey, "ShowFPS", nullptr);
    CTestFolder plainFolder("ScreensaverInputRunPlain");
    CTestFolder keysFolder("ScreensaverInputRunKeys");
    // The session's numbers count seconds of program time (25 frames each): one picture at 4 s.
    // By then the loading picture has faded out (3 s) and the help of a key taken in the first
    // 3.35 s is all in (its last line shows 0.4 s after the key and fades in for 0.25 s) and not yet
    // fading out (the lines stay for 6.4 s and more). A help lasts 7 s: a shot many seconds after
    // the key finds none.
    const char session[] = "/TESTINGMODE=1,4,0";
    const char shot[] = "\\Pondwick01.jpg";

    // A hundred frames drawn in software take long on a loaded machine.
    constexpr DWORD kSessionLimit = 3 * kRunLimitMilliseconds;
    {
        const CRendererProcess renderer(session, plainFolder.GetPath());
        ASSERT_EQ(0, renderer.WaitForExit(kSessionLimit));
    }
    std::string stored;
    EXPECT_FALSE(SUCCEEDED(RegistryReadString(HKEY_LOCAL_MACHINE, kProductKey, "ShowFPS", stored, true)))
        << "nothing is written back when nothing was toggled";
    {
        // The keys go in once the first frame is drawn: a key taken while loading would only show
        // its caption under the loading picture, and the loaded settings set the frame rate again.
        DeleteFileA(LogPath().c_str());
        const CRendererProcess renderer(session, keysFolder.GetPath());
        ASSERT_TRUE(WaitUntil([&] { return HasDrawn() || !renderer.IsRunning(); }, kSessionLimit));
        const HWND window = renderer.FindMainWindow();
        ASSERT_NE(nullptr, window) << Log();
        PostMessageA(window, WM_KEYDOWN, VK_F1, 0);
        PostMessageA(window, WM_KEYDOWN, 'F', 0);
        ASSERT_EQ(0, renderer.WaitForExit(kSessionLimit));
    }
    EXPECT_TRUE(SUCCEEDED(RegistryReadString(HKEY_LOCAL_MACHINE, kProductKey, "ShowFPS", stored, true)));
    EXPECT_EQ("2: 1", stored);

    D3DXIMAGE_INFO plainInfo = {};
    D3DXIMAGE_INFO keysInfo = {};
    const std::vector<uint32_t> plain = ReadPicture(Device(), plainFolder.GetPath() + shot, plainInfo);
    const std::vector<uint32_t> keys = ReadPicture(Device(), keysFolder.GetPath() + shot, keysInfo);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(plain.size(), keys.size());

    // Laid out for 1024 x 768 and scaled: the frame rate at the top left, the help below it, its
    // labels at x = 37 and its texts 20 further right, a line from y = 100 on every 15 and two
    // pixels (a little more on small screens, whose text is larger: as much more as the text).
    const UINT width = keysInfo.Width;
    const float scaleX = width / 1024.0f;
    const float scaleY = keysInfo.Height / 768.0f;
    const SArea frameRate = {0, 0, UINT(130 * scaleX), UINT(30 * scaleY)};
    const SArea help = {UINT(30 * scaleX), UINT(95 * scaleY), UINT(420 * scaleX), UINT(200 * scaleY)};
    const SArea whole = {0, 0, width, keysInfo.Height};
    const SAreaCounts inFrameRate = CountArea(keys, plain, width, frameRate);
    const SAreaCounts inHelp = CountArea(keys, plain, width, help);
    const SAreaCounts everywhere = CountArea(keys, plain, width, whole);
    const double textScale = TextScaleAgainst1280x1024(keysInfo);
    EXPECT_GT(inFrameRate.logoColoured, ScaledPixelCount(40, textScale)) << "no frame rate";
    EXPECT_GT(inHelp.logoColoured, ScaledPixelCount(300, textScale)) << "no key help";
    // F1, F, M, P and S, one line each, in the logo's colour.
    const char* const lines[] = {"F1", "F", "M", "P", "S"};
    const UINT labelLeft = UINT(37 * scaleX);
    const UINT textLeft = UINT(57 * scaleX);
    const UINT lineStep = UINT(15 * scaleY + 2 * TextScaleFactorForWidth(width));
    for (UINT line = 0; line < 5; ++line)
    {
        const UINT top = UINT(100 * scaleY) + line * lineStep;
        const SAreaCounts label = CountArea(keys, plain, width, {labelLeft, top, textLeft, top + lineStep});
        const SAreaCounts text = CountArea(keys, plain, width, {textLeft, top, UINT(420 * scaleX), top + lineStep});
        EXPECT_GT(label.logoColoured, ScaledPixelCount(5, textScale)) << "no label on the line of " << lines[line];
        EXPECT_GT(text.logoColoured, ScaledPixelCount(40, textScale)) << "no help text on the line of " << lines[line];
    }
    // Same clock, same frames: elsewhere only JPEG noise may differ.
    EXPECT_LT(everywhere.changed - inFrameRate.changed - inHelp.changed, 100u);
}
