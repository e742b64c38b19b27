// The shared noise source of the noise modifiers: three channels of improved noise, each sampled
// at a point in space (position x frequency) and a time of its own clock plus a phase, then scaled
// by an amplitude (or mapped onto a range) and a common multiplier that can fade. A channel is
// computed only once an amplitude or range made it active. Main thread only.
//   noise.SetSpeed(0.5f);
//   noise.SetAmplitude(0.1f, 0.0f, 0.2f);
//   const D3DXVECTOR3 value = noise.Evaluate();
#pragma once

#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

class CNoiseCoord
{
public:
    CNoiseCoord();

    void SetPosition(float x, float y, float z) { m_Position = D3DXVECTOR3(x, y, z); }
    // The speed of the channel clocks.
    void SetSpeed(float speed);
    void SetSpeed(float x, float y, float z);
    void SetSpeed(const D3DXVECTOR3& speed);
    D3DXVECTOR3 GetSpeed() const;
    void SetFrequency(float frequency);
    void SetFrequency(const D3DXVECTOR3& frequency) { m_Frequency = frequency; }
    const D3DXVECTOR3& GetFrequency() const { return m_Frequency; }
    // The phase the channels take at their first evaluation.
    void SetPhase(float phase);
    void SetPhase(float x, float y, float z);
    void SetPhase(const D3DXVECTOR3& phase) { m_InitialPhase = phase; }
    // Noise times the amplitude, -1 to 1 before it; a channel whose amplitude exceeds 1e-6 becomes
    // active (and stays so).
    void SetAmplitude(float amplitude);
    void SetAmplitude(float x, float y, float z);
    void SetAmplitude(const D3DXVECTOR3& amplitude);
    const D3DXVECTOR3& GetAmplitude() const { return m_Amplitude; }
    // Noise mapped to 0 to 1, then onto low to high per channel.
    void SetRange(const D3DXVECTOR3& high, const D3DXVECTOR3& low);
    void GetRange(D3DXVECTOR3& low, D3DXVECTOR3& high) const;
    // Moves the multiplier linearly to the target over the seconds; under one float epsilon at once.
    void FadeTo(float target, float seconds);
    float GetMultiplier() const { return m_fMultiplier; }

    // The current three values (0 on an inactive channel, 0.5 times the multiplier in range mode).
    D3DXVECTOR3 Evaluate();

private:
    void Activate(const D3DXVECTOR3& values);

    CLocalTimer m_TimerX;
    CLocalTimer m_TimerY;
    CLocalTimer m_TimerZ;
    D3DXVECTOR3 m_Phase;
    D3DXVECTOR3 m_Position{0, 0, 0};
    D3DXVECTOR3 m_Frequency{0, 0, 0};
    D3DXVECTOR3 m_InitialPhase{0, 0, 0};
    D3DXVECTOR3 m_Amplitude{0, 0, 0};
    D3DXVECTOR3 m_RangeLow{0, 0, 0};
    bool m_bBipolar = true;
    bool m_bRangeMode = false;
    bool m_bActive[3] = {false, false, false};
    float m_fMultiplier = 1;
    bool m_bFading = false;
    CLocalTimer m_FadeTimer;
    float m_fFadeFrom = 0;
    float m_fFadeTo = 0;
};
