/*
 * Sends mail through the Simple MAPI MAPISendMail call. The MAPI library is loaded from the system
 * folder and shared by all instances under a lock and a user count. A caller adds recipients,
 * attachments, a subject and text, then calls Send, which builds MAPI structures that point into
 * those stored strings for the length of the call. Failures while adding are kept in m_iError
 * until TakeError reads them, and Send's raw result stays in m_uLastResult. SendErrorReportByMapi
 * runs the report dialog, mails the report text to the support address, calls ErrorReportSentHook
 * on success and then calls EndErrorReportProcess.
 */
#include "Engine/CrashReport/MapiMail.h"

#include "ErrorReportMail.h"
#include "Engine/CrashReport/CrashReport.h"

#include <mutex>
#include <new>

namespace
{
constexpr char kMapiLibraryName[] = "MAPI32.DLL";
constexpr char kMapiReportSubject[] = "Error report";

// One library handle for every CMapiMail object in the process; users counts the instances holding
// a reference, and module and users are read or changed only under lock.
struct SharedLibrary
{
    std::mutex lock;
    HMODULE module = nullptr;
    int users = 0;
};

// A function-local static is built on first use, thread-safely in C++11, so it needs no
// initialization order across files.
SharedLibrary& MapiLibrary()
{
    static SharedLibrary library;
    return library;
}

// The system's copy by its full path: no folder of the search order can stand in for it.
HMODULE LoadSystemLibrary(const char* name)
{
    char folder[MAX_PATH + 1] = {};
    // GetSystemDirectoryA returns 0 on failure and the needed size when the buffer is too small,
    // so both cases give no module rather than a cut-off path.
    const UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    if (length == 0 || length >= sizeof(folder))
        return nullptr;
    return LoadLibraryA((std::string(folder, length) + "\\" + name).c_str());
}

bool HasMapiSetting()
{
    // Reads the MAPI value of the MAIL section of the profile; a missing value counts as 0, so
    // MAPI is not available.
    return GetProfileIntA("MAIL", "MAPI", 0) != 0;
}

bool IsMapiLibraryOnPath()
{
    char found[MAX_PATH + 1] = {};
    // Looks up the DLL name in the default search order only; the path that is found is not used.
    return SearchPathA(nullptr, kMapiLibraryName, nullptr, sizeof(found), found, nullptr) != 0;
}

char* Text(const std::string& text)
{
    // MAPI structures take non-const char pointers. The pointer stays valid only while text lives
    // unchanged, which Send relies on for the length of one call.
    return const_cast<char*>(text.c_str());
}
}  // namespace

CMapiMail::CMapiMail()
{
    SharedLibrary& library = MapiLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    // The first instance loads the library and later ones reuse the handle.
    if (!library.module)
        library.module = LoadSystemLibrary(kMapiLibraryName);
    if (!library.module)
    {
        m_iError = kNoMapiLibrary;
        return;
    }
    // The count goes up only once a module is held, so the destructor's decrement matches.
    // m_bOwnsLibrary is set even when MAPISendMail is missing, because the reference was still
    // taken.
    ++library.users;
    m_bOwnsLibrary = true;
    m_pSendMail = reinterpret_cast<MapiSendMailFunction>(
        reinterpret_cast<void*>(GetProcAddress(library.module, "MAPISendMail")));
    if (!m_pSendMail)
        m_iError = kNoSendFunction;
}

// Uses the given send function as it is and leaves the shared library and its count alone.
CMapiMail::CMapiMail(MapiSendMailFunction send) : m_pSendMail(send)
{
}

CMapiMail::~CMapiMail()
{
    if (!m_bOwnsLibrary)
        return;
    SharedLibrary& library = MapiLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    // The last owning instance frees the DLL and clears the handle, so the next constructor loads
    // it again.
    if (--library.users == 0)
    {
        FreeLibrary(library.module);
        library.module = nullptr;
    }
}

bool CMapiMail::IsMapiAvailable()
{
    // Worked out once per process; later changes to the profile or the path are not seen.
    static const bool available = HasMapiSetting() && IsMapiLibraryOnPath();
    return available;
}

// Returns the latest recorded failure and resets it. A later failure overwrites an earlier one
// that was not taken.
int CMapiMail::TakeError()
{
    const int error = m_iError;
    m_iError = kNoError;
    return error;
}

void CMapiMail::AddRecipient(ULONG recipientClass, const std::string& address, EError failure)
{
    try
    {
        // Name and address both get the address. If allocation fails, the recipient is dropped and
        // the given code is kept for TakeError.
        m_Recipients.push_back({recipientClass, address, address});
    }
    catch (const std::bad_alloc&)
    {
        m_iError = failure;
    }
}

void CMapiMail::AddEmptyRecipient()
{
    AddRecipient(MAPI_TO, std::string(), kRecipientFailed);
}

void CMapiMail::AddSupportRecipient()
{
    // Reads the support address afresh on each call.
    AddRecipient(MAPI_TO, ReadErrorReportAddresses().recipient, kRecipientFailed);
}

void CMapiMail::AddCcRecipient(const std::string& address)
{
    AddRecipient(MAPI_CC, address, kCcRecipientFailed);
}

void CMapiMail::AddAttachment(const std::string& path, const std::string& displayName)
{
    try
    {
        m_Files.push_back({path, displayName});
    }
    catch (const std::bad_alloc&)
    {
        m_iError = kAttachmentFailed;
    }
}

void CMapiMail::SetSubject(const std::string& subject)
{
    m_strSubject = subject;
}

void CMapiMail::SetText(const std::string& text)
{
    m_strText = text;
}

bool CMapiMail::Send()
{
    // Set first so that returning early for a missing function still leaves a failure code for
    // GetLastResult.
    m_uLastResult = MAPI_E_FAILURE;
    if (!m_pSendMail)
        return false;
    // Each file takes the place of one blank at the end of the body.
    std::string body = m_strText;
    std::vector<MapiFileDesc> files(m_Files.size());
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        // Example: text "Hi" (size 2) with two files gives positions 2 and 3, and the body becomes
        // "Hi" followed by two blanks.
        files[i].nPosition = static_cast<ULONG>(body.size());
        files[i].lpszPathName = Text(m_Files[i].path);
        files[i].lpszFileName = m_Files[i].name.empty() ? nullptr : Text(m_Files[i].name);
        body += ' ';
    }
    std::vector<MapiRecipDesc> recipients(m_Recipients.size());
    for (size_t i = 0; i < m_Recipients.size(); ++i)
    {
        recipients[i].ulRecipClass = m_Recipients[i].recipientClass;
        recipients[i].lpszName = Text(m_Recipients[i].name);
        recipients[i].lpszAddress = Text(m_Recipients[i].address);
    }
    MapiRecipDesc originator = {};
    // The originator gets an empty name and address; noName must outlive the send call below.
    const std::string noName;
    originator.lpszName = Text(noName);
    originator.lpszAddress = Text(noName);

    MapiMessage message = {};
    message.lpszSubject = Text(m_strSubject);
    message.lpszNoteText = Text(body);
    message.lpOriginator = &originator;
    message.nRecipCount = static_cast<ULONG>(recipients.size());
    // Empty lists are passed as null with a count of 0.
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    // No session handle is passed; MAPI_LOGON_UI allows MAPI to ask the user to log on.
    m_uLastResult = m_pSendMail(0, 0, &message, MAPI_LOGON_UI, 0);
    // Recipients and files are cleared after every call whatever the result, while subject and
    // text stay, so another Send needs recipients and files added again.
    m_Recipients.clear();
    m_Files.clear();
    // A user abort or a failed logon also returns true, so false means only that the call could
    // not be made or failed some other way.
    return m_uLastResult == SUCCESS_SUCCESS || m_uLastResult == MAPI_USER_ABORT ||
           m_uLastResult == MAPI_E_LOGIN_FAILURE;
}

void SendErrorReportByMapi(const std::string& text)
{
    // When the user does not choose to send, EndErrorReportProcess is called before any mail is
    // built.
    if (RunErrorReportDialog() != kErrorReportSend)
        EndErrorReportProcess();
    // If MAPI cannot be loaded, the error is recorded and Send returns false.
    CMapiMail mail;
    mail.AddSupportRecipient();
    mail.SetSubject(kMapiReportSubject);
    mail.SetText(text);
    // Only a mail that went out counts as today's report.
    if (mail.Send() && mail.GetLastResult() == SUCCESS_SUCCESS && ErrorReportSentHook)
        ErrorReportSentHook();
    EndErrorReportProcess();
}
