// The pond's water set up in the process on the test device from the real scene pack and control
// file: a grid for every pond camera sized by the graphics quality, the warm-up on every grid, the
// drop emitters with the sounds on the last one only, the refraction target, and a frame that draws
// the water. At quality 4 the floating plants, and the soft and hard shadows on the bottom of a fish
// the fish system holds still.
#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"
#include "App/Testing/PondAppFixture.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Node.h"
#include "Fish/AquaSystem.h"
#include "Fish/FishGroup.h"
#include "Fish/Pondwick.h"
#include "Fish/Testing/HeldFish.h"
#include "Lighting/ShadowRenderer.h"
#include "Water/WaterSurface.h"

#include "FakeShellSystem.h"
#include "LogCapture.h"
#include "ScopedCubeFile.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
class WaterSetupTest : public CPondAppFixture
{
protected:
    // The pond at the quality with the shipped control file, the sound off.
    CTestImage DrawPondFrame(bool magentaSky, int cameraNumber, std::string* technique);

    CPondwickApp& AssemblePond(int quality)
    {
        ReleaseApp();
        return AssembleShippedPond(quality);
    }

};
}  // namespace

TEST_F(WaterSetupTest, EveryPondCameraHasAWarmedGridSizedByTheQuality)
{
    struct
    {
        int quality;
        int width;
        int height;
    } const cases[] = {{0, 57, 44}, {3, 197, 138}};
    // At quality 3 the caustic is set up first, and the grid takes the wide tuned margins
    // (70, 55, 21, 3) around the same inner 106 x 80 points that the caustic draws.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quality);
        const CLogCapture log;
        CPondwickApp& app = AssemblePond(c.quality);
        const std::string text = log.Text();
        const size_t started = text.find("InitWater started.\n");
        ASSERT_NE(std::string::npos, started) << text;
        EXPECT_NE(std::string::npos, text.find("InitWater end.\n", started)) << text;
        EXPECT_EQ(std::string::npos, text.find("Error")) << text;

        CWaterSurface* const water = CPondAppAccess::Water(app).GetSurface();
        ASSERT_NE(nullptr, water);
        ASSERT_FLOAT_EQ(4.0f / 3.0f, app.Display().GetAspectRatio());
        EXPECT_EQ(c.width, water->GetWidth());
        EXPECT_EQ(c.height, water->GetHeight());
        EXPECT_EQ(33u, CPondAppAccess::Cameras(app).size());
        // The warm-up moved the water, and every grid starts from the same waves.
        const WaterCameraGrid* const current = water->GetCurrentGrid();
        ASSERT_NE(nullptr, current);
        EXPECT_TRUE(std::any_of(current->HeightsA.begin(), current->HeightsA.end(), [](float h) { return h != 0.0f; }));
        for (const Camera* camera : CPondAppAccess::Cameras(app))
        {
            const WaterCameraGrid* const grid = water->GetGrid(camera);
            ASSERT_NE(nullptr, grid) << camera->GetName();
            EXPECT_EQ(current->HeightsA, grid->HeightsA) << camera->GetName();
        }
        // Five drop emitters; only the last one has sounds, and with the sound off they are none.
        ASSERT_EQ(5u, water->GetEmitterCount());
        for (size_t i = 0; i + 1 < 5; ++i)
            EXPECT_EQ(nullptr, water->GetEmitter(i).Sounds) << i;
        ASSERT_NE(nullptr, water->GetEmitter(4).Sounds);
        EXPECT_TRUE(water->GetEmitter(4).Sounds->IsEmpty());

        ASSERT_NE(nullptr, water->GetMaterial());
        EXPECT_EQ("Water 01", water->GetMaterial()->GetName());
        EXPECT_TRUE(CPondAppAccess::Water(app).HasRefraction());
        EXPECT_TRUE(CPondAppAccess::Water(app).GetRefractionTarget().IsInitialised());
    }
}

// The wave keys number the drop emitters with two digits: a larger count, however large, makes 99
// emitters, with a line.
TEST_F(WaterSetupTest, AWaveCountPastTwoDigitsMakesNinetyNineEmitters)
{
    CPondwickApp& app = MakeAppAtQuality(0);
    ASSERT_TRUE(app.Tuning().LoadFile(POND_DATA_FOLDER "/ControlFile.txt", 0));
    *app.Tuning().GetValuePointer("Water.Waves.Number") = 3e9f;
    const CLogCapture log;
    app.InitScene();
    const CWaterSurface* const water = CPondAppAccess::Water(app).GetSurface();
    ASSERT_NE(nullptr, water);
    ASSERT_EQ(99u, water->GetEmitterCount());
    EXPECT_NE(nullptr, water->GetEmitter(98).Sounds) << "the last emitter's drops sound";
    EXPECT_EQ(1u, log.Count("Warning: Water.Waves.Number: the value ")) << log.Text();
}

namespace
{
// How far the block of the picture leans to magenta: red and blue over green, summed.
int64_t Magenta(const CTestImage& image, uint32_t left, uint32_t top, uint32_t size)
{
    int64_t sum = 0;
    for (uint32_t y = top; y < top + size; ++y)
    {
        for (uint32_t x = left; x < left + size; ++x)
        {
            const uint32_t p = image.Pixel(x, y);
            sum += int64_t((p >> 16) & 0xFF) + int64_t(p & 0xFF) - 2 * int64_t((p >> 8) & 0xFF);
        }
    }
    return sum;
}

// How far the block leans to green: green over red and blue, summed.
int64_t Green(const CTestImage& image, uint32_t left, uint32_t top, uint32_t size)
{
    return -Magenta(image, left, top, size);
}
}  // namespace

// One frame of the pond at quality 3 through the camera of the 1-based number (the automatic
// changes off), optionally with a magenta sky cube and black glints in the working folder.
CTestImage WaterSetupTest::DrawPondFrame(bool magentaSky, int cameraNumber, std::string* technique)
{
    std::unique_ptr<CScopedCubeFile> sky, glints;
    if (magentaSky)
    {
        sky = std::make_unique<CScopedCubeFile>("Environment.dds", 0xFFFF00FF);
        glints = std::make_unique<CScopedCubeFile>("Specular.dds", 0xFF000000);
    }
    CPondwickApp& app = AssemblePond(3);
    EditTuning("CameraAutoChange", 0.0f);
    EditTuning("CameraNo", static_cast<float>(cameraNumber));
    const CTestImage image = TestDevice().DrawFrame(0xFF000000, [&app] { app.RenderScene(); });
    Camera* const camera = CPondAppAccess::GetScene(app)->GetCurrentCamera();
    EXPECT_EQ(CPondAppAccess::Cameras(app)[cameraNumber - 1], camera);
    EXPECT_NE(nullptr, CPondAppAccess::Water(app).GetSurface()->GetGrid(camera));
    if (technique)
    {
        const Material* const material = CPondAppAccess::Water(app).GetSurface()->GetMaterial();
        const Technique* const chosen = material->GetEffectPart().GetTechnique();
        *technique = chosen ? chosen->GetName() : "(none)";
    }
    return image;
}

// Through an open-water view the water covers the whole picture: the magenta sky tints every part of
// it (the water reflects it everywhere), and the technique is the one with both cubes.
TEST_F(WaterSetupTest, AFrameDrawsTheWaterOverTheWholeView)
{
    constexpr int kOpenWaterCamera = 3;
    std::string plainTechnique, tintedTechnique;
    const CTestImage plain = DrawPondFrame(false, kOpenWaterCamera, &plainTechnique);
    const CTestImage tinted = DrawPondFrame(true, kOpenWaterCamera, &tintedTechnique);
    EXPECT_EQ("NoCubeTex", plainTechnique);
    EXPECT_EQ("NoBump", tintedTechnique);
    ASSERT_FALSE(plain.IsEmpty());
    ASSERT_FALSE(tinted.IsEmpty());
    // Sixteen blocks over the frame, corners included.
    const uint32_t block = plain.uWidth / 4;
    for (uint32_t top = 0; top + block <= plain.uHeight; top += block)
    {
        for (uint32_t left = 0; left + block <= plain.uWidth; left += block)
            EXPECT_GT(Magenta(tinted, left, top, block), Magenta(plain, left, top, block) + int64_t(block) * block * 10)
                << "no water over the block at " << left << ", " << top;
    }
}

// Through the first camera, a bank view, the lawn, the rim stones and the bank fill the top of the
// picture: what stands above the water is drawn over it, so the sky that the water reflects leaves
// the top band alone, and the water under it is tinted from edge to edge. The picture is the frame
// the testing runs show once their starting camera is this one.
TEST_F(WaterSetupTest, TheBankStandsOverTheWaterThroughTheFirstCamera)
{
    const CTestImage plain = DrawPondFrame(false, 1, nullptr);
    const CTestImage tinted = DrawPondFrame(true, 1, nullptr);
    ASSERT_FALSE(plain.IsEmpty());
    ASSERT_FALSE(tinted.IsEmpty());
    // Blocks of an eighth of the width: the top band is the bank, from the fourth row down the water.
    const uint32_t block = plain.uWidth / 8;
    for (uint32_t left = 0; left + block <= plain.uWidth; left += block)
    {
        const int64_t pixels = int64_t(block) * block;
        const auto tint = [&](uint32_t top) { return Magenta(tinted, left, top, block) - Magenta(plain, left, top, block); };
        EXPECT_LT(tint(0), pixels) << "the water covers the bank at " << left;
        EXPECT_GT(Green(plain, left, 0, block), pixels * 30) << "no lawn at " << left;
        for (uint32_t top = 3 * block; top + block <= plain.uHeight; top += block)
            EXPECT_GT(tint(top), pixels * 10) << "no water at " << left << ", " << top;
    }
}

namespace
{
// The shadow colour's green in the control file (0.5).
constexpr int kShadowGreen = 128;

int Green(uint32_t pixel)
{
    return int(pixel >> 8 & 0xFF);
}

// Where a ray from the point first meets the pond's bottom.
bool HitBottom(const Scene& scene, const D3DXVECTOR3& from, D3DXVECTOR3 direction, D3DXVECTOR3& hit)
{
    D3DXVec3Normalize(&direction, &direction);
    float nearest = 1e30f;
    for (const auto& [name, object] : scene.GetObjects())
    {
        D3DXVECTOR3 point;
        if (name.rfind("Underwater_Pond", 0) != 0 || object->GetType() != Object::kGeomObject ||
            !static_cast<const GeomObject&>(*object).IntersectRay(point, from, direction))
            continue;
        const D3DXVECTOR3 along = point - from;
        if (D3DXVec3Length(&along) < nearest)
        {
            nearest = D3DXVec3Length(&along);
            hit = point;
        }
    }
    return nearest < 1e30f;
}

// The viewer's eye, view axis and the transform to the masks' texels, at the underwater pass's wider
// field of view, which the masks are drawn with.
struct SMaskView
{
    D3DXVECTOR3 eye;
    D3DXVECTOR3 forward;
    D3DXMATRIX toClip;

    SMaskView(Camera& camera, float fovFactor)
    {
        const float fov = camera.GetFieldOfView();
        camera.SetFieldOfView(fov * fovFactor);
        camera.UpdateViewMatrix();
        toClip = camera.GetViewMatrix() * camera.GetProjectionMatrix();
        D3DXMATRIX inverse;
        D3DXMatrixInverse(&inverse, nullptr, &camera.GetViewMatrix());
        eye = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
        forward = D3DXVECTOR3(inverse._31, inverse._32, inverse._33);
        camera.SetFieldOfView(fov);
        camera.UpdateViewMatrix();
    }

    D3DXVECTOR2 Texel(const CTestImage& mask, const D3DXVECTOR3& world) const
    {
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &world, &toClip);
        return D3DXVECTOR2((clip.x + 1.0f) * 0.5f * mask.uWidth, (1.0f - clip.y) * 0.5f * mask.uHeight);
    }
};

int GreenAt(const CTestImage& mask, const D3DXVECTOR2& texel)
{
    const auto clamp = [](float v, uint32_t size) { return std::min(uint32_t(std::max(v, 0.0f)), size - 1); };
    return Green(mask.Pixel(clamp(texel.x, mask.uWidth), clamp(texel.y, mask.uHeight)));
}

// Mask texels between the shadow and white on the line between two texels.
int CountRampTexels(const CTestImage& mask, const D3DXVECTOR2& from, const D3DXVECTOR2& to)
{
    const D3DXVECTOR2 step = to - from;
    const int count = std::max(1, int(D3DXVec2Length(&step)));
    int between = 0;
    for (int i = 0; i <= count; ++i)
    {
        const int green = GreenAt(mask, from + step * (float(i) / float(count)));
        between += green > kShadowGreen + 15 && green < 255 - 15 ? 1 : 0;
    }
    return between;
}
}  // namespace

TEST_F(WaterSetupTest, AtQualityFourThePlantsFloatWithoutDepthWritesAndTheShadowsAreReady)
{
    EXPECT_EQ(nullptr, CPondAppAccess::ShadowRenderer(AssemblePond(3))) << "shadows from quality 4";
    const CLogCapture log;
    CPondwickApp& app = AssemblePond(4);
    const std::vector<WaterlilyRecord>& plants = CPondAppAccess::Waterlilies(app);
    ASSERT_FALSE(plants.empty());
    bool lilySeen = false;
    for (const WaterlilyRecord& plant : plants)
    {
        const bool lily = plant.object->GetName().rfind("Waterlily", 0) == 0;
        EXPECT_FALSE(lilySeen && !lily) << plant.object->GetName() << ": the duckweed comes first";
        lilySeen = lilySeen || lily;
        EXPECT_EQ(0u, plant.object->GetZWriteValue()) << plant.object->GetName();
    }
    CShadowRenderer* const shadows = CPondAppAccess::ShadowRenderer(app);
    ASSERT_NE(nullptr, shadows);
    ASSERT_TRUE(shadows->IsReady());
    EXPECT_FALSE(log.Contains("Error in")) << log.Text();
}

namespace
{
// The centre of the shade in the mask within a radius of texels around a texel, each texel weighed by
// how far it is from white.
D3DXVECTOR2 ShadeCentre(const CTestImage& mask, const D3DXVECTOR2& around, int radius)
{
    D3DXVECTOR2 sum(0.0f, 0.0f);
    float weight = 0.0f;
    for (int y = int(around.y) - radius; y <= int(around.y) + radius; ++y)
        for (int x = int(around.x) - radius; x <= int(around.x) + radius; ++x)
        {
            if (x < 0 || y < 0 || x >= int(mask.uWidth) || y >= int(mask.uHeight))
                continue;
            const float shade = float(255 - Green(mask.Pixel(uint32_t(x), uint32_t(y))));
            sum += D3DXVECTOR2(float(x), float(y)) * shade;
            weight += shade;
        }
    return weight > 0.0f ? sum / weight : D3DXVECTOR2(-1e6f, -1e6f);
}
}  // namespace

// One fish of the pond held still by the fish system 150 units over the bottom in the middle of the
// view, lying across the light, the clock stepping (the fish's skin follows its bones only as time
// passes). Its shadow in mask 1 falls along the light, soft: a fish is slim beside the light view's
// texels, so the blurred shade under it stays well above the shadow colour. With the blur off the
// caster's own map gives a hard shadow in the shadow colour in the same place.
TEST_F(WaterSetupTest, AtQualityFourAHeldFishShadesTheBottomAlongTheLight)
{
    // The held fish still bends and beats as the renderer's one random sequence says: started from a
    // fixed seed, what ran before in the process does not move its body between the two pictures.
    srand(1);
    CTestingClock clock;
    clock.Timer().SetSpeed(0.04f);
    const CLogCapture log;
    CHeldFish held;
    ReleaseApp();
    CPondwickApp& app = AssembleShippedPond(4, held.Source());
    const auto frame = [&] {
        clock.Timer().Update();
        TestDevice().DrawFrame(0xFF000000, [&app] { app.RenderScene(); });
    };
    CShadowRenderer* const shadows = CPondAppAccess::ShadowRenderer(app);
    ASSERT_NE(nullptr, shadows);
    ASSERT_NE(nullptr, CPondAppAccess::Fish(app).GetAquaSystem());

    Scene& scene = *CPondAppAccess::GetScene(app);
    frame();
    Camera* const camera = scene.GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    const SMaskView view(*camera, *app.Tuning().GetValuePointer("RefractCameraFOVFactor"));
    D3DXVECTOR3 middle;
    ASSERT_TRUE(HitBottom(scene, view.eye, view.forward, middle));
    const D3DXVECTOR3 fishPlace = middle + D3DXVECTOR3(0.0f, 0.0f, std::min(150.0f, -middle.z - 20.0f));
    D3DXVECTOR3 across(1.0f, 1.0f, 0.0f);
    D3DXVec3Normalize(&across, &across);
    CAquaSystem& fishSystem = *CPondAppAccess::Fish(app).GetAquaSystem();
    held.Hold(*fishSystem.GetGroup(fishSystem.GetCurrentGroup()).GetFish().front(), fishPlace, across);

    // Where the light through the fish meets the bottom, and where a light from the other side would.
    D3DXVECTOR3 shaded, against;
    ASSERT_TRUE(HitBottom(scene, fishPlace, D3DXVECTOR3(0.25f, -0.25f, -1.0f), shaded));
    ASSERT_TRUE(HitBottom(scene, fishPlace, D3DXVECTOR3(-0.25f, 0.25f, -1.0f), against));
    frame();
    const float* root = scene.FindObject("Fish01_Dummy01", Object::kObject)->GetWorldPosition();
    const D3DXVECTOR3 offset = D3DXVECTOR3(root[0], root[1], root[2]) - fishPlace;
    ASSERT_LT(D3DXVec3Length(&offset), 0.01f) << "the fish system placed the fish";
    const CTestImage soft = CTestDevice::ReadTexture(Device(), shadows->GetMaskTexture(1));
    ASSERT_FALSE(soft.IsEmpty());
    const D3DXVECTOR2 shadedTexel = view.Texel(soft, shaded);
    const D3DXVECTOR2 againstTexel = view.Texel(soft, against);
    EXPECT_LT(GreenAt(soft, shadedTexel), 240) << "under the fish along the light";
    EXPECT_GT(GreenAt(soft, againstTexel), 250) << "against the light";
    EXPECT_GE(CountRampTexels(soft, shadedTexel, againstTexel), 4) << "the blurred edge is a ramp over several texels";

    // Without the blur the caster's own map is projected: the same shadow with a hard edge.
    *app.Tuning().GetValuePointer("Shadow.Blur.StepNum") = 0.0f;
    app.OnParameterChanged("Shadow.Blur.StepNum", 0.0f);
    frame();
    const CTestImage hard = CTestDevice::ReadTexture(Device(), shadows->GetMaskTexture(1));
    EXPECT_LT(GreenAt(hard, shadedTexel), kShadowGreen + 10) << "under the fish along the light";
    EXPECT_GT(GreenAt(hard, againstTexel), 250) << "against the light";
    EXPECT_LE(CountRampTexels(hard, shadedTexel, againstTexel), 1) << "a hard edge";
    const D3DXVECTOR2 moved = ShadeCentre(hard, shadedTexel, 24) - ShadeCentre(soft, shadedTexel, 24);
    EXPECT_LT(D3DXVec2Length(&moved), 2.0f) << "the hard shadow lies where the soft one does";

    EXPECT_TRUE(shadows->IsReady());
    EXPECT_FALSE(log.Contains("Error in")) << log.Text();
}
