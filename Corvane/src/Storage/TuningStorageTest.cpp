/*
 * Tests how control files and text lists are read through the main storage, writing real files
 * into a disk folder that is mounted for as long as a StorageFolder object lives. One test checks
 * line splitting and the log for empty or missing files, one loads a small control file, one feeds
 * hostile inputs case by case with a printed timing, and one runs three loaders over the same text
 * and compares a text dump of each resulting tree. Every case writes its file first and captures
 * the log only around the load, so the expected log text comes from that load alone.
 */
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
    // The folder is built in the initializer list, then its path becomes the disk storage's root
    // and the storage joins the main storage, so a name like "lines.txt" resolves inside this
    // folder.
    explicit StorageFolder(const std::string& name) : m_Folder(name)
    {
        m_Storage.SetRoot(m_Folder.GetPath().c_str());
        Storage::GetMainStorage()->AddStorage(&m_Storage, false);
    }
    // Removing the storage here keeps a later test from reaching this test's files through the
    // main storage.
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
    // The "old" entry shows that a successful read replaces the vector's contents rather than
    // appending to them.
    std::vector<std::string> lines = {"old"};
    ReadLinesFromStorage("lines.txt", lines);
    // Each "\n" and each "\r" is a separator of its own, so "a\r\nb\n" splits into "a", an empty
    // piece between "\r" and "\n", "b", and an empty piece after the final "\n".
    EXPECT_EQ((std::vector<std::string>{"a", "", "b", ""}), lines);

    folder.GetFolder().WriteFile("empty.txt", "");
    // An empty file and an absent one fail the same check in the reader, so neither touches the
    // vector and both log the same error with their name.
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
    // A missing file makes LoadFromStorage hand an empty text to LoadText, and the load is
    // expected to report failure.
    EXPECT_FALSE(control.LoadFromStorage("absent.txt", 1));
}

namespace
{
// Joins count copies of piece with the separator only between them: Repeat("a", 3, ".") gives
// "a.a.a", a path of three parts.
std::string Repeat(const std::string& piece, int count, const char* separator)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? separator : "") + piece;
    return text;
}

// One line per leaf, from "Wide.p0 0" to "Wide.p<count-1> <count-1>", all under the single branch
// Wide.
std::string ManyLeaves(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Wide.p" + std::to_string(i) + " " + std::to_string(i) + "\n";
    return text;
}

// Counts levels by following each branch's first child branch until one has none; a path of 64
// parts gives 63 nested branches with the last part as a leaf, so its depth is 63.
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
    // Twenty thousand parts joined by dots, far past the 64-part limit that the expected log
    // messages name.
    const std::string deepPath = Repeat("a", 20000, ".");
    const struct
    {
        const char* what;
        std::string text;
        bool result;
        const char* log;  // a text the log must receive, or "" for none
        // Runs on the loaded control before it is destroyed, to check which parts of the file
        // survived.
        std::function<void(TuningControl&)> check;
    } cases[] = {
        {"a path of 20,000 parts", deepPath + " 1\nB.x 2\n", false,
         "hostile.txt : Error: A path of more than 64 parts is refused [Line: 1; Column: 1]",
         [](TuningControl& control) {
             ASSERT_EQ(1u, control.GetRoot().GetBranches().size());
             EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"B", "x"}));
         }},
        {"a path of 64 parts", Repeat("a", 64, ".") + " 1\n", true, "",
         [](TuningControl& control) { EXPECT_EQ(63u, Depth(control.GetRoot())); }},
        {"a deep cursor", "A.x 1\n(" + deepPath + ")\n", false, "[Line: 2; Column: 1]",
         [](TuningControl& control) { EXPECT_EQ("", control.GetCursorPath()); }},
        {"a deep expansion", "A.x 1\n%" + deepPath + "\n", false, "A path of more than 64 parts is refused",
         [](TuningControl& control) { EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "x"})); }},
        {"100,000 leaves in one branch", ManyLeaves(100000), true, "",
         [](TuningControl& control) {
             // All 100,000 lines share the branch Wide, so one branch must hold every leaf.
             ASSERT_EQ(1u, control.GetRoot().GetBranches().size());
             EXPECT_EQ(100000u, control.GetRoot().GetBranches().front().second.GetLeaves().size());
             // The last line, "Wide.p99999 99999", is read back as exactly 99999.0f.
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
        {"a line that starts with a zero byte", std::string("A.x 1\n\0A.y 2\nA.z 3\n", 19), false,
         "hostile.txt : Error: Unrecognised line, it is skipped [Line: 2; Column: 1]",
         [](TuningControl& control) {
             EXPECT_EQ(nullptr, control.GetRoot().FindLeaf({"A", "y"}));
             EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "z"}));
         }},
        {"infinities", "A.x inf\nA.y[] -inf; inf\n", true, "",
         [inf](TuningControl& control) {
             // "inf" and "-inf" are expected to load as float infinities with no error logged.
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
    // One folder serves every case; each iteration overwrites hostile.txt.
    StorageFolder folder("TuningStorageHostile");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.GetFolder().WriteFile("hostile.txt", c.text);
        const CLogCapture log;
        // The timer starts before the control is built and stops after the inner scope closes, so
        // destroying a large tree is counted too.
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
        // The log is checked after the control is gone; on failure only its first 2,000 characters
        // are printed, so a 100,000-byte line cannot flood the output.
        EXPECT_TRUE(log.Contains(c.log)) << log.Text().substr(0, 2000);
    }
}

namespace
{
// The tree as text: every leaf's path, flags and values, the open branches and the cursor.
void DumpBranch(const TuningControl::CBranch& branch, const std::string& path, std::string& dump)
{
    // Expanded branches get "open" lines, so the comparison also covers which branches are open.
    if (branch.m_bExpanded)
        dump += "open " + path + "\n";
    // Child branches are written before leaves, each in the order the containers yield them, so
    // equal trees give equal text.
    for (const auto& child : branch.GetBranches())
        DumpBranch(child.second, path + "." + child.first, dump);
    for (const auto& leaf : branch.GetLeaves())
    {
        dump += path + "." + leaf.first + (leaf.second.IsHidden() ? " hidden" : "");
        for (const float value : leaf.second.GetValues())
            dump += " " + std::to_string(value);
        dump += "\n";
    }
}

std::string Dump(TuningControl& control)
{
    std::string dump;
    // The root's path is empty, so every path starts with ".": leaf x under A dumps as ".A.x".
    DumpBranch(control.GetRoot(), "", dump);
    // The cursor line ends every dump, so a dump is never empty.
    return dump + "cursor " + control.GetCursorPath() + "\n";
}
}  // namespace

// The three loaders of a control file that names a path take the same text the same way: a line that
// fails is logged with its place and skipped, the lines after it are read, and the same parameters
// result whichever loader read it.
TEST(TuningStorage, TheThreeLoadersKeepTheSameParameters)
{
    const struct
    {
        const char* what;
        std::string text;
        bool result;
        std::vector<const char*> logs;  // texts the log must receive from every loader
        // Leaf paths that every loader must find after the load.
        std::vector<std::vector<std::string>> present;
    } cases[] = {
        {"two bad lines between good ones", "A.x 1\nbroken line\n%A\nA.y 2\n?\n(A.y)\nA.z 3\n", false,
         {"values.txt : Error: Unrecognised line, it is skipped [Line: 2; Column: 7]",
          "values.txt : Error: Unrecognised line, it is skipped [Line: 5; Column: 1]"},
         {{"A", "x"}, {"A", "y"}, {"A", "z"}}},
        {"trailing text, then a range cut short", "A.x 1 junk\nA.y 2 <0, 1\nA.z 3\n", false,
         {"values.txt : Error: Expected command or object tag [Line: 1; Column: 7]",
          "values.txt : Error: Expected command or object tag [Line: 2; Column: 7]"},
         {{"A", "z"}}},
        {"a zero byte and a path too deep", std::string("\0A.x 1\n", 7) + Repeat("a", 65, ".") + " 1\nA.z 3\n", false,
         {"values.txt : Error: Unrecognised line, it is skipped [Line: 1; Column: 1]",
          "values.txt : Error: A path of more than 64 parts is refused [Line: 2; Column: 1]"},
         {{"A", "z"}}},
        {"a vector of 700 values and a path of 1,041 bytes",
         "A.v[] " + Repeat("0.25", 700, "; ") + "\nPath." + std::string(1036, 'N') + " 4\n", true, {},
         {{"A", "v"}, {"Path", std::string(1036, 'N')}}},
    };
    StorageFolder folder("TuningStorageAgree");
    // A Windows path to the same file that the storage reads as "values.txt", so all three loaders
    // read one file.
    const std::string path = folder.GetFolder().GetPath() + "\\values.txt";
    const struct
    {
        const char* name;
        std::function<bool(TuningControl&)> load;
    } loaders[] = {
        {"LoadFile", [&path](TuningControl& control) { return control.LoadFile(path, 2); }},
        {"Load", [&path](TuningControl& control) { return control.Load(path, 106, 2); }},
        {"LoadFromStorage", [](TuningControl& control) { return control.LoadFromStorage("values.txt", 2); }},
    };
    for (const auto& c : cases)
    {
        // Each case writes the file once, and all three loaders then read that same text.
        folder.GetFolder().WriteFile("values.txt", c.text);
        std::string first;
        for (const auto& loader : loaders)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + loader.name);
            TuningControl control;
            const CLogCapture log;
            EXPECT_EQ(c.result, loader.load(control));
            for (const char* expected : c.logs)
                EXPECT_TRUE(log.Contains(expected)) << log.Text().substr(0, 2000);
            for (const auto& leaf : c.present)
                EXPECT_NE(nullptr, control.GetRoot().FindLeaf(leaf)) << leaf.front();
            const std::string dump = Dump(control);
            // The first loader's dump becomes the reference and is compared with itself; because a
            // dump always holds the cursor line, first is empty only before the first loader runs.
            if (first.empty())
                first = dump;
            EXPECT_EQ(first, dump);
        }
    }
}
