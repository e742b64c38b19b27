// What tests and benchmarks look at in a running process from outside it: how many threads it has
// and its top-level window of a class.
//   EXPECT_EQ(threadsBefore, CountProcessThreads(GetCurrentProcessId()));
//   const HWND window = FindProcessWindow(renderer.dwProcessId, "Direct3D Window");
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>

// 0 when the system gives no snapshot of the threads.
inline size_t CountProcessThreads(DWORD processId)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    size_t count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == processId ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

// The first top-level window of the process of the class; null when there is none (yet).
inline HWND FindProcessWindow(DWORD processId, const char* className)
{
    struct SSearch
    {
        DWORD processId;
        const char* className;
        HWND found;
    } search = {processId, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<SSearch*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char name[64] = {};
            GetClassNameA(window, name, sizeof(name));
            if (owner != s->processId || lstrcmpA(name, s->className) != 0)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
