// The water's grids and drawing on the recording device: where a camera's grid lies (against
// values worked out by trigonometry from the camera's placement, not from its frustum planes), the
// buffers and their contents, camera changes, and the draw calls of both ways of drawing.
#include "Water/WaterSurface.h"

#include "Water/Testing/WaterTestCamera.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "LogCapture.h"
#include "MaterialTestSupport.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Converts degrees to radians.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// Builds water surfaces on the material fixture's recording device, m_Device, whose logged calls
// the tests inspect.
class WaterGridsTest : public CMaterialFixture
{
protected:
    // The water is destroyed first, while the cameras it points at and the fixture it was built on
    // still exist.
    void TearDown() override
    {
        m_pWater.reset();
        m_Cameras.clear();
        CMaterialFixture::TearDown();
    }

    // The shipped grid: 80 visible rows at 4:3 with the tuned margins gives 197 x 138.
    CWaterSurface& MakeWater(uint16_t left = 70, uint16_t top = 55, uint16_t right = 21, uint16_t bottom = 3,
                             int cameras = 1)
    {
        m_pWater = std::make_unique<CWaterSurface>(Manager(), *CVertexBufferManager::GetInstance(),
                                                   *CIndexBufferManager::GetInstance());
        // At 80 visible rows and 4:3 the visible part is 106 columns wide.
        m_pWater->SetGridSize(80, 4.0f / 3.0f);
        // The margins add grid points around the visible part: with the defaults, width = 70 + 106
        // + 21 = 197 and height = 55 + 80 + 3 = 138.
        m_pWater->SetExtents(left, top, right, bottom);
        // The water plane is z = 0, so every grid point gets z = 0.
        m_pWater->SetPlane(D3DXPLANE(0, 0, 1, 0));
        for (int i = 0; i < cameras; ++i)
        {
            // Cameras are named Camera01, Camera02 and so on, and differ only in the last
            // argument, by 100 per camera. Each is added right away, which builds its grid but
            // makes no camera current.
            m_Cameras.push_back(MakeWaterTestCamera("Camera0" + std::to_string(i + 1), 700.0f, 80.0f, 42.0f,
                                                    4.0f / 3.0f, 100.0f * i));
            m_pWater->AddCamera(m_Cameras.back().get());
        }
        return *m_pWater;
    }

    // Returns the bytes the water last wrote into the vertex buffer, read as vertices.
    const WaterVertex* Vertices() const
    {
        return reinterpret_cast<const WaterVertex*>(m_pWater->GetVertexBuffer()->GetLocalCopy());
    }

    CTestingClock m_Clock;
    std::vector<std::unique_ptr<Camera>> m_Cameras;
    std::unique_ptr<CWaterSurface> m_pWater;
};

// Where the ray through a corner of the view meets z = 0, for the test camera at the origin 700
// above the water, looking toward +y and 80 degrees down, 42 degrees high at 4:3.
D3DXVECTOR2 ViewCorner(float right, float up)
{
    // Forward points along +y tilted 80 degrees down, (0, cos, -sin). A corner adds right times
    // the half width along x and up times the half height along the camera's up vector, (0, sin,
    // cos). From a height of 700 the ray reaches z = 0 at t = 700 / -dz.
    const double down = 80.0 * kDegrees;
    // This is half of the 42 degree vertical view; the half width follows from the 4:3 aspect.
    const double halfHeight = std::tan(21.0 * kDegrees);
    const double halfWidth = halfHeight * 4.0 / 3.0;
    const double dx = right * halfWidth;
    const double dy = std::cos(down) + up * halfHeight * std::sin(down);
    const double dz = -std::sin(down) + up * halfHeight * std::cos(down);
    const double t = 700.0 / -dz;
    return D3DXVECTOR2(float(t * dx), float(t * dy));
}
}  // namespace

TEST_F(WaterGridsTest, GridCoversTheViewOnTheWaterWithSquareCells)
{
    CWaterSurface& water = MakeWater();
    water.SetCamera(m_Cameras[0].get());
    // 197 = 70 + 106 + 21 and 138 = 55 + 80 + 3.
    ASSERT_EQ(197, water.GetWidth());
    ASSERT_EQ(138, water.GetHeight());
    const D3DXVECTOR2 topLeft = ViewCorner(-1, 1);
    const D3DXVECTOR2 topRight = ViewCorner(1, 1);
    const D3DXVECTOR2 bottomRight = ViewCorner(1, -1);
    // The cell is the far edge's width over 105, because that edge spans the 106 visible columns.
    const float cell = (topRight.x - topLeft.x) / (106 - 1);
    const D3DXVECTOR2 middle = (topLeft + bottomRight) * 0.5f;
    const float x0 = middle.x - 105 * cell / 2 - 70 * cell;
    const float y0 = middle.y + 79 * cell / 2 + 55 * cell;

    const std::vector<D3DXVECTOR3>& positions = water.GetCurrentGrid()->Positions;
    const float tolerance = cell * 1e-3f;
    // positions[197] is the first point of row 1 in a 197-wide grid.
    EXPECT_NEAR(cell, positions[1].x - positions[0].x, tolerance) << "u, and x grows along a row";
    EXPECT_NEAR(-cell, positions[197].y - positions[0].y, tolerance) << "y falls row by row: row 0 is far";
    EXPECT_NEAR(x0, positions[0].x, tolerance * 10);
    EXPECT_NEAR(y0, positions[0].y, tolerance * 10);
    EXPECT_EQ(0.0f, positions[0].z);
    EXPECT_EQ(positions[0].x, positions[5 * 197].x) << "every row starts at x0";

    // The visible part: its first point and the point past its last row and column.
    const auto [near0, far0] = water.GetVisibleCorners(false);
    // The visible part starts 70 columns and 55 rows in: x0 + 70 cells = centre - 52.5 cells, and
    // y0 - 55 cells = centre + 39.5 cells. Its far corner is 106 columns and 80 rows further on:
    // centre + 53.5 cells and centre - 40.5 cells.
    EXPECT_NEAR(middle.x - 52.5f * cell, near0.x, tolerance * 10);
    EXPECT_NEAR(middle.y + 39.5f * cell, near0.y, tolerance * 10);
    EXPECT_NEAR(middle.x + 53.5f * cell, far0.x, tolerance * 10);
    EXPECT_NEAR(middle.y - 40.5f * cell, far0.y, tolerance * 10);
    // The view's far edge spans the visible width.
    EXPECT_NEAR(topLeft.x, near0.x - middle.x + (topLeft.x + topRight.x) / 2, tolerance * 10);
    const auto [first, last] = water.GetVisibleCorners(true);
    EXPECT_EQ(positions.front(), first);
    EXPECT_EQ(positions.back(), last);
}

TEST_F(WaterGridsTest, VisibleCornersStayInTheGridWithoutRightOrBottomMargin)
{
    // With margins 2, 3, 0 and 0 the grid is 108 x 83. The point past the visible part would be
    // row 83, column 108, outside the grid, so both are held at the last row and column and the
    // far corner is the grid's last point.
    CWaterSurface& water = MakeWater(2, 3, 0, 0);
    water.SetCamera(m_Cameras[0].get());
    const auto [near0, far0] = water.GetVisibleCorners(false);
    EXPECT_EQ(water.GetCurrentGrid()->Positions.back(), far0);
    EXPECT_EQ(water.GetCurrentGrid()->Positions[3 * water.GetWidth() + 2], near0);
}

TEST_F(WaterGridsTest, ThreePlanesMeetInOnePoint)
{
    // The planes are x = 1, y = 2, z = 3. Next, x + y = 3, x - y = -1 and 2z = 4 give (1, 2, 2).
    // Last, z = 0 and z = 1 are parallel, which gives a zero determinant and the origin.
    EXPECT_EQ(D3DXVECTOR3(1, 2, 3), CWaterSurface::IntersectPlanes(D3DXPLANE(1, 0, 0, -1), D3DXPLANE(0, 1, 0, -2),
                                                                   D3DXPLANE(0, 0, 1, -3)));
    const D3DXVECTOR3 slanted = CWaterSurface::IntersectPlanes(D3DXPLANE(1, 1, 0, -3), D3DXPLANE(1, -1, 0, 1),
                                                               D3DXPLANE(0, 0, 2, -4));
    EXPECT_NEAR(1.0f, slanted.x, 1e-6f);
    EXPECT_NEAR(2.0f, slanted.y, 1e-6f);
    EXPECT_NEAR(2.0f, slanted.z, 1e-6f);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), CWaterSurface::IntersectPlanes(D3DXPLANE(0, 0, 1, 0), D3DXPLANE(0, 0, 1, -1),
                                                                   D3DXPLANE(1, 0, 0, 0)))
        << "parallel planes share no point";
}

TEST_F(WaterGridsTest, BuffersAreMadeAtTheFirstCameraWithTheirFormats)
{
    // A device with stream offsets, on which pooled buffers may share.
    D3DCAPS9 caps{};
    caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    m_Device.SetCaps(caps);
    Manager().SetDevice(&m_Device);
    CWaterSurface& water = MakeWater();
    // The buffers appear only when a camera is selected, not when it is added.
    EXPECT_FALSE(water.GetVertexBuffer());
    water.SetCamera(m_Cameras[0].get());
    // 197 x 138 = 27186 vertices, and 6 x 196 x 137 = 161112 indices.
    EXPECT_EQ(27186, water.GetVertexCount());
    EXPECT_EQ(161112, water.GetIndexCount());

    struct SBuffer
    {
        const char* name;
        uint32_t size;
        unsigned long key;
        DWORD usage;
        bool own;
    };
    const auto& vertices = *water.GetVertexBuffer();
    const auto& tangents = *water.GetTangentBuffer();
    const auto& indices = *water.GetIndexBuffer();
    // Sizes are the counts times 36 bytes per water vertex, 24 per tangent record and 2 per 16-bit
    // index. The two vertex buffers report their own buffer; the index buffer does not.
    const SBuffer expected[] = {{"WaterVertexBuffer", 27186 * 36, 0x0C0212, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, true},
                                {"WaterTangents", 27186 * 24, 0x50200, D3DUSAGE_WRITEONLY, true},
                                {"", 161112 * 2, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, false}};
    const SBuffer actual[] = {
        {vertices.GetName().c_str(), vertices.GetSize(), vertices.GetKey(), vertices.GetUsage(), vertices.IsOwnBuffer()},
        {tangents.GetName().c_str(), tangents.GetSize(), tangents.GetKey(), tangents.GetUsage(), tangents.IsOwnBuffer()},
        {indices.GetName().c_str(), indices.GetSize(), static_cast<unsigned long>(indices.GetKey()), indices.GetUsage(),
         indices.IsOwnBuffer()}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(expected[i].name, actual[i].name);
        EXPECT_EQ(expected[i].size, actual[i].size) << expected[i].name;
        EXPECT_EQ(expected[i].key, actual[i].key) << expected[i].name;
        EXPECT_EQ(expected[i].usage, actual[i].usage) << expected[i].name;
        EXPECT_EQ(expected[i].own, actual[i].own) << expected[i].name;
    }
    EXPECT_EQ(D3DPOOL_DEFAULT, vertices.GetMemoryPool());

    // Two triangles a cell: the first and the last cell.
    const uint16_t* index = reinterpret_cast<const uint16_t*>(indices.GetLocalCopy());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 197, 1, 198, 197}), std::vector<uint16_t>(index, index + 6));
    // The last cell sits at row 136 and column 195, the second-to-last row and column of the 197 x
    // 138 grid.
    const uint16_t b = 136 * 197 + 195;
    EXPECT_EQ((std::vector<uint16_t>{b, uint16_t(b + 1), uint16_t(b + 197), uint16_t(b + 1), uint16_t(b + 198),
                                     uint16_t(b + 197)}),
              std::vector<uint16_t>(index + 161112 - 6, index + 161112));
    // The tangent stream stays zero.
    const uint8_t* tangentBytes = tangents.GetLocalCopy();
    EXPECT_TRUE(std::all_of(tangentBytes, tangentBytes + tangents.GetSize(), [](uint8_t v) { return v == 0; }));
}

TEST_F(WaterGridsTest, CameraChangeWritesEveryVertexAndRestartsTheEmitters)
{
    // Margins 2, 3, 2, 3 and two cameras give a 110 x 86 grid; one emitter is added before any
    // camera is selected.
    CWaterSurface& water = MakeWater(2, 3, 2, 3, 2);
    water.AddWaveEmitter(1, 2, 5, 6, nullptr);
    water.SetCamera(m_Cameras[0].get());
    EXPECT_EQ(0.0f, water.GetEmitter(0).NextTime);
    const int w = water.GetWidth();
    const int h = water.GetHeight();
    const WaterVertex* vertices = Vertices();
    const WaterVertex& last = vertices[w * h - 1];
    EXPECT_EQ(water.GetCurrentGrid()->Positions.back(), last.Position);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), last.Normal);
    EXPECT_FLOAT_EQ(3.0f, last.U);
    EXPECT_FLOAT_EQ(3.0f, last.V);
    // Row (h - 1) / 2 = 42 of 85 has V = 42 / 85 x 3. Scaling by 85 / 42 / 2 gives 1.5, half the
    // repeats.
    EXPECT_FLOAT_EQ(1.5f, vertices[(h - 1) / 2 * w].V * (h - 1) / float((h - 1) / 2) / 2.0f);
    EXPECT_EQ(0.0f, vertices[w + 1].Inner) << "set by the first update";

    // The same camera again: nothing is rewritten and the emitters go on.
    water.GetEmitterTimer().SetTime(0.5f);
    water.GetStepTimer().SetTime(1.0f);
    water.Step();
    const float next = water.GetEmitter(0).NextTime;
    ASSERT_NE(0.0f, next);
    WaterVertex* writable = reinterpret_cast<WaterVertex*>(water.GetVertexBuffer()->GetData(false));
    // A marker height written straight into the buffer shows whether selecting the same camera
    // again rewrites the vertices.
    writable[0].Position.z = 42.0f;
    water.SetCamera(m_Cameras[0].get());
    EXPECT_EQ(42.0f, Vertices()[0].Position.z);
    EXPECT_EQ(next, water.GetEmitter(0).NextTime);

    // A camera the water has no grid for is ignored.
    Camera stranger("Camera99");
    // This camera was never added, so the current camera and the vertices stay unchanged.
    water.SetCamera(&stranger);
    EXPECT_EQ(m_Cameras[0].get(), water.GetCurrentCamera());
    EXPECT_EQ(42.0f, Vertices()[0].Position.z);

    // Another camera: its positions are written.
    water.SetCamera(m_Cameras[1].get());
    EXPECT_EQ(water.GetCurrentGrid()->Positions[0], Vertices()[0].Position);
    EXPECT_EQ(0.0f, water.GetEmitter(0).NextTime);
}

TEST_F(WaterGridsTest, AGridSizedAfterTheBuffersIsNeverWrittenIntoThem)
{
    CWaterSurface& water = MakeWater(2, 3, 2, 3, 2);
    water.SetCamera(m_Cameras[0].get());
    const std::vector<uint8_t> before(water.GetVertexBuffer()->GetLocalCopy(),
                                      water.GetVertexBuffer()->GetLocalCopy() + water.GetVertexBuffer()->GetSize());
    // After SetGridSize(120) the second camera's grid has more points than the buffers built for
    // 80 rows. Selecting it, refilling the indices, disturbing and updating must leave every byte
    // of the vertex buffer as it was.
    water.SetGridSize(120, 4.0f / 3.0f);
    water.BuildCameraGrid(m_Cameras[1].get());
    water.SetCamera(m_Cameras[1].get());
    water.FillIndexBuffer();
    water.GetStepTimer().SetTime(1.0f);
    water.Disturb(water.GetCurrentGrid()->Positions[5000], 10.0f);
    water.Update();
    EXPECT_EQ(before, std::vector<uint8_t>(water.GetVertexBuffer()->GetLocalCopy(),
                                           water.GetVertexBuffer()->GetLocalCopy() + water.GetVertexBuffer()->GetSize()));
}

TEST_F(WaterGridsTest, RebuiltGridStartsCalm)
{
    CWaterSurface& water = MakeWater();
    water.SetCamera(m_Cameras[0].get());
    WaterCameraGrid& grid = *water.GetCurrentGrid();
    grid.HeightsA[500] = 3.0f;
    grid.HeightsB[500] = 2.0f;
    grid.Damping[500] = 0.5f;
    // Rebuilding the current camera's grid reassigns it in place: same address, heights back to 0
    // and damping back to 1.
    water.BuildCameraGrid(m_Cameras[0].get());
    EXPECT_EQ(&grid, water.GetCurrentGrid()) << "the current grid is the rebuilt one";
    EXPECT_EQ(0.0f, grid.HeightsA[500]);
    EXPECT_EQ(0.0f, grid.HeightsB[500]);
    EXPECT_EQ(1.0f, grid.Damping[500]);
}

TEST_F(WaterGridsTest, UpdateMovesInnerVerticesOnlyWithTheirNormals)
{
    // This gives a 110 x 86 grid with a normal scale of (1.1, 1.2, 1.0). Drops fall in row 0, in
    // column 0, in the last corner, and inside the grid at row 20, column 30, and then five
    // updates run.
    CWaterSurface& water = MakeWater(2, 3, 2, 3);
    water.SetNormalScale(1.1f, 1.2f, 1.0f);
    water.SetUpdateRate(50.0f);
    water.SetCamera(m_Cameras[0].get());
    const WaterCameraGrid& grid = *water.GetCurrentGrid();
    const int w = water.GetWidth();
    const int h = water.GetHeight();
    // Drops on the edge and in a corner, then a few steps.
    for (const int i : {5, w * 7, w * h - 1, w * 20 + 30})
        water.Disturb(grid.Positions[i], 50.0f);
    for (int frame = 0; frame < 5; ++frame)
    {
        water.GetStepTimer().SetTime(1.0f);
        water.Update();
    }
    const WaterVertex* vertices = Vertices();
    for (int row = 0; row < h; ++row)
    {
        for (int column = 0; column < w; ++column)
        {
            const int i = row * w + column;
            // Border vertices must keep the flat height, the up normal and Inner 0 however the
            // heights move; interior vertices carry the height and the scaled central differences.
            const bool edge = row == 0 || column == 0 || row == h - 1 || column == w - 1;
            if (edge)
            {
                ASSERT_EQ(0.0f, vertices[i].Position.z) << "edge vertex " << column << ", " << row;
                ASSERT_EQ(D3DXVECTOR3(0, 0, 1), vertices[i].Normal);
                ASSERT_EQ(0.0f, vertices[i].Inner);
                continue;
            }
            const float* a = grid.HeightsA.data();
            ASSERT_EQ(a[i], vertices[i].Position.z);
            ASSERT_EQ(grid.Positions[i].x, vertices[i].Position.x);
            ASSERT_FLOAT_EQ((a[i - 1] - a[i + 1]) * 1.1f, vertices[i].Normal.x);
            ASSERT_FLOAT_EQ((a[i + w] - a[i - w]) * 1.2f, vertices[i].Normal.y);
            ASSERT_EQ(1.0f, vertices[i].Normal.z);
            ASSERT_EQ(1.0f, vertices[i].Inner);
        }
    }
    // The interior drop at row 20, column 30 has moved its own vertex.
    EXPECT_NE(0.0f, vertices[w * 20 + 30].Position.z) << "the waves reached the vertices";
}

TEST_F(WaterGridsTest, DrawGeometryDrawsTheGridWithTheCallersStates)
{
    CWaterSurface& water = MakeWater();
    water.DrawGeometry();
    EXPECT_EQ(0u, m_Device.CountCalls("DrawIndexedPrimitive")) << "no buffers before the first camera";

    water.SetCamera(m_Cameras[0].get());
    m_Device.ClearCalls();
    water.DrawGeometry();
    const auto draws = m_Device.GetCallsOf("DrawIndexedPrimitive");
    ASSERT_EQ(1u, draws.size());
    // One draw of 27186 vertices and 161112 / 3 = 53704 triangles, drawn without render states,
    // shader or FVF, from one stream of 36-byte vertices.
    EXPECT_EQ((std::vector<uint64_t>{D3DPT_TRIANGLELIST, 0, 0, 27186, water.GetIndexBuffer()->GetStartIndex(), 53704}),
              draws[0].Args);
    const auto streams = m_Device.GetCallsOf("SetStreamSource");
    ASSERT_EQ(1u, streams.size()) << "no tangent stream";
    EXPECT_EQ(0u, streams[0].Args[0]);
    EXPECT_EQ(36u, streams[0].Args[3]);
    EXPECT_EQ(0u, m_Device.CountCalls("SetRenderState") + m_Device.CountCalls("SetVertexShader") +
                      m_Device.CountCalls("SetFVF"));
    const auto transforms = m_Device.GetCallsOf("SetTransform");
    ASSERT_EQ(1u, transforms.size());
    EXPECT_EQ(uint64_t(D3DTS_WORLD), transforms[0].Args[0]);
    // Args[1] is the matrix's first element, which is 1 in the identity.
    EXPECT_EQ(CRecordingDevice::FloatBits(1.0f), transforms[0].Args[1]) << "the identity";
}

// The water effect takes its world matrix from the manager, which still holds the last object drawn:
// both ways of drawing put the identity there, and the device gets the same.
TEST_F(WaterGridsTest, BothWaysOfDrawingSetTheWorldMatrixThroughTheManager)
{
    Material material;
    material.SetName("Water 01");
    material.SetMapPresent(kSlotDiffuse, true);
    CWaterSurface& water = MakeWater();
    water.SetMaterial(&material);
    water.SetCamera(m_Cameras[0].get());
    // Both drawing methods are called through member pointers, each after the manager's world
    // matrix was set to a translation by (100, 200, 300).
    const struct
    {
        const char* way;
        void (CWaterSurface::*draw)();
    } cases[] = {{"DrawGeometry", &CWaterSurface::DrawGeometry}, {"Render", &CWaterSurface::Render}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.way);
        D3DXMATRIX lastObject;
        D3DXMatrixTranslation(&lastObject, 100.0f, 200.0f, 300.0f);
        Manager().SetTransform(D3DTS_WORLD, &lastObject);
        m_Device.ClearCalls();
        (water.*c.draw)();
        const D3DXMATRIX held(*Manager().GetTransform(D3DTS_WORLD));
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        EXPECT_EQ(identity, held);
        const auto transforms = m_Device.GetCallsOf("SetTransform");
        ASSERT_EQ(1u, transforms.size());
        EXPECT_EQ(uint64_t(D3DTS_WORLD), transforms[0].Args[0]);
        // Args[13] is the matrix's first translation element: 100 in the last object's matrix and
        // 0 in the identity.
        EXPECT_EQ(CRecordingDevice::FloatBits(0.0f), transforms[0].Args[13]) << "no translation";
    }
}

TEST_F(WaterGridsTest, RenderDrawsEachPassOverTheMaterialsStatesAndPutsThemBack)
{
    // The test effect has two passes. The first sets clockwise culling and depth writes on, and
    // the water's own states must override these at the draw.
    AddEffect("Water.xml", EffectText("TestWater", {"Diffuse"},
                                      {OnePass("", "<RenderState State=\"CullMode\" Value=\"CW\"/>"
                                                   "<RenderState State=\"ZWriteEnable\" Value=\"True\"/>"),
                                       OnePass()}));
    Material material;
    material.SetName("Water 01");
    material.SetMapPresent(kSlotDiffuse, true);
    material.SetEffectName("TestWater");
    CWaterSurface& water = MakeWater();
    water.SetMaterial(&material);
    water.SetCamera(m_Cameras[0].get());
    const DWORD cull = Manager().GetRenderState(D3DRS_CULLMODE);
    const DWORD zwrite = Manager().GetRenderState(D3DRS_ZWRITEENABLE);
    m_Device.ClearCalls();
    water.Render();

    ASSERT_EQ(2u, m_Device.CountCalls("DrawIndexedPrimitive")) << "one draw a pass";
    EXPECT_EQ(2u, m_Device.GetCallsOf("SetStreamSource").size()) << "the water and the tangent stream";
    // Render also binds the tangent stream, with the 24-byte tangent record as its stride.
    EXPECT_EQ(24u, m_Device.GetCallsOf("SetStreamSource")[1].Args[3]);
    EXPECT_EQ(uint64_t(kWaterVertexFormat), m_Device.GetCallsOf("SetFVF")[0].Args[0]);
    // At each draw the water's own states hold.
    DWORD cullAtDraw = 0;
    DWORD zwriteAtDraw = 1;
    DWORD ambientAtDraw = 0;
    std::map<uint64_t, uint64_t> states;
    for (const SDeviceCall& call : m_Device.GetCalls())
    {
        if (call.strMethod == "SetRenderState")
            states[call.Args[0]] = call.Args[1];
        if (call.strMethod == "DrawIndexedPrimitive")
        {
            cullAtDraw = DWORD(states[D3DRS_CULLMODE]);
            zwriteAtDraw = DWORD(states[D3DRS_ZWRITEENABLE]);
            ambientAtDraw = DWORD(states[D3DRS_AMBIENT]);
            break;
        }
    }
    EXPECT_EQ(DWORD(D3DCULL_NONE), cullAtDraw);
    EXPECT_EQ(DWORD(FALSE), zwriteAtDraw);
    EXPECT_EQ(0xFFFFFFFFu, ambientAtDraw);
    EXPECT_EQ(cull, Manager().GetRenderState(D3DRS_CULLMODE)) << "put back after the passes";
    EXPECT_EQ(zwrite, Manager().GetRenderState(D3DRS_ZWRITEENABLE));
    // A state level of 0 means every push was popped.
    EXPECT_EQ(0u, Manager().GetStateLevel());
}

TEST_F(WaterGridsTest, RenderWithoutTechniqueDrawsNothingAndSetsNoState)
{
    Material material;
    material.SetName("Water 01");
    material.SetMapPresent(kSlotDiffuse, true);
    CWaterSurface& water = MakeWater();
    water.SetCamera(m_Cameras[0].get());
    // Once with no material and once with a material that names no effect; in both cases Render
    // draws nothing and sets no render state or FVF.
    for (Material* const used : {static_cast<Material*>(nullptr), &material})
    {
        water.SetMaterial(used);
        m_Device.ClearCalls();
        water.Render();
        EXPECT_EQ(0u, m_Device.CountCalls("DrawIndexedPrimitive"));
        EXPECT_EQ(0u, m_Device.CountCalls("SetRenderState") + m_Device.CountCalls("SetFVF"));
    }
}
