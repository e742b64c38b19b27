// A screensaver application for the tests of the display-mode and device set-up: system calls and
// power go to fakes, the settings to a product key of its own, and the product loads nothing. The
// display can be fake Direct3D adapters on a fake desktop, the device a recording one (which makes
// no textures: the loading screen has no splash target).
//   CFakeDirect3D d3d;                 // made before the application: it outlives it
//   CShellDeviceTestApp app;
//   app.UseFakeDisplay(d3d, desktop);
#pragma once

#include "Engine/Shell/ScreensaverApp.h"
#include "FakeDirect3D.h"
#include "FakePowerSystem.h"
#include "FakeShellSystem.h"
#include "TestProductIdentity.h"

struct CShellDeviceTestSystems
{
    CFakeShellSystem ShellSystem;
    CFakePowerSystem PowerSystem;
};

class CShellDeviceTestApp : public CShellDeviceTestSystems, public CScreensaverApp
{
public:
    static constexpr char kFullProductName[] = "ShellDeviceTest 3D Screensaver";
    static constexpr char kProductKey[] = "Software\\Brightmoor\\ShellDeviceTest 3D Screensaver";

    explicit CShellDeviceTestApp(std::string commandLine = "")
        : CScreensaverApp(std::move(commandLine), MakeTestIdentity("ShellDeviceTest", "shelldevicetest"), ShellSystem)
    {
        Power().SetPowerSystem(PowerSystem);
        SetDefaultSettings();
    }

    HRESULT UpdateFrame() override { return S_OK; }
    HRESULT InitScene() override { return S_OK; }
    void ReleaseScene() override {}
    void RenderScene() override {}

    // The adapters as enumeration lists them, then the monitors of the desktop.
    void UseFakeDisplay(CFakeDirect3D& d3d, IDisplayDevices& desktop)
    {
        Devices().AttachDirect3D(&d3d);
        EnumerateDevices();
        Windows().SetDisplayDevices(desktop);
        Windows().EnumerateMonitors(Devices().Adapters());
    }
    void SetSetting(const char* key, int value) { SettingsValues().Get(key) = NodeValue(value); }
    // The adapter's current device is its first, and that device's current mode is this one; a
    // mode of width 0 stands for the first enumerated mode.
    bool IsCurrentMode(uint32_t adapter, const D3DDISPLAYMODE& wanted)
    {
        const AdapterRecord& record = Devices().Adapters().Get(adapter);
        const uint32_t current = record.devices[0].dwCurrentMode;
        const ModeRecord& mode = record.devices[0].modes[current];
        if (wanted.Width == 0)
            return record.dwCurrentDevice == 0 && current == 0;
        return record.dwCurrentDevice == 0 && mode.Width == wanted.Width && mode.Height == wanted.Height &&
               mode.Format == wanted.Format;
    }

protected:
    void CreateLoadingTarget() override {}
};
