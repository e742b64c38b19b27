// One sound effect held completely in memory: a static DirectSound buffer filled once from a sound
// reader, optionally with 3-D control so that DirectSound places it relative to the listener. It
// plays once, looped or a number of times, has a volume in percent mapped into its own range, can
// be muted and can follow a position source. Every live sound object stands in one process-wide
// list (in creation order), through which the set is muted and updated each frame:
//   SoundObject splash;
//   if (SUCCEEDED(splash.Create(204, "splash_1_01.ogg", SoundObject::kOggVorbis, false, false)))
//       splash.PlayBuffer(false);
//   SoundObject::UpdateAll();   // once a frame
// A sound whose creation failed keeps no buffer: every operation on it fails or does nothing.
// Main thread only.
#pragma once

#include "Engine/Sound/SoundLoadingProgress.h"
#include "Engine/Sound/SoundRead.h"
#include "Engine/Utils/ComRef.h"

#include <windows.h>
#include <d3dx9math.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>
#include <memory>
#include <string>

class ISoundPositionSource;

class SoundObject
{
public:
    // Kinds of sound data.
    static constexpr int kWave = 0;
    static constexpr int kOggVorbis = 1;

    using CLoadingProgressHandler = CSoundLoadingProgressHandler;

    SoundObject();
    SoundObject(const SoundObject&) = delete;
    SoundObject& operator=(const SoundObject&) = delete;
    // Does not stop the buffer: owners stop it first.
    ~SoundObject();

    // name may be empty: the sound is then called "Sound id <resourceId>" in messages.
    HRESULT Create(uint16_t resourceId, const std::string& name, int kind, bool is3D, bool frequencyControl);
    // The same with a reader of the caller's choice (kind is then the reader's): it is opened with
    // the resource id and name, read into the buffer and closed; a lost buffer reopens it.
    HRESULT CreateWithReader(std::unique_ptr<CSoundRead> reader, uint16_t resourceId, const std::string& name,
                             bool is3D, bool frequencyControl);
    static void SetLoadingProgressHandler(CLoadingProgressHandler* handler);
    // Takes the handler out when it is still the one set, so that no loader reports to it after it
    // is gone.
    static void ReleaseLoadingProgressHandler(const CLoadingProgressHandler* handler);

    // A sound that is already playing starts again from the beginning, when it has 3-D control.
    HRESULT PlayBuffer(bool looped);
    // Plays count times in a row (the next play starts within a frame of the end, in Update).
    HRESULT PlayBufferRepeat(int count);
    // Stops, rewinds and ends a repeated play.
    HRESULT StopBuffer();
    bool IsPlaying() const;
    // Only for a sound with 3-D control: E_FAIL and -1.0 otherwise.
    HRESULT SetPlayPosition(float seconds);
    float GetPlayPosition() const;
    float GetDuration() const { return m_fDuration; }
    int GetRepeatCount() const { return m_iRepeatCount; }

    // The volume is kept also without a buffer and while muted; unmuting applies the newest.
    HRESULT SetVolume(uint32_t percent);
    // The buffer's actual level: the mapped volume, 0 while muted.
    uint32_t GetVolume() const;
    // The range the 0-100 volume maps into; applied at once unless applyNow is false.
    void SetVolumeRange(uint32_t minimum, uint32_t maximum, bool applyNow = true);
    void ToggleMute();
    static void ToggleMuteAll();

    // Position and velocity in engine axes; the minimum distance is at least FLT_EPSILON.
    HRESULT SetObjectProperties(float minDistance, const D3DXVECTOR3& position, const D3DXVECTOR3& velocity,
                                float maxDistance);
    void SetPosition(const D3DXVECTOR3& position);
    // From now on the sound takes the source's position in Update (applied at once). The source
    // must outlive the attachment.
    void AttachObject(ISoundPositionSource* source);
    void DetachObject() { m_pAttachedObject = nullptr; }
    ISoundPositionSource* GetAttachedObject() const { return m_pAttachedObject; }
    static SoundObject* FindByObject(const ISoundPositionSource* source);

    // The per-frame step: follow the attached source, start the next of a repeated play.
    void Update();
    static void UpdateAll();

    std::string GetName() const { return m_strName; }
    uint16_t GetResourceId() const { return m_uResourceId; }
    void GetCaps(DSBCAPS& caps) const;
    bool IsSoftwareBuffer() const;
    bool Is3D() const { return static_cast<bool>(m_p3DBuffer); }
    uint32_t GetFrequency() const;
    uint32_t GetBaseFrequency() const { return m_uBaseFrequency; }
    // Clamped into the device's secondary sample rates.
    HRESULT SetFrequency(uint32_t hertz);
    D3DXVECTOR3 GetPosition() const;
    void SetVelocity(float x, float y, float z);
    D3DXVECTOR3 GetVelocity() const;
    void SetConeAngles(uint32_t insideDegrees, uint32_t outsideDegrees);
    void GetObjectProperties(DS3DBUFFER& parameters) const;
    // Keeps the 3-D buffer's position and velocity and applies new distances.
    HRESULT SetDistances(float minDistance, float maxDistance);
    // Takes only the record's distances.
    HRESULT SetDistances(const DS3DBUFFER& parameters);
    void GetDistances(float& minDistance, float& maxDistance) const;
    // Applies the attached source's position, else the stored one.
    void UpdatePosition();

private:
    HRESULT CreateStaticBuffer(std::unique_ptr<CSoundRead> reader, bool is3D, bool frequencyControl);
    HRESULT OpenReader();
    HRESULT FillBuffer();
    HRESULT RestoreBuffers();
    HRESULT RefillBuffer();
    HRESULT StartPlay(DWORD playFlags);
    void ApplyPosition();
    HRESULT ApplyDistances(float minDistance, float maxDistance, bool logFailure);
    uint32_t MapVolume(uint32_t percent) const;

    ComRef<IDirectSoundBuffer> m_pDSBuffer;
    ComRef<IDirectSound3DBuffer> m_p3DBuffer;
    // The values last applied to the 3-D buffer, in DirectSound axes.
    DS3DBUFFER m_3DParameters = {};
    uint32_t m_uSize = 0;
    float m_fDuration = 0.0f;
    std::unique_ptr<CSoundRead> m_pReader;
    bool m_bReaderOpen = false;
    // The buffer came back from a loss and is not filled again yet: it must not play.
    bool m_bRefillPending = false;
    bool m_bPlaying = false;
    std::string m_strName;
    uint32_t m_uMinVolume = 0;
    uint32_t m_uMaxVolume = 100;
    uint32_t m_uVolume = 100;
    bool m_bMuted = false;
    int m_iRepeatCount = 0;
    D3DXVECTOR3 m_Position = {0.0f, 0.0f, 0.0f};
    ISoundPositionSource* m_pAttachedObject = nullptr;
    uint32_t m_uBaseFrequency = 0;
    bool m_bLooped = false;
    float m_fRequestedMinDistance = 0.0f;
    float m_fRequestedMaxDistance = 0.0f;
    // What the reader opens (the name may be empty), also when a lost buffer is filled again.
    uint16_t m_uResourceId = 0;
    std::string m_strSourceName;
};

// A process-wide scale of the sound world (1.0 at start). Setting it applies every live sound's
// position again; ScaleBySoundWorldScale multiplies a vector by it.
void SetSoundWorldScale(float scale);
D3DXVECTOR3 ScaleBySoundWorldScale(const D3DXVECTOR3& v);
