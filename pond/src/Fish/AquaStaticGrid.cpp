/*
 * Divides a box into a regular grid of cells, each free, marked or permanent, to track where fish
 * bodies sit. Setup sizes the grid from a cage size and refuses it, leaving no cells, when the
 * count would pass kMaxCells. MarkBox writes the cells under a box but never changes a permanent
 * one. IsBoxBlocked reports whether a box touches an occupied cell or reaches beyond the grid, and
 * ClearFishMarks frees only the marked cells. The free functions build the boxes these calls take,
 * and DrawCells turns the cells into debug crosses.
 */
#include "AquaStaticGrid.h"

#include "Engine/Utils/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
// A count along one axis: at least 1, and held below the cell limit before the integer conversion.
int32_t AxisCount(float extent, float cage)
{
    // NaN fails the >= test and also gives 1. Extent 1000 with cage 30 gives 33.3, which the cast
    // truncates to 33 cells.
    const double count = std::fabs(static_cast<double>(extent) / cage);
    if (!(count >= 1.0))
        return 1;
    // Capping at kMaxCells + 1 keeps the cast from overflowing and still makes Setup refuse the
    // grid.
    return static_cast<int32_t>(std::min(count, static_cast<double>(CAquaStaticGrid::kMaxCells + 1)));
}

float Truncated(float value)
{
    // Rounds toward zero, not down: -0.5 cells becomes 0, so a box overhanging the grid by less
    // than one cell counts as inside it.
    return std::trunc(value);
}
}  // namespace

GridBox GetBodyBox(const PointDir& pose, const D3DXVECTOR3& size, float aheadFraction)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &pose.Dir);
    // With the point at the origin, direction +x, size (10, 4, 2) and aheadFraction 0.3, front is
    // (3,0,0) and back is (-7,0,0), and the widened box runs from (-9,-2,-1) to (5,2,1).
    const D3DXVECTOR3 front = pose.Point + n * (size.x * aheadFraction);
    const D3DXVECTOR3 back = pose.Point - n * (size.x * (1.0f - aheadFraction));
    const D3DXVECTOR3 widen(size.y * 0.5f, size.y * 0.5f, size.z * 0.5f);
    GridBox box = SortedBox(front, back);
    box.Min -= widen;
    box.Max += widen;
    return box;
}

GridBox SortedBox(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    GridBox box;
    D3DXVec3Minimize(&box.Min, &a, &b);
    D3DXVec3Maximize(&box.Max, &a, &b);
    return box;
}

GridBox GetRegionBox(const D3DXVECTOR3& cameraPosition, float width, float depth, float z1, float z2)
{
    // The camera's z is ignored; z1 and z2 may come in either order.
    const D3DXVECTOR3 half(width / 2, depth / 2, 0);
    return SortedBox(D3DXVECTOR3(cameraPosition.x - half.x, cameraPosition.y - half.y, z1),
                     D3DXVECTOR3(cameraPosition.x + half.x, cameraPosition.y + half.y, z2));
}

void CAquaStaticGrid::Setup(const GridBox& box, const D3DXVECTOR3& cageSize)
{
    m_BoundsMin = box.Min;
    m_BoundsMax = box.Max;
    const D3DXVECTOR3 extent = m_BoundsMax - m_BoundsMin;
    // A cage side below 1, including zero or a negative value, is raised to 1, so AxisCount never
    // divides by zero.
    m_CountX = AxisCount(extent.x, std::max(cageSize.x, 1.0f));
    m_CountY = AxisCount(extent.y, std::max(cageSize.y, 1.0f));
    m_CountZ = AxisCount(extent.z, std::max(cageSize.z, 1.0f));
    const int64_t cells = int64_t(m_CountX) * m_CountY * m_CountZ;
    m_bRefused = cells > kMaxCells;
    // Cleared first so a refused grid keeps no cells from an earlier Setup; MarkBox then does
    // nothing and IsBoxBlocked answers blocked.
    m_Cells.clear();
    if (m_bRefused)
    {
        LogPrint(GlobalLog, "The fish region of %i x %i x %i cells is larger than %lli cells: no fish swims there\n",
                 m_CountX, m_CountY, m_CountZ, static_cast<long long>(kMaxCells));
        return;
    }
    m_Cells.assign(static_cast<size_t>(cells), kCellFree);
}

D3DXVECTOR3 CAquaStaticGrid::CellSize() const
{
    const D3DXVECTOR3 extent = m_BoundsMax - m_BoundsMin;
    // Each count is at least 1; a flat box gives a zero side here.
    return D3DXVECTOR3(extent.x / m_CountX, extent.y / m_CountY, extent.z / m_CountZ);
}

CAquaStaticGrid::IndexRange CAquaStaticGrid::BoxIndices(const GridBox& box) const
{
    const D3DXVECTOR3 cellSize = CellSize();
    const float mins[3] = {box.Min.x, box.Min.y, box.Min.z};
    const float maxs[3] = {box.Max.x, box.Max.y, box.Max.z};
    const float bounds[3] = {m_BoundsMin.x, m_BoundsMin.y, m_BoundsMin.z};
    const float sizes[3] = {cellSize.x, cellSize.y, cellSize.z};
    const int32_t counts[3] = {m_CountX, m_CountY, m_CountZ};
    IndexRange range{};
    range.Empty = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float count = static_cast<float>(counts[axis]);
        float lo = Truncated((mins[axis] - bounds[axis]) / sizes[axis]);
        float hi = Truncated((maxs[axis] - bounds[axis]) / sizes[axis]);
        // Tested before clamping: only a box whose max lies below its min on some axis is empty,
        // and a NaN leaves the flag false.
        if (hi < lo)
            range.Empty = true;
        // A NaN corner counts as lying below the grid.
        if (!(lo >= -1.0f))
            lo = -1.0f;
        if (!(hi >= -1.0f))
            hi = -1.0f;
        // Indices are inclusive and clamped to -1 below and count above, so -1 or count means the
        // box passes that side, and the int32 cast cannot overflow.
        range.Lo[axis] = static_cast<int32_t>(std::min(lo, count));
        range.Hi[axis] = static_cast<int32_t>(std::min(hi, count));
    }
    return range;
}

void CAquaStaticGrid::MarkBox(const GridBox& box, bool mark, bool permanent)
{
    if (m_Cells.empty())
        return;
    const int32_t state = !mark ? kCellFree : (permanent ? kCellPermanent : kCellMarked);
    IndexRange range = BoxIndices(box);
    const int32_t counts[3] = {m_CountX, m_CountY, m_CountZ};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A box beyond an edge marks the edge layer: a box wholly past the top x gives Lo = Hi =
        // count, which is clamped to count - 1.
        range.Lo[axis] = std::max(std::min(range.Lo[axis], counts[axis] - 1), 0);
        range.Hi[axis] = std::max(std::min(range.Hi[axis], counts[axis] - 1), 0);
    }
    for (int32_t i = range.Lo[0]; i <= range.Hi[0]; ++i)
        for (int32_t j = range.Lo[1]; j <= range.Hi[1]; ++j)
            for (int32_t k = range.Lo[2]; k <= range.Hi[2]; ++k)
            {
                int32_t& cell = m_Cells[CellIndex(i, j, k)];
                // Permanent cells survive every call, unmarking included.
                if (cell != kCellPermanent)
                    cell = state;
            }
}

bool CAquaStaticGrid::IsBoxBlocked(const GridBox& box) const
{
    if (m_bRefused || m_Cells.empty())
        return true;
    const IndexRange range = BoxIndices(box);
    // An empty range is a reversed box, which blocks nothing.
    if (range.Empty)
        return false;
    for (int32_t i = range.Lo[0]; i <= range.Hi[0]; ++i)
        for (int32_t j = range.Lo[1]; j <= range.Hi[1]; ++j)
        {
            // An index of -1 or count means the box reaches outside the grid, which counts as
            // blocked.
            if (i < 0 || i >= m_CountX || j < 0)
                return true;
            for (int32_t k = range.Lo[2]; k <= range.Hi[2]; ++k)
            {
                if (j >= m_CountY || k < 0 || k >= m_CountZ)
                    return true;
                const int32_t cell = m_Cells[CellIndex(i, j, k)];
                if (cell == kCellMarked || cell == kCellPermanent)
                    return true;
            }
        }
    return false;
}

void CAquaStaticGrid::ClearFishMarks()
{
    for (int32_t& cell : m_Cells)
        if (cell == kCellMarked)
            cell = kCellFree;
}

void CAquaStaticGrid::AddCross(CDebugLines& lines, int32_t i, int32_t j, int32_t k, const D3DXVECTOR3& cellSize,
                               float halfLength, const D3DXVECTOR3& offset) const
{
    // Centre = BoundsMin + size × (index + 0.5), summed in double; with min 0, size 10 and index 2
    // this gives 25.
    const D3DXVECTOR3 centre(
        static_cast<float>(m_BoundsMin.x + static_cast<double>(cellSize.x) * (i + 0.5)) + offset.x,
        static_cast<float>(m_BoundsMin.y + static_cast<double>(cellSize.y) * (j + 0.5)) + offset.y,
        static_cast<float>(m_BoundsMin.z + static_cast<double>(cellSize.z) * (k + 0.5)) + offset.z);
    const D3DXVECTOR3 axes[3] = {{halfLength, 0, 0}, {0, halfLength, 0}, {0, 0, halfLength}};
    for (const D3DXVECTOR3& axis : axes)
    {
        const D3DXVECTOR3 plus = centre + axis;
        const D3DXVECTOR3 minus = centre - axis;
        lines.AddLine(plus, minus);
    }
}

void CAquaStaticGrid::DrawCells(IDirect3DDevice9* device, const D3DXVECTOR3& offset, bool drawMarked,
                                bool drawPermanent, bool drawBorder, float intensity)
{
    const D3DXVECTOR3 cellSize = CellSize();
    // The smallest cell side becomes each cross's half-length.
    const float h = std::min(std::min(cellSize.x, cellSize.y), cellSize.z);
    m_BorderLines.Clear();
    m_PermanentLines.Clear();
    m_MarkedLines.Clear();
    if (!m_Cells.empty())
    {
        for (int32_t i = 0; i < m_CountX; ++i)
            for (int32_t j = 0; j < m_CountY; ++j)
                for (int32_t k = 0; k < m_CountZ; ++k)
                {
                    const bool border = i == 0 || j == 0 || k == 0 || i == m_CountX - 1 || j == m_CountY - 1 ||
                                        k == m_CountZ - 1;
                    const int32_t cell = m_Cells[CellIndex(i, j, k)];
                    // Border cells go to the border list whatever their state; inner free cells
                    // draw nothing.
                    CDebugLines* lines = border                    ? &m_BorderLines
                                         : cell == kCellPermanent ? &m_PermanentLines
                                         : cell == kCellMarked    ? &m_MarkedLines
                                                                  : nullptr;
                    if (lines)
                        AddCross(*lines, i, j, k, cellSize, h, offset);
                }
    }
    // The lists are rebuilt even without a device, so a null device only skips the drawing.
    if (!device)
        return;
    const float green[4] = {0, intensity, 0, 1};
    const float red[4] = {intensity, 0, 0, 1};
    const float blue[4] = {0, 0, intensity, 1};
    if (drawBorder)
        m_BorderLines.Draw(green);
    if (drawPermanent)
        m_PermanentLines.Draw(red);
    if (drawMarked)
        m_MarkedLines.Draw(blue);
}
