// Music players for tests of what a product asks of its music: every track opens on a scripted
// back-end (ScriptedMusic.h), so tracks play, stop and take volumes without any music data. A
// track's script is found by its place in the playlist, so it stays the same when the track opens
// again at a later turn; a script with an open failure keeps its track from opening. The record
// makes the players as the shell's player factory and outlives them (the shell deletes its player):
//   CFakeMusic music;
//   app.Sounds().SetMusicPlayerFactory(music.Factory());
//   app.InitSounds();
//   EXPECT_EQ("music01.ogg", app.Sounds().MusicPlayer()->GetFirstTrack()->GetSource()->name);
//   EXPECT_EQ(Calls{"play looped"}, music.Track(0).Calls);
#pragma once

#include "Engine/Sound/MusicPlayer.h"

#include "ScriptedMusic.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFakeMusic
{
public:
    std::function<std::unique_ptr<CMusicPlayer>()> Factory()
    {
        return [this] { return std::make_unique<CPlayer>(*this); };
    }
    // The tracks the players opened, in the order they opened them.
    const std::vector<MusicTrackDesc>& Opens() const { return m_Opens; }
    // The script of the playlist's track at the index (made when first asked for).
    SScriptedTrack& Track(size_t index)
    {
        while (m_Tracks.size() <= index)
            m_Tracks.emplace_back();
        return m_Tracks[index];
    }

private:
    class CPlayer : public CMusicPlayer
    {
    public:
        explicit CPlayer(CFakeMusic& music) : m_Music(music) {}

    protected:
        bool OpenTrack(const MusicTrackDesc& desc, CMusicTrack& track, std::string& failure) override
        {
            m_Music.m_Opens.push_back(desc);
            size_t index = 0;
            while (index < GetTrackCount() && GetTrack(index) != &track)
                ++index;
            SScriptedTrack& script = m_Music.Track(index);
            failure = script.OpenFailure;
            if (!failure.empty())
                return false;
            track.SetBackEnd(std::make_unique<CScriptedMusic>(script));
            return true;
        }

    private:
        CFakeMusic& m_Music;
    };

    std::vector<MusicTrackDesc> m_Opens;
    // A deque: the back-ends keep references to their scripts.
    std::deque<SScriptedTrack> m_Tracks;
};
