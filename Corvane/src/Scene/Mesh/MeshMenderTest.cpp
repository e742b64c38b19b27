/*
 * Tests MeshMender on small meshes built by hand, both through Run and through its steps Prepare,
 * SmoothTangents, FinishTangentFrames and WrapTextureSeams called one at a time. Vertex builds
 * flat vertices in z = 0 with a +z normal unless told otherwise, so a face textured u = x, v = y
 * gets tangent +x and binormal +y. Each test checks the rewritten vertex and index lists and the
 * origins list, which gives for each output vertex the input vertex it was copied from.
 * ExpectSoundFrames holds the checks that every finished mesh must pass, whatever its layout.
 */
#include "Engine/Scene/Mesh/MeshMender.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A normal with a NaN component, for the FinishTangentFrames cases that must still return a
// finished frame.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Only x, y, the texture coordinates and the normal vary between tests; z is always 0 and w is not
// set here.
TangentVertex Vertex(float x, float y, float s, float t, D3DXVECTOR3 normal = {0, 0, 1})
{
    TangentVertex v;
    v.position = {x, y, 0};
    v.normal = normal;
    v.s = s;
    v.t = t;
    return v;
}

// Formats a vector for failure messages only.
std::string Text(const D3DXVECTOR3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, const std::string& what)
{
    // Each component is compared on its own, with an absolute tolerance of 1e-5.
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what << ": " << Text(actual);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what << ": " << Text(actual);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what << ": " << Text(actual);
}

// What every finished frame must be, whatever the mesh: numbers, unit length, at right angles to
// the normal and to each other.
void ExpectSoundFrames(const std::vector<TangentVertex>& vertices)
{
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const TangentVertex& v = vertices[i];
        const std::string what = "vertex " + std::to_string(i);
        // ASSERT rather than EXPECT ends the whole check at the first component that is not a
        // number, since the lengths and dot products of NaNs below would only add noise.
        for (const float f : {v.tangent.x, v.tangent.y, v.tangent.z, v.binormal.x, v.binormal.y, v.binormal.z})
            ASSERT_TRUE(std::isfinite(f)) << what;
        // Both directions must have unit length and be at right angles to the normal and to each
        // other, all within 1e-5.
        EXPECT_NEAR(1.0f, D3DXVec3Length(&v.tangent), 1e-5f) << what;
        EXPECT_NEAR(1.0f, D3DXVec3Length(&v.binormal), 1e-5f) << what;
        EXPECT_NEAR(0.0f, D3DXVec3Dot(&v.tangent, &v.normal), 1e-5f) << what;
        EXPECT_NEAR(0.0f, D3DXVec3Dot(&v.binormal, &v.normal), 1e-5f) << what;
        EXPECT_NEAR(0.0f, D3DXVec3Dot(&v.tangent, &v.binormal), 1e-5f) << what;
    }
}

// Two unit squares side by side sharing the edge of vertices 1 and 2, textured u = x, v = y on
// the left; on the right the texture continues past the edge or is mirrored across it, as where a
// texture is mirrored. Laid out along y instead (x and y, u and v exchanged), the mirror is in v.
//   3---2---5
//   | / | / |
//   0---1---4
std::vector<TangentVertex> SquarePair(bool mirrored, bool alongY)
{
    // Mirrored puts u = 0 at x = 2, so across the right square u falls from 1 to 0 as x grows and
    // its tangent turns to -x; otherwise u = 2 continues the left square's u = x.
    const float farU = mirrored ? 0.0f : 2.0f;
    std::vector<TangentVertex> vertices = {Vertex(0, 0, 0, 0), Vertex(1, 0, 1, 0), Vertex(1, 1, 1, 1),
                                           Vertex(0, 1, 0, 1), Vertex(2, 0, farU, 0), Vertex(2, 1, farU, 1)};
    if (alongY)
        for (TangentVertex& v : vertices)
        {
            // Positions and texture coordinates are swapped together, so u = x and v = y still
            // hold on the left square, and farU now lands in v; this turns the right square's
            // binormal to -y instead of its tangent.
            std::swap(v.position.x, v.position.y);
            std::swap(v.s, v.t);
        }
    return vertices;
}

TEST(MeshMender, SplitsVerticesWhereSmoothingGroupsMeet)
{
    // The input vertex each output vertex was copied from, and the frame it must end with.
    struct Expected
    {
        uint32_t origin;
        D3DXVECTOR3 tangent;
        D3DXVECTOR3 binormal;
    };
    const D3DXVECTOR3 px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0);
    struct Case
    {
        const char* what;
        bool mirrored;
        bool alongY;
        std::vector<uint32_t> expectedIndices;
        std::vector<Expected> expected;
    };
    // In the mirrored cases the shared vertices 1 and 2 get copies 6 and 7, appended in that
    // order, and only the right square's indices move to them; 4 and 5 are used by the right
    // square alone and keep their index and their place.
    const Case cases[] = {
        {"one texture across both squares: nothing split",
         false,
         false,
         {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2},
         {{0, px, py}, {1, px, py}, {2, px, py}, {3, px, py}, {4, px, py}, {5, px, py}}},
        {"mirrored in u: the tangent pass copies the vertices of the shared edge, once each",
         true,
         false,
         {0, 1, 2, 0, 2, 3, 6, 4, 5, 6, 5, 7},
         {{0, px, py}, {1, px, py}, {2, px, py}, {3, px, py}, {4, nx, py}, {5, nx, py}, {1, nx, py}, {2, nx, py}}},
        {"mirrored in v: the binormal pass copies them, and the copies keep their tangents",
         true,
         true,
         {0, 1, 2, 0, 2, 3, 6, 4, 5, 6, 5, 7},
         {{0, px, py}, {1, px, py}, {2, px, py}, {3, px, py}, {4, px, ny}, {5, px, ny}, {1, px, ny}, {2, px, ny}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<TangentVertex> vertices = SquarePair(c.mirrored, c.alongY);
        // Every case starts from the same index list: the left square's two triangles, then the
        // right square's.
        std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2};
        std::vector<uint32_t> origins;
        MeshMender mender;
        ASSERT_TRUE(mender.Run(vertices, indices, origins));
        EXPECT_EQ(c.expectedIndices, indices);
        ASSERT_EQ(c.expected.size(), vertices.size());
        ASSERT_EQ(vertices.size(), origins.size());
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            const std::string what = "vertex " + std::to_string(i);
            EXPECT_EQ(c.expected[i].origin, origins[i]) << what;
            ExpectNear(c.expected[i].tangent, vertices[i].tangent, what + " tangent");
            ExpectNear(c.expected[i].binormal, vertices[i].binormal, what + " binormal");
            // Every vertex, the copies included, must carry a w of 1, whether or not the texture
            // is mirrored.
            EXPECT_EQ(1.0f, vertices[i].w) << what;
            // The originals stay at their own indices, so a copy must have exactly the position of
            // the vertex it came from.
            EXPECT_EQ(vertices[origins[i]].position, vertices[i].position) << what;
        }
        ExpectSoundFrames(vertices);
    }
}

// Two triangles on the edge 1-2; the second's direction is set through the texture coordinates
// of its free corner 3, so each case asks one smoothing decision of the tangent pass:
//   2---3
//   | \ |
//   0---1
TEST(MeshMender, SmoothsNeighboursWhoseTangentsAgree)
{
    // Corner 0's and corner 3's texture coordinates, the middle threshold passed to SetThresholds,
    // and whether the shared vertices 1 and 2 must be copied.
    struct Case
    {
        const char* what;
        float s0, t0;
        float s3, t3;
        float threshold;
        bool split;
    };
    // Traced for "at right angles": on face 1-3-2 the edge 1→3 is (0,1) with du 1, dv 0 and the
    // edge 1→2 is (-1,1) with du -1, dv 1, so the determinant is 1 and the tangent is +y, against
    // +x on face 0-1-2. A dot product of 0 passes a threshold of 0, so agreement includes
    // equality. With corner 3 at (0.5, 0.5) the determinant is 0 and the face has no texture
    // frame.
    const Case cases[] = {
        {"the same direction", 0, 0, 1, 1, 0.9f, false},
        {"60 degrees apart, threshold cos 25", 0, 0, 1, 0.3660254f, 0.9f, true},
        {"60 degrees apart, threshold cos 72", 0, 0, 1, 0.3660254f, 0.3f, false},
        {"at right angles, threshold 0", 0, 0, 2, 0, 0.0f, false},
        {"opposed, threshold 0", 0, 0, -1, 1, 0.0f, true},
        {"the second without a texture frame", 0, 0, 0.5f, 0.5f, 0.0f, true},
        {"both without a texture frame", 0.5f, 0.5f, 0.5f, 0.5f, 0.9f, false},
    };
    for (const Case& c : cases)
    {
        std::vector<TangentVertex> vertices = {Vertex(0, 0, c.s0, c.t0), Vertex(1, 0, 1, 0), Vertex(0, 1, 0, 1),
                                               Vertex(1, 1, c.s3, c.t3)};
        const std::vector<uint32_t> indices = {0, 1, 2, 1, 3, 2};
        std::vector<uint32_t> origins;
        MeshMender mender;
        // Only the middle threshold changes from case to case.
        mender.SetThresholds(0.3f, c.threshold, 0.0f);
        // Prepare alone sets up the faces and position groups without running any pass: one group
        // for each of the four distinct corner positions.
        ASSERT_TRUE(mender.Prepare(vertices, indices, origins));
        ASSERT_EQ(4u, mender.GetPositionGroups().size());
        for (const MeshMender::PositionGroup& group : mender.GetPositionGroups())
            mender.SmoothTangents(group.faces, vertices, origins, group.position);
        EXPECT_EQ(c.split ? 6u : 4u, vertices.size()) << c.what;
        if (!c.split)
        {
            // When nothing is split, the two shared corners must end with exactly the same
            // tangent.
            EXPECT_EQ(vertices[1].tangent, vertices[2].tangent) << c.what;
        }
    }
}

// A bow tie: two triangles that share vertex 0 and no edge.
TEST(MeshMender, FacesMeetingAtACornerOnlyAreSplitEvenWhenTheyAgree)
{
    // Both triangles are textured u = x, v = y, so their frames agree. Vertex 0 is still copied
    // for the second triangle because the two share only that corner.
    std::vector<TangentVertex> vertices = {Vertex(0, 0, 0, 0), Vertex(1, 0, 1, 0), Vertex(1, 1, 1, 1),
                                           Vertex(-1, 0, -1, 0), Vertex(-1, -1, -1, -1)};
    std::vector<uint32_t> indices = {0, 1, 2, 0, 3, 4};
    std::vector<uint32_t> origins;
    MeshMender mender;
    ASSERT_TRUE(mender.Run(vertices, indices, origins));
    // The copy of vertex 0 is appended as 5, and only the second triangle's index moves to it.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 5, 3, 4}), indices);
    // The copy's tangent must equal the original's, since both faces give +x.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 0}), origins);
    EXPECT_EQ(vertices[0].tangent, vertices[5].tangent);
    ExpectSoundFrames(vertices);
}

// Texture coordinates without area give the face no directions (a division by zero): the vertices
// only it reaches get a frame built from their normals, and its neighbours keep their own.
TEST(MeshMender, FacesWithoutTextureAreaFallBackToAFrameFromTheNormal)
{
    struct Case
    {
        const char* what;
        float s4;
    };
    // The triangle 0-4-3 left of the square has its texture collapsed onto the line u = s4 = 0;
    // with the smallest float for s4 its area is too small for a float to invert.
    const Case cases[] = {{"no area", 0.0f}, {"an area too small to invert", 1e-45f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        //   3---2
        //  /| / |
        // 4-0---1
        std::vector<TangentVertex> vertices = {Vertex(0, 0, 0, 0), Vertex(1, 0, 1, 0), Vertex(1, 1, 1, 1),
                                               Vertex(0, 1, 0, 1), Vertex(-1, 0, c.s4, 0.5f)};
        // The square is faces 0 and 1; the collapsed triangle 0-4-3 is face 2.
        std::vector<uint32_t> indices = {0, 1, 3, 1, 2, 3, 0, 4, 3};
        std::vector<uint32_t> origins;
        MeshMender mender;
        ASSERT_TRUE(mender.Run(vertices, indices, origins));
        // The triangle holds no directions that are no numbers, only none at all.
        const MeshMender::Face& collapsed = mender.GetFaces()[2];
        EXPECT_FALSE(collapsed.textureFrame);
        EXPECT_EQ(D3DXVECTOR3(0, 0, 0), collapsed.tangent);
        EXPECT_EQ(D3DXVECTOR3(0, 0, 0), collapsed.binormal);
        ExpectSoundFrames(vertices);
        // The shared vertices 0 and 3 were split between the square and the triangle.
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 0, 3}), origins);
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 3, 1, 2, 3, 5, 4, 6}), indices);
        for (const uint32_t square : {0, 1, 2, 3})
        {
            // The square's vertices keep the +x, +y frame of u = x, v = y, unaffected by their
            // collapsed neighbour.
            ExpectNear({1, 0, 0}, vertices[square].tangent, "square tangent");
            ExpectNear({0, 1, 0}, vertices[square].binormal, "square binormal");
        }
        for (const uint32_t triangle : {4, 5, 6})
        {
            // -x and -y are what FinishTangentFrames gives a +z normal that has no directions, as
            // its "no directions" case below shows.
            ExpectNear({-1, 0, 0}, vertices[triangle].tangent, "the normal's tangent");
            ExpectNear({0, -1, 0}, vertices[triangle].binormal, "the normal's binormal");
        }
    }
}

TEST(MeshMender, FinishesEachFrameOrthogonalToItsNormal)
{
    const D3DXVECTOR3 zero(0, 0, 0);
    struct Case
    {
        const char* what;
        D3DXVECTOR3 normal, tangent, binormal;
        D3DXVECTOR3 expectedTangent, expectedBinormal;
    };
    // Traced for "leaning": the tangent (1,0,1) loses its part along the +z normal and becomes
    // (1,0,0), and the binormal (0.3,1,0) loses its part along that tangent and becomes (0,1,0). A
    // binormal parallel to the tangent, or a missing direction, is rebuilt at right angles, as
    // normal × tangent gives +y from z and x. A NaN normal gives the same frames as +z in the
    // matching cases.
    const Case cases[] = {
        {"leaning directions", {0, 0, 1}, {1, 0, 1}, {0.3f, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"parallel directions", {0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"a tangent alone", {0, 0, 1}, {1, 0, 0}, zero, {1, 0, 0}, {0, 1, 0}},
        {"a binormal alone", {0, 0, 1}, zero, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"no directions", {0, 0, 1}, zero, zero, {-1, 0, 0}, {0, -1, 0}},
        {"no directions, normal -x", {-1, 0, 0}, zero, zero, {0, 0, -1}, {0, -1, 0}},
        {"no directions, normal -y", {0, -1, 0}, zero, zero, {0, 0, 1}, {-1, 0, 0}},
        {"no number for a normal", {kNaN, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"no number for a normal, no directions", {kNaN, 0, 1}, zero, zero, {-1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases)
    {
        TangentVertex v;
        v.normal = c.normal;
        v.tangent = c.tangent;
        v.binormal = c.binormal;
        // An odd w shows that FinishTangentFrames leaves it as it is.
        v.w = 0.25f;
        std::vector<TangentVertex> vertices = {v};
        // A fresh MeshMender is enough: this step needs no Prepare and no earlier state.
        MeshMender().FinishTangentFrames(vertices);
        ExpectNear(c.expectedTangent, vertices[0].tangent, std::string(c.what) + " tangent");
        ExpectNear(c.expectedBinormal, vertices[0].binormal, std::string(c.what) + " binormal");
        EXPECT_EQ(0.25f, vertices[0].w) << c.what;
    }
}

TEST(MeshMender, RefusesIndexListsThatAreNoTrianglesOfItsVertices)
{
    struct Case
    {
        std::vector<uint32_t> indices;
        const char* log;
    };
    // The first list is not a whole number of triangles. In the second, the index at position 4 is
    // 3, but only vertices 0 to 2 exist.
    const Case cases[] = {
        {{0, 1, 2, 0}, "MeshMender: 4 indices are no whole triangles\n"},
        {{0, 1, 2, 0, 3, 1}, "MeshMender: index 4 names vertex 3 of 3\n"},
    };
    for (const Case& c : cases)
    {
        std::vector<TangentVertex> vertices = {Vertex(0, 0, 0, 0), Vertex(1, 0, 1, 0), Vertex(0, 1, 0, 1)};
        std::vector<uint32_t> indices = c.indices;
        std::vector<uint32_t> origins;
        const CLogCapture log;
        // A refused Run must log the reason and leave the indices, the vertex count and w
        // untouched.
        EXPECT_FALSE(MeshMender().Run(vertices, indices, origins));
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
        EXPECT_EQ(c.indices, indices);
        EXPECT_EQ(3u, vertices.size());
        EXPECT_EQ(0.0f, vertices[0].w);
    }
}

TEST(MeshMender, WrapsTextureSeamsWithOneCopyACorner)
{
    struct Case
    {
        const char* what;
        float t1;
        float expectedS;
        float expectedT;
    };
    // Corner 0 (s 0.1) and corner 1 (s 0.9) lie across the seam in s; in the second case in t too.
    const Case cases[] = {{"across in s", 0.1f, 1.1f, 0.1f}, {"across in s and t", 0.9f, 1.1f, 1.1f}};
    for (const Case& c : cases)
    {
        std::vector<TangentVertex> vertices = {Vertex(0, 0, 0.1f, 0.1f), Vertex(1, 0, 0.9f, c.t1),
                                               Vertex(0, 1, 0.5f, 0.5f)};
        std::vector<uint32_t> indices = {0, 1, 2};
        std::vector<uint32_t> origins;
        MeshMender mender;
        ASSERT_TRUE(mender.Prepare(vertices, indices, origins));
        // WrapTextureSeams runs straight after Prepare, with no tangent pass.
        mender.WrapTextureSeams(vertices, indices, origins);
        ASSERT_EQ(4u, vertices.size()) << c.what;
        EXPECT_EQ((std::vector<uint32_t>{3, 1, 2}), indices) << c.what;
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0}), origins) << c.what;
        EXPECT_FLOAT_EQ(c.expectedS, vertices[3].s) << c.what;
        EXPECT_FLOAT_EQ(c.expectedT, vertices[3].t) << c.what;
        // The original vertex 0 keeps its coordinate; only the copy is shifted.
        EXPECT_FLOAT_EQ(0.1f, vertices[0].s) << c.what;
    }
}
} // namespace
