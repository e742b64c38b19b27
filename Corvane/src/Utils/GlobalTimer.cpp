/*
 * Hands out the process-wide game clock: the debug timer singleton in timer testing mode,
 * otherwise a singleton real timer on the performance counter when QueryPerformanceFrequency
 * succeeds and on the multimedia timer when it fails.
 */
#include "Engine/Utils/GlobalTimer.h"

#include "Engine/Utils/ClockTimers.h"

#include <windows.h>

#include <memory>

namespace
{
// The normal game clock, on the performance counter when the system has one.
class CNormalGlobalTimer : public singleton<CNormalGlobalTimer>
{
public:
    CNormalGlobalTimer() : m_pTimer(CreateTimer()) {}
    CTimer* Get() const { return m_pTimer.get(); }

private:
    static std::unique_ptr<CTimer> CreateTimer()
    {
        LARGE_INTEGER frequency;
        if (QueryPerformanceFrequency(&frequency))
            return std::make_unique<CGlobalRealTimer<CQueryPerformanceTimer>>();
        return std::make_unique<CGlobalRealTimer<CMultimediaTimer>>();
    }

    const std::unique_ptr<CTimer> m_pTimer;
};
}  // namespace

CTimer* GetGlobalTimer()
{
    if (IsTimerTestingMode())
        return CGlobalDebugTimer::GetInstance();
    CNormalGlobalTimer* const normal = CNormalGlobalTimer::GetInstance();
    // A null singleton gives a null timer.
    return normal ? normal->Get() : nullptr;
}

void DestroyGlobalTimers()
{
    // Both singletons are torn down, whichever mode was in use.
    CGlobalDebugTimer::DestroyInstance();
    CNormalGlobalTimer::DestroyInstance();
}
