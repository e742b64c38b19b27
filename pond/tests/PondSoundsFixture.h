// The pond application with its sounds and music on scripted devices: DirectSound is the fake one,
// every pond sound reads a copy of one short pond sound from a folder of the test (the test program
// has no sound resources, so the sounds are read from files of their names), and the music player
// is the fake one, which records the tracks asked for. The game clock runs in testing mode from 0
// before the application is made, so the application's clock counts from there.
#pragma once

#include "App/PondwickApp.h"

#include "Engine/Sound/DirectSound.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Node.h"
#include "Engine/Utils/Singleton.h"

#include "FakeDirectSound.h"
#include "FakeMusicPlayer.h"
#include "FakeShellSystem.h"
#include "TestFolder.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class PondSoundsFixture : public ::testing::Test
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

    // Writes a file into the test's folder, the current one, and returns its full path.
    static std::string WriteFile(const char* name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        char path[MAX_PATH] = {};
        GetFullPathNameA(name, MAX_PATH, path, nullptr);
        return path;
    }

    void TearDown() override
    {
        ReleaseApp();
        SetCurrentDirectoryA(m_PreviousFolder);
    }

    // A new application on new fakes, with the settings and tuning lines given, its sounds and
    // music made.
    CPondwickApp& MakeApp(bool soundOn, bool musicOn, int usePlaylist = 0, const std::vector<std::string>& tuning = {})
    {
        ReleaseApp();
        m_pDirectSound = std::make_unique<CFakeDirectSound>();
        m_pDirectSound->Install();
        m_pMusic = std::make_unique<CFakeMusic>();
        m_pApp = std::make_unique<CPondwickApp>("", m_System);
        m_pApp->Tuning().LoadLines(tuning, 0, "PondSoundsTest");
        SetSetting("DisableSound", soundOn ? 0 : 1);
        SetSetting("DisableMusic", musicOn ? 0 : 1);
        SetSetting("UsePlaylist", usePlaylist);
        SetSetting("SoundsVolumePercentage", 100);
        SetSetting("MusicVolumePercentage", 60);
        m_pApp->Sounds().SetMusicPlayerFactory(m_pMusic->Factory());
        m_pApp->InitSounds();
        return *m_pApp;
    }

    // The application goes first (it deletes the sounds and the player), then the sound device.
    void ReleaseApp()
    {
        if (!m_pApp)
            return;
        m_pApp.reset();
        ReleaseDirectSound();
        ResetSingletons();
    }

    void SetSetting(const char* name, int value) { m_pApp->SettingsValues().Get(name) = NodeValue(value); }
    CFakeDirectSound& DirectSound() { return *m_pDirectSound; }
    CFakeMusic& Music() { return *m_pMusic; }

    CTestingClock m_Clock;
    CFakeShellSystem m_System;
    const CTestFolder m_Folder{"PondSounds"};
    char m_PreviousFolder[MAX_PATH] = {};
    std::unique_ptr<CFakeDirectSound> m_pDirectSound;
    std::unique_ptr<CFakeMusic> m_pMusic;
    std::unique_ptr<CPondwickApp> m_pApp;
};
