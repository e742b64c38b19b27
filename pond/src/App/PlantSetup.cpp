// The application's side of the floating plants: made once the water is set up, posed on the water
// every frame, and handed to the frame's passes, which show, hide and draw them as one group.
#include "App/PondwickApp.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Water/WaterSurface.h"

void CPondwickApp::InitWaterlilies()
{
    m_pPlants = std::make_unique<CFloatingPlants>(*CDeviceManager::GetInstance());
    m_pPlants->Attach(*GetMainScene());
    m_Passes.SetWaterlilies(m_pPlants->GetObjects());
}

void CPondwickApp::UpdateWaterlilies()
{
    if (!m_pPlants)
        return;
    const CWaterSurface* const water = m_pWater->GetSurface();
    m_pPlants->Update(
        [water](const D3DXVECTOR3& point) { return water ? water->GetHeightAt(point) : 0.0f; },
        Tuning().ReadValue("WaterlilyRockFactor"));
}

void CPondwickApp::ReleaseWaterlilies()
{
    if (m_pPlants)
        m_pPlants->Release();
    m_pPlants.reset();
}
