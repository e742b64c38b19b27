// A screensaver application for the tests of input, hot keys and overlays: system and power calls
// go to fakes and a recording device of 1024 x 768 stands in for the real one. The state that the
// input and the frame change is read through the application's components. The product texts name
// a key of its own.
#pragma once

#include "Engine/Shell/ScreensaverApp.h"
#include "FakePowerSystem.h"
#include "FakeShellSystem.h"
#include "RecordingDevice.h"
#include "TestProductIdentity.h"

#include <windows.h>

namespace InputTest
{
constexpr char kFullProductName[] = "InputTest 3D Screensaver";
constexpr char kProductKey[] = "Software\\Brightmoor\\InputTest 3D Screensaver";

// The thread's posted message of that kind, taken out of the queue; false when none was posted.
inline bool TakeThreadMessage(UINT message)
{
    MSG taken;
    return PeekMessageA(&taken, reinterpret_cast<HWND>(-1), message, message, PM_REMOVE) != FALSE;
}

struct CFakes
{
    CFakeShellSystem ShellSystem;
    CFakePowerSystem PowerSystem;
    CRecordingDevice Device;
};

class CInputTestApp : public CFakes, public CScreensaverApp
{
public:
    explicit CInputTestApp(std::string commandLine = "", bool withDevice = true)
        : CScreensaverApp(std::move(commandLine), MakeTestIdentity("InputTest", "inputtest"), ShellSystem)
    {
        Power().SetPowerSystem(PowerSystem);
        ReadSettings();
        if (withDevice)
        {
            D3DPRESENT_PARAMETERS params = {};
            params.BackBufferWidth = 1024;
            params.BackBufferHeight = 768;
            Devices().UseDevice(&Device, params);
        }
        SetRenderingActive(true);
    }
    ~CInputTestApp() override
    {
        TakeThreadMessage(WM_CLOSE);
        TakeThreadMessage(WM_QUIT);
    }

    HRESULT UpdateFrame() override { return S_OK; }
    HRESULT InitScene() override { return S_OK; }
    void ReleaseScene() override {}
    void RenderScene() override { ++nRenderSceneCalls; }

    // The message through the window procedure, as the window (none: the thread) receives it.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return HandleMessage(nullptr, message, wParam, lParam); }
    // True when the input asked the window to close (and stopped the rendering).
    bool TakeCloseRequest() { return TakeThreadMessage(WM_CLOSE) && !IsRenderingActive(); }

    void SetSetting(const char* name, int value) { SettingsValues().Get(name) = NodeValue(value); }
    // A scene of the shell's own, which the debug keys and the widescreen key look at.
    Scene& MakeMainScene()
    {
        auto scene = std::make_unique<Scene>();
        Scene& made = *scene;
        SetMainScene(std::move(scene));
        return made;
    }

    int nRenderSceneCalls = 0;
};
}  // namespace InputTest
