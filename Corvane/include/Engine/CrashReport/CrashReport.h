// What the renderer does when it fails: the unhandled-exception filter writes a minidump, the
// fatal-error hook starts the program again with "/SHOWEXCEPTION" (at most once a day, counted from
// the last report the user sent), and that instance offers the error report in dialog 199 and
// mails the log and the minidump when the user agrees. Every path ends the process with code 1.
//
// The shell's start-up installs it:
//   SetCrashReportProduct(fullProductName, productKey, makerName);
//   SetRelaunchSwitches(wallpaper ? "/w" : "");
//   ErrorReportSentHook = StoreErrorReportTime;
//   SetErrorMode(SEM_NOGPFAULTERRORBOX);
//   SetUnhandledExceptionFilter(CrashDumpFilter);
//   FatalErrorHook = RelaunchForErrorReport;
#pragma once

#include <string>
#include <vector>

struct _EXCEPTION_POINTERS;

// Called after a report was sent; the shell sets it to StoreErrorReportTime.
using ErrorReportSentHookFunction = void (*)();
extern ErrorReportSentHookFunction ErrorReportSentHook;

// The product's full name (the display name of the report's sender), its settings key (where the
// date of the last report is kept) and its maker's name (whom the dialog asks the user to tell;
// "us" when empty).
void SetCrashReportProduct(const std::string& fullProductName, const std::string& productKey,
                           const std::string& makerName);
const std::string& GetCrashReportProductName();

// Switches of this run that the report instance must be started with too, such as the mode that
// names the log of the failed run ("/w"); none by default.
void SetRelaunchSwitches(const std::string& switches);
// The report instance's command line: the program's path in quotes, the switches kept, and
// "/SHOWEXCEPTION".
std::string BuildRelaunchCommandLine(const std::string& programPath);

// The unhandled-exception filter: writes the minidump, then calls FatalErrorHook. 1 when the dump
// was written, else 0 (neither is seen when the hook ends the process).
long __stdcall CrashDumpFilter(_EXCEPTION_POINTERS* exception);
// A filter that writes the exception's address, code, stack words and registers into the global
// log instead of a dump, then calls FatalErrorHook; returns 1.
long __stdcall LogExceptionInfo(_EXCEPTION_POINTERS* exception);

// The fatal-error hook: starts the program again with "/SHOWEXCEPTION" and ends this process with
// code 1. It ends at once (nothing started) when a report was sent today, when this process is
// itself the report instance, or when the program's path cannot be had. A minidump that this run
// did not write is deleted first, so the report never carries an older one; the path of the log
// this run wrote goes to the new instance (HandLogToReportInstance). When the new instance cannot
// start, the report is offered here.
[[noreturn]] void RelaunchForErrorReport();

// The report instance learns which log the failed run wrote from that run itself: the path goes
// into the environment that the new instance inherits (empty: the run wrote no log file). Looked
// for again by the folder rule it could be another run's file, or another folder's.
void HandLogToReportInstance(const std::string& logPath);
// What the report instance sends: the log the failed run handed over (empty when it handed none,
// or when this instance was not started by a failed run), then the minidump.
std::vector<std::string> GetFailedRunReportFiles();

// Stores today's date ("ddMMyy") as "LastErrorReportTime" in the product key.
void StoreErrorReportTime();

// Shows dialog 199; on "Send Error Report" mails the files (those that can be read) to the maker's
// support address and, once the relay accepted the mail, calls ErrorReportSentHook. Ends the
// process with code 1 whatever happens.
[[noreturn]] void ShowErrorReport(const std::vector<std::string>& files);

// "minidump.dmp" in the temporary folder (".\" when the folder is unknown).
std::string GetMinidumpPath();
// Today's date as the report time is stored: "ddMMyy" in the user's default locale.
std::string FormatErrorReportDate();
