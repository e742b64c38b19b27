/*
 * Drives TuningControl through OnKeyDown the way the keyboard would. Each fixture loads the same
 * ten parameters, expands the root and installs a handler that records every change notification.
 * Modifier keys are faked by writing the thread's keyboard state, which GetKeyState then reports.
 * They are cleared after every press and in TearDown, so no test leaks Shift or Control into the
 * next. The tests check the cursor, filter, stepping, typed entry, vector editing and hiding
 * through the tree's lines and the recorded calls.
 */
#include "Tuning/TuningInternal.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
struct RecordingHandler : TuningControl::CChangeHandler
{
    void OnParameterChanged(const std::string& path, const float& value) override
    {
        // Calls are kept in order with path and value, so tests can compare whole sequences or
        // just the last call.
        calls.emplace_back(path, value);
    }
    std::vector<std::pair<std::string, float>> calls;
};

void SetModifiers(bool shift, bool control)
{
    BYTE keys[256] = {};
    // Starts from the current state so other keys keep theirs; 0x80 marks a key as down in this
    // table.
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
}

class TuningPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT inside the loop leaves SetUp at the first line the loader refuses.
        for (const char* line : {
                 "Tuning.EnableDraw 1",
                 "Pond.Count 2 (int)",
                 "Pond.Fins 0 (bool)",
                 "Pond.Mode 0 {A = 0} {B = 1} {C = 2}",
                 "Pond.Speed 1 <0, 20>",
                 "Pond.Speeds[] 1; 2",
                 "Pond.One[] 7",
                 "Water.Height 1",
                 "Water.Deep.Height 2",
                 "Water.Width 3",
             })
            ASSERT_TRUE(control.GetLoader().ParseLine(line, 2)) << line;
        control.GetRoot().SetExpanded(true);
        control.SetChangeHandler(&handler);
        SetModifiers(false, false);
    }
    void TearDown() override { SetModifiers(false, false); }

    void Press(int key, bool shift = false, bool ctrl = false)
    {
        SetModifiers(shift, ctrl);
        control.OnKeyDown(key);
        SetModifiers(false, false);
    }
    void Type(const char* keys)
    {
        for (; *keys; ++keys)
            Press(*keys == '.' ? 190 : *keys == '-' ? 189 : *keys);
    }
    void MoveTo(const std::string& path, int element = 0)
    {
        control.RestoreCursor(SplitTuningPath(path), element);
        // Fails when the cursor did not land on the path, for instance when the path names no
        // parameter.
        ASSERT_EQ(path, control.GetCursorPath());
    }
    float Value(const std::string& path, int element = 0)
    {
        return control.GetRoot().FindLeaf(SplitTuningPath(path))->GetValue(element).m_fValue;
    }
    std::vector<std::string> VisibleLeaves()
    {
        std::vector<std::string> paths;
        auto& root = control.GetRoot();
        for (int line = 0; line < root.GetLineCount(); ++line)
        {
            const auto hit = root.GetNodeAtLine(line, "");
            if (!hit.m_pNode || hit.m_pNode->GetNodeType() != 1)
                continue;
            const auto* leaf = static_cast<TuningControl::CLeaf*>(hit.m_pNode);
            // Each leaf is listed once: scalar leaves on element 0 and vectors on their header
            // line (element -1). The element lines of expanded vectors are skipped.
            if (hit.m_iElement == (leaf->GetInfo().m_bVector ? -1 : 0))
                paths.push_back(hit.m_strPath);
        }
        return paths;
    }

    TuningControl control;
    RecordingHandler handler;
};
}  // namespace

TEST_F(TuningPanel, OnlyXActsWhileThePanelIsOff)
{
    *control.GetValuePointer("Tuning.EnableDraw") = 0.0f;
    control.SetAllExpanded(true);
    const int line = control.GetCursorLine();
    Press('A');
    Press('F', false, true);
    EXPECT_EQ(line, control.GetCursorLine());
    EXPECT_EQ("", control.GetFilter().GetText());

    // X works whether drawing is off or on: the first press switches it on (1), the second off
    // (0), and each is notified.
    Press('X');
    Press('X');
    const std::vector<std::pair<std::string, float>> expected = {{"Tuning.EnableDraw", 1.0f},
                                                                 {"Tuning.EnableDraw", 0.0f}};
    EXPECT_EQ(expected, handler.calls);
}

TEST_F(TuningPanel, FilterTypedWithControlNarrowsTheTree)
{
    Press('F', false, true);
    Press('I', false, true);
    EXPECT_EQ("FI", control.GetFilter().GetText());
    // Matching ignores case: the uppercase "FI" finds Pond.Fins.
    EXPECT_EQ(std::vector<std::string>{"Pond.Fins"}, VisibleLeaves());
    Press(8);
    EXPECT_EQ("F", control.GetFilter().GetText());
    EXPECT_EQ((std::vector<std::string>{"Pond.Fins"}), VisibleLeaves());

    control.GetFilter().SetText("WATER.HEIGHT");
    // Water.Deep.Height also matches "WATER.HEIGHT" and is listed first, as branches come before
    // leaves.
    EXPECT_EQ((std::vector<std::string>{"Water.Deep.Height", "Water.Height"}), VisibleLeaves());

    control.SetAllExpanded(true);
    // A lone dot is kept as typed and leaves all ten leaves visible.
    control.GetFilter().SetText(".");
    EXPECT_EQ(".", control.GetFilter().GetText());
    EXPECT_EQ(10u, VisibleLeaves().size());
    Press(46);
    EXPECT_EQ("", control.GetFilter().GetText());
}

TEST_F(TuningPanel, SteppingFollowsTypeBoundsAndEnumeration)
{
    // Worked steps for Pond.Speed <0, 20>. The step is 1, so SS goes 1 to -1, clamped to 0. E
    // raises the step to 10 (1 to 11). EE raises it to 100, clamped to 20. DD lowers it to 0.01
    // (1.01). The int Count stays integral after D; the bool Fins stays 1 under WW. Mode 0 stepped
    // down wraps to its last entry, 2. N leaves enum view, so W then adds 1.
    const struct
    {
        const char* path;
        const char* keys;
        float expected;
    } cases[] = {
        {"Pond.Count", "W", 3.0f},
        {"Pond.Count", "DW", 3.0f},
        {"Pond.Fins", "W", 1.0f},
        {"Pond.Fins", "WW", 1.0f},
        {"Pond.Mode", "S", 2.0f},
        {"Pond.Mode", "SW", 0.0f},
        {"Pond.Mode", "NW", 1.0f},
        {"Pond.Speed", "SS", 0.0f},
        {"Pond.Speed", "EW", 11.0f},
        {"Pond.Speed", "EEW", 20.0f},
        {"Pond.Speed", "DDW", 1.01f},
    };
    for (const auto& c : cases)
    {
        // SetUp re-parses the lines for each case, so every case starts from the listed values:
        // Count 2, Mode 0, Speed 1.
        SetUp();
        MoveTo(c.path);
        Type(c.keys);
        EXPECT_FLOAT_EQ(c.expected, Value(c.path)) << c.path << " " << c.keys;
        // E and D send nothing, so the last call comes from the final W or S.
        ASSERT_FALSE(handler.calls.empty());
        EXPECT_EQ(c.path, handler.calls.back().first);
        handler.calls.clear();
    }
}

TEST_F(TuningPanel, TypedTextCommitsOnEnter)
{
    const struct
    {
        const char* path;
        const char* keys;
        float expected;
    } cases[] = {
        {"Water.Width", "12.5", 12.5f},
        {"Pond.Speed", "12.5", 12.5f},
        {"Pond.Speed", "99", 20.0f},
        {"Water.Width", "3-", 3.0f},
        {"Water.Width", "-", 3.0f},
        {"Pond.Count", "4.7", 4.7f},
    };
    // All cases share one fixture and run in order. So "-" on Water.Width finds the 3 left by "3-"
    // and keeps it. 99 is clamped to Speed's 20, and 4.7 is kept on the int Count.
    for (const auto& c : cases)
    {
        MoveTo(c.path);
        Type(c.keys);
        TuningControl::CValue& value = control.GetRoot().FindLeaf(SplitTuningPath(c.path))->GetValue(0);
        // Before Enter, ToString shows the pending typed text rather than the value.
        EXPECT_EQ(c.keys, value.ToString());
        Press(13);
        EXPECT_FLOAT_EQ(c.expected, Value(c.path)) << c.keys;
        EXPECT_EQ("", value.m_strTyped);
        EXPECT_EQ(c.path, handler.calls.back().first);
    }
}

TEST_F(TuningPanel, VectorElementsAreInsertedAndRemoved)
{
    MoveTo("Pond.Speeds", -1);
    Press(9);
    EXPECT_TRUE(control.GetRoot().FindLeaf({"Pond", "Speeds"})->m_bExpanded);
    // On the header line, keypad plus puts a 0 at the front, and moving one line down puts the
    // cursor on it, element 0.
    Press(107);
    EXPECT_EQ((std::vector<float>{0, 1, 2}), control.GetVector("Pond.Speeds"));
    EXPECT_EQ(0, control.GetCursorElement());

    Press(46, true);
    EXPECT_EQ((std::vector<float>{1, 2}), control.GetVector("Pond.Speeds"));
    Press(46, true);
    // The third press leaves the single value 2 in place.
    Press(46, true);
    EXPECT_EQ((std::vector<float>{2}), control.GetVector("Pond.Speeds"));
    EXPECT_EQ("Pond.Speeds", handler.calls.back().first);
}

TEST_F(TuningPanel, ShiftDeleteHidesBranchesAndTheRoot)
{
    MoveTo("Water", -1);
    // Shift+Delete on Water's header line hides the branch with all its leaves.
    Press(46, true);
    EXPECT_FALSE(control.GetRoot().FindChildBranch("Water")->IsVisible());
    control.SetAllExpanded(true);
    const std::vector<std::string> expected = {"Tuning.EnableDraw", "Pond.Count", "Pond.Fins", "Pond.Mode",
                                               "Pond.Speed", "Pond.Speeds", "Pond.One"};
    EXPECT_EQ(expected, VisibleLeaves());

    // SetAllExpanded puts the cursor on the root's line, so the next Shift+Delete hides the root
    // and leaves only its own line.
    control.SetAllExpanded(true);
    Press(46, true);
    EXPECT_EQ(1, control.GetRoot().GetLineCount());
}

TEST_F(TuningPanel, CursorStaysWithinTheVisibleLines)
{
    control.SetAllExpanded(true);
    const int last = control.GetRoot().GetLineCount() - 1;
    for (int i = 0; i < last + 3; ++i)
        Press('A');
    EXPECT_EQ(last, control.GetCursorLine());
    for (int i = 0; i < last + 3; ++i)
        Press('Q');
    EXPECT_EQ(0, control.GetCursorLine());
    EXPECT_EQ("", control.GetCursorPath());

    Press(117);
    // F6 leaves the root plus the three top-level branches: Tuning, Pond and Water.
    EXPECT_EQ(1 + 3, control.GetRoot().GetLineCount());
    Press(116);
    EXPECT_EQ(last + 1, control.GetRoot().GetLineCount());
}

TEST_F(TuningPanel, DetailsKeyAndBackgroundKey)
{
    EXPECT_TRUE(control.GetDetails());
    Press('I');
    EXPECT_FALSE(control.GetDetails());
    // Z flips the background parameter from 0 to 1 with no notification.
    Press('Z');
    EXPECT_FLOAT_EQ(1.0f, *control.GetValuePointer("Tuning.EnableBackground"));
    EXPECT_TRUE(handler.calls.empty());
}
