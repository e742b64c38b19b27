// The processor skinning of one mesh: the rest data of every vertex in world space, read once from
// the mesh's vertices, bone data and tangent stream when the bones are bound, and the skinned
// vertices written from them for the bones' current matrices. The skeletal animation modifier
// keeps one list a mesh.
#pragma once

#include "Engine/Scene/Mesh/Mesh.h"

#include <d3dx9math.h>

#include <cstdint>
#include <vector>

struct SkinVertex
{
    D3DXVECTOR3 RestPosition;
    D3DXVECTOR3 RestNormal;
    // Normalised to sum 1; empty for a vertex that no bone moves.
    std::vector<float> Weights;
    // Palette indices, one a weight.
    std::vector<uint32_t> BoneIndices;
    D3DXVECTOR3 RestTangent;
    D3DXVECTOR3 RestBinormal;
};

// The bone data of one vertex: three weights (the fourth is 1 less their sum) and four palette
// indices, 255 for an empty influence.
using BoneDataRecord = Mesh::SBoneWeights;
constexpr uint8_t kNoBone = Mesh::kNoBone;

// Bytes of one tangent-stream record: tangent at 0, binormal at 16.
constexpr uint32_t kTangentRecordSize = 32;

// The vertices of one mesh as the skinning reads them.
struct SSkinSource
{
    const uint8_t* pVertices = nullptr;
    uint32_t uStride = 0;
    uint32_t uCount = 0;
    // One record a vertex.
    const BoneDataRecord* pBoneData = nullptr;
    // One 32-byte record a vertex, or null.
    const uint8_t* pTangents = nullptr;
};

// The influences of the record, normalised; false (and none) when no index is set or the weights
// of the set ones add up to nothing.
bool ReadInfluences(const BoneDataRecord& record, std::vector<float>& weights, std::vector<uint32_t>& indices);

// The record of the "BoneInfo" stream that skinning shaders read for a vertex of a mesh with
// boneCount bones: its influences normalised as ReadInfluences gives them, with palette slots
// beyond the bones left out, so that the shaders and the processor skin alike. A vertex without
// influence gets weight 0 in the three stored slots and so follows palette slot 0.
Mesh::SBoneWeights BoneStreamRecord(const Mesh::SBoneWeights& record, uint32_t boneCount);

// The rest data of every vertex: positions moved by the world matrix, normals (bytes 12 to 23) and
// tangents by its inverse transpose when normals are skinned. Counts the vertices without
// influences.
std::vector<SkinVertex> BuildSkinVertices(const SSkinSource& source, const D3DXMATRIX& world, bool skinNormals,
                                          uint32_t& verticesWithoutBones);

// Writes every vertex skinned by the palette (skin and normal matrices by palette index, 255 of
// each): position, and with skinNormals the normal and (when there is a tangent target) tangent and
// binormal; the other bytes of a vertex come from the source vertices. A vertex that no bone moves
// keeps its rest data.
void SkinVertices(const std::vector<SkinVertex>& rest, const D3DXMATRIX* skinMatrices,
                  const D3DXMATRIX* normalMatrices, bool skinNormals, const uint8_t* sourceVertices, uint32_t stride,
                  uint8_t* targetVertices, uint8_t* targetTangents);
