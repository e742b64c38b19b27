// Runs the renderer as the animated wallpaper ("/w") in the virtual display. Where the desktop
// composes (the program's Wine version set to Windows 10) its window goes under the desktop shell
// stand-in's worker window behind the icons; where it does not (this prefix: Windows 7, composition
// off) it takes the overlay path, which the display driver here cannot give, and ends cleanly. The
// overlay output itself runs in a test build whose overlay is scripted: it replaces the user's
// desktop picture, style and colour and gives them back at the end, after a crash, and (when it was
// killed) at the next start.
// A program keeps the desktop picture and the system colours it first read (under Wine as well), so
// the desktop is read by a small program started for each look, as a newly started program sees it.
#include "ComposedDesktop.h"
#include "DesktopShellProcess.h"
#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/D3DApplication/DirectDrawUtils.h"
#include "Engine/CrashReport/CrashReport.h"
#include "RendererProcess.h"
#include "RunLogFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace RendererTest;

namespace
{
constexpr char kWallpaperTestBuildPath[] = "..\\testbin\\PondwickWallpaperTest.exe";
constexpr char kTestBuildKeyPicture[] = "..\\testbin\\Background.bmp";
constexpr char kDesktopReportPath[] = "..\\testbin\\DesktopReport.exe";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
// The saved desktop is kept under the user's own product key while it is replaced.
constexpr char kSavedMark[] = "SavedDesktop";
constexpr COLORREF kUserColor = RGB(58, 110, 165);
constexpr char kUserStyle[] = "10";

struct DesktopState
{
    std::string strWallpaper;
    std::string strStyle;
    COLORREF Color = 0;
};

// The desktop as a program started now sees it; this process would answer with what it first read.
DesktopState ReadDesktop()
{
    const std::string reportPath = FullPath("DesktopReport.txt");
    DeleteFileA(reportPath.c_str());
    DesktopState state;
    if (RunRenderer("\"" + reportPath + "\"", FullPath("."), kDesktopReportPath) != 0)
    {
        state.strWallpaper = "(the desktop report did not run)";
        return state;
    }
    std::istringstream report(ReadText(reportPath));
    std::string color;
    std::getline(report, state.strWallpaper);
    std::getline(report, state.strStyle);
    std::getline(report, color);
    state.Color = static_cast<COLORREF>(strtoul(color.c_str(), nullptr, 16));
    DeleteFileA(reportPath.c_str());
    return state;
}

void WriteDesktop(const DesktopState& state)
{
    WriteUserText(kDesktopKey, "WallpaperStyle", state.strStyle.c_str());
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(state.strWallpaper.c_str()), SPIF_SENDCHANGE);
    const INT element = COLOR_BACKGROUND;
    SetSysColors(1, &element, &state.Color);
}

bool IsSavedDesktopKept()
{
    DWORD mark = 0;
    DWORD size = sizeof(mark);
    return RegGetValueA(HKEY_CURRENT_USER, kProductKey, kSavedMark, RRF_RT_REG_DWORD, nullptr, &mark, &size) ==
               ERROR_SUCCESS &&
           mark == 1;
}

// A small picture of the user's as the desktop wallpaper, with the style and colour the user chose;
// the prefix's own desktop comes back afterwards.
class CScopedUserDesktop
{
public:
    explicit CScopedUserDesktop(const std::string& picturePath) : m_Previous(ReadDesktop())
    {
        const HDC screen = GetDC(nullptr);
        const HBITMAP picture = CreateCompatibleBitmap(screen, 8, 8);
        SaveBitmapToFile(picturePath.c_str(), screen, picture, 8, 8);
        DeleteObject(picture);
        ReleaseDC(nullptr, screen);
        m_User = {picturePath, kUserStyle, kUserColor};
        WriteDesktop(m_User);
    }
    ~CScopedUserDesktop()
    {
        WriteDesktop(m_Previous);
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        for (const char* name : {kSavedMark, "SavedWallpaper", "SavedWallpaperStyle", "SavedBackgroundColor",
                                 "SavedManagesBackgroundColor", "SavedKeyPicture", "CompositionSwitchedOff"})
            RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
    CScopedUserDesktop(const CScopedUserDesktop&) = delete;
    CScopedUserDesktop& operator=(const CScopedUserDesktop&) = delete;

    const DesktopState& User() const { return m_User; }

private:
    DesktopState m_Previous;
    DesktopState m_User;
};

::testing::AssertionResult IsDesktop(const DesktopState& expected)
{
    const DesktopState now = ReadDesktop();
    if (now.strWallpaper == expected.strWallpaper && now.strStyle == expected.strStyle && now.Color == expected.Color)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "wallpaper \"" << now.strWallpaper << "\" style \"" << now.strStyle
                                         << "\" colour 0x" << std::hex << now.Color << "; expected \""
                                         << expected.strWallpaper << "\" \"" << expected.strStyle << "\" 0x"
                                         << expected.Color;
}

class WallpaperRunTest : public ::testing::Test
{
protected:
    std::string LogPath() const { return m_strFolder + "\\Pondwick Wallpaper.log"; }
    std::string Log() const { return ReadText(LogPath()); }
    bool HasDrawn() const { return Log().find("Total video memory used") != std::string::npos; }
    bool Logged(const char* line) const { return Log().find(line) != std::string::npos; }
    // The test build's overlay output has the desktop: its picture, stretched, and the key colour.
    bool IsDesktopReplaced() const
    {
        const DesktopState now = ReadDesktop();
        return now.strWallpaper == FullPath(kTestBuildKeyPicture) && now.strStyle == "2" &&
               now.Color == kDesktopColorKey;
    }
    // Waits for the desktop to be replaced by the running test build.
    ::testing::AssertionResult WaitForReplacedDesktop(const CRendererProcess& renderer) const
    {
        if (!WaitUntil([&] { return IsDesktopReplaced() || !renderer.IsRunning(); }) || !IsDesktopReplaced())
        {
            const DesktopState now = ReadDesktop();
            return ::testing::AssertionFailure() << "the desktop was not replaced: wallpaper \"" << now.strWallpaper
                                                 << "\" style \"" << now.strStyle << "\" colour 0x" << std::hex
                                                 << now.Color << "\n" << Log();
        }
        if (!IsSavedDesktopKept())
            return ::testing::AssertionFailure() << "the saved desktop is not kept while it is replaced";
        return ::testing::AssertionSuccess();
    }

    const CRunLogFolder m_Run{"WallpaperRun"};
    const std::string m_strFolder{m_Run.GetPath()};
    const CScopedUserDesktop m_Desktop{m_strFolder + "\\garden.bmp"};
};
}  // namespace

TEST_F(WallpaperRunTest, ComposedDesktopTakesTheWindowUnderTheWorkerWindowBehindTheIcons)
{
    const CScopedWindows10Renderer windows10;
    const CDesktopShellProcess shell(kDesktopShellFixturePath);
    ASSERT_TRUE(shell.IsStarted());
    const CRendererProcess renderer("/w", m_strFolder);
    ASSERT_TRUE(WaitUntil([&] { return HasDrawn() || !renderer.IsRunning(); })) << Log();
    ASSERT_TRUE(renderer.IsRunning()) << Log();

    EXPECT_EQ("0x052C 13 0\n0x052C 13 1\n", shell.Record());
    const HWND host = FindWallpaperHost();
    ASSERT_NE(nullptr, host);
    const HWND window = FindWindowExA(host, nullptr, "Direct3D Window", nullptr);
    ASSERT_NE(nullptr, window) << "the renderer's window is a child of the worker window behind the icons";
    EXPECT_NE(0, GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(m_Desktop.User().strWallpaper == ReadDesktop().strWallpaper) << "the composed desktop keeps its picture";

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, renderer.WaitForExit());
    const std::string log = Log();
    EXPECT_EQ(std::string::npos, log.find("Bad overlay caps.")) << log;
    EXPECT_TRUE(IsDesktop(m_Desktop.User()));
}

// A shell that moved the icons into a worker window of their own but made no wallpaper window after
// it: once the search has waited its time, the window goes under Progman, which lies behind the
// icons' worker window, and the pond is drawn there.
TEST_F(WallpaperRunTest, ComposedDesktopWithoutAWallpaperWindowTakesTheWindowUnderProgramManager)
{
    const CScopedWindows10Renderer windows10;
    const CDesktopShellProcess shell(kDesktopShellFixturePath, "stray");
    ASSERT_TRUE(shell.IsStarted());
    const CRendererProcess renderer("/w", m_strFolder);
    ASSERT_TRUE(WaitUntil([&] { return HasDrawn() || !renderer.IsRunning(); })) << Log();
    ASSERT_TRUE(renderer.IsRunning()) << Log();

    EXPECT_EQ("0x052C 13 0\n0x052C 13 1\n", shell.Record());
    EXPECT_EQ(nullptr, FindWallpaperHost());
    const HWND iconHost = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr);
    ASSERT_NE(nullptr, FindWindowExA(iconHost, nullptr, "SHELLDLL_DefView", nullptr));
    EXPECT_EQ(nullptr, FindWindowExA(iconHost, nullptr, "Direct3D Window", nullptr)) << "the icons stay uncovered";
    const HWND window =
        FindWindowExA(FindWindowA("Progman", "Program Manager"), nullptr, "Direct3D Window", nullptr);
    ASSERT_NE(nullptr, window) << Log();
    EXPECT_TRUE(Logged("No wallpaper window behind the desktop icons: using Program Manager.")) << Log();

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, renderer.WaitForExit());
    EXPECT_TRUE(IsDesktop(m_Desktop.User()));
}

// The user's style "10" becomes "2" while the output runs and comes back at the close, unless the
// user chose another style meanwhile; the picture and the colour come back in both cases. The key
// colour reaches the desktop with the second frame. The first run also takes the key that ends a
// screensaver, a click and a mouse move, and goes on.
TEST_F(WallpaperRunTest, OverlayOutputReplacesTheDesktopLeavesKeysAndButtonsAloneAndGivesItBackWhenClosed)
{
    struct Case
    {
        const char* styleMeanwhile;  // empty: the user changed nothing
        const char* styleAfter;
        bool input;
    };
    const Case cases[] = {{"", kUserStyle, true}, {"6", "6", false}};
    for (const Case& c : cases)
    {
        WriteDesktop(m_Desktop.User());
        const CRendererProcess renderer("/w", m_strFolder, kWallpaperTestBuildPath);
        ASSERT_TRUE(WaitForReplacedDesktop(renderer)) << c.styleMeanwhile;
        // Never with the set-up or the first frame: the overlay must show a frame before the key does.
        EXPECT_TRUE(Logged("Key colour set after 2 overlay frames")) << Log();
        if (c.input)
        {
            const HWND window = renderer.FindMainWindow();
            ASSERT_NE(nullptr, window);
            PostMessageA(window, WM_KEYDOWN, 'A', 0);
            PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
            PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 300));
            Sleep(2000);
            EXPECT_TRUE(renderer.IsRunning()) << "keys and buttons leave the wallpaper running\n" << Log();
        }
        if (*c.styleMeanwhile)
            WriteUserText(kDesktopKey, "WallpaperStyle", c.styleMeanwhile);
        EXPECT_EQ(0, renderer.CloseAndWait()) << c.styleMeanwhile;
        DesktopState expected = m_Desktop.User();
        expected.strStyle = c.styleAfter;
        EXPECT_TRUE(IsDesktop(expected)) << c.styleMeanwhile;
        EXPECT_FALSE(IsSavedDesktopKept()) << c.styleMeanwhile;
    }
}

TEST_F(WallpaperRunTest, CrashOfTheTestBuildGivesTheDesktopBack)
{
    // A report sent today: the crash ends the process without offering another.
    const CScopedRegistryText reported(kProductKey, "LastErrorReportTime", FormatErrorReportDate().c_str());
    const CRendererProcess renderer("/w /crash", m_strFolder, kWallpaperTestBuildPath);
    ASSERT_TRUE(renderer.IsStarted());
    EXPECT_EQ(1, renderer.WaitForExit());

    const std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("Faulting on purpose with the desktop replaced")) << log;
    EXPECT_NE(std::string::npos, log.find("Restoring the desktop wallpaper before the error report.")) << log;
    EXPECT_TRUE(IsDesktop(m_Desktop.User()));
    EXPECT_FALSE(IsSavedDesktopKept());
}

// The next start is the renderer itself in this prefix: the overlay path, which this display
// driver cannot give (no overlay caps), fails cleanly after the leftover desktop came back.
TEST_F(WallpaperRunTest, KilledRunsDesktopComesBackAtTheNextStartWhoseOverlayFailsCleanly)
{
    {
        const CRendererProcess killed("/w", m_strFolder, kWallpaperTestBuildPath);
        ASSERT_TRUE(WaitForReplacedDesktop(killed));
    }
    EXPECT_TRUE(IsDesktopReplaced()) << "a killed run gives nothing back";
    EXPECT_TRUE(IsSavedDesktopKept());

    const CRendererProcess renderer("/w", m_strFolder);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        box = renderer.FindWindowOfClass("#32770");
        return (box && IsWindowVisible(box)) || !renderer.IsRunning();
    })) << Log();
    ASSERT_NE(nullptr, box) << Log();
    char text[128] = {};
    GetWindowTextA(box, text, sizeof(text));
    EXPECT_STREQ("Error", text);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(1, renderer.WaitForExit());

    const std::string log = Log();
    size_t position = 0;
    for (const char* line : {"Restoring the desktop wallpaper that the last run left.", "Bad overlay caps.",
                             "Failed to initialize RenderToDesktop object: "})
    {
        position = log.find(line, position);
        EXPECT_NE(std::string::npos, position) << line << "\n" << log;
        if (position == std::string::npos)
            break;
    }
    EXPECT_TRUE(IsDesktop(m_Desktop.User()));
    EXPECT_FALSE(IsSavedDesktopKept());
}
