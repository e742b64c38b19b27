/*
 * Produces a three-axis noise value from three per-axis timers, for the noise modifiers. The
 * amplitude and range setters choose bipolar or unit-range output and mark as active each axis
 * whose bound is large enough. Activate only sets those flags and never clears them. Evaluate
 * samples ImprovedNoise3 for each active axis, maps and scales the result, then multiplies it by a
 * multiplier that FadeTo moves linearly over time. The position that frequency scales is read from
 * m_Position, which the modifiers set before evaluating.
 */
#include "Engine/Scene/Animation/NoiseCoord.h"

#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Animation/ImprovedNoise.h"
#include "Engine/Utils/FloatMath.h"

namespace
{
// The smallest normal float marks a phase that was not taken yet.
constexpr float kPhaseNotTaken = 1.1754944e-38f;
// An axis takes part in Evaluate only when its amplitude or a range bound is larger than this in
// magnitude; a bound of 1e-7 leaves the axis off.
constexpr float kActiveThreshold = 1e-6f;
}  // namespace

CNoiseCoord::CNoiseCoord() : m_Phase(kPhaseNotTaken, kPhaseNotTaken, kPhaseNotTaken)
{
}

void CNoiseCoord::SetSpeed(float speed)
{
    SetSpeed(speed, speed, speed);
}

void CNoiseCoord::SetSpeed(float x, float y, float z)
{
    m_TimerX.SetSpeed(x);
    m_TimerY.SetSpeed(y);
    m_TimerZ.SetSpeed(z);
}

void CNoiseCoord::SetSpeed(const D3DXVECTOR3& speed)
{
    SetSpeed(speed.x, speed.y, speed.z);
}

D3DXVECTOR3 CNoiseCoord::GetSpeed() const
{
    return D3DXVECTOR3(static_cast<float>(m_TimerX.GetSpeed()), static_cast<float>(m_TimerY.GetSpeed()),
                       static_cast<float>(m_TimerZ.GetSpeed()));
}

void CNoiseCoord::SetFrequency(float frequency)
{
    m_Frequency = D3DXVECTOR3(frequency, frequency, frequency);
}

void CNoiseCoord::SetPhase(float phase)
{
    m_InitialPhase = D3DXVECTOR3(phase, phase, phase);
}

void CNoiseCoord::SetPhase(float x, float y, float z)
{
    m_InitialPhase = D3DXVECTOR3(x, y, z);
}

void CNoiseCoord::SetAmplitude(float amplitude)
{
    SetAmplitude(D3DXVECTOR3(amplitude, amplitude, amplitude));
}

void CNoiseCoord::SetAmplitude(float x, float y, float z)
{
    SetAmplitude(D3DXVECTOR3(x, y, z));
}

void CNoiseCoord::SetAmplitude(const D3DXVECTOR3& amplitude)
{
    m_Amplitude = amplitude;
    // Amplitude mode keeps the noise signed, so amplitude 0.5 gives values within about ±0.5.
    m_bBipolar = true;
    m_bRangeMode = false;
    Activate(amplitude);
}

void CNoiseCoord::SetRange(const D3DXVECTOR3& high, const D3DXVECTOR3& low)
{
    // High is kept in m_Amplitude, so GetRange hands it back as its second argument, after low.
    m_Amplitude = high;
    m_RangeLow = low;
    m_bBipolar = false;
    m_bRangeMode = true;
    // Either bound alone can turn an axis on.
    Activate(high);
    Activate(low);
}

void CNoiseCoord::GetRange(D3DXVECTOR3& low, D3DXVECTOR3& high) const
{
    low = m_RangeLow;
    high = m_Amplitude;
}

void CNoiseCoord::Activate(const D3DXVECTOR3& values)
{
    for (int axis = 0; axis < 3; ++axis)
        if (FabsF(values[axis]) > kActiveThreshold)
            m_bActive[axis] = true;
}

void CNoiseCoord::FadeTo(float target, float seconds)
{
    // Zero, negative and tiny durations apply the target at once and cancel any running fade.
    if (seconds < kFloatEpsilon)
    {
        m_fMultiplier = target;
        m_bFading = false;
        return;
    }
    m_fFadeFrom = m_fMultiplier;
    m_fFadeTo = target;
    m_bFading = true;
    // At speed 1 / seconds the fade timer reaches 1 exactly when the fade should end; FadeTo(0, 2)
    // from 1 reads 0.5 after one second.
    m_FadeTimer.SetTime(0);
    m_FadeTimer.SetSpeed(1.0f / seconds);
}

D3DXVECTOR3 CNoiseCoord::Evaluate()
{
    // The phase is taken on the first Evaluate, so SetPhase after that call no longer changes the
    // output.
    if (m_Phase.x == kPhaseNotTaken)
        m_Phase = m_InitialPhase;
    const float tx = static_cast<float>(m_TimerX.GetTime());
    const float ty = static_cast<float>(m_TimerY.GetTime());
    const float tz = static_cast<float>(m_TimerZ.GetTime());
    const D3DXVECTOR3 p(m_Position.x * m_Frequency.x, m_Position.y * m_Frequency.y, m_Position.z * m_Frequency.z);
    D3DXVECTOR3 value(0, 0, 0);
    // Each axis feeds its own timer into a different argument slot, so the three axes sample
    // unrelated parts of the noise field.
    if (m_bActive[0])
        value.x = ImprovedNoise3(p.y, p.z, tx + m_Phase.x);
    if (m_bActive[1])
        value.y = ImprovedNoise3(p.x, ty + m_Phase.y, p.z);
    if (m_bActive[2])
        value.z = ImprovedNoise3(tz + m_Phase.z, p.x, p.y);
    // Maps noise from [-1, 1] onto [0, 1]; for example, -0.2 becomes 0.4. Inactive axes go from 0
    // to 0.5 here, and the loop below leaves them at that value.
    if (!m_bBipolar)
        value = (value + D3DXVECTOR3(1, 1, 1)) * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!m_bActive[axis])
            continue;
        // In range mode, low 1, high 2 and a value of 0.4 give 1 + 1 * 0.4 = 1.4.
        value[axis] = m_bRangeMode ? (m_Amplitude[axis] - m_RangeLow[axis]) * value[axis] + m_RangeLow[axis]
                                   : value[axis] * m_Amplitude[axis];
    }
    if (m_bFading)
    {
        const float t = static_cast<float>(m_FadeTimer.GetTime());
        // The fade timer is read only inside Evaluate. Once it reaches 1, the multiplier snaps to
        // the target and fading ends.
        if (t < 1)
            m_fMultiplier = m_fFadeFrom + t * (m_fFadeTo - m_fFadeFrom);
        else
        {
            m_bFading = false;
            m_fMultiplier = m_fFadeTo;
        }
    }
    return value * m_fMultiplier;
}
