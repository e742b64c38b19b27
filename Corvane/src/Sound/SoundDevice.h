// The state behind DirectSound.h: the device, its primary buffer and listener, and what was read
// from them at start-up. One instance a process; tests drop it with ResetSingletons and put a
// device of their own in place of DirectSoundCreate8 with SetCreateFunction.
#pragma once

#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Singleton.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>
#include <functional>
#include <string>

class CSoundDevice : public singleton<CSoundDevice>
{
public:
    // Makes the device as DirectSoundCreate8 does for the default device: S_OK with a reference in
    // *device, or a failure with *device left null.
    using CreateFunction = std::function<HRESULT(IDirectSound8** device)>;

    CSoundDevice();

    void SetCreateFunction(CreateFunction create) { m_Create = std::move(create); }

    HRESULT Init(HWND window);
    HRESULT Release();

    IDirectSound8* GetDevice() const { return m_pDS.Get(); }
    IDirectSound3DListener* GetListener() const { return m_pDSListener.Get(); }
    // The capabilities read at start-up; their secondary sample rates bound sound frequencies.
    const DSCAPS& GetCaps() const { return m_Caps; }

    HRESULT SetDistanceFactor(float metresPerUnit);
    HRESULT SetRolloffFactor(float factor);
    float GetDistanceFactor() const;
    HRESULT SetListenerParameters(const float* position, const float* velocity, const float* front,
                                  const float* top, float dopplerFactor);
    // The listener values last applied, in DirectSound axes.
    const DS3DLISTENER& GetListenerRecord() const { return m_Listener; }

    DSCAPS ReadCaps() const;
    std::string ReadSpeakerConfig() const;
    void ToggleMasterMute();

private:
    HRESULT CreatePrimaryBuffer();

    CreateFunction m_Create;
    ComRef<IDirectSound8> m_pDS;
    ComRef<IDirectSoundBuffer> m_pDSBPrimary;
    ComRef<IDirectSound3DListener> m_pDSListener;
    DS3DLISTENER m_Listener = {};
    DSCAPS m_Caps = {};
    LONG m_lSavedPrimaryVolume = 0;
    bool m_bMasterMuted = false;
    // Successful CoInitialize calls not yet undone: Release balances exactly these, so that COM set
    // up by the program itself stays as it was.
    uint32_t m_uComInitCount = 0;
};
