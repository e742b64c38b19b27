/*
 * Runs the pond demo as a Direct3D application. Set-up loads the tuning before the window exists,
 * starts full screen with the fade at black, and loads the overlay font and the scene viewer once
 * the device is there. Each frame raises the fade with the timer and lets the viewer step, then
 * clears to the sky colour and draws the viewer, the tuning panel and the overlay batch, in that
 * order.
 */
#include "PondDemoApp.h"

#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Timer.h"

#include <algorithm>

namespace
{
// The fade level is the timer's time divided by this and capped at 1, e.g. 1 s gives 0.5 and
// anything from 2 s on gives 1.
constexpr float kFadeInSeconds = 2.0f;
const D3DCOLOR kSkyColor = D3DCOLOR_XRGB(150, 180, 200);
}  // namespace

CPondDemoApp::CPondDemoApp(std::string commandLine) : CD3DApplication(std::move(commandLine))
{
    Windows().SetTitle("Pondwick 3D Screensaver");
    Windows().SetWindowSize(800, 600);
}

HRESULT CPondDemoApp::Create(HINSTANCE instance)
{
    m_Overlay.LoadTuning();
    return CD3DApplication::Create(instance);
}

HRESULT CPondDemoApp::InitApplication()
{
    Devices().SetWindowed(false);
    Fade().SetLevel(0);
    return S_OK;
}

HRESULT CPondDemoApp::InitDeviceObjects()
{
    const D3DPRESENT_PARAMETERS& params = Devices().PresentParams();
    // The font is chosen from the back buffer's size, so this needs the device's present
    // parameters to be set first.
    m_Overlay.ChooseOverlayFont(GetLanguage(), params.BackBufferWidth, params.BackBufferHeight);
    MaterialEffect::BindMultipassDepthBias(m_Overlay.m_TuningControl);
    m_Viewer.Load(Devices().GetDevice(), m_Overlay.m_TuningControl);
    return S_OK;
}

HRESULT CPondDemoApp::RestoreDeviceObjects()
{
    // A failed reset returns E_FAIL without resuming the timer.
    if (!CDeviceManager::GetInstance()->ResetDevice(&Devices().PresentParams()))
        return E_FAIL;
    Timer().Resume();
    return S_OK;
}

HRESULT CPondDemoApp::UpdateFrame()
{
    const float time = static_cast<float>(Timer().GetTime());
    Fade().SetLevel(std::min(1.0f, time / kFadeInSeconds));
    m_Viewer.OnTestingFrame(Testing());
    return S_OK;
}

HRESULT CPondDemoApp::RenderFrame()
{
    IDirect3DDevice9* device = Devices().GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kSkyColor, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene()))
    {
        m_Viewer.Render();
        // The panel and the batch come after the viewer so the overlays are drawn over the scene.
        m_Overlay.DrawTuningPanel();
        m_Overlay.DrawBatch();
        device->EndScene();
    }
    return S_OK;
}

HRESULT CPondDemoApp::DestroyDeviceObjects()
{
    m_Viewer.Release();
    return CD3DApplication::DestroyDeviceObjects();
}

std::string CPondDemoApp::GetProductName()
{
    return "Pondwick 3D Screensaver";
}
