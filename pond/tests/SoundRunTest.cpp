// Runs the renderer program as a screensaver and listens: the ALSA set-up of the test run writes
// what it plays into a raw PCM file. The pond's sounds load and are heard, the scene's metre marks
// scale them, WM_USER silences them and gives them back; with sound switched off, or without any
// sound device (a run of its own on an ALSA set-up without one), the run goes on without sound work.
// The dragonfly test build, heard with the music off, plays its wings, the water's drops and the
// splashes of its surfacing fish: each found in the capture by correlation with its own samples
// decoded from the pack's sound files.
#include "ClosedScreensaverRun.h"
#include "RendererProcess.h"
#include "RunLogFolder.h"
#include "SoundCapture.h"
#include "SoundCorrelation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

using namespace RendererTest;

namespace
{
// Full scale is 32767: the pond's ambient water plays far above this; a muted run is digital
// silence (rounding may leave a step of 1).
constexpr double kAudible = 300.0;
constexpr double kSilent = 2.0;
constexpr char kPondSounds[][24] = {
    "ambient01.ogg",       "dragonfly01.ogg",     "dragonfly02.ogg",     "splash_1_01.ogg",
    "splash_2_01.ogg",     "splash_3_01.ogg",     "splash_4_01.ogg",     "water_drop_1_01.ogg",
    "water_drop_2_01.ogg", "water_drop_3_01.ogg", "water_drop_4_01.ogg",
};
constexpr char kDeviceWarning[] = "Warning: DirectSound init failed!";

// The drops come every 2 to 9 s, the dragonfly within 2 s and it hops over the water for seconds;
// the first fish splash comes within 12 s in every camera's region, and in all but about one run in
// 200 within 20 s, whatever the fish's start: a 30 s listen leaves it room.
constexpr DWORD kDragonflyListenMilliseconds = 30000;
// A played sound correlates at 0.85 to 1 with the capture even under the ambient water loop, down to
// 0.45 where the wings or a splash cover all of its plays; sounds not played reach 0.05 (the music,
// which is off) to 0.12 (a splash, alike in parts to a drop).
constexpr double kFound = 0.4;
constexpr double kAboveBackground = 10.0;
constexpr double kNotFound = 0.25;
constexpr size_t kSamplesPerSecond = 44100;

// The best match among a kind's sound files, as the pack holds them.
SSoundMatch BestMatch(const CSoundFinder& finder, std::initializer_list<const char*> names)
{
    SSoundMatch best;
    for (const char* name : names)
    {
        const SSoundMatch match = finder.Find(DecodeMonoSound(std::string(POND_BUILD_FOLDER "/sounds/") + name));
        if (match.fPeak > best.fPeak)
            best = match;
    }
    return best;
}

::testing::AssertionResult Found(const SSoundMatch& match)
{
    ::testing::AssertionResult result = match.fPeak >= kFound && match.fPeak >= kAboveBackground * match.fBackground
                                                  ? ::testing::AssertionSuccess()
                                                  : ::testing::AssertionFailure();
    return result << "peak " << match.fPeak << " at " << double(match.uOffset) / kSamplesPerSecond
                  << " s of the capture, background " << match.fBackground;
}

class SoundRunTest : public ::testing::Test
{
protected:
    std::string LogPath() const { return m_strFolder + "\\Pondwick.log"; }
    bool HasDrawn() const { return ReadText(LogPath()).find("Total video memory used") != std::string::npos; }

    // The log of a screensaver run that drew its first frame and was closed then.
    std::string RunUntilDrawn() const
    {
        const CRendererProcess renderer("", m_strFolder);
        EXPECT_TRUE(WaitUntil([&] { return HasDrawn() || !renderer.IsRunning(); }));
        EXPECT_TRUE(renderer.IsRunning());
        EXPECT_EQ(0, renderer.CloseAndWait());
        return ReadText(LogPath());
    }

    const CRunLogFolder m_Run{"SoundRun"};
    const std::string m_strFolder{m_Run.GetPath()};
    const CScopedRegistryText m_SoundOn{kProductKey, "DisableSound", nullptr};
    const CScopedRegistryText m_MusicOn{kProductKey, "DisableMusic", nullptr};
};

// What the dragonfly test build played (both channels added up) from its start until it was closed
// thirty seconds after its first frame, with the music off; heard once for the tests here.
const std::vector<float>& DragonflyBuildHeard()
{
    static const std::vector<float> heard = [] {
        const CRunLogFolder run("SoundRunDragonfly");
        const CScopedRegistryText soundOn(kProductKey, "DisableSound", nullptr);
        const CScopedRegistryText musicOff(kProductKey, "DisableMusic", "2: 1");
        // Each renderer starts the capture anew: nothing of an earlier run may count.
        DeleteFileA(kRunCaptureFile);
        CSoundCapture capture(kRunCaptureFile);
        capture.Mark();
        const CRendererProcess renderer("", run.GetPath(), kDragonflyRendererPath);
        const std::string log = run.GetPath() + "\\Pondwick.log";
        WaitUntil([&] { return ReadText(log).find("Total video memory used") != std::string::npos || !renderer.IsRunning(); });
        Sleep(kDragonflyListenMilliseconds);
        renderer.CloseAndWait();
        return MonoOf(capture.ReadSinceMark());
    }();
    return heard;
}
}  // namespace

// The screensaver's tests look at the same run (ClosedScreensaverRun.h).
TEST_F(SoundRunTest, ScreensaverPlaysThePondAndFallsSilentOnRequest)
{
    const SClosedScreensaverRun& run = ClosedScreensaverRun();
    ASSERT_TRUE(run.bStarted);
    ASSERT_TRUE(run.bDrawn) << run.strLog;
    ASSERT_TRUE(run.bWindowFound);

    EXPECT_GT(run.Playing.uFrames, 0u);
    EXPECT_GT(run.Playing.Loudest(), kAudible);
    EXPECT_LT(run.Silenced.Loudest(), kSilent) << "frames: " << run.Silenced.uFrames;
    EXPECT_GT(run.Back.Loudest(), kAudible);
    EXPECT_EQ(0, run.nExitCode);

    const std::string& log = run.strLog;
    // The pond sets up its sounds right after its scene: the shell has none left to set up.
    std::vector<const char*> expected = {"Loading scene completed"};
    std::vector<std::string> loading;
    for (const char* name : kPondSounds)
        loading.push_back(std::string("Loading sound ") + name);
    for (const std::string& line : loading)
        expected.push_back(line.c_str());
    expected.push_back("Delete sounds");
    EXPECT_TRUE(HasLinesInOrder(log, expected));
    EXPECT_EQ(0u, CountOccurrences(log, "Sound initialization")) << log;
    EXPECT_EQ(std::size(kPondSounds), CountOccurrences(log, "Loading sound "));
    // The scene's marks lie 100 units (a metre) apart.
    EXPECT_EQ(1u, CountOccurrences(log, " SetDistanceFactor: 0.010000")) << log;
    EXPECT_EQ(0u, CountOccurrences(log, kDeviceWarning));
    EXPECT_EQ(0u, CountOccurrences(log, "Error in Corvane\\src\\Shell\\ScreensaverSounds")) << log;
}

TEST_F(SoundRunTest, SoundSwitchedOffDoesNoSoundWork)
{
    // The settings program's form of the switch; the music still sets up.
    const CScopedRegistryText disableSound(kProductKey, "DisableSound", "2: 1");
    const std::string log = RunUntilDrawn();
    EXPECT_EQ(0u, CountOccurrences(log, kDeviceWarning)) << log;
    EXPECT_EQ(0u, CountOccurrences(log, "Loading sound ")) << log;
    EXPECT_EQ(0u, CountOccurrences(log, "SetDistanceFactor")) << log;
    EXPECT_TRUE(HasLinesInOrder(log, {"Loading scene completed", " Sound device: ", "Delete sounds",
                                      "Releasing DirectSound"}));
}

// Only in the run on an ALSA set-up without any playback device (PondTestsWithoutSoundDevice).
TEST_F(SoundRunTest, WithoutDeviceEachHalfWarnsOnceAndTheRunGoesOn)
{
    if (!std::getenv("PONDWICK_NO_SOUND_DEVICE"))
        GTEST_SKIP() << "needs a machine without a sound device (PondTestsWithoutSoundDevice)";
    const std::string log = RunUntilDrawn();
    EXPECT_EQ(2u, CountOccurrences(log, kDeviceWarning)) << log;
    EXPECT_EQ(0u, CountOccurrences(log, "Loading sound ")) << log;
    EXPECT_EQ(0u, CountOccurrences(log, "SetDistanceFactor")) << log;
    EXPECT_TRUE(HasLinesInOrder(log, {"Loading scene completed", kDeviceWarning, kDeviceWarning,
                                      "Total video memory used", "Delete sounds"}));
}

TEST(DragonflySoundRunTest, TheDragonflyBuildIsHeardWithItsWingsAndTheWaterDrops)
{
    const CSoundFinder finder(DragonflyBuildHeard());
    EXPECT_TRUE(Found(BestMatch(finder, {"dragonfly01.ogg", "dragonfly02.ogg"}))) << "the dragonfly's wings";
    EXPECT_TRUE(Found(BestMatch(finder, {"water_drop_1_01.ogg", "water_drop_2_01.ogg", "water_drop_3_01.ogg",
                                         "water_drop_4_01.ogg"})))
        << "the water's drops";
    // The music is off: a stretch of its own samples is nowhere in the capture.
    std::vector<float> music = DecodeMonoSound(POND_BUILD_FOLDER "/sounds/music01.ogg");
    ASSERT_GT(music.size(), 30 * kSamplesPerSecond);
    music.erase(music.begin(), music.begin() + 20 * kSamplesPerSecond);
    const SSoundMatch unplayed = finder.Find(music);
    EXPECT_LT(unplayed.fPeak, kNotFound) << "the music";
}

// The build's fish rise to the surface on every course and dive away from it steeply: the group in
// view splashes every few seconds (FishTests' DragonflyBuildFishTest finds the first splash within
// the listen in every camera's region).
TEST(DragonflySoundRunTest, TheDragonflyBuildIsHeardWithTheSurfacingFishSplashes)
{
    const CSoundFinder finder(DragonflyBuildHeard());
    EXPECT_TRUE(Found(BestMatch(finder, {"splash_1_01.ogg", "splash_2_01.ogg", "splash_3_01.ogg", "splash_4_01.ogg"})))
        << "the fish's splashes";
}
