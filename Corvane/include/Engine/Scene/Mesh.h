// One drawable mesh of a geometry object: its vertices in a pooled vertex buffer (whose local copy
// is the processor-side copy), its bones, its object-space bounds and what culling reads of it.
// This is the part of the mesh the scene math needs (bounds, vertex access for the vertex
// modifiers, the per-mesh culling switch and the occluder set); drawing, materials and tangent
// streams join it with the mesh code. Reference counted: hold it through CountedRef<Mesh>.
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Utils/RefCounter.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COccluderSet;

class Mesh : public RefCounter
{
public:
    struct SBone
    {
        std::string strName;
        int32_t iIndex = 0;
    };

    // The vertex data holds vertexCount vertices of the format (its size from VertexFormat); data
    // of another size is refused with a log line and leaves the mesh without vertices.
    Mesh(const std::string& bufferName, DWORD fvf, uint32_t vertexCount, const void* vertices, uint32_t byteSize);

    DWORD GetFVF() const { return m_dwFVF; }
    uint32_t GetVertexCount() const { return m_uVertexCount; }
    uint32_t GetStride() const { return m_uStride; }
    // Null without vertices.
    const std::shared_ptr<CManagedVertexBuffer>& GetVertexBuffer() const { return m_pVertexBuffer; }
    // Position of a vertex: the first three floats of its record.
    D3DXVECTOR3 GetVertexPosition(uint32_t index) const;

    void SetBones(const std::vector<SBone>& bones) { m_Bones = bones; }
    const std::vector<SBone>& GetBones() const { return m_Bones; }
    bool HasBones() const { return !m_Bones.empty(); }

    // Whether drawing tests the mesh against the frustum and the occluders first.
    void SetTestVisibility(bool on) { m_bTestVisibility = on; }
    bool GetTestVisibility() const { return m_bTestVisibility; }
    void SetOccluderSet(COccluderSet* occluders) { m_pOccluders = occluders; }
    COccluderSet* GetOccluderSet() const { return m_pOccluders; }

    // Component-wise minimum and maximum of the vertex positions transformed by the matrix; they
    // start at +/-3.4028235e38, which is what a mesh without vertices answers.
    D3DXVECTOR3 GetBoundingMin(const D3DXMATRIX& matrix) const;
    D3DXVECTOR3 GetBoundingMax(const D3DXMATRIX& matrix) const;

    // A new vertex buffer of the same size, format, pool and name with this usage, holding the old
    // buffer's data, replaces the old one when the usage differs.
    void SetVertexBufferUsage(DWORD usage);

    // Length of the mesh debug vectors (normals, tangents); 0.01 until set.
    static void SetDebugVectorsLength(float length);
    static float GetDebugVectorsLength();

    // D3DXVec3Minimize or D3DXVec3Maximize.
    using BoundStep = D3DXVECTOR3* (*)(D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*);

private:
    D3DXVECTOR3 GetBound(const D3DXMATRIX& matrix, BoundStep step, float start) const;

    std::string m_strBufferName;
    DWORD m_dwFVF;
    uint32_t m_uVertexCount = 0;
    uint32_t m_uStride = 0;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexBuffer;
    std::vector<SBone> m_Bones;
    bool m_bTestVisibility = true;
    COccluderSet* m_pOccluders = nullptr;
};
