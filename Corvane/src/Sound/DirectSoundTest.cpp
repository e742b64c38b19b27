/*
 * Tests the flat DirectSound functions against two devices, Wine's DirectSound and a scripted fake
 * installed per test, and checks the speaker-arrangement text on its own. Each fixture test
 * releases the device and resets every singleton in TearDown, so the next test starts with no
 * instance and no recorded listener values.
 */
#include "Engine/Sound/DirectSound.h"

#include "SoundDevice.h"
#include "SoundDeviceReport.h"

#include "FakeDirectSound.h"
#include "LogCapture.h"
#include "SoundCapture.h"

#include "Engine/Utils/Singleton.h"

#include <gtest/gtest.h>

namespace
{
class DirectSoundTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Release comes before the singleton reset, so the instance that holds the device's
        // interfaces gives them up; the reset then lets a later test start with nothing recorded.
        ReleaseDirectSound();
        ResetSingletons();
    }

    CSoundTestWindow m_Window;
};

// Wine's DirectSound on the test's ALSA set-up.
using DirectSoundOnWine = DirectSoundTest;

// The scripted device, which outlives the release in TearDown.
class DirectSoundOnFake : public DirectSoundTest
{
protected:
    // Installed in SetUp, so the fake is in place before the test body calls InitDirectSound.
    void SetUp() override { m_Device.Install(); }

    CFakeDirectSound m_Device;
};

const float kZero[3] = {0.0f, 0.0f, 0.0f};
}  // namespace

TEST_F(DirectSoundOnWine, StartsWithTheListenerAndLogsWhatTheDeviceCanDo)
{
    CLogCapture log;
    ASSERT_EQ(S_OK, InitDirectSound(m_Window));
    ASSERT_NE(nullptr, GetDirectSound());
    // Printing the whole log on failure shows which of Wine's lines differs.
    EXPECT_TRUE(log.Contains(" Sound device: Primary Sound Driver\n")) << log.Text();
    EXPECT_TRUE(log.Contains(" Device module: "));
    EXPECT_TRUE(log.Contains(" Sound device parameters:\n"));
    EXPECT_TRUE(log.Contains("  supports stereo primary buffers\n"));
    EXPECT_TRUE(log.Contains("  supports sample rates from 100 Hz to 200000 Hz\n"));
    EXPECT_TRUE(log.Contains("  maximum number of static 3-D buffers 0\n"));
    // One message of two lines.
    EXPECT_TRUE(log.Contains("The audio is played through stereo speakers.\n"));
    EXPECT_TRUE(log.Contains("The speakers are directed over an arc of 20 degrees.\n")) << log.Text();
    EXPECT_FALSE(log.Contains(" error: "));

    // DirectSound's own defaults, then the scene's metre.
    EXPECT_FLOAT_EQ(1.0f, GetDistanceFactor());
    EXPECT_EQ(S_OK, SetDistanceFactor(0.25f));
    EXPECT_FLOAT_EQ(0.25f, GetDistanceFactor());
    const float front[3] = {0.0f, 1.0f, 0.0f};
    const float top[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(S_OK, SetListenerParameters(kZero, kZero, front, top, 0.0f));
    EXPECT_FLOAT_EQ(0.25f, GetDistanceFactor());
    // Only the stereo bit is compared; the other capability flags depend on the set-up.
    EXPECT_EQ(DSCAPS_PRIMARYSTEREO, GetSoundDeviceBufferCaps().dwFlags & DSCAPS_PRIMARYSTEREO);

    CLogCapture release;
    EXPECT_EQ(S_OK, ReleaseDirectSound());
    // Each interface is released exactly once; after release the device is gone and setters answer
    // E_FAIL.
    EXPECT_EQ(1u, release.Count(" Release g_pDSBPrimary\n"));
    EXPECT_EQ(1u, release.Count(" Release g_pDSListener\n"));
    EXPECT_EQ(1u, release.Count(" Release g_pDS\n"));
    EXPECT_EQ(nullptr, GetDirectSound());
    EXPECT_EQ(E_FAIL, SetDistanceFactor(1.0f));
}

TEST(SoundDeviceReport, NamesTheSpeakerArrangement)
{
    const struct
    {
        DWORD config;
        const char* text;
    } cases[] = {
        {DSSPEAKER_DIRECTOUT, "The audio is passed through directly, without being configured for speakers."},
        {DSSPEAKER_HEADPHONE, "The audio is played through headphones."},
        {DSSPEAKER_MONO, "The audio is played through a single speaker."},
        {DSSPEAKER_QUAD, "The audio is played through quadraphonic speakers."},
        {DSSPEAKER_SURROUND, "The audio is played through surround speakers."},
        {DSSPEAKER_5POINT1, "The audio is played through a speaker arrangement of five surround speakers with a subwoofer."},
        {DSSPEAKER_7POINT1, "The audio is played through a speaker arrangement of seven surround speakers with a subwoofer."},
        {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_MIN),
         "The audio is played through stereo speakers.\nThe speakers are directed over an arc of 5 degrees."},
        {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_NARROW),
         "The audio is played through stereo speakers.\nThe speakers are directed over an arc of 10 degrees."},
        {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_MAX),
         "The audio is played through stereo speakers.\nThe speakers are directed over an arc of 180 degrees."},
        {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 15), "The audio is played through stereo speakers.\n"},
        {DSSPEAKER_COMBINED(DSSPEAKER_MONO, DSSPEAKER_GEOMETRY_WIDE), "The audio is played through a single speaker."},
        {DSSPEAKER_7POINT1_SURROUND, "unknown speaker config"},
    };
    // Each geometry turns into an arc in degrees; a geometry of 15 adds no arc line and leaves the
    // arrangement line with its newline; mono ignores the geometry; 7POINT1_SURROUND reads as
    // unknown.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, SpeakerConfigText(c.config)) << c.config;
}

TEST_F(DirectSoundOnFake, TakesAPrimaryBufferWithoutVolumeControlWhenTheDeviceHasNoOther)
{
    CFakeDirectSound& device = m_Device;
    // The fake refuses the first primary buffer request, which is logged once; the second request
    // succeeds, and the primary gets 44100 Hz, 2 channels and 16 bits.
    device.RefuseVolumePrimary = true;
    CLogCapture log;
    ASSERT_EQ(S_OK, InitDirectSound(m_Window));
    EXPECT_EQ(1u, log.Count("  InitDirectSound error: CreateSoundBuffer with DSBCAPS_CTRLVOLUME returned "
                            "DSERR_CONTROLUNAVAIL\n"));
    EXPECT_EQ((std::vector<DWORD>{0x91, 0x11}), device.PrimaryRequests);
    ASSERT_NE(nullptr, device.Primary());
    EXPECT_EQ(44100u, device.Primary()->Format.nSamplesPerSec);
    EXPECT_EQ(2u, device.Primary()->Format.nChannels);
    EXPECT_EQ(16u, device.Primary()->Format.wBitsPerSample);
}

TEST_F(DirectSoundOnFake, ASpeakerQueryThatFailsIsLoggedAndStartUpGoesOn)
{
    // A refused speaker query is logged, the report falls back to the unknown text, and
    // InitDirectSound still returns S_OK.
    m_Device.SpeakerConfigResult = DSERR_PRIOLEVELNEEDED;
    CLogCapture log;
    ASSERT_EQ(S_OK, InitDirectSound(m_Window));
    EXPECT_EQ(1u, log.Count("  GetSoundDeviceSpeakerConfig error: GetSpeakerConfig returned DSERR_PRIOLEVELNEEDED\n"));
    EXPECT_EQ(1u, log.Count("unknown speaker config\n"));
}

TEST_F(DirectSoundOnFake, ListenerFactorsAreKeptEvenWhenRefusedAndAppliedWithTheListener)
{
    CFakeDirectSound& device = m_Device;
    // Before the device exists nothing is recorded.
    EXPECT_EQ(E_FAIL, SetDistanceFactor(0.5f));
    EXPECT_EQ(E_FAIL, SetListenerParameters(kZero, kZero, kZero, kZero, 0.0f));
    EXPECT_FLOAT_EQ(0.0f, GetDistanceFactor());
    EXPECT_FLOAT_EQ(0.0f, CSoundDevice::GetInstance()->GetListenerRecord().flDistanceFactor);

    ASSERT_EQ(S_OK, InitDirectSound(m_Window));
    CFakeSoundListener& listener = device.Primary()->Listener;
    // The listener refuses the distance factor. The call returns DSERR_INVALIDPARAM, which the log
    // names E_INVALIDARG because dsound.h defines it as that value, and the listener keeps 1.0.
    // The 0.5 is still kept in the record and reaches the listener with SetListenerParameters
    // below.
    listener.SetDistanceFactorResult = DSERR_INVALIDPARAM;
    CLogCapture log;
    EXPECT_EQ(DSERR_INVALIDPARAM, SetDistanceFactor(0.5f));
    EXPECT_EQ(1u, log.Count("  SetDistanceFactor error: SetDistanceFactor returned E_INVALIDARG\n"));
    EXPECT_FLOAT_EQ(1.0f, listener.Parameters.flDistanceFactor);
    EXPECT_EQ(S_OK, SetRolloffFactor(2.0f));

    // Engine axes are Z-up, DirectSound's Y-up.
    const float position[3] = {1.0f, 2.0f, 3.0f};
    const float velocity[3] = {4.0f, 5.0f, 6.0f};
    const float front[3] = {0.0f, 1.0f, 0.0f};
    const float top[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(S_OK, SetListenerParameters(position, velocity, front, top, 0.0f));
    const DS3DLISTENER& applied = listener.Parameters;
    EXPECT_FLOAT_EQ(0.5f, applied.flDistanceFactor);
    EXPECT_FLOAT_EQ(2.0f, applied.flRolloffFactor);
    EXPECT_FLOAT_EQ(0.0f, applied.flDopplerFactor);
    // Y and Z swap: position (1, 2, 3) becomes (1, 3, 2), velocity (4, 5, 6) becomes (4, 6, 5),
    // front (0, 1, 0) becomes (0, 0, 1) and top (0, 0, 1) becomes (0, 1, 0).
    EXPECT_EQ((std::vector<float>{1, 3, 2, 4, 6, 5, 0, 0, 1, 0, 1, 0}),
              (std::vector<float>{applied.vPosition.x, applied.vPosition.y, applied.vPosition.z, applied.vVelocity.x,
                                  applied.vVelocity.y, applied.vVelocity.z, applied.vOrientFront.x,
                                  applied.vOrientFront.y, applied.vOrientFront.z, applied.vOrientTop.x,
                                  applied.vOrientTop.y, applied.vOrientTop.z}));
}

TEST_F(DirectSoundOnFake, MasterMuteHoldsTheOutputSilentUntilToggledOrReleased)
{
    CFakeDirectSound& device = m_Device;
    // Toggling before InitDirectSound has no buffer to act on and must still return normally.
    ToggleMasterMute();  // nothing to mute yet
    ASSERT_EQ(S_OK, InitDirectSound(m_Window));
    CFakeSoundBuffer& primary = *device.Primary();
    // Unmuting gives back the volume read at start-up (0), not whatever the buffer held since.
    primary.Volume = -300;
    primary.VolumeCalls.clear();
    ToggleMasterMute();
    ToggleMasterMute();
    ToggleMasterMute();
    // Three toggles: mute to -10000, unmute to the 0 read at start-up, then mute again.
    EXPECT_EQ((std::vector<LONG>{-10000, 0, -10000}), primary.VolumeCalls);
    ReleaseDirectSound();
    // Release unmutes once more, appending 0, and gives up every reference to the fake.
    EXPECT_EQ((std::vector<LONG>{-10000, 0, -10000, 0}), primary.VolumeCalls);
    EXPECT_EQ(0u, device.GetReferences());
}
