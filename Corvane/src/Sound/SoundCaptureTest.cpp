// Sounds played through Wine's DirectSound into the capture file of the test's ALSA set-up, and
// measured there: heard at all, silent when muted, from the left when placed to the left.
#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Sound/SoundPositionSource.h"
#include "Engine/Utils/Singleton.h"

#include "SoundCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Full scale is 32767; a pond sound plays far above this, silence is 0.
constexpr double kAudible = 300.0;
constexpr double kSilent = 1.0;

class SoundOnWine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, InitDirectSound(m_Window));
        // The listener at the origin looks along +y with +z up (engine axes).
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        const float front[3] = {0.0f, 1.0f, 0.0f};
        const float top[3] = {0.0f, 0.0f, 1.0f};
        ASSERT_EQ(S_OK, SetListenerParameters(zero, zero, front, top, 0.0f));
    }
    void TearDown() override
    {
        ReleaseDirectSound();
        ResetSingletons();
    }

    // Plays the sound once and measures what the device played meanwhile.
    CSoundCapture::SLevels PlayAndMeasure(SoundObject& sound)
    {
        m_Capture.Mark();
        EXPECT_EQ(S_OK, sound.PlayBuffer(false));
        // A busy machine may mix late: the play gets a few seconds more than it lasts.
        const DWORD limit = DWORD(sound.GetDuration() * 1000.0f) + 3000;
        for (DWORD waited = 0; sound.IsPlaying() && waited < limit; waited += 20)
        {
            SoundObject::UpdateAll();
            Sleep(20);
        }
        EXPECT_FALSE(sound.IsPlaying());
        // What was mixed last reaches the file.
        Sleep(300);
        return m_Capture.Measure();
    }

    CSoundTestWindow m_Window;
    CSoundCapture m_Capture{"SoundCapture.raw"};
};

class CFixedPosition : public ISoundPositionSource
{
public:
    const float* GetWorldPosition() const override { return Position; }
    D3DXVECTOR3 Position = {0.0f, 0.0f, 0.0f};
};
}  // namespace

TEST_F(SoundOnWine, APondSoundIsHeardAndMutingSilencesIt)
{
    SoundObject drop;
    ASSERT_EQ(S_OK, drop.Create(208, "water_drop_1_01.ogg", SoundObject::kOggVorbis, false, false));
    const CSoundCapture::SLevels heard = PlayAndMeasure(drop);
    EXPECT_GT(heard.uFrames, size_t(drop.GetDuration() * 44100));
    EXPECT_GT(heard.fLeft, kAudible);
    EXPECT_GT(heard.fRight, kAudible);

    const struct
    {
        const char* name;
        std::function<void()> toggle;
    } mutes[] = {
        {"the sound", [&] { drop.ToggleMute(); }},
        {"every sound", [] { SoundObject::ToggleMuteAll(); }},
        {"the output", [] { ToggleMasterMute(); }},
    };
    for (const auto& mute : mutes)
    {
        mute.toggle();
        const CSoundCapture::SLevels muted = PlayAndMeasure(drop);
        EXPECT_LT(muted.fLeft, kSilent) << mute.name;
        EXPECT_LT(muted.fRight, kSilent) << mute.name;
        mute.toggle();
        EXPECT_GT(PlayAndMeasure(drop).fLeft, kAudible) << mute.name;
    }
}

TEST_F(SoundOnWine, ASoundPlacedToTheLeftIsLouderOnTheLeft)
{
    SoundObject tone;
    ASSERT_EQ(S_OK, tone.Create(0, "TONE.WAV", SoundObject::kWave, true, false));
    ASSERT_TRUE(tone.Is3D());
    tone.SetPosition({-2.0f, 1.0f, 0.0f});
    const CSoundCapture::SLevels left = PlayAndMeasure(tone);
    EXPECT_GT(left.fLeft, kAudible);
    EXPECT_GT(left.fLeft, 2.0 * left.fRight);

    // Following a source that stands to the right.
    CFixedPosition source;
    source.Position = {2.0f, 1.0f, 0.0f};
    tone.AttachObject(&source);
    const CSoundCapture::SLevels right = PlayAndMeasure(tone);
    EXPECT_GT(right.fRight, kAudible);
    EXPECT_GT(right.fRight, 2.0 * right.fLeft);
}
