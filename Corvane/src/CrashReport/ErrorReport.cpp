/*
 * Runs the crash report for a failed run. The run relaunches the program with a report switch so
 * that a fresh process can offer the report, and the run then ends. Shared state lives in
 * function-local static strings that SetCrashReportProduct and SetRelaunchSwitches fill, so those
 * calls must come before RelaunchForErrorReport or ShowErrorReport reads them. A date stored under
 * the product's registry key stops a second report on the same calendar day. In ShowErrorReport a
 * yes in the dialog leads to reading the maker's addresses, building a mail with the log and
 * minidump, and sending it over SMTP. Every path through ShowErrorReport and
 * RelaunchForErrorReport ends in EndErrorReportProcess.
 */
#include "Engine/CrashReport/CrashReport.h"

#include "ErrorReportMail.h"
#include "Engine/CrashReport/MailMessage.h"
#include "Engine/CrashReport/SmtpMail.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/MakerKey.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>

#include <cstring>

// Called only after SendMailBySmtp reports success; while it stays null, a sent report runs
// nothing more.
ErrorReportSentHookFunction ErrorReportSentHook = nullptr;

namespace
{
// Registry value under the product key that holds the last report's date, written in kDateFormat.
constexpr char kLastReportValue[] = "LastErrorReportTime";
// Marks the relaunched process: IsReportInstance looks for this text anywhere in the command line,
// and BuildRelaunchCommandLine always appends it last.
constexpr char kReportSwitch[] = "/SHOWEXCEPTION";
// Day, month and two-digit year, two digits each, so each calendar day gives one string, and equal
// strings mean the same day.
constexpr char kDateFormat[] = "ddMMyy";
// Where the dialog's details name the maker.
constexpr char kMakerPlaceholder[] = "%s";
// Size of the buffer for the details text; GetDlgItemTextA truncates anything longer.
constexpr int kDetailsTextSize = 512;

// Function-local statics are built on first use, so setters and readers work whatever the order of
// static initialisation.
std::string& ProductName()
{
    static std::string name;
    return name;
}

std::string& ProductKey()
{
    static std::string key;
    return key;
}

std::string& MakerName()
{
    static std::string name;
    return name;
}

// Extra switches that BuildRelaunchCommandLine places between the quoted program path and
// kReportSwitch; empty adds nothing.
std::string& RelaunchSwitches()
{
    static std::string switches;
    return switches;
}

// The engine names no maker: the dialog script leaves the name open in the details.
void NameMakerInDetails(HWND dialog)
{
    char text[kDetailsTextSize] = {};
    GetDlgItemTextA(dialog, IDC_ERROR_DETAILS, text, sizeof(text));
    std::string details = text;
    // Only the first placeholder is replaced; details without one are left as they are.
    const size_t at = details.find(kMakerPlaceholder);
    if (at == std::string::npos)
        return;
    // An empty maker name becomes "us", so the last line reads "Please tell us about this
    // problem.".
    details.replace(at, strlen(kMakerPlaceholder), MakerName().empty() ? "us" : MakerName());
    SetDlgItemTextA(dialog, IDC_ERROR_DETAILS, details.c_str());
}

bool IsSafeAddressText(const std::string& text)
{
    // Rejects CR, LF, angle brackets and double quotes; an empty value passes and still counts as
    // unset because CanSend needs every part non-empty.
    return text.find_first_of("\r\n<>\"") == std::string::npos;
}

// A mail address or host name goes into the mail's header lines and the relay's commands: a line
// break or an angle bracket could add lines or addresses of its own, so such a value counts as unset.
std::string ReadAddressValue(const char* name)
{
    const std::string value = ReadMakerValue(name);
    return IsSafeAddressText(value) ? value : std::string();
}

bool IsReportInstance()
{
    return strstr(GetCommandLineA(), kReportSwitch) != nullptr;
}

// Works on a copy: "Pond Saver" becomes "Pond_Saver", which serves as the local part of the sender
// address.
std::string UnderscoredName(std::string name)
{
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
}
}  // namespace

void EndErrorReportProcess()
{
    // ExitProcess follows so the function can never return, as its noreturn declaration requires,
    // even if TerminateProcess does not end the process.
    TerminateProcess(GetCurrentProcess(), 1);
    ExitProcess(1);
}

void SetCrashReportProduct(const std::string& fullProductName, const std::string& productKey,
                           const std::string& makerName)
{
    ProductName() = fullProductName;
    ProductKey() = productKey;
    MakerName() = makerName;
}

const std::string& GetCrashReportProductName()
{
    return ProductName();
}

void SetRelaunchSwitches(const std::string& switches)
{
    RelaunchSwitches() = switches;
}

std::string BuildRelaunchCommandLine(const std::string& programPath)
{
    // The path is quoted so that blanks in it survive: "C:\App\S.scr" with switches "/s" gives
    // "\"C:\App\S.scr\" /s /SHOWEXCEPTION".
    std::string commandLine = "\"" + programPath + "\" ";
    if (!RelaunchSwitches().empty())
        commandLine += RelaunchSwitches() + " ";
    return commandLine + kReportSwitch;
}

std::string FormatErrorReportDate()
{
    char date[32] = {};
    // GetDateFormatA returns 0 on failure; the empty result then makes callers skip both storing
    // and comparing the date.
    if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, kDateFormat, date, sizeof(date)) == 0)
        return std::string();
    return date;
}

void StoreErrorReportTime()
{
    const std::string date = FormatErrorReportDate();
    if (!date.empty())
        RegistryWriteString(HKEY_LOCAL_MACHINE, ProductKey(), kLastReportValue, date, true);
}

ErrorReportAddresses ReadErrorReportAddresses()
{
    ErrorReportAddresses addresses;
    addresses.relay = ReadAddressValue(kErrorReportRelayValue);
    addresses.recipient = ReadAddressValue(kErrorReportRecipientValue);
    addresses.senderDomain = ReadAddressValue(kErrorReportSenderDomainValue);
    const size_t at = addresses.recipient.rfind('@');
    if (addresses.senderDomain.empty() && at != std::string::npos)
        addresses.senderDomain = addresses.recipient.substr(at + 1);
    return addresses;
}

std::string ErrorReportAttachmentName(const std::string& path)
{
    // Only backslashes split the path, so a name after forward slashes stays whole.
    const size_t slash = path.rfind('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // Only a final ".log" suffix, compared case-sensitively, is swapped: "old.log.zip" has its
    // last dot before "zip" and keeps its name.
    if (dot != std::string::npos && name.compare(dot, std::string::npos, ".log") == 0)
        name.replace(dot, std::string::npos, ".txt");
    return name;
}

void BuildErrorReportMail(CMailMessage& mail, const ErrorReportAddresses& addresses, const std::string& displayName,
                          const std::vector<std::string>& files)
{
    mail.SetRecipient(addresses.recipient);
    // The sender address is the display name with blanks underscored at the sender domain, and the
    // plain display name goes in front.
    mail.SetSender(UnderscoredName(displayName) + "@" + addresses.senderDomain, displayName);
    mail.SetSubject(kErrorReportSubject);
    // AddAttachment drops files it cannot read, so a missing minidump simply leaves the mail with
    // fewer parts.
    for (const std::string& path : files)
        mail.AddAttachment(path, ErrorReportAttachmentName(path));
}

INT_PTR CALLBACK ErrorReportDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG:
    {
        RECT frame = {};
        GetWindowRect(dialog, &frame);
        // Centres the dialog: with a 1920-pixel screen and a 400-pixel frame, x = 960 - 200 = 760.
        const int x = static_cast<int>(GetSystemMetrics(SM_CXSCREEN) * 0.5 - (frame.right - frame.left) / 2);
        const int y = static_cast<int>(GetSystemMetrics(SM_CYSCREEN) * 0.5 - (frame.bottom - frame.top) / 2);
        SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
        // Runs after positioning, while the dialog is still hidden, so the raw placeholder is
        // never shown.
        NameMakerInDetails(dialog);
        // TRUE lets the dialog manager give focus to the default control.
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case kErrorReportSend:
            EndDialog(dialog, kErrorReportSend);
            return TRUE;
        case kErrorReportDontSend:
        // Escape arrives as IDCANCEL and counts as a refusal.
        case IDCANCEL:
            EndDialog(dialog, kErrorReportDontSend);
            return TRUE;
        default:
            return FALSE;
        }
    // The close box reaches here as WM_CLOSE through default dialog handling of SC_CLOSE.
    case WM_CLOSE:
        EndDialog(dialog, kErrorReportDontSend);
        return TRUE;
    default:
        return FALSE;
    }
}

EErrorReportChoice RunErrorReportDialog()
{
    // There is no owner window; on failure DialogBoxParamA returns 0 or -1, which falls to "Don't
    // send" below.
    const INT_PTR choice = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ERROR_REPORT), nullptr,
                                           ErrorReportDialogProc, 0);
    return choice == kErrorReportSend ? kErrorReportSend : kErrorReportDontSend;
}

void ShowErrorReport(const std::vector<std::string>& files)
{
    // A refusal ends the process at once; no mail, registry or log work follows.
    if (RunErrorReportDialog() != kErrorReportSend)
        EndErrorReportProcess();
    const ErrorReportAddresses addresses = ReadErrorReportAddresses();
    if (!addresses.CanSend())
    {
        LogPrint(GlobalLog, "Error report not sent: no mail relay or recipient is set\n");
        EndErrorReportProcess();
    }
    CMailMessage mail;
    BuildErrorReportMail(mail, addresses, ProductName(), files);
    // The date only counts a report that really left, so a failed send is offered again.
    if (SendMailBySmtp(mail, addresses.relay) && ErrorReportSentHook)
        ErrorReportSentHook();
    EndErrorReportProcess();
}

void RelaunchForErrorReport()
{
    // A failing report instance must not start another one.
    if (IsReportInstance())
        EndErrorReportProcess();
    std::string lastReport;
    // The returned status is ignored; a missing value leaves lastReport empty, so the check below
    // lets the report through.
    RegistryReadString(HKEY_LOCAL_MACHINE, ProductKey(), kLastReportValue, lastReport, true);
    // A report already stored today ends the run quietly; if today's date cannot be formatted, the
    // empty result never equals a stored date.
    if (!lastReport.empty() && lastReport == FormatErrorReportDate())
        EndErrorReportProcess();

    const std::string path = GetModulePath();
    if (path.empty())
        EndErrorReportProcess();
    // A start-up failure writes no dump: one already in the temporary folder is another run's.
    if (!WasMinidumpWrittenByThisRun())
        DeleteFileA(GetMinidumpPath().c_str());

    // Not const because CreateProcessA needs a writable command-line buffer.
    std::string commandLine = BuildRelaunchCommandLine(path);
    // The log's name goes into an environment variable that the child inherits; the log is closed
    // before the launch.
    HandLogToReportInstance(GlobalLog.GetName());
    GlobalLog.Close();
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    {
        // The child is not waited on, so both handles are released at once.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // A successful launch hands the report to the child, and this crashed process ends.
        EndErrorReportProcess();
    }
    // Only if the launch fails does this process show the report itself, with the log and the
    // minidump path.
    ShowErrorReport({GlobalLog.GetName(), GetMinidumpPath()});
}
