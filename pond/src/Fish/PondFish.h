// The pond's fish in the scene: the fish system built over the pond cameras' regions, the "Fish."
// tuning read into every fish, the frame's step with the camera on screen and the one shown next,
// the waves of surfacing fish, the obstacle boxes taken out of the drawn scene and the debug
// rectangle inside which the fish count as seen. It owns the fish system, the waves' countdowns,
// the boxes and the rectangle's lines; the scene, the cameras, the tuning, the splash sounds and
// the water are borrowed.
//   CPondFish fish(tuning, splashSounds);
//   fish.Attach(scene, cameras);        // after the load, once the pond cameras are known
//   fish.ReadTuning();                   // then, and at every edit of the fish's keys
//   fish.TakeOutObstacleBoxes(scene);    // once the scene is assembled
//   fish.Update(current, next);          // once a frame
//   fish.RenderWaves(water);             // once a frame, before the water is drawn
//   fish.Release();                      // before the scene goes
#pragma once

#include "FishCourseSource.h"
#include "FishWaves.h"
#include "ObstacleBoxes.h"
#include "PondFishTuning.h"

#include "Engine/Overlay/DebugLines.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAquaSystem;
class Camera;
class CWaterSurface;
class Scene;
class TuningControl;
struct IDirect3DDevice9;

class CPondFish
{
public:
    // Every fish asks the course source at each new course; the pond passes none.
    CPondFish(TuningControl& tuning, CLeastUsedRandomSelector<SoundObject*>& splashes, FishCourseSource courses = {});
    ~CPondFish();
    CPondFish(const CPondFish&) = delete;
    CPondFish& operator=(const CPondFish&) = delete;

    // The fish system over the cameras' regions; nothing without a camera.
    void Attach(Scene& scene, const std::vector<Camera*>& cameras);
    // Applies the fish's keys, their waves' and the camera period's; nothing before Attach.
    void ReadTuning();
    void TakeOutObstacleBoxes(Scene& scene);
    // The camera numbers as the camera logic counts them.
    void Update(int32_t currentCamera, int32_t nextCamera);
    // Without fish or water nothing surfaces.
    void RenderWaves(CWaterSurface* water);
    // The visible rectangle around the camera on screen, at the bottom's depth.
    void DrawVisibleRect(int32_t currentCamera);
    // The idle group's grid and the current group's, as debug drawings.
    void DrawGrids(IDirect3DDevice9* device, bool drawMarked, bool drawPermanent, bool drawBorder);
    void DrawTrajectories() const;
    // The fish system, the waves' countdowns and the boxes go; the scene goes next.
    void Release();

    // Null before Attach, without a camera and after Release.
    CAquaSystem* GetAquaSystem() const { return m_pAquaSystem.get(); }
    const CObstacleBoxes& GetObstacleBoxes() const { return m_ObstacleBoxes; }
    const CDebugLines& GetVisibleRectLines() const { return m_VisibleRectLines; }

private:
    // The first pond camera's aspect ratio against the 4:3 the rectangle is tuned for.
    float AspectFactor() const;

    TuningControl& m_Tuning;
    FishCourseSource m_Courses;
    std::vector<Camera*> m_Cameras;
    std::unique_ptr<CAquaSystem> m_pAquaSystem;
    // As last read: the rectangle is drawn from it.
    PondFishSettings m_Settings;
    CFishWaves m_Waves;
    CObstacleBoxes m_ObstacleBoxes;
    CDebugLines m_VisibleRectLines;
};
