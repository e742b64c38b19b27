// The underwater groups and fish records of a small scene made here: whole-name matches of
// geometry objects only, fish counted up to the first missing dummy, missing parts kept as none.
#include "FishObjectLists.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include "ScopedTestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Objects go into a scene owned by a CScopedTestScene; AddGeometry casts the added object back, as
// it was made as a GeomObject.
class FishObjectListsTest : public ::testing::Test
{
protected:
    GeomObject* AddGeometry(const std::string& name)
    {
        return static_cast<GeomObject*>(Get().AddObject(std::make_unique<GeomObject>(name)));
    }
    Object* AddDummy(const std::string& name) { return Get().AddObject(std::make_unique<Object>(name)); }
    Scene& Get() const { return m_Scene.Get(); }

    const CScopedTestScene m_Scene;
};
}  // namespace

// Only geometry counts, so the light, the camera and the dummy named like stones stay out. The
// match covers the whole name and its case: "xUnderwater_Stone01" and "Underwater_stone05" miss,
// while "Underwater_Stone" matches with an empty tail and sorts before "Underwater_Stone03".
TEST_F(FishObjectListsTest, GroupsTakeGeometryWhoseWholeNameMatches)
{
    GeomObject* const pond = AddGeometry("Underwater_Pond01");
    GeomObject* const stoneB = AddGeometry("Underwater_Stone03");
    GeomObject* const stoneA = AddGeometry("Underwater_Stone");
    m_Scene.AddPointLight("Underwater_Stone01");
    Get().AddObject(std::make_unique<Camera>("Underwater_Stone02"));
    AddDummy("Underwater_Stone04");
    AddGeometry("xUnderwater_Stone01");
    AddGeometry("Underwater_stone05");
    GeomObject* const trunk = AddGeometry("Underwater_Trunk01");

    UnderwaterObjects objects;
    InitFishObjects(Get(), objects);
    EXPECT_EQ((std::vector<GeomObject*>{pond}), objects.Pond);
    EXPECT_EQ((std::vector<GeomObject*>{stoneA, stoneB}), objects.Stone) << "in name order";
    EXPECT_EQ((std::vector<GeomObject*>{trunk}), objects.Trunk);
    EXPECT_TRUE(objects.Grass.empty());
    EXPECT_TRUE(objects.Alga.empty());

    // A second collect appends, so the trunk appears twice.
    CollectObjectGroup(Get(), "Underwater_Trunk.*", objects.Trunk);
    EXPECT_EQ((std::vector<GeomObject*>{trunk, trunk}), objects.Trunk) << "the group is not cleared first";
}

// Fish 3 has a dummy but is never reached, since fish 2 has none; fish 1 lacks eye02, which leaves
// null in the middle slot.
TEST_F(FishObjectListsTest, FishUpToTheFirstMissingDummy)
{
    Object* const dummy = AddDummy("Fish01_Dummy01");
    GeomObject* const eye = AddGeometry("Fish01_eye01");
    GeomObject* const body = AddGeometry("Fish01_body01");
    AddDummy("Fish03_Dummy01");
    AddGeometry("Fish03_eye01");

    UnderwaterObjects objects;
    InitFishObjects(Get(), objects);
    ASSERT_EQ(1u, objects.Fish.size()) << "fish 2 is missing, so fish 3 is not reached";
    EXPECT_EQ(dummy, objects.Fish[0].Dummy);
    EXPECT_EQ((std::vector<GeomObject*>{eye, nullptr, body}), objects.Fish[0].Parts);
}
