// The object information panel with small objects of the test's own: registration, picking and its
// cycling, highlighting, hiding, letting go of a destroyed object, and the description lines.
#include "Engine/Overlay/ObjectInformationPanel.h"

#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Utils/Singleton.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An object whose answers the tests set through public fields. The base constructor registers each
// one with the panel, and the base destructor removes it.
class CTestObject : public CObjectInformation
{
public:
    explicit CTestObject(const std::string& name, float hitDistance = -1.0f) : m_fHit(hitDistance), m_strName(name) {}

    const std::string& GetName() const override { return m_strName; }
    uint32_t GetVertexCount() const override { return 0; }
    uint32_t GetFaceCount() const override { return 0; }
    const float* GetWorldPosition() const override { return m_Position; }
    bool HitTest(int32_t x, int32_t y, float& distance) override
    {
        distance = m_fHit;
        // The distance m_fHit is reported even on a miss. Only the point (m_iHitX, m_iHitY) hits,
        // and a distance of -100 or lower never does. The default -1 does hit, so the panel's
        // positive-distance rule is what rejects it.
        return m_fHit > -100.0f && x == m_iHitX && y == m_iHitY;
    }
    bool IsVisible() const override { return m_bVisible; }
    uint32_t GetDebugDisplayFlags() const override { return m_uFlags; }
    void SetDebugDisplayFlags(uint32_t flags) override { m_uFlags = flags; }
    // Recursion follows m_Children down every level, which the toggle test's three generations
    // need.
    void SetVisible(bool visible, bool recursive) override
    {
        m_bVisible = visible;
        if (recursive)
            for (CTestObject* child : m_Children)
                child->SetVisible(visible, true);
    }
    float GetAnimationTime() override { return 250.0f; }
    const std::string* GetParentName() const override { return m_strParent.empty() ? nullptr : &m_strParent; }
    uint32_t GetMeshCount() const override { return uint32_t(m_Meshes.size()); }
    SMeshInformation GetMeshInformation(uint32_t index) const override { return m_Meshes[index]; }

    float m_Position[3] = {1.0f, 2.0f, 3.0f};
    float m_fHit;
    int32_t m_iHitX = 10;
    int32_t m_iHitY = 20;
    bool m_bVisible = true;
    uint32_t m_uFlags = 0;
    std::vector<CTestObject*> m_Children;
    std::string m_strParent;
    std::vector<SMeshInformation> m_Meshes;

private:
    std::string m_strName;
};

class CTestCamera : public CObjectInformationPanel::CCamera
{
public:
    const float* GetWorldPosition() const override { return m_Position; }
    float m_Position[3] = {1.0f, 2.0f, 13.0f};
};

class ObjectInformationPanel : public ::testing::Test
{
protected:
    // Resets the singletons after each test, since the panel keeps objects, selection, highlight
    // and camera between calls.
    void TearDown() override { ResetSingletons(); }

    CObjectInformationPanel& Panel() { return *CObjectInformationPanel::GetInstance(); }
    // Returns the name of whatever is highlighted after the pick, or "none" when nothing is.
    std::string PickName(int32_t x = 10, int32_t y = 20)
    {
        Panel().OnMouseAction(CObjectInformationPanel::kPick, x, y);
        CObjectInformation* picked = Panel().GetHighlightedObject();
        return picked ? picked->GetName() : "none";
    }
    std::vector<std::string> Describe()
    {
        // The frame is cleared first so that only this description's lines are returned.
        CDebugInfo::GetInstance()->ClearFrame();
        Panel().PrintObjectInformation();
        const std::list<std::string>& lines = CDebugInfo::GetInstance()->GetInfoLines();
        return std::vector<std::string>(lines.begin(), lines.end());
    }
};

CObjectInformation::SMaterialInformation DiffuseAndBump()
{
    CObjectInformation::SMaterialInformation material;
    material.name = "Stone";
    material.effectName = "BumpDiffuse";
    // The diffuse and bump slots, which the description shows as maps "DB".
    material.filledMapSlots = (1u << CObjectInformation::kDiffuse) | (1u << CObjectInformation::kBump);
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const float diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::copy(ambient, ambient + 4, material.ambient);
    // Specular is left at its default, which the description test expects as 0.00 for every
    // component.
    std::copy(diffuse, diffuse + 4, material.diffuse);
    return material;
}
}  // namespace

TEST_F(ObjectInformationPanel, ObjectsRegisterThemselvesAndCopiesToo)
{
    {
        CTestObject a("A");
        // The copy registers its own address after the original, and both leave the list at the
        // end of the scope.
        const CTestObject copy(a);
        EXPECT_EQ((std::vector<CObjectInformation*>{&a, const_cast<CTestObject*>(&copy)}), Panel().GetObjects());
    }
    EXPECT_TRUE(Panel().GetObjects().empty());
}

TEST_F(ObjectInformationPanel, PicksAtOnePointStepThroughTheHitsNearestFirst)
{
    CTestObject a("A", 5.0f), b("B", 2.0f), c("C", 9.0f);
    std::vector<std::string> picked;
    for (int i = 0; i < 4; ++i)
        picked.push_back(PickName());
    // B (2) is nearest, then A (5), then C (9). The fourth pick finds C farthest and wraps to B.
    EXPECT_EQ((std::vector<std::string>{"B", "A", "C", "B"}), picked);

    // Another point starts again with the nearest there.
    a.m_iHitX = b.m_iHitX = c.m_iHitX = 30;
    b.m_fHit = 7.0f;
    // The point changed, so the cycle restarts. With B now at 7, A at 5 is nearest. B, highlighted
    // by the fourth pick, has its flags cleared.
    EXPECT_EQ("A", PickName(30, 20));
    EXPECT_EQ(0u, b.m_uFlags);
    EXPECT_EQ(CObjectInformationPanel::kHighlightFlags, a.m_uFlags);
}

TEST_F(ObjectInformationPanel, PickingALoneObjectAgainLetsGoOfIt)
{
    CTestObject lone("Lone", 3.0f);
    // Bits outside kHighlightFlags, set beforehand, must survive both the highlight and its
    // removal.
    lone.m_uFlags = 0x140;
    EXPECT_EQ("Lone", PickName());
    EXPECT_EQ(0x17Fu, lone.m_uFlags);
    // The lone hit is the selection and also the farthest, so the cycle returns to it. It is
    // already highlighted, so the panel lets go.
    EXPECT_EQ("none", PickName());
    EXPECT_EQ(0x140u, lone.m_uFlags);
    // A third pick highlights it anew.
    EXPECT_EQ("Lone", PickName());
}

TEST_F(ObjectInformationPanel, ObjectsAtNoPositiveDistanceOrDisabledAreNeverPicked)
{
    // 0 and -2 are not positive distances, and the disabled object is skipped even at 1.
    CTestObject touching("Touching", 0.0f), behind("Behind", -2.0f), disabled("Disabled", 1.0f);
    disabled.SetEnabled(false);
    EXPECT_EQ("none", PickName());
    EXPECT_EQ(-1, Panel().GetSelectedIndex());
}

TEST_F(ObjectInformationPanel, ADestroyedObjectIsLetGoOf)
{
    CTestObject keep("Keep", 4.0f);
    auto gone = std::make_unique<CTestObject>("Gone", 1.0f);
    // Gone at distance 1 is nearer than Keep at 4.
    EXPECT_EQ("Gone", PickName());
    // Destruction removes Gone from the panel, which clears both the highlight and the selection.
    gone.reset();
    EXPECT_EQ(nullptr, Panel().GetHighlightedObject());
    EXPECT_EQ(-1, Panel().GetSelectedIndex());
    Panel().OnMouseAction(CObjectInformationPanel::kToggleVisibility, 0, 0);
    // With nothing highlighted, the toggle changed nothing and the description writes no lines.
    EXPECT_TRUE(Describe().empty());
    EXPECT_EQ("Keep", PickName());
}

TEST_F(ObjectInformationPanel, TogglingTwiceRestoresTheObjectAndItsDescendants)
{
    // Child and grandchild keep the default -1 distance, so only Parent can be picked.
    CTestObject parent("Parent", 1.0f), child("Child"), grandchild("Grandchild");
    parent.m_Children = {&child};
    child.m_Children = {&grandchild};
    PickName();
    Panel().OnMouseAction(CObjectInformationPanel::kToggleVisibility, 0, 0);
    EXPECT_FALSE(parent.m_bVisible || child.m_bVisible || grandchild.m_bVisible);
    Panel().OnMouseAction(CObjectInformationPanel::kToggleVisibility, 0, 0);
    EXPECT_TRUE(parent.m_bVisible && child.m_bVisible && grandchild.m_bVisible);
    // Other actions do nothing.
    Panel().OnMouseAction(2, 10, 20);
    EXPECT_TRUE(parent.m_bVisible);
    EXPECT_EQ(&parent, Panel().GetHighlightedObject());
}

TEST_F(ObjectInformationPanel, DescribesTheHighlightedObjectAndItsMeshes)
{
    // The percent sign in the name checks that lines are written as they stand.
    CTestObject object("Lily%s", 1.0f);
    object.m_strParent = "Pond";
    CObjectInformation::SMeshInformation bare;
    bare.faceCount = 2;
    bare.vertexCount = 4;
    bare.fvf = D3DFVF_XYZ;
    CObjectInformation::SMeshInformation dressed;
    dressed.faceCount = 12;
    dressed.vertexCount = 24;
    dressed.fvf = 0x112;
    // 0x112 is a position, a normal and one texture set of two components.
    dressed.material = DiffuseAndBump();
    object.m_Meshes = {bare, dressed};
    CTestCamera camera;
    Panel().SetCamera(&camera);
    // The null camera is ignored, so the distance line still appears: 13 - 3 = 10.
    Panel().SetCamera(nullptr);
    // Highlighted directly, with no pick.
    Panel().SetHighlightedObject(&object);

    // Mesh 0 has no material, so its header comes again with "]" as its closing line. Mesh 1 has
    // no metadata, so its "]" stands alone.
    const std::vector<std::string> expected = {
        "Object: Lily%s",
        "Position: 1.000000, 2.000000, 3.000000",
        "Animation time: 250.000000",
        "Distance from camera: 10.000000",
        "Parent: Pond",
        "Visible: true",
        "Mesh 0: [faces: 2   vertices: 4",
        "   format: S: POSITION \n",
        "Mesh 0: [faces: 2   vertices: 4]",
        "Mesh 1: [faces: 12   vertices: 24   material: Stone   maps: DB",
        "   effect: BumpDiffuse",
        "   format: S: POSITION NORMAL TEXCOORD0(2) \n",
        "   material props: (D 0.50 0.50 0.50 1.00, A 0.10 0.20 0.30 1.00, S 0.00 0.00 0.00 0.00)",
        "]",
    };
    EXPECT_EQ(expected, Describe());
}

TEST_F(ObjectInformationPanel, MetadataClosesTheMaterialsDescription)
{
    CTestObject object("Fish");
    // The percent sign in the value is also written unformatted.
    const nlohmann::json metadata = {{"diffuseMixMode", "50%"}};
    CObjectInformation::SMeshInformation mesh;
    mesh.material = DiffuseAndBump();
    mesh.material->metadata = &metadata;
    object.m_Meshes = {mesh};
    Panel().SetHighlightedObject(&object);
    EXPECT_EQ("   metadata: {\"diffuseMixMode\":\"50%\"}]", Describe().back());

    // A default-constructed json is null, so the description closes with "]" alone.
    const nlohmann::json none;
    object.m_Meshes[0].material->metadata = &none;
    EXPECT_EQ("]", Describe().back());
}

TEST_F(ObjectInformationPanel, VertexFormatsNameEveryStream)
{
    const struct
    {
        DWORD fvf;
        bool tangents;
        bool skinned;
        const char* text;
    } cases[] = {
        {0x112, false, false, "S: POSITION NORMAL TEXCOORD0(2) "},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, false, false, "S: POSITION_RHW COLOR0 COLOR1 "},
        {D3DFVF_XYZB2 | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1), false, false,
         "S: POSITION_B2 TEXCOORD0(3) TEXCOORD1(1) "},
        {D3DFVF_XYZW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0), false, false, "S: POSITION_W TEXCOORD0(4) "},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, true, true,
         "S: POSITION NORMAL TEXCOORD0(2)  S: TANGENT BINORMAL  S: TEXCOORD0(3) BLENDINDICES "},
        {0, false, false, "S: "},
    };
    for (const auto& c : cases)
    {
        CObjectInformation::SMeshInformation mesh;
        mesh.fvf = c.fvf;
        mesh.skinned = c.skinned;
        if (c.tangents)
        {
            // The tangent stream hangs on a material, so one is made only for those cases.
            mesh.material.emplace();
            mesh.material->needsTangentStream = true;
        }
        EXPECT_EQ(c.text, CObjectInformationPanel::FormatVertexFormat(mesh)) << std::hex << c.fvf;
    }
}
