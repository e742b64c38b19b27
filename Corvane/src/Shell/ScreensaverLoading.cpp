// The screensaver application's loading screen: the frames drawn while the scene and the sounds
// load, before the main loop runs, and the window messages taken between them.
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
const char kLoadingFormat[] = "Loading... %.1i%%";
const float kCentred[2] = {0.5f, 0.5f};
}  // namespace

void CScreensaverApp::OnSceneLoadingProgress(int32_t, int32_t)
{
    DrawLoadingScreen(1);
    TakeLoadingMessages();
}

void CScreensaverApp::OnLoadingProgress(int, int)
{
    DrawLoadingScreen(1);
    TakeLoadingMessages();
}

void CScreensaverApp::DrawLoadingScreenOverlay()
{
}

// The loader is suspended in the middle of its work: a close cannot run the normal teardown now.
void CScreensaverApp::TakeLoadingMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_CLOSE)
        {
            EndProcessWhileLoading();
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Nothing is saved: the process ends here, without the runtime's abort and its error box. A
// desktop the wallpaper output has replaced is the user's again first.
void CScreensaverApp::EndProcessWhileLoading()
{
    LogPrint(GlobalLog, "Window closed while loading: the program ends\n");
    Wallpaper().RestoreDesktop();
    if (!m_System.TerminateProcess(GetCurrentProcessId(), 0))
        m_System.ExitProcess(0);
}

void CScreensaverApp::DrawLoadingScreen(uint32_t stepIncrement)
{
    m_LoadingScreen.ReadColors(Tuning());
    IDirect3DDevice9* device = Devices().GetDevice();
    const HRESULT cooperative = device->TestCooperativeLevel();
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
    const float horizontal = static_cast<float>(window.right - window.left) / kLayoutWidth;
    const float vertical = static_cast<float>(window.bottom - window.top) / kLayoutHeight;

    const std::optional<uint32_t> percent =
        m_LoadingScreen.TakeStep(m_nLoadingStep, stepIncrement, m_nLoadingStepCount, timeGetTime() / 1000.0);
    if (!percent)
        return;

    CRenderToTexture* target = Fade().GetSplash();
    if (*percent != 100 || !target || !target->IsInitialised() || FAILED(target->BeginRender()))
        target = nullptr;
    if (!target && IsWallpaperMode())
        Wallpaper().SetRenderTarget(device);

    const D3DPRESENT_PARAMETERS& params = Devices().PresentParams();
    m_LoadingScreen.LayOutLogo(params.BackBufferWidth, params.BackBufferHeight, m_fAspectRatio,
                               static_cast<float>(window.bottom - window.top));

    CDeviceManager* manager = CDeviceManager::GetInstance();
    manager->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                        D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
    // The splash picture has no depth surface.
    DWORD clearFlags = D3DCLEAR_TARGET;
    if (!target)
        clearFlags |= D3DCLEAR_ZBUFFER | (Devices().Wishes().nMinStencilBits != 0 ? D3DCLEAR_STENCIL : 0);
    device->Clear(0, nullptr, clearFlags, 0xFF000000, 1.0f, 0);
    manager->SetRenderState(D3DRS_COLORWRITEENABLE,
                            D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    device->BeginScene();
    m_LoadingScreen.DrawLogo(device);

    const SLoadingColors& colors = m_LoadingScreen.Colors();
    CachedText& text = Overlay().m_OverlayText;
    text.Clear();
    const std::string loading = FormatLoadingText(TranslateText(kLoadingFormat), static_cast<int>(*percent));
    const float textPosition[2] = {400.0f * horizontal, 470.0f * vertical};
    text.AddTextAligned(loading.c_str(), textPosition, kCentred, colors.progressText, 1.5f * Overlay().m_fTextScale);
    if (!IsWallpaperMode())
        DrawHotKeyHelp(ColorToD3D(colors.help), 37.0f, 645.0f, 15.0f);

    manager->PushStates();
    const float left = 330.0f * horizontal;
    const float top = 499.0f * vertical;
    const float bottom = top + params.BackBufferHeight * 0.002f;
    m_LoadingScreen.DrawProgressLine(device, left, top, bottom, 470.0f * horizontal,
                                     left + *percent / 100.0f * 140.0f * horizontal);
    DrawLoadingScreenOverlay();
    text.Draw();
    device->EndScene();
    OutputLoadingFrame(target);
    manager->PopStates();
}

void CScreensaverApp::OutputLoadingFrame(CRenderToTexture* target)
{
    if (target)
        target->EndRender();
    else
        Present();
}
