/*
 * Provides a fake DirectSound device that Install plugs into the sound device singleton's create
 * hook, the buffers it creates and owns, and the 3D buffer and listener reached through a buffer's
 * QueryInterface. State sits in public fields the test reads and sets: parameters stored by
 * setters and returned by getters, call counters, and scripted failures, some single values and
 * some queues consumed one call at a time. A lost buffer blocks Lock and Play until a successful
 * Restore, which overwrites its bytes with kLostByte so a test can see whether the caller refilled
 * them.
 */
#include "FakeDirectSound.h"

#include "Sound/SoundDevice.h"

#include <algorithm>
#include <cstring>

namespace
{
// Every successful QueryInterface and CreateSoundBuffer goes through here, adding one reference to
// the object returned.
template <typename TObject>
HRESULT HandOut(TObject* object, void** ppvObject)
{
    *ppvObject = object;
    object->AddRef();
    return S_OK;
}

// A refused query clears the out pointer, following the COM rule.
HRESULT Refuse(void** ppvObject)
{
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}
}  // namespace

// Cone angles, distances and mode start at the DS3D defaults; the other fields keep their member
// initial values.
CFakeSound3DBuffer::CFakeSound3DBuffer()
{
    Parameters.dwSize = sizeof(Parameters);
    Parameters.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    Parameters.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    Parameters.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    Parameters.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    Parameters.dwMode = DS3DMODE_NORMAL;
}

// IUnknown is refused here; only the 3D buffer interface is answered.
HRESULT CFakeSound3DBuffer::QueryInterface(REFIID riid, void** ppvObject)
{
    return riid == IID_IDirectSound3DBuffer ? HandOut(this, ppvObject) : Refuse(ppvObject);
}

HRESULT CFakeSound3DBuffer::GetAllParameters(LPDS3DBUFFER lpDs3dBuffer)
{
    *lpDs3dBuffer = Parameters;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::GetConeAngles(LPDWORD lpdwInsideConeAngle, LPDWORD lpdwOutsideConeAngle)
{
    *lpdwInsideConeAngle = Parameters.dwInsideConeAngle;
    *lpdwOutsideConeAngle = Parameters.dwOutsideConeAngle;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::GetConeOrientation(LPD3DVECTOR lpvOrientation)
{
    *lpvOrientation = Parameters.vConeOrientation;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::GetConeOutsideVolume(LPLONG lplConeOutsideVolume)
{
    *lplConeOutsideVolume = Parameters.lConeOutsideVolume;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::GetMaxDistance(LPD3DVALUE lpflMaxDistance)
{
    *lpflMaxDistance = Parameters.flMaxDistance;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::GetMinDistance(LPD3DVALUE lpflMinDistance)
{
    *lpflMinDistance = Parameters.flMinDistance;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::GetMode(LPDWORD lpwdMode)
{
    *lpwdMode = Parameters.dwMode;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::GetPosition(LPD3DVECTOR lpvPosition)
{
    *lpvPosition = Parameters.vPosition;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::GetVelocity(LPD3DVECTOR lpvVelocity)
{
    *lpvVelocity = Parameters.vVelocity;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::SetAllParameters(LPCDS3DBUFFER lpcDs3dBuffer, DWORD)
{
    // Counted before the scripted result is checked, so a failing call still counts and stores
    // nothing.
    ++SetAllParametersCalls;
    if (FAILED(SetAllParametersResult))
        return SetAllParametersResult;
    Parameters = *lpcDs3dBuffer;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::SetConeAngles(DWORD dwInsideConeAngle, DWORD dwOutsideConeAngle, DWORD)
{
    // Single-field setters always succeed and store their values without range checks.
    Parameters.dwInsideConeAngle = dwInsideConeAngle;
    Parameters.dwOutsideConeAngle = dwOutsideConeAngle;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD)
{
    Parameters.vConeOrientation = {x, y, z};
    return S_OK;
}

HRESULT CFakeSound3DBuffer::SetConeOutsideVolume(LONG lConeOutsideVolume, DWORD)
{
    Parameters.lConeOutsideVolume = lConeOutsideVolume;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::SetMaxDistance(D3DVALUE flMaxDistance, DWORD)
{
    Parameters.flMaxDistance = flMaxDistance;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::SetMinDistance(D3DVALUE flMinDistance, DWORD)
{
    Parameters.flMinDistance = flMinDistance;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::SetMode(DWORD dwMode, DWORD)
{
    Parameters.dwMode = dwMode;
    return S_OK;
}

HRESULT CFakeSound3DBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD)
{
    Parameters.vPosition = {x, y, z};
    return S_OK;
}

HRESULT CFakeSound3DBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD)
{
    Parameters.vVelocity = {x, y, z};
    return S_OK;
}

// Factors start at the DS3D defaults, facing +z with +y up.
CFakeSoundListener::CFakeSoundListener()
{
    Parameters.dwSize = sizeof(Parameters);
    Parameters.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    Parameters.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    Parameters.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
    Parameters.vOrientFront = {0.0f, 0.0f, 1.0f};
    Parameters.vOrientTop = {0.0f, 1.0f, 0.0f};
}

HRESULT CFakeSoundListener::QueryInterface(REFIID riid, void** ppvObject)
{
    return riid == IID_IDirectSound3DListener ? HandOut(this, ppvObject) : Refuse(ppvObject);
}

HRESULT CFakeSoundListener::GetAllParameters(LPDS3DLISTENER lpListener)
{
    *lpListener = Parameters;
    return S_OK;
}

HRESULT CFakeSoundListener::GetDistanceFactor(LPD3DVALUE lpflDistanceFactor)
{
    *lpflDistanceFactor = Parameters.flDistanceFactor;
    return S_OK;
}

HRESULT CFakeSoundListener::GetDopplerFactor(LPD3DVALUE lpflDopplerFactor)
{
    *lpflDopplerFactor = Parameters.flDopplerFactor;
    return S_OK;
}

HRESULT CFakeSoundListener::GetOrientation(LPD3DVECTOR lpvOrientFront, LPD3DVECTOR lpvOrientTop)
{
    *lpvOrientFront = Parameters.vOrientFront;
    *lpvOrientTop = Parameters.vOrientTop;
    return S_OK;
}

HRESULT CFakeSoundListener::GetPosition(LPD3DVECTOR lpvPosition)
{
    *lpvPosition = Parameters.vPosition;
    return S_OK;
}

HRESULT CFakeSoundListener::GetRolloffFactor(LPD3DVALUE lpflRolloffFactor)
{
    *lpflRolloffFactor = Parameters.flRolloffFactor;
    return S_OK;
}

HRESULT CFakeSoundListener::GetVelocity(LPD3DVECTOR lpvVelocity)
{
    *lpvVelocity = Parameters.vVelocity;
    return S_OK;
}

HRESULT CFakeSoundListener::SetAllParameters(LPCDS3DLISTENER lpcListener, DWORD)
{
    // Counts every call and always stores; this listener's set-all has no scripted failure.
    ++SetAllParametersCalls;
    Parameters = *lpcListener;
    return S_OK;
}

HRESULT CFakeSoundListener::SetDistanceFactor(D3DVALUE flDistanceFactor, DWORD)
{
    // On a scripted failure the old factor stays.
    if (FAILED(SetDistanceFactorResult))
        return SetDistanceFactorResult;
    Parameters.flDistanceFactor = flDistanceFactor;
    return S_OK;
}

HRESULT CFakeSoundListener::SetDopplerFactor(D3DVALUE flDopplerFactor, DWORD)
{
    Parameters.flDopplerFactor = flDopplerFactor;
    return S_OK;
}

HRESULT CFakeSoundListener::SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop,
                                           D3DVALUE yTop, D3DVALUE zTop, DWORD)
{
    Parameters.vOrientFront = {xFront, yFront, zFront};
    Parameters.vOrientTop = {xTop, yTop, zTop};
    return S_OK;
}

HRESULT CFakeSoundListener::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD)
{
    Parameters.vPosition = {x, y, z};
    return S_OK;
}

HRESULT CFakeSoundListener::SetRolloffFactor(D3DVALUE flRolloffFactor, DWORD)
{
    Parameters.flRolloffFactor = flRolloffFactor;
    return S_OK;
}

HRESULT CFakeSoundListener::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD)
{
    Parameters.vVelocity = {x, y, z};
    return S_OK;
}

// Size comes from dwBufferBytes; format and starting frequency come from lpwfxFormat only when one
// is given.
CFakeSoundBuffer::CFakeSoundBuffer(const DSBUFFERDESC& desc) : Flags(desc.dwFlags), Bytes(desc.dwBufferBytes)
{
    if (desc.lpwfxFormat)
    {
        Format = *desc.lpwfxFormat;
        Frequency = Format.nSamplesPerSec;
    }
}

HRESULT CFakeSoundBuffer::QueryInterface(REFIID riid, void** ppvObject)
{
    if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer)
        return HandOut(this, ppvObject);
    // 3D interfaces exist only with DSBCAPS_CTRL3D: a secondary buffer gives its embedded 3D
    // buffer, the primary its embedded listener, and asking either for the other's interface
    // fails.
    if ((Flags & DSBCAPS_CTRL3D) && !IsPrimary() && riid == IID_IDirectSound3DBuffer)
        return HandOut(&Buffer3D, ppvObject);
    if ((Flags & DSBCAPS_CTRL3D) && IsPrimary() && riid == IID_IDirectSound3DListener)
        return HandOut(&Listener, ppvObject);
    return Refuse(ppvObject);
}

HRESULT CFakeSoundBuffer::GetCaps(LPDSBCAPS lpDSBufferCaps)
{
    // LOCSOFTWARE is always added, and the size is the real byte count.
    lpDSBufferCaps->dwFlags = Flags | DSBCAPS_LOCSOFTWARE;
    lpDSBufferCaps->dwBufferBytes = static_cast<DWORD>(Bytes.size());
    return S_OK;
}

HRESULT CFakeSoundBuffer::GetCurrentPosition(LPDWORD lpdwCurrentPlayCursor, LPDWORD lpdwCurrentWriteCursor)
{
    // Both cursors report PlayCursor, which SetCurrentPosition moves and playing does not advance.
    if (lpdwCurrentPlayCursor)
        *lpdwCurrentPlayCursor = PlayCursor;
    if (lpdwCurrentWriteCursor)
        *lpdwCurrentWriteCursor = PlayCursor;
    return S_OK;
}

HRESULT CFakeSoundBuffer::GetFormat(LPWAVEFORMATEX lpwfxFormat, DWORD dwSizeAllocated, LPDWORD lpdwSizeWritten)
{
    // Copies at most sizeof(Format) bytes; with a null format pointer the size is still reported.
    const DWORD size = std::min<DWORD>(dwSizeAllocated, sizeof(Format));
    if (lpwfxFormat)
        std::memcpy(lpwfxFormat, &Format, size);
    if (lpdwSizeWritten)
        *lpdwSizeWritten = size;
    return S_OK;
}

HRESULT CFakeSoundBuffer::GetVolume(LPLONG lplVolume)
{
    *lplVolume = Volume;
    return S_OK;
}

// Pan is not kept: GetPan always reads 0 and SetPan accepts any value.
HRESULT CFakeSoundBuffer::GetPan(LPLONG lplpan)
{
    *lplpan = 0;
    return S_OK;
}

HRESULT CFakeSoundBuffer::GetFrequency(LPDWORD lpdwFrequency)
{
    *lpdwFrequency = Frequency;
    return S_OK;
}

// Looping shows only while playing, so after Stop both bits clear even though Looping keeps its
// value.
HRESULT CFakeSoundBuffer::GetStatus(LPDWORD lpdwStatus)
{
    *lpdwStatus = (Playing ? DSBSTATUS_PLAYING : 0) | (Playing && Looping ? DSBSTATUS_LOOPING : 0) |
                  (Lost ? DSBSTATUS_BUFFERLOST : 0);
    return S_OK;
}

HRESULT CFakeSoundBuffer::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC)
{
    return DSERR_ALREADYINITIALIZED;
}

HRESULT CFakeSoundBuffer::Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1, LPDWORD pdwAudioBytes1,
                               LPVOID* ppvAudioPtr2, LPDWORD pdwAudioBytes2, DWORD)
{
    if (Lost)
        return DSERR_BUFFERLOST;
    // With 100 bytes, offset 100 or length 101 is refused.
    if (dwOffset >= Bytes.size() || dwBytes > Bytes.size())
        return DSERR_INVALIDPARAM;
    // A lock that passes the end goes on at the start.
    const DWORD first = std::min<DWORD>(dwBytes, static_cast<DWORD>(Bytes.size()) - dwOffset);
    *ppvAudioPtr1 = Bytes.data() + dwOffset;
    *pdwAudioBytes1 = first;
    // With 100 bytes, offset 80 and length 40 give 20 bytes at 80 and 20 from the start; when the
    // lock fits, the second pointer is null with length 0.
    if (ppvAudioPtr2)
        *ppvAudioPtr2 = first < dwBytes ? Bytes.data() : nullptr;
    if (pdwAudioBytes2)
        *pdwAudioBytes2 = dwBytes - first;
    return S_OK;
}

HRESULT CFakeSoundBuffer::Play(DWORD, DWORD, DWORD dwFlags)
{
    if (Lost)
        return DSERR_BUFFERLOST;
    // A refused Play is not counted; each success replaces the looping flag with this call's.
    ++PlayCalls;
    Playing = true;
    Looping = (dwFlags & DSBPLAY_LOOPING) != 0;
    return S_OK;
}

HRESULT CFakeSoundBuffer::SetCurrentPosition(DWORD dwNewPosition)
{
    // With 100 bytes, 99 is accepted and 100 refused.
    if (dwNewPosition >= Bytes.size())
        return DSERR_INVALIDPARAM;
    PlayCursor = dwNewPosition;
    return S_OK;
}

HRESULT CFakeSoundBuffer::SetFormat(LPCWAVEFORMATEX lpcfxFormat)
{
    // Only the primary's format changes, and its Frequency is left as it was.
    if (!IsPrimary())
        return DSERR_INVALIDCALL;
    Format = *lpcfxFormat;
    return S_OK;
}

HRESULT CFakeSoundBuffer::SetVolume(LONG lVolume)
{
    // Every request is recorded first, refused ones included; a scripted failure wins over the
    // range check.
    VolumeCalls.push_back(lVolume);
    if (FAILED(SetVolumeResult))
        return SetVolumeResult;
    if (lVolume < DSBVOLUME_MIN || lVolume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    Volume = lVolume;
    return S_OK;
}

HRESULT CFakeSoundBuffer::SetPan(LONG)
{
    return S_OK;
}

HRESULT CFakeSoundBuffer::SetFrequency(DWORD dwFrequency)
{
    // DSBFREQUENCY_ORIGINAL goes back to the format's rate; any other value is stored as given.
    Frequency = dwFrequency == DSBFREQUENCY_ORIGINAL ? Format.nSamplesPerSec : dwFrequency;
    return S_OK;
}

HRESULT CFakeSoundBuffer::Stop()
{
    // The cursor and Looping flag are kept.
    Playing = false;
    return S_OK;
}

HRESULT CFakeSoundBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD)
{
    return S_OK;
}

HRESULT CFakeSoundBuffer::Restore()
{
    // Counted even when failing; each call consumes one queued result, S_OK once the queue is
    // empty.
    ++RestoreCalls;
    HRESULT result = S_OK;
    if (!RestoreResults.empty())
    {
        result = RestoreResults.front();
        RestoreResults.pop_front();
    }
    // Only a successful Restore of a lost buffer clears the flag and overwrites every byte;
    // restoring a buffer that is not lost keeps its contents.
    if (SUCCEEDED(result) && Lost)
    {
        Lost = false;
        std::fill(Bytes.begin(), Bytes.end(), kLostByte);
    }
    return result;
}

CFakeDirectSound::CFakeDirectSound()
{
    // Claims 16-bit stereo primary and secondary buffers over the full DSBFREQUENCY range; tests
    // edit Caps to narrow this.
    Caps.dwSize = sizeof(Caps);
    Caps.dwFlags = DSCAPS_PRIMARY16BIT | DSCAPS_PRIMARYSTEREO | DSCAPS_SECONDARY16BIT | DSCAPS_SECONDARYSTEREO;
    Caps.dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    Caps.dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
}

void CFakeDirectSound::Install()
{
    // The hook captures this fixture by pointer; each creation is counted and either fails with
    // CreateResult or hands out this object with an added reference.
    CSoundDevice::GetInstance()->SetCreateFunction([this](IDirectSound8** device) {
        ++CreateCalls;
        if (FAILED(CreateResult))
            return CreateResult;
        *device = this;
        AddRef();
        return S_OK;
    });
}

HRESULT CFakeDirectSound::QueryInterface(REFIID riid, void** ppvObject)
{
    if (riid == IID_IUnknown || riid == IID_IDirectSound || riid == IID_IDirectSound8)
        return HandOut(this, ppvObject);
    return Refuse(ppvObject);
}

HRESULT CFakeDirectSound::CreateSoundBuffer(LPCDSBUFFERDESC lpcDSBufferDesc, LPLPDIRECTSOUNDBUFFER lplpDirectSoundBuffer,
                                            IUnknown*)
{
    *lplpDirectSoundBuffer = nullptr;
    // Primary requests are recorded by flags and may be refused for volume control; all accepted
    // ones share the buffer made on the first, even when later flags differ.
    if (lpcDSBufferDesc->dwFlags & DSBCAPS_PRIMARYBUFFER)
    {
        PrimaryRequests.push_back(lpcDSBufferDesc->dwFlags);
        if (RefuseVolumePrimary && (lpcDSBufferDesc->dwFlags & DSBCAPS_CTRLVOLUME))
            return DSERR_CONTROLUNAVAIL;
        if (!m_pPrimary)
            m_pPrimary = std::make_unique<CFakeSoundBuffer>(*lpcDSBufferDesc);
        return HandOut(m_pPrimary.get(), reinterpret_cast<void**>(lplpDirectSoundBuffer));
    }
    // A queued failure ends the call, while a queued success still goes through the checks below.
    if (!CreateBufferResults.empty())
    {
        const HRESULT result = CreateBufferResults.front();
        CreateBufferResults.pop_front();
        if (FAILED(result))
            return result;
    }
    // A size below DSBSIZE_MIN or a missing format is refused only after the queue has been
    // consumed.
    if (lpcDSBufferDesc->dwBufferBytes < DSBSIZE_MIN || !lpcDSBufferDesc->lpwfxFormat)
        return DSERR_INVALIDPARAM;
    // Each accepted secondary buffer is kept until the fake is destroyed.
    m_Buffers.push_back(std::make_unique<CFakeSoundBuffer>(*lpcDSBufferDesc));
    return HandOut(m_Buffers.back().get(), reinterpret_cast<void**>(lplpDirectSoundBuffer));
}

HRESULT CFakeDirectSound::GetCaps(LPDSCAPS lpDSCaps)
{
    *lpDSCaps = Caps;
    return S_OK;
}

HRESULT CFakeDirectSound::GetSpeakerConfig(LPDWORD lpdwSpeakerConfig)
{
    // A scripted failure leaves the output untouched.
    if (FAILED(SpeakerConfigResult))
        return SpeakerConfigResult;
    *lpdwSpeakerConfig = SpeakerConfig;
    return S_OK;
}
