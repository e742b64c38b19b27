#include "Engine/Scene/Animation/MaxNoiseModifier.h"

#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Animation/ImprovedNoise.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Singleton.h"

#include <algorithm>
#include <cstring>

namespace
{
// The camera every noise modifier's fade measures from; not owned.
struct SNoiseCamera : singleton<SNoiseCamera>
{
    // Stays null until SetCamera is called; while it is null, a modifier with camera fade skips
    // every Apply.
    const Object* pCamera = nullptr;
};

D3DXVECTOR3 NoiseAt(const D3DXVECTOR3& sample, float time)
{
    // Each axis is displaced by noise of the other two coordinates, with time as the third input.
    // A point's displacement along an axis therefore does not depend on its own position on that
    // axis.
    return D3DXVECTOR3(ImprovedNoise3(sample.y, sample.z, time), ImprovedNoise3(sample.x, sample.z, time),
                       ImprovedNoise3(sample.x, sample.y, time));
}

D3DXVECTOR3 Scale(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    // A per-component product, not a dot product.
    return D3DXVECTOR3(a.x * b.x, a.y * b.y, a.z * b.z);
}
}  // namespace

void NoiseDisplacePoint(D3DXVECTOR3& out, const D3DXVECTOR3& point, float time, const float* parameters)
{
    // The array must hold at least five floats: time scale, frequency, then strength along x, y
    // and z.
    const float timeScale = parameters[0];
    const float frequency = parameters[1];
    const D3DXVECTOR3 strength(parameters[2], parameters[3], parameters[4]);
    // Here the whole point is scaled by the frequency before sampling, and there is no falloff,
    // fade or drift.
    out = point + Scale(NoiseAt(frequency * point, time * timeScale), strength);
}

void MaxNoiseModifier::SetCamera(const Object* camera)
{
    // GetCamera peeks instead and returns null when no instance exists.
    if (SNoiseCamera* const noise = SNoiseCamera::GetInstance())
        noise->pCamera = camera;
}

const Object* MaxNoiseModifier::GetCamera()
{
    const SNoiseCamera* const noise = SNoiseCamera::PeekInstance();
    return noise ? noise->pCamera : nullptr;
}

void MaxNoiseModifier::SetTimeOffset(float offset)
{
    m_fTimeOffset = offset;
    // Clearing the flag makes the next Apply run Setup again.
    m_bSetUp = false;
}

void MaxNoiseModifier::SetFalloff(bool on)
{
    m_bFalloff = on;
    m_bSetUp = false;
}

void MaxNoiseModifier::SetDrift(float x, float y, float z, float speed)
{
    m_DriftDirection = D3DXVECTOR3(x, y, z);
    // Drift is not an input to Setup, so it needs no new setup.
    m_fDriftSpeed = speed;
}

void MaxNoiseModifier::SetCameraFade(bool on, float fadeNear, float fadeFar)
{
    m_bCameraFade = on;
    m_fFadeNear = fadeNear;
    m_fFadeFar = fadeFar;
}

void MaxNoiseModifier::SetParameters(float scale, float speed, float timeOffset, const D3DXVECTOR3& strength,
                                     bool falloff)
{
    // Only a change of time offset or falloff forces a new Setup. Scale, speed and strength take
    // effect on the next Apply.
    if (timeOffset != m_fTimeOffset || falloff != m_bFalloff)
        m_bSetUp = false;
    m_fScale = scale;
    m_fSpeed = speed;
    m_fTimeOffset = timeOffset;
    m_Strength = strength;
    m_bFalloff = falloff;
}

void MaxNoiseModifier::Setup(Object* object)
{
    m_bSetUp = true;
    // Weights are rebuilt every time, but the rest positions are kept, so the first captured shape
    // stays the rest. Re-reading the buffers would pick up displaced positions.
    m_Weights.clear();
    if (object->GetType() != Object::kGeomObject)
        return;
    const GeomObject& geometry = *static_cast<const GeomObject*>(object);
    const size_t meshCount = geometry.GetMeshCount();
    // The rest list never shrinks, so rests of meshes beyond the current count survive.
    m_RestPositions.resize(std::max(m_RestPositions.size(), meshCount));
    m_Weights.resize(meshCount);
    for (size_t i = 0; i < meshCount; ++i)
    {
        Mesh& mesh = *geometry.GetMesh(i);
        std::vector<D3DXVECTOR3>& rest = m_RestPositions[i];
        // Rest positions are captured once per mesh, before any displacement. The buffer is made
        // dynamic because Apply rewrites it each frame.
        if (rest.empty() && mesh.GetVertexBuffer())
        {
            mesh.SetVertexBufferUsage(mesh.GetVertexBuffer()->GetUsage() | D3DUSAGE_DYNAMIC);
            for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
                rest.push_back(mesh.GetVertexPosition(v));
        }
        // Starting at the lowest float lets any distance replace it.
        float largest = -kFloatMax;
        for (const D3DXVECTOR3& position : rest)
        {
            SVertexRecord record;
            record.Rest = position;
            if (m_bFalloff)
            {
                // The distance is from the mesh's local origin.
                record.fDistance = D3DXVec3Length(&position);
                largest = std::max(largest, record.fDistance);
            }
            m_Weights[i].push_back(record);
        }
        if (!m_bFalloff)
            continue;
        // Vertices all at the origin have no distance to weigh by: they stay at rest.
        for (SVertexRecord& record : m_Weights[i])
        {
            // The weight is the squared ratio to the farthest vertex. The outermost vertex moves
            // fully, one at half that distance moves 0.25, and the origin stays at rest.
            const float ratio = largest > 0 ? record.fDistance / largest : 0.0f;
            record.fWeight = ratio * ratio;
        }
    }
}

bool MaxNoiseModifier::FindFade(const Object& object, float& fade) const
{
    // Returning false means this frame writes nothing; true means use the fade.
    fade = 1;
    if (!m_bCameraFade)
        return true;
    const Object* const noiseCamera = GetCamera();
    if (!noiseCamera)
        return false;
    const D3DXMATRIX& own = object.GetWorldMatrix();
    const D3DXMATRIX& camera = noiseCamera->GetWorldMatrix();
    // The translation rows give the distance between the object's origin and the camera's origin.
    const D3DXVECTOR3 offset(own._41 - camera._41, own._42 - camera._42, own._43 - camera._43);
    const float distance = D3DXVec3Length(&offset);
    if (distance <= m_fFadeNear)
        return true;
    if (distance >= m_fFadeFar)
        return false;
    // A linear fall from 1 at near to 0 at far. Near 10, far 30 and distance 25 give 0.25.
    fade = (m_fFadeFar - distance) / (m_fFadeFar - m_fFadeNear);
    return true;
}

void MaxNoiseModifier::Apply(Object* object)
{
    if (object->GetType() != Object::kGeomObject)
        return;
    if (!m_bSetUp)
        Setup(object);
    const float now = static_cast<float>(m_Timer.GetTime());
    // A second Apply at the same timer reading leaves the buffers untouched.
    if (FabsF(m_fLastTime - now) < kFloatEpsilon)
        return;
    // Time advances by frame delta times speed even when the fade then skips writing; drift does
    // not.
    m_fTime += static_cast<float>(m_Timer.GetFrameDelta()) * m_fSpeed;
    m_fLastTime = now;
    float fade = 1;
    if (!FindFade(*object, fade))
        return;
    // Drift accumulates per applied frame, not per second.
    m_Drift += m_fDriftSpeed * m_DriftDirection;
    const float time = m_fTime + m_fTimeOffset;
    const GeomObject& geometry = *static_cast<const GeomObject*>(object);
    // Meshes beyond those set up are skipped.
    for (size_t i = 0; i < geometry.GetMeshCount() && i < m_Weights.size(); ++i)
    {
        Mesh& mesh = *geometry.GetMesh(i);
        uint8_t* const data = mesh.GetVertexBuffer() ? mesh.GetVertexBuffer()->GetData(true) : nullptr;
        if (!data)
            continue;
        const std::vector<SVertexRecord>& records = m_Weights[i];
        // Taking the smaller count keeps the writes within both the records and the mesh.
        const size_t count = std::min<size_t>(records.size(), mesh.GetVertexCount());
        for (size_t v = 0; v < count; ++v)
        {
            const SVertexRecord& record = records[v];
            const float weight = (m_bFalloff ? record.fWeight : 1.0f) * fade;
            // The pattern is sampled at the scaled rest position plus drift, so drift slides the
            // pattern through the mesh.
            const D3DXVECTOR3 sample = m_fScale * record.Rest + m_Drift;
            const D3DXVECTOR3 moved = record.Rest + weight * Scale(NoiseAt(sample, time), m_Strength);
            // The position is written at the start of each vertex's stride, which requires
            // position to be the vertex's first field.
            std::memcpy(data + v * mesh.GetStride(), &moved, sizeof(moved));
        }
    }
}
