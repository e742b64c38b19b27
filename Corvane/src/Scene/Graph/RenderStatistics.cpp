/*
 * Two process-wide counters, for faces and draw calls, each with a reset, an add and a get; being
 * uint32_t, they wrap past the maximum.
 */
#include "Engine/Scene/Graph/RenderStatistics.h"

namespace
{
uint32_t g_uFaces = 0;
uint32_t g_uDrawCalls = 0;
}  // namespace

namespace RenderStatistics
{
uint32_t GetFaces()
{
    return g_uFaces;
}

void ResetFaces()
{
    g_uFaces = 0;
}

void AddFaces(uint32_t faces)
{
    g_uFaces += faces;
}

uint32_t GetDrawCalls()
{
    return g_uDrawCalls;
}

void ResetDrawCalls()
{
    g_uDrawCalls = 0;
}

void AddDrawCall()
{
    ++g_uDrawCalls;
}
}  // namespace RenderStatistics
