/*
 * Decodes Direct3D 9 flexible vertex format codes into an ordered list of elements, each a float
 * group, a packed four-byte index word or a colour, in position, normal, point size, diffuse,
 * specular and texture-coordinate order. A vertex's size is the sum of its element sizes, and a
 * rejected code yields an empty list and size 0. GetVertexLayout reuses these sizes to find the
 * byte offsets of the normal, diffuse colour and texture coordinates.
 */
#include "Engine/Scene/Mesh/VertexFormat.h"

namespace VertexFormat
{
namespace
{
// Bits of the Direct3D 9 format code, kept here so that the host tool needs no Windows headers.
constexpr uint32_t kPositionMask = 0x400E;
constexpr uint32_t kXyz = 0x002;
constexpr uint32_t kXyzRhw = 0x004;
constexpr uint32_t kXyzB1 = 0x006;
constexpr uint32_t kXyzB5 = 0x00E;
constexpr uint32_t kXyzW = 0x4002;
constexpr uint32_t kNormal = 0x010;
constexpr uint32_t kPointSize = 0x020;
constexpr uint32_t kDiffuse = 0x040;
constexpr uint32_t kSpecular = 0x080;
constexpr uint32_t kTexCountMask = 0xF00;
constexpr uint32_t kTexCountShift = 8;
constexpr uint32_t kLastBetaUByte4 = 0x1000;
constexpr uint32_t kLastBetaColor = 0x8000;
constexpr uint32_t kReserved = 0x2001;
constexpr uint32_t kMaxTexCoordSets = 8;
constexpr uint32_t kTexCoordSizeShift = 16;

// Floats of a texture-coordinate set by its two-bit size code.
constexpr uint32_t kTexCoordFloats[4] = {2, 3, 4, 1};

// Appends the position with any blend weights; returns false for a packed last weight without
// blending, both packed kinds at once, or an unknown position kind such as 0x4004.
bool AddPosition(uint32_t fvf, std::vector<TElement>& elements)
{
    const uint32_t position = fvf & kPositionMask;
    const bool lastBetaUByte4 = (fvf & kLastBetaUByte4) != 0;
    const bool lastBetaColor = (fvf & kLastBetaColor) != 0;
    const bool blended = position >= kXyzB1 && position <= kXyzB5;
    if (!blended && (lastBetaUByte4 || lastBetaColor))
        return false;
    if (lastBetaUByte4 && lastBetaColor)
        return false;
    if (position == 0)
        return true;
    if (position == kXyz || position == kXyzRhw || position == kXyzW)
    {
        elements.push_back({EElementKind::Float, position == kXyz ? 3u : 4u});
        return true;
    }
    if (!blended)
        return false;
    const uint32_t betas = (position - kXyzRhw) / 2;  // XYZB1 (0x6) holds one
    const bool lastBetaPacked = lastBetaUByte4 || lastBetaColor;
    // For 0x111C the position 0xC gives four weights with the last packed as UByte4, so one float
    // group of 3 + 3 = 6 and then one UByte4 element.
    const uint32_t floatBetas = lastBetaPacked ? betas - 1 : betas;
    elements.push_back({EElementKind::Float, 3 + floatBetas});
    if (lastBetaPacked)
        elements.push_back({lastBetaUByte4 ? EElementKind::UByte4 : EElementKind::Color, 1});
    return true;
}

}  // namespace

uint32_t GetElementSize(const TElement& element)
{
    // Only float groups grow with their count; a packed index word or a colour is one four-byte
    // word.
    return element.kind == EElementKind::Float ? 4 * element.count : 4;
}

bool GetLayout(uint32_t fvf, std::vector<TElement>& elements)
{
    elements.clear();
    const uint32_t texCoordSets = (fvf & kTexCountMask) >> kTexCountShift;
    if ((fvf & kReserved) != 0 || texCoordSets > kMaxTexCoordSets || !AddPosition(fvf, elements))
    {
        // Clearing on failure means a rejected code leaves no partial position behind.
        elements.clear();
        return false;
    }
    if (fvf & kNormal)
        elements.push_back({EElementKind::Float, 3});
    if (fvf & kPointSize)
        elements.push_back({EElementKind::Float, 1});
    if (fvf & kDiffuse)
        elements.push_back({EElementKind::Color, 1});
    if (fvf & kSpecular)
        elements.push_back({EElementKind::Color, 1});
    for (uint32_t set = 0; set < texCoordSets; ++set)
    {
        // Each set's two-bit size code sits at bit 16 + 2 × set; for 0x112 | 1 << 16, set 0 has
        // code 1, three floats, so the vertex is 12 + 12 + 12 = 36 bytes.
        const uint32_t sizeCode = (fvf >> (kTexCoordSizeShift + 2 * set)) & 3;
        elements.push_back({EElementKind::Float, kTexCoordFloats[sizeCode]});
    }
    return true;
}

uint32_t GetVertexSize(uint32_t fvf)
{
    std::vector<TElement> elements;
    // The result is ignored because a rejected code leaves the list empty, which sums to 0.
    GetLayout(fvf, elements);
    uint32_t size = 0;
    for (const TElement& element : elements)
        size += GetElementSize(element);
    return size;
}
}  // namespace VertexFormat

void GetVertexLayout(VertexLayout& layout, uint32_t fvf)
{
    using namespace VertexFormat;
    constexpr uint32_t kPositionBits = kPositionMask | kLastBetaUByte4 | kLastBetaColor;
    // Only the position and packed-weight bits are sized, which gives the normal's offset; 0x111C
    // yields 24 + 4 = 28.
    const uint32_t positionSize = GetVertexSize(fvf & kPositionBits);
    layout.hasNormal = (fvf & kNormal) ? 1 : 0;
    layout.normalOffset = static_cast<uint8_t>(positionSize == 0 ? 12 : positionSize);
    const uint32_t afterNormal =
        layout.normalOffset + (layout.hasNormal ? 12u : 0u) + ((fvf & kPointSize) ? 4u : 0u);
    layout.diffuseOffset = static_cast<uint8_t>(afterNormal);
    layout.texCoordOffset = static_cast<uint8_t>(afterNormal);
    layout.texCoordSetCount = static_cast<uint8_t>((fvf & kTexCountMask) >> kTexCountShift);
    layout.hasDiffuse = 0;
    // Without texture coordinate sets the function returns here, so hasDiffuse stays 0 and both
    // offsets stay right after the normal and point size.
    if (layout.texCoordSetCount == 0)
        return;
    if (fvf & kDiffuse)
    {
        layout.hasDiffuse = 1;
        // For 0x152 the normal sits at 12, the colour at 24 and the coordinates move on to 28.
        layout.texCoordOffset += 4;
    }
    if (fvf & kSpecular)
        layout.texCoordOffset += 4;
}
