/*
 * Keeps a list of occluder quads, each taken from an object's first mesh. Each Update turns the
 * quads in view into five world-space planes: the quad's own plane and one plane through the
 * camera and each edge. AddOccluder stores local corners and switches the set on. Update rebuilds
 * the active list from scratch on each call, and it must run with the camera before the active
 * list and camera position are read.
 */
#include "Engine/Scene/Culling/OccluderSet.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Culling/FrustumPlanes.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Utils/Log.h"

#include <algorithm>

namespace
{
D3DXPLANE PlaneThrough(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c)
{
    D3DXPLANE plane;
    D3DXPlaneFromPoints(&plane, &a, &b, &c);
    return plane;
}

// True when all four corners lie outside one of the frustum planes.
bool IsOutsideView(const std::array<D3DXVECTOR3, 4>& corners, const FrustumPlanes& planes)
{
    // Conservative: a quad whose corners lie outside different planes, but not all outside one, is
    // still kept.
    for (const D3DXPLANE& plane : planes)
        if (std::none_of(corners.begin(), corners.end(),
                         [&plane](const D3DXVECTOR3& corner) { return IsInsidePlane(plane, corner); }))
            return true;
    return false;
}
}  // namespace

void COccluderSet::AddOccluder(GeomObject* object)
{
    const Mesh* const mesh = object ? object->GetMesh(0) : nullptr;
    if (!mesh)
    {
        LogPrint(GlobalLog, "Error: occluder %s has no mesh\n", object ? object->GetName().c_str() : "(none)");
        return;
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Bounds taken with the identity matrix are in the mesh's own space; Update applies the
    // object's world matrix later.
    const D3DXVECTOR3 M = mesh->GetBoundingMax(identity);
    const D3DXVECTOR3 m = mesh->GetBoundingMin(identity);
    SOccluder occluder;
    // The corners come from the box's least and greatest extremes, in this order, which fixes the
    // winding that Update uses to build its planes.
    occluder.Corners = {D3DXVECTOR3(m.x, m.y, m.z), D3DXVECTOR3(m.x, M.y, M.z), D3DXVECTOR3(M.x, M.y, M.z),
                        D3DXVECTOR3(M.x, m.y, M.z)};
    occluder.pObject = object;
    // The planes stay zero until Update fills them for an occluder that is in view.
    occluder.Planes.fill(D3DXPLANE(0, 0, 0, 0));
    m_Occluders.push_back(occluder);
    m_bEnabled = true;
}

void COccluderSet::Update(Camera* camera)
{
    if (!m_bEnabled)
        return;
    // The list is cleared before the camera check, so a null camera leaves no occluder active.
    m_ActiveOccluders.clear();
    m_pCamera = camera;
    if (!camera)
        return;
    const D3DXVECTOR3 c = ToVector3(camera->GetWorldPosition());
    m_CameraPosition = c;
    const FrustumPlanes& frustum = Camera::GetFrustumPlanes();
    for (const SOccluder& stored : m_Occluders)
    {
        SOccluder active;
        active.pObject = stored.pObject;
        const D3DXMATRIX& world = stored.pObject->GetWorldMatrix();
        for (size_t i = 0; i < 4; ++i)
            D3DXVec3TransformCoord(&active.Corners[i], &stored.Corners[i], &world);
        if (IsOutsideView(active.Corners, frustum))
            continue;
        const D3DXVECTOR3* w = active.Corners.data();
        // The planes face the camera's side of the quad, whichever side that is.
        const bool front = PlaneDistance(PlaneThrough(w[0], w[3], w[1]), c) > 0;
        // If the camera already has a positive distance with winding 0-3-1, that winding is kept.
        // Otherwise each plane is built with its points in reverse order, because
        // D3DXPlaneFromPoints orients the normal by winding.
        if (front)
            active.Planes = {PlaneThrough(w[0], w[3], w[1]), PlaneThrough(c, w[1], w[0]), PlaneThrough(c, w[3], w[2]),
                             PlaneThrough(c, w[2], w[1]), PlaneThrough(c, w[0], w[3])};
        else
            active.Planes = {PlaneThrough(w[0], w[1], w[3]), PlaneThrough(c, w[2], w[3]), PlaneThrough(c, w[0], w[1]),
                             PlaneThrough(c, w[1], w[2]), PlaneThrough(c, w[3], w[0])};
        m_ActiveOccluders.push_back(active);
    }
}
