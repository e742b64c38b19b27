/*
 * Loads the pond scene pack into a Scene, hides objects that are not meant to be seen, collects
 * the scene's cameras and steps through them on request. The viewer is also the scene's
 * loading-progress handler: it counts every step and forwards it to the caller's handler only
 * while Load runs. Release tears down in order: the skinned bodies, then the scene, then the
 * effect library.
 */
#include "SceneViewer.h"

#include "Engine/D3DApplication/TestingSession.h"
#include "Engine/Effects/EffectManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Utils/Log.h"

#include <algorithm>
#include <chrono>

CSceneViewer::~CSceneViewer()
{
    Release();
}

bool CSceneViewer::Load(IDirect3DDevice9* device, TuningControl& tuning, Scene::CLoadingProgressHandler* progress,
                        const std::function<void(int32_t)>& onParsed)
{
    // Load always starts from nothing, because the skinned bodies and the camera list point into
    // the previous scene.
    Release();
    // Where the platform's D3DX lacks the optimiser, the meshes keep the pack's order.
    if (!Mesh::CanPlatformOptimize())
        Mesh::DisableOptimization();
    const auto start = std::chrono::steady_clock::now();
    m_pScene = std::make_unique<Scene>(device);
    m_iProgressCount = 0;
    const int32_t steps = m_pScene->ParseScenePack(kScenePackName);
    if (onParsed)
        onParsed(steps);
    // The handler pointer is set only during the load, so progress reported at any other time is
    // counted but not forwarded.
    m_pProgress = progress;
    m_pScene->Load(kScenePackName, this);
    m_pProgress = nullptr;
    m_pScene->RegisterTuning(&tuning, "Scene.");
    m_SkinnedBodies.Attach(*m_pScene);
    // The fish's obstacle boxes are in the pack for the fish, not to be seen; the water's mesh
    // only marks where the water lies (the pond draws its water surface itself).
    for (const auto& [name, object] : m_pScene->GetObjects())
    {
        // rfind with position 0 is a prefix test: "Bbox002" is hidden, while a name merely
        // containing "Bbox" is not.
        if (object->GetType() == Object::kGeomObject && (name.rfind("Bbox", 0) == 0 || name == "Water01"))
            static_cast<GeomObject*>(object.get())->SetVisible(false, true);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LogPrint(GlobalLog, "Scene %s loaded: %d of %d steps in %.2f s\n", kScenePackName, m_iProgressCount, steps, seconds);

    m_Cameras.clear();
    for (const auto& [name, object] : m_pScene->GetObjects())
    {
        if (object->GetType() == Object::kCamera)
            m_Cameras.push_back(static_cast<Camera*>(object.get()));
    }
    const auto current = std::find(m_Cameras.begin(), m_Cameras.end(), m_pScene->GetCurrentCamera());
    // If the scene's current camera is not in the list, or the list is empty, the index falls back
    // to 0.
    m_uCamera = current == m_Cameras.end() ? 0 : static_cast<size_t>(current - m_Cameras.begin());
    if (m_Cameras.empty())
        LogPrint(GlobalLog, "Scene %s has no camera: the view stays where it was\n", kScenePackName);
    return steps > 0;
}

void CSceneViewer::Render()
{
    if (m_pScene)
        m_pScene->Render();
}

void CSceneViewer::NextCamera()
{
    if (!m_pScene || m_Cameras.empty())
        return;
    // The index wraps around: with 3 cameras, index 2 goes back to 0.
    m_uCamera = (m_uCamera + 1) % m_Cameras.size();
    m_pScene->SetCurrentCamera(m_Cameras[m_uCamera]);
}

void CSceneViewer::OnTestingFrame(const CTestingSession& testing)
{
    if (!testing.IsOn())
        return;
    ++m_uTestingFrames;
    // The shot of the frames drawn so far was taken before this frame.
    if (m_uTestingFrames <= testing.FramesBefore(m_uTestingShot))
        return;
    // For example, if FramesBefore gives 5, frames 1 to 5 return early, and the 6th switches
    // camera and counts as frame 1 of the next shot.
    m_uTestingFrames = 1;
    ++m_uTestingShot;
    NextCamera();
}

void CSceneViewer::Release()
{
    if (!m_pScene)
        return;
    // The skinned bodies are released before the scene they were attached to.
    m_SkinnedBodies.Release();
    m_pScene.reset();
    m_Cameras.clear();
    EffectManager::DestroyInstance();
}

void CSceneViewer::OnSceneLoadingProgress(int32_t step, int32_t stepCount)
{
    ++m_iProgressCount;
    if (m_pProgress)
        m_pProgress->OnSceneLoadingProgress(step, stepCount);
}
