#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Timer.h"
#include "RecordingDevice.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace
{
class FrameStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDeviceManager::GetInstance()->SetDevice(&m_Device);
        m_App.m_pd3dDevice = &m_Device;
        m_App.m_PresentParams.BackBufferWidth = 640;
        m_App.m_PresentParams.BackBufferHeight = 480;
    }
    void TearDown() override
    {
        m_App.m_pd3dDevice = nullptr;
        CDeviceManager::GetInstance()->SetDevice(nullptr);
    }

    CRecordingDevice m_Device;
    CTestApplication m_App;
};
}  // namespace

TEST_F(FrameStepTest, LostDeviceWaitsThenResetsThenRendersAgain)
{
    m_App.m_pTimer->SetTime(0);
    m_Device.SetResult("TestCooperativeLevel", D3DERR_DEVICELOST);
    EXPECT_EQ(m_App.ProcessFrame(), S_OK);
    EXPECT_EQ(m_App.ProcessFrame(), S_OK);
    EXPECT_EQ(m_App.nRenderCalls, 0);
    EXPECT_EQ(m_App.nRestoreCalls, 0);
    EXPECT_EQ(m_App.m_nFramesRendered, 0u);

    m_Device.SetResult("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_App.ProcessFrame(), S_OK);
    EXPECT_EQ(m_App.nRestoreCalls, 1);
    EXPECT_EQ(m_App.nRenderCalls, 0);

    m_Device.SetResult("TestCooperativeLevel", S_OK);
    EXPECT_EQ(m_App.ProcessFrame(), S_OK);
    EXPECT_EQ(m_App.nUpdateCalls, 1);
    EXPECT_EQ(m_App.nRenderCalls, 1);
    EXPECT_EQ(m_App.m_nFramesRendered, 1u);
}

TEST_F(FrameStepTest, FailuresEndTheFrame)
{
    CLogSince log;
    m_Device.SetResult("TestCooperativeLevel", D3DERR_INVALIDCALL);
    EXPECT_EQ(m_App.ProcessFrame(), D3DERR_INVALIDCALL);
    EXPECT_TRUE(log.Contains("TestCooperativeLevel FAILED: D3DERR_INVALIDCALL\n")) << log.Text();

    m_Device.SetResult("TestCooperativeLevel", S_OK);
    m_App.hrUpdateFrame = E_FAIL;
    EXPECT_EQ(m_App.ProcessFrame(), E_FAIL);
    EXPECT_EQ(m_App.nRenderCalls, 0);
}

TEST_F(FrameStepTest, NoUpdateWhilePausedUnlessSteppedOnce)
{
    m_App.m_bAnimate = false;
    m_App.ProcessFrame();
    EXPECT_EQ(m_App.nUpdateCalls, 0);
    m_App.m_bStepOnce = true;
    m_App.ProcessFrame();
    m_App.ProcessFrame();
    EXPECT_EQ(m_App.nUpdateCalls, 1);
    EXPECT_EQ(m_App.nRenderCalls, 3);
}

TEST_F(FrameStepTest, FadeRectangleOnlyBelowFullVisibility)
{
    struct Case
    {
        float level;
        size_t draws;
    };
    const Case cases[] = {{1.0f, 0}, {0.997f, 0}, {0.99f, 1}, {0.5f, 1}, {0.0f, 1}};
    for (const Case& c : cases)
    {
        m_Device.ClearCalls();
        m_App.m_fFadeLevel = c.level;
        m_App.ProcessFrame();
        EXPECT_EQ(m_Device.CountCalls("DrawIndexedPrimitiveUP"), c.draws) << "fade level " << c.level;
        EXPECT_EQ(CDeviceManager::GetInstance()->GetStateLevel(), 0u) << "states are put back";
    }
    EXPECT_FLOAT_EQ(m_App.m_FadeColor.a, 1.0f);
}

TEST(FadeVertexColorTest, ChannelsAreRoundedAndClampedToBytes)
{
    struct Case
    {
        FadeColor color;
        DWORD expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0.5f}, 0x80000000u},
        {{0, 0, 0, 0.003f}, 0x01000000u},
        {{1.2f, -0.1f, 0.5f, 1}, 0xFFFF0080u},
        {{0.25f, 0.75f, 1, 0}, 0x0040BFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FadeVertexColor(c.color), c.expected);
}

TEST(MainLoopTest, QuitAlreadyWaitingEndsTheLoopAtOnce)
{
    CTestApplication app;
    app.m_bRenderingActive = true;
    app.m_bStarted = true;
    PostQuitMessage(7);
    EXPECT_EQ(app.Run(), 7);
    EXPECT_EQ(app.nRenderCalls, 0);
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST(MainLoopTest, FailedFrameClosesTheWindowAndEndsWithAFailureCode)
{
    CLogSince log;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ApplicationWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FrameFailureTestWindow";
    RegisterClassA(&windowClass);
    CRecordingDevice device;
    CTestApplication app;
    app.m_hMainWindow = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
    ASSERT_NE(app.m_hMainWindow, nullptr);
    CDeviceManager::GetInstance()->SetDevice(&device);
    app.m_pd3dDevice = &device;
    app.m_bRenderingActive = true;
    app.m_bStarted = true;
    app.hrUpdateFrame = E_FAIL;

    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(app.nUpdateCalls, 1);
    EXPECT_EQ(app.m_pd3dDevice, nullptr) << "the close sequence cleaned up";
    EXPECT_FALSE(IsWindow(app.m_hMainWindow));
    EXPECT_TRUE(log.Contains("Release m_pd3dDevice\n"));
    CDeviceManager::GetInstance()->SetDevice(nullptr);
}
