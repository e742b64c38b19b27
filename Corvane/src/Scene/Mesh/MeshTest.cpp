// Meshes from scene-pack records: the checks that refuse a bad mesh (and let its object load the
// rest), the skinned split, materials, smoothed normals, the optimisation guard, clones, vertex
// frames and export.
#include "Engine/Scene/Mesh/Mesh.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/SoftwareMesh.h"
#include "Engine/Utils/Singleton.h"
#include "LogCapture.h"
#include "MeshTestRecords.h"
#include "Scene/Mesh/MeshOptimization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Builds a skinned-format record holding the given vertices, the indices {0,1,2} and boneCount
// bones named Bone0, Bone1 and so on. Bone 0 takes firstBoneIndex as its palette index and every
// other bone its own position, so a test can put the first bone in slot 2 or 255 of two bones.
ScenePack::Mesh SkinnedRecord(const std::vector<SSkinnedVertex>& vertices, int32_t boneCount, int32_t firstBoneIndex = 0)
{
    ScenePack::Mesh mesh =
        MeshRecord(kSkinnedFormat, VertexBytes(vertices), static_cast<int32_t>(vertices.size()), {0, 1, 2});
    for (int32_t i = 0; i < boneCount; ++i)
    {
        ScenePack::Bone* const bone = mesh.add_bone();
        bone->set_name("Bone" + std::to_string(i));
        bone->set_index(i == 0 ? firstBoneIndex : i);
    }
    return mesh;
}

// Three skinned vertices of one triangle. The first has weights 0.5, 0.25 and 0.25 on slots 0 and
// 1, with slots 2 and 3 empty (255). The second has weight 1 on bone 1, and the third weight 1 on
// lastBone, so a test can point it past the bones.
std::vector<SSkinnedVertex> SkinnedTriangle(uint8_t lastBone)
{
    return {{0, 0, 0, 0.5f, 0.25f, 0.25f, {0, 1, 255, 255}, 0, 0, 1, 0, 0},
            {1, 0, 0, 1.0f, 0, 0, {1, 255, 255, 255}, 0, 0, 1, 1, 0},
            {0, 1, 0, 1.0f, 0, 0, {lastBone, 255, 255, 255}, 0, 0, 1, 0, 1}};
}

class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Singletons are reset before and after each test, so state set by one test does not reach
        // the next.
        ResetSingletons();
        // The tests name vertices by their place in the pack.
        Mesh::DisableOptimization();
    }
    void TearDown() override { ResetSingletons(); }

    // An object of a good mesh and the given one, loaded without a scene.
    std::unique_ptr<GeomObject> LoadWithGoodMesh(const ScenePack::Mesh& second)
    {
        // The good triangle is mesh 0, so the given record is always mesh 1 in the log lines. No
        // scene is passed, so no materials or smoothing patterns apply.
        return std::make_unique<GeomObject>(
            GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 2}), second})}), nullptr);
    }
};
}  // namespace

TEST_F(MeshTest, BadMeshesAreLeftOutWithTheirLogLineAndTheObjectKeepsTheRest)
{
    // 70000 vertices is more than the 65535 named in the expected line.
    std::vector<STestVertex> big(70000, STestVertex{0, 0, 0, 0, 0, 1, 0, 0});
    ScenePack::Mesh shortIndices = MeshRecord(Triangle(0), {0, 1, 2});
    // The record stores three 16-bit indices (6 bytes) but claims 4, which would need 8 bytes.
    shortIndices.set_numindices(4);
    ScenePack::Mesh negative = MeshRecord(Triangle(0), {});
    // The triangle's 96 bytes stay in place (three vertices of 32 bytes) while the count claims
    // -1.
    negative.set_numvertices(-1);
    // 96 bytes. substr(4) leaves 92, one float short of three 32-byte vertices.
    const std::string plainTriangle = VertexBytes(Triangle(0));
    // Each case gives a name, a bad record, and a part of the log line it has to produce. The
    // format cases carry exactly three vertices' worth of zero bytes (48 for 16-byte XYZRHW or
    // XYZB1 vertices, up to 84 for 28-byte XYZB4), so only the format can cause the refusal.
    const struct
    {
        const char* name;
        ScenePack::Mesh mesh;
        // Later cases give only part of the line. Contains matches it anywhere in the captured
        // text.
        const char* line;
    } cases[] = {
        {"short vertices", MeshRecord(kTestVertexFormat, plainTriangle.substr(4), 3, {0, 1, 2}),
         "ERROR: Object Rock mesh 1 holds 92 vertex bytes for 3 vertices of format 0x112: the mesh is left out\n"},
        {"index bytes", shortIndices, "ERROR: Object Rock mesh 1 holds 6 index bytes for 4 indices"},
        {"index range", MeshRecord(Triangle(0), {0, 1, 3}),
         "ERROR: Object Rock mesh 1 has index 3 of a vertex beyond its 3 vertices"},
        {"negative count", negative, "ERROR: Object Rock mesh 1 holds 96 vertex bytes for -1 vertices"},
        {"XYZRHW", MeshRecord(D3DFVF_XYZRHW, std::string(48, '\0'), 3, {0, 1, 2}),
         "ERROR: Object Rock mesh 1 has the vertex format 0x4, which meshes do not draw"},
        {"XYZB1", MeshRecord(D3DFVF_XYZB1, std::string(48, '\0'), 3, {0, 1, 2}), "vertex format 0x6, which"},
        {"XYZB2", MeshRecord(D3DFVF_XYZB2, std::string(60, '\0'), 3, {0, 1, 2}), "vertex format 0x8, which"},
        {"XYZB3", MeshRecord(D3DFVF_XYZB3, std::string(72, '\0'), 3, {0, 1, 2}), "vertex format 0xA, which"},
        {"XYZB4 of floats", MeshRecord(D3DFVF_XYZB4, std::string(84, '\0'), 3, {0, 1, 2}), "vertex format 0xC, which"},
        {"70000 vertices", MeshRecord(big, {0, 1, 2}), "ERROR: Object Rock contain more than 65535 vertices\n"},
        {"bone slot beyond the bones", SkinnedRecord(SkinnedTriangle(0), 2, 2),
         "ERROR: Object Rock mesh 1 has bone Bone0 in palette slot 2 of its 2 bones"},
        {"bone slot 255", SkinnedRecord(SkinnedTriangle(0), 2, 255), "has bone Bone0 in palette slot 255 of its 2 bones"},
    };
    // Each case gets its own capture and object, so a line logged by one case cannot satisfy
    // another.
    for (const auto& c : cases)
    {
        const CLogCapture log;
        const std::unique_ptr<GeomObject> rock = LoadWithGoodMesh(c.mesh);
        EXPECT_TRUE(log.Contains(c.line)) << c.name << "\n" << log.Text();
        // ASSERT stops the case before GetMesh(0) is read when no mesh survived.
        ASSERT_EQ(1u, rock->GetMeshCount()) << c.name;
        EXPECT_EQ(3u, rock->GetMesh(0)->GetVertexCount()) << c.name;
        EXPECT_EQ(1u, rock->GetPartCount()) << c.name;
    }
}

TEST_F(MeshTest, TheSkinnedLayoutSplitsIntoPositionAndBoneRecords)
{
    const CLogCapture log;
    const GeomObject fish(GeomRecord("Fish", {MeshFrame(0, {SkinnedRecord(SkinnedTriangle(1), 2)})}), nullptr);
    ASSERT_EQ(1u, fish.GetMeshCount()) << log.Text();
    const Mesh& mesh = *fish.GetMesh(0);
    // The position, normal and texture part keeps the plain test format. It is 16 bytes shorter
    // than the skinned vertex, because the three float weights (12 bytes) and four byte indices (4
    // bytes) move to the bone data.
    EXPECT_EQ(kTestVertexFormat, mesh.GetFVF());
    EXPECT_EQ(sizeof(SSkinnedVertex) - 16, mesh.GetVertexSize());
    ASSERT_EQ(3u, mesh.GetBoneData().size());
    EXPECT_FLOAT_EQ(0.25f, mesh.GetBoneData()[0].weights[1]);
    EXPECT_EQ(255, mesh.GetBoneData()[0].indices[2]);
    STestVertex second;
    // The second vertex begins at byte 32, which shows that the split data packs vertices without
    // their bone bytes.
    std::memcpy(&second, mesh.GetVertexData().data() + sizeof(STestVertex), sizeof(second));
    EXPECT_FLOAT_EQ(1.0f, second.x);
    EXPECT_FLOAT_EQ(1.0f, second.nz);
    EXPECT_FLOAT_EQ(1.0f, second.u);
    ASSERT_EQ(2u, mesh.GetBoneCount());
    EXPECT_EQ("Bone1", mesh.GetBone(1).strName);
    // Bones other than the first keep their own position as palette index, as SkinnedRecord sets
    // them.
    EXPECT_EQ(1, mesh.GetBoneIndex(1));
    EXPECT_EQ(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, mesh.GetVertexBufferUsage());
}

TEST_F(MeshTest, TheBoneStreamZeroesEmptyInfluencesAndThoseBeyondTheBones)
{
    const CLogCapture log;
    GeomObject fish(GeomRecord("Fish", {MeshFrame(0, {SkinnedRecord(SkinnedTriangle(2), 2)})}), nullptr);
    // SkinnedTriangle(2) gives the third vertex palette slot 2 while the mesh has only 2 bones.
    EXPECT_TRUE(log.Contains("Object Fish[0]: 1 vertex influences name palette slots beyond its 2 bones; they are "
                             "left out\n"))
        << log.Text();
    ASSERT_EQ(1u, fish.GetMeshCount());
    Mesh& mesh = *fish.GetMesh(0);
    // No bone info buffer exists until the mesh is marked skinned.
    EXPECT_FALSE(mesh.GetBoneInfoBuffer());
    mesh.SetSkinned(true);
    EXPECT_FALSE(mesh.GetTestVisibility());
    ASSERT_TRUE(mesh.GetBoneInfoBuffer());
    EXPECT_EQ("BoneInfo", mesh.GetBoneInfoBuffer()->GetName());
    Mesh::SBoneWeights first;
    std::memcpy(&first, mesh.GetBoneInfoBuffer()->GetLocalCopy(), sizeof(first));
    // Slot 2 of the first vertex was empty (255) and is stored as index 0 with weight 0.
    EXPECT_EQ(0, first.indices[2]);
    EXPECT_EQ(0.0f, first.weights[2]);
    // 0.5 and 0.25 on two bones, normalised as the processor skinning does: the shader's fourth
    // weight (1 less the three) is then 0.
    EXPECT_FLOAT_EQ(2.0f / 3.0f, first.weights[0]);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, first.weights[1]);
    Mesh::SBoneWeights last;
    // The third record begins at 2 times the record size. Its only influence named slot 2 and was
    // dropped, so it holds index 0 with weight 0 and follows palette slot 0, as the header
    // describes for a vertex without influence.
    std::memcpy(&last, mesh.GetBoneInfoBuffer()->GetLocalCopy() + 2 * sizeof(last), sizeof(last));
    EXPECT_EQ(0, last.indices[0]) << "slot 2 of two bones";
    EXPECT_EQ(0.0f, last.weights[0]);
}

TEST_F(MeshTest, VertexColourIsLoggedAndMaterialsAreBound)
{
    Scene scene;
    auto leaf = std::make_unique<Material>();
    leaf->SetName("Leaf");
    leaf->SetMapPresent(kSlotAlpha, true);
    leaf->SetMapPresent(kSlotLight, true);
    TextureMapDesc second;
    second.uTexCoordChannel = 1;
    leaf->GetLightMap().LoadTextures(second, [](const std::string&, TextureData&) { return false; }, nullptr,
                                     std::string());
    scene.SetMaterial("Leaf", std::move(leaf));

    // Laid out as XYZ, then DIFFUSE, then TEX1: 12 bytes of position, 4 of colour and 8 of texture
    // coordinates, 24 bytes a vertex.
    struct SColoured
    {
        float x, y, z;
        DWORD colour;
        float u, v;
    };
    const std::vector<SColoured> vertices = {{0, 0, 0, 0xFFFF0000, 0, 0}, {1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 1}};
    const CLogCapture log;
    const GeomObject pad(GeomRecord("Pad", {MeshFrame(0, {MeshRecord(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                                                       VertexBytes(vertices), 3, {0, 1, 2}, "Leaf"),
                                                            MeshRecord(Triangle(0), {0, 1, 2}, "Nowhere")})}),
                         &scene);
    EXPECT_TRUE(log.Contains("Object Pad[0] have vertex color.\n")) << log.Text();
    ASSERT_EQ(2u, pad.GetMeshCount());
    EXPECT_EQ(scene.FindMaterial("Leaf"), pad.GetMesh(0)->GetMaterial());
    // With Leaf's alpha map present, both the mesh and its object report transparency.
    EXPECT_TRUE(pad.GetMesh(0)->IsTransparent());
    EXPECT_TRUE(pad.IsTransparent());
    EXPECT_EQ(0u, scene.FindMaterial("Leaf")->GetLightMap().GetTexCoordIndex()) << "one texture set: channel 0";

    // A material name that the scene lacks still yields a material of that name on the mesh, while
    // the scene's lookup by that name stays empty.
    Material* const made = pad.GetMesh(1)->GetMaterial();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("Nowhere", made->GetName());
    EXPECT_FALSE(pad.GetMesh(1)->IsTransparent());
    EXPECT_EQ(nullptr, scene.FindMaterial("Nowhere")) << "not added to the scene's names";
}

TEST_F(MeshTest, SmoothedNormalsAverageTheFacesAtOnePosition)
{
    Scene scene;
    // A pattern that Rock matches and Reed does not, as the two loads below show.
    scene.AddSmoothingPattern("Ro.k");
    // Two triangles folded along the y axis; the fold's vertices are separate copies whose
    // positions differ by less than the smoothing key's step (truncated toward zero).
    const std::vector<STestVertex> vertices = {
        {0.00001f, 0, 0, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 0, 1, 0, 1},  {-1, 0, 0, 0, 0, 1, 1, 0},
        {-0.00009f, 0, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0, 1}, {0, 0, 1, 1, 0, 0, 1, 0},
    };
    const GeomObject rock(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(vertices, {0, 1, 2, 3, 4, 5})})}), &scene);
    const Mesh& mesh = *rock.GetMesh(0);
    EXPECT_TRUE(mesh.GetSmoothingMark());
    // The vertex format is unchanged, so the buffer's local copy reads as STestVertex records.
    const STestVertex* const shown = reinterpret_cast<const STestVertex*>(mesh.GetVertexBuffer()->GetLocalCopy());
    const float half = std::sqrt(0.5f);
    for (int v : {0, 1, 3, 4})
    {
        // Vertices 0, 1, 3 and 4 lie where the two faces meet. Each face's own normal is along -z
        // or -x, as vertices 2 and 5 show, so their average is (-sqrt(0.5), 0, -sqrt(0.5)).
        EXPECT_NEAR(-half, shown[v].nx, 1e-4f) << v;
        EXPECT_NEAR(-half, shown[v].nz, 1e-4f) << v;
    }
    EXPECT_NEAR(-1.0f, shown[2].nz, 1e-4f) << "only the first face meets at (-1, 0, 0)";
    EXPECT_NEAR(-1.0f, shown[5].nx, 1e-4f);

    const GeomObject plain(GeomRecord("Reed", {MeshFrame(0, {MeshRecord(vertices, {0, 1, 2, 3, 4, 5})})}), &scene);
    EXPECT_FALSE(plain.GetMesh(0)->GetSmoothingMark());
    // Reed matches no pattern, so its buffer keeps the pack's bytes, stored normals included.
    EXPECT_EQ(0, std::memcmp(VertexBytes(vertices).data(), plain.GetMesh(0)->GetVertexBuffer()->GetLocalCopy(),
                             VertexBytes(vertices).size()));
}

// The optimisers' probe never calls a platform stub (Wine prints an abort line for that call before
// any handler runs): a stub is known by its code loading the address of its own name.
TEST(PlatformStub, AnEntryThatLoadsItsOwnNameIsAStub)
{
    // The test image holds code from byte 0 and the asked-for name at byte 64, inside 96 bytes. A
    // case whose image ends at 64 puts the name just outside.
    constexpr size_t kNameOffset = 64;
    constexpr size_t kImageBytes = 96;
    // Wine's stub: sub rsp, 28h; lea rcx, [rip + file name]; lea rdx, [rip + function name]; call.
    const std::vector<uint8_t> stub = {0x48, 0x83, 0xec, 0x28, 0x48, 0x8d, 0x0d, 0x00, 0x00, 0x00, 0x00,
                                       0x48, 0x8d, 0x15, kNameOffset - 18, 0x00, 0x00, 0x00, 0xe8, 0, 0, 0, 0};
    // A working optimiser's first bytes: pushes, then a lea of something that is not its name.
    const std::vector<uint8_t> working = {0x41, 0x54, 0x55, 0x57, 0x56, 0x53, 0x48, 0x83, 0xec, 0x50,
                                          0x4c, 0x8d, 0x25, 0x4f, 0x79, 0x02, 0x00};
    struct SCase
    {
        const std::vector<uint8_t>* pCode;
        const char* pAskedName;
        size_t uImageBytes;
        bool bStub;
    };
    // The expected results: stub code asked by the name it loads is a stub; the same code asked by
    // another name, or with the name beyond the image end, is not; the working code is not.
    const SCase cases[] = {
        {&stub, "D3DXOptimizeVertices", kImageBytes, true},
        {&stub, "D3DXOptimizeFaces", kImageBytes, false},     // it loads another name
        {&stub, "D3DXOptimizeVertices", kNameOffset, false},  // the name lies outside the image
        {&working, "D3DXOptimizeVertices", kImageBytes, false},
    };
    for (const SCase& c : cases)
    {
        std::vector<uint8_t> image(kImageBytes, 0x90);
        std::copy(c.pCode->begin(), c.pCode->end(), image.begin());
        // Every case writes the same name at the same place, so only the asked name and the image
        // end change the outcome.
        std::strcpy(reinterpret_cast<char*>(image.data()) + kNameOffset, "D3DXOptimizeVertices");
        // The last two arguments bound the image, and a loaded address outside them does not count
        // as the entry's own name.
        EXPECT_EQ(c.bStub, LoadsOwnName(image.data(), c.pAskedName, image.data(), image.data() + c.uImageBytes))
            << c.pAskedName << " in " << c.uImageBytes << " bytes";
    }
    // Checks against loaded modules: a module that cannot be found gives false.
    EXPECT_FALSE(IsPlatformStub("d3dx9_43.dll", "D3DXOptimizeFaces")) << "a working optimiser";
    EXPECT_FALSE(IsPlatformStub("NoSuchModule.dll", "D3DXOptimizeFaces"));
    // Only when the vertex optimiser here is a stub does the test require the platform to refuse
    // optimisation.
    if (IsPlatformStub("d3dx9_43.dll", "D3DXOptimizeVertices"))
    {
        EXPECT_FALSE(Mesh::CanPlatformOptimize());
    }
}

TEST_F(MeshTest, TheOptimisersAreAskedBehindAGuard)
{
    // A raised structured exception, even a noncontinuable one, makes CallGuarded return false.
    // Otherwise it returns the call's own result, as the next two lines check.
    const bool raised = CallGuarded([] {
        RaiseException(0x80000100, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        return true;
    });
    EXPECT_FALSE(raised);
    EXPECT_TRUE(CallGuarded([] { return true; }));
    EXPECT_FALSE(CallGuarded([] { return false; }));

    const CLogCapture log;
    const bool platform = Mesh::CanPlatformOptimize();
    // Asking twice gives the same answer.
    EXPECT_EQ(platform, Mesh::CanPlatformOptimize());
    // The optimisers either work or are refused once, with a line, on the first question (this
    // platform's are stubs that raise).
    if (!platform)
    {
        EXPECT_TRUE(log.Contains("Mesh optimization is not available on this platform")) << log.Text();
    }
    // With the switch off (the fixture's) the buffers hold the pack's order exactly.
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 3, 0};
    const GeomObject square(GeomRecord("Tile", {MeshFrame(0, {MeshRecord(Square(0), indices)})}), nullptr);
    // 12 bytes are the six 16-bit indices.
    EXPECT_EQ(0, std::memcmp(indices.data(), square.GetMesh(0)->GetIndexBuffer()->GetLocalCopy(), 12));
}

TEST_F(MeshTest, RemapsFollowTheOptimisersAndRefuseWhatIsNoPermutation)
{
    std::vector<uint16_t> indices = {0, 1, 2, 2, 3, 0};
    // The new face 0 is old face 1 (2,3,0) and the new face 1 is old face 0 (0,1,2).
    EXPECT_TRUE(ApplyFaceRemap(indices, {1, 0}));
    EXPECT_EQ((std::vector<uint16_t>{2, 3, 0, 0, 1, 2}), indices);
    EXPECT_FALSE(ApplyFaceRemap(indices, {1, 1}));
    EXPECT_FALSE(ApplyFaceRemap(indices, {0, 2}));

    std::vector<uint8_t> vertices = {10, 11, 12, 13};
    EXPECT_TRUE(ApplyVertexRemap(indices, vertices, 1, {3, 2, 1, 0}));
    EXPECT_EQ((std::vector<uint8_t>{13, 12, 11, 10}), vertices);
    EXPECT_EQ((std::vector<uint16_t>{1, 0, 3, 3, 2, 1}), indices);
    // A remap of 3 entries for 4 vertices is not a permutation of them.
    EXPECT_FALSE(ApplyVertexRemap(indices, vertices, 1, {0, 1, 2}));
}

TEST_F(MeshTest, AClonedMeshHasVerticesOfItsOwnAndSharesItsIndices)
{
    GeomObject rock(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 2})})}), nullptr);
    const Mesh& source = *rock.GetMesh(0);
    // The buffer is named after the object, then _mesh and a two-digit mesh number.
    EXPECT_EQ("Rock_mesh00", source.GetVertexBuffer()->GetName());
    const CountedRef<Mesh> clone = source.Clone();
    // Cloning adds no reference to the source.
    EXPECT_EQ(1, source.GetRefCount()) << "the object's one reference";
    EXPECT_EQ("Rock_mesh00_clone", clone->GetVertexBuffer()->GetName());
    EXPECT_EQ(source.GetIndexBuffer(), clone->GetIndexBuffer());
    // Writing the clone's first byte leaves the source's copy different, so the clone holds vertex
    // data of its own.
    clone->GetVertexBuffer()->GetData(true)[0] = 0x7F;
    EXPECT_NE(0x7F, source.GetVertexBuffer()->GetLocalCopy()[0]);

    // Unlike Clone, copy construction shares the source's vertex buffer.
    const CountedRef<Mesh> copy = MakeCounted<Mesh>(source);
    EXPECT_EQ(source.GetVertexBuffer(), copy->GetVertexBuffer());
}

TEST_F(MeshTest, VertexFramesBlendPositionsAndNormals)
{
    GeomObject rock(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(0), {0, 1, 2})})}), nullptr);
    Mesh& mesh = *rock.GetMesh(0);
    const SoftwareMesh low(MeshRecord(Triangle(0), {}));
    // Triangle(4) sets z to 4. With nx set to 1, the two frames differ in position and normal but
    // not in texture coordinates.
    std::vector<STestVertex> raised = Triangle(4);
    for (STestVertex& vertex : raised)
        vertex.nx = 1;
    const SoftwareMesh high(MeshRecord(raised, {}));
    const STestVertex* const shown = reinterpret_cast<const STestVertex*>(mesh.GetVertexBuffer()->GetLocalCopy());

    mesh.BlendVertexFrames(0.0f, low, high);
    EXPECT_EQ(0.0f, shown[1].z);
    EXPECT_EQ(0.0f, shown[1].nx);
    // Blended linearly: z = 0 + 0.25 times (4 less 0) = 1, and nx = 0.25 times 1.
    mesh.BlendVertexFrames(0.25f, low, high);
    EXPECT_FLOAT_EQ(1.0f, shown[1].z);
    EXPECT_FLOAT_EQ(0.25f, shown[1].nx);
    EXPECT_FLOAT_EQ(1.0f, shown[1].u) << "texture coordinates stay";

    std::vector<STestVertex> two = Triangle(0);
    two.pop_back();
    const SoftwareMesh shorter(MeshRecord(two, {}));
    const CLogCapture log;
    // The frames hold 3 and 2 vertices, so nothing is written. z keeps the 1 from the 0.25 blend,
    // where a weight of 1 toward a z of 0 would otherwise give 0.
    mesh.BlendVertexFrames(1.0f, low, shorter);
    EXPECT_TRUE(log.Contains("ERROR: mesh Rock_mesh00: frames of 3 and 2 vertices cannot blend its 3")) << log.Text();
    EXPECT_FLOAT_EQ(1.0f, shown[1].z) << "unchanged";
}

TEST_F(MeshTest, ExportConvertsBetweenFormats)
{
    const GeomObject rock(GeomRecord("Rock", {MeshFrame(0, {MeshRecord(Triangle(2), {0, 1, 2})})}), nullptr);
    struct STwoSets
    {
        float x, y, z;
        float u0, v0, u1, v1;
    };
    STwoSets out[3];
    // 0xCD fills every byte beforehand, so any field the export skips would show.
    std::memset(out, 0xCD, sizeof(out));
    // Each output vertex has 12 bytes of position and two texture sets, 28 bytes. The mesh's one
    // set fills u0 and v0, and the set it lacks is written as zeros.
    rock.GetMesh(0)->CopyVerticesTo(out, sizeof(out), D3DFVF_XYZ | D3DFVF_TEX2);
    EXPECT_EQ(1.0f, out[1].x);
    EXPECT_EQ(2.0f, out[1].z);
    EXPECT_EQ(1.0f, out[1].u0);
    EXPECT_EQ(0.0f, out[1].u1) << "a set the mesh lacks is cleared";
    EXPECT_EQ(1.0f, out[2].v0);

    uint16_t indices[4] = {9, 9, 9, 9};
    // There is room for four indices but the mesh has three, so only 6 bytes are written and the
    // fourth keeps its 9.
    rock.GetMesh(0)->CopyIndicesTo(indices, sizeof(indices));
    EXPECT_EQ(2, indices[2]);
    EXPECT_EQ(9, indices[3]);
}

TEST_F(MeshTest, BonesAreFoundInTheSceneAndAMissingOneStaysAtRest)
{
    Scene scene;
    // The scene holds an object named Bone0 only, so Bone1 cannot be found.
    Object* const spine = scene.AddObject(std::make_unique<Object>("Bone0"));
    GeomObject fish(GeomRecord("Fish", {MeshFrame(0, {SkinnedRecord(SkinnedTriangle(1), 2)})}), &scene);
    Mesh& mesh = *fish.GetMesh(0);
    const CLogCapture log;
    mesh.BindBones();
    ASSERT_EQ(2u, mesh.GetBoneObjects().size());
    EXPECT_EQ(spine, mesh.GetBoneObjects()[0]);
    // A bone that is not found leaves a null entry in its palette place.
    EXPECT_EQ(nullptr, mesh.GetBoneObjects()[1]);
    EXPECT_TRUE(log.Contains("ERROR: mesh Fish_mesh00: bone Bone1 is not in the scene; its vertices stay at rest\n"))
        << log.Text();
    // Binding again repeats the lookup but does not log the missing bone a second time.
    mesh.BindBones();
    EXPECT_EQ(1u, log.Count("Bone1 is not in the scene")) << "logged once";
}
