#include "Engine/Sound/SoundObject.h"

#include "LiveSounds.h"
#include "SoundDevice.h"

#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/WaveSoundRead.h"
#include "Engine/Utils/Log.h"

#include <dxerr9.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Pieces of sound data read between two calls of the loading-progress handler.
constexpr uint32_t kFillPiece = 100000;
// A lost buffer comes back once the program has the sound focus again; Restore is asked a few
// times, so that a buffer that never comes back costs a short wait, not a hang.
constexpr int kRestoreAttempts = 10;
constexpr DWORD kRestoreWaitMs = 10;

std::unique_ptr<CSoundRead> MakeReader(int kind)
{
    switch (kind)
    {
    case SoundObject::kWave:
        return std::make_unique<CWaveSoundRead>();
    case SoundObject::kOggVorbis:
        return std::make_unique<COggSoundRead>();
    default:
        return nullptr;
    }
}
}  // namespace

SoundObject::SoundObject()
{
    m_3DParameters.dwSize = sizeof(m_3DParameters);
    if (CLiveSounds* live = CLiveSounds::GetInstance())
        live->Add(this);
}

SoundObject::~SoundObject()
{
    if (CLiveSounds* live = CLiveSounds::PeekInstance())
        live->Remove(this);
}

void SoundObject::SetLoadingProgressHandler(CLoadingProgressHandler* handler)
{
    CLiveSounds::GetInstance()->SetLoadingHandler(handler);
}

void SoundObject::ReleaseLoadingProgressHandler(const CLoadingProgressHandler* handler)
{
    CLiveSounds* const live = CLiveSounds::PeekInstance();
    if (live && live->GetLoadingHandler() == handler)
        live->SetLoadingHandler(nullptr);
}

HRESULT SoundObject::Create(uint16_t resourceId, const std::string& name, int kind, bool is3D, bool frequencyControl)
{
    return CreateWithReader(MakeReader(kind), resourceId, name, is3D, frequencyControl);
}

HRESULT SoundObject::CreateWithReader(std::unique_ptr<CSoundRead> reader, uint16_t resourceId, const std::string& name,
                                      bool is3D, bool frequencyControl)
{
    if (!GetDirectSound())
    {
        LogPrint(GlobalLog, "  SoundObject error: No DirectSound interface\n");
        return E_FAIL;
    }
    m_strName = name.empty() ? FormatTemp("Sound id %u", unsigned(resourceId)) : name;
    m_uResourceId = resourceId;
    m_strSourceName = name;

    const HRESULT created = CreateStaticBuffer(std::move(reader), is3D, frequencyControl);
    if (SUCCEEDED(created))
    {
        // A failure has been logged by the step that failed; the buffer then stays silent.
        FillBuffer();
    }
    // The reader object stays with the sound; its data are not held open.
    if (m_pReader)
        m_pReader->Close();
    m_bReaderOpen = false;
    return FAILED(created) ? created : S_OK;
}

HRESULT SoundObject::CreateStaticBuffer(std::unique_ptr<CSoundRead> reader, bool is3D, bool frequencyControl)
{
    const CSoundDevice* device = CSoundDevice::PeekInstance();
    if (!device || !device->GetDevice() || !device->GetListener())
    {
        LogPrint(GlobalLog, "  SoundObject::CreateStaticBuffer error: No DirectSoundListener interface\n");
        return E_FAIL;
    }
    m_p3DBuffer.Reset();
    m_pDSBuffer.Reset();
    m_bRefillPending = false;
    m_pReader = std::move(reader);
    const HRESULT opened = OpenReader();
    if (FAILED(opened))
        return opened;

    WAVEFORMATEX format = m_pReader->GetFormat();
    // Only the plain structure is handed over: a format that needs its extra bytes is refused by
    // DirectSound instead of being read past.
    format.cbSize = 0;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_CTRLVOLUME | (is3D ? DSBCAPS_CTRL3D : 0) | (frequencyControl ? DSBCAPS_CTRLFREQUENCY : 0) |
                   DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = m_pReader->GetSize();
    desc.lpwfxFormat = &format;
    desc.guid3DAlgorithm = GUID_NULL;
    const HRESULT created = device->GetDevice()->CreateSoundBuffer(&desc, &m_pDSBuffer, nullptr);
    if (FAILED(created))
    {
        LogPrint(GlobalLog, "  SoundObject::CreateStaticBuffer error: g_pDS->CreateSoundBuffer for %s returned %s\n",
                 m_strName.c_str(), DXGetErrorString9A(created));
        return created;
    }
    m_uSize = desc.dwBufferBytes;
    m_fDuration = format.nAvgBytesPerSec ? float(m_uSize) / float(format.nAvgBytesPerSec) : 0.0f;
    DWORD frequency = 0;
    m_pDSBuffer->GetFrequency(&frequency);
    m_uBaseFrequency = frequency;

    if (!is3D)
        return S_OK;
    if (created == DS_NO_VIRTUALIZATION)
        LogPrint(GlobalLog, "  SoundObject::CreateStaticBuffer warning: CreateSoundBuffer returned DS_NO_VIRTUALIZATION\n");
    const HRESULT queried =
        m_pDSBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_p3DBuffer));
    if (FAILED(queried))
    {
        LogPrint(GlobalLog, "  SoundObject::CreateStaticBuffer error: QueryInterface for %s returned %s\n",
                 m_strName.c_str(), DXGetErrorString9A(queried));
        // A sound whose creation failed keeps no buffer.
        m_pDSBuffer.Reset();
        return queried;
    }
    m_3DParameters = {};
    m_3DParameters.dwSize = sizeof(m_3DParameters);
    const HRESULT read = m_p3DBuffer->GetAllParameters(&m_3DParameters);
    if (FAILED(read))
        LogPrint(GlobalLog, "  SoundObject::CreateStaticBuffer error: GetAllParameters for %s returned %s\n",
                 m_strName.c_str(), DXGetErrorString9A(read));
    m_3DParameters.dwMode = DS3DMODE_NORMAL;
    const HRESULT applied = m_p3DBuffer->SetAllParameters(&m_3DParameters, DS3D_IMMEDIATE);
    if (FAILED(applied))
        LogPrint(GlobalLog, "  SoundObject::CreateStaticBuffer error: SetAllParameters for %s returned %s\n",
                 m_strName.c_str(), DXGetErrorString9A(applied));
    return S_OK;
}

HRESULT SoundObject::OpenReader()
{
    m_bReaderOpen = false;
    if (!m_pReader)
        return E_FAIL;
    const HRESULT opened = m_pReader->Open(m_uResourceId, m_strSourceName);
    m_bReaderOpen = SUCCEEDED(opened);
    return opened;
}

HRESULT SoundObject::FillBuffer()
{
    // A closed reader would hand out nothing and leave a silent buffer that claims to play.
    if (!m_pReader || !m_bReaderOpen)
    {
        LogPrint(GlobalLog, "  SoundObject::FillBuffer error: the reader of %s is closed\n", m_strName.c_str());
        return E_FAIL;
    }
    const uint32_t total = m_pReader->GetSize();
    // Zeros: what a reader that ends early leaves unread stays silent.
    std::vector<uint8_t> bytes(total);
    CLoadingProgressHandler* handler = CLiveSounds::GetInstance()->GetLoadingHandler();
    for (uint32_t offset = 0; offset < total;)
    {
        uint32_t count = 0;
        const HRESULT read = m_pReader->Read(std::min(kFillPiece, total - offset), bytes.data() + offset, count);
        if (FAILED(read))
            return read;
        if (count == 0)
        {
            LogPrint(GlobalLog, "  SoundObject::FillBuffer error: the data of %s ended after %u of %u bytes\n",
                     m_strName.c_str(), unsigned(offset), unsigned(total));
            break;
        }
        offset += count;
        if (handler)
            handler->OnLoadingProgress(0, 0);
    }
    m_pReader->Reset();

    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    const HRESULT locked = m_pDSBuffer->Lock(0, m_uSize, &first, &firstBytes, &second, &secondBytes, 0);
    if (FAILED(locked))
    {
        LogPrint(GlobalLog, "  SoundObject::FillBuffer error: m_pDSBuffer->Lock for %s returned %s\n",
                 m_strName.c_str(), DXGetErrorString9A(locked));
        return locked;
    }
    const DWORD copied = std::min<DWORD>(firstBytes, total);
    std::memcpy(first, bytes.data(), copied);
    std::memset(static_cast<uint8_t*>(first) + copied, 0, firstBytes - copied);
    m_pDSBuffer->Unlock(first, firstBytes, second, secondBytes);
    return S_OK;
}

HRESULT SoundObject::RestoreBuffers()
{
    if (!m_pDSBuffer)
        return S_OK;
    DWORD status = 0;
    const HRESULT got = m_pDSBuffer->GetStatus(&status);
    if (FAILED(got))
    {
        LogPrint(GlobalLog, "  SoundObject::RestoreBuffers error: m_pDSBuffer->GetStatus for %s returned %s\n",
                 m_strName.c_str(), DXGetErrorString9A(got));
        return got;
    }
    if (status & DSBSTATUS_BUFFERLOST)
    {
        HRESULT restored = m_pDSBuffer->Restore();
        for (int attempt = 1; FAILED(restored) && attempt < kRestoreAttempts; ++attempt)
        {
            if (restored == DSERR_BUFFERLOST)
                Sleep(kRestoreWaitMs);
            restored = m_pDSBuffer->Restore();
        }
        if (FAILED(restored))
        {
            LogPrint(GlobalLog, "  SoundObject::RestoreBuffers error: m_pDSBuffer->Restore for %s returned %s\n",
                     m_strName.c_str(), DXGetErrorString9A(restored));
            return restored;
        }
        // The restored memory holds nothing of the sound until it is filled again.
        m_bRefillPending = true;
    }
    if (!m_bRefillPending)
        return S_OK;
    const HRESULT refilled = RefillBuffer();
    if (SUCCEEDED(refilled))
        m_bRefillPending = false;
    return refilled;
}

HRESULT SoundObject::RefillBuffer()
{
    // The reader was closed after the first filling: it is opened again for the refill, and a sound
    // whose data is gone by now does not play.
    const HRESULT opened = OpenReader();
    if (FAILED(opened))
        return opened;
    const HRESULT filled = FillBuffer();
    m_pReader->Close();
    m_bReaderOpen = false;
    return filled;
}
