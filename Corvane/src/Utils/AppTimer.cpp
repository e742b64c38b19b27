#include "Engine/Utils/AppTimer.h"

#include "Engine/Utils/Singleton.h"
#include "Engine/Utils/TimeSource.h"

#include <cstdint>

namespace
{
// The stopwatch of the process (ResetSingletons starts a fresh one). Times are clock ticks:
// performance-counter counts, or the milliseconds of timeGetTime when the system has no performance
// counter, which the first use decides.
struct AppTimerState : singleton<AppTimerState>
{
    AppTimerState()
    {
        LARGE_INTEGER counterFrequency;
        usePerformanceCounter = QueryCurrentPerformanceFrequency(&counterFrequency) && counterFrequency.QuadPart > 0;
        frequency = usePerformanceCounter ? counterFrequency.QuadPart : 1000;
    }

    bool usePerformanceCounter = false;
    int64_t frequency = 1000;
    int64_t baseTime = 0;
    int64_t stopTime = 0;
    int64_t lastElapsedTime = 0;
    bool running = false;
};

int64_t ReadClock(const AppTimerState& state)
{
    if (!state.usePerformanceCounter)
        return GetCurrentMilliseconds();
    LARGE_INTEGER counter;
    QueryCurrentPerformanceCounter(&counter);
    return counter.QuadPart;
}

float ToSeconds(const AppTimerState& state, int64_t ticks)
{
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(state.frequency));
}
}  // namespace

float AppTimer(int command)
{
    AppTimerState* const instance = AppTimerState::GetInstance();
    if (!instance)
        return 0.0f;
    AppTimerState& state = *instance;

    // A stopped stopwatch reads the moment it was stopped, except to start or to tell the clock.
    const bool useStopTime = state.stopTime != 0 && command != APPTIMER_START && command != APPTIMER_GETABSOLUTETIME;
    const int64_t now = useStopTime ? state.stopTime : ReadClock(state);

    switch (command)
    {
    case APPTIMER_RESET:
        state.baseTime = now;
        state.lastElapsedTime = now;
        return 0.0f;
    case APPTIMER_START:
        if (state.running)
            return 0.0f;
        state.lastElapsedTime = now;
        state.baseTime += now - state.stopTime;
        state.stopTime = 0;
        state.running = true;
        return 0.0f;
    case APPTIMER_STOP:
        state.stopTime = now;
        state.lastElapsedTime = now;
        state.running = false;
        return 0.0f;
    case APPTIMER_ADVANCE:
        if (!state.running)
            state.stopTime += state.frequency / 10;
        return 0.0f;
    case APPTIMER_GETABSOLUTETIME:
        return ToSeconds(state, now);
    case APPTIMER_GETAPPTIME:
        return ToSeconds(state, now - state.baseTime);
    case APPTIMER_GETELAPSEDTIME:
    {
        const float elapsed = ToSeconds(state, now - state.lastElapsedTime);
        state.lastElapsedTime = now;
        return elapsed;
    }
    default:
        return -1.0f;
    }
}
