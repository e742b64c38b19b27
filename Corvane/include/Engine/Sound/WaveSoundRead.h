// Reads RIFF/WAVE sounds through the Windows multimedia I/O functions (mmio), from a program
// resource held in memory or from a file. The data chunk must lie inside the stored bytes: a
// truncated sound is refused when it is opened, so no read goes past the data.
#pragma once

#include "Engine/Sound/SoundRead.h"

#include <vector>

class CWaveSoundRead : public CSoundRead
{
public:
    CWaveSoundRead() = default;
    CWaveSoundRead(const CWaveSoundRead&) = delete;
    CWaveSoundRead& operator=(const CWaveSoundRead&) = delete;
    ~CWaveSoundRead() override;

    HRESULT Open(uint16_t resourceId, const std::string& name) override;
    HRESULT Reset() override;
    HRESULT Read(uint32_t size, uint8_t* destination, uint32_t& count) override;
    HRESULT Close() override;
    uint32_t GetSize() const override { return m_ckData.cksize; }
    WAVEFORMATEX GetFormat() const override;
    uint32_t GetRemaining() override { return 0; }

private:
    // WAVEFORMATEX and the format's extra bytes; empty until an open succeeded.
    std::vector<uint8_t> m_Format;
    HMMIO m_hmmio = nullptr;
    // Its size counts the data bytes not read yet.
    MMCKINFO m_ckData = {};
    MMCKINFO m_ckRiff = {};
};

// The steps of the reader on an explicit handle and chunk records.
// Opens the sound (resource first, then file) and reads its format; the handle is open on success.
HRESULT WaveOpenFile(uint16_t resourceId, const std::string& name, HMMIO& handle, std::vector<uint8_t>& format,
                     MMCKINFO& riff);
// Positions at the first sample of the data chunk; data.cksize becomes the whole data size.
HRESULT WaveStartDataRead(HMMIO handle, MMCKINFO& data, const MMCKINFO& riff);
HRESULT WaveReadFile(HMMIO handle, uint32_t size, uint8_t* destination, MMCKINFO& data, uint32_t& count);
