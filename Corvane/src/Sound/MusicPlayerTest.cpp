// The music player's command queue and sequences, on tracks whose back-ends are scripted: they keep
// time on the game clock (which moves only in fixed steps here), end when their duration has
// passed and record what the player asks of them. The player opens each track from its source at
// its turn, on its script, as it opens files on the real back-ends.
#include "Engine/Sound/MusicPlayer.h"

#include "Engine/Utils/Singleton.h"

#include "LogCapture.h"
#include "ScriptedMusic.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The renderer's fixed step in testing mode.
constexpr float kStep = 0.04f;

// A player whose tracks open on the test's scripts: a track's name is the number of its script.
class CScriptedPlayer : public CMusicPlayer
{
public:
    // The script's index in m_Scripts becomes the track's name, so OpenTrack can find the script
    // again by parsing the name. The script is held by pointer and must outlive the player;
    // NewScripts keeps it alive for the whole test.
    void AddScripted(SScriptedTrack& script)
    {
        m_Scripts.push_back(&script);
        // Names follow the order of adding on this player: the third script added gets the name
        // "2".
        AddTrack({std::to_string(m_Scripts.size() - 1), 0, MusicTrackDesc::kOggStream, 0, 100});
    }
    // How often a track was asked to open.
    int OpenCalls() const { return m_iOpenCalls; }

protected:
    // Counts every open, whether it succeeds or not. The script's OpenFailure is copied out as the
    // failure text. Only an empty OpenFailure attaches a CScriptedMusic back-end on that script
    // and returns true.
    bool OpenTrack(const MusicTrackDesc& desc, CMusicTrack& track, std::string& failure) override
    {
        ++m_iOpenCalls;
        // at() throws if the name holds a number that no added script has.
        SScriptedTrack& script = *m_Scripts.at(std::stoul(desc.name));
        failure = script.OpenFailure;
        if (failure.empty())
            track.SetBackEnd(std::make_unique<CScriptedMusic>(script));
        return failure.empty();
    }

private:
    // Not owned: the vectors live in the fixture's m_Scripts.
    std::vector<SScriptedTrack*> m_Scripts;
    int m_iOpenCalls = 0;
};

class MusicPlayer : public ::testing::Test
{
protected:
    // Each Timer().Update() then moves the clock on by kStep, so time advances only through
    // Frame().
    MusicPlayer() { m_Clock.Timer().SetSpeed(kStep); }
    ~MusicPlayer() override
    {
        // The destructor body runs before members are destroyed. Without this reset, the player
        // and its tracks would outlive ResetSingletons.
        m_pPlayer.reset();
        ResetSingletons();
    }

    // Made once the clock runs in testing mode: its fade clocks follow the testing clock.
    CScriptedPlayer& Player()
    {
        // A test that resets m_pPlayer gets a new player with no tracks on its next call.
        if (!m_pPlayer)
            m_pPlayer = std::make_unique<CScriptedPlayer>();
        return *m_pPlayer;
    }

    // Scripts that outlive every player of the test.
    std::vector<SScriptedTrack>& NewScripts(size_t count)
    {
        // Builds a vector of count default scripts in place. The list never moves its elements, so
        // references returned for earlier calls stay valid as more are added.
        m_Scripts.emplace_back(count);
        return m_Scripts.back();
    }
    void AddTracks(std::vector<SScriptedTrack>& tracks)
    {
        // On a fresh player, index i in tracks is track i of the player.
        for (SScriptedTrack& script : tracks)
            Player().AddScripted(script);
    }

    // One frame: the clock moves on one step, then the player works its queue.
    void Frame()
    {
        // Clock first, so the player's Update works on the new time.
        m_Clock.Timer().Update();
        Player().Update();
    }
    // Frames until the clock reaches the time (seconds since the clock was set to 0).
    void RunUntil(double time)
    {
        // The half-step margin absorbs float drift in the summed steps. From 0, RunUntil(0.24)
        // runs 6 frames and stops near 0.24 instead of running one more or stopping one short.
        while (Now() + kStep / 2 < time)
            Frame();
    }
    static double Now() { return GetGlobalTimer()->GetTime(); }

    CTestingClock m_Clock;
    std::list<std::vector<SScriptedTrack>> m_Scripts;
    std::unique_ptr<CScriptedPlayer> m_pPlayer;
};

using Calls = std::vector<std::string>;

// Codes only, with the interrupt flags dropped, for comparing with the expected code lists.
std::vector<int32_t> QueuedCodes(const CMusicCommandQueue& queue)
{
    std::vector<int32_t> codes;
    for (const auto& command : queue.GetCommands())
        codes.push_back(command.first);
    return codes;
}
}  // namespace

// Each case posts its before commands one by one, then the posted one. As the table shows, an
// interrupting post clears the ordinary commands only while no interrupt is already queued.
// Posting 11 on 4, 1 leaves just 11. Posting 11 on 11, 6 appends it and keeps 6.
TEST(MusicCommandQueue, AnInterruptingCommandDropsTheOrdinaryOnesBeforeIt)
{
    using Commands = std::vector<std::pair<int32_t, bool>>;
    const struct
    {
        Commands before;
        std::pair<int32_t, bool> posted;
        Commands after;
        bool interruptPending;
    } cases[] = {
        {{}, {4, false}, {{4, false}}, false},
        {{{4, false}, {1, false}}, {11, true}, {{11, true}}, true},
        {{{11, true}, {6, false}}, {11, true}, {{11, true}, {6, false}, {11, true}}, true},
        {{{4, false}, {11, true}, {6, false}}, {11, true}, {{11, true}, {6, false}, {11, true}}, true},
        {{{11, true}}, {5, false}, {{11, true}, {5, false}}, true},
    };
    for (const auto& test : cases)
    {
        CMusicCommandQueue queue;
        for (const auto& command : test.before)
            queue.Post(command.first, command.second);
        queue.Post(test.posted.first, test.posted.second);
        // Whole pairs are compared, so the interrupt flags are checked as well as the codes.
        EXPECT_EQ(test.after, Commands(queue.GetCommands().begin(), queue.GetCommands().end()))
            << "posting " << test.posted.first;
        EXPECT_EQ(test.interruptPending, queue.IsInterruptPending()) << "posting " << test.posted.first;
    }
}

TEST(MusicCommandQueue, PoppingTakesTheFrontAndTellsWhetherAnInterruptFollows)
{
    CMusicCommandQueue queue;
    // Popping an empty queue returns 0.
    EXPECT_EQ(0, queue.Pop());
    queue.Post(11, true);
    queue.Post(4, false);
    queue.Post(11, true);
    // In these steps, pending follows the front command. It is true with 11 at the front, false
    // with 4 at the front even though an 11 waits behind it, and true again once that 11 reaches
    // the front.
    EXPECT_TRUE(queue.IsInterruptPending());
    EXPECT_EQ(11, queue.Pop());
    EXPECT_FALSE(queue.IsInterruptPending());
    EXPECT_EQ(4, queue.Pop());
    EXPECT_TRUE(queue.IsInterruptPending());
    EXPECT_EQ(11, queue.Pop());
    EXPECT_FALSE(queue.HasCommands());
    EXPECT_FALSE(queue.IsInterruptPending());
}

// Only the last three characters count. Bare "ogg" is an Ogg stream, "og" is too short, and any
// upper-case letter sends the path to DirectShow.
TEST(MusicKind, APlaylistFileIsAnOggStreamOnlyWhenItsPathEndsInLowerCaseOgg)
{
    const struct
    {
        const char* path;
        int32_t kind;
    } cases[] = {
        {"C:\\Music\\pond.ogg", MusicTrackDesc::kOggStream},
        {"C:\\Music\\POND.OGG", MusicTrackDesc::kDirectShow},
        {"pond.Ogg", MusicTrackDesc::kDirectShow},
        {"C:\\Music\\song.mp3", MusicTrackDesc::kDirectShow},
        {"og", MusicTrackDesc::kDirectShow},
        {"ogg", MusicTrackDesc::kOggStream},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.kind, MusicKindOfPath(test.path)) << test.path;
}

// With no track added, none of the commands changes the state, the current index or the first
// track.
TEST_F(MusicPlayer, DoesNothingBeforeTheFirstPlayOrWithoutTracks)
{
    Player().Update();
    Player().Play(true, true);
    Player().Stop(true);
    Player().Next(false, false);
    Player().StopNow();
    EXPECT_EQ(0, Player().GetState());
    EXPECT_EQ(-1, Player().GetCurrentIndex());
    EXPECT_EQ(nullptr, Player().GetFirstTrack());
}

// Each case uses a fresh player with one track at volume 70. Play works the command sequence until
// it must wait, then reports the state and the codes still queued. A looped track without a fade
// ends idle with an empty queue. The other cases stop at their first wait.
TEST_F(MusicPlayer, EachRequestWorksItsSequenceUpToTheFirstWait)
{
    const struct
    {
        const char* name;
        bool looped;
        bool fade;
        int32_t state;
        std::vector<int32_t> queued;
        Calls calls;
    } cases[] = {
        {"looped", true, false, CMusicPlayer::kIdle, {}, {"play looped"}},
        {"once", false, false, CMusicPlayer::kWaitForEnd, {0, 8}, {"play once"}},
        {"looped with fade", true, true, CMusicPlayer::kFadeIn, {5, 10}, {"play looped"}},
        {"once with fade", false, true, CMusicPlayer::kFadeIn, {5, 10, 6, 4, 0, 8}, {"play once"}},
    };
    for (const auto& test : cases)
    {
        std::vector<SScriptedTrack>& tracks = NewScripts(1);
        AddTracks(tracks);
        Player().SetVolume(70);
        Player().Play(test.looped, test.fade);
        EXPECT_EQ(test.state, Player().GetState()) << test.name;
        EXPECT_EQ(test.queued, QueuedCodes(Player().GetQueue())) << test.name;
        EXPECT_EQ(test.calls, tracks[0].Calls) << test.name;
        // Silent when added; then without a fade the full volume at once, with a fade its first step.
        EXPECT_EQ((std::vector<uint32_t>{0, test.fade ? 0u : 70u}), tracks[0].Volumes) << test.name;
        EXPECT_EQ(0, Player().GetPlayingIndex()) << test.name;
        // The next case's Player() then builds a player whose track 0 is that case's new script.
        m_pPlayer.reset();
    }
}

// Durations are 1.0, 0.5 and 0.7 s. Each expected start is the previous start plus its duration
// plus one step, within a step. Track 0 starts at 0, so track 1 is expected near 1.04 s, and track
// 2 near 1.04 + 0.5 + 0.04 = 1.58 s.
TEST_F(MusicPlayer, APlaylistPlayedOnceCyclesAndEachTrackStartsOneFrameAfterTheLastEnded)
{
    std::vector<SScriptedTrack>& tracks = NewScripts(3);
    tracks[0].fDuration = 1.0f;
    tracks[1].fDuration = 0.5f;
    tracks[2].fDuration = 0.7f;
    AddTracks(tracks);
    Player().Play(false, false);

    std::vector<std::pair<int32_t, double>> starts = {{0, Now()}};
    while (starts.size() < 5)
    {
        const int32_t before = Player().GetPlayingIndex();
        Frame();
        // An index of -1 is ignored, so a frame with nothing playing is not counted as a start.
        if (Player().GetPlayingIndex() != before && Player().GetPlayingIndex() != -1)
            starts.emplace_back(Player().GetPlayingIndex(), Now());
    }
    const std::vector<int32_t> order = {starts[0].first, starts[1].first, starts[2].first, starts[3].first,
                                        starts[4].first};
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 1}), order);
    // The frame that finds a track ended goes idle; the next one stops it and starts the next track.
    for (size_t i = 1; i < starts.size(); ++i)
    {
        const float played = tracks[starts[i - 1].first].fDuration;
        EXPECT_NEAR(starts[i - 1].second + played + kStep, starts[i].second, kStep + 1e-3) << "start " << i;
    }
    // Track 0 played twice, and each time it was stopped before the next track began.
    EXPECT_EQ((Calls{"play once", "stop", "play once", "stop"}), tracks[0].Calls);
}

TEST_F(MusicPlayer, AFadedTrackFadesInPlaysFullFadesOutBeforeItsEndAndTheNextStarts)
{
    std::vector<SScriptedTrack>& tracks = NewScripts(2);
    tracks[0].fDuration = 60.0f;
    AddTracks(tracks);
    Player().Play(false, true);

    // The fade-in climbs 100 volume per second: 24 at 0.24 s and 52 at 0.52 s, full by 1 s. The
    // player then waits until 2 s before the 60 s end.
    const struct
    {
        double time;
        uint32_t volume;
        int32_t state;
    } checkpoints[] = {
        {0.24, 24, CMusicPlayer::kFadeIn},
        {0.52, 52, CMusicPlayer::kFadeIn},
        {1.2, 100, CMusicPlayer::kWaitForFadeOutPoint},
        {57.96, 100, CMusicPlayer::kWaitForFadeOutPoint},
    };
    for (const auto& checkpoint : checkpoints)
    {
        RunUntil(checkpoint.time);
        EXPECT_NEAR(checkpoint.volume, tracks[0].uVolume, 1) << "at " << checkpoint.time;
        EXPECT_EQ(checkpoint.state, Player().GetState()) << "at " << checkpoint.time;
    }
    // The fade-out begins once the position passes 58 s, a frame after the wait ends.
    while (Player().GetState() != CMusicPlayer::kFadeOut && Now() < 59.0)
        Frame();
    const double fadeOut = Now();
    EXPECT_GT(fadeOut, 58.0);
    EXPECT_LT(fadeOut, 58.1);
    RunUntil(fadeOut + 1.0);
    // The fade-out falls at the same rate, 50 per second over 2 s, so it is halfway after 1 s.
    EXPECT_NEAR(50, tracks[0].uVolume, 1);
    EXPECT_EQ(CMusicPlayer::kFadeOut, Player().GetState());

    // By 2.1 s the fade-out has finished: track 0 was stopped at volume 0 and track 1 started.
    RunUntil(fadeOut + 2.1);
    EXPECT_EQ(0u, tracks[0].uVolume);
    EXPECT_EQ((Calls{"play once", "stop"}), tracks[0].Calls);
    EXPECT_EQ((Calls{"play once"}), tracks[1].Calls);
    EXPECT_EQ(1, Player().GetPlayingIndex());
}

TEST_F(MusicPlayer, TheBuiltInRangePlaysAFifthOfThePlayersVolume)
{
    std::vector<SScriptedTrack>& tracks = NewScripts(1);
    AddTracks(tracks);
    // Traced through CMusicTrack::SetVolume: a span of 20 gives 20 * 1.0 = 20 at full volume and
    // 20 * 0.5 = 10 at 50.
    Player().GetFirstTrack()->SetVolumeRange(0, 20);
    Player().Play(true, false);
    const struct
    {
        uint32_t full;
        uint32_t played;
    } cases[] = {{100, 20}, {50, 10}, {0, 0}};
    for (const auto& test : cases)
    {
        Player().SetVolume(test.full);
        EXPECT_EQ(test.played, tracks[0].uVolume) << test.full;
        EXPECT_EQ(test.played, Player().GetFirstTrack()->GetVolume()) << test.full;
    }
}

TEST_F(MusicPlayer, StopEndsALoopingTrackAlsoWhenThePlayerIsIdle)
{
    const struct
    {
        bool fade;
        double stoppedBy;
    } cases[] = {{false, 0.0}, {true, 2.1}};
    for (const auto& test : cases)
    {
        std::vector<SScriptedTrack>& tracks = NewScripts(1);
        // Back to 0 for each case, so RunUntil(1.0) runs its frames again in the second case.
        m_Clock.SetTime(0.0);
        AddTracks(tracks);
        Player().Play(true, false);
        RunUntil(1.0);
        // A looped track without a fade leaves the player idle once it has started.
        ASSERT_EQ(CMusicPlayer::kIdle, Player().GetState());

        Player().Stop(test.fade);
        const double stop = Now();
        if (test.fade)
        {
            RunUntil(stop + 1.0);
            EXPECT_NEAR(50, tracks[0].uVolume, 2) << "halfway through the fade-out";
            EXPECT_TRUE(tracks[0].bPlaying);
        }
        // With no fade, stoppedBy is 0 and no frame runs, so Stop must have ended the track within
        // the call.
        RunUntil(stop + test.stoppedBy);
        EXPECT_FALSE(tracks[0].bPlaying) << (test.fade ? "faded" : "at once");
        EXPECT_EQ(-1, Player().GetPlayingIndex());
        m_pPlayer.reset();
    }
}

TEST_F(MusicPlayer, AVolumeChangeDuringTheFadeInAppliesAtOnceAndTheFadeAimsAtIt)
{
    std::vector<SScriptedTrack>& tracks = NewScripts(1);
    AddTracks(tracks);
    Player().Play(true, true);
    RunUntil(0.4);
    ASSERT_EQ(CMusicPlayer::kFadeIn, Player().GetState());
    // Cleared so only the volumes sent after the change are checked.
    tracks[0].Volumes.clear();
    Player().SetVolume(0);
    RunUntil(1.5);
    // The fade-in goes on after the change but every step now sends 0, and at least one step is
    // sent.
    EXPECT_EQ(std::vector<uint32_t>(tracks[0].Volumes.size(), 0u), tracks[0].Volumes);
    EXPECT_FALSE(tracks[0].Volumes.empty());
}

TEST_F(MusicPlayer, PlayAndNextStopTheTrackThatPlayedBefore)
{
    std::vector<SScriptedTrack>& tracks = NewScripts(3);
    AddTracks(tracks);
    Player().Play(true, false);
    RunUntil(0.5);
    // Next without a fade stops the old track within the call and starts the next at once.
    Player().Next(true, false);
    EXPECT_EQ((Calls{"play looped", "stop"}), tracks[0].Calls);
    EXPECT_FALSE(tracks[0].bPlaying);
    EXPECT_TRUE(tracks[1].bPlaying);
    EXPECT_EQ(1, Player().GetPlayingIndex());

    // Next with a fade: the old track fades out first, then the next one starts.
    Player().Next(true, true);
    EXPECT_TRUE(tracks[1].bPlaying);
    // A 2 s fade-out plus the frame that starts the next track fit in 2.2 s.
    RunUntil(Now() + 2.2);
    EXPECT_FALSE(tracks[1].bPlaying);
    EXPECT_TRUE(tracks[2].bPlaying);
    EXPECT_EQ(2, Player().GetCurrentIndex());
}

TEST_F(MusicPlayer, StopNowStopsWithoutFadeAndResetsTheFadeIn)
{
    std::vector<SScriptedTrack>& tracks = NewScripts(1);
    AddTracks(tracks);
    Player().SetVolume(80);
    Player().Play(false, false);
    RunUntil(0.3);
    ASSERT_EQ(CMusicPlayer::kWaitForEnd, Player().GetState());
    Player().StopNow();
    EXPECT_FALSE(tracks[0].bPlaying);
    EXPECT_EQ(CMusicPlayer::kIdle, Player().GetState());
    EXPECT_FALSE(Player().GetQueue().HasCommands());
    // Running on to 5 s brings the track no further calls, so nothing queued survived StopNow.
    RunUntil(5.0);
    EXPECT_EQ((Calls{"play once", "stop"}), tracks[0].Calls);
}

TEST_F(MusicPlayer, ATrackThatNeverPlaysEndsItsWaitAtOnceAndThePlaylistMovesOn)
{
    std::vector<SScriptedTrack>& tracks = NewScripts(2);
    tracks[0].bRefusesToPlay = true;
    tracks[1].fDuration = 1.0f;
    AddTracks(tracks);
    Player().Play(false, false);
    // Two frames suffice: the refused track's wait ends at once and the next frame starts track 1.
    Frame();
    Frame();
    EXPECT_TRUE(tracks[1].bPlaying);
    EXPECT_EQ(1, Player().GetPlayingIndex());
}

TEST_F(MusicPlayer, MuteTogglesEveryTrackAndATrackOpenedLaterComesMuted)
{
    std::vector<SScriptedTrack>& tracks = NewScripts(3);
    tracks[0].fDuration = 0.5f;
    AddTracks(tracks);
    Player().ToggleMute();
    Player().Play(false, false);
    // Muted before Play: the track is opened muted.
    EXPECT_TRUE(tracks[0].bMuted);
    RunUntil(0.6);
    ASSERT_EQ(1, Player().GetPlayingIndex());
    EXPECT_TRUE(tracks[1].bMuted) << "opened at its turn, muted";
    Player().ToggleMute();
    EXPECT_FALSE(tracks[1].bMuted);
    // "mute" is recorded for each toggle both ways. It comes before "play once" because a back-end
    // is muted as soon as it is attached.
    EXPECT_EQ((Calls{"mute", "play once", "mute"}), tracks[1].Calls);
}

// A list as long as the playlist editor makes: no track is open before its turn, each opens when it
// starts and closes when it ends, so one is open at a time, and every track plays in its turn.
TEST_F(MusicPlayer, ALongPlaylistOpensEachTrackAtItsTurnAndClosesItAtItsEnd)
{
    // 600 tracks of 2 s each. 602 turns go round the list once and start tracks 0 and 1 again.
    std::vector<SScriptedTrack>& tracks = NewScripts(600);
    for (SScriptedTrack& track : tracks)
        track.fDuration = 2.0f;
    AddTracks(tracks);
    ASSERT_EQ(600u, Player().GetTrackCount());
    EXPECT_EQ(0, Player().OpenCalls());
    // With no back-end attached, a track reports a duration of 0.
    EXPECT_EQ(0.0f, Player().GetFirstTrack()->GetDuration()) << "nothing is known before the turn";

    Player().Play(false, false);
    std::vector<int32_t> order = {Player().GetPlayingIndex()};
    size_t mostOpen = 0;
    while (order.size() < 602)
    {
        Frame();
        // Counted after every frame, so any overlap of two open tracks would raise mostOpen to 2.
        const size_t open = size_t(std::count_if(tracks.begin(), tracks.end(), [](const SScriptedTrack& track) {
            return track.bOpen;
        }));
        mostOpen = std::max(mostOpen, open);
        if (Player().GetPlayingIndex() != -1 && Player().GetPlayingIndex() != order.back())
            order.push_back(Player().GetPlayingIndex());
    }
    EXPECT_EQ(1u, mostOpen);
    for (int32_t turn = 0; turn < 602; ++turn)
        ASSERT_EQ(turn % 600, order[size_t(turn)]) << "turn " << turn;
    // Track 0 was closed at its end and opened again for turn 600.
    EXPECT_EQ(2, tracks[0].iOpens) << "again at its second turn";
    EXPECT_EQ(1, tracks[599].iOpens);
    EXPECT_FALSE(tracks[599].bOpen) << "closed at its end";
    EXPECT_EQ((Calls{"play once", "stop"}), tracks[599].Calls);
}

// A track that does not open is skipped at its turn with one line that says why, and at its later
// turns without a line or another try; one track is tried an Update at the most. A list of only
// such tracks, left for an hour, has written one line for each.
TEST_F(MusicPlayer, ATrackThatDoesNotOpenIsSkippedWithOneLineThatSaysWhy)
{
    // An empty failure text lets the track open. The played list holds the first five starts
    // expected.
    const struct
    {
        const char* name;
        std::vector<const char*> failures;  // empty: the track opens
        std::vector<int32_t> played;
    } cases[] = {
        {"some missing", {"", "no such file", "", "not an Ogg Vorbis stream"}, {0, 2, 0, 2, 0}},
        {"all missing", {"no such file", "no such file", "not an Ogg Vorbis stream"}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts on a new player; its tracks are then indices 0 up in order.
        m_pPlayer.reset();
        const CLogCapture log;
        std::vector<SScriptedTrack>& tracks = NewScripts(c.failures.size());
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            tracks[i].OpenFailure = c.failures[i];
            tracks[i].fDuration = 1.0f;
        }
        AddTracks(tracks);
        // Reset after AddTracks, so each case runs a full hour, 90000 frames of 0.04 s.
        m_Clock.SetTime(0.0);
        std::vector<int32_t> played;
        const auto notePlaying = [&] {
            const int32_t playing = Player().GetPlayingIndex();
            const bool started = playing != -1 && (played.empty() || played.back() != playing);
            // Only a track that is really playing counts as a start. The cap stops recording once
            // the expected length is reached, so an hour of turns is compared on its first starts.
            if (started && Player().GetTrack(size_t(playing))->IsPlaying() && played.size() < c.played.size())
                played.push_back(playing);
        };
        Player().Play(false, false);
        notePlaying();
        while (Now() < 3600.0)
        {
            const int calls = Player().OpenCalls();
            Frame();
            // At most one open is attempted in each Update.
            ASSERT_LE(Player().OpenCalls() - calls, 1) << "at " << Now();
            notePlaying();
        }
        EXPECT_EQ(c.played, played);
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            if (tracks[i].OpenFailure.empty())
                continue;
            // The track number is 1-based and the quoted name is its script index. For index 1
            // failing with "no such file", the line is: CMusicPlayer: track 2 "1" skipped: no such
            // file.
            const std::string line = "CMusicPlayer: track " + std::to_string(i + 1) + " \"" + std::to_string(i) +
                                     "\" skipped: " + tracks[i].OpenFailure + "\n";
            EXPECT_EQ(1u, log.Count(line)) << log.Text();
            // A failed open never attaches a back-end, so the script is never opened.
            EXPECT_EQ(0, tracks[i].iOpens);
        }
        const size_t skipped = size_t(std::count_if(c.failures.begin(), c.failures.end(),
                                                    [](const char* failure) { return *failure != '\0'; }));
        // The prefix count equals the number of failing tracks, so no skip was written twice.
        EXPECT_EQ(skipped, log.Count("CMusicPlayer: track ")) << log.Text();
    }
}
