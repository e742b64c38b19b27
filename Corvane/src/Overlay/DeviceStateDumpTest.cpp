// The device state dump of a known state of a real device: the text files' lines, the texture
// images, and that a folder name taken from scene data stays one folder below the dump root.
#include "Engine/Overlay/DeviceStateDump.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComRef.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Binary mode keeps every CR LF pair as stored, which ReadLines checks.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The file's lines, each of which must end in CR LF.
std::vector<std::string> ReadLines(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', start))
    {
        // Each LF must follow a CR on the same line, and the CR is then cut from the stored text,
        // so 'ZEnable = True' followed by CR LF yields 'ZEnable = True'.
        EXPECT_TRUE(end > start && bytes[end - 1] == '\r') << path << " line " << lines.size();
        lines.push_back(bytes.substr(start, end - start - 1));
        start = end + 1;
    }
    // start reaches the size only when the last byte is an LF, so any text after the last line end
    // fails here.
    EXPECT_EQ(bytes.size(), start) << path << " ends without a line end";
    return lines;
}

// The lines expected at some places of a file.
void ExpectLinesAt(const std::vector<std::string>& lines, const std::vector<std::pair<size_t, std::string>>& expected)
{
    for (const auto& [index, text] : expected)
    {
        // A failed ASSERT returns from this helper only; the test goes on to its next check.
        ASSERT_LT(index, lines.size());
        EXPECT_EQ(text, lines[index]) << "line " << index;
    }
}

bool Exists(const std::string& path)
{
    // GetFileAttributesA finds folders as well as files.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class DeviceStateDump : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        manager = CDeviceManager::GetInstance();
    }

    // A known state: a few render states, a world matrix, a material, a three-level texture at
    // stage 0, a one-level cube texture at stage 1, and a texture at stage 3 after an empty stage 2.
    void SetKnownState()
    {
        // The dump is expected to show these as 'ZEnable = True', 'CullMode = Back', 'SrcBlend = '
        // and 'TextureFactor = 0xffffffff'.
        manager->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        manager->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        manager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR);
        manager->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
        // This sets stage 1 only, so ColorOp reads Add at stage 1 and Modulate at stage 0.
        manager->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, 1, 2, 3);
        manager->SetTransform(D3DTS_WORLD, &world);
        D3DMATERIAL9 material = {};
        material.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
        material.Power = 8.0f;
        // Set on the device itself, where DumpMaterial reads it.
        Device()->SetMaterial(&material);

        // Three levels starting at 16 give images of 16, 8 and 4 pixels.
        ASSERT_EQ(D3D_OK, Device()->CreateTexture(16, 16, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
        // One level of 8, so the dump holds six 8 × 8 face images.
        ASSERT_EQ(D3D_OK, Device()->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr));
        ASSERT_EQ(D3D_OK, Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &late, nullptr));
        Device()->SetTexture(0, texture.Get());
        Device()->SetTexture(1, cube.Get());
        // Stage 2 stays empty, so the dump stops before reaching this texture.
        Device()->SetTexture(3, late.Get());
    }

    void TearDown() override
    {
        // Textures are unbound before the fixture drops its references, so the device keeps none
        // past the test.
        for (DWORD stage = 0; stage < 4; ++stage)
            Device()->SetTexture(stage, nullptr);
        texture.Reset();
        cube.Reset();
        late.Reset();
        CTestDeviceFixture::TearDown();
    }

    CDeviceManager* manager = nullptr;
    ComRef<IDirect3DTexture9> texture;
    ComRef<IDirect3DCubeTexture9> cube;
    ComRef<IDirect3DTexture9> late;
};
}  // namespace

TEST_F(DeviceStateDump, WritesEveryFileOfAKnownState)
{
    SetKnownState();
    const CTestFolder root("DeviceStateDump");
    DumpDeviceState(root.GetPath(), "Stone_Mesh01_Pass00");
    // The name has only safe characters, so the folder keeps it unchanged.
    const std::string folder = root.GetPath() + "\\Stone_Mesh01_Pass00";

    const std::vector<std::string> renderStates = ReadLines(folder + "\\RenderStates.txt");
    // One line per dumped render state.
    ASSERT_EQ(69u, renderStates.size());
    ExpectLinesAt(renderStates, {{0, "ZEnable = True"},
                                 {6, "SrcBlend = "},
                                 {8, "CullMode = Back"},
                                 {18, "FogStart = 0.000000"},
                                 {21, "DepthBias = 0x00000000"},
                                 {31, "TextureFactor = 0xffffffff"},
                                 {68, "BlendOp = Add"}});

    const std::vector<std::string> stages = ReadLines(folder + "\\TextureStageStates.txt");
    // Eight stages of one header line and 17 state lines each.
    ASSERT_EQ(8u * 18u, stages.size());
    for (unsigned stage = 0; stage < 8; ++stage)
    {
        EXPECT_EQ("Stage: " + std::to_string(stage), stages[stage * 18]);
        for (unsigned line = 1; line < 18; ++line)
            EXPECT_EQ('\t', stages[stage * 18 + line].front()) << stage << " " << line;
    }
    ExpectLinesAt(stages, {{1, "\tColorOp = Modulate"}, {18 + 1, "\tColorOp = Add"}});

    const std::vector<std::string> matrices = ReadLines(folder + "\\Matrices.txt");
    // Eleven matrices (world, view, projection and eight texture transforms), each written as a
    // title and four rows.
    ASSERT_EQ(11u * 5u, matrices.size());
    ExpectLinesAt(matrices, {{0, "World:"},
                             {4, "1.000000 2.000000 3.000000 1.000000 "},
                             {5, "View:"},
                             {10, "Projections:"},
                             {15, "Texture00:"},
                             {50, "Texture07:"}});
    for (size_t i = 0; i < matrices.size(); ++i)
    {
        // Every row line, as opposed to a title, ends in the space that follows each '%f '.
        if (i % 5 != 0)
        {
            EXPECT_EQ(' ', matrices[i].back()) << i;
        }
    }

    EXPECT_EQ((std::vector<std::string>{"Ambient: R:0.000000 G:0.000000 B:0.000000 A:0.000000",
                                        "Diffuse: R:0.500000 G:0.250000 B:1.000000 A:1.000000",
                                        "Emissive: R:0.000000 G:0.000000 B:0.000000 A:0.000000",
                                        "Specular: R:0.000000 G:0.000000 B:0.000000 A:0.000000",
                                        "Power: 8.000000"}),
              ReadLines(folder + "\\Material.txt"));
    // No shaders are bound, so both addresses print as sixteen zeros.
    EXPECT_EQ((std::vector<std::string>{"VertexShader: 0x0000000000000000", "PixelShader: 0x0000000000000000"}),
              ReadLines(folder + "\\Shaders.txt"));

    const struct
    {
        const char* name;
        UINT size;
    } images[] = {{"Texture_0_0.bmp", 16},      {"Texture_0_1.bmp", 8},       {"Texture_0_2.bmp", 4},
                  {"Texture_1_PosX_0.bmp", 8}, {"Texture_1_NegX_0.bmp", 8}, {"Texture_1_PosY_0.bmp", 8},
                  {"Texture_1_NegY_0.bmp", 8}, {"Texture_1_PosZ_0.bmp", 8}, {"Texture_1_NegZ_0.bmp", 8}};
    for (const auto& image : images)
    {
        D3DXIMAGE_INFO info = {};
        ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileA((folder + "\\" + image.name).c_str(), &info)) << image.name;
        EXPECT_EQ(D3DXIFF_BMP, info.ImageFileFormat) << image.name;
        EXPECT_EQ(image.size, info.Width) << image.name;
        EXPECT_EQ(image.size, info.Height) << image.name;
    }
    // Stage 2 is empty, so stage 3 is not looked at.
    EXPECT_FALSE(Exists(folder + "\\Texture_3_0.bmp"));
}

TEST_F(DeviceStateDump, ASecondDumpReplacesTheFirst)
{
    const CTestFolder root("DeviceStateDumpTwice");
    DumpDeviceState(root.GetPath(), "Twice");
    manager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DumpDeviceState(root.GetPath(), "Twice");
    const std::vector<std::string> second = ReadLines(root.GetPath() + "\\Twice\\RenderStates.txt");
    ASSERT_EQ(69u, second.size());
    EXPECT_EQ("CullMode = None", second[8]);
}

TEST_F(DeviceStateDump, NamesFromSceneDataStayOneFolderBelowTheRoot)
{
    const struct
    {
        const char* name;
        const char* folder;
    } cases[] = {
        {"Stone_Mesh00_Pass01", "Stone_Mesh00_Pass01"},
        {"..\\..\\evil:name_Mesh00_Pass00", "_._.._evil_name_Mesh00_Pass00"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {"a/b c", "a_b_c"},
        {"C:\\Windows", "C__Windows"},
        {"NUL", "_NUL"},
        {"com1.bmp", "_com1.bmp"},
        {"Lily.001_Mesh00_Pass00", "Lily.001_Mesh00_Pass00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string("root\\") + c.folder, GetDeviceStateDumpFolder("root\\", c.name)) << c.name;
    // An empty root means the current folder.
    EXPECT_EQ(".\\x", GetDeviceStateDumpFolder("", "x"));

    const CTestFolder root("DeviceStateDumpRoot");
    // A real dump with a name that tries to climb out of the root and contains a colon.
    DumpDeviceState(root.GetPath(), "..\\escaped:x");
    EXPECT_TRUE(Exists(root.GetPath() + "\\_._escaped_x\\RenderStates.txt"));
    // Nothing is written beside the root or in the current folder.
    EXPECT_FALSE(Exists(root.GetPath() + "\\..\\escaped"));
    EXPECT_FALSE(Exists("escaped"));
}
