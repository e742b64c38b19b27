/*
 * Clips a 16-bit indexed mesh to a camera's view frustum on the CPU. Init copies the source
 * indices and allocates dynamic system-memory output buffers with headroom. Each Clip copies the
 * source vertices to the output, keeps triangles that lie wholly inside and clips the others plane
 * by plane. It appends interpolated vertices after the source ones and writes the kept polygons as
 * triangle fans. Afterwards m_uVertexCount and m_uIndexCount give the output size; without Init,
 * Clip writes nothing.
 */
#include "Engine/Scene/Culling/FrustumClipping.h"

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/Camera/Camera.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// Indices are 16-bit.
constexpr uint32_t kIndexLimit = 65536;

// One and a half times the count, truncated: 1000 gives 1500, and 7 gives 10.
uint32_t WithHeadroom(uint32_t count)
{
    return static_cast<uint32_t>(count * 1.5);
}
}  // namespace

void FrustumClipping::Init(const std::shared_ptr<CManagedVertexBuffer>& vertices,
                           const std::shared_ptr<CManagedIndexBuffer>& indices)
{
    m_pSourceVertices = vertices;
    m_SourceIndices.clear();
    m_uSourceVertexCount = 0;
    m_uSourceIndexCount = 0;
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    // With a missing buffer no output buffers exist, so Clip returns with no indices.
    if (!vertices || !indices)
        return;
    const DWORD fvf = vertices->GetKey();
    GetVertexLayout(m_Layout, fvf);
    VertexFormat::GetLayout(fvf, m_Elements);
    m_uStride = vertices->GetStride();
    m_uSourceVertexCount = vertices->GetElementCount();
    m_uSourceIndexCount = indices->GetElementCount();
    m_uIndexCapacity = WithHeadroom(m_uSourceIndexCount);
    // Capped at 65536 so every vertex index, up to 65535, fits in 16 bits.
    m_uVertexCapacity = std::min(WithHeadroom(m_uSourceVertexCount), kIndexLimit);
    m_pVertexBuffer = CVertexBufferManager::GetInstance()->Allocate(m_uVertexCapacity * m_uStride, fvf, D3DUSAGE_DYNAMIC,
                                                                   D3DPOOL_SYSTEMMEM, true, "FrustumClipping");
    m_pIndexBuffer = CIndexBufferManager::GetInstance()->Allocate(m_uIndexCapacity * 2, D3DFMT_INDEX16,
                                                                 D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, true,
                                                                 "FrustumClipping");
    m_SourceIndices.resize(m_uSourceIndexCount);
    // Without readable index data the copy stays zero-filled.
    if (const uint8_t* data = indices->GetData(false))
        std::memcpy(m_SourceIndices.data(), data, m_SourceIndices.size() * sizeof(uint16_t));
}

void FrustumClipping::Clip(const D3DXMATRIX& world)
{
    // Interpolated vertices are numbered after the source vertices, and both counts restart on
    // each Clip.
    m_uVertexCount = m_uSourceVertexCount;
    m_uIndexCount = 0;
    // A stride smaller than a float3 cannot hold the position read from each vertex's start.
    if (!m_pCamera || !m_pSourceVertices || !m_pVertexBuffer || !m_pIndexBuffer || m_uStride < sizeof(D3DXVECTOR3))
        return;
    const uint8_t* const source = m_pSourceVertices->GetData(false);
    uint8_t* const vertexData = m_pVertexBuffer->GetData(true);
    uint16_t* const indices = reinterpret_cast<uint16_t*>(m_pIndexBuffer->GetData(true));
    if (!source || !vertexData || !indices)
        return;
    // Planes taken from world × view × projection lie in the mesh's local space, so source
    // positions are tested untransformed.
    const D3DXMATRIX combined = world * m_pCamera->GetViewMatrix() * m_pCamera->GetProjectionMatrix();
    FrustumPlanes planes;
    ExtractFrustumPlanes(planes, combined);
    // Copying on every Clip drops vertices interpolated by the previous call.
    std::memcpy(vertexData, source, size_t(m_uSourceVertexCount) * m_uStride);

    for (size_t first = 0; first + 3 <= m_SourceIndices.size(); first += 3)
    {
        const uint16_t* const triangle = &m_SourceIndices[first];
        // A triangle naming a vertex past the source count is skipped.
        if (std::any_of(triangle, triangle + 3, [this](uint16_t index) { return index >= m_uSourceVertexCount; }))
            continue;
        const bool inside = std::all_of(triangle, triangle + 3, [&](uint16_t index) {
            return IsPointInFrustum(planes, GetPosition(vertexData, index));
        });
        if (inside)
        {
            AppendFan(triangle, 3, indices);
            continue;
        }
        std::array<uint16_t, kWorkListSize> polygon;
        const uint32_t count = ClipPolygon(polygon.data(), triangle, planes, vertexData);
        AppendFan(polygon.data(), count, indices);
    }
}

uint32_t FrustumClipping::ClipPolygon(uint16_t* out, const uint16_t* triangle, const FrustumPlanes& planes,
                                      uint8_t* vertexData)
{
    // Two work lists are used in turn: each plane reads one and writes the other, and current
    // names the one last written.
    std::array<uint16_t, kWorkListSize> lists[2];
    std::copy(triangle, triangle + 3, lists[0].begin());
    uint32_t count = 3;
    int current = 0;
    for (const D3DXPLANE& plane : planes)
    {
        const std::array<uint16_t, kWorkListSize>& input = lists[current];
        std::array<uint16_t, kWorkListSize>& output = lists[1 - current];
        uint32_t written = 0;
        for (uint32_t j = 0; j < count; ++j)
        {
            const uint16_t a = input[j];
            const uint16_t b = input[(j + 1) % count];
            const float da = PlaneDistance(plane, GetPosition(vertexData, a));
            const float db = PlaneDistance(plane, GetPosition(vertexData, b));
            // A corner on the plane is inside and is kept once; only a strict sign change makes a
            // new corner.
            if (IsInsidePlane(plane, GetPosition(vertexData, a)))
            {
                // A full work list, or exhausted vertex capacity below, drops the whole triangle
                // by returning zero.
                if (written == kWorkListSize)
                    return 0;
                output[written++] = a;
            }
            if ((da > 0 && db < 0) || (da < 0 && db > 0))
            {
                uint16_t made = 0;
                // t is where the edge crosses the plane: da = 2 and db = −6 give t = 2 / 8 = 0.25,
                // a quarter of the way from a to b.
                if (written == kWorkListSize || !AddInterpolatedVertex(vertexData, a, b, da / (da - db), made))
                    return 0;
                output[written++] = made;
            }
        }
        count = written;
        current = 1 - current;
        // A polygon wholly outside one plane ends clipping with nothing kept.
        if (count == 0)
            return 0;
    }
    std::copy(lists[current].begin(), lists[current].begin() + count, out);
    return count;
}

bool FrustumClipping::AddInterpolatedVertex(uint8_t* vertexData, uint16_t a, uint16_t b, float t, uint16_t& index)
{
    if (m_uVertexCount >= m_uVertexCapacity)
        return false;
    uint8_t* const made = vertexData + size_t(m_uVertexCount) * m_uStride;
    const uint8_t* const from = vertexData + size_t(a) * m_uStride;
    const uint8_t* const to = vertexData + size_t(b) * m_uStride;
    // The nearer end gives the packed parts.
    std::memcpy(made, t <= 0.5f ? from : to, m_uStride);
    uint32_t offset = 0;
    for (const VertexFormat::TElement& element : m_Elements)
    {
        const uint32_t size = VertexFormat::GetElementSize(element);
        // Elements that would run past the stride keep the copied bytes.
        if (offset + size > m_uStride)
            break;
        // Only float elements are interpolated, at four bytes per component; other elements keep
        // the nearer end's bytes.
        if (element.kind == VertexFormat::EElementKind::Float)
            for (uint32_t i = 0; i < element.count; ++i)
            {
                float start;
                float end;
                std::memcpy(&start, from + offset + 4 * i, sizeof(float));
                std::memcpy(&end, to + offset + 4 * i, sizeof(float));
                const float value = start + (end - start) * t;
                std::memcpy(made + offset + 4 * i, &value, sizeof(float));
            }
        offset += size;
    }
    // m_uVertexCount is below a capacity of at most 65536 here, so the new index fits in 16 bits.
    index = static_cast<uint16_t>(m_uVertexCount++);
    return true;
}

D3DXVECTOR3 FrustumClipping::GetPosition(const uint8_t* vertexData, uint16_t index) const
{
    D3DXVECTOR3 position;
    std::memcpy(&position, vertexData + size_t(index) * m_uStride, sizeof(position));
    return position;
}

void FrustumClipping::AppendFan(const uint16_t* polygon, uint32_t count, uint16_t* indices)
{
    // A polygon of n corners gives n − 2 triangles sharing its first corner; fewer than three
    // corners add none.
    for (uint32_t i = 1; i + 1 < count; ++i)
    {
        // Triangles beyond the index capacity are dropped.
        if (m_uIndexCount + 3 > m_uIndexCapacity)
            return;
        indices[m_uIndexCount++] = polygon[0];
        indices[m_uIndexCount++] = polygon[i];
        indices[m_uIndexCount++] = polygon[i + 1];
    }
}
