// CAquaStaticGrid is the obstacle grid of one camera region: a box of water cut into cells that are
// free (0), marked by a fish's planned path (1) or a permanent obstacle (2). It is set up once from
// the scene's obstacle boxes; the fish's step planner asks it for free water and each fish marks
// the cells of its path so that the others plan around it.
//   CAquaStaticGrid grid;
//   grid.Setup(regionBox, D3DXVECTOR3(17, 17, 17));
//   grid.MarkBox(rockBox, true, true);
//   if (grid.PlanStep(next, end, bodySize, 0.2f, 1e25f, 25, 12, yawBias, pitchBias)) ...
#pragma once

#include "Engine/Overlay/DebugLines.h"

#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <vector>

struct IDirect3DDevice9;
class Object;

enum GridCellState : int32_t
{
    kCellFree = 0,
    kCellMarked = 1,
    kCellPermanent = 2,
};

// An axis-aligned box in world units (z up).
struct GridBox
{
    D3DXVECTOR3 Min;
    D3DXVECTOR3 Max;
};

// A point and a direction.
struct PointDir
{
    D3DXVECTOR3 Point;
    D3DXVECTOR3 Dir;
};

// The box around a fish body at a pose: size is length, width and height; the ahead fraction is the
// part of the length ahead of the point. The width widens both horizontal axes whatever the heading.
GridBox GetBodyBox(const PointDir& pose, const D3DXVECTOR3& size, float aheadFraction);

// The region of a camera at the given place: width along x and depth along y centred on it, z from
// the lower to the higher of z1 and z2.
GridBox GetRegionBox(const D3DXVECTOR3& cameraPosition, float width, float depth, float z1, float z2);
// The box spanned by two corners, sorted per axis.
GridBox SortedBox(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

// The turn magnitudes in degrees the step planner tries, smallest first.
extern const std::array<int32_t, 13> TurnTable;

class CAquaStaticGrid
{
public:
    // A grid of more cells is refused: it answers every box blocked.
    static constexpr int64_t kMaxCells = 16000000;

    // Stores the region and allocates its cells, all free. A cage size below 1 counts as 1 and every
    // count is at least 1.
    void Setup(const GridBox& box, const D3DXVECTOR3& cageSize);
    // Writes every covered cell that is not permanent: 0 when mark is false, else 1, or 2 when
    // permanent. A box partly or wholly outside marks the grid's outer layer nearest to it.
    void MarkBox(const GridBox& box, bool mark, bool permanent);
    // True when a covered cell lies outside the grid or is marked or permanent; a box empty along
    // an axis is free.
    bool IsBoxBlocked(const GridBox& box) const;
    void ClearFishMarks();
    // Fills the three debug lists (a cross per cell) and draws those asked for on the device
    // manager's device, in green, red and blue of the intensity; nothing is drawn without a device.
    void DrawCells(IDirect3DDevice9* device, const D3DXVECTOR3& offset, bool drawMarked, bool drawPermanent,
                   bool drawBorder, float intensity);

    // How far the body can move from the start along its heading turned by (yaw, pitch) degrees, in
    // whole steps, or max length when nothing blocks it that far.
    float FreeLength(const int32_t turn[2], const D3DXVECTOR3& size, float maxLength, float aheadFraction,
                     const PointDir& start, float step) const;
    // The next path point and heading from the start, turning as little as it can within the limits
    // (degrees) towards the biases into water that stays free for a while. False, leaving out as it
    // was, when no turn finds free water.
    bool PlanStep(PointDir& out, const PointDir& start, D3DXVECTOR3 size, float aheadFraction, float maxStep,
                  int32_t yawLimit, int32_t pitchLimit, int32_t yawBias, int32_t pitchBias) const;

    const D3DXVECTOR3& GetBoundsMin() const { return m_BoundsMin; }
    const D3DXVECTOR3& GetBoundsMax() const { return m_BoundsMax; }
    int32_t GetCountX() const { return m_CountX; }
    int32_t GetCountY() const { return m_CountY; }
    int32_t GetCountZ() const { return m_CountZ; }
    bool IsRefused() const { return m_bRefused; }
    // The scene camera whose region this is (not owned).
    void SetCamera(const Object* camera) { m_pCamera = camera; }
    const Object* GetCamera() const { return m_pCamera; }
    int32_t GetCell(int32_t i, int32_t j, int32_t k) const { return m_Cells[CellIndex(i, j, k)]; }
    size_t GetCellBytes() const { return m_Cells.size() * sizeof(int32_t); }
    int32_t GetTurnSpread() const { return m_TurnSpread; }
    int32_t GetPitchSpread() const { return m_PitchSpread; }
    const CDebugLines& GetBorderLines() const { return m_BorderLines; }
    const CDebugLines& GetPermanentLines() const { return m_PermanentLines; }
    const CDebugLines& GetMarkedLines() const { return m_MarkedLines; }
    // How many plans needed the slow fallback search, for the benchmark.
    uint64_t GetFallbackSearches() const { return m_FallbackSearches; }

private:
    struct StepQuery;
    // The best tries of one turn magnitude, each leaving the most free water.
    void CollectCandidates(const StepQuery& query, int32_t magnitude, std::vector<PointDir>& candidates) const;
    // The slow search when no magnitude found free water: the first ring turn that does.
    bool SearchWideningRings(const StepQuery& query, PointDir& out) const;
    bool TryRingTurn(const StepQuery& query, int32_t yawOffset, int32_t pitchOffset, float look, PointDir& out) const;

    struct IndexRange
    {
        int32_t Lo[3];
        int32_t Hi[3];
        bool Empty;
    };

    size_t CellIndex(int32_t i, int32_t j, int32_t k) const
    {
        return static_cast<size_t>(k) + static_cast<size_t>(m_CountZ) * (j + static_cast<size_t>(m_CountY) * i);
    }
    D3DXVECTOR3 CellSize() const;
    // Cell indices of the box's corners, truncated toward zero; each is held within -1 .. count as a
    // float first, which keeps every inside/outside answer and never converts an out-of-range value.
    IndexRange BoxIndices(const GridBox& box) const;
    void AddCross(CDebugLines& lines, int32_t i, int32_t j, int32_t k, const D3DXVECTOR3& cellSize, float halfLength,
                  const D3DXVECTOR3& offset) const;

    int32_t m_TurnSpread = 1;
    int32_t m_PitchSpread = 5;
    CDebugLines m_BorderLines;
    CDebugLines m_PermanentLines;
    CDebugLines m_MarkedLines;
    D3DXVECTOR3 m_BoundsMin{0, 0, 0};
    D3DXVECTOR3 m_BoundsMax{0, 0, 0};
    std::vector<int32_t> m_Cells;
    int32_t m_CountX = 0;
    int32_t m_CountY = 0;
    int32_t m_CountZ = 0;
    bool m_bRefused = false;
    const Object* m_pCamera = nullptr;
    mutable uint64_t m_FallbackSearches = 0;
};
