// The water's steps of the scene assembly and of the frame, forwarded to the pond's water
// (Water/CPondWater).
#include "App/PondwickApp.h"

#include "Engine/Graphics/DeviceManager.h"

// The water lays its grids under the pond cameras, which the application switches between.
void CPondwickApp::InitWater(bool low)
{
    m_Cameras = m_pWater->Init(*CDeviceManager::GetInstance(), *GetMainScene(),
                               {low, IsCausticReady(), Display().GetAspectRatio(), m_PondSounds.WaterDropSounds()});
}

// The camera the frame draws through; the surface ignores one without a grid.
void CPondwickApp::HandCameraToWater(Camera* camera)
{
    m_pWater->HandCamera(camera);
}

void CPondwickApp::RenderWater()
{
    m_pWater->Render();
}
