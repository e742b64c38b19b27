// The screensaver application's texture sampling and default render states, set after the device
// exists and again after every reset (a reset returns the device to its defaults), with the
// settings' anisotropic switch and the tuning's "MipMapNumber".
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Shell/TextureFiltering.h"

void CScreensaverApp::ApplyTextureFiltering()
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    if (!manager)
        return;
    const DWORD deviceId =
        Devices().Adapters().GetCount() > 0 ? Devices().Adapters().Get(0).d3dAdapterIdentifier.DeviceId : 0;
    ::ApplyTextureFiltering(*manager, Devices().GetDeviceCaps(), deviceId,
                            m_Settings.GetInt("DisableAnisotropicFiltering") == 0,
                            *Tuning().GetValuePointer("MipMapNumber"));
}
