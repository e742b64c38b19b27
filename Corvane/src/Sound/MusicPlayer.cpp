/*
 * Plays a list of music tracks by working a queue of command codes. Play, Stop, Next and StopNow
 * post a sequence that begins with an interrupting idle, which drops whatever plain commands were
 * still queued. Update pops commands and hands them to Work; a waiting command stays as m_iState,
 * and no later command is taken until UpdateWait or the end-of-track check sets the state back to
 * idle. Tracks open only at their turn, through the library first and then the back-end of their
 * kind, and a track that fails once is marked unplayable.
 */
#include "Engine/Sound/MusicPlayer.h"

#include "BassLibrary.h"
#include "DirectShowObject.h"
#include "MusicOpenFailure.h"
#include "OggStream.h"
#include "SoundResource.h"

#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/FileList.h"
#include "Engine/Utils/Log.h"

#include <algorithm>

namespace
{
// The commands of each request, after the interrupting idle that begins it.
const std::vector<int32_t>& PlaySequence(bool looped, bool fade)
{
    using P = CMusicPlayer;
    // The once sequences end with kStop and kNext, so a list moves on by itself; the looped ones
    // end at full volume or at the wait for the fade-out point and never post kNext, so the track
    // loops until another request.
    static const std::vector<int32_t> loopedPlain = {P::kSilentVolume, P::kPlayLooped, P::kFullVolume};
    static const std::vector<int32_t> oncePlain = {P::kSilentVolume, P::kPlayOnce,   P::kFullVolume,
                                                   P::kWaitForEnd,   P::kStop,       P::kNext};
    static const std::vector<int32_t> loopedFade = {P::kSilentVolume, P::kPlayLooped, P::kFadeIn, P::kFullVolume,
                                                    P::kWaitForFadeOutPoint};
    static const std::vector<int32_t> onceFade = {P::kSilentVolume, P::kPlayOnce,     P::kFadeIn,
                                                  P::kFullVolume,   P::kWaitForFadeOutPoint, P::kFadeOut,
                                                  P::kSilentVolume, P::kStop,         P::kNext};
    if (looped)
        return fade ? loopedFade : loopedPlain;
    return fade ? onceFade : oncePlain;
}

// After Work these codes leave m_iState set, which keeps Update from taking further commands until
// the wait is over.
bool IsWaitingCommand(int32_t code)
{
    return code == CMusicPlayer::kFadeOut || code == CMusicPlayer::kFadeIn || code == CMusicPlayer::kWaitForEnd ||
           code == CMusicPlayer::kWaitForFadeOutPoint || code == CMusicPlayer::kIdle;
}

// The volume between the silent and the full one at a share of the way from silent to full.
uint32_t BlendVolume(uint32_t silent, uint32_t full, float share)
{
    // Linear blend, e.g. silent 0, full 80, share 0.25 gives 0.75*0 + 0.25*80 = 20; a result at or
    // below zero gives 0.
    const float volume = (1.0f - share) * static_cast<float>(silent) + share * static_cast<float>(full);
    return volume > 0.0f ? static_cast<uint32_t>(volume) : 0;
}
}  // namespace

int32_t MusicKindOfPath(const std::string& path)
{
    // Matches any path whose last three characters are exactly lowercase "ogg", dot or not:
    // "a.ogg" and "xogg" are Ogg, while "A.OGG" goes to DirectShow.
    const bool ogg = path.size() >= 3 && path.compare(path.size() - 3, 3, "ogg") == 0;
    return ogg ? MusicTrackDesc::kOggStream : MusicTrackDesc::kDirectShow;
}

CMusicPlayer::CMusicPlayer() : m_pLibrary(std::make_unique<CBassLibrary>())
{
}

// Stops through the queue first, so the playing back-end is stopped and closed before the tracks
// are destroyed; Stop does nothing if nothing plays or waits.
CMusicPlayer::~CMusicPlayer()
{
    Stop(false);
    m_Tracks.clear();
}

bool CMusicPlayer::IsLibraryUsable() const
{
    return m_pLibrary->IsUsable();
}

bool CMusicPlayer::AddTrack(MusicTrackDesc desc)
{
    const uint32_t minVolume = desc.minVolume;
    const uint32_t maxVolume = desc.maxVolume;
    // The volume range is read before desc is moved into the new track.
    return AddTrack(std::make_unique<CMusicTrack>(std::move(desc)), minVolume, maxVolume);
}

bool CMusicPlayer::OpenTrack(const MusicTrackDesc& desc, CMusicTrack& track, std::string& failure)
{
    // A library failure that wrote a reason (an unreadable resource) ends the attempt; a plain
    // refusal leaves failure empty and the track's kind is tried instead.
    if (AddLibraryStream(desc, track, failure))
        return true;
    return failure.empty() && AddKindBackEnd(desc, track, failure);
}

bool CMusicPlayer::OpenForTurn(int32_t index)
{
    // An already opened back-end is reused as it is.
    CMusicTrack& track = *m_Tracks[index];
    if (track.HasBackEnd())
        return true;
    const MusicTrackDesc* const source = track.GetSource();
    if (!source || track.IsUnplayable())
        return false;
    std::string failure;
    if (OpenTrack(*source, track, failure))
        return true;
    // Once: at its later turns the track is passed over without trying, so a list of files that
    // are all gone costs neither work nor log lines while it cycles.
    track.SetUnplayable();
    // Tracks are numbered from 1 in the log.
    LogPrint(GlobalLog, "CMusicPlayer: track %d \"%s\" skipped: %s\n", index + 1, source->name.c_str(),
             failure.c_str());
    return false;
}

bool CMusicPlayer::AddTrack(std::unique_ptr<CMusicTrack> track, uint32_t minVolume, uint32_t maxVolume)
{
    // Every added track starts at volume 0 within its range; the play sequences raise it when it
    // plays.
    track->SetVolumeRange(minVolume, maxVolume);
    track->SetVolume(0);
    m_Tracks.push_back(std::move(track));
    return true;
}

bool CMusicPlayer::AddLibraryStream(const MusicTrackDesc& desc, CMusicTrack& track, std::string& failure)
{
    if (!m_pLibrary->IsUsable())
        return false;
    SSoundResource resource;
    const ESoundResource found = FindSoundResource(desc.resourceId, desc.name, resource);
    if (found == ESoundResource::Unreadable)
    {
        LogPrint(GlobalLog, "  CMusicPlayer::AddTrack::LockResource error: returned NULL\n");
        failure = "the program's resource cannot be read";
        return false;
    }
    // The program's resource bytes are tried first as a memory stream; if there are none, or the
    // library refuses them, the name is opened as a file.
    uint32_t stream = 0;
    if (found == ESoundResource::Found)
        stream = m_pLibrary->CreateStream(true, resource.pBytes, resource.uSize);
    if (!stream)
        stream = m_pLibrary->CreateStream(false, desc.name.c_str(), 0);
    if (!stream)
    {
        // No failure text is set here, so OpenTrack falls back to the kind's back-end.
        LogPrint(GlobalLog, "BASS_StreamCreateFile FAILED with error: %d!\n", m_pLibrary->GetErrorCode());
        return false;
    }
    track.SetLibraryStream(m_pLibrary.get(), stream);
    return true;
}

bool CMusicPlayer::AddKindBackEnd(const MusicTrackDesc& desc, CMusicTrack& track, std::string& failure)
{
    switch (desc.kind)
    {
    case MusicTrackDesc::kDirectShow:
    {
        auto graph = std::make_unique<DirectShowObject>();
        if (!graph->Init())
        {
            failure = "DirectShow makes no filter graph";
            return false;
        }
        if (!graph->RenderFile(desc.name))
        {
            failure = DescribeRenderError(graph->GetRenderResult());
            return false;
        }
        track.SetDirectShowObject(std::move(graph));
        return true;
    }
    case MusicTrackDesc::kOggStream:
    {
        auto stream = std::make_unique<COggStream>();
        if (!stream->Init() || !stream->Open(desc.resourceId, desc.name))
        {
            failure = stream->GetOpenFailure();
            return false;
        }
        track.SetOggStream(std::move(stream));
        return true;
    }
    // Any other kind is created as a sound object, with the kind passed on to it.
    default:
    {
        auto sound = std::make_unique<SoundObject>();
        if (FAILED(sound->Create(desc.resourceId, desc.name, desc.kind, false, false)))
        {
            failure = "it does not open as a sound";
            return false;
        }
        track.SetSoundObject(std::move(sound));
        return true;
    }
    }
}

bool CMusicPlayer::AddPlaylistFile(const std::string& listPath, uint32_t minVolume, uint32_t maxVolume)
{
    StringVector files;
    // Nothing is added when the list cannot be read; every listed file becomes a track, its kind
    // taken from its name, and it opens only at its turn.
    if (!ReadFileList(files, listPath))
        return false;
    for (const std::string& file : files)
        AddTrack(MusicTrackDesc{file, 0, MusicKindOfPath(file), minVolume, maxVolume});
    return true;
}

void CMusicPlayer::PostPlay()
{
    // The interrupting idle cuts short any running sequence before the new one is queued behind
    // it.
    m_Queue.Post(kIdle, true);
    for (const int32_t code : PlaySequence(m_bLooped, m_bFade))
        m_Queue.Post(code, false);
}

void CMusicPlayer::Play(bool looped, bool fade)
{
    if (!m_Tracks.empty())
    {
        // The first request starts at track 0; later ones go on from the current track.
        if (m_iCurrentIndex == -1)
            m_iCurrentIndex = 0;
        m_bLooped = looped;
        m_bFade = fade;
        PostPlay();
    }
    // Called even without tracks; Update returns at once while no track is current.
    Update();
}

bool CMusicPlayer::CanStop() const
{
    // Stopping makes sense while the player waits for an end or a fade-out point, or while its
    // track still plays.
    return m_iState == kWaitForEnd || m_iState == kWaitForFadeOutPoint || PlayingTrackPlays();
}

void CMusicPlayer::Stop(bool fade)
{
    if (!CanStop())
        return;
    // The stop sequence: interrupting idle, an optional fade to silence, then kStop.
    m_Queue.Post(kIdle, true);
    if (fade)
    {
        m_Queue.Post(kFadeOut, false);
        m_Queue.Post(kSilentVolume, false);
    }
    m_Queue.Post(kStop, false);
    Update();
}

void CMusicPlayer::Next(bool looped, bool fade)
{
    if (m_Tracks.empty())
        return;
    if (m_iCurrentIndex == -1)
        m_iCurrentIndex = 0;
    m_bLooped = looped;
    m_bFade = fade;
    m_Queue.Post(kIdle, true);
    // Only a playing track is stopped first; with a fade, kNext stays queued behind the fade-out
    // until it finishes.
    if (m_Tracks[m_iCurrentIndex]->IsPlaying())
        Stop(fade);
    m_Queue.Post(kNext, false);
    Update();
}

void CMusicPlayer::StopNow()
{
    if (CanStop())
    {
        m_Queue.Post(kIdle, true);
        m_Queue.Post(kStop, false);
        Update();
    }
    // The fade-in clock is reset whether or not anything was stopped.
    m_FadeInClock.SetTime(0.0f);
}

void CMusicPlayer::Update()
{
    // Nothing happens until Play or Next has chosen a current track.
    if (m_iCurrentIndex == -1)
        return;
    for (;;)
    {
        int32_t code = 0;
        // A pending interrupt is taken even during a wait, which is how a new request breaks into
        // a fade or a wait for the end.
        if (m_Queue.IsInterruptPending())
            code = m_Queue.Pop();
        else if (m_iState != kIdle)
        {
            // The wait for the end is resolved here, and the loop still breaks, so the command
            // after it is worked at the next Update.
            if (m_iState == kWaitForEnd && !PlayingTrackPlays())
                m_iState = kIdle;
            break;
        }
        else if (!m_Queue.HasCommands())
            break;
        else
            code = m_Queue.Pop();
        m_iState = code;
        Work(code);
        // Commands that do not wait finish at once, so the loop goes on to the next one in the
        // same call.
        if (!IsWaitingCommand(code))
            m_iState = kIdle;
    }
    // Fades move on and the fade-out point is checked at every Update, after the queue.
    UpdateWait();
}

void CMusicPlayer::Work(int32_t code)
{
    switch (code)
    {
    case kStop:
        if (CMusicTrack* track = GetPlayingTrack())
        {
            track->Stop();
            track->Close();
        }
        m_iPlayingIndex = -1;
        break;
    case kPlayOnce:
    case kPlayLooped:
        StartPlayingTrack(code == kPlayLooped);
        break;
    case kSilentVolume:
        SetPlayingVolume(m_uSilentVolume);
        break;
    case kFullVolume:
        SetPlayingVolume(m_uFullVolume);
        break;
    case kFadeOut:
        m_FadeOutClock.SetTime(0.0f);
        break;
    case kFadeIn:
        m_FadeInClock.SetTime(0.0f);
        break;
    case kNext:
        // Wraps around, e.g. with 3 tracks index 2 goes to 0.
        m_iCurrentIndex = (m_iCurrentIndex + 1) % static_cast<int32_t>(m_Tracks.size());
        // Started here without a nested Update: the loop that works this command takes the
        // interrupting idle of the new sequence next.
        if (!m_Queue.HasCommands())
            PostPlay();
        break;
    default:
        break;
    }
}

void CMusicPlayer::StartPlayingTrack(bool looped)
{
    // The track that played before would go on unheard until it is released.
    CMusicTrack* const previous = GetPlayingTrack();
    // When the same track is started again it is not closed first.
    if (previous && m_iPlayingIndex != m_iCurrentIndex)
    {
        previous->Stop();
        previous->Close();
    }
    // The playing index is set even when the track does not open, so later stops and volume
    // changes address it.
    m_iPlayingIndex = m_iCurrentIndex;
    // A track that does not open plays nothing: the wait for its end ends at the next Update, and a
    // playlist moves on to its next track.
    if (OpenForTurn(m_iPlayingIndex))
        m_Tracks[m_iPlayingIndex]->Play(looped);
}

void CMusicPlayer::UpdateWait()
{
    CMusicTrack* const track = GetPlayingTrack();
    switch (m_iState)
    {
    case kWaitForFadeOutPoint:
        // E.g. duration 30 s and fade-out time 2 s: the wait ends once the position passes 28 s,
        // or at once if the track is missing or has stopped.
        if (!track || !track->IsPlaying() || track->GetPosition() > track->GetDuration() - m_fFadeOutTime)
            m_iState = kIdle;
        break;
    case kFadeIn:
    {
        // E.g. a 1.5 s fade at 0.75 s gives a share of 0.5, so silent 0 and full 100 give volume
        // 50; from the fade time on, the state returns to idle.
        const float time = static_cast<float>(m_FadeInClock.GetTime());
        if (!track || time >= m_fFadeInTime)
            m_iState = kIdle;
        else
            track->SetVolume(BlendVolume(m_uSilentVolume, m_uFullVolume, time / m_fFadeInTime));
        break;
    }
    case kFadeOut:
    {
        // The share runs from 1 down to 0, so the volume falls from full toward silent over the
        // fade-out time.
        const float time = static_cast<float>(m_FadeOutClock.GetTime());
        if (!track || time >= m_fFadeOutTime)
            m_iState = kIdle;
        else
            track->SetVolume(BlendVolume(m_uSilentVolume, m_uFullVolume, 1.0f - time / m_fFadeOutTime));
        break;
    }
    default:
        break;
    }
}

CMusicTrack* CMusicPlayer::GetPlayingTrack() const
{
    // An index of -1 means that no track has been started.
    return m_iPlayingIndex == -1 ? nullptr : m_Tracks[m_iPlayingIndex].get();
}

bool CMusicPlayer::PlayingTrackPlays() const
{
    CMusicTrack* const track = GetPlayingTrack();
    return track && track->IsPlaying();
}

void CMusicPlayer::SetPlayingVolume(uint32_t percent)
{
    if (CMusicTrack* track = GetPlayingTrack())
        track->SetVolume(percent);
}

void CMusicPlayer::SetVolume(uint32_t percent)
{
    // The new full volume also sets the level for later kFullVolume commands and fades, and it is
    // applied at once to the playing track; a fade still running sets its own volume again at the
    // next Update.
    m_uFullVolume = percent;
    SetPlayingVolume(percent);
}

void CMusicPlayer::ToggleMute()
{
    // Muting is kept per track, so each track goes back to its own volume when it is unmuted.
    for (auto& track : m_Tracks)
        track->ToggleMute();
}
