// A real full-screen device in the virtual display that loses its focus: the frame step must wait
// while the device is lost, reset it once it can be reset, and render again.
#include "Engine/Graphics/DeviceManager.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace
{
class CResettingApplication : public CTestApplication
{
public:
    HRESULT InitApplication() override
    {
        Devices().SetWindowed(false);
        return S_OK;
    }
    HRESULT RestoreDeviceObjects() override
    {
        ++nRestoreCalls;
        return CDeviceManager::GetInstance()->ResetDevice(&Devices().PresentParams()) ? S_OK : E_FAIL;
    }
};
}  // namespace

TEST(DeviceLossTest, LostFullScreenDeviceIsResetAndRendersAgain)
{
    CResettingApplication app;
    app.pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(app.Create(GetModuleHandleA(nullptr)), S_OK);
    ASSERT_EQ(app.ProcessFrame(), S_OK);
    ASSERT_EQ(app.nRenderCalls, 1);

    // Another application takes the focus: a full-screen device is lost.
    SendMessageA(app.Windows().GetFocusWindow(), WM_ACTIVATEAPP, FALSE, 0);
    const HRESULT lost = app.Devices().GetDevice()->TestCooperativeLevel();
    EXPECT_EQ(lost, D3DERR_DEVICELOST);
    EXPECT_EQ(app.ProcessFrame(), S_OK);
    EXPECT_EQ(app.nRenderCalls, 1) << "nothing is drawn on a lost device";

    SendMessageA(app.Windows().GetFocusWindow(), WM_ACTIVATEAPP, TRUE, 0);
    for (int pass = 0; pass < 3 && app.nRenderCalls == 1; ++pass)
        EXPECT_EQ(app.ProcessFrame(), S_OK);
    EXPECT_EQ(app.nRestoreCalls, 1);
    EXPECT_EQ(app.nRenderCalls, 2);
    EXPECT_EQ(app.Devices().GetDevice()->TestCooperativeLevel(), D3D_OK);

    app.Cleanup();
    DestroyWindow(app.Windows().GetMainWindow());
}
