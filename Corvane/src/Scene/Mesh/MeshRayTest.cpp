// Rays against meshes: the triangle test, the query over all triangles and the one through the
// triangle octree, and what a geometry object answers over its meshes.
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Culling/TriangleOctree.h"
#include "Engine/Utils/Singleton.h"
#include "MeshTestRecords.h"

#include <gtest/gtest.h>

namespace
{
// The byte size passed is the whole vertex array, in kTestVertexFormat.
CountedRef<Mesh> MakeMesh(const std::vector<STestVertex>& vertices, const std::vector<uint16_t>& indices)
{
    return MakeCounted<Mesh>("RayMesh", kTestVertexFormat, static_cast<uint32_t>(vertices.size()), vertices.data(),
                             static_cast<uint32_t>(vertices.size() * sizeof(STestVertex)), indices);
}

D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return identity;
}

// Each test starts and ends with ResetSingletons.
class MeshRay : public ::testing::Test
{
protected:
    void SetUp() override { ResetSingletons(); }
    void TearDown() override { ResetSingletons(); }
};
}  // namespace

TEST_F(MeshRay, TrianglesAreHitAheadOfTheOriginOnly)
{
    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const struct
    {
        const char* name;
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
        bool hit;
        D3DXVECTOR3 point;
    } cases[] = {
        {"from above, down", {0.25f, 0.25f, 5}, {0, 0, -1}, true, {0.25f, 0.25f, 0}},
        {"from below, up", {0.25f, 0.25f, -2}, {0, 0, 1}, true, {0.25f, 0.25f, 0}},
        {"the triangle behind the origin", {0.25f, 0.25f, 5}, {0, 0, 1}, false, {}},
        {"on the edge", {0, 0.5f, 1}, {0, 0, -1}, true, {0, 0.5f, 0}},
        {"beside it", {0.75f, 0.75f, 1}, {0, 0, -1}, false, {}},
        {"parallel to its plane", {-1, 0.25f, 0}, {1, 0, 0}, false, {}},
        {"starting on it", {0.25f, 0.25f, 0}, {0, 0, 1}, true, {0.25f, 0.25f, 0}},
    };
    for (const auto& c : cases)
    {
        // The preset point is checked only on a hit.
        D3DXVECTOR3 point(9, 9, 9);
        EXPECT_EQ(c.hit, IntersectRayTriangle(point, p0, p1, p2, c.origin, c.direction)) << c.name;
        if (c.hit)
        {
            EXPECT_NEAR(c.point.x, point.x, 1e-6f) << c.name;
            EXPECT_NEAR(c.point.y, point.y, 1e-6f) << c.name;
            EXPECT_NEAR(c.point.z, point.z, 1e-6f) << c.name;
        }
    }
}

TEST_F(MeshRay, OverAllTrianglesTheNearestHitWinsAndTheFirstOfEqualOnes)
{
    // Face 0 lies at height 0, and faces 1 and 2 are the same triangle at height 3, going by the
    // hits expected.
    std::vector<STestVertex> vertices = Triangle(0);
    for (const STestVertex& vertex : Triangle(3))
        vertices.push_back(vertex);
    for (const STestVertex& vertex : Triangle(3))
        vertices.push_back(vertex);
    const CountedRef<Mesh> mesh = MakeMesh(vertices, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    D3DXVECTOR3 hit;
    uint32_t face = 99;
    ASSERT_TRUE(mesh->IntersectRay(hit, face, D3DXVECTOR3(0.2f, 0.2f, 10), D3DXVECTOR3(0, 0, -1), Identity()));
    // Seen from z = 10, faces 1 and 2 are both 7 away, and the strict comparison keeps face 1.
    EXPECT_EQ(1u, face) << "faces 1 and 2 lie at the same distance";
    EXPECT_FLOAT_EQ(3.0f, hit.z);
    ASSERT_TRUE(mesh->IntersectRay(hit, face, D3DXVECTOR3(0.2f, 0.2f, 1), D3DXVECTOR3(0, 0, -1), Identity()));
    EXPECT_EQ(0u, face) << "the faces above the origin are behind it";

    D3DXMATRIX moved;
    // The mesh moved 10 along x is missed by the old ray and hit by one moved with it; the hit
    // comes back in world space.
    D3DXMatrixTranslation(&moved, 10, 0, 0);
    EXPECT_FALSE(mesh->IntersectRay(hit, face, D3DXVECTOR3(0.2f, 0.2f, 10), D3DXVECTOR3(0, 0, -1), moved));
    ASSERT_TRUE(mesh->IntersectRay(hit, face, D3DXVECTOR3(10.2f, 0.2f, 10), D3DXVECTOR3(0, 0, -1), moved));
    EXPECT_FLOAT_EQ(10.2f, hit.x);
}

TEST_F(MeshRay, TheOctreeSplitsWhereTrianglesLieApart)
{
    const CountedRef<Mesh> single = MakeMesh(Triangle(0.5f), {0, 1, 2});
    single->BuildTriangleOctree();
    const TriangleOctreeNode& leaf = single->GetTriangleOctree();
    EXPECT_TRUE(leaf.children.empty());
    ASSERT_EQ(1u, leaf.triangles.size());
    // Edge 2 is twice the largest corner coordinate, 1.
    EXPECT_FLOAT_EQ(2.0f, leaf.edge) << "the cube about the origin that holds the box";

    // One small triangle in the (+, +, +) octant, one in (-, -, -).
    std::vector<STestVertex> vertices = {{0.5f, 0.5f, 0.5f, 0, 0, 1, 0, 0}, {0.9f, 0.5f, 0.5f, 0, 0, 1, 1, 0},
                                         {0.5f, 0.9f, 0.5f, 0, 0, 1, 0, 1}, {-0.5f, -0.5f, -0.5f, 0, 0, 1, 0, 0},
                                         {-0.9f, -0.5f, -0.5f, 0, 0, 1, 1, 0}, {-0.5f, -0.9f, -0.5f, 0, 0, 1, 0, 1}};
    const CountedRef<Mesh> pair = MakeMesh(vertices, {0, 1, 2, 3, 4, 5});
    pair->BuildTriangleOctree();
    const TriangleOctreeNode& root = pair->GetTriangleOctree();
    ASSERT_EQ(8u, root.children.size());
    EXPECT_TRUE(root.triangles.empty());
    EXPECT_EQ(1u, root.children[0].triangles.size()) << "(+, +, +) comes first";
    EXPECT_EQ(1u, root.children[6].triangles.size()) << "(-, -, -) is the seventh";
    for (const TriangleOctreeNode& child : root.children)
        EXPECT_TRUE(child.children.empty());

    D3DXVECTOR3 hit;
    uint32_t face = 77;
    // (-0.6, -0.6) lies inside triangle 3-4-5: its offsets from (-0.5, -0.5) are 0.1 over an edge
    // of 0.4, so u + v = 0.5.
    ASSERT_TRUE(pair->IntersectRay(hit, face, D3DXVECTOR3(-0.6f, -0.6f, -5), D3DXVECTOR3(0, 0, 1), Identity()));
    EXPECT_FLOAT_EQ(-0.5f, hit.z);
    EXPECT_EQ(77u, face) << "the octree leaves the face index alone";
    // From z = -0.4, the triangle at z = -0.5 is behind the origin.
    EXPECT_FALSE(pair->IntersectRay(hit, face, D3DXVECTOR3(-0.6f, -0.6f, -0.4f), D3DXVECTOR3(0, 0, 1), Identity()));
}

TEST_F(MeshRay, TheOctreeAnswersLikeTheFullTestUnderRotationAndTranslation)
{
    const CountedRef<Mesh> tile = MakeMesh(Square(0.25f), {0, 1, 2, 2, 3, 0});
    D3DXMATRIX turn, move;
    D3DXMatrixRotationZ(&turn, 0.7f);
    D3DXMatrixTranslation(&move, 3, -2, 1);
    // Rotation about z followed by a translation. The transpose of a pure rotation is its inverse,
    // so the octree path's direction comes out right here.
    const D3DXMATRIX world = turn * move;
    const D3DXVECTOR3 origin(3.1f, -2.2f, 9);
    const D3DXVECTOR3 down(0, 0, -1);
    D3DXVECTOR3 full, fast;
    uint32_t face = 0;
    ASSERT_TRUE(tile->IntersectRay(full, face, origin, down, world));
    tile->BuildTriangleOctree();
    ASSERT_TRUE(tile->IntersectRay(fast, face, origin, down, world));
    EXPECT_NEAR(full.x, fast.x, 1e-5f);
    EXPECT_NEAR(full.y, fast.y, 1e-5f);
    // The square's height of 0.25 plus the translation's 1 gives 1.25; rotating about z leaves z
    // unchanged.
    EXPECT_NEAR(1.25f, fast.z, 1e-5f);
}

TEST_F(MeshRay, AnObjectAnswersTheNearestHitOfItsMeshes)
{
    GeomObject pond("Pond");
    pond.AddMesh(MakeMesh(Triangle(-1), {0, 1, 2}));
    pond.AddMesh(MakeMesh(Triangle(2), {0, 1, 2}));
    pond.AddMesh(MakeMesh(Triangle(5), {0, 1, 2}));
    D3DXVECTOR3 hit;
    // Upward from the water plane: the bottom below is no hit, the nearest cover above is.
    ASSERT_TRUE(pond.IntersectRay(hit, D3DXVECTOR3(0.1f, 0.1f, 0), D3DXVECTOR3(0, 0, 1)));
    EXPECT_FLOAT_EQ(2.0f, hit.z);
    EXPECT_FALSE(pond.IntersectRay(hit, D3DXVECTOR3(0.1f, 0.1f, 6), D3DXVECTOR3(0, 0, 1)));
    // An object with no meshes never answers a hit.
    EXPECT_FALSE(GeomObject("Empty").IntersectRay(hit, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1)));
}
