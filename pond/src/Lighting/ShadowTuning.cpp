#include "Lighting/ShadowTuning.h"

#include "Engine/Tuning/TuningFields.h"
#include "Lighting/ShadowRenderer.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
struct SShadowTuning
{
    float blurDisplacement = 0.0f;
    float blurSteps = 0.0f;
    float blurIterations = 0.0f;
    float projectiveHeight = 0.0f;
    float projectiveWidth = 0.0f;
    float blue = 0.0f;
    float green = 0.0f;
    float red = 0.0f;
};

// In the order they have always been read (the order missing keys are created in).
const TuningField<SShadowTuning> kShadowFields[] = {
    {"Shadow.Blur.Disp", &SShadowTuning::blurDisplacement},
    {"Shadow.Blur.StepNum", &SShadowTuning::blurSteps},
    {"Shadow.Blur.IterNum", &SShadowTuning::blurIterations},
    {"Shadow.Projective.Height", &SShadowTuning::projectiveHeight},
    {"Shadow.Projective.Width", &SShadowTuning::projectiveWidth},
    {"Shadow.Color.b", &SShadowTuning::blue},
    {"Shadow.Color.g", &SShadowTuning::green},
    {"Shadow.Color.r", &SShadowTuning::red},
};

// Read so that the panel lists it as used; it changes nothing.
const char kUnusedKey[] = "Shadow.Blur.LightMaskModulateFactor";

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
    tuning.ReadValue(kUnusedKey);
    SShadowTuning values;
    ReadTuningFields(tuning, kShadowFields, values);
    renderer->SetBlurParameters(WholeCount(values.blurIterations), WholeCount(values.blurSteps),
                                values.blurDisplacement);
    renderer->SetProjectionSize(values.projectiveWidth, values.projectiveHeight);
    renderer->SetShadowColor(values.red, values.green, values.blue, 1.0f);
}
