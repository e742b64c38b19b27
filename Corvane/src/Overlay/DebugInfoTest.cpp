// What the debug overlay queues: the vertices of its lines and shapes, its screen lines and texts,
// the console, information and timed lines, graphs, and what ClearFrame drops. The queues are looked
// at, not drawn (DebugInfoDrawTest draws them); the device serves the font's atlas alone.
#include "Engine/Overlay/DebugInfo.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Singleton.h"
#include "Engine/Tuning/TuningControl.h"
#include "RecordingDevice.h"
#include "TestDevice.h"

#include <d3dx9math.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The overlay loads its font when it is made, and the font's atlas needs a device: the base makes
// one before the overlay exists.
class DeviceFirst
{
protected:
    // `DebugInfoQueues` lists this base before its `info` member, and bases are built before
    // members, so the device exists before the overlay's constructor loads its font.
    DeviceFirst() { m_Device.Create(); }

    CTestDevice m_Device;
};

class DebugInfoQueues : public ::testing::Test, protected DeviceFirst
{
protected:
    // Destroys the device and then resets the singletons, so each test starts with a fresh device
    // manager.
    void TearDown() override
    {
        m_Device.Destroy();
        ResetSingletons();
    }

    // Line queues hold two vertices per line and triangle queues three per triangle, so these
    // divide the vertex counts.
    size_t WorldLineCount() const { return info.GetWorldLines().GetVertices().size() / 2; }
    size_t TriangleCount() const { return info.GetTriangles().GetVertices().size() / 3; }
    // Matches a vertex when each coordinate is within 1e-5 of the point.
    bool HasWorldVertex(const D3DXVECTOR3& point) const
    {
        const auto& vertices = info.GetWorldLines().GetVertices();
        return std::any_of(vertices.begin(), vertices.end(), [&](const CDebugInfo::Vertex& v) {
            return std::fabs(v.x - point.x) < 1e-5f && std::fabs(v.y - point.y) < 1e-5f &&
                   std::fabs(v.z - point.z) < 1e-5f;
        });
    }

    CDebugInfo info;
};

// The indices of a queue run 0, 1, 2, ... over its vertices.
template <class Mesh>
bool IndicesRunInOrder(const Mesh& mesh)
{
    // True only when index i is i for every entry and there is one index per vertex.
    const auto& indices = mesh.GetIndices();
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] != i)
            return false;
    return indices.size() == mesh.GetVertices().size();
}
}  // namespace

TEST_F(DebugInfoQueues, LinesQueueTwoVerticesEachWithIndicesInOrder)
{
    for (int i = 0; i < 5; ++i)
        info.AddLine(D3DXVECTOR3(0, 0, float(i)), D3DXVECTOR3(1, 0, float(i)), kRed);
    EXPECT_EQ(10u, info.GetWorldLines().GetVertices().size());
    EXPECT_TRUE(IndicesRunInOrder(info.GetWorldLines()));
}

TEST_F(DebugInfoQueues, ColoursArePackedChannelByChannel)
{
    const float colour[4] = {1.5f, -0.2f, 0.5f, 1.0f};
    info.AddLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), colour);
    // The expected value shows each channel clamped to [0, 1] and rounded to a byte, with alpha in
    // the top byte: 1.5 becomes FF, -0.2 becomes 00 and 0.5 becomes 80.
    EXPECT_EQ(0xFFFF0080u, info.GetWorldLines().GetVertices()[0].color);
}

TEST_F(DebugInfoQueues, EveryShapeQueuesItsLinesOrTriangles)
{
    const D3DXVECTOR3 o(0, 0, 0);
    const D3DXVECTOR3 x(1, 0, 0);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // All the corners lie at o or x, since only the counts are checked here.
    const D3DXVECTOR3 corners[8] = {o, x, o, x, o, x, o, x};
    struct SCase
    {
        const char* shape;
        std::function<void(CDebugInfo&)> queue;
        size_t lines;
        size_t triangles;
    };
    // A grid of c columns and r rows gives c + 1 plus r + 1 lines (2 x 1 gives 5), and nothing at
    // all when either is 0. Each end's spokes add 80 lines to the 240-line cylinder.
    const SCase cases[] = {
        {"box", [&](CDebugInfo& d) { d.AddBox(corners, kRed); }, 12, 0},
        {"oriented box", [&](CDebugInfo& d) { d.AddOrientedBox(o, D3DXVECTOR3(1, 2, 3), identity, kRed); }, 12, 0},
        {"axis-aligned box", [&](CDebugInfo& d) { d.AddAxisAlignedBox(o, 1, 2, 3, kRed); }, 12, 0},
        {"grid without columns", [&](CDebugInfo& d) { d.AddGrid(o, 4, 4, 0, 3, kRed); }, 0, 0},
        {"grid without rows", [&](CDebugInfo& d) { d.AddGrid(o, 4, 4, 3, 0, kRed); }, 0, 0},
        {"grid 2 x 1", [&](CDebugInfo& d) { d.AddGrid(o, 4, 4, 2, 1, kRed); }, 5, 0},
        {"point marker", [&](CDebugInfo& d) { d.AddPointMarker(o, kRed); }, 12, 0},
        {"circle", [&](CDebugInfo& d) { d.AddCircle(o, x, kRed, 2); }, 40, 0},
        {"sphere", [&](CDebugInfo& d) { d.AddSphere(o, kRed, 2); }, 120, 0},
        {"cone", [&](CDebugInfo& d) { d.AddCone(o, x, 3, 1, kRed); }, 41, 0},
        {"cylinder", [&](CDebugInfo& d) { d.AddCylinder(o, x, 3, 1, false, false, kRed, 0); }, 240, 0},
        {"cylinder, far spokes", [&](CDebugInfo& d) { d.AddCylinder(o, x, 3, 1, true, false, kRed, 0); }, 320, 0},
        {"cylinder, both spokes", [&](CDebugInfo& d) { d.AddCylinder(o, x, 3, 1, true, true, kRed, 0); }, 400, 0},
        {"triangle", [&](CDebugInfo& d) { d.AddTriangle(o, x, D3DXVECTOR3(0, 1, 0), kRed); }, 0, 1},
        {"arrow", [&](CDebugInfo& d) { d.AddArrow(o, D3DXVECTOR3(10, 0, 0), kRed); }, 0, 6},
    };
    for (const SCase& c : cases)
    {
        // Clearing between cases makes each count belong to one shape alone.
        info.ClearFrame();
        c.queue(info);
        EXPECT_EQ(c.lines, WorldLineCount()) << c.shape;
        EXPECT_EQ(c.triangles, TriangleCount()) << c.shape;
        EXPECT_TRUE(IndicesRunInOrder(info.GetWorldLines())) << c.shape;
        EXPECT_TRUE(IndicesRunInOrder(info.GetTriangles())) << c.shape;
    }
}

TEST_F(DebugInfoQueues, ShapesLieWhereTheyBelong)
{
    info.AddPointMarker(D3DXVECTOR3(0, 0, 0), kRed);
    // The marker reaches 3.75 along z and has a corner at (-2.5, 2.5, 0).
    EXPECT_TRUE(HasWorldVertex(D3DXVECTOR3(0, 0, 3.75f)));
    EXPECT_TRUE(HasWorldVertex(D3DXVECTOR3(0, 0, -3.75f)));
    EXPECT_TRUE(HasWorldVertex(D3DXVECTOR3(-2.5f, 2.5f, 0)));

    // The grid's lines along Y stand at x = -2, 0, 2; its lines along X at y = -2 and 2.
    info.ClearFrame();
    info.AddGrid(D3DXVECTOR3(0, 0, 1), 4, 4, 2, 1, kRed);
    for (const float at : {-2.0f, 0.0f, 2.0f})
        EXPECT_TRUE(HasWorldVertex(D3DXVECTOR3(at, 2, 1))) << at;
    EXPECT_TRUE(HasWorldVertex(D3DXVECTOR3(2, -2, 1)));

    // A box turned a quarter about Z: its x extent becomes the y extent; the translation is ignored.
    info.ClearFrame();
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
    // The translation of 100 is set to show that `AddOrientedBox` ignores it.
    turn._41 = 100.0f;
    info.AddOrientedBox(D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(4, 2, 2), turn, kRed);
    for (const CDebugInfo::Vertex& v : info.GetWorldLines().GetVertices())
    {
        // The half extents are 2, 1 and 1. After the quarter turn, the 1 lies along x about the
        // centre 10 and the 2 lies along y.
        EXPECT_NEAR(1.0f, std::fabs(v.x - 10.0f), 1e-5f);
        EXPECT_NEAR(2.0f, std::fabs(v.y), 1e-5f);
    }

    // The arrow's head reaches one unit beyond its end.
    info.ClearFrame();
    info.AddArrow(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0), kRed);
    const auto& triangles = info.GetTriangles().GetVertices();
    // Takes the largest x among the triangle vertices.
    const float reach = std::max_element(triangles.begin(), triangles.end(), [](const auto& a, const auto& b) {
                            return a.x < b.x;
                        })->x;
    EXPECT_FLOAT_EQ(11.0f, reach);
}

TEST_F(DebugInfoQueues, GraphsDrawTheNewestValuesFromTheRight)
{
    info.AddGraphValue("fps", 5.0f);
    info.AddGraphValue("fps", 7.0f);
    info.DrawGraph(100, 50, 10, 20, "fps", 2.0f, kRed, kBlue);
    // Two bars, newest at the right, rising from the middle line y = 50 + 1 + 9; then the frame.
    const auto& lines = info.GetScreenLines().GetVertices();
    ASSERT_EQ(12u, lines.size());
    // `lines[0]` and `lines[1]` are the newest bar (7 × 2 = 14 tall) at x 108. `lines[2]` and
    // `lines[3]` are the older bar (5 × 2 = 10 tall) at x 107.
    EXPECT_EQ(108.0f, lines[0].x);
    EXPECT_EQ(60.0f, lines[0].y);
    EXPECT_EQ(60.0f - 14.0f, lines[1].y);
    EXPECT_EQ(107.0f, lines[2].x);
    EXPECT_EQ(60.0f - 10.0f, lines[3].y);
    // The remaining 8 vertices are the frame's four edges in `kBlue`, packed as 0xFF0000FF.
    for (size_t i = 4; i < lines.size(); ++i)
        EXPECT_EQ(0xFF0000FFu, lines[i].color) << i;
    ASSERT_EQ(1u, info.GetFrameText().GetEntries().size());
    EXPECT_EQ("fps", info.GetFrameText().GetEntries()[0].text);

    // Too narrow for bars: the name and the frame only.
    info.ClearFrame();
    // A width of 2 leaves `width - 2 = 0` bars, so only the four frame edges remain.
    info.DrawGraph(0, 0, 2, 20, "fps", 1.0f, kRed, kBlue);
    EXPECT_EQ(8u, info.GetScreenLines().GetVertices().size());
}

TEST_F(DebugInfoQueues, GraphsKeepTheirNewestValuesOnly)
{
    // Pushes `kGraphValueLimit + 1` values, 0 through the limit, so only the first, 0, is dropped.
    for (size_t i = 0; i <= CDebugInfo::kGraphValueLimit; ++i)
        info.AddGraphValue("load", float(i));
    const std::vector<float>* values = info.FindGraph("load");
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(CDebugInfo::kGraphValueLimit, values->size());
    EXPECT_EQ(float(CDebugInfo::kGraphValueLimit), values->back());
    EXPECT_EQ(1.0f, values->front());
}

TEST_F(DebugInfoQueues, ConsoleLinesStepDownFromTheConsoleCorner)
{
    info.SetConsoleLayout(200, 0, 10);
    info.PrintLine("first");
    info.PrintLine("the second line");
    const auto& entries = info.GetFrameText().GetEntries();
    ASSERT_EQ(2u, entries.size());
    // The expected entries sit half a pixel past the console corner.
    EXPECT_EQ(200.5f, entries[0].x);
    EXPECT_EQ(0.5f, entries[0].y);
    EXPECT_EQ(10.5f, entries[1].y);
    // Two lines of height 10 move the cursor from 0 to 20.
    EXPECT_EQ(20, info.GetCurrentLine());
    EXPECT_EQ(info.GetTextWidth("the second line"), info.GetConsoleWidth());
    EXPECT_GT(info.GetConsoleWidth(), info.GetTextWidth("first"));

    // A new frame starts again at the top; the widest line so far is remembered.
    info.ClearFrame();
    // The cursor is back at the console top, while the width still reflects the earlier and longer
    // line.
    EXPECT_EQ(0, info.GetCurrentLine());
    info.PrintLine("x");
    EXPECT_EQ(info.GetTextWidth("the second line"), info.GetConsoleWidth());
}

TEST_F(DebugInfoQueues, WithoutALayoutConsoleLinesOverlapAtTheOrigin)
{
    info.PrintLine("a");
    info.PrintLine("b");
    const auto& entries = info.GetFrameText().GetEntries();
    ASSERT_EQ(2u, entries.size());
    // With no layout set, both lines share one y, so the default line step is zero.
    EXPECT_EQ(entries[0].y, entries[1].y);
    EXPECT_EQ(0.5f, entries[1].x);
}

TEST_F(DebugInfoQueues, InformationLinesAreCutAt2046Characters)
{
    EXPECT_FALSE(info.HasInfoLines());
    // The 3000-character argument is cut to 2046 characters, and `%%` becomes a literal percent
    // sign.
    info.AddInfoLine("%s", std::string(3000, 'x').c_str());
    info.AddInfoLine("%d%%", 50);
    ASSERT_TRUE(info.HasInfoLines());
    ASSERT_EQ(2u, info.GetInfoLines().size());
    EXPECT_EQ(2046u, info.GetInfoLines().front().size());
    EXPECT_EQ("50%", info.GetInfoLines().back());
}

TEST_F(DebugInfoQueues, TimedLinesShowUntilTheirSecondsRunOut)
{
    info.SetConsoleLayout(0, 0, 10);
    info.AddTimedLine(1.0f, "%s", "stays a while");
    info.AddTimedLine(0.0f, "gone at once");
    // The overlay's timer is built on the global timer, and this delta is the one `DrawTimedLines`
    // subtracts.
    GetGlobalTimer()->SetFrameDelta(0.6f);

    // 1.0 − 0.6 leaves 0.4, so that line is kept and printed. 0.0 − 0.6 is below zero, so that
    // line is dropped unshown.
    info.DrawTimedLines();
    ASSERT_EQ(1u, info.GetTimedLines().size());
    ASSERT_EQ(1u, info.GetFrameText().GetEntries().size());
    EXPECT_EQ("stays a while", info.GetFrameText().GetEntries()[0].text);

    info.ClearFrame();
    // 0.4 − 0.6 is below zero, so the last line goes and nothing is printed.
    info.DrawTimedLines();
    EXPECT_TRUE(info.GetTimedLines().empty());
    EXPECT_TRUE(info.GetFrameText().GetEntries().empty());
}

TEST_F(DebugInfoQueues, ClearFrameDropsTheFrameAndKeepsWhatLasts)
{
    info.SetConsoleLayout(5, 7, 10);
    info.AddLine(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), kRed);
    info.AddArrow(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), kRed);
    info.AddLine2D(D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1), kRed);
    info.AddText3D(D3DXVECTOR3(0, 0, 0), "label", kRed, 1.0f);
    info.PrintText(1, 1, "text", kRed, false);
    info.PrintLine("console");
    info.AddInfoLine("info");
    info.AddTimedLine(5.0f, "timed");
    info.AddGraphValue("graph", 1.0f);

    info.ClearFrame();
    EXPECT_TRUE(info.GetWorldLines().GetVertices().empty());
    EXPECT_TRUE(info.GetWorldLines().GetIndices().empty());
    EXPECT_TRUE(info.GetTriangles().GetVertices().empty());
    EXPECT_TRUE(info.GetScreenLines().GetVertices().empty());
    EXPECT_TRUE(info.GetLabels().empty());
    EXPECT_TRUE(info.GetFrameText().GetEntries().empty());
    EXPECT_FALSE(info.HasInfoLines());
    // The cursor returns to the console top of 7 set by the layout.
    EXPECT_EQ(7, info.GetCurrentLine());
    EXPECT_EQ(1u, info.GetTimedLines().size());
    EXPECT_NE(nullptr, info.FindGraph("graph"));
    EXPECT_GT(info.GetConsoleWidth(), 0);
}

TEST_F(DebugInfoQueues, TheControlFilePlacesTheConsole)
{
    TuningControl control;
    ASSERT_TRUE(control.LoadFromResource());
    int32_t layout[3] = {};
    // The expectations right after binding depend on the callback receiving the file's values as
    // soon as it is bound.
    control.BindCallback3("Debug.Console.x", "Debug.Console.y", "Debug.Console.LineHeight",
                          [&](float x, float y, float lineHeight) {
                              layout[0] = int32_t(x);
                              layout[1] = int32_t(y);
                              layout[2] = int32_t(lineHeight);
                          });
    EXPECT_EQ(200, layout[0]);
    EXPECT_EQ(0, layout[1]);
    EXPECT_EQ(10, layout[2]);
}

namespace
{
// A recording device with stream offsets, so that buffers may share the pools' Direct3D buffers.
class SimpleMeshBuffers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the stream-offset capability is set.
        D3DCAPS9 caps{};
        caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
        m_Device.SetCaps(caps);
        CDeviceManager::GetInstance()->SetDevice(&m_Device);
    }
    void TearDown() override { ResetSingletons(); }

    // Clears the mesh and adds `count` default vertices, each with its own index in order.
    template <class Mesh>
    static void Fill(Mesh& mesh, uint32_t count)
    {
        mesh.Clear();
        for (uint32_t i = 0; i < count; ++i)
            mesh.AddIndex(mesh.AddVertex({}));
    }

    CRecordingDevice m_Device;
};
}  // namespace

TEST_F(SimpleMeshBuffers, GrowToAFifthMoreThanTheQueueNeeds)
{
    CDebugInfo::LineMesh lines;
    Fill(lines, 10);
    lines.Update();
    const CSimpleMeshBuffers& buffers = lines.GetBuffers();
    // 10 vertices get room for 12, that is 10 plus 10/5. Later, 13 gives 15 (13/5 = 2), and 1
    // gives 1 (1/5 = 0).
    EXPECT_EQ(12, buffers.GetVertexCapacity());
    EXPECT_EQ(12, buffers.GetIndexCapacity());
    const auto vertices = buffers.GetVertexBuffer();
    ASSERT_NE(nullptr, vertices);
    // 16 bytes per vertex and 4-byte (INDEX32) indices. The vertex buffer is the mesh's own, while
    // the index buffer is not.
    EXPECT_EQ(12u * 16u, vertices->GetSize());
    EXPECT_EQ(DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY), vertices->GetUsage());
    EXPECT_EQ(D3DPOOL_DEFAULT, vertices->GetMemoryPool());
    EXPECT_TRUE(vertices->IsOwnBuffer());
    EXPECT_EQ("SimpleMesh", vertices->GetName());
    const auto indices = buffers.GetIndexBuffer();
    ASSERT_NE(nullptr, indices);
    EXPECT_EQ(12u * 4u, indices->GetSize());
    EXPECT_EQ(D3DFMT_INDEX32, indices->GetKey());
    EXPECT_FALSE(indices->IsOwnBuffer());

    // Within the capacity the buffers stay; beyond it they are replaced.
    Fill(lines, 12);
    lines.Update();
    EXPECT_EQ(vertices, buffers.GetVertexBuffer());
    Fill(lines, 13);
    lines.Update();
    EXPECT_EQ(15, buffers.GetVertexCapacity());
    EXPECT_NE(vertices, buffers.GetVertexBuffer());

    CDebugInfo::TriangleMesh single;
    Fill(single, 1);
    single.Update();
    EXPECT_EQ(1, single.GetBuffers().GetVertexCapacity());
}

TEST_F(SimpleMeshBuffers, AQueueWithoutIndicesTakesNoBuffers)
{
    CDebugInfo::ScreenLineMesh lines;
    // A vertex without any index leaves the queue without buffers, even after `Draw`.
    lines.AddVertex({});
    lines.Update();
    lines.Draw();
    EXPECT_EQ(0, lines.GetBuffers().GetVertexCapacity());
    EXPECT_EQ(nullptr, lines.GetBuffers().GetVertexBuffer());
}
