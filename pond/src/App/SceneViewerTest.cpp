// The scene viewer over the pond scene pack and the pond's effects: every step of the load is
// reported, the effects compile without a complaint, the two first cameras show two different
// textured pictures, an edit of the lamp's tuning changes the picture, the fish are skinned, the
// fish's obstacle boxes are not drawn, and without a pack nothing is drawn and the viewer goes on.
#include "SceneViewer.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"

#include "LogCapture.h"
#include "TestDevice.h"
#include "TestImageCompare.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
class SceneViewerTest : public CTestDeviceFixture
{
protected:
    // Each test begins with fresh process-wide instances, the main storage among them.
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        m_BuildFolder.SetRoot(POND_BUILD_FOLDER);
        m_Effects.SetRoot(POND_DATA_FOLDER "/effects");
        Storage::GetMainStorage()->AddStorage(&m_BuildFolder, false);
        Storage::GetMainStorage()->AddStorage(&m_Effects, false);
    }

    void TearDown() override
    {
        m_Viewer.Release();
        Storage::GetMainStorage()->RemoveStorage(&m_BuildFolder);
        Storage::GetMainStorage()->RemoveStorage(&m_Effects);
        CTestDeviceFixture::TearDown();
    }

    CTestImage Draw()
    {
        return TestDevice().DrawFrame(D3DCOLOR_XRGB(150, 180, 200), [this] { m_Viewer.Render(); });
    }

    Storage::CDiskStorage m_BuildFolder;
    Storage::CDiskStorage m_Effects;
    TuningControl m_Tuning;
    CSceneViewer m_Viewer;
};

// Distinct colours on a grid, to four bits a channel.
size_t CountColours(const CTestImage& image)
{
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < image.uHeight; y += 8)
        for (uint32_t x = 0; x < image.uWidth; x += 8)
            colours.insert(image.Pixel(x, y) & 0x00F0F0F0u);
    return colours.size();
}
}  // namespace

TEST_F(SceneViewerTest, ThePondLoadsWholeAndShowsTwoDifferentTexturedViews)
{
    const CLogCapture log;
    ASSERT_TRUE(m_Viewer.Load(Device(), m_Tuning));
    Scene* const scene = m_Viewer.GetScene();
    EXPECT_EQ(scene->GetStepCount(), m_Viewer.GetProgressCount());
    EXPECT_EQ(scene->FindCamera("Camera01"), scene->GetCurrentCamera());
    EXPECT_NE(nullptr, scene->FindGeomObject("Water01"));
    EXPECT_NE(nullptr, scene->FindMaterial("Water 01"));

    const CTestImage first = Draw();
    m_Viewer.NextCamera();
    EXPECT_EQ(scene->FindCamera("Camera02"), scene->GetCurrentCamera());
    const CTestImage second = Draw();
    EXPECT_GT(CountColours(first), 40u) << "a textured picture, not flat colours";
    EXPECT_GT(CountColours(second), 40u);
    EXPECT_GT(CountChangedPixels(first, second), first.Pixels.size() / 4) << "another camera shows another view";

    for (const char* word : {"FAILED", "ERROR", "Error", "Messages on load"})
        EXPECT_FALSE(log.Contains(word)) << word << "\n" << log.Text();
}

TEST_F(SceneViewerTest, TheLampsTuningLeavesExistAndAnEditChangesThePicture)
{
    {
        // The control file reads without a complaint and holds the pond's tuning tables.
        const CLogCapture log;
        ASSERT_TRUE(m_Tuning.LoadFile(POND_DATA_FOLDER "/ControlFile.txt", 0));
        EXPECT_EQ("", log.Text());
        for (const char* key : {"Ambient.r", "Water.Waves.Wave05.MaxSize", "CookTorrance.Dragonfly_wings.Reflectance",
                                "Fish.Animation.Speed.SpeedFactors", "Caustic.Preview.Height", "FishWaveTouchTimeTo"})
            EXPECT_TRUE(m_Tuning.HasParameter(key)) << key;
        EXPECT_FLOAT_EQ(0.42f, *m_Tuning.GetValuePointer("Ambient.r"));
    }
    ASSERT_TRUE(m_Viewer.Load(Device(), m_Tuning));
    for (const char* leaf : {"AttenuationConst", "AttenuationLinear", "AttenuationQuadratic", "Range", "Enable",
                             "ShaderAttenuationSmooth", "Color.r", "Color.g", "Color.b"})
        EXPECT_TRUE(m_Tuning.HasParameter(std::string("Scene.Omni01.") + leaf)) << leaf;
    EXPECT_FLOAT_EQ(0.11f, *m_Tuning.GetValuePointer("Scene.Omni01.AttenuationConst"));
    EXPECT_GT(*m_Tuning.GetValuePointer("Scene.Omni01.ShaderAttenuationSmooth"), 0.0f);

    const CTestImage before = Draw();
    *m_Tuning.GetValuePointer("Scene.Omni01.AttenuationConst") = 4.0f;
    m_Tuning.ApplyBindings("Scene.Omni01.AttenuationConst");
    const CTestImage dimmer = Draw();
    EXPECT_GT(CountChangedPixels(before, dimmer), before.Pixels.size() / 10) << "a weaker lamp darkens the pond";
}

TEST_F(SceneViewerTest, TheEightFishAreSkinnedOnTheProcessorAndTheBoxesAndTheWaterMeshAreHidden)
{
    const CLogCapture log;
    ASSERT_TRUE(m_Viewer.Load(Device(), m_Tuning));
    Scene* const scene = m_Viewer.GetScene();
    // The fish stand still on their spines until the fish system bends them.
    EXPECT_EQ(8u, m_Viewer.GetSkinnedBodies().GetCount(CSkinnedBodies::ESkinning::Processor));
    EXPECT_EQ(0u, m_Viewer.GetSkinnedBodies().GetCount(CSkinnedBodies::ESkinning::Shader));
    GeomObject* const body = scene->FindGeomObject("Fish01_body01");
    ASSERT_NE(nullptr, body);
    EXPECT_NE(nullptr, body->FindModifier("SkeletalAnimationModifier"));
    ASSERT_NE(nullptr, scene->FindGeomObject("Bbox002"));
    EXPECT_FALSE(scene->FindGeomObject("Bbox002")->IsVisible());
    EXPECT_FALSE(scene->FindGeomObject("Water01")->IsVisible());
    EXPECT_TRUE(scene->FindGeomObject("Underwater_Pond01")->IsVisible());
    Draw();
    for (const char* word : {"FAILED", "ERROR", "Error"})
        EXPECT_FALSE(log.Contains(word)) << word << "\n" << log.Text();
}

TEST_F(SceneViewerTest, WithoutAPackTheViewerDrawsNothingAndGoesOn)
{
    const D3DCOLOR background = D3DCOLOR_XRGB(150, 180, 200);
    const CTestImage cleared = TestDevice().DrawFrame(background, [] {});

    // Before any load there is no scene: every call passes over it.
    CSceneViewer unloaded;
    unloaded.NextCamera();
    const CTestImage unloadedFrame = TestDevice().DrawFrame(background, [&unloaded] { unloaded.Render(); });
    EXPECT_EQ(0u, CountChangedPixels(cleared, unloadedFrame)) << "nothing drawn over the cleared frame";
    EXPECT_EQ(nullptr, unloaded.GetScene());
    unloaded.Release();

    // A storage without the pack: the load fails in the scene's own words and the viewer goes on
    // with an empty scene that draws nothing.
    Storage::GetMainStorage()->RemoveStorage(&m_BuildFolder);
    const CLogCapture log;
    EXPECT_FALSE(m_Viewer.Load(Device(), m_Tuning));
    EXPECT_TRUE(log.Contains("FAILED to load scene file: PONDWICK.SSS")) << log.Text();
    EXPECT_TRUE(log.Contains("Scene PONDWICK.SSS has no camera: the view stays where it was")) << log.Text();
    EXPECT_EQ(0, m_Viewer.GetProgressCount());
    m_Viewer.NextCamera();
    EXPECT_EQ(0u, CountChangedPixels(cleared, Draw())) << "the empty scene draws nothing";
    m_Viewer.Release();
    EXPECT_EQ(nullptr, m_Viewer.GetScene());
}
