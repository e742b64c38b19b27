/*
 * Sets the listener of CSoundDevice: the distance factor and the rolloff factor one at a time, or
 * a whole set of listener parameters given in engine axes. Each setter writes into m_Listener, and
 * SetListenerParameters sends that record whole with SetAllParameters, so factors set earlier
 * carry over. Every setter returns E_FAIL when Init has made no listener.
 */
#include "SoundDevice.h"

#include "SoundAxes.h"

#include "Engine/Utils/Log.h"

#include <dxerr9.h>

namespace
{
using FactorSetter = HRESULT (STDMETHODCALLTYPE IDirectSound3DListener::*)(D3DVALUE, DWORD);

// The factor is recorded whatever DirectSound answers, so that the next SetAllParameters of the
// listener applies it again.
HRESULT SetListenerFactor(IDirectSound3DListener* listener, FactorSetter setter, const char* failureFormat,
                          float factor, D3DVALUE& recorded)
{
    // Without a listener nothing is recorded either.
    if (!listener)
        return E_FAIL;
    // The setter is called through a member pointer. DS3D_IMMEDIATE applies the value at once
    // instead of waiting for a later commit.
    const HRESULT result = (listener->*setter)(factor, DS3D_IMMEDIATE);
    if (FAILED(result))
        LogPrint(GlobalLog, failureFormat, DXGetErrorString9A(result));
    recorded = factor;
    return result;
}
}  // namespace

HRESULT CSoundDevice::SetDistanceFactor(float metresPerUnit)
{
    return SetListenerFactor(m_pDSListener.Get(), &IDirectSound3DListener::SetDistanceFactor,
                             "  SetDistanceFactor error: SetDistanceFactor returned %s\n", metresPerUnit,
                             m_Listener.flDistanceFactor);
}

HRESULT CSoundDevice::SetRolloffFactor(float factor)
{
    return SetListenerFactor(m_pDSListener.Get(), &IDirectSound3DListener::SetRolloffFactor,
                             "  SetRolloffFactor error: SetRolloffFactor returned %s\n", factor,
                             m_Listener.flRolloffFactor);
}

// Asks DirectSound instead of reading the record, so this returns 0 when there is no listener or
// the call fails, even after a factor was recorded.
float CSoundDevice::GetDistanceFactor() const
{
    if (!m_pDSListener)
        return 0.0f;
    D3DVALUE factor = 0.0f;
    const HRESULT result = m_pDSListener->GetDistanceFactor(&factor);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "  GetDistanceFactor error: GetDistanceFactor returned %s\n", DXGetErrorString9A(result));
        return 0.0f;
    }
    return factor;
}

HRESULT CSoundDevice::SetListenerParameters(const float* position, const float* velocity, const float* front,
                                            const float* top, float dopplerFactor)
{
    if (!m_pDSListener)
        return E_FAIL;
    // Each vector passes through ToDirectSoundAxes, so the record holds DirectSound axes.
    m_Listener.vPosition = ToDirectSoundAxes(position);
    m_Listener.vVelocity = ToDirectSoundAxes(velocity);
    m_Listener.vOrientFront = ToDirectSoundAxes(front);
    m_Listener.vOrientTop = ToDirectSoundAxes(top);
    // The distance and rolloff factors are not passed in; they keep what Init read or what the
    // setters above recorded.
    m_Listener.flDopplerFactor = dopplerFactor;
    return m_pDSListener->SetAllParameters(&m_Listener, DS3D_IMMEDIATE);
}
