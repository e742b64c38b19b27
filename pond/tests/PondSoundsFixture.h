// The pond application with its sounds and music on the scripted devices of the sounds' own tests
// (Sound/Testing/PondSoundDevices.h). The game clock runs in testing mode from 0 before the
// application is made, so the application's clock counts from there.
#pragma once

#include "App/PondwickApp.h"
#include "Sound/Testing/PondSoundDevices.h"

#include "Engine/Tuning/TuningControl.h"

#include "FakeShellSystem.h"

#include <memory>
#include <string>
#include <vector>

class PondSoundsFixture : public CPondSoundDevicesFixture
{
protected:
    void TearDown() override
    {
        ReleaseApp();
        CPondSoundDevicesFixture::TearDown();
    }

    // A new application on new fakes, with the settings and tuning lines given, its sounds and
    // music made.
    CPondwickApp& MakeApp(bool soundOn, bool musicOn, int usePlaylist = 0, const std::vector<std::string>& tuning = {})
    {
        ReleaseApp();
        MakeDevices();
        m_pApp = std::make_unique<CPondwickApp>("", m_System);
        m_pApp->Tuning().LoadLines(tuning, 0, "PondSoundsTest");
        SetSoundSettings(m_pApp->SettingsValues(), soundOn, musicOn, usePlaylist);
        m_pApp->Sounds().SetMusicPlayerFactory(Music().Factory());
        m_pApp->InitSounds();
        return *m_pApp;
    }

    // The application goes first (it deletes the sounds and the player), then the sound device.
    void ReleaseApp()
    {
        if (!m_pApp)
            return;
        m_pApp.reset();
        ReleaseDevices();
    }

    CFakeShellSystem m_System;
    std::unique_ptr<CPondwickApp> m_pApp;
};
