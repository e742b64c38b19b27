// The pond's "Basic" effects light a surface by the first scene light with Direct3D's attenuation
// 1 / (a0 + a1 d + a2 d^2), not capped at 1: a light of attenuation 0.11 and 0.11 x a colour lights
// as one of attenuation 1 and that colour, and an attenuation below 1 brightens. A square facing the
// lamp, with a colour map (BasicDiffuse) and without maps (BasicEmpty).
#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/ComRef.h"
#include "LitSurfaceFixture.h"
#include "LogCapture.h"
#include "MeshTestRecords.h"
#include "TestDevice.h"
#include "TestImageCompare.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr D3DCOLOR kCanvas = D3DCOLOR_XRGB(0, 0, 40);

// A square in the middle of clip space (the view and projection are identity) facing the viewer,
// where the lamp stands.
ScenePack::Mesh FacingSquare()
{
    const std::vector<STestVertex> vertices = {{-0.6f, -0.6f, 0.5f, 0, 0, -1, 0, 1},
                                               {0.6f, -0.6f, 0.5f, 0, 0, -1, 1, 1},
                                               {0.6f, 0.6f, 0.5f, 0, 0, -1, 1, 0},
                                               {-0.6f, 0.6f, 0.5f, 0, 0, -1, 0, 0}};
    return MeshRecord(vertices, {0, 1, 2, 0, 2, 3});
}

// The mean of the green channel over the pixels the square covers.
double MeanGreen(const CTestImage& image)
{
    double sum = 0;
    size_t covered = 0;
    for (const uint32_t pixel : image.Pixels)
    {
        if ((pixel & 0xFFFFFF) == (kCanvas & 0xFFFFFF))
            continue;
        sum += (pixel >> 8) & 0xFF;
        ++covered;
    }
    return covered ? sum / covered : 0;
}

class BasicEffectsLightTest : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        Mesh::DisableOptimization();
        m_Effects.SetRoot(LIGHTING_EFFECTS_FOLDER);
        Storage::GetMainStorage()->AddStorage(&m_Effects, false);
        SetIdentityTransforms();
        m_pTexture = MakeCheckerTexture(Device());
        ASSERT_TRUE(m_pTexture);
    }

    void TearDown() override
    {
        m_Surfaces.Clear();
        m_pTexture.Reset();
        Storage::GetMainStorage()->RemoveStorage(&m_Effects);
        EffectManager::DestroyInstance();
        CTestDeviceFixture::TearDown();
    }

    // A lamp in front of the square, near enough that its range never fades it.
    static void SetLamp(float attenuation, float brightness)
    {
        D3DLIGHT9 lamp = {};
        lamp.Type = D3DLIGHT_POINT;
        lamp.Diffuse = {brightness, brightness, brightness, 1};
        lamp.Position = {0.0f, 0.0f, -1.0f};
        lamp.Range = 100;
        lamp.Attenuation0 = attenuation;
        CDeviceManager::GetInstance()->SetLight(0, &lamp);
        CDeviceManager::GetInstance()->LightEnable(0, TRUE);
    }

    // The square with a white material of its own, without shine.
    GeomObject& MakeSquare(const std::string& name, bool withColourMap)
    {
        return m_Surfaces.Make(m_Scene, name, FacingSquare(), withColourMap ? m_pTexture.Get() : nullptr);
    }

    // The first frame chooses the material's technique; the scene, which has no light object here,
    // would give it the lamp's range fade: range 100, smoothing 1000, no fade this near.
    CTestImage Draw(GeomObject& square, float attenuation, float brightness)
    {
        SetLamp(attenuation, brightness);
        const auto render = [&] { square.Render(Device(), 0, 0); };
        TestDevice().DrawFrame(kCanvas, render);
        Technique* const technique = square.GetMesh(0)->GetMaterial()->GetTechnique();
        if (technique)
            technique->SetVector("ShaderLightParameters", D3DXVECTOR4(-0.01f, -0.001f, 1.1f, 1.0f / 1.1f));
        return TestDevice().DrawFrame(kCanvas, render);
    }

    Storage::CDiskStorage m_Effects;
    Scene m_Scene;
    ComRef<IDirect3DTexture9> m_pTexture;
    CLitSurfaces m_Surfaces;
};
}  // namespace

TEST_F(BasicEffectsLightTest, AttenuationIsNotCappedAtOne)
{
    const struct
    {
        const char* name;
        bool withColourMap;
        const char* effect;
    } cases[] = {
        {"Mapped", true, "BasicDiffuse"},
        {"Plain", false, "BasicEmpty"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GeomObject& square = MakeSquare(c.name, c.withColourMap);
        const CLogCapture log;
        const CTestImage reference = Draw(square, 1.0f, 0.4f);
        ASSERT_FALSE(reference.IsEmpty());
        EXPECT_EQ(c.effect, square.GetMesh(0)->GetMaterial()->GetEffectPart().GetEffect().GetName());
        const double referenceGreen = MeanGreen(reference);
        EXPECT_GT(referenceGreen, 40.0) << "the lamp lights the square";

        const CTestImage scaled = Draw(square, 0.11f, 0.044f);
        EXPECT_LT(CountChangedPixels(reference, scaled), reference.Pixels.size() / 100)
            << "attenuation 0.11 with 0.11 x the colour lights as attenuation 1 with the colour";
        const CTestImage closer = Draw(square, 0.5f, 0.4f);
        EXPECT_GT(MeanGreen(closer), referenceGreen * 1.6) << "attenuation 0.5 doubles the light";
        for (const char* word : {"FAILED", "ERROR", "Error"})
            EXPECT_FALSE(log.Contains(word)) << word << "\n" << log.Text();
    }
}
