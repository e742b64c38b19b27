// The water drawn on a real device through the pond's water effect: its techniques as they load,
// and what each puts on screen from solid-coloured stand-ins of the underwater picture (red), the
// sky cube (blue), the glint cube and the tint map (white).
#include "Water/WaterSurface.h"
#include "Water/WaterTechnique.h"

#include "Water/Testing/WaterEffectFixture.h"
#include "Water/Testing/WaterTestCamera.h"

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "LogCapture.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The colours are in D3DCOLOR's ARGB layout, with red in bits 16 to 23, green in 8 to 15 and blue
// in 0 to 7, which Channel reads by shift. For example, Channel(kUnderwater, 16) is 0xC0 = 192.
constexpr D3DCOLOR kUnderwater = 0xFFC00000;
constexpr D3DCOLOR kSky = 0xFF0000FF;

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

class WaterDrawTest : public CWaterEffectFixture
{
protected:
    // The water goes first, since it holds the material and camera it was given. The textures and
    // cubes are released before the device they were made on.
    void TearDown() override
    {
        m_pWater.reset();
        m_pMaterial.reset();
        m_pCamera.reset();
        m_Textures.clear();
        m_Cubes.clear();
        CTestDeviceFixture::TearDown();
    }

    // Fills a 4 x 4 texture with one colour. Rows are written locked.Pitch bytes apart, since a
    // locked row may be longer than 4 pixels. The returned raw pointer stays valid while
    // m_Textures holds its reference, until TearDown.
    IDirect3DTexture9* SolidTexture(D3DCOLOR colour)
    {
        ComRef<IDirect3DTexture9> texture;
        EXPECT_EQ(D3D_OK, Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
        D3DLOCKED_RECT locked{};
        if (texture && SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)))
        {
            for (int row = 0; row < 4; ++row)
                std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch), 4,
                            colour);
            texture->UnlockRect(0);
        }
        m_Textures.push_back(texture);
        return texture.Get();
    }

    // Does the same for all six faces of a cube; a face that fails to lock keeps what it was
    // created with.
    IDirect3DCubeTexture9* SolidCube(D3DCOLOR colour)
    {
        ComRef<IDirect3DCubeTexture9> cube;
        EXPECT_EQ(D3D_OK, Device()->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr));
        for (int face = 0; face < 6 && cube; ++face)
        {
            D3DLOCKED_RECT locked{};
            if (FAILED(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0)))
                continue;
            for (int row = 0; row < 4; ++row)
                std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch), 4,
                            colour);
            cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
        }
        m_Cubes.push_back(cube);
        return cube.Get();
    }

    // The water material as the pond sets it up, with the glint cube of the given colour, under a
    // camera 700 above the water looking 30 degrees down. Without the pond's tuned margins the grid
    // leaves the view's top and bottom rows uncovered.
    void MakeWater(D3DCOLOR glints)
    {
        // A second MakeWater replaces the material, camera and water, while the earlier textures
        // and cubes stay in their lists until TearDown.
        m_pMaterial = std::make_unique<Material>();
        m_pMaterial->SetName("Water 01");
        for (const int slot : {kSlotDiffuse, kSlotBump, kSlotEnvironment, kSlotProjection, kSlotSpecular})
            m_pMaterial->SetMapPresent(slot, true);
        m_pMaterial->GetDiffuseMap().AddTexture(SolidTexture(0xFFFFFFFF));
        m_pMaterial->GetBumpMap().AddTexture(nullptr);
        m_pMaterial->GetProjectionMap().AddTexture(SolidTexture(kUnderwater));
        m_pMaterial->GetEnvironmentMap().SetCubeTexture(SolidCube(kSky));
        m_pMaterial->GetSpecularMap().SetCubeTexture(SolidCube(glints));
        m_pMaterial->SetEffectName(kWaterEffectName);

        m_pCamera = MakeWaterTestCamera("Camera01", 700.0f, 30.0f, 42.0f, 1.0f);
        m_pWater = std::make_unique<CWaterSurface>(*CDeviceManager::GetInstance(), *CVertexBufferManager::GetInstance(),
                                                   *CIndexBufferManager::GetInstance());
        m_pWater->SetGridSize(40, 1.0f);
        m_pWater->SetExtents(2, 3, 2, 3);
        m_pWater->SetPlane(D3DXPLANE(0, 0, 1, 0));
        m_pWater->AddCamera(m_pCamera.get());
        m_pWater->SetCamera(m_pCamera.get());
        m_pWater->SetMaterial(m_pMaterial.get());
    }

    // The values the pond writes each frame, as shipped.
    void SetShippedValues()
    {
        // The values go into the technique the material holds now, so they are set again after
        // each MakeWater or SetTechnique.
        Technique* const technique = m_pMaterial->GetTechnique();
        ASSERT_TRUE(technique);
        technique->SetVector("RefractPerVertexParams", D3DXVECTOR4(1.0f / 1.15f, 25.0f, 1.0f - 1.0017f, 0.9f));
        technique->SetVector("BumpReflectIntensity", D3DXVECTOR4(0.078994f, 0, 0, 0));
        technique->SetVector("BumpTexCoordTile", D3DXVECTOR4(1.24f, 1.07f, 0, 0));
        technique->SetVector("BumpTexCoordDispl", D3DXVECTOR4(0, 0, 0, 0));
        technique->SetVector("LightPosForNoBumpTech", D3DXVECTOR4(0, 0, 0, 0));
        technique->SetVector("LightColorForNoBumpTech", D3DXVECTOR4(0, 0, 0, 0));
    }

    CTestImage Draw()
    {
        // Each frame is cleared to opaque black, and the camera is applied before the water
        // renders, so the water is drawn through this camera.
        return TestDevice().DrawFrame(0xFF000000, [this] {
            m_pCamera->Apply();
            m_pWater->Render();
        });
    }

    CTestingClock m_Clock;
    std::vector<ComRef<IDirect3DTexture9>> m_Textures;
    std::vector<ComRef<IDirect3DCubeTexture9>> m_Cubes;
    std::unique_ptr<Material> m_pMaterial;
    std::unique_ptr<Camera> m_pCamera;
    std::unique_ptr<CWaterSurface> m_pWater;
};
}  // namespace

TEST_F(WaterDrawTest, EffectKeepsItsThreeTechniquesInOrder)
{
    const CLogCapture log;
    Effect* const effect = EffectManager::GetInstance(&m_Effects)->GetRefractionEffect(kWaterEffectName);
    ASSERT_TRUE(effect) << log.Text();
    std::vector<std::string> names;
    for (int i = 0; i < effect->GetTechniqueCount(); ++i)
        names.push_back(effect->GetTechnique(i)->GetName());
    // The order is checked as well as the names. The log is also searched for "rror", so that both
    // "Error" and "error" fail the test.
    EXPECT_EQ((std::vector<std::string>{"NoBump", "NoCubeTex", "Wrecking"}), names) << log.Text();
    EXPECT_EQ(std::string::npos, log.Text().find("rror")) << log.Text();
}

TEST_F(WaterDrawTest, NoBumpShowsTheUnderwaterPictureWithSkyTowardTheHorizonAndGlints)
{
    MakeWater(0xFF000000);
    SetShippedValues();
    ASSERT_EQ("NoBump", m_pMaterial->GetTechnique()->GetName());
    const CTestImage dark = Draw();
    ASSERT_FALSE(dark.IsEmpty());
    // Pixel (128, 208) lies low in the image, where the water is near the camera and seen steeply;
    // (128, 24) lies high, toward the horizon.
    const uint32_t nearPixel = dark.Pixel(128, 208);
    const uint32_t farPixel = dark.Pixel(128, 24);
    EXPECT_GT(Channel(nearPixel, 16), 150u) << std::hex << nearPixel << ": the underwater picture near the viewer";
    EXPECT_LT(Channel(nearPixel, 0), 40u) << std::hex << nearPixel;
    // With black glints, blue can come only from the sky cube, so the far pixel must have over 40
    // more blue than the near one.
    EXPECT_GT(Channel(farPixel, 0), Channel(nearPixel, 0) + 40) << std::hex << farPixel << ": more sky at grazing angles";
    EXPECT_LT(Channel(farPixel, 16), Channel(nearPixel, 16)) << std::hex << farPixel;

    // Waves tilt the surface: the sky's share changes where they run.
    m_pWater->SetUpdateRate(50.0f);
    // Twenty strong drops go down column 20, rows 10 to 29 of the current grid. Three steps
    // follow, with the step timer at 1 each, leaving waves across the middle of the view.
    for (int drop = 0; drop < 20; ++drop)
        m_pWater->Disturb(m_pWater->GetCurrentGrid()->Positions[(10 + drop) * m_pWater->GetWidth() + 20], 400.0f);
    for (int step = 0; step < 3; ++step)
    {
        m_pWater->GetStepTimer().SetTime(1.0f);
        m_pWater->Update();
    }
    const CTestImage waves = Draw();
    // Counts the pixels that differ from the still-water image; more than 100 of them must change.
    size_t changed = 0;
    for (size_t i = 0; i < waves.Pixels.size(); ++i)
        changed += waves.Pixels[i] != dark.Pixels[i];
    EXPECT_GT(changed, 100u);

    // White glints add to every channel.
    MakeWater(0xFFFFFFFF);
    SetShippedValues();
    // Neither the red picture nor the blue sky holds green, and the glint cube is the only input
    // changed from the dark draw, so a green above 200 comes from the glints.
    const uint32_t lit = Draw().Pixel(128, 208);
    EXPECT_GT(Channel(lit, 8), 200u) << std::hex << lit;
}

TEST_F(WaterDrawTest, NoCubeTexAndWreckingShowThePlainUnderwaterPicture)
{
    for (const char* name : {"NoCubeTex", "Wrecking"})
    {
        MakeWater(0xFFFFFFFF);
        // The effect is updated before a technique is chosen by name, and each pass of the loop
        // builds its own material.
        m_pMaterial->UpdateEffect();
        ASSERT_TRUE(m_pMaterial->SetTechnique(name)) << name;
        SetShippedValues();
        const CTestImage image = Draw();
        // Checks a near pixel, a far one and one by the left edge. With these techniques the white
        // glint cube and the blue sky leave no trace: green and blue both stay under 40, while red
        // stays above 150.
        for (const uint32_t pixel : {image.Pixel(128, 208), image.Pixel(128, 24), image.Pixel(10, 128)})
        {
            EXPECT_GT(Channel(pixel, 16), 150u) << name << " " << std::hex << pixel;
            EXPECT_LT(Channel(pixel, 8), 40u) << name << " " << std::hex << pixel << ": no glints";
            EXPECT_LT(Channel(pixel, 0), 40u) << name << " " << std::hex << pixel << ": no sky";
        }
    }
}
