// Drawing a mesh: one draw per pass of its material's technique with the vertex stream, the tangent
// stream when a pass reads tangents and the bone stream of skinned meshes; the frustum and occluder
// tests that come before; the triangle sort; the debug outputs.
#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Overlay/OverlayColor.h"
#include "Engine/Overlay/DeviceStateDump.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Culling/OccluderSet.h"
#include "Engine/Scene/Graph/RenderStatistics.h"
#include "Engine/Utils/Log.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
using DebugColor::kBlue;
using DebugColor::kGreen;
using DebugColor::kRed;
using DebugColor::kWhite;
// Stream 1 holds the per-vertex tangent records. BindTangentStream returns the next free stream
// for the bone data: 1 when no tangents are bound, 2 when they are.
constexpr uint32_t kTangentStream = 1;
constexpr uint32_t kBoneStride = 16;
// This is one third. Multiplying the sum of a triangle's three vertex distances by it gives their
// mean.
constexpr float kMeanFactor = 0.33333334f;

// The deleter lets DumpMeshInfo return early without leaking the file. std::unique_ptr never calls
// it on a null pointer, so a failed fopen is not closed.
struct FileCloser
{
    void operator()(FILE* file) const { fclose(file); }
};

// The frustum and occlusion tests read the world matrix held by the device manager, not the
// owner's matrix. They therefore test the transform that the next draw will use.
const D3DXMATRIX& GetDeviceWorld()
{
    return *static_cast<const D3DXMATRIX*>(CDeviceManager::GetInstance()->GetTransform(D3DTS_WORLD));
}

// Some corner lies strictly in front of the plane (a NaN does not).
bool AnyCornerInFront(const D3DXPLANE& plane, const D3DXVECTOR3* corners, size_t count)
{
    // The loop returns at the first corner with a positive distance. An empty range gives false.
    for (size_t i = 0; i < count; ++i)
        if (PlaneDistance(plane, corners[i]) > 0.0f)
            return true;
    return false;
}

// The eight box corners, placed; on the stack, so that culling allocates nothing.
using PlacedCorners = std::array<D3DXVECTOR3, 8>;

// A box is culled only when a single plane has all eight corners on or behind it. A box that lies
// outside the frustum across a corner, with each plane seeing some corner in front, is kept. The
// test is conservative.
bool CornersInsidePlanes(const FrustumPlanes& planes, const PlacedCorners& corners)
{
    for (const D3DXPLANE& plane : planes)
        if (!AnyCornerInFront(plane, corners.data(), corners.size()))
            return false;
    return true;
}

// D3DXVec3TransformCoord applies the full matrix, including translation, and divides by w. At most
// eight corners are placed.
PlacedCorners TransformCorners(const std::vector<D3DXVECTOR3>& corners, const D3DXMATRIX& matrix)
{
    PlacedCorners placed;
    for (size_t i = 0; i < placed.size() && i < corners.size(); ++i)
        D3DXVec3TransformCoord(&placed[i], &corners[i], &matrix);
    return placed;
}
}  // namespace

// Each vertex is placed by `world` and measured from `eye` once. Triangles are then ordered by the
// mean distance of their three vertices, and the index triples are written back in place. For
// vertex distances 2, 4 and 6 the key is 4. An index at or past vertexCount counts as distance 0.
// farFirst puts the farthest triangle first.
void SortTrianglesByDistance(const D3DXVECTOR3& eye, const D3DXMATRIX& world, bool farFirst, const uint8_t* positions,
                             uint32_t vertexCount, uint32_t stride, uint16_t* triangles, uint32_t triangleCount)
{
    std::vector<float> distance(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        D3DXVECTOR3 position;
        // Positions are taken from the first 12 bytes of each record at `stride`. memcpy avoids
        // reading floats through a byte pointer that may be misaligned.
        std::memcpy(&position, positions + size_t(v) * stride, sizeof(position));
        D3DXVECTOR3 placed;
        D3DXVec3TransformCoord(&placed, &position, &world);
        const D3DXVECTOR3 offset = placed - eye;
        distance[v] = D3DXVec3Length(&offset);
    }
    struct STriangle
    {
        uint16_t indices[3];
        float mean;
    };
    std::vector<STriangle> sorted(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        STriangle& triangle = sorted[t];
        // The triple is copied next to its key so that std::sort moves the indices and the key
        // together.
        std::memcpy(triangle.indices, triangles + 3 * t, sizeof(triangle.indices));
        float sum = 0;
        for (const uint16_t index : triangle.indices)
            sum += index < vertexCount ? distance[index] : 0.0f;
        triangle.mean = sum * kMeanFactor;
    }
    // std::sort is not stable, so triangles with equal means may come out in any order.
    std::sort(sorted.begin(), sorted.end(), [farFirst](const STriangle& a, const STriangle& b) {
        return farFirst ? a.mean > b.mean : a.mean < b.mean;
    });
    for (uint32_t t = 0; t < triangleCount; ++t)
        std::memcpy(triangles + 3 * t, sorted[t].indices, sizeof(sorted[t].indices));
}

bool Mesh::NeedsTangentStream(Technique* technique) const
{
    return technique && technique->NeedsTangentStream();
}

// Without a material in use, the mesh takes one pass with whatever states the device already has.
// With a material, it takes one pass per pass of the material. The vertex variant is chosen before
// the early returns, so it tracks the smoothing mark and technique even when nothing is drawn.
void Mesh::Render(IDirect3DDevice9* device)
{
    Material* const material = m_bUseMaterial ? m_pMaterial : nullptr;
    uint32_t passCount = 1;
    if (material)
        passCount = material->GetPassCount();
    // The tangent stream follows the material's technique even while the mesh draws without it.
    Technique* const technique = m_pMaterial ? m_pMaterial->GetTechnique() : nullptr;
    // The name comparison runs only when the technique changes. While the material is switched
    // off, the OmniPass flag keeps its last value.
    if (material && technique && technique != m_pLastTechnique)
    {
        m_pLastTechnique = technique;
        m_bOmniPassTechnique = technique->GetName() == "OmniPass";
    }
    SelectVertexVariant(m_bSmoothingMark && m_bOmniPassTechnique);
    if (passCount == 0 || !m_pVertexBuffer || !m_pIndexBuffer || m_uFaceCount == 0)
        return;
    // The tangent buffer is built lazily, on the first draw whose technique reads tangents.
    if (NeedsTangentStream(technique) && !GetTangentBuffer(m_bSmoothingMark))
        EnsureTangents();
    // If the mesh refused tangents, no pass is drawn at all, rather than drawing passes with an
    // empty stream.
    if (NeedsTangentStream(technique) && m_bTangentsRefused)
        return;
    for (uint32_t pass = 0; pass < passCount; ++pass)
        RenderPass(device, pass, technique);
}

// When tangents are not bound, stream 1 is cleared so that a buffer left there by an earlier mesh
// is not read.
uint32_t Mesh::BindTangentStream(IDirect3DDevice9* device, Technique* technique)
{
    const std::shared_ptr<CManagedVertexBuffer>& tangents = GetTangentBuffer(m_bSmoothingMark);
    if (!NeedsTangentStream(technique) || !tangents)
    {
        device->SetStreamSource(kTangentStream, nullptr, 0, 0);
        return kTangentStream;
    }
    IDirect3DVertexBuffer9* const buffer = tangents->GetBuffer();
    device->SetStreamSource(kTangentStream, buffer, tangents->GetOffset(), kTangentStride);
    return kTangentStream + 1;
}

// PushStates and PopStates bracket the whole pass, so the cull mode and the material's pass states
// end with this draw. The fixed-function FVF and the null shader are set before BeginPass, so the
// pass can still replace them.
void Mesh::RenderPass(IDirect3DDevice9* device, uint32_t pass, Technique* technique)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    manager.PushStates();
    const uint32_t nextStream = BindTangentStream(device, technique);
    // A mesh that is not skinned clears the stream after the tangents, so no bone data from
    // another mesh stays bound.
    if (m_bSkinned && m_pBoneInfoBuffer)
        ApplySkinning(device, nextStream);
    else
        device->SetStreamSource(nextStream, nullptr, 0, 0);
    if (m_bFixedFunction)
    {
        device->SetFVF(m_dwFVF);
        device->SetVertexShader(nullptr);
    }
    if (m_bUseMaterial && m_pMaterial)
        m_pMaterial->BeginPass(device, pass);
    // A cull mode of zero leaves whatever the pass set.
    if (m_dwCullMode != 0)
        manager.SetRenderState(D3DRS_CULLMODE, m_dwCullMode);
    if (m_bDumpRenderInfo)
    {
        const std::string owner = m_pOwner ? m_pOwner->GetName() : m_strBufferName;
        LogPrint(GlobalLog, "Out render information %u mesh of %s object\n", m_uMeshIndex, owner.c_str());
        const std::string name = FormatTemp("%s_Mesh%02u_Pass%02u", owner.c_str(), m_uMeshIndex, pass);
        DumpDeviceState(name);
        DumpMeshInfo(GetDeviceStateDumpFolder(std::string(), name));
    }
    IDirect3DIndexBuffer9* const indices = m_pIndexBuffer->GetBuffer();
    IDirect3DVertexBuffer9* const vertices = m_pVertexBuffer->GetBuffer();
    if (indices && vertices)
    {
        device->SetIndices(indices);
        device->SetStreamSource(0, vertices, m_pVertexBuffer->GetOffset(), m_uStride);
        const uint32_t startIndex = m_pIndexBuffer->GetStartIndex();
        if (manager.UpdateClipPlane())
        {
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_uVertexCount, startIndex, 1);
            manager.UpdateClipPlane();
        }
        // The base vertex is 0 here because the vertex buffer's offset is given to
        // SetStreamSource. Each pass adds one draw call and m_uFaceCount faces, so one triangle
        // under a two-pass material counts 2 and 2.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_uVertexCount, startIndex, m_uFaceCount);
        RenderStatistics::AddFaces(m_uFaceCount);
        RenderStatistics::AddDrawCall();
    }
    manager.PopStates();
}

// With `recompute` false, the last answer is returned unchanged. Otherwise the planes and the
// world matrix are compared byte by byte with the cached copies. A match returns the cached
// answer; any bit difference recomputes and stores the new inputs.
bool Mesh::IsInFrustum(bool recompute)
{
    if (!recompute)
        return m_bCachedInFrustum;
    const FrustumPlanes& planes = Camera::GetFrustumPlanes();
    const D3DXMATRIX& world = GetDeviceWorld();
    if (std::memcmp(planes.data(), m_CachedPlanes.data(), sizeof(FrustumPlanes)) == 0 &&
        std::memcmp(&world, &m_CachedWorld, sizeof(D3DXMATRIX)) == 0)
        return m_bCachedInFrustum;
    m_CachedPlanes = planes;
    m_CachedWorld = world;
    m_bCachedInFrustum = CornersInsidePlanes(planes, TransformCorners(m_Corners, world));
    return m_bCachedInFrustum;
}

// This test uses the owner's world matrix, or identity without an owner, and caches nothing,
// unlike IsInFrustum.
bool Mesh::IsBoxInsidePlanes(const FrustumPlanes& planes) const
{
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (m_pOwner)
        world = m_pOwner->GetWorldMatrix();
    return CornersInsidePlanes(planes, TransformCorners(m_Corners, world));
}

// The mesh counts as occluded as soon as one active occluder has, for each of its planes, no
// corner strictly in front. With no occluder set, an owner that cannot be occluded or no active
// occluders, it stays visible.
void Mesh::TestOcclusion(IDirect3DDevice9* /*device*/)
{
    m_bOccluded = false;
    if (!m_pOccluders || (m_pOwner && !m_pOwner->CanBeOccluded()) || m_pOccluders->GetActiveOccluders().empty())
        return;
    // The cached world transform: a pure device cannot answer GetTransform.
    const PlacedCorners corners = TransformCorners(m_Corners, GetDeviceWorld());
    for (const COccluderSet::SOccluder& occluder : m_pOccluders->GetActiveOccluders())
    {
        const bool hidden = std::none_of(occluder.Planes.begin(), occluder.Planes.end(), [&corners](const D3DXPLANE& plane) {
            return AnyCornerInFront(plane, corners.data(), corners.size());
        });
        if (hidden)
        {
            m_bOccluded = true;
            return;
        }
    }
}

// Each call runs the occlusion test again, so m_bOccluded always reflects the current occluders.
bool Mesh::IsOccluded()
{
    TestOcclusion(CDeviceManager::GetInstance()->GetDevice());
    return m_bOccluded;
}

// Indices are read as 16-bit. The count is capped by the index buffer's size: 60 bytes give 10
// triangles even when m_uFaceCount is 12. Positions come from the vertex buffer's local copy, so a
// missing copy or index data skips the sort.
void Mesh::SortTriangles(const D3DXVECTOR3& eye, const D3DXMATRIX& world, bool farFirst)
{
    if (!m_pVertexBuffer || !m_pIndexBuffer)
        return;
    const uint8_t* const positions = m_pVertexBuffer->GetLocalCopy();
    uint8_t* const indexBytes = m_pIndexBuffer->GetData(true);
    if (!positions || !indexBytes)
        return;
    auto* const triangles = reinterpret_cast<uint16_t*>(indexBytes);
    const uint32_t triangleCount =
        std::min<uint32_t>(m_uFaceCount, m_pIndexBuffer->GetSize() / static_cast<uint32_t>(3 * sizeof(uint16_t)));
    SortTrianglesByDistance(eye, world, farFirst, positions, m_uVertexCount, m_uStride, triangles, triangleCount);
}

// The result of CreateDirectoryA is not checked, so a folder that already exists still gets the
// file. The effect is updated before its technique is read, so the names written are the current
// ones.
void Mesh::DumpMeshInfo(const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    std::unique_ptr<FILE, FileCloser> file(fopen((folder + "\\MeshInfo.txt").c_str(), "wb"));
    if (!file || !m_pMaterial)
        return;
    if (m_pMaterial->NeedsUpdate())
        m_pMaterial->UpdateEffect();
    if (m_pMaterial->IsOmniPass() && m_pMaterial->GetTechnique())
    {
        Technique& ambient = m_pMaterial->GetEffectPart().GetAmbientTechnique();
        fprintf(file.get(), "Ambient effect: %s [%u]\n", ambient.GetName().c_str(),
                static_cast<unsigned>(ambient.GetPassCount()));
    }
    if (Technique* const technique = m_pMaterial->GetTechnique())
        fprintf(file.get(), "Effect: %s; Technique: %s [%u]\n",
                m_pMaterial->GetEffectPart().GetEffect().GetName().c_str(), technique->GetName().c_str(),
                static_cast<unsigned>(technique->GetPassCount()));
}

// The mesh is drawn in flat wireframe. The colour and alpha of stage 0 are taken from a white
// texture factor, and stage 1 is disabled. The states are pushed and popped around this draw.
void Mesh::DrawDebugVectors()
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    IDirect3DDevice9* const device = manager.GetDevice();
    if (!device || !m_pVertexBuffer || !m_pIndexBuffer)
        return;
    manager.PushStates();
    IDirect3DIndexBuffer9* const indices = m_pIndexBuffer->GetBuffer();
    IDirect3DVertexBuffer9* const vertices = m_pVertexBuffer->GetBuffer();
    if (indices && vertices)
    {
        device->SetIndices(indices);
        device->SetStreamSource(0, vertices, 0, m_uStride);
        device->SetFVF(m_dwFVF);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        manager.SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        manager.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        manager.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
        manager.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        manager.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        manager.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Here the stream offset is 0, so the offset is turned into a base vertex instead: 640
        // bytes at stride 32 give 20.
        const INT baseVertex = static_cast<INT>(m_pVertexBuffer->GetOffset() / m_uStride);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, m_uVertexCount,
                                     m_pIndexBuffer->GetStartIndex(), m_uFaceCount);
        RenderStatistics::AddFaces(m_uFaceCount);
    }
    manager.PopStates();

    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (m_pOwner)
        world = m_pOwner->GetWorldMatrix();
    D3DXMATRIX normalMatrix;
    // Normals are turned by the inverse transpose of the world matrix so they stay perpendicular
    // under non-uniform scale. A singular matrix draws no vectors.
    if (!D3DXMatrixInverse(&normalMatrix, nullptr, &world))
        return;
    D3DXMatrixTranspose(&normalMatrix, &normalMatrix);
    const float length = GetDebugVectorsLength();
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    const uint8_t* const data = m_pVertexBuffer->GetLocalCopy();
    const std::shared_ptr<CManagedVertexBuffer>& tangents = GetTangentBuffer(m_bSmoothingMark);
    const bool normals = (m_dwFVF & D3DFVF_NORMAL) != 0;
    for (uint32_t v = 0; v < m_uVertexCount; ++v)
    {
        const uint8_t* const vertex = data + size_t(v) * m_uStride;
        D3DXVECTOR3 position;
        std::memcpy(&position, vertex, sizeof(position));
        D3DXVECTOR3 start;
        D3DXVec3TransformCoord(&start, &position, &world);
        const auto addVector = [&](const void* source, const float* color) {
            D3DXVECTOR3 direction;
            std::memcpy(&direction, source, sizeof(direction));
            D3DXVec3TransformNormal(&direction, &direction, &normalMatrix);
            overlay.AddLine(start, start + length * direction, color);
        };
        // The normal is read from byte 12, right after the position. It is drawn in red.
        if (normals)
            addVector(vertex + 12, kRed);
        // Each tangent record is read only if the buffer is large enough to hold it. Its vectors
        // at bytes 0 and 16 are drawn in green and blue.
        if (tangents && tangents->GetSize() >= (v + 1) * kTangentStride)
        {
            const uint8_t* const record = tangents->GetLocalCopy() + size_t(v) * kTangentStride;
            addVector(record, kGreen);
            addVector(record + 16, kBlue);
        }
    }
}

// The tree is walked with an explicit stack. The children of an empty node are still visited, but
// only nodes that hold triangles get a box. The corners list the lower z face first, then the
// upper, each in the same order around the face.
void Mesh::DrawOctree(const D3DXMATRIX& matrix) const
{
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    std::vector<const TriangleOctreeNode*> pending = {&m_TriangleOctree};
    while (!pending.empty())
    {
        const TriangleOctreeNode* const node = pending.back();
        pending.pop_back();
        for (const TriangleOctreeNode& child : node->children)
            pending.push_back(&child);
        if (node->triangles.empty())
            continue;
        const float h = node->edge / 2;
        const D3DXVECTOR3& c = node->centre;
        const D3DXVECTOR3 local[8] = {{c.x - h, c.y - h, c.z - h}, {c.x + h, c.y - h, c.z - h},
                                      {c.x + h, c.y + h, c.z - h}, {c.x - h, c.y + h, c.z - h},
                                      {c.x - h, c.y - h, c.z + h}, {c.x + h, c.y - h, c.z + h},
                                      {c.x + h, c.y + h, c.z + h}, {c.x - h, c.y + h, c.z + h}};
        D3DXVECTOR3 corners[8];
        for (int i = 0; i < 8; ++i)
            D3DXVec3TransformCoord(&corners[i], &local[i], &matrix);
        overlay.AddBox(corners, kWhite);
    }
}

void Mesh::DrawBoneBoxes() const
{
    const D3DXVECTOR3 extent = m_BoundingMax - m_BoundingMin;
    // For a mesh extent of (4, 2, 10), e is 0.2. Each bone box starts as a 0.2 cube around the
    // origin and grows to cover the local positions of the bone's children.
    const float e = 0.1f * std::min({extent.x, extent.y, extent.z});
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    for (const Object* bone : m_BoneObjects)
    {
        if (!bone)
            continue;
        D3DXVECTOR3 minimum(-e / 2, -e / 2, -e / 2);
        D3DXVECTOR3 maximum(e / 2, e / 2, e / 2);
        for (const Object* child : bone->GetChildren())
        {
            const D3DXVECTOR3 local = child->GetLocalPosition();
            D3DXVec3Minimize(&minimum, &minimum, &local);
            D3DXVec3Maximize(&maximum, &maximum, &local);
        }
        const D3DXVECTOR3 size = maximum - minimum;
        const D3DXMATRIX& orientation = bone->GetWorldMatrix();
        const D3DXVECTOR3 half = size / 2;
        D3DXVECTOR3 turned;
        D3DXVec3TransformNormal(&turned, &half, &orientation);
        // The centre is the bone's translation row plus half the box size turned by the bone's
        // matrix.
        const D3DXVECTOR3 centre(orientation._41 + turned.x, orientation._42 + turned.y, orientation._43 + turned.z);
        overlay.AddOrientedBox(centre, size, orientation, kWhite);
    }
}
