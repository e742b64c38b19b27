// The pond's dragonfly: its models found in the loaded scene ("Dragonfly_<n>" with the body
// "Dragonfly<n>" and its four wings), a wobble on each body and a flutter on each wing through
// noise modifiers, the flight and noise values read from the tuning tree at the set-up and again on
// a panel edit, and once a frame the flight box over the water the current camera sees, then the
// flight. The application makes one with it and forwards its operations to it.
//   CPondDragonfly dragonfly(tuning);
//   dragonfly.Attach(scene, wingSounds);          // after the sounds and the water are set up
//   dragonfly.Update(camera, visibleWaterCorners); // once a frame
//   dragonfly.ReadTuning();                        // on a panel edit ("Dragonfly...")
//   dragonfly.Release();                           // with the scene
// The modifiers are the component's: the scene's objects only point at them, so it must outlive
// the scene it was attached to (or be attached to the next one before that is drawn).
#pragma once

#include "Dragonflies/Dragonfly.h"
#include "Dragonflies/FlyPointSelection.h"

#include "Engine/Utils/LeastUsedRandomSelector.h"

#include <d3dx9math.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Camera;
class CNoiseRotation;
class CNoiseTranslation;
class Scene;
class SoundObject;
class TuningControl;

// The flight's tuning, as the keys give it (degrees, seconds, units).
struct SDragonflyFlightSettings
{
    float maxTurnDegrees = 0.0f;
    float timeToDisappear = 0.0f;
    float segmentLengthFrom = 0.0f;
    float segmentLengthTo = 0.0f;
    float moveSpeedFrom = 0.0f;
    float moveSpeedTo = 0.0f;
    float stayTimeFrom = 0.0f;
    float stayTimeTo = 0.0f;
    float appearTimeFrom = 0.0f;
    float appearTimeTo = 0.0f;
    float turnDegreesPerSecond = 0.0f;
};

// One noise modifier's tuning: its speed, its amplitude per axis and its phase per axis.
struct SDragonflyNoiseSettings
{
    float speed = 0.0f;
    float strengthX = 0.0f;
    float strengthY = 0.0f;
    float strengthZ = 0.0f;
    float seedX = 0.0f;
    float seedY = 0.0f;
    float seedZ = 0.0f;
};

// The flight's keys in their reading order (the order a missing key is created in).
SDragonflyFlightSettings ReadDragonflyFlightSettings(TuningControl& tuning);
// The bodies' wobble: "DragonflyNoise..." keys.
SDragonflyNoiseSettings ReadDragonflyBodyNoise(TuningControl& tuning);
// A wing's flutter: the "DragonflyWingsNoise..." keys with the wing's own seeds "<seedPrefix>X/Y/Z".
SDragonflyNoiseSettings ReadDragonflyWingNoise(TuningControl& tuning, const std::string& seedPrefix);
// The seed key prefix of a wing, named after the last characters of its name: "Dragonfly_lwing01_Seed"
// for "Dragonfly01_lwing01".
std::string DragonflyWingSeedPrefix(const std::string& wingName);

class CPondDragonfly
{
public:
    // The corners of the water's visible part in the grid the frame handed to the water (zeros
    // without water or grid points): the flight box spans them.
    using WaterCorners = std::function<std::pair<D3DXVECTOR3, D3DXVECTOR3>()>;

    // The tuning tree is borrowed and must outlive the component.
    explicit CPondDragonfly(TuningControl& tuning);
    ~CPondDragonfly();
    CPondDragonfly(const CPondDragonfly&) = delete;
    CPondDragonfly& operator=(const CPondDragonfly&) = delete;

    // Takes the scene's models (those of a scene attached before are forgotten), hidden until the
    // dragonfly shows one, puts the noise on them, reads the tuning and keeps its own copy of the
    // wing sounds (its use counts are its own).
    void Attach(Scene& scene, const CLeastUsedRandomSelector<SoundObject*>& wingSounds);
    // The flight's keys again; hides the dragonfly and starts a new hidden time.
    void ReadTuning();
    // The wobble's and the flutter's keys again, onto every modifier.
    void ReadNoiseTuning();
    // Once a frame before the scene is drawn: the flight box of the camera when it changed (a
    // hop in flight goes on from where the dragonfly is), then the flight.
    void Update(Camera* camera, const WaterCorners& corners);
    // The next frame sets the flight box again, whatever the camera.
    void Release() { m_pAreaCamera = nullptr; }

    const CDragonfly& Dragonfly() const { return m_Dragonfly; }

private:
    void AddNoise(Scene& scene, const std::string& bodyName);

    TuningControl& m_Tuning;
    CFlyForwardFunctor m_FlyForward;
    CDragonfly m_Dragonfly;
    std::vector<std::shared_ptr<CNoiseTranslation>> m_BodyNoise;
    std::vector<std::shared_ptr<CNoiseRotation>> m_WingNoise;
    // The seed key prefix of each wing's flutter ("Dragonfly_lwing01_Seed").
    std::map<const CNoiseRotation*, std::string> m_Seeds;
    // The camera the flight box was last set for; null makes the next frame set it.
    Camera* m_pAreaCamera = nullptr;
};
