// Curved paths parameterised by arc length, so that something moving along them at a steady rate
// moves at a steady speed. TCatmullRomSegment is the curve between the middle two of four control
// points with a table of cumulative arc lengths; the fish trajectories keep their own lists of
// them. CSpline strings such segments through a list of points (the end points repeated as outer
// control points) and THermiteSegment is a Hermite piece with the same kind of table. Lengths are
// sums of straight chords between sample points.
//   CSpline path;
//   path.AddPoint(a); path.AddPoint(b); path.AddPoint(c);
//   D3DXVECTOR3 point;
//   if (path.GetPointAtDistance(0.5f * path.GetLength(), point)) ...
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <memory>
#include <vector>

class CSpline
{
public:
    class TCatmullRomSegment
    {
    public:
        TCatmullRomSegment() = default;

        // Stores the points and builds the table.
        void SetPoints(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3);
        void Build();
        // The point at the fraction u of the length from p1 (u below 0 extrapolates); remembers the
        // direction of travel there. Beyond the end: "Error! %f" in the log and p2. A segment that
        // was never built is built first.
        D3DXVECTOR3 GetPoint(float u);
        float GetLength() const { return m_fLength; }
        const D3DXVECTOR3& GetDirection() const { return m_Direction; }
        const D3DXVECTOR3& GetControlPoint(int index) const { return m_Points[index & 3]; }
        const std::vector<float>& GetArcTable() const { return m_ArcTable; }
        int32_t GetSampleCount() const { return m_iSampleCount; }

    private:
        D3DXVECTOR3 Evaluate(float t) const;

        int32_t m_iSampleCount = 10;
        D3DXVECTOR3 m_Points[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        float m_fLength = 0;
        std::vector<float> m_ArcTable;
        D3DXVECTOR3 m_Direction{0, 0, 0};
    };

    // One piece of a spline's path: from start to end arc position.
    struct TSplineSegment
    {
        float fStart = 0;
        float fEnd = 0;
        TCatmullRomSegment Segment;
    };

    class THermiteSegment
    {
    public:
        // Builds the table with intervals of about the step length (at least one interval).
        THermiteSegment(const D3DXVECTOR3& start, const D3DXVECTOR3& startTangent, const D3DXVECTOR3& end,
                        const D3DXVECTOR3& endTangent, float stepLength);

        // The point at the fraction u of the length; the start point when no interval holds u.
        D3DXVECTOR3 GetPoint(float u);
        float GetLength() const { return m_fLength; }
        const D3DXVECTOR3& GetStart() const { return m_Start; }
        const D3DXVECTOR3& GetEnd() const { return m_End; }
        const D3DXVECTOR3& GetStartTangent() const { return m_StartTangent; }
        const D3DXVECTOR3& GetEndTangent() const { return m_EndTangent; }
        // Normalises the stored direction in place.
        const D3DXVECTOR3& GetDirection();
        uint32_t GetIntervalCount() const { return m_uIntervalCount; }
        const std::vector<float>& GetArcTable() const { return m_ArcTable; }

    private:
        D3DXVECTOR3 Evaluate(float s) const;

        D3DXVECTOR3 m_Start;
        D3DXVECTOR3 m_StartTangent;
        D3DXVECTOR3 m_End;
        D3DXVECTOR3 m_EndTangent;
        std::vector<float> m_ArcTable;
        uint32_t m_uLastInterval = 0;
        uint32_t m_uIntervalCount = 0;
        float m_fStepLength = 0;
        float m_fLength = 0;
        D3DXVECTOR3 m_Direction{0, 0, 0};
    };

    CSpline() = default;

    void AddPoint(const D3DXVECTOR3& position);
    void RemovePoint(size_t index);
    size_t GetPointCount() const { return m_Points.size(); }
    // Removes the points and the segment entries.
    void Clear();
    // The arc position of the last point (0 without points), rebuilding first when points changed.
    float GetLength();
    // False, leaving the output, when no segment covers the distance; a distance on the boundary of
    // two segments belongs to the earlier one.
    bool GetPointAtDistance(float distance, D3DXVECTOR3& point);
    // The point after the one at the start distance whose straight-line distance from it is the
    // chord; the last point when the spline ends first.
    void GetPointAtChordDistance(float startDistance, float chord, D3DXVECTOR3& point);
    const D3DXVECTOR3& GetDirection() const { return m_Direction; }
    const std::vector<std::shared_ptr<TSplineSegment>>& GetSegments() const { return m_Segments; }

    // 1000 chords and a marker at every point, through the debug overlay.
    void DrawDebug(const D3DXCOLOR& color);
    // One line from the point at the distance along its direction, drawn at once.
    void DrawDirection(float distance, float length, const D3DXCOLOR& color);

private:
    struct SPoint
    {
        float fArcPosition = 0;
        D3DXVECTOR3 Position;
    };

    void Rebuild();

    std::vector<SPoint> m_Points;
    D3DXVECTOR3 m_Direction{0, 0, 0};
    std::vector<std::shared_ptr<TSplineSegment>> m_Segments;
    bool m_bDirty = true;
};

// Draws the segment at once as 100 lines in one colour (on the device manager's device).
void DrawSplineSegment(CSpline::TCatmullRomSegment& segment, const D3DXCOLOR& color);
// One line between the two points, straight on the device.
void DrawLine(const D3DXVECTOR3& from, IDirect3DDevice9* device, const D3DXVECTOR3& to);
// |a x b|.
float CrossLength(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
