// A second way to send an error report: a Simple MAPI mail handed to the user's mail program, which
// shows it before it goes. Nothing in the renderer uses it; SMTP is the report's path.
//
//   CMapiMail mail;
//   mail.AddSupportRecipient();
//   mail.SetSubject("Error report");
//   mail.SetText(body);
//   mail.Send();
#pragma once

#include <windows.h>

#include <mapi.h>

#include <string>
#include <vector>

using MapiSendMailFunction = ULONG(WINAPI*)(LHANDLE, ULONG_PTR, lpMapiMessage, FLAGS, ULONG);

class CMapiMail
{
public:
    enum EError : int
    {
        kNoError = 0,
        kNoMapiLibrary = 1,
        kNoSendFunction = 2,
        kRecipientFailed = 3,
        kCcRecipientFailed = 4,
        kAttachmentFailed = 5,
    };

    // Loads the system's "MAPI32.DLL" (once for all instances) and finds "MAPISendMail".
    CMapiMail();
    // Sends through the given function instead (tests).
    explicit CMapiMail(MapiSendMailFunction send);
    CMapiMail(const CMapiMail&) = delete;
    CMapiMail& operator=(const CMapiMail&) = delete;
    ~CMapiMail();

    // True when WIN.INI's [MAIL] "MAPI" is non-zero and "MAPI32.DLL" is on the search path; worked
    // out once a process.
    static bool IsMapiAvailable();

    // The last error, which is reset to kNoError.
    int TakeError();

    void AddEmptyRecipient();
    // The maker's support address ("ErrorReportRecipient" of the maker's key) as the "to" recipient.
    void AddSupportRecipient();
    void AddCcRecipient(const std::string& address);
    // An empty display name lets the mail program name the file.
    void AddAttachment(const std::string& path, const std::string& displayName);
    void SetSubject(const std::string& subject);
    void SetText(const std::string& text);

    // Hands the mail to the mail program. True when it was sent, the user cancelled it, or no mail
    // profile could be logged on to.
    bool Send();
    // What the mail program answered to the last Send (MAPI_E_FAILURE before one).
    ULONG GetLastResult() const { return m_uLastResult; }

private:
    struct Recipient
    {
        ULONG recipientClass;
        std::string name;
        std::string address;
    };
    struct File
    {
        std::string path;
        std::string name;
    };

    void AddRecipient(ULONG recipientClass, const std::string& address, EError failure);

    MapiSendMailFunction m_pSendMail = nullptr;
    bool m_bOwnsLibrary = false;
    int m_iError = kNoError;
    ULONG m_uLastResult = MAPI_E_FAILURE;
    std::string m_strSubject;
    std::string m_strText;
    std::vector<Recipient> m_Recipients;
    std::vector<File> m_Files;
};

// Shows the error-report dialog; on "Send Error Report" calls ErrorReportSentHook and sends the
// text to the support address through the mail program; once the mail program sent it, calls
// ErrorReportSentHook. Ends the process with code 1.
[[noreturn]] void SendErrorReportByMapi(const std::string& text);
