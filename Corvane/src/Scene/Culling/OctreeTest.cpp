/*
 * Tests the static octree through its manager and through the scene's wrappers. It covers which
 * objects become static entries, how cells split and hold entries, which entries the frustum marks
 * culled, switching culling off, removal, logging and the debug overlay. Each test gets a fresh
 * scene and a camera at the origin whose frustum is applied before any visibility update, with
 * singletons reset on both sides.
 */
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Culling/Octree.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Singleton.h"

#include "LogCapture.h"
#include "SceneObjectsTestSupport.h"
#include "ScopedManagerDevice.h"

#include <gtest/gtest.h>

namespace
{
// A scene and a camera at the origin looking along -z (near 10, far 10000, 90 degrees up and down).
class OctreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSingletons();
        m_pScope = std::make_unique<CScopedManagerDevice>(nullptr);
        m_pScene = std::make_unique<Scene>();
        m_pCamera = std::make_unique<Camera>("cam");
        // Apply makes this camera's frustum the one the octree tests against.
        m_pCamera->Apply();
    }
    void TearDown() override
    {
        // Released in the reverse order of creation before the singletons are reset.
        m_pCamera.reset();
        m_pScene.reset();
        m_pScope.reset();
        ResetSingletons();
    }

    GeomObject* Add(std::unique_ptr<GeomObject> object)
    {
        // The scene takes ownership; the returned raw pointer stays valid while the scene lives.
        return static_cast<GeomObject*>(m_pScene->AddObject(std::move(object)));
    }

    COctreeManager& Octree() { return m_pScene->GetOctreeManager(); }

    std::unique_ptr<CScopedManagerDevice> m_pScope;
    std::unique_ptr<Scene> m_pScene;
    std::unique_ptr<Camera> m_pCamera;
};

TEST_F(OctreeTest, CellsOutsideTheFrustumCullTheirObjects)
{
    // Each in an octant of its own.
    GeomObject* const ahead = Add(MakeBoxObject("ahead", D3DXVECTOR3(-20, -20, -100), 1));
    // "behind" lies at positive z, behind the camera. "aside" at x 500 is far outside a 90-degree
    // cone at z -100, where x may only reach about 100.
    GeomObject* const behind = Add(MakeBoxObject("behind", D3DXVECTOR3(-20, 20, 100), 1));
    GeomObject* const aside = Add(MakeBoxObject("aside", D3DXVECTOR3(500, 20, -100), 1));
    // Eight children per level, two levels deep.
    Octree().Build(COctreeManager::kEightChildren, 2);
    EXPECT_EQ(3u, Octree().GetEntryCount());
    EXPECT_TRUE(ahead->IsStatic());
    EXPECT_EQ(8u, Octree().GetRoot().GetChildren().size());
    Octree().UpdateVisibility();
    EXPECT_FALSE(ahead->IsOctreeCulled());
    EXPECT_TRUE(behind->IsOctreeCulled());
    EXPECT_TRUE(aside->IsOctreeCulled());
    EXPECT_EQ(2, Octree().GetCulledCount());

    // Switching off clears the marks, and updates while off do nothing. Switching back on needs a
    // new update before objects are marked again.
    Octree().SetEnabled(false);
    EXPECT_EQ(0, Octree().GetCulledCount()) << "switching off clears the marks";
    Octree().UpdateVisibility();
    EXPECT_EQ(0, Octree().GetCulledCount());
    Octree().SetEnabled(true);
    Octree().UpdateVisibility();
    EXPECT_EQ(2, Octree().GetCulledCount());

    // Playing an animation turns the object dynamic, which the test expects to remove its entry
    // and clear its mark.
    behind->PlayAnimation(0, 1000, 1, -1, false, false, 0);
    EXPECT_FALSE(behind->IsStatic());
    EXPECT_EQ(2u, Octree().GetEntryCount()) << "a dynamic object leaves the octree";
    EXPECT_FALSE(behind->IsOctreeCulled());
    // Mesh culling is toggled on each mesh of every remaining entry.
    Octree().SetMeshCulling(false);
    EXPECT_FALSE(ahead->GetMesh(0)->GetTestVisibility());
}

TEST_F(OctreeTest, TheScenesStaticOctreeOperations)
{
    GeomObject* const ahead = Add(MakeBoxObject("ahead", D3DXVECTOR3(-20, -20, -100), 1));
    GeomObject* const behind = Add(MakeBoxObject("behind", D3DXVECTOR3(-20, 20, 100), 1));
    GeomObject* const aside = Add(MakeBoxObject("aside", D3DXVECTOR3(500, 20, -100), 1));
    Add(MakeBoxObject("kept", D3DXVECTOR3(20, 20, 100), 1));
    GeomObject* const left = Add(MakeBoxObject("left", D3DXVECTOR3(20, -20, 100), 1));
    const CLogCapture capture;
    // "kept" is excluded by name, "nothing" matches no object and is only logged, and "left" is
    // excluded by pointer, so three of the five boxes become entries.
    m_pScene->AddExcludedStaticObject("kept");
    m_pScene->AddExcludedStaticObject("nothing");
    EXPECT_TRUE(capture.Contains("Error at function COctreeManager::AddExcludedStaticObject no object with name nothing\n"))
        << capture.Text();
    m_pScene->AddExcludedStaticObject(left);
    m_pScene->BuildStaticOctree(COctreeManager::kEightChildren, 2);
    ASSERT_EQ(3u, Octree().GetEntryCount()) << "the excluded objects stay out";

    m_pScene->UpdateStaticVisibility();
    EXPECT_FALSE(ahead->IsOctreeCulled());
    EXPECT_TRUE(behind->IsOctreeCulled());
    EXPECT_TRUE(aside->IsOctreeCulled());
    EXPECT_EQ(2, m_pScene->GetStaticCulledCount());
    m_pScene->SetStaticOctreeEnabled(false);
    EXPECT_EQ(0, m_pScene->GetStaticCulledCount()) << "switching off clears the marks";
    m_pScene->SetStaticOctreeEnabled(true);
    m_pScene->UpdateStaticVisibility();
    EXPECT_EQ(2, m_pScene->GetStaticCulledCount());

    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    overlay.ClearFrame();
    m_pScene->DrawStaticOctree();
    // Each box draws twelve lines of two vertices each, so 24 vertices per box; at least two boxes
    // are expected.
    EXPECT_GE(overlay.GetWorldLines().GetVertices().size(), 24u * 2) << "the static boxes, twelve edges each";
    EXPECT_FALSE(overlay.GetFrameText().GetEntries().empty()) << "the counts";

    m_pScene->DumpStaticObjects();
    // Entries are listed in the order the scene produced them, numbered from 1 and padded to four
    // characters.
    EXPECT_NE(std::string::npos, capture.UnstampedText().find("==================================================\n"
                                                              "= Scene static objects (3)\n"
                                                              "(   1) Static object: \"ahead\"\n"
                                                              "(   2) Static object: \"aside\"\n"
                                                              "(   3) Static object: \"behind\"\n"
                                                              "==================================================\n"))
        << capture.Text();

    // The Object* overload passes geometry on to the GeomObject* one; each removal drops the entry
    // and clears its mark.
    m_pScene->RemoveStaticObject(static_cast<Object*>(behind));
    EXPECT_EQ(2u, Octree().GetEntryCount());
    EXPECT_FALSE(behind->IsOctreeCulled());
    m_pScene->RemoveStaticObject(ahead);
    EXPECT_EQ(1u, Octree().GetEntryCount());
}

TEST_F(OctreeTest, DepthZeroDecidesWithTheRootAlone)
{
    // Boxes at z -100 and z 100 give a root that spans the camera itself.
    Add(MakeBoxObject("ahead", D3DXVECTOR3(0, 0, -100), 1));
    Add(MakeBoxObject("behind", D3DXVECTOR3(0, 0, 100), 1));
    Octree().Build(COctreeManager::kEightChildren, 0);
    EXPECT_TRUE(Octree().GetRoot().GetChildren().empty());
    // With no children, the root straddles the frustum and is neither culled nor fully inside, so
    // TestFrustum marks nobody and the cleared marks stay.
    Octree().UpdateVisibility();
    EXPECT_EQ(0, Octree().GetCulledCount()) << "the root straddles a plane: nobody is culled";

    // Kind 3 is neither four nor eight, so the root gets no children even at depth 4.
    Octree().Rebuild(3, 4);
    EXPECT_TRUE(Octree().GetRoot().GetChildren().empty()) << "kind 3 has no children";
    Octree().Rebuild(COctreeManager::kFourChildren, 1);
    ASSERT_EQ(4u, Octree().GetRoot().GetChildren().size());
    // The four-child kind splits only x and y, so the children keep the root's z extent.
    EXPECT_EQ(Octree().GetRoot().GetMax().z, Octree().GetRoot().GetChildren()[0]->GetMax().z) << "full height";
}

TEST_F(OctreeTest, ObjectsSitInEveryCellThatHoldsTheirWholeBox)
{
    // Root box from (-10, -10, -110) to (10, 10, -90); centre (0, 0, -100).
    Add(MakeBoxObject("corner low", D3DXVECTOR3(-10, -10, -110), D3DXVECTOR3(-9, -9, -109)));
    Add(MakeBoxObject("corner high", D3DXVECTOR3(9, 9, -91), D3DXVECTOR3(10, 10, -90)));
    // "across" spans the centre on every axis, so it fits no child. "on the split" has zero width
    // at x 0, so it fits both the low-x and high-x cells of its y and z octant.
    Add(MakeBoxObject("across", D3DXVECTOR3(-1, -1, -101), D3DXVECTOR3(1, 1, -99)));
    Add(MakeBoxObject("on the split", D3DXVECTOR3(0, 2, -108), D3DXVECTOR3(0, 3, -107)));
    // Depth 1 gives eight leaves below the root.
    Octree().Build(COctreeManager::kEightChildren, 1);
    const COctreeNode& root = Octree().GetRoot();
    EXPECT_EQ(4u, root.GetObjects().size());
    const auto count = [](const COctreeNode& node, const std::string& name) {
        int found = 0;
        for (const COctreeStaticEntry* entry : node.GetObjects())
            found += entry->GetObject()->GetName() == name;
        return found;
    };
    int across = 0;
    int onSplit = 0;
    for (const auto& child : root.GetChildren())
    {
        across += count(*child, "across");
        onSplit += count(*child, "on the split");
    }
    EXPECT_EQ(0, across) << "spanning the centre: only in the root";
    EXPECT_EQ(2, onSplit) << "a flat box on the split plane lies in both neighbours";
    // Bit 0 of the child index picks high x, bit 1 low y, bit 2 low z.
    EXPECT_EQ(1, count(*root.GetChildren()[6], "corner low"));
    EXPECT_EQ(1, count(*root.GetChildren()[1], "corner high"));
    D3DXVECTOR3 maximum;
    D3DXVECTOR3 minimum;
    // Index 7 is high x [0, 10], low y [-10, 0] and low z [-110, -100]. Index 0 is the other half
    // on every axis.
    root.GetChildBounds(COctreeManager::kEightChildren, 7, maximum, minimum);
    EXPECT_EQ(D3DXVECTOR3(0, -10, -110), minimum);
    EXPECT_EQ(D3DXVECTOR3(10, 0, -100), maximum);
    root.GetChildBounds(COctreeManager::kEightChildren, 0, maximum, minimum);
    EXPECT_EQ(D3DXVECTOR3(-10, 0, -100), minimum);
    EXPECT_EQ(D3DXVECTOR3(0, 10, -90), maximum);
}

TEST_F(OctreeTest, WhatNeverBecomesStatic)
{
    // "bone" is named by the skinned mesh, so it is made dynamic even though it qualifies on its
    // own. "no such bone" matches nothing and is ignored.
    GeomObject* const bone = Add(MakeBoxObject("bone", D3DXVECTOR3(0, 0, -50), 1));
    GeomObject* const skinned =
        Add(MakeBoxObject("skinned", D3DXVECTOR3(0, 0, -50), D3DXVECTOR3(1, 1, -49), {"bone", "no such bone"}));
    // Billboards are skipped; this object is expected not to become static.
    GeomObject* const billboard = Add(MakeBoxObject("bb_reed", D3DXVECTOR3(0, 0, -60), 1));
    // A geometry object without meshes is skipped but still learns the manager.
    GeomObject* const empty = static_cast<GeomObject*>(m_pScene->AddObject(std::make_unique<GeomObject>("empty")));
    GeomObject* const excluded = Add(MakeBoxObject("excluded", D3DXVECTOR3(0, 0, -70), 1));
    // A static-qualifying object under a top-level object that is not static.
    Object* const holder = m_pScene->AddObject(std::make_unique<Object>("holder"));
    std::unique_ptr<GeomObject> heldObject = MakeBoxObject("held", D3DXVECTOR3(0, 0, -80), 1);
    // "held" is a child of the non-static "holder" and is expected to end up not static.
    holder->AddChild(heldObject.get());
    GeomObject* const held = Add(std::move(heldObject));
    GeomObject* const plain = Add(MakeBoxObject("plain", D3DXVECTOR3(0, 0, -90), 1));
    // Excluded by name before Build. The capture starts only afterwards, so only the later error
    // is checked.
    Octree().AddExcludedStaticObject("excluded");
    const CLogCapture capture;
    Octree().AddExcludedStaticObject("nobody");
    EXPECT_TRUE(capture.Contains("Error at function COctreeManager::AddExcludedStaticObject no object with name nobody"));
    // After Build, only "plain" is an entry.
    Octree().Build(COctreeManager::kEightChildren, 1);
    for (const GeomObject* object : {bone, skinned, billboard, empty, excluded, held})
        EXPECT_FALSE(object->IsStatic()) << object->GetName();
    EXPECT_TRUE(plain->IsStatic());
    EXPECT_EQ(1u, Octree().GetEntryCount());
    EXPECT_EQ(&Octree(), empty->GetOctreeManager()) << "every geometry object visited learns the manager";

    Octree().DumpStaticObjects();
    EXPECT_TRUE(capture.Contains("= Scene static objects (1)\n")) << capture.Text();
    EXPECT_TRUE(capture.Contains("(   1) Static object: \"plain\"\n")) << capture.Text();
}

TEST_F(OctreeTest, AnEmptySceneChangesNothing)
{
    const CLogCapture capture;
    // With no entries, the root keeps its inverted bounds and UpdateVisibility returns at once, so
    // nothing is marked.
    Octree().Build(COctreeManager::kEightChildren, 3);
    Octree().UpdateVisibility();
    EXPECT_EQ(0, Octree().GetCulledCount());
    Octree().DumpStaticObjects();
    EXPECT_TRUE(capture.Contains("= Scene static objects (0)\n")) << capture.Text();
    EXPECT_FALSE(capture.Contains("Static object:"));
    // The depth is clamped to the maximum, and the log message names both depths.
    Octree().Build(COctreeManager::kEightChildren, 40);
    EXPECT_TRUE(capture.Contains("an octree of depth 40 is built to depth 6")) << capture.Text();
}

TEST_F(OctreeTest, DebugViewsReachTheOverlay)
{
    Add(MakeBoxObject("ahead", D3DXVECTOR3(0, 0, -100), 1));
    Add(MakeBoxObject("farther", D3DXVECTOR3(0, 0, -200), 1));
    Octree().Build(COctreeManager::kEightChildren, 1);
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    overlay.ClearFrame();
    // Prints the counts, draws the empty leaves and every entry's box.
    Octree().DrawDebug();
    // Empty leaves in red and both entries in white, twelve edges each.
    EXPECT_EQ(0u, overlay.GetWorldLines().GetVertices().size() % 24);
    EXPECT_GE(overlay.GetWorldLines().GetVertices().size(), 24u * 2);
    EXPECT_FALSE(overlay.GetFrameText().GetEntries().empty());
}

TEST_F(OctreeTest, ObjectsWithoutMeshesGetAZeroBox)
{
    // The entry is built directly, outside any manager, to test the meshless case alone.
    std::unique_ptr<GeomObject> empty = std::make_unique<GeomObject>("empty");
    COctreeStaticEntry entry(empty.get());
    const CLogCapture capture;
    entry.UpdateBoundingPoints();
    EXPECT_TRUE(capture.Contains(
        "Error while updating bounding points for static object empty, object doesn't contain meshes.\n"));
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), entry.GetMax());
}
}  // namespace
