// Finds a known sound in a recording of what a program played: the normalised cross-correlation of
// the sound's samples with the recording at every offset, through the FFT. A sound that was played
// stands out as a peak near 1 (less when other sounds play at the same time, whatever its
// volume); elsewhere the values stay near the background, which falls with the sound's length.
//   const CSoundFinder finder(MonoOf(capture.ReadSinceMark()));
//   const SSoundMatch match = finder.Find(DecodeMonoSound("..\\sounds\\splash_1_01.ogg"));
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

struct SSoundMatch
{
    // The highest correlation and the sample offset of the recording where the sound starts there.
    double fPeak = 0.0;
    size_t uOffset = 0;
    // Root mean square of the correlation over every offset: what an unrelated sound reaches.
    double fBackground = 0.0;
};

class CSoundFinder
{
public:
    // Sounds longer than this (about three seconds at 44100 Hz) are cut to it.
    static constexpr size_t kLongestSound = size_t(1) << 17;

    explicit CSoundFinder(std::vector<float> recording);

    // Nothing found (all zero) for an empty or constant sound, one longer than the recording, or
    // where the recording is silent.
    SSoundMatch Find(std::vector<float> sound) const;

private:
    using Spectrum = std::vector<std::complex<float>>;

    std::vector<float> m_Recording;
    // The recording in overlapping blocks of twice the longest sound, one block every longest sound,
    // each transformed once: a block holds every stretch that starts in its first half.
    std::vector<Spectrum> m_BlockSpectra;
    // Running sum of the recording's squared samples: the energy of any stretch in two look-ups.
    std::vector<double> m_EnergyBefore;
};

// Left and right added up (a sound placed in 3-D is the same samples louder on one side).
std::vector<float> MonoOf(const std::vector<int16_t>& stereo);
// The sound file's samples, its channels added up; empty when it does not decode.
std::vector<float> DecodeMonoSound(const std::string& path);
