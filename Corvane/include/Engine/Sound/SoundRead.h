// A stored sound turned into raw PCM. Open looks for the program's RCDATA resource first (by
// number, or by name when the number is 0) and opens the name as a file only when no such resource
// exists; then the format and size are known and the samples come out in pieces:
//   reader.Open(208, "water_drop_1_01.ogg");
//   reader.Read(sizeof(piece), piece, count);   // count < size: the sound has ended
// CWaveSoundRead reads RIFF/WAVE data, COggSoundRead decodes Ogg Vorbis. A reader is used by one
// thread at a time.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <string>

class CSoundRead
{
public:
    virtual ~CSoundRead() = default;

    virtual HRESULT Open(uint16_t resourceId, const std::string& name) = 0;
    // The next Read starts at the first sample again.
    virtual HRESULT Reset() = 0;
    // Reads up to size bytes; count is what was read (less than size at the end of the sound).
    virtual HRESULT Read(uint32_t size, uint8_t* destination, uint32_t& count) = 0;
    virtual HRESULT Close() = 0;
    // PCM bytes of the sound (for the wave reader: those not read yet).
    virtual uint32_t GetSize() const = 0;
    // The PCM format without extra bytes.
    virtual WAVEFORMATEX GetFormat() const = 0;
    // Samples not decoded yet; 0 for the wave reader.
    virtual uint32_t GetRemaining() = 0;
};
