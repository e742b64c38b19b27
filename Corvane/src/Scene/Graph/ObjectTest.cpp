/*
 * Tests of the Object scene graph: moving children between parents, the order of descendant
 * visits, the update pass with static objects, modifier order including ones added during Apply,
 * copies and shared keyframes, fields taken from a scene record, hierarchy printing and heap
 * alignment. Names turns a list of objects into a space-joined string, so expected values end in a
 * space. CRecordingModifier logs each Apply and can hand over one follower modifier once.
 */
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Object.h"
#include "Engine/Scene/Animation/ObjectModifier.h"

#include "LogCapture.h"
#include "SceneTestRecords.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Each name is followed by a space, so an empty list gives an empty string.
std::string Names(const std::vector<Object*>& objects)
{
    std::string names;
    for (const Object* object : objects)
        names += object->GetName() + " ";
    return names;
}

// Records every object it is applied to; attaches a follower from inside Apply when asked.
class CRecordingModifier : public ObjectModifier
{
public:
    // The log and the follower are not owned; both must outlive the modifier.
    explicit CRecordingModifier(std::string name, std::vector<std::string>* log, ObjectModifier* follower = nullptr)
        : m_strName(std::move(name)), m_pLog(log), m_pFollower(follower)
    {
    }
    void Apply(Object* object) override
    {
        m_pLog->push_back(m_strName + "@" + object->GetName());
        // std::exchange clears the follower as it is handed over, so only the first Apply adds it.
        if (m_pFollower)
            object->AddModifierDeferred(std::exchange(m_pFollower, nullptr));
    }
    std::string GetName() const override { return m_strName; }

private:
    std::string m_strName;
    std::vector<std::string>* m_pLog;
    ObjectModifier* m_pFollower;
};

// Adding a child that is already present moves it to the end rather than listing it twice; adding
// it to another parent takes it out of the first. Removing a child that is no longer there is
// tolerated.
TEST(Object, ChildrenMoveBetweenParents)
{
    Object a("a"), b("b"), child("child"), other("other");
    a.AddChild(&child);
    a.AddChild(&other);
    a.AddChild(&child);
    EXPECT_EQ("other child ", Names(a.GetChildren())) << "added again: moved to the end, one entry";
    b.AddChild(&child);
    EXPECT_EQ("other ", Names(a.GetChildren()));
    EXPECT_EQ(&b, child.GetParent());
    EXPECT_EQ("b", child.GetParentName());
    a.RemoveChild(&other);
    EXPECT_FALSE(a.HasChildren());
    EXPECT_EQ(&a, other.GetParent()) << "a removed child keeps its parent pointer";
    a.RemoveChild(&other);
}

// Each node lists all its children before going into them: root gives a, b; a gives a1, a2; a1
// gives a11; then b gives b1.
TEST(Object, DescendantsAreVisitedLevelByLevelPerNode)
{
    Object root("root"), a("a"), b("b"), a1("a1"), a2("a2"), b1("b1"), a11("a11");
    root.AddChild(&a);
    root.AddChild(&b);
    a.AddChild(&a1);
    a.AddChild(&a2);
    b.AddChild(&b1);
    a1.AddChild(&a11);
    std::vector<Object*> visited;
    root.ForEachDescendant([&visited](Object* object) { visited.push_back(object); });
    EXPECT_EQ("a b a1 a2 a11 b1 ", Names(visited));
}

// Child world is (1, 2, 3) + (10, 0, 0) = (11, 2, 3). Once static it keeps that, so its distance
// to (5, 0, 0) is sqrt(6² + 2² + 3²). SetLocalMatrix clears the static flag, so the next update
// gives y = 7 + 5 = 12.
TEST(Object, UpdatePassComposesWorldMatricesAndKeepsStaticOnes)
{
    Object root("root"), parent("parent"), child("child");
    root.AddChild(&parent);
    parent.AddChild(&child);
    parent.SetLocalPosition(1, 2, 3);
    child.SetLocalPosition(10, 0, 0);
    root.Update();
    EXPECT_EQ(11.0f, child.GetWorldPosition()[0]);
    EXPECT_EQ(2.0f, child.GetWorldPosition()[1]);

    child.SetStatic(true);
    parent.SetLocalPosition(5, 5, 5);
    root.Update();
    EXPECT_EQ(11.0f, child.GetWorldPosition()[0]) << "a static object keeps its world matrix";
    EXPECT_EQ(5.0f, parent.GetWorldPosition()[0]);
    EXPECT_FLOAT_EQ(std::sqrt(36.0f + 4 + 9), child.GetDistanceToWorldPosition(D3DXVECTOR3(5, 0, 0)));

    root.MakeDynamic();
    EXPECT_FALSE(child.IsStatic()) << "MakeDynamic reaches every descendant";
    D3DXMATRIX placed;
    D3DXMatrixTranslation(&placed, 0, 7, 0);
    child.SetStatic(true);
    child.SetLocalMatrix(placed);
    EXPECT_FALSE(child.IsStatic());
    root.Update();
    EXPECT_EQ(12.0f, child.GetWorldPosition()[1]);
}

// The deferred modifier is counted at once (3) but runs only from the next update, after the two
// added before it.
TEST(Object, ModifiersRunInOrderAndDeferredOnesJoinAfter)
{
    std::vector<std::string> log;
    CRecordingModifier late("late", &log);
    CRecordingModifier first("first", &log, &late);
    CRecordingModifier second("second", &log);
    Object root("root"), child("child");
    root.AddChild(&child);
    child.AddModifier(&first);
    child.AddModifier(&second);
    root.Update();
    EXPECT_EQ((std::vector<std::string>{"first@child", "second@child"}), log);
    EXPECT_EQ(3, child.GetModifierCount());
    log.clear();
    root.Update();
    EXPECT_EQ((std::vector<std::string>{"first@child", "second@child", "late@child"}), log);

    EXPECT_EQ(&second, child.FindModifier("second"));
    EXPECT_EQ(nullptr, child.FindModifier("secon"));
    // Indices outside 0..count-1 give null; removing the first modifier moves the second to index
    // 0.
    EXPECT_EQ(nullptr, child.GetModifier(-1));
    EXPECT_EQ(nullptr, child.GetModifier(3));
    child.RemoveModifier(&first);
    EXPECT_EQ(&second, child.GetModifier(0));
}

// A copy is listed right after its source under the same parent, gets no modifiers and shares the
// keyframe list until MakeKeyframesUnique: 3 + 1 = 4 shared, then 4 + 1 = 5 for the copy alone.
TEST(Object, CopiesJoinTheSourcesParentAndShareKeyframes)
{
    Object parent("parent");
    Object source(MakeObjectRecord("source", {0, 100, 200}, 200));
    parent.AddChild(&source);
    std::vector<std::string> log;
    CRecordingModifier modifier("m", &log);
    source.AddModifier(&modifier);
    Object copy(source, "copy");
    EXPECT_EQ("copy", copy.GetName());
    EXPECT_EQ(&parent, copy.GetParent());
    EXPECT_EQ("source copy ", Names(parent.GetChildren()));
    EXPECT_EQ(0, copy.GetModifierCount());
    EXPECT_EQ(3, copy.GetKeyframeCount());

    D3DXMATRIX extra;
    D3DXMatrixIdentity(&extra);
    copy.AddKeyframe(300, extra);
    EXPECT_EQ(4, source.GetKeyframeCount()) << "shared keyframes";
    copy.MakeKeyframesUnique();
    copy.AddKeyframe(400, extra);
    EXPECT_EQ(4, source.GetKeyframeCount());
    EXPECT_EQ(5, copy.GetKeyframeCount());

    const Object orphan("orphan");
    const Object orphanCopy(orphan, "orphan copy");
    EXPECT_EQ(nullptr, orphanCopy.GetParent()) << "a source without a parent leaves the copy unattached";
}

// With no keys the first keyframe is time 0 with an identity matrix; it is returned by value, so
// two calls give distinct objects.
TEST(Object, FirstKeyframeIsAValueOfItsOwn)
{
    Object bare("bare");
    const Object::SKeyframe none = bare.GetFirstKeyframe();
    EXPECT_EQ(0.0f, none.fTime);
    EXPECT_TRUE(none.Matrix == D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    Object keyed(MakeObjectRecord("keyed", {0, 100}, 100));
    const Object::SKeyframe first = keyed.GetFirstKeyframe();
    const Object::SKeyframe again = bare.GetFirstKeyframe();
    EXPECT_EQ(0.0f, first.Matrix._41);
    EXPECT_NE(&first, &again);
}

TEST(Object, RecordPropertiesAndBillboardPrefix)
{
    // The bb3_ prefix sets the billboard, third-kind and axis flags together, while "bb" alone
    // sets none; metadata is parsed as JSON.
    ScenePack::ObjectProperties record = MakeObjectRecord("bb3_reed", {0}, 0);
    record.set_parentname("pond");
    record.set_animtimestart(5);
    record.set_metadata("{\"sway\": 2}");
    const Object reed(record);
    EXPECT_EQ("pond", reed.GetParentName());
    EXPECT_TRUE(reed.IsBillboard());
    EXPECT_TRUE(reed.IsBB3Billboard());
    EXPECT_TRUE(reed.IsAxisBillboard());
    EXPECT_EQ(5, reed.GetAnimationStart());
    EXPECT_EQ(2, reed.GetPropertyValue()["sway"].get<int>());

    const Object shortName(MakeObjectRecord("bb", {0}, 0));
    EXPECT_FALSE(shortName.IsBillboard());
    EXPECT_TRUE(shortName.GetPropertyValue().is_null());

    // Metadata that is not JSON, or nests deeper than 64 levels, leaves a null value and logs an
    // error instead of failing construction.
    ScenePack::ObjectProperties broken = MakeObjectRecord("broken", {0}, 0);
    broken.set_metadata("{not json");
    const CLogCapture capture;
    const Object tolerant(broken);
    EXPECT_TRUE(tolerant.GetPropertyValue().is_null());
    EXPECT_TRUE(capture.Contains("Error: metadata of object broken is not JSON")) << capture.Text();

    // Copied with its object, a value nested this deep would run out of stack.
    ScenePack::ObjectProperties deep = MakeObjectRecord("deep", {0}, 0);
    deep.set_metadata(std::string(100000, '[') + std::string(100000, ']'));
    const Object refused(deep);
    EXPECT_TRUE(refused.GetPropertyValue().is_null());
    EXPECT_TRUE(capture.Contains("Error: metadata of object deep nests deeper than 64 levels")) << capture.Text();
}

TEST(Object, HierarchyIsPrinted)
{
    // Each level is prefixed by the given text and one tab per depth: a gets ">\t", b ">\t\t".
    Object root("root"), a("a"), b("b");
    root.AddChild(&a);
    a.AddChild(&b);
    const CLogCapture capture;
    root.PrintHierarchy(">");
    EXPECT_TRUE(capture.Contains("root\n")) << capture.Text();
    EXPECT_TRUE(capture.Contains(">\ta\n")) << capture.Text();
    EXPECT_TRUE(capture.Contains(">\t\tb\n")) << capture.Text();
}

TEST(Object, ObjectsAreAlignedForTheirMatrices)
{
    // Objects made on the heap must start on a 16-byte boundary.
    for (int i = 0; i < 8; ++i)
    {
        const std::unique_ptr<Object> object = std::make_unique<Object>("aligned");
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(object.get()) % 16);
    }
}
}  // namespace
