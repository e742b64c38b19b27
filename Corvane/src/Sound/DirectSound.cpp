/*
 * A flat function interface over the CSoundDevice singleton: each function forwards its arguments
 * and its result to the instance, so callers need no device object of their own.
 */
#include "Engine/Sound/DirectSound.h"

#include "SoundDevice.h"

HRESULT InitDirectSound(HWND window)
{
    // Init's HRESULT passes through unchanged, so callers can test it against S_OK.
    return CSoundDevice::GetInstance()->Init(window);
}

HRESULT ReleaseDirectSound()
{
    return CSoundDevice::GetInstance()->Release();
}

IDirectSound8* GetDirectSound()
{
    // PeekInstance is used here instead of GetInstance, so asking for the device when no instance
    // exists answers nullptr.
    const CSoundDevice* device = CSoundDevice::PeekInstance();
    return device ? device->GetDevice() : nullptr;
}

HRESULT SetDistanceFactor(float metresPerUnit)
{
    return CSoundDevice::GetInstance()->SetDistanceFactor(metresPerUnit);
}

HRESULT SetRolloffFactor(float factor)
{
    return CSoundDevice::GetInstance()->SetRolloffFactor(factor);
}

float GetDistanceFactor()
{
    return CSoundDevice::GetInstance()->GetDistanceFactor();
}

HRESULT SetListenerParameters(const float* position, const float* velocity, const float* front, const float* top,
                              float dopplerFactor)
{
    return CSoundDevice::GetInstance()->SetListenerParameters(position, velocity, front, top, dopplerFactor);
}

DSCAPS GetSoundDeviceBufferCaps()
{
    return CSoundDevice::GetInstance()->ReadCaps();
}

std::string GetSoundDeviceSpeakerConfig()
{
    return CSoundDevice::GetInstance()->ReadSpeakerConfig();
}

void ToggleMasterMute()
{
    CSoundDevice::GetInstance()->ToggleMasterMute();
}
