// The layout of a Direct3D 9 flexible vertex format code (FVF) in plain C++: the elements of one
// vertex in memory order and its size. Shared by the scene pack reader, which checks vertex data
// against it, and by the host tool that writes scene packs.
#pragma once

#include <cstdint>
#include <vector>

namespace VertexFormat
{
enum class EElementKind
{
    Float,   // count 32-bit floats
    UByte4,  // four unsigned bytes (blend indices)
    Color,   // one 32-bit A8R8G8B8 colour
};

struct TElement
{
    EElementKind kind;
    uint32_t count;  // floats for Float, 1 otherwise
};

// The elements in memory order; false (and no elements) for a code that is no valid format.
bool GetLayout(uint32_t fvf, std::vector<TElement>& elements);

// Bytes of one vertex; 0 for a code that is no valid format or one without any element.
uint32_t GetVertexSize(uint32_t fvf);
uint32_t GetElementSize(const TElement& element);
}  // namespace VertexFormat

// Where the parts of a vertex lie, in bytes from its start, for code that copies parts between two
// formats. The normal offset is the one after the position even without a normal. Without any
// texture-coordinate set the diffuse flag stays 0 and the texture offset follows the position and
// normal.
struct VertexLayout
{
    uint8_t hasNormal = 0;
    uint8_t normalOffset = 0;
    uint8_t hasDiffuse = 0;
    uint8_t diffuseOffset = 0;
    uint8_t texCoordSetCount = 0;
    uint8_t texCoordOffset = 0;
};

void GetVertexLayout(VertexLayout& layout, uint32_t fvf);
