// The pond assembled in the process on the test device from small packs of its own: the loading
// steps, the cameras at the display's shape, the water mesh hidden, the obstacle boxes out of the
// drawn scene and freed, the ambient colour following the tuning panel until the scene is released,
// and a pack without pond cameras and water that is still drawn.
#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"
#include "App/Testing/PondAppFixture.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Node.h"
#include "Sound/SoundLoadingSteps.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char kFullPack[] = "AssemblyPacks/Full";
const char kBarePack[] = "AssemblyPacks/Bare";

class SceneAssemblyTest : public CPondAppFixture
{
protected:
    // Each test's pack is the root the pack storage takes when its application is made.
    void SetUp() override { MountPack(kFullPack); }

    // The application on the test device with the pack of the folder; the sound off unless asked.
    CPondwickApp& MakeApp(const char* packFolder, bool soundOn = false)
    {
        m_Pack.SetRoot(packFolder);
        m_pApp = std::make_unique<CPondwickApp>("", m_System);
        D3DPRESENT_PARAMETERS params = {};
        m_pApp->Devices().UseDevice(Device(), params);
        m_pApp->SettingsValues().Get("DisableSound") = NodeValue(soundOn ? 0 : 1);
        m_pApp->Tuning().LoadLines({"Ambient.r 0.420000 0.010000 <0.000000, 1.000000> (-2)",
                                    "Ambient.g 0.430000 0.100000 <0.000000, 1.000000> (-2)",
                                    "Ambient.b 0.300000 0.100000 <0.000000, 1.000000> (-2)"},
                                   0, "SceneAssemblyTest");
        return *m_pApp;
    }

    std::vector<GeomObject*> GeomObjects() const
    {
        std::vector<GeomObject*> objects;
        for (const auto& [name, object] : CPondAppAccess::GetScene(*m_pApp)->GetObjects())
        {
            if (object->GetType() == Object::kGeomObject)
                objects.push_back(static_cast<GeomObject*>(object.get()));
        }
        return objects;
    }
};
}  // namespace

TEST_F(SceneAssemblyTest, LoadingStepsAreThePacksAndTheSoundsWhenSoundIsOn)
{
    for (const bool soundOn : {false, true})
    {
        SCOPED_TRACE(soundOn);
        CPondwickApp& app = MakeApp(kFullPack, soundOn);
        app.InitScene();
        const uint32_t packSteps = static_cast<uint32_t>(CPondAppAccess::GetScene(app)->GetStepCount());
        EXPECT_GT(packSteps, 0u);
        EXPECT_EQ(packSteps + (soundOn ? kSoundLoadingSteps : 0), app.Loading().GetStepCount());
        ReleaseApp();
    }
}

TEST_F(SceneAssemblyTest, ThePondIsAssembledFromThePack)
{
    CPondwickApp& app = MakeApp(kFullPack);
    const CLogCapture log;
    app.InitScene();
    Scene& scene = *CPondAppAccess::GetScene(app);
    const std::string text = log.Text();
    const size_t loading = text.find("Loading scene...\n");
    ASSERT_NE(std::string::npos, loading) << text;
    EXPECT_NE(std::string::npos, text.find("Loading scene completed\n", loading)) << text;
    EXPECT_EQ(std::string::npos, text.find("Error")) << text;

    // Every camera takes the display's shape; the pond's are those named "Camera" and two more.
    for (const char* name : {"SCamera01", "Camera01", "Camera02", "Camera1"})
    {
        ASSERT_NE(nullptr, scene.FindCamera(name)) << name;
        EXPECT_FLOAT_EQ(app.Display().GetAspectRatio(), scene.FindCamera(name)->GetAspectRatio()) << name;
    }
    std::vector<std::string> pondCameras;
    for (const Camera* camera : CPondAppAccess::Cameras(app))
        pondCameras.push_back(camera->GetName());
    EXPECT_EQ((std::vector<std::string>{"Camera01", "Camera02"}), pondCameras);
    // The scene's camera (the first of the pack) looks with the first pond camera's field of view.
    ASSERT_EQ(scene.FindCamera("SCamera01"), scene.GetCurrentCamera());
    EXPECT_FLOAT_EQ(scene.FindCamera("Camera01")->GetFieldOfView(), scene.GetCurrentCamera()->GetFieldOfView());

    // The water mesh is hidden with its parts; the ground is not.
    EXPECT_FALSE(scene.FindGeomObject("Water01")->IsVisible());
    EXPECT_FALSE(scene.FindGeomObject("Water01_Edge")->IsVisible());
    EXPECT_TRUE(scene.FindGeomObject("Ground01")->IsVisible());

    // The obstacle boxes are out of the scene and out of the hierarchy, kept until released.
    EXPECT_EQ(nullptr, scene.FindObject("Bbox001", Object::kObject));
    EXPECT_EQ(nullptr, scene.FindObject("Bbox002", Object::kObject));
    for (const Object* child : scene.FindGeomObject("Ground01")->GetChildren())
        EXPECT_NE("Bbox001", child->GetName());
    for (const Object* child : scene.GetRoot()->GetChildren())
        EXPECT_NE("Bbox002", child->GetName());
    EXPECT_EQ(2u, CPondAppAccess::Fish(app).GetObstacleBoxes().GetCount());

    // The ambient colour of the control file on every object, and an edit reaches every object.
    const std::vector<GeomObject*> objects = GeomObjects();
    ASSERT_EQ(3u, objects.size());
    for (const GeomObject* object : objects)
        EXPECT_EQ(0xFF6B6E4Du, object->GetAmbientOverride()) << object->GetName();
    EditTuning("Ambient.r", 1.0f);
    for (const GeomObject* object : objects)
        EXPECT_EQ(0xFFFF6E4Du, object->GetAmbientOverride()) << object->GetName();

    // Released: the boxes are freed and an edit reaches no object.
    app.ReleaseScene();
    EXPECT_EQ(0u, CPondAppAccess::Fish(app).GetObstacleBoxes().GetCount());
    EXPECT_TRUE(CPondAppAccess::Cameras(app).empty());
    EditTuning("Ambient.r", 0.0f);
    for (const GeomObject* object : objects)
        EXPECT_EQ(0xFFFF6E4Du, object->GetAmbientOverride()) << object->GetName();
}

TEST_F(SceneAssemblyTest, APackWithoutPondCamerasAndWaterSaysSoOnceAndIsDrawn)
{
    CPondwickApp& app = MakeApp(kBarePack);
    const CLogCapture log;
    app.InitScene();
    EXPECT_EQ(1u, log.Count("Error: scene has no pond camera; the water, fish, water lilies, dragonfly and camera "
                            "changes are left out\n"))
        << log.Text();
    EXPECT_EQ(1u, log.Count("Error: scene has no geometry object \"Water01\"\n")) << log.Text();
    EXPECT_TRUE(CPondAppAccess::Cameras(app).empty());

    const D3DCOLOR canvas = D3DCOLOR_XRGB(10, 20, 30);
    const CTestImage image = TestDevice().DrawFrame(canvas, [&app] { app.RenderScene(); });
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_NE(canvas & 0x00FFFFFFu, image.Pixel(image.uWidth / 2, image.uHeight / 2) & 0x00FFFFFFu)
        << "the ground is not drawn";
}

// A fish skin without the normal and sheen maps cannot take the shading effect: it is drawn with the
// plain effects, its map slots off, and no shading values are kept for it.
TEST_F(SceneAssemblyTest, AFishSkinWithoutTheShadingMapsIsStillDrawn)
{
    CPondwickApp& app = MakeApp(kFullPack);
    D3DCAPS9 caps = {};
    Device()->GetDeviceCaps(&caps);
    app.Devices().SetDeviceCaps(caps);
    app.SettingsValues().Get("GraphicsQuality") = NodeValue(3);
    const CLogCapture log;
    app.InitScene();
    Material* const skin = CPondAppAccess::GetScene(app)->FindMaterial("Fish 01");
    ASSERT_NE(nullptr, skin);
    skin->UpdateEffect();
    EXPECT_NE(std::string::npos, skin->GetEffectPart().GetEffect().GetFileName().find("Basic"));
    EXPECT_NE(nullptr, skin->GetTechnique());
    EXPECT_FALSE(skin->IsMapPresent(kSlotBump));
    EXPECT_FALSE(skin->IsMapPresent(kSlotEnvAlpha));
    EXPECT_TRUE(CPondAppAccess::BumpEffectVariables(app).empty());
    EXPECT_EQ(0u, log.Count("Can't find valid technique")) << log.Text();
}
