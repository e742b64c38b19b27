// The pond's sounds on scripted devices: DirectSound is the fake one, every pond sound reads a copy
// of one short pond sound from a folder of the test, the current one while it runs (a test program
// has no sound resources, so the sounds are read from files of their names), and the music player
// is the fake one, which records the tracks asked for. The game clock runs in testing mode from 0.
// The fixtures of the sounds' component and of the application derive from it:
//   MakeDevices();     // new fakes before each set-up of the sounds
//   ReleaseDevices();  // after whatever holds the sounds is gone
#pragma once

#include "Engine/Sound/DirectSound.h"
#include "Engine/Utils/Node.h"
#include "Engine/Utils/Singleton.h"

#include "FakeDirectSound.h"
#include "FakeMusicPlayer.h"
#include "TestFolder.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

class CPondSoundDevicesFixture : public ::testing::Test
{
protected:
    // The file names of the pond's sounds, which read the same short sound here.
    static constexpr const char* kSoundFiles[] = {
        "ambient01.ogg",       "dragonfly01.ogg",     "dragonfly02.ogg",     "splash_1_01.ogg",
        "splash_2_01.ogg",     "splash_3_01.ogg",     "splash_4_01.ogg",     "water_drop_1_01.ogg",
        "water_drop_2_01.ogg", "water_drop_3_01.ogg", "water_drop_4_01.ogg",
    };

    void SetUp() override
    {
        std::ifstream source(POND_BUILD_FOLDER "/sounds/water_drop_1_01.ogg", std::ios::binary);
        const std::string sound((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(sound.empty()) << "the pond's sounds are made by the build";
        GetCurrentDirectoryA(MAX_PATH, m_PreviousFolder);
        ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.GetPath().c_str()));
        for (const char* name : kSoundFiles)
            WriteFile(name, sound);
    }

    void TearDown() override { SetCurrentDirectoryA(m_PreviousFolder); }

    // Writes a file into the test's folder, the current one, and returns its full path.
    static std::string WriteFile(const char* name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        char path[MAX_PATH] = {};
        GetFullPathNameA(name, MAX_PATH, path, nullptr);
        return path;
    }

    // The settings the sounds are set up with: full sounds, the music at 60 %.
    static void SetSoundSettings(Node& settings, bool soundOn, bool musicOn, int usePlaylist)
    {
        settings.Get("DisableSound") = NodeValue(soundOn ? 0 : 1);
        settings.Get("DisableMusic") = NodeValue(musicOn ? 0 : 1);
        settings.Get("UsePlaylist") = NodeValue(usePlaylist);
        settings.Get("SoundsVolumePercentage") = NodeValue(100);
        settings.Get("MusicVolumePercentage") = NodeValue(60);
    }

    void MakeDevices()
    {
        m_pDirectSound = std::make_unique<CFakeDirectSound>();
        m_pDirectSound->Install();
        m_pMusic = std::make_unique<CFakeMusic>();
    }

    // The sound device and the sound singletons go back.
    void ReleaseDevices()
    {
        ReleaseDirectSound();
        ResetSingletons();
    }

    CFakeDirectSound& DirectSound() { return *m_pDirectSound; }
    CFakeMusic& Music() { return *m_pMusic; }

    CTestingClock m_Clock;
    const CTestFolder m_Folder{"PondSounds"};
    char m_PreviousFolder[MAX_PATH] = {};
    std::unique_ptr<CFakeDirectSound> m_pDirectSound;
    std::unique_ptr<CFakeMusic> m_pMusic;
};
