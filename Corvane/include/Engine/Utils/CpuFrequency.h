// The processor clock, measured with the time-stamp counter against the performance counter over
// about 50 ms of busy waiting on the calling thread.
#pragma once

#include <cstdint>

class CCpuFrequency
{
public:
    CCpuFrequency();

    int32_t m_iMegahertz = 0;
};

// The clock in MHz from a fresh measurement.
int32_t GetCpuFrequency();

// The clock in MHz of `cycles` time-stamp counts over `ticks` of a counter that runs at
// `ticksPerSecond`, rounded down; 0 when the counts give no clock (no time or no cycles counted, or
// a clock beyond what an int32_t holds).
int32_t CpuMegahertzFromCounts(int64_t cycles, int64_t ticks, int64_t ticksPerSecond);
