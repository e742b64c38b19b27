// Meshes drawn on the real device: through a material's passes, with the tangent stream only where
// a pass declares Tangent, with their object's render states, and the culling tests before.
#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Graph/RenderStatistics.h"
#include "LogCapture.h"
#include "MemoryStorage.h"
#include "MeshTestRecords.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// The target is cleared to opaque black. kRgb masks off alpha so pixels are compared by colour
// only.
constexpr D3DCOLOR kCanvas = 0xFF000000;
constexpr uint32_t kRgb = 0xFFFFFF;

// The pixel shader shows the interpolated vertex colour.
const char kColourPixelShader[] =
    "<PixelShader><Code><![CDATA[\nps_2_0\ndcl v0\nmov oC0, v0\n]]></Code></PixelShader>";

// Positions pass through as clip-space points; the colour is the vertex's tangent from stream 1.
const char kTangentVertexShader[] =
    "<VertexShader><Declaration>"
    "<Stream><Register Number=\"0\" Type=\"FLOAT3\" Semantics=\"POSITION\"/></Stream>"
    "<Stream><Register Number=\"1\" Type=\"FLOAT4\" Semantics=\"Tangent\"/></Stream>"
    "</Declaration><Code><![CDATA[\nvs_2_0\ndcl_position v0\ndcl_tangent v1\nmov oPos, v0\nmov oD0, v1\n]]></Code>"
    "</VertexShader>";

// Materials look for "Basic.*" effects unless told otherwise.
// A pass of fixed-function drawing in one constant colour.
std::string FactorPass(const char* colour)
{
    // Lighting is off and culling is none, so neither the normals nor the winding affect the
    // colour. Stage 0 outputs the texture factor given as `colour`.
    return std::string("<Pass><RenderState State=\"Lighting\" Value=\"False\"/>"
                       "<RenderState State=\"CullMode\" Value=\"None\"/>"
                       "<RenderState State=\"TextureFactor\" Value=\"") +
           colour +
           "\"/><Stage><TextureStageState State=\"ColorOp\" Value=\"SelectArg1\"/>"
           "<TextureStageState State=\"ColorArg1\" Value=\"TFactor\"/></Stage></Pass>";
}

std::string EffectText(const std::string& name, const std::vector<std::string>& passes)
{
    // The Diffuse condition matches the Diffuse map that MaterialWithEffect marks present on the
    // material.
    std::string text = "<Effect><Name>" + name + "</Name><Condition><Texture>Diffuse</Texture></Condition>"
                       "<Technique><Name>Only</Name>";
    for (const std::string& pass : passes)
        text += pass;
    return text + "</Technique></Effect>\n";
}

class MeshRender : public CTestDeviceFixture
{
protected:
    // With identity world, view and projection, the test vertices reach the target as clip-space
    // points. The statistics are reset so each test counts only its own draws.
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        EffectManager::GetInstance(&m_Storage);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        for (const D3DTRANSFORMSTATETYPE type : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            CDeviceManager::GetInstance()->SetTransform(type, &identity);
        RenderStatistics::ResetFaces();
        RenderStatistics::ResetDrawCalls();
    }

    // A material that picks the one effect of the storage (by its Diffuse map).
    std::unique_ptr<Material> MaterialWithEffect(const std::string& text)
    {
        m_Storage.AddFile("Test.xml", text);
        auto material = std::make_unique<Material>();
        material->SetName("Test");
        material->SetMapPresent(kSlotDiffuse, true);
        return material;
    }

    // A geometry object with one clip-space triangle over the left half of the target.
    std::unique_ptr<GeomObject> LeftTriangle(Material* material)
    {
        auto object = std::make_unique<GeomObject>("Left");
        // z of 0.5 lies inside the depth range. x runs from -1 to 0, so only the left half of the
        // target is covered.
        const std::vector<STestVertex> vertices = {{-1, -1, 0.5f, 0, 0, 1, 0, 1},
                                                   {-1, 1, 0.5f, 0, 0, 1, 0, 0},
                                                   {0, -1, 0.5f, 0, 0, 1, 1, 1}};
        auto mesh = MakeCounted<Mesh>("Left_mesh00", kTestVertexFormat, 3u, vertices.data(),
                                      static_cast<uint32_t>(sizeof(STestVertex) * 3), std::vector<uint16_t>{0, 1, 2});
        mesh->SetMaterial(material);
        mesh->SetTestVisibility(false);
        object->AddMesh(std::move(mesh));
        return object;
    }

    // Each call renders one frame onto the black canvas and returns its image.
    CTestImage Draw(GeomObject& object)
    {
        return TestDevice().DrawFrame(kCanvas, [&] { object.Render(Device(), 0, 0); });
    }

    CMemoryStorage m_Storage;
};
}  // namespace

TEST_F(MeshRender, AMeshDrawsThroughEveryPassOfItsMaterial)
{
    // The two passes draw green then blue over the same triangle.
    const auto material = MaterialWithEffect(EffectText("BasicFlat", {FactorPass("0xFF00FF00"), FactorPass("0xFF0000FF")}));
    const std::unique_ptr<GeomObject> left = LeftTriangle(material.get());
    const CTestImage image = Draw(*left);
    ASSERT_FALSE(image.IsEmpty());
    // Pixel (20, 200) maps to clip point (-0.84, -0.56). This lies inside the triangle, whose edge
    // at that height is at x = -0.22.
    EXPECT_EQ(0x0000FFu, image.Pixel(20, 200) & kRgb) << "the second pass drew last";
    EXPECT_EQ(0x000000u, image.Pixel(200, 20) & kRgb) << "outside the triangle";
    // One triangle drawn in two passes gives two draw calls and two faces.
    EXPECT_EQ(2u, RenderStatistics::GetDrawCalls());
    EXPECT_EQ(2u, RenderStatistics::GetFaces());
    EXPECT_FALSE(left->GetMesh(0)->GetTangentBuffer(false)) << "no pass reads tangents";
}

TEST_F(MeshRender, TheTangentStreamIsMadeOnlyWhenAPassDeclaresTangent)
{
    const auto material =
        MaterialWithEffect(EffectText("BasicBumped", {FactorPass("0xFF00FF00"),
                                                 std::string("<Pass><RenderState State=\"CullMode\" Value=\"None\"/>") +
                                                     kTangentVertexShader + kColourPixelShader + "</Pass>"}));
    const std::unique_ptr<GeomObject> left = LeftTriangle(material.get());
    Mesh& mesh = *left->GetMesh(0);
    EXPECT_FALSE(mesh.GetTangentBuffer(false));
    const CLogCapture log;
    const CTestImage image = Draw(*left);
    // Drawing alone creates the buffer, because the second pass declares Tangent.
    ASSERT_TRUE(mesh.GetTangentBuffer(false)) << log.Text();
    // The buffer holds one tangent record per vertex: 3 records.
    EXPECT_EQ(3u * Mesh::kTangentStride, mesh.GetTangentBuffer(false)->GetSize());
    EXPECT_EQ(Mesh::kTangentFVF, mesh.GetTangentBuffer(false)->GetKey());
    // The texture's u runs along x: the tangent (1, 0, 0) shows as red.
    EXPECT_EQ(0xFF0000u, image.Pixel(20, 200) & kRgb) << log.Text();
    EXPECT_EQ(0x000000u, image.Pixel(200, 20) & kRgb);
    EXPECT_EQ(2u, RenderStatistics::GetDrawCalls());
}

// Without a material, the mesh draws one pass with the white texture-factor states the lambda sets
// beforehand.
TEST_F(MeshRender, WithoutAMaterialOrWithItsUseOffAMeshDrawsOnceWithTheStatesItFinds)
{
    const std::unique_ptr<GeomObject> left = LeftTriangle(nullptr);
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    const auto drawWhite = [&] {
        manager.SetRenderState(D3DRS_LIGHTING, FALSE);
        manager.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        manager.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
        manager.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        left->Render(Device(), 0, 0);
    };
    CTestImage image = TestDevice().DrawFrame(kCanvas, drawWhite);
    EXPECT_EQ(0xFFFFFFu, image.Pixel(20, 200) & kRgb);
    EXPECT_EQ(1u, RenderStatistics::GetDrawCalls());

    const auto material = MaterialWithEffect(EffectText("BasicFlat", {FactorPass("0xFF00FF00"), FactorPass("0xFF0000FF")}));
    // With the material's use switched off, its passes are ignored. The one draw adds to the
    // earlier count, because statistics are not reset between frames, giving 2.
    left->GetMesh(0)->SetMaterial(material.get());
    left->GetMesh(0)->SetUseMaterial(false);
    image = TestDevice().DrawFrame(kCanvas, drawWhite);
    EXPECT_EQ(0xFFFFFFu, image.Pixel(20, 200) & kRgb);
    EXPECT_EQ(2u, RenderStatistics::GetDrawCalls());
}

TEST_F(MeshRender, TheObjectsAmbientOverrideAndStatesHoldForItsDrawOnly)
{
    const auto material = MaterialWithEffect(EffectText("BasicFlat", {FactorPass("0xFF00FF00")}));
    const std::unique_ptr<GeomObject> left = LeftTriangle(material.get());
    left->SetAmbientColor(0xFF336699);
    // The red-only write mask turns the material's green into black.
    left->SetRenderStateOverride(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    const DWORD ambientBefore = manager.GetRenderState(D3DRS_AMBIENT);
    const CTestImage image = Draw(*left);
    EXPECT_EQ(0x000000u, image.Pixel(20, 200) & kRgb) << "green written through a red-only mask";
    // After the draw, the device states match those before it: ambient is unchanged and all four
    // channels are written again.
    EXPECT_EQ(ambientBefore, manager.GetRenderState(D3DRS_AMBIENT)) << "popped after the draw";
    EXPECT_EQ(DWORD(0xF), manager.GetRenderState(D3DRS_COLORWRITEENABLE));
    EXPECT_EQ(left.get(), GeomObject::GetLastRendered());

    left->RemoveRenderStateOverride(D3DRS_COLORWRITEENABLE);
    EXPECT_EQ(0x00FF00u, Draw(*left).Pixel(20, 200) & kRgb);
    left->SetVisible(false, false);
    EXPECT_EQ(0x000000u, Draw(*left).Pixel(20, 200) & kRgb) << "hidden";
}

TEST_F(MeshRender, AMeshWhoseFormatCannotGiveTangentsIsRefusedWithALine)
{
    const auto material =
        MaterialWithEffect(EffectText("BasicBumped", {std::string("<Pass>") + kTangentVertexShader + kColourPixelShader +
                                                 "</Pass>"}));
    struct SPlain
    {
        float x, y, z;
    };
    const std::vector<SPlain> vertices = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {0, -1, 0.5f}};
    GeomObject bare("Bare");
    // A position-only format of 12 bytes per vertex gives 36 bytes for three vertices. There is no
    // normal to build tangents from.
    auto mesh = MakeCounted<Mesh>("Bare_mesh00", D3DFVF_XYZ, 3u, vertices.data(), 36u, std::vector<uint16_t>{0, 1, 2});
    mesh->SetMaterial(material.get());
    mesh->SetTestVisibility(false);
    bare.AddMesh(mesh);
    const CLogCapture log;
    const CTestImage image = TestDevice().DrawFrame(kCanvas, [&] { bare.Render(Device(), 0, 0); });
    EXPECT_TRUE(log.Contains("ERROR: Object Bare_mesh00 mesh 0 has the vertex format 0x2 without a normal or the "
                             "bump map's texture set: it is not drawn with tangents\n"))
        << log.Text();
    EXPECT_TRUE(mesh->AreTangentsRefused());
    // A refused mesh returns before any pass, so nothing is drawn or counted.
    EXPECT_EQ(0u, RenderStatistics::GetDrawCalls());
    EXPECT_EQ(0x000000u, image.Pixel(20, 200) & kRgb);
}

TEST_F(MeshRender, PickingTakesTheFirstMeshHitWhileRaysTakeTheNearest)
{
    GeomObject pair("Pair");
    // Mesh 0 lies at depth 0.8, behind mesh 1 at 0.2. Both cover the same left-half triangle.
    for (const float depth : {0.8f, 0.2f})
    {
        const std::vector<STestVertex> vertices = {{-1, -1, depth, 0, 0, 1, 0, 1},
                                                   {-1, 1, depth, 0, 0, 1, 0, 0},
                                                   {0, -1, depth, 0, 0, 1, 1, 1}};
        auto mesh = MakeCounted<Mesh>("Pair", kTestVertexFormat, 3u, vertices.data(),
                                      static_cast<uint32_t>(sizeof(STestVertex) * 3), std::vector<uint16_t>{0, 1, 2});
        mesh->SetTestVisibility(false);
        pair.AddMesh(std::move(mesh));
    }
    // Pixel (20, 200) of the 256-pixel target in clip space: x = -0.84375, y = -0.5625.
    const float x = 2.0f * 20 / 256 - 1;
    const float y = 1 - 2.0f * 200 / 256;
    float distance = 0;
    ASSERT_TRUE(pair.HitTest(20, 200, distance));
    // The expected distance is from the origin to (x, y, 0.8) on mesh 0, although mesh 1 is
    // nearer.
    EXPECT_NEAR(std::sqrt(x * x + y * y + 0.8f * 0.8f), distance, 1e-4f) << "mesh 0 decides";
    EXPECT_FALSE(pair.HitTest(200, 20, distance));

    D3DXVECTOR3 hit;
    // The ray starts at z = -1 and runs along +z, so it meets mesh 1 at 0.2 first.
    ASSERT_TRUE(pair.IntersectRay(hit, D3DXVECTOR3(x, y, -1), D3DXVECTOR3(0, 0, 1)));
    EXPECT_NEAR(0.2f, hit.z, 1e-6f);
}

TEST_F(MeshRender, TheScreenRectangleCoversTheBoxInView)
{
    Camera eye("Eye");
    eye.SetPosition(D3DXVECTOR3(0, 0, 0));
    eye.Apply();
    GeomObject tile("Tile");
    const std::vector<STestVertex> square = Square(0, 10.0f);
    tile.AddMesh(MakeCounted<Mesh>("Tile", kTestVertexFormat, 4u, square.data(),
                                   static_cast<uint32_t>(sizeof(STestVertex) * 4), std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    D3DXMATRIX place;
    // At z = -100 the tile lies in front of the eye, and its rectangle centres on pixel (128,
    // 128).
    D3DXMatrixTranslation(&place, 0, 0, -100);
    tile.SetLocalMatrix(place);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    tile.UpdateTransform(identity);
    float minX, minY, maxX, maxY;
    tile.GetScreenRect(eye, minX, minY, maxX, maxY);
    EXPECT_GT(minX, 0.0f);
    EXPECT_LT(maxX, 256.0f);
    EXPECT_NEAR(128.0f, (minX + maxX) / 2, 0.5f);
    EXPECT_NEAR(128.0f, (minY + maxY) / 2, 0.5f);

    D3DXMatrixTranslation(&place, 0, 0, 100);
    tile.SetLocalMatrix(place);
    tile.UpdateTransform(identity);
    tile.GetScreenRect(eye, minX, minY, maxX, maxY);
    // The largest float for minX and the smallest normal float for maxY show a rectangle that no
    // corner widened.
    EXPECT_EQ(3.4028235e38f, minX) << "behind the camera";
    EXPECT_EQ(1.1754944e-38f, maxY);
}
