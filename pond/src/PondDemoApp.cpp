#include "PondDemoApp.h"

#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Timer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFadeInSeconds = 2.0f;
const D3DCOLOR kPondColor = D3DCOLOR_XRGB(24, 72, 64);
const D3DCOLOR kLeafColor = D3DCOLOR_XRGB(96, 168, 72);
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
    m_Overlay.ChooseOverlayFont(GetLanguage(), params.BackBufferWidth, params.BackBufferHeight);
    MaterialEffect::BindMultipassDepthBias(m_Overlay.m_TuningControl);
    return S_OK;
}

HRESULT CPondDemoApp::RestoreDeviceObjects()
{
    if (!CDeviceManager::GetInstance()->ResetDevice(&Devices().PresentParams()))
        return E_FAIL;
    Timer().Resume();
    return S_OK;
}

HRESULT CPondDemoApp::UpdateFrame()
{
    const float time = static_cast<float>(Timer().GetTime());
    Fade().SetLevel(std::min(1.0f, time / kFadeInSeconds));
    return S_OK;
}

HRESULT CPondDemoApp::RenderFrame()
{
    const float time = static_cast<float>(Timer().GetTime());
    const D3DPRESENT_PARAMETERS& params = Devices().PresentParams();
    const LONG width = static_cast<LONG>(params.BackBufferWidth);
    const LONG height = static_cast<LONG>(params.BackBufferHeight);
    const LONG size = std::max<LONG>(1, height / 4);
    const LONG left = static_cast<LONG>((width - size) * (0.5f + 0.4f * std::sin(time)));
    const D3DRECT leaf = {left, (height - size) / 2, left + size, (height + size) / 2};

    IDirect3DDevice9* device = Devices().GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kPondColor, 1.0f, 0);
    device->Clear(1, &leaf, D3DCLEAR_TARGET, kLeafColor, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene()))
    {
        m_Overlay.DrawTuningPanel();
        m_Overlay.DrawBatch();
        device->EndScene();
    }
    return S_OK;
}

std::string CPondDemoApp::GetProductName()
{
    return "Pondwick 3D Screensaver";
}
