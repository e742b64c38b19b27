// Loading scene packs into a scene: progress steps, the hierarchy, lookups, the bad parts of a pack
// (refused lights, parent loops), and the tuning parameters of the lights.
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Graph/SceneLights.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"

#include "LogCapture.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Records each progress report as a (step, step count) pair, in the order the loader sends them.
class CProgressRecord : public Scene::CLoadingProgressHandler
{
public:
    void OnSceneLoadingProgress(int32_t step, int32_t stepCount) override { Steps.emplace_back(step, stepCount); }

    std::vector<std::pair<int32_t, int32_t>> Steps;
};

// Adds the "ScenePacks" folder to the main storage, so each test can load a pack by its bare file
// name.
class SceneLoadTest : public CTestDeviceFixture
{
protected:
    // Each test begins with fresh process-wide instances, the main storage among them.
    void SetUp() override
    {
        // The base set-up runs first because it makes the fresh main storage that the pack folder
        // then joins.
        CTestDeviceFixture::SetUp();
        m_Packs.SetRoot("ScenePacks");
        Storage::GetMainStorage()->AddStorage(&m_Packs, false);
    }

    void TearDown() override
    {
        // The folder leaves the main storage before the base tear-down, while both still exist.
        Storage::GetMainStorage()->RemoveStorage(&m_Packs);
        CTestDeviceFixture::TearDown();
    }

    Storage::CDiskStorage m_Packs;
};
}  // namespace

TEST_F(SceneLoadTest, EveryStepIsReportedAndTheObjectsHangWhereTheirParentsAre)
{
    Scene scene(Device());
    // Parsing first yields the step count that the loader later reports against.
    const int steps = scene.ParseScenePack("LitPond.sss");
    // One image, two materials, two geometry objects, one light, two cameras.
    ASSERT_EQ(8, steps);
    CProgressRecord progress;
    const CLogCapture log;
    // The loader calls the handler before each step's counter is incremented, so the reports run
    // 0, 1, … 7, each paired with the count 8.
    scene.Load("LitPond.sss", &progress);

    ASSERT_EQ(size_t(steps), progress.Steps.size());
    for (int i = 0; i < steps; ++i)
        EXPECT_EQ(std::make_pair(i, steps), progress.Steps[i]);
    // Load moves the parsed pack out of the parsed list and erases its entry before running the
    // loader.
    EXPECT_EQ(nullptr, scene.FindParsedPack("LitPond.sss")) << "a loaded pack is not kept";
    EXPECT_EQ("LitPond.sss", scene.GetName());
    EXPECT_EQ("LitPond.sss", scene.GetFirstName());

    Camera* const first = scene.FindCamera("Camera01");
    ASSERT_NE(nullptr, first);
    // The loader makes a camera current only while none is current, so the pack's first camera
    // wins.
    EXPECT_EQ(first, scene.GetCurrentCamera());
    Light* const lamp = scene.FindLight("Omni01");
    ASSERT_NE(nullptr, lamp);
    EXPECT_TRUE(lamp->IsEnabled());
    GeomObject* const stone = scene.FindGeomObject("Stone01");
    ASSERT_NE(nullptr, stone);
    // FindParent looks first among the objects made in the same load, so Stone01 finds the light
    // Omni01 by its parent name.
    EXPECT_EQ(lamp, stone->GetParent()) << "a geometry object under a light of the same pack";
    // Ground01 names no parent, so FindParent gives the root.
    EXPECT_EQ(scene.GetRoot(), scene.FindGeomObject("Ground01")->GetParent());
    // Ambient (0.3, 0.3, 0.3) and alpha 1.
    EXPECT_EQ(D3DCOLOR_ARGB(255, 77, 77, 77), scene.GetAmbientColor());
    EXPECT_EQ(2u, scene.GetMaterialCount());
    // Only registered geometry objects with at least one mesh join the render queue.
    EXPECT_EQ(2u, scene.GetRenderQueue().size());

    // Lookups are exact and typed; the root is no registered object.
    EXPECT_EQ(nullptr, scene.FindGeomObject("Camera01")) << "a camera is no geometry object";
    EXPECT_EQ(nullptr, scene.FindCamera("Stone01"));
    EXPECT_EQ(stone, scene.FindObject("Stone01", Object::kObject));
    // The root holds the objects but is never in the scene's name map, so the lookup finds
    // nothing.
    EXPECT_EQ(nullptr, scene.FindObject("SceneRoot", Object::kObject));
    // The name lookup is exact, so a name that differs only in case finds nothing.
    EXPECT_EQ(nullptr, scene.FindGeomObject("stone01"));
    // "FAILED" would come from a pack that could not be parsed, and "ERROR" from a refused
    // duplicate name or a parent loop.
    EXPECT_FALSE(log.Contains("FAILED")) << log.Text();
    EXPECT_FALSE(log.Contains("ERROR")) << log.Text();
}

TEST_F(SceneLoadTest, ALoadWithoutHandlerOrParseMakesTheSameScene)
{
    Scene scene(Device());
    // Load parses an unparsed pack itself, and a null handler only skips the reports, so the scene
    // ends up the same.
    scene.Load("LitPond.sss", nullptr);
    EXPECT_EQ(8, scene.GetStepCount());
    EXPECT_NE(nullptr, scene.FindGeomObject("Stone01"));
    EXPECT_EQ(scene.FindCamera("Camera01"), scene.GetCurrentCamera());
}

TEST_F(SceneLoadTest, APackWithBadPartsLoadsTheRestAndNamesEachFault)
{
    Scene scene(Device());
    const int steps = scene.ParseScenePack("BadParts.sss");
    // Each image, material, light, geometry object and camera is one step, whether it is loaded or
    // left out.
    ASSERT_EQ(1 + 1 + 4 + 1 + 1, steps);
    CProgressRecord progress;
    const CLogCapture log;
    scene.Load("BadParts.sss", &progress);
    EXPECT_EQ(size_t(steps), progress.Steps.size()) << "a left-out item still counts as its step";

    // The second Rock01 is made and linked but refused by AddObject, because the first already
    // holds the name.
    EXPECT_TRUE(log.Contains("ERROR: object \"Rock01\" already exists in the scene!\n")) << log.Text();
    // The material is still made; only the map of the unknown type is left out.
    EXPECT_TRUE(log.Contains("Material Stone: unknown texture map type \"Glitter\", the map is left out\n")) << log.Text();
    EXPECT_TRUE(log.Contains("ERROR: Object Broken01 mesh 0 holds 96 vertex bytes for 4 vertices of format 0x112: the mesh "
                             "is left out\n"))
        << log.Text();

    GeomObject* const rock = scene.FindGeomObject("Rock01");
    ASSERT_NE(nullptr, rock);
    ASSERT_NE(nullptr, scene.FindGeomObject("Broken01"));
    // The object with the bad mesh is registered with no mesh, so it stays out of the render
    // queue.
    EXPECT_EQ(0u, scene.FindGeomObject("Broken01")->GetMeshCount());
    EXPECT_NE(nullptr, scene.FindMaterial("Stone"));
    EXPECT_NE(nullptr, scene.FindLight("Omni01"));
    EXPECT_NE(nullptr, scene.GetCurrentCamera());
    // The refused second Rock01 is gone from the hierarchy: only the first hangs under the root,
    // and the pebble hangs under it.
    size_t rocks = 0;
    // AddObject takes a refused object out of its parent's children before it is destroyed.
    for (const Object* child : scene.GetRoot()->GetChildren())
        rocks += child->GetName() == "Rock01" ? 1 : 0;
    EXPECT_EQ(1u, rocks);
    // The multimap keeps Broken01, Pebble01, Rock01, Rock01 in name order; Pebble01 is linked
    // first, to the first Rock01 made, which the loader's first-by-name map holds.
    EXPECT_EQ(rock, scene.FindGeomObject("Pebble01")->GetParent());
    // Broken01 has no mesh and the second rock was refused, which leaves two entries.
    EXPECT_EQ(2u, scene.GetRenderQueue().size()) << "the first rock and the pebble";
    scene.Render();
}

TEST_F(SceneLoadTest, OnlyTheLightTheSceneKeepsLeavesObjectsOut)
{
    Scene scene(Device());
    const CLogCapture log;
    // The two Omni01 lights are registered in creation order, and the second is refused; its entry
    // in the loader's light list becomes null before the exclusions are linked.
    scene.Load("DuplicateLight.sss", nullptr);
    EXPECT_TRUE(log.Contains("ERROR: object \"Omni01\" already exists in the scene!\n")) << log.Text();
    Light* const lamp = scene.FindLight("Omni01");
    const GeomObject* const ground = scene.FindGeomObject("Ground01");
    const GeomObject* const stone = scene.FindGeomObject("Stone01");
    ASSERT_NE(nullptr, lamp);
    ASSERT_NE(nullptr, ground);
    ASSERT_NE(nullptr, stone);
    // Only non-null lights are checked, so Ground01's exclusion comes from the light the scene
    // kept.
    EXPECT_EQ(std::vector<Light*>{lamp}, ground->GetExcludedLights());
    // The refused light's entry is null by the time exclusions are linked, so no exclusion it
    // named reaches Stone01.
    EXPECT_TRUE(stone->GetExcludedLights().empty()) << "the refused light is gone";
    scene.Render();
}

TEST_F(SceneLoadTest, AParentThatWouldCloseALoopLeavesTheObjectUnderTheRoot)
{
    Scene scene(Device());
    const CLogCapture log;
    // The load ends with an update pass over the whole hierarchy.
    scene.Load("ParentLoops.sss", nullptr);
    // Each case gives an object and the name of the parent it must end up under.
    const struct
    {
        const char* name;
        const char* parent;
    } cases[] = {
        {"", "SceneRoot"},
        {"Free01", "SceneRoot"},
        {"Self01", "SceneRoot"},
        {"LoopA", "LoopB"},
        {"LoopB", "SceneRoot"},
    };
    for (const auto& c : cases)
    {
        const Object* const object = scene.FindObject(c.name, Object::kObject);
        ASSERT_NE(nullptr, object) << c.name;
        ASSERT_NE(nullptr, object->GetParent()) << c.name;
        EXPECT_EQ(c.parent, object->GetParent()->GetName()) << c.name;
    }
    for (const char* line :
         {"ERROR: object \"Self01\" cannot hang under \"Self01\", which would close a loop; it hangs under the root\n",
          "ERROR: object \"LoopB\" cannot hang under \"LoopA\", which would close a loop; it hangs under the root\n"})
        EXPECT_TRUE(log.Contains(line)) << log.Text();
    // Exactly two loops are logged: Self01 and LoopB.
    EXPECT_EQ(2u, log.Count("would close a loop")) << log.Text();
}

TEST_F(SceneLoadTest, AMissingPackIsLoggedAndCreatesNothing)
{
    Scene scene(Device());
    const CLogCapture log;
    // The parse fails, so Load logs the failure and returns before any loader runs.
    scene.Load("Nowhere.sss", nullptr);
    EXPECT_TRUE(log.Contains("FAILED to load scene file: Nowhere.sss\n")) << log.Text();
    EXPECT_TRUE(scene.GetObjects().empty());
    EXPECT_EQ(nullptr, scene.GetCurrentCamera());
    // Without a camera the frame still runs.
    scene.Render();
}

TEST_F(SceneLoadTest, ASecondLoadOfTheSamePackRefusesEveryNameAndKeepsTheFirstObjects)
{
    Scene scene(Device());
    // The first load erases the parsed pack, so the second load parses it again.
    scene.Load("LitPond.sss", nullptr);
    GeomObject* const stone = scene.FindGeomObject("Stone01");
    const size_t children = scene.GetRoot()->GetChildren().size();
    const CLogCapture log;
    scene.Load("LitPond.sss", nullptr);
    // Both geometry objects, the light and both cameras are refused, which makes five; materials
    // go through SetMaterial and are never refused.
    EXPECT_EQ(5u, log.Count("already exists in the scene!")) << log.Text();
    EXPECT_EQ(stone, scene.FindGeomObject("Stone01"));
    // Refused objects leave their parents before they go, so the root's children do not grow.
    EXPECT_EQ(children, scene.GetRoot()->GetChildren().size());
    EXPECT_EQ(2u, scene.GetRenderQueue().size());
    scene.Render();
}

TEST_F(SceneLoadTest, TheTextureFolderIsNamedLikeThePackAndLeavesTheStorageAfterTheLoad)
{
    const struct
    {
        const char* pack;
        const char* folder;
    } cases[] = {{"LitPond.sss", "LitPond.textures"}, {"ab", "ab.textures"}};
    for (const auto& c : cases)
    {
        CTestFolder folder(c.folder);
        folder.WriteFile("Marker.txt", "here");
        bool seenDuringLoad = false;
        Scene scene(Device());
        // The pattern ".*" matches every name, so the hook runs before and after each object or
        // material is made, while the texture folder is in the storage.
        scene.AddCreationHook(".*", [&seenDuringLoad](bool) {
            Storage::IStorageFile* const file = Storage::GetMainStorage()->Open("Marker.txt");
            seenDuringLoad = seenDuringLoad || file;
            if (file)
                Storage::GetMainStorage()->Close(file);
        });
        scene.Load(c.pack, nullptr);
        // The pack "ab" does not exist, so the load fails before any hook runs and the marker is
        // never seen.
        EXPECT_EQ(std::string(c.pack) == "LitPond.sss", seenDuringLoad) << c.pack;
        Storage::IStorageFile* const after = Storage::GetMainStorage()->Open("Marker.txt");
        // The texture folder's destructor takes the folder out of the main storage when Load
        // returns.
        EXPECT_EQ(nullptr, after) << c.pack;
    }
}

TEST_F(SceneLoadTest, LightTuningTakesTheControlFileAndTheLightsOwnValues)
{
    Scene scene(Device());
    scene.Load("LitPond.sss", nullptr);
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadText("Scene.Omni01.AttenuationConst 0.11\nScene.Omni01.ShaderAttenuationSmooth 5\n", 0, "test"));
    // The tuning values are expected to take the control file's values over the light's own values
    // from the pack.
    scene.RegisterTuning(&tuning, "Scene.");
    Light* const lamp = scene.FindLight("Omni01");
    EXPECT_FLOAT_EQ(0.11f, lamp->GetRecord().Attenuation0) << "the control file's value, not the pack's 0.01";
    EXPECT_FLOAT_EQ(5.0f, lamp->GetAttenuationSmooth());
    EXPECT_FLOAT_EQ(100.0f, lamp->GetInfluenceRange());
    for (const char* leaf : {"AttenuationConst", "AttenuationLinear", "AttenuationQuadratic", "Range", "Enable",
                             "ShaderAttenuationSmooth", "Color.r", "Color.g", "Color.b"})
        EXPECT_TRUE(tuning.HasParameter(std::string("Scene.Omni01.") + leaf)) << leaf;
    // AddObject enables every light it registers, so the Enable parameter reads 1.
    EXPECT_FLOAT_EQ(1.0f, *tuning.GetValuePointer("Scene.Omni01.Enable"));

    // 0.5 is expected to switch the light off and 0.51 to switch it on.
    const std::pair<float, bool> switches[] = {{0.5f, false}, {0.51f, true}};
    for (const auto& [value, on] : switches)
    {
        *tuning.GetValuePointer("Scene.Omni01.Enable") = value;
        tuning.ApplyBindings("Scene.Omni01.Enable");
        EXPECT_EQ(on, lamp->IsEnabled()) << value;
    }
    *tuning.GetValuePointer("Scene.Omni01.Color.g") = 0.25f;
    tuning.ApplyBindings("Scene.Omni01.Color.g");
    // One colour channel is expected to set both the diffuse and the specular value.
    EXPECT_FLOAT_EQ(0.25f, lamp->GetRecord().Diffuse.g);
    EXPECT_FLOAT_EQ(0.25f, lamp->GetRecord().Specular.g);
}

TEST_F(SceneLoadTest, KeyedObjectsAreReleasedWhenReplacedAndWithTheScene)
{
    ComRef<IDirect3DSurface9> first;
    ComRef<IDirect3DSurface9> second;
    ASSERT_HRESULT_SUCCEEDED(Device()->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &first, nullptr));
    ASSERT_HRESULT_SUCCEEDED(Device()->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &second, nullptr));
    // AddRef followed by Release returns the reference count as it stood before the call.
    const auto count = [](IUnknown* object) {
        object->AddRef();
        return object->Release();
    };
    {
        Scene scene(Device());
        scene.SetKeyedObject("Shadow", 1, first.Get());
        // One reference is the test's own, and one is held by the scene's ComRef.
        EXPECT_EQ(2u, count(first.Get()));
        scene.SetKeyedObject("Shadow", 1, second.Get());
        // The assignment to the key replaces the scene's ComRef, which drops its reference to the
        // first surface.
        EXPECT_EQ(1u, count(first.Get())) << "the replaced object is released";
        EXPECT_EQ(second.Get(), scene.GetKeyedObject("Shadow", 1));
        // The key is the name together with the number, so another number finds nothing.
        EXPECT_EQ(nullptr, scene.GetKeyedObject("Shadow", 2));
    }
    // Destroying the scene releases its reference, which leaves only the test's.
    EXPECT_EQ(1u, count(second.Get()));
}
