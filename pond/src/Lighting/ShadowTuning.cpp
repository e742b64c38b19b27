#include "Lighting/ShadowTuning.h"

#include "Engine/Tuning/TuningControl.h"
#include "Lighting/ShadowRenderer.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// The integer part; a value beyond the integers (or no number) counts as none.
int32_t WholeCount(float value)
{
    if (!std::isfinite(value) || value <= 0.0f)
        return 0;
    if (value >= float(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}
}  // namespace

void ReadShadowTuning(CShadowRenderer* renderer, TuningControl& tuning)
{
    if (!renderer)
        return;
    // Read so that the panel lists it as used; it changes nothing.
    tuning.GetValuePointer("Shadow.Blur.LightMaskModulateFactor");
    const float displacement = tuning.ReadValue("Shadow.Blur.Disp");
    const float steps = tuning.ReadValue("Shadow.Blur.StepNum");
    const float iterations = tuning.ReadValue("Shadow.Blur.IterNum");
    renderer->SetBlurParameters(WholeCount(iterations), WholeCount(steps), displacement);

    const float height = tuning.ReadValue("Shadow.Projective.Height");
    const float width = tuning.ReadValue("Shadow.Projective.Width");
    renderer->SetProjectionSize(width, height);

    const float blue = tuning.ReadValue("Shadow.Color.b");
    const float green = tuning.ReadValue("Shadow.Color.g");
    const float red = tuning.ReadValue("Shadow.Color.r");
    renderer->SetShadowColor(red, green, blue, 1.0f);
}
