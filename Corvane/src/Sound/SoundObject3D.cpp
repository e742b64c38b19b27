/*
 * Places SoundObject sounds in 3-D and answers queries about their buffers. A position comes from
 * SetPosition or from an attached ISoundPositionSource that UpdatePosition polls. It is kept in
 * m_Position in engine axes and sent with y and z exchanged. Distances go through ApplyDistances,
 * which records the requested values and sends the whole m_3DParameters record;
 * SetObjectProperties and SetDistances first fill that record's position and velocity. Without a
 * buffer, the getters that ask DirectSound return zeroed values.
 */
#include "Engine/Sound/SoundObject.h"

#include "LiveSounds.h"
#include "SoundAxes.h"
#include "SoundDevice.h"

#include "Engine/Sound/SoundPositionSource.h"
#include "Engine/Utils/Log.h"

#include <dxerr9.h>

#include <algorithm>
#include <cfloat>

HRESULT SoundObject::SetObjectProperties(float minDistance, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity,
                                         float maxDistance)
{
    // m_Position keeps engine axes for ApplyPosition, while the record takes DirectSound axes.
    m_Position = position;
    m_3DParameters.vPosition = ToDirectSoundAxes(position);
    m_3DParameters.vVelocity = ToDirectSoundAxes(velocity);
    return ApplyDistances(minDistance, maxDistance, true);
}

// A minimum of 0 is raised to FLT_EPSILON. The requested values are recorded even without a 3-D
// buffer, so GetDistances still returns them.
HRESULT SoundObject::ApplyDistances(float minDistance, float maxDistance, bool logFailure)
{
    // DirectSound refuses a minimum distance of 0.
    minDistance = std::max(minDistance, FLT_EPSILON);
    m_fRequestedMinDistance = minDistance;
    m_fRequestedMaxDistance = maxDistance;
    m_3DParameters.flMinDistance = minDistance;
    m_3DParameters.flMaxDistance = maxDistance;
    if (!m_p3DBuffer)
        return E_FAIL;
    const HRESULT result = m_p3DBuffer->SetAllParameters(&m_3DParameters, DS3D_IMMEDIATE);
    if (FAILED(result) && logFailure)
        LogPrint(GlobalLog, "  SoundObject::SetObjectProperties error: SetAllParameters for %s returned %s\n",
                 m_strName.c_str(), DXGetErrorString9A(result));
    return result;
}

void SoundObject::SetPosition(const D3DXVECTOR3& position)
{
    m_Position = position;
    ApplyPosition();
}

// Sends m_Position with y and z exchanged: engine (-2, 1, 0) goes out as (-2, 0, 1).
void SoundObject::ApplyPosition()
{
    // The 3-D parameters record keeps what SetObjectProperties applied.
    if (m_p3DBuffer)
        m_p3DBuffer->SetPosition(m_Position.x, m_Position.z, m_Position.y, DS3D_IMMEDIATE);
}

// A null source is ignored and the old attachment stays. The source is not owned, and it is asked
// for its position at once and again on each UpdatePosition.
void SoundObject::AttachObject(ISoundPositionSource* source)
{
    if (!source)
        return;
    m_pAttachedObject = source;
    UpdatePosition();
}

// When the source returns null, the last position is kept and sent again.
void SoundObject::UpdatePosition()
{
    if (m_pAttachedObject)
    {
        if (const float* position = m_pAttachedObject->GetWorldPosition())
            m_Position = D3DXVECTOR3(position[0], position[1], position[2]);
    }
    ApplyPosition();
}

// Returns the first live sound attached to source, or null. A null source finds a sound that has
// no attachment.
SoundObject* SoundObject::FindByObject(const ISoundPositionSource* source)
{
    for (SoundObject* sound : CLiveSounds::GetInstance()->GetSounds())
    {
        if (sound->m_pAttachedObject == source)
            return sound;
    }
    return nullptr;
}

// The result of GetCaps is ignored, so a failed call leaves the record zeroed.
void SoundObject::GetCaps(DSBCAPS& caps) const
{
    caps = {};
    caps.dwSize = sizeof(caps);
    if (m_pDSBuffer)
        m_pDSBuffer->GetCaps(&caps);
}

// A failed GetCaps leaves the flags at 0, which counts as a software buffer.
bool SoundObject::IsSoftwareBuffer() const
{
    if (!m_pDSBuffer)
        return false;
    DSBCAPS caps;
    GetCaps(caps);
    return !(caps.dwFlags & DSBCAPS_LOCHARDWARE);
}

uint32_t SoundObject::GetFrequency() const
{
    DWORD frequency = 0;
    if (m_pDSBuffer)
        m_pDSBuffer->GetFrequency(&frequency);
    return frequency;
}

HRESULT SoundObject::SetFrequency(uint32_t hertz)
{
    if (!m_pDSBuffer)
        return E_FAIL;
    if (const CSoundDevice* device = CSoundDevice::PeekInstance())
    {
        const DSCAPS& caps = device->GetCaps();
        // Zeroed caps, with a maximum of 0, skip the clamp. With a range of 100 to 200000, a
        // request for 250000 becomes 200000.
        if (caps.dwMinSecondarySampleRate <= caps.dwMaxSecondarySampleRate && caps.dwMaxSecondarySampleRate > 0)
            hertz = std::clamp<uint32_t>(hertz, caps.dwMinSecondarySampleRate, caps.dwMaxSecondarySampleRate);
    }
    return m_pDSBuffer->SetFrequency(hertz);
}

D3DXVECTOR3 SoundObject::GetPosition() const
{
    D3DVECTOR position = {};
    if (m_p3DBuffer)
        m_p3DBuffer->GetPosition(&position);
    return FromDirectSoundAxes(position);
}

// Exchanges y and z as ApplyPosition does; the velocity is not stored in m_3DParameters.
void SoundObject::SetVelocity(float x, float y, float z)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetVelocity(x, z, y, DS3D_IMMEDIATE);
}

D3DXVECTOR3 SoundObject::GetVelocity() const
{
    D3DVECTOR velocity = {};
    if (m_p3DBuffer)
        m_p3DBuffer->GetVelocity(&velocity);
    return FromDirectSoundAxes(velocity);
}

void SoundObject::SetConeAngles(uint32_t insideDegrees, uint32_t outsideDegrees)
{
    if (m_p3DBuffer)
        m_p3DBuffer->SetConeAngles(insideDegrees, outsideDegrees, DS3D_IMMEDIATE);
}

void SoundObject::GetObjectProperties(DS3DBUFFER& parameters) const
{
    parameters = {};
    parameters.dwSize = sizeof(parameters);
    if (m_p3DBuffer)
        m_p3DBuffer->GetAllParameters(&parameters);
}

// The current position and velocity are read back first, so that SetAllParameters in
// ApplyDistances does not move the sound back to what SetObjectProperties last set.
HRESULT SoundObject::SetDistances(float minDistance, float maxDistance)
{
    if (m_p3DBuffer)
    {
        m_p3DBuffer->GetPosition(&m_3DParameters.vPosition);
        m_p3DBuffer->GetVelocity(&m_3DParameters.vVelocity);
    }
    return ApplyDistances(minDistance, maxDistance, true);
}

// Only the two distances are taken from parameters, and a failure is not logged.
HRESULT SoundObject::SetDistances(const DS3DBUFFER& parameters)
{
    return ApplyDistances(parameters.flMinDistance, parameters.flMaxDistance, false);
}

// Returns the values as requested, after the FLT_EPSILON raise, not what DirectSound holds.
void SoundObject::GetDistances(float& minDistance, float& maxDistance) const
{
    minDistance = m_fRequestedMinDistance;
    maxDistance = m_fRequestedMaxDistance;
}

// After the scale is stored, each live sound re-reads its attached source and sends its position
// again.
void SetSoundWorldScale(float scale)
{
    CLiveSounds* live = CLiveSounds::GetInstance();
    live->SetWorldScale(scale);
    for (SoundObject* sound : live->GetSounds())
        sound->UpdatePosition();
}

D3DXVECTOR3 ScaleBySoundWorldScale(const D3DXVECTOR3& v)
{
    return v * CLiveSounds::GetInstance()->GetWorldScale();
}
