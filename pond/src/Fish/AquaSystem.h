// CAquaSystem is the pond's fish system: one obstacle grid per scene camera (the region of water
// that camera sees) and two fish groups that take turns. The current group swims in the region of
// the camera on screen and drives the eight fish models; the idle group waits in the region of the
// camera shown next and, once the preparation start has passed since the last change, swims there
// unseen. At a camera change the two swap, so the new picture opens on fish already in motion. It
// also builds once the pool of skin texture pairs the fish take from.
//   CAquaSystem fish(scene, cameras, {width, depth}, {17, 17, 17}, goals, -500, 15);
//   fish.SetSettings(speed, animation, trajectory, goals);
//   fish.SetPreparationStart(60, 15);
//   fish.Update(currentCamera, nextCamera);   // once a frame
#pragma once

#include "AquaStaticGrid.h"
#include "FishCourseSource.h"
#include "FishGoalChooser.h"
#include "FishSettings.h"

#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

#include <cstdint>
#include <memory>
#include <vector>

class CFishGroup;
class Camera;
class Scene;
struct IDirect3DDevice9;

class CAquaSystem
{
public:
    static constexpr int32_t kSkinCount = 14;
    static constexpr int32_t kWarmUpUpdates = 450;
    static constexpr float kWarmUpFrameDelta = 0.03f;

    // Cameras in the application's order: grid n is the region of camera n. Region size is the
    // width along x and the depth along y, cage size the cell size; z1 and z2 bound every region.
    // Every fish asks the course source at each new course.
    CAquaSystem(Scene& scene, const std::vector<Camera*>& cameras, const D3DXVECTOR2& regionSize,
                const D3DXVECTOR3& cageSize, const FishGoalSettings& goalSettings, float z1, float z2,
                const FishCourseSource& courses = {});
    ~CAquaSystem();
    CAquaSystem(const CAquaSystem&) = delete;
    CAquaSystem& operator=(const CAquaSystem&) = delete;

    // The frame's step with the camera on screen and the one shown next.
    void Update(int32_t currentCamera, int32_t nextCamera);
    void SetPreparationStart(float cameraPeriod, float preparationTime);
    void SetSettings(const FishSpeedSettings& speed, const FishAnimationSettings& animation,
                     const FishTrajectorySettings& trajectory, const FishGoalSettings& goals);
    // The idle group's grid at half intensity, then the current group's.
    void DrawGrids(IDirect3DDevice9* device, bool drawMarked, bool drawPermanent, bool drawBorder);
    void DrawTrajectories() const;
    // The surface records the water's fish waves read.
    const std::vector<FishDummyState>& CurrentGroupDummyStates() const;

    int32_t GetCurrentGroup() const { return m_CurrentGroup; }
    int32_t GetCurrentCamera() const { return m_CurrentCamera; }
    float GetPreparationStart() const { return m_PreparationStart; }
    CFishGroup& GetGroup(int32_t index) const { return *m_Groups[static_cast<size_t>(index)]; }
    const std::vector<CAquaStaticGrid>& GetGrids() const { return m_Grids; }
    const FishTexturePool& GetTexturePool() const { return m_TexturePool; }

private:
    static std::vector<GridBox> FindObstacles(Scene& scene);
    void BuildTexturePool(Scene& scene);
    // A camera number held within the list, logged once when it was not; null without cameras.
    CAquaStaticGrid* GridOf(int32_t camera);
    CFishGroup& IdleGroup() const;
    CFishGroup& CurrentGroup() const;

    FishTexturePool m_TexturePool;
    // Made once, never resized: the groups and fish keep pointers to the grids.
    std::vector<CAquaStaticGrid> m_Grids;
    std::vector<std::unique_ptr<CFishGroup>> m_Groups;
    int32_t m_CurrentGroup = -1;
    float m_PreparationStart = 0;
    CLocalTimer m_ChangeTimer;
    int32_t m_CurrentCamera = -1;
    bool m_bStarted = false;
    bool m_bCameraOutsideLogged = false;
};
