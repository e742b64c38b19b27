// Scripted stand-ins for DirectSound: a device whose primary buffer carries a listener and whose
// secondary buffers keep their bytes, volume, play state and 3-D parameters in memory, with
// results a test can script (a primary buffer refused with volume control, lost buffers, failing
// calls). Install() makes the sound device start-up use it instead of DirectSoundCreate8. The test
// owns every object: AddRef and Release only count.
//
//   CFakeDirectSound device;
//   device.Install();
//   InitDirectSound(window);
//   device.Buffer(0).Lost = true;
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <deque>
#include <memory>
#include <vector>

// Counts references and answers QueryInterface for the interfaces its owner names.
template <typename TInterface>
class CFakeSoundObject : public TInterface
{
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_uReferences; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_uReferences; }
    ULONG GetReferences() const { return m_uReferences; }

private:
    ULONG m_uReferences = 0;
};

class CFakeSound3DBuffer : public CFakeSoundObject<IDirectSound3DBuffer>
{
public:
    CFakeSound3DBuffer();

    DS3DBUFFER Parameters = {};
    HRESULT SetAllParametersResult = S_OK;
    int SetAllParametersCalls = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    HRESULT STDMETHODCALLTYPE GetAllParameters(LPDS3DBUFFER lpDs3dBuffer) override;
    HRESULT STDMETHODCALLTYPE GetConeAngles(LPDWORD lpdwInsideConeAngle, LPDWORD lpdwOutsideConeAngle) override;
    HRESULT STDMETHODCALLTYPE GetConeOrientation(LPD3DVECTOR lpvOrientation) override;
    HRESULT STDMETHODCALLTYPE GetConeOutsideVolume(LPLONG lplConeOutsideVolume) override;
    HRESULT STDMETHODCALLTYPE GetMaxDistance(LPD3DVALUE lpflMaxDistance) override;
    HRESULT STDMETHODCALLTYPE GetMinDistance(LPD3DVALUE lpflMinDistance) override;
    HRESULT STDMETHODCALLTYPE GetMode(LPDWORD lpwdMode) override;
    HRESULT STDMETHODCALLTYPE GetPosition(LPD3DVECTOR lpvPosition) override;
    HRESULT STDMETHODCALLTYPE GetVelocity(LPD3DVECTOR lpvVelocity) override;
    HRESULT STDMETHODCALLTYPE SetAllParameters(LPCDS3DBUFFER lpcDs3dBuffer, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetConeAngles(DWORD dwInsideConeAngle, DWORD dwOutsideConeAngle, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetConeOutsideVolume(LONG lConeOutsideVolume, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetMaxDistance(D3DVALUE flMaxDistance, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetMinDistance(D3DVALUE flMinDistance, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetMode(DWORD dwMode, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
};

class CFakeSoundListener : public CFakeSoundObject<IDirectSound3DListener>
{
public:
    CFakeSoundListener();

    DS3DLISTENER Parameters = {};
    HRESULT SetDistanceFactorResult = S_OK;
    int SetAllParametersCalls = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    HRESULT STDMETHODCALLTYPE GetAllParameters(LPDS3DLISTENER lpListener) override;
    HRESULT STDMETHODCALLTYPE GetDistanceFactor(LPD3DVALUE lpflDistanceFactor) override;
    HRESULT STDMETHODCALLTYPE GetDopplerFactor(LPD3DVALUE lpflDopplerFactor) override;
    HRESULT STDMETHODCALLTYPE GetOrientation(LPD3DVECTOR lpvOrientFront, LPD3DVECTOR lpvOrientTop) override;
    HRESULT STDMETHODCALLTYPE GetPosition(LPD3DVECTOR lpvPosition) override;
    HRESULT STDMETHODCALLTYPE GetRolloffFactor(LPD3DVALUE lpflRolloffFactor) override;
    HRESULT STDMETHODCALLTYPE GetVelocity(LPD3DVECTOR lpvVelocity) override;
    HRESULT STDMETHODCALLTYPE SetAllParameters(LPCDS3DLISTENER lpcListener, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetDistanceFactor(D3DVALUE flDistanceFactor, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetDopplerFactor(D3DVALUE flDopplerFactor, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop,
                                             D3DVALUE yTop, D3DVALUE zTop, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetRolloffFactor(D3DVALUE flRolloffFactor, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply) override;
    HRESULT STDMETHODCALLTYPE CommitDeferredSettings() override { return S_OK; }
};

class CFakeSoundBuffer : public CFakeSoundObject<IDirectSoundBuffer>
{
public:
    // What a restored buffer holds until it is filled again.
    static constexpr uint8_t kLostByte = 0xCD;

    explicit CFakeSoundBuffer(const DSBUFFERDESC& desc);

    DWORD Flags = 0;
    WAVEFORMATEX Format = {};
    std::vector<uint8_t> Bytes;
    LONG Volume = 0;
    // Every SetVolume value asked for, also refused ones.
    std::vector<LONG> VolumeCalls;
    HRESULT SetVolumeResult = S_OK;
    DWORD Frequency = 0;
    DWORD PlayCursor = 0;
    bool Playing = false;
    bool Looping = false;
    int PlayCalls = 0;
    // A lost buffer refuses Lock and Play until Restore succeeds; then its bytes are gone.
    bool Lost = false;
    // Results of the next Restore calls in order; S_OK once the queue is empty.
    std::deque<HRESULT> RestoreResults;
    int RestoreCalls = 0;
    CFakeSound3DBuffer Buffer3D;
    CFakeSoundListener Listener;

    // The play comes to its end, as a play once does.
    void FinishPlay() { Playing = false; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSBCAPS lpDSBufferCaps) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD lpdwCurrentPlayCursor, LPDWORD lpdwCurrentWriteCursor) override;
    HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX lpwfxFormat, DWORD dwSizeAllocated, LPDWORD lpdwSizeWritten) override;
    HRESULT STDMETHODCALLTYPE GetVolume(LPLONG lplVolume) override;
    HRESULT STDMETHODCALLTYPE GetPan(LPLONG lplpan) override;
    HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD lpdwFrequency) override;
    HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD lpdwStatus) override;
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTSOUND lpDirectSound, LPCDSBUFFERDESC lpcDSBufferDesc) override;
    HRESULT STDMETHODCALLTYPE Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1, LPDWORD pdwAudioBytes1,
                                   LPVOID* ppvAudioPtr2, LPDWORD pdwAudioBytes2, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE Play(DWORD dwReserved1, DWORD dwReserved2, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD dwNewPosition) override;
    HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX lpcfxFormat) override;
    HRESULT STDMETHODCALLTYPE SetVolume(LONG lVolume) override;
    HRESULT STDMETHODCALLTYPE SetPan(LONG lPan) override;
    HRESULT STDMETHODCALLTYPE SetFrequency(DWORD dwFrequency) override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID pvAudioPtr1, DWORD dwAudioBytes1, LPVOID pvAudioPtr2,
                                     DWORD dwAudioPtr2) override;
    HRESULT STDMETHODCALLTYPE Restore() override;

private:
    bool IsPrimary() const { return (Flags & DSBCAPS_PRIMARYBUFFER) != 0; }
};

class CFakeDirectSound : public CFakeSoundObject<IDirectSound8>
{
public:
    CFakeDirectSound();

    // Refuses a primary buffer asked for with DSBCAPS_CTRLVOLUME.
    bool RefuseVolumePrimary = false;
    DSCAPS Caps = {};
    DWORD SpeakerConfig = DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_WIDE);
    HRESULT SpeakerConfigResult = S_OK;
    // Results of the next secondary CreateSoundBuffer calls in order; S_OK once the queue is empty.
    std::deque<HRESULT> CreateBufferResults;
    // The flags of every primary buffer asked for.
    std::vector<DWORD> PrimaryRequests;
    // What the device start-up gets when it asks for a device: a failure stands for a machine
    // without any sound device. Every request is counted.
    HRESULT CreateResult = S_OK;
    int CreateCalls = 0;

    // From now on the sound device start-up takes this device.
    void Install();
    // Null until the primary buffer is made.
    CFakeSoundBuffer* Primary() const { return m_pPrimary.get(); }
    size_t BufferCount() const { return m_Buffers.size(); }
    CFakeSoundBuffer& Buffer(size_t index) { return *m_Buffers.at(index); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC lpcDSBufferDesc, LPLPDIRECTSOUNDBUFFER lplpDirectSoundBuffer,
                                                IUnknown* pUnkOuter) override;
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSCAPS lpDSCaps) override;
    HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER lpDsbOriginal,
                                                   LPLPDIRECTSOUNDBUFFER lplpDsbDuplicate) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD dwLevel) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Compact() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSpeakerConfig(LPDWORD lpdwSpeakerConfig) override;
    HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD dwSpeakerConfig) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Initialize(LPCGUID lpcGuid) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE VerifyCertification(LPDWORD pdwCertified) override { return E_NOTIMPL; }

private:
    std::unique_ptr<CFakeSoundBuffer> m_pPrimary;
    std::vector<std::unique_ptr<CFakeSoundBuffer>> m_Buffers;
};
