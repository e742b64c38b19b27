/*
 * Automatic camera changes: the selector holds one index per camera and gives the current and the
 * next, Update moves to the next once the timer passes the period and restarts it, and the fade is
 * read from that same timer.
 */
#include "Cameras/CameraSwitcher.h"

#include <algorithm>

CCameraSwitcher::CCameraSwitcher(std::vector<Camera*> cameras, CTimer* clock)
    : m_Timer(1.0f, 0.0f, clock), m_Cameras(std::move(cameras))
{
    for (int i = 0; i < GetCameraCount(); ++i)
        m_Selector.AddItem(i);
    m_nCurrent = m_Selector.PickNext();
    m_nNext = m_Selector.PickNext();
}

void CCameraSwitcher::SetTimes(float period, float blackTime)
{
    m_fPeriod = period;
    m_fBlackTime = blackTime;
}

void CCameraSwitcher::Update()
{
    // Strictly past: at exactly the period there is no cut, and with period 0 any frame whose
    // timer is above 0 cuts.
    if (m_Timer.GetTime() <= static_cast<double>(m_fPeriod))
        return;
    m_nCurrent = m_nNext;
    m_nNext = m_Selector.PickNext();
    m_Timer.SetTime(0.0f);
}

float CCameraSwitcher::GetFadeFactor()
{
    const float time = static_cast<float>(m_Timer.GetTime());
    const float half = m_fBlackTime * 0.5f;
    // Rising edge: black time 3 gives half 1.5, so t 0.75 gives 0.5.
    if (time < half)
        return std::max(0.0f, time / half);
    const float left = m_fPeriod - time;
    // Past the period, left is negative and the clamp gives 0 until Update restarts the timer.
    if (left < half)
        return std::max(0.0f, left / half);
    return 1.0f;
}

Camera* CCameraSwitcher::GetCamera(int number) const
{
    const int index = number < 0 ? m_nCurrent : number;
    return index < GetCameraCount() ? m_Cameras[index] : nullptr;
}
