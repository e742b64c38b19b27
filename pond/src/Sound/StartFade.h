// The start-up fade: over the first three seconds of application time the picture and the music
// rise along a sine and the sounds linearly. The first frame at or after the end sets the full
// levels once, however late it comes; from then on the levels are left to others (the camera
// changes' fade, the user's volumes, a mute). The application steps it once a frame and hands the
// levels to the picture's one writer (FrameFadeLevel) and to the pond's sounds:
//   const std::optional<SStartFadeLevels> start = startFade.Step(time);
//   if (const std::optional<float> level = FrameFadeLevel(time, start, cameraFade)) fade.SetLevel(*level);
//   sounds.Update(start);
#pragma once

#include <optional>

// Seconds of application time the start-up fade takes.
constexpr double kStartFadeSeconds = 3.0;

struct SStartFadeLevels
{
    // 0 to 1 over the fade: the sounds' share of their volume.
    float part;
    // Along a quarter sine of the part: the picture's brightness and the music's share of its volume.
    float brightness;
};

class CStartFade
{
public:
    // The frame's levels while the fade runs (a clock before 0 counts as its start), the first
    // frame at or after its end included; nothing from then on.
    std::optional<SStartFadeLevels> Step(double applicationTime);
    bool IsOver() const { return m_bOver; }

private:
    bool m_bOver = false;
};

// The picture's brightness for a frame, or nothing to leave it as it is: from the start-up fade's
// end on, the camera changes' fade when they give one; else the start-up fade's level while it runs.
std::optional<float> FrameFadeLevel(double applicationTime, const std::optional<SStartFadeLevels>& start,
                                    const std::optional<float>& cameraFade);
