// The curve pieces of CSpline (Catmull-Rom and Hermite, each with its arc-length table) and the
// immediate line drawing of splines.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/OverlayColor.h"
#include "Engine/Scene/Animation/Spline.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Log.h"
#include "Scene/Animation/SplineDrawing.h"

#include <algorithm>
#include <cmath>

namespace
{
// Parameter step taken back from a point to find the direction of travel in
// TCatmullRomSegment::GetPoint.
constexpr float kDirectionStep = 0.01f;
// Beyond this a Hermite table would cost more than it could tell apart.
constexpr uint32_t kMaxHermiteIntervals = 100000;

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 offset = a - b;
    return SqrtF(D3DXVec3LengthSq(&offset));
}

// The table entry of a cumulative length, or evenly spread entries for a curve of no length.
float TableEntry(float sum, float length, uint32_t index, uint32_t count)
{
    // Example: a curve of no length with 10 intervals gives entry 2 the value 0.2, so the table
    // still rises from 0 to 1.
    return length > 0 ? sum / length : static_cast<float>(index) / static_cast<float>(count);
}

// Where u lies between two table entries, as a fraction; 0 when both are equal.
float FractionBetween(float u, float low, float high)
{
    // Example: u = 0.35 between entries 0.3 and 0.4 gives 0.5.
    return high > low ? (u - low) / (high - low) : 0.0f;
}
}  // namespace

// D3DXVec3CatmullRom runs from the second control point at t = 0 to the third at t = 1, so the
// outer two only shape the curve.
D3DXVECTOR3 CSpline::TCatmullRomSegment::Evaluate(float t) const
{
    D3DXVECTOR3 point;
    D3DXVec3CatmullRom(&point, &m_Points[0], &m_Points[1], &m_Points[2], &m_Points[3], t);
    return point;
}

void CSpline::TCatmullRomSegment::SetPoints(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                                            const D3DXVECTOR3& p3)
{
    m_Points[0] = p0;
    m_Points[1] = p1;
    m_Points[2] = p2;
    m_Points[3] = p3;
    Build();
}

void CSpline::TCatmullRomSegment::Build()
{
    m_ArcTable.reserve(m_iSampleCount + 1);
    // The length is measured finer than the table: one chord to 0.1, then chords of 0.05.
    m_fLength = 0;
    D3DXVECTOR3 previous = m_Points[1];
    // t takes 19 values from 0.1 to about 1.0; the margin above 1 keeps the last step when
    // repeated float addition lands just over 1.
    for (float t = 0.1f; t < 1.000001f; t += 0.05f)
    {
        const D3DXVECTOR3 point = Evaluate(t);
        m_fLength += Distance(point, previous);
        previous = point;
    }
    m_ArcTable.clear();
    previous = m_Points[1];
    float sum = 0;
    const uint32_t count = static_cast<uint32_t>(m_iSampleCount);
    for (uint32_t c = 0; c <= count; ++c)
    {
        const D3DXVECTOR3 point = Evaluate(static_cast<float>(c) / count);
        sum += Distance(point, previous);
        previous = point;
        // Entry c is the chord sum up to t = c / count over m_fLength, sampled more coarsely than
        // m_fLength was, so the last entry is forced to 1 to give GetPoint an interval for every u
        // up to 1; entry 0 is 0 because the first chord starts and ends at the second control
        // point.
        m_ArcTable.push_back(c == count ? 1.0f : TableEntry(sum, m_fLength, c, count));
    }
}

// u is a fraction of arc length: the first entry at or above u picks the interval and t is
// interpolated inside it. Example with 10 intervals: u = 0.35 between entries 0.3 and 0.4 gives i
// = 4 and t = (0.5 + 3) / 10 = 0.35.
D3DXVECTOR3 CSpline::TCatmullRomSegment::GetPoint(float u)
{
    // A segment never given points builds its table on first use.
    if (m_ArcTable.size() != static_cast<size_t>(m_iSampleCount) + 1)
        Build();
    int32_t i = 1;
    while (i <= m_iSampleCount && !(m_ArcTable[i] >= u))
        ++i;
    // Reached only for u above the last entry of 1, or a NaN u that no comparison matches; the
    // segment's end point is returned.
    if (i > m_iSampleCount)
    {
        LogPrint(GlobalLog, "Error! %f\n", u);
        return m_Points[2];
    }
    const float t = (FractionBetween(u, m_ArcTable[i - 1], m_ArcTable[i]) + (i - 1)) / m_iSampleCount;
    const D3DXVECTOR3 point = Evaluate(t);
    const D3DXVECTOR3 travel = point - Evaluate(t - kDirectionStep);
    // A curve that stands still there keeps the direction it had.
    if (D3DXVec3LengthSq(&travel) > 0)
        D3DXVec3Normalize(&m_Direction, &travel);
    return point;
}

// The length is the sum of 100 chords at s steps of 0.01; the interval count is that length over
// stepLength, truncated and held between 1 and kMaxHermiteIntervals, so a length of 10 with a step
// of 1 gives 10 intervals.
CSpline::THermiteSegment::THermiteSegment(const D3DXVECTOR3& start, const D3DXVECTOR3& startTangent,
                                          const D3DXVECTOR3& end, const D3DXVECTOR3& endTangent, float stepLength)
    : m_Start(start), m_StartTangent(startTangent), m_End(end), m_EndTangent(endTangent), m_fStepLength(stepLength)
{
    D3DXVECTOR3 previous = Evaluate(0);
    for (int i = 1; i <= 100; ++i)
    {
        const D3DXVECTOR3 point = Evaluate(i * 0.01f);
        m_fLength += Distance(point, previous);
        previous = point;
    }
    // A curve shorter than one step, or a step of no length, still gets one interval.
    const float intervals = stepLength > 0 ? m_fLength / stepLength : 1.0f;
    // NaN or fewer than one interval gives 1; for example a length of 1 and a step of 5 give 0.2,
    // so 1.
    m_uIntervalCount = std::isfinite(intervals) && intervals >= 1
                           ? static_cast<uint32_t>(std::min(intervals, static_cast<float>(kMaxHermiteIntervals)))
                           : 1;
    float s = 0;
    float sum = 0;
    previous = Evaluate(0);
    for (uint32_t i = 0; i <= m_uIntervalCount; ++i)
    {
        const D3DXVECTOR3 point = Evaluate(s);
        sum += Distance(point, previous);
        previous = point;
        s += 1.0f / m_uIntervalCount;
        // Entry i is the chord sum up to s = i / count over m_fLength; the last entry need not be
        // exactly 1, which GetPoint allows for by clamping.
        m_ArcTable.push_back(TableEntry(sum, m_fLength, i, m_uIntervalCount));
    }
}

D3DXVECTOR3 CSpline::THermiteSegment::Evaluate(float s) const
{
    D3DXVECTOR3 point;
    D3DXVec3Hermite(&point, &m_Start, &m_StartTangent, &m_End, &m_EndTangent, s);
    return point;
}

// u is clamped to the last entry, then intervals are tried from the one matched last time,
// wrapping round, so a steadily moving u usually matches at once. Example: 10 intervals and u =
// 0.55 between entries 0.5 and 0.6 give s = (0.5 + 5) / 10 = 0.55.
D3DXVECTOR3 CSpline::THermiteSegment::GetPoint(float u)
{
    const float e = std::min(u, m_ArcTable.back());
    const uint32_t intervals = m_uIntervalCount;
    for (uint32_t step = 0; step < intervals; ++step)
    {
        const uint32_t index = (m_uLastInterval + step) % intervals;
        const float low = m_ArcTable[index];
        const float high = m_ArcTable[index + 1];
        if (!(low <= e && e <= high))
            continue;
        const float s = (FractionBetween(e, low, high) + index) / intervals;
        const D3DXVECTOR3 point = Evaluate(s);
        m_uLastInterval = index;
        m_Direction = Evaluate(s + 0.001f) - point;
        return point;
    }
    // No interval holds u, as for a negative or NaN u: the start is returned and the direction
    // stays as it was.
    return m_Start;
}

const D3DXVECTOR3& CSpline::THermiteSegment::GetDirection()
{
    if (D3DXVec3LengthSq(&m_Direction) > 0)
        D3DXVec3Normalize(&m_Direction, &m_Direction);
    return m_Direction;
}

// Draws 100 lines between points at arc fractions 0, 0.01 … 1, so the pieces are of about equal
// length; the states set by draw are restored when it leaves scope.
void DrawSplineSegment(CSpline::TCatmullRomSegment& segment, const D3DXCOLOR& color)
{
    CSplineLineDraw draw(color);
    if (!draw.GetDevice())
        return;
    for (int i = 0; i < 100; ++i)
    {
        const D3DXVECTOR3 from = segment.GetPoint(i * 0.01f);
        const D3DXVECTOR3 to = segment.GetPoint((i + 1) * 0.01f);
        DrawLine(from, draw.GetDevice(), to);
    }
}

void DrawLine(const D3DXVECTOR3& from, IDirect3DDevice9* device, const D3DXVECTOR3& to)
{
    const D3DXVECTOR3 points[2] = {from, to};
    device->SetFVF(D3DFVF_XYZ);
    device->SetVertexShader(nullptr);
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, points, sizeof(D3DXVECTOR3));
}

// Area of the parallelogram of a and b: (2,0,0) and (0,5,0) give 10.
float CrossLength(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &a, &b);
    return D3DXVec3Length(&cross);
}

CSplineLineDraw::CSplineLineDraw(const D3DXCOLOR& color)
    : m_pManager(CDeviceManager::GetInstance()), m_pDevice(m_pManager->GetDevice())
{
    // Without a device no states are pushed, and the destructor pops none, so pushes and pops stay
    // paired.
    if (!m_pDevice)
        return;
    CDeviceManager& manager = *m_pManager;
    manager.PushStates();
    manager.SetRenderState(D3DRS_TEXTUREFACTOR, ColorToD3D(color.r, color.g, color.b, color.a));
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    manager.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // Stage 0 outputs the texture factor as the colour and stage 1 is off, so every line takes the
    // one colour.
    manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    manager.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    manager.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    m_pDevice->SetTexture(0, nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pDevice->SetTransform(D3DTS_WORLD, &identity);
}

CSplineLineDraw::~CSplineLineDraw()
{
    if (m_pDevice)
        m_pManager->PopStates();
}
