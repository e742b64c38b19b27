/*
 * Moves the vertices of a geometry object's meshes back and forth on each active axis around their
 * rest positions, with amplitudes and speeds scaled by each vertex's distance from the object's
 * position relative to the farthest vertex. The first Apply calls Setup to record rest positions,
 * weights and per-vertex motion states. Every Apply then reads the shared clock in milliseconds
 * and rewrites the first three floats of each vertex in the buffer through MoveAxis, which steps
 * toward the current target and draws a new random target on the other side once it is passed.
 */
#include "Engine/Scene/Animation/VertexJitterModifier.h"

#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/Singleton.h"

#include <algorithm>
#include <cstring>

namespace
{
// The one clock of every jitter modifier; a singleton, so that it follows a new global clock.
class CJitterClock : public singleton<CJitterClock>
{
public:
    CLocalTimer Timer;
};

float Sign(float value)
{
    // Zero counts as positive, so a target of 0 moves in the positive direction.
    return value < 0 ? -1.0f : 1.0f;
}
}  // namespace

VertexJitterModifier::VertexJitterModifier(float maxAmplitudeX, float maxAmplitudeY, float maxAmplitudeZ,
                                           float minSpeed, float maxSpeed)
    : m_bActive{maxAmplitudeX > 0, maxAmplitudeY > 0, maxAmplitudeZ > 0},
      m_MaxAmplitude(maxAmplitudeX, maxAmplitudeY, maxAmplitudeZ),
      m_MinSpeed(minSpeed, minSpeed, minSpeed),
      m_MaxSpeed(maxSpeed, maxSpeed, maxSpeed)
{
}

void VertexJitterModifier::Setup(Object* object)
{
    m_bSetUp = true;
    const GeomObject& geometry = *static_cast<const GeomObject*>(object);
    const D3DXVECTOR3 origin = object->GetLocalPosition();
    m_Records.assign(geometry.GetMeshCount(), {});
    m_States.assign(geometry.GetMeshCount(), {});
    for (size_t i = 0; i < geometry.GetMeshCount(); ++i)
    {
        const Mesh& mesh = *geometry.GetMesh(i);
        float largest = 0;
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        {
            SVertexRecord record;
            record.Rest = mesh.GetVertexPosition(v);
            const D3DXVECTOR3 offset = record.Rest - origin;
            record.fDistance = SqrtF(D3DXVec3LengthSq(&offset));
            largest = std::max(largest, record.fDistance);
            m_Records[i].push_back(record);
        }
        // All vertices at the object's position: none has a distance to move by.
        for (SVertexRecord& record : m_Records[i])
            record.fWeight = largest > 0 ? record.fDistance / largest : 0.0f;
        m_States[i].resize(mesh.GetVertexCount());
    }
}

void VertexJitterModifier::Apply(Object* object)
{
    if (object->GetType() != Object::kGeomObject)
        return;
    if (!m_bSetUp)
        Setup(object);
    // Milliseconds, with a negative time held at 0.
    const uint32_t now = static_cast<uint32_t>(std::max(0.0, CJitterClock::GetInstance()->Timer.GetTime() * 1000.0));
    const GeomObject& geometry = *static_cast<const GeomObject*>(object);
    // Bounded by the records too, so a mesh added after Setup is not touched.
    for (size_t i = 0; i < geometry.GetMeshCount() && i < m_Records.size(); ++i)
    {
        Mesh& mesh = *geometry.GetMesh(i);
        uint8_t* const data = mesh.GetVertexBuffer() ? mesh.GetVertexBuffer()->GetData(true) : nullptr;
        if (!data)
            continue;
        const size_t count = std::min<size_t>(m_Records[i].size(), mesh.GetVertexCount());
        for (size_t v = 0; v < count; ++v)
        {
            const SVertexRecord& record = m_Records[i][v];
            D3DXVECTOR3 position;
            uint8_t* const vertex = data + v * mesh.GetStride();
            // The position is taken as the first three floats of each vertex, copied out and back
            // with memcpy so any stride works.
            std::memcpy(&position, vertex, sizeof(position));
            for (int axis = 0; axis < 3; ++axis)
                if (m_bActive[axis])
                    MoveAxis(position[axis], record.Rest[axis], record.fWeight, m_States[i][v], axis, now);
            std::memcpy(vertex, &position, sizeof(position));
        }
    }
}

// Example: rest 0, target 0.5, speed 0.001 per ms, position 0.4 and 200 ms elapsed give 0.6; 0.5 −
// 0.6 is negative while the target is positive, so the target was passed, the position snaps to
// 0.5 and a new negative target and a new speed are drawn, both scaled by the weight.
void VertexJitterModifier::MoveAxis(float& position, float rest, float weight, SVertexState& state, int axis,
                                    uint32_t now) const
{
    // Signed: a clock set back gives a negative step, not a huge one.
    const float elapsed = static_cast<float>(static_cast<int64_t>(now) - static_cast<int64_t>(state.LastTime[axis]));
    position += elapsed * Sign(state.Target[axis]) * state.Speed[axis];
    state.LastTime[axis] = now;
    if (Sign(rest + state.Target[axis] - position) == Sign(state.Target[axis]))
        return;
    position = rest + state.Target[axis];
    const float direction = state.Target[axis] < 0 ? 1.0f : -1.0f;
    const float amplitude = RandomRange(0, 1) * (m_MaxAmplitude[axis] - m_MinAmplitude[axis]) + m_MinAmplitude[axis];
    state.Target[axis] = amplitude * direction * weight;
    state.Speed[axis] = (RandomRange(0, 1) * (m_MaxSpeed[axis] - m_MinSpeed[axis]) + m_MinSpeed[axis]) * weight;
}
