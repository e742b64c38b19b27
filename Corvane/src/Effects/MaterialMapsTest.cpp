// Materials made from scene pack material records on the Wine device: which slot each texture map
// entry fills (the order of Diffuse and Alpha decides), the map ids no pack may carry, a cached
// environment cube, and the normalization cube map created and filled on the device.
#include "Engine/Effects/Material.h"

#include "Engine/Effects/NormalizationCubeMap.h"
#include "Engine/Graphics/SceneTextureCache.h"
#include "Engine/Graphics/TextureFormat.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Singleton.h"
#include "LogCapture.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A 2x2 24-bit BMP of one colour.
std::string SolidBitmap(uint8_t red, uint8_t green, uint8_t blue)
{
    // BMP rows are padded to a multiple of four bytes. Two pixels of three bytes make 6, padded to
    // 8; two rows give 16 pixel bytes and a file of 14 + 40 + 16 = 70 bytes.
    const uint32_t rowBytes = 8;
    const uint32_t pixelBytes = rowBytes * 2;
    const uint32_t fileBytes = 14 + 40 + pixelBytes;
    std::string bytes = "BM";
    // Appends value's low size bytes, least significant first, as BMP stores numbers.
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // File header after "BM": file size, the two reserved fields as one zero word, and the pixel
    // offset past both headers.
    put(fileBytes, 4);
    put(0, 4);
    put(14 + 40, 4);
    // Info header: its size, width and height 2, one plane, 24 bits per pixel, no compression,
    // pixel byte count, two resolution fields and two zero colour counts.
    put(40, 4);
    put(2, 4);
    put(2, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixelBytes, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < 2; ++column)
        {
            // BMP stores each pixel as blue, green, red.
            bytes.push_back(static_cast<char>(blue));
            bytes.push_back(static_cast<char>(green));
            bytes.push_back(static_cast<char>(red));
        }
        bytes.append(2, '\0');
    }
    return bytes;
}

MaterialMapDesc MapEntry(const std::string& type, const std::string& image, uint32_t addressModes = 0)
{
    MaterialMapDesc entry;
    entry.strTypeName = type;
    entry.Textures.Names = {image};
    entry.Textures.uAddressModes = addressModes;
    return entry;
}

class MaterialMaps : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        IsTextureFormatSupported(Device(), D3DFMT_X8R8G8B8, true);
        m_pCache = std::make_unique<CSceneTextureCache>(Device());
        m_Images["Stone.bmp"] = SolidBitmap(128, 112, 96);
        m_Images["Mask.bmp"] = SolidBitmap(255, 255, 255);
    }

    void TearDown() override
    {
        // The texture cache is released while the device still exists.
        m_pCache.reset();
        // The cube textures go before the device.
        ResetSingletons();
        CTestDeviceFixture::TearDown();
    }

    TextureImageLookup Images()
    {
        // Only names in m_Images load; any other, such as "Missing.bmp", returns false. The data
        // points into the fixture's strings, so it stays valid only while those entries do.
        return [this](const std::string& name, TextureData& data) {
            const auto found = m_Images.find(name);
            if (found == m_Images.end())
                return false;
            data.pData = found->second.data();
            data.uSize = static_cast<uint32_t>(found->second.size());
            return true;
        };
    }

    std::unique_ptr<Material> Make(const std::vector<MaterialMapDesc>& maps)
    {
        MaterialDesc desc;
        // The material's name is what the logged errors quote.
        desc.strName = "Stone";
        desc.Maps = maps;
        return std::make_unique<Material>(desc, Images(), m_pCache.get());
    }

    std::map<std::string, std::string> m_Images;
    std::unique_ptr<CSceneTextureCache> m_pCache;
};
}  // namespace

TEST_F(MaterialMaps, TheOrderOfTheEntriesDecidesWhereAnAlphaMapGoes)
{
    constexpr uint32_t kCombineWithDiffuse = Map::kAddressCombineWithDiffuse;
    struct SSlotCase
    {
        const char* pWhat;
        std::vector<MaterialMapDesc> Maps;
        uint32_t uMask;
    };
    // Diffuse with kCombineWithDiffuse followed by Alpha fills only the DiffuseAlpha slot. Alpha
    // first, or Diffuse without the bit, fills Alpha and Diffuse separately. Each plain type fills
    // its own slot, and an image that fails to load sets no bit.
    const SSlotCase cases[] = {
        {"Diffuse asking for its alpha, then Alpha",
         {MapEntry("Diffuse", "Stone.bmp", kCombineWithDiffuse), MapEntry("Alpha", "Mask.bmp")},
         1u << kSlotDiffuseAlpha},
        {"Alpha first", {MapEntry("Alpha", "Mask.bmp"), MapEntry("Diffuse", "Stone.bmp", kCombineWithDiffuse)},
         (1u << kSlotAlpha) | (1u << kSlotDiffuse)},
        {"Diffuse without the bit", {MapEntry("Diffuse", "Stone.bmp"), MapEntry("Alpha", "Mask.bmp")},
         (1u << kSlotAlpha) | (1u << kSlotDiffuse)},
        {"every plain slot",
         {MapEntry("Diffuse2", "Stone.bmp"), MapEntry("Diffuse3", "Stone.bmp"), MapEntry("Bump", "Stone.bmp"),
          MapEntry("Light", "Stone.bmp"), MapEntry("DiffuseAlpha", "Stone.bmp"), MapEntry("EnvAlpha", "Mask.bmp")},
         (1u << kSlotDiffuse2) | (1u << kSlotDiffuse3) | (1u << kSlotBump) | (1u << kSlotLight) |
             (1u << kSlotDiffuseAlpha) | (1u << kSlotEnvAlpha)},
        {"an image that does not load", {MapEntry("Diffuse", "Missing.bmp")}, 0},
    };
    for (const SSlotCase& c : cases)
    {
        // Each case captures the log for its own material.
        const CLogCapture log;
        EXPECT_EQ(c.uMask, Make(c.Maps)->GetMapMask()) << c.pWhat;
    }

    // The light-map switch is process-wide, so it is set back to true for later tests.
    SetLightMapsEnabled(false);
    EXPECT_EQ(0u, Make({MapEntry("Light", "Stone.bmp")})->GetMapMask()) << "light maps switched off";
    SetLightMapsEnabled(true);
}

TEST_F(MaterialMaps, MapIdsNoPackCarriesAreLogged)
{
    const CLogCapture log;
    // Specular and Projection have slots in the name table yet are expected to be refused, and the
    // lowercase "diffuse" matches no id name. Each gives one error line, in entry order, and the
    // mask stays 0.
    const auto stone = Make({MapEntry("Specular", "Stone.bmp"), MapEntry("Projection", "Stone.bmp"),
                             MapEntry("diffuse", "Stone.bmp")});
    EXPECT_EQ(0u, stone->GetMapMask());
    EXPECT_EQ("ERROR: material Stone, unknown map id Specular\n"
              "ERROR: material Stone, unknown map id Projection\n"
              "ERROR: material Stone, unknown map id diffuse\n",
              log.UnstampedText());
}

TEST_F(MaterialMaps, AnEnvironmentMapWithACachedCubeIsPresent)
{
    ComRef<IDirect3DCubeTexture9> cube;
    ASSERT_EQ(D3D_OK, Device()->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr));
    // The cube is registered under the entry's image name, and the material is expected to take
    // that very pointer as its environment map.
    SetCachedCubeTexture("Sky.dds", cube.Get());
    const CLogCapture log;
    const auto pond = Make({MapEntry("Environment", "Sky.dds")});
    EXPECT_TRUE(pond->IsMapPresent(kSlotEnvironment));
    EXPECT_EQ(cube.Get(), pond->GetEnvironmentMap().GetCubeTexture());
}

TEST_F(MaterialMaps, TheNormalizationCubeMapOnTheDevice)
{
    ASSERT_TRUE(CreateNormalizationCubeMap());
    IDirect3DCubeTexture9* const cube = GetNormalizationCubeMap();
    ASSERT_NE(nullptr, cube);
    // A second call returns the same texture rather than making another.
    EXPECT_EQ(cube, GetNormalizationCubeMap()) << "made once";
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(D3D_OK, cube->GetLevelDesc(0, &desc));
    EXPECT_EQ(256u, desc.Width);
    EXPECT_EQ(1u, cube->GetLevelCount());
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, &locked, nullptr, D3DLOCK_READONLY));
    // Reads the texel at row 128, column 128 of the 256-wide face as a 32-bit value, stepping rows
    // by the pitch.
    const uint32_t texel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + 128 * locked.Pitch)[128];
    cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0);
    // Alpha is masked off; only the colour channels are compared.
    EXPECT_EQ(0xFF8080u, texel & 0xFFFFFF) << "red 255, green 128, blue 128 at the centre of +X";
}
