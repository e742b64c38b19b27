// The pond scene on screen until the pond's own logic exists: loads the scene pack of the
// renderer's resources (a file of the same name in the program folder wins), registers its tuning
// parameters, skins its fish and swings their tails, draws it through one of its cameras and steps
// from camera to camera. The application
// calls Load once the device exists, Render inside its frame and Release before the device goes.
//
//   CSceneViewer viewer;
//   viewer.Load(device, tuning);
//   viewer.Render();
//   viewer.NextCamera();
//   viewer.Release();
#pragma once

#include "Engine/Scene/Graph/Scene.h"
#include "Fish/SkinnedBodies.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CTestingSession;
class TuningControl;

class CSceneViewer : public Scene::CLoadingProgressHandler
{
public:
    static constexpr const char* kScenePackName = "PONDWICK.SSS";

    CSceneViewer() = default;
    CSceneViewer(const CSceneViewer&) = delete;
    CSceneViewer& operator=(const CSceneViewer&) = delete;
    ~CSceneViewer();

    // Parses and loads the pack on the device and binds its tuning parameters under "Scene.".
    // Once parsed, onParsed learns the number of loading steps; every loaded item is reported to
    // progress too. False, with the scene's own log lines, when the pack has no step to load.
    bool Load(IDirect3DDevice9* device, TuningControl& tuning, Scene::CLoadingProgressHandler* progress = nullptr,
              const std::function<void(int32_t)>& onParsed = {});
    // The scene's frame through the current camera; nothing without a scene.
    void Render();
    // The next camera of the scene in name order, after the last the first again.
    void NextCamera();
    // In a testing session: the frame after each screenshot moves to the next camera, so that
    // every picture shows another view.
    void OnTestingFrame(const CTestingSession& testing);
    // The scene goes, and with it the effect library.
    void Release();

    Scene* GetScene() const { return m_pScene.get(); }
    const CSkinnedBodies& GetSkinnedBodies() const { return m_SkinnedBodies; }
    int32_t GetProgressCount() const { return m_iProgressCount; }

    void OnSceneLoadingProgress(int32_t step, int32_t stepCount) override;

private:
    std::unique_ptr<Scene> m_pScene;
    CSkinnedBodies m_SkinnedBodies;
    std::vector<Camera*> m_Cameras;
    size_t m_uCamera = 0;
    int32_t m_iProgressCount = 0;
    Scene::CLoadingProgressHandler* m_pProgress = nullptr;
    uint32_t m_uTestingFrames = 0;
    uint32_t m_uTestingShot = 1;
};
