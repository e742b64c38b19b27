// The "CookTorrance" effect of the data folder on the Wine test device, and the shading variables
// that feed it from the tuning tree: materials with a colour map, a normal map and a sheen mask
// choose it on every texture channel, the tuning keys of a group reach its materials (the ambient
// keys every material), effect reloads keep one binding a key, a lit bumped sphere shows a
// highlight that its normal map breaks up, and a body skinned on the processor looks as the same
// body standing still.
#include "BumpEffectVariables.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Animation/SkeletalAnimationModifier.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/ComRef.h"
#include "LogCapture.h"
#include "MaterialTestSupport.h"
#include "MeshTestRecords.h"
#include "SceneTestRecords.h"
#include "TestDevice.h"
#include "TestImageCompare.h"
#include "TestingClock.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The frame's clear colour, which the covered and changed pixel counts are given as the
// background.
constexpr D3DCOLOR kCanvas = D3DCOLOR_XRGB(0, 0, 40);
constexpr float kRadius = 50.0f;
// The seven shading variables each material's technique is expected to read. SpecularPower and
// FresnelPower are checked separately as variables it does not read.
const char* const kShadingNames[] = {"Roughness", "ReflectanceAtNormalIncidence", "DiffuseColor", "SpecularColor",
                                     "AmbientColor", "DiffuseLevel", "SpecularLevel"};

// A sphere of latitude rings about the origin: position, outward normal and texture coordinates.
ScenePack::Mesh Sphere()
{
    // There are 25 rings of 33 vertices, 825 in all, well within the 16-bit index range. The last
    // segment repeats the first position so that u can run all the way to its end value at the
    // seam.
    constexpr int kRings = 24;
    constexpr int kSegments = 32;
    std::vector<STestVertex> vertices;
    for (int ring = 0; ring <= kRings; ++ring)
    {
        // Theta runs from 0 at the +z pole to pi at the -z pole, and phi once around the z axis.
        // The unit direction (x, y, z) is both the scaled position and the outward normal.
        const float theta = 3.14159265f * ring / kRings;
        for (int segment = 0; segment <= kSegments; ++segment)
        {
            const float phi = 2 * 3.14159265f * segment / kSegments;
            const float x = std::sin(theta) * std::cos(phi);
            const float y = std::sin(theta) * std::sin(phi);
            const float z = std::cos(theta);
            // Around the sphere u runs from 0 to 4, and from pole to pole v runs from 0 to 2.
            vertices.push_back({kRadius * x, kRadius * y, kRadius * z, x, y, z, 4.0f * segment / kSegments,
                                2.0f * ring / kRings});
        }
    }
    std::vector<uint16_t> indices;
    for (int ring = 0; ring < kRings; ++ring)
        for (int segment = 0; segment < kSegments; ++segment)
        {
            // Here a is a vertex on this ring and b the one below it on the next ring, and each
            // quad becomes two triangles. For example, ring 1, segment 0 gives a = 33 and b = 66,
            // so the triangles are (33, 66, 34) and (34, 66, 67).
            const uint16_t a = uint16_t(ring * (kSegments + 1) + segment);
            const uint16_t b = uint16_t(a + kSegments + 1);
            for (const uint16_t index : {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)})
                indices.push_back(index);
        }
    return MeshRecord(vertices, indices);
}

// A square facing +z in the plane z = 0, hung whole on bone 0 when skinned.
ScenePack::Mesh Square(bool skinned)
{
    // The square is 80 units across and centred on the origin. corner / 40 + 1 maps -40..40 to
    // texture coordinates 0..2.
    const float corners[4][2] = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}};
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
    if (!skinned)
    {
        std::vector<STestVertex> vertices;
        for (const auto& corner : corners)
            vertices.push_back({corner[0], corner[1], 0, 0, 0, 1, corner[0] / 40 + 1, corner[1] / 40 + 1});
        return MeshRecord(vertices, indices);
    }
    std::vector<SSkinnedVertex> vertices;
    for (const auto& corner : corners)
        vertices.push_back({corner[0], corner[1], 0, 1, 0, 0, {0, 0, 0, 0}, 0, 0, 1, corner[0] / 40 + 1, corner[1] / 40 + 1});
    // The skinned vertices go in as raw bytes in kSkinnedFormat. The bone record is named "Bone0"
    // with index 0, matching the scene object the skinned test adds.
    ScenePack::Mesh mesh =
        MeshRecord(kSkinnedFormat, VertexBytes(vertices), static_cast<int32_t>(vertices.size()), indices);
    ScenePack::Bone* const bone = mesh.add_bone();
    bone->set_name("Bone0");
    bone->set_index(0);
    return mesh;
}

class CookTorranceTest : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        // The effects folder is added to the main storage so that the "CookTorrance" named by each
        // material can be found when its technique is chosen.
        CTestDeviceFixture::SetUp();
        Mesh::DisableOptimization();
        m_Effects.SetRoot(LIGHTING_EFFECTS_FOLDER);
        Storage::GetMainStorage()->AddStorage(&m_Effects, false);
        D3DLIGHT9 lamp = {};
        lamp.Type = D3DLIGHT_POINT;
        lamp.Diffuse = {1, 1, 1, 1};
        lamp.Specular = {1, 1, 1, 1};
        // The point light stands to the right of, above and in front of the sphere, which the
        // camera sees from z = 110. Attenuation0 of 1 with a range of 10000 means no falloff over
        // this scene.
        lamp.Position = {150, 100, 250};
        lamp.Range = 10000;
        lamp.Attenuation0 = 1;
        CDeviceManager::GetInstance()->SetLight(0, &lamp);
        CDeviceManager::GetInstance()->LightEnable(0, TRUE);
        m_pColour = MakeTexture([](int, int) { return 0xFFD0A060u; });
        // Red and green sit in the middle and blue is full. This is close to what the ridge
        // encoding below gives for zero tilt, so this normal map bends nothing.
        m_pFlat = MakeTexture([](int, int) { return 0xFF8080FFu; });
        // Rows of ridges: the normal tilts to and fro along u.
        m_pRidges = MakeTexture([](int x, int) {
            // The tilt repeats every 8 texels along x, and channel maps -1..1 onto 0..255. At x =
            // 2 the tilt is 0.8, giving red 229, and z is sqrt(1 - 0.64) = 0.6, giving blue 204.
            const float tilt = 0.8f * std::sin(x * 3.14159265f / 4);
            const auto channel = [](float v) { return uint32_t((v * 0.5f + 0.5f) * 255); };
            return 0xFF000000u | channel(tilt) << 16 | 0x80u << 8 | channel(std::sqrt(1 - tilt * tilt));
        });
        // An all-white sheen mask.
        m_pSheen = MakeTexture([](int, int) { return 0xFFFFFFFFu; });
        // With an aspect ratio of 1 and the camera on the +z axis, the origin lands at the centre
        // of the picture.
        m_Camera.SetAspectRatio(1);
        m_Camera.SetLocalPosition(0, 0, 110);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        m_Camera.UpdateTransform(identity);
    }

    // The shading objects are cleared before the bodies and materials they point at. The storage
    // is removed and the effect manager destroyed only after every material is gone.
    void TearDown() override
    {
        // The skin comes off its body before either goes.
        if (m_pSkinned)
            m_pSkinned->RemoveModifier(m_pSkin.get());
        m_pSkin.reset();
        m_Shading.clear();
        m_pBodies.clear();
        m_Materials.clear();
        m_pColour.Reset();
        m_pFlat.Reset();
        m_pRidges.Reset();
        m_pSheen.Reset();
        Storage::GetMainStorage()->RemoveStorage(&m_Effects);
        EffectManager::DestroyInstance();
        CTestDeviceFixture::TearDown();
    }

    ComRef<IDirect3DTexture9> MakeTexture(const std::function<uint32_t(int, int)>& texel)
    {
        ComRef<IDirect3DTexture9> texture;
        // Each map is a single 32 by 32 level in A8R8G8B8. If creation or locking fails, the
        // texture is returned as it stands and unfilled.
        EXPECT_TRUE(SUCCEEDED(D3DXCreateTexture(Device(), 32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)));
        D3DLOCKED_RECT locked = {};
        if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0)))
            return texture;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = texel(x, y);
        texture->UnlockRect(0);
        return texture;
    }

    // A material as the pond's fish and dragonflies have them: colour (with or without its alpha),
    // normal map and sheen mask on one channel, asking for "CookTorrance" with the channels it reads.
    Material& MakeMaterial(const std::string& name, IDirect3DTexture9* bump, uint32_t channel = 0,
                           int32_t colourSlot = kSlotDiffuse)
    {
        // Each material lives behind a unique_ptr, so the reference this returns stays valid as
        // more materials are pushed.
        auto material = std::make_unique<Material>();
        material->SetName(name);
        const struct
        {
            int32_t iSlot;
            IDirect3DTexture9* pTexture;
        } maps[] = {{colourSlot, m_pColour.Get()}, {kSlotBump, bump}, {kSlotEnvAlpha, m_pSheen.Get()}};
        for (const auto& map : maps)
        {
            SetChannel(material->GetMap(map.iSlot), channel);
            material->GetMap(map.iSlot).AddTexture(map.pTexture);
            material->SetMapPresent(map.iSlot, true);
        }
        material->SetEffectName("CookTorrance");
        // These overrides point the effect's bump and sheen lookups at the same channel as the
        // maps, while the light coordinate index stays at 0.
        material->SetVariableOverride("BumpTexCoordIndex", int32_t(channel));
        material->SetVariableOverride("LightTexCoordIndex", 0);
        material->SetVariableOverride("EnvironmentAlphaTexCoordIndex", int32_t(channel));
        m_Materials.push_back(std::move(material));
        return *m_Materials.back();
    }

    CBumpEffectVariables& Shade(Material& material, const std::string& group)
    {
        // A group such as "Fish" gives keys like "CookTorrance.Fish.Roughness". The shared_ptrs
        // are held in m_Shading so that a test can release every object at once.
        m_Shading.push_back(std::make_shared<CBumpEffectVariables>(&material, &m_Tuning, "CookTorrance." + group));
        return *m_Shading.back();
    }

    static D3DXVECTOR4 ValueOf(Material& material, const char* name)
    {
        // Reads the vector that the material's current technique now holds for the named variable.
        return material.GetTechnique()->GetVariable(name)->GetVector();
    }
    static void ExpectValue(const D3DXVECTOR4& expected, Material& material, const char* name)
    {
        const D3DXVECTOR4 actual = ValueOf(material, name);
        // Each of the four components is compared separately, to within 1e-6.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[i], actual[i], 1e-6f) << material.GetName() << " " << name << " [" << i << "]";
    }

    // The pond's fish values and the shared ambient.
    void SetFishTuning()
    {
        const struct
        {
            const char* pKey;
            float fValue;
        } values[] = {
            {"CookTorrance.Fish.DiffuseColor.r", 0.68f}, {"CookTorrance.Fish.DiffuseColor.g", 0.48f},
            {"CookTorrance.Fish.DiffuseColor.b", 0.09f}, {"CookTorrance.Fish.SpecularColor.r", 0.7f},
            {"CookTorrance.Fish.SpecularColor.g", 0.53f}, {"CookTorrance.Fish.SpecularColor.b", 0.22f},
            {"CookTorrance.Fish.SpecularLevel", 1.1f},    {"CookTorrance.Fish.DiffuseLevel", 1.2f},
            {"CookTorrance.Fish.Roughness", 0.7f},        {"CookTorrance.Fish.Reflectance", 2.5f},
            {"Ambient.r", 0.42f},                         {"Ambient.g", 0.43f},
            {"Ambient.b", 0.3f},
        };
        // These values are written with no change notice, so no bound variable sees them. They
        // take effect only through the current values that a later Shade writes when it binds.
        for (const auto& value : values)
            *m_Tuning.GetValuePointer(value.pKey) = value.fValue;
    }

    void Edit(const std::string& key, float value)
    {
        *m_Tuning.GetValuePointer(key) = value;
        // The notice runs the key's bindings; without it, the write would reach no variable.
        m_Tuning.NotifyChanged(value, key);
    }

    GeomObject& MakeBody(const std::string& name, const ScenePack::Mesh& mesh, Material& material)
    {
        ScenePack::GeomObject record = GeomRecord(name, {MeshFrame(0, {mesh})});
        *record.mutable_object() = MakeObjectRecord(name, {0}, 0);
        m_pBodies.push_back(std::make_unique<GeomObject>(record, &m_Scene));
        GeomObject& body = *m_pBodies.back();
        // Every body has one mesh frame whose first mesh takes the given material.
        body.GetMesh(0)->SetMaterial(&material);
        body.GetMesh(0)->SetTestVisibility(false);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        body.UpdateTransform(identity);
        return body;
    }

    // The body skinned on the processor, as the fish are.
    void SkinOnProcessor(GeomObject& body)
    {
        // The body is remembered in m_pSkinned so that TearDown can take the modifier off it
        // before either is destroyed.
        m_pSkin = std::make_unique<SkeletalAnimationModifier>(&m_Scene);
        m_pSkinned = &body;
        body.AddModifier(m_pSkin.get());
        m_pSkin->Bind(&body);
    }

    CTestImage DrawSphere(Material& material) { return Draw(MakeBody("Sphere", Sphere(), material)); }

    CTestImage Draw(GeomObject& body)
    {
        Material& material = *body.GetMesh(0)->GetMaterial();
        body.Update();
        m_Camera.Apply();
        // The pond's ambient render state, as the scene sets it.
        CDeviceManager::GetInstance()->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(107, 110, 77));
        // Only this body is rendered, onto the kCanvas background.
        const CTestImage picture = TestDevice().DrawFrame(kCanvas, [&] { body.Render(Device(), 0, 0); });
        // Left beside the test for a look: "CookTorranceSmooth.bmp" and so on.
        ComRef<IDirect3DSurface9> backBuffer;
        if (SUCCEEDED(Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
            D3DXSaveSurfaceToFileA(("CookTorrance" + material.GetName() + ".bmp").c_str(), D3DXIFF_BMP,
                                   backBuffer.Get(), nullptr, nullptr);
        return picture;
    }

    CTestingClock m_Clock;
    Storage::CDiskStorage m_Effects;
    Scene m_Scene;
    Camera m_Camera{"Viewer"};
    // Members are destroyed in reverse order, so the tuning tree outlives m_Shading, which is
    // declared later.
    TuningControl m_Tuning;
    ComRef<IDirect3DTexture9> m_pColour;
    ComRef<IDirect3DTexture9> m_pFlat;
    ComRef<IDirect3DTexture9> m_pRidges;
    ComRef<IDirect3DTexture9> m_pSheen;
    std::vector<std::unique_ptr<Material>> m_Materials;
    std::unique_ptr<SkeletalAnimationModifier> m_pSkin;
    // Null unless SkinOnProcessor ran.
    GeomObject* m_pSkinned = nullptr;
    std::vector<std::unique_ptr<GeomObject>> m_pBodies;
    std::vector<std::shared_ptr<CBumpEffectVariables>> m_Shading;
};


uint32_t Brightness(uint32_t pixel)
{
    // The sum of red, green and blue, from 0 to 765. For example, 0xFFD0A060 gives 208 + 160 + 96
    // = 464.
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
}
}  // namespace

// The cases cover texture channels 0, 1 and 2, with the colour map in the diffuse slot and in the
// diffuse alpha slot.
TEST_F(CookTorranceTest, MaterialsWithColourNormalAndSheenMapsChooseItOnAnyChannelWithOrWithoutAlpha)
{
    const struct
    {
        uint32_t uChannel;
        int32_t iColourSlot;
    } cases[] = {{0, kSlotDiffuse}, {0, kSlotDiffuseAlpha}, {1, kSlotDiffuseAlpha}, {2, kSlotDiffuse}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uChannel);
        SCOPED_TRACE(GetMapIdName(c.iColourSlot));
        // Collects the log while the technique is chosen, so a failure can print what was written.
        const CLogCapture log;
        Material& material = MakeMaterial("Fish 01", m_pRidges.Get(), c.uChannel, c.iColourSlot);
        const Technique* const technique = material.GetTechnique();
        ASSERT_NE(nullptr, technique) << log.Text();
        EXPECT_EQ("CookTorrance", material.GetEffectName());
        for (const char* name : kShadingNames)
            EXPECT_TRUE(technique->IsVariableUsed(name)) << name;
        for (const char* name : {"SpecularPower", "FresnelPower"})
            EXPECT_FALSE(technique->IsVariableUsed(name)) << name;
        // Asks whether the material needs a tangent stream.
        EXPECT_TRUE(material.NeedsTangentStream()) << "the normal map is read in the tangent frame";
        // "rror" catches both "Error" and "error".
        for (const char* word : {"FAILED", "ERROR", "rror", "Can't"})
            EXPECT_FALSE(log.Contains(word)) << word << "\n" << log.Text();
    }
}

TEST_F(CookTorranceTest, TuningKeysReachEveryMaterialOfTheirGroupAndTheAmbientKeysAll)
{
    // The tuning must be set before Shade, because binding writes the current values.
    SetFishTuning();
    Material& fish = MakeMaterial("Fish 01", m_pRidges.Get());
    Material& fishBack = MakeMaterial("Fish 01_01", m_pRidges.Get());
    Material& dragonfly = MakeMaterial("Dragonfly 01", m_pRidges.Get());
    Shade(fish, "Fish");
    Shade(fishBack, "Fish");
    Shade(dragonfly, "Dragonfly_body");
    // Bound with the current values.
    ExpectValue(D3DXVECTOR4(0.68f, 0.48f, 0.09f, 1), fish, "DiffuseColor");
    ExpectValue(D3DXVECTOR4(1.1f, 0, 0, 0), fish, "SpecularLevel");
    ExpectValue(D3DXVECTOR4(0.42f, 0.43f, 0.3f, 1), dragonfly, "AmbientColor");
    // Binding creates no key for a variable the technique does not read.
    EXPECT_FALSE(m_Tuning.HasParameter("CookTorrance.Fish.SpecularPower")) << "the effect reads no such variable";
    EXPECT_FALSE(m_Tuning.HasParameter("CookTorrance.Fish.FresnelPower"));

    const struct
    {
        const char* pKey;
        float fValue;
        const char* pVariable;
        D3DXVECTOR4 Expected;
    } edits[] = {
        {"CookTorrance.Fish.Roughness", 0.5f, "Roughness", {0.5f, 0.25f, 1.0f, 0}},
        {"CookTorrance.Fish.Reflectance", 2.5f, "ReflectanceAtNormalIncidence", {2.5f, -1.5f, 0, 0}},
        {"CookTorrance.Fish.DiffuseLevel", 0.3f, "DiffuseLevel", {0.3f, 0, 0, 0}},
        {"CookTorrance.Fish.SpecularColor.g", 0.9f, "SpecularColor", {0.7f, 0.9f, 0.22f, 1}},
    };
    for (const auto& edit : edits)
    {
        // The dragonfly's value before the edit, since its own group's keys never change here.
        const D3DXVECTOR4 before = ValueOf(dragonfly, edit.pVariable);
        Edit(edit.pKey, edit.fValue);
        ExpectValue(edit.Expected, fish, edit.pVariable);
        ExpectValue(edit.Expected, fishBack, edit.pVariable);
        EXPECT_EQ(before, ValueOf(dragonfly, edit.pVariable)) << edit.pKey << ": another group";
    }
    // "Ambient" keys have no group prefix, so one edit reaches every material.
    Edit("Ambient.g", 0.8f);
    for (Material* material : {&fish, &fishBack, &dragonfly})
        ExpectValue(D3DXVECTOR4(0.42f, 0.8f, 0.3f, 1), *material, "AmbientColor");
}

TEST_F(CookTorranceTest, EffectReloadsReattachTheVariablesAndAReleasedObjectWritesNothing)
{
    SetFishTuning();
    Material& fish = MakeMaterial("Fish 01", m_pRidges.Get());
    Shade(fish, "Fish");
    EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage());
    for (int reload = 0; reload < 2; ++reload)
    {
        // An empty weak_ptr is enough, because OnEffectUpdated ignores its argument and takes the
        // material's technique again.
        fish.MarkForUpdate();
        library->NotifyEffectUpdated(std::weak_ptr<Effect>());
    }
    // The new technique has the current values, and edits reach it.
    ExpectValue(D3DXVECTOR4(0.7f, 0.49f, 4 * 0.49f, 0), fish, "Roughness");
    Edit("CookTorrance.Fish.Roughness", 0.5f);
    ExpectValue(D3DXVECTOR4(0.5f, 0.25f, 1.0f, 0), fish, "Roughness");

    // The bindings of a released object do nothing.
    m_Shading.clear();
    Edit("CookTorrance.Fish.Roughness", 0.2f);
    ExpectValue(D3DXVECTOR4(0.5f, 0.25f, 1.0f, 0), fish, "Roughness");
}

// A key's bindings run in the order they were made. A probe bound after the object writes a mark
// into the variable once the object's binding has written the edit; a second binding of the object,
// made at a reload, would run after the probe and write over the mark.
TEST_F(CookTorranceTest, EffectReloadsKeepOneBindingAKey)
{
    SetFishTuning();
    Material& fish = MakeMaterial("Fish 01", m_pRidges.Get());
    Shade(fish, "Fish");
    // A value that none of the edits below can produce, so finding it proves the probe ran last.
    const D3DXVECTOR4 mark(-7, -7, -7, -7);
    const auto markVariable = [&fish, mark](const char* name) {
        fish.GetTechnique()->GetVariable(name)->SetVector(mark);
    };
    const struct
    {
        const char* pVariable;
        const char* pKey;
        bool bColour;
    } keys[] = {
        {"Roughness", "CookTorrance.Fish.Roughness", false},
        {"ReflectanceAtNormalIncidence", "CookTorrance.Fish.Reflectance", false},
        {"DiffuseLevel", "CookTorrance.Fish.DiffuseLevel", false},
        {"SpecularLevel", "CookTorrance.Fish.SpecularLevel", false},
        {"DiffuseColor", "CookTorrance.Fish.DiffuseColor", true},
        {"SpecularColor", "CookTorrance.Fish.SpecularColor", true},
        {"AmbientColor", "Ambient", true},
    };
    for (const auto& key : keys)
    {
        const char* const name = key.pVariable;
        const std::string k = key.pKey;
        if (key.bColour)
            m_Tuning.BindCallback3(k + ".r", k + ".g", k + ".b", [=](float, float, float) { markVariable(name); });
        else
            m_Tuning.BindCallback(k, [=](float) { markVariable(name); });
    }
    EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage());
    for (int reload = 0; reload < 2; ++reload)
    {
        fish.MarkForUpdate();
        library->NotifyEffectUpdated(std::weak_ptr<Effect>());
    }
    for (const auto& key : keys)
    {
        SCOPED_TRACE(key.pKey);
        // A colour is edited through its ".g" key.
        Edit(key.bColour ? key.pKey + std::string(".g") : key.pKey, 0.3f);
        ExpectValue(mark, fish, key.pVariable);
    }
}

TEST_F(CookTorranceTest, ALitBumpedSphereShowsAHighlightThatItsNormalMapBreaksUp)
{
    SetFishTuning();
    const CLogCapture log;
    Material& smooth = MakeMaterial("Smooth", m_pFlat.Get());
    Material& ridged = MakeMaterial("Ridged", m_pRidges.Get());
    Shade(smooth, "Fish");
    Shade(ridged, "Fish");
    // The two materials differ only in their normal maps, so any difference between the pictures
    // comes from the ridges.
    const CTestImage flat = DrawSphere(smooth);
    const CTestImage bumped = DrawSphere(ridged);
    ASSERT_FALSE(flat.IsEmpty());

    // The light stands up and to the right of the viewer: the highlight lies in that quarter.
    uint32_t brightest = 0;
    uint32_t brightestX = 0;
    uint32_t brightestY = 0;
    for (uint32_t y = 0; y < flat.uHeight; ++y)
        for (uint32_t x = 0; x < flat.uWidth; ++x)
        {
            const uint32_t pixel = flat.Pixel(x, y);
            if (Brightness(pixel) > brightest)
            {
                brightest = Brightness(pixel);
                brightestX = x;
                brightestY = y;
            }
        }
    const size_t covered = CountCoveredPixels(flat, kCanvas);
    // The sphere must cover more than an eighth of the picture.
    EXPECT_GT(covered, flat.Pixels.size() / 8) << log.Text();
    // Screen y grows downward, so the upper right quarter means x above half the width and y below
    // half the height.
    EXPECT_GT(brightestX, flat.uWidth / 2);
    EXPECT_LT(brightestY, flat.uHeight / 2);
    const uint32_t centre = Brightness(flat.Pixel(flat.uWidth / 2, flat.uHeight / 2));
    EXPECT_GT(brightest, centre + 60) << "a highlight above the diffuse light";
    // A point 40 pixels left of and below the centre, on the side away from the light.
    const uint32_t dark = Brightness(flat.Pixel(flat.uWidth / 2 - 40, flat.uHeight / 2 + 40));
    EXPECT_GT(centre, dark) << "the side away from the light is darker";
    // More than a tenth of the covered pixels must differ between the smooth and the ridged
    // sphere.
    EXPECT_GT(CountChangedPixels(flat, bumped), covered / 10) << "the ridges bend the light";
    for (const char* word : {"FAILED", "ERROR", "rror"})
        EXPECT_FALSE(log.Contains(word)) << word << "\n" << log.Text();
}

TEST_F(CookTorranceTest, ABodySkinnedOnTheProcessorLooksAsTheSameBodyStandingStill)
{
    SetFishTuning();
    // The bone stands where its first key puts it, at the origin.
    Object* const bone = m_Scene.AddObject(std::make_unique<Object>("Bone0"));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    bone->AddKeyframe(0, identity);
    bone->UpdateTransform(identity);
    const CLogCapture log;
    Material& still = MakeMaterial("Still", m_pRidges.Get());
    Material& skinned = MakeMaterial("Skinned", m_pRidges.Get());
    Shade(still, "Fish");
    Shade(skinned, "Fish");
    GeomObject& fish = MakeBody("Fish01_body01", Square(true), skinned);
    SkinOnProcessor(fish);

    // The same square, unskinned, with a material made the same way.
    const CTestImage standing = Draw(MakeBody("Stone", Square(false), still));
    const CTestImage swimming = Draw(fish);
    const size_t covered = CountCoveredPixels(standing, kCanvas);
    EXPECT_GT(covered, standing.Pixels.size() / 16) << log.Text();
    // Fewer than one changed pixel per 50 covered pixels, so the two squares are nearly identical.
    EXPECT_LT(CountChangedPixels(standing, swimming), covered / 50);
    EXPECT_TRUE(skinned.NeedsTangentStream());
    for (const char* word : {"FAILED", "ERROR", "rror"})
        EXPECT_FALSE(log.Contains(word)) << word << "\n" << log.Text();
}
