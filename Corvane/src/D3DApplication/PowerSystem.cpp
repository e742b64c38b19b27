// The real system calls behind power handling.
#include "Engine/D3DApplication/PowerSystem.h"

#include "Engine/Utils/AppTimer.h"

#include <mmsystem.h>

namespace
{
// Each method forwards to one Win32 call or to AppTimer; the object keeps no state of its own.
class CRealPowerSystem : public IPowerSystem
{
public:
    BOOL GetLastInputInfo(LASTINPUTINFO* info) override { return ::GetLastInputInfo(info); }
    DWORD GetTickCount() override { return ::GetTickCount(); }

    uint32_t GetPowerOffTimeout() override
    {
        int timeout = 0;
        // A failed query returns 0, which the caller cannot tell apart from a zero time-out.
        if (!SystemParametersInfoA(SPI_GETPOWEROFFTIMEOUT, 0, &timeout, 0))
            return 0;
        return static_cast<uint32_t>(timeout);
    }

    void SetScreensaverRunning(BOOL running) override
    {
        // The flag goes in uiParam, and the result is ignored.
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running, nullptr, 0);
    }

    bool QueryScreensaverRunning(BOOL* running) override
    {
        return SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, running, 0) != FALSE;
    }

    BOOLEAN GetCurrentPowerPolicies(GLOBAL_POWER_POLICY* global, POWER_POLICY* policy) override
    {
        return ::GetCurrentPowerPolicies(global, policy);
    }

    BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* status) override { return ::GetSystemPowerStatus(status); }

    HPOWERNOTIFY RegisterMonitorPowerNotification(HWND window) override
    {
        return RegisterPowerSettingNotification(window, &GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE);
    }

    BOOL UnregisterPowerNotification(HPOWERNOTIFY notify) override
    {
        return UnregisterPowerSettingNotification(notify);
    }

    HANDLE OpenMonitorDevice() override
    {
        // The handle is what GetDevicePowerState polls. On failure CreateFileA returns
        // INVALID_HANDLE_VALUE, not null.
        return CreateFileA("\\\\.\\LCD", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    BOOL GetDevicePowerState(HANDLE device, BOOL* on) override { return ::GetDevicePowerState(device, on); }

    void BroadcastMonitorPowerOff() override
    {
        // SendNotifyMessage returns without waiting for the broadcast's receivers. lParam 2 is
        // SC_MONITORPOWER's power-off request.
        SendNotifyMessageA(HWND_BROADCAST, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    }

    // The suspend is not forced and wake events stay enabled. SetSystemPowerState with fSuspend
    // FALSE asks for hibernation.
    BOOLEAN SetSuspendState() override { return ::SetSuspendState(FALSE, FALSE, FALSE); }
    BOOL SetSystemPowerState() override { return ::SetSystemPowerState(FALSE, FALSE); }
    DWORD GetLastError() override { return ::GetLastError(); }
    float GetStopwatchSeconds() override { return AppTimer(APPTIMER_GETAPPTIME); }
    // Like GetTickCount, timeGetTime wraps after about 49.7 days.
    DWORD GetMillisecondTick() override { return timeGetTime(); }
    void StartStopwatch() override { AppTimer(APPTIMER_START); }
    void StopStopwatch() override { AppTimer(APPTIMER_STOP); }
};
}  // namespace

IPowerSystem& GetRealPowerSystem()
{
    // Built on the first call; all callers share this one instance for the life of the program.
    static CRealPowerSystem system;
    return system;
}
