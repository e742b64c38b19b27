/*
 * Checks ReadInfluences, and BuildSkinVertices followed by SkinVertices, on three 32-byte
 * vertices: one on bone 0, one on bone 1 and one on no bone. The fixture's palette of 255 skin and
 * normal matrices starts at identity. Build and Skin wrap the two calls over the fixture's
 * vertices and bone data. SetBone sets one bone's skin matrix and derives its normal matrix as the
 * inverse transpose. The tests cover the bind pose in world space, a rotated and a translated
 * bone, blending by weight, and what happens to normals and tangents with and without normal
 * skinning.
 */
#include "Scene/Mesh/SkinVertices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Position and normal, then eight bytes the skinning must carry over.
struct SVertex
{
    // The position at byte 0 and the normal at byte 12 match the offsets SkinVertices.cpp reads
    // and writes.
    D3DXVECTOR3 Position;
    D3DXVECTOR3 Normal;
    // Bytes 24 to 31, which the skinning never computes. They have to reach the target unchanged
    // through the copy from the source.
    uint32_t Extra[2];
};

// Three weights, then four palette indices, in the order BoneDataRecord stores them.
BoneDataRecord Record(float w0, float w1, float w2, uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3)
{
    return BoneDataRecord{{w0, w1, w2}, {k0, k1, k2, k3}};
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 offset = a - b;
    return D3DXVec3Length(&offset);
}

// Two bones (palette 0 and 1) and three vertices: on bone 0, on bone 1, and on none.
class SkinVerticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Vertices = {{{1, 0, 0}, {0, 0, 1}, {0x11111111, 0x22222222}},
                      {{0, 2, 0}, {0, 1, 0}, {0x33333333, 0x44444444}},
                      {{0, 0, 3}, {1, 0, 0}, {0x55555555, 0x66666666}}};
        // Vertex 0 has only slot 0 set, so its 0.3 normalises to 1 on bone 0. Vertex 1 has only
        // slot 3 set, whose derived weight is 1 less 0, on bone 1. Vertex 2 sets no index, so it
        // counts as a vertex without bones.
        m_BoneData = {Record(0.3f, 0, 0, 0, kNoBone, kNoBone, kNoBone), Record(0, 0, 0, kNoBone, kNoBone, kNoBone, 1),
                      Record(0.5f, 0.5f, 0, kNoBone, kNoBone, kNoBone, kNoBone)};
        // An identity palette leaves every bone that a test does not set without effect.
        for (D3DXMATRIX& matrix : m_Skin)
            D3DXMatrixIdentity(&matrix);
        for (D3DXMATRIX& matrix : m_Normal)
            D3DXMatrixIdentity(&matrix);
    }

    std::vector<SkinVertex> Build(const D3DXMATRIX& world, bool skinNormals, const uint8_t* tangents = nullptr)
    {
        SSkinSource source;
        source.pVertices = reinterpret_cast<const uint8_t*>(m_Vertices.data());
        source.uStride = sizeof(SVertex);
        source.uCount = static_cast<uint32_t>(m_Vertices.size());
        source.pBoneData = m_BoneData.data();
        source.pTangents = tangents;
        return BuildSkinVertices(source, world, skinNormals, m_uWithoutBones);
    }

    std::vector<SVertex> Skin(const std::vector<SkinVertex>& rest, bool skinNormals, uint8_t* tangents = nullptr)
    {
        // The target is a separate buffer, so its Extra bytes can only come from the copy of the
        // source vertices.
        std::vector<SVertex> target(m_Vertices.size());
        SkinVertices(rest, m_Skin, m_Normal, skinNormals, reinterpret_cast<const uint8_t*>(m_Vertices.data()),
                     sizeof(SVertex), reinterpret_cast<uint8_t*>(target.data()), tangents);
        return target;
    }

    // Derives the normal matrix by inverse transpose, the same way BuildSkinVertices treats the
    // world matrix.
    void SetBone(uint32_t index, const D3DXMATRIX& skin)
    {
        m_Skin[index] = skin;
        D3DXMATRIX inverse;
        D3DXMatrixInverse(&inverse, nullptr, &skin);
        D3DXMatrixTranspose(&m_Normal[index], &inverse);
    }

    std::vector<SVertex> m_Vertices;
    std::vector<BoneDataRecord> m_BoneData;
    // 255 entries, one for each palette index that can occur, since 255 itself marks an empty
    // slot.
    D3DXMATRIX m_Skin[255];
    D3DXMATRIX m_Normal[255];
    // Set by every call to Build.
    uint32_t m_uWithoutBones = 0;
};
}  // namespace

TEST(SkinInfluences, WeightsAreNormalisedOverTheSetIndices)
{
    const struct
    {
        const char* name;
        BoneDataRecord record;
        std::vector<float> weights;
        std::vector<uint32_t> indices;
    } cases[] = {
        {"one influence", Record(0.3f, 0, 0, 4, kNoBone, kNoBone, kNoBone), {1.0f}, {4}},
        {"the fourth weight is the rest", Record(0.5f, 0.25f, 0, 1, 2, kNoBone, 3), {0.5f, 0.25f, 0.25f}, {1, 2, 3}},
        {"two of four set", Record(0.2f, 0.2f, 0.2f, 7, kNoBone, 8, kNoBone), {0.5f, 0.5f}, {7, 8}},
        {"all four empty", Record(0.3f, 0.3f, 0.3f, kNoBone, kNoBone, kNoBone, kNoBone), {}, {}},
        {"set indices without weight", Record(0, 0.5f, 0.5f, 2, kNoBone, kNoBone, kNoBone), {}, {}},
    };
    // A fresh pair of lists for each case. The lists must match the expected ones exactly,
    // including being empty when ReadInfluences returns false.
    for (const auto& test : cases)
    {
        std::vector<float> weights;
        std::vector<uint32_t> indices;
        EXPECT_EQ(ReadInfluences(test.record, weights, indices), !test.weights.empty()) << test.name;
        ASSERT_EQ(weights.size(), test.weights.size()) << test.name;
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], test.weights[i], 1e-6f) << test.name;
        EXPECT_EQ(indices, test.indices) << test.name;
    }
}

// A translation world moves positions by (10,20,30) and leaves normals alone. With the identity
// palette the skinned vertices equal the rest data.
TEST_F(SkinVerticesTest, BindPoseGivesTheRestPositionsInWorldSpace)
{
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 10, 20, 30);
    const std::vector<SkinVertex> rest = Build(world, true);
    // Vertex 2 sets no palette index.
    EXPECT_EQ(m_uWithoutBones, 1u);
    const std::vector<SVertex> skinned = Skin(rest, true);
    for (size_t j = 0; j < m_Vertices.size(); ++j)
    {
        EXPECT_LT(Distance(skinned[j].Position, m_Vertices[j].Position + D3DXVECTOR3(10, 20, 30)), 1e-5f) << j;
        EXPECT_LT(Distance(skinned[j].Normal, m_Vertices[j].Normal), 1e-5f) << j;
        EXPECT_EQ(std::memcmp(skinned[j].Extra, m_Vertices[j].Extra, sizeof(SVertex::Extra)), 0) << j;
    }
}

TEST_F(SkinVerticesTest, VerticesFollowTheirRotatedBoneAndUnweightedOnesStay)
{
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    const std::vector<SkinVertex> rest = Build(world, true);
    D3DXMATRIX turn;
    // A quarter turn about z takes (1,0,0) to (0,1,0) and leaves the normal (0,0,1) as it is. Bone
    // 1's lift takes (0,2,0) to (0,2,5).
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
    SetBone(0, turn);
    D3DXMATRIX lift;
    D3DXMatrixTranslation(&lift, 0, 0, 5);
    SetBone(1, lift);
    const std::vector<SVertex> skinned = Skin(rest, true);
    EXPECT_LT(Distance(skinned[0].Position, D3DXVECTOR3(0, 1, 0)), 1e-5f) << "weight 0.3 alone becomes 1";
    EXPECT_LT(Distance(skinned[0].Normal, D3DXVECTOR3(0, 0, 1)), 1e-5f);
    EXPECT_LT(Distance(skinned[1].Position, D3DXVECTOR3(0, 2, 5)), 1e-5f);
    EXPECT_LT(Distance(skinned[2].Position, D3DXVECTOR3(0, 0, 3)), 1e-5f) << "no bone: rest position";
    EXPECT_LT(Distance(skinned[2].Normal, D3DXVECTOR3(1, 0, 0)), 1e-5f);
}

TEST_F(SkinVerticesTest, TwoBonesBlendByWeight)
{
    // 0.25 on bone 0 and the derived 0.75 on bone 1. With a lift of 4 along z, (1,0,0) moves to
    // (1,0,0.75 times 4) = (1,0,3).
    m_BoneData[0] = Record(0.25f, 0, 0, 0, kNoBone, kNoBone, 1);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    const std::vector<SkinVertex> rest = Build(world, false);
    D3DXMATRIX lift;
    D3DXMatrixTranslation(&lift, 0, 0, 4);
    SetBone(1, lift);
    const std::vector<SVertex> skinned = Skin(rest, false);
    EXPECT_LT(Distance(skinned[0].Position, D3DXVECTOR3(1, 0, 3)), 1e-5f);
}

TEST_F(SkinVerticesTest, WithoutNormalSkinningNormalsAndTangentsAreCopied)
{
    // Each 32-byte record holds tangent (1,0,0) at byte 0 and binormal (0,1,0) at byte 16. Bytes
    // 0xAB fill the gaps so that any stray write would show.
    std::vector<uint8_t> tangents(m_Vertices.size() * kTangentRecordSize, 0xAB);
    const D3DXVECTOR3 tangent(1, 0, 0);
    const D3DXVECTOR3 binormal(0, 1, 0);
    for (size_t j = 0; j < m_Vertices.size(); ++j)
    {
        std::memcpy(&tangents[j * kTangentRecordSize], &tangent, sizeof(tangent));
        std::memcpy(&tangents[j * kTangentRecordSize + 16], &binormal, sizeof(binormal));
    }
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);

    // Built and skinned without normals, the tangent target is never written and stays byte for
    // byte as it was, even though bone 0 is turned.
    const std::vector<SkinVertex> plain = Build(world, false, tangents.data());
    SetBone(0, turn);
    std::vector<uint8_t> untouched = tangents;
    const std::vector<SVertex> skinnedPlain = Skin(plain, false, untouched.data());
    EXPECT_EQ(skinnedPlain[0].Normal, m_Vertices[0].Normal);
    EXPECT_EQ(untouched, tangents);

    // With normals skinned, vertex 0 follows bone 0's quarter turn: the tangent (1,0,0) becomes
    // (0,1,0) and the binormal (0,1,0) becomes (-1,0,0).
    const std::vector<SkinVertex> full = Build(world, true, tangents.data());
    std::vector<uint8_t> written = tangents;
    Skin(full, true, written.data());
    D3DXVECTOR3 skinnedTangent;
    D3DXVECTOR3 skinnedBinormal;
    std::memcpy(&skinnedTangent, &written[0], sizeof(skinnedTangent));
    std::memcpy(&skinnedBinormal, &written[16], sizeof(skinnedBinormal));
    EXPECT_LT(Distance(skinnedTangent, D3DXVECTOR3(0, 1, 0)), 1e-5f);
    EXPECT_LT(Distance(skinnedBinormal, D3DXVECTOR3(-1, 0, 0)), 1e-5f);
    // Bytes 12 and 28 are the four-byte gaps after each 12-byte vector.
    EXPECT_EQ(written[12], 0xAB) << "the bytes between stay";
    EXPECT_EQ(written[28], 0xAB);
}
