// Skinned bodies with the pond's own effects: a strip hung on two bones, bent by turning the second,
// draws the same picture skinned on the processor (BasicDiffuse over the skinned vertices) and by
// the vertex shader (SkinnedDiffuse over the bone palette); a body whose material finds no skinning
// effect falls back to the processor.
#include "SkinnedBodies.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/ComRef.h"
#include "LitSurfaceFixture.h"
#include "LogCapture.h"
#include "MeshTestRecords.h"
#include "TestDevice.h"
#include "TestImageCompare.h"
#include "TestingClock.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The background colour, passed to the pixel counts below as the colour the strip is measured
// against.
constexpr D3DCOLOR kCanvas = D3DCOLOR_XRGB(0, 0, 40);
// Sixteen quads across the strip: 17 columns of two vertices, that is 34 vertices and 96 indices.
constexpr int kColumns = 16;

// A strip across the middle of clip space (the view and projection are identity), facing the
// viewer: its left half hangs on bone 0, its right half on bone 1, shared near the middle.
ScenePack::Mesh Strip()
{
    std::vector<SSkinnedVertex> vertices;
    for (int column = 0; column <= kColumns; ++column)
    {
        const float u = float(column) / kColumns;
        const float x = -0.8f + 1.6f * u;
        // Bone 1's share is 0 left of x = -0.15, 1 right of x = 0.15, and linear between them;
        // column 8 lies at x = 0, gets 0.5, and is pulled by both bones equally.
        const float share = std::min(1.0f, std::max(0.0f, (x + 0.15f) / 0.3f));
        // Each column pushes its bottom vertex and then its top vertex, so vertex 2c has y -0.25
        // and vertex 2c+1 has y 0.25.
        for (const float y : {-0.25f, 0.25f})
            vertices.push_back({x, y, 0.5f, 1.0f - share, share, 0.0f, {0, 1, 255, 255}, 0, 0, -1, u, y > 0 ? 0.0f : 1.0f});
    }
    std::vector<uint16_t> indices;
    for (uint16_t column = 0; column < kColumns; ++column)
    {
        const uint16_t a = uint16_t(column * 2);
        // Two triangles per quad, from this column's a and a+1 and the next column's a+2 and a+3;
        // column 0 gives 0,1,3 and 0,3,2.
        for (const uint16_t index : {a, uint16_t(a + 1), uint16_t(a + 3), a, uint16_t(a + 3), uint16_t(a + 2)})
            indices.push_back(index);
    }
    ScenePack::Mesh mesh =
        MeshRecord(kSkinnedFormat, VertexBytes(vertices), static_cast<int32_t>(vertices.size()), indices);
    // The names match the objects Bone0 and Bone1 that SetUp adds to the scene.
    for (int32_t i = 0; i < 2; ++i)
    {
        ScenePack::Bone* const bone = mesh.add_bone();
        bone->set_name("Bone" + std::to_string(i));
        bone->set_index(i);
    }
    return mesh;
}

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, x, y, z);
    return matrix;
}

class SkinnedBodiesTest : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        Mesh::DisableOptimization();
        m_Effects.SetRoot(POND_DATA_FOLDER "/effects");
        Storage::GetMainStorage()->AddStorage(&m_Effects, false);
        SetIdentityTransforms();
        D3DLIGHT9 lamp = {};
        lamp.Type = D3DLIGHT_POINT;
        lamp.Diffuse = {1, 1, 1, 1};
        lamp.Specular = {1, 1, 1, 1};
        lamp.Position = {0.3f, 0.4f, -1.0f};
        lamp.Range = 100;
        lamp.Attenuation0 = 1;
        CDeviceManager::GetInstance()->SetLight(0, &lamp);
        CDeviceManager::GetInstance()->LightEnable(0, TRUE);
        m_pTexture = MakeCheckerTexture(Device());
        ASSERT_TRUE(m_pTexture);
        for (int i = 0; i < 2; ++i)
        {
            // The bones stand where their first keys put them: the shader's palette starts there.
            Object* const bone = m_Scene.AddObject(std::make_unique<Object>("Bone" + std::to_string(i)));
            // Bone 0 rests at the strip's left end, x -0.8, and bone 1 at the middle joint, x 0;
            // both sit at depth 0.5, like the vertices.
            const D3DXMATRIX rest = Translation(i == 0 ? -0.8f : 0.0f, 0.0f, 0.5f);
            // The first key and the placed matrix are the same pose, so skinning binds against the
            // bones at their first keys.
            bone->AddKeyframe(0, rest);
            Place(bone, rest);
            m_pBones[i] = bone;
        }
    }

    void TearDown() override
    {
        // The modifiers come off the bodies before the surfaces are cleared.
        m_Bodies.Release();
        m_Surfaces.Clear();
        m_pTexture.Reset();
        Storage::GetMainStorage()->RemoveStorage(&m_Effects);
        EffectManager::DestroyInstance();
        CTestDeviceFixture::TearDown();
    }

    static void Place(Object* bone, const D3DXMATRIX& world)
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        bone->SetLocalMatrix(world);
        // Updating under an identity parent makes the local matrix the bone's world matrix.
        bone->UpdateTransform(identity);
    }

    // A body of the strip with a material of its own: the checker texture, white and lit.
    GeomObject& MakeBody(const std::string& name, bool withColourMap = true)
    {
        return m_Surfaces.Make(m_Scene, name, Strip(), withColourMap ? m_pTexture.Get() : nullptr);
    }

    CTestImage Draw(GeomObject& body)
    {
        // The body is updated before each frame so that the drawing follows the bones' current
        // placement.
        body.Update();
        return TestDevice().DrawFrame(kCanvas, [&] { body.Render(Device(), 0, 0); });
    }

    // The second bone turns about z and tilts about x at its joint.
    void Bend()
    {
        D3DXMATRIX turn;
        D3DXMATRIX tilt;
        D3DXMatrixRotationZ(&turn, 0.5f);
        D3DXMatrixRotationX(&tilt, 0.5f);
        // In D3DX's row-vector order the vertices are tilted about x, then turned about z, then
        // moved to the joint at x 0, z 0.5.
        Place(m_pBones[1], tilt * turn * Translation(0.0f, 0.0f, 0.5f));
    }

    CTestingClock m_Clock;
    Storage::CDiskStorage m_Effects;
    Scene m_Scene;
    ComRef<IDirect3DTexture9> m_pTexture;
    Object* m_pBones[2] = {};
    CLitSurfaces m_Surfaces;
    // Declared after the scene and the surfaces, so its destructor, which calls Release, runs
    // before theirs.
    CSkinnedBodies m_Bodies;
};
}  // namespace

TEST_F(SkinnedBodiesTest, ProcessorAndShaderSkinningDrawTheBentBodyAlike)
{
    GeomObject& onProcessor = MakeBody("Processor");
    GeomObject& onShader = MakeBody("Shader");
    // Captures log output from here on, so that a fallback line shows up in the failure messages.
    const CLogCapture log;
    EXPECT_TRUE(CSkinnedBodies::IsSkinnedBody(onProcessor));
    EXPECT_EQ(CSkinnedBodies::ESkinning::Processor, m_Bodies.Skin(m_Scene, onProcessor, CSkinnedBodies::ESkinning::Processor));
    EXPECT_EQ(CSkinnedBodies::ESkinning::Shader, m_Bodies.Skin(m_Scene, onShader, CSkinnedBodies::ESkinning::Shader))
        << log.Text();
    EXPECT_NE(nullptr, onProcessor.FindModifier("SkeletalAnimationModifier"));
    // The shader body gets no modifier; its material's effect reads the palette instead.
    EXPECT_EQ(nullptr, onShader.FindModifier("SkeletalAnimationModifier"));
    EXPECT_TRUE(onShader.IsSkinned());

    const CTestImage restOnProcessor = Draw(onProcessor);
    const CTestImage restOnShader = Draw(onShader);
    ASSERT_FALSE(restOnProcessor.IsEmpty());
    const size_t covered = CountCoveredPixels(restOnProcessor, kCanvas);
    // The strip must cover over an eighth of the canvas, so the comparisons that follow measure a
    // real area.
    EXPECT_GT(covered, restOnProcessor.Pixels.size() / 8) << "the strip covers a good part of the picture";
    // At rest, fewer than 2% of the covered pixels may differ between the two ways.
    EXPECT_LT(CountChangedPixels(restOnProcessor, restOnShader), covered / 50) << log.Text();

    Bend();
    m_Clock.SetTime(1.0);
    const CTestImage bentOnProcessor = Draw(onProcessor);
    const CTestImage bentOnShader = Draw(onShader);
    // Bending must change over a fifth of the covered pixels for each way, while the two ways
    // still agree within 2%.
    EXPECT_GT(CountChangedPixels(restOnProcessor, bentOnProcessor), covered / 5) << "the bone moved the skin";
    EXPECT_GT(CountChangedPixels(restOnShader, bentOnShader), covered / 5) << "the palette moved the skin";
    EXPECT_LT(CountChangedPixels(bentOnProcessor, bentOnShader), covered / 50) << "both ways agree";
    // Any error word in the captured log fails the test, even when the pictures agree.
    for (const char* word : {"FAILED", "ERROR", "Error"})
        EXPECT_FALSE(log.Contains(word)) << word << "\n" << log.Text();
}

TEST_F(SkinnedBodiesTest, ABodyWhoseMaterialFindsNoSkinningEffectIsSkinnedOnTheProcessor)
{
    // Built without the colour map; this test expects that no skinning effect reads the palette
    // for such a material.
    GeomObject& plain = MakeBody("Plain", false);
    const CLogCapture log;
    EXPECT_EQ(CSkinnedBodies::ESkinning::Processor, m_Bodies.Skin(m_Scene, plain, CSkinnedBodies::ESkinning::Shader));
    EXPECT_TRUE(log.Contains("Skinned body Plain: no effect of its materials reads the bone palette; it is skinned on "
                             "the processor\n"))
        << log.Text();
    EXPECT_NE(nullptr, plain.FindModifier("SkeletalAnimationModifier"));
    EXPECT_FALSE(plain.IsSkinned());
    // The rollback in SkinOnShader put the material's effect name back to Basic.*.
    EXPECT_EQ("Basic.*", plain.GetMesh(0)->GetMaterial()->GetEffectName()) << "the material asks for its old effects";
    // The body that fell back counts under Processor, not under the Shader it asked for.
    EXPECT_EQ(1u, m_Bodies.GetCount(CSkinnedBodies::ESkinning::Processor));
    EXPECT_EQ(0u, m_Bodies.GetCount(CSkinnedBodies::ESkinning::Shader));
}
