// The main loop: messages first, otherwise an idle pass that renders ahead and presents on the
// frame clock's grid, with the power countdowns and the statistics keep-alive.
#include "Engine/D3DApplication/D3DApplication.h"

namespace
{
// The exit code of a run that ended because a frame failed.
constexpr int kFailedFrameExitCode = 1;
}  // namespace

int CD3DApplication::Run()
{
    if (m_Testing.IsOn())
        return RunTestingMode();

    MSG message = {};
    if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message == WM_QUIT)
        return static_cast<int>(message.wParam);

    message.message = 0;
    while (message.message != WM_QUIT)
    {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        else
        {
            RunIdlePass();
        }
        if (m_Power.IsMonitorOffByApp())
            SleepPrecise(500);
    }
    // The close sequence quits with 0; a run ended by a failed frame must not look like a clean end.
    if (m_bFrameFailed && message.wParam == 0)
        return kFailedFrameExitCode;
    return static_cast<int>(message.wParam);
}

void CD3DApplication::RunIdlePass()
{
    OnIdle();
    PollMonitorPower();
    m_Statistics.KeepAlive();
    if (m_bRenderingActive && m_bStarted)
    {
        if (m_Pacing.IsFramePending() && FAILED(ProcessFrame()))
        {
            m_bFrameFailed = true;
            m_bRenderingActive = false;
            PostMessageA(m_Windows.GetMainWindow(), WM_CLOSE, 0, 0);
        }
        if (IsFrameDue() && CanRender())
        {
            Present();
            m_Pacing.SetFramePending(true);
        }
        else
        {
            SleepPrecise(1);
            m_Pacing.SetFramePending(false);
        }
        m_Power.RunMonitorCountdown();
    }
    else
    {
        SleepPrecise(100);
    }
    m_Power.RunSuspendCountdown();
}

bool CD3DApplication::IsFrameDue()
{
    return m_Pacing.IsFrameDue();
}

bool CD3DApplication::CanRender()
{
    if (!m_bWallpaperMode)
        return true;
    if (!m_Power.IsMonitorOn())
        return false;
    BOOL running = FALSE;
    if (!m_Power.System().QueryScreensaverRunning(&running))
        return true;
    return !running;
}

void CD3DApplication::PollMonitorPower()
{
    m_Power.PollMonitorPower();
}
