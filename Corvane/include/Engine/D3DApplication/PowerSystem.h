// The system calls behind the renderer's power handling: idle time, time-outs, power policy,
// monitor state, suspend and the clocks the countdowns read. The application uses the real calls
// (GetRealPowerSystem) unless a test puts its own in, so no test ever suspends the machine.
#pragma once

#include <windows.h>
#include <powrprof.h>

#include <cstdint>

class IPowerSystem
{
public:
    virtual ~IPowerSystem() = default;

    virtual BOOL GetLastInputInfo(LASTINPUTINFO* info) = 0;
    virtual DWORD GetTickCount() = 0;
    // SystemParametersInfoA (SPI_GETPOWEROFFTIMEOUT); 0 when the query fails.
    virtual uint32_t GetPowerOffTimeout() = 0;
    virtual void SetScreensaverRunning(BOOL running) = 0;
    // SystemParametersInfoA (SPI_GETSCREENSAVERRUNNING); false when the query fails.
    virtual bool QueryScreensaverRunning(BOOL* running) = 0;
    virtual BOOLEAN GetCurrentPowerPolicies(GLOBAL_POWER_POLICY* global, POWER_POLICY* policy) = 0;
    virtual BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* status) = 0;
    virtual HPOWERNOTIFY RegisterMonitorPowerNotification(HWND window) = 0;
    virtual BOOL UnregisterPowerNotification(HPOWERNOTIFY notify) = 0;
    virtual HANDLE OpenMonitorDevice() = 0;
    virtual BOOL GetDevicePowerState(HANDLE device, BOOL* on) = 0;
    virtual void BroadcastMonitorPowerOff() = 0;
    virtual BOOLEAN SetSuspendState() = 0;
    virtual BOOL SetSystemPowerState() = 0;
    virtual DWORD GetLastError() = 0;
    // The clocks of the two countdowns: the framework stopwatch and the millisecond tick.
    virtual float GetStopwatchSeconds() = 0;
    virtual DWORD GetMillisecondTick() = 0;
    virtual void StartStopwatch() = 0;
    virtual void StopStopwatch() = 0;
};

IPowerSystem& GetRealPowerSystem();
