#include "Engine/Utils/CpuFrequency.h"

#include <windows.h>

#include <intrin.h>

#include <limits>

namespace
{
constexpr uint32_t kMeasureMilliseconds = 50;

int64_t ReadCounter()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

int64_t CounterFrequency()
{
    LARGE_INTEGER frequency;
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

// Waits about the given time; returns the performance-counter ticks that really passed (a thread
// that was put aside waits longer than it asked).
int64_t WaitMilliseconds(uint32_t milliseconds)
{
    const int64_t target = CounterFrequency() / 1000 * milliseconds;
    const int64_t start = ReadCounter();
    int64_t now = start;
    while (now - start < target)
        now = ReadCounter();
    return now - start;
}

// Does what WaitMilliseconds does without the wait, so its cost can be taken off the measurement.
int64_t CalibrateMilliseconds(uint32_t milliseconds)
{
    const int64_t target = CounterFrequency() / 1000 * milliseconds;
    const int64_t start = ReadCounter();
    int64_t now = start;
    while (now - start == target)
        now = ReadCounter();
    return now - start;
}

// Every x64 processor has the time-stamp counter, so reading it cannot fault here.
int64_t CountCycles(int64_t (*routine)(uint32_t), int64_t& ticks)
{
    const uint64_t before = __rdtsc();
    ticks = routine(kMeasureMilliseconds);
    return static_cast<int64_t>(__rdtsc() - before);
}
}  // namespace

int32_t CpuMegahertzFromCounts(int64_t cycles, int64_t ticks, int64_t ticksPerSecond)
{
    if (cycles <= 0 || ticks <= 0 || ticksPerSecond <= 0)
        return 0;
    const double megahertz = static_cast<double>(cycles) * static_cast<double>(ticksPerSecond) /
                             static_cast<double>(ticks) / 1e6;
    if (megahertz >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(megahertz);
}

CCpuFrequency::CCpuFrequency()
{
    int64_t waitedTicks = 0;
    int64_t calibrationTicks = 0;
    const int64_t waited = CountCycles(WaitMilliseconds, waitedTicks);
    const int64_t overhead = CountCycles(CalibrateMilliseconds, calibrationTicks);
    m_iMegahertz = CpuMegahertzFromCounts(waited - overhead, waitedTicks - calibrationTicks, CounterFrequency());
}

int32_t GetCpuFrequency()
{
    return CCpuFrequency().m_iMegahertz;
}
