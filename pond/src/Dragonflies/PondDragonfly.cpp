/*
 * Attach first clears what an earlier scene left. Then, for each root whose whole name matches the
 * model pattern, it gathers the root, its body and the four wings into one hidden set of parts and
 * hangs noise modifiers on the body and wings. The modifiers are kept in vectors of shared
 * pointers, and each wing's seed prefix is kept in a map keyed by its modifier's address, so
 * ReadNoiseTuning can apply new values later without searching the scene. ReadTuning converts the
 * degree values to radians before handing them to the flight. Update asks for the water corners
 * only when the camera differs from the one the box was last set for.
 */
#include "Dragonflies/PondDragonfly.h"

#include "Engine/Scene/Animation/NoiseModifiers.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Tuning/TuningFields.h"


namespace
{
// Matched against whole names. In the wing pattern, which is appended to a body name, the '.'
// takes any one character, so both "_lwing01" and "_rwing02" fit.
const char kModelPattern[] = "Dragonfly_\\d+";
const char kWingPattern[] = "_.wing\\d+";
const char* const kWingSuffixes[] = {"_lwing01", "_lwing02", "_rwing01", "_rwing02"};
// The models file every object under one key.
constexpr int kPartsKey = 0;
// The dragonfly flies this high over the water (the plane z = 0).
constexpr float kFlightHeight = 200.0f;
// π / 180.
constexpr float kRadiansPerDegree = 0.017453292f;
// A wing's seed keys are named after the last characters of its name ("lwing01").
constexpr size_t kWingSuffixLength = 7;

const TuningField<SDragonflyFlightSettings> kFlightFields[] = {
    {"DragonflyRotationMaxAngle", &SDragonflyFlightSettings::maxTurnDegrees},
    {"DragonflyTimeToDisappear", &SDragonflyFlightSettings::timeToDisappear},
    {"DragonflySegmentLengthFrom", &SDragonflyFlightSettings::segmentLengthFrom},
    {"DragonflySegmentLengthTo", &SDragonflyFlightSettings::segmentLengthTo},
    {"DragonflyMoveSpeedFrom", &SDragonflyFlightSettings::moveSpeedFrom},
    {"DragonflyMoveSpeedTo", &SDragonflyFlightSettings::moveSpeedTo},
    {"DragonflyStayTimeFrom", &SDragonflyFlightSettings::stayTimeFrom},
    {"DragonflyStayTimeTo", &SDragonflyFlightSettings::stayTimeTo},
    {"DragonflyAppearTimeFrom", &SDragonflyFlightSettings::appearTimeFrom},
    {"DragonflyAppearTimeTo", &SDragonflyFlightSettings::appearTimeTo},
    {"DragonflyRotationSpeed", &SDragonflyFlightSettings::turnDegreesPerSecond},
};

// Every body reads these same keys, seeds included, so all bodies get equal settings.
const TuningField<SDragonflyNoiseSettings> kBodyNoiseFields[] = {
    {"DragonflyNoiseFreq", &SDragonflyNoiseSettings::speed},
    {"DragonflyNoiseStrengthX", &SDragonflyNoiseSettings::strengthX},
    {"DragonflyNoiseStrengthY", &SDragonflyNoiseSettings::strengthY},
    {"DragonflyNoiseStrengthZ", &SDragonflyNoiseSettings::strengthZ},
    {"DragonflyNoiseSeedX", &SDragonflyNoiseSettings::seedX},
    {"DragonflyNoiseSeedY", &SDragonflyNoiseSettings::seedY},
    {"DragonflyNoiseSeedZ", &SDragonflyNoiseSettings::seedZ},
};

// A wing's seeds follow these, under keys of the wing's own.
const TuningField<SDragonflyNoiseSettings> kWingNoiseFields[] = {
    {"DragonflyWingsNoiseFreq", &SDragonflyNoiseSettings::speed},
    {"DragonflyWingsNoiseStrengthX", &SDragonflyNoiseSettings::strengthX},
    {"DragonflyWingsNoiseStrengthY", &SDragonflyNoiseSettings::strengthY},
    {"DragonflyWingsNoiseStrengthZ", &SDragonflyNoiseSettings::strengthZ},
};

// Works for both modifier kinds; the seeds become the per-axis phase.
template <class Noise>
void ApplyNoise(Noise& noise, const SDragonflyNoiseSettings& settings)
{
    noise.SetSpeed(settings.speed);
    noise.SetAmplitude(settings.strengthX, settings.strengthY, settings.strengthZ);
    noise.SetPhase(settings.seedX, settings.seedY, settings.seedZ);
}

// The scene's geometry objects whose whole name matches, in name order.
std::vector<GeomObject*> MatchingGeomObjects(const Scene& scene, const std::string& pattern)
{
    std::vector<GeomObject*> found;
    scene.CollectGeomObjects(pattern, found);
    return found;
}
}  // namespace

SDragonflyFlightSettings ReadDragonflyFlightSettings(TuningControl& tuning)
{
    SDragonflyFlightSettings settings;
    ReadTuningFields(tuning, kFlightFields, settings);
    return settings;
}

SDragonflyNoiseSettings ReadDragonflyBodyNoise(TuningControl& tuning)
{
    SDragonflyNoiseSettings settings;
    ReadTuningFields(tuning, kBodyNoiseFields, settings);
    return settings;
}

SDragonflyNoiseSettings ReadDragonflyWingNoise(TuningControl& tuning, const std::string& seedPrefix)
{
    SDragonflyNoiseSettings settings;
    ReadTuningFields(tuning, kWingNoiseFields, settings);
    settings.seedX = tuning.ReadValue(seedPrefix + "X");
    settings.seedY = tuning.ReadValue(seedPrefix + "Y");
    settings.seedZ = tuning.ReadValue(seedPrefix + "Z");
    return settings;
}

std::string DragonflyWingSeedPrefix(const std::string& wingName)
{
    // "Dragonfly01_lwing01" has 19 characters, so the substring starts at 12 and gives "lwing01".
    // A name under 7 characters starts at 0 and is kept whole, which also keeps the unsigned
    // subtraction from wrapping.
    const size_t suffix = wingName.size() < kWingSuffixLength ? 0 : wingName.size() - kWingSuffixLength;
    return "Dragonfly_" + wingName.substr(suffix) + "_Seed";
}

CPondDragonfly::CPondDragonfly(TuningControl& tuning) : m_Tuning(tuning) {}

CPondDragonfly::~CPondDragonfly() = default;

void CPondDragonfly::Attach(Scene& scene, const CLeastUsedRandomSelector<SoundObject*>& wingSounds)
{
    // A scene loaded again brings its own models; the modifiers of the last one went with it.
    m_Dragonfly.RemoveParts();
    m_BodyNoise.clear();
    m_WingNoise.clear();
    // Cleared along with the modifiers because its keys are their addresses.
    m_Seeds.clear();
    for (GeomObject* const root : MatchingGeomObjects(scene, kModelPattern))
    {
        DragonflyParts model;
        model.pRoot = root;
        AppendToIndexedList(model, root, kPartsKey);
        std::string bodyName = root->GetName();
        // The model pattern guarantees a '_' at index 9, so "Dragonfly_01" gives the body name
        // "Dragonfly01".
        bodyName.erase(bodyName.find('_'), 1);
        AppendToIndexedList(model, scene.FindGeomObject(bodyName), kPartsKey);
        for (const char* suffix : kWingSuffixes)
            AppendToIndexedList(model, scene.FindGeomObject(bodyName + suffix), kPartsKey);
        // Every model waits out of sight until the dragonfly shows it.
        model.SetVisible(false);
        m_Dragonfly.AddParts(model);
        AddNoise(scene, bodyName);
    }
    // The selector is a member declared before m_Dragonfly, so it is destroyed after it; keep that
    // order.
    m_Dragonfly.SetPointSelector(&m_FlyForward);
    ReadTuning();
    // Mutable because PickNext changes the copy's use counts; an empty selector gives null instead
    // of a pick.
    m_Dragonfly.SetWingSounds([sounds = wingSounds]() mutable -> SoundObject* {
        return sounds.GetItems().empty() ? nullptr : sounds.PickNext();
    });
}

// Only a body found by name gets a wobble. The wings are found by pattern under the body's name,
// so a model without a body still gets flutters on any wings that match.
void CPondDragonfly::AddNoise(Scene& scene, const std::string& bodyName)
{
    if (GeomObject* const body = scene.FindGeomObject(bodyName))
    {
        // The shared pointers keep each modifier at a fixed address while the vector grows, so the
        // raw pointers given to the scene and the keys in m_Seeds stay valid.
        m_BodyNoise.push_back(std::make_shared<CNoiseTranslation>());
        ApplyNoise(*m_BodyNoise.back(), ReadDragonflyBodyNoise(m_Tuning));
        body->AddModifier(m_BodyNoise.back().get());
    }
    for (GeomObject* const wing : MatchingGeomObjects(scene, bodyName + kWingPattern))
    {
        const std::string prefix = DragonflyWingSeedPrefix(wing->GetName());
        m_WingNoise.push_back(std::make_shared<CNoiseRotation>());
        CNoiseRotation& flutter = *m_WingNoise.back();
        ApplyNoise(flutter, ReadDragonflyWingNoise(m_Tuning, prefix));
        m_Seeds[&flutter] = prefix;
        wing->AddModifier(&flutter);
    }
}

void CPondDragonfly::ReadTuning()
{
    const SDragonflyFlightSettings settings = ReadDragonflyFlightSettings(m_Tuning);
    // 40 degrees becomes about 0.698 radians.
    m_FlyForward.SetMaxAngle(settings.maxTurnDegrees * kRadiansPerDegree);
    m_Dragonfly.SetTimeToDisappear(settings.timeToDisappear);
    m_Dragonfly.SetSegmentLength(settings.segmentLengthFrom, settings.segmentLengthTo);
    m_Dragonfly.SetMoveSpeed(settings.moveSpeedFrom, settings.moveSpeedTo);
    m_Dragonfly.SetStayTime(settings.stayTimeFrom, settings.stayTimeTo);
    // Hides the dragonfly and starts a new hidden time.
    m_Dragonfly.SetAppearTime(settings.appearTimeFrom, settings.appearTimeTo);
    m_Dragonfly.SetRotationSpeed(settings.turnDegreesPerSecond * kRadiansPerDegree);
}

void CPondDragonfly::ReadNoiseTuning()
{
    for (const auto& noise : m_BodyNoise)
        ApplyNoise(*noise, ReadDragonflyBodyNoise(m_Tuning));
    for (const auto& flutter : m_WingNoise)
        ApplyNoise(*flutter, ReadDragonflyWingNoise(m_Tuning, m_Seeds[flutter.get()]));
}

void CPondDragonfly::Update(Camera* camera, const WaterCorners& corners)
{
    // Compared by pointer only: another camera object, or null after Release, brings a new box.
    if (camera != m_pAreaCamera)
    {
        // A hop in flight goes on from where the dragonfly is.
        const auto [first, last] = corners();
        // Only x and y come from the corners; both corners are set to the fixed flight height.
        m_Dragonfly.SetArea(D3DXVECTOR3(first.x, first.y, kFlightHeight), D3DXVECTOR3(last.x, last.y, kFlightHeight));
        // A grid without points gives no box: the next frame asks again.
        if (first != last)
            m_pAreaCamera = camera;
    }
    // Runs every frame, whether or not the box changed.
    m_Dragonfly.Update(camera);
}
