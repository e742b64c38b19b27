#include "Engine/Utils/CpuFrequency.h"

#include <windows.h>

#include <intrin.h>

namespace
{
constexpr uint32_t kMeasureMilliseconds = 50;

int64_t ReadCounter()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

bool TargetTicks(uint32_t milliseconds, int64_t& target)
{
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency))
        return false;
    target = frequency.QuadPart / 1000 * milliseconds;
    return true;
}

void WaitMilliseconds(uint32_t milliseconds)
{
    int64_t target = 0;
    if (!TargetTicks(milliseconds, target))
        return;
    const int64_t start = ReadCounter();
    while (ReadCounter() - start < target)
    {
    }
}

// Does what WaitMilliseconds does without the wait, so its cost can be taken off the measurement.
void CalibrateMilliseconds(uint32_t milliseconds)
{
    int64_t target = 0;
    if (!TargetTicks(milliseconds, target))
        return;
    const int64_t start = ReadCounter();
    while (ReadCounter() - start == target)
    {
    }
}

// Every x64 processor has the time-stamp counter, so reading it cannot fault here.
int64_t CountCycles(void (*routine)(uint32_t))
{
    const uint64_t before = __rdtsc();
    routine(kMeasureMilliseconds);
    return static_cast<int64_t>(__rdtsc() - before);
}
}  // namespace

CCpuFrequency::CCpuFrequency()
{
    const int64_t waited = CountCycles(WaitMilliseconds);
    const int64_t overhead = CountCycles(CalibrateMilliseconds);
    m_iMegahertz = static_cast<int32_t>((waited - overhead) / (kMeasureMilliseconds * 1000));
}

int32_t GetCpuFrequency()
{
    return CCpuFrequency().m_iMegahertz;
}
