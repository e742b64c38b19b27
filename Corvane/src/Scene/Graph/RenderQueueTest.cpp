// The render queue on the real device: opaque parts by vertex buffer, then nearest first;
// transparent parts last, farthest first; the alpha states each part sets.
#include "Engine/Scene/Graph/RenderQueue.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "MeshTestRecords.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Position then normal, three floats each and 24 bytes a vertex, in the order the D3DFVF_XYZ |
// D3DFVF_NORMAL flags used with it require.
struct SPlainVertex
{
    float x, y, z;
    float nx, ny, nz;
};

// SetUp places the camera at the origin and applies it, so an object's distance along -z is its
// distance from the eye. The queue only points at the objects; m_Objects owns them.
class RenderQueueTest : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        m_pCamera = std::make_unique<Camera>("Eye");
        m_pCamera->SetPosition(D3DXVECTOR3(0, 0, 0));
        m_pCamera->Apply();
    }
    void TearDown() override
    {
        // Objects and camera are released before the base fixture's TearDown runs.
        m_Objects.clear();
        m_pCamera.reset();
        CTestDeviceFixture::TearDown();
    }

    // An object at the distance along -z with one mesh per flag (transparent or not); plain meshes
    // go to a vertex buffer of their own format.
    GeomObject& Add(const std::string& name, float distance, std::vector<bool> transparent, bool plain = false)
    {
        auto object = std::make_unique<GeomObject>(name);
        for (size_t i = 0; i < transparent.size(); ++i)
        {
            CountedRef<Mesh> mesh;
            if (plain)
            {
                const SPlainVertex vertices[3] = {{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}};
                // Three vertices in sizeof(vertices) bytes, 3 × 24 = 72, with one triangle of
                // indices 0, 1, 2.
                mesh = MakeCounted<Mesh>(name, D3DFVF_XYZ | D3DFVF_NORMAL, 3u, vertices, uint32_t(sizeof(vertices)),
                                         std::vector<uint16_t>{0, 1, 2});
            }
            else
            {
                const std::vector<STestVertex> vertices = Triangle(0);
                mesh = MakeCounted<Mesh>(name, kTestVertexFormat, 3u, vertices.data(),
                                         uint32_t(sizeof(STestVertex) * 3), std::vector<uint16_t>{0, 1, 2});
            }
            mesh->SetTransparent(transparent[i]);
            mesh->SetTestVisibility(false);
            object->AddMesh(std::move(mesh));
        }
        D3DXMATRIX place;
        // A distance of 3 puts the object at (0, 0, -3), three units in front of the camera.
        D3DXMatrixTranslation(&place, 0, 0, -distance);
        object->SetLocalMatrix(place);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // The identity parent makes the world matrix equal the local placement before the queue
        // sees the object.
        object->UpdateTransform(identity);
        // The queue gets a raw pointer, so the object must outlive its place in the queue;
        // m_Objects keeps it for the whole test.
        m_Queue.AddObject(object.get());
        m_Objects.push_back(std::move(object));
        return *m_Objects.back();
    }

    // Object name and mesh index of every part, in queue order.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> order;
        for (const RenderQueueObjectPart* part : m_Queue.GetParts())
        {
            const auto* const geometry = static_cast<const GeomObjectPart*>(part);
            // For example, "StoneNear" with mesh index 0 gives "StoneNear0". The cast holds
            // because only GeomObjects are ever added.
            order.push_back(geometry->GetOwner()->GetName() + std::to_string(geometry->GetMeshIndex()));
        }
        return order;
    }

    void RenderFrame()
    {
        // The tests read Order() after this call and expect it sorted, so it is the rendering pass
        // that leaves the parts in order.
        Device()->BeginScene();
        m_Queue.Render();
        Device()->EndScene();
    }

    std::unique_ptr<Camera> m_pCamera;
    std::vector<std::unique_ptr<GeomObject>> m_Objects;
    RenderQueue m_Queue;
};
}  // namespace

// Five objects at distances 1, 3 and 5. The two transparent ones end the queue, the one at 5
// before the one at 3. The two opaque stones share a buffer and sit side by side, nearest first.
// The plain-format reed lands before or after them as its group id compares.
TEST_F(RenderQueueTest, OpaquePartsGoByVertexBufferThenNearestFirstAndTransparentOnesFollowFarthestFirst)
{
    Add("GlassNear", 3, {true});
    Add("StoneFar", 5, {false});
    Add("GlassFar", 5, {true});
    Add("Reed", 1, {false}, true);
    Add("StoneNear", 3, {false});
    RenderFrame();
    const std::vector<std::string> order = Order();
    ASSERT_EQ(5u, order.size());
    EXPECT_EQ((std::vector<std::string>{"GlassFar0", "GlassNear0"}), std::vector<std::string>(order.begin() + 3, order.end()));
    // Index of a label in the queue order.
    const auto at = [&order](const std::string& name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_EQ(at("StoneNear0") + 1, at("StoneFar0")) << "one buffer: together, nearest first";
    const auto* const stone = static_cast<const GeomObjectPart*>(m_Objects[1]->GetPart(0));
    const auto* const reed = static_cast<const GeomObjectPart*>(m_Objects[3]->GetPart(0));
    EXPECT_TRUE(stone->IsGrouped());
    EXPECT_NE(stone->GetGroup(), reed->GetGroup()) << "another format, another buffer";
    // Across buffers, the smaller group id comes first, whichever it is.
    EXPECT_EQ(reed->GetGroup() < stone->GetGroup(), at("Reed0") < at("StoneNear0")) << "groups decide across buffers";
    EXPECT_EQ(GeomObjectPart::kTransparentGroup, m_Objects[0]->GetPart(0)->GetGroup());
}

// Same distance 4 for both: opaque meshes stay in index order 0, 1, and transparent ones run
// reversed, 1 then 0.
TEST_F(RenderQueueTest, MeshesOfOneObjectKeepTheirIndexOrderOpaqueAndReverseItTransparent)
{
    Add("Rock", 4, {false, false});
    Add("Lily", 4, {true, true});
    RenderFrame();
    EXPECT_EQ((std::vector<std::string>{"Rock0", "Rock1", "Lily1", "Lily0"}), Order());
}

TEST_F(RenderQueueTest, AnUnknownCameraPlaceLeavesOnlyTheMeshIndexInTheKey)
{
    GeomObject& rock = Add("Rock", 4, {false, false});
    GeomObject& lily = Add("Lily", 4, {true, true});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    D3DXMATRIX lost;
    D3DXMatrixTranslation(&lost, nan, nan, nan);
    m_pCamera->SetLocalMatrix(lost);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pCamera->UpdateTransform(identity);
    // Keys are recomputed without a render, so no sorting is needed for the check.
    m_Queue.UpdateSortKeys();
    EXPECT_FLOAT_EQ(0.0001f, rock.GetPart(1)->GetKey());
    EXPECT_FLOAT_EQ(0.0f, rock.GetPart(0)->GetKey());
    EXPECT_FLOAT_EQ(-0.0001f, lily.GetPart(1)->GetKey());
}

// Parts are rendered one by one. The transparent part turns on blending (SRCALPHA/INVSRCALPHA) and
// alpha testing, and the opaque one after it turns both off again. So no part relies on the state
// the one before left.
TEST_F(RenderQueueTest, EachPartSetsItsAlphaStatesBeforeItsObjectDraws)
{
    GeomObject& rock = Add("Rock", 4, {false});
    GeomObject& lily = Add("Lily", 4, {true});
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    Device()->BeginScene();
    lily.GetPart(0)->Render();
    EXPECT_EQ(1u, manager.GetRenderState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), manager.GetRenderState(D3DRS_SRCBLEND));
    EXPECT_EQ(DWORD(D3DBLEND_INVSRCALPHA), manager.GetRenderState(D3DRS_DESTBLEND));
    EXPECT_EQ(DWORD(TRUE), manager.GetRenderState(D3DRS_ALPHATESTENABLE));
    rock.GetPart(0)->Render();
    EXPECT_EQ(0u, manager.GetRenderState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(DWORD(FALSE), manager.GetRenderState(D3DRS_ALPHATESTENABLE));
    Device()->EndScene();

    // Removing the object drops its only part, leaving the rock's one.
    m_Queue.RemoveObject(&lily);
    EXPECT_EQ(1u, m_Queue.GetParts().size());
}

// Ids follow the order addresses are first looked up, not their values: the lower address, asked
// second, gets the next id. The check needs neither address to have been seen before in the
// process.
TEST(RenderQueueGroups, IdsCountBuffersInTheOrderTheyAreFirstSeen)
{
    // Addresses no real buffer has.
    const auto* const first = reinterpret_cast<const void*>(uintptr_t(0xFEED0010));
    const auto* const second = reinterpret_cast<const void*>(uintptr_t(0xFEED0000));
    const uint32_t a = GetVertexBufferGroupId(first);
    const uint32_t b = GetVertexBufferGroupId(second);
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(a, GetVertexBufferGroupId(first));
}
