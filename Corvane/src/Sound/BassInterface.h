// Values of the outside audio library's interface that the music player relies on, shared by the
// player's loader and the tests' stand-in library.
#pragma once

#include <cstdint>

namespace BassInterface
{
constexpr uint32_t kConfigStreamVolume = 5;  // the volume of every stream, 0 to 10000
constexpr uint32_t kSampleLoop = 4;          // channel flag: loop
constexpr uint32_t kActiveStopped = 0;       // what BASS_ChannelIsActive answers
constexpr uint32_t kActivePlaying = 1;
constexpr uint32_t kPositionBytes = 0;       // positions and lengths in bytes
constexpr uint64_t kNoPosition = ~uint64_t(0);
}  // namespace BassInterface
