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
