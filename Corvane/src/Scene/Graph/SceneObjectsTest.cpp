/*
 * Exercises a Scene's object bookkeeping and an occluder set's culling through two gtest fixtures.
 * SceneObjects builds a fresh Scene inside a scoped device for each test. It checks unique names,
 * lookup by type, billboard name prefixes, light enabling and device numbering, regular-expression
 * visits over objects and materials, swapping the light list, occluder naming, and showing or
 * hiding geometry children. Occluders skips the Scene and wires a root, a camera and a flat wall
 * by hand. It then runs Frame to bring transforms, camera and the COccluderSet up to date before
 * asking which points the active occluders hide.
 */
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Culling/FrustumPlanes.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Culling/OccluderSet.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Graph/SceneHelpers.h"
#include "Engine/Scene/Graph/SceneLights.h"
#include "Engine/Utils/Singleton.h"

#include "LogCapture.h"
#include "SceneObjectsTestSupport.h"
#include "SceneTestRecords.h"
#include "ScopedManagerDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
class SceneObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Singletons are reset before the device scope is made and again after it is gone, so no
        // test starts with state left by another.
        ResetSingletons();
        // The scope is made before the scene and, in TearDown, released after it, so the scene is
        // only made and destroyed while the device scope exists.
        m_pScope = std::make_unique<CScopedManagerDevice>(nullptr);
        m_pScene = std::make_unique<Scene>();
    }
    void TearDown() override
    {
        m_pScene.reset();
        m_pScope.reset();
        ResetSingletons();
    }

    Light* AddLight(const std::string& name)
    {
        // The cast holds because AddObject hands back the stored object just passed in. A name
        // already in the scene would give nullptr instead, so callers pass distinct names.
        return static_cast<Light*>(m_pScene->AddObject(std::make_unique<Light>(MakePointLightRecord(name))));
    }

    std::unique_ptr<CScopedManagerDevice> m_pScope;
    std::unique_ptr<Scene> m_pScene;
};

TEST_F(SceneObjects, NamesAreUniqueAndLookedUpByType)
{
    Object* const stone = m_pScene->AddObject(MakeBoxObject("stone", D3DXVECTOR3(0, 0, 0), 1));
    Camera* const camera = static_cast<Camera*>(m_pScene->AddObject(std::make_unique<Camera>("cam")));
    // The capture begins after the two good adds, so only the refusal below can put the error line
    // into it.
    const CLogCapture capture;
    EXPECT_EQ(nullptr, m_pScene->AddObject(std::make_unique<Object>("stone")));
    EXPECT_TRUE(capture.Contains("ERROR: object \"stone\" already exists in the scene!\n")) << capture.Text();
    EXPECT_EQ(nullptr, m_pScene->AddObject(nullptr));
    // FindObject with Object::kObject and FindGeomObject both reach the box, while FindCamera
    // refuses it: each finder checks the type as well as the name.
    EXPECT_EQ(stone, m_pScene->FindObject("stone", Object::kObject));
    EXPECT_EQ(stone, m_pScene->FindGeomObject("stone"));
    EXPECT_EQ(nullptr, m_pScene->FindCamera("stone"));
    EXPECT_EQ(camera, m_pScene->FindCamera("cam"));
    // The root is not found under its name, and the count of 2 covers stone and cam only, neither
    // the root nor the two refused adds.
    EXPECT_EQ(nullptr, m_pScene->FindObject("SceneRoot", Object::kObject));
    EXPECT_EQ(m_pScene->GetRoot(), stone->GetParent()) << "parentless objects join the root";
    EXPECT_EQ(2u, m_pScene->GetObjects().size());
}

TEST_F(SceneObjects, BillboardPrefixes)
{
    Object* const axis = m_pScene->AddObject(std::make_unique<Object>("bb_reed"));
    Object* const full = m_pScene->AddObject(std::make_unique<Object>("bb2_sprite"));
    // Without either prefix the same kind of object is no billboard.
    Object* const plain = m_pScene->AddObject(std::make_unique<Object>("reed"));
    EXPECT_TRUE(axis->IsBillboard());
    EXPECT_FALSE(axis->IsAxisBillboard()) << "made by name: the axis kind it was built with";
    EXPECT_TRUE(full->IsBillboard());
    EXPECT_FALSE(full->IsAxisBillboard());
    EXPECT_FALSE(plain->IsBillboard());
}

TEST_F(SceneObjects, LightsAreEnabledAndNumbered)
{
    Light* const first = AddLight("first");
    Light* const second = AddLight("second");
    // Disabling second before third is added shows that the numbering skips disabled lights: first
    // gets 0, second -1 and third 1, while the light list still holds all three.
    second->Disable();
    Light* const third = AddLight("third");
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_EQ(0, first->GetDeviceIndex());
    EXPECT_EQ(-1, second->GetDeviceIndex());
    EXPECT_EQ(1, third->GetDeviceIndex());
    EXPECT_EQ(3u, m_pScene->GetLightList().GetLights().size());
    EXPECT_EQ(third, m_pScene->FindLight("third"));
}

TEST_F(SceneObjects, AnObjectNameOfAMegabyteIsMatchedLikeAnyOther)
{
    // The pattern must run over a name of 1,048,580 characters. In name order "Lily01" comes
    // before it because '0' sorts before 'x', and "Fish01" does not match.
    const std::string longName = "Lily" + std::string(1 << 20, 'x');
    for (const std::string& name : {longName, std::string("Lily01"), std::string("Fish01")})
        m_pScene->AddObject(std::make_unique<Object>(name));
    std::vector<std::string> visited;
    m_pScene->ForEachObject("Lily.*", [&visited](Object* object) { visited.push_back(object->GetName()); });
    EXPECT_TRUE(visited == std::vector<std::string>({"Lily01", longName})) << visited.size() << " names visited";
}

// What the plain functions of ForEachMaterial saw.
std::vector<std::pair<std::string, int32_t>> g_VisitedMaterials;

// A plain function cannot capture, so the visits go into the global; -1 marks a visit without a
// value, as in the lambdas.
void RecordMaterial(Material* material)
{
    g_VisitedMaterials.push_back({material->GetName(), -1});
}

// Keeps the value that ForEachMaterial passes through from its extra argument.
void RecordMaterialWithValue(Material* material, int32_t value)
{
    g_VisitedMaterials.push_back({material->GetName(), value});
}

TEST_F(SceneObjects, ObjectsAndMaterialsVisitedByNamePattern)
{
    for (const char* name : {"Lily02", "Lily01", "Fish01", "Lily01b", "lily03"})
        m_pScene->AddObject(std::make_unique<Object>(name));
    std::vector<std::pair<std::string, int32_t>> visited;
    // Of the five names only Lily01 and Lily02 match: Lily01b fails because the pattern must cover
    // the whole name, and lily03 fails on its lowercase l. Lily01 is visited first although Lily02
    // was added first.
    m_pScene->ForEachObject("Lily[0-9]+", [&visited](Object* object) { visited.push_back({object->GetName(), -1}); });
    // The overload with a trailing value passes 7 to every call of the two-argument callback.
    m_pScene->ForEachObject("Fish.*", [&visited](Object* object, int32_t value) { visited.push_back({object->GetName(), value}); },
                            7);
    const std::vector<std::pair<std::string, int32_t>> expected = {{"Lily01", -1}, {"Lily02", -1}, {"Fish01", 7}};
    EXPECT_EQ(expected, visited) << "whole names, case-sensitive, in name order";

    const CLogCapture capture;
    visited.clear();
    // A pattern that does not compile is logged and visits nothing, without throwing.
    m_pScene->ForEachObject("Lily[", [&visited](Object* object) { visited.push_back({object->GetName(), -1}); });
    EXPECT_TRUE(visited.empty());
    EXPECT_TRUE(capture.Contains("ERROR: name pattern \"Lily[\" is no valid regular expression\n")) << capture.Text();
    // ".*" matches every object, so the empty callback has to be called and fails with
    // std::bad_function_call for both overloads.
    EXPECT_THROW(m_pScene->ForEachObject(".*", std::function<void(Object*)>()), std::bad_function_call);
    EXPECT_THROW(m_pScene->ForEachObject(".*", std::function<void(Object*, int32_t)>(), 1), std::bad_function_call);

    for (const char* name : {"Water", "WaterDeep", "Stone"})
    {
        auto material = std::make_unique<Material>();
        material->SetName(name);
        m_pScene->SetMaterial(name, std::move(material));
    }
    // The global may hold records from an earlier run, so it is emptied first.
    g_VisitedMaterials.clear();
    m_pScene->ForEachMaterial("Water.*", RecordMaterial);
    // "Stone" has no wildcard, so it matches only the material of exactly that name; WaterDeep
    // follows Water in name order.
    m_pScene->ForEachMaterial("Stone", RecordMaterialWithValue, 3);
    const std::vector<std::pair<std::string, int32_t>> materials = {{"Water", -1}, {"WaterDeep", -1}, {"Stone", 3}};
    EXPECT_EQ(materials, g_VisitedMaterials);
    // A null function pointer ends the same way as the empty std::function above.
    EXPECT_THROW(m_pScene->ForEachMaterial(".*", static_cast<void (*)(Material*)>(nullptr)), std::bad_function_call);
}

TEST_F(SceneObjects, AllLightsOnAndOffAndALightListFromOutside)
{
    Light* const first = AddLight("first");
    Light* const second = AddLight("second");
    // Disabling all lights takes every device index back to -1; enabling them numbers them again
    // from 0 in the order they were added.
    m_pScene->DisableAllLights();
    EXPECT_FALSE(first->IsEnabled() || second->IsEnabled());
    EXPECT_EQ(-1, first->GetDeviceIndex());
    EXPECT_EQ(-1, second->GetDeviceIndex());
    m_pScene->EnableAllLights();
    EXPECT_EQ(0, first->GetDeviceIndex());
    EXPECT_EQ(1, second->GetDeviceIndex());

    // The list the frame would read goes with the scene's own list.
    m_pScene->GetLightList().Apply();
    // After SetLightList the scene hands its lights to the outside list and reports that list as
    // its own, and the device manager no longer holds current lights.
    CSceneLights outside;
    m_pScene->SetLightList(&outside);
    EXPECT_EQ(&outside, &m_pScene->GetLightList());
    EXPECT_EQ((std::vector<Light*>{first, second}), outside.GetLights());
    EXPECT_EQ(nullptr, CDeviceManager::GetInstance()->GetCurrentLights());
    // Passing nullptr, and then the list that is already set, leaves the outside list holding both
    // lights.
    m_pScene->SetLightList(nullptr);
    m_pScene->SetLightList(&outside);
    EXPECT_EQ(2u, outside.GetLights().size()) << "null and the same list change nothing";
    // DisableAllLights still reaches the lights through the outside list.
    m_pScene->DisableAllLights();
    EXPECT_EQ(-1, first->GetDeviceIndex());
    // The scene, which still refers to outside, is destroyed here while outside is in scope, not
    // in TearDown after outside is gone.
    m_pScene.reset();
}

TEST_F(SceneObjects, OccludersSwitchOnAndOff)
{
    EXPECT_FALSE(m_pScene->GetOccluderSet().IsEnabled());
    m_pScene->EnableOccluders();
    EXPECT_TRUE(m_pScene->GetOccluderSet().IsEnabled());
    m_pScene->DisableOccluders();
    EXPECT_FALSE(m_pScene->GetOccluderSet().IsEnabled());
}

TEST_F(SceneObjects, OccluderNamesMakeInvisibleOccluders)
{
    GeomObject* const wall =
        static_cast<GeomObject*>(m_pScene->AddObject(MakeBoxObject("StoneOccluder01", D3DXVECTOR3(0, 0, 0), 1)));
    GeomObject* const hollow = static_cast<GeomObject*>(m_pScene->AddObject(std::make_unique<GeomObject>("HollowOccluder")));
    GeomObject* const stone =
        static_cast<GeomObject*>(m_pScene->AddObject(MakeBoxObject("stone", D3DXVECTOR3(0, 0, 0), 1)));
    // Only StoneOccluder01 joins the set: HollowOccluder has no mesh and stone lacks the name.
    // Adding it also enables the set and makes the wall itself invisible and exempt from
    // occlusion.
    EXPECT_EQ(1u, m_pScene->GetOccluderSet().GetOccluders().size());
    EXPECT_TRUE(m_pScene->GetOccluderSet().IsEnabled());
    EXPECT_FALSE(wall->IsVisible());
    EXPECT_FALSE(wall->CanBeOccluded());
    EXPECT_TRUE(hollow->IsVisible()) << "without meshes: no occluder";
    EXPECT_TRUE(stone->IsVisible());
    // Ordinary meshes are given the scene's own occluder set.
    EXPECT_EQ(&m_pScene->GetOccluderSet(), stone->GetMesh(0)->GetOccluderSet());
}

TEST_F(SceneObjects, GeometryChildrenShowAndHide)
{
    Object* const group = m_pScene->AddObject(std::make_unique<Object>("group"));
    std::unique_ptr<GeomObject> leafObject = MakeBoxObject("leaf", D3DXVECTOR3(0, 0, 0), 1);
    std::unique_ptr<GeomObject> budObject = MakeBoxObject("bud", D3DXVECTOR3(0, 0, 0), 1);
    // The links are made while the test still owns both objects, since the unique_ptrs are empty
    // after std::move. Having parents already, leaf and bud stay under group when added instead of
    // joining the root.
    group->AddChild(leafObject.get());
    leafObject->AddChild(budObject.get());
    GeomObject* const leaf = static_cast<GeomObject*>(m_pScene->AddObject(std::move(leafObject)));
    GeomObject* const bud = static_cast<GeomObject*>(m_pScene->AddObject(std::move(budObject)));
    // Hiding reaches bud through leaf, so it works down the whole geometry subtree below group.
    group->HideGeometryChildren();
    EXPECT_FALSE(leaf->IsVisible());
    EXPECT_FALSE(bud->IsVisible()) << "with their geometry descendants";
    group->ShowGeometryChildren();
    EXPECT_TRUE(bud->IsVisible());

    std::vector<Object*> tree;
    // The count of 4 is the root, group, leaf and bud; bud, the deepest, comes last in the
    // collected order.
    EXPECT_EQ(4u, CollectObjectTree<Object>(m_pScene->GetRoot(), tree));
    EXPECT_EQ(bud, tree.back());
}

// A wall quad 10 units wide, in the xy plane, 50 units in front of the camera at the origin.
class Occluders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Same reset and scope as SceneObjects, but no Scene: the tree below lives in the fixture
        // itself.
        ResetSingletons();
        m_pScope = std::make_unique<CScopedManagerDevice>(nullptr);
        m_Root.AddChild(&m_Camera);
        // The box from (-5,-5,0) to (5,5,0) has no depth, so it is a 10 by 10 quad; moving it to z
        // -50 puts it ahead of the camera at the origin.
        m_pWall = MakeBoxObject("wall", D3DXVECTOR3(-5, -5, 0), D3DXVECTOR3(5, 5, 0));
        m_Root.AddChild(m_pWall.get());
        m_pWall->SetLocalPosition(0, 0, -50);
    }
    void TearDown() override
    {
        m_pScope.reset();
        ResetSingletons();
    }

    void Frame()
    {
        // The matrices are updated and the camera applied before the set reads the camera, so a
        // SetLocalPosition made since the last frame counts in this one.
        m_Root.Update();
        m_Camera.Apply();
        m_Set.Update(&m_Camera);
    }

    bool IsHidden(const D3DXVECTOR3& point) const
    {
        // A point is hidden when some active occluder has it on or behind every one of its planes.
        // For (30,0,-100) at least one plane of the wall's volume has it in front, so nothing
        // hides it.
        for (const COccluderSet::SOccluder& occluder : m_Set.GetActiveOccluders())
            if (std::all_of(occluder.Planes.begin(), occluder.Planes.end(),
                            [&point](const D3DXPLANE& plane) { return PlaneDistance(plane, point) <= 0; }))
                return true;
        return false;
    }

    std::unique_ptr<CScopedManagerDevice> m_pScope;
    Object m_Root{"root"};
    Camera m_Camera{"cam"};
    std::unique_ptr<GeomObject> m_pWall;
    COccluderSet m_Set;
};

TEST_F(Occluders, AQuadHidesWhatLiesBehindIt)
{
    // With no occluder added, the set stays inactive even after an update.
    m_Set.Update(&m_Camera);
    EXPECT_FALSE(m_Set.IsActive()) << "disabled until an occluder joins";
    m_Set.AddOccluder(m_pWall.get());
    Frame();
    ASSERT_EQ(1u, m_Set.GetActiveOccluders().size());
    EXPECT_TRUE(m_Set.IsActive());
    // (4,4,-60) lies within the wall's half width of 5 and behind it, so it is hidden like a point
    // on the axis.
    EXPECT_TRUE(IsHidden(D3DXVECTOR3(0, 0, -100)));
    EXPECT_TRUE(IsHidden(D3DXVECTOR3(4, 4, -60)));
    EXPECT_FALSE(IsHidden(D3DXVECTOR3(0, 0, -20))) << "in front of the wall";
    EXPECT_FALSE(IsHidden(D3DXVECTOR3(30, 0, -100))) << "beside it";
    // The set keeps the world position of the camera it was last updated with.
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), m_Set.GetCameraPosition());
}

TEST_F(Occluders, SeenFromTheOtherSideItStillHides)
{
    m_Set.AddOccluder(m_pWall.get());
    D3DXMATRIX turned;
    // Turned by pi about y and moved to z -100, the camera faces the wall's back. The origin now
    // lies behind the wall, and (0,0,-70) lies between camera and wall.
    D3DXMatrixRotationY(&turned, kPi);
    turned._43 = -100;
    m_Camera.SetLocalMatrix(turned);
    Frame();
    ASSERT_EQ(1u, m_Set.GetActiveOccluders().size());
    EXPECT_TRUE(IsHidden(D3DXVECTOR3(0, 0, 0)));
    EXPECT_FALSE(IsHidden(D3DXVECTOR3(0, 0, -70)));
}

TEST_F(Occluders, OutOfViewOrWithoutCameraNothingIsActive)
{
    m_Set.AddOccluder(m_pWall.get());
    // At z +50 the wall is behind the camera, so no occluder becomes active.
    m_pWall->SetLocalPosition(0, 0, 50);
    Frame();
    EXPECT_TRUE(m_Set.GetActiveOccluders().empty()) << "behind the camera";
    m_pWall->SetLocalPosition(0, 0, -50);
    Frame();
    EXPECT_EQ(1u, m_Set.GetActiveOccluders().size());
    // Updating without a camera clears the active list and makes the set inactive.
    m_Set.Update(nullptr);
    EXPECT_TRUE(m_Set.GetActiveOccluders().empty());
    EXPECT_FALSE(m_Set.IsActive());
    const CLogCapture capture;
    // A null object is refused with a log line instead of being added.
    m_Set.AddOccluder(nullptr);
    EXPECT_TRUE(capture.Contains("has no mesh")) << capture.Text();
    // The active list was emptied by the update without a camera; once disabled, the set leaves it
    // that way through Frame.
    m_Set.Disable();
    Frame();
    EXPECT_TRUE(m_Set.GetActiveOccluders().empty()) << "disabled: the list stays as it was";
}
}  // namespace
