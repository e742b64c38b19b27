#include "Engine/Utils/GlobalTimer.h"

#include "Engine/Utils/ClockTimers.h"
#include "Engine/Utils/TimeSource.h"

namespace
{
CTimer* g_pTestingTimer = nullptr;
CTimer* g_pNormalTimer = nullptr;

CTimer* CreateNormalTimer()
{
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency))
        return new CGlobalRealTimer<CQueryPerformanceTimer>();
    return new CGlobalRealTimer<CMultimediaTimer>();
}
}  // namespace

CTimer* GetGlobalTimer()
{
    if (IsTimerTestingMode())
    {
        if (g_pTestingTimer == nullptr)
            g_pTestingTimer = new CGlobalDebugTimer();
        return g_pTestingTimer;
    }
    if (g_pNormalTimer == nullptr)
        g_pNormalTimer = CreateNormalTimer();
    return g_pNormalTimer;
}

void DestroyGlobalTimers()
{
    delete g_pTestingTimer;
    g_pTestingTimer = nullptr;
    delete g_pNormalTimer;
    g_pNormalTimer = nullptr;
}
