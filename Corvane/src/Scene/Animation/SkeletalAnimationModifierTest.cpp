/*
 * Tests SkeletalAnimationModifier on a one-triangle fish whose vertices carry bone weights and
 * indices. The fixture adds bone objects Bone0 and Bone1 to a scene and places the fish at (10, 0,
 * 0). A drawn position is the buffer's vertex transformed by the fish's world matrix, so the
 * checks hold whether the offset sits in the vertices or in the world. The tests cover the bind
 * pose, bones moved after the clock advances, a missing bone, a mesh without bones, and palette
 * slots that are invalid or taken twice.
 */
#include "Engine/Scene/Animation/SkeletalAnimationModifier.h"

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Singleton.h"
#include "LogCapture.h"
#include "MeshTestRecords.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// A triangle whose first corner hangs on bone 0 (with a weight 0.3 alone), the second on bone 1, and
// the third on no bone at all.
ScenePack::Mesh SkinnedTriangle(const std::vector<std::string>& boneNames)
{
    // Bone indices of 255 mark an unused influence, which is why the third corner has no bone.
    const std::vector<SSkinnedVertex> vertices = {{1, 0, 0, 0.3f, 0, 0, {0, 255, 255, 255}, 0, 0, 1, 0, 0},
                                                  {0, 1, 0, 1.0f, 0, 0, {1, 255, 255, 255}, 0, 0, 1, 1, 0},
                                                  {0, 0, 1, 0.5f, 0.5f, 0, {255, 255, 255, 255}, 0, 0, 1, 0, 1}};
    ScenePack::Mesh mesh =
        MeshRecord(kSkinnedFormat, VertexBytes(vertices), static_cast<int32_t>(vertices.size()), {0, 1, 2});
    for (size_t i = 0; i < boneNames.size(); ++i)
    {
        ScenePack::Bone* const bone = mesh.add_bone();
        bone->set_name(boneNames[i]);
        // The bone at position i in the list goes into palette slot i.
        bone->set_index(static_cast<int32_t>(i));
    }
    return mesh;
}

D3DXVECTOR3 DrawnPosition(const GeomObject& object, uint32_t vertex)
{
    const Mesh& mesh = *object.GetMesh(0);
    D3DXVECTOR3 position;
    // The position is read as the first three floats of the vertex, so the vertex's offset in the
    // buffer is vertex × stride.
    std::memcpy(&position, mesh.GetVertexBuffer()->GetLocalCopy() + vertex * mesh.GetStride(), sizeof(position));
    D3DXVec3TransformCoord(&position, &position, &object.GetWorldMatrix());
    return position;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 offset = a - b;
    return D3DXVec3Length(&offset);
}

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, x, y, z);
    return matrix;
}

// A scene with two bone objects and a skinned fish placed at (10, 0, 0).
class SkeletalAnimationModifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSingletons();
        Mesh::DisableOptimization();
        m_pBone0 = m_Scene.AddObject(std::make_unique<Object>("Bone0"));
        m_pBone1 = m_Scene.AddObject(std::make_unique<Object>("Bone1"));
    }
    void TearDown() override { ResetSingletons(); }

    std::unique_ptr<GeomObject> MakeFish(const std::vector<std::string>& boneNames)
    {
        auto fish = std::make_unique<GeomObject>(GeomRecord("Fish", {MeshFrame(0, {SkinnedTriangle(boneNames)})}),
                                                 &m_Scene);
        // The fish's world becomes a translation to x = 10, so its first corner at (1, 0, 0) rests
        // at (11, 0, 0).
        fish->UpdateTransform(Translation(10, 0, 0));
        return fish;
    }

    // With an identity parent, the given local matrix becomes the bone's world matrix.
    static void Place(Object* bone, const D3DXMATRIX& world)
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        bone->SetLocalMatrix(world);
        bone->UpdateTransform(identity);
    }

    CTestingClock m_Clock;
    Scene m_Scene;
    Object* m_pBone0 = nullptr;
    Object* m_pBone1 = nullptr;
};
}  // namespace

TEST_F(SkeletalAnimationModifierTest, BindPoseKeepsTheRestPositionsAndARotatedBoneCarriesItsVertices)
{
    std::unique_ptr<GeomObject> fish = MakeFish({"Bone0", "Bone1"});
    SkeletalAnimationModifier skin(&m_Scene);
    EXPECT_EQ(skin.GetName(), "SkeletalAnimationModifier");
    skin.Apply(fish.get());
    ASSERT_TRUE(skin.IsSkinning());
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Skinning moves the placement into the vertices, so the world matrix must be exactly
    // identity.
    EXPECT_EQ(std::memcmp(&fish->GetWorldMatrix(), &identity, sizeof(identity)), 0);
    EXPECT_LT(Distance(DrawnPosition(*fish, 0), D3DXVECTOR3(11, 0, 0)), 1e-5f);
    EXPECT_LT(Distance(DrawnPosition(*fish, 1), D3DXVECTOR3(10, 1, 0)), 1e-5f);

    // Bone 0 turns a quarter about z through the origin; bone 1 lifts by 2.
    D3DXMATRIX turn;
    // A quarter turn about z carries (11, 0, 0) to (0, 11, 0), and a lift of 2 carries (10, 1, 0)
    // to (10, 1, 2).
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
    Place(m_pBone0, turn);
    Place(m_pBone1, Translation(0, 0, 2));
    skin.Apply(fish.get());
    // The clock still reads the bind time, so the update interval has not passed and the buffer
    // keeps the bind pose.
    EXPECT_LT(Distance(DrawnPosition(*fish, 0), D3DXVECTOR3(11, 0, 0)), 1e-5f) << "the clock has not moved on";
    m_Clock.SetTime(1.0);
    skin.Apply(fish.get());
    EXPECT_LT(Distance(DrawnPosition(*fish, 0), D3DXVECTOR3(0, 11, 0)), 1e-4f) << "weight 0.3 alone follows its bone";
    EXPECT_LT(Distance(DrawnPosition(*fish, 1), D3DXVECTOR3(10, 1, 2)), 1e-4f);
    EXPECT_LT(Distance(DrawnPosition(*fish, 2), D3DXVECTOR3(10, 0, 1)), 1e-4f) << "no bone: stays in place";
}

TEST_F(SkeletalAnimationModifierTest, MissingBonesAreLoggedAndTheFishIsDrawnUnskinned)
{
    // No bone named Fin exists in the scene. The second Apply finds the same mesh and vertex
    // counts, so it does not bind again and does not log again.
    std::unique_ptr<GeomObject> fish = MakeFish({"Bone0", "Fin"});
    SkeletalAnimationModifier skin(&m_Scene);
    const CLogCapture log;
    skin.Apply(fish.get());
    skin.Apply(fish.get());
    EXPECT_EQ(log.Count("Error: can't find bone object Fin\n"), 1u) << "logged once, not every frame";
    EXPECT_TRUE(log.Contains("Error: object Fish is drawn unskinned\n"));
    EXPECT_FALSE(skin.IsSkinning());
    EXPECT_LT(Distance(DrawnPosition(*fish, 0), D3DXVECTOR3(11, 0, 0)), 1e-5f) << "its own place and vertices";
    EXPECT_FLOAT_EQ(fish->GetWorldMatrix()._41, 10.0f);
}

TEST_F(SkeletalAnimationModifierTest, MeshesWithoutBonesAndBadPaletteSlotsAreRefused)
{
    auto plain = std::make_unique<GeomObject>(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 2})})}),
                                              &m_Scene);
    SkeletalAnimationModifier skin(&m_Scene);
    const CLogCapture log;
    skin.Apply(plain.get());
    EXPECT_TRUE(log.Contains("Error: mesh 0 of object Rock doesn't contain bones!\n")) << log.Text();
    EXPECT_FALSE(skin.IsSkinning());

    // Both 255 and -1 fall outside the palette. Slot 4 then keeps Bone0, and Bone1 is refused for
    // it.
    skin.SetBone(m_pBone0, 255);
    skin.SetBone(m_pBone0, -1);
    EXPECT_EQ(log.Count("outside 0 to 254; it is ignored"), 2u);
    skin.SetBone(m_pBone0, 4);
    skin.SetBone(m_pBone1, 4);
    EXPECT_TRUE(log.Contains("Error: bone Bone1 with index 4 is already present!\n"));
    EXPECT_EQ(skin.GetBone(4), m_pBone0);
}
