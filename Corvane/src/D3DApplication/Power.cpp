// Monitor power-off and system-suspend countdowns, user activity, power broadcasts and the outside
// manager's events. Every system call goes through Power(), so tests drive all of it.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

#include <cstring>

// Wallpaper mode only follows the monitor's power state; screensaver mode also runs the
// monitor-off and suspend countdowns, starting them from the idle time already passed.
void CD3DApplication::SetUpPowerManagement(float idleSeconds)
{
    if (m_bWallpaperMode)
        SetUpWallpaperPower();
    else
        SetUpScreensaverPower(idleSeconds);
}

// Sets up one of two ways to learn the monitor's power state: power-setting notifications
// delivered to the main window, or, when registration fails, a monitor device handle that
// PollMonitorPower queries.
void CD3DApplication::SetUpWallpaperPower()
{
    m_hPowerNotify = Power().RegisterMonitorPowerNotification(m_hMainWindow);
    if (m_hPowerNotify)
    {
        LogPrint(GlobalLog, "Register power setting notifications SUCCESSFUL\n");
        return;
    }
    LogPrint(GlobalLog, "Register power setting notifications FAILED\n");
    // Only reached after registration failed; PollMonitorPower skips polling whenever the
    // notification handle is set, so the device is used only in this fallback.
    m_hMonitorDevice = Power().OpenMonitorDevice();
    if (m_hMonitorDevice == INVALID_HANDLE_VALUE)
        LogPrint(GlobalLog, "Get monitor device handle FAILED\n");
    else
        LogPrint(GlobalLog, "Get monitor device handle SUCCESSFUL\n");
}

namespace
{
// Seconds left before a time-out fires, counting idle time already spent: 600 s after 45.5 s idle
// leaves 554.5. A zero time-out means disabled and yields 0. Idle time beyond the time-out gives a
// negative value, so the first countdown pass acts at once.
float CountdownFrom(uint32_t timeout, float idleSeconds)
{
    return timeout == 0 ? 0.0f : static_cast<float>(timeout) - idleSeconds;
}

// The manager's events are optional; a null handle means that event was not opened, and nothing is
// signalled.
void SetIfOpen(HANDLE event)
{
    if (event)
        SetEvent(event);
}
}  // namespace

// The screensaver time-out serves as the monitor time-out until the power policy, when readable,
// replaces it with the video time-out and supplies the suspend time-out.
void CD3DApplication::SetUpScreensaverPower(float idleSeconds)
{
    Power().SetScreensaverRunning(TRUE);
    m_nMonitorOffTimeout = Power().GetPowerOffTimeout();
    m_fMonitorOffCountdown = CountdownFrom(m_nMonitorOffTimeout, idleSeconds);
    LogPrint(GlobalLog, "PM: current idle timeout: %f\n", idleSeconds);
    LogPrint(GlobalLog, "PM: MonitorPowerOffTimeOut: %i\n", static_cast<int>(m_nMonitorOffTimeout));

    // These lines appear only for handles opened before this call.
    if (m_hMonitorPowerTimerStopEvent)
        LogPrint(GlobalLog, "PM: Found m_hMonitorPowerTimerStopEvent\n");
    if (m_hMonitorPowerTimerStartEvent)
        LogPrint(GlobalLog, "PM: Found m_hMonitorPowerTimerStartEvent\n");
    if (m_hMonitorPowerTimerRestartEvent)
        LogPrint(GlobalLog, "PM: Found m_hMonitorPowerTimerRestartEvent\n");
    if (m_hMonitorPowerOffEvent)
        LogPrint(GlobalLog, "PM: Found m_hMonitorPowerOffEvent\n");

    GLOBAL_POWER_POLICY global = {};
    POWER_POLICY policy = {};
    // AC values are taken first; only an ACLineStatus of 0 switches to the battery values, so any
    // other status keeps the AC ones, as does a failed status call.
    if (Power().GetCurrentPowerPolicies(&global, &policy))
    {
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
        m_nMonitorOffTimeout = user.VideoTimeoutAc;
        m_nSuspendTimeout = user.IdleTimeoutAc;
        SYSTEM_POWER_STATUS status = {};
        if (Power().GetSystemPowerStatus(&status))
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
                     static_cast<unsigned>(Power().GetLastError()));
        }
        // Both countdowns are recomputed from whichever time-outs won, again minus the idle time.
        m_fMonitorOffCountdown = CountdownFrom(m_nMonitorOffTimeout, idleSeconds);
        m_fSuspendCountdown = CountdownFrom(m_nSuspendTimeout, idleSeconds);
    }
    else
    {
        LogPrint(GlobalLog, "PM: GetCurrentPowerPolicies call failed! Error code: %u\n",
                 static_cast<unsigned>(Power().GetLastError()));
    }

    // Applied last, so it overrides both the screensaver and the policy value; the suspend
    // countdown is untouched.
    if (m_bDisableMonitorSleep)
    {
        m_nMonitorOffTimeout = 0;
        m_fMonitorOffCountdown = 0;
        LogPrint(GlobalLog, "PM: Disabling monitor sleep mode\n");
    }
}

// Called each pass; a zero time-out disables it. Progress is read from the stopwatch, which
// SwitchMonitorOff and FollowMonitorPower stop while the monitor is off.
void CD3DApplication::RunMonitorCountdown()
{
    if (m_nMonitorOffTimeout == 0)
        return;
    const float now = Power().GetStopwatchSeconds();
    // The first pass only records the reading, so it subtracts nothing.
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
            // An unsignalled event holds the countdown at 1 so it cannot run out on its own; any
            // other wait result leaves the value as it was.
            m_fMonitorOffCountdown = 1;
        }
    }
    else
    {
        // Example: countdown 5, last reading 100.0, now 102.5; the countdown drops to 2.5.
        m_fMonitorOffCountdown -= now - m_fLastStopwatchReading;
    }
    m_fLastStopwatchReading = now;

    // The flag limits the switch-off to once until OnUserActivity clears it.
    if (m_bMonitorOffByApp == 0 && m_fMonitorOffCountdown < 0)
        SwitchMonitorOff();
}

// The picture is blackened before the power-off broadcast, so the frame left on screen is black.
void CD3DApplication::SwitchMonitorOff()
{
    LogPrint(GlobalLog, "PM: sending SC_MONITORPOWER\n");
    m_bMonitorOffByApp = 1;
    BlackenPicture();
    // WM_USER with wParam 1 marks the switch-off for the window; OnUserActivity sends wParam 0
    // when the monitor comes back. SendMessageA waits until the window has handled it.
    SendMessageA(m_hMainWindow, WM_USER, 1, 0);
    // Stopping the stopwatch and pausing the timer freezes the countdown and the application timer
    // until activity resumes them.
    Power().StopStopwatch();
    m_pTimer->Pause();
    Power().BroadcastMonitorPowerOff();
    m_bRenderingActive = false;
    // Signals the outside manager, when present, that the program's timer stopped.
    SetIfOpen(m_hMonitorPowerTimerStopEvent);
    OnMonitorPower(false);
}

// Clears the render target to black and presents it; without a device there is nothing to do.
void CD3DApplication::BlackenPicture()
{
    if (!m_pd3dDevice)
        return;
    m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    if (m_bMultiMonitorMode)
        CopyToSecondaryMonitors();
    IDirect3DSwapChain9* chain = nullptr;
    if (FAILED(m_pd3dDevice->GetSwapChain(0, &chain)) || !chain)
        return;
    // The present does not block; while the device is still drawing it is retried every
    // millisecond until accepted.
    while (chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT) == D3DERR_WASSTILLDRAWING)
        SleepPrecise(1);
    // GetSwapChain added a reference, released here.
    chain->Release();
}

// Unlike the monitor countdown this uses the millisecond tick, which keeps running while the
// stopwatch is stopped, so suspend still counts down with the monitor off.
void CD3DApplication::RunSuspendCountdown()
{
    if (m_nSuspendTimeout == 0)
        return;
    // With the monitor switched off there is nothing to draw; the half-second sleep slows each
    // pass.
    if (m_bMonitorOffByApp)
        SleepPrecise(500);
    const DWORD tick = Power().GetMillisecondTick();
    if (!m_bSuspendCountdownStarted)
    {
        m_bSuspendCountdownStarted = true;
        m_dwLastSuspendTick = tick;
    }
    // Unsigned subtraction keeps the delta right across a tick wrap: last 0xFFFFFF00, now
    // 0x00000100 gives 0x200, 512 ms, so 0.512 s.
    m_fSuspendCountdown -= static_cast<DWORD>(tick - m_dwLastSuspendTick) * 0.001f;
    m_dwLastSuspendTick = tick;
    if (m_fSuspendCountdown >= 0)
        return;

    // The window closes first, so the program ends once the system wakes.
    m_bRenderingActive = false;
    PostMessageA(m_hMainWindow, WM_CLOSE, 0, 0);
    LogPrint(GlobalLog, "PM: executing SetSuspendState\n");
    // SetSystemPowerState is tried only when SetSuspendState fails.
    if (Power().SetSuspendState())
        return;
    LogPrint(GlobalLog, "PM: SetSuspendState call failed! Error code: %u\n",
             static_cast<unsigned>(Power().GetLastError()));
    if (Power().SetSystemPowerState())
        return;
    LogPrint(GlobalLog, "PM: SetSystemPowerState call failed! Error code: %u\n",
             static_cast<unsigned>(Power().GetLastError()));
    // When both calls fail the zero time-out stops every later pass from retrying.
    m_nSuspendTimeout = 0;
}

// Any input resets both countdowns to their full time-outs, without the idle offset used at setup.
void CD3DApplication::OnUserActivity(HWND window)
{
    m_fSuspendCountdown = static_cast<float>(m_nSuspendTimeout);
    m_fMonitorOffCountdown = static_cast<float>(m_nMonitorOffTimeout);
    // With the monitor still on, only the manager is told to restart its timer.
    if (!m_bMonitorOffByApp)
    {
        SetIfOpen(m_hMonitorPowerTimerRestartEvent);
        return;
    }
    LogPrint(GlobalLog, "PM: monitor power on\n");
    m_bRenderingActive = true;
    m_bMonitorOffByApp = 0;
    // wParam 0 pairs with the wParam 1 sent by SwitchMonitorOff; the stopwatch and timer restart
    // with it.
    SendMessageA(window, WM_USER, 0, 0);
    Power().StartStopwatch();
    m_pTimer->Resume();
    SetIfOpen(m_hMonitorPowerTimerStartEvent);
}

// A suspend query is granted and a resume goes to OnResumeFromSuspend, both returning TRUE at
// once; monitor setting changes and all other events also reach DefWindowProcA.
LRESULT CD3DApplication::OnPowerBroadcast(HWND window, WPARAM wParam, LPARAM lParam)
{
    switch (wParam)
    {
    case PBT_APMQUERYSUSPEND:
        return TRUE;
    case PBT_APMRESUMESUSPEND:
        OnResumeFromSuspend();
        return TRUE;
    case PBT_POWERSETTINGCHANGE:
    {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
        // Only the monitor-power setting is handled. Its Data starts with a DWORD, 0 for off and 1
        // for on; other values are ignored. memcpy reads it without assuming alignment.
        if (setting && memcmp(&setting->PowerSetting, &GUID_MONITOR_POWER_ON, sizeof(GUID)) == 0)
        {
            DWORD state = 0;
            memcpy(&state, setting->Data, sizeof(state));
            // Acting only on a change keeps repeated notifications from restarting the stopwatch
            // or notifying the application again.
            if (state == 0 && m_bMonitorOn)
                OnMonitorPowerSetting(false);
            else if (state == 1 && !m_bMonitorOn)
                OnMonitorPowerSetting(true);
        }
        break;
    }
    }
    return DefWindowProcA(window, WM_POWERBROADCAST, wParam, lParam);
}

void CD3DApplication::OnMonitorPowerSetting(bool on)
{
    LogPrint(GlobalLog, on ? "PBT_POWERSETTINGCHANGE received: Monitor On\n"
                           : "PBT_POWERSETTINGCHANGE received: Monitor Off\n");
    FollowMonitorPower(on);
    OnMonitorPower(on);
}

// Monitor state, stopwatch, application timer and rendering flag move together, so while the
// monitor is off nothing advances or draws.
void CD3DApplication::FollowMonitorPower(bool on)
{
    m_bMonitorOn = on;
    if (on)
    {
        Power().StartStopwatch();
        m_pTimer->Resume();
    }
    else
    {
        Power().StopStopwatch();
        m_pTimer->Pause();
    }
    m_bRenderingActive = on;
}

// Works only in the fallback path: it returns when notifications are registered or no device was
// opened.
void CD3DApplication::PollMonitorPower()
{
    if (m_hPowerNotify || m_hMonitorDevice == INVALID_HANDLE_VALUE)
        return;
    BOOL on = FALSE;
    // A failed query keeps the last known state.
    if (!Power().GetDevicePowerState(m_hMonitorDevice, &on))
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
