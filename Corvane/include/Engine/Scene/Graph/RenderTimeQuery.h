// A record for measuring how long a geometry object takes to draw, kept for profiling tools: made
// on request (GeomObject::RegisterRenderTimeQuery) and held in one process-wide list until exit.
// Nothing in the program fills or reads it.
#pragma once

#include <cstdint>
#include <vector>

class CQueryRenderTimeEntity
{
public:
    // A new entity in the process-wide list; the list keeps it alive.
    static CQueryRenderTimeEntity* Create();
    static size_t GetCount();

    CQueryRenderTimeEntity();

    std::vector<uint64_t> m_StartTimes;
    std::vector<uint64_t> m_EndTimes;
    std::vector<float> m_Durations;
    std::vector<float> m_Average;
    float m_fTotal = 0;
    float m_fLast = 0;
    uint32_t m_uFrames = 0;
    uint32_t m_uInterval = 1;
};
