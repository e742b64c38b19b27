// Broken and truncated sound data, from files the test writes and from resources made at build
// time: every reader refuses it with a log line, and nothing is read beyond the stored bytes.
#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/WaveSoundRead.h"

#include "LogCapture.h"
#include "SecondsTaken.h"
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
// A compressed format: its "fmt " chunk carries a count of extra bytes.
constexpr uint16_t kAdpcmFormat = 2;

std::string Le16(uint16_t value)
{
    return std::string{char(value & 0xFF), char(value >> 8)};
}

std::string Le32(uint32_t value)
{
    return Le16(uint16_t(value & 0xFFFF)) + Le16(uint16_t(value >> 16));
}

// A chunk whose size field is the body's size unless another is claimed.
std::string Chunk(const char* id, const std::string& body, int64_t claimedSize = -1)
{
    const uint32_t size = claimedSize < 0 ? uint32_t(body.size()) : uint32_t(claimedSize);
    return std::string(id, 4) + Le32(size) + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
}

std::string Format(uint16_t tag = WAVE_FORMAT_PCM)
{
    // Mono, 22050 Hz, 16 bits.
    return Le16(tag) + Le16(1) + Le32(22050) + Le32(44100) + Le16(2) + Le16(16);
}

std::string PcmFormat(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits)
{
    return Le16(WAVE_FORMAT_PCM) + Le16(channels) + Le32(rate) + Le32(rate * blockAlign) + Le16(blockAlign) + Le16(bits);
}

std::string Samples(size_t bytes)
{
    std::string samples(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        samples[i] = char(i * 7);
    return samples;
}

std::string Riff(const std::string& chunks, const char* form = "WAVE", int64_t claimedSize = -1)
{
    return Chunk("RIFF", form + chunks, claimedSize);
}

// An Ogg stream whose only packet is no Vorbis header.
std::string OggWithoutVorbis()
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    std::string text = "this is not a vorbis identification header";
    ogg_packet packet = {};
    packet.packet = reinterpret_cast<unsigned char*>(text.data());
    packet.bytes = long(text.size());
    packet.b_o_s = 1;
    packet.e_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    std::string bytes;
    ogg_page page;
    while (ogg_stream_flush(&stream, &page))
    {
        bytes.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        bytes.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    }
    ogg_stream_clear(&stream);
    return bytes;
}

std::unique_ptr<CSoundRead> MakeReader(bool wave)
{
    if (wave)
        return std::make_unique<CWaveSoundRead>();
    return std::make_unique<COggSoundRead>();
}
}  // namespace

TEST(SoundReadBroken, RefusesBrokenFilesWithALogLine)
{
    const std::string data = Chunk("data", Samples(200));
    const struct
    {
        const char* name;
        bool wave;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"empty.wav", true, "", "  ReadMMIO error: mmioDescend returned "},
        {"text.wav", true, "These are not the sounds you are looking for.", "  ReadMMIO error: not RIFF/WAVE format\n"},
        {"avi.wav", true, Riff(Chunk("fmt ", Format()) + data, "AVI "), "  ReadMMIO error: not RIFF/WAVE format\n"},
        {"short-fmt.wav", true, Riff(Chunk("fmt ", Format().substr(0, 14)) + data),
         "  ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT\n"},
        {"no-fmt.wav", true, Riff(data), "  ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned "},
        {"fmt-past-end.wav", true, Riff(Chunk("fmt ", Format(), 16)).substr(0, 12 + 8 + 10),
         "  ReadMMIO error: mmioRead returned != size of PCMWAVEFORMAT\n"},
        {"no-extra-count.wav", true, Riff(Chunk("fmt ", Format(kAdpcmFormat), 20)).substr(0, 12 + 8 + 16),
         "  ReadMMIO error: mmioRead returned != size of WORD\n"},
        {"extra-past-end.wav", true, Riff(Chunk("fmt ", Format(kAdpcmFormat) + Le16(100), 118)),
         "  ReadMMIO error: mmioRead returned != size of cbExtraBytes\n"},
        {"no-data.wav", true, Riff(Chunk("fmt ", Format())), "  WaveStartDataRead error: mmioDescend returned "},
        {"data-past-end.wav", true, Riff(Chunk("fmt ", Format()) + Chunk("data", Samples(200), 100000)),
         "  WaveStartDataRead error: the data chunk of 100000 bytes runs past the end of the sound\n"},
        {"riff-too-small.wav", true, Riff(Chunk("fmt ", Format()) + data, "WAVE", 4),
         "  ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned "},
        {"huge-fmt.wav", true, Riff(Chunk("fmt ", Format(), 0x7FFFFFF0) + data),
         "  WaveStartDataRead error: the data chunk of 200 bytes runs past the end of the sound\n"},
        {"no-channels.wav", true, Riff(Chunk("fmt ", PcmFormat(0, 22050, 2, 16)) + data),
         "  ReadMMIO error: the format is refused: it has no channels\n"},
        {"rate-0.wav", true, Riff(Chunk("fmt ", PcmFormat(1, 0, 2, 16)) + data),
         "  ReadMMIO error: the format is refused: its sample rate is 0\n"},
        {"bits-0.wav", true, Riff(Chunk("fmt ", PcmFormat(1, 22050, 2, 0)) + data),
         "  ReadMMIO error: the format is refused: its samples have 0 bits\n"},
        {"block-too-small.wav", true, Riff(Chunk("fmt ", PcmFormat(2, 22050, 2, 16)) + data),
         "  ReadMMIO error: the format is refused: its block of 2 bytes is no 2 channels of 16 bits\n"},
        {"block-too-large.wav", true, Riff(Chunk("fmt ", PcmFormat(1, 22050, 60000, 8)) + data),
         "  ReadMMIO error: the format is refused: its block of 60000 bytes is no 1 channels of 8 bits\n"},
        {"bits-4096.wav", true, Riff(Chunk("fmt ", PcmFormat(1, 22050, 512, 4096)) + data),
         "  ReadMMIO error: the format is refused: its samples have 4096 bits\n"},
        {"empty.ogg", false, "", "  CCOggSoundRead::Open error: ov_open returned "},
        {"text.ogg", false, "These are not the sounds you are looking for.", "  CCOggSoundRead::Open error: ov_open returned "},
        {"wave.ogg", false, Riff(Chunk("fmt ", Format()) + data), "  CCOggSoundRead::Open error: ov_open returned "},
        {"not-vorbis.ogg", false, OggWithoutVorbis(), "  CCOggSoundRead::Open error: ov_open returned -132\n"},
    };
    CTestFolder folder("BrokenSounds");
    for (const auto& c : cases)
    {
        const std::string path = folder.WriteFile(c.name, c.bytes);
        CLogCapture log;
        std::unique_ptr<CSoundRead> reader = MakeReader(c.wave);
        HRESULT opened = S_OK;
        EXPECT_LT(SecondsTaken([&] { opened = reader->Open(0, path); }), kHostileInputSeconds) << c.name;
        EXPECT_EQ(E_FAIL, opened) << c.name;
        EXPECT_EQ(1u, log.Count(c.logged)) << c.name << ":\n" << log.Text();
        EXPECT_EQ(0u, reader->GetSize()) << c.name;
        uint32_t count = 1;
        uint8_t buffer[64];
        reader->Read(sizeof(buffer), buffer, count);
        EXPECT_EQ(0u, count) << c.name;
    }
}

TEST(SoundReadBroken, RefusesBrokenResourcesWithALogLine)
{
    const struct
    {
        uint16_t id;
        bool wave;
        const char* logged;
    } cases[] = {
        {300, true, "  WaveStartDataRead error: the data chunk of 22050 bytes runs past the end of the sound\n"},
        {301, false, "  CCOggSoundRead::Open error: ov_open_callbacks returned "},
        {303, true, "  ReadMMIO error: mmioDescend returned "},
        {303, false, "  CCOggSoundRead::Open error: ov_open_callbacks returned "},
    };
    for (const auto& c : cases)
    {
        CLogCapture log;
        std::unique_ptr<CSoundRead> reader = MakeReader(c.wave);
        EXPECT_EQ(E_FAIL, reader->Open(c.id, "")) << c.id;
        EXPECT_EQ(1u, log.Count(c.logged)) << c.id << ":\n" << log.Text();
    }
}

TEST(SoundReadBroken, AnOggStreamCutInItsAudioEndsWhereItsDataEnds)
{
    for (const bool fromResource : {true, false})
    {
        COggSoundRead reader;
        ASSERT_EQ(S_OK, reader.Open(fromResource ? 302 : 0, "SoundTestData/cut-middle.ogg")) << fromResource;
        const uint32_t size = reader.GetSize();
        // Two seconds of noise are 88200 bytes; the cut stream holds a part of them.
        EXPECT_GT(size, 0u);
        EXPECT_LT(size, 88200u);
        std::vector<uint8_t> buffer(100000);
        uint32_t total = 0;
        for (uint32_t count = 1; count > 0; total += count)
        {
            if (FAILED(reader.Read(uint32_t(buffer.size()), buffer.data(), count)))
                break;
        }
        EXPECT_LE(total, size) << fromResource;
        EXPECT_EQ(0u, reader.GetRemaining()) << fromResource;
    }
}

namespace
{
// The pages of an Ogg stream, each as its bytes.
std::vector<std::string> OggPages(const std::string& bytes)
{
    std::vector<std::string> pages;
    for (size_t at = 0; at + 27 <= bytes.size();)
    {
        const size_t segments = uint8_t(bytes[at + 26]);
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += uint8_t(bytes[at + 27 + i]);
        const size_t length = 27 + segments + body;
        pages.push_back(bytes.substr(at, length));
        at += length;
    }
    return pages;
}

// The page with another granule position and its checksum made right again.
std::string WithGranule(std::string page, int64_t granule)
{
    for (int i = 0; i < 8; ++i)
        page[6 + i] = char(uint64_t(granule) >> (8 * i));
    const long headerLength = 27 + uint8_t(page[26]);
    ogg_page view = {reinterpret_cast<unsigned char*>(&page[0]), headerLength,
                     reinterpret_cast<unsigned char*>(&page[0]) + headerLength, long(page.size()) - headerLength};
    ogg_page_checksum_set(&view);
    return page;
}

std::string ReadBytes(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string Join(const std::vector<std::string>& pages)
{
    std::string bytes;
    for (const std::string& page : pages)
        bytes += page;
    return bytes;
}

// Reads until the reader gives nothing more or fails; the bytes that came.
uint32_t ReadToTheEnd(CSoundRead& reader, HRESULT& last)
{
    std::vector<uint8_t> buffer(1 << 20);
    uint32_t total = 0;
    for (uint32_t count = 1; count > 0; total += count)
    {
        last = reader.Read(uint32_t(buffer.size()), buffer.data(), count);
        if (FAILED(last))
            break;
    }
    return total;
}
}  // namespace

// Ogg streams with damage after their headers: the size is what decodes, and a decoding error fails
// the read and ends the stream until Reset.
TEST(SoundReadBroken, OggStreamsDamagedInTheirAudio)
{
    const std::string noise = ReadBytes("SoundTestData/noise.ogg");
    const std::vector<std::string> pages = OggPages(noise);
    ASSERT_GT(pages.size(), 4u);
    COggSoundRead whole;
    ASSERT_EQ(S_OK, whole.OpenMemory(reinterpret_cast<const uint8_t*>(noise.data()), uint32_t(noise.size())));
    const uint32_t wholeSize = whole.GetSize();
    ASSERT_GT(wholeSize, 0u);

    std::vector<std::string> granuleZero = pages;
    granuleZero.back() = WithGranule(pages.back(), 0);
    std::vector<std::string> granuleMinusOne = pages;
    granuleMinusOne.back() = WithGranule(pages.back(), -1);
    std::vector<std::string> damagedMiddle = pages;
    // The second audio page: a page lost right after the headers leaves no hole the decoder can see.
    std::string& middle = damagedMiddle[pages.size() - 2];
    middle[middle.size() / 2] = char(middle[middle.size() / 2] ^ 0x55);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* logged;
        bool whole;  // all of the stream decodes
    } cases[] = {
        {"granule-0.ogg", Join(granuleZero), "  COggSoundRead::Open: the stream tells no length; ", true},
        {"granule-minus-1.ogg", Join(granuleMinusOne), "  COggSoundRead::Open: the stream tells no length; ", true},
        {"damaged-middle.ogg", Join(damagedMiddle), "  COggSoundRead::Read error: error in the stream\n", false},
    };
    CTestFolder folder("DamagedOgg");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.WriteFile(c.name, c.bytes);
        CLogCapture log;
        COggSoundRead reader;
        HRESULT opened = E_FAIL;
        EXPECT_LT(SecondsTaken([&] { opened = reader.Open(0, path); }), kHostileInputSeconds);
        ASSERT_EQ(S_OK, opened);
        HRESULT last = E_FAIL;
        const uint32_t decoded = ReadToTheEnd(reader, last);
        EXPECT_EQ(c.whole ? S_OK : E_FAIL, last);
        EXPECT_EQ(1u, log.Count(c.logged)) << log.Text();
        EXPECT_EQ(0u, reader.GetRemaining());
        if (c.whole)
        {
            // Without the last granule position the last block is not cut to the stream's end.
            EXPECT_EQ(decoded, reader.GetSize());
            EXPECT_NEAR(double(wholeSize), double(decoded), 4096.0);
            EXPECT_EQ(decoded / 2, [&] { reader.Reset(); return reader.GetRemaining(); }());
        }
        else
        {
            // One read of a megabyte, which hands out what decoded before the damage, then one that
            // fails; the stream gives nothing more until Reset.
            EXPECT_GT(decoded, 0u);
            EXPECT_LT(decoded, wholeSize);
            uint32_t count = 1;
            uint8_t buffer[64];
            EXPECT_EQ(S_OK, reader.Read(sizeof(buffer), buffer, count));
            EXPECT_EQ(0u, count);
            ASSERT_EQ(S_OK, reader.Reset());
            EXPECT_EQ(S_OK, reader.Read(sizeof(buffer), buffer, count));
            EXPECT_EQ(sizeof(buffer), count);
        }
    }
}

namespace
{
// Every byte the reader gives until it ends or fails, and how the last read ended.
std::vector<uint8_t> ReadAllBytes(CSoundRead& reader, HRESULT& last)
{
    std::vector<uint8_t> all;
    std::vector<uint8_t> buffer(4096);
    for (uint32_t count = 1; count > 0;)
    {
        last = reader.Read(uint32_t(buffer.size()), buffer.data(), count);
        if (FAILED(last))
            break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + count);
    }
    return all;
}
}  // namespace

// Streams damaged in their audio: after Reset the reader gives the same bytes, and ends the same way,
// as the first time. (A seek back to the start kept the decoder's view of the damage: a stream whose
// first audio page is broken decoded whole once, and then failed at once after every Reset.)
TEST(SoundReadBroken, ADamagedStreamGivesTheSameBytesAfterReset)
{
    const std::vector<std::string> pages = OggPages(ReadBytes("SoundTestData/noise.ogg"));
    ASSERT_GT(pages.size(), 4u);
    std::vector<std::string> firstAudioBroken = pages;
    std::string& firstAudio = firstAudioBroken[2];
    firstAudio[firstAudio.size() / 2] = char(firstAudio[firstAudio.size() / 2] ^ 0x55);
    std::vector<std::string> pageLostNoLength = pages;
    pageLostNoLength.erase(pageLostNoLength.begin() + long(pages.size()) - 2);
    pageLostNoLength.back() = WithGranule(pageLostNoLength.back(), -1);
    CTestFolder folder("ResetDamagedOgg");
    for (const auto& damaged : {firstAudioBroken, pageLostNoLength})
    {
        const std::string path = folder.WriteFile("damaged.ogg", Join(damaged));
        COggSoundRead reader;
        ASSERT_EQ(S_OK, reader.Open(0, path));
        HRESULT firstEnd = S_OK;
        const std::vector<uint8_t> first = ReadAllBytes(reader, firstEnd);
        EXPECT_FALSE(first.empty());
        for (int again = 0; again < 2; ++again)
        {
            ASSERT_EQ(S_OK, reader.Reset());
            HRESULT end = S_OK;
            const std::vector<uint8_t> bytes = ReadAllBytes(reader, end);
            EXPECT_EQ(first.size(), bytes.size()) << again;
            EXPECT_TRUE(first == bytes) << again;
            EXPECT_EQ(firstEnd, end) << again;
        }
    }
}

// Two files joined end to end, of which the decoder reads the first and then meets a hole: the
// read that runs into the join succeeds with the first file's last bytes, and the next one fails.
TEST(SoundReadBroken, AReadThatRunsIntoTheJoinOfTwoStreamsSucceedsWithWhatItDecoded)
{
    COggSoundRead first;
    ASSERT_EQ(S_OK, first.Open(0, "SoundTestData/joined-first.ogg"));
    HRESULT end = E_FAIL;
    const std::vector<uint8_t> whole = ReadAllBytes(first, end);
    ASSERT_EQ(S_OK, end);
    // A second of 44100 Hz stereo, which reads of 3200 bytes do not divide.
    ASSERT_EQ(176400u, whole.size());

    CLogCapture log;
    COggSoundRead joined;
    ASSERT_EQ(S_OK, joined.Open(0, "SoundTestData/joined.ogg"));
    std::vector<uint8_t> decoded;
    std::vector<uint8_t> buffer(3200);
    uint32_t count = 0;
    HRESULT read = S_OK;
    while (SUCCEEDED(read = joined.Read(3200, buffer.data(), count)) && count > 0)
        decoded.insert(decoded.end(), buffer.begin(), buffer.begin() + count);
    EXPECT_EQ(E_FAIL, read) << "the read after the join";
    EXPECT_EQ(0u, count);
    EXPECT_EQ(whole.size(), decoded.size());
    EXPECT_TRUE(whole == decoded);
    EXPECT_EQ(1u, log.Count("  COggSoundRead::Read error: error in the stream\n")) << log.Text();
    EXPECT_EQ(S_OK, joined.Read(3200, buffer.data(), count));
    EXPECT_EQ(0u, count) << "the stream has ended";
    EXPECT_EQ(0u, joined.GetRemaining());
}
