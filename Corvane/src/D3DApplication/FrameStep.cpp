// One frame: device-loss handling, update, render, the full-screen fade and the frame rate.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/ClockTimers.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"
#include "ErrorName.h"

// Returns S_OK without drawing while the device is lost or just restored. A failing cooperative
// level, update or render result is returned unchanged and ends the frame there.
HRESULT CD3DApplication::ProcessFrame()
{
    IDirect3DDevice9* device = m_Devices.GetDevice();
    const HRESULT cooperative = device->TestCooperativeLevel();
    if (cooperative == D3DERR_DEVICELOST)
    {
        // The game timer is paused while the device is lost, and the 100 ms sleep slows the
        // polling.
        m_pTimer->Pause();
        SleepPrecise(100);
        return S_OK;
    }
    if (cooperative == D3DERR_DEVICENOTRESET)
    {
        // After the restore the frame ends, and the next call tests the cooperative level again
        // before drawing.
        RestoreDeviceObjects();
        return S_OK;
    }
    if (FAILED(cooperative))
    {
        LogPrint(GlobalLog, "TestCooperativeLevel FAILED: %s\n", GetErrorName(cooperative));
        return cooperative;
    }

    m_pTimer->Update();
    if (m_bAnimate || m_bStepOnce)
    {
        const HRESULT update = UpdateFrame();
        if (FAILED(update))
            return update;
        // A single step is cleared only after an update that succeeded.
        m_bStepOnce = false;
    }

    if (m_bWallpaperMode)
        m_Wallpaper.SetRenderTarget(device);
    const HRESULT render = RenderFrame();
    if (FAILED(render))
        return render;

    const D3DPRESENT_PARAMETERS& params = m_Devices.PresentParams();
    m_Fade.Draw(device, static_cast<float>(params.BackBufferWidth), static_cast<float>(params.BackBufferHeight));

    // A frame is counted only after update, render and fade have all run.
    m_Pacing.CountFrame();
    if (m_Pacing.TakeFirstFrame())
    {
        // Device creation left the game clock paused at 0: program time starts with this frame.
        m_pTimer->Resume();
        m_Statistics.Clock().SetTime(0);
    }
    return S_OK;
}
