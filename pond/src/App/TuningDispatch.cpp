// A tuning panel edit handed to the pond part that copied the value at set-up: the first rule whose
// text the edited path begins with (or is, for a whole-path rule) runs its action; the others are
// skipped. The value itself is not used: each action reads the current values.
#include "App/PondwickApp.h"

#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Water/WaterSurface.h"

#include <algorithm>
#include <cstdio>

struct SParameterRule
{
    const char* pText;
    // The whole path must be the text, not only begin with it.
    bool bWholePath;
    void (CPondwickApp::*pAction)();
};

void CPondwickApp::OnParameterChanged(const std::string& path, const float&)
{
    // In this order: the noise keys also begin with "Dragonfly", and "DragonFlySoundMinDist"
    // (capital F) matches no rule.
    static const SParameterRule kRules[] = {
        {"DragonflyNoise", false, &CPondwickApp::ReadDragonflyNoiseTuning},
        {"DragonflyWings", false, &CPondwickApp::ReadDragonflyNoiseTuning},
        {"Dragonfly", false, &CPondwickApp::ReadDragonflyTuning},
        {"Water.Wave", false, &CPondwickApp::ApplyWaveEmitterTuning},
        {"DrawLabels", true, &CPondwickApp::ApplyObjectLabels},
        {"Water.NormalScale", true, &CPondwickApp::ApplyWaterNormalScale},
        {"Water.Viscosity", true, &CPondwickApp::ApplyWaterViscosity},
        {"Caustic.", false, &CPondwickApp::ReadCausticEdit},
        {"Fish.", false, &CPondwickApp::ReadFishTuning},
        {"Shadow.", false, &CPondwickApp::ReadShadowTuning},
        {"EnableShadow", true, &CPondwickApp::ReadShadowTuning},
        {"ShadowApplyMode", true, &CPondwickApp::ReadShadowTuning},
        {"Water.UpdatesPerSecond", false, &CPondwickApp::ApplyWaterUpdateRate},
    };
    // The panel runs only with a scene; the parts act on what it holds.
    if (!GetMainScene())
        return;
    for (const SParameterRule& rule : kRules)
    {
        const bool matches = rule.bWholePath ? path == rule.pText : path.rfind(rule.pText, 0) == 0;
        if (!matches)
            continue;
        (this->*rule.pAction)();
        return;
    }
}

// Any value but 0 shows the labels (at start-up only values above 0 do).
void CPondwickApp::ApplyObjectLabels()
{
    const bool shown = Tuning().ReadValue("DrawLabels") != 0.0f;
    for (const auto& [name, object] : GetMainScene()->GetObjects())
    {
        if (object->GetType() != Object::kGeomObject)
            continue;
        GeomObject* const geometry = static_cast<GeomObject*>(object.get());
        if (shown)
            geometry->AddDebugFlags(kNameLabelDebugFlag);
        else
            geometry->ClearDebugFlags(kNameLabelDebugFlag);
    }
}

// The first "Water.Waves.Number" wave definitions, each to the drop emitter of its number (also
// after the count was lowered: the emitters beyond it keep their values); waves without an emitter
// are not read.
void CPondwickApp::ApplyWaveEmitterTuning()
{
    if (!m_pWater)
        return;
    const int number = static_cast<int>(Tuning().ReadValue("Water.Waves.Number"));
    const int count = std::min(number, static_cast<int>(m_pWater->GetEmitterCount()));
    for (int k = 1; k <= count; ++k)
    {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "Water.Waves.Wave%02i", k);
        const auto read = [this, &prefix](const char* field) {
            return Tuning().ReadValue(std::string(prefix) + field);
        };
        m_pWater->SetWaveEmitter(k - 1, read(".MinSize"), read(".MaxSize"), read(".MinTime"), read(".MaxTime"));
    }
}

void CPondwickApp::ApplyWaterNormalScale()
{
    if (!m_pWater)
        return;
    const float scale = Tuning().ReadValue("Water.NormalScale");
    m_pWater->SetNormalScale(scale, scale, 1.0f);
}

void CPondwickApp::ApplyWaterViscosity()
{
    if (m_pWater)
        m_pWater->SetViscosity(Tuning().ReadValue("Water.Viscosity"));
}

void CPondwickApp::ApplyWaterUpdateRate()
{
    if (m_pWater)
        m_pWater->SetUpdateRate(Tuning().ReadValue("Water.UpdatesPerSecond"));
}
