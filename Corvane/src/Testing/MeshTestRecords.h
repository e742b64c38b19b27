// Scene-pack mesh and geometry records for the mesh, geometry-object and render-queue tests.
#pragma once

#include "Scene.pb.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Position, normal and one texture set: D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1.
struct STestVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// Matches the STestVertex layout of three position floats, three normal floats and two texture
// floats, so each vertex is 32 bytes.
constexpr DWORD kTestVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Position, three weights, four palette indices, normal, one texture set.
struct SSkinnedVertex
{
    float x, y, z;
    float w0, w1, w2;
    // The four palette indices fill the fourth blend slot that D3DFVF_LASTBETA_UBYTE4 reads as
    // bytes, so the vertex is 48 bytes with no padding.
    uint8_t bones[4];
    float nx, ny, nz;
    float u, v;
};
constexpr DWORD kSkinnedFormat = D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;

template <typename Vertex>
std::string VertexBytes(const std::vector<Vertex>& vertices)
{
    // Copies the vertices' raw bytes in memory order, so the struct layout must match the format
    // the record declares.
    return std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * sizeof(Vertex));
}

inline std::string IndexBytes(const std::vector<uint16_t>& indices)
{
    return std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * sizeof(uint16_t));
}

// The vertex count is passed separately because the vertex bytes carry no count. The index count
// comes from the vector, so three indices give a count of 3 and 6 bytes.
inline ScenePack::Mesh MeshRecord(DWORD fvf, const std::string& vertices, int32_t vertexCount,
                                  const std::vector<uint16_t>& indices, const std::string& material = "Stone")
{
    ScenePack::Mesh mesh;
    mesh.set_materialname(material);
    mesh.set_vertexformat(static_cast<int32_t>(fvf));
    mesh.set_numvertices(vertexCount);
    mesh.set_vertices(vertices);
    mesh.set_numindices(static_cast<int32_t>(indices.size()));
    mesh.set_indices(IndexBytes(indices));
    return mesh;
}

inline ScenePack::Mesh MeshRecord(const std::vector<STestVertex>& vertices, const std::vector<uint16_t>& indices,
                                  const std::string& material = "Stone")
{
    // Takes the count from the vector, so Triangle gives 3 vertices and 96 bytes.
    return MeshRecord(kTestVertexFormat, VertexBytes(vertices), static_cast<int32_t>(vertices.size()), indices,
                      material);
}

// A triangle in the plane z = height, facing +z, with texture coordinates along x and y.
inline std::vector<STestVertex> Triangle(float height, float offset = 0.0f)
{
    // Offset shifts only x, so offset 2 puts the corners at (2,0), (3,0) and (2,1).
    return {{offset + 0, 0, height, 0, 0, 1, 0, 0},
            {offset + 1, 0, height, 0, 0, 1, 1, 0},
            {offset + 0, 1, height, 0, 0, 1, 0, 1}};
}

// A square of two triangles in the plane z = height.
inline std::vector<STestVertex> Square(float height, float size = 1.0f)
{
    // Returns only the four corners, so the two triangles come from the index list the caller
    // passes. Size is a half-width: size 1 spans -1 to 1 on each axis.
    return {{-size, -size, height, 0, 0, 1, 0, 0},
            {size, -size, height, 0, 0, 1, 1, 0},
            {size, size, height, 0, 0, 1, 1, 1},
            {-size, size, height, 0, 0, 1, 0, 1}};
}

inline ScenePack::GeomObject GeomRecord(const std::string& name, const std::vector<ScenePack::MeshFrame>& frames)
{
    ScenePack::GeomObject object;
    object.mutable_object()->set_name(name);
    // Frames are copied in the order given.
    for (const ScenePack::MeshFrame& frame : frames)
        *object.add_meshframe() = frame;
    return object;
}

inline ScenePack::MeshFrame MeshFrame(int32_t time, const std::vector<ScenePack::Mesh>& meshes)
{
    ScenePack::MeshFrame frame;
    frame.set_time(time);
    for (const ScenePack::Mesh& mesh : meshes)
        *frame.add_mesh() = mesh;
    return frame;
}
