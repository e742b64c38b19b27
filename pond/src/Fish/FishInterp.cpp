#include "FishInterp.h"

#include <algorithm>
#include <cmath>

float Interp(const std::vector<float>& samples, float x, float lo, float hi)
{
    if (samples.empty())
        return 0;
    if (samples.size() == 1 || !(hi != lo))
        return samples.front();
    const float last = static_cast<float>(samples.size() - 2);
    const float step = (hi - lo) / static_cast<float>(samples.size() - 1);
    // Held as a float first: a value far outside (or not a number) never reaches the conversion.
    const float piece = std::max(0.0f, std::min(std::trunc((x - lo) / step), last));
    const size_t i = static_cast<size_t>(piece);
    const float start = lo + piece * step;
    return samples[i] + (samples[i + 1] - samples[i]) * (x - start) / step;
}
