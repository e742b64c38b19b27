// The pond's sounds on the fake DirectSound and its music on the fake player: the sounds in their
// order with their resource numbers, only the dragonfly wings in 3-D; the built-in track or the
// existing files of the user's playlist; the music without the sounds.
#include "PondSoundsFixture.h"

#include "Engine/Sound/SoundObject.h"
#include "Product/ProductFacts.h"

#include "ScopedRegistryText.h"

#include <string>
#include <vector>

namespace
{
constexpr char kPlaylistValue[] = "PlayList";

std::string Describe(const MusicTrackDesc& desc)
{
    return desc.name + " " + std::to_string(desc.resourceId) + " kind " + std::to_string(desc.kind) + " [" +
           std::to_string(desc.minVolume) + ", " + std::to_string(desc.maxVolume) + "]";
}

std::vector<std::string> Describe(const std::vector<MusicTrackDesc>& descs)
{
    std::vector<std::string> described;
    for (const MusicTrackDesc& desc : descs)
        described.push_back(Describe(desc));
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
        CPondwickApp& app = MakeApp(true, false, 0, c.tuning);
        const auto& sounds = app.Sounds().GetSounds();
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
    }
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
        CPondwickApp& app = MakeApp(false, true, c.usePlaylist);
        EXPECT_EQ(c.tracks, Describe(Music().Requests()));
        CMusicPlayer* const player = app.Sounds().MusicPlayer();
        ASSERT_NE(nullptr, player);
        ASSERT_EQ(c.tracks.size(), player->GetTrackCount());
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
        CPondwickApp& app = MakeApp(false, true, c.usePlaylist);
        EXPECT_TRUE(app.Sounds().GetSounds().empty());
        EXPECT_EQ(0u, DirectSound().BufferCount());
        ASSERT_EQ(1u, app.Sounds().MusicPlayer()->GetTrackCount());
        m_Clock.SetTime(0.5);
        app.UpdateFrame();
        m_Clock.SetTime(3.5);
        app.UpdateFrame();
        EXPECT_EQ(std::vector<std::string>{c.play}, Music().Track(0).Calls);
        EXPECT_TRUE(Music().Track(0).bPlaying);
        EXPECT_EQ(60u, app.Sounds().MusicPlayer()->GetVolume());
    }
}
