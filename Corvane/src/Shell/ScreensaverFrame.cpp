// The screensaver application's device set-up, frame and idle pass: the product's scene between
// the shell's clear and its overlays, and the requests of other instances.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

#include <mmsystem.h>

namespace
{
constexpr DWORD kWallpaperCheckMilliseconds = 1000;
constexpr float kBytesPerMiB = 1.0f / 1048576.0f;

void LogVideoMemoryInUse()
{
    const CDeviceManager* manager = CDeviceManager::GetInstance();
    if (!manager)
        return;
    LogPrint(GlobalLog, "Total video memory used: %.1f\n", manager->GetTotalMemory() * kBytesPerMiB);
    LogPrint(GlobalLog, " vertex buffers: %.1f\n", manager->GetVertexBufferMemory() * kBytesPerMiB);
    LogPrint(GlobalLog, " index buffers: %.1f\n", manager->GetIndexBufferMemory() * kBytesPerMiB);
    LogPrint(GlobalLog, " created textures: %.1f\n", manager->GetCreatedTextureMemory() * kBytesPerMiB);
    LogPrint(GlobalLog, " loaded textures: %.1f\n", manager->GetLoadedTextureMemory() * kBytesPerMiB);
}
}  // namespace

HRESULT CScreensaverApp::InitApplication()
{
    ReadSettings();
    if (SettingsValues().HasValue("GraphicsQuality", NodeValue::TypeInt))
        LogPrint(GlobalLog, "Setting graphics quality: %i\n", m_Settings.GetInt("GraphicsQuality"));
    // The wallpaper was made windowed before the framework's start; it stays so.
    if (!IsWallpaperMode())
        Devices().SetWindowed(static_cast<int>(*Tuning().GetValuePointerWithDefault("Windowed", 0.0f)) != 0);
    return S_OK;
}

HRESULT CScreensaverApp::InitDeviceObjects()
{
    const D3DPRESENT_PARAMETERS& params = Devices().PresentParams();
    m_Overlay.ChooseOverlayFont(GetLanguage(), params.BackBufferWidth, params.BackBufferHeight);
    MaterialEffect::BindMultipassDepthBias(Tuning());
    ApplyTextureFiltering();
    SetUpWallpaperOutput();
    // A scene that does not load leaves the frame to the shell's clear and overlays.
    if (FAILED(InitScene()))
        LogPrint(GlobalLog, "Error: the scene could not be loaded\n");
    InitSounds();
    return S_OK;
}

HRESULT CScreensaverApp::RestoreDeviceObjects()
{
    if (CDeviceManager::GetInstance()->ResetDevice(&Devices().PresentParams()))
        Timer().Resume();
    ApplyTextureFiltering();
    return S_OK;
}

void CScreensaverApp::ResizeDevice()
{
    if (!Devices().GetDevice())
        return;
    RECT client = {};
    GetClientRect(Windows().GetMainWindow(), &client);
    if (Devices().IsWindowed())
    {
        Devices().PresentParams().BackBufferWidth = static_cast<UINT>(client.right - client.left);
        Devices().PresentParams().BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
    }
    CDeviceManager::GetInstance()->ResetDevice(&Devices().PresentParams());
    ApplyTextureFiltering();
}

void CScreensaverApp::ApplyTextureFiltering()
{
}

void CScreensaverApp::InitSounds()
{
}

HRESULT CScreensaverApp::RenderFrame()
{
    const bool firstFrame = m_nFrameCount == 0 && m_fFirstFrameTime == 0.0f;
    if (firstFrame)
        m_fFirstFrameTime = static_cast<float>(m_FrameClock.GetTime());

    IDirect3DDevice9* device = Devices().GetDevice();
    if (SUCCEEDED(device->BeginScene()))
    {
        CDeviceManager* manager = CDeviceManager::GetInstance();
        manager->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                            D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
        DWORD clearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
        if (Devices().Wishes().nMinStencilBits != 0)
            clearFlags |= D3DCLEAR_STENCIL;
        device->Clear(0, nullptr, clearFlags, m_ClearColor, 1.0f, 0);
        manager->SetRenderState(D3DRS_COLORWRITEENABLE,
                                D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
        RenderScene();
        m_Overlay.DrawTuningPanel();
        m_Overlay.DrawBatch();
        device->EndScene();

        ++m_nFrameCount;
        const float rate = Pacing().GetFrameRate();
        if (rate > 1.0f)
        {
            const bool firstRate = m_fLowestFps == 0.0f && m_fHighestFps == 0.0f;
            m_fLowestFps = firstRate || rate < m_fLowestFps ? rate : m_fLowestFps;
            m_fHighestFps = firstRate || rate > m_fHighestFps ? rate : m_fHighestFps;
        }
    }
    if (firstFrame)
        LogVideoMemoryInUse();
    return S_OK;
}

void CScreensaverApp::OnIdle()
{
    // A newcomer of the same mode asked this instance to give way.
    if (m_Instance.IsCloseRequested())
        CloseRenderer();
    if (IsWallpaperMode())
        CheckWallpaperPause();
}

// A screensaver starting over the wallpaper pauses it; once no screensaver holds its mutex the
// wallpaper goes on. Checked at most once a second.
void CScreensaverApp::CheckWallpaperPause()
{
    const DWORD now = timeGetTime();
    if (!m_bWallpaperCheckStarted)
    {
        m_bWallpaperCheckStarted = true;
        m_dwLastWallpaperCheck = now;
    }
    if (now - m_dwLastWallpaperCheck <= kWallpaperCheckMilliseconds)
        return;
    if (m_bWallpaperPaused && !IsRenderingActive() && !CInstanceGuard::IsScreensaverRunning())
    {
        Timer().SetTime(static_cast<float>(Timer().GetTime()));
        SetRenderingActive(true);
        m_bWallpaperPaused = false;
        LogPrint(GlobalLog, "Wallpaper resumed\n");
    }
    // The event resets itself: a request that finds the wallpaper stopped is used up.
    if (m_Instance.IsPauseRequested() && IsRenderingActive())
    {
        SetRenderingActive(false);
        m_bWallpaperPaused = true;
        LogPrint(GlobalLog, "Wallpaper paused while a screensaver runs\n");
    }
    m_dwLastWallpaperCheck = now;
}
