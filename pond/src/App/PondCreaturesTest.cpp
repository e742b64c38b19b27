// The dragonfly and the fish and dragonfly shading on the pond's own scene pack, assembled in the
// process on the test device with the control file of the data folder: the four dragonfly models
// found and hidden with their body and wing noise, the dragonfly now and then over the water the
// camera sees, the forty shaded materials on "CookTorrance" with live tuning from quality 2 and on
// the plain effects below it, the panel's edits reaching the dragonfly, the labels, the water,
// the caustic and the shadows, and a held fish's highlight on the screen.
#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"
#include "App/Testing/PondAppFixture.h"

#include "Fish/AquaSystem.h"
#include "Fish/FishGroup.h"
#include "Fish/Pondwick.h"
#include "Fish/Testing/HeldFish.h"
#include "Lighting/BumpEffectVariables.h"
#include "Lighting/Caustic.h"
#include "Lighting/CausticPass.h"
#include "Lighting/PondShadows.h"
#include "Lighting/ShadowRenderer.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Scene/Animation/NoiseModifiers.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Node.h"
#include "Water/WaterSurface.h"

#include "FakeShellSystem.h"
#include "LogCapture.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The forty materials of the fish skins and the dragonflies.
std::vector<std::string> ShadedMaterialNames()
{
    std::vector<std::string> names;
    char name[64];
    for (int n = 1; n <= 14; ++n)
    {
        std::snprintf(name, sizeof(name), "Fish %02i", n);
        names.push_back(name);
        std::snprintf(name, sizeof(name), "Fish %02i_01", n);
        names.push_back(name);
    }
    for (int n = 1; n <= 4; ++n)
    {
        for (const char* pattern : {"Dragonfly %02i", "D%02i_motionwings 01", "D%02i_motionwings 02"})
        {
            std::snprintf(name, sizeof(name), pattern, n);
            names.push_back(name);
        }
    }
    return names;
}

class PondCreaturesTest : public CPondAppFixture
{
protected:
    // The pond at the graphics quality, assembled; the sound off. The fish take their courses from
    // the source, if any.
    CPondwickApp& AssemblePond(int quality, FishCourseSource courses = {})
    {
        MakeAppAtQuality(quality);
        if (courses)
            CPondAppAccess::GiveFishCourses(*m_pApp, std::move(courses));
        EXPECT_TRUE(m_pApp->Tuning().LoadFile(POND_DATA_FOLDER "/ControlFile.txt", 0));
        // As the shell's start-up does: the pond takes the panel's edits.
        m_pApp->Tuning().SetChangeHandler(m_pApp.get());
        m_pApp->InitScene();
        return *m_pApp;
    }

    Material& FindMaterial(const std::string& name)
    {
        Material* const material = CPondAppAccess::GetScene(*m_pApp)->FindMaterial(name);
        EXPECT_NE(nullptr, material) << name;
        return *material;
    }

    // The value the material's technique gives the shading variable.
    D3DXVECTOR4 ShadingValue(const std::string& materialName, const char* variable)
    {
        Technique* const technique = FindMaterial(materialName).GetTechnique();
        if (!technique || !technique->FindVariable(variable))
            return D3DXVECTOR4(-1, -1, -1, -1);
        return technique->GetVariable(variable)->GetVector();
    }

};

void ExpectVector(const D3DXVECTOR4& expected, const D3DXVECTOR4& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-5f) << what;
}
}  // namespace

TEST_F(PondCreaturesTest, FromQualityTwoTheCreaturesAreShadedWithLiveTuning)
{
    const CLogCapture log;
    CPondwickApp& app = AssemblePond(3);
    const std::vector<std::string> names = ShadedMaterialNames();
    for (const std::string& name : names)
    {
        Material& material = FindMaterial(name);
        EXPECT_NE(std::string::npos, material.GetEffectPart().GetEffect().GetFileName().find("CookTorrance")) << name;
        EXPECT_TRUE(material.IsMapPresent(kSlotBump)) << name;
        EXPECT_TRUE(material.IsMapPresent(kSlotEnvAlpha)) << name;
    }
    EXPECT_EQ(names.size(), CPondAppAccess::BumpEffectVariables(app).size());
    EXPECT_EQ(0u, log.Count("FAILED to find suitable effect")) << log.Text();

    // The control file's values at once, then an edit of a group reaches all its materials (and
    // no other group), the ambient edit every one of them.
    ExpectVector({0.7f, 0.49f, 1.96f, 0.0f}, ShadingValue("Fish 01", "Roughness"), "Fish 01");
    EditTuning("CookTorrance.Fish.Roughness", 0.5f);
    EditTuning("CookTorrance.Fish.Reflectance", 2.5f);
    EditTuning("Ambient.g", 0.9f);
    for (const std::string& name : names)
    {
        const bool fish = name.compare(0, 4, "Fish") == 0;
        if (fish)
        {
            ExpectVector({0.5f, 0.25f, 1.0f, 0.0f}, ShadingValue(name, "Roughness"), name);
            ExpectVector({2.5f, -1.5f, 0.0f, 0.0f}, ShadingValue(name, "ReflectanceAtNormalIncidence"), name);
        }
        else
        {
            EXPECT_NE(0.5f, ShadingValue(name, "Roughness").x) << name;
        }
        ExpectVector({0.42f, 0.9f, 0.3f, 1.0f}, ShadingValue(name, "AmbientColor"), name);
    }

    // Released: the shading values are gone and an edit reaches nothing.
    app.ReleaseScene();
    EXPECT_TRUE(CPondAppAccess::BumpEffectVariables(app).empty());
    EditTuning("CookTorrance.Fish.Roughness", 0.3f);
    ExpectVector({0.5f, 0.25f, 1.0f, 0.0f}, ShadingValue("Fish 01", "Roughness"), "after release");
}

TEST_F(PondCreaturesTest, BelowQualityTwoTheCreaturesKeepThePlainEffects)
{
    const CLogCapture log;
    CPondwickApp& app = AssemblePond(1);
    EXPECT_TRUE(CPondAppAccess::BumpEffectVariables(app).empty());
    for (const std::string& name : ShadedMaterialNames())
    {
        Material& material = FindMaterial(name);
        EXPECT_FALSE(material.IsMapPresent(kSlotBump)) << name;
        EXPECT_FALSE(material.IsMapPresent(kSlotEnvAlpha)) << name;
        material.UpdateEffect();
        EXPECT_NE(std::string::npos, material.GetEffectPart().GetEffect().GetFileName().find("Basic")) << name;
        EXPECT_NE(nullptr, material.GetTechnique()) << name;
    }
    EXPECT_EQ(0u, log.Count("FAILED to find suitable effect")) << log.Text();
}

TEST_F(PondCreaturesTest, TheDragonflyComesNowAndThenOverTheWaterTheCameraSees)
{
    CTestingClock clock;
    const CLogCapture log;
    CPondwickApp& app = AssemblePond(3);
    Scene& scene = *CPondAppAccess::GetScene(app);
    const CDragonfly& dragonfly = CPondAppAccess::Dragonfly(app);
    ASSERT_EQ(4u, dragonfly.GetModelCount());
    EXPECT_FALSE(dragonfly.IsActive());
    for (int n = 1; n <= 4; ++n)
    {
        const std::string body = "Dragonfly0" + std::to_string(n);
        SCOPED_TRACE(body);
        EXPECT_FALSE(scene.FindGeomObject("Dragonfly_0" + std::to_string(n))->IsVisible());
        EXPECT_FALSE(scene.FindGeomObject(body)->IsVisible());
        EXPECT_NE(nullptr, scene.FindGeomObject(body)->FindModifier("NoiseTranslation"));
        for (const char* wing : {"_lwing01", "_lwing02", "_rwing01", "_rwing02"})
        {
            EXPECT_FALSE(scene.FindGeomObject(body + wing)->IsVisible()) << wing;
            EXPECT_NE(nullptr, scene.FindGeomObject(body + wing)->FindModifier("NoiseRotation")) << wing;
        }
    }

    // Ten minutes at 30 frames a second through the first pond camera.
    Camera* const camera = scene.FindCamera("Camera01");
    ASSERT_NE(nullptr, camera);
    scene.SetCurrentCamera(camera);
    scene.GetRoot()->Update();
    camera->Apply();
    // As the frame does before the dragonfly's step: the water draws through this camera's grid.
    ASSERT_NE(nullptr, CPondAppAccess::Water(app).GetSurface());
    CPondAppAccess::Water(app).GetSurface()->SetCamera(camera);
    int appearances = 0;
    int activeFrames = 0;
    int startsOffTheBox = 0;
    bool wasActive = false;
    for (int frame = 1; frame <= 30 * 600; ++frame)
    {
        clock.SetTime(frame / 30.0);
        CPondAppAccess::UpdateDragonfly(app);
        const bool active = dragonfly.IsActive();
        activeFrames += active;
        if (active && !wasActive)
        {
            // It comes in at a side of the box between the corners of the water grid's visible
            // part (the far row is the wider one, so the box reaches beyond the picture's slanted
            // edges near the camera), in the plane z = 200.
            ++appearances;
            const D3DXVECTOR3& start = dragonfly.GetSegmentStart();
            EXPECT_NEAR(200.0f, start.z, 1e-3f);
            const auto [first, last] = CPondAppAccess::Water(app).GetSurface()->GetVisibleCorners(false);
            const float tolerance = 1.0f;
            const bool insideX = start.x >= std::min(first.x, last.x) - tolerance &&
                                 start.x <= std::max(first.x, last.x) + tolerance;
            const bool insideY = start.y >= std::min(first.y, last.y) - tolerance &&
                                 start.y <= std::max(first.y, last.y) + tolerance;
            const bool onSide = std::fabs(start.x - first.x) <= tolerance || std::fabs(start.x - last.x) <= tolerance ||
                                std::fabs(start.y - first.y) <= tolerance || std::fabs(start.y - last.y) <= tolerance;
            startsOffTheBox += !(insideX && insideY && onSide);
        }
        wasActive = active;
    }
    EXPECT_GE(appearances, 2);
    EXPECT_GT(activeFrames, 0);
    EXPECT_LT(activeFrames, 30 * 600);
    EXPECT_EQ(0, startsOffTheBox);
    EXPECT_EQ(0u, log.Count("Error")) << log.Text();
}

TEST_F(PondCreaturesTest, TuningEditsReachTheDragonflyAndTheLabelsByTheirRules)
{
    CTestingClock clock;
    CPondwickApp& app = AssemblePond(3);
    Scene& scene = *CPondAppAccess::GetScene(app);
    scene.SetCurrentCamera(scene.FindCamera("Camera01"));
    scene.GetRoot()->Update();
    scene.GetCurrentCamera()->Apply();
    const CDragonfly& dragonfly = CPondAppAccess::Dragonfly(app);
    const auto* const flutter = dynamic_cast<const CNoiseRotation*>(
        scene.FindGeomObject("Dragonfly01_lwing01")->FindModifier("NoiseRotation"));
    ASSERT_NE(nullptr, flutter);
    double time = 0.0;
    auto appear = [&] {
        // A flight edit itself restarts the hidden time.
        EditTuning("DragonflyAppearTimeFrom", 0.1f);
        EditTuning("DragonflyAppearTimeTo", 0.2f);
        for (int frame = 0; frame < 10 && !dragonfly.IsActive(); ++frame)
        {
            time += 0.1;
            clock.SetTime(time);
            CPondAppAccess::UpdateDragonfly(app);
        }
        ASSERT_TRUE(dragonfly.IsActive());
    };

    const struct
    {
        const char* pKey;
        float fValue;
        bool bHides;
        float fFlutterSpeed;
    } cases[] = {
        {"DragonflyWingsNoiseFreq", 30.0f, false, 30.0f},
        {"DragonflyNoiseFreq", 2.0f, false, 30.0f},
        {"DragonFlySoundMinDist", 100.0f, false, 30.0f},
        {"Fish", 1.0f, false, 30.0f},
        {"Dragonfly_lwing01_SeedX", 5.0f, true, 30.0f},
        {"DragonflyMoveSpeedTo", 800.0f, true, 30.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pKey);
        appear();
        EditTuning(c.pKey, c.fValue);
        EXPECT_EQ(!c.bHides, dragonfly.IsActive());
        EXPECT_FLOAT_EQ(c.fFlutterSpeed, flutter->GetSpeed().x);
    }

    // Any value but 0 shows the name labels.
    const GeomObject* const body = scene.FindGeomObject("Dragonfly01");
    for (const float value : {-1.0f, 0.0f, 2.0f})
    {
        EditTuning("DrawLabels", value);
        EXPECT_EQ(value != 0.0f, (body->GetDebugFlags() & 8u) != 0) << value;
    }
}

TEST_F(PondCreaturesTest, TuningEditsReachTheWaterByTheirRules)
{
    CTestingClock clock;
    CPondwickApp& app = AssemblePond(3);
    ASSERT_NE(nullptr, CPondAppAccess::Water(app).GetSurface());
    CWaterSurface& water = *CPondAppAccess::Water(app).GetSurface();
    ASSERT_EQ(5u, water.GetEmitterCount());
    TuningControl& tuning = app.Tuning();
    // New values for every wave without telling anyone; an edit then copies the first
    // "Water.Waves.Number" of them.
    const auto setWaves = [&tuning](float base) {
        for (int k = 1; k <= 5; ++k)
        {
            const std::string prefix = "Water.Waves.Wave0" + std::to_string(k);
            *tuning.GetValuePointer(prefix + ".MinSize") = base + k;
            *tuning.GetValuePointer(prefix + ".MaxSize") = base + k + 0.5f;
            *tuning.GetValuePointer(prefix + ".MinTime") = base + k + 0.25f;
            *tuning.GetValuePointer(prefix + ".MaxTime") = base + k + 0.75f;
        }
    };
    const auto expectWaves = [&water](float base, int from, int to) {
        for (int k = from; k <= to; ++k)
        {
            const WaveEmitter& emitter = water.GetEmitter(k - 1);
            EXPECT_FLOAT_EQ(base + k, emitter.MinSize) << k;
            EXPECT_FLOAT_EQ(base + k + 0.5f, emitter.MaxSize) << k;
            EXPECT_FLOAT_EQ(base + k + 0.25f, emitter.MinTime) << k;
            EXPECT_FLOAT_EQ(base + k + 0.75f, emitter.MaxTime) << k;
        }
    };
    setWaves(100.0f);
    EditTuning("Water.Waves.Number", 5.0f);
    expectWaves(100.0f, 1, 5);
    // Lowered to 3, a wave-4 edit copies waves 1 to 3 and leaves 4 and 5.
    EditTuning("Water.Waves.Number", 3.0f);
    setWaves(200.0f);
    EditTuning("Water.Waves.Wave04.MinSize", 204.0f);
    expectWaves(200.0f, 1, 3);
    expectWaves(100.0f, 4, 5);
    // Above the emitters: only the waves with an emitter, and no key for the others.
    EditTuning("Water.Waves.Number", 9.0f);
    expectWaves(200.0f, 1, 5);
    EXPECT_FALSE(tuning.HasParameter("Water.Waves.Wave06.MinSize"));
    // A count beyond every 32-bit whole number copies the waves that have an emitter, with a line.
    setWaves(300.0f);
    const CLogCapture log;
    EditTuning("Water.Waves.Number", 3e9f);
    expectWaves(300.0f, 1, 5);
    EXPECT_EQ(1u, log.Count("Warning: Water.Waves.Number: the value 3000000000 is outside 0 to 99 and becomes 99\n"))
        << log.Text();

    // The whole-path rules, and a longer path that only begins with one of them.
    EditTuning("Water.NormalScale", 2.0f);
    EXPECT_EQ(D3DXVECTOR3(2.0f, 2.0f, 1.0f), water.GetNormalScale());
    EditTuning("Water.NormalScale.x", 3.0f);
    EXPECT_EQ(D3DXVECTOR3(2.0f, 2.0f, 1.0f), water.GetNormalScale());
    EditTuning("Water.Viscosity", 0.002f);
    EXPECT_FLOAT_EQ(0.002f, water.GetViscosity());
    EditTuning("Water.UpdatesPerSecond", 25.0f);
    EXPECT_FLOAT_EQ(25.0f, water.GetUpdateRate());

    // The water effect's keys, with the water's prefix or without, reach its technique in the next
    // frame.
    EditTuning("Water.BumpTexCoordTileX", 2.0f);
    EditTuning("RefractNoBumpTechLightColorR", 0.5f);
    TestDevice().DrawFrame(0xFF000000, [&app] { app.RenderScene(); });
    Technique* const technique = water.GetMaterial()->GetEffectPart().GetTechnique();
    ASSERT_NE(nullptr, technique);
    EXPECT_FLOAT_EQ(2.0f, technique->GetVariable("BumpTexCoordTile")->GetVector().x);
    EXPECT_FLOAT_EQ(0.5f, technique->GetVariable("LightColorForNoBumpTech")->GetVector().x);

    // Without the water the same edits reach nothing and break nothing.
    app.ReleaseScene();
    ASSERT_EQ(nullptr, CPondAppAccess::Water(app).GetSurface());
    for (const char* key : {"Water.Waves.Number", "Water.NormalScale", "Water.Viscosity", "Water.UpdatesPerSecond",
                            "Water.BumpTexCoordTileX"})
        EditTuning(key, 1.0f);
}

namespace
{
// The grey of the brightness texture's mip level, 0..1.
float BrightnessLevel(IDirect3DTexture9* texture, UINT level)
{
    D3DLOCKED_RECT locked = {};
    if (!texture || FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
        return -1.0f;
    const uint32_t texel = *static_cast<const uint32_t*>(locked.pBits);
    texture->UnlockRect(level);
    return (texel & 0xFFu) / 255.0f;
}
}  // namespace

// Each caustic edit reaches only its own values; the shadow edits reach the shadow renderer. At
// quality 2 the caustic is not initialised: it keeps the projection and normal scale for later but
// makes no brightness texture without a device, and with no shadow renderer the shadow edits reach
// nothing.
TEST_F(PondCreaturesTest, TuningEditsReachTheCausticAndTheShadowsByTheirRules)
{
    const struct
    {
        const char* pKey;
        float fValue;
        float fBrightStart;  // level 0 of the brightness texture
        float fBrightLevel1;
        float fProjectionWidth;
        float fProjectionHeight;
        float fNormalScale;
        float fShadowGreen;
    } cases[] = {
        // The shipped values: 0.04 + 0.07 a level, 0.00155 x 0.00221, 7, green 0.5.
        {"Caustic.BrightStart", 0.5f, 0.5f, 0.57f, 0.00155f, 0.00221f, 7.0f, 0.5f},
        {"Caustic.BrightStep", 0.2f, 0.5f, 0.7f, 0.00155f, 0.00221f, 7.0f, 0.5f},
        {"Caustic.ProjectionWidth", 0.003f, 0.5f, 0.7f, 0.003f, 0.00221f, 7.0f, 0.5f},
        {"Caustic.ProjectionHeight", 0.004f, 0.5f, 0.7f, 0.003f, 0.004f, 7.0f, 0.5f},
        {"Caustic.NormalScale", 3.0f, 0.5f, 0.7f, 0.003f, 0.004f, 3.0f, 0.5f},
        // A key of the caustic's pass: the texture, projection and normal scale stay.
        {"Caustic.Refraction", 0.9f, 0.5f, 0.7f, 0.003f, 0.004f, 3.0f, 0.5f},
        {"Shadow.Color.g", 0.9f, 0.5f, 0.7f, 0.003f, 0.004f, 3.0f, 0.9f},
        // A switch of the frame's shadow passes: the colour stays.
        {"ShadowApplyMode", 0.0f, 0.5f, 0.7f, 0.003f, 0.004f, 3.0f, 0.9f},
    };
    CPondwickApp& app = AssemblePond(4);
    ASSERT_NE(nullptr, CPondAppAccess::Caustic(app));
    ASSERT_TRUE(CPondAppAccess::Caustic(app)->IsReady());
    ASSERT_NE(nullptr, CPondAppAccess::ShadowRenderer(app));
    const CCaustic& caustic = CPondAppAccess::Caustic(app)->GetCaustic();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pKey);
        EditTuning(c.pKey, c.fValue);
        EXPECT_NEAR(c.fBrightStart, BrightnessLevel(caustic.GetBrightnessTexture(), 0), 1.0f / 255);
        EXPECT_NEAR(c.fBrightLevel1, BrightnessLevel(caustic.GetBrightnessTexture(), 1), 1.0f / 255);
        EXPECT_FLOAT_EQ(c.fProjectionWidth, caustic.GetProjectionWidth());
        EXPECT_FLOAT_EQ(c.fProjectionHeight, caustic.GetProjectionHeight());
        EXPECT_FLOAT_EQ(c.fNormalScale, caustic.GetNormalScale());
        EXPECT_FLOAT_EQ(c.fShadowGreen, CPondAppAccess::ShadowRenderer(app)->GetShadowColor().g);
    }

    ReleaseApp();
    CPondwickApp& plain = AssemblePond(2);
    ASSERT_NE(nullptr, CPondAppAccess::Caustic(plain));
    const CCaustic& uninitialised = CPondAppAccess::Caustic(plain)->GetCaustic();
    ASSERT_FALSE(uninitialised.IsInitialised());
    ASSERT_EQ(nullptr, CPondAppAccess::ShadowRenderer(plain));
    EditTuning("Caustic.BrightStart", 0.5f);
    EXPECT_EQ(nullptr, uninitialised.GetBrightnessTexture());
    EditTuning("Caustic.ProjectionWidth", 0.003f);
    EditTuning("Caustic.NormalScale", 3.0f);
    EXPECT_FLOAT_EQ(0.003f, uninitialised.GetProjectionWidth());
    EXPECT_FLOAT_EQ(3.0f, uninitialised.GetNormalScale());
    EditTuning("Shadow.Color.g", 0.9f);

    // Without the caustic the same edits reach nothing and break nothing.
    plain.ReleaseScene();
    ASSERT_EQ(nullptr, CPondAppAccess::Caustic(plain));
    for (const char* key : {"Caustic.BrightStart", "Caustic.ProjectionWidth", "Caustic.NormalScale", "Shadow.Color.g"})
        EditTuning(key, 1.0f);
}

// The frame reads none of the keys its caustic and shadow passes use: set-up read them, and each
// edit reaches its part, so that the next frame draws with it.
TEST_F(PondCreaturesTest, EditsOfTheKeysTheLightsPassesUseReachTheirParts)
{
    CPondwickApp& app = AssemblePond(4);
    ASSERT_NE(nullptr, CPondAppAccess::Caustic(app));
    ASSERT_NE(nullptr, CPondAppAccess::Shadows(app));
    const SCausticSettings& caustic = CPondAppAccess::Caustic(app)->GetSettings();
    const SShadowSwitches& shadows = CPondAppAccess::Shadows(app)->GetSwitches();
    EXPECT_FLOAT_EQ(0.63f, caustic.refraction) << "read at set-up";
    EXPECT_FLOAT_EQ(1.0f, shadows.enable) << "read at set-up";
    const struct
    {
        const char* pKey;
        float fValue;
        const float& read;
    } cases[] = {
        {"Caustic.Refraction", 0.9f, caustic.refraction},
        {"Caustic.BottomHeight", -20.0f, caustic.bottomHeight},
        {"Caustic.MipMapLodBias", 0.5f, caustic.mipMapLodBias},
        {"Caustic.Preview.Visible", 1.0f, caustic.previewVisible},
        {"Caustic.Preview.Height", 64.0f, caustic.previewHeight},
        {"ShadowApplyMode", 3.0f, shadows.applyMode},
        {"EnableShadow", 0.0f, shadows.enable},
    };
    for (const auto& c : cases)
    {
        EditTuning(c.pKey, c.fValue);
        EXPECT_EQ(c.fValue, c.read) << c.pKey;
    }
    EXPECT_FALSE(CPondAppAccess::Shadows(app)->IsOn());
}

namespace
{
// The brightness of a pixel, 0..255.
float Brightness(uint32_t pixel)
{
    return 0.299f * float(pixel >> 16 & 0xFF) + 0.587f * float(pixel >> 8 & 0xFF) + 0.114f * float(pixel & 0xFF);
}
}  // namespace

// One fish of the pond held still by the fish system 25 units under the water in the middle of the
// view, the view narrowed onto it, the clock stopped once its skin is in place. The fish's lit
// pixels are those its highlight brightens (the same frame with the specular level at 0 is the
// one without it): its back and flanks shine, the brightest of them well above the fish's mean. A
// body whose normals point inward is lit only on its fins.
TEST_F(PondCreaturesTest, AtQualityThreeAHeldFishNearTheSurfaceShowsItsHighlight)
{
    CTestingClock clock;
    clock.Timer().SetSpeed(0.04f);
    const CLogCapture log;
    CHeldFish held;
    CPondwickApp& app = AssemblePond(3, held.Source());
    EditTuning("CameraAutoChange", 0.0f);
    const auto frame = [&] {
        clock.Timer().Update();
        return TestDevice().DrawFrame(0xFF000000, [&app] { app.RenderScene(); });
    };
    Scene& scene = *CPondAppAccess::GetScene(app);
    frame();
    Camera* const camera = scene.GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    D3DXMATRIX toWorld;
    D3DXMatrixInverse(&toWorld, nullptr, &camera->GetViewMatrix());
    const D3DXVECTOR3 eye(toWorld._41, toWorld._42, toWorld._43);
    const D3DXVECTOR3 forward(toWorld._31, toWorld._32, toWorld._33);
    ASSERT_LT(forward.z, -0.1f);
    const D3DXVECTOR3 fishPlace = eye + forward * ((-25.0f - eye.z) / forward.z);
    D3DXVECTOR3 across(1.0f, 1.0f, 0.0f);
    D3DXVec3Normalize(&across, &across);
    CAquaSystem& fishSystem = *CPondAppAccess::Fish(app).GetAquaSystem();
    held.Hold(*fishSystem.GetGroup(fishSystem.GetCurrentGroup()).GetFish().front(), fishPlace, across);
    camera->SetFieldOfView(camera->GetFieldOfView() * 0.2f);
    camera->UpdateViewMatrix();
    for (int i = 0; i < 4; ++i)
        frame();
    clock.Timer().SetSpeed(0.0f);
    const CTestImage shown = frame();
    EditTuning("CookTorrance.Fish.SpecularLevel", 0.0f);
    const CTestImage dull = frame();
    ASSERT_EQ(shown.Pixels.size(), dull.Pixels.size());

    std::vector<float> lit;
    int brightened = 0;
    for (size_t i = 0; i < shown.Pixels.size(); ++i)
    {
        const float gain = Brightness(shown.Pixels[i]) - Brightness(dull.Pixels[i]);
        if (gain > 1.5f)
            lit.push_back(Brightness(shown.Pixels[i]));
        brightened += gain > 25.0f ? 1 : 0;
    }
    ASSERT_GT(lit.size(), 400u) << "the fish's lit side fills a good part of the narrowed view";
    std::sort(lit.begin(), lit.end());
    float mean = 0.0f;
    for (const float b : lit)
        mean += b / float(lit.size());
    const float top = lit[lit.size() - 1 - lit.size() / 20];
    EXPECT_GT(brightened, int(lit.size() / 10)) << "the highlight shows";
    EXPECT_GT(top, mean + 30.0f) << "the brightest twentieth of the fish stands out";
    EXPECT_FALSE(log.Contains("Error in")) << log.Text();
}
