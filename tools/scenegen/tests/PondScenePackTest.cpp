// The pond scene pack that the build generates: the engine parses it whole, and it holds the
// objects, materials, cameras and light that the renderer finds by name, with texture images
// that Direct3D can decode.
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"
#include "Scene.pb.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
// The pack's name as ParseScenePack and FindParsedPack take it, found through the main storage
// that SetUpTestSuite extends.
constexpr char kPackName[] = "PONDWICK.SSS";
// Vertex formats compared with each mesh's vertexformat: a plain mesh has one texture set and a
// light-mapped mesh has two.
constexpr uint32_t kOneTextureSet = 0x112;
constexpr uint32_t kTwoTextureSets = 0x212;
// Position, three blend weights and four byte indices, normal, one set: the fish's bodies.
constexpr uint32_t kSkinned = 0x111C;

// Each test parses the pack afresh in SetUp into its own Scene. The tests share only the storage
// that is added once.
class PondScenePackTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The storage and the flag are function statics, so the build folder is added to the main
        // storage once per process even if the suite is set up again. POND_SCENE_PACK_FOLDER comes
        // from the build.
        static Storage::CDiskStorage buildFolder;
        static const bool added = [] {
            buildFolder.SetRoot(POND_SCENE_PACK_FOLDER);
            Storage::GetMainStorage()->AddStorage(&buildFolder, false);
            return true;
        }();
        (void)added;
    }

    void SetUp() override
    {
        // Only the log text this parse appends is kept, so a failure message shows this parse's
        // lines and not those of earlier tests.
        const size_t logStart = GlobalLog.GetText().size();
        m_iSteps = m_Scene.ParseScenePack(kPackName);
        m_strParseLog = GlobalLog.GetText().substr(logStart);
        m_pPack = m_Scene.FindParsedPack(kPackName);
        // Every test reads m_pPack, so a missing pack stops the test here, with the parse log
        // attached.
        ASSERT_NE(nullptr, m_pPack) << m_strParseLog;
    }

    const ScenePack::GeomObject* FindGeomObject(const std::string& name) const
    {
        // A linear search by object name: the first match wins, and null means there is no such
        // object.
        for (const ScenePack::GeomObject& object : m_pPack->geomobject())
        {
            if (object.object().name() == name)
                return &object;
        }
        return nullptr;
    }

    const ScenePack::Material* FindMaterial(const std::string& name) const
    {
        for (const ScenePack::Material& material : m_pPack->material())
        {
            if (material.name() == name)
                return &material;
        }
        return nullptr;
    }

    Scene m_Scene;
    int m_iSteps = 0;
    std::string m_strParseLog;
    const ScenePack::Scene* m_pPack = nullptr;
};

// The translation row of an object's first keyframe: its place relative to its parent.
std::vector<float> Translation(const ScenePack::ObjectProperties& object)
{
    // D3DX matrices are row-major with row vectors, so values 12, 13 and 14 are the translation's
    // x, y and z. The object needs at least one keyframe.
    const ScenePack::Matrix& matrix = object.matrixframe(0).matrix();
    return {matrix.values(12), matrix.values(13), matrix.values(14)};
}

// Copies the first keyframe's 16 values in order, so FirstFrame and Translation agree on elements
// 12 to 14.
D3DXMATRIX FirstFrame(const ScenePack::ObjectProperties& object)
{
    D3DXMATRIX matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = object.matrixframe(0).matrix().values(i);
    return matrix;
}

// at() throws when an element is missing, so an exported vector with fewer than three numbers
// fails the test instead of being read past its end.
D3DXVECTOR3 JsonVector(const nlohmann::json& value)
{
    return D3DXVECTOR3(value.at(0).get<float>(), value.at(1).get<float>(), value.at(2).get<float>());
}

// A set, so two maps of the same kind count once and the maps' order does not matter when sets are
// compared.
std::set<std::string> MapKinds(const ScenePack::Material& material)
{
    std::set<std::string> kinds;
    for (const ScenePack::TextureMap& map : material.texturemap())
        kinds.insert(map.typename_());
    return kinds;
}
}  // namespace

TEST_F(PondScenePackTest, ParsesWholeWithOneStepPerItem)
{
    EXPECT_EQ(std::string::npos, m_strParseLog.find("FAILED")) << m_strParseLog;
    // The step count must equal the sum of texture images, materials, geometric objects, lights
    // and cameras, one step per item.
    EXPECT_EQ(m_pPack->textureimage_size() + m_pPack->material_size() + m_pPack->geomobject_size() +
                  m_pPack->light_size() + m_pPack->camera_size(),
              m_iSteps);
}

TEST_F(PondScenePackTest, EveryNameIsUniqueAndEveryReferenceResolves)
{
    std::set<std::string> names;
    // Objects, lights and cameras share one name space. Texture image names are checked in a set
    // of their own.
    auto addName = [&names](const std::string& name) { EXPECT_TRUE(names.insert(name).second) << name; };
    for (const ScenePack::GeomObject& object : m_pPack->geomobject())
        addName(object.object().name());
    for (const ScenePack::Light& light : m_pPack->light())
        addName(light.object().name());
    for (const ScenePack::Camera& camera : m_pPack->camera())
        addName(camera.object().name());

    std::set<std::string> images;
    for (const ScenePack::TextureImage& image : m_pPack->textureimage())
        EXPECT_TRUE(images.insert(image.name()).second) << image.name();
    for (const ScenePack::Material& material : m_pPack->material())
    {
        for (const ScenePack::TextureMap& map : material.texturemap())
        {
            // Each map names exactly one image, and that image must be in the pack.
            ASSERT_EQ(1, map.texture_size()) << material.name();
            EXPECT_EQ(1u, images.count(map.texture(0))) << material.name() << ": " << map.texture(0);
        }
    }
    for (const ScenePack::GeomObject& object : m_pPack->geomobject())
    {
        for (const ScenePack::MeshFrame& frame : object.meshframe())
        {
            for (const ScenePack::Mesh& mesh : frame.mesh())
            {
                const ScenePack::Material* const material = FindMaterial(mesh.materialname());
                ASSERT_NE(nullptr, material) << object.object().name() << ": " << mesh.materialname();
                // A light map needs a texture set of its own; the other maps share the first.
                const bool lightMapped = MapKinds(*material).count("Light") > 0;
                // Bones decide first: a skinned mesh must be kSkinned even when its material has a
                // light map. Otherwise a Light map means kTwoTextureSets, so a boneless mesh on a
                // light-mapped material must be 0x212.
                const uint32_t format = mesh.bone_size() > 0 ? kSkinned : lightMapped ? kTwoTextureSets : kOneTextureSet;
                EXPECT_EQ(format, static_cast<uint32_t>(mesh.vertexformat())) << object.object().name();
                // Each bone must be named by a geometric object of the pack.
                for (const ScenePack::Bone& bone : mesh.bone())
                    EXPECT_NE(nullptr, FindGeomObject(bone.name())) << object.object().name() << ": " << bone.name();
                EXPECT_LE(mesh.numvertices(), 65535) << object.object().name();
            }
        }
    }
}

TEST_F(PondScenePackTest, HoldsTheObjectsTheRendererLooksFor)
{
    for (const char* name : {"Water01", "Pond_shape01", "Underwater_Pond01", "Dummy_meter01", "Dummy_meter02"})
        EXPECT_NE(nullptr, FindGeomObject(name)) << name;

    const ScenePack::GeomObject* const water = FindGeomObject("Water01");
    ASSERT_NE(nullptr, water);
    ASSERT_EQ(1, water->meshframe_size());
    ASSERT_EQ(1, water->meshframe(0).mesh_size());
    EXPECT_EQ("Water 01", water->meshframe(0).mesh(0).materialname());
    EXPECT_NE(nullptr, FindMaterial("Water 01"));

    // The floating leaves rest 3 units above the still water, which lies in the plane z = 0.
    const std::regex waterlily("Waterlily\\d+");
    // regex_match needs the whole name to match, so "Waterlily12" counts and "Waterlily12_leaf"
    // does not.
    int waterlilies = 0;
    for (const ScenePack::GeomObject& object : m_pPack->geomobject())
    {
        if (!std::regex_match(object.object().name(), waterlily))
            continue;
        ++waterlilies;
        // Element 2 is z of the first keyframe's translation, relative to the object's parent.
        EXPECT_FLOAT_EQ(3.0f, Translation(object.object())[2]) << object.object().name();
    }
    EXPECT_GE(waterlilies, 3);
    EXPECT_FLOAT_EQ(0.0f, Translation(water->object())[2]);

    // The two markers lie one metre (100 units) apart.
    const std::vector<float> first = Translation(FindGeomObject("Dummy_meter01")->object());
    const std::vector<float> second = Translation(FindGeomObject("Dummy_meter02")->object());
    // The three-argument std::hypot gives the distance between the two markers' translations.
    EXPECT_NEAR(100.0, std::hypot(first[0] - second[0], first[1] - second[1], first[2] - second[2]), 1e-3);
}

TEST_F(PondScenePackTest, HoldsTheLampAndTheCameras)
{
    ASSERT_EQ(1, m_pPack->light_size());
    const ScenePack::Light& lamp = m_pPack->light(0);
    EXPECT_EQ("Omni01", lamp.object().name());
    EXPECT_EQ(ScenePack::Light::POINT, lamp.type());
    EXPECT_GT(lamp.range(), 0.0f);

    // "Camera.." needs exactly two characters after "Camera", so "Camera01" counts and "Camera100"
    // does not.
    const std::regex pondCamera("Camera..");
    int pondCameras = 0;
    for (const ScenePack::Camera& camera : m_pPack->camera())
    {
        const ScenePack::Matrix& projection = camera.projectionmatrix();
        ASSERT_EQ(16, projection.values_size()) << camera.object().name();
        // In Direct3D the bottom-right element is 1 in an orthographic projection and 0 in a
        // perspective one. Every camera, pond camera or not, is held to this.
        EXPECT_EQ(0.0f, projection.values(15)) << camera.object().name() << " is not a perspective camera";
        if (std::regex_match(camera.object().name(), pondCamera))
            ++pondCameras;
    }
    EXPECT_EQ(33, pondCameras);
    EXPECT_EQ("Camera01", m_pPack->camera(0).object().name());
}

TEST_F(PondScenePackTest, MaterialsCoverTheMapSetsAndTheAmbientIsAColour)
{
    // The creature set is reused below as the exact map set of each creature material.
    const std::set<std::string> creature = {"DiffuseAlpha", "Bump", "EnvAlpha"};
    const std::set<std::set<std::string>> wanted = {{"Diffuse"}, {"Diffuse", "Bump"}, creature};
    std::set<std::set<std::string>> found;
    for (const ScenePack::Material& material : m_pPack->material())
        found.insert(MapKinds(material));
    // Each wanted set must be the whole map set of some material. found is a set, so several
    // materials with the same maps count once.
    for (const std::set<std::string>& kinds : wanted)
        EXPECT_EQ(1u, found.count(kinds)) << *kinds.begin() << " with " << kinds.size() - 1 << " more";

    // The fish skins and the dragonflies are shaded with scales and a sheen, all on channel 0.
    const std::regex creatureName("Fish \\d\\d(_01)?|Dragonfly \\d\\d|D\\d\\d_motionwings 0[12]");
    // Matching names include "Fish 07", "Fish 07_01", "Dragonfly 02" and "D03_motionwings 01".
    int creatures = 0;
    for (const ScenePack::Material& material : m_pPack->material())
    {
        if (!std::regex_match(material.name(), creatureName))
            continue;
        ++creatures;
        EXPECT_EQ(creature, MapKinds(material)) << material.name();
        for (const ScenePack::TextureMap& map : material.texturemap())
            EXPECT_EQ(0, map.texcoordchannel()) << material.name() << " " << map.typename_();
    }
    EXPECT_EQ(40, creatures);

    ASSERT_TRUE(m_pPack->has_environment());
    const ScenePack::Color& ambient = m_pPack->environment().ambient();
    // Each ambient channel, alpha included, must lie between 0 and 1.
    for (const float channel : {ambient.r(), ambient.g(), ambient.b(), ambient.a()})
    {
        EXPECT_GE(channel, 0.0f);
        EXPECT_LE(channel, 1.0f);
    }
}

TEST_F(PondScenePackTest, TextureImagesDecodeAtTheSizeTheirMapsName)
{
    std::map<std::string, D3DXIMAGE_INFO> decoded;
    for (const ScenePack::TextureImage& image : m_pPack->textureimage())
    {
        D3DXIMAGE_INFO info = {};
        // The assertion stops the test at the first image Direct3D cannot decode, and names it.
        ASSERT_EQ(S_OK, D3DXGetImageInfoFromFileInMemory(image.data().data(), static_cast<UINT>(image.data().size()), &info))
            << image.name();
        decoded[image.name()] = info;
    }
    for (const ScenePack::Material& material : m_pPack->material())
    {
        for (const ScenePack::TextureMap& map : material.texturemap())
        {
            // operator[] gives a zeroed info for a name that was not decoded, so such a map fails
            // both size checks with 0.
            const D3DXIMAGE_INFO& info = decoded[map.texture(0)];
            EXPECT_EQ(static_cast<UINT>(map.width()), info.Width) << material.name() << ": " << map.texture(0);
            EXPECT_EQ(static_cast<UINT>(map.height()), info.Height) << material.name() << ": " << map.texture(0);
        }
    }
}

// The lilies, the duckweed, the grass and the algae are cut-outs seen from both sides: each plant's
// material is two-sided with an alpha reference and a DiffuseAlpha map whose image Direct3D decodes
// with its alpha (the renderer blends and alpha-tests it; the caustic and the shadows follow it).
TEST_F(PondScenePackTest, ThePlantsAreTwoSidedCutOutsWhoseImagesDecodeWithAlpha)
{
    std::map<std::string, D3DFORMAT> formats;
    for (const ScenePack::TextureImage& image : m_pPack->textureimage())
    {
        D3DXIMAGE_INFO info = {};
        // The result is not checked here. An image that does not decode keeps the zeroed info,
        // whose format is D3DFMT_UNKNOWN, and fails the format check below.
        D3DXGetImageInfoFromFileInMemory(image.data().data(), static_cast<UINT>(image.data().size()), &info);
        formats[image.name()] = info.Format;
    }
    const std::regex plant("Waterlily\\d+|Duckweed01_\\d+|Underwater_(Grass|Alga)\\d+");
    std::set<std::string> groups;
    for (const ScenePack::GeomObject& object : m_pPack->geomobject())
    {
        const std::string& name = object.object().name();
        // Objects without frames are skipped and count in no group.
        if (!std::regex_match(name, plant) || object.meshframe_size() == 0)
            continue;
        // The group is the name up to its first digit: "Duckweed01_3" gives "Duckweed" and
        // "Underwater_Alga07" gives "Underwater_Alga".
        groups.insert(name.substr(0, name.find_first_of("0123456789")));
        for (const ScenePack::Mesh& mesh : object.meshframe(0).mesh())
        {
            const ScenePack::Material* const material = FindMaterial(mesh.materialname());
            ASSERT_NE(nullptr, material) << name;
            EXPECT_TRUE(material->twosided()) << material->name();
            EXPECT_GT(material->alpharef(), 0) << material->name();
            // Asserting the exact set makes texturemap(0) the DiffuseAlpha map on the next line.
            ASSERT_EQ(std::set<std::string>{"DiffuseAlpha"}, MapKinds(*material)) << material->name();
            EXPECT_EQ(D3DFMT_A8R8G8B8, formats[material->texturemap(0).texture(0)]) << material->name();
        }
    }
    // Each of the four plant kinds must have at least one object with frames.
    EXPECT_EQ((std::set<std::string>{"Duckweed", "Underwater_Alga", "Underwater_Grass", "Waterlily"}), groups);
}

TEST_F(PondScenePackTest, TheFishHangOnTheirSpineAndTheirFinsBeatInALoop)
{
    // A fish is any object whose first frame's first mesh has bones.
    int fish = 0;
    for (const ScenePack::GeomObject& object : m_pPack->geomobject())
    {
        if (object.meshframe_size() == 0 || object.meshframe(0).mesh_size() == 0 ||
            object.meshframe(0).mesh(0).bone_size() == 0)
            continue;
        ++fish;
        for (const ScenePack::Bone& bone : object.meshframe(0).mesh(0).bone())
            ASSERT_NE(nullptr, FindGeomObject(bone.name())) << bone.name();
        // The jaw's keys, which the fin and gill bones share, turn back to the first, so that the
        // beat loops without a jump.
        const std::string jaw = object.object().name().substr(0, 6) + "_jaw_Bone01";
        // The jaw is the first six characters of the fish's name plus "_jaw_Bone01", so a fish
        // named "Fish03_body" looks for "Fish03_jaw_Bone01".
        const ScenePack::GeomObject* const found = FindGeomObject(jaw);
        ASSERT_NE(nullptr, found) << jaw;
        const ScenePack::ObjectProperties& keys = found->object();
        // There must be at least ten keys. The last sits at the animation's end time and matches
        // the first to within 1e-4 per element.
        ASSERT_GE(keys.matrixframe_size(), 10) << jaw;
        EXPECT_EQ(keys.animtimeend(), keys.matrixframe(keys.matrixframe_size() - 1).time()) << jaw;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(keys.matrixframe(0).matrix().values(i), keys.matrixframe(keys.matrixframe_size() - 1).matrix().values(i),
                        1e-4)
                << jaw;
        // The vertices' weights: three stored, none negative, the fourth (1 less their sum) too.
        const ScenePack::Mesh& mesh = object.meshframe(0).mesh(0);
        // 12 bytes of position, 16 of three weights and the packed indices, 12 of normal and 8 of
        // one texture set: 48 bytes per vertex, with the weights at offset 12.
        constexpr size_t kStride = 12 + 16 + 12 + 8;
        ASSERT_EQ(mesh.vertices().size(), kStride * mesh.numvertices()) << object.object().name();
        for (int v = 0; v < mesh.numvertices(); ++v)
        {
            float weights[3];
            std::memcpy(weights, mesh.vertices().data() + v * kStride + 12, sizeof(weights));
            EXPECT_GE(weights[0], 0.0f);
            EXPECT_GE(weights[1], 0.0f);
            // The fourth weight is 1 less the three stored ones. Rounding may take it below zero
            // by at most 1e-5.
            EXPECT_GE(1.0f - (weights[0] + weights[1] + weights[2]), -1e-5f) << object.object().name() << " " << v;
        }
    }
    // Exactly eight objects must carry skinned meshes.
    EXPECT_EQ(8, fish) << "eight fish";
}

// The fish regions the generator exports beside the pack hold the pack's pond cameras ("Camera..",
// name order) with their world positions, and its obstacle boxes Bbox002, Bbox003, ... (up to the
// first missing number) as the engine bounds them: the object's own vertices placed by its world
// matrix.
TEST_F(PondScenePackTest, FishRegionsExportMatchesThePack)
{
    // The export sits in the scenegen folder under the build folder that holds the pack.
    std::ifstream file(std::string(POND_SCENE_PACK_FOLDER) + "/scenegen/FishRegions.json");
    ASSERT_TRUE(file.good());
    const nlohmann::json regions = nlohmann::json::parse(file);

    const std::regex pondCamera("Camera..");
    std::vector<const ScenePack::Camera*> cameras;
    for (const ScenePack::Camera& camera : m_pPack->camera())
        if (std::regex_match(camera.object().name(), pondCamera))
            cameras.push_back(&camera);
    // The export lists cameras in name order, so the pack's cameras are sorted the same way and
    // compared index by index.
    std::sort(cameras.begin(), cameras.end(), [](const ScenePack::Camera* a, const ScenePack::Camera* b) {
        return a->object().name() < b->object().name();
    });
    ASSERT_EQ(cameras.size(), regions.at("cameras").size());
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        const nlohmann::json& exported = regions.at("cameras").at(i);
        const ScenePack::ObjectProperties& object = cameras[i]->object();
        ASSERT_EQ(object.name(), exported.at("name").get<std::string>());
        // Without a parent, the first keyframe's translation is already the world position.
        ASSERT_FALSE(object.has_parentname()) << object.name();
        const std::vector<float> position = Translation(object);
        const D3DXVECTOR3 written = JsonVector(exported.at("position"));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(position[axis], written[axis], 1e-3f) << object.name();
    }

    // Multiplies the first keyframe by each ancestor's in turn, child first, as row vectors need.
    // The walk stops at an empty parent name or at a name with no geometric object.
    auto worldMatrix = [this](const ScenePack::ObjectProperties& object) {
        D3DXMATRIX world = FirstFrame(object);
        for (const ScenePack::ObjectProperties* at = &object; at->has_parentname() && !at->parentname().empty();)
        {
            const ScenePack::GeomObject* parent = FindGeomObject(at->parentname());
            if (!parent)
                break;
            const D3DXMATRIX parentFrame = FirstFrame(parent->object());
            D3DXMatrixMultiply(&world, &world, &parentFrame);
            at = &parent->object();
        }
        return world;
    };
    size_t boxes = 0;
    // Names run Bbox002, Bbox003 and on, padded by %03i. The first number with no object ends the
    // loop.
    for (int number = 2;; ++number)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Bbox%03i", number);
        const ScenePack::GeomObject* const object = FindGeomObject(name);
        if (!object)
            break;
        // A box in the pack beyond the export's list fails here instead of reading past the array.
        ASSERT_LT(boxes, regions.at("obstacles").size()) << name;
        const nlohmann::json& exported = regions.at("obstacles").at(boxes++);
        ASSERT_EQ(name, exported.at("name").get<std::string>());
        const D3DXMATRIX world = worldMatrix(object->object());
        // The bounds start at the largest float and its negative, so the first vertex sets both. A
        // box without vertices keeps them and fails the comparison.
        D3DXVECTOR3 low(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
        D3DXVECTOR3 high(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
        if (object->meshframe_size() > 0)
            for (const ScenePack::Mesh& mesh : object->meshframe(0).mesh())
            {
                // The stride comes from the mesh's own vertex format, and the position is the
                // first 12 bytes of each vertex.
                const size_t stride = D3DXGetFVFVertexSize(static_cast<DWORD>(mesh.vertexformat()));
                ASSERT_EQ(mesh.vertices().size(), stride * mesh.numvertices()) << name;
                for (int v = 0; v < mesh.numvertices(); ++v)
                {
                    D3DXVECTOR3 position;
                    std::memcpy(&position, mesh.vertices().data() + v * stride, sizeof(position));
                    // TransformCoord places the vertex by the world matrix and divides by w.
                    D3DXVec3TransformCoord(&position, &position, &world);
                    D3DXVec3Minimize(&low, &low, &position);
                    D3DXVec3Maximize(&high, &high, &position);
                }
            }
        const D3DXVECTOR3 exportedLow = JsonVector(exported.at("min"));
        const D3DXVECTOR3 exportedHigh = JsonVector(exported.at("max"));
        for (int axis = 0; axis < 3; ++axis)
        {
            // The tolerance is 0.01 plus a millionth of the value, so at 5000 units it is 0.015.
            EXPECT_NEAR(low[axis], exportedLow[axis], 1e-2f + std::fabs(low[axis]) * 1e-6f) << name;
            EXPECT_NEAR(high[axis], exportedHigh[axis], 1e-2f + std::fabs(high[axis]) * 1e-6f) << name;
        }
    }
    // If the export lists boxes beyond those the pack has, this count falls short.
    EXPECT_EQ(boxes, regions.at("obstacles").size()) << "the export holds boxes the pack lacks";
}
