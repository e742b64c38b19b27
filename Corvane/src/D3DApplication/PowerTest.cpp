/*
 * Tests CPowerManager through CTestApplication. Its PowerSystem member is a fake: the tests set
 * its time-outs, clocks, policy and failure flags, then read back the counters it keeps. The
 * countdowns move only when a test moves the fake clocks and then calls RunMonitorCountdown and
 * RunSuspendCountdown. CLogCapture collects the log so its lines can be checked as text. Some
 * tests also use real Win32 objects, such as a message-only window or named events, and drain the
 * thread's queue afterwards.
 */
#include "LogCapture.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The outside manager's events of this test's product.
const char kManagerEventPrefix[] = "PowerTest screensaver manager event";

// A screensaver session set up with the given monitor time-out, started idleSeconds after the
// user's last input.
struct ScreensaverSession
{
    // The application under test. Every system call that power handling makes goes to its
    // PowerSystem fake.
    CTestApplication app;

    explicit ScreensaverSession(uint32_t monitorTimeout, float idleSeconds = 0)
    {
        // The events are named from the prefix. A test that creates events with this prefix
        // beforehand sees them reported as found while the session is being built.
        app.Power().OpenManagerEvents(kManagerEventPrefix);
        app.PowerSystem.uPowerOffTimeout = monitorTimeout;
        // The first argument is false here, and true in the wallpaper tests. The idle time is
        // subtracted from the countdowns, so a 600 s time-out with 30 s idle leaves 570.
        app.Power().SetUp(false, nullptr, idleSeconds);
        // Rendering starts active, so a test can see a power-off switch it off.
        app.SetRenderingActive(true);
    }

    // The countdowns read the stopwatch and the millisecond tick: move both forward.
    void Advance(float seconds)
    {
        // Advance(2) adds 2.0 to the stopwatch and 2000 to the tick. The cast drops any fraction
        // of a millisecond.
        app.PowerSystem.fStopwatch += seconds;
        app.PowerSystem.dwMilliseconds += static_cast<DWORD>(seconds * 1000);
        // Each pass runs the monitor countdown and then the suspend countdown, the same order
        // every time.
        app.Power().RunMonitorCountdown();
        app.Power().RunSuspendCountdown();
    }
};

// Builds the payload that WM_POWERBROADCAST carries for a monitor change. The tests pass 0 for off
// and 1 for on.
POWERBROADCAST_SETTING MonitorPowerSetting(DWORD state)
{
    POWERBROADCAST_SETTING setting = {};
    setting.PowerSetting = GUID_MONITOR_POWER_ON;
    setting.DataLength = sizeof(DWORD);
    memcpy(setting.Data, &state, sizeof(state));
    return setting;
}

// Removes every message queued for this thread, so a posted WM_CLOSE cannot reach a later test.
void DrainMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
    }
}
}  // namespace

TEST(PowerTest, MonitorIsSwitchedOffWhenTheTimeOutRunsOutAfterTheIdleTimeAtStart)
{
    CLogCapture log;
    ScreensaverSession session(600, 30);
    // The countdown starts at 600 - 30 = 570.
    EXPECT_FLOAT_EQ(session.app.Power().GetMonitorOffCountdown(), 570);
    EXPECT_TRUE(session.app.PowerSystem.bScreensaverRunning);
    EXPECT_TRUE(log.Contains("PM: MonitorPowerOffTimeOut: 600\n"));
    EXPECT_TRUE(log.Contains("PM: GetCurrentPowerPolicies call failed! Error code: 50\n"));

    // The first pass takes no time. After 569 s, 1 s is left, so the next 2 s take the countdown
    // past zero.
    session.Advance(0);
    session.Advance(569);
    EXPECT_FALSE(session.app.Power().IsMonitorOffByApp());
    session.Advance(2);
    EXPECT_TRUE(session.app.Power().IsMonitorOffByApp());
    EXPECT_FALSE(session.app.IsRenderingActive());
    EXPECT_FALSE(session.app.PowerSystem.bStopwatchRunning);
    EXPECT_EQ(session.app.PowerSystem.nPowerOffBroadcasts, 1);
    // The derived class is told once that the monitor is off.
    EXPECT_EQ(session.app.MonitorPowerCalls, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains("PM: sending SC_MONITORPOWER\n"));

    // Staying off does not send the request again.
    session.Advance(10);
    EXPECT_EQ(session.app.PowerSystem.nPowerOffBroadcasts, 1);
}

TEST(PowerTest, UserActivityRestartsTheCountdownsAndEndsTheProgramsPowerOff)
{
    CLogCapture log;
    ScreensaverSession session(600);
    session.Advance(0);
    // 601 s is past the 600 s time-out, so the monitor goes off.
    session.Advance(601);
    ASSERT_TRUE(session.app.Power().IsMonitorOffByApp());

    // A key press counts as user input. It puts the countdown back to the full 600 s and restarts
    // the stopwatch.
    session.app.HandleMessage(nullptr, WM_KEYDOWN, 'A', 0);
    EXPECT_FALSE(session.app.Power().IsMonitorOffByApp());
    EXPECT_TRUE(session.app.IsRenderingActive());
    EXPECT_TRUE(session.app.PowerSystem.bStopwatchRunning);
    EXPECT_FLOAT_EQ(session.app.Power().GetMonitorOffCountdown(), 600);
    EXPECT_TRUE(log.Contains("PM: monitor power on\n"));
}

TEST(PowerTest, OnlyAMouseMoveToANewPositionIsUserActivity)
{
    // Started 595 seconds after the last input: 5 seconds are left.
    ScreensaverSession session(600, 595);
    const LPARAM first = MAKELPARAM(100, 100);
    const LPARAM moved = MAKELPARAM(101, 100);
    const CPowerManager& power = session.app.Power();

    // The first move only records the position. Repeating the same position is not activity;
    // moving x from 100 to 101 is, and it resets the countdown to 600.
    session.app.HandleMessage(nullptr, WM_MOUSEMOVE, 0, first);
    EXPECT_FLOAT_EQ(power.GetMonitorOffCountdown(), 5) << "the first move only tells where the cursor is";
    session.app.HandleMessage(nullptr, WM_MOUSEMOVE, 0, first);
    EXPECT_FLOAT_EQ(power.GetMonitorOffCountdown(), 5);
    session.app.HandleMessage(nullptr, WM_MOUSEMOVE, 0, moved);
    EXPECT_FLOAT_EQ(power.GetMonitorOffCountdown(), 600);
}

TEST(PowerTest, PowerPolicyTimeOutsFollowTheLineStatus)
{
    struct Case
    {
        bool onBattery;
        uint32_t expectedMonitor;
        uint32_t expectedSuspend;
    };
    // On mains the AC values are used (300 and 900). On battery the DC values are used (120 and
    // 240).
    const Case cases[] = {{false, 300, 900}, {true, 120, 240}};
    for (const Case& c : cases)
    {
        CTestApplication app;
        app.PowerSystem.bPolicyKnown = true;
        app.PowerSystem.bOnBattery = c.onBattery;
        app.PowerSystem.Policy.user.VideoTimeoutAc = 300;
        app.PowerSystem.Policy.user.IdleTimeoutAc = 900;
        app.PowerSystem.Policy.user.VideoTimeoutDc = 120;
        app.PowerSystem.Policy.user.IdleTimeoutDc = 240;
        app.Power().SetUp(false, nullptr, 20);
        EXPECT_EQ(app.Power().GetMonitorOffTimeout(), c.expectedMonitor) << "battery " << c.onBattery;
        EXPECT_EQ(app.Power().GetSuspendTimeout(), c.expectedSuspend);
        // The idle time given to SetUp is subtracted, for example 300 - 20 = 280.
        EXPECT_FLOAT_EQ(app.Power().GetMonitorOffCountdown(), c.expectedMonitor - 20.0f);
        EXPECT_FLOAT_EQ(app.Power().GetSuspendCountdown(), c.expectedSuspend - 20.0f);
    }
}

TEST(PowerTest, DisabledMonitorSleepStillSuspendsAndClosesTheWindowFirst)
{
    CLogCapture log;
    CTestApplication app;
    // A message-only window gives the program a real target to post WM_CLOSE to.
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    CPowerManager& power = app.Power();
    power.SetDisableMonitorSleep(true);
    app.PowerSystem.bPolicyKnown = true;
    app.PowerSystem.Policy.user.VideoTimeoutAc = 60;
    app.PowerSystem.Policy.user.IdleTimeoutAc = 120;
    bool closePostedBeforeSuspend = false;
    // Runs when suspend is requested. It peeks without removing, to show that WM_CLOSE is already
    // queued at that moment.
    app.PowerSystem.OnSuspend = [&] {
        MSG message;
        closePostedBeforeSuspend = PeekMessageA(&message, window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE;
    };
    power.SetUp(false, window, 0);
    app.SetRenderingActive(true);
    // With monitor sleep disabled, the monitor time-out reads as 0, even though the policy gives
    // 60.
    EXPECT_EQ(power.GetMonitorOffTimeout(), 0u);
    EXPECT_TRUE(log.Contains("PM: Disabling monitor sleep mode\n"));

    // The first pass at time zero starts both countdowns.
    power.RunMonitorCountdown();
    power.RunSuspendCountdown();
    // 200 s on the stopwatch and 121000 ms on the tick are both past the 120 s sleep time-out.
    app.PowerSystem.fStopwatch = 200;
    app.PowerSystem.dwMilliseconds = 121000;
    power.RunMonitorCountdown();
    power.RunSuspendCountdown();
    EXPECT_FALSE(power.IsMonitorOffByApp());
    EXPECT_EQ(app.PowerSystem.nSuspendRequests, 1);
    EXPECT_TRUE(closePostedBeforeSuspend);
    EXPECT_FALSE(app.IsRenderingActive());
    EXPECT_TRUE(log.Contains("PM: executing SetSuspendState\n"));
    // The WM_CLOSE posted before suspend is removed before the window is destroyed.
    DrainMessages();
    DestroyWindow(window);
}

TEST(PowerTest, FailingSuspendCallsAreTriedOnceThenGivenUp)
{
    CLogCapture log;
    CTestApplication app;
    // Both suspend calls fail in the fake.
    app.PowerSystem.bSuspendWorks = false;
    // A sleep time-out of 10 seconds, started 9 seconds after the last input: 1 second is left.
    app.PowerSystem.bPolicyKnown = true;
    app.PowerSystem.Policy.user.IdleTimeoutAc = 10;
    CPowerManager& power = app.Power();
    power.SetUp(false, nullptr, 9);
    // The first pass at tick 0 starts the countdown. At 2000 ms the 1 s that was left has run out,
    // so both calls are tried. At 4000 ms nothing is tried again, and the suspend time-out reads 0
    // afterwards.
    power.RunSuspendCountdown();
    app.PowerSystem.dwMilliseconds = 2000;
    power.RunSuspendCountdown();
    app.PowerSystem.dwMilliseconds = 4000;
    power.RunSuspendCountdown();
    EXPECT_EQ(app.PowerSystem.nSuspendRequests, 1);
    EXPECT_EQ(app.PowerSystem.nSystemPowerRequests, 1);
    EXPECT_EQ(power.GetSuspendTimeout(), 0u);
    EXPECT_TRUE(log.Contains("PM: SetSuspendState call failed! Error code: 50\n"));
    EXPECT_TRUE(log.Contains("PM: SetSystemPowerState call failed! Error code: 50\n"));
    DrainMessages();
}

TEST(PowerTest, ManagersPowerOffEventDecidesInsteadOfTheCountdown)
{
    const std::string prefix = kManagerEventPrefix;
    // Manual-reset, unsignalled named events are created before the session, so the program opens
    // existing objects.
    HANDLE powerOff = CreateEventA(nullptr, TRUE, FALSE, (prefix + " monitor power off").c_str());
    HANDLE stopTimer = CreateEventA(nullptr, TRUE, FALSE, (prefix + " stop timer").c_str());
    ASSERT_NE(powerOff, nullptr);
    {
        CLogCapture log;
        ScreensaverSession session(5);
        EXPECT_TRUE(log.Contains("PM: Found m_hMonitorPowerOffEvent\n"));
        EXPECT_TRUE(log.Contains("PM: Found m_hMonitorPowerTimerStopEvent\n"));
        session.Advance(0);
        // 1000 s is far past the 5 s time-out. While the event is unsignalled, the countdown alone
        // never switches the monitor off.
        session.Advance(1000);
        EXPECT_FALSE(session.app.Power().IsMonitorOffByApp()) << "not signalled: never switched off";

        SetEvent(powerOff);
        session.Advance(1);
        EXPECT_TRUE(session.app.Power().IsMonitorOffByApp());
        EXPECT_TRUE(log.Contains("PM: m_hMonitorPowerOffEvent is signaling\n"));
        // A zero-time wait succeeds only if the program has signalled the stop-timer event.
        EXPECT_EQ(WaitForSingleObject(stopTimer, 0), WAIT_OBJECT_0) << "the manager is told";
    }
    // The handles are closed only after the session's scope has ended.
    CloseHandle(stopTimer);
    CloseHandle(powerOff);
}

TEST(PowerTest, WithoutManagerEventsAllHandlesAreNull)
{
    CTestApplication app;
    // Without OpenManagerEvents, each of the four handles stays null.
    for (const ManagerEvent event :
         {ManagerEvent::StopTimer, ManagerEvent::StartTimer, ManagerEvent::RestartTimer, ManagerEvent::MonitorPowerOff})
        EXPECT_EQ(app.Power().GetManagerEvent(event), nullptr) << static_cast<int>(event);
}

TEST(PowerTest, WallpaperFollowsMonitorPowerNotifications)
{
    CLogCapture log;
    CTestApplication app;
    app.SetWallpaperMode(true);
    // A non-null fake handle makes the notification registration succeed.
    app.PowerSystem.hNotify = reinterpret_cast<HPOWERNOTIFY>(1);
    app.Power().SetUp(true, nullptr, 0);
    app.SetRenderingActive(true);
    EXPECT_TRUE(log.Contains("Register power setting notifications SUCCESSFUL\n"));
    // In wallpaper mode the monitor time-out reads as 0; the notifications decide instead.
    EXPECT_EQ(app.Power().GetMonitorOffTimeout(), 0u);

    POWERBROADCAST_SETTING off = MonitorPowerSetting(0);
    // lParam carries a pointer to the setting; state 0 means the monitor is off.
    app.HandleMessage(nullptr, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&off));
    EXPECT_FALSE(app.Power().IsMonitorOn());
    EXPECT_FALSE(app.IsRenderingActive());
    EXPECT_FALSE(app.CanRender());
    EXPECT_FALSE(app.PowerSystem.bStopwatchRunning);

    POWERBROADCAST_SETTING on = MonitorPowerSetting(1);
    app.HandleMessage(nullptr, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&on));
    EXPECT_TRUE(app.Power().IsMonitorOn());
    EXPECT_TRUE(app.IsRenderingActive());
    EXPECT_TRUE(app.CanRender());
    // The derived class is told off, then on, in that order.
    EXPECT_EQ(app.MonitorPowerCalls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(log.Contains("PBT_POWERSETTINGCHANGE received: Monitor Off\n"));
    EXPECT_TRUE(log.Contains("PBT_POWERSETTINGCHANGE received: Monitor On\n"));
}

TEST(PowerTest, WallpaperWithoutNotificationPollsTheMonitorDevice)
{
    CLogCapture log;
    CTestApplication app;
    app.SetWallpaperMode(true);
    // An unnamed event only supplies a valid handle for the fake device. hNotify stays null, so
    // registration fails and polling is used.
    app.PowerSystem.hMonitorDevice = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    app.Power().SetUp(true, nullptr, 0);
    app.SetRenderingActive(true);
    EXPECT_TRUE(log.Contains("Register power setting notifications FAILED\n"));
    EXPECT_TRUE(log.Contains("Get monitor device handle SUCCESSFUL\n"));

    app.PowerSystem.bMonitorOn = FALSE;
    // The fake's bMonitorOn is what GetDevicePowerState reports.
    app.PollMonitorPower();
    EXPECT_FALSE(app.Power().IsMonitorOn());
    EXPECT_FALSE(app.IsRenderingActive());
    app.PowerSystem.bMonitorOn = TRUE;
    app.PollMonitorPower();
    EXPECT_TRUE(app.IsRenderingActive());
    EXPECT_TRUE(app.MonitorPowerCalls.empty()) << "polling does not tell the derived class";
    EXPECT_TRUE(log.Contains("GetDevicePowerState: Monitor Off\n"));
    EXPECT_TRUE(log.Contains("GetDevicePowerState: Monitor On\n"));
}

TEST(PowerTest, SuspendQueryIsAllowedAndResumeIsTold)
{
    // Overrides the resume hook so the test can count its calls.
    struct Recorder : CTestApplication
    {
        int nResumes = 0;
        void OnResumeFromSuspend() override { ++nResumes; }
    } app;
    // Returning TRUE allows the suspend.
    EXPECT_EQ(app.HandleMessage(nullptr, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), TRUE);
    EXPECT_EQ(app.HandleMessage(nullptr, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), TRUE);
    EXPECT_EQ(app.nResumes, 1);
}

TEST(PowerTest, MonitorPowerCommandSwitchesOffTheProgramsWayOnTheNextPass)
{
    CLogCapture log;
    ScreensaverSession session(600);
    session.Advance(0);
    // lParam 2 asks for the monitor to power off. The handler only logs; the switch happens on the
    // next countdown pass.
    session.app.HandleMessage(nullptr, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    EXPECT_TRUE(log.Contains("SC_MONITORPOWER received.\n"));
    session.Advance(0);
    EXPECT_TRUE(session.app.Power().IsMonitorOffByApp());
}

TEST(PowerTest, IdleTimeAtStartComesFromTheLastInput)
{
    CLogCapture log;
    CTestApplication app;
    // In DWORD arithmetic, 0x1000 - 0xFFFFF000 wraps to 0x2000 = 8192 ms = 8.192 s.
    app.PowerSystem.dwLastInputTick = 0xFFFFF000u;
    app.PowerSystem.dwTickCount = 0x00001000u;
    EXPECT_FLOAT_EQ(app.Power().MeasureIdleSeconds(), 8.192f) << "the tick counter wraps";
    // When GetLastInputInfo fails, the idle time is 0 and the error is logged.
    app.PowerSystem.bLastInputKnown = false;
    EXPECT_FLOAT_EQ(app.Power().MeasureIdleSeconds(), 0);
    EXPECT_TRUE(log.Contains("PM: GetLastInputInfo call failed! Error code: 50\n"));
}
