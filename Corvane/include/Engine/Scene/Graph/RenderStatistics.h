// Process-wide counters of what the meshes drew: faces and draw calls since the last reset. Every
// mesh pass adds its faces and one call; the debug wireframe adds faces only. Main thread only.
#pragma once

#include <cstdint>

namespace RenderStatistics
{
uint32_t GetFaces();
void ResetFaces();
void AddFaces(uint32_t faces);
uint32_t GetDrawCalls();
void ResetDrawCalls();
void AddDrawCall();
}  // namespace RenderStatistics
