// The main loop: messages first, otherwise an idle pass that renders ahead and presents on the
// frame clock's grid, with the power countdowns and the statistics keep-alive.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/D3DApplication/GoogleAnalytics4.h"
#include "Engine/Utils/ClockTimers.h"

#include <cmath>

namespace
{
constexpr float kStatisticsKeepAliveSeconds = 300;
constexpr float kStatisticsPageViewSeconds = 1800;
// The exit code of a run that ended because a frame failed.
constexpr int kFailedFrameExitCode = 1;
}  // namespace

int CD3DApplication::Run()
{
    if (m_bTestingMode)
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
        if (m_bMonitorOffByApp)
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
    KeepStatisticsAlive();
    if (m_bRenderingActive && m_bStarted)
    {
        if (m_bFramePending && FAILED(ProcessFrame()))
        {
            m_bFrameFailed = true;
            m_bRenderingActive = false;
            PostMessageA(m_hMainWindow, WM_CLOSE, 0, 0);
        }
        if (IsFrameDue() && CanRender())
        {
            Present();
            m_bFramePending = true;
        }
        else
        {
            SleepPrecise(1);
            m_bFramePending = false;
        }
        RunMonitorCountdown();
    }
    else
    {
        SleepPrecise(100);
    }
    RunSuspendCountdown();
}

void CD3DApplication::KeepStatisticsAlive()
{
    if (!m_pStatistics)
        return;
    const float now = static_cast<float>(m_pStatisticsClock->GetTime());
    const float elapsed = now - m_fLastStatisticsHit;
    if (elapsed <= kStatisticsKeepAliveSeconds)
        return;
    if (elapsed > kStatisticsPageViewSeconds)
        m_pStatistics->SendPageView(m_strStatisticsPage);
    else
        m_pStatistics->SendEvent("supportSession");
    m_fLastStatisticsHit = static_cast<float>(m_pStatisticsClock->GetTime());
}

bool CD3DApplication::IsFrameDue()
{
    if (!m_pFrameClock)
        m_pFrameClock = std::make_unique<CMultimediaTimer>();
    const float elapsed = static_cast<float>(m_pFrameClock->GetTime());
    const float interval = 1.0f / m_fMaxFrameRate;
    if (elapsed < interval)
        return false;
    // Carrying the remainder keeps frames on a fixed grid: a late frame does not delay the next.
    m_pFrameClock->SetTime(std::fmod(elapsed, interval));
    return true;
}

bool CD3DApplication::CanRender()
{
    if (!m_bWallpaperMode)
        return true;
    if (!m_bMonitorOn)
        return false;
    BOOL running = FALSE;
    if (!Power().QueryScreensaverRunning(&running))
        return true;
    return !running;
}

void CD3DApplication::SleepPrecise(DWORD milliseconds)
{
    timeBeginPeriod(m_uTimerPeriod);
    Sleep(milliseconds);
    timeEndPeriod(m_uTimerPeriod);
}
