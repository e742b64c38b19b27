/*
 * Holds one music back-end behind IMusicBackEnd. Each Set method wraps its object and hands it to
 * SetBackEnd, which releases the old back-end and carries the mute state and volume over to the
 * new one. The remaining calls forward to the back-end when there is one, and otherwise do nothing
 * or return 0 or false.
 */
#include "Engine/Sound/MusicTrack.h"

#include "DirectShowObject.h"
#include "MusicBackEnds.h"
#include "OggStream.h"

#include "Engine/Sound/SoundObject.h"

#include <utility>

CMusicTrack::CMusicTrack() = default;

CMusicTrack::CMusicTrack(MusicTrackDesc source) : m_Source(std::move(source))
{
}

CMusicTrack::~CMusicTrack()
{
    Release();
}

void CMusicTrack::SetSoundObject(std::unique_ptr<SoundObject> sound)
{
    SetBackEnd(MakeSoundObjectMusic(std::move(sound)));
}

void CMusicTrack::SetDirectShowObject(std::unique_ptr<DirectShowObject> graph)
{
    SetBackEnd(MakeDirectShowMusic(std::move(graph)));
}

void CMusicTrack::SetOggStream(std::unique_ptr<COggStream> stream)
{
    SetBackEnd(MakeOggStreamMusic(std::move(stream)));
}

void CMusicTrack::SetLibraryStream(CBassLibrary* library, uint32_t stream)
{
    SetBackEnd(MakeLibraryMusic(*library, stream));
}

void CMusicTrack::SetBackEnd(std::unique_ptr<IMusicBackEnd> backEnd)
{
    // Release stops the old back-end before destroying it.
    Release();
    m_pBackEnd = std::move(backEnd);
    if (!m_pBackEnd)
        return;
    // Muted first: a muted back-end keeps the volume it is then given for its unmuting.
    if (m_bMuted)
        m_pBackEnd->ToggleMute();
    m_pBackEnd->SetVolume(m_uVolume);
}

void CMusicTrack::Close()
{
    // Destroying the back-end stops its sound.
    if (m_Source)
        m_pBackEnd.reset();
}

void CMusicTrack::Play(bool looped)
{
    if (m_pBackEnd)
        m_pBackEnd->Play(looped);
}

void CMusicTrack::Stop()
{
    if (m_pBackEnd)
        m_pBackEnd->Stop();
}

void CMusicTrack::SetVolume(uint32_t percent)
{
    uint32_t volume = percent;
    // Full range 0 to 100 skips the mapping. With range 0 to 20 and percent 50, 20 * 0.5 + 0 = 10.
    // A result of 0 or below gives 0, and fractions are truncated.
    if (m_uMinVolume != 0 || m_uMaxVolume != 100)
    {
        const float span = static_cast<float>(m_uMaxVolume) - static_cast<float>(m_uMinVolume);
        const float mapped = span * (static_cast<float>(percent) * 0.01f) + static_cast<float>(m_uMinVolume);
        volume = mapped > 0.0f ? static_cast<uint32_t>(mapped) : 0;
    }
    // Kept even without a back-end, so SetBackEnd gives a later back-end this mapped volume.
    m_uVolume = volume;
    if (m_pBackEnd)
        m_pBackEnd->SetVolume(volume);
}

void CMusicTrack::SetVolumeRange(uint32_t minimum, uint32_t maximum)
{
    // Takes effect at the next SetVolume; the current volume is not remapped.
    m_uMinVolume = minimum;
    m_uMaxVolume = maximum;
}

bool CMusicTrack::IsPlaying()
{
    return m_pBackEnd && m_pBackEnd->IsPlaying();
}

void CMusicTrack::ToggleMute()
{
    // The flag flips even with no back-end, so a back-end attached later starts muted.
    m_bMuted = !m_bMuted;
    if (m_pBackEnd)
        m_pBackEnd->ToggleMute();
}

float CMusicTrack::GetPosition()
{
    return m_pBackEnd ? m_pBackEnd->GetPosition() : 0.0f;
}

float CMusicTrack::GetDuration()
{
    return m_pBackEnd ? m_pBackEnd->GetDuration() : 0.0f;
}

void CMusicTrack::Release()
{
    if (!m_pBackEnd)
        return;
    m_pBackEnd->Stop();
    m_pBackEnd.reset();
}
