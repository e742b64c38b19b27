// Music played through Wine's DirectSound and DirectShow into the capture file of the test's ALSA
// set-up, and measured there: an Ogg track streamed through its ring for its whole length at its
// level, a fade-in ramp, a slow stream, a WAV file through a DirectShow graph, the pond's own music
// in its volume range; and back-ends whose threads end when they are released.
#include "DirectShowObject.h"
#include "OggStream.h"

#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Singleton.h"

#include "SoundCapture.h"
#include "SoundDeviceFixture.h"
#include "SoundFixturePath.h"
#include "TestFolder.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// The fixtures' tones: amplitude one half of full scale.
constexpr double kToneLevel = 0.5 * 32767.0 / 1.4142135623730951;
constexpr double kWindowSeconds = 0.05;
constexpr double kStereoBytesPerSecond = 176400.0;

class MusicOnWine : public CSoundDeviceFixture
{
protected:
    // Calls the step every 20 ms (a frame) while it returns true, for at most the time given.
    static void Frames(double seconds, const std::function<bool()>& step)
    {
        for (DWORD waited = 0; waited < DWORD(seconds * 1000) && step(); waited += 20)
            Sleep(20);
    }
    // A player's frame: the game clock moves on, then the player works its queue.
    static bool PlayerFrame(CMusicPlayer& player)
    {
        GetGlobalTimer()->Update();
        player.Update();
        return true;
    }
    // What was mixed last reaches the file.
    std::vector<double> LevelsSinceMark() const
    {
        Sleep(300);
        return m_Capture.LevelsOverTime(kWindowSeconds);
    }

    CSoundCapture m_Capture{"SoundCapture.raw"};
};

// The stretch of windows whose level passes the threshold, first to last.
struct SSpan
{
    size_t first = 0;
    size_t last = 0;
    double Seconds() const { return double(last + 1 - first) * kWindowSeconds; }
};

SSpan AudibleSpan(const std::vector<double>& levels, double threshold)
{
    SSpan span;
    const auto first = std::find_if(levels.begin(), levels.end(), [&](double level) { return level > threshold; });
    const auto last = std::find_if(levels.rbegin(), levels.rend(), [&](double level) { return level > threshold; });
    if (first == levels.end())
        return span;
    span.first = size_t(first - levels.begin());
    span.last = size_t(levels.rend() - last) - 1;
    return span;
}

// The quietest and loudest windows of a span, leaving out its first and last one.
std::pair<double, double> InnerRange(const std::vector<double>& levels, const SSpan& span)
{
    const auto begin = levels.begin() + std::ptrdiff_t(span.first + 1);
    const auto end = levels.begin() + std::ptrdiff_t(span.last);
    if (begin >= end)
        return {0.0, 0.0};
    const auto range = std::minmax_element(begin, end);
    return {*range.first, *range.second};
}

// A steady tone heard for the given length at the tones' level, without a gap.
void ExpectSteadyTone(const std::vector<double>& levels, double seconds, const char* what)
{
    const SSpan span = AudibleSpan(levels, kToneLevel / 2);
    EXPECT_NEAR(seconds, span.Seconds(), 0.15) << what;
    const auto range = InnerRange(levels, span);
    EXPECT_GT(range.first, 0.85 * kToneLevel) << what << ": no gap";
    EXPECT_LT(range.second, 1.15 * kToneLevel) << what;
}

// The thread a back-end ran, held open past the back-end's release.
HANDLE DuplicateThread(HANDLE thread)
{
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy, SYNCHRONIZE | THREAD_QUERY_INFORMATION,
                    FALSE, 0);
    return copy;
}

void ExpectThreadEnded(HANDLE thread, const char* what)
{
    ASSERT_NE(nullptr, thread) << what;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0)) << what;
    DWORD code = STILL_ACTIVE;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(0u, code) << what;
    CloseHandle(thread);
}

}  // namespace

TEST_F(MusicOnWine, AnOggTrackIsStreamedForItsWholeLengthAtItsLevelWithoutGaps)
{
    CMusicPlayer player;
    ASSERT_TRUE(player.AddTrack({"STREAM.OGG", 0, MusicTrackDesc::kOggStream, 0, 100}));
    CMusicTrack& track = *player.GetFirstTrack();
    m_Capture.Mark();
    player.Play(false, false);
    ASSERT_TRUE(track.IsPlaying());
    EXPECT_NEAR(5.0f, track.GetDuration(), 0.01f);
    // Longer than the 3 s ring: it is refilled while it plays.
    Frames(8.0, [&] { return PlayerFrame(player) && track.IsPlaying(); });
    EXPECT_FALSE(track.IsPlaying());
    ExpectSteadyTone(LevelsSinceMark(), 5.0, "Ogg stream");
}

TEST_F(MusicOnWine, AFadeInRisesFromSilenceToTheFullLevel)
{
    // The game clock follows what the sound card has played, so the fade spans 1.5 s of sound
    // however fast the card plays.
    CTestingClock clock;
    auto stream = std::make_unique<COggStream>();
    ASSERT_TRUE(stream->Init());
    ASSERT_TRUE(stream->Open(0, "STREAM.OGG"));
    DirectSoundStream& ring = *stream->GetRing();
    CMusicPlayer player;
    auto track = std::make_unique<CMusicTrack>();
    track->SetOggStream(std::move(stream));
    player.AddTrack(std::move(track), 0, 100);
    player.SetFadeInTime(1.5f);
    m_Capture.Mark();
    player.Play(true, true);
    Frames(10.0, [&] {
        clock.SetTime(double(ring.GetPlayedBytes()) / kStereoBytesPerSecond);
        player.Update();
        return GetGlobalTimer()->GetTime() < 2.5;
    });
    player.Stop(false);
    // The shape of the ramp as it was played: a loaded machine's mixer may drop stretches of it.
    Sleep(300);
    const std::vector<double> levels = m_Capture.LevelsOverTimeWithoutDropouts(kWindowSeconds);

    // The volume rises linearly in percent, so the level (in decibels from the percent) rises
    // slowly at first: 10 % of the level at 40 % of the fade, 50 % at 76 %, 90 % at 96 %.
    const auto reaches = [&](double share) {
        return size_t(std::find_if(levels.begin(), levels.end(),
                                   [&](double level) { return level >= share * kToneLevel; }) -
                      levels.begin());
    };
    const size_t tenth = reaches(0.1);
    const size_t half = reaches(0.5);
    const size_t most = reaches(0.9);
    ASSERT_LT(most, levels.size()) << "the full level is reached";
    EXPECT_LT(tenth, half);
    EXPECT_LT(half, most);
    EXPECT_NEAR(0.84, double(most - tenth) * kWindowSeconds, 0.2);
    EXPECT_NEAR(0.30, double(most - half) * kWindowSeconds, 0.15);
    // Rising all the way up (a window may hold a step of the volume, so allow a little).
    for (size_t window = tenth + 1; window <= most; ++window)
        EXPECT_GT(levels[window], 0.9 * levels[window - 1]) << "window " << window;
    const SSpan full = AudibleSpan(levels, 0.9 * kToneLevel);
    EXPECT_GT(InnerRange(levels, full).first, 0.85 * kToneLevel);
}

TEST_F(MusicOnWine, ASlowStreamPlaysToItsEnd)
{
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    ASSERT_TRUE(stream.Open(0, "SLOW.OGG"));
    ASSERT_TRUE(stream.SetVolume(100));
    m_Capture.Mark();
    ASSERT_TRUE(stream.Play(false));
    Frames(8.0, [&] { return stream.IsPlaying(); });
    EXPECT_FALSE(stream.IsPlaying());
    ExpectSteadyTone(LevelsSinceMark(), 4.0, "11025 Hz mono stream");
}

TEST_F(MusicOnWine, AWaveFilePlaysThroughDirectShowOnceAndLooped)
{
    DirectShowObject graph;
    ASSERT_TRUE(graph.Init());
    ASSERT_TRUE(graph.RenderFile(SoundFixturePath("stream44100.wav")));
    EXPECT_NEAR(5.0f, graph.GetDuration(), 0.01f);
    ASSERT_TRUE(graph.SetVolume(100));
    m_Capture.Mark();
    ASSERT_TRUE(graph.Play(false));
    Frames(10.0, [&] { return graph.IsPlaying(); });
    EXPECT_FALSE(graph.IsPlaying());
    EXPECT_EQ(DirectShowObject::kStopped, graph.GetState());
    EXPECT_NEAR(0.0f, graph.GetPosition(), 0.01f) << "rewound at its end";
    // Wine's DirectShow renderer feeds the sound card in real time, and the test's card plays
    // faster than that, so the capture holds the tone with gaps between the pieces: only its level
    // is measured here.
    Sleep(300);
    const CSoundCapture::SLevels levels = m_Capture.Measure();
    EXPECT_NEAR(kToneLevel, levels.fLeft, 0.15 * kToneLevel);
    EXPECT_NEAR(kToneLevel, levels.fRight, 0.15 * kToneLevel);

    // Looped, it starts again at its end.
    ASSERT_TRUE(graph.Play(true));
    float last = 0.0f;
    bool restarted = false;
    Frames(12.0, [&] {
        const float position = graph.GetPosition();
        restarted = position + 1.0f < last;
        last = position;
        return !restarted;
    });
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(graph.IsPlaying());
    EXPECT_TRUE(graph.Stop());
}

TEST_F(MusicOnWine, ThePondsOwnMusicIsAFewMinutesLongAndPlaysInItsRange)
{
    CMusicPlayer player;
    ASSERT_TRUE(player.AddTrack({"MUSIC01.OGG", 0, MusicTrackDesc::kOggStream, 0, 100}));
    CMusicTrack& track = *player.GetFirstTrack();
    player.SetVolume(100);
    m_Capture.Mark();
    player.Play(true, false);
    EXPECT_NEAR(192.0f, track.GetDuration(), 1.0f);
    Frames(1.5, [&] { return PlayerFrame(player); });
    const CSoundCapture::SLevels full = m_Capture.Measure();

    // The built-in music plays in the range [0, 20]: a fifth of the volume, 35 dB down.
    track.SetVolumeRange(0, 20);
    player.SetVolume(100);
    EXPECT_EQ(20u, track.GetVolume());
    Sleep(300);
    m_Capture.Mark();
    Frames(1.5, [&] { return PlayerFrame(player); });
    const CSoundCapture::SLevels ranged = m_Capture.Measure();
    EXPECT_GT(full.fLeft, 1000.0);
    EXPECT_GT(full.fRight, 1000.0);
    const double ratio = (ranged.fLeft + ranged.fRight) / (full.fLeft + full.fRight);
    EXPECT_GT(ratio, 0.008);
    EXPECT_LT(ratio, 0.04);
}

TEST_F(MusicOnWine, APlaylistFileAddsItsExistingFilesByKind)
{
    CTestFolder folder("MusicPlaylist");
    const std::string list = folder.WriteFile(
        "list.m3u", "# the test's music\n" + SoundFixturePath("stream44100.ogg") + "\n" + SoundFixturePath("stream44100.wav") +
                        "\nmissing.ogg\n");
    const std::string empty = folder.WriteFile("empty.m3u", "missing.mp3\n");
    CMusicPlayer player;
    EXPECT_FALSE(player.AddPlaylistFile(empty, 0, 100));
    EXPECT_EQ(0u, player.GetTrackCount());
    ASSERT_TRUE(player.AddPlaylistFile(list, 0, 100));
    ASSERT_EQ(2u, player.GetTrackCount());
    EXPECT_EQ(MusicTrackDesc::kOggStream, player.GetTrack(0)->GetSource()->kind);
    EXPECT_EQ(MusicTrackDesc::kDirectShow, player.GetTrack(1)->GetSource()->kind);
    // Every track starts silent, and opens at its turn.
    EXPECT_EQ(0u, player.GetTrack(0)->GetVolume());
    EXPECT_EQ(0u, player.GetTrack(1)->GetVolume());
    player.Play(false, false);
    EXPECT_NEAR(5.0f, player.GetTrack(0)->GetDuration(), 0.01f);
    player.Next(false, false);
    EXPECT_NEAR(5.0f, player.GetTrack(1)->GetDuration(), 0.01f);
    EXPECT_EQ(0.0f, player.GetTrack(0)->GetDuration()) << "closed once the next one started";
}

TEST_F(MusicOnWine, ReleasingPlayingBackEndsEndsTheirThreads)
{
    auto stream = std::make_unique<COggStream>();
    ASSERT_TRUE(stream->Init());
    ASSERT_TRUE(stream->Open(0, "STREAM.OGG"));
    auto graph = std::make_unique<DirectShowObject>();
    ASSERT_TRUE(graph->Init());
    ASSERT_TRUE(graph->RenderFile(SoundFixturePath("stream44100.wav")));
    ASSERT_TRUE(stream->Play(true));
    ASSERT_TRUE(graph->Play(true));
    Sleep(300);
    const HANDLE feeder = DuplicateThread(stream->GetHandle());
    const HANDLE watcher = DuplicateThread(stream->GetRing()->GetHandle());
    const HANDLE events = DuplicateThread(graph->GetHandle());
    stream.reset();
    graph.reset();
    ExpectThreadEnded(feeder, "Ogg stream");
    ExpectThreadEnded(watcher, "ring watcher");
    ExpectThreadEnded(events, "DirectShow");
}
