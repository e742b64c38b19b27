// The screensaver application's device reset, frame and idle pass: the product's scene between
// the shell's clear and its overlays, and the requests of other instances.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"
#include "WallpaperSteps.h"

namespace
{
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

// The shell's clear, the product's scene (inside the widescreen frame when it is emulated), then
// the overlays in one text batch. Input is armed from the first drawn frame on.
HRESULT CScreensaverApp::RenderFrame()
{
    IDirect3DDevice9* device = Devices().GetDevice();
    if (SUCCEEDED(device->BeginScene()))
    {
        CDeviceManager* const manager = CDeviceManager::GetInstance();
        manager->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                            D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
        DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
        if (Devices().Wishes().nMinStencilBits != 0)
            flags |= D3DCLEAR_STENCIL;
        m_Display.ClearTarget(device, flags, m_ClearColor);
        manager->SetRenderState(D3DRS_COLORWRITEENABLE,
                                D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
        m_Input.Arm();

        // A screen wider than 16:9 keeps the emulated frame for the overlays as well.
        m_Display.BeginSceneViewport(device);
        RenderScene();
        m_Display.EndSceneViewport(device);
        if (m_Sounds.IsSoundReady())
            m_Sounds.Update(GetMainScene());

        m_FrameOverlays.Queue();
        m_Overlay.DrawBatch();
        device->EndScene();
    }
    if (m_FrameOverlays.FinishFirstFrame())
        LogVideoMemoryInUse();
    return S_OK;
}

void CScreensaverApp::OnIdle()
{
    // A newcomer of the same mode asked this instance to give way.
    if (m_Instance.IsCloseRequested())
    {
        m_Instance.LogGivingWay();
        CloseRenderer();
    }
    if (IsWallpaperMode())
        CheckWallpaperPause(*this);
}
