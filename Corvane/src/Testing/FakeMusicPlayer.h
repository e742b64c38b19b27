// Music players for tests of what a product asks of its music: every track description a player is
// given is kept, and every track opens on a scripted back-end (ScriptedMusic.h), so tracks play,
// stop and take volumes without any music data. The record makes the players as the shell's player
// factory and outlives them (the shell deletes its player):
//   CFakeMusic music;
//   app.Sounds().SetMusicPlayerFactory(music.Factory());
//   app.InitSounds();
//   EXPECT_EQ("music01.ogg", music.Requests().at(0).name);
//   EXPECT_EQ(Calls{"play looped"}, music.Track(0).Calls);
#pragma once

#include "Engine/Sound/MusicPlayer.h"

#include "ScriptedMusic.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CFakeMusic
{
public:
    std::function<std::unique_ptr<CMusicPlayer>()> Factory()
    {
        return [this] { return std::make_unique<CPlayer>(*this); };
    }
    // In the order the players were asked for them.
    const std::vector<MusicTrackDesc>& Requests() const { return m_Requests; }
    SScriptedTrack& Track(size_t index) { return m_Tracks.at(index); }

private:
    class CPlayer : public CMusicPlayer
    {
    public:
        explicit CPlayer(CFakeMusic& music) : m_Music(music) {}

    protected:
        bool OpenTrack(const MusicTrackDesc& desc, CMusicTrack& track) override
        {
            m_Music.m_Requests.push_back(desc);
            m_Music.m_Tracks.emplace_back();
            track.SetBackEnd(std::make_unique<CScriptedMusic>(m_Music.m_Tracks.back()));
            return true;
        }

    private:
        CFakeMusic& m_Music;
    };

    std::vector<MusicTrackDesc> m_Requests;
    // A deque: the back-ends keep references to their scripts.
    std::deque<SScriptedTrack> m_Tracks;
};
