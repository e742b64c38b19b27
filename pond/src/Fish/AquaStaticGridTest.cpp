// The obstacle grid: cell states, box rasterising at and beyond the region's edges, the body box,
// the refused sizes and the debug drawing on a recording device.
#include "AquaStaticGrid.h"
#include "GridCells.h"

#include "LogCapture.h"
#include "RecordingDeviceFixture.h"

#include <gtest/gtest.h>

namespace
{
// A region of 10 x 10 x 10 cells of 10 units from the origin.
class GridTest : public ::testing::Test
{
protected:
    void SetUp() override { grid.Setup({{0, 0, 0}, {100, 100, 100}}, D3DXVECTOR3(10, 10, 10)); }

    int CountCells(int32_t state) const
    {
        return ::CountCells(grid, state);
    }

    CAquaStaticGrid grid;
};

GridBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return {{x0, y0, z0}, {x1, y1, z1}};
}
}  // namespace

TEST_F(GridTest, ANewGridIsFreeWhateverItHeldBefore)
{
    grid.MarkBox(Box(0, 0, 0, 100, 100, 100), true, true);
    ASSERT_EQ(1000, CountCells(kCellPermanent));
    grid.Setup({{0, 0, 0}, {100, 100, 100}}, D3DXVECTOR3(10, 10, 10));
    EXPECT_EQ(1000, CountCells(kCellFree));
    EXPECT_EQ(1, grid.GetTurnSpread());
    EXPECT_EQ(5, grid.GetPitchSpread());
}

TEST_F(GridTest, UnmarkingClearsFishMarksAndKeepsObstacles)
{
    grid.MarkBox(Box(5, 5, 5, 15, 5, 5), true, true);   // cells (0..1, 0, 0)
    grid.MarkBox(Box(5, 5, 5, 25, 5, 5), true, false);  // (2, 0, 0) only: the others stay 2
    EXPECT_EQ(kCellPermanent, grid.GetCell(1, 0, 0));
    EXPECT_EQ(kCellMarked, grid.GetCell(2, 0, 0));
    grid.MarkBox(Box(5, 5, 5, 25, 5, 5), false, false);
    EXPECT_EQ(kCellPermanent, grid.GetCell(0, 0, 0));
    EXPECT_EQ(kCellPermanent, grid.GetCell(1, 0, 0));
    EXPECT_EQ(kCellFree, grid.GetCell(2, 0, 0));

    grid.MarkBox(Box(35, 35, 35, 45, 45, 45), true, false);
    EXPECT_EQ(8, CountCells(kCellMarked));
    grid.ClearFishMarks();
    EXPECT_EQ(0, CountCells(kCellMarked));
    EXPECT_EQ(2, CountCells(kCellPermanent));
}

TEST_F(GridTest, ABoxBeyondTheRegionMarksTheNearestOuterLayer)
{
    grid.MarkBox(Box(150, 25, 45, 180, 35, 55), true, false);
    EXPECT_EQ(4, CountCells(kCellMarked));
    for (int32_t j = 2; j <= 3; ++j)
        for (int32_t k = 4; k <= 5; ++k)
            EXPECT_EQ(kCellMarked, grid.GetCell(9, j, k)) << j << " " << k;

    // A box far away (or the inverted extremes of an object without meshes, sorted) is clamped,
    // never converted out of range: here the whole grid.
    grid.MarkBox(Box(-3.4e38f, -3.4e38f, -3.4e38f, 3.4e38f, 3.4e38f, 3.4e38f), true, true);
    EXPECT_EQ(1000, CountCells(kCellPermanent));
}

TEST_F(GridTest, BlockedAnswersAtTheEdges)
{
    const struct
    {
        GridBox box;
        bool blocked;
        const char* what;
    } cases[] = {
        {Box(-5, 10, 10, 20, 20, 20), false, "half a cell below the minimum truncates to index 0"},
        {Box(-10.5f, 10, 10, 20, 20, 20), true, "more than a cell below the minimum"},
        {Box(50, 50, 50, 99.9f, 60, 60), false, "just below the maximum is the last cell"},
        {Box(50, 50, 50, 100, 60, 60), true, "the maximum itself is index CountX"},
        {Box(50, 50, 50, 110, 60, 60), true, "a full cell beyond the maximum"},
        {Box(50, 50, 50, 60, 60, 110), true, "a full cell above the top"},
        {Box(50, 50, 60, 60, 60, 40), false, "an empty z range"},
        {Box(50, 60, 50, 60, 40, 60), false, "an empty y range"},
        {Box(150, 150, 150, 160, 160, 160), true, "wholly outside"},
        {Box(1e30f, 1e30f, 1e30f, 3.4e38f, 3.4e38f, 3.4e38f), true, "far outside"},
        {Box(-3.4e38f, -3.4e38f, -3.4e38f, 3.4e38f, 3.4e38f, 3.4e38f), true, "the extremes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.blocked, grid.IsBoxBlocked(c.box)) << c.what;

    grid.MarkBox(Box(55, 55, 55, 55, 55, 55), true, false);
    EXPECT_TRUE(grid.IsBoxBlocked(Box(40, 40, 40, 55, 55, 55)));
    EXPECT_FALSE(grid.IsBoxBlocked(Box(40, 40, 40, 49, 49, 49)));
}

TEST(GridBodyBox, SpansTheBodyAroundThePoint)
{
    const GridBox box = GetBodyBox({{0, 0, 0}, {1, 0, 0}}, D3DXVECTOR3(60, 20.4f, 40.4f), 0.2f);
    EXPECT_NEAR(-58.2f, box.Min.x, 1e-4f);
    EXPECT_NEAR(-10.2f, box.Min.y, 1e-4f);
    EXPECT_NEAR(-20.2f, box.Min.z, 1e-4f);
    EXPECT_NEAR(22.2f, box.Max.x, 1e-4f);
    EXPECT_NEAR(10.2f, box.Max.y, 1e-4f);
    EXPECT_NEAR(20.2f, box.Max.z, 1e-4f);

    // The direction is normalised; the width widens both horizontal axes whatever the heading.
    const GridBox up = GetBodyBox({{0, 0, 0}, {0, 0, -5}}, D3DXVECTOR3(60, 20.4f, 40.4f), 0.2f);
    EXPECT_NEAR(-10.2f, up.Min.x, 1e-4f);
    EXPECT_NEAR(-32.2f, up.Min.z, 1e-4f);
    EXPECT_NEAR(68.2f, up.Max.z, 1e-4f);
}

TEST(GridSetup, CountsCellsAndRefusesWhatCannotWork)
{
    CAquaStaticGrid wide;
    wide.Setup(GetRegionBox(D3DXVECTOR3(350, -3500, 1750), 1700 * (16.0f / 9.0f), 1700, -500, 15),
               D3DXVECTOR3(17, 17, 17));
    EXPECT_EQ(177, wide.GetCountX());
    EXPECT_EQ(100, wide.GetCountY());
    EXPECT_EQ(30, wide.GetCountZ());
    EXPECT_EQ(size_t(177 * 100 * 30 * 4), wide.GetCellBytes());

    // A missing cage size reads 0: cells of one unit.
    CAquaStaticGrid noCage;
    noCage.Setup({{0, 0, 0}, {40, 30, 20}}, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(40, noCage.GetCountX());
    EXPECT_EQ(30, noCage.GetCountY());
    EXPECT_EQ(20, noCage.GetCountZ());

    // A region smaller than a cell is one cell.
    CAquaStaticGrid tiny;
    tiny.Setup({{0, 0, 0}, {5, 5, 5}}, D3DXVECTOR3(17, 17, 17));
    EXPECT_EQ(1, tiny.GetCountX() * tiny.GetCountY() * tiny.GetCountZ());
    EXPECT_FALSE(tiny.IsBoxBlocked({{1, 1, 1}, {2, 2, 2}}));
    tiny.MarkBox({{1, 1, 1}, {2, 2, 2}}, true, false);
    EXPECT_EQ(kCellMarked, tiny.GetCell(0, 0, 0));

    const CLogCapture log;
    CAquaStaticGrid huge;
    huge.Setup({{0, 0, 0}, {1e6f, 1e6f, 1e6f}}, D3DXVECTOR3(1, 1, 1));
    EXPECT_TRUE(huge.IsRefused());
    EXPECT_EQ(1u, log.Count("no fish swims there")) << log.Text();
    EXPECT_EQ(0u, huge.GetCellBytes());
    huge.MarkBox({{1, 1, 1}, {2, 2, 2}}, true, true);
    EXPECT_TRUE(huge.IsBoxBlocked({{1, 1, 1}, {2, 2, 2}}));
}

namespace
{
class GridDrawing : public CRecordingDeviceFixture
{
};

std::vector<uint64_t> DrawnLineCounts(const CRecordingDevice& device)
{
    std::vector<uint64_t> counts;
    for (const SDeviceCall& call : device.GetCallsOf("DrawPrimitiveUP"))
        counts.push_back(call.Args[1]);
    return counts;
}
}  // namespace

TEST_F(GridDrawing, DrawsACrossPerCellInTheListOfItsKind)
{
    // 4 x 4 x 4 cells of 10 x 5 x 2.5: 56 border cells and 8 inner ones.
    CAquaStaticGrid grid;
    grid.Setup({{0, 0, 0}, {40, 20, 10}}, D3DXVECTOR3(10, 5, 2.5f));
    grid.MarkBox({{15, 6, 3}, {15, 6, 3}}, true, true);  // inner (1, 1, 1)
    grid.MarkBox({{25, 11, 6}, {25, 11, 6}}, true, false);  // inner (2, 2, 2)
    grid.MarkBox({{0, 0, 0}, {0, 0, 0}}, true, true);  // a border cell stays a border cross

    grid.DrawCells(nullptr, D3DXVECTOR3(0, 0, 100), true, true, true, 0.5f);
    EXPECT_EQ(56u * 6, grid.GetBorderLines().GetPointCount());
    ASSERT_EQ(6u, grid.GetPermanentLines().GetPointCount());
    EXPECT_EQ(6u, grid.GetMarkedLines().GetPointCount());
    EXPECT_TRUE(DrawnLineCounts(m_Device).empty()) << "nothing is drawn without a device";

    // The cross of cell (1, 1, 1) at its centre (15, 7.5, 3.75) shifted by the offset; arms of twice
    // the smallest cell size, from the + end to the - end, along x, y and z.
    const auto& points = grid.GetPermanentLines().GetPoints();
    const float expected[6][3] = {{17.5f, 7.5f, 103.75f}, {12.5f, 7.5f, 103.75f}, {15, 10, 103.75f},
                                  {15, 5, 103.75f},       {15, 7.5f, 106.25f},    {15, 7.5f, 101.25f}};
    for (int p = 0; p < 6; ++p)
    {
        EXPECT_FLOAT_EQ(expected[p][0], points[p].x) << p;
        EXPECT_FLOAT_EQ(expected[p][1], points[p].y) << p;
        EXPECT_FLOAT_EQ(expected[p][2], points[p].z) << p;
    }

    grid.DrawCells(&m_Device, D3DXVECTOR3(0, 0, 0), true, false, true, 0.5f);
    EXPECT_EQ((std::vector<uint64_t>{56 * 3, 3}), DrawnLineCounts(m_Device)) << "the border, then the marked";
    EXPECT_EQ(6u, grid.GetPermanentLines().GetPointCount()) << "filled though not drawn";
}
