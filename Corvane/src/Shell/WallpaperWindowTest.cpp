// The desktop windows of the shell, made by the test itself: Progman, and a WorkerW holding the icon
// view followed by the WorkerW that hosts wallpapers on Windows 8 and later.
#include "Engine/Graphics/FormatNames.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
class DesktopWindows
{
public:
    DesktopWindows()
    {
        Register("Progman");
        Register("WorkerW");
        Register("SHELLDLL_DefView");
        m_hProgman = Make("Progman", "Program Manager", nullptr);
        // A newer top-level window goes above the older ones: the wallpaper host, made first, is the
        // WorkerW that follows the icon host in the Z order.
        m_hWallpaperHost = Make("WorkerW", "", nullptr);
        m_hIconHost = Make("WorkerW", "", nullptr);
        Make("SHELLDLL_DefView", "", m_hIconHost);
    }
    ~DesktopWindows()
    {
        DestroyWindow(m_hWallpaperHost);
        DestroyWindow(m_hIconHost);
        DestroyWindow(m_hProgman);
    }

    HWND m_hProgman = nullptr;
    HWND m_hIconHost = nullptr;
    HWND m_hWallpaperHost = nullptr;

private:
    static void Register(const char* name)
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = name;
        RegisterClassA(&windowClass);
    }
    static HWND Make(const char* className, const char* title, HWND parent)
    {
        return CreateWindowExA(0, className, title, parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
};

bool IsWindows8OrLater()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    return version.dwMajorVersion * 100 + version.dwMinorVersion >= 602;
}
}  // namespace

TEST(WallpaperWindowTest, HostIsFoundBehindTheDesktopIcons)
{
    const DesktopWindows desktop;
    CTestApplication app;
    app.FindWallpaperWindow();
    EXPECT_FALSE(app.Windows().IsLayeredDesktop());
    const HWND expected = IsWindows8OrLater() ? desktop.m_hWallpaperHost : desktop.m_hProgman;
    EXPECT_EQ(app.Windows().GetWallpaperParent(), expected);
}

TEST(WallpaperWindowTest, NoProgramManagerLeavesNoHost)
{
    CTestApplication app;
    app.FindWallpaperWindow();
    EXPECT_EQ(app.Windows().GetWallpaperParent(), nullptr);
}

TEST(FormatNameTest, Direct3DNamesAndUnknownFormats)
{
    const std::pair<D3DFORMAT, const char*> cases[] = {
        {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
        {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN"},
        {D3DFMT_D24S8, "D3DFMT_D24S8"},
        {D3DFMT_CxV8U8, "D3DFMT_CxV8U8"},
        {D3DFMT_A2B10G10R10, "UNKNOWN FORMAT"},
        {D3DFMT_D24FS8, "UNKNOWN FORMAT"},
        {static_cast<D3DFORMAT>(12345), "UNKNOWN FORMAT"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetFormatName(c.first), c.second);
}

namespace
{
// The desktop shell stand-in in a process of its own, closed with the object.
class DesktopShellProcess
{
public:
    explicit DesktopShellProcess(const char* mode = "")
    {
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        m_strRecordPath = std::string(folder) + "\\DesktopShellRecord.txt";
        DeleteFileA(m_strRecordPath.c_str());
        m_hReady = CreateEventA(nullptr, TRUE, FALSE, "PondwickDesktopShellFixtureReady");
        ResetEvent(m_hReady);
        std::string commandLine = std::string("\"") + DESKTOP_SHELL_FIXTURE + "\" \"" + m_strRecordPath + "\" " + mode;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        m_bStarted = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                    &m_Process) &&
                     WaitForSingleObject(m_hReady, 10000) == WAIT_OBJECT_0;
    }
    ~DesktopShellProcess()
    {
        if (HWND progman = FindWindowA("Progman", "Program Manager"))
            PostMessageA(progman, WM_CLOSE, 0, 0);
        if (m_Process.hProcess)
        {
            if (WaitForSingleObject(m_Process.hProcess, 10000) != WAIT_OBJECT_0)
                TerminateProcess(m_Process.hProcess, 1);
            CloseHandle(m_Process.hProcess);
            CloseHandle(m_Process.hThread);
        }
        CloseHandle(m_hReady);
        DeleteFileA(m_strRecordPath.c_str());
    }

    bool IsStarted() const { return m_bStarted; }
    // The 0x052C messages the shell received, one line each.
    std::string Record() const
    {
        std::string text;
        if (FILE* file = fopen(m_strRecordPath.c_str(), "r"))
        {
            char line[128];
            while (fgets(line, sizeof(line), file))
                text += line;
            fclose(file);
        }
        return text;
    }

private:
    std::string m_strRecordPath;
    HANDLE m_hReady = nullptr;
    PROCESS_INFORMATION m_Process = {};
    bool m_bStarted = false;
};
}  // namespace

TEST(WallpaperWindowTest, TheShellIsAskedForItsWorkerWindowBehindTheIcons)
{
    const DesktopShellProcess shell;
    ASSERT_TRUE(shell.IsStarted());
    CTestApplication app;
    app.FindWallpaperWindow();
    EXPECT_EQ("0x052C 13 0\n0x052C 13 1\n", shell.Record());
    const HWND progman = FindWindowA("Progman", "Program Manager");
    const HWND iconHost = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr);
    ASSERT_NE(nullptr, iconHost);
    ASSERT_NE(nullptr, FindWindowExA(iconHost, nullptr, "SHELLDLL_DefView", nullptr));
    const HWND wallpaperHost = FindWindowExA(nullptr, iconHost, "WorkerW", nullptr);
    EXPECT_EQ(IsWindows8OrLater() ? wallpaperHost : progman, app.Windows().GetWallpaperParent());
}
