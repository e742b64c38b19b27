/*
 * Searches a recording for a known sound by normalised cross-correlation, computed with a radix-2
 * FFT. The constructor transforms the recording once, in overlapping blocks of kBlock samples, and
 * keeps prefix sums of its energy. Find removes the sound's mean and transforms it zero-padded to
 * the same length. It multiplies each block spectrum by the sound's conjugate spectrum and
 * transforms back, which gives the raw correlation at every offset in the block's first half. Each
 * value is then scaled by both energies. MonoOf and DecodeMonoSound turn a capture and an Ogg file
 * into the float samples this expects.
 */
#include "SoundCorrelation.h"

#include "Engine/Sound/OggSoundRead.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
using Complex = std::complex<float>;

// 2^18 = 262144, a power of two as the radix-2 transform needs.
constexpr size_t kBlock = 2 * CSoundFinder::kLongestSound;
// A stretch of the recording quieter than this (root mean square, in sample units) is silence: the
// correlation there is noise over nothing.
constexpr double kSilentLevel = 1.0;

// Written out: the library's product guards against infinities at many times the cost.
Complex Multiply(Complex a, Complex b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The forward turns of one block length, computed once in double precision.
const std::vector<Complex>& Turns()
{
    // Built once on first use. turns[k] = e^(-2πik/kBlock) for k < kBlock/2; these only fit
    // transforms of exactly kBlock values.
    static const std::vector<Complex> turns = [] {
        std::vector<Complex> values(kBlock / 2);
        const double pi = std::acos(-1.0);
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = Complex(float(std::cos(2.0 * pi * k / kBlock)), float(-std::sin(2.0 * pi * k / kBlock)));
        return values;
    }();
    return turns;
}

// In place, iterative radix 2 over one block. The inverse leaves out the 1/n.
void Transform(std::vector<Complex>& values, bool inverse)
{
    const size_t n = values.size();
    // Bit-reversal reorder: j is i with its bits reversed, kept up to date by adding one from the
    // top bit down. For n = 8, i = 1 gives j = 4, i = 3 gives j = 6, and i = 2 stays at 2.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    const std::vector<Complex>& turns = Turns();
    // Butterflies: a stage of size length needs e^(-2πik/length), which is turns[k·n/length]. The
    // inverse uses the conjugate, and the 1/n is applied by the caller.
    for (size_t length = 2; length <= n; length *= 2)
    {
        const size_t half = length / 2;
        const size_t stride = n / length;
        for (size_t first = 0; first < n; first += length)
        {
            for (size_t k = 0; k < half; ++k)
            {
                const Complex turn = inverse ? std::conj(turns[k * stride]) : turns[k * stride];
                const Complex even = values[first + k];
                const Complex odd = Multiply(values[first + k + half], turn);
                values[first + k] = even + odd;
                values[first + k + half] = even - odd;
            }
        }
    }
}

std::vector<Complex> BlockSpectrum(const float* first, const float* last)
{
    // Shorter input is zero-padded to kBlock; input longer than kBlock would overrun.
    std::vector<Complex> values(kBlock);
    std::copy(first, last, values.begin());
    Transform(values, false);
    return values;
}
}  // namespace

CSoundFinder::CSoundFinder(std::vector<float> recording)
    : m_Recording(std::move(recording)), m_EnergyBefore(m_Recording.size() + 1, 0.0)
{
    // m_EnergyBefore[i] is the sum of the squares of the first i samples.
    for (size_t i = 0; i < m_Recording.size(); ++i)
        m_EnergyBefore[i + 1] = m_EnergyBefore[i] + double(m_Recording[i]) * m_Recording[i];
    // A 300000-sample recording gives blocks starting at 0, 131072 and 262144; the last holds
    // 37856 samples followed by zeros.
    for (size_t start = 0; start < m_Recording.size(); start += kLongestSound)
    {
        const float* const first = m_Recording.data() + start;
        m_BlockSpectra.push_back(BlockSpectrum(first, first + std::min(kBlock, m_Recording.size() - start)));
    }
}

SSoundMatch CSoundFinder::Find(std::vector<float> sound) const
{
    sound.resize(std::min(sound.size(), kLongestSound));
    const size_t length = sound.size();
    if (length == 0 || length > m_Recording.size())
        return {};
    // Without its mean the sound ignores any offset of the recording's level.
    const double mean = std::accumulate(sound.begin(), sound.end(), 0.0) / double(length);
    double soundEnergy = 0.0;
    for (float& sample : sound)
    {
        sample = float(sample - mean);
        soundEnergy += double(sample) * sample;
    }
    if (soundEnergy <= 0.0)
        return {};

    const std::vector<Complex> soundSpectrum = BlockSpectrum(sound.data(), sound.data() + length);
    const size_t offsets = m_Recording.size() - length + 1;
    const double silence = kSilentLevel * kSilentLevel * double(length);
    SSoundMatch match;
    double sumOfSquares = 0.0;
    std::vector<Complex> product(kBlock);
    for (size_t block = 0; block < m_BlockSpectra.size(); ++block)
    {
        for (size_t i = 0; i < kBlock; ++i)
            product[i] = Multiply(m_BlockSpectra[block][i], std::conj(soundSpectrum[i]));
        Transform(product, true);
        // Circular correlation: an offset in the block's first half never wraps round.
        const size_t start = block * kLongestSound;
        // Capping at offsets keeps every stretch [offset, offset+length) inside the recording.
        const size_t end = std::min(start + kLongestSound, offsets);
        for (size_t offset = start; offset < end; ++offset)
        {
            const double energy = m_EnergyBefore[offset + length] - m_EnergyBefore[offset];
            // Silent stretches are skipped, but they still count in the background's divisor
            // below.
            if (energy < silence)
                continue;
            // Dividing by kBlock completes the inverse transform. Dividing by the root of both
            // energies then bounds the value by 1 (Cauchy–Schwarz). For example, a stretch equal
            // to three times the sound gives 3S/√(9S·S) = 1.
            const double value = product[offset - start].real() / double(kBlock) / std::sqrt(energy * soundEnergy);
            sumOfSquares += value * value;
            // Only positive peaks count, and the strict comparison keeps the earliest offset on
            // ties.
            if (value > match.fPeak)
            {
                match.fPeak = value;
                match.uOffset = offset;
            }
        }
    }
    // When every stretch is silent, the peak and the background both stay 0.
    match.fBackground = std::sqrt(sumOfSquares / double(offsets));
    return match;
}

std::vector<float> MonoOf(const std::vector<int16_t>& stereo)
{
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = float(stereo[2 * i]) + float(stereo[2 * i + 1]);
    return mono;
}

std::vector<float> DecodeMonoSound(const std::string& path)
{
    COggSoundRead reader;
    if (FAILED(reader.Open(0, path)))
        return {};
    const WAVEFORMATEX format = reader.GetFormat();
    // Only 16-bit samples are handled; the channel check prevents division by zero below.
    if (format.wBitsPerSample != 16 || format.nChannels == 0)
        return {};
    std::vector<int16_t> samples;
    uint8_t piece[4096];
    uint32_t count = 0;
    // Reads 4096-byte pieces until a short one. A file ending exactly on a piece boundary ends
    // with a read of 0 bytes, and an odd trailing byte is dropped.
    do
    {
        if (FAILED(reader.Read(sizeof piece, piece, count)))
            return {};
        const int16_t* const first = reinterpret_cast<const int16_t*>(piece);
        samples.insert(samples.end(), first, first + count / sizeof(int16_t));
    } while (count == sizeof piece);
    // A trailing partial frame is dropped: 5 stereo samples give 2 mono ones.
    std::vector<float> mono(samples.size() / format.nChannels, 0.0f);
    for (size_t i = 0; i < mono.size() * format.nChannels; ++i)
        mono[i / format.nChannels] += samples[i];
    return mono;
}
