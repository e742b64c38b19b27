// The program's one DirectSound 8 device with its primary buffer and 3-D listener, for the whole
// process. The shell calls InitDirectSound when it sets up sound (a negative result means no
// sound), SetDistanceFactor once the scene is loaded, SetListenerParameters every frame and
// ReleaseDirectSound at teardown; sound objects and music streams create their buffers on
// GetDirectSound. Vectors are given in engine axes (Z up) and handed to DirectSound as (x, z, y).
// Main thread only.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <string>

HRESULT InitDirectSound(HWND window);
// Restores a master-muted output, releases the primary buffer, the listener and the device.
HRESULT ReleaseDirectSound();
// Null before InitDirectSound has made the device and after ReleaseDirectSound.
IDirectSound8* GetDirectSound();

// E_FAIL without a listener. The factor is kept even when DirectSound refuses it, so that the next
// SetListenerParameters applies it again.
HRESULT SetDistanceFactor(float metresPerUnit);
HRESULT SetRolloffFactor(float factor);
// 0 without a listener or when DirectSound cannot tell.
float GetDistanceFactor();
// position, velocity, front and top: three floats each.
HRESULT SetListenerParameters(const float* position, const float* velocity, const float* front,
                              const float* top, float dopplerFactor);

DSCAPS GetSoundDeviceBufferCaps();
// The speaker arrangement as an English sentence, "unknown speaker config" when it cannot be read.
std::string GetSoundDeviceSpeakerConfig();
// Switches the whole output off and on through the primary buffer's volume.
void ToggleMasterMute();
