/*
 * Steps the start-up fade once a frame and picks the picture's level. Step gives levels until its
 * first call at or past the end; after that, FrameFadeLevel can only pass on the camera fade.
 */
#include "Sound/StartFade.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kHalfPi = 1.5707963f;
}  // namespace

std::optional<SStartFadeLevels> CStartFade::Step(double applicationTime)
{
    if (m_bOver)
        return std::nullopt;
    const float part =
        std::clamp(static_cast<float>(applicationTime) / static_cast<float>(kStartFadeSeconds), 0.0f, 1.0f);
    if (part >= 1.0f)
        m_bOver = true;
    // At part 0.5 the brightness is sin(0.785), about 0.7071.
    return SStartFadeLevels{part, std::sin(part * kHalfPi)};
}

std::optional<float> FrameFadeLevel(double applicationTime, const std::optional<SStartFadeLevels>& start,
                                    const std::optional<float>& cameraFade)
{
    if (cameraFade && applicationTime >= kStartFadeSeconds)
        return cameraFade;
    if (start)
        return start->brightness;
    return std::nullopt;
}
