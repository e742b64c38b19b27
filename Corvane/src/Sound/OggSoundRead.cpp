/*
 * Decodes an Ogg Vorbis track into signed 16-bit little-endian PCM, either from bytes held in
 * memory (read through the callbacks below over m_Memory) or from a file opened by name. Open and
 * OpenMemory first close any earlier stream, then open the decoder and let ReadStreamInfo fill the
 * format and the total byte count. Read hands decoded bytes out and keeps the rest of a split
 * frame in m_Frame for the next call. Reset opens the decoder again from the same bytes or file
 * name, and Close releases everything.
 */
#include "Engine/Sound/OggSoundRead.h"

#include "MusicOpenFailure.h"
#include "SoundResource.h"

#include "Engine/Utils/Log.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
// The whole stream, for the calls that take a logical bitstream number.
constexpr int kWholeStream = -1;
// Largest piece decoded by one ov_read call.
constexpr uint32_t kDecodePiece = 4096;

// Copies from the current position and returns the number of bytes copied; 0 at the end is what
// the decoder takes as end of stream.
size_t ReadMemory(void* destination, size_t itemSize, size_t itemCount, void* source)
{
    auto* memory = static_cast<COggSoundRead::SMemorySource*>(source);
    if (memory->uPosition >= memory->uSize)
        return 0;
    // Clamped to the bytes left: with 100 bytes, position 90 and 64 asked, 10 are copied.
    const size_t bytes = std::min<size_t>(itemSize * itemCount, memory->uSize - memory->uPosition);
    std::memcpy(destination, memory->pData + memory->uPosition, bytes);
    memory->uPosition += static_cast<uint32_t>(bytes);
    return bytes;
}

// A position outside the bytes is refused, so that no later read starts beyond them.
int SeekMemory(void* source, ogg_int64_t offset, int origin)
{
    auto* memory = static_cast<COggSoundRead::SMemorySource*>(source);
    // Summed in 64 bits, so an offset added to the position cannot wrap.
    ogg_int64_t position = offset;
    if (origin == SEEK_CUR)
        position += memory->uPosition;
    else if (origin == SEEK_END)
        position += memory->uSize;
    else if (origin != SEEK_SET)
        return -1;
    // A position equal to the size is allowed; the next read there returns 0.
    if (position < 0 || position > memory->uSize)
        return -1;
    memory->uPosition = static_cast<uint32_t>(position);
    return 0;
}

// The bytes belong to the program image.
int CloseMemory(void*)
{
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<COggSoundRead::SMemorySource*>(source)->uPosition);
}

// Used with m_Memory as the data source, so m_Memory must stay in place for as long as the decoder
// is open.
constexpr ov_callbacks kMemoryCallbacks = {&ReadMemory, &SeekMemory, &CloseMemory, &TellMemory};
}  // namespace

COggSoundRead::COggSoundRead() : m_pDecoder(std::make_unique<OggVorbis_File>())
{
    // Zeroed so the decoder structure holds no stale values before the first open.
    std::memset(m_pDecoder.get(), 0, sizeof(OggVorbis_File));
}

COggSoundRead::~COggSoundRead()
{
    Close();
}

HRESULT COggSoundRead::Open(uint16_t resourceId, const std::string& name)
{
    // Close releases any earlier decoder or file, and clears the last failure text.
    Close();
    SSoundResource resource;
    switch (FindSoundResource(resourceId, name, resource))
    {
    case ESoundResource::Found:
    {
        const HRESULT opened = OpenResource(resource.pBytes, resource.uSize);
        if (FAILED(opened))
            return opened;
        break;
    }
    case ESoundResource::Unreadable:
        LogPrint(GlobalLog, "  CCOggSoundRead::LockResource error: returned NULL\n");
        m_strOpenFailure = "the program's resource cannot be read";
        return E_FAIL;
    // With no resource of that id and name, the track is looked for as a file.
    case ESoundResource::Missing:
    {
        const HRESULT opened = OpenFile(name);
        if (FAILED(opened))
            return opened;
        break;
    }
    }
    // Reached only after one of the opens succeeded.
    ReadStreamInfo();
    return S_OK;
}

// Only the pointer is kept, not a copy: the caller's bytes must outlive the stream, because Read
// and Reset decode from them again.
HRESULT COggSoundRead::OpenMemory(const uint8_t* bytes, uint32_t size)
{
    Close();
    const HRESULT opened = OpenResource(bytes, size);
    if (SUCCEEDED(opened))
        ReadStreamInfo();
    return opened;
}

void COggSoundRead::ReadStreamInfo()
{
    // With 16-bit output, a frame is two bytes per channel. For 44100 Hz stereo, nBlockAlign is 4
    // and nAvgBytesPerSec is 176400.
    const vorbis_info* info = ov_info(m_pDecoder.get(), kWholeStream);
    const WORD channels = static_cast<WORD>(info->channels);
    const DWORD rate = static_cast<DWORD>(info->rate);
    m_Format = {};
    m_Format.wFormatTag = WAVE_FORMAT_PCM;
    m_Format.nChannels = channels;
    m_Format.nSamplesPerSec = rate;
    m_Format.wBitsPerSample = 16;
    m_Format.nBlockAlign = static_cast<WORD>(channels * 2);
    m_Format.nAvgBytesPerSec = m_Format.nBlockAlign * rate;
    // ov_pcm_total counts samples per channel, so 5 s of 44100 Hz stereo gives 220500 × 4 = 882000
    // bytes. A result of 0 or below falls back to decoding the whole stream.
    const ogg_int64_t samples = ov_pcm_total(m_pDecoder.get(), kWholeStream);
    m_uTotalBytes = samples > 0 ? static_cast<uint32_t>(samples * m_Format.nBlockAlign) : CountDecodedBytes();
}

// The stream's length by decoding it once: a last granule position of 0 or -1 tells none.
uint32_t COggSoundRead::CountDecodedBytes()
{
    std::vector<char> piece(kDecodePiece);
    uint64_t total = 0;
    // Stops at the end, at an error, or before the sum would pass UINT32_MAX, so the count fits in
    // 32 bits.
    for (;;)
    {
        int section = 0;
        const long result = ov_read(m_pDecoder.get(), piece.data(), int(piece.size()), 0, 2, 1, &section);
        if (result <= 0 || total + uint64_t(result) > UINT32_MAX)
            break;
        total += uint64_t(result);
    }
    // Reset opens the stream again and zeroes m_uReadBytes, so the first Read starts at the
    // beginning. Reset does not call ReadStreamInfo, so this cannot recurse.
    Reset();
    LogPrint(GlobalLog, "  COggSoundRead::Open: the stream tells no length; %u bytes decode\n", unsigned(total));
    return uint32_t(total);
}

HRESULT COggSoundRead::OpenResource(const uint8_t* bytes, uint32_t size)
{
    // Set before the open, because the decoder reads the headers through these callbacks during
    // ov_open_callbacks.
    m_Memory = {bytes, size, 0};
    const int result = ov_open_callbacks(&m_Memory, m_pDecoder.get(), nullptr, 0, kMemoryCallbacks);
    if (result < 0)
    {
        LogPrint(GlobalLog, "  CCOggSoundRead::Open error: ov_open_callbacks returned %i\n", result);
        m_strOpenFailure = DescribeVorbisOpenError(result);
        m_Memory = {};
        return E_FAIL;
    }
    // Marks the decoder as needing ov_clear in Reset and Close.
    m_bDecoderOpen = true;
    return S_OK;
}

HRESULT COggSoundRead::OpenFile(const std::string& name)
{
    // Kept so that Reset can open the same file again.
    m_strFileName = name;
    // Cleared so that a failed fopen leaves its own error code for DescribeFileOpenError.
    errno = 0;
    m_pFile = name.empty() ? nullptr : std::fopen(name.c_str(), "rb");
    if (!m_pFile)
    {
        LogPrint(GlobalLog, "  CCOggSoundRead::Open error: fopen call failed\n");
        m_strOpenFailure = name.empty() ? "no file name" : DescribeFileOpenError(errno);
        return E_FAIL;
    }
    const int result = ov_open(m_pFile, m_pDecoder.get(), nullptr, 0);
    if (result < 0)
    {
        LogPrint(GlobalLog, "  CCOggSoundRead::Open error: ov_open returned %i\n", result);
        m_strOpenFailure = DescribeVorbisOpenError(result);
        // The decoder did not take the file.
        std::fclose(m_pFile);
        m_pFile = nullptr;
        return E_FAIL;
    }
    m_bDecoderOpen = true;
    return S_OK;
}

HRESULT COggSoundRead::Reset()
{
    m_uReadBytes = 0;
    m_bEnded = false;
    m_bFailurePending = false;
    m_Frame.clear();
    m_uFrameTaken = 0;
    if (!m_bDecoderOpen)
        return S_OK;
    // The decoder opened again: a seek back to the start keeps the decoder's state about holes and
    // damaged pages, so that a damaged stream could give other bytes the second time than the first.
    const uint8_t* const bytes = m_Memory.pData;
    const uint32_t size = m_Memory.uSize;
    // The source is read from m_Memory before this, because OpenResource overwrites m_Memory.
    ov_clear(m_pDecoder.get());  // also closes a file the decoder was given
    std::memset(m_pDecoder.get(), 0, sizeof(OggVorbis_File));
    m_bDecoderOpen = false;
    m_pFile = nullptr;
    // A non-null pData means the stream came from memory; otherwise the stored file name is opened
    // again.
    const HRESULT opened = bytes ? OpenResource(bytes, size) : OpenFile(m_strFileName);
    if (SUCCEEDED(opened))
        return S_OK;
    LogPrint(GlobalLog, "  COggSoundRead::Reset error: the stream does not open again\n");
    // A failed reopen marks the stream ended, so Read returns no bytes and GetRemaining returns 0.
    m_bEnded = true;
    return E_FAIL;
}

long COggSoundRead::DecodeFrames(uint8_t* destination, uint32_t size)
{
    // ov_read refuses a length that holds no whole frame, and cuts any other to whole frames.
    int section = 0;
    // Capped at 4096 bytes per call. The result is the byte count written, 0 at the end of the
    // stream and negative on an error.
    return ov_read(m_pDecoder.get(), reinterpret_cast<char*>(destination), int(std::min(size, kDecodePiece)),
                   0 /* little-endian */, 2 /* 16-bit words */, 1 /* signed */, &section);
}

uint32_t COggSoundRead::TakeFramePart(uint8_t* destination, uint32_t size)
{
    // Copies what is left of the split frame. With a 4-byte frame of which 1 byte was taken and 8
    // bytes asked, 3 are copied.
    if (m_uFrameTaken >= m_Frame.size())
        return 0;
    const uint32_t taken = std::min<uint32_t>(size, uint32_t(m_Frame.size()) - m_uFrameTaken);
    std::memcpy(destination, m_Frame.data() + m_uFrameTaken, taken);
    m_uFrameTaken += taken;
    return taken;
}

HRESULT COggSoundRead::Read(uint32_t size, uint8_t* destination, uint32_t& count)
{
    count = 0;
    // The failure held back by an earlier call is reported once, with no bytes.
    if (m_bFailurePending)
    {
        m_bFailurePending = false;
        return E_FAIL;
    }
    count = TakeFramePart(destination, size);
    // At least 1, so a zero nBlockAlign cannot make every read look like a partial frame.
    const uint32_t frameBytes = std::max<uint32_t>(m_Format.nBlockAlign, 1);
    while (count < size && !m_bEnded)
    {
        // A read that ends inside a frame gets that frame decoded apart, and the next read its rest.
        const bool partFrame = size - count < frameBytes;
        if (partFrame)
        {
            m_Frame.assign(frameBytes, 0);
            // Marks the frame as empty until decoding succeeds, so a failed decode leaves no stale
            // bytes to hand out.
            m_uFrameTaken = frameBytes;
        }
        const long result = partFrame ? DecodeFrames(m_Frame.data(), frameBytes)
                                      : DecodeFrames(destination + count, size - count);
        if (result == 0)
        {
            m_bEnded = true;
            break;
        }
        if (result < 0)
        {
            m_bEnded = true;
            LogPrint(GlobalLog, "  COggSoundRead::Read error: error in the stream\n");
            m_uReadBytes += count;
            if (count == 0)
                return E_FAIL;
            // What decoded before the error is good sound: this read hands it out, the next fails.
            m_bFailurePending = true;
            return S_OK;
        }
        if (!partFrame)
        {
            count += uint32_t(result);
            continue;
        }
        // The frame is cut to what ov_read actually wrote before its bytes are handed out.
        m_Frame.resize(size_t(result));
        m_uFrameTaken = 0;
        count += TakeFramePart(destination + count, size - count);
    }
    // The running count of bytes handed out, which GetRemaining subtracts from the total.
    m_uReadBytes += count;
    return S_OK;
}

HRESULT COggSoundRead::Close()
{
    // If the decoder never took the file, the file is closed directly.
    if (m_bDecoderOpen)
        ov_clear(m_pDecoder.get());  // also closes a file the decoder was given
    else if (m_pFile)
        std::fclose(m_pFile);
    std::memset(m_pDecoder.get(), 0, sizeof(OggVorbis_File));
    m_bDecoderOpen = false;
    m_pFile = nullptr;
    m_Memory = {};
    m_strFileName.clear();
    m_strOpenFailure.clear();
    m_uTotalBytes = 0;
    m_uReadBytes = 0;
    m_bEnded = false;
    m_bFailurePending = false;
    m_Frame.clear();
    m_uFrameTaken = 0;
    return S_OK;
}

uint32_t COggSoundRead::GetRemaining()
{
    // Once the stream has ended this returns 0, whatever the byte count says; the last check also
    // keeps the subtraction below from wrapping.
    if (!m_bDecoderOpen || m_bEnded || m_Format.nBlockAlign == 0 || m_uReadBytes >= m_uTotalBytes)
        return 0;
    // Counts frames, not bytes: (882000 − 81920) / 4 = 200020.
    return (m_uTotalBytes - m_uReadBytes) / m_Format.nBlockAlign;
}

float COggSoundRead::GetTotalSeconds()
{
    return m_bDecoderOpen ? static_cast<float>(ov_time_total(m_pDecoder.get(), kWholeStream)) : 0.0f;
}

float COggSoundRead::GetPositionSeconds()
{
    return m_bDecoderOpen ? static_cast<float>(ov_time_tell(m_pDecoder.get())) : 0.0f;
}
