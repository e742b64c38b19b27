// A music back-end that plays nothing and records what the music player asks of it: it keeps time
// on the game clock, ends a play once when its duration has passed, and keeps its calls, volumes
// and whether it exists in a script that the test owns (the script must outlive the back-end).
//   SScriptedTrack script;
//   auto track = std::make_unique<CMusicTrack>();
//   track->SetBackEnd(std::make_unique<CScriptedMusic>(script));
#pragma once

#include "Engine/Sound/MusicBackEnd.h"
#include "Engine/Utils/GlobalTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct SScriptedTrack
{
    float fDuration = 60.0f;
    // A track that never starts, as a back-end that fails to play.
    bool bRefusesToPlay = false;
    // Why the track does not open (for players that open tracks on scripts); empty: it opens.
    std::string OpenFailure;
    // A back-end of the script exists, and how many have been made.
    bool bOpen = false;
    int iOpens = 0;
    bool bPlaying = false;
    bool bLooped = false;
    bool bMuted = false;
    double dStart = 0.0;
    uint32_t uVolume = 0;
    std::vector<std::string> Calls;
    std::vector<uint32_t> Volumes;
};

class CScriptedMusic : public IMusicBackEnd
{
public:
    explicit CScriptedMusic(SScriptedTrack& script) : m_Script(script)
    {
        m_Script.bOpen = true;
        ++m_Script.iOpens;
    }
    ~CScriptedMusic() override { m_Script.bOpen = false; }

    void Play(bool looped) override
    {
        m_Script.Calls.push_back(looped ? "play looped" : "play once");
        m_Script.bPlaying = !m_Script.bRefusesToPlay;
        m_Script.bLooped = looped;
        m_Script.dStart = Now();
    }
    void Stop() override
    {
        m_Script.Calls.push_back("stop");
        m_Script.bPlaying = false;
    }
    void SetVolume(uint32_t percent) override
    {
        m_Script.uVolume = percent;
        m_Script.Volumes.push_back(percent);
    }
    bool IsPlaying() override
    {
        if (m_Script.bPlaying && !m_Script.bLooped && Elapsed() >= m_Script.fDuration)
            m_Script.bPlaying = false;
        return m_Script.bPlaying;
    }
    void ToggleMute() override
    {
        m_Script.Calls.push_back("mute");
        m_Script.bMuted = !m_Script.bMuted;
    }
    float GetPosition() override
    {
        if (!m_Script.bPlaying)
            return 0.0f;
        const float elapsed = Elapsed();
        return m_Script.bLooped ? std::fmod(elapsed, m_Script.fDuration) : std::min(elapsed, m_Script.fDuration);
    }
    float GetDuration() override { return m_Script.fDuration; }

private:
    static double Now() { return GetGlobalTimer()->GetTime(); }
    float Elapsed() const { return static_cast<float>(Now() - m_Script.dStart); }

    SScriptedTrack& m_Script;
};
