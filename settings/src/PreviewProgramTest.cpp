// The real settings program's preview mode: "/p <window>" makes its picture window over the client
// area of that window, with the picture loaded, and ends with exit code 0 when the window goes; a
// number that is no window ends the program at once. (What the picture window paints is checked
// in-process: Wine does not show a window's painting inside another process's window.)
#include "ProgramSupport.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// The window Windows would give: a top-level window with a client area of 152 x 112.
class CPreviewHost
{
public:
    CPreviewHost()
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "Pondwick Preview Host";
        RegisterClassA(&windowClass);
        m_hWnd = CreateWindowExA(0, windowClass.lpszClassName, "Preview", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40,
                                 40, 152, 112, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~CPreviewHost() { Destroy(); }

    HWND Get() const { return m_hWnd; }
    void Destroy()
    {
        if (m_hWnd != nullptr)
            DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }

private:
    HWND m_hWnd;
};

class PreviewProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strSaver = FullPath(m_Folder.GetPath()) + "\\Pondwick 3D Screensaver.scr";
        ASSERT_TRUE(CopyProgram(GetSettingsProgramPath(), m_strSaver));
    }

    CTestFolder m_Folder{"PreviewRuns"};
    std::string m_strSaver;
};
}  // namespace

TEST_F(PreviewProgramTest, PictureWindowInTheGivenWindowUntilItGoes)
{
    CPreviewHost host;
    ASSERT_NE(nullptr, host.Get());
    const std::string number = std::to_string(reinterpret_cast<uintptr_t>(host.Get()));
    CProgramRun run(m_strSaver, " /p " + number, FullPath(m_Folder.GetPath()));
    ASSERT_TRUE(run.IsStarted());

    HWND preview = nullptr;
    EXPECT_TRUE(PumpUntil(
        [&] {
            preview = GetWindow(host.Get(), GW_CHILD);
            return preview != nullptr && IsWindowVisible(preview);
        },
        20000));
    ASSERT_NE(nullptr, preview);
    RECT client = {};
    GetClientRect(preview, &client);
    EXPECT_EQ(152, client.right);
    EXPECT_EQ(112, client.bottom);
    PumpUntil([] { return false; }, 500);
    EXPECT_TRUE(run.IsRunning()) << "the preview stays while its window is there";

    host.Destroy();
    EXPECT_EQ(0, run.Wait(10000));
    const std::string log = ReadSettingsLog();
    EXPECT_NE(std::string::npos, log.find("mode 1, window " + number + "\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("preview picture could not be loaded")) << log;
}

TEST_F(PreviewProgramTest, NumberThatIsNoWindowEndsAtOnce)
{
    for (const char* arguments : {" /p 1234", " /p", " /p:0"})
    {
        SCOPED_TRACE(arguments);
        const DWORD start = GetTickCount();
        CProgramRun run(m_strSaver, arguments, FullPath(m_Folder.GetPath()));
        EXPECT_EQ(0, run.Wait(10000));
        EXPECT_LT(GetTickCount() - start, 5000u);
        EXPECT_NE(std::string::npos, ReadSettingsLog().find("The preview window could not be made")) << ReadSettingsLog();
    }
}
