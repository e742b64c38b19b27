/*
 * Starts DirectSound for one window and takes it down again. Init runs a fixed order of steps: COM
 * first, then a log of the installed devices, then the device made through the replaceable create
 * function, a log of its caps and speaker arrangement, the priority cooperative level, the primary
 * buffer, the listener queried from that buffer, the primary format, and last the saved primary
 * volume. A failing step logs its HRESULT and returns it, and the members set by earlier steps
 * stay set. Release resets them and balances the counted CoInitialize calls. The master mute swaps
 * the primary volume between the saved value and the lowest one.
 */
#include "SoundDevice.h"

#include "SoundDeviceReport.h"

#include "Engine/Utils/Log.h"

#include <dxerr9.h>

namespace
{
// The lowest volume DirectSound accepts; the master mute sets the primary buffer to it.
constexpr LONG kSilentVolume = DSBVOLUME_MIN;
// The output format of the primary buffer: CD quality stereo.
constexpr WAVEFORMATEX kPrimaryFormat = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

// Enumeration callback that only logs each device. Returning TRUE lets the enumeration go on to
// the next device, and a null text is logged as empty.
BOOL CALLBACK LogSoundDevice(LPGUID, LPCSTR description, LPCSTR module, LPVOID)
{
    LogPrint(GlobalLog, " Sound device: %s\n", description ? description : "");
    LogPrint(GlobalLog, " Device module: %s\n", module ? module : "");
    return TRUE;
}

// The default create function; a null GUID asks for the default playback device.
HRESULT CreateDefaultDevice(IDirectSound8** device)
{
    return DirectSoundCreate8(nullptr, device, nullptr);
}

// Logs which call failed and the error's name, then hands the result back so that a caller can log
// and return in one statement.
HRESULT LogInitFailure(const char* call, HRESULT result)
{
    LogPrint(GlobalLog, "  InitDirectSound error: %s returned %s\n", call, DXGetErrorString9A(result));
    return result;
}
}  // namespace

// dwSize is set first because DirectSound refuses these structures without it.
CSoundDevice::CSoundDevice() : m_Create(&CreateDefaultDevice)
{
    m_Listener.dwSize = sizeof(m_Listener);
    m_Caps.dwSize = sizeof(m_Caps);
}

HRESULT CSoundDevice::Init(HWND window)
{
    // S_FALSE, which means COM was already set up on this thread, also counts as success and must
    // be balanced too.
    const HRESULT com = CoInitialize(nullptr);
    if (FAILED(com))
        return LogInitFailure("CoInitialize", com);
    ++m_uComInitCount;

    DirectSoundEnumerateA(&LogSoundDevice, nullptr);

    IDirectSound8* device = nullptr;
    const HRESULT created = m_Create(&device);
    if (FAILED(created))
        return LogInitFailure("DirectSoundCreate8", created);
    m_pDS.Attach(device);

    // Read once here; GetCaps hands out this copy, and SoundObject::SetFrequency clamps to its
    // secondary sample rates.
    m_Caps = ReadCaps();
    LogSoundDeviceCaps(m_Caps);
    LogPrint(GlobalLog, "%s\n", ReadSpeakerConfig().c_str());

    // Setting the primary buffer's format below needs the priority level.
    const HRESULT level = m_pDS->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (FAILED(level))
        return LogInitFailure("SetCooperativeLevel", level);

    const HRESULT primary = CreatePrimaryBuffer();
    if (FAILED(primary))
        return primary;

    // This works only because CreatePrimaryBuffer asks for DSBCAPS_CTRL3D.
    const HRESULT listener =
        m_pDSBPrimary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&m_pDSListener));
    if (FAILED(listener))
        return LogInitFailure("QueryInterface( IID_IDirectSound3DListener8 )", listener);
    // The device's own defaults are read into the record, so a later SetAllParameters keeps every
    // value that is not overwritten. If the read fails, the record stays zeroed except for dwSize.
    m_Listener = {};
    m_Listener.dwSize = sizeof(m_Listener);
    m_pDSListener->GetAllParameters(&m_Listener);

    // Two channels of 16 bits give 4 bytes a frame, and 44100 frames a second give 176400 bytes a
    // second.
    const HRESULT format = m_pDSBPrimary->SetFormat(&kPrimaryFormat);
    if (FAILED(format))
        return LogInitFailure("SetFormat", format);

    m_pDSBPrimary->GetVolume(&m_lSavedPrimaryVolume);
    return S_OK;
}

HRESULT CSoundDevice::CreatePrimaryBuffer()
{
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
    desc.guid3DAlgorithm = GUID_NULL;
    const HRESULT withVolume = m_pDS->CreateSoundBuffer(&desc, &m_pDSBPrimary, nullptr);
    if (SUCCEEDED(withVolume))
        return withVolume;
    // The first failure is logged but not returned; only the second attempt decides the result.
    LogInitFailure("CreateSoundBuffer with DSBCAPS_CTRLVOLUME", withVolume);

    // A device that cannot control the primary volume still plays; only the master mute is lost.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    const HRESULT plain = m_pDS->CreateSoundBuffer(&desc, &m_pDSBPrimary, nullptr);
    if (FAILED(plain))
        return LogInitFailure("CreateSoundBuffer", plain);
    return plain;
}

HRESULT CSoundDevice::Release()
{
    // The saved volume is put back first, so the device is not left at the mute level.
    if (m_bMasterMuted && m_pDSBPrimary)
        m_pDSBPrimary->SetVolume(m_lSavedPrimaryVolume);
    m_bMasterMuted = false;
    LogPrint(GlobalLog, " Release g_pDSBPrimary\n");
    m_pDSBPrimary.Reset();
    LogPrint(GlobalLog, " Release g_pDSListener\n");
    m_pDSListener.Reset();
    LogPrint(GlobalLog, " Release g_pDS\n");
    m_pDS.Reset();
    // CoUninitialize runs once for each counted success, so a second Release calls it no more.
    for (; m_uComInitCount > 0; --m_uComInitCount)
        CoUninitialize();
    return S_OK;
}

DSCAPS CSoundDevice::ReadCaps() const
{
    DSCAPS caps = {};
    caps.dwSize = sizeof(caps);
    // Without a device the caps come back zeroed except for dwSize. If GetCaps fails, the failure
    // is logged and whatever caps then holds is returned.
    if (!m_pDS)
        return caps;
    const HRESULT result = m_pDS->GetCaps(&caps);
    if (FAILED(result))
        LogPrint(GlobalLog, "  GetSoundDeviceBufferCaps error: GetCaps returned %s\n", DXGetErrorString9A(result));
    return caps;
}

std::string CSoundDevice::ReadSpeakerConfig() const
{
    if (!m_pDS)
        return kUnknownSpeakerConfig;
    DWORD config = 0;
    const HRESULT result = m_pDS->GetSpeakerConfig(&config);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "  GetSoundDeviceSpeakerConfig error: GetSpeakerConfig returned %s\n",
                 DXGetErrorString9A(result));
        return kUnknownSpeakerConfig;
    }
    return SpeakerConfigText(config);
}

void CSoundDevice::ToggleMasterMute()
{
    if (!m_pDSBPrimary)
        return;
    // Without a primary buffer nothing changes, the flag included.
    m_pDSBPrimary->SetVolume(m_bMasterMuted ? m_lSavedPrimaryVolume : kSilentVolume);
    m_bMasterMuted = !m_bMasterMuted;
}
