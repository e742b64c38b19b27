/*
 * Forwards loading progress from scene loading and, once registered, from sound loading to one
 * callback, ignoring the reported counts. It turns its own step counter into loading-screen frames
 * through the held screen.
 */
#include "Engine/Shell/LoadingProgress.h"

#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"

CLoadingProgress::CLoadingProgress(std::function<void()> onStep) : m_OnStep(std::move(onStep)) {}

CLoadingProgress::~CLoadingProgress()
{
    UnregisterFromSoundLoaders();
}

void CLoadingProgress::OnSceneLoadingProgress(int32_t, int32_t)
{
    m_OnStep();
}

void CLoadingProgress::OnLoadingProgress(int, int)
{
    m_OnStep();
}

void CLoadingProgress::RegisterWithSoundLoaders()
{
    SoundObject::SetLoadingProgressHandler(this);
}

void CLoadingProgress::UnregisterFromSoundLoaders()
{
    SoundObject::ReleaseLoadingProgressHandler(this);
}

std::optional<uint32_t> CLoadingProgress::TakeStep(uint32_t increment, double now)
{
    // m_nStep is passed by reference, so the screen advances the counter itself.
    return m_Screen.TakeStep(m_nStep, increment, m_nStepCount, now);
}

void CLoadingProgress::LogStepMismatch() const
{
    if (m_nStep != m_nStepCount)
        LogPrint(GlobalLog, "Loading index: %u of %u (diff. %i)\n", m_nStep, m_nStepCount,
                 static_cast<int>(m_nStep - m_nStepCount));
}
