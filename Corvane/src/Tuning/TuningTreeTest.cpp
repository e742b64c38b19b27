/*
 * Exercises the parameter tree through a TuningControl's root and loader: building by path,
 * description normalisation, value text and clamping, modification under a filter, element
 * insertion and removal, and the mapping between display lines and paths. Table-driven cases check
 * one rule per row and stream the row's key into the failure message. Leaf identity and slot
 * stability are checked by comparing addresses.
 */
#include "Tuning/TuningInternal.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using Info = TuningControl::CParamInfo;

// Builds a description of the given type, and precision defaults to the description's own
// kNoPrecision.
Info MakeInfo(int type, int stepExponent = 0, int precision = Info::kNoPrecision)
{
    Info info;
    info.m_iType = type;
    info.m_iStepExponent = stepExponent;
    info.m_iPrecision = precision;
    return info;
}

// Lists children in stored order, branches first and prefixed with +, so a branch and a leaf of
// one name stay apart.
std::vector<std::string> Names(const TuningControl::CBranch& branch)
{
    std::vector<std::string> names;
    for (const auto& child : branch.GetBranches())
        names.push_back("+" + child.first);
    for (const auto& child : branch.GetLeaves())
        names.push_back(child.first);
    return names;
}
}  // namespace

TEST(TuningTree, AddParameterCreatesBranchesInOrderAndReplacesLeaves)
{
    TuningControl control;
    auto& root = control.GetRoot();
    root.AddParameter({"Z"}, Info(), {1});
    root.AddParameter({"A", "B", "C"}, Info(), {2});
    root.AddParameter({"A", "X"}, Info(), {3});
    // Z was added first, yet A lists before it because branches come before leaves; within A, B
    // precedes X by insertion.
    EXPECT_EQ((std::vector<std::string>{"+A", "Z"}), Names(root));
    EXPECT_EQ((std::vector<std::string>{"+B", "X"}), Names(*root.FindChildBranch("A")));

    TuningControl::CLeaf* leaf = root.FindLeaf({"A", "B", "C"});
    leaf->m_bExpanded = true;
    // Re-adding the same path keeps the leaf object and its expansion flag, replacing type and
    // values.
    root.AddParameter({"A", "B", "C"}, MakeInfo(TuningControl::kTypeInt), {7, 8});
    EXPECT_EQ(leaf, root.FindLeaf({"A", "B", "C"}));
    EXPECT_EQ((std::vector<float>{7, 8}), leaf->GetValues());
    EXPECT_TRUE(leaf->m_bExpanded);
}

TEST(TuningTree, BranchAndLeafOfOneNameCoexist)
{
    TuningControl control;
    auto& root = control.GetRoot();
    // X is a leaf and also a branch holding Y.
    root.AddParameter({"X"}, Info(), {1});
    root.AddParameter({"X", "Y"}, Info(), {2});
    EXPECT_FLOAT_EQ(1, root.FindLeaf({"X"})->GetValue(0).m_fValue);
    EXPECT_FLOAT_EQ(2, root.FindLeaf({"X", "Y"})->GetValue(0).m_fValue);
}

TEST(TuningTree, EmptyBranchIsNeitherVisibleNorCountedButRootIs)
{
    TuningControl control;
    auto& root = control.GetRoot();
    // The empty root is still visible and counts its own line.
    EXPECT_TRUE(root.IsVisible());
    EXPECT_EQ(1, root.GetLineCount());
    root.AddParameter({"A", "x"}, Info(), {1});
    // Once its only leaf is hidden, A drops out of both visibility and the line count.
    root.FindLeaf({"A", "x"})->Hide();
    EXPECT_FALSE(root.FindChildBranch("A")->IsVisible());
    EXPECT_TRUE(root.FindChildBranch("A")->IsHidden());
    EXPECT_EQ(1, root.GetLineCount());
}

TEST(TuningTree, DescriptionIsNormalisedByType)
{
    const struct
    {
        int type, stepExponent, precision, expectedStep, expectedPrecision;
    } cases[] = {
        {TuningControl::kTypeBool, 3, -2, 0, 0},
        {TuningControl::kTypeInt, -2, -5, 0, 0},
        {TuningControl::kTypeInt, 2, 1, 2, 1},
        {TuningControl::kTypeFloat, -2, -5, -2, -5},
    };
    // Bool zeroes step and precision, int raises negatives to 0 and keeps positives, and float
    // keeps everything.
    for (const auto& c : cases)
    {
        TuningControl control;
        auto& leaf = control.GetRoot().AddParameter({"p"}, MakeInfo(c.type, c.stepExponent, c.precision), {1});
        EXPECT_EQ(c.expectedStep, leaf.GetInfo().m_iStepExponent) << c.type;
        EXPECT_EQ(c.expectedPrecision, leaf.GetInfo().m_iPrecision) << c.type;
    }
}

TEST(TuningTree, ValueTextFollowsTypeEnumerationAndTypedText)
{
    Info enumerated;
    enumerated.m_Enumeration = {{"a", 0.0f}, {"b", 1.0f}};
    const struct
    {
        Info info;
        float value;
        const char* typed;
        const char* text;
    } cases[] = {
        {MakeInfo(TuningControl::kTypeInt), 3.7f, "", "3"},
        {MakeInfo(TuningControl::kTypeInt), -3.7f, "", "-3"},
        {MakeInfo(TuningControl::kTypeBool), 1e-11f, "", "false"},
        {MakeInfo(TuningControl::kTypeBool), 0.5f, "", "true"},
        {MakeInfo(TuningControl::kTypeFloat), 0.25f, "", "0.2500000000"},
        {MakeInfo(TuningControl::kTypeFloat), 0.25f, "12.", "12."},
        {enumerated, 0.4f, "", "a"},
        {enumerated, 0.5f, "", "--Undefined--"},
        {MakeInfo(7), 1.0f, "", ""},
    };
    // Ints truncate toward zero, 1e-11 is below the truth threshold, the typed 12. wins over the
    // number, 0.4 lies within half a step of a, 0.5 lies exactly half a step from both entries and
    // is undefined, and type 7 prints nothing.
    for (const auto& c : cases)
    {
        TuningControl::CValue value(c.value, &c.info);
        // Forces enum view on for enumerated rows, whatever the constructor decided.
        value.m_bEnumView = !c.info.m_Enumeration.empty();
        value.m_strTyped = c.typed;
        EXPECT_EQ(c.text, value.ToString()) << c.value;
    }
}

TEST(TuningTree, AnUnknownValueTypeIsAnInternalErrorOfTheControl)
{
    const Info info = MakeInfo(7);
    const CLogCapture log;
    EXPECT_EQ("", TuningControl::CValue(1.0f, &info).ToString());
    // 501 is kTuningLineUnknownValueType.
    EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Utils\\TuningControl, line 501\n")) << log.Text();
}

TEST(TuningTree, EnumerationViewStartsOnlyOnAMatchingValue)
{
    Info info;
    info.m_Enumeration = {{"a", 0.0f}, {"b", 1.0f}};
    // 1 equals entry b; 0.5 is half a step from both entries and matches none.
    EXPECT_TRUE(TuningControl::CValue(1.0f, &info).m_bEnumView);
    EXPECT_FALSE(TuningControl::CValue(0.5f, &info).m_bEnumView);
}

TEST(TuningTree, ClampAppliesBoundsThenBoolRule)
{
    Info info = MakeInfo(TuningControl::kTypeBool);
    info.m_bHasMax = true;
    info.m_fMax = 0.5f;
    TuningControl::CValue value(0.0f, &info);
    // 3 clamps to the maximum 0.5, which is true and so becomes 1, above the maximum.
    value.SetValue(3.0f);
    EXPECT_FLOAT_EQ(1.0f, value.m_fValue);
    value.SetValue(1e-11f);
    EXPECT_FLOAT_EQ(0.0f, value.m_fValue);
}

TEST(TuningTree, ModificationIgnoresLeavesOutsideTheFilter)
{
    TuningControl control;
    auto& leaf = control.GetRoot().AddParameter({"A", "x"}, Info(), {1});
    EXPECT_FALSE(control.GetRoot().IsModified());
    // Writing the value directly leaves its reference at 1.
    leaf.GetValue(0).m_fValue = 1.5f;
    EXPECT_TRUE(control.GetRoot().IsModified());
    // Taking the leaf out of the filter hides the change from IsModified.
    leaf.SetFilterMatch(false);
    EXPECT_FALSE(control.GetRoot().IsModified());
}

TEST(TuningTree, LiveValuesStayInPlaceWhenElementsComeAndGo)
{
    TuningControl control;
    Info vector;
    vector.m_bVector = true;
    auto& leaf = control.GetRoot().AddParameter({"v"}, vector, {1, 2});
    float* first = control.GetValuePointer("v");
    float* second = &leaf.GetValue(1).m_fValue;

    // Inserting after -1 puts 0 first; slot 0 keeps its address but now holds 0, and the old 1 was
    // copied into the slot that second points at.
    leaf.InsertElement(-1);
    EXPECT_EQ((std::vector<float>{0, 1, 2}), leaf.GetValues());
    EXPECT_EQ(first, &leaf.GetValue(0).m_fValue);
    EXPECT_FLOAT_EQ(0.0f, *first);
    EXPECT_FLOAT_EQ(1.0f, *second);

    // Removing 0 and then 1 leaves {1} and retires the slot that second points at.
    leaf.RemoveElement(0);
    leaf.RemoveElement(1);
    EXPECT_EQ((std::vector<float>{1}), leaf.GetValues());
    EXPECT_FLOAT_EQ(1.0f, *first);
    // The slot of the removed element is kept alive, so a stale pointer reads, never crashes.
    *second = 5.0f;
    // The last remaining element cannot be removed.
    leaf.RemoveElement(0);
    EXPECT_EQ((std::vector<float>{1}), leaf.GetValues());

    // Loading three values reuses slot 0, so the pointer from GetValuePointer sees the new 4.
    control.GetLoader().ParseLine("v[] 4; 5; 6", 2);
    EXPECT_EQ(first, &leaf.GetValue(0).m_fValue);
    EXPECT_FLOAT_EQ(4.0f, *first);
}

TEST(TuningTree, LinesFollowExpansionAndVectorElements)
{
    TuningControl control;
    auto& loader = control.GetLoader();
    for (const char* line : {"A.x 1", "A.v[] 1; 2; 3", "B.y 2", "z 3", "%A", "%A.v[]"})
        ASSERT_TRUE(loader.ParseLine(line, 2)) << line;
    auto& root = control.GetRoot();
    root.SetExpanded(true);
    // root, A, x, v, v[0..2], B, z
    EXPECT_EQ(9, root.GetLineCount());
    const struct
    {
        int line;
        const char* path;
        int element;
    } cases[] = {
        {0, "", -1}, {1, "A", -1}, {2, "A.x", 0}, {3, "A.v", -1}, {5, "A.v", 1}, {7, "B", -1}, {8, "z", 0}, {9, "", 0},
    };
    for (const auto& c : cases)
    {
        const auto hit = root.GetNodeAtLine(c.line, "");
        EXPECT_EQ(c.path, hit.m_strPath) << c.line;
        EXPECT_EQ(c.element, hit.m_iElement) << c.line;
        EXPECT_EQ(c.line == 9, hit.m_pNode == nullptr) << c.line;
        if (hit.m_pNode && c.line > 0)
        {
            const std::vector<std::string> components = SplitTuningPath(c.path);
            // Every line that maps to a node maps back to the same line through GetLineOfPath.
            EXPECT_EQ(c.line, root.GetLineOfPath(components, c.element)) << c.line;
        }
    }
    // An unknown top-level name gives 0, and an unknown branch in a longer path gives a negative
    // line.
    EXPECT_EQ(0, root.GetLineOfPath({"Nothing"}, 0));
    EXPECT_LT(root.GetLineOfPath({"Nothing", "x"}, 0), 0);
}
