/*
 * Checks how the tuning control's path access creates, un-hides and marks leaves, and how
 * callbacks bound to paths run: at binding, after NotifyChanged, after ApplyAllBindings and after
 * an alias rule moves them. Each test builds its own TuningControl and often fills it through
 * ParseLine in mode 2, where a leading '#' makes a hidden parameter.
 */
#include "Tuning/TuningInternal.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// Records each change notice as path=whole value, to show that NotifyChanged reaches the handler.
struct RecordingHandler : TuningControl::CChangeHandler
{
    void OnParameterChanged(const std::string& path, const float& value) override
    {
        calls.push_back(path + "=" + std::to_string(int(value)));
    }
    std::vector<std::string> calls;
};

// Leaf names of a branch in the order GetLeaves yields them, used to check the order in which
// leaves were created; the branch must exist, since FindBranch's result is dereferenced.
std::vector<std::string> LeafNames(TuningControl& control, const std::string& branch)
{
    std::vector<std::string> names;
    for (const auto& child : control.GetRoot().FindBranch(SplitTuningPath(branch))->GetLeaves())
        names.push_back(child.first);
    return names;
}
}  // namespace

TEST(TuningAccess, GetLeafCreatesVisibleUnusedLeavesAlongThePath)
{
    TuningControl control;
    // Goes through the walker directly, which creates the path but neither marks the value used
    // nor hides the leaf.
    TuningControl::CLeaf* leaf = control.GetWalker().GetLeaf("Water.Waves.Number", false);
    ASSERT_EQ(leaf, control.GetRoot().FindLeaf({"Water", "Waves", "Number"}));
    EXPECT_EQ(std::vector<float>{0.0f}, leaf->GetValues());
    EXPECT_TRUE(leaf->IsVisible());
    EXPECT_FALSE(leaf->GetValue(0).m_bUsed);
    // Doubled dots keep their empty component.
    control.GetWalker().GetLeaf("A..b", false);
    EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"A", "", "b"}));
}

TEST(TuningAccess, DefaultsApplyOnlyToNewParameters)
{
    TuningControl control;
    float* value = control.GetValuePointerWithDefault("P.new", 5.0f);
    EXPECT_FLOAT_EQ(5.0f, *value);
    // Counts as modified while the value (5) differs from the new leaf's reference of 0.
    EXPECT_TRUE(control.GetRoot().IsModified());
    *value = 0.0f;
    EXPECT_FALSE(control.GetRoot().IsModified());

    // Mode 2 with '#' gives a hidden parameter holding 2.
    control.GetLoader().ParseLine("#P.old 2", 2);
    // The leaf exists, so the default 5 is ignored and the loaded 2 stays.
    EXPECT_FLOAT_EQ(2.0f, *control.GetValuePointerWithDefault("P.old", 5.0f));
    const TuningControl::CLeaf* old = control.GetRoot().FindLeaf({"P", "old"});
    EXPECT_FALSE(old->IsHidden());
    EXPECT_TRUE(old->GetValue(0).m_bUsed);
}

TEST(TuningAccess, ValueRecordWithDefaultUnhidesWithoutMarkingUse)
{
    TuningControl control;
    control.GetLoader().ParseLine("#P.old 2", 2);
    TuningControl::CValue* old = control.GetValueRecordWithDefault("P.old", 5.0f);
    EXPECT_FLOAT_EQ(2.0f, old->m_fValue);
    EXPECT_FALSE(old->m_bUsed);
    EXPECT_FALSE(control.GetRoot().FindLeaf({"P", "old"})->IsHidden());
    TuningControl::CValue* fresh = control.GetValueRecordWithDefault("P.new", 5.0f);
    EXPECT_FLOAT_EQ(5.0f, fresh->m_fValue);
    EXPECT_FLOAT_EQ(0.0f, fresh->m_fReference);
    EXPECT_TRUE(fresh->m_bUsed);
}

TEST(TuningAccess, GetVectorMarksEveryValueUsed)
{
    TuningControl control;
    // "[]" makes a vector and ';' separates its values.
    control.GetLoader().ParseLine("#V[] 1; 2; 3", 2);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), control.GetVector("V"));
    const TuningControl::CLeaf* leaf = control.GetRoot().FindLeaf({"V"});
    EXPECT_FALSE(leaf->IsHidden());
    EXPECT_TRUE(leaf->GetValue(2).m_bUsed);
}

TEST(TuningBindings, CallbacksRunAtBindingAndAfterEditsInBindingOrder)
{
    TuningControl control;
    RecordingHandler handler;
    control.SetChangeHandler(&handler);
    std::vector<std::string> calls;
    control.BindCallback("A.x", [&](float v) { calls.push_back("first " + std::to_string(int(v))); });
    control.BindCallback("A.x", [&](float v) { calls.push_back("second " + std::to_string(int(v))); });
    // Binding alone calls each callback once, with the new leaf's 0, in the order they were bound.
    EXPECT_EQ((std::vector<std::string>{"first 0", "second 0"}), calls);

    calls.clear();
    control.NotifyChanged(4.0f, "A.x");
    EXPECT_EQ((std::vector<std::string>{"A.x=4"}), handler.calls);
    EXPECT_EQ((std::vector<std::string>{"first 4", "second 4"}), calls);
    // The immediate call made at binding throws for an empty callback.
    EXPECT_THROW(control.BindCallback("A.y", TuningControl::Callback1()), std::bad_function_call);
}

TEST(TuningBindings, MultiPathBindingsCreateLastFirstAndSeeAllValues)
{
    TuningControl control;
    // Only g exists (holding 2), so Bind creates b and then r after it.
    control.GetLoader().ParseLine("C.g 2", 2);
    std::vector<std::string> calls;
    control.BindCallback3("C.r", "C.g", "C.b", [&](float r, float g, float b) {
        calls.push_back(std::to_string(int(r)) + std::to_string(int(g)) + std::to_string(int(b)));
    });
    EXPECT_EQ((std::vector<std::string>{"g", "b", "r"}), LeafNames(control, "C"));
    EXPECT_EQ((std::vector<std::string>{"020"}), calls);

    calls.clear();
    *control.GetValuePointer("C.b") = 3.0f;
    // The three-path callback ignores the 2.0 passed in and reads r 0, g 2 and b 3 from the tree.
    control.NotifyChanged(2.0f, "C.g");
    EXPECT_EQ((std::vector<std::string>{"023"}), calls);

    calls.clear();
    control.ApplyAllBindings();
    // The binding is stored under three paths, so it runs three times.
    EXPECT_EQ(3u, calls.size());

    int fives = 0;
    // Runs once at binding, which makes fives 1.
    control.BindCallback5("F.a", "F.b", "F.c", "F.d", "F.e", [&](float, float, float, float, float) { ++fives; });
    control.UnbindMatching("F\\..*");
    // UnbindMatching does not search the five-path table, so this notice still runs the callback.
    control.NotifyChanged(1.0f, "F.c");
    // Only up to four paths can be unbound.
    EXPECT_EQ(2, fives);
}

TEST(TuningBindings, AliasMovesOneFloatBindingsToTheRewrittenPath)
{
    TuningControl control;
    std::vector<float> seen;
    control.BindCallback("Scene.Materials.Bump_Fish_01.Roughness", [&](float v) { seen.push_back(v); });
    *control.GetValuePointer("Scene.Materials.Bump_Fish_01.Roughness") = 0.7f;
    seen.clear();

    // On the bound path the lazy group takes Fish and the last group takes Roughness, giving
    // BumpMaterials.Fish.Roughness.
    control.AddPathAlias(R"(.*Materials\.[Bb]ump_(.+?)_.+\.(.+))", R"(BumpMaterials.\1.\2)");
    // The new path is created with 0, and the moved callback is applied once with that value.
    EXPECT_EQ(std::vector<float>{0.0f}, seen);
    const TuningControl::CLeaf* moved = control.GetRoot().FindLeaf({"BumpMaterials", "Fish", "Roughness"});
    ASSERT_NE(nullptr, moved);
    EXPECT_TRUE(moved->IsVisible());
    EXPECT_TRUE(control.GetRoot().FindLeaf({"Scene", "Materials", "Bump_Fish_01", "Roughness"})->IsHidden());

    seen.clear();
    control.NotifyChanged(0.3f, "BumpMaterials.Fish.Roughness");
    // The old path has no bindings left, so 0.9 reaches nothing.
    control.NotifyChanged(0.9f, "Scene.Materials.Bump_Fish_01.Roughness");
    EXPECT_EQ(std::vector<float>{0.3f}, seen);
}

TEST(TuningBindings, AliasReplacementTextForms)
{
    TuningControl control;
    std::vector<std::string> paths;
    control.BindCallback("a.b", [](float) {});
    // "&" is the whole match, "\9" an absent group, "\&" a plain character.
    control.AddPathAlias(R"((a)\.(b))", R"(X.&.\2\9\&)");
    // "&" gives a.b, "\2" gives b, "\9" gives nothing and "\&" a literal &, so the path becomes
    // X.a.b.b&.
    EXPECT_NE(nullptr, control.GetRoot().FindLeaf({"X", "a", "b", "b&"}));

    // A rule that maps a path onto itself keeps its bindings.
    int calls = 0;
    control.BindCallback("Same.p", [&](float) { ++calls; });
    control.AddPathAlias("Same\\.p", "Same.p");
    control.NotifyChanged(1.0f, "Same.p");
    // Once at binding and once at the notice: the self-mapping rule neither moved the callback nor
    // applied it again.
    EXPECT_EQ(2, calls);
}
