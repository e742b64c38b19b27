/*
 * Checks CMailMessage's output byte for byte: the header lines, single and multipart layouts,
 * base64 line splitting, empty and unreadable files, and that MailReadCallback hands over the same
 * bytes whether its buffer is large or tiny. Files are written into a test folder, and the
 * expected base64 lines are built from repeated four-character groups.
 */
#include "Engine/CrashReport/MailMessage.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The boundary as a part separator; followed by "--" it closes the mail.
const char kBoundaryLine[] = "--==cd42448edf10bca4640bc7d6365e1961==";

// The whole mail as NextLine hands it out.
std::string AllLines(CMailMessage& mail)
{
    std::string text;
    text += mail.NextLine();
    while (mail.HasMoreLines())
        text += mail.NextLine();
    return text;
}

// Counts CRLF pairs, stepping past each one so that no pair is counted twice.
size_t LineCount(const std::string& text)
{
    size_t count = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++count;
    return count;
}

CMailMessage HeaderedMail()
{
    CMailMessage mail;
    mail.SetRecipient("support@example.org");
    mail.SetSender("Pond_Saver@example.org", "Pond Saver");
    mail.SetSubject("Crash report data");
    return mail;
}

const char kHeaders[] = "To: <support@example.org>\r\n"
                        "From: Pond Saver <Pond_Saver@example.org>\r\n"
                        "Subject: Crash report data\r\n";

std::string PartHeaders(const std::string& name)
{
    return "Content-Type: application/x-msdownload; name=\"" + name + "\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
}
}  // namespace

TEST(MailMessageTest, LaysOutSingleAndMultiPartMails)
{
    const CTestFolder folder("MailMessageFiles");
    const std::string fiftyFive = folder.WriteFile("fifty-five.log", std::string(55, 'a'));
    const std::string fiftyFour = folder.WriteFile("fifty-four.bin", std::string(54, 'b'));
    const std::string empty = folder.WriteFile("empty.bin", "");
    // 18 groups of four characters make 72 characters, the whole 54-byte file on one full line.
    const std::string line54 = [] {
        std::string line;
        for (int i = 0; i < 18; ++i)
            line += "YmJi";
        return line;
    }();
    // The first 54 of the 55 bytes fill one line; the last byte becomes the separate
    // four-character line "YQ==".
    const std::string line55a = [] {
        std::string line;
        for (int i = 0; i < 18; ++i)
            line += "YWFh";
        return line;
    }();
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> attachments;
        std::string body;
    } cases[] = {
        {"no attachment", {}, ""},
        {"one file of 55 bytes: a line of 72 and one of 4, the part headers end the mail's headers",
         {{fiftyFive, "Pond.txt"}},
         PartHeaders("Pond.txt") + line55a + "\r\nYQ==\r\n\r\n\r\n"},
        {"a file of 54 bytes gives one full line", {{fiftyFour, "dump.dmp"}}, PartHeaders("dump.dmp") + line54 + "\r\n\r\n\r\n"},
        {"an empty file gives no line", {{empty, "empty.bin"}}, PartHeaders("empty.bin") + "\r\n\r\n"},
        {"an unreadable file is left out", {{folder.GetPath() + "\\missing.dmp", "missing.dmp"}, {fiftyFour, ""}},
         PartHeaders("fifty-four.bin") + line54 + "\r\n\r\n\r\n"},
        {"two files: multipart with boundary lines",
         {{fiftyFive, "Pond.txt"}, {fiftyFour, "minidump.dmp"}},
         std::string("Content-Type: multipart/mixed; boundary=\"==cd42448edf10bca4640bc7d6365e1961==\"\r\n\r\n") +
             kBoundaryLine + "\r\n" + PartHeaders("Pond.txt") + line55a + "\r\nYQ==\r\n\r\n\r\n" + kBoundaryLine +
             "\r\n" + PartHeaders("minidump.dmp") + line54 + "\r\n\r\n\r\n" + kBoundaryLine + "--\r\n"},
    };
    for (const auto& c : cases)
    {
        CMailMessage mail = HeaderedMail();
        for (const auto& attachment : c.attachments)
            mail.AddAttachment(attachment.first, attachment.second);
        EXPECT_EQ(kHeaders + c.body, AllLines(mail)) << c.name;
        // After the last line both reading calls report the end: no more lines and an empty
        // string.
        EXPECT_FALSE(mail.HasMoreLines()) << c.name;
        EXPECT_EQ("", mail.NextLine()) << c.name;
    }
}

TEST(MailMessageTest, ReadCallbackHandsOverLinesAndSplitsWhatDoesNotFit)
{
    const CTestFolder folder("MailMessageRead");
    const std::string file = folder.WriteFile("data.bin", std::string(100, 'x'));
    CMailMessage expected = HeaderedMail();
    expected.AddAttachment(file, "data.bin");
    const std::string whole = AllLines(expected);

    // 16384 is larger than the whole mail, so each call gets one line; 7 forces lines to be split
    // across calls.
    for (const size_t bufferSize : {size_t(16384), size_t(7)})
    {
        CMailMessage mail = HeaderedMail();
        mail.AddAttachment(file, "data.bin");
        std::string received;
        std::vector<char> buffer(bufferSize);
        size_t calls = 0;
        for (size_t got; (got = MailReadCallback(buffer.data(), 1, buffer.size(), &mail)) != 0; ++calls)
            received.append(buffer.data(), got);
        EXPECT_EQ(whole, received) << bufferSize;
        if (bufferSize > whole.size())
        {
            // Only the large buffer has one call per line; the small one needs more calls.
            EXPECT_EQ(LineCount(whole), calls) << "one line a call";
        }
    }

    CMailMessage mail = HeaderedMail();
    char buffer[64];
    // A zero element size or count returns 0 before any line is taken.
    EXPECT_EQ(0u, MailReadCallback(buffer, 0, sizeof(buffer), &mail));
    EXPECT_EQ(0u, MailReadCallback(buffer, 1, 0, &mail));
    EXPECT_EQ(std::string(kHeaders).find("\r\n") + 2, MailReadCallback(buffer, 1, sizeof(buffer), &mail));
}
