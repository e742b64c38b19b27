// The loading progress while the scene and the sounds load (before the main loop runs): the steps
// reported so far against the number the product expects, the loading screen's state, and the
// progress handler that the scene loader and the sound loaders report to. Each report is one step:
// the application draws a loading frame and takes the waiting window messages. The sound loaders
// keep their handler process-wide: it is registered with the device objects and given back at
// their teardown (and with this object at the latest).
#pragma once

#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/LoadingScreen.h"
#include "Engine/Sound/SoundLoadingProgress.h"

#include <cstdint>
#include <functional>
#include <optional>

class CLoadingProgress : public Scene::CLoadingProgressHandler, public CSoundLoadingProgressHandler
{
public:
    // onStep runs for every report.
    explicit CLoadingProgress(std::function<void()> onStep);
    ~CLoadingProgress();
    CLoadingProgress(const CLoadingProgress&) = delete;
    CLoadingProgress& operator=(const CLoadingProgress&) = delete;

    void OnSceneLoadingProgress(int32_t step, int32_t stepCount) override;
    void OnLoadingProgress(int step, int count) override;
    // The sound loaders report here until Unregister.
    void RegisterWithSoundLoaders();
    void UnregisterFromSoundLoaders();

    // The number of steps the product expects before its scene loads.
    void SetStepCount(uint32_t count) { m_nStepCount = count; }
    uint32_t GetStepCount() const { return m_nStepCount; }
    uint32_t GetStep() const { return m_nStep; }
    // For a run that starts part of the way in.
    void SetStep(uint32_t step) { m_nStep = step; }
    // Adds the increment and tells the percent of the frame that is due, if any (now in seconds).
    std::optional<uint32_t> TakeStep(uint32_t increment, double now);
    // "Loading index: ..." when the steps reported differ from the steps expected.
    void LogStepMismatch() const;
    CLoadingScreen& Screen() { return m_Screen; }

private:
    std::function<void()> m_OnStep;
    CLoadingScreen m_Screen;
    uint32_t m_nStep = 0;
    uint32_t m_nStepCount = 0;
};
