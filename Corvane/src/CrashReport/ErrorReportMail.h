// The error report's parts that the tests reach: where the maker's mail addresses come from, how
// the report mail is put together, and the report dialog.
#pragma once

#include "Engine/CrashReport/ErrorReportResources.h"
#include "Engine/Utils/MakerKey.h"

#include <windows.h>

#include <string>
#include <vector>

class CMailMessage;

// Developer values (REG_SZ) under the maker's key (HKLM) that say where reports go. Without a
// relay or a recipient nothing is sent.
constexpr char kErrorReportRelayValue[] = "ErrorReportSmtpServer";
constexpr char kErrorReportRecipientValue[] = "ErrorReportRecipient";
constexpr char kErrorReportSenderDomainValue[] = "ErrorReportSenderDomain";

constexpr char kErrorReportSubject[] = "Crash report data";

struct ErrorReportAddresses
{
    // Host, or host ":" port.
    std::string relay;
    std::string recipient;
    // The sender's mail domain; the recipient's when none is set.
    std::string senderDomain;

    bool CanSend() const { return !relay.empty() && !recipient.empty() && !senderDomain.empty(); }
};

// Reads the developer values; a value holding a line break or an angle bracket is ignored.
ErrorReportAddresses ReadErrorReportAddresses();

// The name a file travels under: the part after the last backslash, ".log" turned into ".txt".
std::string ErrorReportAttachmentName(const std::string& path);

// Recipient, sender (the display name, and the display name with "_" for blanks at the sender
// domain), subject and the files that can be read.
void BuildErrorReportMail(CMailMessage& mail, const ErrorReportAddresses& addresses, const std::string& displayName,
                          const std::vector<std::string>& files);

enum EErrorReportChoice : int
{
    kErrorReportDontSend = IDC_ERROR_DONT_SEND,
    kErrorReportSend = IDC_ERROR_SEND,
};

INT_PTR CALLBACK ErrorReportDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows dialog 199 of the program's module and returns the choice; a dialog that cannot be shown
// counts as "Don't send".
EErrorReportChoice RunErrorReportDialog();

// Ends the process with code 1 without running any of its clean-up: after a crash other threads may
// still run and the heap may be broken.
[[noreturn]] void EndErrorReportProcess();

// True when this process's crash filter wrote the minidump.
bool WasMinidumpWrittenByThisRun();
