// Applying the D3DX optimisers' remaps to a mesh's triangle list and vertices, and the guard that
// asks once whether the optimisers work on this platform.
#pragma once

#include <cstdint>
#include <vector>

// New face i is old face remap[i]: false (nothing changed) when the remap is no permutation.
bool ApplyFaceRemap(std::vector<uint16_t>& indices, const std::vector<uint32_t>& remap);
// Old vertex i goes to position remap[i] and every index follows it: false (nothing changed) when
// the remap is no permutation of the vertices.
bool ApplyVertexRemap(std::vector<uint16_t>& indices, std::vector<uint8_t>& vertices, uint32_t stride,
                      const std::vector<uint32_t>& remap);

// True when the code at the entry loads the address of the given name (held inside the image) within
// its first instructions: the shape of a platform stub that reports the call of a function it lacks.
bool LoadsOwnName(const uint8_t* entry, const char* name, const uint8_t* imageBegin, const uint8_t* imageEnd);
// The same for an export of a loaded module; false when the module or the export is absent.
bool IsPlatformStub(const char* module, const char* function);

// Runs the call with a vectored exception handler in place; an exception raised inside it (a
// platform stub) resumes here and answers false.
bool CallGuarded(bool (*call)());
