/*
 * Tests ProcessFrame against a recording device that is registered both with the device manager
 * singleton and with the application's devices, using a 640 by 480 back buffer. It also checks the
 * fade rectangle and how fade colours are packed into vertex colours.
 */
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Timer.h"
#include "LogCapture.h"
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
        D3DPRESENT_PARAMETERS params = {};
        params.BackBufferWidth = 640;
        params.BackBufferHeight = 480;
        m_App.Devices().UseDevice(&m_Device, params);
    }
    // The singleton is cleared because m_Device is destroyed together with the fixture.
    void TearDown() override { CDeviceManager::GetInstance()->SetDevice(nullptr); }

    CRecordingDevice m_Device;
    CTestApplication m_App;
};
}  // namespace

// Two lost frames render nothing, restore nothing and count no frame; not-reset restores once
// without rendering; S_OK then updates, renders and counts one frame.
TEST_F(FrameStepTest, LostDeviceWaitsThenResetsThenRendersAgain)
{
    m_App.Timer().SetTime(0);
    m_Device.SetResult("TestCooperativeLevel", D3DERR_DEVICELOST);
    EXPECT_EQ(m_App.ProcessFrame(), S_OK);
    EXPECT_EQ(m_App.ProcessFrame(), S_OK);
    EXPECT_EQ(m_App.nRenderCalls, 0);
    EXPECT_EQ(m_App.nRestoreCalls, 0);
    EXPECT_EQ(m_App.Pacing().GetFramesRendered(), 0u);

    m_Device.SetResult("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_App.ProcessFrame(), S_OK);
    EXPECT_EQ(m_App.nRestoreCalls, 1);
    EXPECT_EQ(m_App.nRenderCalls, 0);

    m_Device.SetResult("TestCooperativeLevel", S_OK);
    EXPECT_EQ(m_App.ProcessFrame(), S_OK);
    EXPECT_EQ(m_App.nUpdateCalls, 1);
    EXPECT_EQ(m_App.nRenderCalls, 1);
    EXPECT_EQ(m_App.Pacing().GetFramesRendered(), 1u);
}

TEST_F(FrameStepTest, FailuresEndTheFrame)
{
    CLogCapture log;
    m_Device.SetResult("TestCooperativeLevel", D3DERR_INVALIDCALL);
    EXPECT_EQ(m_App.ProcessFrame(), D3DERR_INVALIDCALL);
    // The log names the failing code through GetErrorName.
    EXPECT_TRUE(log.Contains("TestCooperativeLevel FAILED: D3DERR_INVALIDCALL\n")) << log.Text();

    m_Device.SetResult("TestCooperativeLevel", S_OK);
    // A failing update returns before rendering, so the render count stays 0.
    m_App.hrUpdateFrame = E_FAIL;
    EXPECT_EQ(m_App.ProcessFrame(), E_FAIL);
    EXPECT_EQ(m_App.nRenderCalls, 0);
}

TEST_F(FrameStepTest, NoUpdateWhilePausedUnlessSteppedOnce)
{
    m_App.SetAnimate(false);
    m_App.ProcessFrame();
    EXPECT_EQ(m_App.nUpdateCalls, 0);
    m_App.StepOnce();
    m_App.ProcessFrame();
    m_App.ProcessFrame();
    EXPECT_EQ(m_App.nUpdateCalls, 1);
    // All three frames render, but only the frame after StepOnce updates, because the step flag is
    // cleared after it.
    EXPECT_EQ(m_App.nRenderCalls, 3);
}

TEST_F(FrameStepTest, FadeRectangleOnlyBelowFullVisibility)
{
    struct Case
    {
        float level;
        size_t draws;
    };
    // Levels 1.0 and 0.997 draw no rectangle; 0.99 and below draw one.
    const Case cases[] = {{1.0f, 0}, {0.997f, 0}, {0.99f, 1}, {0.5f, 1}, {0.0f, 1}};
    for (const Case& c : cases)
    {
        m_Device.ClearCalls();
        m_App.Fade().SetLevel(c.level);
        m_App.ProcessFrame();
        EXPECT_EQ(m_Device.CountCalls("DrawIndexedPrimitiveUP"), c.draws) << "fade level " << c.level;
        // Each frame must leave the device manager's state level back at 0.
        EXPECT_EQ(CDeviceManager::GetInstance()->GetStateLevel(), 0u) << "states are put back";
    }
    EXPECT_FLOAT_EQ(m_App.Fade().GetColor().a, 1.0f);
}

TEST(FadeVertexColorTest, ChannelsAreRoundedAndClampedToBytes)
{
    struct Case
    {
        FadeColor color;
        DWORD expected;
    };
    // Channels are packed as ARGB bytes from value times 255, rounded and clamped: 0.5 gives
    // 127.5, which becomes 0x80; 0.003 gives 0.765, which becomes 0x01; 1.2 becomes 0xFF and -0.1
    // becomes 0; 0.25 and 0.75 become 0x40 and 0xBF.
    const Case cases[] = {
        {{0, 0, 0, 0.5f}, 0x80000000u},
        {{0, 0, 0, 0.003f}, 0x01000000u},
        {{1.2f, -0.1f, 0.5f, 1}, 0xFFFF0080u},
        {{0.25f, 0.75f, 1, 0}, 0x0040BFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FadeVertexColor(c.color), c.expected);
}
