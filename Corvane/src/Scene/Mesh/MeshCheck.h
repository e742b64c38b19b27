// Checks a scene-pack mesh before anything reads it: its vertex format is one the meshes draw, the
// byte lengths agree with the counts, the indices and bone indices stay inside what they index, and
// the 16-bit indices can reach every vertex. The further mesh frames of an object must match its
// first one. A geometry object leaves out what fails, with the log line these write.
#pragma once

#include "Scene.pb.h"

#include <cstdint>
#include <string>

// Whether the vertex format is one the meshes handle: a plain position, or the skinned layout
// (four blend values whose last is four index bytes) which loading splits into position and bones.
bool IsDrawableVertexFormat(uint32_t fvf);
bool IsSkinnedVertexFormat(uint32_t fvf);

// Empty when the mesh can be read, otherwise why not.
std::string FindMeshRecordProblem(const ScenePack::Mesh& mesh);

// Logs the problem of mesh i of the object and returns false ("ERROR: Object %s contain more than
// 65535 vertices" for a mesh its indices cannot address whole).
bool CheckMeshRecord(const ScenePack::Mesh& mesh, const std::string& owner, uint32_t meshIndex);

// Empty when every further frame has the first frame's meshes with their vertex counts, readable
// data, and the frame times rise; otherwise why not.
std::string FindMeshFramesProblem(const ScenePack::GeomObject& object);
