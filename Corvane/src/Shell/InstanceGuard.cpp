/*
 * Keeps one running instance for each of two modes, screensaver and wallpaper, through a named
 * mutex for each mode, a named event to ask its holder to close, and a pause event for the
 * wallpaper. Acquire first tries the mutex. If that fails, it signals the running instance's close
 * event and waits up to a second. If the mutex is still held, it ends other copies of this same
 * program and tries ten more times; when all of these fail, it takes the close request back and
 * refuses. The outcome is kept for LogStart and GetExitCodeWithoutRun, while the running program
 * polls the events. Sleeping goes through an injected function, so tests can record the retries
 * instead of waiting.
 */
#include "Engine/Shell/InstanceGuard.h"

#include "Engine/Shell/ProductTexts.h"
#include "Engine/Shell/ShellSystem.h"
#include "Engine/Utils/Log.h"

#include <tlhelp32.h>

#include <vector>

namespace
{
// Ten tries 500 ms apart give the ended copies up to five seconds to let the mutex go; the tests
// expect exit code 9 from processes ended here.
constexpr DWORD kCloseWaitMilliseconds = 1000;
constexpr int kForcedRetries = 10;
constexpr DWORD kForcedRetryMilliseconds = 500;
constexpr UINT kKilledExitCode = 9;
// The program's file name part every renderer build carries; others are not looked at further.
constexpr char kRendererNamePart[] = " Screensaver.exe";
// The texts of the version resource that together name a program, whatever its version and folder.
const char* const kIdentityTexts[] = {"CompanyName", "ProductName", "InternalName"};

struct ModeNames
{
    const char* mutex;
    const char* event;
};

// The pointers come from the strings of the SInstanceNames passed in, so they are valid only while
// it lives; Acquire passes the guard's own copy.
ModeNames NamesOfMode(const SInstanceNames& names, bool wallpaperMode)
{
    if (wallpaperMode)
        return {names.strWallpaperMutex.c_str(), names.strWallpaperEvent.c_str()};
    return {names.strScreensaverMutex.c_str(), names.strScreensaverEvent.c_str()};
}

bool IsSignalled(HANDLE event)
{
    // Polls with zero timeout; on an auto-reset event a true answer also resets it, so each
    // request is seen once. A null handle answers false.
    return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// Sets or resets (change) the event of that name when one exists.
void ChangeNamedEvent(const char* name, BOOL(WINAPI* change)(HANDLE))
{
    // Does nothing when no event of that name exists, for example when no instance of that mode
    // ever made one.
    if (const HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name))
    {
        change(event);
        CloseHandle(event);
    }
}

const char* ModeNoun(bool wallpaperMode)
{
    return wallpaperMode ? "wallpaper" : "screensaver";
}

std::string ImagePathOfProcess(DWORD processId)
{
    // Empty when the process can't be opened or its path can't be read, and IsSamePath never
    // matches an empty path.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return std::string();
    char path[MAX_PATH * 4] = {};
    DWORD length = sizeof(path);
    const bool read = QueryFullProcessImageNameA(process, 0, path, &length) != FALSE;
    CloseHandle(process);
    return read ? std::string(path, length) : std::string();
}

bool IsSamePath(const std::string& a, const std::string& b)
{
    // Case-insensitive and locale-independent, so C:\A\B.exe matches c:\a\b.EXE; an empty first
    // path matches nothing.
    return !a.empty() && a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(),
                                                                int(a.size()), b.c_str(), int(b.size())) == CSTR_EQUAL;
}

// The maker, product and internal name of the program file, one a line; empty when it names no
// product.
std::string ReadProgramIdentity(const std::string& path)
{
    std::string identity;
    for (const char* name : kIdentityTexts)
    {
        const std::string text = ReadFileVersionText(path, name);
        // Any missing text makes the whole identity empty, so a file lacking, say, InternalName is
        // never matched by identity.
        if (text.empty())
            return std::string();
        identity += text + '\n';
    }
    return identity;
}

// The ids of the other processes that run the program at ownImagePath, from any folder.
std::vector<DWORD> FindOtherCopies(const std::string& ownImagePath)
{
    // An empty own identity turns off matching by identity, leaving only the exact path.
    const std::string ownIdentity = ReadProgramIdentity(ownImagePath);
    std::vector<DWORD> copies;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return copies;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    const DWORD ownId = GetCurrentProcessId();
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    {
        // Skips this process, and every process whose file name lacks the renderer name part,
        // before any costlier check; strstr compares case-sensitively.
        if (entry.th32ProcessID == ownId || !strstr(entry.szExeFile, kRendererNamePart))
            continue;
        const std::string path = ImagePathOfProcess(entry.th32ProcessID);
        if (IsSamePath(path, ownImagePath) || (!ownIdentity.empty() && ReadProgramIdentity(path) == ownIdentity))
            copies.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return copies;
}
}  // namespace

int KillOtherInstances(IShellSystem& system, const std::string& ownImagePath)
{
    int ended = 0;
    // Counts only the processes the shell system reports as ended.
    for (const DWORD processId : FindOtherCopies(ownImagePath))
        ended += system.TerminateProcess(processId, kKilledExitCode) ? 1 : 0;
    return ended;
}

bool IsStartedByExplorer()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    const DWORD ownId = GetCurrentProcessId();
    bool parentKnown = false;
    DWORD parentId = 0;
    bool explorerKnown = false;
    DWORD explorerId = 0;
    bool answered = false;
    bool answer = false;
    // Makes a single pass that stops as soon as both this process and an explorer.exe entry have
    // been seen, in either order; the answer is false when the snapshot fails or no explorer.exe
    // appears.
    for (BOOL more = Process32First(snapshot, &entry); more && !answered; more = Process32Next(snapshot, &entry))
    {
        if (entry.th32ProcessID == ownId)
        {
            parentId = entry.th32ParentProcessID;
            parentKnown = true;
            if (explorerKnown)
            {
                answer = explorerId == parentId;
                answered = true;
            }
        }
        else if (lstrcmpiA(entry.szExeFile, "explorer.exe") == 0)
        {
            explorerId = entry.th32ProcessID;
            explorerKnown = true;
            if (parentKnown)
            {
                answer = explorerId == parentId;
                answered = true;
            }
        }
    }
    CloseHandle(snapshot);
    return answer;
}

CInstanceGuard::CInstanceGuard(IShellSystem& system, SInstanceNames names, std::function<void(DWORD)> sleep)
    : m_System(system), m_Names(std::move(names)), m_Sleep(std::move(sleep))
{
}

// Closes the events first, then the mutex; once the last handle to the mutex closes, a newcomer's
// first CreateMutexOnce succeeds.
CInstanceGuard::~CInstanceGuard()
{
    CloseEvents();
    if (m_hInstanceMutex)
        CloseHandle(m_hInstanceMutex);
}

bool CInstanceGuard::CreateMutexOnce(const char* name)
{
    // The handle kept from an earlier try must be closed first: that handle alone would keep the
    // named mutex alive and make this create report ERROR_ALREADY_EXISTS again.
    if (m_hInstanceMutex)
        CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = CreateMutexA(nullptr, TRUE, name);
    // On ERROR_ALREADY_EXISTS the handle is kept without ownership, so WaitForRunningInstance can
    // wait on it.
    return m_hInstanceMutex && GetLastError() != ERROR_ALREADY_EXISTS;
}

// Asks the running instance to close and waits for its mutex once.
bool CInstanceGuard::WaitForRunningInstance(const char* mutexName, const char* eventName)
{
    ChangeNamedEvent(eventName, SetEvent);
    // Waits at most one second for the holder to release or abandon the mutex; its result is not
    // used, because the re-creation below decides.
    if (m_hInstanceMutex)
        WaitForSingleObject(m_hInstanceMutex, kCloseWaitMilliseconds);
    return CreateMutexOnce(mutexName);
}

bool CInstanceGuard::ForceRunningInstanceOut(const char* mutexName)
{
    // Drops this process's own handle so the name can vanish once the ended copies' handles close.
    CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
    m_nEnded = KillOtherInstances(m_System, m_System.GetProgramPath());
    for (int attempt = 0; attempt < kForcedRetries; ++attempt)
    {
        if (CreateMutexOnce(mutexName))
            return true;
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
        // Sleeps after every failed try, the last one included, so a refusal costs ten sleeps of
        // 500 ms.
        m_Sleep(kForcedRetryMilliseconds);
    }
    return false;
}

bool CInstanceGuard::Acquire(bool wallpaperMode)
{
    m_bWallpaperMode = wallpaperMode;
    // Reset so that LogStart reports only this acquisition's endings.
    m_nEnded = 0;
    const ModeNames names = NamesOfMode(m_Names, wallpaperMode);
    if (CreateMutexOnce(names.mutex))
        m_Start = EStart::Alone;
    else if (WaitForRunningInstance(names.mutex, names.event))
        m_Start = EStart::GaveWay;
    else if (ForceRunningInstanceOut(names.mutex))
        m_Start = EStart::Ended;
    else
    {
        m_Start = EStart::Refused;
        // The instance that holds on keeps running once it answers: one picture rather than none.
        ChangeNamedEvent(names.event, ResetEvent);
        return false;
    }

    // Created auto-reset and unsignalled, so a later instance's SetEvent is seen by one
    // IsCloseRequested poll, which also clears it.
    m_hCloseEvent = CreateEventA(nullptr, FALSE, FALSE, names.event);
    if (wallpaperMode)
        m_hPauseEvent = CreateEventA(nullptr, FALSE, FALSE, m_Names.strWallpaperPauseEvent.c_str());
    else
        ChangeNamedEvent(m_Names.strWallpaperPauseEvent.c_str(), SetEvent);
    return true;
}

void CInstanceGuard::LogStart() const
{
    const char* const noun = ModeNoun(m_bWallpaperMode);
    switch (m_Start)
    {
    case EStart::Alone:
        return;
    case EStart::GaveWay:
        LogPrint(GlobalLog, "Another %s was running: it ended when asked\n", noun);
        return;
    case EStart::Ended:
        LogPrint(GlobalLog, "Another %s did not end when asked; copies of this program ended: %i\n", noun, m_nEnded);
        return;
    case EStart::Refused:
        LogPrint(GlobalLog, "Another %s is still running and could not be ended: this one ends\n", noun);
        return;
    }
}

void CInstanceGuard::LogGivingWay() const
{
    LogPrint(GlobalLog, "Another %s started: this one ends\n", ModeNoun(m_bWallpaperMode));
}

int CInstanceGuard::GetExitCodeWithoutRun() const
{
    // ERROR_ALREADY_EXISTS only for a refused start; every other outcome gives 0.
    return m_Start == EStart::Refused ? ERROR_ALREADY_EXISTS : 0;
}

bool CInstanceGuard::IsCloseRequested() const
{
    return IsSignalled(m_hCloseEvent);
}

bool CInstanceGuard::IsPauseRequested() const
{
    return IsSignalled(m_hPauseEvent);
}

bool CInstanceGuard::IsScreensaverRunning() const
{
    // Only asks whether the screensaver mutex name exists; the handle is closed at once, without
    // waiting on it.
    const HANDLE mutex = OpenMutexA(SYNCHRONIZE, TRUE, m_Names.strScreensaverMutex.c_str());
    if (!mutex)
        return false;
    CloseHandle(mutex);
    return true;
}

void CInstanceGuard::CloseEvents()
{
    // Nulls each handle so a later call, such as the one from the destructor, does not close it
    // twice.
    for (HANDLE* event : {&m_hCloseEvent, &m_hPauseEvent})
    {
        if (*event)
            CloseHandle(*event);
        *event = nullptr;
    }
}
