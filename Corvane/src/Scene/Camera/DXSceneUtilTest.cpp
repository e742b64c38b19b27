/*
 * Google Test checks for the scene helpers, the arcball and the view camera. The device-backed
 * tests use a test device fixture to create textures and shaders; they write input files into a
 * test folder and capture the log to check refusal messages. The pure-math tests run without a
 * device. Each test builds its own objects, sharing only the resource manager singleton, whose
 * total one test reads before and after loading.
 */
#include "Engine/Scene/Camera/ArcBall.h"
#include "Engine/Scene/Camera/DXSceneUtil.h"
#include "Engine/Scene/Camera/ViewCamera.h"

#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Utils/ComRef.h"

#include "HostileText.h"
#include "LogCapture.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Adds nothing to CTestDeviceFixture; it only names the device-backed test suite.
class SceneUtilDevice : public CTestDeviceFixture
{
};

// One colour-key case: Texels are written to the start of a 4-by-1 texture, Result is the expected
// HRESULT, and Expected is read back from the same positions.
struct SColorKeyCase
{
    D3DFORMAT Format;
    D3DCOLOR Key;
    std::vector<uint32_t> Texels;
    HRESULT Result;
    std::vector<uint32_t> Expected;
};

TEST_F(SceneUtilDevice, ColorKeyClearsMatchingTexels)
{
    // The 16-bit forms turn key 0xFFFF00FF into 0xFC1F and 0xFF0F, so only the first texel clears,
    // and 0x7C1F differs only in the alpha bit and stays. The 32-bit case shows alpha must match
    // too, and R5G6B5 has no key form, so E_FAIL leaves its texel as written.
    const SColorKeyCase cases[] = {
        {D3DFMT_A1R5G5B5, 0xFFFF00FF, {0xFC1F, 0xFC1E, 0x7C1F}, S_OK, {0, 0xFC1E, 0x7C1F}},
        {D3DFMT_A4R4G4B4, 0xFFFF00FF, {0xFF0F, 0xFF0E}, S_OK, {0, 0xFF0E}},
        {D3DFMT_A8R8G8B8, 0x8000FF00, {0x8000FF00, 0xFF00FF00}, S_OK, {0, 0xFF00FF00}},
        {D3DFMT_R5G6B5, 0xFFFFFFFF, {0xFFFF}, E_FAIL, {0xFFFF}},
    };
    for (const SColorKeyCase& c : cases)
    {
        ComRef<IDirect3DTexture9> texture;
        // A format the device cannot create is skipped rather than failed.
        if (FAILED(Device()->CreateTexture(4, 1, 1, 0, c.Format, D3DPOOL_MANAGED, &texture, nullptr)))
            continue;
        // Bytes per texel, used both to write and to read back each position.
        const size_t size = c.Format == D3DFMT_A8R8G8B8 ? 4 : 2;
        D3DLOCKED_RECT locked;
        ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, 0));
        for (size_t i = 0; i < c.Texels.size(); ++i)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + i * size, &c.Texels[i], size);
        texture->UnlockRect(0);

        // The format is streamed so that a failing case names itself.
        EXPECT_EQ(c.Result, DXUtil::SetColorKey(texture.Get(), c.Key)) << c.Format;
        ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
        for (size_t i = 0; i < c.Expected.size(); ++i)
        {
            uint32_t texel = 0;
            std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + i * size, size);
            EXPECT_EQ(c.Expected[i], texel) << c.Format << " texel " << i;
        }
        texture->UnlockRect(0);
    }
    // A null texture is refused before any texture call.
    EXPECT_EQ(E_FAIL, DXUtil::SetColorKey(nullptr, 0));
}

// A 2x2 24-bit BMP, all texels (30, 60, 90).
std::string MakeSmallBmp()
{
    std::string bmp = "BM";
    const auto put32 = [&bmp](uint32_t value) { bmp.append(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&bmp](uint16_t value) { bmp.append(reinterpret_cast<const char*>(&value), 2); };
    // File size: the 54-byte header plus two 8-byte pixel rows.
    put32(54 + 16);
    put32(0);
    put32(54);
    put32(40);
    put32(2);
    put32(2);
    put16(1);
    put16(24);
    for (uint32_t value : {0u, 16u, 2835u, 2835u, 0u, 0u})
        put32(value);
    // Each row holds two 3-byte texels and two zero bytes, padding the row to a multiple of four
    // bytes as BMP rows require.
    for (int row = 0; row < 2; ++row)
        bmp += std::string("\x5A\x3C\x1E\x5A\x3C\x1E\0\0", 8);
    return bmp;
}

TEST_F(SceneUtilDevice, TextureAndShaderFromFiles)
{
    const CTestFolder folder("SceneUtilFiles");
    const std::string image = folder.WriteFile("Small.bmp", MakeSmallBmp());
    // A pass-through vs_1_1 shader that copies the input position to the output position.
    const std::string shader = folder.WriteFile("Pass.vsh", "vs_1_1\ndcl_position v0\nmov oPos, v0\n");
    // The resource total before loading, so the check below measures only this texture.
    const uint32_t registered = CResourceManager::GetInstance()->GetTotal();

    ComRef<IDirect3DTexture9> texture;
    ASSERT_EQ(S_OK, DXUtil::CreateTextureFromFile(Device(), image.c_str(), &texture, D3DFMT_A8R8G8B8));
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
    // Default mip levels on a 2x2 image give a 2x2 level and a 1x1 level.
    EXPECT_EQ(2u, texture->GetLevelCount()) << "a full mip chain";
    // The total grows by 2 * 2 * 4 + 4 = 20, the bytes of both levels at four bytes per texel.
    EXPECT_EQ(registered + 2 * 2 * 4 + 4, CResourceManager::GetInstance()->GetTotal());
    // A file that does not exist must fail to load.
    EXPECT_TRUE(FAILED(DXUtil::CreateTextureFromFile(Device(), (folder.GetPath() + "\\None.bmp").c_str(), &texture,
                                                     D3DFMT_UNKNOWN)));

    ComRef<IDirect3DVertexShader9> vertexShader;
    ASSERT_EQ(S_OK, DXUtil::CreateVertexShaderFromFile(Device(), shader.c_str(), &vertexShader));
    EXPECT_TRUE(FAILED(DXUtil::CreateVertexShaderFromFile(Device(), (folder.GetPath() + "\\None.vsh").c_str(),
                                                          &vertexShader)));
}

// A vertex shader file is held to the bounds of every shader file: one longer than a shader file may
// be, longer than its version allows or of the other stage is refused with its line and never
// reaches the device.
TEST_F(SceneUtilDevice, AShaderFileBeyondItsBoundsIsRefused)
{
    const CTestFolder folder("SceneUtilShaders");
    // Each note line is 40 bytes, so 2000 of them make the file over 80000 bytes, past the 65536
    // bound named in its reason.
    const std::string longFile =
        "vs_1_1\ndcl_position v0\n" + RepeatText("; a note of the tuner's on the shader below\n", 2000) + "mov oPos, v0\n";
    // The 128 adds plus the final mov make 129 instructions. The ps_2_0 header names the wrong
    // stage, and the long file exceeds the size bound.
    const struct
    {
        std::string Text;
        std::string Reason;
    } cases[] = {
        {"vs_1_1\ndcl_position v0\n" + RepeatText("add r0, r0, c1\n", 128) + "mov oPos, r0\n",
         "its 129 instructions are more than the 128 of vs_1_1"},
        {"ps_2_0\nmov oC0, c0\n", "it is no vertex shader of a version from vs_1_0 to vs_3_0"},
        {longFile, "the file holds " + std::to_string(longFile.size()) + " bytes, more than the 65536 of a shader file"},
    };
    for (const auto& c : cases)
    {
        // The same file name is rewritten for each case, so the logged path is the same every
        // time.
        const std::string path = folder.WriteFile("Refused.vsh", c.Text);
        // A fresh capture for each case, so Count sees only this case's lines.
        const CLogCapture log;
        ComRef<IDirect3DVertexShader9> shader;
        EXPECT_TRUE(FAILED(DXUtil::CreateVertexShaderFromFile(Device(), path.c_str(), &shader))) << c.Reason;
        EXPECT_EQ(nullptr, shader.Get()) << c.Reason;
        // Exactly one matching line, so a refusal is neither silent nor logged twice.
        EXPECT_EQ(1u, log.Count(path + " is not used: " + c.Reason + "\n")) << log.Text();
    }
}

TEST_F(SceneUtilDevice, RotationFromTheCursorAtTheCentreIsNone)
{
    // The client-area centre, converted to screen coordinates because SetCursorPos works in those.
    POINT centre{static_cast<LONG>(CTestDevice::kWidth / 2), static_cast<LONG>(CTestDevice::kHeight / 2)};
    ClientToScreen(TestDevice().GetWindow(), &centre);
    POINT cursor{};
    // Where the cursor cannot be moved, or does not land exactly on the centre, the test is
    // skipped rather than failed.
    if (!SetCursorPos(centre.x, centre.y) || !GetCursorPos(&cursor) || cursor.x != centre.x || cursor.y != centre.y)
        GTEST_SKIP() << "the cursor cannot be placed in this display";
    const D3DXQUATERNION rotation = DXUtil::GetRotationFromCursor(TestDevice().GetWindow(), 0.8f);
    // At the centre both mapped coordinates are zero, so the early identity return is expected
    // exactly.
    EXPECT_EQ(D3DXQUATERNION(0, 0, 0, 1), rotation);
}

TEST(SceneUtil, CubeFaceViewsLookAlongTheirAxes)
{
    const D3DXVECTOR3 looks[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const D3DXVECTOR3 ups[] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    // In each face's view its look vector must become +Z and its up vector +Y.
    for (DWORD face = 0; face < 6; ++face)
    {
        D3DXMATRIX view;
        EXPECT_EQ(&view, DXUtil::GetCubeMapViewMatrix(&view, face));
        D3DXVECTOR3 forward;
        D3DXVECTOR3 up;
        D3DXVec3TransformNormal(&forward, &looks[face], &view);
        D3DXVec3TransformNormal(&up, &ups[face], &view);
        EXPECT_NEAR(1.0f, forward.z, 1e-6f) << face;
        EXPECT_NEAR(1.0f, up.y, 1e-6f) << face;
    }
    D3DXMATRIX other;
    // Face 6 is past the table and must give the identity.
    DXUtil::GetCubeMapViewMatrix(&other, 6);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_TRUE(identity == other);
}

TEST(SceneUtil, MaterialAndLightInitialisers)
{
    D3DMATERIAL9 material;
    // Filling with 0x7F bytes shows that fields the initialiser does not name are zeroed rather
    // than left as they were.
    std::memset(&material, 0x7F, sizeof material);
    DXUtil::InitMaterial(material, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(0.2f, material.Diffuse.g);
    EXPECT_EQ(0.4f, material.Ambient.a);
    EXPECT_EQ(0.0f, material.Specular.r);
    EXPECT_EQ(0.0f, material.Power);

    D3DLIGHT9 light;
    std::memset(&light, 0x7F, sizeof light);
    DXUtil::InitLight(light, D3DLIGHT_DIRECTIONAL, 0, 3, 4);
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, light.Type);
    EXPECT_EQ(1.0f, light.Diffuse.r);
    EXPECT_EQ(0.0f, light.Diffuse.a);
    EXPECT_EQ(3.0f, light.Position.y);
    // (0, 3, 4) has length 5, so its normalised z is 0.8.
    EXPECT_FLOAT_EQ(0.8f, light.Direction.z);
    EXPECT_EQ(1000.0f, light.Range);
    EXPECT_EQ(0.0f, light.Attenuation0);
}

TEST(SceneUtil, ArcBallMapsTheWindowOntoTheSphere)
{
    CArcBall ball;
    // In a 200x100 window with radius 1, the centre pixel (100, 50) must map to the top of the
    // sphere. The corner (200, 0), outside the ball, must map to a point of length 1 with z 0 and
    // positive y.
    ball.SetWindow(200, 100, 1.0f);
    const D3DXVECTOR3 centre = ball.MapToSphere(100, 50);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), centre);
    const D3DXVECTOR3 corner = ball.MapToSphere(200, 0);
    EXPECT_NEAR(1.0f, D3DXVec3Length(&corner), 1e-6f) << "outside the ball: on its rim";
    EXPECT_EQ(0.0f, corner.z);
    EXPECT_GT(corner.y, 0.0f) << "window y grows downward";
}

TEST(SceneUtil, ArcBallTurnsAndMoves)
{
    CArcBall ball;
    ball.SetWindow(200, 200, 1.0f);
    ball.SetTranslationRadius(2.0f);
    // A key message is not handled (0); mouse button and move messages are handled (1).
    EXPECT_EQ(0, ball.HandleMouse(nullptr, WM_KEYDOWN, 0, 0));
    EXPECT_EQ(1, ball.HandleMouse(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100)));
    // A 50-pixel sideways drag with the left button must turn about the vertical axis: _11 falls
    // while _22 stays 1.
    EXPECT_EQ(1, ball.HandleMouse(nullptr, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 100)));
    const D3DXMATRIX& rotation = ball.GetRotationMatrix();
    EXPECT_LT(rotation._11, 0.99f) << "a drag sideways turns about the vertical axis";
    EXPECT_NEAR(1.0f, rotation._22, 1e-5f);
    EXPECT_EQ(1, ball.HandleMouse(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(150, 100)));
    EXPECT_FALSE(ball.IsDragging());

    EXPECT_EQ(1, ball.HandleMouse(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100)));
    // With translation radius 2, a right-button drag of (+50, −50) pixels must move 1 on both x
    // and y, with upward window movement becoming positive y.
    EXPECT_EQ(1, ball.HandleMouse(nullptr, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(150, 50)));
    EXPECT_FLOAT_EQ(1.0f, ball.GetTranslationMatrix()._41);
    EXPECT_FLOAT_EQ(1.0f, ball.GetTranslationMatrix()._42);
    // A move with the middle button held must change depth, giving _43 = −2.5.
    EXPECT_EQ(1, ball.HandleMouse(nullptr, WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(150, 100)));
    EXPECT_FLOAT_EQ(-2.5f, ball.GetTranslationMatrix()._43) << "the middle button moves in depth";
}

// The default camera sits at the origin looking down +Z with +Y up, so its view is the identity;
// its projection uses π/4, aspect 1 and planes 1 to 1000.
TEST(SceneUtil, ViewCameraMatrices)
{
    CViewCamera camera;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(identity[i], camera.GetViewMatrix()[i]) << i;
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 1.0f, 1000.0f);
    EXPECT_TRUE(projection == camera.GetProjectionMatrix());

    // Eye (0, 0, −5) toward (0, 0, 5) gives direction (0, 0, 1) and a view translation z of 5.
    // Cross is (0, 0, 1) × (0, 1, 0) = (−1, 0, 0), and the billboard keeps no translation.
    camera.SetView(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 5), D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), camera.GetViewDirection());
    EXPECT_EQ(5.0f, camera.GetViewMatrix()._43);
    EXPECT_EQ(0.0f, camera.GetBillboardMatrix()._43) << "the billboard turns only";
    EXPECT_EQ(D3DXVECTOR3(-1, 0, 0), camera.GetCross());
}
}  // namespace
