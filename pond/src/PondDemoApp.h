// The renderer's application until the screensaver shell exists: shows the pond scene through its
// cameras (the scene viewer) and fades in from black over its first two seconds. Over it go the
// shell's overlays: the tuning panel when the control file switches it on.
#pragma once

#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/Shell/ShellOverlay.h"
#include "SceneViewer.h"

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
    // The scene and its textures go before the device.
    HRESULT DestroyDeviceObjects() override;
    std::string GetProductName() override;

private:
    CShellOverlay m_Overlay{[this] { SetRenderingActive(false); }};
    CSceneViewer m_Viewer;
};
