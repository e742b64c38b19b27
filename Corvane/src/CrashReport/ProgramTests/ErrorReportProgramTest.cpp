// The crash handling of a program that fails on purpose, run under Wine beside the loopback SMTP
// servers of smtp_server.py: the minidump, the relaunch with "/SHOWEXCEPTION", the report dialog of
// the new instance, and what reaches the relay when the user sends the report.
#include "Engine/CrashReport/CrashReport.h"
#include "Engine/Utils/Registry.h"
#include "ErrorReportMail.h"

#include "TestCertificate.h"
#include "TestFolder.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <wincrypt.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

namespace
{
// The registry key where the product stores LastErrorReportTime; ClearState deletes the whole
// tree.
const char kProductKey[] = "Software\\Brightmoor\\Pondwick Crash Test";
// Written as the recipient value. The send test expects this address in the envelope's MAIL FROM
// and RCPT TO as well as in the To header.
const char kRecipient[] = "support@pondwick.test";
// A crash writes its dump and starts the report instance: slow on a loaded machine.
const DWORD kProgramMilliseconds = 90000;

std::string Environment(const char* name)
{
    // An unset variable gives an empty string, which SetUpTestSuite treats as a run outside
    // smtp_server.py.
    const char* const value = getenv(name);
    return value ? value : "";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string FullPath(const std::string& path)
{
    char full[MAX_PATH] = {};
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

struct HandleCloser
{
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using ProcessHandle = std::unique_ptr<void, HandleCloser>;

// Waits for the process and returns its exit code, -1 when it did not end in time (it is ended).
int WaitForExit(HANDLE process, DWORD milliseconds = kProgramMilliseconds)
{
    // A child that overruns is ended with code 99 so it cannot linger into the next test; -1 sets
    // the timeout apart from the child's own code, which the tests expect to be 1.
    if (WaitForSingleObject(process, milliseconds) != WAIT_OBJECT_0)
    {
        TerminateProcess(process, 99);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}

struct DialogSearch
{
    HWND found = nullptr;
};

// Matches a visible window titled "Error" of the standard dialog class "#32770" that belongs to
// another process; returning FALSE stops EnumWindows at the first match.
BOOL CALLBACK FindReportDialog(HWND window, LPARAM context)
{
    char title[64] = {};
    char className[64] = {};
    GetWindowTextA(window, title, sizeof(title));
    GetClassNameA(window, className, sizeof(className));
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (strcmp(title, "Error") != 0 || strcmp(className, "#32770") != 0 || process == GetCurrentProcessId() ||
        !IsWindowVisible(window))
        return TRUE;
    reinterpret_cast<DialogSearch*>(context)->found = window;
    return FALSE;
}

// The report dialog of another process, waiting for it to appear.
HWND WaitForReportDialog(DWORD milliseconds)
{
    // Polls every 50 ms until a dialog is found or the wait is used up, then returns nullptr.
    // waited counts only the sleeps, so the real wait can run longer. The 3000 ms waits of the
    // tests prove that no report instance appeared.
    for (DWORD waited = 0;; waited += 50)
    {
        DialogSearch search;
        EnumWindows(FindReportDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found || waited >= milliseconds)
            return search.found;
        Sleep(50);
    }
}

std::string DialogText(HWND dialog, int id)
{
    char text[512] = {};
    // Text past 511 characters is cut off.
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

std::string DecodeBase64(const std::string& text)
{
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size,
                              nullptr, nullptr))
        return std::string();
    std::string bytes(size, '\0');
    // Plain base64 without header lines; the second call sets size to the bytes written, and the
    // string is cut to that.
    CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                         reinterpret_cast<BYTE*>(&bytes[0]), &size, nullptr, nullptr);
    bytes.resize(size);
    return bytes;
}

// One mail as the relay received it.
struct ReceivedMail
{
    // The contents of the relay's .env file; the tests expect it to start with the "TLS: yes" line
    // and to hold the MAIL FROM and RCPT TO lines.
    std::string envelope;
    std::string data;

    // The attachments by name, decoded.
    std::map<std::string, std::string> Attachments() const
    {
        // For each attachment header, the name runs to the next quote, and the base64 body starts
        // after the first blank line following it and ends at the next blank line. A body with no
        // blank line after it runs to the end of data. A repeated name keeps the later part.
        std::map<std::string, std::string> files;
        const std::string marker = "Content-Disposition: attachment; filename=\"";
        // The search resumes one character past the last match, so every header is found once.
        for (size_t at = data.find(marker); at != std::string::npos; at = data.find(marker, at + 1))
        {
            const size_t nameStart = at + marker.size();
            const size_t nameEnd = data.find('"', nameStart);
            const size_t body = data.find("\r\n\r\n", nameEnd) + 4;
            const size_t end = data.find("\r\n\r\n", body);
            files[data.substr(nameStart, nameEnd - nameStart)] = DecodeBase64(data.substr(body, end - body));
        }
        return files;
    }
};

class ErrorReportProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // smtp_server.py sets these variables. Trusting the localhost root lets the program's own
        // certificate check pass for the relay named "localhost".
        ASSERT_FALSE(Environment("PONDWICK_SMTP_PORT").empty()) << "run through smtp_server.py";
        ASSERT_TRUE(TrustTestCertificate("localhost"));
    }

    ErrorReportProgramTest() : m_Folder("ErrorReportRun")
    {
        // Each test starts with no stored report date and no minidump, with the relay and
        // recipient set, and counts the mails already on disk so that NewMails sees only this
        // test's mails.
        ClearState();
        SetMakerValue(kErrorReportRelayValue, "localhost:" + Environment("PONDWICK_SMTP_PORT"));
        SetMakerValue(kErrorReportRecipientValue, kRecipient);
        m_uMailsBefore = CountMails();
    }

    ~ErrorReportProgramTest() override
    {
        ClearState();
        // Removes every relay, recipient and sender-domain value the tests may have written, so no
        // later run sees them.
        for (const char* name : {kErrorReportRelayValue, kErrorReportRecipientValue, kErrorReportSenderDomainValue})
            RegistryDeleteValue(HKEY_LOCAL_MACHINE, kTestMakerKey, name, true);
    }

    static void ClearState()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey);
        // Removing the dump keeps an earlier run's file from passing for this run's dump.
        DeleteFileA(GetMinidumpPath().c_str());
    }

    static void SetMakerValue(const char* name, const std::string& value)
    {
        RegistryWriteString(HKEY_LOCAL_MACHINE, kTestMakerKey, name, value, true);
    }

    // Starts the test build in the test folder and returns its exit code.
    int RunProgram(const std::string& arguments) const
    {
        const std::string program = Environment("PONDWICK_CRASHING_PROGRAM");
        std::string commandLine = "\"" + program + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        // The child's working folder is the test folder, which is where LogPath expects its log.
        // -2 marks a program that could not be started.
        if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                            FullPath(m_Folder.GetPath()).c_str(), &startup, &process))
            return -2;
        // The thread handle is not needed; the process handle is closed by ProcessHandle after the
        // wait.
        CloseHandle(process.hThread);
        const ProcessHandle owned(process.hProcess);
        return WaitForExit(process.hProcess);
    }

    // Presses a button of the other process's report dialog and returns that process's exit code.
    static int Answer(HWND dialog, int button)
    {
        DWORD processId = 0;
        GetWindowThreadProcessId(dialog, &processId);
        // SYNCHRONIZE is what lets WaitForExit wait on the handle; -2 when the process cannot be
        // opened.
        const ProcessHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
        if (!process)
            return -2;
        // Posts a button click as a WM_COMMAND with BN_CLICKED. Posting does not wait for the
        // dialog to handle it, so the exit of the process is what shows the click took effect.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return WaitForExit(process.get());
    }

    static size_t CountMails()
    {
        size_t count = 0;
        // Mails are numbered from 1 with no gaps, so counting stops at the first missing .env.
        // With mail-1 to mail-3 present, the count is 3.
        while (FileExists(MailPath(count + 1) + ".env"))
            ++count;
        return count;
    }

    static std::string MailPath(size_t number)
    {
        // The path without an extension; each mail has a .env and an .eml file.
        return Environment("PONDWICK_SMTP_MAILS") + "\\mail-" + std::to_string(number);
    }

    // The mails that arrived since the test began (the relay has written them by the time the
    // sender has ended).
    std::vector<ReceivedMail> NewMails() const
    {
        std::vector<ReceivedMail> mails;
        // Starts one past the count taken at the start of the test and stops at the first missing
        // file.
        for (size_t number = m_uMailsBefore + 1; FileExists(MailPath(number) + ".env"); ++number)
            mails.push_back({ReadFile(MailPath(number) + ".env"), ReadFile(MailPath(number) + ".eml")});
        return mails;
    }

    // Sends the report that the failed run's report instance offers and returns the one mail that
    // reached the relay; an empty one, with the failure said, when the dialog or the mail is missing.
    ReceivedMail SendReport() const
    {
        const HWND dialog = WaitForReportDialog(kProgramMilliseconds);
        EXPECT_NE(nullptr, dialog) << "the report instance offers the report";
        if (!dialog)
            return ReceivedMail();
        // The report instance is expected to exit with 1 after sending.
        EXPECT_EQ(1, Answer(dialog, IDC_ERROR_SEND));
        const std::vector<ReceivedMail> mails = NewMails();
        EXPECT_EQ(1u, mails.size());
        return mails.size() == 1 ? mails[0] : ReceivedMail();
    }

    static std::string StoredReportDate()
    {
        std::string date;
        // The tests expect "" when no report went out.
        RegistryReadString(HKEY_LOCAL_MACHINE, kProductKey, "LastErrorReportTime", date, true);
        return date;
    }

    std::string LogPath() const { return m_Folder.GetPath() + "\\CrashingProgram.log"; }

    CTestFolder m_Folder;
    size_t m_uMailsBefore = 0;
};
}  // namespace

TEST_F(ErrorReportProgramTest, CrashLeavesDumpAndDontSendSendsNothing)
{
    // A crash exits with 1 and leaves a minidump of more than 10000 bytes and its log line.
    EXPECT_EQ(1, RunProgram("/crash"));
    EXPECT_GT(ReadFile(GetMinidumpPath()).size(), 10000u) << "the minidump of the crash";
    EXPECT_NE(std::string::npos, ReadFile(LogPath()).find("Faulting on purpose"));

    HWND dialog = WaitForReportDialog(kProgramMilliseconds);
    ASSERT_NE(nullptr, dialog) << "the /SHOWEXCEPTION instance offers the report";
    // Checks the button texts of the report dialog; choosing Don't send must leave no mail and no
    // stored date.
    EXPECT_EQ("Send Error Report", DialogText(dialog, IDC_ERROR_SEND));
    EXPECT_EQ("Don't send", DialogText(dialog, IDC_ERROR_DONT_SEND));
    EXPECT_EQ(1, Answer(dialog, IDC_ERROR_DONT_SEND));

    EXPECT_TRUE(NewMails().empty());
    EXPECT_EQ("", StoredReportDate()) << "nothing sent, so the next failure offers the report again";
}

TEST_F(ErrorReportProgramTest, SendMailsLogAndDumpOverStartTlsAndStoresTheDate)
{
    // Crashing on a second thread must be handled like a crash on the main thread.
    EXPECT_EQ(1, RunProgram("/threadcrash"));
    const std::string dump = ReadFile(GetMinidumpPath());
    const std::string log = ReadFile(LogPath());
    HWND dialog = WaitForReportDialog(kProgramMilliseconds);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(1, Answer(dialog, IDC_ERROR_SEND));

    const std::vector<ReceivedMail> mails = NewMails();
    ASSERT_EQ(1u, mails.size());
    const ReceivedMail& mail = mails[0];
    // An envelope starting with "TLS: yes" shows that the relay saw the mail over STARTTLS.
    EXPECT_EQ(0u, mail.envelope.find("TLS: yes\nMAIL FROM:<support@pondwick.test>")) << mail.envelope;
    EXPECT_NE(std::string::npos, mail.envelope.find("\nRCPT TO:<support@pondwick.test>\n")) << mail.envelope;
    EXPECT_EQ(0u, mail.data.find("To: <support@pondwick.test>\r\n"
                                 "From: Pondwick Crash Test <Pondwick_Crash_Test@pondwick.test>\r\n"
                                 "Subject: Crash report data\r\n"
                                 "Content-Type: multipart/mixed; boundary="))
        << mail.data.substr(0, 300);
    const std::map<std::string, std::string> files = mail.Attachments();
    ASSERT_EQ(2u, files.size());
    // The log goes out under the name "CrashingProgram.txt", and the dump is compared whole.
    EXPECT_EQ(log, files.at("CrashingProgram.txt"));
    EXPECT_GT(dump.size(), 10000u);
    EXPECT_TRUE(files.at("minidump.dmp") == dump) << "the dump of the crash, whole";
    // A report that went out stores today's date in the product key.
    EXPECT_EQ(FormatErrorReportDate(), StoredReportDate());
}

TEST_F(ErrorReportProgramTest, SecondCrashOfTheDayDoesNotRelaunch)
{
    // With today's date already stored, a crash still writes its dump but starts no report
    // instance.
    RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, "LastErrorReportTime", FormatErrorReportDate(), true);
    EXPECT_EQ(1, RunProgram("/crash"));
    EXPECT_TRUE(FileExists(GetMinidumpPath()));
    EXPECT_EQ(nullptr, WaitForReportDialog(3000));
}

TEST_F(ErrorReportProgramTest, FailingReportInstanceDoesNotRelaunch)
{
    // A report instance that itself crashes must not start yet another report instance.
    EXPECT_EQ(1, RunProgram("/SHOWEXCEPTION /crash"));
    EXPECT_EQ(nullptr, WaitForReportDialog(3000));
}

TEST_F(ErrorReportProgramTest, StartupFailureSendsTheLogAloneNotAnOlderDump)
{
    const std::string stale = GetMinidumpPath();
    // A stale file at the dump path must be deleted by the start-up failure run and never sent.
    std::ofstream(stale, std::ios::binary) << "a dump of another program";
    EXPECT_EQ(1, RunProgram("/startupfailure"));
    EXPECT_FALSE(FileExists(stale));

    const ReceivedMail mail = SendReport();
    const std::map<std::string, std::string> files = mail.Attachments();
    ASSERT_EQ(1u, files.size());
    EXPECT_NE(std::string::npos, files.begin()->second.find("Error in Corvane\\src\\CrashReport\\ProgramTests"));
    // Only the log is attached, and it names the place of the internal error; one file makes the
    // mail single-part.
    EXPECT_EQ(std::string::npos, mail.data.find("multipart")) << "one file: a single-part mail";
}

// A run whose log stayed in memory (every folder refused the file) hands over no log: the older
// file where its log would have been is another run's, and the report leaves it out.
TEST_F(ErrorReportProgramTest, RunWithoutALogFileSendsNoOlderLog)
{
    std::ofstream(LogPath(), std::ios::binary) << "the log of an older run\n";
    // With the log kept in memory, only the dump is sent, and the older file at the log path stays
    // as it was.
    EXPECT_EQ(1, RunProgram("/crash /nolog"));
    const std::map<std::string, std::string> files = SendReport().Attachments();
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ("minidump.dmp", files.begin()->first);
    EXPECT_EQ("the log of an older run\n", ReadFile(LogPath())) << "left as it was";
}

TEST_F(ErrorReportProgramTest, LoggingFilterWritesTheExceptionIntoTheLog)
{
    EXPECT_EQ(1, RunProgram("/logexception"));
    const std::string log = ReadFile(LogPath());
    // Access violation code c0000005 and 64-bit register names are expected in the log; the dialog
    // is then answered with Don't send so the instance ends.
    for (const char* line : {"Exception Address: <0x", "Exception Code: c0000005", "Stack:", "Registers: ",
                             "RAX: 0x", "RIP: 0x", "R15: 0x", "SegCS: 0x"})
        EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
    HWND dialog = WaitForReportDialog(kProgramMilliseconds);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(1, Answer(dialog, IDC_ERROR_DONT_SEND));
}

TEST_F(ErrorReportProgramTest, RelayThatCannotBeTrustedGetsNothing)
{
    const struct
    {
        const char* name;
        std::string relay;
    } cases[] = {
        {"no relay set", ""},
        {"the certificate names another host", "127.0.0.1:" + Environment("PONDWICK_SMTP_PORT")},
        {"a relay without STARTTLS", "localhost:" + Environment("PONDWICK_SMTP_PLAIN_PORT")},
    };
    for (const auto& c : cases)
    {
        if (c.relay.empty())
            RegistryDeleteValue(HKEY_LOCAL_MACHINE, kTestMakerKey, kErrorReportRelayValue, true);
        else
            SetMakerValue(kErrorReportRelayValue, c.relay);
        // Run inside the loop so each case starts with no stored date and no dump, and with its
        // own mail count.
        ClearState();
        m_uMailsBefore = CountMails();
        EXPECT_EQ(1, RunProgram("/crash")) << c.name;
        HWND dialog = WaitForReportDialog(kProgramMilliseconds);
        ASSERT_NE(nullptr, dialog) << c.name;
        EXPECT_EQ(1, Answer(dialog, IDC_ERROR_SEND)) << c.name;
        EXPECT_TRUE(NewMails().empty()) << c.name;
        // For each kind of relay that cannot be trusted, no mail may arrive and no date may be
        // stored, so the next failure offers the report again.
        EXPECT_EQ("", StoredReportDate()) << c.name << ": a report that did not go is offered again";
    }
}
