/*
 * Tests the log's line stamping, LogPrint's handling of open lines and long messages, CLogFile's
 * line limit with its queue of kept messages, opening files, logging again from inside a Write,
 * concurrent writers, the ring of FormatTemp buffers and LogInternalError's path shortening. Real
 * clock times vary, so stamped text is matched against regular expressions built by StampPattern.
 * Tests that look at GlobalLog read it through CLogCapture.
 */
#include "Engine/Utils/Log.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
// Matches any "HH:MM:SS:mmmm - " stamp of the form AppendStamp writes, since the tests run at any
// time of day.
const char kStamp[] = "[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4} - ";

// Builds a full-match pattern from a literal body. For example, "@a.b\n" becomes kStamp, then
// "a\.b", then a newline, so only a stamp followed by exactly "a.b" and a line end matches.
std::string StampPattern(const std::string& body)
{
    // "@" in the body stands for one time stamp.
    std::string pattern;
    for (char c : body)
    {
        // Characters are escaped one at a time: the bracket class lists the regex metacharacters,
        // and "\$&" puts a backslash before the matched one.
        if (c == '@')
            pattern += kStamp;
        else if (c == '\n')
            pattern += "\n";
        else
            pattern += std::regex_replace(std::string(1, c), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    }
    return pattern;
}
}  // namespace

// The "a\nb\n" case shows that a trailing newline adds no stamp after it, while "a\n\nb" shows
// that a blank line is stamped like any other. An empty message at line start still gets a stamp
// and reports no line end.
TEST(StampLogText, StampsEachLineWithOneTime)
{
    SYSTEMTIME time = {};
    time.wHour = 9;
    time.wMinute = 5;
    time.wSecond = 3;
    time.wMilliseconds = 42;
    const struct
    {
        bool atLineStart;
        const char* message;
        const char* stamped;
        bool endsLine;
    } cases[] = {
        {true, "abc", "09:05:03:0042 - abc", false},
        {false, "def\n", "def\n", true},
        {true, "a\nb\n", "09:05:03:0042 - a\n09:05:03:0042 - b\n", true},
        {true, "a\n\nb", "09:05:03:0042 - a\n09:05:03:0042 - \n09:05:03:0042 - b", false},
        {true, "", "09:05:03:0042 - ", false},
    };
    for (const auto& c : cases)
    {
        std::string stamped;
        EXPECT_EQ(c.endsLine, StampLogText(c.atLineStart, time, c.message, stamped)) << c.message;
        EXPECT_EQ(c.stamped, stamped) << c.message;
    }
}

// The empty "%s" message writes a bare stamp and clears the line-start flag. "x\n" then continues
// that stamped line, which is why the pattern shows only one stamp before "x".
TEST(LogPrint, ContinuesOpenLinesAndStampsFirstMessage)
{
    CLogFile log;
    LogPrint(log, "abc");
    LogPrint(log, "def\n");
    LogPrint(log, "%s\n%s\n", "a", "b");
    LogPrint(log, "%s", "");
    LogPrint(log, "x\n");
    EXPECT_TRUE(std::regex_match(log.GetText(), std::regex(StampPattern("@abcdef\n@a\n@b\n@x\n")))) << log.GetText();
}

// FormatInto gives vsnprintf kLogMessageMax + 1 bytes, so the 20000 'z' survive only as
// kLogMessageMax characters after the 16-character stamp.
TEST(LogPrint, CutsLongMessages)
{
    CLogFile log;
    const std::string longText(20000, 'z');
    LogPrint(log, "%s", longText.c_str());
    const std::string text = log.GetText();
    ASSERT_GT(text.size(), kLogMessageMax);
    EXPECT_EQ(std::string(kLogMessageMax, 'z'), text.substr(text.size() - kLogMessageMax));
    EXPECT_EQ(strlen("00:00:00:0000 - ") + kLogMessageMax, text.size());
}

// With limit 3, the third Write drops the counter to zero and appends the warning. m4 to m20 then
// go to the kept queue, and only the last ten (m11 to m20) stay in it.
TEST(CLogFile, LimitSuspendsAndKeepsLastTenMessages)
{
    CLogFile log;
    log.SetLineLimit(3);
    for (int i = 1; i <= 20; ++i)
        log.Write("m" + std::to_string(i) + "\n");
    EXPECT_EQ("m1\nm2\nm3\nWARNING! Maximum lines count was reached. Logging was suspended.\n", log.GetText());

    // Any nonzero counter sends writes straight to the text, while the kept queue waits.
    log.SetLineLimit(5);
    log.Write("n1\n");
    EXPECT_EQ(std::string::npos, log.GetText().find("m11")) << "queued messages stay queued";

    // Write decrements only a positive counter, so -2 acts as no limit but never empties the
    // queue.
    log.SetLineLimit(-2);
    log.Write("n2\n");
    EXPECT_EQ(std::string::npos, log.GetText().find("m11")) << "only -1 writes out the queue";

    // The kept messages land after n1 and n2, so the final text is not in arrival order.
    log.SetLineLimit(-1);
    std::string expected = "m1\nm2\nm3\nWARNING! Maximum lines count was reached. Logging was suspended.\nn1\nn2\n";
    for (int i = 11; i <= 20; ++i)
        expected += "m" + std::to_string(i) + "\n";
    EXPECT_EQ(expected, log.GetText());
    log.Write("after\n");
    EXPECT_EQ(expected + "after\n", log.GetText());
}

// Open truncates the file with "w+", so "before" exists only in the memory text. GetName stays
// empty until an Open succeeds and then holds the full path.
TEST(CLogFile, FileHoldsOnlyWhatCameAfterOpen)
{
    CLogFile log;
    LogPrint(log, "before\n");
    EXPECT_EQ("", log.GetName());
    const char* path = "logtest.txt";
    ASSERT_TRUE(log.Open(path));
    EXPECT_NE(std::string::npos, log.GetName().find("logtest.txt"));
    LogPrint(log, "after\n");

    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_TRUE(std::regex_match(content.str(), std::regex(StampPattern("@after\n")))) << content.str();
    EXPECT_NE(std::string::npos, log.GetText().find("before"));
    log.Close();
    std::remove(path);
}

// OpenWithMode returns before Close when fopen fails, so the memory log and the empty name stay as
// they were.
TEST(CLogFile, OpenFailureKeepsMemoryLog)
{
    CLogFile log;
    EXPECT_FALSE(log.Open("no-such-folder\\x\\log.txt"));
    LogPrint(log, "kept\n");
    EXPECT_NE(std::string::npos, log.GetText().find("kept"));
    EXPECT_EQ("", log.GetName());
}

// A log whose writing logs again on the same thread, as the crash handler does when a fault strikes
// while a message is on its way.
class CReportingLog : public CLog
{
public:
    bool Write(const std::string& text) override
    {
        m_strWritten += text;
        LogPrint(GlobalLog, "%s", FormatTemp("report of %s\n", "the fault"));
        return true;
    }

    std::string m_strWritten;
};

// LogPrint holds the recursive lock while it calls Write. The nested LogPrint and FormatTemp on
// the same thread take that lock again instead of blocking.
TEST(LogPrint, ALogWrittenFromWithinAMessageGoesThrough)
{
    CReportingLog reporting;
    const CLogCapture capture;
    LogPrint(reporting, "first %s\n", "message");
    EXPECT_NE(std::string::npos, reporting.m_strWritten.find("first message\n"));
    EXPECT_TRUE(capture.Contains("report of the fault\n"));
}

// Even-numbered threads go through LogPrint and odd ones call Write, and both paths take the same
// lock. Every 17-character message must therefore be found whole: 4 × 2000 = 8000 copies.
TEST(CLogFile, MessagesFromSeveralThreadsAllArriveWhole)
{
    // Worker threads log through LogPrint while others write to the log directly.
    CLogFile log;
    constexpr int kThreads = 4;
    constexpr int kMessages = 2000;
    const std::string message = "0123456789abcdef\n";
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&log, &message, t] {
            for (int i = 0; i < kMessages; ++i)
            {
                if (t % 2 == 0)
                    LogPrint(log, "%s", message.c_str());
                else
                    log.Write(message);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    const std::string text = log.GetText();
    size_t count = 0;
    for (size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1))
        ++count;
    EXPECT_EQ(size_t(kThreads) * kMessages, count);
}

// Calls 1 to 10 use all ten buffers, so call 11 reuses the first buffer and overwrites its "1"
// with "11".
TEST(FormatTemp, RotatesTenBuffers)
{
    const char* first = FormatTemp("%d", 1);
    for (int i = 2; i <= 10; ++i)
        FormatTemp("%d", i);
    EXPECT_EQ(first, FormatTemp("%d", 11));
    EXPECT_STREQ("11", first);
}

// Everything up to the slash before "Corvane/" is cut, ".cpp" after the last dot is dropped, and
// the remaining slashes become backslashes.
TEST(LogInternalError, NamesSourceRelativeToTreeWithoutExtension)
{
    const CLogCapture capture;
    LogInternalError("/work/x/Corvane/src/Graphics/RenderToTexture.cpp", 17);
    EXPECT_TRUE(capture.Contains("Error in Corvane\\src\\Graphics\\RenderToTexture, line 17\n"));
}
