// The Ogg stream and its ring on the scripted DirectSound, without threads: the test plays the
// part of the sound card (it moves the play cursor as time goes by) and of the stream's two threads
// (it calls the watcher's check and the feeding pass).
#include "OggStream.h"

#include "Engine/Sound/DirectSound.h"
#include "Engine/Utils/Singleton.h"

#include "FakeDirectSound.h"
#include "LogCapture.h"
#include "SoundCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t kStereoRate = 176400;

class OggStreamOnFakeDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device.Install();
        ASSERT_EQ(S_OK, InitDirectSound(m_Window));
    }
    void TearDown() override
    {
        ReleaseDirectSound();
        ResetSingletons();
    }

    // Opens a stream of one of the test program's resources; its ring is the device's first
    // secondary buffer.
    void Open(COggStream& stream, const char* name)
    {
        ASSERT_TRUE(stream.Init());
        ASSERT_TRUE(stream.Open(0, name));
        m_pRing = &m_Device.Buffer(m_Device.BufferCount() - 1);
    }

    // The sound card plays for the given time; the threads make one pass each.
    void Play(COggStream& stream, uint64_t milliseconds)
    {
        m_uNow += milliseconds;
        if (m_pRing->Playing)
        {
            const uint64_t bytes = uint64_t(m_pRing->Format.nAvgBytesPerSec) * milliseconds / 1000;
            const uint64_t aligned = bytes - bytes % m_pRing->Format.nBlockAlign;
            m_pRing->PlayCursor = static_cast<DWORD>((m_pRing->PlayCursor + aligned) % m_pRing->Bytes.size());
        }
        stream.GetRing()->Watch();
        stream.Feed();
    }
    // The same in passes of 10 ms, as the threads would.
    void PlayFor(COggStream& stream, uint64_t milliseconds)
    {
        for (uint64_t passed = 0; passed < milliseconds; passed += 10)
            Play(stream, 10);
    }

    CFakeDirectSound m_Device;
    CSoundTestWindow m_Window;
    CFakeSoundBuffer* m_pRing = nullptr;
    uint64_t m_uNow = 1000;
};
}  // namespace

TEST_F(OggStreamOnFakeDevice, AStereoTrackGetsAThreeSecondRingThatStaysBetweenOneAndTwoPiecesFree)
{
    COggStream stream(EWorker::Manual);
    Open(stream, "STREAM.OGG");
    EXPECT_EQ(DWORD(0x10182), m_pRing->Flags);
    EXPECT_EQ(529200u, stream.GetRing()->GetBufferSize());
    EXPECT_EQ(40960u, stream.GetDecodePiece());
    EXPECT_EQ(81920u, stream.GetRefillThreshold());

    ASSERT_TRUE(stream.Play(true));
    EXPECT_EQ(81920u, stream.GetRing()->GetTotalWritten()) << "two pieces primed";
    stream.Feed();
    uint32_t least = UINT32_MAX;
    uint32_t most = 0;
    for (int pass = 0; pass < 500; ++pass)
    {
        Play(stream, 10);
        const uint32_t free = stream.GetRing()->GetAvailableSize();
        least = std::min(least, free);
        most = std::max(most, free);
    }
    EXPECT_GT(least, 40960u);
    EXPECT_LE(most, 81920u);
    EXPECT_TRUE(stream.GetRing()->IsPlaying());
}

TEST_F(OggStreamOnFakeDevice, ATrackPlayedOnceEndsWithSilenceAndStopsWithinAWatchAfterItsLastByte)
{
    CLogCapture log;
    COggStream stream(EWorker::Manual);
    Open(stream, "STREAM.OGG");
    ASSERT_TRUE(stream.Play(false));
    const uint64_t start = m_uNow;
    while (stream.GetState() != COggStream::kEnding && m_uNow < start + 10000)
        Play(stream, 10);
    ASSERT_EQ(COggStream::kEnding, stream.GetState());
    // 5 s of 44100 Hz stereo, then a tenth of a second of silence.
    const uint64_t total = stream.GetRing()->GetTotalWritten();
    EXPECT_EQ(5u * kStereoRate + 17640u, total);
    EXPECT_TRUE(stream.IsPlaying());

    while (stream.GetRing()->IsPlaying() && m_uNow < start + 10000)
        Play(stream, 10);
    const uint64_t lastByte = start + total * 1000 / kStereoRate;
    EXPECT_GE(m_uNow, lastByte);
    EXPECT_LT(m_uNow, lastByte + 50);
    EXPECT_TRUE(stream.GetRing()->HasEnded());
    EXPECT_EQ(COggStream::kStopped, stream.GetState());
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_FALSE(log.Contains("FAILED"));
}

// Two files joined end to end: the decoder meets a hole at the join, after the first file's last
// piece, which still reaches the ring before the end's silence.
TEST_F(OggStreamOnFakeDevice, ATrackWhoseDecodingEndsInAnErrorPlaysEveryPieceBeforeIt)
{
    CLogCapture log;
    COggStream stream(EWorker::Manual);
    Open(stream, "SoundTestData/joined.ogg");
    ASSERT_TRUE(stream.Play(false));
    const uint64_t start = m_uNow;
    while (stream.GetState() != COggStream::kEnding && m_uNow < start + 5000)
        Play(stream, 10);
    ASSERT_EQ(COggStream::kEnding, stream.GetState());
    // The first file's second of 44100 Hz stereo, then a tenth of a second of silence.
    EXPECT_EQ(kStereoRate + 17640u, stream.GetRing()->GetTotalWritten());
    EXPECT_EQ(1u, log.Count("  COggSoundRead::Read error: error in the stream\n"));
    EXPECT_FALSE(log.Contains("FAILED"));
}

TEST_F(OggStreamOnFakeDevice, ALoopedTrackGoesOnPastItsEndAndPlayRestartsItFromTheBeginning)
{
    COggStream stream(EWorker::Manual);
    Open(stream, "STREAM.OGG");
    ASSERT_TRUE(stream.Play(true));
    for (int pass = 0; pass < 1200; ++pass)
    {
        Play(stream, 10);
        ASSERT_EQ(COggStream::kPlayingLooped, stream.GetState()) << "after " << pass * 10 << " ms";
    }
    EXPECT_GT(stream.GetRing()->GetTotalWritten(), 2u * 5u * kStereoRate);
    EXPECT_NEAR(5.0f, stream.GetDuration(), 0.01f);

    ASSERT_TRUE(stream.Play(false));
    EXPECT_EQ(COggStream::kPlayingOnce, stream.GetState());
    EXPECT_EQ(81920u, stream.GetRing()->GetTotalWritten());
    EXPECT_NEAR(81920.0f / kStereoRate, stream.GetPosition(), 0.01f);
}

TEST_F(OggStreamOnFakeDevice, ASlowStreamWithASmallRingIsRefilledToItsEnd)
{
    COggStream stream(EWorker::Manual);
    Open(stream, "SLOW.OGG");
    // 11025 Hz mono: 22050 bytes a second, a ring of 66150 bytes.
    EXPECT_EQ(66150u, stream.GetRing()->GetBufferSize());
    EXPECT_LE(2 * stream.GetDecodePiece(), stream.GetRefillThreshold());
    EXPECT_LT(stream.GetRefillThreshold(), 66150u);
    ASSERT_TRUE(stream.Play(false));
    const uint64_t start = m_uNow;
    while (stream.IsPlaying() && m_uNow < start + 10000)
        Play(stream, 10);
    // All 4 s and the closing silence were written and played.
    EXPECT_GE(m_uNow, start + 4100);
    EXPECT_LT(m_uNow, start + 4200);
    EXPECT_TRUE(stream.GetRing()->HasEnded());
}

TEST_F(OggStreamOnFakeDevice, FailedStepsAreForgivenAfterAGoodOneAndTenInARowGiveTheTrackUpUntilItsNextPlay)
{
    CLogCapture log;
    COggStream stream(EWorker::Manual);
    Open(stream, "STREAM.OGG");
    ASSERT_TRUE(stream.Play(true));
    // Three rounds of nine failed writes (a lost ring that cannot be restored), each followed by a
    // good one: 27 failures over the track's life.
    for (int round = 0; round < 3; ++round)
    {
        PlayFor(stream, 1000);
        m_pRing->Lost = true;
        m_pRing->RestoreResults.assign(9, DSERR_BUFFERLOST);
        // Long enough for the ring to want a refill.
        Play(stream, 300);
        EXPECT_FALSE(m_pRing->Lost) << "round " << round;
        EXPECT_EQ(COggStream::kPlayingLooped, stream.GetState()) << "round " << round;
    }
    EXPECT_EQ(27u, log.Count("m_pSoundBuffer->Lock FAILED: "));
    EXPECT_FALSE(log.Contains("OggStream::Run NumFails >= 10\n"));

    // Ten in a row.
    PlayFor(stream, 1000);
    m_pRing->Lost = true;
    m_pRing->RestoreResults.assign(10, DSERR_BUFFERLOST);
    Play(stream, 300);
    EXPECT_EQ(1u, log.Count("OggStream::Run NumFails >= 10\n"));
    EXPECT_EQ(COggStream::kStopped, stream.GetState());
    EXPECT_FALSE(m_pRing->Playing);

    // The next play starts the track again.
    ASSERT_TRUE(stream.Play(true));
    EXPECT_EQ(COggStream::kPlayingLooped, stream.GetState());
    EXPECT_TRUE(m_pRing->Playing);
    PlayFor(stream, 1000);
    EXPECT_TRUE(stream.GetRing()->IsPlaying());
}

TEST_F(OggStreamOnFakeDevice, TheRingRefusesMoreBytesThanItHasFree)
{
    CLogCapture log;
    COggStream stream(EWorker::Manual);
    Open(stream, "STREAM.OGG");
    DirectSoundStream& ring = *stream.GetRing();
    const std::vector<uint8_t> bytes(ring.GetBufferSize() + 4, 1);
    EXPECT_FALSE(ring.AddSoundData(bytes.data(), ring.GetBufferSize() + 4));
    EXPECT_EQ(1u, log.Count("DirectSoundStream::AddSoundData: GetAvailableSize() < dwSize\n"));
    EXPECT_EQ(0u, ring.GetTotalWritten());
    EXPECT_EQ(0, std::count(m_pRing->Bytes.begin(), m_pRing->Bytes.end(), 1));

    // A write that passes the end of the ring goes on at its start.
    ASSERT_TRUE(ring.AddSoundData(bytes.data(), ring.GetBufferSize() - 4));
    m_pRing->PlayCursor = 8;
    ASSERT_TRUE(ring.AddSoundData(bytes.data(), 8));
    EXPECT_EQ(size_t(ring.GetBufferSize()), size_t(std::count(m_pRing->Bytes.begin(), m_pRing->Bytes.end(), 1)));
    EXPECT_EQ(4u, ring.GetAvailableSize());
}

TEST_F(OggStreamOnFakeDevice, TheWrittenByteCountOfAnUnbrokenLoopPassesTwoToTheThirtySecond)
{
    // About seven hours of 44100 Hz stereo, fed a second at a time a second ahead of the cursor.
    COggStream stream(EWorker::Manual);
    Open(stream, "STREAM.OGG");
    DirectSoundStream& ring = *stream.GetRing();
    const std::vector<uint8_t> second(kStereoRate, 0);
    ASSERT_TRUE(ring.AddSoundData(second.data(), kStereoRate));
    ASSERT_TRUE(ring.Play());
    const uint64_t target = (uint64_t(1) << 32) + 10 * kStereoRate;
    uint64_t seconds = 0;
    while (ring.GetTotalWritten() < target)
    {
        ASSERT_TRUE(ring.AddSoundData(second.data(), kStereoRate));
        m_pRing->PlayCursor = (m_pRing->PlayCursor + kStereoRate) % ring.GetBufferSize();
        ++seconds;
        ring.Watch();
        ASSERT_TRUE(ring.IsPlaying()) << "after " << seconds << " s";
    }
    EXPECT_GT(seconds, 6u * 3600u);
    EXPECT_EQ(ring.GetTotalWritten() - kStereoRate, ring.GetPlayedBytes());

    // Fed no more, it stops once the cursor has passed every byte written, not before.
    m_pRing->PlayCursor = (m_pRing->PlayCursor + kStereoRate - 4) % ring.GetBufferSize();
    ring.Watch();
    EXPECT_TRUE(ring.IsPlaying());
    m_pRing->PlayCursor = (m_pRing->PlayCursor + 4) % ring.GetBufferSize();
    ring.Watch();
    EXPECT_FALSE(ring.IsPlaying());
    EXPECT_TRUE(ring.HasEnded());
}
