/*
 * Tracks monitor power-off and system suspend for a host: countdowns from the power policy and
 * idle time, power broadcasts, user input, and optional named events shared with an outside
 * manager. System calls go through System(), the real power system by default, and effects on the
 * program go through IPowerHost callbacks. Expected order: OpenManagerEvents, then SetUp with the
 * mode and main window, then the countdown and poll methods each pass, with window messages routed
 * to OnMouseMove, OnUserActivity, OnMonitorPowerCommand and OnPowerBroadcast. The destructor
 * closes the events, unregisters notifications and closes the monitor device.
 */
#include "Engine/D3DApplication/PowerManager.h"

#include "Engine/Utils/Log.h"

#include <cstring>

namespace
{
// One outside-manager event: which handle field it fills, the suffix added to the name prefix, the
// access it is opened with, and the line SetUpScreensaver logs when it is open.
struct ManagerEventEntry
{
    ManagerEvent event;
    const char* suffix;
    // The program only sets the first three and only waits on the fourth.
    DWORD access;
    const char* foundLine;
};

// Each name follows the product's prefix.
const ManagerEventEntry kManagerEvents[] = {
    {ManagerEvent::StopTimer, " stop timer", EVENT_MODIFY_STATE, "PM: Found m_hMonitorPowerTimerStopEvent\n"},
    {ManagerEvent::StartTimer, " start timer", EVENT_MODIFY_STATE, "PM: Found m_hMonitorPowerTimerStartEvent\n"},
    {ManagerEvent::RestartTimer, " restart timer", EVENT_MODIFY_STATE, "PM: Found m_hMonitorPowerTimerRestartEvent\n"},
    {ManagerEvent::MonitorPowerOff, " monitor power off", SYNCHRONIZE, "PM: Found m_hMonitorPowerOffEvent\n"},
};

float CountdownFrom(uint32_t timeout, float idleSeconds)
{
    return timeout == 0 ? 0.0f : static_cast<float>(timeout) - idleSeconds;
}
}  // namespace

// System() starts on the real power system.
CPowerManager::CPowerManager(IPowerHost& host) : m_Host(host), m_pPowerSystem(&GetRealPowerSystem()) {}

CPowerManager::~CPowerManager()
{
    CloseManagerEvents();
    // The notification handle is cleared only when unregistering succeeds.
    if (m_hPowerNotify && System().UnregisterPowerNotification(m_hPowerNotify))
        m_hPowerNotify = nullptr;
    if (m_hMonitorDevice != INVALID_HANDLE_VALUE)
    {
        CloseHandle(m_hMonitorDevice);
        m_hMonitorDevice = INVALID_HANDLE_VALUE;
    }
}

// Opens each event by name, so prefix "X" gives "X stop timer". OpenEventA yields null when no
// such event exists, so an absent event stays null. Closing first keeps a repeated call from
// leaking the earlier handles.
void CPowerManager::OpenManagerEvents(const std::string& prefix)
{
    CloseManagerEvents();
    for (const ManagerEventEntry& entry : kManagerEvents)
        this->*EventField(entry.event) = OpenEventA(entry.access, FALSE, (prefix + entry.suffix).c_str());
}

// Each field is nulled after closing, so a later call, including the destructor's, closes nothing
// twice.
void CPowerManager::CloseManagerEvents()
{
    for (const ManagerEventEntry& entry : kManagerEvents)
    {
        HANDLE& event = this->*EventField(entry.event);
        if (event)
            CloseHandle(event);
        event = nullptr;
    }
}

// The field of each event, in the order of ManagerEvent.
HANDLE CPowerManager::*CPowerManager::EventField(ManagerEvent event)
{
    // Member pointers let the table-driven loops reach each handle; the index is the enum's value,
    // so it must be 0 to 3.
    static HANDLE CPowerManager::*const fields[] = {
        &CPowerManager::m_hMonitorPowerTimerStopEvent, &CPowerManager::m_hMonitorPowerTimerStartEvent,
        &CPowerManager::m_hMonitorPowerTimerRestartEvent, &CPowerManager::m_hMonitorPowerOffEvent};
    return fields[static_cast<int>(event)];
}

HANDLE CPowerManager::GetManagerEvent(ManagerEvent event) const
{
    return this->*EventField(event);
}

void CPowerManager::SetIfOpen(ManagerEvent event)
{
    if (HANDLE handle = GetManagerEvent(event))
        SetEvent(handle);
}

// Idle time since the last input: tick 125000 with last input at 80000 gives 45000 ticks, 45.0 s.
// Unsigned subtraction survives a tick wrap. On failure it returns 0, so countdowns start from
// their full time-outs.
float CPowerManager::MeasureIdleSeconds()
{
    LASTINPUTINFO info = {};
    info.cbSize = sizeof(info);
    if (!System().GetLastInputInfo(&info))
    {
        LogPrint(GlobalLog, "PM: GetLastInputInfo call failed! Error code: %u\n",
                 static_cast<unsigned>(System().GetLastError()));
        return 0;
    }
    const DWORD idleTicks = System().GetTickCount() - info.dwTime;
    return idleTicks * 0.001f;
}

void CPowerManager::SetUp(bool wallpaperMode, HWND mainWindow, float idleSeconds)
{
    // Stored first because both setup paths and the later message sends use this window.
    m_hMainWindow = mainWindow;
    if (wallpaperMode)
        SetUpWallpaper();
    else
        SetUpScreensaver(idleSeconds);
}

void CPowerManager::SetUpWallpaper()
{
    // Notifications go to the main window and arrive through OnPowerBroadcast; without them the
    // device handle is polled by PollMonitorPower.
    m_hPowerNotify = System().RegisterMonitorPowerNotification(m_hMainWindow);
    if (m_hPowerNotify)
    {
        LogPrint(GlobalLog, "Register power setting notifications SUCCESSFUL\n");
        return;
    }
    LogPrint(GlobalLog, "Register power setting notifications FAILED\n");
    m_hMonitorDevice = System().OpenMonitorDevice();
    if (m_hMonitorDevice == INVALID_HANDLE_VALUE)
        LogPrint(GlobalLog, "Get monitor device handle FAILED\n");
    else
        LogPrint(GlobalLog, "Get monitor device handle SUCCESSFUL\n");
}

// The screensaver time-out stands as the monitor time-out until ReadPowerPolicy can replace it.
void CPowerManager::SetUpScreensaver(float idleSeconds)
{
    System().SetScreensaverRunning(TRUE);
    m_nMonitorOffTimeout = System().GetPowerOffTimeout();
    m_fMonitorOffCountdown = CountdownFrom(m_nMonitorOffTimeout, idleSeconds);
    LogPrint(GlobalLog, "PM: current idle timeout: %f\n", idleSeconds);
    LogPrint(GlobalLog, "PM: MonitorPowerOffTimeOut: %i\n", static_cast<int>(m_nMonitorOffTimeout));
    // Only events opened before SetUp show up here.
    for (const ManagerEventEntry& entry : kManagerEvents)
    {
        if (GetManagerEvent(entry.event))
            LogPrint(GlobalLog, "%s", entry.foundLine);
    }

    ReadPowerPolicy(idleSeconds);

    // Comes after the policy so it overrides whichever monitor time-out was chosen; the suspend
    // time-out is unaffected.
    if (m_bDisableMonitorSleep)
    {
        m_nMonitorOffTimeout = 0;
        m_fMonitorOffCountdown = 0;
        LogPrint(GlobalLog, "PM: Disabling monitor sleep mode\n");
    }
}

// Without the policy the screensaver time-out stays the monitor time-out and nothing suspends.
void CPowerManager::ReadPowerPolicy(float idleSeconds)
{
    GLOBAL_POWER_POLICY global = {};
    POWER_POLICY policy = {};
    if (!System().GetCurrentPowerPolicies(&global, &policy))
    {
        LogPrint(GlobalLog, "PM: GetCurrentPowerPolicies call failed! Error code: %u\n",
                 static_cast<unsigned>(System().GetLastError()));
        return;
    }
    const USER_POWER_POLICY& user = policy.user;
    LogPrint(GlobalLog, "PM: IdleAc.Action: %u\n", static_cast<unsigned>(user.IdleAc.Action));
    LogPrint(GlobalLog, "PM: IdleDc.Action: %u\n", static_cast<unsigned>(user.IdleDc.Action));
    LogPrint(GlobalLog, "PM: IdleAc.Flags: %u\n", static_cast<unsigned>(user.IdleAc.Flags));
    LogPrint(GlobalLog, "PM: IdleDc.Flags: %u\n", static_cast<unsigned>(user.IdleDc.Flags));
    LogPrint(GlobalLog, "PM: IdleAc.EventCode: %u\n", static_cast<unsigned>(user.IdleAc.EventCode));
    LogPrint(GlobalLog, "PM: IdleDc.EventCode: %u\n", static_cast<unsigned>(user.IdleDc.EventCode));
    LogPrint(GlobalLog, "PM: IdleTimeoutAc: %u\n", static_cast<unsigned>(user.IdleTimeoutAc));
    LogPrint(GlobalLog, "PM: IdleTimeoutDc: %u\n", static_cast<unsigned>(user.IdleTimeoutDc));
    LogPrint(GlobalLog, "PM: VideoTimeoutAc: %u\n", static_cast<unsigned>(user.VideoTimeoutAc));
    LogPrint(GlobalLog, "PM: VideoTimeoutDc: %u\n", static_cast<unsigned>(user.VideoTimeoutDc));
    // AC values first; only ACLineStatus 0 (on battery) selects the DC values, so any other
    // status, or a failed status call, keeps AC.
    m_nMonitorOffTimeout = user.VideoTimeoutAc;
    m_nSuspendTimeout = user.IdleTimeoutAc;
    SYSTEM_POWER_STATUS status = {};
    if (System().GetSystemPowerStatus(&status))
    {
        LogPrint(GlobalLog, "PM: ACLineStatus: %u\n", static_cast<unsigned>(status.ACLineStatus));
        if (status.ACLineStatus == 0)
        {
            m_nMonitorOffTimeout = user.VideoTimeoutDc;
            m_nSuspendTimeout = user.IdleTimeoutDc;
        }
    }
    else
    {
        LogPrint(GlobalLog, "PM: GetSystemPowerStatus call failed! Error code: %u\n",
                 static_cast<unsigned>(System().GetLastError()));
    }
    // Example: a 300 s video time-out after 20 s idle leaves 280 s; a zero time-out gives 0 and
    // that countdown stays disabled.
    m_fMonitorOffCountdown = CountdownFrom(m_nMonitorOffTimeout, idleSeconds);
    m_fSuspendCountdown = CountdownFrom(m_nSuspendTimeout, idleSeconds);
}

// Each pass; a zero time-out returns at once. The stopwatch is stopped while the monitor is off,
// so that time does not count.
void CPowerManager::RunMonitorCountdown()
{
    if (m_nMonitorOffTimeout == 0)
        return;
    const float now = System().GetStopwatchSeconds();
    // The first pass seeds the reading, so its delta is zero.
    if (!m_bMonitorCountdownStarted)
    {
        m_bMonitorCountdownStarted = true;
        m_fLastStopwatchReading = now;
    }
    if (m_hMonitorPowerOffEvent)
    {
        // The manager decides: its event replaces the program's own countdown.
        const DWORD wait = WaitForSingleObject(m_hMonitorPowerOffEvent, 0);
        if (wait == WAIT_OBJECT_0)
        {
            m_fMonitorOffCountdown = -1;
            LogPrint(GlobalLog, "PM: m_hMonitorPowerOffEvent is signaling\n");
        }
        else if (wait == WAIT_TIMEOUT)
        {
            // Unsignalled holds the countdown positive, so only the manager can end it; a failed
            // wait leaves it unchanged.
            m_fMonitorOffCountdown = 1;
        }
    }
    else
    {
        // Example: 3.0 left, reading 50.0 then 51.25, leaves 1.75.
        m_fMonitorOffCountdown -= now - m_fLastStopwatchReading;
    }
    m_fLastStopwatchReading = now;

    // The flag limits this to once until OnUserActivity brings the monitor back.
    if (!m_bMonitorOffByApp && m_fMonitorOffCountdown < 0)
        SwitchMonitorOff();
}

// Order matters: flag first, then the black picture, the window notice (WM_USER, wParam 1),
// stopwatch and game clock stopped, and only then the broadcast, so the screen goes dark on a
// black frame with the clocks already frozen.
void CPowerManager::SwitchMonitorOff()
{
    LogPrint(GlobalLog, "PM: sending SC_MONITORPOWER\n");
    m_bMonitorOffByApp = true;
    m_Host.BlackenPicture();
    SendMessageA(m_hMainWindow, WM_USER, 1, 0);
    System().StopStopwatch();
    m_Host.PauseGameClock(true);
    System().BroadcastMonitorPowerOff();
    m_Host.SetRenderingActive(false);
    SetIfOpen(ManagerEvent::StopTimer);
    m_Host.OnMonitorPower(false);
}

// Uses the millisecond tick, which runs on while the stopwatch is stopped, so suspend still
// approaches with the monitor off.
void CPowerManager::RunSuspendCountdown()
{
    if (m_nSuspendTimeout == 0)
        return;
    // While the program has the monitor off, each pass sleeps half a second through the host.
    if (m_bMonitorOffByApp)
        m_Host.SleepPrecise(500);
    const DWORD tick = System().GetMillisecondTick();
    if (!m_bSuspendCountdownStarted)
    {
        m_bSuspendCountdownStarted = true;
        m_dwLastSuspendTick = tick;
    }
    // The unsigned delta survives a tick wrap: 0xFFFFFF00 to 0x00000100 is 512 ms, 0.512 s.
    m_fSuspendCountdown -= static_cast<DWORD>(tick - m_dwLastSuspendTick) * 0.001f;
    m_dwLastSuspendTick = tick;
    if (m_fSuspendCountdown < 0)
        Suspend();
}

void CPowerManager::Suspend()
{
    // The window closes first, so the program ends once the system wakes.
    m_Host.SetRenderingActive(false);
    PostMessageA(m_hMainWindow, WM_CLOSE, 0, 0);
    LogPrint(GlobalLog, "PM: executing SetSuspendState\n");
    // SetSystemPowerState is the second attempt, reached only when this call fails.
    if (System().SetSuspendState())
        return;
    LogPrint(GlobalLog, "PM: SetSuspendState call failed! Error code: %u\n",
             static_cast<unsigned>(System().GetLastError()));
    if (System().SetSystemPowerState())
        return;
    LogPrint(GlobalLog, "PM: SetSystemPowerState call failed! Error code: %u\n",
             static_cast<unsigned>(System().GetLastError()));
    // Both calls failed: a zero time-out stops every later pass from retrying.
    m_nSuspendTimeout = 0;
}

void CPowerManager::OnUserActivity(HWND window)
{
    // Input resets both countdowns to full time-outs, with no idle offset.
    m_fSuspendCountdown = static_cast<float>(m_nSuspendTimeout);
    m_fMonitorOffCountdown = static_cast<float>(m_nMonitorOffTimeout);
    // Monitor still on: only the manager's timer is restarted.
    if (!m_bMonitorOffByApp)
    {
        SetIfOpen(ManagerEvent::RestartTimer);
        return;
    }
    LogPrint(GlobalLog, "PM: monitor power on\n");
    m_Host.SetRenderingActive(true);
    m_bMonitorOffByApp = false;
    // wParam 0 pairs with the wParam 1 sent by SwitchMonitorOff.
    SendMessageA(window, WM_USER, 0, 0);
    System().StartStopwatch();
    m_Host.PauseGameClock(false);
    SetIfOpen(ManagerEvent::StartTimer);
}

// The first move only tells where the cursor is.
void CPowerManager::OnMouseMove(HWND window, POINT position)
{
    // A report at the same position as the last one is not activity either.
    const bool moved =
        m_bCursorPositionKnown && (position.x != m_LastCursorPosition.x || position.y != m_LastCursorPosition.y);
    m_bCursorPositionKnown = true;
    m_LastCursorPosition = position;
    if (moved)
        OnUserActivity(window);
}

// The next countdown pass switches the monitor off the program's way.
void CPowerManager::OnMonitorPowerCommand()
{
    LogPrint(GlobalLog, "SC_MONITORPOWER received.\n");
    // Takes effect only if a monitor time-out is set and no manager event is open; otherwise
    // RunMonitorCountdown returns early or overwrites the value from the event's state.
    m_fMonitorOffCountdown = -1;
}

LRESULT CPowerManager::OnPowerBroadcast(HWND window, WPARAM wParam, LPARAM lParam)
{
    // A suspend query is granted and a resume passes to the host, both returning TRUE without
    // DefWindowProcA, which handles everything else including monitor setting changes.
    switch (wParam)
    {
    case PBT_APMQUERYSUSPEND:
        return TRUE;
    case PBT_APMRESUMESUSPEND:
        m_Host.OnResumeFromSuspend();
        return TRUE;
    case PBT_POWERSETTINGCHANGE:
    {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
        // Only the monitor-power setting counts; other settings fall through to DefWindowProcA.
        if (!setting || memcmp(&setting->PowerSetting, &GUID_MONITOR_POWER_ON, sizeof(GUID)) != 0)
            break;
        DWORD state = 0;
        // Data starts with a DWORD, 0 for off and 1 for on; memcpy avoids assuming alignment.
        memcpy(&state, setting->Data, sizeof(state));
        const bool on = state == 1;
        // Acts only on a real change; a value other than 0 or 1 is ignored.
        if ((state == 0 && m_bMonitorOn) || (on && !m_bMonitorOn))
        {
            LogPrint(GlobalLog, on ? "PBT_POWERSETTINGCHANGE received: Monitor On\n"
                                   : "PBT_POWERSETTINGCHANGE received: Monitor Off\n");
            FollowMonitorPower(on);
            m_Host.OnMonitorPower(on);
        }
        break;
    }
    }
    return DefWindowProcA(window, WM_POWERBROADCAST, wParam, lParam);
}

// Monitor state, stopwatch, game clock and rendering flag move together, so while off nothing
// advances or draws.
void CPowerManager::FollowMonitorPower(bool on)
{
    m_bMonitorOn = on;
    if (on)
        System().StartStopwatch();
    else
        System().StopStopwatch();
    m_Host.PauseGameClock(!on);
    m_Host.SetRenderingActive(on);
}

void CPowerManager::PollMonitorPower()
{
    // Polls only in the fallback path, where notifications failed and a device was opened; a
    // failed query keeps the known state.
    if (m_hPowerNotify || m_hMonitorDevice == INVALID_HANDLE_VALUE)
        return;
    BOOL on = FALSE;
    if (!System().GetDevicePowerState(m_hMonitorDevice, &on))
        return;
    if (on && !m_bMonitorOn)
    {
        FollowMonitorPower(true);
        LogPrint(GlobalLog, "GetDevicePowerState: Monitor On\n");
    }
    else if (!on && m_bMonitorOn)
    {
        FollowMonitorPower(false);
        LogPrint(GlobalLog, "GetDevicePowerState: Monitor Off\n");
    }
}
