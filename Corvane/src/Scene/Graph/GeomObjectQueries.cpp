// Geometric questions to a geometry object: its boxes, rays, picking under a pixel and the screen
// rectangle it covers.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"

#include <algorithm>

namespace
{
// Smallest positive normal float. GetScreenRect uses it as the starting maximum, so any projected
// pixel at 0 or above raises it.
constexpr float kSmallestNormal = 1.1754944e-38f;
// Box corner pairs of the twelve edges, corners numbered by their bits (x, y, z).
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Bit 0 picks x, bit 1 picks y and bit 2 picks z from the maximum. For example, bits 5 (binary
// 101) give (max.x, min.y, max.z).
D3DXVECTOR3 BoxCorner(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum, int bits)
{
    return D3DXVECTOR3((bits & 1) ? maximum.x : minimum.x, (bits & 2) ? maximum.y : minimum.y,
                       (bits & 4) ? maximum.z : minimum.z);
}

// The point where the plane crosses the segment, when it lies between the ends.
bool ClipSegmentToPlane(const D3DXPLANE& plane, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3& point)
{
    const float da = PlaneDistance(plane, a);
    const float db = PlaneDistance(plane, b);
    // Equal distances, or both ends on the same side, mean no crossing. A distance of exactly zero
    // counts as not positive.
    if (da == db || (da > 0) == (db > 0))
        return false;
    // Interpolation factor along a to b. With da = 2 and db = -6, t = 2 / 8 = 0.25, a quarter of
    // the way from a.
    const float t = da / (da - db);
    // The negated comparison also rejects a NaN factor.
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    point = a + t * (b - a);
    return true;
}

// Holds references to the caller's output extents, so the const Include still widens them in
// place.
struct SScreenRect
{
    const D3DXMATRIX& viewProjection;
    float width;
    float height;
    float& minX;
    float& minY;
    float& maxX;
    float& maxY;

    D3DXVECTOR2 ToPixels(const D3DXVECTOR3& point) const
    {
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &point, &viewProjection);
        // The perspective divide gives normalized device coordinates in [-1, 1], which are mapped
        // to [0, width] and [0, height]. y is flipped because pixel rows grow downward: x/w = 0
        // lands at width / 2, and y/w = 1 lands at row 0.
        return D3DXVECTOR2((clip.x / clip.w * 0.5f + 0.5f) * width, (0.5f - clip.y / clip.w * 0.5f) * height);
    }
    void Include(const D3DXVECTOR2& pixel) const
    {
        minX = std::min(minX, pixel.x);
        minY = std::min(minY, pixel.y);
        maxX = std::max(maxX, pixel.x);
        maxY = std::max(maxY, pixel.y);
    }
};
}  // namespace

D3DXVECTOR3 GeomObject::GetBoundingMin(bool recursive) const
{
    // Starts every component at kFloatMax and minimizes, so an object with no meshes and no
    // geometry children keeps kFloatMax.
    return GetBound(recursive, &Mesh::GetBoundingMin, &GeomObject::GetBoundingMin, D3DXVec3Minimize, kFloatMax);
}

D3DXVECTOR3 GeomObject::GetBoundingMax(bool recursive) const
{
    return GetBound(recursive, &Mesh::GetBoundingMax, &GeomObject::GetBoundingMax, D3DXVec3Maximize, -kFloatMax);
}

// Shared by the minimum and maximum queries. Each mesh's bound is taken in world space through
// m_World and folded in with step. When recursive, each GeomObject child's own recursive bound is
// folded in too. Children of other types are skipped together with everything below them.
D3DXVECTOR3 GeomObject::GetBound(bool recursive, MeshBound meshBound, ObjectBound objectBound, Mesh::BoundStep step,
                                 float start) const
{
    D3DXVECTOR3 bound(start, start, start);
    for (const CountedRef<Mesh>& mesh : m_Meshes)
    {
        const D3DXVECTOR3 meshValue = (mesh.Get()->*meshBound)(m_World);
        step(&bound, &bound, &meshValue);
    }
    if (!recursive)
        return bound;
    for (const Object* child : GetChildren())
        if (child->GetType() == kGeomObject)
        {
            const D3DXVECTOR3 childValue = (static_cast<const GeomObject*>(child)->*objectBound)(true);
            step(&bound, &bound, &childValue);
        }
    return bound;
}

// The identity matrix keeps the bounds in the object's own space. Children are not included.
D3DXVECTOR3 GeomObject::GetLocalBoundingMin() const
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 bound(kFloatMax, kFloatMax, kFloatMax);
    for (const CountedRef<Mesh>& mesh : m_Meshes)
    {
        const D3DXVECTOR3 value = mesh->GetBoundingMin(identity);
        D3DXVec3Minimize(&bound, &bound, &value);
    }
    return bound;
}

D3DXVECTOR3 GeomObject::GetLocalBoundingMax() const
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 bound(-kFloatMax, -kFloatMax, -kFloatMax);
    for (const CountedRef<Mesh>& mesh : m_Meshes)
    {
        const D3DXVECTOR3 value = mesh->GetBoundingMax(identity);
        D3DXVec3Maximize(&bound, &bound, &value);
    }
    return bound;
}

// Keeps the world-space hit nearest to origin by straight-line distance. When no mesh is hit it
// returns false and leaves hit untouched.
bool GeomObject::IntersectRay(D3DXVECTOR3& hit, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const
{
    bool found = false;
    float best = kFloatMax;
    for (const CountedRef<Mesh>& mesh : m_Meshes)
    {
        D3DXVECTOR3 point;
        if (!mesh->IntersectRay(point, origin, direction, m_World))
            continue;
        const D3DXVECTOR3 offset = point - origin;
        const float distance = D3DXVec3Length(&offset);
        if (distance < best)
        {
            best = distance;
            hit = point;
            found = true;
        }
    }
    return found;
}

// The ray runs from the pixel's point on the near plane through its point on the far plane, which
// is right for perspective and orthographic views alike; the distance is the eye's.
bool GeomObject::HitTest(int32_t x, int32_t y, float& distance)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    IDirect3DDevice9* const device = manager.GetDevice();
    D3DVIEWPORT9 viewport;
    // A zero-sized viewport would divide by zero in the pixel conversion below.
    if (!device || FAILED(device->GetViewport(&viewport)) || viewport.Width == 0 || viewport.Height == 0)
        return false;
    const D3DXMATRIX& view = *static_cast<const D3DXMATRIX*>(manager.GetTransform(D3DTS_VIEW));
    const D3DXMATRIX& projection = *static_cast<const D3DXMATRIX*>(manager.GetTransform(D3DTS_PROJECTION));
    D3DXMATRIX inverseViewProjection;
    D3DXMATRIX inverseView;
    const D3DXMATRIX viewProjection = view * projection;
    if (!D3DXMatrixInverse(&inverseViewProjection, nullptr, &viewProjection) ||
        !D3DXMatrixInverse(&inverseView, nullptr, &view))
        return false;
    // Pixel to normalized device coordinates. With width 800, x = 200 gives -0.5. y is flipped, so
    // row 0 gives 1.
    const float nx = 2.0f * x / viewport.Width - 1.0f;
    const float ny = 1.0f - 2.0f * y / viewport.Height;
    const D3DXVECTOR3 nearNdc(nx, ny, 0.0f);
    const D3DXVECTOR3 farNdc(nx, ny, 1.0f);
    const D3DXVECTOR3 zero(0, 0, 0);
    D3DXVECTOR3 nearPoint, farPoint, eye;
    D3DXVec3TransformCoord(&nearPoint, &nearNdc, &inverseViewProjection);
    D3DXVec3TransformCoord(&farPoint, &farNdc, &inverseViewProjection);
    // The view origin carried back through the inverse view is the eye position in world space.
    D3DXVec3TransformCoord(&eye, &zero, &inverseView);
    const D3DXVECTOR3 direction = farPoint - nearPoint;
    for (const CountedRef<Mesh>& mesh : m_Meshes)
    {
        // A mesh that tests visibility and lies outside the frustum is not tried.
        if (mesh->GetTestVisibility() && !mesh->IsInFrustum(false))
            continue;
        D3DXVECTOR3 hit;
        // The first mesh in list order that the unnormalized near-to-far ray hits decides the
        // answer. Later meshes are not tried.
        if (!mesh->IntersectRay(hit, nearPoint, direction, m_World))
            continue;
        const D3DXVECTOR3 offset = hit - eye;
        distance = D3DXVec3Length(&offset);
        return true;
    }
    return false;
}

void GeomObject::GetScreenRect(const Camera& camera, float& minX, float& minY, float& maxX, float& maxY) const
{
    // With nothing included, the minimums stay above the maximums.
    minX = minY = kFloatMax;
    maxX = maxY = kSmallestNormal;
    IDirect3DDevice9* const device = CDeviceManager::GetInstance()->GetDevice();
    D3DVIEWPORT9 viewport;
    if (!device || FAILED(device->GetViewport(&viewport)))
        return;
    // Uses the given camera's matrices, not the device transforms that HitTest reads.
    const D3DXMATRIX viewProjection = camera.GetViewMatrix() * camera.GetProjectionMatrix();
    FrustumPlanes planes;
    ExtractFrustumPlanes(planes, viewProjection);
    // World bounds of this object's own meshes only.
    const D3DXVECTOR3 minimum = GetBoundingMin(false);
    const D3DXVECTOR3 maximum = GetBoundingMax(false);
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    const SScreenRect rect{viewProjection, width, height, minX, minY, maxX, maxY};
    bool anyOutside = false;
    bool outside[8];
    for (int bits = 0; bits < 8; ++bits)
    {
        const D3DXVECTOR3 corner = BoxCorner(minimum, maximum, bits);
        outside[bits] = !IsPointInFrustum(planes, corner);
        anyOutside = anyOutside || outside[bits];
        // Corners inside the frustum are projected directly.
        if (!outside[bits])
            rect.Include(rect.ToPixels(corner));
    }
    // All eight corners inside means the box lies wholly in view, and its corners already bound
    // it.
    if (!anyOutside)
        return;
    for (const auto& edge : kBoxEdges)
    {
        // An edge with both ends inside adds nothing beyond its corners.
        if (!outside[edge[0]] && !outside[edge[1]])
            continue;
        const D3DXVECTOR3 a = BoxCorner(minimum, maximum, edge[0]);
        const D3DXVECTOR3 b = BoxCorner(minimum, maximum, edge[1]);
        // For each plane from kFrustumLeft to kFrustumBottom, an edge's crossing counts only on
        // the positive side of the near plane. Its pixel is clamped to the viewport, so a box
        // running off screen stretches the rectangle to the border.
        for (int plane = kFrustumLeft; plane <= kFrustumBottom; ++plane)
        {
            D3DXVECTOR3 point;
            if (!ClipSegmentToPlane(planes[plane], a, b, point) || !(PlaneDistance(planes[kFrustumNear], point) > 0))
                continue;
            D3DXVECTOR2 pixel = rect.ToPixels(point);
            pixel.x = std::clamp(pixel.x, 0.0f, width);
            pixel.y = std::clamp(pixel.y, 0.0f, height);
            rect.Include(pixel);
        }
    }
}
