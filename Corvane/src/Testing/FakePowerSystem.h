// A scripted IPowerSystem: idle time, time-outs, power policy, battery state, monitor state and
// the countdown clocks are fields a test sets; the calls that would act on the machine (suspend,
// power-off broadcast, stopwatch) are only counted, so no test ever suspends the host.
#pragma once

#include "Engine/D3DApplication/PowerSystem.h"

#include <functional>

// CFakePowerSystem never moves time by itself: every clock, tick and stopwatch value changes only
// when a test writes the field behind it.
class CFakePowerSystem : public IPowerSystem
{
public:
    // dwLastInputTick is written out even when bLastInputKnown is false, so a test can make the
    // call fail while a tick is still set.
    BOOL GetLastInputInfo(LASTINPUTINFO* info) override
    {
        info->dwTime = dwLastInputTick;
        return bLastInputKnown;
    }
    DWORD GetTickCount() override { return dwTickCount; }
    uint32_t GetPowerOffTimeout() override { return uPowerOffTimeout; }
    void SetScreensaverRunning(BOOL running) override { bScreensaverRunning = running; }
    bool QueryScreensaverRunning(BOOL* running) override
    {
        *running = bScreensaverRunning;
        return true;
    }
    // The global policy argument is left untouched, and Policy is copied out even when
    // bPolicyKnown makes the call report failure.
    BOOLEAN GetCurrentPowerPolicies(GLOBAL_POWER_POLICY*, POWER_POLICY* policy) override
    {
        *policy = Policy;
        return bPolicyKnown;
    }
    BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* status) override
    {
        *status = {};
        // ACLineStatus is 0 on battery and 1 otherwise; every other field of the status stays
        // zeroed.
        status->ACLineStatus = bOnBattery ? 0 : 1;
        return TRUE;
    }
    HPOWERNOTIFY RegisterMonitorPowerNotification(HWND) override { return hNotify; }
    BOOL UnregisterPowerNotification(HPOWERNOTIFY) override { return TRUE; }
    HANDLE OpenMonitorDevice() override { return hMonitorDevice; }
    BOOL GetDevicePowerState(HANDLE, BOOL* on) override
    {
        *on = bMonitorOn;
        return TRUE;
    }
    void BroadcastMonitorPowerOff() override { ++nPowerOffBroadcasts; }
    // The count rises before OnSuspend runs, so the callback already sees this request in
    // nSuspendRequests.
    BOOLEAN SetSuspendState() override
    {
        ++nSuspendRequests;
        if (OnSuspend)
            OnSuspend();
        return bSuspendWorks;
    }
    // This shares bSuspendWorks with SetSuspendState, so one field fails both paths, but it never
    // calls OnSuspend.
    BOOL SetSystemPowerState() override
    {
        ++nSystemPowerRequests;
        return bSuspendWorks;
    }
    DWORD GetLastError() override { return 50; }
    float GetStopwatchSeconds() override { return fStopwatch; }
    DWORD GetMillisecondTick() override { return dwMilliseconds; }
    // The stopwatch calls only flip bStopwatchRunning; fStopwatch keeps whatever value the test
    // set.
    void StartStopwatch() override { bStopwatchRunning = true; }
    void StopStopwatch() override { bStopwatchRunning = false; }

    bool bLastInputKnown = true;
    DWORD dwLastInputTick = 0;
    DWORD dwTickCount = 0;
    uint32_t uPowerOffTimeout = 0;
    BOOL bScreensaverRunning = FALSE;
    bool bPolicyKnown = false;
    POWER_POLICY Policy = {};
    bool bOnBattery = false;
    HPOWERNOTIFY hNotify = nullptr;
    // OpenMonitorDevice returns this as is, so until a test sets a handle the code under test sees
    // INVALID_HANDLE_VALUE.
    HANDLE hMonitorDevice = INVALID_HANDLE_VALUE;
    BOOL bMonitorOn = TRUE;
    bool bSuspendWorks = true;
    float fStopwatch = 0;
    DWORD dwMilliseconds = 0;
    bool bStopwatchRunning = true;
    int nPowerOffBroadcasts = 0;
    int nSuspendRequests = 0;
    int nSystemPowerRequests = 0;
    std::function<void()> OnSuspend;
};
