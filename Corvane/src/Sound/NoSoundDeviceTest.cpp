// Run by SoundTestsWithoutDevice on an ALSA set-up without any playback device (and skipped
// elsewhere): the start-up fails with its message, and every sound and the music stay silent
// without a crash.
#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Singleton.h"

#include "LogCapture.h"
#include "SoundCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Runs only where the environment variable is set. TearDown releases DirectSound and resets the
// singletons, so later tests find neither left behind.
class NoSoundDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("PONDWICK_NO_SOUND_DEVICE"))
            GTEST_SKIP() << "needs a machine without a sound device (SoundTestsWithoutDevice)";
    }
    void TearDown() override
    {
        ReleaseDirectSound();
        ResetSingletons();
    }

    CSoundTestWindow m_Window;
};
}  // namespace

TEST_F(NoSoundDevice, StartUpFailsWithItsMessageAndSoundsStaySilent)
{
    CLogCapture log;
    // Once for the sound effects, once more for the music.
    EXPECT_TRUE(FAILED(InitDirectSound(m_Window)));
    EXPECT_TRUE(FAILED(InitDirectSound(m_Window)));
    // Each failed start-up writes its own error line, and the device line never appears.
    EXPECT_EQ(2u, log.Count("  InitDirectSound error: DirectSoundCreate8 returned "));
    EXPECT_FALSE(log.Contains(" Sound device: "));
    EXPECT_EQ(nullptr, GetDirectSound());

    SoundObject drop;
    // With no DirectSound interface, Create fails and logs once. After that, every call returns
    // E_FAIL, zero or false, and the calls that return nothing must simply not crash.
    EXPECT_EQ(E_FAIL, drop.Create(208, "water_drop_1_01.ogg", SoundObject::kOggVorbis, false, false));
    EXPECT_EQ(1u, log.Count("  SoundObject error: No DirectSound interface\n"));
    EXPECT_EQ(E_FAIL, drop.PlayBuffer(true));
    EXPECT_EQ(E_FAIL, drop.PlayBufferRepeat(2));
    EXPECT_EQ(E_FAIL, drop.StopBuffer());
    EXPECT_EQ(E_FAIL, drop.SetVolume(80));
    EXPECT_EQ(0u, drop.GetVolume());
    EXPECT_FALSE(drop.IsPlaying());
    EXPECT_EQ(E_FAIL, drop.SetObjectProperties(1.0f, {0, 0, 0}, {0, 0, 0}, 100.0f));
    drop.SetPosition({1, 2, 3});
    SoundObject::ToggleMuteAll();
    SoundObject::UpdateAll();
    drop.ToggleMute();

    const float zero[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(E_FAIL, SetDistanceFactor(1.0f));
    EXPECT_EQ(E_FAIL, SetListenerParameters(zero, zero, zero, zero, 0.0f));
    EXPECT_EQ(0.0f, GetDistanceFactor());
    // The queries fall back to fixed values when no device exists.
    EXPECT_EQ("unknown speaker config", GetSoundDeviceSpeakerConfig());
    ToggleMasterMute();
    // Releasing succeeds with nothing created and still writes its line.
    EXPECT_EQ(S_OK, ReleaseDirectSound());
    EXPECT_EQ(1u, log.Count(" Release g_pDS\n"));
}

TEST_F(NoSoundDevice, TheMusicPlayerGoesOnWithoutPlayingItsTracks)
{
    CLogCapture log;
    EXPECT_TRUE(FAILED(InitDirectSound(m_Window)));
    // Building the player after the failed start-up logs the library failure exactly once.
    CMusicPlayer player;
    EXPECT_EQ(1u, log.Count("Loading bass library FAILED!\n"));
    EXPECT_TRUE(player.AddTrack({"music01.ogg", 203, MusicTrackDesc::kOggStream, 0, 100}));
    // Adding succeeds even for tracks that cannot open, such as a static sound with an empty path.
    EXPECT_TRUE(player.AddTrack({"", 220, MusicTrackDesc::kStaticSound, 0, 100}));
    EXPECT_EQ(2u, player.GetTrackCount());
    player.Play(false, false);
    player.SetVolume(60);
    player.ToggleMute();
    // Ten updates give each track its first turn; a later turn must not try it again or log again.
    for (int frame = 0; frame < 10; ++frame)
        player.Update();
    // Each track is tried at its first turn only.
    EXPECT_EQ(1u, log.Count("CMusicPlayer: track 1 \"music01.ogg\" skipped: no sound device\n")) << log.Text();
    EXPECT_EQ(1u, log.Count("CMusicPlayer: track 2 \"\" skipped: it does not open as a sound\n")) << log.Text();
    EXPECT_FALSE(player.GetTrack(0)->IsPlaying());
    EXPECT_FALSE(player.GetTrack(1)->IsPlaying());
}
