/*
 * Tests the WAVE and Ogg readers through their shared CSoundRead interface. A sound can be opened
 * by resource number, by resource name or by file path. The tests check the PCM format each reader
 * reports, its size, remaining count and positions, and that Read, Reset and a fresh Open give the
 * same bytes whatever the piece size. Helpers drain a reader into one vector and load a file's raw
 * bytes for comparison. Failed opens are checked by the one line each writes to the log.
 */
#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/WaveSoundRead.h"

#include "LogCapture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
// Made at build time beside the test program.
const std::string kFixtures = "SoundTestData/";

// Reads in pieces of at most piece bytes, keeping only the count bytes each read reports. It stops
// at the first failure or empty read and returns what it gathered, so a read that fails midway
// shows only as a short result.
std::vector<uint8_t> ReadAll(CSoundRead& reader, uint32_t piece = 65536)
{
    std::vector<uint8_t> all;
    std::vector<uint8_t> buffer(piece);
    for (;;)
    {
        uint32_t count = 0;
        if (FAILED(reader.Read(piece, buffer.data(), count)) || count == 0)
            return all;
        all.insert(all.end(), buffer.begin(), buffer.begin() + count);
    }
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// For 16-bit PCM a frame is two bytes per channel. With 1 channel at 22050 Hz the block is 2 bytes
// and the rate 44100 bytes a second.
void ExpectFormat(const WAVEFORMATEX& format, WORD channels, DWORD rate)
{
    EXPECT_EQ(WAVE_FORMAT_PCM, format.wFormatTag);
    EXPECT_EQ(channels, format.nChannels);
    EXPECT_EQ(rate, format.nSamplesPerSec);
    EXPECT_EQ(16, format.wBitsPerSample);
    EXPECT_EQ(channels * 2, format.nBlockAlign);
    EXPECT_EQ(rate * channels * 2, format.nAvgBytesPerSec);
    EXPECT_EQ(0, format.cbSize);
}
}  // namespace

TEST(WaveSoundRead, ReadsTheSameSamplesFromAResourceAndFromAFile)
{
    CWaveSoundRead resource;
    ASSERT_EQ(S_OK, resource.Open(220, ""));
    ExpectFormat(resource.GetFormat(), 1, 22050);
    // Half a second of 16-bit mono.
    EXPECT_EQ(22050u, resource.GetSize());
    // Pieces of 1000 bytes give 22 whole reads and a last one of 50.
    const std::vector<uint8_t> fromResource = ReadAll(resource, 1000);
    EXPECT_EQ(22050u, fromResource.size());
    // The test expects a wave reader's size to shrink as its data is read and to come back after
    // Reset.
    EXPECT_EQ(0u, resource.GetSize());
    EXPECT_EQ(0u, resource.GetRemaining());
    ASSERT_EQ(S_OK, resource.Reset());
    EXPECT_EQ(22050u, resource.GetSize());

    CWaveSoundRead file;
    ASSERT_EQ(S_OK, file.Open(0, kFixtures + "tone22050.wav"));
    // Number 0 with a path reads the file, and its bytes must match the resource's.
    EXPECT_EQ(fromResource, ReadAll(file));
    // The samples are the file's data chunk, which starts after a 44-byte header.
    const std::string bytes = FileBytes(kFixtures + "tone22050.wav");
    EXPECT_EQ(bytes.substr(44), std::string(fromResource.begin(), fromResource.end()));
}

TEST(WaveSoundRead, FindsANamedResource)
{
    CWaveSoundRead reader;
    // Number 0 with a name that is not a path finds the resource by that name.
    ASSERT_EQ(S_OK, reader.Open(0, "TONE.WAV"));
    ExpectFormat(reader.GetFormat(), 1, 44100);
    // 35280 bytes of 16-bit mono at 44100 Hz is 0.4 s.
    EXPECT_EQ(35280u, reader.GetSize());
    EXPECT_EQ(S_OK, reader.Close());
}

TEST(OggSoundRead, DecodesTheResourceEvenWhenAFileOfTheNameExists)
{
    // Resource 203 holds a 22050 Hz mono tone; the file of the name is 44100 Hz stereo.
    CTestFolder folder("OggBoth");
    std::filesystem::copy_file(kFixtures + "stereo44100.ogg", folder.GetPath() + "/music01.ogg");
    COggSoundRead file;
    ASSERT_EQ(S_OK, file.Open(0, folder.GetPath() + "/music01.ogg"));
    ExpectFormat(file.GetFormat(), 2, 44100);

    COggSoundRead reader;
    // A nonzero number wins over the existing file of the given path.
    ASSERT_EQ(S_OK, reader.Open(203, folder.GetPath() + "/music01.ogg"));
    ExpectFormat(reader.GetFormat(), 1, 22050);
    EXPECT_EQ(22050u, reader.GetSize());
    // 22050 bytes at 44100 bytes a second is 0.5 s.
    EXPECT_NEAR(0.5f, reader.GetTotalSeconds(), 0.001f);
    EXPECT_EQ(22050u, ReadAll(reader).size());
}

TEST(OggSoundRead, ReadsWhatIsLeftAndThenNothing)
{
    COggSoundRead reader;
    ASSERT_EQ(S_OK, reader.Open(200, "dragonfly01.ogg"));
    const uint32_t total = reader.GetSize();
    ASSERT_GT(total, 30000u);
    // The Ogg reader counts what is left in frames, so 16-bit mono gives half the byte size.
    EXPECT_EQ(total / 2, reader.GetRemaining());
    std::vector<uint8_t> buffer(100000);
    for (uint32_t done = 0; done < total - 30000;)
    {
        uint32_t count = 0;
        // Each request is capped so that exactly 30000 bytes stay unread.
        ASSERT_EQ(S_OK, reader.Read(std::min(100000u, total - 30000 - done), buffer.data(), count));
        done += count;
    }
    uint32_t count = 0;
    EXPECT_EQ(S_OK, reader.Read(100000, buffer.data(), count));
    // A request larger than what is left returns only the rest.
    EXPECT_EQ(30000u, count);
    EXPECT_EQ(0u, reader.GetRemaining());
    EXPECT_NEAR(reader.GetTotalSeconds(), reader.GetPositionSeconds(), 0.001f);
    // At the end, Read still succeeds but delivers nothing.
    EXPECT_EQ(S_OK, reader.Read(100000, buffer.data(), count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(S_OK, reader.Reset());
    EXPECT_EQ(total / 2, reader.GetRemaining());
    EXPECT_EQ(total, ReadAll(reader).size());
}

// A frame of 255 channels is 510 bytes, so reads of a power of two end inside one: every read is
// served whole, in any piece size the same bytes come, and after Reset the same bytes come again.
TEST(OggSoundRead, AStreamOf255ChannelsReadsWholeInAnyPieces)
{
    COggSoundRead reader;
    const CLogCapture log;
    ASSERT_EQ(S_OK, reader.Open(0, kFixtures + "channels255.ogg"));
    ExpectFormat(reader.GetFormat(), 255, 8000);
    // 0.2 s at 8000 Hz.
    ASSERT_EQ(816000u, reader.GetSize());
    std::vector<uint8_t> buffer(65536);
    uint32_t count = 0;
    EXPECT_EQ(S_OK, reader.Read(65536, buffer.data(), count));
    EXPECT_EQ(65536u, count);
    const std::vector<uint8_t> firstRead(buffer.begin(), buffer.end());
    const std::vector<uint8_t> rest = ReadAll(reader, 100000);
    EXPECT_EQ(816000u - 65536u, rest.size());
    EXPECT_EQ(0u, reader.GetRemaining());

    ASSERT_EQ(S_OK, reader.Reset());
    // 1600 is the frame count: 816000 bytes over 510 bytes a frame.
    EXPECT_EQ(1600u, reader.GetRemaining());
    const std::vector<uint8_t> whole = ReadAll(reader, 65536);
    ASSERT_EQ(816000u, whole.size());
    EXPECT_TRUE(std::equal(firstRead.begin(), firstRead.end(), whole.begin()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + 65536));
    // None of these sizes is a multiple of 510, so each read ends partway through a frame.
    for (const uint32_t piece : {7u, 509u, 511u, 4097u})
    {
        ASSERT_EQ(S_OK, reader.Reset());
        EXPECT_EQ(whole, ReadAll(reader, piece)) << piece;
    }
    COggSoundRead fresh;
    ASSERT_EQ(S_OK, fresh.Open(0, kFixtures + "channels255.ogg"));
    EXPECT_EQ(whole, ReadAll(fresh, 100000));
    // The log must stay empty: no read may be cut short or complain.
    EXPECT_EQ("", log.Text());
}

TEST(OggSoundRead, DecodesEveryPondSound)
{
    const struct
    {
        uint16_t id;
        const char* name;
        WORD channels;
        float seconds;
    } sounds[] = {
        {200, "dragonfly01.ogg", 1, 2.0f},       {201, "dragonfly02.ogg", 1, 2.0f},
        {202, "ambient01.ogg", 2, 40.0f},        {204, "splash_1_01.ogg", 1, 0.7f},
        {205, "splash_2_01.ogg", 1, 0.9f},       {206, "splash_3_01.ogg", 1, 0.934f},
        {207, "splash_4_01.ogg", 1, 1.042f},     {208, "water_drop_1_01.ogg", 1, 0.349f},
        {209, "water_drop_2_01.ogg", 1, 0.364f}, {210, "water_drop_3_01.ogg", 1, 0.436f},
        {211, "water_drop_4_01.ogg", 1, 0.398f},
    };
    for (const auto& sound : sounds)
    {
        COggSoundRead reader;
        ASSERT_EQ(S_OK, reader.Open(sound.id, sound.name)) << sound.name;
        ExpectFormat(reader.GetFormat(), sound.channels, 44100);
        // Each length is allowed 2 ms of difference.
        EXPECT_NEAR(sound.seconds, reader.GetTotalSeconds(), 0.002f) << sound.name;
        // Draining the reader must give exactly the byte size it reported.
        EXPECT_EQ(reader.GetSize(), ReadAll(reader, 100000).size()) << sound.name;
    }
}

TEST(SoundRead, NamesThatAreNeitherResourceNorFileAreLogged)
{
    const struct
    {
        bool wave;
        const char* name;
        const char* logged;
    } cases[] = {
        {false, "no such sound.ogg", "  CCOggSoundRead::Open error: fopen call failed\n"},
        {false, "", "  CCOggSoundRead::Open error: fopen call failed\n"},
        {true, "no such sound.wav", "  WaveOpenFile error: mmioOpen returned NULL\n"},
    };
    for (const auto& c : cases)
    {
        CLogCapture log;
        std::unique_ptr<CSoundRead> reader;
        if (c.wave)
            reader = std::make_unique<CWaveSoundRead>();
        else
            reader = std::make_unique<COggSoundRead>();
        EXPECT_EQ(E_FAIL, reader->Open(0, c.name)) << c.name;
        EXPECT_EQ(1u, log.Count(c.logged)) << c.name;
        // A failed open leaves a size of 0.
        EXPECT_EQ(0u, reader->GetSize());
    }
}
