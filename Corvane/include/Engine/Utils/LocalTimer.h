// Clocks that follow a parent clock (normally the global game clock) at a speed of their own.
// They advance only when read, so a parent that stands still holds them too.
#pragma once

#include "Engine/Utils/GlobalTimer.h"

class CLocalTimer : public CTimer
{
public:
    // The parent is borrowed and must outlive the clock.
    explicit CLocalTimer(float speed = 1.0f, float startTime = 0.0f, CTimer* pParent = GetGlobalTimer());

    // Counts the time so far at the old speed before switching.
    void SetSpeed(float speed) override;
    double GetSpeed() const override { return m_fSpeed; }
    double GetTime() override;
    void SetTime(float time) override;
    double GetFrameDelta() const override;
    double GetAverageFrameTime() const override;

private:
    float m_fSpeed;
    double m_dTime;
    double m_dLastParentTime;
    CTimer* m_pParent;
};

// A local clock that can also be pushed forward by hand (the music fades use it). A new speed
// applies to the span since the last read as well.
class CAdjustableLocalTimer : public CTimer
{
public:
    // The parent is borrowed and must outlive the clock.
    explicit CAdjustableLocalTimer(CTimer* pParent = GetGlobalTimer());

    void SetSpeed(float speed) override { m_fSpeed = speed; }
    double GetSpeed() const override { return m_fSpeed; }
    double GetTime() override;
    void SetTime(float time) override;
    double GetFrameDelta() const override;

    void AddTime(float delta) { m_dTime += delta; }

private:
    float m_fSpeed = 1;
    double m_dTime = 0;
    double m_dLastParentTime;
    CTimer* m_pParent;
};
