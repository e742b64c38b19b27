/*
 * Reads WAVE sounds from a built-in resource or a file through the Windows mmio functions.
 * WaveOpenFile opens the source and turns the RIFF header and "fmt " chunk into a WAVEFORMATEX
 * followed by any extra format bytes. WaveStartDataRead finds the "data" chunk and checks it
 * against the stored length. WaveReadFile then copies bytes from mmio's own buffer, counting down
 * the chunk's remaining size. CWaveSoundRead keeps the handle, the format bytes and both chunk
 * records, and runs them in the order Open, Reset, Read; Reset may be called again to start over.
 * Each failure logs one line and returns E_FAIL.
 */
#include "Engine/Sound/WaveSoundRead.h"

#include "SoundResource.h"

#include "Engine/Utils/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr FOURCC kWaveForm = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormatChunk = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kDataChunk = mmioFOURCC('d', 'a', 't', 'a');
// WAVE_FORMAT_IEEE_FLOAT of mmreg.h, which this reader needs for nothing else.
constexpr WORD kIeeeFloatFormat = 3;

// A found resource is read from memory. An unreadable one gives null with no try as a file, and
// only a missing one opens the name as a file.
HMMIO OpenSound(uint16_t resourceId, const std::string& name)
{
    SSoundResource resource;
    switch (FindSoundResource(resourceId, name, resource))
    {
    case ESoundResource::Found:
    {
        // The resource's bytes belong to the program image, which maps them read-only.
        MMIOINFO info = {};
        info.fccIOProc = FOURCC_MEM;
        info.pchBuffer = reinterpret_cast<HPSTR>(const_cast<uint8_t*>(resource.pBytes));
        info.cchBuffer = static_cast<LONG>(resource.uSize);
        // FOURCC_MEM makes mmio read from the given buffer of cchBuffer bytes instead of a file.
        return mmioOpenA(nullptr, &info, MMIO_READ);
    }
    case ESoundResource::Unreadable:
        return nullptr;
    case ESoundResource::Missing:
        break;
    }
    return mmioOpenA(const_cast<char*>(name.c_str()), nullptr, MMIO_ALLOCBUF | MMIO_READ);
}

// Logs and returns E_FAIL, so callers can return the result directly.
HRESULT Fail(const char* message)
{
    LogPrint(GlobalLog, "%s", message);
    return E_FAIL;
}

HRESULT Fail(const char* format, MMRESULT result)
{
    LogPrint(GlobalLog, format, unsigned(result));
    return E_FAIL;
}

// The sample sizes stored in RIFF/WAVE files: whole bytes of integers, or single and double floats.
bool IsSampleSize(WORD formatTag, WORD bitsPerSample)
{
    if (formatTag == kIeeeFloatFormat)
        return bitsPerSample == 32 || bitsPerSample == 64;
    return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
}

// Null when the format describes samples that can be played, else why not. A compressed format's
// block holds packed samples, so only the PCM kinds have their sample and block sizes checked.
const char* FindFormatProblem(const WAVEFORMAT& format, WORD bitsPerSample)
{
    if (format.nChannels == 0)
        return "it has no channels";
    if (format.nSamplesPerSec == 0)
        return "its sample rate is 0";
    if (format.wFormatTag != WAVE_FORMAT_PCM && format.wFormatTag != kIeeeFloatFormat)
        return nullptr;
    if (!IsSampleSize(format.wFormatTag, bitsPerSample))
        return FormatTemp("its samples have %u bits", unsigned(bitsPerSample));
    // Bytes per sample are rounded up, so stereo 24-bit needs a block of 2·3 = 6 bytes.
    const unsigned blockAlign = format.nChannels * ((bitsPerSample + 7u) / 8u);
    if (format.nBlockAlign != blockAlign)
        return FormatTemp("its block of %u bytes is no %u channels of %u bits", unsigned(format.nBlockAlign),
                          unsigned(format.nChannels), unsigned(bitsPerSample));
    return nullptr;
}

// Reads the RIFF/WAVE header up to the end of the "fmt " chunk.
HRESULT ReadMMIO(HMMIO handle, MMCKINFO& riff, std::vector<uint8_t>& format)
{
    riff = {};
    // With no parent, the descent enters the first chunk, which must be RIFF with form type WAVE.
    if (const MMRESULT result = mmioDescend(handle, &riff, nullptr, 0))
        return Fail("  ReadMMIO error: mmioDescend returned %x\n", result);
    if (riff.ckid != FOURCC_RIFF || riff.fccType != kWaveForm)
        return Fail("  ReadMMIO error: not RIFF/WAVE format\n");

    MMCKINFO chunk = {};
    chunk.ckid = kFormatChunk;
    if (const MMRESULT result = mmioDescend(handle, &chunk, &riff, MMIO_FINDCHUNK))
        return Fail("  ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned %x\n", result);
    PCMWAVEFORMAT pcm = {};
    // The chunk must hold at least a PCMWAVEFORMAT: a WAVEFORMAT plus the bits-per-sample word.
    if (chunk.cksize < sizeof(pcm))
        return Fail("  ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT\n");
    if (mmioRead(handle, reinterpret_cast<HPSTR>(&pcm), sizeof(pcm)) != sizeof(pcm))
        return Fail("  ReadMMIO error: mmioRead returned != size of PCMWAVEFORMAT\n");
    if (const char* problem = FindFormatProblem(pcm.wf, pcm.wBitsPerSample))
    {
        LogPrint(GlobalLog, "  ReadMMIO error: the format is refused: %s\n", problem);
        return E_FAIL;
    }

    WORD extraBytes = 0;
    // Only formats other than plain PCM carry a size word for extra bytes; plain PCM keeps 0.
    if (pcm.wf.wFormatTag != WAVE_FORMAT_PCM &&
        mmioRead(handle, reinterpret_cast<HPSTR>(&extraBytes), sizeof(extraBytes)) != sizeof(extraBytes))
        return Fail("  ReadMMIO error: mmioRead returned != size of WORD\n");
    // The buffer is a zeroed WAVEFORMATEX followed by the extra bytes. With 32 extra bytes it is
    // sizeof(WAVEFORMATEX)+32, with the PCMWAVEFORMAT copied to its front and cbSize set after.
    format.assign(sizeof(WAVEFORMATEX) + extraBytes, 0);
    std::memcpy(format.data(), &pcm, sizeof(pcm));
    reinterpret_cast<WAVEFORMATEX*>(format.data())->cbSize = extraBytes;
    if (extraBytes > 0 &&
        mmioRead(handle, reinterpret_cast<HPSTR>(format.data() + sizeof(WAVEFORMATEX)), extraBytes) != extraBytes)
    {
        // Cleared so a failed header never leaves a partial format behind.
        format.clear();
        return Fail("  ReadMMIO error: mmioRead returned != size of cbExtraBytes\n");
    }

    // Ascending moves the position to the end of the "fmt " chunk.
    if (const MMRESULT result = mmioAscend(handle, &chunk, 0))
    {
        format.clear();
        return Fail("  ReadMMIO error: mmioAscend returned %x\n", result);
    }
    return S_OK;
}

// The length of the stored sound in bytes, -1 when it cannot be told.
LONG StreamLength(HMMIO handle)
{
    // mmioSeek returns the new offset, so seeking to the end gives the total length. It also moves
    // the position.
    return mmioSeek(handle, 0, SEEK_END);
}
}  // namespace

HRESULT WaveOpenFile(uint16_t resourceId, const std::string& name, HMMIO& handle, std::vector<uint8_t>& format,
                     MMCKINFO& riff)
{
    // Cleared so any failure leaves no format.
    format.clear();
    handle = OpenSound(resourceId, name);
    if (!handle)
        return Fail("  WaveOpenFile error: mmioOpen returned NULL\n");
    const HRESULT header = ReadMMIO(handle, riff, format);
    if (FAILED(header))
    {
        // On a bad header the handle is closed and nulled, so the caller never holds a half-opened
        // sound.
        mmioClose(handle, 0);
        handle = nullptr;
    }
    return header;
}

HRESULT WaveStartDataRead(HMMIO handle, MMCKINFO& data, const MMCKINFO& riff)
{
    // The length is taken before the seek below, because measuring it moves the position to the
    // end.
    const LONG length = StreamLength(handle);
    // Just after the form type.
    if (mmioSeek(handle, static_cast<LONG>(riff.dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1)
        return Fail("  WaveStartDataRead error: mmioSeek returned -1\n");
    data = {};
    data.ckid = kDataChunk;
    // On success dwDataOffset is where the samples start and cksize is how many bytes Read may
    // still hand out.
    if (const MMRESULT result = mmioDescend(handle, &data, &riff, MMIO_FINDCHUNK))
    {
        data = {};
        return Fail("  WaveStartDataRead error: mmioDescend returned %x\n", result);
    }
    // A chunk that claims more bytes than were stored would have the reads run off the data.
    if (length < 0 || uint64_t(data.dwDataOffset) + data.cksize > uint64_t(length))
    {
        LogPrint(GlobalLog, "  WaveStartDataRead error: the data chunk of %u bytes runs past the end of the sound\n",
                 unsigned(data.cksize));
        // With cksize at 0, later Reads succeed but return no bytes.
        data.cksize = 0;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT WaveReadFile(HMMIO handle, uint32_t size, uint8_t* destination, MMCKINFO& data, uint32_t& count)
{
    count = 0;
    // mmioGetInfo gives direct access to mmio's buffer; pchNext to pchEndRead is what is left in
    // it.
    MMIOINFO info = {};
    if (const MMRESULT result = mmioGetInfo(handle, &info, 0))
        return Fail("  WaveReadFile error: mmioGetInfo returned %x\n", result);

    // The request is capped by what remains of the chunk. With 50 bytes left, a request of 1000
    // copies 50, and the next call copies 0 with S_OK.
    const uint32_t wanted = std::min<uint32_t>(size, data.cksize);
    data.cksize -= wanted;
    for (uint32_t copied = 0; copied < wanted;)
    {
        // When the buffer is used up, mmioAdvance refills it. If it is still empty afterwards, the
        // source ended before the chunk did.
        if (info.pchNext == info.pchEndRead)
        {
            if (const MMRESULT result = mmioAdvance(handle, &info, MMIO_READ))
                return Fail("  WaveReadFile error: mmioAdvance returned %x\n", result);
            if (info.pchNext == info.pchEndRead)
                return Fail("  WaveReadFile error: mmioinfoIn.pchNext == mmioinfoIn.pchEndRead\n");
        }
        const uint32_t span = std::min<uint32_t>(wanted - copied, uint32_t(info.pchEndRead - info.pchNext));
        std::memcpy(destination + copied, info.pchNext, span);
        info.pchNext += span;
        copied += span;
    }

    // Writing the info back stores the advanced pchNext, so the next read resumes where this one
    // stopped.
    if (const MMRESULT result = mmioSetInfo(handle, &info, 0))
        return Fail("  WaveReadFile error: mmioSetInfo returned %x\n", result);
    count = wanted;
    return S_OK;
}

CWaveSoundRead::~CWaveSoundRead()
{
    Close();
}

HRESULT CWaveSoundRead::Open(uint16_t resourceId, const std::string& name)
{
    // Drops any sound already open, so the object can be reused.
    Close();
    // Cleared so a failed open leaves no data chunk to read from.
    m_ckData = {};
    const HRESULT opened = WaveOpenFile(resourceId, name, m_hmmio, m_Format, m_ckRiff);
    if (FAILED(opened))
        return opened;
    // Reset finds the data chunk and places the position at its first sample.
    const HRESULT reset = Reset();
    if (FAILED(reset))
    {
        // A sound that cannot be read from its start is not open at all.
        Close();
        m_Format.clear();
    }
    return reset;
}

HRESULT CWaveSoundRead::Reset()
{
    // Searches for the data chunk again from the form type, which restores its full size and
    // rewinds the position.
    return WaveStartDataRead(m_hmmio, m_ckData, m_ckRiff);
}

HRESULT CWaveSoundRead::Read(uint32_t size, uint8_t* destination, uint32_t& count)
{
    // Continues from the last position, limited to what the data chunk has left.
    return WaveReadFile(m_hmmio, size, destination, m_ckData, count);
}

HRESULT CWaveSoundRead::Close()
{
    if (m_hmmio)
        mmioClose(m_hmmio, 0);
    // Nulled so a later Close or the destructor does nothing more.
    m_hmmio = nullptr;
    return S_OK;
}

WAVEFORMATEX CWaveSoundRead::GetFormat() const
{
    // A reader with no format gives an all-zero struct. Only the first sizeof(WAVEFORMATEX) bytes
    // are copied, without any extra format bytes.
    WAVEFORMATEX format = {};
    if (m_Format.size() >= sizeof(format))
        std::memcpy(&format, m_Format.data(), sizeof(format));
    return format;
}
