// The renderer's application until the screensaver shell exists: clears to the pond's colour, with
// a lighter square that drifts, and fades in from black over its first two seconds.
#pragma once

#include "Engine/D3DApplication.h"

class CPondDemoApp : public CD3DApplication
{
public:
    explicit CPondDemoApp(std::string commandLine);

    HRESULT InitApplication() override;
    // A lost device is reset through the device manager, which first lets the device objects go.
    HRESULT RestoreDeviceObjects() override;
    HRESULT UpdateFrame() override;
    HRESULT RenderFrame() override;
    std::string GetProductName() override;
};
