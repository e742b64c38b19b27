#include "SoundDevice.h"

#include "SoundAxes.h"

#include "Engine/Utils/Log.h"

#include <dxerr9.h>

HRESULT CSoundDevice::SetDistanceFactor(float metresPerUnit)
{
    if (!m_pDSListener)
        return E_FAIL;
    const HRESULT result = m_pDSListener->SetDistanceFactor(metresPerUnit, DS3D_IMMEDIATE);
    if (FAILED(result))
        LogPrint(GlobalLog, "  SetDistanceFactor error: SetDistanceFactor returned %s\n", DXGetErrorString9A(result));
    m_Listener.flDistanceFactor = metresPerUnit;
    return result;
}

HRESULT CSoundDevice::SetRolloffFactor(float factor)
{
    if (!m_pDSListener)
        return E_FAIL;
    const HRESULT result = m_pDSListener->SetRolloffFactor(factor, DS3D_IMMEDIATE);
    if (FAILED(result))
        LogPrint(GlobalLog, "  SetRolloffFactor error: SetRolloffFactor returned %s\n", DXGetErrorString9A(result));
    m_Listener.flRolloffFactor = factor;
    return result;
}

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
    m_Listener.vPosition = ToDirectSoundAxes(position);
    m_Listener.vVelocity = ToDirectSoundAxes(velocity);
    m_Listener.vOrientFront = ToDirectSoundAxes(front);
    m_Listener.vOrientTop = ToDirectSoundAxes(top);
    m_Listener.flDopplerFactor = dopplerFactor;
    return m_pDSListener->SetAllParameters(&m_Listener, DS3D_IMMEDIATE);
}
