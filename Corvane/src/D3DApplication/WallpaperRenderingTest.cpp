#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "FakeDesktopSystem.h"
#include "HostileText.h"
#include "LogCapture.h"
#include "TestApplication.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr char kTestStateKey[] = "Software\\Brightmoor\\Pondwick Wallpaper Rendering Test";
// A warm orange: red 200, green 100, blue 50.
constexpr D3DCOLOR kSceneColor = 0xFFC86432;

// The overlay path on the test device, with the desktop and its DirectDraw driver faked.
class WallpaperRendering : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        D3DPRESENT_PARAMETERS params = {};
        params.BackBufferWidth = CTestDevice::kWidth;
        params.BackBufferHeight = CTestDevice::kHeight;
        m_App.Devices().UseDevice(Device(), params);
        m_App.SetWallpaperMode(true);
        m_App.Wallpaper().SetDesktopSystem(m_Desktop);
        m_App.Wallpaper().SetSavedStateKey(kTestStateKey);
        m_Desktop.DirectDraw.AcceptOverlayFormat("UYVY");
    }

    void TearDown() override
    {
        m_App.Wallpaper().Release();
        m_App.Devices().ReleaseDevice();
        RegDeleteKeyA(HKEY_CURRENT_USER, kTestStateKey);
        CTestDeviceFixture::TearDown();
    }

    // The scene of one frame: the wallpaper target filled with one colour.
    void DrawScene(D3DCOLOR color)
    {
        m_App.Wallpaper().SetRenderTarget(Device());
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0);
    }

    // The first four-byte group the overlay received.
    std::vector<int> FirstGroup()
    {
        const std::vector<uint8_t>& pixels = m_Desktop.DirectDraw.GetOverlayBackBuffer()->Pixels();
        return {pixels[0], pixels[1], pixels[2], pixels[3]};
    }

    CFakeDesktopSystem m_Desktop;
    CTestApplication m_App;
};

TEST_F(WallpaperRendering, ShaderConvertsTheFrameBeforeTheOverlayGetsIt)
{
    ASSERT_EQ(S_OK, m_App.InitWallpaperRendering());
    CWallpaperOutput& wallpaper = m_App.Wallpaper();
    ASSERT_TRUE(wallpaper.IsDrawing());
    ASSERT_NE(nullptr, wallpaper.GetOverlayShader()) << "Overlay.psh from the resources";
    EXPECT_TRUE(wallpaper.GetOutput()->IsActive());

    DrawScene(kSceneColor);
    ASSERT_EQ(S_OK, m_App.RenderToWallpaper());
    // BT.601 studio range of (200, 100, 50): Y 122.5, Cb 90.8, Cr 175.0; UYVY order.
    const std::vector<int> group = FirstGroup();
    EXPECT_NEAR(91, group[0], 2);
    EXPECT_NEAR(122, group[1], 2);
    EXPECT_NEAR(175, group[2], 2);
    EXPECT_NEAR(122, group[3], 2);

    // The scene is drawn into the wallpaper target again afterwards.
    ComRef<IDirect3DSurface9> current;
    ComRef<IDirect3DSurface9> target;
    Device()->GetRenderTarget(0, &current);
    wallpaper.GetTarget()->GetTexture()->GetSurfaceLevel(0, &target);
    EXPECT_EQ(target.Get(), current.Get());
}

TEST_F(WallpaperRendering, WithoutTheShaderTheRendererConverts)
{
    ASSERT_EQ(S_OK, m_App.InitWallpaperRendering());
    CWallpaperOutput& wallpaper = m_App.Wallpaper();
    wallpaper.SetOverlayShader({});
    wallpaper.GetOutput()->GetRenderer()->SetPreconverted(false);
    DrawScene(kSceneColor);
    ASSERT_EQ(S_OK, m_App.RenderToWallpaper());
    // The integer conversion: U 92, Y 121, V 176.
    EXPECT_EQ((std::vector<int>{92, 121, 176, 121}), FirstGroup());
}

TEST_F(WallpaperRendering, KeyColourReachesTheDesktopAfterTheSecondFrame)
{
    ASSERT_EQ(S_OK, m_App.InitWallpaperRendering());
    CFakeDirectDrawSurface& overlay = *m_Desktop.DirectDraw.GetOverlay();
    DrawScene(kSceneColor);
    ASSERT_EQ(S_OK, m_App.RenderToWallpaper());
    EXPECT_TRUE(m_Desktop.ColorsSet.empty());
    EXPECT_EQ(0, overlay.nUpdateOverlayCalls);

    DrawScene(kSceneColor);
    ASSERT_EQ(S_OK, m_App.RenderToWallpaper());
    EXPECT_EQ(std::vector<COLORREF>{kDesktopColorKey}, m_Desktop.ColorsSet);
    EXPECT_EQ(1, overlay.nUpdateOverlayCalls);
    EXPECT_EQ(kDesktopColorKey, overlay.dwLastOverlayKey);

    DrawScene(kSceneColor);
    ASSERT_EQ(S_OK, m_App.RenderToWallpaper());
    EXPECT_EQ(1u, m_Desktop.ColorsSet.size());
}

TEST_F(WallpaperRendering, RenderErrorsAreLoggedOncePerRun)
{
    ASSERT_EQ(S_OK, m_App.InitWallpaperRendering());
    m_App.Wallpaper().SetReadback({});
    const CLogCapture log;
    EXPECT_TRUE(FAILED(m_App.RenderToWallpaper()));
    EXPECT_TRUE(FAILED(m_App.RenderToWallpaper()));
    EXPECT_EQ(1u, log.Count("Wallpaper render error: failed to lock wallpaper lockable texture.\n")) << log.Text();
}

// Wine's DirectDraw has no overlay: the set-up logs why, gives up the output and leaves the
// desktop and composition as they were.
TEST_F(WallpaperRendering, DriverWithoutOverlaysFailsTheSetUpCleanly)
{
    m_Desktop.bRealDirectDraw = true;
    m_Desktop.bComposition = true;
    const CLogCapture log;
    EXPECT_TRUE(FAILED(m_App.InitWallpaperRendering()));
    EXPECT_FALSE(m_App.Wallpaper().IsLive());
    EXPECT_FALSE(m_App.Wallpaper().IsDrawing() && m_App.Wallpaper().GetOutput()->IsActive());
    for (const char* line : {"Initializing overlay desktop renderer.\n", "Direct draw initialized correctly.\n",
                             "Bad overlay caps.\n", "Overlay.Enabled (false).\n",
                             "Failed to initialize RenderToDesktop object: E_FAIL\n"})
        EXPECT_TRUE(log.Contains(line)) << line << log.Text();
    EXPECT_TRUE(m_Desktop.WallpapersSet.empty());
    EXPECT_TRUE(m_Desktop.StylesSet.empty());
    EXPECT_TRUE(m_Desktop.ColorsSet.empty());
    EXPECT_EQ((std::vector<bool>{false, true}), m_Desktop.CompositionSwitches);
}
// An overlay shader file in the working folder comes before the program's own. One that is longer
// than a shader file may be, does not assemble, is longer than its version allows or is no pixel
// shader gives way to the program's own with one line (the device never sees it); a missing one
// silently.
TEST_F(WallpaperRendering, AnOverlayShaderFileThatFailsGivesWayToTheProgramsOwn)
{
    const char kName[] = "Overlay.psh";
    const std::string refused = "Overlay.psh in the working folder is not used: ";
    // The file's own conversion writes (0.2, 0.4, 0.6): Cb, Y, Cr, Y of the group are blue, red,
    // green, red. The program's own converts the scene colour.
    const std::vector<int> fromFile = {153, 51, 102, 51};
    const std::vector<int> fromProgram = {91, 122, 175, 122};
    const std::string constant = "ps_1_1\ndef c0, 0.2, 0.4, 0.6, 1.0\ndef c1, 0.0, 0.0, 0.0, 0.0\nmov r0, c0\n";
    const std::string notes = RepeatText("; a note of the tuner's on the shader below\n", 2000);
    const std::string longFile = "ps_1_1\n" + notes + "def c0, 0.2, 0.4, 0.6, 1.0\nmov r0, c0\n";
    const struct
    {
        bool bFile;
        std::string Text;
        std::vector<int> Group;
        std::string Logged;
    } cases[] = {
        {false, "", fromProgram, ""},
        {true, constant, fromFile, ""},
        {true, constant + RepeatText("add r0, r0, c1\n", 7), fromFile, ""},
        {true, constant + RepeatText("add r0, r0, c1\n", 8), fromProgram,
         refused + "its 9 arithmetic instructions are more than the 8 of ps_1_1\n"},
        {true, "ps_2_0\ndcl t0\ndcl_2d s0\n" + RepeatText("texld r0, t0, s0\n", 33) + "mov oC0, r0\n", fromProgram,
         refused + "its 33 texture instructions are more than the 32 of ps_2_0\n"},
        {true, "vs_1_1\ndcl_position v0\nmov oPos, v0\n", fromProgram,
         refused + "it is no pixel shader of a version from ps_1_1 to ps_3_0\n"},
        {true, "ps_1_1\nnot an instruction r0\n", fromProgram, refused},
        {true, longFile, fromProgram,
         refused + "the file holds " + std::to_string(longFile.size()) + " bytes, more than the 65536 of a shader file\n"},
    };
    for (const auto& c : cases)
    {
        if (c.bFile)
            std::ofstream(kName, std::ios::binary) << c.Text;
        const CLogCapture log;
        const HRESULT started = m_App.InitWallpaperRendering();
        std::remove(kName);
        ASSERT_EQ(S_OK, started) << c.Logged;
        ASSERT_NE(nullptr, m_App.Wallpaper().GetOverlayShader()) << c.Logged << log.Text();
        DrawScene(kSceneColor);
        ASSERT_EQ(S_OK, m_App.RenderToWallpaper());
        const std::vector<int> group = FirstGroup();
        for (size_t i = 0; i < group.size(); ++i)
            EXPECT_NEAR(c.Group[i], group[i], 2) << i << " " << c.Logged;
        if (c.Logged.empty())
            EXPECT_FALSE(log.Contains("is not used")) << log.Text();
        else
            EXPECT_EQ(1u, log.Count(c.Logged)) << log.Text();
        m_App.Wallpaper().Release();
    }
}
}  // namespace
