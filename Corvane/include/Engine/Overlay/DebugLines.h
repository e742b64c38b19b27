// A world-space line list owned by its user: pairs of points collected until Clear and drawn, when
// asked, as lines in one colour with the depth buffer on (hidden by the scene, writing depth).
//   CDebugLines border;
//   border.AddLine(corner0, corner1);
//   border.Draw(kYellow);
#pragma once

#include <cstddef>
#include <vector>

class CDebugLines
{
public:
    struct Point
    {
        float x, y, z;
    };

    // Points of three floats.
    void AddLine(const float* start, const float* end);
    // Keeps the storage.
    void Clear() { m_Points.clear(); }
    // Twice the number of complete lines; an odd last point is never drawn.
    size_t GetPointCount() const { return m_Points.size(); }
    // Owners may also fill the points themselves.
    std::vector<Point>& GetPoints() { return m_Points; }
    const std::vector<Point>& GetPoints() const { return m_Points; }
    // On the device manager's device, colour as four floats r, g, b, a. The world transform is set
    // to the identity on the device alone: the device manager's cached world transform stays the
    // owner's, and the vertex shader is left as it is.
    void Draw(const float* color) const;

private:
    std::vector<Point> m_Points;
};
