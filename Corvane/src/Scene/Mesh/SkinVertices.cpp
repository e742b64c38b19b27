/*
 * Builds the world-space rest data that processor skinning starts from, then writes skinned
 * vertices from it. BuildSkinVertices reads each vertex's position (bytes 0 to 11), its normal
 * (bytes 12 to 23), its tangent and binormal from 32-byte records, and its influences through
 * ReadInfluences. It moves them by the world matrix, or for normals and tangents by its inverse
 * transpose. SkinVertices then blends each record over the palette's skin and normal matrices and
 * copies the vertex's other bytes from the source. Build has to run first, and the rest list needs
 * one record for each target vertex.
 */
#include "Scene/Mesh/SkinVertices.h"

#include <cstring>

namespace
{
// Offsets within a vertex and within a tangent record. The normal follows the 12-byte position,
// and the binormal starts at byte 16 of its 32-byte record.
constexpr uint32_t kPositionOffset = 0;
constexpr uint32_t kNormalOffset = 12;
constexpr uint32_t kTangentOffset = 0;
constexpr uint32_t kBinormalOffset = 16;
// Weights that add up to less than this move nothing.
constexpr float kSmallestWeightSum = 1e-6f;

// memcpy reads a vector at any byte position, whether or not it is aligned for floats.
D3DXVECTOR3 ReadVector(const uint8_t* bytes)
{
    D3DXVECTOR3 vector;
    std::memcpy(&vector, bytes, sizeof(vector));
    return vector;
}

void WriteVector(uint8_t* bytes, const D3DXVECTOR3& vector)
{
    std::memcpy(bytes, &vector, sizeof(vector));
}

// Applies the full matrix with w = 1, translation included, and divides by the resulting w, as
// D3DXVec3TransformCoord does.
D3DXVECTOR3 TransformCoord(const D3DXVECTOR3& vector, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 result;
    D3DXVec3TransformCoord(&result, &vector, &matrix);
    return result;
}

// D3DXVec3TransformNormal uses only the upper 3x3 part, so translation has no effect on normals,
// tangents or binormals.
D3DXVECTOR3 TransformNormal(const D3DXVECTOR3& vector, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 result;
    D3DXVec3TransformNormal(&result, &vector, &matrix);
    return result;
}
}  // namespace

// Clears both outputs first, so they never keep entries from an earlier vertex.
bool ReadInfluences(const BoneDataRecord& record, std::vector<float>& weights, std::vector<uint32_t>& indices)
{
    weights.clear();
    indices.clear();
    // The fourth weight is derived from the first three. For weights 0.5, 0.25 and 0 the fourth is
    // 0.25.
    const float all[4] = {record.weights[0], record.weights[1], record.weights[2],
                          1.0f - (record.weights[0] + record.weights[1] + record.weights[2])};
    float sum = 0;
    for (int n = 0; n < 4; ++n)
    {
        // Empty slots (255) are skipped together with their weight. With slots 0 and 2 set at 0.2
        // each, the sum is 0.4 and both weights become 0.5 below.
        if (record.indices[n] == kNoBone)
            continue;
        weights.push_back(all[n]);
        indices.push_back(record.indices[n]);
        sum += all[n];
    }
    // Written as a negated comparison so that a NaN sum is also refused. The lists are emptied, so
    // the caller sees a vertex with no influence.
    if (!(sum > kSmallestWeightSum))
    {
        weights.clear();
        indices.clear();
        return false;
    }
    for (float& weight : weights)
        weight /= sum;
    return true;
}

std::vector<SkinVertex> BuildSkinVertices(const SSkinSource& source, const D3DXMATRIX& world, bool skinNormals,
                                          uint32_t& verticesWithoutBones)
{
    D3DXMATRIX inverse;
    D3DXMATRIX normalMatrix;
    // A singular world matrix has no inverse, so the identity is used instead and normals keep
    // their stored direction.
    if (D3DXMatrixInverse(&inverse, nullptr, &world))
        D3DXMatrixTranspose(&normalMatrix, &inverse);
    else
        D3DXMatrixIdentity(&normalMatrix);

    // The count is reset on every call, so it covers only this source.
    verticesWithoutBones = 0;
    std::vector<SkinVertex> records(source.uCount);
    for (uint32_t j = 0; j < source.uCount; ++j)
    {
        // The size_t cast keeps j times stride from wrapping in 32-bit arithmetic.
        const uint8_t* const vertex = source.pVertices + size_t(j) * source.uStride;
        SkinVertex& record = records[j];
        record.RestPosition = TransformCoord(ReadVector(vertex + kPositionOffset), world);
        // Normal, tangent and binormal stay zero unless skinNormals is set and, for tangents, a
        // tangent stream exists. SkinVertices writes none of them in those cases.
        record.RestNormal = D3DXVECTOR3(0, 0, 0);
        record.RestTangent = D3DXVECTOR3(0, 0, 0);
        record.RestBinormal = D3DXVECTOR3(0, 0, 0);
        // A vertex without influences is still given a record. Its empty lists make SkinVertices
        // keep its rest data.
        if (!ReadInfluences(source.pBoneData[j], record.Weights, record.BoneIndices))
            ++verticesWithoutBones;
        if (!skinNormals)
            continue;
        record.RestNormal = TransformNormal(ReadVector(vertex + kNormalOffset), normalMatrix);
        if (!source.pTangents)
            continue;
        const uint8_t* const tangent = source.pTangents + size_t(j) * kTangentRecordSize;
        record.RestTangent = TransformNormal(ReadVector(tangent + kTangentOffset), normalMatrix);
        record.RestBinormal = TransformNormal(ReadVector(tangent + kBinormalOffset), normalMatrix);
    }
    return records;
}

void SkinVertices(const std::vector<SkinVertex>& rest, const D3DXMATRIX* skinMatrices,
                  const D3DXMATRIX* normalMatrices, bool skinNormals, const uint8_t* sourceVertices, uint32_t stride,
                  uint8_t* targetVertices, uint8_t* targetTangents)
{
    for (size_t j = 0; j < rest.size(); ++j)
    {
        const SkinVertex& record = rest[j];
        D3DXVECTOR3 position = record.RestPosition;
        D3DXVECTOR3 normal = record.RestNormal;
        D3DXVECTOR3 tangent = record.RestTangent;
        D3DXVECTOR3 binormal = record.RestBinormal;
        // The rest data is already in world space, so each skin matrix maps from world rest space
        // to the current pose.
        if (!record.Weights.empty())
        {
            // The accumulators start at zero and gather a weighted sum. Because the weights add up
            // to 1, a single bone reproduces its own transform. For example, 0.25 on an identity
            // bone and 0.75 on a lift of 4 along z moves (1,0,0) to (1,0,3).
            position = normal = tangent = binormal = D3DXVECTOR3(0, 0, 0);
            for (size_t n = 0; n < record.Weights.size(); ++n)
            {
                // The palette index selects a matrix directly. ReadInfluences drops 255, so an
                // index here is at most 254.
                const uint32_t bone = record.BoneIndices[n];
                const float weight = record.Weights[n];
                position += TransformCoord(record.RestPosition, skinMatrices[bone]) * weight;
                if (!skinNormals)
                    continue;
                // The blended normal, tangent and binormal are written without being normalised
                // again.
                normal += TransformNormal(record.RestNormal, normalMatrices[bone]) * weight;
                tangent += TransformNormal(record.RestTangent, normalMatrices[bone]) * weight;
                binormal += TransformNormal(record.RestBinormal, normalMatrices[bone]) * weight;
            }
        }
        uint8_t* const vertex = targetVertices + j * stride;
        const uint8_t* const source = sourceVertices + j * stride;
        // In-place skinning passes the same buffer for source and target. The copy is skipped
        // then, because memcpy on overlapping memory is undefined.
        if (vertex != source)
            std::memcpy(vertex, source, stride);
        WriteVector(vertex + kPositionOffset, position);
        // Without skinNormals only the position is written, so the normal bytes keep the copied
        // source values.
        if (!skinNormals)
            continue;
        WriteVector(vertex + kNormalOffset, normal);
        // Only bytes 0 to 11 and 16 to 27 of each tangent record are written. Bytes 12 to 15 and
        // 28 to 31 stay as they were.
        if (!targetTangents)
            continue;
        uint8_t* const tangentRecord = targetTangents + j * kTangentRecordSize;
        WriteVector(tangentRecord + kTangentOffset, tangent);
        WriteVector(tangentRecord + kBinormalOffset, binormal);
    }
}
