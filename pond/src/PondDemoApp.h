// The renderer's application until the screensaver shell exists: clears to the pond's colour, with
// a lighter square that drifts, and fades in from black over its first two seconds. Over it go the
// shell's overlays: the tuning panel when the control file switches it on.
#pragma once

#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/Shell/ShellOverlay.h"

class CPondDemoApp : public CD3DApplication
{
public:
    explicit CPondDemoApp(std::string commandLine);

    // The tuning tree is there before the framework makes the window and the device.
    HRESULT Create(HINSTANCE instance) override;
    HRESULT InitApplication() override;
    HRESULT InitDeviceObjects() override;
    // A lost device is reset through the device manager, which first lets the device objects go.
    HRESULT RestoreDeviceObjects() override;
    HRESULT UpdateFrame() override;
    HRESULT RenderFrame() override;
    std::string GetProductName() override;

private:
    CShellOverlay m_Overlay{[this] { SetRenderingActive(false); }};
};
