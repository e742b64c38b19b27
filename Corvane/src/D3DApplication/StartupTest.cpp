/*
 * Tests the application's start-up, main loop and testing-session helpers against a fake Direct3D
 * object. A test application exposes the error boxes, exit codes and call counts it records, and a
 * log capture checks which lines were written and in what order. StartupTest gives each test a
 * fresh fake with one adapter and undoes the window and the device manager's device afterwards.
 * MainLoopTest starts from a completed Create. The table-driven tests pin the parsing of the
 * testing option, screenshot names, frame-rate caps and centred source rectangles.
 */
#include "Engine/Graphics/DeviceManager.h"
#include "FakeDirect3D.h"
#include "FakeDisplayDevices.h"
#include "LogCapture.h"
#include "TestApplication.h"
#include "Presentation.h"
#include "TestingOption.h"

#include <gtest/gtest.h>

namespace
{
// Every error box text ends with this sentence, and the box tests compare whole texts.
const char kExitSentence[] = "\n\nThis screensaver will now exit.";

// The name Windows gives the first display device, so that the fake adapter matches the monitor.
std::string FirstDisplayDeviceName()
{
    // cb must hold the struct size before the call; if enumeration fails, the zeroed name stays
    // empty.
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof(device);
    EnumDisplayDevicesA(nullptr, 0, &device, 0);
    return device.DeviceName;
}

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The adapter carries the first display device's name so that start-up finds a monitor for
        // it, and one 1024 x 768 mode so that it has a usable device.
        CFakeAdapter& adapter = m_D3D.AddAdapter("Fake Adapter", FirstDisplayDeviceName().c_str());
        adapter.AddMode(1024, 768, D3DFMT_X8R8G8B8);
        m_App.pDirect3D = &m_D3D;
    }
    void TearDown() override
    {
        // The window and the device manager singleton are not owned by this test's objects, so
        // both are undone here so the next test does not see them.
        if (HWND window = m_App.Windows().GetMainWindow())
            DestroyWindow(window);
        CDeviceManager::GetInstance()->SetDevice(nullptr);
    }

    CFakeDirect3D m_D3D;
    CTestApplication m_App;
};
}  // namespace

TEST_F(StartupTest, StartUpRunsInOrderAndEndsStartedAndRendering)
{
    CLogCapture log;
    ASSERT_EQ(m_App.Create(GetModuleHandleA(nullptr)), S_OK);
    EXPECT_TRUE(m_App.IsStarted());
    EXPECT_TRUE(m_App.IsRenderingActive());
    const CMonitorWindows& windows = m_App.Windows();
    EXPECT_NE(windows.GetMainWindow(), nullptr);
    EXPECT_EQ(windows.GetFocusWindow(), windows.GetMainWindow());
    // Windowed on adapter 0: the client area has the window size the application asked for.
    EXPECT_EQ(windows.GetMainClientRect().right - windows.GetMainClientRect().left, 400);
    EXPECT_EQ(windows.GetMainClientRect().bottom - windows.GetMainClientRect().top, 300);
    EXPECT_EQ(windows.GetMainWindowRect().left, 0);
    EXPECT_EQ(windows.GetMainWindowRect().top, 0);
    EXPECT_EQ(m_App.nInitApplicationCalls, 1);
    EXPECT_TRUE(m_App.ErrorBoxes.empty());

    const std::string text = log.Text();
    // Each search starts where the previous line was found, so the lines must appear in this
    // order, not merely somewhere in the log.
    const char* const inOrder[] = {"Local date/time: ", "Monitor 0 found.", "Adapter description: Fake Adapter",
                                   "Caps = ", "GuardBand Left,Top,Right,Botton = ", "Using device: HAL (hw vp)"};
    size_t position = 0;
    for (const char* line : inOrder)
    {
        position = text.find(line, position);
        ASSERT_NE(position, std::string::npos) << line << "\n" << text;
    }

    // Cleanup must give back both the device and the Direct3D object and log each release before
    // the final cleanup line.
    m_App.Cleanup();
    EXPECT_EQ(m_App.Devices().GetDevice(), nullptr);
    EXPECT_EQ(m_App.Devices().GetDirect3D(), nullptr);
    EXPECT_TRUE(log.Contains("Release m_pd3dDevice\n"));
    EXPECT_TRUE(log.Contains("Release m_pD3D\n"));
    EXPECT_TRUE(log.Contains("FinalCleanup\n"));
}

TEST_F(StartupTest, WithoutDirect3DTheErrorBoxShowsAndCreateFails)
{
    // With no Direct3D object, Create fails before any window exists and shows exactly one box.
    m_App.pDirect3D = nullptr;
    EXPECT_EQ(m_App.Create(GetModuleHandleA(nullptr)), E_FAIL);
    ASSERT_EQ(m_App.ErrorBoxes.size(), 1u);
    EXPECT_EQ(m_App.ErrorBoxes[0],
              std::string("Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX "
                          "is correctly installed on your\nsystem") +
                  kExitSentence);
    EXPECT_EQ(m_App.strLastCaption, "D3D9 Application");
    EXPECT_EQ(m_App.Windows().GetMainWindow(), nullptr) << "no window, so no WM_CLOSE either";
}

TEST_F(StartupTest, NoUsableAdapterShowsTheHardwareTextAndEndsWithAFailureCode)
{
    CLogCapture log;
    // Clearing the adapter's modes leaves it with no usable device. Create must show the hardware
    // text, record exit code 1 and give the Direct3D object back.
    m_D3D.Adapter(0).Modes.clear();
    EXPECT_EQ(m_App.Create(GetModuleHandleA(nullptr)), E_FAIL);
    ASSERT_EQ(m_App.ErrorBoxes.size(), 1u);
    EXPECT_EQ(m_App.ErrorBoxes[0].rfind("No hardware-accelerated Direct3D devices were found.", 0), 0u);
    EXPECT_EQ(m_App.ExitCodes, std::vector<int>{1});
    EXPECT_TRUE(log.Contains("No hardware-accelerated Direct3D devices"));
    EXPECT_TRUE(log.Contains("Device 0:"));
    EXPECT_EQ(m_App.Devices().GetDirect3D(), nullptr);
}

namespace
{
// Counts calls to the engine's fatal error hook. Each test zeroes it, and the hook is removed
// right after Create so no later test calls it.
int g_nFatalErrorHookCalls = 0;
void CountFatalError()
{
    ++g_nFatalErrorHookCalls;
}
}  // namespace

// A desktop that lists no monitor yet (its display is not ready) is a failed start-up: a line that
// says so and the failure path, never a run that ends as if it had drawn.
TEST_F(StartupTest, NoMonitorIsAStartUpFailure)
{
    CFakeDesktop desktop({{0, {0, 0}, 1024, 768, 60}});
    m_App.Windows().SetDisplayDevices(desktop);
    g_nFatalErrorHookCalls = 0;
    FatalErrorHook = CountFatalError;
    CLogCapture log;
    EXPECT_EQ(m_App.Create(GetModuleHandleA(nullptr)), E_FAIL);
    FatalErrorHook = nullptr;
    EXPECT_EQ(1, g_nFatalErrorHookCalls);
    const std::string text = log.Text();
    // The error report line must follow the monitor line, because its search starts at said.
    const size_t said = text.find("No monitor found: no display device is attached to the desktop\n");
    ASSERT_NE(said, std::string::npos) << text;
    EXPECT_NE(text.find("Error in Corvane\\src\\D3DApplication\\ApplicationStartup, line ", said), std::string::npos)
        << text;
    // Start-up stops before any window, device or Direct3D object is made, and the window-failure
    // text must not appear.
    EXPECT_FALSE(log.Contains("Failed to create window.")) << text;
    EXPECT_TRUE(m_D3D.GetCreateDeviceCalls().empty());
    EXPECT_EQ(m_App.Devices().GetDirect3D(), nullptr);
    EXPECT_EQ(m_App.Windows().GetMainWindow(), nullptr);
    EXPECT_FALSE(m_App.IsStarted());
}

namespace
{
// How a failed start-up goes on after its line: through the engine's failure hook (the shell's
// error report, which ends the process with 1), or by ending the process with 1 itself.
enum class EFailurePath
{
    FatalErrorHook,
    ProcessEnd,
};

// One Direct3D answer at start-up, described as the fake gives it.
struct StartupFailureCase
{
    // Names the case in failure messages.
    const char* what;
    // False starts the application with no Direct3D object.
    bool bDirect3D;
    // False leaves the fake with no adapters.
    bool bAdapter;
    // The adapter's X8R8G8B8 modes; none at all when empty.
    std::vector<SIZE> modes;
    // The pixel shader version the program asks for (major x 10 + minor); the fake offers 3.0.
    uint32_t nMinPixelShaderVersion;
    // True makes the adapter refuse X8R8G8B8 in its format checks.
    bool bFormatsRefused;
    // The adapter's display device; null for the desktop's first one, so that its monitor matches.
    const char* deviceName;
    // The log line this case must produce.
    const char* line;
    EFailurePath path;
};
}  // namespace

// Whatever Direct3D answers at start-up, the log says what it was, and the run takes the failure
// path: never a run that ends as if it had drawn.
TEST(StartupFailureTest, EachDirect3DAnswerHasItsLineAndTheFailurePath)
{
    // One 1024 x 768 mode, so every case except the one under test passes the mode checks.
    const std::vector<SIZE> usual = {{1024, 768}};
    // 640 x 400 fails on height alone. A shader request of 40 means 4.0, above the fake's 3.0. The
    // display name in the last case is meant to match no monitor on the desktop.
    const StartupFailureCase cases[] = {
        {"no Direct3D object", false, true, usual, 0, false, nullptr,
         "Direct3D 9 could not be initialized: Direct3DCreate9 gave no object\n", EFailurePath::FatalErrorHook},
        {"no adapter", true, false, usual, 0, false, nullptr, "No display adapter: Direct3D lists none\n",
         EFailurePath::ProcessEnd},
        {"no mode", true, true, {}, 0, false, nullptr,
         "Adapter 0 (Fake Adapter) has no usable device: it lists no display mode\n", EFailurePath::ProcessEnd},
        {"small modes only", true, true, {{640, 400}, {320, 240}}, 0, false, nullptr,
         "Adapter 0 (Fake Adapter) has no usable device: it lists no display mode of 640 x 480 or more\n",
         EFailurePath::ProcessEnd},
        {"old pixel shaders", true, true, usual, 40, false, nullptr,
         "Adapter 0 (Fake Adapter) has no usable device: its pixel shader version 3.0 is below the 4.0 asked "
         "for\n",
         EFailurePath::ProcessEnd},
        {"formats refused", true, true, usual, 0, true, nullptr,
         "Adapter 0 (Fake Adapter) has no usable device: no display format passes the device checks\n",
         EFailurePath::ProcessEnd},
        {"no monitor of the adapter", true, true, usual, 0, false, "\\\\.\\DISPLAY9",
         "No monitor found for adapter 0: no display device attached to the desktop shows it\n",
         EFailurePath::ProcessEnd},
    };
    for (const StartupFailureCase& c : cases)
    {
        // Each case builds its own fake, application and log capture, so no state carries over
        // between cases.
        CFakeDirect3D d3d;
        if (c.bAdapter)
        {
            const std::string deviceName = c.deviceName ? c.deviceName : FirstDisplayDeviceName();
            CFakeAdapter& adapter = d3d.AddAdapter("Fake Adapter", deviceName.c_str());
            for (const SIZE& size : c.modes)
                adapter.AddMode(size.cx, size.cy, D3DFMT_X8R8G8B8);
            if (c.bFormatsRefused)
                adapter.RefusedFormats = {D3DFMT_X8R8G8B8};
        }
        CTestApplication app;
        app.pDirect3D = c.bDirect3D ? &d3d : nullptr;
        // Zero in every case except the shader one.
        app.Devices().Wishes().nMinPixelShaderVersion = c.nMinPixelShaderVersion;
        g_nFatalErrorHookCalls = 0;
        FatalErrorHook = CountFatalError;
        const CLogCapture log;
        const HRESULT created = app.Create(GetModuleHandleA(nullptr));
        FatalErrorHook = nullptr;

        EXPECT_TRUE(FAILED(created)) << c.what;
        EXPECT_TRUE(log.Contains(c.line)) << c.what << "\n" << log.Text();
        // Only the missing-Direct3D case goes through the hook. The others must record exactly one
        // exit code, 1.
        if (c.path == EFailurePath::FatalErrorHook)
        {
            EXPECT_EQ(g_nFatalErrorHookCalls, 1) << c.what;
            EXPECT_TRUE(log.Contains("Error in Corvane\\src\\D3DApplication\\ApplicationStartup, line ")) << c.what;
        }
        else
        {
            EXPECT_EQ(app.ExitCodes, std::vector<int>{1}) << c.what;
        }
        // No case may reach device creation, leave the application started or leave a window.
        EXPECT_TRUE(d3d.GetCreateDeviceCalls().empty()) << c.what;
        EXPECT_FALSE(app.IsStarted()) << c.what;
        EXPECT_EQ(app.Windows().GetMainWindow(), nullptr) << c.what;
    }
}

TEST_F(StartupTest, FailedInitApplicationStopsBeforeDeviceCreation)
{
    // A failing InitApplication must stop Create before Direct3D is kept or any device is
    // requested.
    m_App.hrInitApplication = E_FAIL;
    EXPECT_EQ(m_App.Create(GetModuleHandleA(nullptr)), E_FAIL);
    EXPECT_EQ(m_App.Devices().GetDirect3D(), nullptr);
    EXPECT_TRUE(m_D3D.GetCreateDeviceCalls().empty());
    EXPECT_FALSE(m_App.IsStarted());
}

TEST_F(StartupTest, FailedDeviceCreationEndsWithAFailureCode)
{
    // Queues three failing CreateDevice answers. The single error box must turn
    // D3DERR_OUTOFVIDEOMEMORY into the video memory text, and the run must record exit code 1.
    for (int i = 0; i < 3; ++i)
        m_D3D.QueueCreateDeviceResult(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_TRUE(FAILED(m_App.Create(GetModuleHandleA(nullptr))));
    ASSERT_EQ(m_App.ErrorBoxes.size(), 1u);
    EXPECT_EQ(m_App.ErrorBoxes[0], std::string("Not enough video memory for selected mode.") + kExitSentence);
    EXPECT_EQ(m_App.ExitCodes, std::vector<int>{1});
}

// A started application: Create has made the window and the device on the fake Direct3D object.
class MainLoopTest : public StartupTest
{
protected:
    // A failed ASSERT here skips the test body, so each test below can rely on a window and a
    // device.
    void SetUp() override
    {
        StartupTest::SetUp();
        ASSERT_EQ(m_App.Create(GetModuleHandleA(nullptr)), S_OK);
        ASSERT_TRUE(m_App.IsStarted());
        ASSERT_TRUE(m_App.IsRenderingActive());
    }
};

TEST_F(MainLoopTest, QuitAlreadyWaitingEndsTheLoopAtOnce)
{
    // Run must return the WM_QUIT code before any frame is rendered.
    PostQuitMessage(7);
    EXPECT_EQ(m_App.Run(), 7);
    EXPECT_EQ(m_App.nRenderCalls, 0);
    // Removes any WM_QUIT still in this thread's queue, so it cannot end a later test's loop.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST_F(MainLoopTest, FailedFrameClosesTheWindowAndEndsWithAFailureCode)
{
    CLogCapture log;
    const HWND window = m_App.Windows().GetMainWindow();
    // The first frame update fails. Run must stop after that one update, take the close path that
    // releases the device and destroys the window, and return 1.
    m_App.hrUpdateFrame = E_FAIL;

    EXPECT_EQ(m_App.Run(), 1);
    EXPECT_EQ(m_App.nUpdateCalls, 1);
    EXPECT_EQ(m_App.Devices().GetDevice(), nullptr) << "the close sequence cleaned up";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(log.Contains("Release m_pd3dDevice\n"));
}

TEST(TestingOptionTest, FoundAnywhereWithThreeNumbers)
{
    struct Case
    {
        const char* commandLine;
        bool found;
        uint32_t shots, firstDelay, interval;
    };
    // 2147483647 is accepted and 2147483648 is rejected, so a count must fit a signed 32-bit int.
    // A missing third number or a non-digit also rejects the option, and a rejection leaves all
    // three numbers at 0. The first case shows the option is found among other switches.
    const Case cases[] = {
        {"\"C:\\Pondwick\\renderer.exe\" /s /TESTINGMODE=3,10,5 /x", true, 3, 10, 5},
        {"/TESTINGMODE=2,1,1", true, 2, 1, 1},
        {"renderer.exe /TESTINGMODE=2,1", false, 0, 0, 0},
        {"renderer.exe /TESTINGMODE=a,1,1", false, 0, 0, 0},
        {"renderer.exe /TESTINGMODE=2147483647,0,0", true, 2147483647u, 0, 0},
        {"renderer.exe /TESTINGMODE=2147483648,1,1", false, 0, 0, 0},
        {"renderer.exe /TESTINGMODE=99999999999999999999999,1,1", false, 0, 0, 0},
        {"renderer.exe", false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const TestingOption option = ParseTestingOption(c.commandLine);
        EXPECT_EQ(option.bFound, c.found) << c.commandLine;
        EXPECT_EQ(option.nShots, c.shots) << c.commandLine;
        EXPECT_EQ(option.nFirstDelay, c.firstDelay) << c.commandLine;
        EXPECT_EQ(option.nInterval, c.interval) << c.commandLine;
    }
}

TEST(TestingModeTest, FailingScreenshotIsLoggedAndEndsWithAFailureCode)
{
    CLogCapture log;
    CRecordingDevice device;
    // The numbers are shots, first delay and interval, in that order: two shots with no waiting.
    CTestApplication app("renderer.exe /TESTINGMODE=2,0,0");
    app.Devices().UseDevice(&device, D3DPRESENT_PARAMETERS());
    // The device hands out no surface, so the capture cannot be made.
    EXPECT_EQ(app.RunTestingMode(), 2);
    // RunTestingMode must return 2 for a failed screenshot, log the text SaveScreenshot threw and
    // clean up the device.
    EXPECT_TRUE(log.Contains("Testing mode: screenshot failed: Function \"Screenshot\": "
                             "IDirect3DDevice8::CreateOffscreenPlainSurface failed.\n"))
        << log.Text();
    EXPECT_EQ(app.Devices().GetDevice(), nullptr) << "cleaned up";
}

TEST(TestingModeTest, ScreenshotNamesHaveAtLeastTwoDigits)
{
    // Numbers below 10 get a leading zero, and longer numbers keep all their digits.
    EXPECT_EQ(TestingScreenshotName("Pond", 1), "Pond01.jpg");
    EXPECT_EQ(TestingScreenshotName("Pond", 12), "Pond12.jpg");
    EXPECT_EQ(TestingScreenshotName("Pond", 100), "Pond100.jpg");
}

TEST(FrameRateCapTest, FollowsTheRefreshRate)
{
    // 59, 60 and 144 Hz give 30; 50, 75, 100 and 0 Hz give 25.
    const std::pair<uint32_t, float> cases[] = {{60, 30}, {144, 30}, {59, 30}, {50, 25}, {75, 25}, {100, 25}, {0, 25}};
    for (const auto& c : cases)
        EXPECT_EQ(FrameRateCapForRefreshRate(c.first), c.second) << c.first << " Hz";
}

TEST(CenteredSourceRectTest, KeepsTheTargetsAspectRatio)
{
    struct Case
    {
        UINT sw, sh, tw, th;
        RECT expected;
    };
    // A 1600 x 900 source for a 4:3 target keeps the full height: 900 x 4 / 3 = 1200 wide,
    // starting at (1600 - 1200) / 2 = 200. A 1024 x 768 source for 16:9 keeps the full width: 1024
    // x 9 / 16 = 576 high, starting at (768 - 576) / 2 = 96. Equal sizes give the whole source.
    const Case cases[] = {
        {1600, 900, 1024, 768, {200, 0, 1400, 900}},
        {1024, 768, 1600, 900, {0, 96, 1024, 672}},
        {800, 600, 800, 600, {0, 0, 800, 600}},
    };
    for (const Case& c : cases)
    {
        const RECT rect = CenteredSourceRect(c.sw, c.sh, c.tw, c.th);
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
}
