/*
 * Makes the scene's duckweed and water-lily objects follow the water surface. Attach collects the
 * matching geometry objects. Add records each one with three sample points around its world
 * position and its rest local matrix. On each Update, every plant whose first mesh is in view is
 * posed. The water height is taken at its three points and scaled by rockFactor. FloatingPose then
 * fits a plane through them and tilts and lifts the rest matrix onto it, and the result becomes
 * the plant's local matrix.
 */
#include "Plants/FloatingPlants.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Utils/Log.h"

#include <cmath>

namespace
{
// Duckweed first, so that it is drawn under the lily leaves it floats among.
const char* const kPlantPatterns[] = {"Duckweed01_\\d+", "Waterlily\\d+"};

// Below this the plane through the samples stands too steep to lay a plant on.
constexpr float kSteepestNormalZ = 1e-6f;

// 45 cos 30 degrees and 45 sin 30 degrees.
constexpr float kSampleAcross = 38.971143f;
constexpr float kSampleAhead = 22.5f;

// The first point lies kSampleRadius back along -y. The other two lie 38.97 across either side and
// 22.5 ahead, at 30 degrees above the x axis.
std::array<D3DXVECTOR3, 3> SamplePointsAround(const D3DXVECTOR3& p)
{
    const float r = CFloatingPlants::kSampleRadius;
    return {D3DXVECTOR3(p.x, p.y - r, p.z), D3DXVECTOR3(p.x + kSampleAcross, p.y + kSampleAhead, p.z),
            D3DXVECTOR3(p.x - kSampleAcross, p.y + kSampleAhead, p.z)};
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 out;
    D3DXVec3Cross(&out, &a, &b);
    return out;
}
}  // namespace

std::optional<D3DXMATRIX> FloatingPose(const D3DXMATRIX& rest, const std::array<D3DXVECTOR3, 3>& points)
{
    D3DXMATRIX toPlant;
    // The samples are taken into the plant's rest frame, so the plane is measured against it. A
    // singular rest matrix gives no pose.
    if (!D3DXMatrixInverse(&toPlant, nullptr, &rest))
        return std::nullopt;
    std::array<D3DXVECTOR3, 3> local;
    for (size_t i = 0; i < points.size(); ++i)
        D3DXVec3TransformCoord(&local[i], &points[i], &toPlant);
    const D3DXVECTOR3& a = local[0];
    // This is the normal of the plane through the three local points.
    const D3DXVECTOR3 n = Normalised(Cross(a - local[1], a - local[2]));
    // Written as a negated test, so a NaN z also gives no pose.
    if (!(std::fabs(n.z) >= kSteepestNormalZ))
        return std::nullopt;

    // The plane n·p = n·a, taken at x = y = 0, gives the height over the origin. For example, n =
    // (0,0,1) and a.z = 3 give z0 = 3.
    const float z0 = D3DXVec3Dot(&n, &a) / n.z;
    // Solving n·(1,0,dz) = 0 gives dz = -n.x/n.z, so this axis runs along the plane in x.
    const D3DXVECTOR3 slopeX = Normalised(D3DXVECTOR3(1.0f, 0.0f, -n.x / n.z));
    const D3DXVECTOR3 y = Cross(n, slopeX);
    // Recomputing x from y and n leaves x, y and n at right angles.
    const D3DXVECTOR3 x = Cross(y, n);
    // Its columns are the new axes; its inverse carries the plant's axes onto them.
    const D3DXMATRIX axes(x.x, y.x, n.x, 0.0f, x.y, y.y, n.y, 0.0f, x.z, y.z, n.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    D3DXMATRIX rotation;
    if (!D3DXMatrixInverse(&rotation, nullptr, &axes))
        return std::nullopt;
    D3DXMATRIX lift;
    D3DXMatrixTranslation(&lift, 0.0f, 0.0f, z0);
    D3DXMATRIX pose;
    // D3DX uses row vectors, so a point is rotated first, then lifted by z0, then placed by the
    // rest matrix.
    D3DXMatrixMultiply(&pose, &rotation, &lift);
    D3DXMatrixMultiply(&pose, &pose, &rest);
    return pose;
}

CFloatingPlants::CFloatingPlants(CDeviceManager& manager) : m_Manager(manager)
{
}

void CFloatingPlants::Attach(Scene& scene)
{
    for (const char* pattern : kPlantPatterns)
    {
        scene.ForEachObject(pattern, [this](Object* object) {
            // Matching objects that are not geometry objects are skipped.
            if (object->GetType() == Object::kGeomObject)
                Add(static_cast<GeomObject&>(*object));
        });
    }
}

void CFloatingPlants::Add(GeomObject& object)
{
    // Culling asks the first mesh; without one the plant cannot be placed in view.
    if (object.GetMeshCount() == 0)
    {
        LogPrint(GlobalLog, "Error: water plant \"%s\" has no mesh; it does not float\n", object.GetName().c_str());
        return;
    }
    // Drawn alpha-blended over the water: they must not hide what is drawn after them.
    object.SetZWriteValue(0);
    // The position is read once here; the sample points stay fixed afterwards.
    const float* const place = object.GetWorldPosition();
    m_Records.push_back({&object, SamplePointsAround(D3DXVECTOR3(place[0], place[1], place[2])),
                         object.GetLocalMatrix()});
}

void CFloatingPlants::Update(const HeightSource& heightAt, float rockFactor)
{
    for (const WaterlilyRecord& record : m_Records)
    {
        // Plants out of view are skipped and keep their last pose.
        m_Manager.SetTransform(D3DTS_WORLD, &record.object->GetWorldMatrix());
        if (!record.object->GetMesh(0)->IsInFrustum(true))
            continue;
        Pose(record, heightAt, rockFactor);
    }
}

void CFloatingPlants::Pose(const WaterlilyRecord& record, const HeightSource& heightAt, float rockFactor) const
{
    std::array<D3DXVECTOR3, 3> points = record.samplePoints;
    for (D3DXVECTOR3& point : points)
        point.z = heightAt(point) * rockFactor;
    const std::optional<D3DXMATRIX> pose = FloatingPose(record.restMatrix, points);
    // With no pose, the plant keeps its previous local matrix.
    if (!pose)
        return;
    GeomObject& object = *record.object;
    // This is read before SetLocalMatrix, so a static plant is made dynamic once it first moves.
    const bool wasStatic = object.IsStatic();
    object.SetLocalMatrix(*pose);
    if (wasStatic)
        object.MakeDynamic();
}

void CFloatingPlants::Release()
{
    // This drops only the pointers; the objects remain in the scene.
    m_Records.clear();
}

std::vector<GeomObject*> CFloatingPlants::GetObjects() const
{
    std::vector<GeomObject*> objects;
    objects.reserve(m_Records.size());
    for (const WaterlilyRecord& record : m_Records)
        objects.push_back(record.object);
    return objects;
}
