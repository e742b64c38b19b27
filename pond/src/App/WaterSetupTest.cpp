// The pond's water set up in the process on the test device from the real scene pack and control
// file: a grid for every pond camera sized by the graphics quality, the warm-up on every grid, the
// drop emitters with the sounds on the last one only, the refraction target, and a frame that draws
// the water.
#include "App/PondwickApp.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Node.h"
#include "Water/WaterSurface.h"

#include "FakeShellSystem.h"
#include "LogCapture.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
class WaterSetupTest : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        m_Effects.SetRoot(POND_DATA_FOLDER "/effects");
        Storage::GetMainStorage()->AddStorage(&m_Effects, false);
        m_Pack.SetRoot(POND_BUILD_FOLDER);
        Storage::GetMainStorage()->AddStorage(&m_Pack, false);
    }

    void TearDown() override
    {
        ReleaseApp();
        Storage::GetMainStorage()->RemoveStorage(&m_Pack);
        Storage::GetMainStorage()->RemoveStorage(&m_Effects);
        CTestDeviceFixture::TearDown();
    }

    void ReleaseApp()
    {
        if (m_pApp)
        {
            m_pApp->ReleaseScene();
            m_pApp->SetMainScene(nullptr);
            m_pApp.reset();
        }
        EffectManager::DestroyInstance();
    }

    // The pond at the quality with the shipped control file, the sound off.
    CPondwickApp& AssemblePond(int quality)
    {
        ReleaseApp();
        m_pApp = std::make_unique<CPondwickApp>("", m_System);
        D3DPRESENT_PARAMETERS params = {};
        m_pApp->Devices().UseDevice(Device(), params);
        m_pApp->SettingsValues().Get("DisableSound") = NodeValue(1);
        m_pApp->SettingsValues().Get("GraphicsQuality") = NodeValue(quality);
        EXPECT_TRUE(m_pApp->Tuning().LoadFile(POND_DATA_FOLDER "/ControlFile.txt", 0));
        m_pApp->InitScene();
        return *m_pApp;
    }

    Storage::CDiskStorage m_Effects;
    Storage::CDiskStorage m_Pack;
    CFakeShellSystem m_System;
    std::unique_ptr<CPondwickApp> m_pApp;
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

        CWaterSurface* const water = app.GetWater();
        ASSERT_NE(nullptr, water);
        ASSERT_FLOAT_EQ(4.0f / 3.0f, app.Display().GetAspectRatio());
        EXPECT_EQ(c.width, water->GetWidth());
        EXPECT_EQ(c.height, water->GetHeight());
        EXPECT_EQ(33u, app.GetCameras().size());
        // The warm-up moved the water, and every grid starts from the same waves.
        const WaterCameraGrid* const current = water->GetCurrentGrid();
        ASSERT_NE(nullptr, current);
        EXPECT_TRUE(std::any_of(current->HeightsA.begin(), current->HeightsA.end(), [](float h) { return h != 0.0f; }));
        for (const Camera* camera : app.GetCameras())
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
        EXPECT_FALSE(app.IsRefractionOff());
        EXPECT_TRUE(app.GetRefractionTarget().IsInitialised());
    }
}

namespace
{
// A one-colour uncompressed cube (8 x 8 faces, no mip levels) written as a DDS file of the name into
// the working folder, removed again at the end.
class CScopedCubeFile
{
public:
    CScopedCubeFile(const char* name, D3DCOLOR colour) : m_strName(name)
    {
        constexpr uint32_t kSide = 8;
        // Size, flags (caps, height, width, pitch, pixel format), height, width, pitch, depth, mips.
        uint32_t header[32] = {0x20534444u, 124, 0x100F, kSide, kSide, kSide * 4};
        // The pixel format: size, RGB with alpha, no FourCC, 32 bits, the masks of A8R8G8B8.
        const uint32_t format[] = {32, 0x41, 0, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
        std::copy(std::begin(format), std::end(format), header + 19);
        // Complex texture, a cube with all six faces.
        header[27] = 0x1008;
        header[28] = 0xFE00;
        std::ofstream file(name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(header), sizeof header);
        const std::vector<uint32_t> face(kSide * kSide, colour);
        for (int i = 0; i < 6; ++i)
            file.write(reinterpret_cast<const char*>(face.data()), std::streamsize(face.size() * sizeof(uint32_t)));
    }
    ~CScopedCubeFile() { DeleteFileA(m_strName.c_str()); }

private:
    std::string m_strName;
};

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
}  // namespace

// The water covers the whole view: a magenta sky cube in the working folder tints every part of the
// picture (the water reflects it everywhere), and the technique is the one with both cubes.
TEST_F(WaterSetupTest, AFrameDrawsTheWaterOverTheWholeView)
{
    const auto drawFrame = [this](bool magentaSky) {
        std::unique_ptr<CScopedCubeFile> sky, glints;
        if (magentaSky)
        {
            sky = std::make_unique<CScopedCubeFile>("Environment.dds", 0xFFFF00FF);
            glints = std::make_unique<CScopedCubeFile>("Specular.dds", 0xFF000000);
        }
        CPondwickApp& app = AssemblePond(3);
        const CTestImage image = TestDevice().DrawFrame(0xFF000000, [&app] { app.RenderScene(); });
        EXPECT_NE(nullptr, app.GetWater()->GetGrid(app.GetScene()->GetCurrentCamera()));
        const Technique* const technique = app.GetWater()->GetMaterial()->GetEffectPart().GetTechnique();
        EXPECT_EQ(magentaSky ? "NoBump" : "NoCubeTex", technique ? technique->GetName() : "(none)");
        return image;
    };
    const CTestImage plain = drawFrame(false);
    const CTestImage tinted = drawFrame(true);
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
