// The mesh-frame animation of a geometry object: blending its meshes between stored frames and the
// events of that playback.
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Utils/Log.h"

#include <cmath>

// Does nothing for a static object or while playback is stopped. Otherwise it asks the animation
// for the current frame index, the fraction between that frame and the next, and the play
// position. It then fires the events that are due and blends each mesh between the two stored
// frames.
void GeomObject::UpdateAnimation()
{
    if (IsStatic() || !m_MeshAnimation.IsPlaying())
        return;
    uint32_t frame = 0;
    float fraction = 0;
    float position = 0;
    m_MeshAnimation.FindFrame(frame, fraction, position);
    // Events fire before the last-frame check, so they still fire on an update that has no next
    // frame to blend toward.
    FireMeshEvents(position);
    // On the last stored frame there is no frame + 1, so no blending happens and the meshes keep
    // their current vertices.
    if (frame + 1 >= m_MeshFrames.size())
        return;
    const SMeshFrame& from = m_MeshFrames[frame];
    const SMeshFrame& to = m_MeshFrames[frame + 1];
    // The loop stops at the shortest of the three mesh lists, so lists of unequal length never
    // index past an end.
    for (size_t i = 0; i < to.meshes.size() && i < from.meshes.size() && i < m_Meshes.size(); ++i)
        m_Meshes[i]->BlendVertexFrames(fraction, *from.meshes[i], *to.meshes[i]);
}

void GeomObject::FireMeshEvents(float position)
{
    const float start = m_MeshAnimation.GetStart();
    // Events between the previous call's position and this one fire within the range [start, start
    // + length]. The position is stored afterwards, so each event fires once as time advances. In
    // the test, an event at 1.5 s fires a single time, on the update at position 2.0.
    FireDueAnimationEvents(m_MeshEvents, start, start + m_MeshAnimation.GetLength(), m_fLastMeshEventTime, position,
                           this);
    m_fLastMeshEventTime = position;
}

void GeomObject::PlayMeshAnimation(uint32_t from, uint32_t to, uint32_t offset, float speed, int32_t loopCount,
                                   bool rewindAtEnd)
{
    // At least two frame times are needed, and the range must run forward. Otherwise nothing
    // changes, including the object's static state.
    if (m_MeshAnimation.GetFrameCount() < 2 || from >= to)
        return;
    // Milliseconds become seconds, the unit of the stored frame times: 3000 becomes 3.0.
    const float start = from * 0.001f;
    const float end = to * 0.001f;
    if (start != end)
        m_MeshAnimation.Play(start, end, offset * 0.001f, speed, loopCount, rewindAtEnd);
    // UpdateAnimation rewrites vertices but returns early for static objects. So playing makes the
    // object dynamic and marks every vertex buffer dynamic.
    if (IsStatic())
        MakeDynamic();
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        mesh->SetVertexBufferUsage(mesh->GetVertexBufferUsage() | D3DUSAGE_DYNAMIC);
}

// The frame query's results are discarded: no mesh is blended and no event fires here.
void GeomObject::PollMeshAnimation()
{
    uint32_t frame = 0;
    float fraction = 0;
    float position = 0;
    m_MeshAnimation.FindFrame(frame, fraction, position);
}

void GeomObject::AddMeshFrame(uint32_t timeMilliseconds, const std::vector<CountedRef<SoftwareMesh>>& meshes)
{
    const float time = timeMilliseconds * 0.001f;
    // Each frame is stored in seconds, both here and in the animation's frame times, so the two
    // lists keep the same indices.
    m_MeshFrames.push_back({time, meshes});
    m_MeshAnimation.AddFrameTime(time);
}

uint32_t GeomObject::GetFirstMeshFrameTime() const
{
    // Converts seconds back to whole milliseconds, truncating. An empty frame list gives 0.
    return m_MeshFrames.empty() ? 0 : static_cast<uint32_t>(m_MeshFrames.front().fTime * 1000.0f);
}

uint32_t GeomObject::GetLastMeshFrameTime() const
{
    return m_MeshFrames.empty() ? 0 : static_cast<uint32_t>(m_MeshFrames.back().fTime * 1000.0f);
}

uint32_t GeomObject::GetMeshFrameTime()
{
    uint32_t frame = 0;
    float fraction = 0;
    float position = 0;
    m_MeshAnimation.FindFrame(frame, fraction, position);
    return frame < m_MeshFrames.size() ? static_cast<uint32_t>(m_MeshFrames[frame].fTime) : 0;
}

void GeomObject::AddMeshAnimationEvent(float time, const AnimationEvent::Callback& callback, int32_t value)
{
    // An event without a callback is logged and dropped, so every stored event has one.
    if (!callback)
    {
        LogPrint(GlobalLog, "Error: object %s refused a mesh animation event without a callback\n", GetName().c_str());
        return;
    }
    m_MeshEvents.push_back({time, callback, value});
}
