// The loading screen's share of the pond's sounds and music: their loader reports every 100000
// bytes, and the pond's sound files make this many reports. The application expects them beside the
// scene's steps when sound is on.
#pragma once

#include <cstdint>

constexpr uint32_t kSoundLoadingSteps = 106;
