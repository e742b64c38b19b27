/*
 * Loads images through the texture maps and checks what comes back: formats, sizes, first texels,
 * log lines, cache sharing, cube maps, and the refusal of DDS headers the file cannot back. The
 * TexMapLoad fixture puts two disk storages on the main storage, one over the prebuilt image
 * folder and one over a per-test folder that WriteImage fills, and gives each test its own scene
 * texture cache on the test device. Each test loads with a name description built by Names, then
 * reads the textures back through Describe, FirstTexel and FaceTexel. TearDown must drop the cache
 * and singletons before the storages and the device go.
 */
#include "Engine/Graphics/CubeTextureResource.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Graphics/SceneTextureCache.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Graphics/TextureFormat.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"

#include "LogCapture.h"
#include "SecondsTaken.h"
#include "Scene.pb.h"
#include "TestDdsImages.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
// Made at build time beside the test program.
const char* const kImageFolder = "TextureTestData";

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Halves both requested sides on every call, whatever the name: 64 becomes 32 and 16 becomes 8.
class CHalvingModifier : public Map::CTextureSizeModifier
{
public:
    void ModifyTextureSize(const std::string&, uint32_t& width, uint32_t& height) override
    {
        width /= 2;
        height /= 2;
    }
};

// The names are tried in the order given; tests that pass no size leave width and height at 0.
TextureMapDesc Names(std::initializer_list<std::string> names, uint32_t width = 0, uint32_t height = 0)
{
    TextureMapDesc desc;
    desc.Names = names;
    desc.uWidth = width;
    desc.uHeight = height;
    return desc;
}

class TexMapLoad : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        // Format checks follow this test's device.
        IsTextureFormatSupported(Device(), D3DFMT_X8R8G8B8, true);
        m_Images.SetRoot(kImageFolder);
        m_Generated.SetRoot(m_Folder.GetPath().c_str());
        Storage::GetMainStorage()->AddStorage(&m_Images, false);
        Storage::GetMainStorage()->AddStorage(&m_Generated, false);
        // Made last because it takes the device created by the base SetUp.
        m_pScene = std::make_unique<CSceneTextureCache>(Device());
    }

    void TearDown() override
    {
        // The cache goes first so its textures are released while the device from the base fixture
        // still exists.
        m_pScene.reset();
        // The cached cube textures go before the device; the size modifier with them.
        ResetSingletons();
        // The storages are members of this fixture, so they come off the main storage before the
        // fixture is destroyed.
        Storage::GetMainStorage()->RemoveStorage(&m_Generated);
        Storage::GetMainStorage()->RemoveStorage(&m_Images);
        CTestDeviceFixture::TearDown();
    }

    // Writes into the folder that m_Generated serves, so the name becomes loadable through the
    // main storage.
    void WriteImage(const std::string& name, const std::string& bytes) { m_Folder.WriteFile(name, bytes); }

    CSceneTextureCache* Cache() { return m_pScene.get(); }

    // Null or non-2D textures, such as a cube, give a zeroed description, so the format reads as
    // D3DFMT_UNKNOWN and the sides as 0.
    static D3DSURFACE_DESC Describe(IDirect3DBaseTexture9* texture, uint32_t level = 0)
    {
        D3DSURFACE_DESC desc{};
        if (texture && texture->GetType() == D3DRTYPE_TEXTURE)
            static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(level, &desc);
        return desc;
    }

    // The first texel of level 0 of a 32-bit texture, or the first colour of a DXT block.
    static uint32_t FirstTexel(IDirect3DBaseTexture9* base)
    {
        IDirect3DTexture9* texture = static_cast<IDirect3DTexture9*>(base);
        D3DLOCKED_RECT locked;
        // A null texture or a failed lock reads as texel 0.
        if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
            return 0;
        uint32_t value = 0;
        const D3DFORMAT format = Describe(texture).Format;
        const uint8_t* bytes = static_cast<const uint8_t*>(locked.pBits);
        // A DXT5 block starts with eight bytes of alpha, so its colour half, and the first 565
        // colour, begins at byte 8.
        if (format == D3DFMT_DXT5)
            bytes += 8;
        // Block formats copy only the two bytes of that first colour, leaving the upper half of
        // value 0; other formats copy one whole 32-bit texel.
        std::memcpy(&value, bytes, format == D3DFMT_DXT1 || format == D3DFMT_DXT5 ? 2 : 4);
        texture->UnlockRect(0);
        return value;
    }

    // Reads the first 32-bit texel of level 0 of one face, where face is a D3DCUBEMAP_FACES value
    // from 0 to 5; a null cube or a failed lock gives 0.
    static uint32_t FaceTexel(IDirect3DCubeTexture9* cube, uint32_t face)
    {
        D3DLOCKED_RECT locked;
        if (!cube || FAILED(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, D3DLOCK_READONLY)))
            return 0;
        uint32_t value;
        std::memcpy(&value, locked.pBits, 4);
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        return value;
    }

    // Compares only the three low bytes, eight bits at a time, so the top byte is never compared;
    // each byte may differ by up to tolerance, e.g. 0xFF1E3C5A against 0x001F3B5A passes at 3.
    static bool IsNear(uint32_t expected, uint32_t actual, int tolerance = 3)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((expected >> shift) & 0xFF) - static_cast<int>((actual >> shift) & 0xFF)) >
                tolerance)
                return false;
        return true;
    }

    // Full path inside the per-test folder, joined with a backslash; the last DDS test hands it
    // straight to the device manager's file loader.
    std::string ImagePath(const std::string& name) const { return m_Folder.GetPath() + "\\" + name; }

private:
    // Serves the prebuilt images under kImageFolder.
    Storage::CDiskStorage m_Images;
    // Serves m_Folder, the folder WriteImage fills.
    Storage::CDiskStorage m_Generated;
    CTestFolder m_Folder{"TexMapLoad"};
    // Owned here so TearDown can destroy it before the singletons and the device.
    std::unique_ptr<CSceneTextureCache> m_pScene;
};

// One expected load: the map kind to make, the format and size of level 0, and the first texel,
// compared within tolerance above 0xFFFF, exactly for 16-bit block colours, and skipped at 0.
struct SFormatCase
{
    const char* pName;
    std::function<std::unique_ptr<Map>()> Make;
    D3DFORMAT Format;
    uint32_t uWidth;
    uint32_t uHeight;
    uint32_t uFirstTexel;  // 0: not checked
};

// Each case uses a fresh map under a fresh log capture, so any line logged by a good load fails
// it. One file can give different formats per kind: Stone.jpg is X8R8G8B8 as diffuse but A8R8G8B8
// as a light map, while a DXT5 DDS keeps its compressed format for both.
TEST_F(TexMapLoad, EveryFormatFromTheStorage)
{
    // The generated DDS files go to the per-test folder; every other name comes from the prebuilt
    // folder.
    WriteImage("Rock.dds", MakeDdsImage(EDdsKind::Dxt5, 16, 16, 5));
    WriteImage("Plain.dds", MakeDdsImage(EDdsKind::Argb, 8, 8, 4));
    const auto diffuse = [] { return std::make_unique<DiffuseMap>(); };
    const auto light = [] { return std::make_unique<LightMap>(); };
    const auto alpha = [] { return std::make_unique<AlphaMap>(); };
    const SFormatCase cases[] = {
        {"Stone.jpg", diffuse, D3DFMT_X8R8G8B8, 16, 16, 0xFF1E3C5A},
        {"Leaf.png", diffuse, D3DFMT_A8R8G8B8, 8, 8, 0x80C86432},
        {"Bark.tga", diffuse, D3DFMT_A8R8G8B8, 8, 4, 0xFF0A141E},
        {"Grass.bmp", diffuse, D3DFMT_X8R8G8B8, 4, 4, 0xFF5A3C1E},
        {"Rock.dds", diffuse, D3DFMT_DXT5, 16, 16, 0xF800},
        {"Plain.dds", diffuse, D3DFMT_A8R8G8B8, 8, 8, 0xFFFF0000},
        {"Stone.jpg", light, D3DFMT_A8R8G8B8, 16, 16, 0xFF1E3C5A},
        {"Rock.dds", light, D3DFMT_DXT5, 16, 16, 0},
        // Alpha from the mean of the colour: (90 + 60 + 30) / 3.
        {"Grass.bmp", alpha, D3DFMT_A8R8G8B8, 4, 4, 0x3C5A3C1E},
        {"Leaf.png", alpha, D3DFMT_A8R8G8B8, 8, 8, 0x80C86432},
    };
    for (const SFormatCase& c : cases)
    {
        const std::unique_ptr<Map> map = c.Make();
        const CLogCapture log;
        map->LoadTextures(Names({c.pName}), nullptr, Cache(), "");
        ASSERT_EQ(1u, map->GetTextureCount()) << c.pName << log.Text();
        const D3DSURFACE_DESC desc = Describe(map->GetTexture());
        EXPECT_EQ(c.Format, desc.Format) << c.pName << " kind " << map->GetMapType();
        EXPECT_EQ(c.uWidth, desc.Width) << c.pName;
        EXPECT_EQ(c.uHeight, desc.Height) << c.pName;
        // Values above 0xFFFF are whole 32-bit texels checked with IsNear; smaller nonzero values
        // are the first 565 colour of a DXT block and must match exactly.
        if (c.uFirstTexel > 0xFFFF)
        {
            EXPECT_TRUE(IsNear(c.uFirstTexel, FirstTexel(map->GetTexture()) | (desc.Format == D3DFMT_X8R8G8B8 ? 0xFF000000 : 0)))
                << c.pName << std::hex << " " << FirstTexel(map->GetTexture());
        }
        else if (c.uFirstTexel)
        {
            EXPECT_EQ(c.uFirstTexel, FirstTexel(map->GetTexture())) << c.pName;
        }
        // The name is the first name given; BrokenImagesAreRefusedAndLoadingGoesOn shows this even
        // when that image fails.
        EXPECT_EQ(c.pName, map->GetName());
        EXPECT_EQ("", log.Text()) << c.pName;
    }
}

// The same image loads twice as a DiffuseAlphaMap. Plainly, the alpha of its first texel is the
// colour mean 60 (0x3C); with kAddressThresholdAlpha in the address modes, that mean becomes fully
// opaque.
TEST_F(TexMapLoad, ThresholdAlphaOnDiffuseAlphaMaps)
{
    WriteImage("Dark.bmp", ReadFile(std::string(kImageFolder) + "/Grass.bmp"));
    DiffuseAlphaMap plain;
    plain.LoadTextures(Names({"Grass.bmp"}), nullptr, Cache(), "");
    DiffuseAlphaMap threshold;
    TextureMapDesc desc = Names({"Grass.bmp"});
    desc.uAddressModes = Map::kAddressThresholdAlpha;
    threshold.LoadTextures(desc, nullptr, Cache(), "prefix/");
    ASSERT_EQ(1u, plain.GetTextureCount());
    ASSERT_EQ(1u, threshold.GetTextureCount());
    EXPECT_EQ(D3DFMT_A8R8G8B8, Describe(plain.GetTexture()).Format);
    EXPECT_EQ(0x3Cu, FirstTexel(plain.GetTexture()) >> 24);
    EXPECT_EQ(0xFFu, FirstTexel(threshold.GetTexture()) >> 24) << "a mean of 60 is opaque";
}

// The pack storage is on the main storage only for the parse. The pack's texture images are then
// indexed by name as pointers into the parsed pack, so they stay valid only while scene lives.
TEST_F(TexMapLoad, ImagesFromTheScenePack)
{
    Storage::CDiskStorage packs;
    packs.SetRoot("TexturePacks");
    Storage::GetMainStorage()->AddStorage(&packs, false);
    Scene scene(Device());
    ASSERT_GT(scene.ParseScenePack("Textures.sss"), 0);
    Storage::GetMainStorage()->RemoveStorage(&packs);
    const ScenePack::Scene* pack = scene.FindParsedPack("Textures.sss");
    ASSERT_NE(nullptr, pack);
    TextureImageMap images;
    for (const ScenePack::TextureImage& image : pack->textureimage())
        images[image.name()] = &image;
    // Of the images this message names, three load and Missing.jpg logs one failure; the clamp
    // mode and coordinate index 1 are taken from the message.
    const ScenePack::TextureMap& message = pack->material(0).texturemap(0);

    const CLogCapture log;
    DiffuseMap map;
    map.LoadTextures(message, images, &scene, "");
    EXPECT_EQ("PackStone.jpg", map.GetName());
    ASSERT_EQ(3u, map.GetTextureCount()) << log.Text();
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_CLAMP), map.GetAddressU());
    EXPECT_EQ(1u, map.GetTexCoordIndex());
    EXPECT_EQ(16u, Describe(map.GetTextures()[0]).Width);
    EXPECT_EQ(D3DFMT_A8R8G8B8, Describe(map.GetTextures()[1]).Format);
    EXPECT_EQ(4u, Describe(map.GetTextures()[2]).Height);
    EXPECT_EQ(1u, log.Count("FAILED to find and load texture: Missing.jpg\n")) << log.Text();
    // The first frame is also registered in the scene under the diffuse kind.
    EXPECT_EQ(map.GetTextures()[0], scene.FindTexture("PackStone.jpg", Map::kDiffuse)) << "the scene keeps them";
}

// Six names are tried in one map, and only the last is good. The garbage PNG is rejected by D3DX,
// the cut DDS by the header check before D3DX, the missing file logs a lookup failure, and the
// empty file is passed over without a line.
TEST_F(TexMapLoad, BrokenImagesAreRefusedAndLoadingGoesOn)
{
    const std::string stone = ReadFile(std::string(kImageFolder) + "/Stone.jpg");
    // A third of a valid JPEG.
    WriteImage("Truncated.jpg", stone.substr(0, stone.size() / 3));
    WriteImage("Garbage.png", "this is not an image");
    WriteImage("Empty.tga", "");
    // The first 300 bytes of a 64 x 64 DXT5 with seven levels, far fewer than its levels need.
    WriteImage("Cut.dds", MakeDdsImage(EDdsKind::Dxt5, 64, 64, 7).substr(0, 300));
    const CLogCapture log;
    DiffuseMap map;
    map.LoadTextures(Names({"Truncated.jpg", "Garbage.png", "Nowhere.jpg", "Empty.tga", "Cut.dds", "Stone.jpg"}),
                     nullptr, Cache(), "");
    ASSERT_EQ(1u, map.GetTextureCount()) << log.Text();
    EXPECT_EQ(16u, Describe(map.GetTexture()).Width) << "the good image after the broken ones";
    EXPECT_EQ("Truncated.jpg", map.GetName());
    EXPECT_TRUE(log.Contains("Error loading texture Garbage.png: D3DXERR_INVALIDDATA\n")) << log.Text();
    EXPECT_TRUE(log.Contains("DDS image Cut.dds refused: ")) << log.Text();
    EXPECT_TRUE(log.Contains("FAILED to find and load texture: Nowhere.jpg\n"));
    EXPECT_FALSE(log.Contains("Trying to load half sized texture")) << "small images are not retried";
    EXPECT_FALSE(log.Contains("Empty.tga")) << "an empty file is passed over";
    // Only Stone.jpg reached the cache; the refused images left no entry.
    EXPECT_EQ(1u, Cache()->GetTextureCount());
}

// With 4096 x 2048 requested, a failed load is tried again at half size; that retry fails too and
// logs its own error line.
TEST_F(TexMapLoad, LargeImageIsRetriedAtHalfSize)
{
    WriteImage("Huge.jpg", "not a picture either");
    const CLogCapture log;
    DiffuseMap map;
    map.LoadTextures(Names({"Huge.jpg"}, 4096, 2048), nullptr, Cache(), "");
    EXPECT_EQ(0u, map.GetTextureCount());
    EXPECT_TRUE(log.Contains("Error loading texture Huge.jpg: D3DXERR_INVALIDDATA\n"));
    EXPECT_TRUE(log.Contains("Trying to load half sized texture: FAILED\n"));
    EXPECT_TRUE(log.Contains("Error: D3DXERR_INVALIDDATA\n"));
}

TEST_F(TexMapLoad, SizeModifierAndDdsMipSkip)
{
    WriteImage("Rock.dds", MakeDdsImage(EDdsKind::Dxt5, 64, 64, 7));
    CHalvingModifier halving;
    Map::SetTextureSizeModifier(&halving);
    DiffuseMap::MipLevels = 0;
    DiffuseMap dds;
    // The modifier asks for 32 instead of 64, and a DDS then takes its data from the file's second
    // level rather than being scaled: seven levels become six, and the first block colour is that
    // of level 1.
    dds.LoadTextures(Names({"Rock.dds"}, 64, 64), nullptr, Cache(), "");
    DiffuseMap jpeg;
    // A JPEG asked for at 16 is scaled by D3DX to 8.
    jpeg.LoadTextures(Names({"Stone.jpg"}, 16, 16), nullptr, Cache(), "");
    // Restored before the first ASSERT, so a failed assertion cannot leave the shared static at 0
    // for later tests.
    DiffuseMap::MipLevels = 1;
    ASSERT_EQ(1u, dds.GetTextureCount());
    ASSERT_EQ(1u, jpeg.GetTextureCount());
    EXPECT_EQ(32u, Describe(dds.GetTexture()).Width);
    EXPECT_EQ(6u, dds.GetTexture()->GetLevelCount()) << "the top level was cut from the file";
    EXPECT_EQ(GetDdsLevelColor565(1), FirstTexel(dds.GetTexture())) << "the data start at the second level";
    EXPECT_EQ(8u, Describe(jpeg.GetTexture()).Width) << "other formats are scaled by D3DX";
}

// Textures are keyed in the scene cache by name and map kind. Two diffuse maps of Grass.bmp share
// one texture, and only the first is a fresh load; a light map of the same file gets its own. Both
// memory totals grow by 2 x 4 x 4 x 4 = 128 bytes: two 4 x 4 textures at four bytes a texel.
TEST_F(TexMapLoad, SceneCacheSharesTexturesByNameAndKind)
{
    const uint32_t registered = CResourceManager::GetInstance()->GetTotal();
    const uint32_t loaded = CDeviceManager::GetInstance()->GetLoadedTextureMemory();
    DiffuseMap first;
    DiffuseMap second;
    LightMap light;
    first.LoadTextures(Names({"Grass.bmp"}), nullptr, Cache(), "");
    second.LoadTextures(Names({"Grass.bmp"}), nullptr, Cache(), "");
    EXPECT_TRUE(first.IsFreshLoad());
    EXPECT_FALSE(second.IsFreshLoad());
    light.LoadTextures(Names({"Grass.bmp"}), nullptr, Cache(), "");
    EXPECT_EQ(first.GetTexture(), second.GetTexture());
    EXPECT_NE(first.GetTexture(), light.GetTexture()) << "the kind is part of the key";
    EXPECT_EQ(2u, Cache()->GetTextureCount());
    EXPECT_EQ(registered + 2 * 4 * 4 * 4, CResourceManager::GetInstance()->GetTotal());
    EXPECT_EQ(loaded + 2 * 4 * 4 * 4, CDeviceManager::GetInstance()->GetLoadedTextureMemory());

    // Loading a loaded map again appends frames, 1 + 2 = 3, and the frame rate set before stays.
    first.SetFrameRate(2.0f);
    first.LoadTextures(Names({"Grass.bmp", "Stone.jpg"}), nullptr, Cache(), "");
    EXPECT_EQ(3u, first.GetTextureCount()) << "loading again appends";
    EXPECT_EQ(2.0f, first.GetFrameRate());
}

// LoadWithSource names the result as the source's name followed by its own. A size mismatch, 16 x
// 16 Stone against 4 x 4 Grass, is logged but still leaves one texture. A second map with the same
// pair comes from the cache and is not combined again, so the log keeps one line.
TEST_F(TexMapLoad, DiffuseAlphaMapTakesTheSourceColour)
{
    DiffuseMap diffuse;
    diffuse.LoadTextures(Names({"Grass.bmp"}), nullptr, Cache(), "");
    const CLogCapture log;
    DiffuseAlphaMap combined;
    combined.LoadWithSource(Names({"Stone.jpg"}), nullptr, Cache(), &diffuse);
    ASSERT_EQ(1u, combined.GetTextureCount());
    EXPECT_EQ("Grass.bmpStone.jpg", combined.GetName());
    EXPECT_TRUE(log.Contains("Can't combine two textures: 'Grass.bmpStone.jpg' and 'Grass.bmp'. ")) << log.Text();
    EXPECT_TRUE(log.Contains("There are have different sizes: (16, 16) and (4, 4).\n")) << log.Text();
    DiffuseAlphaMap again;
    again.LoadWithSource(Names({"Stone.jpg"}), nullptr, Cache(), &diffuse);
    EXPECT_FALSE(again.IsFreshLoad());
    EXPECT_EQ(1u, log.Count("Can't combine")) << "a texture from the cache is not combined again";

    // With both images 16 x 16 the combination goes through, and the result is a fresh load.
    DiffuseMap sameSize;
    sameSize.LoadTextures(Names({"Stone.jpg"}), nullptr, Cache(), "");
    DiffuseAlphaMap alpha;
    alpha.LoadWithSource(Names({"Stone.jpg"}), nullptr, Cache(), &sameSize);
    ASSERT_EQ(1u, alpha.GetTextureCount());
    EXPECT_TRUE(alpha.IsFreshLoad());
    // Colour of the diffuse image, alpha from the alpha image's own colour: (30 + 60 + 90) / 3.
    EXPECT_TRUE(IsNear(0x3C1E3C5A, FirstTexel(alpha.GetTexture()))) << std::hex << FirstTexel(alpha.GetTexture());
}

// Six names at 4 x 4 make one cube, face i from the i-th name, each face a solid colour. The cube
// is also the map's texture and is cached under the first name.
TEST_F(TexMapLoad, EnvironmentMapFromSixFaces)
{
    const std::initializer_list<std::string> faces = {"Face0.jpg", "Face1.jpg", "Face2.jpg",
                                                      "Face3.jpg", "Face4.jpg", "Face5.jpg"};
    EnvironmentMap map;
    map.LoadTextures(Names(faces, 4, 4), nullptr, Cache(), "");
    ASSERT_NE(nullptr, map.GetCubeTexture());
    EXPECT_TRUE(map.IsComplete());
    EXPECT_EQ(1u, map.GetTextureCount()) << "the first image is also a plain texture";
    EXPECT_EQ(map.GetCubeTexture(), map.GetTexture());
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_TRUE(IsNear(colours[face], FaceTexel(map.GetCubeTexture(), face) & 0xFFFFFF)) << face;
    EXPECT_EQ(map.GetCubeTexture(), FindCachedCubeTexture("Face0.jpg"));

    // A scene of its own: this scene's cache already serves Face0.jpg as a plain environment texture.
    CSceneTextureCache otherScene(Device());
    // With seven names, the first is a plain frame and the last six make the cube: Stone.jpg's
    // colour is the frame's first texel, and Face0.jpg's colour is face 0.
    EnvironmentMap seven;
    seven.LoadTextures(Names({"Stone.jpg", "Face0.jpg", "Face1.jpg", "Face2.jpg", "Face3.jpg", "Face4.jpg",
                              "Face5.jpg"}, 4, 4),
                       nullptr, &otherScene, "");
    ASSERT_NE(nullptr, seven.GetCubeTexture());
    EXPECT_EQ(1u, seven.GetTextureCount());
    EXPECT_TRUE(IsNear(0x1E3C5A, FirstTexel(seven.GetTextures()[0]) & 0xFFFFFF)) << "the first image is the frame";
    EXPECT_TRUE(IsNear(0xFF0000, FaceTexel(seven.GetCubeTexture(), 0) & 0xFFFFFF));
}

TEST_F(TexMapLoad, EnvironmentMapFromOneDdsCubeAndTheCache)
{
    // The resource is named CUBEMAP with type 10, RT_RCDATA.
    HRSRC resource = FindResourceA(nullptr, "CUBEMAP", MAKEINTRESOURCEA(10));
    ASSERT_NE(nullptr, resource);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    WriteImage("Sky.dds", std::string(bytes, SizeofResource(nullptr, resource)));

    EnvironmentMap map;
    // A DDS cube keeps its own 4 x 4 size rather than the requested 64, and adds no frame.
    map.LoadTextures(Names({"Sky.dds"}, 64, 64), nullptr, Cache(), "");
    ASSERT_NE(nullptr, map.GetCubeTexture());
    EXPECT_EQ(0u, map.GetTextureCount()) << "the cube is not a frame";
    EXPECT_EQ(map.GetCubeTexture(), map.GetTexture());
    D3DSURFACE_DESC desc;
    map.GetCubeTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(4u, desc.Width) << "a DDS cube keeps the file's size";
    EXPECT_EQ(0xFF00FFFFu, FaceTexel(map.GetCubeTexture(), 5));

    // A second map, asked for no size, builds its own cube from the file, and the cube cache then
    // holds that newer cube.
    EnvironmentMap again;
    again.LoadTextures(Names({"Sky.dds"}), nullptr, Cache(), "");
    EXPECT_NE(map.GetCubeTexture(), again.GetCubeTexture()) << "every map makes its own cube from the file";
    EXPECT_EQ(again.GetCubeTexture(), FindCachedCubeTexture("Sky.dds"));
}

// Destroying the map that made the cube leaves the cube in the cube cache, so a later map with the
// same six faces still gets a complete cube.
TEST_F(TexMapLoad, CachedCubeOutlivesTheMapThatMadeIt)
{
    const TextureMapDesc faces = Names({"Face0.jpg", "Face1.jpg", "Face2.jpg", "Face3.jpg", "Face4.jpg", "Face5.jpg"}, 4, 4);
    auto first = std::make_unique<EnvironmentMap>();
    first->LoadTextures(faces, nullptr, Cache(), "");
    ASSERT_NE(nullptr, first->GetCubeTexture());
    first.reset();

    EnvironmentMap later;
    later.LoadTextures(faces, nullptr, Cache(), "");
    ASSERT_NE(nullptr, later.GetCubeTexture()) << "taken from the cube cache after the first name";
    EXPECT_TRUE(later.IsComplete());
    EXPECT_TRUE(IsNear(0xFF0000, FaceTexel(later.GetCubeTexture(), 0) & 0xFFFFFF));
}

// Upper.JPG still loads as X8R8G8B8. For the alpha map, Rock.DDS keeps DXT5, and the
// alpha-from-colour step is still tried on it, logging exactly one error.
TEST_F(TexMapLoad, ExtensionCaseDecidesTheFormatChoice)
{
    WriteImage("Upper.JPG", ReadFile(std::string(kImageFolder) + "/Stone.jpg"));
    WriteImage("Rock.DDS", MakeDdsImage(EDdsKind::Dxt5, 16, 16, 1));
    DiffuseMap diffuse;
    diffuse.LoadTextures(Names({"Upper.JPG"}), nullptr, Cache(), "");
    ASSERT_EQ(1u, diffuse.GetTextureCount());
    EXPECT_EQ(D3DFMT_X8R8G8B8, Describe(diffuse.GetTexture()).Format) << "the opaque choice";

    // The alpha map keeps the file's format for any case of ".dds", but only ".dds" itself spares
    // the image the alpha from colour, which a compressed texture cannot take.
    const CLogCapture log;
    AlphaMap alpha;
    alpha.LoadTextures(Names({"Rock.DDS"}), nullptr, Cache(), "");
    ASSERT_EQ(1u, alpha.GetTextureCount());
    EXPECT_EQ(D3DFMT_DXT5, Describe(alpha.GetTexture()).Format);
    EXPECT_EQ(1u, log.Count("Error in Corvane\\src\\Graphics\\TexMap, line 482\n")) << log.Text();
}

// A face that fails to decode logs two error locations with their messages and gives no frame; the
// five other faces still make a complete cube.
TEST_F(TexMapLoad, BrokenEnvironmentImagesAreLogged)
{
    WriteImage("BrokenFace.jpg", "no face here");
    const CLogCapture log;
    EnvironmentMap map;
    map.LoadTextures(Names({"BrokenFace.jpg", "Face1.jpg", "Face2.jpg", "Face3.jpg", "Face4.jpg", "Face5.jpg"}, 4, 4),
                     nullptr, Cache(), "");
    EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Graphics\\TexMap, line 1095\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Error creating EnvironmentMap BrokenFace.jpg: D3DXERR_INVALIDDATA\n"));
    EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Graphics\\TexMap, line 1121\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Error: D3DXERR_INVALIDDATA\n"));
    EXPECT_EQ(0u, map.GetTextureCount());
    ASSERT_NE(nullptr, map.GetCubeTexture()) << "the other faces still make the cube";
    EXPECT_TRUE(map.IsComplete());
    EXPECT_TRUE(IsNear(0x00FF00, FaceTexel(map.GetCubeTexture(), 1) & 0xFFFFFF));
}

// Loads the CUBEMAP resource straight through CreateCubeTextureFromResourceEx, each face a solid
// colour. An unknown resource name gives D3DXERR_INVALIDDATA and leaves the out reference empty.
TEST_F(TexMapLoad, CubeMapFromTheProgramsResource)
{
    ComRef<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(S_OK, CreateCubeTextureFromResourceEx(Device(), nullptr, "CUBEMAP", D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                                    D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                    &cube));
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(colours[face], FaceTexel(cube.Get(), face)) << face;
    EXPECT_EQ(D3DXERR_INVALIDDATA,
              CreateCubeTextureFromResourceEx(Device(), nullptr, "NOSUCHCUBE", D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                              D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &cube));
    EXPECT_FALSE(cube);
}
}  // namespace

namespace
{
// Returns a copy of the image with a 32-bit value in native byte order at offset. Offsets count
// from the file's first byte, so after the four-byte DDS magic, 12 is the height, 16 the width and
// 28 the mip count; offset + 4 must lie inside the image.
std::string WithHeaderField(std::string image, uint32_t offset, uint32_t value)
{
    std::memcpy(&image[offset], &value, 4);
    return image;
}
}  // namespace

// DDS headers that would keep D3DX busy for many seconds or read past the file: refused before D3DX
// sees them, one line naming the file, and the map keeps what it held.
TEST_F(TexMapLoad, DdsHeadersTheFileCannotHoldAreRefusedBeforeD3dx)
{
    // A side of 64 allows 7 mip levels, 64 down to 1.
    const std::string dxt = MakeDdsImage(EDdsKind::Dxt5, 64, 64, 7);
    const std::string argb = MakeDdsImage(EDdsKind::Argb, 64, 64, 7);
    // Worked sizes: Short needs (4096 + 1024 + 256 + 64 + 16 + 4 + 1) x 4 = 21844 texel bytes,
    // plus 128 to reach 21972. Vast is DXT5, where 65535 rounds up to 16384 blocks a side, and
    // 16384 x 16384 x 16 = 2^32, plus 128. Wide is 2^31 x 2^31 x 4 and Widest (2^30 blocks)^2 x
    // 16, each 2^64 plus 128.
    const struct
    {
        const char* pName;
        std::string Image;
        const char* pLine;
    } cases[] = {
        {"Deep.dds", WithHeaderField(dxt, 28, 1000000000),
         "DDS image Deep.dds refused: its header claims 1000000000 mip levels, more than the 7 of a side of 64\n"},
        {"Eight.dds", WithHeaderField(dxt, 28, 8),
         "DDS image Eight.dds refused: its header claims 8 mip levels, more than the 7 of a side of 64\n"},
        {"Flat.dds", WithHeaderField(dxt, 16, 0), "DDS image Flat.dds refused: a side of 0 (0 x 64)\n"},
        {"Short.dds", argb.substr(0, 1000),
         "DDS image Short.dds refused: its 7 levels of 64 x 64 texels need 21972 bytes, the file holds 1000\n"},
        {"Vast.dds", WithHeaderField(WithHeaderField(WithHeaderField(dxt, 12, 65535), 16, 65535), 28, 1),
         "DDS image Vast.dds refused: its 1 levels of 65535 x 65535 texels need 4294967424 bytes, the file holds "},
        // Levels of 2^64 bytes and more: counted whole, not wrapped round to nothing.
        {"Wide.dds", WithHeaderField(WithHeaderField(WithHeaderField(argb, 12, 0x80000000), 16, 0x80000000), 28, 1),
         "DDS image Wide.dds refused: its 1 levels of 2147483648 x 2147483648 texels need 18446744073709551744 bytes, "
         "the file holds "},
        {"Widest.dds", WithHeaderField(WithHeaderField(WithHeaderField(dxt, 12, 0xFFFFFFFF), 16, 0xFFFFFFFF), 28, 1),
         "DDS image Widest.dds refused: its 1 levels of 4294967295 x 4294967295 texels need 18446744073709551744 "
         "bytes, the file holds "},
    };
    // The good image each case loads first, so the refusal has a texture it must leave in place.
    WriteImage("Rock.dds", dxt);
    // Each hostile load must finish within kHostileInputSeconds and log exactly one line (one
    // newline), and the map must keep the same single texture.
    for (const auto& c : cases)
    {
        WriteImage(c.pName, c.Image);
        DiffuseMap map;
        map.LoadTextures(Names({"Rock.dds"}), nullptr, Cache(), "");
        ASSERT_EQ(1u, map.GetTextureCount()) << c.pName;
        IDirect3DBaseTexture9* const before = map.GetTexture();
        const CLogCapture log;
        const double seconds = SecondsTaken([&] { map.LoadTextures(Names({c.pName}), nullptr, Cache(), ""); });
        EXPECT_LT(seconds, kHostileInputSeconds) << c.pName;
        EXPECT_TRUE(log.Contains(c.pLine)) << c.pName << ": " << log.Text();
        EXPECT_EQ(1u, log.Count("\n")) << c.pName << ": one line: " << log.Text();
        ASSERT_EQ(1u, map.GetTextureCount()) << c.pName;
        EXPECT_EQ(before, map.GetTexture()) << c.pName;
    }

    // A DDS cube map, and a file read by name: the same check.
    HRSRC resource = FindResourceA(nullptr, "CUBEMAP", MAKEINTRESOURCEA(10));
    ASSERT_NE(nullptr, resource);
    const std::string sky(static_cast<const char*>(LockResource(LoadResource(nullptr, resource))),
                          SizeofResource(nullptr, resource));
    WriteImage("Sky.dds", sky);
    // Only the mip count changes, to the same 1000000000 as Deep.dds.
    WriteImage("DeepSky.dds", WithHeaderField(sky, 28, 1000000000));
    EnvironmentMap environment;
    environment.LoadTextures(Names({"Sky.dds"}), nullptr, Cache(), "");
    IDirect3DCubeTexture9* const cube = environment.GetCubeTexture();
    ASSERT_NE(nullptr, cube);
    const CLogCapture log;
    const double seconds = SecondsTaken([&] { environment.LoadTextures(Names({"DeepSky.dds"}), nullptr, Cache(), ""); });
    EXPECT_LT(seconds, kHostileInputSeconds);
    EXPECT_TRUE(log.Contains("DDS image DeepSky.dds refused: its header claims 1000000000 mip levels")) << log.Text();
    EXPECT_EQ(cube, environment.GetCubeTexture()) << "the map keeps its cube";

    // Deep.dds is still in the folder from the loop. Called with a full path, the device manager's
    // file loader runs the same check and returns D3DXERR_INVALIDDATA with no texture.
    const std::string path = ImagePath("Deep.dds");
    ComRef<IDirect3DTexture9> texture;
    EXPECT_EQ(D3DXERR_INVALIDDATA, CDeviceManager::GetInstance()->CreateTextureFromFileEx(path.c_str(), nullptr, &texture));
    EXPECT_EQ(nullptr, texture.Get());
    EXPECT_TRUE(log.Contains("DDS image " + path + " refused: its header claims 1000000000 mip levels")) << log.Text();
}
