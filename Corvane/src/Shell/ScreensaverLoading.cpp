// The screensaver application's loading screen: the frames drawn while the scene and the sounds
// load, before the main loop runs (the window messages between them are taken at each report).
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Overlay/OverlayColor.h"
#include "Engine/Utils/Log.h"

#include <dxerr9.h>
#include <mmsystem.h>

namespace
{
// The loading screen is laid out in 800 x 600 units of the window.
constexpr float kLayoutWidth = 800.0f;
constexpr float kLayoutHeight = 600.0f;
// The percentage is printed with at least one digit. The format is translated before it is filled
// in.
const char kLoadingFormat[] = "Loading... %.1i%%";
// Anchors the text at its middle in both directions.
const float kCentred[2] = {0.5f, 0.5f};
}  // namespace

void CScreensaverApp::DrawLoadingScreen(uint32_t stepIncrement)
{
    CLoadingScreen& screen = m_Loading.Screen();
    screen.ReadColors(Tuning());
    IDirect3DDevice9* device = Devices().GetDevice();
    const HRESULT cooperative = device->TestCooperativeLevel();
    // A device that can be reset gets its objects restored and the frame is still drawn. Any other
    // failure skips this frame.
    if (cooperative == D3DERR_DEVICENOTRESET)
    {
        LogPrint(GlobalLog, "DrawLoadingScreen: RestoreDeviceObjects\n");
        RestoreDeviceObjects();
    }
    else if (FAILED(cooperative))
    {
        LogPrint(GlobalLog, "DrawLoadingScreen FAILED: %s\n", DXGetErrorString9A(cooperative));
        return;
    }

    RECT window = {};
    GetClientRect(Windows().GetMainWindow(), &window);
    // Window pixels per layout unit; for example, a 1024-wide window gives 1.28, so the text at
    // 400 units lands at 512.
    const float horizontal = static_cast<float>(window.right - window.left) / kLayoutWidth;
    const float vertical = static_cast<float>(window.bottom - window.top) / kLayoutHeight;

    // When TakeStep gives no value, no frame is drawn this time.
    const std::optional<uint32_t> percent = m_Loading.TakeStep(stepIncrement, timeGetTime() / 1000.0);
    if (!percent)
        return;

    CRenderToTexture* target = Fade().GetSplash();
    // Only the 100% frame goes to the splash, and only when the splash is ready and BeginRender
    // succeeds. Every other frame goes to the back buffer, which in wallpaper mode is the
    // wallpaper's target.
    if (*percent != 100 || !target || !target->IsInitialised() || FAILED(target->BeginRender()))
        target = nullptr;
    if (!target && IsWallpaperMode())
        Wallpaper().SetRenderTarget(device);

    const D3DPRESENT_PARAMETERS& params = Devices().PresentParams();
    screen.LayOutLogo(params.BackBufferWidth, params.BackBufferHeight, m_Display.GetAspectRatio(),
                               static_cast<float>(window.bottom - window.top));

    CDeviceManager* manager = CDeviceManager::GetInstance();
    // Alpha is writable for the clear and masked for everything drawn after it.
    manager->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                        D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
    // The splash picture has no depth surface.
    DWORD clearFlags = D3DCLEAR_TARGET;
    if (!target)
        clearFlags |= D3DCLEAR_ZBUFFER | (Devices().Wishes().nMinStencilBits != 0 ? D3DCLEAR_STENCIL : 0);
    // Clears to opaque black.
    device->Clear(0, nullptr, clearFlags, 0xFF000000, 1.0f, 0);
    manager->SetRenderState(D3DRS_COLORWRITEENABLE,
                            D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    device->BeginScene();
    screen.DrawLogo(device);

    const SLoadingColors& colors = screen.Colors();
    CachedText& text = Overlay().m_OverlayText;
    text.Clear();
    const std::string loading = FormatLoadingText(TranslateText(kLoadingFormat), static_cast<int>(*percent));
    const float textPosition[2] = {400.0f * horizontal, 470.0f * vertical};
    text.AddTextAligned(loading.c_str(), textPosition, kCentred, colors.progressText, 1.5f * Overlay().m_fTextScale);
    if (!IsWallpaperMode())
        m_FrameOverlays.DrawHotKeyHelp(m_Input.GetHotKeys(), ColorToD3D(colors.help), 37.0f, 645.0f, 15.0f);

    // The states are pushed before the line and the overlay draw, and popped only after the frame
    // is presented or the splash render ended.
    manager->PushStates();
    const float left = 330.0f * horizontal;
    const float top = 499.0f * vertical;
    // The line is 0.2% of the back buffer height thick; for example, 768 rows give about 1.5
    // pixels.
    const float bottom = top + params.BackBufferHeight * 0.002f;
    screen.DrawProgressLine(device, left, top, bottom, 470.0f * horizontal,
                                     left + *percent / 100.0f * 140.0f * horizontal);
    DrawLoadingScreenOverlay();
    text.Draw();
    device->EndScene();
    // A frame drawn into the splash is finished with EndRender and is not presented.
    if (target)
        target->EndRender();
    else
        Present();
    manager->PopStates();
}
