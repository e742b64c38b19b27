// Tangent space of meshes: the stream the builder's records become, the split that must stay within
// 16-bit indices, and the cache files (their names, their bounded reading, a written cache read
// back).
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Utils/Singleton.h"
#include "LogCapture.h"
#include "MeshTestRecords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace
{
CountedRef<Mesh> MakeMesh(const std::string& name, const std::vector<STestVertex>& vertices,
                          const std::vector<uint16_t>& indices)
{
    // The byte size passed is the count times sizeof(STestVertex), in the format
    // kTestVertexFormat.
    return MakeCounted<Mesh>(name, kTestVertexFormat, static_cast<uint32_t>(vertices.size()), vertices.data(),
                             static_cast<uint32_t>(vertices.size() * sizeof(STestVertex)), indices);
}

// Tangent (x, y, z, 1) and binormal (x, y, z, w) of a stream record.
std::vector<float> StreamRecord(const Mesh& mesh, uint32_t index)
{
    // Eight floats are filled from one kTangentStride record of the non-variant stream. Slots 0-2
    // are the tangent, 3 is the constant 1, 4-6 are the binormal and 7 is w.
    std::vector<float> record(8);
    std::memcpy(record.data(), mesh.GetTangentBuffer(false)->GetLocalCopy() + index * Mesh::kTangentStride,
                Mesh::kTangentStride);
    return record;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream writes and closes at the end of the statement, so the file is complete
    // before the test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Words(const std::vector<uint32_t>& words)
{
    // Copies the words in memory byte order, four bytes each, which is the layout the remap reader
    // expects.
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4);
}

class MeshTangents : public ::testing::Test
{
protected:
    void SetUp() override { ResetSingletons(); }
    void TearDown() override
    {
        // The cache switch is process-wide, so it is turned off to keep it from carrying into
        // later tests. The files any test may write are deleted before the folder, because the
        // folder can only be removed once it is empty.
        Mesh::SetUseTangentCache(false);
        for (const char* name : {"Tangents\\Tile_0.mend", "Tangents\\Tile_0.tbn", "Tangents\\Bad_0.mend",
                                 "Tangents\\Bad_0.tbn", "Tangents\\Short_0.mend", "Tangents\\Short_0.tbn"})
            DeleteFileA(name);
        RemoveDirectoryA("Tangents");
        ResetSingletons();
    }
};
}  // namespace

TEST_F(MeshTangents, AFlatSquareGetsOneTangentFrameAVertexAlongItsTextureAxes)
{
    // Only the non-variant stream is built. The square's four vertices and two faces need no
    // split.
    const CountedRef<Mesh> tile = MakeMesh("Tile", Square(0), {0, 1, 2, 2, 3, 0});
    tile->BuildTangents(false, false);
    ASSERT_TRUE(tile->GetTangentBuffer(false));
    EXPECT_FALSE(tile->GetTangentBuffer(true));
    EXPECT_EQ(4u, tile->GetVertexCount()) << "nothing to split";
    EXPECT_EQ(2u, tile->GetFaceCount());
    for (uint32_t v = 0; v < 4; ++v)
    {
        const std::vector<float> record = StreamRecord(*tile, v);
        EXPECT_NEAR(1.0f, record[0], 1e-5f) << v;
        // Slot 3 is the constant written after the tangent.
        EXPECT_NEAR(1.0f, record[3], 1e-6f) << v;
        EXPECT_NEAR(1.0f, std::fabs(record[5]), 1e-5f) << v << ": the binormal runs along y";
    }
    EXPECT_EQ("Tile", tile->GetTangentBuffer(false)->GetName());
    EXPECT_EQ(Mesh::kTangentFVF, tile->GetTangentBuffer(false)->GetKey());
}

TEST_F(MeshTangents, ASplitBeyond65535VerticesIsRefused)
{
    // 65535 vertices; the first two triangles meet at vertex 0 without sharing an edge, so the
    // builder gives each its own copy of it.
    std::vector<STestVertex> vertices = {{0, 0, 0, 0, 0, 1, 0, 0},  {1, 0, 0, 0, 0, 1, 1, 0},
                                         {0, 1, 0, 0, 0, 1, 0, 1},  {-1, 0, 0, 0, 0, 1, 1, 0},
                                         {0, -1, 0, 0, 0, 1, 0, 1}};
    // The first two triangles share only vertex 0.
    std::vector<uint16_t> indices = {0, 1, 2, 0, 3, 4};
    // Each new triangle is set apart at y + 10 and x = 3 × the current count. The loop ends at 5 +
    // 3 × 21843 = 65534 vertices.
    while (vertices.size() + 3 <= 65535)
    {
        const float x = 3.0f * static_cast<float>(vertices.size());
        const uint16_t first = static_cast<uint16_t>(vertices.size());
        for (const STestVertex& corner : Triangle(0, x))
            vertices.push_back(STestVertex{corner.x, corner.y + 10, corner.z, 0, 0, 1, corner.u, corner.v});
        indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2)});
    }
    // One unused vertex brings the count to exactly 65535, so the single copy of vertex 0 pushes
    // the split to 65536.
    while (vertices.size() < 65535)
        vertices.push_back(STestVertex{0, 0, 9, 0, 0, 1, 0, 0});
    const CountedRef<Mesh> huge = MakeMesh("Huge", vertices, indices);
    ASSERT_EQ(65535u, huge->GetVertexCount());
    const CLogCapture log;
    huge->BuildTangents(false, false);
    EXPECT_TRUE(log.Contains("ERROR: Object Huge contain more than 65535 vertices\n")) << log.Text();
    EXPECT_TRUE(huge->AreTangentsRefused());
    EXPECT_FALSE(huge->GetTangentBuffer(false));
    // The refusal comes before the buffers are rebuilt, so the loaded vertex set stays as it was.
    EXPECT_EQ(65535u, huge->GetVertexCount()) << "the mesh keeps its loaded vertices";
}

TEST_F(MeshTangents, CacheNamesKeepTheObjectAndTheMeshIndexApart)
{
    GeomObject rock1("Rock1");
    GeomObject rock11("Rock11");
    const CountedRef<Mesh> a = MakeMesh("a", Triangle(0), {0, 1, 2});
    const CountedRef<Mesh> b = MakeMesh("b", Triangle(0), {0, 1, 2});
    a->SetOwner(&rock1, 12);
    b->SetOwner(&rock11, 2);
    // Without the "_" separator both names would be "Rock112". The four extensions are .mend,
    // .mends, .tbn and .tbns, for remap or stream and plain or variant.
    EXPECT_EQ("Rock1_12.mend", a->GetTangentCacheName(false, true));
    EXPECT_EQ("Rock11_2.mend", b->GetTangentCacheName(false, true));
    EXPECT_EQ("Rock1_12.tbns", a->GetTangentCacheName(true, false));
    EXPECT_EQ("Rock11_2.mends", b->GetTangentCacheName(true, true));
}

TEST_F(MeshTangents, AWrittenCacheIsReadBackWhileTheSwitchIsOn)
{
    GeomObject owner("Tile");
    const CountedRef<Mesh> built = MakeMesh("x", Square(0), {0, 1, 2, 2, 3, 0});
    // Both meshes use owner "Tile" and mesh index 0, so the second one finds the first one's
    // files.
    built->SetOwner(&owner, 0);
    built->EnsureTangents();
    built->SaveTangentCache(false);
    std::ifstream remap("Tangents\\Tile_0.mend", std::ios::binary | std::ios::ate);
    // 48 bytes: the map count, four map entries, the index count and six indices.
    EXPECT_EQ(4 + 16 + 4 + 24, static_cast<int>(remap.tellg()));

    // Writing goes to the folder under the working directory, while reading goes through the main
    // storage, with the folder added as a root.
    Mesh::SetUseTangentCache(true);
    const CountedRef<Mesh> read = MakeMesh("y", Square(0), {0, 1, 2, 2, 3, 0});
    read->SetOwner(&owner, 0);
    read->EnsureTangents();
    ASSERT_TRUE(read->GetTangentBuffer(false));
    EXPECT_EQ(0, std::memcmp(built->GetTangentBuffer(false)->GetLocalCopy(), read->GetTangentBuffer(false)->GetLocalCopy(),
                             4 * Mesh::kTangentStride));
    EXPECT_EQ(4u, read->GetNewToOldMap().size());
}

TEST_F(MeshTangents, ACacheUnlikeWhatTheMeshWouldBuildIsTheOneUsed)
{
    CreateDirectoryA("Tangents", nullptr);
    // An identity map of four vertices followed by the six indices of the square, 48 bytes in all,
    // which is what the reader requires.
    WriteFile("Tangents\\Tile_0.mend", Words({4, 0, 1, 2, 3, 6, 0, 1, 2, 2, 3, 0}));
    // Tangent along z, binormal along y: the builder gives this square tangents along x.
    const std::vector<float> cached = {0, 0, 1, 1, 0, 1, 0, -1};
    std::string stream;
    for (int v = 0; v < 4; ++v)
        stream.append(reinterpret_cast<const char*>(cached.data()), Mesh::kTangentStride);
    // Four records of kTangentStride bytes each, matching the four-entry map.
    WriteFile("Tangents\\Tile_0.tbn", stream);
    Mesh::SetUseTangentCache(true);
    GeomObject owner("Tile");
    const CountedRef<Mesh> mesh = MakeMesh("m", Square(0), {0, 1, 2, 2, 3, 0});
    mesh->SetOwner(&owner, 0);
    const CLogCapture log;
    mesh->EnsureTangents();
    // A cache that reads cleanly logs nothing, and its stream is used without being checked
    // against a build.
    EXPECT_FALSE(log.Contains("tangent cache")) << log.Text();
    ASSERT_TRUE(mesh->GetTangentBuffer(false));
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(cached, StreamRecord(*mesh, v)) << v;
}

TEST_F(MeshTangents, DamagedCacheFilesAreRefusedAndTheMeshBuildsItsOwn)
{
    CreateDirectoryA("Tangents", nullptr);
    // A count far beyond any mesh, and a stream file shorter than its count asks.
    WriteFile("Tangents\\Bad_0.mend", Words({0xFFFFFFFFu, 0, 1, 2}));
    // Short's map is valid at 8 + 12 + 12 = 32 bytes. Its stream file is 64 bytes, but three
    // records need 96.
    WriteFile("Tangents\\Short_0.mend", Words({3, 0, 1, 2, 3, 0, 1, 2}));
    WriteFile("Tangents\\Short_0.tbn", std::string(64, '\0'));
    Mesh::SetUseTangentCache(true);
    for (const char* name : {"Bad", "Short"})
    {
        GeomObject owner(name);
        const CountedRef<Mesh> mesh = MakeMesh("m", Triangle(0), {0, 1, 2});
        mesh->SetOwner(&owner, 0);
        const CLogCapture log;
        mesh->EnsureTangents();
        // The damaged file's name starts with the owner name: Bad_0.mend for Bad and Short_0.tbn
        // for Short.
        EXPECT_TRUE(log.Contains(std::string("ERROR: tangent cache ") + name)) << log.Text();
        ASSERT_TRUE(mesh->GetTangentBuffer(false)) << name;
        EXPECT_NEAR(1.0f, StreamRecord(*mesh, 0)[0], 1e-5f) << name << ": built, not read";
    }
}

TEST_F(MeshTangents, TheBumpMapsChannelPicksTheTextureSetTheBuilderSees)
{
    struct STwoSets
    {
        float x, y, z;
        float nx, ny, nz;
        float u0, v0, u1, v1;
    };
    // Set 0 runs u along x, set 1 runs u along y.
    const STwoSets vertices[3] = {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0, 0, 1},
                                  {0, 1, 0, 0, 0, 1, 0, 1, 1, 0}};
    for (const uint32_t channel : {0u, 1u})
    {
        Material material;
        TextureMapDesc bump;
        bump.uTexCoordChannel = channel;
        // The loader always fails, so no texture is loaded and only the coordinate channel is set
        // on the bump map.
        material.GetBumpMap().LoadTextures(bump, [](const std::string&, TextureData&) { return false; }, nullptr,
                                           std::string());
        const CountedRef<Mesh> mesh = MakeCounted<Mesh>("Two", DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2), 3u,
                                                        vertices, uint32_t(sizeof(vertices)),
                                                        std::vector<uint16_t>{0, 1, 2});
        mesh->SetMaterial(&material);
        mesh->BuildTangents(false, false);
        ASSERT_TRUE(mesh->GetTangentBuffer(false)) << channel;
        const std::vector<float> record = StreamRecord(*mesh, 0);
        // In set 1, u increases toward vertex 2 at y = 1, so the tangent turns from x to y.
        EXPECT_NEAR(channel == 0 ? 1.0f : 0.0f, record[0], 1e-5f) << channel;
        EXPECT_NEAR(channel == 0 ? 0.0f : 1.0f, record[1], 1e-5f) << channel;
    }
}
