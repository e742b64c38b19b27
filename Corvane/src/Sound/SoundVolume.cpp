/*
 * Maps a volume percent to millibels as 5000·log10(percent/100), and back through the inverse.
 * Both directions round to nearest, and −10000 stands for silence.
 */
#include "Engine/Sound/SoundVolume.h"

#include <cmath>

namespace
{
constexpr int32_t kSilentMillibels = -10000;
}

int32_t VolumeToMillibels(uint32_t percent)
{
    if (percent == 0)
        return kSilentMillibels;
    // Single precision, as every volume of the program has always been mapped.
    const float millibels = 5000.0f * std::log10(static_cast<float>(percent) * 0.01f);
    // For example, 50 gives −1505.15, which rounds to −1505.
    return static_cast<int32_t>(std::floor(millibels + 0.5f));
}

uint32_t MillibelsToVolume(int32_t millibels)
{
    if (millibels == kSilentMillibels)
        return 0;
    // −1505 gives 100·10^−0.301 ≈ 50.0, which rounds to 50.
    const double percent = 100.0 * std::pow(10.0, millibels * 0.0002);
    return static_cast<uint32_t>(std::floor(percent + 0.5));
}
