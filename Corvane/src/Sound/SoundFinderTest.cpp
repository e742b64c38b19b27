// The sound finder on recordings made up here: a burst of noise laid into a quieter noise is found
// where it lies, wherever that falls among the finder's blocks, and at whatever volume; a burst that
// is not there, a silent recording and a sound longer than the recording give nothing.
#include "LcgRandom.h"
#include "SoundCorrelation.h"

#include <gtest/gtest.h>

namespace
{
// Noise from -amplitude to +amplitude.
std::vector<float> Noise(uint32_t seed, size_t length, float amplitude)
{
    CLcgSequence random(seed);
    std::vector<float> samples(length);
    for (float& sample : samples)
        sample = (random.NextUnit() * 2.0f - 1.0f) * amplitude;
    return samples;
}

// Half a second at 44100 Hz; the recording holds three blocks and a part.
constexpr size_t kBurst = 22050;
constexpr size_t kRecording = 3 * CSoundFinder::kLongestSound + 50000;
}  // namespace

TEST(SoundFinder, FindsABurstWhereItLiesAmongOtherSoundAtAnyVolume)
{
    const std::vector<float> burst = Noise(7, kBurst, 1000.0f);
    const struct
    {
        size_t offset;
        float gain;
    } cases[] = {
        {0, 1.0f},
        {1000, 0.3f},
        // Across the end of a block's first half, and at the very end of the recording.
        {CSoundFinder::kLongestSound - kBurst / 2, 1.0f},
        {2 * CSoundFinder::kLongestSound - 1, 2.0f},
        {kRecording - kBurst, 1.0f},
    };
    for (const auto& c : cases)
    {
        std::vector<float> recording = Noise(3, kRecording, 300.0f);
        for (size_t i = 0; i < kBurst; ++i)
            recording[c.offset + i] += burst[i] * c.gain;
        const CSoundFinder finder(recording);
        const SSoundMatch match = finder.Find(burst);
        EXPECT_EQ(c.offset, match.uOffset) << c.offset;
        // The burst at 0.3 over noise of 300: 300 / sqrt(300^2 + 300^2 * 3) = 0.5 apart from the
        // noise's own chance agreement.
        EXPECT_GT(match.fPeak, 0.45) << c.offset;
        EXPECT_LT(match.fBackground, 0.02) << c.offset;
    }
}

TEST(SoundFinder, FindsNothingThatIsNotThere)
{
    const std::vector<float> recording = Noise(3, kRecording, 300.0f);
    const std::vector<float> burst = Noise(7, kBurst, 1000.0f);
    const struct
    {
        const char* what;
        std::vector<float> recording;
        std::vector<float> sound;
        double most;
    } cases[] = {
        // Chance agreement of half a second of noise stays far below a real match.
        {"another noise", recording, burst, 0.05},
        {"a silent recording", std::vector<float>(kRecording, 0.0f), burst, 0.0},
        {"a sound longer than the recording", std::vector<float>(recording.begin(), recording.begin() + kBurst - 1), burst, 0.0},
        {"an empty sound", recording, {}, 0.0},
        {"a constant sound", recording, std::vector<float>(kBurst, 500.0f), 0.0},
    };
    for (const auto& c : cases)
    {
        const SSoundMatch match = CSoundFinder(c.recording).Find(c.sound);
        EXPECT_LE(match.fPeak, c.most) << c.what;
    }
}
