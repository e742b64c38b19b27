// One renderer instance a mode: the screensaver and the wallpaper each hold a named mutex and a
// named event of their own. A newcomer of the same mode sets the running instance's event (which
// then closes, also while it loads), waits for it and, when it hangs, ends it; a starting
// screensaver also sets the wallpaper's pause event, so that the two can run side by side. The
// application owns one guard for the life of the process:
//   const bool acquired = guard.Acquire(wallpaper);   // then the log opens, kept when !IsAlone()
//   guard.LogStart();                                 // how it went, for both instances' log
//   if (!acquired) return E_FAIL;                     // another instance did not end in time
//   ... each report and idle pass: if (guard.IsCloseRequested()) { guard.LogGivingWay(); close; }
#pragma once

#include "Engine/Shell/ProductIdentity.h"

#include <windows.h>

#include <functional>
#include <string>

class IShellSystem;

// Ends every other running copy of the program at ownImagePath through the system, with exit code
// 9: the same file (full paths compared without regard to case), or, in any folder, a program whose
// file name holds " Screensaver.exe" and whose version resource names the same maker, product and
// internal name (another installation). Another program is never touched, whatever its name.
// Returns the number of processes ended.
int KillOtherInstances(IShellSystem& system, const std::string& ownImagePath);

// True when the parent of this process is a process named "explorer.exe": the autorun value
// started the program at logon.
bool IsStartedByExplorer();

class CInstanceGuard
{
public:
    // names are the product's kernel objects; sleep waits the given milliseconds (the
    // application's precise sleep).
    CInstanceGuard(IShellSystem& system, SInstanceNames names, std::function<void(DWORD)> sleep);
    ~CInstanceGuard();
    CInstanceGuard(const CInstanceGuard&) = delete;
    CInstanceGuard& operator=(const CInstanceGuard&) = delete;

    // Takes the mode's mutex, asking and then forcing an instance of the same mode to end; false
    // when it still runs after the retries (its request is then taken back, so that it runs on).
    // Then makes the own event and, for the wallpaper, the pause event; a screensaver sets the
    // wallpaper's pause event when one exists. The mutex is kept until the process ends.
    bool Acquire(bool wallpaperMode);
    // The log that opens after Acquire keeps what another instance wrote into it.
    bool IsAlone() const { return m_Start == EStart::Alone; }
    // The line of how Acquire went; none when no other instance ran.
    void LogStart() const;
    // The line of an instance that ends because a newcomer asked it to.
    void LogGivingWay() const;
    // The exit code of a process that ends without running: ERROR_ALREADY_EXISTS when Acquire was
    // refused (the settings program logs it), else 0.
    int GetExitCodeWithoutRun() const;

    // The own event was set by a newcomer (the event resets itself).
    bool IsCloseRequested() const;
    // The wallpaper's pause event was set by a starting screensaver (the event resets itself).
    bool IsPauseRequested() const;
    // A screensaver instance holds its mutex.
    bool IsScreensaverRunning() const;

    // The events go at teardown; the mutex stays with the process.
    void CloseEvents();

    HANDLE GetMutex() const { return m_hInstanceMutex; }
    HANDLE GetCloseEvent() const { return m_hCloseEvent; }
    HANDLE GetPauseEvent() const { return m_hPauseEvent; }

private:
    // How the mutex was had.
    enum class EStart
    {
        Alone,    // no other instance of the mode ran
        GaveWay,  // the running one ended when asked
        Ended,    // it did not within the wait: the other copies of the program were ended
        Refused,  // it still runs: this instance must end
    };

    // The mutex of the name, or false when another process already holds one of that name.
    bool CreateMutexOnce(const char* name);
    bool WaitForRunningInstance(const char* mutexName, const char* eventName);
    bool ForceRunningInstanceOut(const char* mutexName);

    IShellSystem& m_System;
    SInstanceNames m_Names;
    std::function<void(DWORD)> m_Sleep;
    bool m_bWallpaperMode = false;
    EStart m_Start = EStart::Alone;
    int m_nEnded = 0;
    HANDLE m_hInstanceMutex = nullptr;
    HANDLE m_hCloseEvent = nullptr;
    HANDLE m_hPauseEvent = nullptr;
};
