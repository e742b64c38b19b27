/*
 * Checks that unusual or malformed control files on disk are handled locally and quickly by both
 * LoadFile and Load. Each case is written to a test folder and loaded into a control that already
 * holds Before.x from LoadText. The test then checks the result, the log, which leaves exist, and
 * that Before.x kept its value and range. Two helpers build a long vector line and read a leaf's
 * first value.
 */
#include "Engine/Tuning/TuningControl.h"

#include "LogCapture.h"
#include "SecondsTaken.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using LoadCall = std::function<bool(TuningControl&, const std::string& path)>;

// Returns -1 for a missing leaf or one with no values, so a lost leaf fails the comparison instead
// of crashing.
float FirstValue(TuningControl& control, const std::vector<std::string>& path)
{
    const TuningControl::CLeaf* const leaf = control.GetRoot().FindLeaf(path);
    return leaf && !leaf->GetValues().empty() ? leaf->GetValues()[0] : -1.0f;
}

// Builds the path followed by the values 0 to count-1 joined by "; ", e.g. count 3 gives "P 0; 1;
// 2".
std::string VectorLine(const char* path, int count)
{
    std::string line = path;
    for (int i = 0; i < count; ++i)
        line += (i ? "; " : " ") + std::to_string(i);
    return line;
}
}  // namespace

// Control files on disk that the program did not write, through both disk loaders: each is answered
// at once with its log line, a failed line changes nothing and is skipped, and what was loaded before
// stays.
TEST(TuningLoad, HostileDiskFiles)
{
    const std::string longLine = VectorLine("Long.v[]", 400);  // about 2,300 bytes
    const struct
    {
        const char* what;
        std::string text;
        bool result;
        const char* log;  // what both loaders log ("" for nothing)
        std::vector<std::vector<std::string>> present;
        std::vector<std::vector<std::string>> absent;
    } cases[] = {
        {"carriage returns alone", "A.x 1\rA.y 2\rA.z 3\r", true, "", {{"A", "x"}, {"A", "y"}, {"A", "z"}}, {}},
        {"a line that starts with a zero byte", std::string("A.x 1\n\0A.y 2\nA.z 3\n", 19), false,
         "hostile.txt : Error: Unrecognised line, it is skipped [Line: 2; Column: 1]",
         {{"A", "x"}, {"A", "z"}},
         {{"A", "y"}}},
        {"a bad line after one of 2,300 bytes", longLine + "\nbroken\nA.z 3\n", false,
         "hostile.txt : Error: Unrecognised line, it is skipped [Line: 2; Column: 7]",
         {{"Long", "v"}, {"A", "z"}},
         {}},
        {"trailing text on a line of 1,100 bytes", "A.x 1\nA.y 2 " + std::string(1100, 'x') + "\nA.z 3\n", false,
         "hostile.txt : Error: Expected command or object tag [Line: 2; Column: 7]",
         {{"A", "x"}, {"A", "z"}},
         {{"A", "y"}}},
        {"a range cut mid-line", "A.x 1\nBefore.x 150 <0, 1\n", false,
         "hostile.txt : Error: Expected command or object tag [Line: 2; Column: 14]",
         {{"A", "x"}},
         {}},
    };
    // Both disk loaders get the same file with mode 2; Load's resource id is only used when the
    // file is absent.
    const struct
    {
        const char* name;
        LoadCall load;
    } loaders[] = {
        {"LoadFile", [](TuningControl& control, const std::string& path) { return control.LoadFile(path, 2); }},
        {"Load", [](TuningControl& control, const std::string& path) { return control.Load(path, 106, 2); }},
    };
    const CTestFolder folder("TuningLoadHostile");
    for (const auto& loader : loaders)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(loader.name) + ": " + c.what);
            // Each pass overwrites the same file name.
            const std::string path = folder.WriteFile("hostile.txt", c.text);
            TuningControl control;
            // Before.x with range <0, 10> is loaded first so the cut-range case, which names
            // Before.x again, can show that a failed line leaves the old leaf alone.
            ASSERT_TRUE(control.LoadText("Before.x 7 <0, 10>\n", 2, "before"));
            const CLogCapture log;
            // Starts opposite to the expected result, so the check fails if the load never assigns
            // it.
            bool result = !c.result;
            // Each load must finish within kHostileInputSeconds, bounding the time a long line may
            // take.
            EXPECT_LT(SecondsTaken([&] { result = loader.load(control, path); }), kHostileInputSeconds);
            EXPECT_EQ(c.result, result);
            if (*c.log)
                EXPECT_TRUE(log.Contains(c.log)) << log.Text().substr(0, 2000);
            else
                EXPECT_EQ("", log.Text());
            for (const auto& leaf : c.present)
                EXPECT_NE(nullptr, control.GetRoot().FindLeaf(leaf)) << leaf.back();
            for (const auto& leaf : c.absent)
                EXPECT_EQ(nullptr, control.GetRoot().FindLeaf(leaf)) << leaf.back();
            // In the cut-range case "Before.x 150 <0, 1" fails at column 14 where the unclosed
            // range starts, so Before.x keeps 7 and max 10 rather than a clamped value.
            EXPECT_EQ(7.0f, FirstValue(control, {"Before", "x"}));
            EXPECT_EQ(10.0f, control.GetRoot().FindLeaf({"Before", "x"})->GetInfo().m_fMax);
        }
    }
}
