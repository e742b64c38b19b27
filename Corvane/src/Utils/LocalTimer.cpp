/*
 * Clocks that run off a parent CTimer: each stores its own time and the parent time it last saw,
 * and every GetTime adds the parent's advance since then, times the speed. Frame delta and average
 * are the parent's values scaled by the speed.
 */
#include "Engine/Utils/LocalTimer.h"

namespace
{
// Counts the parent's time since the last read at the given speed.
double FollowParent(CTimer& parent, float speed, double& time, double& lastParentTime)
{
    const double parentTime = parent.GetTime();
    // A parent moving from 10.0 to 10.5 at speed 2 adds 1.0.
    time += (parentTime - lastParentTime) * speed;
    lastParentTime = parentTime;
    return time;
}
}  // namespace

CLocalTimer::CLocalTimer(float speed, float startTime, CTimer* pParent)
    : m_fSpeed(speed), m_dTime(startTime), m_dLastParentTime(pParent->GetTime()), m_pParent(pParent)
{
}

double CLocalTimer::GetTime()
{
    return FollowParent(*m_pParent, m_fSpeed, m_dTime, m_dLastParentTime);
}

void CLocalTimer::SetTime(float time)
{
    m_dTime = time;
    // Re-anchoring drops the parent span that passed before the set.
    m_dLastParentTime = m_pParent->GetTime();
}

void CLocalTimer::SetSpeed(float speed)
{
    // Folds in the span at the old speed first: speed 1 for 2 s, then speed 3 for 1 s, gives 5.
    GetTime();
    m_fSpeed = speed;
}

double CLocalTimer::GetFrameDelta() const
{
    return m_pParent->GetFrameDelta() * m_fSpeed;
}

double CLocalTimer::GetAverageFrameTime() const
{
    return m_pParent->GetAverageFrameTime() * m_fSpeed;
}

CAdjustableLocalTimer::CAdjustableLocalTimer(CTimer* pParent)
    : m_dLastParentTime(pParent->GetTime()), m_pParent(pParent)
{
}

double CAdjustableLocalTimer::GetTime()
{
    return FollowParent(*m_pParent, m_fSpeed, m_dTime, m_dLastParentTime);
}

void CAdjustableLocalTimer::SetTime(float time)
{
    m_dTime = time;
    m_dLastParentTime = m_pParent->GetTime();
}

double CAdjustableLocalTimer::GetFrameDelta() const
{
    return m_pParent->GetFrameDelta() * m_fSpeed;
}
