// A tuning panel edit handed to the pond part that copied the value at set-up: the first rule whose
// text the edited path begins with (or is, for a whole-path rule) runs its action; the others are
// skipped. The value itself is not used: each action reads the current values.
#include "App/PondwickApp.h"

#include "Cameras/CameraLogic.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"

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
    // (capital F) matches no rule; "CameraPeriod" and "CameraChangePrepTime" also begin with
    // "Camera".
    static const SParameterRule kRules[] = {
        {"DragonflyNoise", false, &CPondwickApp::ReadDragonflyNoiseTuning},
        {"DragonflyWings", false, &CPondwickApp::ReadDragonflyNoiseTuning},
        {"Dragonfly", false, &CPondwickApp::ReadDragonflyTuning},
        {"DrawLabels", true, &CPondwickApp::ApplyObjectLabels},
        {"Caustic.", false, &CPondwickApp::ReadCausticEdit},
        {"Fish.", false, &CPondwickApp::ReadFishTuning},
        {"FishWave", false, &CPondwickApp::ReadFishTuning},
        // The fish's idle group starts a set time before each camera change.
        {"CameraPeriod", true, &CPondwickApp::ReadCameraPeriodTuning},
        {"CameraChangePrepTime", true, &CPondwickApp::ReadFishTuning},
        {"Camera", false, &CPondwickApp::ReadCameraTuning},
        {"ShadowCameraEnable", true, &CPondwickApp::ReadCameraTuning},
        // The frame's fog and debug drawings.
        {"Fog", false, &CPondwickApp::ReadFrameTuning},
        {"DrawVilibleRect", true, &CPondwickApp::ReadFrameTuning},
        {"NeedRender", false, &CPondwickApp::ReadFrameTuning},
        {"RenderBox", false, &CPondwickApp::ReadFrameTuning},
        {"Shadow.", false, &CPondwickApp::ReadShadowTuning},
        {"EnableShadow", true, &CPondwickApp::ReadShadowTuning},
        {"ShadowApplyMode", true, &CPondwickApp::ReadShadowTuning},
    };
    // The panel runs only with a scene; the parts act on what it holds.
    if (!GetMainScene())
        return;
    // The water sorts its own keys, which begin with "Water." or are its effect's, as no rule's text
    // does.
    if (m_pWater->ApplyTuning(path))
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

void CPondwickApp::ReadCameraTuning()
{
    if (m_pCameraLogic)
        m_pCameraLogic->ReadTuning();
}

// The period times both the camera changes and the fish's preparation for them.
void CPondwickApp::ReadCameraPeriodTuning()
{
    ReadCameraTuning();
    ReadFishTuning();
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
