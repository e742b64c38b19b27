/*
 * Tests SoundObject against a fake DirectSound device, which records each buffer's bytes, flags,
 * volume, cursor, 3-D parameters and Play and Restore calls. Sound data comes from a scripted
 * reader whose script the test keeps, so delivery can be cut short or the data removed after the
 * sound is made. The fixture installs the fake before DirectSound starts and makes sounds through
 * CreateWithReader. Tests then find each sound's buffer by the order in which buffers were
 * created.
 */
#include "Engine/Sound/SoundObject.h"

#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/SoundPositionSource.h"
#include "Engine/Utils/Singleton.h"

#include "FakeDirectSound.h"
#include "LogCapture.h"
#include "SoundCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace
{
// A reader over bytes the test gives: 16-bit mono at 44100 Hz. It can run dry early (a reader that
// announces more than it delivers) and its data can go away (opens fail from then on).
class CScriptedSoundRead : public CSoundRead
{
public:
    // The reader holds this by reference, so a test can change delivery or loss after the sound
    // exists and read back the opens and read sizes.
    struct SScript
    {
        std::vector<uint8_t> Bytes;
        // Reads deliver nothing once this many bytes are out.
        size_t uDeliverable = SIZE_MAX;
        bool bGone = false;
        int iOpens = 0;
        // Every size asked of Read, in order, including reads made while the reader is closed.
        std::vector<uint32_t> ReadSizes;
    };

    explicit CScriptedSoundRead(SScript& script) : m_Script(script) {}

    HRESULT Open(uint16_t, const std::string&) override
    {
        ++m_Script.iOpens;
        // Once bGone is set, opens fail and leave the reader closed, so each later Read returns
        // E_FAIL with a count of 0.
        m_bOpen = !m_Script.bGone;
        m_uPosition = 0;
        return m_bOpen ? S_OK : E_FAIL;
    }
    HRESULT Reset() override
    {
        m_uPosition = 0;
        return S_OK;
    }
    HRESULT Read(uint32_t size, uint8_t* destination, uint32_t& count) override
    {
        m_Script.ReadSizes.push_back(size);
        count = 0;
        if (!m_bOpen)
            return E_FAIL;
        const size_t end = std::min(m_Script.Bytes.size(), m_Script.uDeliverable);
        // Delivers up to the smaller of the data size and uDeliverable. With 150000 bytes and
        // 120000 deliverable, a 100000-byte read at position 100000 gives 20000, and the next read
        // gives 0.
        count = uint32_t(std::min<size_t>(size, end > m_uPosition ? end - m_uPosition : 0));
        std::copy_n(m_Script.Bytes.begin() + m_uPosition, count, destination);
        m_uPosition += count;
        return S_OK;
    }
    HRESULT Close() override
    {
        m_bOpen = false;
        return S_OK;
    }
    // Reports all of Bytes even when uDeliverable is lower, so the reader can promise more than it
    // gives.
    uint32_t GetSize() const override { return uint32_t(m_Script.Bytes.size()); }
    // One channel at 44100 Hz with 2-byte blocks is 88200 bytes per second, so a sound's duration
    // is its size divided by 88200.
    WAVEFORMATEX GetFormat() const override { return {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0}; }
    uint32_t GetRemaining() override { return 0; }

private:
    SScript& m_Script;
    bool m_bOpen = false;
    size_t m_uPosition = 0;
};

std::vector<uint8_t> Pattern(size_t bytes)
{
    // Byte i is i % 251, so neighbouring bytes differ and a piece copied to the wrong offset fails
    // the comparisons.
    std::vector<uint8_t> pattern(bytes);
    for (size_t i = 0; i < bytes; ++i)
        pattern[i] = uint8_t(i % 251);
    return pattern;
}

class CFixedPosition : public ISoundPositionSource
{
public:
    // D3DXVECTOR3 converts to a pointer to its three floats. A test changes Position, and the
    // attached sound reads it at its next update.
    const float* GetWorldPosition() const override { return Position; }
    D3DXVECTOR3 Position = {0.0f, 0.0f, 0.0f};
};

class CCountingHandler : public SoundObject::CLoadingProgressHandler
{
public:
    void OnLoadingProgress(int, int) override { ++iCalls; }
    int iCalls = 0;
};

class SoundObjectOnFake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake is installed before InitDirectSound, so the engine's buffers are created on it
        // and can be reached through m_Device.
        m_Device.Install();
        ASSERT_EQ(S_OK, InitDirectSound(m_Window));
    }
    void TearDown() override
    {
        // Sounds are destroyed while DirectSound is still set up, and the singletons are reset
        // afterwards so none carries state into the next test.
        m_Sounds.clear();
        ReleaseDirectSound();
        ResetSingletons();
    }

    // A sound of one second (88200 bytes) unless the script says otherwise.
    SoundObject& MakeSound(bool is3D, CScriptedSoundRead::SScript* script = nullptr, const std::string& name = "sound")
    {
        if (!script)
        {
            // Default scripts are owned here through unique_ptr, so the reader's reference stays
            // valid however many scripts are added.
            m_Scripts.push_back(std::make_unique<CScriptedSoundRead::SScript>());
            script = m_Scripts.back().get();
            script->Bytes = Pattern(88200);
        }
        // A unique_ptr per sound keeps each returned reference valid when later sounds grow the
        // vector.
        m_Sounds.push_back(std::make_unique<SoundObject>());
        SoundObject& sound = *m_Sounds.back();
        EXPECT_EQ(S_OK, sound.CreateWithReader(std::make_unique<CScriptedSoundRead>(*script), 0, name, is3D, false));
        return sound;
    }

    // Buffers are numbered in creation order, so the nth sound made successfully in a test owns
    // buffer n.
    CFakeSoundBuffer& BufferOf(size_t index) { return m_Device.Buffer(index); }

    CSoundTestWindow m_Window;
    CFakeDirectSound m_Device;
    std::vector<std::unique_ptr<CScriptedSoundRead::SScript>> m_Scripts;
    std::vector<std::unique_ptr<SoundObject>> m_Sounds;
};
}  // namespace

TEST_F(SoundObjectOnFake, CreatesAStaticBufferFilledWithTheWholeSound)
{
    CScriptedSoundRead::SScript script;
    script.Bytes = Pattern(250000);
    CCountingHandler handler;
    SoundObject::SetLoadingProgressHandler(&handler);
    SoundObject& sound = MakeSound(true, &script);
    SoundObject::SetLoadingProgressHandler(nullptr);

    // Pieces of at most 100000 bytes, the handler told after each.
    EXPECT_EQ((std::vector<uint32_t>{100000, 100000, 50000}), script.ReadSizes);
    EXPECT_EQ(3, handler.iCalls);
    CFakeSoundBuffer& buffer = BufferOf(0);
    EXPECT_EQ(script.Bytes, buffer.Bytes);
    EXPECT_EQ(DWORD(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D | DSBCAPS_GLOBALFOCUS), buffer.Flags);
    // 250000 / 88200 is about 2.834 seconds.
    EXPECT_FLOAT_EQ(250000.0f / 88200.0f, sound.GetDuration());
    EXPECT_EQ(44100u, sound.GetBaseFrequency());
    EXPECT_TRUE(sound.Is3D());
    EXPECT_EQ(DWORD(DS3DMODE_NORMAL), buffer.Buffer3D.Parameters.dwMode);
    EXPECT_TRUE(sound.IsSoftwareBuffer());
}

TEST_F(SoundObjectOnFake, ASoundWithoutANameIsCalledAfterItsNumber)
{
    // The next CreateSoundBuffer on the fake fails with DSERR_ALLOCATED.
    m_Device.CreateBufferResults.push_back(DSERR_ALLOCATED);
    CLogCapture log;
    SoundObject sound;
    EXPECT_EQ(DSERR_ALLOCATED, sound.Create(208, "", SoundObject::kOggVorbis, false, false));
    // An empty name is replaced by one built from the id.
    EXPECT_EQ("Sound id 208", sound.GetName());
    EXPECT_EQ(1u, log.Count("  SoundObject::CreateStaticBuffer error: g_pDS->CreateSoundBuffer for Sound id 208 "
                            "returned DSERR_ALLOCATED\n"))
        << log.Text();
    // Without a buffer every operation fails or does nothing, and the walks pass it by.
    EXPECT_EQ(E_FAIL, sound.PlayBuffer(false));
    EXPECT_EQ(E_FAIL, sound.StopBuffer());
    EXPECT_EQ(E_FAIL, sound.SetVolume(50));
    EXPECT_EQ(0u, sound.GetVolume());
    EXPECT_FALSE(sound.IsPlaying());
    SoundObject::ToggleMuteAll();
    SoundObject::UpdateAll();
    SoundObject::ToggleMuteAll();
    // A sound of kind 7 is refused with E_FAIL.
    EXPECT_EQ(E_FAIL, SoundObject().Create(1, "kind 7", 7, false, false));
}

TEST_F(SoundObjectOnFake, VolumeMapsIntoTheSoundsRange)
{
    // Each row gives a range, a percent, the millibels applied and the volume read back. With
    // 20–60 at 50%, the mapping gives 20 + 50·40/100 = 40, applied as -1990 and read back as 40.
    // With 0–20 at 50%, it gives 10, applied as -5000.
    const struct
    {
        uint32_t minimum;
        uint32_t maximum;
        uint32_t percent;
        LONG applied;
        uint32_t readBack;
    } cases[] = {
        {20, 60, 50, -1990, 40}, {0, 100, 50, -1505, 50}, {20, 60, 0, -3495, 20},
        {0, 100, 0, -10000, 0},  {0, 20, 100, -3495, 20}, {0, 20, 50, -5000, 10},
    };
    SoundObject& sound = MakeSound(false);
    CFakeSoundBuffer& buffer = BufferOf(0);
    for (const auto& c : cases)
    {
        sound.SetVolumeRange(c.minimum, c.maximum, false);
        EXPECT_EQ(S_OK, sound.SetVolume(c.percent));
        EXPECT_EQ(c.applied, buffer.Volume) << c.minimum << "-" << c.maximum << " " << c.percent;
        EXPECT_EQ(c.readBack, sound.GetVolume());
    }
    // Changing the range applies the stored volume again.
    sound.SetVolumeRange(0, 10);
    // The stored volume is 50 from the last row, and 0–10 maps it to 5, which is -6505.
    EXPECT_EQ(-6505, buffer.Volume);

    buffer.SetVolumeResult = DSERR_PRIOLEVELNEEDED;
    CLogCapture log;
    EXPECT_EQ(DSERR_PRIOLEVELNEEDED, sound.SetVolume(75));
    EXPECT_EQ(1u, log.Count("  SoundObject::SetVolume error: SetVolume for sound returned DSERR_PRIOLEVELNEEDED\n"));
}

TEST_F(SoundObjectOnFake, MutedSoundsKeepTheNewestVolumeForLater)
{
    SoundObject& first = MakeSound(false);
    SoundObject& second = MakeSound(false);
    first.SetVolume(50);
    second.SetVolume(25);
    // Muting sets the minimum level, which reads back as 0.
    SoundObject::ToggleMuteAll();
    EXPECT_EQ(-10000, BufferOf(0).Volume);
    EXPECT_EQ(-10000, BufferOf(1).Volume);
    EXPECT_EQ(0u, first.GetVolume());
    // While muted, the 75 is stored but the buffer keeps the minimum.
    EXPECT_EQ(E_FAIL, first.SetVolume(75));
    EXPECT_EQ(-10000, BufferOf(0).Volume);

    // A sound made while the others are muted ends up opposite to them.
    SoundObject& late = MakeSound(false);
    late.SetVolume(100);
    // first and second unmute to their stored 75 and 25 (-625 and -3010). late was never muted, so
    // this toggle mutes it.
    SoundObject::ToggleMuteAll();
    EXPECT_EQ(-625, BufferOf(0).Volume);
    EXPECT_EQ(-3010, BufferOf(1).Volume);
    EXPECT_EQ(-10000, BufferOf(2).Volume);
    // Unmuting applies late's stored 100, which is 0 millibels.
    late.ToggleMute();
    EXPECT_EQ(0, BufferOf(2).Volume);
}

TEST_F(SoundObjectOnFake, PlayingAgainRestartsOnlyA3DSound)
{
    SoundObject& flat = MakeSound(false);
    SoundObject& spatial = MakeSound(true);
    for (size_t i = 0; i < 2; ++i)
    {
        SoundObject& sound = i == 0 ? flat : spatial;
        CFakeSoundBuffer& buffer = BufferOf(i);
        EXPECT_EQ(S_OK, sound.PlayBuffer(true));
        EXPECT_TRUE(buffer.Looping);
        EXPECT_TRUE(sound.IsPlaying());
        // The cursor is moved off the start to see whether a second play rewinds it.
        buffer.PlayCursor = 4410;
        // The buffer is already playing, so Play is not called again. Only the spatial sound
        // rewinds, because SetPlayPosition needs a 3-D buffer.
        EXPECT_EQ(S_OK, sound.PlayBuffer(false));
        EXPECT_EQ(1, buffer.PlayCalls);
        // Its looping stays as it was.
        EXPECT_TRUE(buffer.Looping);
        EXPECT_EQ(i == 0 ? 4410u : 0u, buffer.PlayCursor);
    }
    // The flat sound has no 3-D buffer, so it reports no position and refuses to seek.
    EXPECT_FLOAT_EQ(-1.0f, flat.GetPlayPosition());
    EXPECT_EQ(E_FAIL, flat.SetPlayPosition(0.5f));
    EXPECT_EQ(S_OK, spatial.SetPlayPosition(0.5f));
    // 0.5 of a 1-second, 88200-byte buffer is byte 44100.
    EXPECT_EQ(44100u, BufferOf(1).PlayCursor);
    EXPECT_FLOAT_EQ(0.5f, spatial.GetPlayPosition());
    // The duration itself falls outside the half-open range.
    EXPECT_EQ(E_FAIL, spatial.SetPlayPosition(spatial.GetDuration()));

    EXPECT_EQ(S_OK, spatial.StopBuffer());
    EXPECT_FALSE(spatial.IsPlaying());
    // Stopping rewinds the cursor to 0.
    EXPECT_EQ(0u, BufferOf(1).PlayCursor);
}

TEST_F(SoundObjectOnFake, ARepeatedPlayCountsDownAsEachPlayEnds)
{
    SoundObject& sound = MakeSound(false);
    CFakeSoundBuffer& buffer = BufferOf(0);
    EXPECT_EQ(S_OK, sound.PlayBufferRepeat(3));
    EXPECT_FALSE(buffer.Looping);
    std::vector<int> counts;
    // Each frame ends the current play and runs the update. The count falls 3→2 (replay), 2→1
    // (replay), 1→0 (no replay) and stays at 0, which gives 3 Play calls.
    for (int frame = 0; frame < 6; ++frame)
    {
        buffer.FinishPlay();
        SoundObject::UpdateAll();
        counts.push_back(sound.GetRepeatCount());
    }
    EXPECT_EQ((std::vector<int>{2, 1, 0, 0, 0, 0}), counts);
    EXPECT_EQ(3, buffer.PlayCalls);

    // A played-once sound ends with its count at 0; a stopped repeat stays stopped.
    EXPECT_EQ(S_OK, sound.PlayBuffer(false));
    EXPECT_EQ(1, sound.GetRepeatCount());
    buffer.FinishPlay();
    sound.Update();
    EXPECT_EQ(0, sound.GetRepeatCount());
    EXPECT_EQ(S_OK, sound.PlayBufferRepeat(5));
    // StopBuffer zeroes the count, so UpdateAll does not restart the sound and the 5th call stays
    // the last.
    EXPECT_EQ(S_OK, sound.StopBuffer());
    SoundObject::UpdateAll();
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(5, buffer.PlayCalls);
}

TEST_F(SoundObjectOnFake, DistancesAndPositionsGoToDirectSoundWithYAndZExchanged)
{
    SoundObject& sound = MakeSound(true);
    CFakeSound3DBuffer& buffer = BufferOf(0).Buffer3D;
    // A minimum distance of 0 reaches the buffer as FLT_EPSILON.
    EXPECT_EQ(S_OK, sound.SetObjectProperties(0.0f, {1, 2, 3}, {4, 5, 6}, 100000.0f));
    EXPECT_FLOAT_EQ(FLT_EPSILON, buffer.Parameters.flMinDistance);
    EXPECT_FLOAT_EQ(100000.0f, buffer.Parameters.flMaxDistance);
    // The buffer receives y and z exchanged: (1, 2, 3) goes in as (1, 3, 2).
    EXPECT_EQ(D3DXVECTOR3(1, 3, 2), D3DXVECTOR3(buffer.Parameters.vPosition));
    EXPECT_EQ(D3DXVECTOR3(4, 6, 5), D3DXVECTOR3(buffer.Parameters.vVelocity));
    // The sound hands back its positions as given, not exchanged.
    EXPECT_EQ(D3DXVECTOR3(1, 2, 3), sound.GetPosition());
    EXPECT_EQ(D3DXVECTOR3(4, 5, 6), sound.GetVelocity());

    sound.SetPosition({7, 8, 9});
    EXPECT_EQ(D3DXVECTOR3(7, 9, 8), D3DXVECTOR3(buffer.Parameters.vPosition));
    // New distances keep the buffer's position.
    EXPECT_EQ(S_OK, sound.SetDistances(2.0f, 50.0f));
    EXPECT_EQ(D3DXVECTOR3(7, 9, 8), D3DXVECTOR3(buffer.Parameters.vPosition));
    float minimum = 0.0f;
    float maximum = 0.0f;
    sound.GetDistances(minimum, maximum);
    EXPECT_EQ(2.0f, minimum);
    EXPECT_EQ(50.0f, maximum);

    // dsound.h defines DSERR_UNSUPPORTED as E_NOTIMPL, so the logged error string names E_NOTIMPL.
    buffer.SetAllParametersResult = DSERR_UNSUPPORTED;
    CLogCapture log;
    EXPECT_EQ(DSERR_UNSUPPORTED, sound.SetObjectProperties(1.0f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 10.0f));
    EXPECT_EQ(1u, log.Count("  SoundObject::SetObjectProperties error: SetAllParameters for sound returned "
                            "E_NOTIMPL\n"))
        << log.Text();

    SoundObject& flat = MakeSound(false);
    // A sound without a 3-D buffer refuses the properties and keeps its zero position.
    EXPECT_EQ(E_FAIL, flat.SetObjectProperties(1.0f, {1, 2, 3}, D3DXVECTOR3(0, 0, 0), 10.0f));
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), flat.GetPosition());
}

TEST_F(SoundObjectOnFake, AnAttachedSoundFollowsItsSourceEveryFrame)
{
    SoundObject& sound = MakeSound(true);
    SoundObject& other = MakeSound(true);
    CFakeSound3DBuffer& buffer = BufferOf(0).Buffer3D;
    CFixedPosition dragonfly;
    dragonfly.Position = {1, 2, 3};
    // Attaching applies the source's position at once, before any update.
    sound.AttachObject(&dragonfly);
    EXPECT_EQ(D3DXVECTOR3(1, 3, 2), D3DXVECTOR3(buffer.Parameters.vPosition));
    EXPECT_EQ(&dragonfly, sound.GetAttachedObject());
    other.AttachObject(&dragonfly);
    // With two sounds on one source, FindByObject returns the one made first.
    EXPECT_EQ(&sound, SoundObject::FindByObject(&dragonfly));

    dragonfly.Position = {-4, 5, 6};
    SoundObject::UpdateAll();
    EXPECT_EQ(D3DXVECTOR3(-4, 6, 5), D3DXVECTOR3(buffer.Parameters.vPosition));
    // After detaching, the buffer keeps the last position applied.
    sound.DetachObject();
    dragonfly.Position = {9, 9, 9};
    SoundObject::UpdateAll();
    EXPECT_EQ(D3DXVECTOR3(-4, 6, 5), D3DXVECTOR3(buffer.Parameters.vPosition));
    EXPECT_EQ(&other, SoundObject::FindByObject(&dragonfly));
    EXPECT_EQ(D3DXVECTOR3(9, 9, 9), other.GetPosition());

    // A new world scale applies every sound's own position again, unscaled.
    sound.SetPosition({1, 1, 1});
    // The fake's position is cleared before the scale changes.
    BufferOf(0).Buffer3D.Parameters.vPosition = {};
    SetSoundWorldScale(2.0f);
    // The sound's own position stays unscaled. ScaleBySoundWorldScale multiplies each component by
    // the scale, so (1, 2, 3) at 2 gives (2, 4, 6).
    EXPECT_EQ(D3DXVECTOR3(1, 1, 1), sound.GetPosition());
    EXPECT_EQ(D3DXVECTOR3(2, 4, 6), ScaleBySoundWorldScale({1, 2, 3}));
}

TEST_F(SoundObjectOnFake, AReaderThatEndsEarlyEndsTheFillingWithSilence)
{
    CScriptedSoundRead::SScript script;
    script.Bytes = Pattern(150000);
    // The reader announces 150000 bytes but delivers only 120000.
    script.uDeliverable = 120000;
    CLogCapture log;
    MakeSound(false, &script);
    EXPECT_EQ(1u, log.Count("  SoundObject::FillBuffer error: the data of sound ended after 120000 of 150000 bytes\n"));
    const std::vector<uint8_t>& bytes = BufferOf(0).Bytes;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 120000, script.Bytes.begin()));
    // The 30000 bytes that never came are zeros.
    EXPECT_EQ(std::vector<uint8_t>(30000, 0), std::vector<uint8_t>(bytes.begin() + 120000, bytes.end()));
}

TEST_F(SoundObjectOnFake, ALostBufferIsRefilledFromItsDataBeforeItPlays)
{
    CScriptedSoundRead::SScript script;
    script.Bytes = Pattern(88200);
    SoundObject& sound = MakeSound(false, &script);
    CFakeSoundBuffer& buffer = BufferOf(0);
    buffer.Lost = true;
    // Two Restore failures are queued, and the third Restore succeeds.
    buffer.RestoreResults = {DSERR_BUFFERLOST, DSERR_BUFFERLOST};
    EXPECT_EQ(S_OK, sound.PlayBuffer(false));
    EXPECT_EQ(3, buffer.RestoreCalls);
    // Opened once to create, once to refill; closed again after each.
    EXPECT_EQ(2, script.iOpens);
    EXPECT_EQ(script.Bytes, buffer.Bytes);
    EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(SoundObjectOnFake, ALostBufferThatNeverComesBackIsGivenUpSoon)
{
    SoundObject& sound = MakeSound(false);
    CFakeSoundBuffer& buffer = BufferOf(0);
    buffer.Lost = true;
    // 1000 failures are queued. The sound gives up after 10 Restore calls, in under a second, with
    // one log line.
    buffer.RestoreResults.assign(1000, DSERR_BUFFERLOST);
    CLogCapture log;
    const DWORD start = GetTickCount();
    EXPECT_EQ(DSERR_BUFFERLOST, sound.PlayBuffer(false));
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(10, buffer.RestoreCalls);
    EXPECT_EQ(1u, log.Count("  SoundObject::RestoreBuffers error: m_pDSBuffer->Restore for sound returned "
                            "DSERR_BUFFERLOST\n"));
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(0, buffer.PlayCalls);
}

TEST_F(SoundObjectOnFake, ALostBufferWhoseDataIsGoneDoesNotPlay)
{
    CScriptedSoundRead::SScript script;
    script.Bytes = Pattern(88200);
    SoundObject& sound = MakeSound(false, &script);
    CFakeSoundBuffer& buffer = BufferOf(0);
    buffer.Lost = true;
    // Reopening fails before any read, so the buffer keeps the fake's lost-byte fill.
    script.bGone = true;
    script.ReadSizes.clear();
    EXPECT_EQ(E_FAIL, sound.PlayBuffer(false));
    EXPECT_TRUE(script.ReadSizes.empty());
    EXPECT_EQ(0, buffer.PlayCalls);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(std::vector<uint8_t>(88200, CFakeSoundBuffer::kLostByte), buffer.Bytes);
    // The buffer is back but empty: it stays silent until its data can be read again.
    EXPECT_EQ(E_FAIL, sound.PlayBuffer(false));
    EXPECT_EQ(0, buffer.PlayCalls);
    // Once the data can be read, the next play refills the buffer and plays it.
    script.bGone = false;
    EXPECT_EQ(S_OK, sound.PlayBuffer(false));
    EXPECT_EQ(script.Bytes, buffer.Bytes);
    EXPECT_EQ(1, buffer.PlayCalls);
}
