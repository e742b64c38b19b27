// The music player with playlists of real files on Wine's DirectSound and DirectShow: a list longer
// than the C runtime's limit of open files reaches every track, holding one track's file and
// threads at a time, and files that do not open are skipped with the reason the back-end found.
#include "Engine/Sound/MusicPlayer.h"

#include "LogCapture.h"
#include "ProcessProbe.h"
#include "SoundDeviceFixture.h"
#include "SoundFixturePath.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class MusicPlaylist : public CSoundDeviceFixture
{
};

size_t ThreadsOfThisProcess()
{
    return CountProcessThreads(GetCurrentProcessId());
}
}  // namespace

// Six hundred tracks, more than the C runtime lets a program hold open: the list is walked a track
// at a time, each opening at its turn and closing when the next starts.
TEST_F(MusicPlaylist, ALongListReachesEveryTrackWithOneOpenAtATime)
{
    constexpr int kTracks = 600;
    const CLogCapture log;
    const std::string tone = SoundFixturePath("tone22050.ogg");
    const size_t threadsBefore = ThreadsOfThisProcess();
    CMusicPlayer player;
    for (int i = 0; i < kTracks; ++i)
        ASSERT_TRUE(player.AddTrack({tone, 0, MusicTrackDesc::kOggStream, 0, 100})) << i;
    EXPECT_EQ(threadsBefore, ThreadsOfThisProcess()) << "adding opens nothing";

    player.Play(false, false);
    size_t mostThreads = 0;
    for (int turn = 1; turn <= kTracks; ++turn)
    {
        ASSERT_TRUE(player.GetTrack(size_t(turn - 1))->IsPlaying()) << "track " << turn << "\n" << log.Text();
        mostThreads = std::max(mostThreads, ThreadsOfThisProcess());
        if (turn < kTracks)
            player.Next(false, false);
    }
    // The playing stream's decoding thread and its ring's watcher.
    EXPECT_LE(mostThreads, threadsBefore + 2);
    EXPECT_FALSE(log.Contains("fopen call failed")) << log.Text();
    EXPECT_FALSE(log.Contains("skipped")) << log.Text();
}

TEST_F(MusicPlaylist, FilesThatDoNotOpenAreSkippedOnceWithTheReasonTheBackEndFound)
{
    const CTestFolder folder("MusicPlaylistSkips");
    const std::string text = "These are not the sounds you are looking for.";
    const struct
    {
        std::string path;
        int32_t kind;
        const char* reason;
    } tracks[] = {
        {folder.GetPath() + "\\missing.ogg", MusicTrackDesc::kOggStream, "no such file"},
        {folder.WriteFile("text.ogg", text), MusicTrackDesc::kOggStream, "not an Ogg Vorbis stream"},
        {folder.GetPath() + "\\missing.mp3", MusicTrackDesc::kDirectShow, "no such file"},
        {folder.WriteFile("text.mp3", text), MusicTrackDesc::kDirectShow, "no filter of the system plays its kind of file"},
        {SoundFixturePath("tone22050.ogg"), MusicTrackDesc::kOggStream, nullptr},
    };
    const CLogCapture log;
    CMusicPlayer player;
    for (const auto& track : tracks)
        player.AddTrack({track.path, 0, track.kind, 0, 100});
    player.Play(false, false);
    // Twice round the list: the half-second tone plays at its turn each time.
    int plays = 0;
    bool wasPlaying = false;
    for (int frame = 0; frame < 500 && plays < 2; ++frame)
    {
        Sleep(20);
        player.Update();
        const bool playing = player.GetTrack(4)->IsPlaying();
        plays += playing && !wasPlaying ? 1 : 0;
        wasPlaying = playing;
    }
    EXPECT_EQ(2, plays);
    for (size_t i = 0; i + 1 < std::size(tracks); ++i)
    {
        const std::string line = "CMusicPlayer: track " + std::to_string(i + 1) + " \"" + tracks[i].path +
                                 "\" skipped: " + tracks[i].reason + "\n";
        EXPECT_EQ(1u, log.Count(line)) << line << log.Text();
    }
    EXPECT_EQ(4u, log.Count("CMusicPlayer: track ")) << log.Text();
}
