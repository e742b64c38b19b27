// The simulation side of the water: sizes, emitters, the step, drops, the height query and the
// warm-up. The grids and the drawing are in WaterGrids.cpp, the damping tables in WaterDamping.cpp.
#include "Water/WaterSurface.h"

#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace
{
// A drop covers the 7 x 7 block around its centre.
constexpr int kDropReach = 3;
constexpr float kDropScale = 0.004f;
// How often a drop looks for a sound that is not playing before it gives up.
constexpr int kSoundRetries = 10;
// Beyond one second between two steps the emitter clock jumped (a camera change, a pause).
constexpr float kLargestEmitterGap = 1.0f;
// The edge points follow the mean of their three neighbours with this fixed inertia.
constexpr float kEdgeInertia = 1.5f;
constexpr float kEdgeDrag = 0.5f;
// Edges closer than a float epsilon at the query's y give no height.
constexpr float kSmallestSpan = 1.1920929e-7f;

// Takes what it can of the excess from the part, down to keep.
void TakeExcess(int& excess, int& part, int keep)
{
    const int taken = std::max(0, std::min(excess, part - keep));
    part -= taken;
    excess -= taken;
}

float Cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// > 0 when p and q lie on the same side of the line a-b (x and y only).
float SameSide(const D3DXVECTOR3& p, const D3DXVECTOR3& q, const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float ex = b.x - a.x;
    const float ey = b.y - a.y;
    return Cross(ex, ey, p.x - a.x, p.y - a.y) * Cross(ex, ey, q.x - a.x, q.y - a.y);
}

struct SHeightPoint
{
    float x;
    float y;
    float h;
};

// Where edge a-b crosses the query's y: the x and the height there.
std::pair<float, float> AlongEdge(const SHeightPoint& a, const SHeightPoint& b, float y)
{
    return {a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), a.h + (b.h - a.h) * (y - a.y) / (b.y - a.y)};
}

float InterpolateTriangle(const SHeightPoint& a, const SHeightPoint& b, const SHeightPoint& c, float x, float y)
{
    const auto [x1, h1] = AlongEdge(a, b, y);
    const auto [x2, h2] = AlongEdge(c, b, y);
    if (!(std::fabs(x2 - x1) > kSmallestSpan))
        return 0.0f;
    return h1 + (h2 - h1) * (x - x1) / (x2 - x1);
}
}  // namespace

CWaterSurface::CWaterSurface(CDeviceManager& devices, CVertexBufferManager& vertexPool, CIndexBufferManager& indexPool)
    : m_Devices(devices), m_VertexPool(vertexPool), m_IndexPool(indexPool)
{
}

CWaterSurface::~CWaterSurface() = default;

void CWaterSurface::SetGridSize(uint16_t innerH, float aspect)
{
    m_Requested.sized = true;
    m_Requested.innerHeight = innerH;
    const float innerW = static_cast<float>(innerH) * aspect;
    m_Requested.innerWidth = innerW > 0.0f ? static_cast<int>(std::min(innerW, 65535.0f)) : 0;
    KeepGridInLimits();
}

void CWaterSurface::SetExtents(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
{
    m_Requested.left = left;
    m_Requested.top = top;
    m_Requested.right = right;
    m_Requested.bottom = bottom;
    KeepGridInLimits();
}

void CWaterSurface::KeepGridInLimits()
{
    // Sizes are made from what was asked for, so that the order of the two setters does not matter.
    // In 32 bits: the margins alone may exceed 16 bits.
    int innerW = m_Requested.innerWidth;
    int innerH = m_Requested.innerHeight;
    int left = m_Requested.left;
    int right = m_Requested.right;
    int top = m_Requested.top;
    int bottom = m_Requested.bottom;
    const int requestedW = innerW + left + right;
    const int requestedH = innerH + top + bottom;
    // Margins set before the size: nothing to check yet. Once a size was asked for the limits hold,
    // for a size of 0 too (a tuned height below one row).
    if (m_Requested.sized)
    {
        // The cell size divides by the visible part less one.
        innerW = std::max(innerW, 2);
        innerH = std::max(innerH, 2);
        innerW += std::max(0, kMinimumSide - (innerW + left + right));
        innerH += std::max(0, kMinimumSide - (innerH + top + bottom));
        // Too many points: the visible part gives first, then the margins; rows before columns.
        constexpr int widest = kMaximumPoints / kMinimumSide;
        int excess = innerW + left + right - widest;
        TakeExcess(excess, innerW, 2);
        TakeExcess(excess, right, 0);
        TakeExcess(excess, left, 0);
        excess = innerH + top + bottom - kMaximumPoints / (innerW + left + right);
        TakeExcess(excess, innerH, 2);
        TakeExcess(excess, bottom, 0);
        TakeExcess(excess, top, 0);
    }
    const int width = innerW + left + right;
    const int height = innerH + top + bottom;
    if (innerW != m_Requested.innerWidth || innerH != m_Requested.innerHeight || width != requestedW ||
        height != requestedH)
        LogPrint(GlobalLog, "Water grid %i x %i is out of range; it becomes %i x %i\n", requestedW, requestedH, width,
                 height);
    m_uInnerWidth = static_cast<uint16_t>(innerW);
    m_uInnerHeight = static_cast<uint16_t>(innerH);
    m_uLeft = static_cast<uint16_t>(left);
    m_uRight = static_cast<uint16_t>(right);
    m_uTop = static_cast<uint16_t>(top);
    m_uBottom = static_cast<uint16_t>(bottom);
    m_uWidth = static_cast<uint16_t>(width);
    m_uHeight = static_cast<uint16_t>(height);
}

void CWaterSurface::AddWaveEmitter(float minSize, float maxSize, float minTime, float maxTime,
                                   std::unique_ptr<IDropSounds> sounds)
{
    WaveEmitter emitter;
    emitter.MinSize = minSize;
    emitter.MaxSize = maxSize;
    emitter.MinTime = minTime;
    emitter.MaxTime = maxTime;
    emitter.NextTime = RandomRange(minTime, maxTime);
    emitter.Sounds = std::move(sounds);
    m_Emitters.push_back(std::move(emitter));
}

void CWaterSurface::SetWaveEmitter(int index, float minSize, float maxSize, float minTime, float maxTime)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Emitters.size())
        return;
    WaveEmitter& emitter = m_Emitters[index];
    emitter.MinSize = minSize;
    emitter.MaxSize = maxSize;
    emitter.MinTime = minTime;
    emitter.MaxTime = maxTime;
}

void CWaterSurface::AddDrop(int centreColumn, int centreRow, float weight)
{
    std::vector<float>& heights = m_pCurrentGrid->HeightsA;
    if (heights.size() < size_t(m_uWidth) * m_uHeight)
        return;
    for (int dx = -kDropReach; dx <= kDropReach; ++dx)
    {
        for (int dy = -kDropReach; dy <= kDropReach; ++dy)
        {
            const int column = centreColumn + dx;
            const int row = centreRow + dy;
            if (column < 0 || column >= m_uWidth || row < 0 || row >= m_uHeight)
                continue;
            const int shape = std::max(0, 6 - dx * dx - dy * dy);
            heights[row * m_uWidth + column] += static_cast<float>(shape) * kDropScale * weight;
        }
    }
}

void CWaterSurface::Step()
{
    if (!m_pCurrentGrid || m_pCurrentGrid->HeightsA.size() < size_t(m_uWidth) * m_uHeight)
        return;
    if (!(m_StepTimer.GetTime() > 1.0 / static_cast<double>(m_fUpdatesPerSecond)))
        return;
    m_StepTimer.SetTime(0.0f);
    WaterCameraGrid& grid = *m_pCurrentGrid;
    grid.HeightsA.swap(grid.HeightsB);
    FireEmitters();
    StepInnerPoints(grid);
    StepEdgePoints(grid);
}

void CWaterSurface::FireEmitters()
{
    const float now = static_cast<float>(m_EmitterTimer.GetTime());
    const float gap = now - m_fLastEmitterTime;
    if (gap < 0.0f || gap > kLargestEmitterGap)
    {
        for (WaveEmitter& emitter : m_Emitters)
            emitter.NextTime += gap;
    }
    m_fLastEmitterTime = now;
    // A drop is placed modulo the side less its reach: a grid never sized has no room for one.
    if (m_uWidth < kMinimumSide || m_uHeight < kMinimumSide)
        return;

    for (WaveEmitter& emitter : m_Emitters)
    {
        if (!(emitter.NextTime < now))
            continue;
        const int column = DrawRandom() % (m_uWidth - 2 * kDropReach);
        const int row = DrawRandom() % (m_uHeight - 2 * kDropReach);
        const float size = RandomRange(emitter.MinSize, emitter.MaxSize);
        AddDrop(column + kDropReach, row + kDropReach, size);
        emitter.NextTime += RandomRange(emitter.MinTime, emitter.MaxTime);
        if (m_bSoundsEnabled && emitter.Sounds && !emitter.Sounds->IsEmpty())
            PlayDropSound(*emitter.Sounds);
    }
}

void CWaterSurface::PlayDropSound(IDropSounds& sounds) const
{
    SoundObject* sound = sounds.PickNext();
    for (int retry = 0; retry < kSoundRetries && sounds.IsPlaying(sound); ++retry)
        sound = sounds.PickNext();
    if (!sounds.IsPlaying(sound))
        sounds.PlayOnce(sound);
}

void CWaterSurface::StepInnerPoints(WaterCameraGrid& grid) const
{
    const float* const a = grid.HeightsA.data();
    float* const b = grid.HeightsB.data();
    const float* const damping = grid.Damping.data();
    const int w = m_uWidth;
    const float v = m_fViscosity;
    for (int row = 1; row < m_uHeight - 1; ++row)
    {
        for (int i = row * w + 1, end = row * w + w - 1; i < end; ++i)
        {
            const float next = (a[i - 1] + a[i + 1] + a[i + w] + a[i - w]) * 0.25f - a[i] +
                               ((2.0f - v) * a[i] - (1.0f - v) * b[i]);
            b[i] = next * damping[i];
        }
    }
}

void CWaterSurface::StepEdgePoints(WaterCameraGrid& grid) const
{
    const float* const a = grid.HeightsA.data();
    float* const b = grid.HeightsB.data();
    const int w = m_uWidth;
    const auto edge = [&](int i, int along1, int along2, int inward) {
        b[i] = (a[along1] + a[along2] + a[inward]) / 3.0f - a[i] + (kEdgeInertia * a[i] - kEdgeDrag * b[i]);
    };
    const int last = (m_uHeight - 1) * w;
    for (int c = 1; c < w - 1; ++c)
    {
        edge(c, c - 1, c + 1, c + w);
        edge(last + c, last + c - 1, last + c + 1, last + c - w);
    }
    for (int r = 1; r < m_uHeight - 1; ++r)
    {
        const int left = r * w;
        const int right = r * w + w - 1;
        edge(left, left + w, left + 1, left - w);
        edge(right, right + w, right - 1, right - w);
    }
}

void CWaterSurface::Update()
{
    Step();
    WriteInnerVertices();
}

bool CWaterSurface::FindCell(const D3DXVECTOR3& point, int& column, int& row) const
{
    if (!m_pCurrentGrid || m_pCurrentGrid->Positions.empty())
        return false;
    const D3DXVECTOR3& first = m_pCurrentGrid->Positions.front();
    const D3DXVECTOR3& last = m_pCurrentGrid->Positions.back();
    const float c = (point.x - first.x) / (last.x - first.x) * static_cast<float>(m_uWidth - 1);
    const float r = (point.y - first.y) / (last.y - first.y) * static_cast<float>(m_uHeight - 1);
    // Compared before the conversion, which truncates toward zero: -0.5 is column 0.
    if (!(c > -1.0f && c < static_cast<float>(m_uWidth)) || !(r > -1.0f && r < static_cast<float>(m_uHeight)))
        return false;
    column = static_cast<int>(c);
    row = static_cast<int>(r);
    return true;
}

void CWaterSurface::Disturb(const D3DXVECTOR3& point, float weight)
{
    int column = 0;
    int row = 0;
    if (FindCell(point, column, row))
        AddDrop(column, row, weight);
}

float CWaterSurface::GetHeightAt(const D3DXVECTOR3& point) const
{
    int column = 0;
    int row = 0;
    if (!FindCell(point, column, row))
        return 0.0f;
    const WaterCameraGrid& grid = *m_pCurrentGrid;
    const size_t p00 = size_t(row) * m_uWidth + column;
    const size_t p10 = p00 + 1;
    const size_t p01 = p00 + m_uWidth;
    const size_t p11 = p01 + 1;
    if (p11 >= size_t(m_uWidth) * m_uHeight || p11 >= grid.HeightsA.size())
        return 0.0f;
    const auto at = [&grid](size_t i) {
        return SHeightPoint{grid.Positions[i].x, grid.Positions[i].y, grid.HeightsA[i]};
    };
    const D3DXVECTOR3& q00 = grid.Positions[p00];
    const D3DXVECTOR3& q10 = grid.Positions[p10];
    const D3DXVECTOR3& q01 = grid.Positions[p01];
    const bool firstTriangle = SameSide(point, q00, q10, q01) > 0.0f && SameSide(point, q10, q00, q01) > 0.0f &&
                               SameSide(point, q01, q00, q10) > 0.0f;
    if (firstTriangle)
        return InterpolateTriangle(at(p00), at(p01), at(p10), point.x, point.y);
    return InterpolateTriangle(at(p01), at(p10), at(p11), point.x, point.y);
}

void CWaterSurface::WarmUp(float duration, float stepLength)
{
    m_bSoundsEnabled = false;
    m_EmitterTimer.SetTime(0.0f);
    float t = 0.0f;
    while (duration > t && m_pCurrentGrid)
    {
        m_EmitterTimer.SetTime(t);
        m_StepTimer.SetTime(1.0f);
        m_fLastEmitterTime = static_cast<float>(m_EmitterTimer.GetTime());
        Step();
        const float next = t + stepLength;
        // A step too small to move the time on would never end.
        if (!(next > t))
            break;
        t = next;
    }
    if (m_pCurrentGrid)
    {
        for (auto& [camera, grid] : m_Grids)
        {
            if (&grid == m_pCurrentGrid)
                continue;
            std::copy_n(m_pCurrentGrid->HeightsA.begin(), std::min(grid.HeightsA.size(), m_pCurrentGrid->HeightsA.size()),
                        grid.HeightsA.begin());
            std::copy_n(m_pCurrentGrid->HeightsB.begin(), std::min(grid.HeightsB.size(), m_pCurrentGrid->HeightsB.size()),
                        grid.HeightsB.begin());
        }
    }
    m_bSoundsEnabled = true;
}
