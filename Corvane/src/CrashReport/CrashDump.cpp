/*
 * Writes a crash dump and logs the details of an exception, in two routines shaped as exception
 * filters. CrashDumpFilter loads dbghelp at run time and writes a normal minidump of this process
 * to GetMinidumpPath. It records whether that worked, for WasMinidumpWrittenByThisRun, calls
 * FatalErrorHook, and asks for the handler to run only when a dump exists. LogExceptionInfo lifts
 * the log's line limit, logs the exception's address and code, the words on the stack and the
 * registers, then calls the same hook. Its result is always the execute-handler value.
 */
#include "Engine/CrashReport/CrashReport.h"

#include "ErrorReportMail.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>

#include <dbghelp.h>

#include <atomic>
#include <cinttypes>
#include <string>

namespace
{
// Size of the system folder buffer; a longer system path makes the load fail rather than be cut.
constexpr DWORD kModulePathLength = 260;
constexpr char kDbgHelpName[] = "DBGHELP.DLL";
constexpr int kStackLines = 40;
constexpr int kStackWordsPerLine = 10;

// Stays false until CrashDumpFilter writes a dump; read back through WasMinidumpWrittenByThisRun.
std::atomic<bool> g_bMinidumpWritten{false};

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                               PMINIDUMP_EXCEPTION_INFORMATION, PMINIDUMP_USER_STREAM_INFORMATION,
                                               PMINIDUMP_CALLBACK_INFORMATION);

// The copy shipped beside the program first; otherwise the system's own, by its full path, so that
// no other folder of the search order can put a library of the same name in its place.
HMODULE LoadDbgHelp()
{
    std::string beside = GetModulePath();
    if (!beside.empty())
    {
        const size_t slash = beside.rfind('\\');
        if (slash != std::string::npos)
        {
            // Keeps the folder with its backslash and puts the library name after it, so
            // "C:\App\Prog.exe" becomes "C:\App\DBGHELP.DLL".
            beside.replace(slash + 1, std::string::npos, kDbgHelpName);
            if (HMODULE library = LoadLibraryA(beside.c_str()))
                return library;
        }
    }
    char system[kModulePathLength] = {};
    const UINT systemLength = GetSystemDirectoryA(system, kModulePathLength);
    // When the buffer is too small, GetSystemDirectoryA returns the size it needs, so a length at
    // or above the buffer is a failure too.
    if (systemLength == 0 || systemLength >= kModulePathLength)
        return nullptr;
    return LoadLibraryA((std::string(system, systemLength) + "\\" + kDbgHelpName).c_str());
}

bool WriteMinidump(EXCEPTION_POINTERS* exception)
{
    const HMODULE library = LoadDbgHelp();
    // No library and no export both leave the pointer null, and then no dump is written.
    const auto writeDump = library ? reinterpret_cast<MiniDumpWriteDumpFunction>(
                                         reinterpret_cast<void*>(GetProcAddress(library, "MiniDumpWriteDump")))
                                   : nullptr;
    if (!writeDump)
        return false;
    // CREATE_ALWAYS replaces a dump left by an earlier run.
    const HANDLE file = CreateFileA(GetMinidumpPath().c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    MINIDUMP_EXCEPTION_INFORMATION information = {};
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = exception;
    // The exception pointers lie in this process's own memory.
    information.ClientPointers = FALSE;
    const BOOL written = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &information,
                                   nullptr, nullptr);
    CloseHandle(file);
    return written != FALSE;
}

// The words from the stack pointer upward, at most the lines the log shows and never past the
// committed memory that holds the stack pointer (the stack's top end).
void LogStackWords(uint64_t stackPointer)
{
    MEMORY_BASIC_INFORMATION region = {};
    const bool readable = VirtualQuery(reinterpret_cast<const void*>(stackPointer), &region, sizeof(region)) != 0 &&
                          region.State == MEM_COMMIT;
    const uint64_t end = reinterpret_cast<uint64_t>(region.BaseAddress) + region.RegionSize;
    // Counted in 32-bit words. For example, 1000 bytes left above the pointer give 250 words,
    // fewer than the 400 wanted (40 lines of 10). A failed query or uncommitted memory gives 0,
    // and nothing is logged.
    const uint64_t available = readable && end > stackPointer ? (end - stackPointer) / sizeof(uint32_t) : 0;
    const uint64_t wanted = static_cast<uint64_t>(kStackLines) * kStackWordsPerLine;
    const uint64_t count = available < wanted ? available : wanted;
    const auto* const words = reinterpret_cast<const uint32_t*>(stackPointer);
    for (uint64_t i = 0; i < count; ++i)
    {
        LogPrint(GlobalLog, "0x%08x ", words[i]);
        // A line ends after every tenth word and after the last one, so a short final line is
        // still closed.
        if ((i + 1) % kStackWordsPerLine == 0 || i + 1 == count)
            LogPrint(GlobalLog, "\n");
    }
}

void LogRegisters(const CONTEXT& context)
{
    LogPrint(GlobalLog, "Registers: \n");
    LogPrint(GlobalLog, "RAX: 0x%" PRIx64 "\tRBX: 0x%" PRIx64 "\tRCX: 0x%" PRIx64 "\tRDX: 0x%" PRIx64 "\n",
             context.Rax, context.Rbx, context.Rcx, context.Rdx);
    LogPrint(GlobalLog,
             "RDI: 0x%" PRIx64 "\tRSI: 0x%" PRIx64 "\tRBP: 0x%" PRIx64 "\tRIP: 0x%" PRIx64 "\tRSP: 0x%" PRIx64 "\n",
             context.Rdi, context.Rsi, context.Rbp, context.Rip, context.Rsp);
    LogPrint(GlobalLog, "R8: 0x%" PRIx64 "\tR9: 0x%" PRIx64 "\tR10: 0x%" PRIx64 "\tR11: 0x%" PRIx64 "\n", context.R8,
             context.R9, context.R10, context.R11);
    LogPrint(GlobalLog, "R12: 0x%" PRIx64 "\tR13: 0x%" PRIx64 "\tR14: 0x%" PRIx64 "\tR15: 0x%" PRIx64 "\n",
             context.R12, context.R13, context.R14, context.R15);
    LogPrint(GlobalLog, "SegCS: 0x%x\tSegDS: 0x%x\tFlags: 0x%lx\n", context.SegCs, context.SegDs, context.EFlags);
}
}  // namespace

std::string GetMinidumpPath()
{
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    // If the temporary folder cannot be read, or would not fit, the dump goes to the current
    // folder.
    const std::string base = length == 0 || length >= sizeof(folder) ? std::string(".\\") : std::string(folder, length);
    return base + "minidump.dmp";
}

bool WasMinidumpWrittenByThisRun()
{
    return g_bMinidumpWritten;
}

long __stdcall CrashDumpFilter(EXCEPTION_POINTERS* exception)
{
    const bool written = WriteMinidump(exception);
    g_bMinidumpWritten = written;
    if (FatalErrorHook)
        FatalErrorHook();
    // The handler runs only once the dump exists; otherwise the search for a handler goes on. The
    // hook has already run in either case.
    return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}

long __stdcall LogExceptionInfo(EXCEPTION_POINTERS* exception)
{
    // -1 ends any suspension or count limit and writes out the messages kept while suspended, so
    // the crash details follow them in the file.
    GlobalLog.SetLineLimit(-1);
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    const CONTEXT& context = *exception->ContextRecord;
    LogPrint(GlobalLog, "Exception Address: <0x%" PRIx64 ">\n", reinterpret_cast<uint64_t>(record.ExceptionAddress));
    LogPrint(GlobalLog, "Exception Code: %lx\n", record.ExceptionCode);
    LogPrint(GlobalLog, "Stack:\n");
    // The x64 context's RSP: the dump starts at the words the faulting code last pushed.
    LogStackWords(context.Rsp);
    LogPrint(GlobalLog, "\n");
    LogRegisters(context);
    if (FatalErrorHook)
        FatalErrorHook();
    return EXCEPTION_EXECUTE_HANDLER;
}
