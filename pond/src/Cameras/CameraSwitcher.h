// The automatic camera changes: a timer that runs from one change to the next, the least-used
// random order of the pond cameras and the fade through black around each change. The camera logic
// gives it the period and the black time every frame, then asks which camera is on.
//   CCameraSwitcher switcher(cameras);
//   switcher.SetTimes(60.0f, 3.0f);
//   switcher.Update();
//   brightness = switcher.GetFadeFactor();
#pragma once

#include "Engine/Utils/LeastUsedRandomSelector.h"
#include "Engine/Utils/LocalTimer.h"

#include <vector>

class Camera;

class CCameraSwitcher
{
public:
    // The cameras belong to the scene; the clock (the game clock unless a test gives its own) must
    // outlive the switcher. The first two picks are the current and the next camera.
    explicit CCameraSwitcher(std::vector<Camera*> cameras, CTimer* clock = GetGlobalTimer());

    // Seconds between changes and seconds of the fade through black (half out, half in).
    void SetTimes(float period, float blackTime);
    // Once the time since the last change is past the period: the next camera becomes current, a
    // new next one is picked and the time starts again at 0.
    void Update();
    // 0 to 1: rises over the first half black time after a change, falls over the last before it.
    float GetFadeFactor();

    int GetCurrentNumber() const { return m_nCurrent; }
    int GetNextNumber() const { return m_nNext; }
    int GetCameraCount() const { return static_cast<int>(m_Cameras.size()); }
    // A negative number means the current camera; null past the end.
    Camera* GetCamera(int number) const;

private:
    CLocalTimer m_Timer;
    CLeastUsedRandomSelector<int> m_Selector;
    int m_nCurrent = 0;
    int m_nNext = 0;
    std::vector<Camera*> m_Cameras;
    float m_fBlackTime = 0.0f;
    float m_fPeriod = 0.0f;
};
