// The pond's sounds on the fake DirectSound and its music on the fake player: the sounds in their
// order with their resource numbers, only the dragonfly wings in 3-D; the built-in track or the
// existing files of the user's playlist; the music without the sounds; their share of the start-up
// fade and their start.
#include "Sound/PondSounds.h"

#include "Engine/Shell/ShellSettings.h"
#include "Engine/Shell/ShellSounds.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Tuning/TuningControl.h"
#include "Product/ProductFacts.h"

#include "PondSoundDevices.h"
#include "ScopedRegistryText.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr char kPlaylistValue[] = "PlayList";

// The shell's settings and sounds as the application has them, and the pond's sounds over them.
class PondSoundsFixture : public CPondSoundDevicesFixture
{
protected:
    void TearDown() override
    {
        Release();
        CPondSoundDevicesFixture::TearDown();
    }

    // New sounds on new fakes, with the settings and tuning lines given, the shell's sound and
    // music set up and the pond's sounds and music made.
    CPondSounds& Make(bool soundOn, bool musicOn, int usePlaylist = 0, const std::vector<std::string>& tuning = {})
    {
        Release();
        MakeDevices();
        m_pTuning = std::make_unique<TuningControl>();
        m_pTuning->LoadLines(tuning, 0, "PondSoundsTest");
        m_pSettings = std::make_unique<CShellSettings>(kProductSettingsKey);
        SetSoundSettings(m_pSettings->Values(), soundOn, musicOn, usePlaylist);
        m_pShellSounds = std::make_unique<CShellSounds>(*m_pSettings);
        m_pShellSounds->SetMusicPlayerFactory(Music().Factory());
        m_pShellSounds->SetUp(nullptr, nullptr);
        m_pSounds = std::make_unique<CPondSounds>(*m_pShellSounds, *m_pSettings, *m_pTuning);
        m_pSounds->Create();
        return *m_pSounds;
    }

    // The pond's sounds first, then the shell's (they delete the sounds and the player), then the
    // sound device.
    void Release()
    {
        if (!m_pShellSounds)
            return;
        m_pSounds.reset();
        m_pShellSounds.reset();
        ReleaseDevices();
    }

    CShellSounds& ShellSounds() { return *m_pShellSounds; }

    std::unique_ptr<TuningControl> m_pTuning;
    std::unique_ptr<CShellSettings> m_pSettings;
    std::unique_ptr<CShellSounds> m_pShellSounds;
    std::unique_ptr<CPondSounds> m_pSounds;
};

std::string Describe(const MusicTrackDesc& desc)
{
    return desc.name + " " + std::to_string(desc.resourceId) + " kind " + std::to_string(desc.kind) + " [" +
           std::to_string(desc.minVolume) + ", " + std::to_string(desc.maxVolume) + "]";
}

// The sources of the player's tracks, in playlist order.
std::vector<std::string> DescribeTracks(const CMusicPlayer& player)
{
    std::vector<std::string> described;
    for (size_t i = 0; i < player.GetTrackCount(); ++i)
        described.push_back(Describe(*player.GetTrack(i)->GetSource()));
    return described;
}
}  // namespace

TEST_F(PondSoundsFixture, TheSoundsAreMadeInTheirOrderAndOnlyTheWingsAreThreeDimensional)
{
    const struct
    {
        const char* name;
        uint16_t resourceId;
        bool is3D;
    } expected[] = {
        {"ambient01.ogg", 202, false},       {"dragonfly01.ogg", 200, true},      {"dragonfly02.ogg", 201, true},
        {"splash_1_01.ogg", 204, false},     {"splash_2_01.ogg", 205, false},     {"splash_3_01.ogg", 206, false},
        {"splash_4_01.ogg", 207, false},     {"water_drop_1_01.ogg", 208, false}, {"water_drop_2_01.ogg", 209, false},
        {"water_drop_3_01.ogg", 210, false}, {"water_drop_4_01.ogg", 211, false},
    };
    const struct
    {
        std::vector<std::string> tuning;
        float minDistance;
    } cases[] = {
        {{}, 1000.0f},
        {{"DragonFlySoundMinDist 250.000000 10.000000 <0.000000, 10000.000000> (-2)"}, 250.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.minDistance);
        CPondSounds& pond = Make(true, false, 0, c.tuning);
        const auto& sounds = ShellSounds().GetSounds();
        ASSERT_EQ(std::size(expected), sounds.size());
        ASSERT_EQ(std::size(expected), DirectSound().BufferCount());
        for (size_t i = 0; i < sounds.size(); ++i)
        {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(expected[i].name, sounds[i]->GetName());
            EXPECT_EQ(expected[i].resourceId, sounds[i]->GetResourceId());
            EXPECT_EQ(expected[i].is3D, sounds[i]->Is3D());
            const CFakeSoundBuffer& buffer = DirectSound().Buffer(i);
            EXPECT_EQ(expected[i].is3D, (buffer.Flags & DSBCAPS_CTRL3D) != 0);
            EXPECT_EQ(0u, buffer.Flags & DSBCAPS_CTRLFREQUENCY);
            if (expected[i].is3D)
            {
                EXPECT_FLOAT_EQ(c.minDistance, buffer.Buffer3D.Parameters.flMinDistance);
                EXPECT_FLOAT_EQ(100000.0f, buffer.Buffer3D.Parameters.flMaxDistance);
            }
        }
        // Handed out to the dragonfly, the fish's waves and the water's drops.
        const auto madeAt = [&sounds](size_t first, size_t count) {
            std::vector<SoundObject*> made;
            for (size_t i = first; i < first + count; ++i)
                made.push_back(sounds[i].get());
            return made;
        };
        EXPECT_EQ(madeAt(1, 2), pond.WingSounds().GetItems());
        EXPECT_EQ(madeAt(3, 4), pond.SplashSelector().GetItems());
        EXPECT_EQ(madeAt(7, 4), pond.WaterDropSounds());
    }
}

// The sounds rise linearly over the start-up fade, the music along the picture's sine from the music
// setting (60 here); the ambient loop and the music start once, on the first frame, the music
// silent when that comes before the fade's end. After the fade the levels are the others' (the
// user's volumes, a mute): a mute during the fade holds, and levels set after it stay.
TEST_F(PondSoundsFixture, TheSoundsAndTheMusicTakeTheirShareOfTheStartFadeAndStartOnce)
{
    const struct
    {
        double time;
        uint32_t sounds;
        uint32_t music;
    } frames[] = {
        {0.0, 0, 0},
        {1.5, 50, 42},
        {3.0, 100, 60},
        {10.0, 100, 60},
    };
    for (const bool muted : {false, true})
    {
        SCOPED_TRACE(muted ? "muted at 1.5 s" : "not muted");
        CPondSounds& pond = Make(true, true);
        CMusicPlayer& player = *ShellSounds().MusicPlayer();
        CFakeSoundBuffer& ambient = DirectSound().Buffer(0);
        // The shell plays its first sound once unheard, so that the first audible play starts at once.
        const int primingPlays = ambient.PlayCalls;
        CStartFade fade;
        for (const auto& frame : frames)
        {
            SCOPED_TRACE(frame.time);
            if (muted && frame.time == 1.5)
                ShellSounds().ToggleMute();
            pond.Update(fade.Step(frame.time));
            const bool silent = muted && frame.time > 1.0;
            for (const auto& sound : ShellSounds().GetSounds())
                EXPECT_EQ(silent ? 0u : frame.sounds, sound->GetVolume()) << sound->GetName();
            EXPECT_EQ(frame.music, player.GetVolume());
            EXPECT_EQ(silent, Music().Track(0).bMuted);
            EXPECT_EQ(primingPlays + 1, ambient.PlayCalls);
            EXPECT_TRUE(ambient.Playing && ambient.Looping);
            const std::vector<std::string> calls =
                silent ? std::vector<std::string>{"play looped", "mute"} : std::vector<std::string>{"play looped"};
            EXPECT_EQ(calls, Music().Track(0).Calls);
        }
    }
    // The first frame may come late: at 10 s it is the fade's last, with the full levels.
    CPondSounds& pond = Make(true, true);
    CStartFade fade;
    pond.Update(fade.Step(10.0));
    ShellSounds().SetVolume(20, false);
    ShellSounds().MusicPlayer()->SetVolume(10);
    pond.Update(fade.Step(11.0));
    for (const auto& sound : ShellSounds().GetSounds())
        EXPECT_EQ(20u, sound->GetVolume()) << sound->GetName();
    EXPECT_EQ(10u, ShellSounds().MusicPlayer()->GetVolume());
}

TEST_F(PondSoundsFixture, TheMusicIsTheBuiltInTrackOrTheExistingFilesOfThePlaylist)
{
    const std::string ogg = WriteFile("a.ogg", "");
    const std::string capitals = WriteFile("b.OGG", "");
    const std::string commented = WriteFile("c.ogg", "");
    const std::string deleted = WriteFile("deleted.ogg", "");
    DeleteFileA(deleted.c_str());
    const struct
    {
        const char* name;
        int usePlaylist;
        std::string playlist;
        std::vector<std::string> tracks;
    } cases[] = {
        // The playlist is not read for the built-in music.
        {"built-in", 0, ogg, {"music01.ogg 203 kind 1 [0, 100]"}},
        {"playlist", 1, ogg + "\r\n" + capitals + "\r\n" + deleted + "\r\n#" + commented + "\r\n\r\n",
         {ogg + " 0 kind 1 [0, 100]", capitals + " 0 kind 2 [0, 100]"}},
        {"every file deleted", 1, deleted + "\r\n", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScopedRegistryText playlist(kProductSettingsKey, kPlaylistValue, c.playlist.c_str());
        Make(false, true, c.usePlaylist);
        CMusicPlayer* const player = ShellSounds().MusicPlayer();
        ASSERT_NE(nullptr, player);
        EXPECT_EQ(c.tracks, DescribeTracks(*player));
        // Opened at their turns, not before.
        EXPECT_TRUE(Music().Opens().empty());
        if (c.usePlaylist == 0)
        {
            // The built-in music plays at a fifth of the player's volume.
            player->GetFirstTrack()->SetVolume(100);
            EXPECT_EQ(20u, player->GetFirstTrack()->GetVolume());
        }
    }
}

// The built-in track loops; a playlist plays its tracks once each, one after the other.
TEST_F(PondSoundsFixture, WithTheSoundsOffTheMusicStillPlays)
{
    const std::string track = WriteFile("track.ogg", "");
    const CScopedRegistryText playlist(kProductSettingsKey, kPlaylistValue, track.c_str());
    const struct
    {
        int usePlaylist;
        const char* play;
    } cases[] = {{0, "play looped"}, {1, "play once"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.usePlaylist);
        CPondSounds& pond = Make(false, true, c.usePlaylist);
        EXPECT_TRUE(ShellSounds().GetSounds().empty());
        EXPECT_EQ(0u, DirectSound().BufferCount());
        ASSERT_EQ(1u, ShellSounds().MusicPlayer()->GetTrackCount());
        CStartFade fade;
        pond.Update(fade.Step(0.5));
        pond.Update(fade.Step(3.5));
        EXPECT_EQ(std::vector<std::string>{c.play}, Music().Track(0).Calls);
        EXPECT_TRUE(Music().Track(0).bPlaying);
        EXPECT_EQ(60u, ShellSounds().MusicPlayer()->GetVolume());
    }
}
