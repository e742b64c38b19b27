/*
 * Drives the control-file line parser through TuningControl's loader one line at a time, then
 * reads back the tree under GetRoot to check each leaf's values and parameter info, and captures
 * the log to check which message a line produced. A table test covers every line form, and smaller
 * tests pin error columns, enumeration order, expansion lines, duplicate paths and whole-file
 * loading through LoadFile and Load. Each test builds its own TuningControl, so no tree or log
 * carries from one test to the next.
 */
#include "Engine/Utils/Log.h"
#include "Tuning/TuningInternal.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>

namespace
{
// One row's expected leaf, compared field by field with the leaf's values and CParamInfo after the
// line is parsed; min and max are only meaningful when hasMin or hasMax is set.
struct ExpectedLeaf
{
    const char* path;  // nullptr: no leaf is expected at "A.B"
    std::vector<float> values;
    int type;
    int stepExponent;
    int precision;
    bool hasMin;
    float min;
    bool hasMax;
    float max;
    bool hidden;
};

// Only the nullptr path is read for these rows, because the check stops before comparing any other
// field.
const ExpectedLeaf kNoLeaf = {nullptr, {}, 0, 0, -5, false, 0, false, 0, false};
}  // namespace

TEST(ControlFileLine, ParsesEveryForm)
{
    // Ends at the column label so the row matches wherever the trailing text begins; the separate
    // tests below pin the exact column.
    const char kTrailing[] = "Get : Error: Expected command or object tag [Line: 1; Column: ";
    const char kNotVector[] = "невекторный параметр содержит более одного значения";
    const char kUnknownType[] = "неизвестный тип параметра: flt";
    // Only the message prefix, so one constant serves any clamped value.
    const char kClamped[] = "Get : Warning: A.B: the value ";
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* line;
        // As the "#A.B 1" rows show, mode 0 adds no leaf, mode 1 adds a visible leaf and mode 2
        // adds a hidden one.
        int mode;
        bool result;
        // In these rows a second number sets stepExponent to the whole-number part of its base-ten
        // logarithm: 1000 gives 3, 5 gives 0, 0.05 gives -1 and 0.01 gives -2, while a negative
        // step or inf leaves 0. Precision stays -5 unless (int) or (bool) sets 0 or a suffix like
        // (-3) sets it; (int) gives type 1 and (bool) type 2.
        ExpectedLeaf leaf;
        const char* log;  // a text the log must receive, or "" for none
    } cases[] = {
        {"Tuning.BackgroundDispl.x 3.000000 <0.000000, > (int)", 2, true,
         {"Tuning.BackgroundDispl.x", {3}, 1, 0, 0, true, 0, false, 0, false}, ""},
        {"RefractCameraFOVFactor 1.150000 100000000376832.000000", 2, true,
         {"RefractCameraFOVFactor", {1.15f}, 0, 14, -5, false, 0, false, 0, false}, ""},
        {"Fish.Speed.Min 6.000000 1000.000000", 2, true, {"Fish.Speed.Min", {6}, 0, 3, -5, false, 0, false, 0, false}, ""},
        {"A.B 1 5", 2, true, {"A.B", {1}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"A.B 1 0.05", 2, true, {"A.B", {1}, 0, -1, -5, false, 0, false, 0, false}, ""},
        {"A.B 1 0.01", 2, true, {"A.B", {1}, 0, -2, -5, false, 0, false, 0, false}, ""},
        {"A.B 1 10", 2, true, {"A.B", {1}, 0, 1, -5, false, 0, false, 0, false}, ""},
        {"A.B 1 -0.1", 2, true, {"A.B", {1}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"Tuning.Colors.Values.r 0.400000 <0.000000, 1.000000> (-3)", 2, true,
         {"Tuning.Colors.Values.r", {0.4f}, 0, 0, -3, true, 0, true, 1, false}, ""},
        {"A.B 1; 2", 2, true, {"A.B", {2}, 0, 0, -5, false, 0, false, 0, false}, kNotVector},
        {"A.B[] 1; 2", 2, true, {"A.B", {1, 2}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"A.B 1 (int", 2, false, kNoLeaf, kTrailing},
        {"A.B 1 (flt)", 2, true, {"A.B", {1}, 0, 0, -5, false, 0, false, 0, false}, kUnknownType},
        {"A.B 1 (bool)", 2, true, {"A.B", {1}, 2, 0, 0, false, 0, false, 0, false}, ""},
        {"#A.B 1", 0, true, kNoLeaf, ""},
        {"#A.B 1", 1, true, {"A.B", {1}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"#A.B 1", 2, true, {"A.B", {1}, 0, 0, -5, false, 0, false, 0, true}, ""},
        {"A.B inf", 2, true, {"A.B", {kInf}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"A.B -inf", 2, true, {"A.B", {-kInf}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"A.B[] inf; -inf; 1", 2, true, {"A.B", {kInf, -kInf, 1}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"A.B 1 <-inf, inf>", 2, true, {"A.B", {1}, 0, 0, -5, true, -kInf, true, kInf, false}, ""},
        {"A.B 1 inf", 2, true, {"A.B", {1}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"A.B 1 0.001", 2, true, {"A.B", {1}, 0, -3, -5, false, 0, false, 0, false}, ""},
        {"A.B 150 <0, 100>", 2, true, {"A.B", {100}, 0, 0, -5, true, 0, true, 100, false}, kClamped},
        {"A.B -5 <0, >", 2, true, {"A.B", {0}, 0, 0, -5, true, 0, false, 0, false}, "the value -5 is outside"},
        {"A.B inf <, 2>", 2, true, {"A.B", {2}, 0, 0, -5, false, 0, true, 2, false}, "the value inf is outside"},
        {"A.B[] -1; 2; 9 <0, 5>", 2, true, {"A.B", {0, 2, 5}, 0, 0, -5, true, 0, true, 5, false}, "value 9 is"},
        {"A.B 1 (int) <0, 1>", 2, false, kNoLeaf, kTrailing},
        {"A.B 1 <0, 1> 0.1", 2, false, kNoLeaf, kTrailing},
        {"A.B 150 <0, 1", 2, false, kNoLeaf, kTrailing},
        {"A.B 1 // a trailing comment", 2, false, kNoLeaf, kTrailing},
        {"A.B 1 2", 2, true, {"A.B", {1}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"\tA.B 0.5 <, 2>\r\n", 2, true, {"A.B", {0.5f}, 0, 0, -5, false, 0, true, 2, false}, ""},
        {"01_4.x 2", 2, true, {"01_4.x", {2}, 0, 0, -5, false, 0, false, 0, false}, ""},
        {"A.B", 2, false, kNoLeaf, ""},
        {"// comment", 2, true, kNoLeaf, ""},
        {"  ; comment", 2, true, kNoLeaf, ""},
        {"\\ comment", 2, true, kNoLeaf, ""},
        {"  ", 2, true, kNoLeaf, ""},
        {" \t \r\n", 2, true, kNoLeaf, ""},
        {"", 2, true, kNoLeaf, ""},
        {"\r", 2, true, kNoLeaf, ""},
        {"\n", 2, true, kNoLeaf, ""},
        {"%A.B", 2, true, kNoLeaf, ""},
        {"(A.B)", 2, true, kNoLeaf, ""},
    };
    // A fresh control and log capture per row means a leaf or message from one row can never
    // satisfy another.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        TuningControl control;
        const CLogCapture capture;
        // In this table false comes only from malformed trailing text or a bare path; "A.B 1; 2"
        // without [] keeps the last value and logs kNotVector, and an out-of-range value is
        // clamped with a warning, both still returning true.
        EXPECT_EQ(c.result, control.GetLoader().ParseLine(c.line, c.mode));
        const std::string log = capture.Text();
        if (*c.log)
        {
            EXPECT_NE(std::string::npos, log.find(c.log)) << log;
        }
        else
        {
            // A row with no expected message must log nothing, so every accepted line stays
            // silent.
            EXPECT_EQ("", log);
        }

        const ExpectedLeaf& e = c.leaf;
        // Rows without a leaf still look up A.B, showing that comment, blank, expansion,
        // parenthesised and failed lines create nothing.
        TuningControl::CLeaf* leaf = control.GetRoot().FindLeaf(SplitTuningPath(e.path ? e.path : "A.B"));
        if (!e.path)
        {
            EXPECT_EQ(nullptr, leaf);
            continue;
        }
        // ASSERT ends the whole test, not just this row, when an expected leaf is missing.
        ASSERT_NE(nullptr, leaf);
        EXPECT_EQ(e.values, leaf->GetValues());
        const TuningControl::CParamInfo& info = leaf->GetInfo();
        EXPECT_EQ(e.type, info.m_iType);
        EXPECT_EQ(e.stepExponent, info.m_iStepExponent);
        EXPECT_EQ(e.precision, info.m_iPrecision);
        EXPECT_EQ(e.hasMin, info.m_bHasMin);
        EXPECT_EQ(e.hasMax, info.m_bHasMax);
        EXPECT_FLOAT_EQ(e.min, info.m_fMin);
        EXPECT_FLOAT_EQ(e.max, info.m_fMax);
        EXPECT_EQ(e.hidden, info.m_bHidden);
    }
}

TEST(ControlFileLine, TrailingTextIsReportedWhereItBegins)
{
    TuningControl control;
    const CLogCapture capture;
    // A tab moves the column to the next stop of four.
    EXPECT_FALSE(control.GetLoader().ParseLine("A.B 1\tjunk", 2));
    // "A.B 1" fills columns 1 to 5 and the tab sits at column 6, so junk begins at column 9, the
    // stop after 5.
    EXPECT_TRUE(capture.Contains("[Line: 1; Column: 9]")) << capture.Text();
}

TEST(ControlFileLine, ReadsEnumerationsInFileOrder)
{
    TuningControl control;
    // Entries keep the order written, and {Auto=2} shows the spaces around = are optional.
    EXPECT_TRUE(control.GetLoader().ParseLine("Fish.Mode 1 {Off = 0} {On = 1} {Auto=2}", 2));
    const auto& entries = control.GetRoot().FindLeaf({"Fish", "Mode"})->GetInfo().m_Enumeration;
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("Off", entries[0].first);
    EXPECT_EQ("Auto", entries[2].first);
    EXPECT_FLOAT_EQ(2.0f, entries[2].second);
}

TEST(ControlFileLine, ExpansionLinesOpenOnlyExistingNodes)
{
    TuningControl control;
    auto& loader = control.GetLoader();
    ASSERT_TRUE(loader.ParseLine("A.B.x 1", 2));
    ASSERT_TRUE(loader.ParseLine("A.C[] 1; 2", 2));
    // An expansion line marks an existing branch or vector leaf expanded without touching its
    // parent A, and an unknown path returns true while creating nothing.
    EXPECT_TRUE(loader.ParseLine("%A.B", 2));
    EXPECT_TRUE(loader.ParseLine("%A.C[]", 2));
    EXPECT_TRUE(loader.ParseLine("%A.X", 2));
    TuningControl::CBranch* a = control.GetRoot().FindChildBranch("A");
    EXPECT_FALSE(a->m_bExpanded);
    EXPECT_TRUE(a->FindChildBranch("B")->m_bExpanded);
    EXPECT_TRUE(a->FindChildLeaf("C")->m_bExpanded);
    EXPECT_EQ(nullptr, a->FindChildBranch("X"));
}

TEST(ControlFileLine, DuplicatePathReplacesAndIsLogged)
{
    TuningControl control;
    auto& loader = control.GetLoader();
    ASSERT_TRUE(loader.ParseLine("A.B 1", 2));
    const CLogCapture capture;
    // The second definition replaces the first whole, taking its value and int type, and logs the
    // duplicate path while still returning true.
    ASSERT_TRUE(loader.ParseLine("A.B 2 (int)", 2));
    EXPECT_TRUE(capture.Contains("неуникальное имя параметра ...A.B"));
    const TuningControl::CLeaf* leaf = control.GetRoot().FindLeaf({"A", "B"});
    EXPECT_EQ(std::vector<float>{2.0f}, leaf->GetValues());
    EXPECT_EQ(TuningControl::kTypeInt, leaf->GetInfo().m_iType);
}

TEST(ControlFileLoad, DiskFileTriesEveryLineAndRestoresTheCursor)
{
    const char* path = "ControlFileLoad.txt";
    {
        std::ofstream file(path, std::ios::binary);
        file << "A.x 1\r\nbroken line\r\n%A\r\nA.y 2\r\n?\r\n(A.y) \r\n";
    }
    TuningControl control;
    const CLogCapture capture;
    // False because some lines failed, yet every other line still loads.
    EXPECT_FALSE(control.LoadFile(path, 2));
    const std::string log = capture.Text();
    // LoadFile adds this number-and-text message for each failing line on top of the loader's
    // positioned report.
    EXPECT_NE(std::string::npos, log.find("ошибка описания параметра в строке 2 'broken line'\n")) << log;
    EXPECT_NE(std::string::npos, log.find("ошибка описания параметра в строке 5 '?'\n")) << log;
    EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "y"}));
    EXPECT_TRUE(control.GetRoot().m_bExpanded);
    EXPECT_EQ("A.y", control.GetCursorPath());
    EXPECT_EQ(3, control.GetCursorLine());
    remove(path);
}

TEST(ControlFileLoad, MissingDiskFileIsLoggedAndLeavesTheTree)
{
    TuningControl control;
    const CLogCapture capture;
    // A missing file loads nothing but still runs FinishLoading, so the empty root ends up
    // expanded.
    EXPECT_FALSE(control.LoadFile("NoSuchControlFile.txt", 2));
    EXPECT_TRUE(capture.Contains("ERROR: File 'NoSuchControlFile.txt' not found"));
    EXPECT_TRUE(control.GetRoot().GetBranches().empty());
    EXPECT_TRUE(control.GetRoot().m_bExpanded);
}

TEST(ControlFileLoad, BadLineIsSkippedWithItsPositionLogged)
{
    const char* path = "ControlFileSkip.txt";
    {
        std::ofstream file(path, std::ios::binary);
        file << "A.x 1\n  A.y\nA.z 3\n";
    }
    TuningControl control;
    const CLogCapture capture;
    // Load finds the disk file first, so its path is the log's source, and unlike LoadFile it logs
    // no number-and-text line; "  A.y" fails at column 6, just after the name where a value should
    // begin.
    EXPECT_FALSE(control.Load(path, 106, 2));
    EXPECT_NE(std::string::npos,
              capture.Text().find("ControlFileSkip.txt : Error: Unrecognised line, it is skipped [Line: 2; Column: 6]"))
        << capture.Text();
    EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "x"}));
    EXPECT_EQ(nullptr, control.GetRoot().FindLeaf({"A", "y"}));
    EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "z"}));
    remove(path);
}
