/*
 * Unit tests for plane extraction and point tests, for the byte layout read from vertex format
 * codes, and for clipping triangles against the camera's frustum. The clipping fixture fills
 * managed source buffers through the buffer-manager singletons, which are reset around each test.
 * It hands them to a FrustumClipping tied to its camera and clips with an identity world matrix,
 * then reads the results back from the clipper's own output buffers.
 */
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Culling/FrustumClipping.h"
#include "Engine/Scene/Culling/FrustumPlanes.h"
#include "Engine/Scene/Mesh/VertexFormat.h"
#include "Engine/Utils/Singleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
TEST(FrustumPlanes, IdentityMatrixGivesTheClipCube)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    FrustumPlanes planes;
    ExtractFrustumPlanes(planes, identity);
    // With the identity matrix the volume is -1 <= x <= 1, -1 <= y <= 1 and 0 <= z <= 1, listed
    // here in the order left, right, top, bottom, near, far.
    const D3DXPLANE expected[] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1}};
    for (int i = 0; i < kFrustumPlaneCount; ++i)
        EXPECT_TRUE(expected[i] == planes[i]) << "plane " << i;
}

TEST(FrustumPlanes, PointsOnAPlaneAreInside)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    FrustumPlanes planes;
    ExtractFrustumPlanes(planes, identity);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Points on a face (x = 1, z = 0, z = 1) count as inside, and points just past one (x = 1.01,
    // z = -0.01) count as outside. A NaN coordinate counts as inside because no comparison with it
    // is below zero.
    const struct
    {
        D3DXVECTOR3 point;
        bool inside;
    } cases[] = {
        {{0, 0, 0.5f}, true}, {{1, 0, 0.5f}, true}, {{0, 0, 0}, true}, {{0, 0, 1}, true},
        {{1.01f, 0, 0.5f}, false}, {{0, 0, -0.01f}, false}, {{nan, 0, 0.5f}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, IsPointInFrustum(planes, c.point)) << c.point.x << " " << c.point.z;
    // 1 * 2 + 2 * 1 + 0 * 7 - 1 = 3.
    EXPECT_EQ(3.0f, PlaneDistance(D3DXPLANE(1, 2, 0, -1), D3DXVECTOR3(2, 1, 7)));
}

TEST(FrustumPlanes, NormalizingAVectorOfNoLengthLeavesIt)
{
    // The length of (0, 3, 4) is 5, so the second part becomes 0.6 and the offset 10 becomes 2.
    // The all-zero normal has no length, so its offset stays 5.
    float plane[4] = {0, 3, 4, 10};
    NormalizeVector4(plane);
    EXPECT_FLOAT_EQ(0.6f, plane[1]);
    EXPECT_FLOAT_EQ(2.0f, plane[3]);
    float zero[4] = {0, 0, 0, 5};
    NormalizeVector4(zero);
    EXPECT_EQ(5.0f, zero[3]);
}

TEST(VertexLayout, PartsOfFormatCodes)
{
    // Each layout lists hasNormal, normalOffset, hasDiffuse, diffuseOffset, texCoordSetCount and
    // texCoordOffset, and an absent part's offset is where it would have started. A 12-byte
    // position puts the normal at 12, which puts diffuse at 24, and a 4-byte colour puts texture
    // coordinates at 28. Specular adds another 4 bytes (12 + 4 + 4 = 20). Position plus four
    // 4-byte betas puts the normal at 28.
    const struct
    {
        uint32_t fvf;
        VertexLayout layout;
    } cases[] = {
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, {1, 12, 1, 24, 1, 28}},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE, {0, 12, 0, 12, 0, 12}},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, {1, 12, 0, 24, 2, 24}},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, {0, 12, 1, 12, 1, 20}},
        // The skinned layout: three weights and packed indices before the normal.
        {D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1, {1, 28, 0, 40, 1, 40}},
    };
    for (const auto& c : cases)
    {
        VertexLayout layout;
        GetVertexLayout(layout, c.fvf);
        EXPECT_EQ(c.layout.hasNormal, layout.hasNormal) << std::hex << c.fvf;
        EXPECT_EQ(c.layout.normalOffset, layout.normalOffset) << std::hex << c.fvf;
        EXPECT_EQ(c.layout.hasDiffuse, layout.hasDiffuse) << std::hex << c.fvf;
        EXPECT_EQ(c.layout.diffuseOffset, layout.diffuseOffset) << std::hex << c.fvf;
        EXPECT_EQ(c.layout.texCoordSetCount, layout.texCoordSetCount) << std::hex << c.fvf;
        EXPECT_EQ(c.layout.texCoordOffset, layout.texCoordOffset) << std::hex << c.fvf;
    }
}

// Position, normal and one texture set: 32 bytes.
struct SVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// The format code must match SVertex: position, normal and one two-float texture set, so each
// vertex is 32 bytes for the offsets read back below.
constexpr DWORD kVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// The camera at the origin looks along -z: everything between z -10 and -10000 in its cone is
// inside.
class FrustumClippingTest : public ::testing::Test
{
protected:
    // Singletons are reset on both sides so buffers created in one test never reach another test's
    // managers.
    void SetUp() override { ResetSingletons(); }
    void TearDown() override { ResetSingletons(); }

    // Copies the vertices and 16-bit indices into fresh managed buffers and refreshes the camera's
    // view before Init. It then clips with an identity world matrix, so the source coordinates are
    // already world coordinates.
    void Clip(const std::vector<SVertex>& vertices, const std::vector<uint16_t>& indices)
    {
        m_pVertices = CVertexBufferManager::GetInstance()->Allocate(uint32_t(vertices.size() * sizeof(SVertex)),
                                                                   kVertexFvf, 0, D3DPOOL_MANAGED, true, "source");
        std::memcpy(m_pVertices->GetData(true), vertices.data(), vertices.size() * sizeof(SVertex));
        m_pIndices = CIndexBufferManager::GetInstance()->Allocate(uint32_t(indices.size() * 2), D3DFMT_INDEX16, 0,
                                                                 D3DPOOL_MANAGED, true, "source");
        std::memcpy(m_pIndices->GetData(true), indices.data(), indices.size() * 2);
        m_Camera.UpdateViewMatrix();
        m_Clipping.Init(m_pVertices, m_pIndices);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        m_Clipping.Clip(identity);
    }

    std::vector<uint16_t> OutputIndices()
    {
        // Reads exactly GetIndexCount entries from the clipper's index buffer.
        const uint16_t* data = reinterpret_cast<const uint16_t*>(m_Clipping.GetIndexBuffer()->GetData(false));
        return std::vector<uint16_t>(data, data + m_Clipping.GetIndexCount());
    }

    SVertex OutputVertex(uint32_t index)
    {
        SVertex vertex;
        // The vertex index times the 32-byte stride gives the byte offset; for example, vertex 9
        // starts at byte 288.
        std::memcpy(&vertex, m_Clipping.GetVertexBuffer()->GetData(false) + index * sizeof(SVertex), sizeof(vertex));
        return vertex;
    }

    Camera m_Camera{"cam"};
    // The clipper keeps a pointer to m_Camera, so the camera member is declared, and therefore
    // built, first.
    FrustumClipping m_Clipping{&m_Camera};
    std::shared_ptr<CManagedVertexBuffer> m_pVertices;
    std::shared_ptr<CManagedIndexBuffer> m_pIndices;
};

TEST_F(FrustumClippingTest, TrianglesInsideOutsideAndAcross)
{
    // The first triangle at z -100 lies inside and the second at z 100 is behind the camera. The
    // third has two corners inside and one at z -5, in front of the near plane at -10.
    const std::vector<SVertex> vertices = {
        {0, 0, -100, 0, 0, 1, 0, 0},    {10, 0, -100, 0, 0, 1, 1, 0},  {0, 10, -100, 0, 0, 1, 0, 1},
        {0, 0, 100, 0, 0, 1, 0, 0},     {10, 0, 100, 0, 0, 1, 1, 0},   {0, 10, 100, 0, 0, 1, 0, 1},
        {0, 0, -100, 0, 0, 1, 0, 0},    {0, 0, -200, 0, 1, 0, 1, 1},  {0, 0.5f, -5, 1, 0, 0, 0, 1},
    };
    Clip(vertices, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    const std::vector<uint16_t> indices = OutputIndices();
    // Cutting one corner off a triangle leaves a four-sided shape drawn as two triangles, so 3
    // kept indices plus 6 new ones.
    ASSERT_EQ(3u + 6u, indices.size()) << "inside kept, outside gone, across: a quad of two triangles";
    EXPECT_EQ(std::vector<uint16_t>({0, 1, 2}), std::vector<uint16_t>(indices.begin(), indices.begin() + 3));
    EXPECT_EQ(9u + 2u, m_Clipping.GetVertexCount()) << "two new vertices on the near plane";
    // New vertices are appended after the nine source vertices, at 9 and 10. They must lie on the
    // near plane with usable interpolated normal and texture values.
    for (uint32_t made = 9; made < 11; ++made)
    {
        const SVertex vertex = OutputVertex(made);
        EXPECT_NEAR(-10.0f, vertex.z, 1e-3f);
        EXPECT_TRUE(std::isfinite(vertex.nx) && std::isfinite(vertex.u) && std::isfinite(vertex.v));
        const float length = std::sqrt(vertex.nx * vertex.nx + vertex.ny * vertex.ny + vertex.nz * vertex.nz);
        EXPECT_GT(length, 0.0f);
    }
}

TEST_F(FrustumClippingTest, CornersOnAPlaneAreKeptOnce)
{
    // One corner lies exactly on the near plane, the others in front of it.
    const std::vector<SVertex> vertices = {
        {0, 0, -10, 0, 0, 1, 0, 0}, {5, 0, -100, 0, 0, 1, 1, 0}, {0, 5, -100, 0, 0, 1, 0, 1},
        {0, 0, -10, 0, 0, 1, 0, 0}, {1, 0, -5, 0, 0, 1, 1, 0},   {0, 1, -100, 0, 0, 1, 0, 1},
    };
    // In the second triangle, corner 3 lies on the plane and stays, while corner 4 at z -5 is
    // outside. The cut along edge 3-4 meets the plane at corner 3 itself, so only edge 4-5 needs a
    // new vertex.
    Clip(vertices, {0, 1, 2, 3, 4, 5});
    const std::vector<uint16_t> indices = OutputIndices();
    EXPECT_EQ(std::vector<uint16_t>({0, 1, 2}), std::vector<uint16_t>(indices.begin(), indices.begin() + 3))
        << "a corner on the plane is inside";
    EXPECT_EQ(6u, indices.size()) << "the second: corner 3 kept, corner 4 cut off, one new corner";
    EXPECT_EQ(6u + 1u, m_Clipping.GetVertexCount());
}

TEST_F(FrustumClippingTest, NothingIsWrittenBeyondItsBuffers)
{
    // Indices past the vertices are skipped; a source without a camera clips nothing.
    Clip({{0, 0, -100, 0, 0, 1, 0, 0}, {1, 0, 100, 0, 0, 1, 0, 0}, {0, 1, -100, 0, 0, 1, 0, 0}}, {0, 1, 7, 0, 1, 2});
    EXPECT_LE(m_Clipping.GetIndexCount(), 4u) << "capacity 1.5 x 6 = 9 indices at most";
    EXPECT_LE(m_Clipping.GetVertexCount(), 4u) << "capacity 1.5 x 3 = 4 vertices";
    // A default-constructed clipper has no camera, and the test expects it to give no indices,
    // both here and again after Init with null buffers.
    FrustumClipping blind;
    blind.Init(m_pVertices, m_pIndices);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    blind.Clip(identity);
    EXPECT_EQ(0u, blind.GetIndexCount());
    blind.Init(nullptr, nullptr);
    blind.Clip(identity);
    EXPECT_EQ(0u, blind.GetIndexCount());
}
}  // namespace
