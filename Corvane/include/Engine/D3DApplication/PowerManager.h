// The renderer's power handling: the monitor power-off and system-suspend countdowns of the
// screensaver, the monitor state of the wallpaper (notifications or polling), user activity, power
// broadcasts and the outside screensaver manager's four named events. The application owns one and
// tells it what happens; what power handling does to the picture, the clocks and the derived class
// goes back through IPowerHost. Every system call goes through IPowerSystem, so tests drive it all.
#pragma once

#include "Engine/D3DApplication/PowerSystem.h"

#include <windows.h>

#include <cstdint>
#include <string>

// What power handling asks of the application.
class IPowerHost
{
public:
    // Clears the picture to black and presents it, so that the monitor goes dark on black.
    virtual void BlackenPicture() = 0;
    virtual void SetRenderingActive(bool active) = 0;
    virtual void PauseGameClock(bool paused) = 0;
    virtual void SleepPrecise(DWORD milliseconds) = 0;
    // The derived class is told when the monitor went off or on and when the system resumed.
    virtual void OnMonitorPower(bool on) = 0;
    virtual void OnResumeFromSuspend() = 0;

protected:
    ~IPowerHost() = default;
};

// The outside manager's events, in the order of their fields.
enum class ManagerEvent
{
    StopTimer,
    StartTimer,
    RestartTimer,
    MonitorPowerOff,
};

class CPowerManager
{
public:
    explicit CPowerManager(IPowerHost& host);
    ~CPowerManager();
    CPowerManager(const CPowerManager&) = delete;
    CPowerManager& operator=(const CPowerManager&) = delete;

    // Opens the manager's four events, named "<prefix> stop timer", "<prefix> start timer",
    // "<prefix> restart timer" and "<prefix> monitor power off" (the product gives the prefix); an
    // event that does not exist stays null. Events opened before are closed first.
    void OpenManagerEvents(const std::string& prefix);

    // The system calls; tests put a scripted one in.
    void SetPowerSystem(IPowerSystem& system) { m_pPowerSystem = &system; }
    IPowerSystem& System() const { return *m_pPowerSystem; }

    // Seconds since the user's last input, subtracted from the countdowns at start.
    float MeasureIdleSeconds();
    // Wallpaper: monitor notifications or the monitor device. Screensaver: time-outs and countdowns.
    void SetUp(bool wallpaperMode, HWND mainWindow, float idleSeconds);

    // Idle passes: the monitor countdown while frames render, the suspend countdown on every pass.
    void RunMonitorCountdown();
    void RunSuspendCountdown();
    // Wallpaper without notifications: follows the monitor device's power state.
    void PollMonitorPower();

    // Window messages: keys and buttons, mouse moves (activity when the cursor moved), SC_MONITORPOWER
    // and WM_POWERBROADCAST.
    void OnUserActivity(HWND window);
    void OnMouseMove(HWND window, POINT position);
    void OnMonitorPowerCommand();
    LRESULT OnPowerBroadcast(HWND window, WPARAM wParam, LPARAM lParam);

    bool IsMonitorOn() const { return m_bMonitorOn; }
    bool IsMonitorOffByApp() const { return m_bMonitorOffByApp; }
    // The setting "DisableMonitorSleep": the program never switches the monitor off.
    void SetDisableMonitorSleep(bool disable) { m_bDisableMonitorSleep = disable; }
    bool IsMonitorSleepDisabled() const { return m_bDisableMonitorSleep; }
    uint32_t GetMonitorOffTimeout() const { return m_nMonitorOffTimeout; }
    float GetMonitorOffCountdown() const { return m_fMonitorOffCountdown; }
    uint32_t GetSuspendTimeout() const { return m_nSuspendTimeout; }
    float GetSuspendCountdown() const { return m_fSuspendCountdown; }
    HANDLE GetManagerEvent(ManagerEvent event) const;

private:
    void SetUpWallpaper();
    void SetUpScreensaver(float idleSeconds);
    void ReadPowerPolicy(float idleSeconds);
    void SwitchMonitorOff();
    void Suspend();
    void FollowMonitorPower(bool on);
    void CloseManagerEvents();
    static HANDLE CPowerManager::*EventField(ManagerEvent event);
    void SetIfOpen(ManagerEvent event);

    IPowerHost& m_Host;
    IPowerSystem* m_pPowerSystem;
    HWND m_hMainWindow = nullptr;

    HANDLE m_hMonitorPowerTimerStopEvent = nullptr;
    HANDLE m_hMonitorPowerTimerStartEvent = nullptr;
    HANDLE m_hMonitorPowerTimerRestartEvent = nullptr;
    HANDLE m_hMonitorPowerOffEvent = nullptr;
    HPOWERNOTIFY m_hPowerNotify = nullptr;
    HANDLE m_hMonitorDevice = INVALID_HANDLE_VALUE;
    bool m_bMonitorOn = true;
    bool m_bMonitorOffByApp = false;
    uint32_t m_nMonitorOffTimeout = 0;
    float m_fMonitorOffCountdown = 0;
    uint32_t m_nSuspendTimeout = 0;
    float m_fSuspendCountdown = 0;
    bool m_bDisableMonitorSleep = false;

    // Windows reports where the cursor is with every WM_MOUSEMOVE, also without a move.
    bool m_bCursorPositionKnown = false;
    POINT m_LastCursorPosition = {};
    bool m_bMonitorCountdownStarted = false;
    float m_fLastStopwatchReading = 0;
    bool m_bSuspendCountdownStarted = false;
    DWORD m_dwLastSuspendTick = 0;
};
