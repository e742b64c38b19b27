// The water's simulation on the host side: the step, drops, emitters, the height query, the
// warm-up and the size limits. The grids are placed by a test camera; tests that need a simple
// lattice lay the positions out themselves.
#include "Water/WaterSurface.h"

#include "Water/DropSoundObjects.h"
#include "Water/Testing/WaterLatticeFixture.h"

#include "LcgRandom.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Adds helpers to the lattice fixture, which supplies MakeWater, Grid, m_Clock and m_Cameras: a
// camera round trip, direct access to the shown heights, and a step forced regardless of the
// clock.
class WaterSurfaceTest : public CWaterLatticeFixture
{
protected:
    // A camera change lets every emitter fire at the first step after it.
    void ChangeCameraAndBack()
    {
        // Switches to the second-last camera and back to the last, so m_Cameras must hold at least
        // two; the tests that call this use MakeWater with a second argument of 2.
        m_pWater->SetCamera(m_Cameras[m_Cameras.size() - 2].get());
        m_pWater->SetCamera(m_Cameras.back().get());
    }
    // Row-major index into HeightsA, where drops land; in a 9-wide grid, (4, 4) is 4 * 9 + 4 = 40.
    float& Shown(int column, int row) { return Grid().HeightsA[row * m_pWater->GetWidth() + column]; }
    // A step with the step timer past its period.
    void ForceStep()
    {
        // Step checks the step timer, so setting it directly makes the step due without moving
        // m_Clock.
        m_pWater->GetStepTimer().SetTime(1.0f);
        m_pWater->Step();
    }
};

// Sounds whose playing state follows a script, one entry per pick; they count picks and plays.
class CScriptedDropSounds : public IDropSounds
{
public:
    // One scripted playing state per pick, in pick order; picks beyond the script count as not
    // playing.
    explicit CScriptedDropSounds(std::vector<bool> playing) : m_Playing(std::move(playing)) {}

    bool IsEmpty() const override { return false; }
    SoundObject* PickNext() override
    {
        ++m_iPicks;
        // The pick count stands in for a pointer. The first pick is 1, so no pick is null, and
        // each value carries its own pick number. This class never dereferences it.
        return reinterpret_cast<SoundObject*>(uintptr_t(m_iPicks));
    }
    bool IsPlaying(SoundObject* sound) const override
    {
        // Turns the fake pointer back into its zero-based pick number: pick 3 reads m_Playing[2].
        const size_t pick = reinterpret_cast<uintptr_t>(sound) - 1;
        return pick < m_Playing.size() && m_Playing[pick];
    }
    // Records the pick number of every sound played, so the cases can compare whole lists.
    void PlayOnce(SoundObject* sound) override { m_Played.push_back(int(reinterpret_cast<uintptr_t>(sound))); }

    std::vector<bool> m_Playing;
    int m_iPicks = 0;
    std::vector<int> m_Played;
};
}  // namespace

TEST_F(WaterSurfaceTest, StepFollowsTheWaveRuleAtInnerAndEdgePoints)
{
    // Each case fixes the centre point of a 9 x 9 lattice. The expectations fit damping ×
    // (neighbour mean + (1 − viscosity) × (now − before)); for example, 0.5 × (4 + 1 × (2 − 1)) =
    // 2.5.
    struct SCase
    {
        const char* name;
        float viscosity;
        float damping;
        float centreNow;
        float centreBefore;
        float neighbours;
        float expected;
    };
    // Before a step the heights of the last step lie in HeightsB, the ones before in HeightsA; the
    // step exchanges them and writes the new heights into HeightsB.
    const SCase cases[] = {
        {"viscosity 0 keeps the whole velocity term: mean + now - before", 0.0f, 1.0f, 2.0f, 1.0f, 4.0f, 5.0f},
        {"viscosity 1 gives the mean of the four neighbours", 1.0f, 1.0f, 2.0f, 1.0f, 4.0f, 4.0f},
        {"half the velocity term at 0.5", 0.5f, 1.0f, 2.0f, 1.0f, 4.0f, 4.5f},
        {"the damping factor scales the result", 0.0f, 0.5f, 2.0f, 1.0f, 4.0f, 2.5f},
        {"equal heights stay equal", 0.0008f, 1.0f, 3.0f, 3.0f, 3.0f, 3.0f},
    };
    for (const SCase& c : cases)
    {
        // A new lattice for every case, so heights and viscosity from one case cannot reach the
        // next.
        CWaterSurface& water = MakeWater(9);
        water.SetViscosity(c.viscosity);
        WaterCameraGrid& grid = Grid();
        // Both buffers start level at the neighbour height, so only the centre's own history
        // differs.
        std::fill(grid.HeightsB.begin(), grid.HeightsB.end(), c.neighbours);
        std::fill(grid.HeightsA.begin(), grid.HeightsA.end(), c.neighbours);
        // 4 * 9 + 4 = 40 is the centre point (4, 4).
        grid.HeightsB[4 * 9 + 4] = c.centreNow;
        grid.HeightsA[4 * 9 + 4] = c.centreBefore;
        grid.Damping[4 * 9 + 4] = c.damping;
        ForceStep();
        EXPECT_NEAR(c.expected, grid.HeightsB[4 * 9 + 4], 1e-5f) << c.name;
    }
}

TEST_F(WaterSurfaceTest, EdgesUseThreeNeighboursWithFixedInertiaAndCornersStayUntouched)
{
    CWaterSurface& water = MakeWater(9);
    // Viscosity 1 removes the velocity term from inner points, so the motion left at edge point 4
    // comes from the edge's own inertia terms.
    water.SetViscosity(1.0f);
    WaterCameraGrid& grid = Grid();
    std::fill(grid.HeightsB.begin(), grid.HeightsB.end(), 3.0f);
    std::fill(grid.HeightsA.begin(), grid.HeightsA.end(), 3.0f);
    // Edges ignore the damping factor; equal heights stay equal there too.
    std::fill(grid.Damping.begin(), grid.Damping.end(), 0.25f);
    // Top edge point 4: now 6, before 2, neighbours 3: 3 - 6 + (1.5 * 6 - 0.5 * 2) = 5.
    grid.HeightsB[4] = 6.0f;
    grid.HeightsA[4] = 2.0f;
    // The corners hold what they hold, whatever was computed.
    for (const int corner : {0, 8, 72, 80})
        grid.HeightsA[corner] = 11.0f;
    ForceStep();
    EXPECT_NEAR(5.0f, grid.HeightsB[4], 1e-5f);
    // 36, 44 and 76 are (0, 4), (8, 4) and (4, 8). Their neighbours all hold 3, so a damping of
    // 0.25 would have pulled them below 3 if edges applied it.
    for (const int i : {36, 44, 76})
        EXPECT_NEAR(3.0f, grid.HeightsB[i], 1e-5f) << "left, right and bottom edge point " << i;
    // The step swaps the buffers, so the 11 put into HeightsA appears in HeightsB only if the
    // corners are never written.
    for (const int corner : {0, 8, 72, 80})
        EXPECT_EQ(11.0f, grid.HeightsB[corner]) << "corner " << corner;
}

TEST_F(WaterSurfaceTest, DropStampHasItsWeightsAndIsClippedToTheGrid)
{
    CWaterSurface& water = MakeWater(9);
    // The centre of cell (4, 4) is the point (40, -40).
    water.Disturb(D3DXVECTOR3(40.0f, -40.0f, 0.0f), 10.0f);
    // Each stamp weight is multiplied by 0.004 × drop size; at size 10 one unit is 0.04, so the
    // centre gets 6 × 0.04 = 0.24.
    const float unit = 0.004f * 10.0f;
    struct SPoint
    {
        int dx, dy;
        float weight;
    };
    // Offsets from the centre cell, with dy growing as y falls. The weight is 6 at the centre, 5
    // one step along an axis, 4 diagonally, 2 two steps along an axis, 1 at a (2, 1) offset, and 0
    // at (2, 2) or three steps out.
    const SPoint points[] = {{0, 0, 6}, {1, 0, 5}, {0, -1, 5}, {1, 1, 4}, {-1, 1, 4}, {2, 0, 2}, {0, -2, 2},
                             {2, 1, 1}, {-1, -2, 1}, {2, 2, 0}, {3, 0, 0}, {0, 3, 0}};
    for (const SPoint& p : points)
        EXPECT_NEAR(p.weight * unit, Shown(4 + p.dx, 4 + p.dy), 1e-6f) << p.dx << ", " << p.dy;

    // At the corner only the part inside the grid is added.
    CWaterSurface& corner = MakeWater(9);
    corner.Disturb(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 10.0f);
    EXPECT_NEAR(6 * unit, Shown(0, 0), 1e-6f);
    EXPECT_NEAR(1 * unit, Shown(2, 1), 1e-6f);
    float total = 0;
    for (const float h : Grid().HeightsA)
        total += h;
    // Only offsets with both coordinates at or above 0 land: 6 + 2 × 5 + 4 + 2 × 2 + 2 × 1 = 26
    // units, or 1.04 at size 10.
    EXPECT_NEAR((6 + 2 * 5 + 4 + 2 * 2 + 2 * 1) * unit, total, 1e-5f);

    // Outside the grid nothing changes.
    CWaterSurface& outside = MakeWater(9);
    // x 200 is column 20, past the 9 columns. y 15 lies before row 0, since rows grow with −y. The
    // stamp reaches rows past 0 from there, yet nothing is added: a centre outside the grid is
    // refused whole, not clipped.
    outside.Disturb(D3DXVECTOR3(200.0f, -40.0f, 0.0f), 10.0f);
    outside.Disturb(D3DXVECTOR3(40.0f, 15.0f, 0.0f), 10.0f);
    EXPECT_TRUE(std::all_of(Grid().HeightsA.begin(), Grid().HeightsA.end(), [](float h) { return h == 0.0f; }));
}

TEST_F(WaterSurfaceTest, StepsNoOftenerThanTheRateAndOnceACall)
{
    CWaterSurface& water = MakeWater(9);
    // Ten steps a second sets a period of 0.1 s.
    water.SetUpdateRate(10.0f);
    Grid().HeightsB[4 * 9 + 4] = 1.0f;
    // Any step changes the centre: the 1 either moves to HeightsA in the swap or is overwritten in
    // HeightsB.
    const auto stepped = [this]() { return Grid().HeightsB[4 * 9 + 4] != 1.0f || Grid().HeightsA[4 * 9 + 4] != 0.0f; };

    m_Clock.SetTime(0.0);
    water.GetStepTimer().SetTime(0.0f);
    // The step timer is reset at clock 0, so 0.099 s is just short of one period.
    m_Clock.SetTime(0.099);
    water.Step();
    EXPECT_FALSE(stepped()) << "before a tenth of a second";

    m_Clock.SetTime(0.35);
    water.Step();
    EXPECT_TRUE(stepped()) << "past a tenth of a second";
    const std::vector<float> afterOne = Grid().HeightsB;
    // The clock stays at 0.35. If the 0.25 s beyond the first period were kept, this call would
    // step again and change HeightsB.
    water.Step();
    EXPECT_EQ(afterOne, Grid().HeightsB) << "the rest of the time is dropped: one step per call";
}

TEST_F(WaterSurfaceTest, EmitterClockJumpsMoveEveryNextTimeAlike)
{
    struct SCase
    {
        const char* name;
        float jumpTo;
        bool shifted;
    };
    // Jumping back in time, or 2.5 s forward, adds the new timer value to every NextTime, for
    // example 10 + 2.5. A 0.5 s jump counts as ordinary time. NextTime starts at 10 or more here,
    // so no emitter fires during the step.
    const SCase cases[] = {{"back in time", -5.0f, true}, {"over a second on", 2.5f, true}, {"half a second on", 0.5f, false}};
    for (const SCase& c : cases)
    {
        // A fixed seed makes the drawn NextTime values the same in every case.
        const CScopedLcgRandom random(3);
        CWaterSurface& water = MakeWater(9);
        water.AddWaveEmitter(1, 2, 10, 20, nullptr);
        water.AddWaveEmitter(1, 2, 30, 40, nullptr);
        const float first = water.GetEmitter(0).NextTime;
        const float second = water.GetEmitter(1).NextTime;
        water.GetEmitterTimer().SetTime(c.jumpTo);
        ForceStep();
        const float shift = c.shifted ? c.jumpTo : 0.0f;
        EXPECT_FLOAT_EQ(first + shift, water.GetEmitter(0).NextTime) << c.name;
        EXPECT_FLOAT_EQ(second + shift, water.GetEmitter(1).NextTime) << c.name;
    }
}

TEST_F(WaterSurfaceTest, AGridNeverSizedTakesNoDrop)
{
    CWaterSurface water(*CDeviceManager::GetInstance(), *CVertexBufferManager::GetInstance(),
                        *CIndexBufferManager::GetInstance());
    water.SetExtents(3, 3, 3, 3);
    Camera camera("Camera01");
    water.AddCamera(&camera);
    water.SetCamera(&camera);
    // Intervals of −1 make drops due at every step, so a drop is asked for even though the grid
    // was never given a size.
    water.AddWaveEmitter(1, 2, -1, -1, nullptr);
    water.GetStepTimer().SetTime(1.0f);
    water.Step();
    EXPECT_EQ(std::vector<float>(36, 0.0f), water.GetCurrentGrid()->HeightsA);
}

TEST_F(WaterSurfaceTest, FirstDropFollowsTheSeededSequence)
{
    // The water's generator and the local sequence share seed 17, so the sequence predicts each
    // draw in the same order.
    const CScopedLcgRandom random(17);
    CLcgSequence expected(17);
    CWaterSurface& water = MakeWater(20, 2);
    water.AddWaveEmitter(2.0f, 8.0f, 0.5f, 1.5f, nullptr);
    expected.Next();  // the first NextTime
    EXPECT_NE(0.0f, water.GetEmitter(0).NextTime);
    ChangeCameraAndBack();
    // The camera round trip sets NextTime to 0, so the drop is due at the next step.
    EXPECT_EQ(0.0f, water.GetEmitter(0).NextTime);
    water.GetEmitterTimer().SetTime(0.25f);
    ForceStep();

    // Draws come in the order column, row, size, interval. Column and row take 20 − 6 = 14 values
    // and are shifted by 3, so centres fall on 3 to 16 and a stamp that is zero three cells out
    // stays inside.
    const int column = expected.Next() % (20 - 6);
    const int row = expected.Next() % (20 - 6);
    const float size = 2.0f + expected.NextUnit() * 6.0f;
    const float next = 0.5f + expected.NextUnit() * 1.0f;
    EXPECT_NEAR(6 * 0.004f * size, Shown(column + 3, row + 3), 1e-6f);
    EXPECT_NEAR(5 * 0.004f * size, Shown(column + 4, row + 3), 1e-6f);
    // NextTime becomes the drawn interval alone, not the interval added to the 0.25 on the emitter
    // timer.
    EXPECT_FLOAT_EQ(next, water.GetEmitter(0).NextTime);
}

TEST_F(WaterSurfaceTest, DropSoundSkipsPlayingSoundsAndIsSilentWhileWarmingUp)
{
    struct SCase
    {
        const char* name;
        std::vector<bool> playing;
        int picks;
        std::vector<int> played;
    };
    // Twenty entries, more than the eleven picks expected, so every pick reads a scripted
    // "playing".
    const std::vector<bool> allPlaying(20, true);
    const SCase cases[] = {
        {"a free sound plays at once", {false}, 1, {1}},
        {"playing sounds are passed over", {true, true, false}, 3, {3}},
        {"ten more picks at most, then silence", allPlaying, 11, {}},
    };
    for (const SCase& c : cases)
    {
        CWaterSurface& water = MakeWater(9, 2);
        auto sounds = std::make_unique<CScriptedDropSounds>(c.playing);
        CScriptedDropSounds& script = *sounds;
        water.AddWaveEmitter(1, 2, 5, 6, std::move(sounds));
        // With NextTime at 0, the drop falls at this step despite the 5 to 6 second interval.
        ChangeCameraAndBack();
        water.GetEmitterTimer().SetTime(0.5f);
        ForceStep();
        EXPECT_EQ(c.picks, script.m_iPicks) << c.name;
        EXPECT_EQ(c.played, script.m_Played) << c.name;
    }

    CWaterSurface& water = MakeWater(9);
    // An empty script reports every pick as free, so any pick during warm-up would be played; a
    // pick count of 0 means none was even asked for.
    auto sounds = std::make_unique<CScriptedDropSounds>(std::vector<bool>{});
    CScriptedDropSounds& script = *sounds;
    water.AddWaveEmitter(1, 2, 0.1f, 0.2f, std::move(sounds));
    water.SetUpdateRate(50.0f);
    water.WarmUp(3.0f, 0.03f);
    EXPECT_EQ(0, script.m_iPicks) << "the warm-up drops fall silently";
    EXPECT_TRUE(water.AreSoundsEnabled()) << "and the sounds are on again afterwards";
}

namespace
{
// A free function, because SetRandomGenerator is given its address. The count therefore lives in a
// global, and the fixed return value only has to be a valid draw.
int g_iDraws = 0;
int CountingDraw()
{
    ++g_iDraws;
    return 1234;
}
}  // namespace

TEST_F(WaterSurfaceTest, WarmUpStepsThroughTheSpanAndHandsItsWavesToEveryGrid)
{
    struct SCase
    {
        float rate;
        int steps;
    };
    // An emitter whose drops are always due draws four numbers a step.
    const SCase cases[] = {{50.0f, 2001}, {0.5f, 0}};
    for (const SCase& c : cases)
    {
        CWaterSurface& water = MakeWater(9, 2);
        // The previous generator is restored after the warm-up so later code draws from it again.
        const RandomGenerator previous = SetRandomGenerator(&CountingDraw);
        water.AddWaveEmitter(1.0f, 1.0f, -1.0f, -1.0f, nullptr);
        water.SetUpdateRate(c.rate);
        // Reset after AddWaveEmitter, since adding an emitter already draws its first NextTime.
        g_iDraws = 0;
        water.WarmUp(60.0f, 0.03f);
        SetRandomGenerator(previous);
        // At 50 a second the 0.02 s period is below the 0.03 s warm-up step; 60 / 0.03 = 2000, and
        // 2001 steps are expected. At 0.5 a second no step happens at all.
        EXPECT_EQ(4 * c.steps, g_iDraws) << "steps at " << c.rate << " a second";
    }
    CWaterSurface& water = MakeWater(9, 2);
    water.AddWaveEmitter(1.0f, 3.0f, 0.1f, 0.3f, nullptr);
    water.SetUpdateRate(50.0f);
    water.WarmUp(2.0f, 0.03f);
    const WaterCameraGrid* other = water.GetGrid(m_Cameras[m_Cameras.size() - 2].get());
    ASSERT_TRUE(other && other != water.GetCurrentGrid());
    EXPECT_NE(0.0f, *std::max_element(Grid().HeightsA.begin(), Grid().HeightsA.end()));
    // After the warm-up, the second camera's grid holds exactly the same heights as the current
    // one.
    EXPECT_EQ(Grid().HeightsA, other->HeightsA);
    EXPECT_EQ(Grid().HeightsB, other->HeightsB);

    // A step length that cannot move the time on ends the warm-up.
    water.WarmUp(1.0f, 0.0f);
}

TEST_F(WaterSurfaceTest, HeightQueryInterpolatesOverTheCellsTriangles)
{
    CWaterSurface& water = MakeWater(9);
    // Cell (2, 3): corners P00 (20, -30), P10 (30, -30), P01 (20, -40), P11 (30, -40).
    Shown(2, 3) = 1.0f;
    Shown(3, 3) = 2.0f;
    Shown(2, 4) = 3.0f;
    Shown(3, 4) = 4.0f;
    struct SCase
    {
        const char* name;
        D3DXVECTOR3 point;
        float expected;
    };
    // Cell (2, 3) is split along the P10–P01 diagonal. Points where (x − 20) + (−30 − y) is below
    // 10 use the first plane, the rest the second. On the diagonal both planes agree; the first
    // gives 1 + 0.5 + 2 × 0.5 = 2.5.
    const SCase cases[] = {
        // The plane through (P00 1, P10 2, P01 3): h = 1 + (x - 20) / 10 + 2 (-30 - y) / 10.
        {"first triangle", {22.0f, -32.0f, 0}, 1.0f + 0.2f + 0.4f},
        // The plane through (P10 2, P11 4, P01 3): h = 2 - (30 - x) / 10 + 2 (-30 - y) / 10... at (28, -38).
        {"second triangle", {28.0f, -38.0f, 0}, 2.0f + 1.6f - 0.2f},
        {"on the shared diagonal the second triangle", {25.0f, -35.0f, 0}, 2.5f},
        {"outside the grid", {150.0f, -35.0f, 0}, 0.0f},
        {"beyond the far row", {25.0f, 20.0f, 0}, 0.0f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(c.expected, water.GetHeightAt(c.point), 1e-4f) << c.name;
}

TEST_F(WaterSurfaceTest, GridSizesAreKeptInsideTheLimits)
{
    struct SCase
    {
        const char* name;
        uint16_t rows;
        float aspect;
        uint16_t left, top, right, bottom;
        int width, height;
        bool logged;
    };
    const SCase cases[] = {
        {"the shipped grid", 80, 4.0f / 3.0f, 70, 55, 21, 3, 197, 138, false},
        {"the lowest quality", 40, 4.0f / 3.0f, 2, 2, 2, 2, 57, 44, false},
        {"too many points: rows give", 300, 4.0f / 3.0f, 2, 3, 2, 3, 404, 162, true},
        {"too few points", 2, 1.0f, 1, 1, 1, 1, 7, 7, true},
        // A tuned height below one row asks for no rows at all.
        {"no rows", 0, 4.0f / 3.0f, 0, 55, 0, 3, 7, 60, true},
        {"no rows within huge margins", 0, 4.0f / 3.0f, 30000, 30000, 30000, 30000, 9362, 7, true},
    };
    for (const SCase& c : cases)
    {
        // One capture per case, so each count covers a single SetGridSize.
        const CLogCapture log;
        CWaterSurface water(*CDeviceManager::GetInstance(), *CVertexBufferManager::GetInstance(),
                            *CIndexBufferManager::GetInstance());
        water.SetExtents(c.left, c.top, c.right, c.bottom);
        water.SetGridSize(c.rows, c.aspect);
        EXPECT_EQ(c.width, water.GetWidth()) << c.name;
        EXPECT_EQ(c.height, water.GetHeight()) << c.name;
        EXPECT_LE(water.GetWidth() * water.GetHeight(), CWaterSurface::kMaximumPoints) << c.name;
        EXPECT_EQ(c.logged ? 1u : 0u, log.Count("Water grid")) << c.name << "\n" << log.Text();
    }
}

// Without rows and columns of its own the grid would have no points between its edges, nor room for
// its cell size: the size asked for is brought inside the limits before any camera takes a grid.
TEST_F(WaterSurfaceTest, AGridAskedWithoutRowsIsSimulatedAtTheSmallestSize)
{
    const CLogCapture log;
    CWaterSurface water(*CDeviceManager::GetInstance(), *CVertexBufferManager::GetInstance(),
                        *CIndexBufferManager::GetInstance());
    water.SetGridSize(0, 4.0f / 3.0f);
    water.SetExtents(0, 55, 0, 3);
    water.SetPlane(D3DXPLANE(0, 0, 1, 0));
    water.AddWaveEmitter(1.0f, 3.0f, 0.1f, 0.3f, nullptr);
    const auto camera = MakeWaterTestCamera("Camera01", 700.0f, 80.0f, 42.0f, 4.0f / 3.0f);
    water.AddCamera(camera.get());
    water.SetCamera(camera.get());
    water.WarmUp(1.0f, 0.03f);
    EXPECT_EQ(1u, log.Count("Water grid 0 x 58 is out of range; it becomes 7 x 60\n")) << log.Text();
    ASSERT_EQ(7, water.GetWidth());
    ASSERT_EQ(60, water.GetHeight());
    EXPECT_EQ(7 * 60, water.GetVertexCount());
    // Six indices per cell, two triangles of three, over the 6 × 59 cells between 7 columns and 60
    // rows of points.
    EXPECT_EQ(6 * 6 * 59, water.GetIndexCount());
    const std::vector<float>& heights = water.GetCurrentGrid()->HeightsA;
    ASSERT_EQ(size_t(7 * 60), heights.size());
    // The smallest grid still steps and takes drops without producing infinities or NaN.
    EXPECT_TRUE(std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); }));
    EXPECT_NE(0.0f, *std::max_element(heights.begin(), heights.end())) << "the drops fell";
}

namespace
{
// A selector that hands its items out in the order they came.
class CInOrderSelector
{
public:
    void AddItem(SoundObject* item) { m_Items.push_back(item); }
    // A running counter wraps over the items: the third pick from two items returns the first
    // again.
    SoundObject*& PickNext() { return m_Items[m_uNext++ % m_Items.size()]; }

    std::vector<SoundObject*> m_Items;
    size_t m_uNext = 0;
};
}  // namespace

TEST_F(WaterSurfaceTest, DropSoundObjectsPickThroughTheSelectorAndNeverPlayASoundWithoutBuffer)
{
    EXPECT_TRUE(CDropSoundObjects<CInOrderSelector>({}).IsEmpty());
    SoundObject first;
    SoundObject second;
    CDropSoundObjects<CInOrderSelector> sounds({&first, &second});
    EXPECT_FALSE(sounds.IsEmpty());
    EXPECT_EQ(&first, sounds.PickNext()) << "the sounds joined in list order";
    EXPECT_EQ(&second, sounds.PickNext());
    EXPECT_FALSE(sounds.IsPlaying(&first)) << "a sound that could not be made has no buffer";
    EXPECT_FALSE(sounds.IsPlaying(nullptr));
    // Playing a sound without a buffer, or null, leaves it not playing and raises nothing.
    sounds.PlayOnce(&first);
    sounds.PlayOnce(nullptr);
    EXPECT_FALSE(sounds.IsPlaying(&first));
}
