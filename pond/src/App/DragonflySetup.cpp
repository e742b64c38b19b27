// The dragonfly in the pond: its models found in the scene, a wobble on each body and a flutter on
// each wing through noise modifiers, its flight and noise values read from the tuning tree, the
// wing sounds handed over, and once a frame the flight box of the current camera and the flight.
#include "App/PondwickApp.h"

#include "Engine/Scene/Animation/NoiseModifiers.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Tuning/TuningControl.h"
#include "Water/WaterSurface.h"

#include <d3dx9math.h>

#include <cmath>
#include <regex>

namespace
{
const char kModelPattern[] = "Dragonfly_\\d+";
const char kWingPattern[] = "_.wing\\d+";
const char* const kWingSuffixes[] = {"_lwing01", "_lwing02", "_rwing01", "_rwing02"};
// The models file every object under one key.
constexpr int kPartsKey = 0;
// The dragonfly flies this high over the water (the plane z = 0).
constexpr float kFlightHeight = 200.0f;
constexpr float kRadiansPerDegree = 0.017453292f;
// A wing's seed keys are named after the last characters of its name ("lwing01").
constexpr size_t kWingSuffixLength = 7;


void SetBodyNoise(CNoiseTranslation& noise, TuningControl& tuning)
{
    noise.SetSpeed(tuning.ReadValue("DragonflyNoiseFreq"));
    noise.SetAmplitude(tuning.ReadValue("DragonflyNoiseStrengthX"), tuning.ReadValue("DragonflyNoiseStrengthY"),
                       tuning.ReadValue("DragonflyNoiseStrengthZ"));
    noise.SetPhase(tuning.ReadValue("DragonflyNoiseSeedX"), tuning.ReadValue("DragonflyNoiseSeedY"),
                   tuning.ReadValue("DragonflyNoiseSeedZ"));
}

void SetWingNoise(CNoiseRotation& noise, TuningControl& tuning, const std::string& seedPrefix)
{
    noise.SetSpeed(tuning.ReadValue("DragonflyWingsNoiseFreq"));
    noise.SetAmplitude(tuning.ReadValue("DragonflyWingsNoiseStrengthX"), tuning.ReadValue("DragonflyWingsNoiseStrengthY"),
                       tuning.ReadValue("DragonflyWingsNoiseStrengthZ"));
    noise.SetPhase(tuning.ReadValue(seedPrefix + "X"), tuning.ReadValue(seedPrefix + "Y"), tuning.ReadValue(seedPrefix + "Z"));
}

// The scene's geometry objects whose whole name matches, in name order.
std::vector<GeomObject*> MatchingGeomObjects(const Scene& scene, const std::string& pattern)
{
    const std::regex expression(pattern);
    std::vector<GeomObject*> found;
    for (const auto& [name, object] : scene.GetObjects())
    {
        if (object->GetType() == Object::kGeomObject && std::regex_match(name, expression))
            found.push_back(static_cast<GeomObject*>(object.get()));
    }
    return found;
}
}  // namespace

void CPondwickApp::InitDragonflies()
{
    Scene& scene = *GetMainScene();
    // A scene loaded again brings its own models; the modifiers of the last one went with it.
    m_Dragonfly.RemoveParts();
    m_DragonflyNoise.clear();
    m_DragonflyWingsNoise.clear();
    m_DragonflySeeds.clear();
    for (GeomObject* const root : MatchingGeomObjects(scene, kModelPattern))
    {
        DragonflyParts model;
        model.pRoot = root;
        AppendToIndexedList(model, root, kPartsKey);
        std::string bodyName = root->GetName();
        bodyName.erase(bodyName.find('_'), 1);
        AppendToIndexedList(model, scene.FindGeomObject(bodyName), kPartsKey);
        for (const char* suffix : kWingSuffixes)
            AppendToIndexedList(model, scene.FindGeomObject(bodyName + suffix), kPartsKey);
        // Every model waits out of sight until the dragonfly shows it.
        model.SetVisible(false);
        m_Dragonfly.AddParts(model);
        SetupDragonflyNoise(bodyName);
    }
    m_Dragonfly.SetPointSelector(&m_FlyForwardFunctor);
    ReadDragonflyTuning();
    // The dragonfly's own copy: its use counts are its own.
    m_Dragonfly.SetWingSounds([sounds = m_DragonflySoundSelector]() mutable -> SoundObject* {
        return sounds.GetItems().empty() ? nullptr : sounds.PickNext();
    });
}

void CPondwickApp::SetupDragonflyNoise(const std::string& bodyName)
{
    Scene& scene = *GetMainScene();
    if (GeomObject* const body = scene.FindGeomObject(bodyName))
    {
        m_DragonflyNoise.push_back(std::make_shared<CNoiseTranslation>());
        SetBodyNoise(*m_DragonflyNoise.back(), Tuning());
        body->AddModifier(m_DragonflyNoise.back().get());
    }
    for (GeomObject* const wing : MatchingGeomObjects(scene, bodyName + kWingPattern))
    {
        const std::string& name = wing->GetName();
        const std::string prefix = "Dragonfly_" + name.substr(name.size() - kWingSuffixLength) + "_Seed";
        m_DragonflyWingsNoise.push_back(std::make_shared<CNoiseRotation>());
        CNoiseRotation& flutter = *m_DragonflyWingsNoise.back();
        SetWingNoise(flutter, Tuning(), prefix);
        m_DragonflySeeds[&flutter] = prefix;
        wing->AddModifier(&flutter);
    }
}

void CPondwickApp::ReadDragonflyTuning()
{
    TuningControl& tuning = Tuning();
    m_FlyForwardFunctor.SetMaxAngle(tuning.ReadValue("DragonflyRotationMaxAngle") * kRadiansPerDegree);
    m_Dragonfly.SetTimeToDisappear(tuning.ReadValue("DragonflyTimeToDisappear"));
    m_Dragonfly.SetSegmentLength(tuning.ReadValue("DragonflySegmentLengthFrom"), tuning.ReadValue("DragonflySegmentLengthTo"));
    m_Dragonfly.SetMoveSpeed(tuning.ReadValue("DragonflyMoveSpeedFrom"), tuning.ReadValue("DragonflyMoveSpeedTo"));
    m_Dragonfly.SetStayTime(tuning.ReadValue("DragonflyStayTimeFrom"), tuning.ReadValue("DragonflyStayTimeTo"));
    // Hides the dragonfly and starts a new hidden time.
    m_Dragonfly.SetAppearTime(tuning.ReadValue("DragonflyAppearTimeFrom"), tuning.ReadValue("DragonflyAppearTimeTo"));
    m_Dragonfly.SetRotationSpeed(tuning.ReadValue("DragonflyRotationSpeed") * kRadiansPerDegree);
}

void CPondwickApp::ReadDragonflyNoiseTuning()
{
    for (const auto& noise : m_DragonflyNoise)
        SetBodyNoise(*noise, Tuning());
    for (const auto& flutter : m_DragonflyWingsNoise)
        SetWingNoise(*flutter, Tuning(), m_DragonflySeeds[flutter.get()]);
}

void CPondwickApp::UpdateDragonfly()
{
    Scene* const scene = GetMainScene();
    if (!scene)
        return;
    Camera* const camera = scene->GetCurrentCamera();
    if (camera != m_pDragonflyAreaCamera)
    {
        // A hop in flight goes on from where the dragonfly is.
        const auto [first, last] = VisibleWaterCorners();
        m_Dragonfly.SetArea(D3DXVECTOR3(first.x, first.y, kFlightHeight), D3DXVECTOR3(last.x, last.y, kFlightHeight));
        // A grid without points gives no box: the next frame asks again.
        if (first != last)
            m_pDragonflyAreaCamera = camera;
    }
    m_Dragonfly.Update(camera);
}

std::pair<D3DXVECTOR3, D3DXVECTOR3> CPondwickApp::VisibleWaterCorners() const
{
    const CWaterSurface* const water = m_pWater->GetSurface();
    if (!water)
        return {D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f)};
    return water->GetVisibleCorners(false);
}
