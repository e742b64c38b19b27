// A sound reader that gives a second of silence (16-bit mono at 44100 Hz), for tests that need a
// sound object with a buffer and do not care what it plays.
//   sound.CreateWithReader(std::make_unique<CSilentSoundRead>(), 0, "wings", true, false);
#pragma once

#include "Engine/Sound/SoundRead.h"

#include <algorithm>
#include <string>

class CSilentSoundRead : public CSoundRead
{
public:
    HRESULT Open(uint16_t, const std::string&) override { return S_OK; }
    HRESULT Reset() override { return S_OK; }
    HRESULT Read(uint32_t size, uint8_t* destination, uint32_t& count) override
    {
        count = size;
        std::fill_n(destination, size, 0);
        return S_OK;
    }
    HRESULT Close() override { return S_OK; }
    uint32_t GetSize() const override { return 88200; }
    WAVEFORMATEX GetFormat() const override { return {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0}; }
    uint32_t GetRemaining() override { return 0; }
};
