// Decodes Ogg Vorbis sounds through libvorbisfile into 16-bit signed little-endian PCM, from a
// program resource held in memory or from a file. Decoding goes in pieces of at most 4096 bytes,
// so a large read needs no large buffer of its own; a read of any size is served, also one that ends
// inside a sample frame (as a frame of 255 channels is 510 bytes). A decoding error ends the stream
// until Reset, which opens the stream again and so reads the same bytes again: the read that meets
// it fails, unless it delivered bytes before it (as one that runs into the hole where a second
// stream was joined to the first): then it succeeds with them and the next read fails.
// The music streams use its length and position.
#pragma once

#include "Engine/Sound/SoundRead.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct OggVorbis_File;

class COggSoundRead : public CSoundRead
{
public:
    // The resource bytes the decoder reads from; reads and seeks never leave them.
    struct SMemorySource
    {
        const uint8_t* pData = nullptr;
        uint32_t uSize = 0;
        uint32_t uPosition = 0;
    };

    COggSoundRead();
    COggSoundRead(const COggSoundRead&) = delete;
    COggSoundRead& operator=(const COggSoundRead&) = delete;
    ~COggSoundRead() override;

    HRESULT Open(uint16_t resourceId, const std::string& name) override;
    // Opens Ogg Vorbis data held in memory; the bytes must outlive the reader's use of them.
    HRESULT OpenMemory(const uint8_t* bytes, uint32_t size);
    HRESULT Reset() override;
    HRESULT Read(uint32_t size, uint8_t* destination, uint32_t& count) override;
    HRESULT Close() override;
    uint32_t GetSize() const override { return m_uTotalBytes; }
    WAVEFORMATEX GetFormat() const override { return m_Format; }
    uint32_t GetRemaining() override;

    // Why the last Open failed, in a few words ("no such file", "not an Ogg Vorbis stream").
    const std::string& GetOpenFailure() const { return m_strOpenFailure; }

    // The length of the whole stream and the position of the next sample, in seconds.
    float GetTotalSeconds();
    float GetPositionSeconds();

private:
    HRESULT OpenResource(const uint8_t* bytes, uint32_t size);
    HRESULT OpenFile(const std::string& name);
    void ReadStreamInfo();
    uint32_t CountDecodedBytes();
    // Decodes whole sample frames into the destination, at most size bytes and at least one frame:
    // ov_read's result.
    long DecodeFrames(uint8_t* destination, uint32_t size);
    // Hands out what is left of the frame decoded last; the bytes copied.
    uint32_t TakeFramePart(uint8_t* destination, uint32_t size);

    std::unique_ptr<OggVorbis_File> m_pDecoder;
    bool m_bDecoderOpen = false;
    SMemorySource m_Memory;
    // PCM bytes of the whole stream: total samples x block align, or what decodes when the stream's
    // last granule position tells no length.
    uint32_t m_uTotalBytes = 0;
    // PCM bytes handed out since the start; set once the data or a decoding error has ended the
    // stream, which then yields nothing more until Reset.
    uint32_t m_uReadBytes = 0;
    bool m_bEnded = false;
    // The stream ended in an error after a read that delivered bytes: the next read fails.
    bool m_bFailurePending = false;
    // The last frame decoded for a read that ended inside it, and how much of it was handed out.
    std::vector<uint8_t> m_Frame;
    uint32_t m_uFrameTaken = 0;
    WAVEFORMATEX m_Format = {};
    // Only while a file is open and not yet handed to the decoder, or when it is the decoder's.
    FILE* m_pFile = nullptr;
    // The file the decoder reads, opened again by Reset; empty for bytes in memory.
    std::string m_strFileName;
    std::string m_strOpenFailure;
};
