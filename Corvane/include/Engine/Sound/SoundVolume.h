// Volumes are percent (0 to 100) in every interface of the sound code; DirectSound counts
// attenuation in hundredths of a decibel (DSBVOLUME_MIN -10000 to DSBVOLUME_MAX 0). These two are
// the only conversions between the scales, so every sound, stream and setting maps alike.
#pragma once

#include <cstdint>

// 0 percent is silence (-10000); otherwise 5000 x log10(percent / 100), rounded half up.
int32_t VolumeToMillibels(uint32_t percent);
// -10000 is 0 percent; otherwise 100 x 10^(millibels / 5000), rounded half up.
uint32_t MillibelsToVolume(int32_t millibels);
