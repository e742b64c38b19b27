// Geometry objects from the scene packs the build writes: a pack with a bad mesh parses, and the
// object leaves that mesh out with its line while the rest loads.
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Singleton.h"
#include "LogCapture.h"
#include "Scene.pb.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Mounts the ScenePacks directory into the main storage for each test. Singletons are reset before
// and after, so no test sees state left by another.
class GeomObjectPack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSingletons();
        m_Packs.SetRoot("ScenePacks");
        Storage::GetMainStorage()->AddStorage(&m_Packs, false);
    }
    void TearDown() override
    {
        // The storage is removed before the reset, so the main storage no longer points at m_Packs
        // once the fixture member dies.
        Storage::GetMainStorage()->RemoveStorage(&m_Packs);
        ResetSingletons();
    }

    Storage::CDiskStorage m_Packs;
};
}  // namespace

// Each pack holds an object Box01 whose only mesh is bad in a different way. Parsing must still
// succeed, the matching error line must be logged, and the object must end with no meshes.
TEST_F(GeomObjectPack, APackWithABadMeshParsesAndItsObjectLeavesTheMeshOut)
{
    const struct
    {
        const char* pack;
        const char* line;
    } cases[] = {
        {"VertexBytes.sss", "ERROR: Object Box01 mesh 0 holds 96 vertex bytes for 4 vertices of format 0x112: "
                            "the mesh is left out\n"},
        {"IndexBytes.sss", "ERROR: Object Box01 mesh 0 holds 6 index bytes for 5 indices"},
        {"IndexRange.sss", "ERROR: Object Box01 mesh 0 has index 3 of a vertex beyond its 3 vertices"},
        {"NegativeCount.sss", "ERROR: Object Box01 mesh 0 holds 0 vertex bytes for -1 vertices"},
    };
    for (const auto& c : cases)
    {
        Scene scene;
        // A fresh capture for each case, so Contains only sees that case's lines.
        const CLogCapture log;
        // ParseScenePack must return a positive value for the pack to count as parsed. On failure,
        // the captured log is printed with the pack name.
        ASSERT_GT(scene.ParseScenePack(c.pack), 0) << c.pack << "\n" << log.Text();
        const ScenePack::Scene& pack = *scene.FindParsedPack(c.pack);
        GeomObject* const box =
            static_cast<GeomObject*>(scene.AddObject(std::make_unique<GeomObject>(pack.geomobject(0), &scene)));
        ASSERT_NE(nullptr, box) << c.pack;
        EXPECT_TRUE(log.Contains(c.line)) << c.pack << "\n" << log.Text();
        // The bad mesh is the object's only mesh, so dropping it leaves a count of zero.
        EXPECT_EQ(0u, box->GetMeshCount()) << c.pack;
    }
}

// The Garden pack holds three objects. The fish's later frame has 1 vertex against 3 in the first,
// so all its frames are refused, but its first-frame mesh stays. A separate line reports vertex
// influences naming bone slots beyond the mesh's 4 bones, and the mesh still loads with 4 bones.
TEST_F(GeomObjectPack, TheGardenLoadsItsMeshesAndRefusesTheFishFramesThatDoNotMatch)
{
    Scene scene;
    const CLogCapture log;
    ASSERT_GT(scene.ParseScenePack("Garden.sss"), 0) << log.Text();
    const ScenePack::Scene& pack = *scene.FindParsedPack("Garden.sss");
    std::vector<std::unique_ptr<GeomObject>> objects;
    // The objects are built straight from the records without AddObject, so the scene does not
    // register them.
    for (const ScenePack::GeomObject& record : pack.geomobject())
        objects.push_back(std::make_unique<GeomObject>(record, &scene));
    ASSERT_EQ(3u, objects.size());
    EXPECT_EQ(1u, objects[0]->GetMeshCount());
    EXPECT_EQ(1u, objects[1]->GetMeshCount());
    EXPECT_EQ(2u, objects[1]->GetFaceCount());
    const GeomObject& fish = *objects[2];
    ASSERT_EQ(1u, fish.GetMeshCount());
    EXPECT_EQ(4u, fish.GetMesh(0)->GetBoneCount());
    EXPECT_EQ(0u, fish.GetMeshFrameCount());
    EXPECT_TRUE(log.Contains("ERROR: Object Fish01 mesh 0 of frame 1 holds 1 vertices, of the first frame 3: it "
                             "keeps its first mesh frame\n"))
        << log.Text();
    EXPECT_TRUE(log.Contains("Object Fish01[0]: 1 vertex influences name palette slots beyond its 4 bones"))
        << log.Text();
}
