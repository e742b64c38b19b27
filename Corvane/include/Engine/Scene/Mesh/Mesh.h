// One drawable mesh of a geometry object: its vertices and 16-bit indices kept twice (a processor
// copy and pooled vertex and index buffers named after the owner, "<owner>_mesh%02u"), the material
// that draws it, its object-space box, the bone data of skinned meshes, and on demand a copy with
// smoothed normals, a 32-byte tangent stream, a "BoneInfo" bone stream and a triangle octree for
// ray queries. The owning GeomObject sets the world transform and asks the mesh to draw:
//
//   if (!mesh.GetTestVisibility() || mesh.IsInFrustum(true))
//       mesh.Render(device);
//
// Reference counted: hold it through CountedRef<Mesh>. Copies share the vertex and index data and
// the pooled buffers; a clone has vertices of its own.
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/Culling/FrustumPlanes.h"
#include "Engine/Scene/Culling/TriangleOctree.h"
#include "Engine/Utils/RefCounter.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class COccluderSet;
class EffectVariable;
class GeomObject;
class Material;
class Object;
class Scene;
class SoftwareMesh;
class Technique;
struct TangentVertex;

namespace ScenePack
{
class Mesh;
}  // namespace ScenePack

class Mesh : public RefCounter
{
public:
    // A bone of a skinned mesh: the name of the scene object that moves it and its palette slot.
    struct SBone
    {
        std::string strName;
        int32_t iIndex = 0;
    };
    using BoneBinding = SBone;

    // Per vertex of a skinned mesh: three weights (the fourth is 1 - their sum) and four palette
    // indices, 255 marking an empty influence.
    struct SBoneWeights
    {
        float weights[3];
        uint8_t indices[4];
    };
    static_assert(sizeof(SBoneWeights) == 16, "bone records are 16 bytes a vertex");

    static constexpr uint8_t kNoBone = 255;
    static bool IsEmptyInfluence(uint8_t index) { return index == kNoBone; }
    static constexpr uint32_t kMaxVertices = 65535;
    static constexpr uint32_t kTangentStride = 32;
    // D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(0) | D3DFVF_TEXCOORDSIZE4(1): tangent and binormal.
    static constexpr DWORD kTangentFVF = 0xA0200;

    // A mesh of a scene pack mesh frame. The record must have passed FindMeshProblem (MeshCheck.h;
    // the geometry object checks before it builds). Optimise lets the D3DX optimisers reorder
    // faces and vertices (static, unskinned meshes only, while the process-wide switch is on). The
    // material is the scene's of the record's name, or an engine-made one the scene keeps.
    Mesh(const ScenePack::Mesh& record, Scene* scene, GeomObject* owner, uint32_t meshIndex, bool optimize);
    // A mesh of plain vertices and a triangle list (tools and tests); the vertex data holds
    // vertexCount vertices of the format, or it is refused with a log line and leaves the mesh
    // without vertices. Indices beyond the vertices refuse the index list the same way.
    Mesh(const std::string& bufferName, DWORD fvf, uint32_t vertexCount, const void* vertices, uint32_t byteSize,
         const std::vector<uint16_t>& indices = {});
    // A mesh whose record failed its checks: it was logged, holds no vertices and draws nothing.
    bool IsRefused() const { return m_bRefused; }
    // Member-wise: shares the source's data and pooled buffers.
    Mesh(const Mesh& source);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh() override;

    // Everything but the reference count; data and buffers are shared.
    Mesh& CopyFrom(const Mesh& source);
    // A copy with vertex data and a vertex buffer of its own ("<owner>_mesh%02u_clone"); indices
    // and tangent streams stay shared. The caller gives it its owner.
    CountedRef<Mesh> Clone() const;

    // Owner and position among the owner's meshes, which name the buffers.
    void SetOwner(GeomObject* owner, uint32_t meshIndex);
    GeomObject* GetOwner() const { return m_pOwner; }
    uint32_t GetMeshIndex() const { return m_uMeshIndex; }
    // "<owner>_mesh%02u".
    std::string GetBufferName() const;

    // Vertex data.
    DWORD GetFVF() const { return m_dwFVF; }
    uint32_t GetVertexCount() const { return m_uVertexCount; }
    uint32_t GetVertexSize() const { return m_uStride; }
    uint32_t GetStride() const { return m_uStride; }
    uint32_t GetFaceCount() const { return m_uFaceCount; }
    uint32_t GetIndexCount() const { return m_uFaceCount * 3; }
    // Index i of the processor copy; 0 past the end.
    uint16_t GetIndex(uint32_t i) const;
    // Position of a vertex as drawn: the first three floats of its record in the vertex buffer's
    // copy.
    D3DXVECTOR3 GetVertexPosition(uint32_t index) const;
    // The vertices as loaded (split for tangent space once built).
    const std::vector<uint8_t>& GetVertexData() const { return *m_pVertexData; }
    const std::vector<uint16_t>& GetIndexData() const { return *m_pIndexData; }
    // Null without vertices.
    const std::shared_ptr<CManagedVertexBuffer>& GetVertexBuffer() const { return m_pVertexBuffer; }
    const std::shared_ptr<CManagedIndexBuffer>& GetIndexBuffer() const { return m_pIndexBuffer; }
    // Uploads and returns the Direct3D buffer that holds the vertices (null without vertices or
    // device).
    IDirect3DVertexBuffer9* GetDeviceVertexBuffer() const;
    // True when the first one's uploaded Direct3D vertex buffer has the lower address.
    static bool CompareByVertexBuffer(const Mesh& a, const Mesh& b);
    void ReleaseBuffers();

    // Bounds: component-wise minimum and maximum of the vertex positions transformed by the
    // matrix, starting at +/-3.4028235e38, which is what a mesh without vertices answers.
    D3DXVECTOR3 GetBoundingMin(const D3DXMATRIX& matrix) const;
    D3DXVECTOR3 GetBoundingMax(const D3DXMATRIX& matrix) const;
    // The box of the loaded vertices: (min), (max), then the other six corners.
    const std::vector<D3DXVECTOR3>& GetCorners() const { return m_Corners; }
    const D3DXVECTOR3& GetLocalMin() const { return m_BoundingMin; }
    const D3DXVECTOR3& GetLocalMax() const { return m_BoundingMax; }
    // D3DXVec3Minimize or D3DXVec3Maximize.
    using BoundStep = D3DXVECTOR3* (*)(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*);

    // Material. Setting one also sets the transparent flag (an Alpha or a DiffuseAlpha map); null
    // only clears the pointer.
    void SetMaterial(Material* material);
    Material* GetMaterial() const { return m_pMaterial; }
    void SetTransparent(bool on) { m_bTransparent = on; }
    bool IsTransparent() const { return m_bTransparent; }

    // Smoothed normals: the owner's name matched a smoothing pattern of the scene. The mark selects
    // the smoothed vertex data and the second tangent stream.
    bool GetSmoothingMark() const { return m_bSmoothingMark; }
    // Changes the mark and shows the vertex data it selects.
    void SetSmoothingMark(bool on);
    void BuildSmoothedNormals();
    // Copies the vertex data the request selects (smoothed only with the mark) into the vertex
    // buffer; nothing when the request is the current one.
    void SelectVertexVariant(bool request);
    bool GetCurrentVariant() const { return m_bCurrentVariant; }

    // A new vertex buffer (and tangent buffer) with this usage replaces one of another usage;
    // every buffer allocated later takes it too.
    void SetVertexBufferUsage(DWORD usage);
    DWORD GetVertexBufferUsage() const;

    // Mesh frames: position and normal of every vertex become (1 - t) a + t b. Software meshes of
    // another vertex count than the loaded mesh are refused with a log line.
    void BlendVertexFrames(float t, const SoftwareMesh& a, const SoftwareMesh& b);

    // Skinning.
    void SetSkinned(bool on);
    bool IsSkinned() const { return m_bSkinned; }
    bool HasBoneData() const { return !m_BoneData.empty(); }
    const std::vector<SBoneWeights>& GetBoneData() const { return m_BoneData; }
    void CreateBoneInfoBuffer();
    const std::shared_ptr<CManagedVertexBuffer>& GetBoneInfoBuffer() const { return m_pBoneInfoBuffer; }
    void SetBones(const std::vector<SBone>& bones);
    const std::vector<SBone>& GetBones() const { return m_Bones; }
    bool HasBones() const { return !m_Bones.empty(); }
    uint32_t GetBoneCount() const { return static_cast<uint32_t>(m_Bones.size()); }
    const SBone& GetBone(uint32_t i) const { return m_Bones[i]; }
    int32_t GetBoneIndex(uint32_t i) const { return m_Bones[i].iIndex; }
    void AppendBoneNameSuffix(const std::string& suffix);
    void RenameBone(const std::string& name, const SBone& bone);
    // Looks the bone objects up in the scene and computes their rest offsets. A bone the scene
    // lacks is logged once and stays at rest (identity).
    void BindBones();
    // Hands the palette to the technique's "BoneMatrices" and binds the bone stream; returns the
    // next free stream.
    uint32_t ApplySkinning(IDirect3DDevice9* device, uint32_t stream);
    const std::vector<D3DXVECTOR4>& GetBonePalette() const { return m_BonePalette; }
    const std::vector<Object*>& GetBoneObjects() const { return m_BoneObjects; }

    // Export into another buffer, converting position, normal, colour and the first three texture
    // sets when the formats differ (0 = the mesh's own).
    void CopyVerticesTo(void* destination, uint32_t byteSize, DWORD fvf) const;
    HRESULT FillVertexBuffer(IDirect3DVertexBuffer9* buffer) const;
    void CopyIndicesTo(void* destination, uint32_t byteSize) const;
    HRESULT FillIndexBuffer(IDirect3DIndexBuffer9* buffer) const;
    // Nothing fills the remap table: answers the key.
    uint32_t LookupIndexRemap(uint32_t key) const;

    // Tangent space (MeshTangents.cpp).
    // Builds (or reads from the cache) the tangent stream of the mesh's variant.
    void EnsureTangents();
    // EnsureTangents when the material's technique reads tangents and no stream exists yet.
    void PrepareTangents();
    void BuildTangents(bool variant, bool loaded);
    bool LoadTangentCache(bool variant);
    void SaveTangentCache(bool variant);
    bool WriteRemapFile(const std::string& path) const;
    bool ReadRemapFile(const std::string& path);
    // "<owner>_<mesh index>" and the variant's extension: ".mend"/".mends", ".tbn"/".tbns".
    std::string GetTangentCacheName(bool variant, bool remap) const;
    const std::shared_ptr<CManagedVertexBuffer>& GetTangentBuffer(bool variant) const
    {
        return m_pTangentBuffers[variant ? 1 : 0];
    }
    const std::vector<uint32_t>& GetNewToOldMap() const { return m_NewToOld; }
    // True after a tangent build was refused (a format without normal or texture set, or more than
    // 65535 vertices after the split): the mesh no longer draws with techniques that read tangents.
    bool AreTangentsRefused() const { return m_bTangentsRefused; }
    static void SetUseTangentCache(bool on);
    static bool GetUseTangentCache();

    // Rays (MeshRay.cpp). World-space ray; the nearest hit over all triangles, or through the
    // octree once built the first hit met (the face index is then left alone). Only hits at or
    // ahead of the origin count.
    bool IntersectRay(D3DXVECTOR3& hit, uint32_t& face, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                      const D3DXMATRIX& world) const;
    bool IntersectRay(D3DXVECTOR3& hit, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                      const D3DXMATRIX& world) const;
    // The same query in one record (for callers that pass queries around).
    struct SRayQuery
    {
        D3DXVECTOR3* pHit;
        uint32_t* pFace;
        D3DXVECTOR3 Origin;
        D3DXVECTOR3 Direction;
        const D3DXMATRIX* pWorld;
    };
    bool IntersectRayThunk(const SRayQuery& query) const
    {
        return IntersectRay(*query.pHit, *query.pFace, query.Origin, query.Direction, *query.pWorld);
    }
    void BuildTriangleOctree();
    const TriangleOctreeNode& GetTriangleOctree() const { return m_TriangleOctree; }

    // Drawing (MeshRender.cpp). The caller sets the world transform first.
    void Render(IDirect3DDevice9* device);
    // Against the current camera's planes through the device manager's world transform; cached
    // while both stay bit for bit the same. Without recompute the last answer.
    bool IsInFrustum(bool recompute);
    bool UpdateFrustumVisibility() { return IsInFrustum(true); }
    void TestOcclusion(IDirect3DDevice9* device);
    bool IsOccluded();
    bool IsOccludedFlag() const { return m_bOccluded; }
    bool IsBoxInsidePlanes(const FrustumPlanes& planes) const;
    // Sorts the triangles by their mean distance from the eye (far first or near first).
    void SortTriangles(const D3DXVECTOR3& eye, const D3DXMATRIX& world, bool farFirst);
    void DumpMeshInfo(const std::string& folder);
    void DrawDebugVectors();
    void DrawOctree(const D3DXMATRIX& matrix) const;
    void DrawBoneBoxes() const;
    // The technique of the last draw is "OmniPass".
    bool IsOmniPassTechnique() const { return m_bOmniPassTechnique; }

    // Switches.
    void SetTestVisibility(bool on) { m_bTestVisibility = on; }
    bool GetTestVisibility() const { return m_bTestVisibility; }
    void SetOccluderSet(COccluderSet* occluders) { m_pOccluders = occluders; }
    COccluderSet* GetOccluderSet() const { return m_pOccluders; }
    void SetDumpRenderInfo(bool on) { m_bDumpRenderInfo = on; }
    // Fixed function: before each pass the mesh sets its FVF and no vertex shader.
    bool SetUseVertexShader(bool on)
    {
        m_bFixedFunction = !on;
        return m_bFixedFunction;
    }
    void SetFixedFunctionVertices(bool on) { m_bFixedFunction = on; }
    bool GetFixedFunctionVertices() const { return m_bFixedFunction; }
    // Off: one draw with the device states as they stand, no material.
    void SetUseMaterial(bool on) { m_bUseMaterial = on; }
    bool GetUseMaterial() const { return m_bUseMaterial; }
    // 0 leaves the device's cull mode alone.
    void SetCullMode(DWORD mode) { m_dwCullMode = mode; }
    DWORD GetCullMode() const { return m_dwCullMode; }

    // The process-wide optimisation switch (on at start); the pond clears it before loading so that
    // its meshes keep the pack's order.
    static void DisableOptimization();
    static bool IsOptimizationEnabled();
    // Whether D3DXOptimizeFaces and D3DXOptimizeVertices work here: asked once, on a tiny mesh,
    // behind a guard (some platforms ship them as stubs that raise an exception); logged once when
    // they do not.
    static bool CanPlatformOptimize();

    // Length of the mesh debug vectors (normals, tangents); 0.01 until set.
    static void SetDebugVectorsLength(float length);
    static float GetDebugVectorsLength();

private:
    void LoadFromScenePack(const ScenePack::Mesh& record, Scene* scene, bool optimize);
    void SplitBoneData();
    void CreateBuffers(bool optimize);
    bool OptimizeFaces(std::vector<uint16_t>& indices) const;
    bool OptimizeVertices(std::vector<uint16_t>& indices, std::vector<uint8_t>& vertices) const;
    void BindMaterial(const std::string& name, Scene* scene);
    void ComputeBounds();
    DWORD GetAllocationUsage(DWORD base) const;
    std::shared_ptr<CManagedVertexBuffer> AllocateVertexBuffer(uint32_t size, DWORD fvf, DWORD usage,
                                                               const std::string& name) const;
    const std::vector<uint8_t>& GetVariantData(bool variant) const;
    D3DXVECTOR3 GetBound(const D3DXMATRIX& matrix, BoundStep step, float start) const;
    bool NeedsTangentStream(Technique* technique) const;
    void FillTangentVertices(bool variant, std::vector<TangentVertex>& records,
                             const std::vector<uint32_t>& newToOld) const;
    void RemapVertexData(std::vector<uint8_t>& data, const std::vector<uint32_t>& newToOld) const;
    void RebuildVertexBuffer(const std::vector<TangentVertex>& records, bool variant,
                             const std::vector<uint32_t>& newToOld);
    void RebuildIndexBuffer(const std::vector<uint32_t>& indices);
    void BuildTangentStream(bool variant, const std::vector<TangentVertex>& records);
    bool CheckTangentLayout(uint32_t& texCoordOffset) const;
    void RefuseTangents(const char* reason);
    void RenderPass(IDirect3DDevice9* device, uint32_t pass, Technique* technique);
    uint32_t BindTangentStream(IDirect3DDevice9* device, Technique* technique);
    void UpdateBonePalette();

    std::shared_ptr<std::vector<uint8_t>> m_pVertexData;
    std::vector<uint8_t> m_SmoothedVertexData;
    std::map<uint32_t, uint32_t> m_RemapTable;
    bool m_bSmoothedDataBuilt = false;
    uint32_t m_uVertexCount = 0;
    std::shared_ptr<std::vector<uint16_t>> m_pIndexData;
    uint32_t m_uFaceCount = 0;
    Material* m_pMaterial = nullptr;
    // The engine-made material of a mesh loaded without a scene to keep it.
    std::shared_ptr<Material> m_pOwnMaterial;
    Technique* m_pLastTechnique = nullptr;
    bool m_bOmniPassTechnique = false;
    DWORD m_dwFVF = 0;
    std::vector<SBoneWeights> m_BoneData;
    bool m_bTransparent = false;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexBuffer;
    uint32_t m_uStride = 0;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexBuffer;
    DWORD m_dwCullMode = 0;
    D3DXVECTOR3 m_BoundingMin;
    D3DXVECTOR3 m_BoundingMax;
    std::vector<D3DXVECTOR3> m_Corners;
    FrustumPlanes m_CachedPlanes;
    bool m_bCachedInFrustum = false;
    D3DXMATRIX m_CachedWorld;
    bool m_bTestVisibility = true;
    bool m_bFixedFunction = true;
    bool m_bUseMaterial = true;
    std::vector<SBone> m_Bones;
    bool m_bDumpRenderInfo = false;
    GeomObject* m_pOwner = nullptr;
    uint32_t m_uMeshIndex = 0;
    // Name of a mesh without owner.
    std::string m_strBufferName;
    std::array<std::shared_ptr<CManagedVertexBuffer>, 2> m_pTangentBuffers;
    bool m_bCurrentVariant = false;
    COccluderSet* m_pOccluders = nullptr;
    bool m_bOccluded = false;
    std::vector<uint32_t> m_NewToOld;
    std::vector<uint32_t> m_IndexList;
    bool m_bUsageOverride = false;
    DWORD m_dwOverrideUsage = 0;
    std::vector<D3DXVECTOR3> m_Positions;
    TriangleOctreeNode m_TriangleOctree;
    Scene* m_pScene = nullptr;
    std::shared_ptr<CManagedVertexBuffer> m_pBoneInfoBuffer;
    std::vector<D3DXMATRIX> m_BoneOffsets;
    std::vector<Object*> m_BoneObjects;
    std::vector<D3DXVECTOR4> m_BonePalette;
    bool m_bSkinned = false;
    Material* m_pSkinningMaterial = nullptr;
    std::weak_ptr<EffectVariable> m_pBoneMatrixVariable;
    bool m_bBonesBound = false;
    bool m_bSmoothingMark = false;
    bool m_bTangentsRefused = false;
    bool m_bMissingBonesLogged = false;
    bool m_bRefused = false;
};

// Sorts the triangles (three 16-bit indices each) by the mean distance of their corners, placed by
// the world matrix, from the eye: far first or near first.
void SortTrianglesByDistance(const D3DXVECTOR3& eye, const D3DXMATRIX& world, bool farFirst, const uint8_t* positions,
                             uint32_t vertexCount, uint32_t stride, uint16_t* triangles, uint32_t triangleCount);
