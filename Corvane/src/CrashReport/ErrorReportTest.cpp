/*
 * Tests for the error report: attachment naming, reading the maker's address values, the mail's
 * header lines, the stored report date, the dialog's answers, layout and maker text, and the MAPI
 * mail path. Each dialog test calls RunErrorReportDialog on the test thread, which blocks in the
 * modal loop. Meanwhile a helper thread polls for the dialog, reads it, and posts a button message
 * that ends it; joining comes before any check. Registry tests work under kTestMakerKey in HKLM
 * and remove what they wrote. The MAPI test hands CMapiMail a recorder in place of the real send
 * function and checks what the recorder saw.
 */
#include "Engine/CrashReport/CrashReport.h"
#include "Engine/CrashReport/MailMessage.h"
#include "Engine/CrashReport/MapiMail.h"
#include "Engine/Utils/Registry.h"
#include "ErrorReportMail.h"

#include "TestFolder.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Product name that forms the test product's registry key below the test maker key.
const char kTestProduct[] = "Pondwick Error Report Test";

// Sets the developer values of the report's addresses for one test and removes them afterwards.
class CMakerValues
{
public:
    // Clearing on construction too means that values left by an earlier run that stopped mid-test
    // cannot leak into a case.
    CMakerValues() { Clear(); }
    ~CMakerValues() { Clear(); }

    void Set(const char* name, const std::string& value) const
    {
        // The address tests expect ReadErrorReportAddresses to see values written here; the last
        // argument is passed as the library's other calls pass it.
        RegistryWriteString(HKEY_LOCAL_MACHINE, kTestMakerKey, name, value, true);
    }

private:
    static void Clear()
    {
        for (const char* name : {kErrorReportRelayValue, kErrorReportRecipientValue, kErrorReportSenderDomainValue})
            RegistryDeleteValue(HKEY_LOCAL_MACHINE, kTestMakerKey, name, true);
    }
};

// The test product's key: the maker key, a backslash, then kTestProduct.
std::string ProductKey()
{
    return std::string(kTestMakerKey) + "\\" + kTestProduct;
}
}  // namespace

// Covers a dot in a folder name (ignored, since only the part after the last backslash is
// examined), ".log" that is not the last extension, and a path with no backslash.
TEST(ErrorReportTest, AttachmentNamesKeepTheFileNameWithLogSentAsText)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\windows\\system32\\Pondwick.log", "Pondwick.txt"},
        {"C:\\users\\root\\Temp\\minidump.dmp", "minidump.dmp"},
        {"C:\\logs.old\\README", "README"},
        {"C:\\logs\\old.log.zip", "old.log.zip"},
        {"Pondwick.log", "Pondwick.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, ErrorReportAttachmentName(c.path)) << c.path;
}

// A null entry leaves that value unset. In the last case the refused recipient reads as empty, so
// no domain is derived from it and the mail cannot be sent even though a relay is set.
TEST(ErrorReportTest, MakerValuesSayWhereReportsGo)
{
    const struct
    {
        const char* name;
        const char* relay;
        const char* recipient;
        const char* domain;
        bool canSend;
        const char* expectedDomain;
    } cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, false, ""},
        {"no relay", nullptr, "support@example.org", nullptr, false, "example.org"},
        {"no recipient", "mail.example.org", nullptr, "example.org", false, "example.org"},
        {"the sender domain follows the recipient", "mail.example.org", "support@example.org", nullptr, true,
         "example.org"},
        {"a sender domain of its own", "mail.example.org:2525", "support@example.org", "crash.example.net", true,
         "crash.example.net"},
        {"a recipient with a line break is refused", "mail.example.org", "support@example.org\r\nBcc: x@y", nullptr,
         false, ""},
    };
    for (const auto& c : cases)
    {
        // Built inside the loop so that each case starts with no values and removes its own on
        // leaving.
        const CMakerValues values;
        if (c.relay)
            values.Set(kErrorReportRelayValue, c.relay);
        if (c.recipient)
            values.Set(kErrorReportRecipientValue, c.recipient);
        if (c.domain)
            values.Set(kErrorReportSenderDomainValue, c.domain);
        const ErrorReportAddresses addresses = ReadErrorReportAddresses();
        EXPECT_EQ(c.canSend, addresses.CanSend()) << c.name;
        EXPECT_EQ(c.expectedDomain, addresses.senderDomain) << c.name;
    }
}

// The dump path does not exist, so only the log is attached, under the ".txt" name; NextLine hands
// out the header lines in the order the setters ran.
TEST(ErrorReportTest, ReportMailNamesTheProductAsSender)
{
    const CTestFolder folder("ErrorReportMail");
    const std::string log = folder.WriteFile("Pondwick.log", "12:00:00:0000 - Error in x, line 1\n");
    ErrorReportAddresses addresses;
    addresses.relay = "localhost";
    addresses.recipient = "support@example.org";
    addresses.senderDomain = "example.net";
    CMailMessage mail;
    BuildErrorReportMail(mail, addresses, "Pondwick 3D Screensaver", {log, folder.GetPath() + "\\minidump.dmp"});

    EXPECT_EQ("To: <support@example.org>\r\n", mail.NextLine());
    EXPECT_EQ("From: Pondwick 3D Screensaver <Pondwick_3D_Screensaver@example.net>\r\n", mail.NextLine());
    EXPECT_EQ("Subject: Crash report data\r\n", mail.NextLine());
    ASSERT_EQ(1u, mail.GetAttachments().size()) << "the missing dump is left out";
    EXPECT_EQ("Pondwick.txt", mail.GetAttachments()[0].name);
    EXPECT_EQ("support@example.org", mail.GetRecipient());
}

// Deleting the key first keeps a date stored on an earlier day from satisfying the check.
TEST(ErrorReportTest, StoresTodayAsTheLastReportDate)
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, ProductKey().c_str());
    SetCrashReportProduct(kTestProduct, ProductKey(), "Brightmoor");
    StoreErrorReportTime();

    std::string stored;
    EXPECT_EQ(S_OK, RegistryReadString(HKEY_LOCAL_MACHINE, ProductKey(), "LastErrorReportTime", stored, true));
    EXPECT_EQ(FormatErrorReportDate(), stored);
    SYSTEMTIME today = {};
    GetLocalTime(&today);
    char expected[16];
    // Builds the expected text independently from the local time: day, month and year % 100 as two
    // digits each, the same layout as "ddMMyy".
    snprintf(expected, sizeof(expected), "%02u%02u%02u", today.wDay, today.wMonth, today.wYear % 100);
    EXPECT_EQ(expected, stored);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, ProductKey().c_str());
}

namespace
{
// Polls up to 500 times at 20 ms, about ten seconds, for a standard dialog-class window titled
// "Error". The window must belong to this process and be visible, so WM_INITDIALOG has already
// filled the details.
HWND WaitForReportDialog()
{
    for (int i = 0; i < 500; ++i)
    {
        HWND dialog = FindWindowA("#32770", "Error");
        DWORD process = 0;
        if (dialog && GetWindowThreadProcessId(dialog, &process) && process == GetCurrentProcessId() &&
            IsWindowVisible(dialog))
            return dialog;
        Sleep(20);
    }
    return nullptr;
}

// Reads at most 511 characters of a control's text.
std::string ControlText(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

// The control's rectangle in dialog units.
RECT ControlUnits(HWND dialog, int id)
{
    // Screen pixels are mapped into the dialog's client coordinates so that left and top are
    // offsets inside the dialog.
    RECT pixels = {};
    GetWindowRect(GetDlgItem(dialog, id), &pixels);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&pixels), 2);
    // MapDialogRect turns 4 horizontal and 8 vertical dialog units into pixels; MulDiv then
    // reverses that. If 4 units are 6 pixels, a 201-pixel width gives 201*4/6 = 134 units.
    RECT unit = {0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    // right and bottom carry width and height, not edges, matching the x, y, cx, cy form of the
    // expected units.
    return {MulDiv(pixels.left, 4, unit.right), MulDiv(pixels.top, 8, unit.bottom),
            MulDiv(pixels.right - pixels.left, 4, unit.right), MulDiv(pixels.bottom - pixels.top, 8, unit.bottom)};
}
}  // namespace

// The close box is sent as WM_SYSCOMMAND/SC_CLOSE, so it travels through default dialog handling
// before it reaches the dialog procedure as WM_CLOSE.
TEST(ErrorReportTest, DialogShowsTheReportOfferAndAnswersItsButtons)
{
    const struct
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        EErrorReportChoice expected;
    } cases[] = {
        {"Send Error Report", WM_COMMAND, MAKEWPARAM(IDC_ERROR_SEND, BN_CLICKED), kErrorReportSend},
        {"Don't send", WM_COMMAND, MAKEWPARAM(IDC_ERROR_DONT_SEND, BN_CLICKED), kErrorReportDontSend},
        {"Escape", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), kErrorReportDontSend},
        {"close box", WM_SYSCOMMAND, SC_CLOSE, kErrorReportDontSend},
    };
    for (const auto& c : cases)
    {
        HWND shown = nullptr;
        // Captures shown and the case by reference; shown is read only after join, so the thread's
        // write is complete.
        std::thread presser([&] {
            shown = WaitForReportDialog();
            if (shown)
                PostMessageA(shown, c.message, c.wParam, 0);
        });
        const EErrorReportChoice choice = RunErrorReportDialog();
        presser.join();
        // A null shown means the helper never found the dialog, so the choice would not come from
        // the posted message.
        ASSERT_NE(nullptr, shown) << c.name;
        EXPECT_EQ(c.expected, choice) << c.name;
    }
}

TEST(ErrorReportTest, DialogLayout)
{
    // Sets a maker name so that the details' last line names it.
    SetCrashReportProduct(kTestProduct, ProductKey(), "Brightmoor");
    RECT dialogFrame = {};
    const struct
    {
        int id;
        const char* text;
        RECT units;
    } controls[] = {
        {IDC_ERROR_SEND, "Send Error Report", {137, 65, 67, 14}},
        {IDC_ERROR_DONT_SEND, "Don't send", {89, 65, 43, 14}},
        {IDC_ERROR_MESSAGE,
         "This 3D screensaver has encountered a problem\nand needs to close. We are sorry for the inconvenience.",
         {7, 7, 197, 24}},
        {IDC_ERROR_DETAILS,
         "We have created an error report that you can send to us.\nWe will treat this report as confidencial and "
         "anonymous.\nPlease tell Brightmoor about this problem.",
         {7, 30, 197, 27}},
    };
    std::vector<std::string> texts;
    std::vector<RECT> units;
    bool isDefault = false;
    // The reader alone fills texts, units, dialogFrame and isDefault; the test thread reads them
    // only after join.
    std::thread reader([&] {
        HWND dialog = WaitForReportDialog();
        if (!dialog)
            return;
        GetWindowRect(dialog, &dialogFrame);
        for (const auto& control : controls)
        {
            texts.push_back(ControlText(dialog, control.id));
            units.push_back(ControlUnits(dialog, control.id));
        }
        // The low word of DM_GETDEFID's result is the default button's id.
        isDefault = LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)) == IDC_ERROR_SEND;
        // Cancelling ends the modal loop so that RunErrorReportDialog returns and the checks can
        // run.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    RunErrorReportDialog();
    reader.join();
    // Fewer than four texts means the reader never found the dialog.
    ASSERT_EQ(4u, texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ(controls[i].text, texts[i]);
        // A tolerance of one unit absorbs MulDiv's rounding in both directions.
        EXPECT_NEAR(controls[i].units.left, units[i].left, 1) << controls[i].text;
        EXPECT_NEAR(controls[i].units.top, units[i].top, 1) << controls[i].text;
        EXPECT_NEAR(controls[i].units.right, units[i].right, 1) << controls[i].text;
        EXPECT_NEAR(controls[i].units.bottom, units[i].bottom, 1) << controls[i].text;
    }
    EXPECT_TRUE(isDefault);
    const int width = dialogFrame.right - dialogFrame.left;
    const int height = dialogFrame.bottom - dialogFrame.top;
    // Integer halves here, double halves in the dialog procedure, so the two can differ by a
    // pixel.
    EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2, dialogFrame.left, 1) << "centred";
    EXPECT_NEAR(GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2, dialogFrame.top, 1) << "centred";
}

TEST(ErrorReportTest, TheDetailsNameTheMakerOrUs)
{
    const struct
    {
        const char* maker;
        const char* lastLine;
    } cases[] = {
        {"Test Maker", "Please tell Test Maker about this problem."},
        {"", "Please tell us about this problem."},
    };
    for (const auto& c : cases)
    {
        SetCrashReportProduct(kTestProduct, ProductKey(), c.maker);
        std::string details;
        std::thread reader([&] {
            HWND dialog = WaitForReportDialog();
            if (!dialog)
                return;
            details = ControlText(dialog, IDC_ERROR_DETAILS);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        RunErrorReportDialog();
        reader.join();
        // Takes the text after the last newline; with no newline, rfind's npos + 1 wraps to 0 and
        // the whole text is compared.
        EXPECT_EQ(c.lastLine, details.substr(details.rfind('\n') + 1)) << details;
    }
}

namespace
{
// Keeps copies of what CMapiMail passed to the send function, so the test can check them after
// Send returns.
struct SentMapiMail
{
    std::string subject;
    std::string text;
    std::vector<std::pair<ULONG, std::string>> recipients;
    std::vector<std::pair<ULONG, std::string>> files;
    FLAGS flags = 0;
    // The status the recorder returns, so each case can choose how the send "went".
    ULONG answer = SUCCESS_SUCCESS;
};
// Global because the recorder is handed over as a plain function pointer with no context of the
// test's own.
SentMapiMail g_SentMapiMail;

// Copies every string and pair at once because the message belongs to CMapiMail and is only valid
// during the call.
ULONG WINAPI RecordMapiSendMail(LHANDLE, ULONG_PTR, lpMapiMessage message, FLAGS flags, ULONG)
{
    g_SentMapiMail.subject = message->lpszSubject;
    g_SentMapiMail.text = message->lpszNoteText;
    g_SentMapiMail.flags = flags;
    for (ULONG i = 0; i < message->nRecipCount; ++i)
        g_SentMapiMail.recipients.emplace_back(message->lpRecips[i].ulRecipClass, message->lpRecips[i].lpszAddress);
    for (ULONG i = 0; i < message->nFileCount; ++i)
        g_SentMapiMail.files.emplace_back(message->lpFiles[i].nPosition, message->lpFiles[i].lpszPathName);
    return g_SentMapiMail.answer;
}
}  // namespace

// Two attachments turn "body" into "body  ": one blank per file, at positions 4 and 5 right after
// the four letters. An empty attachment name still passes the path. A user abort or login failure
// counts as sent, while other failures do not, and GetLastResult keeps the raw status.
TEST(ErrorReportTest, MapiMailPlacesFilesOnBlanksAfterTheText)
{
    const CMakerValues values;
    values.Set(kErrorReportRecipientValue, "support@example.org");
    g_SentMapiMail = SentMapiMail();
    CMapiMail mail(RecordMapiSendMail);
    mail.AddSupportRecipient();
    mail.AddCcRecipient("copy@example.org");
    mail.AddAttachment("C:\\a.log", "a.txt");
    mail.AddAttachment("C:\\b.dmp", "");
    mail.SetSubject("Error report");
    mail.SetText("body");
    EXPECT_TRUE(mail.Send());
    EXPECT_EQ(0, mail.TakeError());

    EXPECT_EQ("Error report", g_SentMapiMail.subject);
    EXPECT_EQ("body  ", g_SentMapiMail.text);
    EXPECT_EQ(static_cast<FLAGS>(MAPI_LOGON_UI), g_SentMapiMail.flags);
    const std::vector<std::pair<ULONG, std::string>> recipients = {{MAPI_TO, "support@example.org"},
                                                                   {MAPI_CC, "copy@example.org"}};
    EXPECT_EQ(recipients, g_SentMapiMail.recipients);
    const std::vector<std::pair<ULONG, std::string>> files = {{4, "C:\\a.log"}, {5, "C:\\b.dmp"}};
    EXPECT_EQ(files, g_SentMapiMail.files);

    const struct
    {
        ULONG answer;
        bool sent;
    } answers[] = {{SUCCESS_SUCCESS, true}, {MAPI_USER_ABORT, true}, {MAPI_E_LOGIN_FAILURE, true},
                   {MAPI_E_FAILURE, false}, {MAPI_E_INSUFFICIENT_MEMORY, false}};
    for (const auto& a : answers)
    {
        g_SentMapiMail = SentMapiMail();
        g_SentMapiMail.answer = a.answer;
        CMapiMail answered(RecordMapiSendMail);
        answered.AddEmptyRecipient();
        EXPECT_EQ(a.sent, answered.Send()) << a.answer;
        EXPECT_EQ(a.answer, answered.GetLastResult());
    }
}
