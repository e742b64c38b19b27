#include "Engine/Storage/TuningStorage.h"

#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"
#include "Engine/Tuning/TuningControl.h"
#include "TestFolder.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <limits>

namespace
{
// A disk folder behind the program's resources for as long as the object lives.
class StorageFolder
{
public:
    explicit StorageFolder(const std::string& name) : m_Folder(name)
    {
        m_Storage.SetRoot(m_Folder.GetPath().c_str());
        Storage::GetMainStorage()->AddStorage(&m_Storage, false);
    }
    ~StorageFolder() { Storage::GetMainStorage()->RemoveStorage(&m_Storage); }
    const CTestFolder& GetFolder() const { return m_Folder; }

private:
    CTestFolder m_Folder;
    Storage::CDiskStorage m_Storage;
};
}  // namespace

TEST(TuningStorage, StorageLinesSplitAtEverySeparator)
{
    StorageFolder folder("TuningStorageLines");
    folder.GetFolder().WriteFile("lines.txt", "a\r\nb\n");
    std::vector<std::string> lines = {"old"};
    ReadLinesFromStorage("lines.txt", lines);
    EXPECT_EQ((std::vector<std::string>{"a", "", "b", ""}), lines);

    folder.GetFolder().WriteFile("empty.txt", "");
    for (const char* name : {"empty.txt", "missing.txt"})
    {
        const CLogCapture log;
        ReadLinesFromStorage(name, lines);
        EXPECT_EQ((std::vector<std::string>{"a", "", "b", ""}), lines);
        EXPECT_NE(std::string::npos,
                  log.Text().find(std::string("Error: Failed to open strings file name \"") + name + "\"."));
    }
}

TEST(TuningStorage, LoadsThroughTheStorage)
{
    StorageFolder folder("TuningStorageLoad");
    folder.GetFolder().WriteFile("values.txt", "A.x 1\r\n#A.y 2\r\n(A.y)\r\n");
    TuningControl control;
    EXPECT_TRUE(control.LoadFromStorage("values.txt", 1));
    EXPECT_FALSE(control.GetRoot().FindLeaf({"A", "y"})->IsHidden());
    EXPECT_EQ("A.y", control.GetCursorPath());
    EXPECT_FALSE(control.LoadFromStorage("absent.txt", 1));
}

namespace
{
std::string Repeat(const std::string& piece, int count, const char* separator)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? separator : "") + piece;
    return text;
}

std::string ManyLeaves(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Wide.p" + std::to_string(i) + " " + std::to_string(i) + "\n";
    return text;
}

size_t Depth(const TuningControl::CBranch& branch)
{
    size_t depth = 0;
    for (const TuningControl::CBranch* next = &branch; !next->GetBranches().empty();
         next = &next->GetBranches().front().second)
        ++depth;
    return depth;
}
}  // namespace

// Control files the program did not write: each is answered at once, with its log line, and never
// takes the program down.
TEST(TuningStorage, HostileControlFiles)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::string deepPath = Repeat("a", 20000, ".");
    const struct
    {
        const char* what;
        std::string text;
        bool result;
        const char* log;  // a text the log must receive, or "" for none
        std::function<void(TuningControl&)> check;
    } cases[] = {
        {"a path of 20,000 parts", deepPath + " 1\nB.x 2\n", false,
         "hostile.txt : Error: A path of more than 64 parts is refused [Line: 1; Column: 1]",
         [](TuningControl& control) { EXPECT_TRUE(control.GetRoot().GetBranches().empty()); }},
        {"a path of 64 parts", Repeat("a", 64, ".") + " 1\n", true, "",
         [](TuningControl& control) { EXPECT_EQ(63u, Depth(control.GetRoot())); }},
        {"a deep cursor", "A.x 1\n(" + deepPath + ")\n", false, "[Line: 2; Column: 1]",
         [](TuningControl& control) { EXPECT_EQ("", control.GetCursorPath()); }},
        {"a deep expansion", "A.x 1\n%" + deepPath + "\n", false, "A path of more than 64 parts is refused",
         [](TuningControl& control) { EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "x"})); }},
        {"100,000 leaves in one branch", ManyLeaves(100000), true, "",
         [](TuningControl& control) {
             ASSERT_EQ(1u, control.GetRoot().GetBranches().size());
             EXPECT_EQ(100000u, control.GetRoot().GetBranches().front().second.GetLeaves().size());
             EXPECT_EQ(99999.0f, control.GetRoot().FindLeaf({"Wide", "p99999"})->GetValues()[0]);
         }},
        {"a byte-order mark and blank lines", "\xEF\xBB\xBF" "A.x 1\r\n   \r\n\t\r\nA.y 2\r\n", true, "",
         [](TuningControl& control) { EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "y"})); }},
        {"carriage returns alone", "A.x 1\rA.y 2\r(A.y)\r", true, "",
         [](TuningControl& control) { EXPECT_EQ("A.y", control.GetCursorPath()); }},
        {"trailing text on the third line", "A.x 1\r\n\r\nA.y 2 junk\r\n", false,
         "hostile.txt : Error: Expected command or object tag [Line: 3; Column: 7]",
         [](TuningControl& control) {
             EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "x"}));
             EXPECT_EQ(nullptr, control.GetRoot().FindLeaf({"A", "y"}));
         }},
        {"a range cut mid-line", "A.y 5 <0, 10>\nA.y 150 <0, 1", false,
         "hostile.txt : Error: Expected command or object tag [Line: 2; Column: 9]",
         [](TuningControl& control) {
             const TuningControl::CLeaf* const leaf = control.GetRoot().FindLeaf({"A", "y"});
             EXPECT_EQ(std::vector<float>{5.0f}, leaf->GetValues());
             EXPECT_EQ(10.0f, leaf->GetInfo().m_fMax);
         }},
        {"a line that starts with a zero byte", std::string("A.x 1\n\0A.y 2\n", 13), false,
         "hostile.txt : Error: Unrecognised line, the rest of the file is skipped [Line: 2; Column: 1]",
         [](TuningControl& control) { EXPECT_EQ(nullptr, control.GetRoot().FindLeaf({"A", "y"})); }},
        {"infinities", "A.x inf\nA.y[] -inf; inf\n", true, "",
         [inf](TuningControl& control) {
             EXPECT_EQ(std::vector<float>{inf}, control.GetRoot().FindLeaf({"A", "x"})->GetValues());
             EXPECT_EQ((std::vector<float>{-inf, inf}), control.GetRoot().FindLeaf({"A", "y"})->GetValues());
         }},
        {"values outside their range", "A.x 1\nA.y 150 <0, 100>\n", true,
         "hostile.txt : Warning: A.y: the value 150 is outside its range and becomes 100 [Line: 2;",
         [](TuningControl& control) {
             EXPECT_EQ(std::vector<float>{100.0f}, control.GetRoot().FindLeaf({"A", "y"})->GetValues());
         }},
        {"a line of 100,000 bytes", "A.x[] " + Repeat("1", 50000, ";") + "\nA.y 2\n", true, "",
         [](TuningControl& control) { EXPECT_EQ(50000, control.GetRoot().FindLeaf({"A", "x"})->GetValueCount()); }},
        {"an empty file", "", false, "Error: Failed to open strings file name \"hostile.txt\".",
         [](TuningControl& control) { EXPECT_TRUE(control.GetRoot().GetBranches().empty()); }},
    };
    StorageFolder folder("TuningStorageHostile");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.GetFolder().WriteFile("hostile.txt", c.text);
        const CLogCapture log;
        const auto start = std::chrono::steady_clock::now();
        {
            TuningControl control;
            EXPECT_EQ(c.result, control.LoadFromStorage("hostile.txt", 2));
            c.check(control);
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Printed, not checked: the figure shows that no input takes quadratic time.
        std::cout << c.what << ": " << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()
                  << " ms\n";
        EXPECT_TRUE(log.Contains(c.log)) << log.Text().substr(0, 2000);
    }
}
