// Clips a mesh's triangles against a camera's view frustum into buffers of its own: triangles
// wholly inside keep their indices, triangles crossing the frustum become polygons (new vertices
// appended after the source's) drawn as fans, triangles wholly outside vanish. The output buffers
// are dynamic system-memory pooled buffers sized with half again the source's counts; what would
// not fit is dropped. Nothing in the program makes one; it is offered beside the other culling
// helpers.
//   FrustumClipping clipping(&camera);
//   clipping.Init(mesh->GetVertexBuffer(), indices);
//   clipping.Clip(object.GetWorldMatrix());
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/Culling/FrustumPlanes.h"
#include "Engine/Scene/Mesh/VertexFormat.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

class Camera;

class FrustumClipping
{
public:
    // Longest polygon the clipper keeps: a triangle clipped by six planes has at most nine corners.
    static constexpr uint32_t kWorkListSize = 30;

    // The camera supplies the view and projection; not owned.
    explicit FrustumClipping(Camera* camera = nullptr) : m_pCamera(camera) {}
    void SetCamera(Camera* camera) { m_pCamera = camera; }

    // Takes the source's layout and counts, makes the output buffers and copies the indices.
    void Init(const std::shared_ptr<CManagedVertexBuffer>& vertices, const std::shared_ptr<CManagedIndexBuffer>& indices);
    // Clips every source triangle against the camera's frustum in the world matrix's object space.
    // Without a camera, a source or writable output, the output stays empty.
    void Clip(const D3DXMATRIX& world);
    // Sutherland-Hodgman over the six planes; writes the polygon's indices and returns their count,
    // 0 when the polygon vanished or would not fit.
    uint32_t ClipPolygon(uint16_t* out, const uint16_t* triangle, const FrustumPlanes& planes, uint8_t* vertexData);

    const std::shared_ptr<CManagedVertexBuffer>& GetVertexBuffer() const { return m_pVertexBuffer; }
    const std::shared_ptr<CManagedIndexBuffer>& GetIndexBuffer() const { return m_pIndexBuffer; }
    uint32_t GetVertexCount() const { return m_uVertexCount; }
    uint32_t GetIndexCount() const { return m_uIndexCount; }
    const VertexLayout& GetLayout() const { return m_Layout; }

private:
    // Appends a vertex t of the way from a to b; false when the output is full.
    bool AddInterpolatedVertex(uint8_t* vertexData, uint16_t a, uint16_t b, float t, uint16_t& index);
    D3DXVECTOR3 GetPosition(const uint8_t* vertexData, uint16_t index) const;
    void AppendFan(const uint16_t* polygon, uint32_t count, uint16_t* indices);

    Camera* m_pCamera;
    uint32_t m_uIndexCapacity = 0;
    uint32_t m_uVertexCapacity = 0;
    uint32_t m_uSourceVertexCount = 0;
    uint32_t m_uSourceIndexCount = 0;
    std::shared_ptr<CManagedVertexBuffer> m_pSourceVertices;
    std::vector<uint16_t> m_SourceIndices;
    uint32_t m_uVertexCount = 0;
    uint32_t m_uIndexCount = 0;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexBuffer;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexBuffer;
    VertexLayout m_Layout;
    uint32_t m_uStride = 0;
    // The float parts of a vertex (position, normal, texture sets, weights) are interpolated, the
    // packed ones (colours, blend indices) taken from the nearer end.
    std::vector<VertexFormat::TElement> m_Elements;
};
