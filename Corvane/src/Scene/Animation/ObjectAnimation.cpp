// The keyframe side of Object: reading a scene-pack record's keys and frame table, starting and
// stopping playback, and evaluating the local matrix once a frame.
#include "Engine/Scene/Graph/Object.h"

#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/MatrixHelpers.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/ShallowJson.h"

#include "Scene.pb.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Exporters write 30 keys a second with whole milliseconds: gaps of 32 to 34 ms mean a third of
// 100 ms.
constexpr float kThirtyHertzStep = 33.333332f;
// Gaps within 1 ms of this value are read as 30 keys a second.
constexpr int32_t kThirtyHertzGap = 33;
// Timer moves no larger than this count as no movement, and the update is skipped.
constexpr float kTimerStillTolerance = 0.00001f;
// Blends shorter than this start the animation without blending.
constexpr float kShortestBlend = 0.005f;
constexpr int kMatrixValues = 16;
// Keys far apart for their step would ask for billions of entries: 1,000,000 entries hold more than
// nine hours of a track at 30 keys a second.
constexpr int64_t kLargestFrameTable = 1000000;

// Rounds halves away from zero; 64 bits, since a long has 32 here.
int64_t Round(float value)
{
    // For example, 2.5 rounds to 3 and -2.5 to -3.
    return std::llround(value);
}

// The time from frame i - 1 to frame i: two 32-bit times can lie further apart than 32 bits hold.
int64_t FrameGap(const ScenePack::ObjectProperties& record, int i)
{
    return static_cast<int64_t>(record.matrixframe(i).time()) - record.matrixframe(i - 1).time();
}

// The matrix of a frame message: at most 16 values, row by row; missing values are those of the
// identity. False when the message did not hold exactly 16 finite values.
bool ReadMatrix(const ScenePack::Matrix& message, D3DXMATRIX& matrix)
{
    // A message with 12 values fills the first three rows and keeps the identity's last row, but
    // the result is false.
    D3DXMatrixIdentity(&matrix);
    const int count = std::min(message.values_size(), kMatrixValues);
    for (int i = 0; i < count; ++i)
        static_cast<float*>(matrix)[i] = message.values(i);
    // Any non-finite value throws away every value read and leaves the identity.
    if (!IsFiniteMatrix(matrix))
    {
        D3DXMatrixIdentity(&matrix);
        return false;
    }
    return message.values_size() == kMatrixValues;
}

// The smallest positive gap between neighbouring frames, or 0 when there is none.
int64_t SmallestPositiveGap(const ScenePack::ObjectProperties& record)
{
    int64_t smallest = 0;
    for (int i = 1; i < record.matrixframe_size(); ++i)
    {
        const int64_t gap = FrameGap(record, i);
        // Skips zero and negative gaps, which come from repeated or out-of-order times.
        if (gap > 0 && (smallest == 0 || gap < smallest))
            smallest = gap;
    }
    return smallest;
}
}  // namespace

// Delegates to the name constructor first, so every default is in place before the record is read.
Object::Object(const ScenePack::ObjectProperties& record) : Object(record.name())
{
    m_strParentName = record.parentname();
    m_bAxisBillboard = true;
    // Only names beginning with bb3 become billboards of that kind.
    if (m_strName.compare(0, 3, "bb3") == 0)
    {
        m_bBillboard = true;
        m_bBB3Billboard = true;
    }
    m_iAnimationStart = record.animtimestart();
    m_iAnimationEnd = record.animtimeend();
    ReadKeyframes(record);
    if (record.has_metadata())
    {
        auto metadata = std::make_unique<nlohmann::json>();
        std::string error;
        // Metadata is kept only when it parses; on either error it is logged and the object keeps
        // no metadata.
        switch (ReadShallowJson(record.metadata(), *metadata, error))
        {
        case EJsonRead::Read:
            m_pPropertyValue = std::move(metadata);
            break;
        case EJsonRead::NotJson:
            LogPrint(GlobalLog, "Error: metadata of object %s is not JSON: %s\n", m_strName.c_str(), error.c_str());
            break;
        case EJsonRead::TooDeep:
            LogPrint(GlobalLog, "Error: metadata of object %s nests deeper than %d levels\n", m_strName.c_str(),
                     kMaxJsonDepth);
            break;
        }
    }
}

void Object::ReadKeyframes(const ScenePack::ObjectProperties& record)
{
    // The table always starts with one entry for key 0, so EvaluateKeyframes has an entry even
    // with one key or a refused table.
    m_FrameTable.assign(1, 0);
    const int count = record.matrixframe_size();
    // With no frames the key lists are not resized and the local matrix is not set.
    if (count == 0)
    {
        LogPrint(GlobalLog, "Error: object %s has no matrix frame\n", m_strName.c_str());
        return;
    }
    m_pKeyframes->resize(count);
    // Key 0 keeps time 0; BuildFrameTable fills in the times of the later keys.
    m_pKeyframeTimes->assign(count, 0.0f);
    bool allGood = true;
    for (int i = 0; i < count; ++i)
        allGood &= ReadMatrix(record.matrixframe(i).matrix(), (*m_pKeyframes)[i]);
    if (!allGood)
        LogPrint(GlobalLog, "Error: object %s has a frame matrix without 16 finite values\n", m_strName.c_str());
    m_Local = m_pKeyframes->front();
    if (count >= 2)
        BuildFrameTable(record);
}

// One table entry per step of the track: the key at or before that step. Keys closer than half a
// step, repeated times and times out of order would need entries the count does not give them;
// writes past the table are dropped, and key times keep advancing by one interval per entry. A
// table beyond the largest is refused: the object keeps its keys with the table of one entry.
void Object::BuildFrameTable(const ScenePack::ObjectProperties& record)
{
    const int count = record.matrixframe_size();
    int64_t gap = std::numeric_limits<int64_t>::max();
    for (int i = 1; i < count; ++i)
        gap = std::min(gap, FrameGap(record, i));
    // Takes the smallest gap as the step. Times 0, 33, 67 and 100 give gaps 33, 34 and 33, so the
    // step is 33.333.
    float step = std::abs(gap - kThirtyHertzGap) <= 1 ? kThirtyHertzStep : static_cast<float>(gap);
    if (gap <= 0)
    {
        // Repeated or out-of-order times make the smallest gap non-positive; the step then falls
        // back to the smallest positive gap, or to 30 Hz.
        const int64_t positive = SmallestPositiveGap(record);
        step = positive > 0 ? static_cast<float>(positive) : kThirtyHertzStep;
    }

    std::vector<int64_t> stepCounts(count, 0);
    int64_t frameCount = 1;
    for (int i = 1; i < count; ++i)
    {
        // Each key takes as many entries as its gap holds steps. Times 0, 100 and 300 with step
        // 100 give 1 and 2, and a frame count of 4.
        stepCounts[i] = std::max<int64_t>(0, Round(static_cast<float>(FrameGap(record, i)) / step));
        frameCount += stepCounts[i];
        // The refusal happens before the table or the interval is touched, so both keep their
        // earlier values.
        if (frameCount > kLargestFrameTable)
        {
            LogPrint(GlobalLog, "Error: object %s has keys too far apart for its frame table; the table keeps one entry\n",
                     m_strName.c_str());
            return;
        }
    }
    m_FrameTable.assign(static_cast<size_t>(frameCount), 0);
    // Only an exact 33 ms gap uses the 30 Hz interval; any other gap spreads the animation end
    // evenly over the entries.
    if (gap == kThirtyHertzGap)
        m_fFrameInterval = kThirtyHertzStep;
    else
        m_fFrameInterval =
            frameCount > 1 ? static_cast<float>(static_cast<uint32_t>(m_iAnimationEnd)) / (frameCount - 1) : 0.0f;

    const auto write = [this](size_t position, int32_t key) {
        if (position < m_FrameTable.size())
            m_FrameTable[position] = key;
    };
    float time = m_fFrameInterval;
    size_t position = 1;
    for (int key = 1; key < count; ++key)
    {
        // Filler entries repeat the previous key. For times 0, 100 and 300 the table becomes {0,
        // 1, 1, 2}, and with an end of 300 the keys get times 0.1 and 0.3 seconds.
        for (int64_t filler = 0; filler < stepCounts[key] - 1; ++filler)
        {
            write(position++, key - 1);
            time += m_fFrameInterval;
        }
        write(position, key);
        (*m_pKeyframeTimes)[key] = Round(time) * 0.001f;
        time += m_fFrameInterval;
        ++position;
    }
}

bool Object::StartPlayback(uint32_t from, uint32_t to, float speed, int32_t loopCount, bool rewindAtEnd,
                           uint32_t offset)
{
    if (m_pKeyframes->size() < 2 || from == to)
        return false;
    const float lastTime = m_pKeyframeTimes->empty() ? 0.0f : m_pKeyframeTimes->back();
    // Reverse ranges measure from the last key time. With a last key at 2 s, from 1500 to 500
    // gives 2.0 - 1.0 = 1.0 s.
    const float length = to > from ? (to - from) * 0.001f : lastTime - (from - to) * 0.001f;
    if (!(length > 0) || !std::isfinite(length))
    {
        LogPrint(GlobalLog, "Object %s: the animation from %u to %u ms has no length, it is not played\n",
                 m_strName.c_str(), from, to);
        return false;
    }
    m_Playback.iLoopCount = loopCount;
    m_Playback.fStart = from * 0.001f;
    m_Playback.fLength = length;
    m_Playback.Timer.SetSpeed(speed);
    m_Playback.bPlaying = true;
    // The offset is applied after the speed and counts in timer time, in seconds.
    m_Playback.Timer.SetTime(offset * 0.001f);
    m_Playback.bRewindAtEnd = rewindAtEnd;
    // Event tracking restarts at the clip start, so events before the offset position fire on the
    // first update.
    m_fLastEventTime = m_Playback.fStart;
    m_Playback.bBlending = false;
    m_Playback.fBlendTime = 0;
    return true;
}

void Object::PlayAnimation(uint32_t from, uint32_t to, float speed, int32_t loopCount, bool recursive,
                           bool rewindAtEnd, uint32_t offset)
{
    // Recursion runs even when this object's own playback was refused.
    StartPlayback(from, to, speed, loopCount, rewindAtEnd, offset);
    if (recursive)
        for (Object* child : m_Children)
            if (child->m_Playback.bAnimated)
                child->PlayAnimation(from, to, speed, loopCount, recursive, rewindAtEnd, offset);
    if (m_bStatic)
        MakeDynamic();
}

void Object::PlayAnimationBlended(uint32_t from, uint32_t to, float speed, float blendTime, int32_t loopCount,
                                  bool recursive, bool rewindAtEnd, uint32_t offset)
{
    if (blendTime < kShortestBlend)
    {
        PlayAnimation(from, to, speed, loopCount, recursive, rewindAtEnd, offset);
        return;
    }
    // The blend source is captured only when playback actually started, and it is the local matrix
    // at the moment of the call.
    if (StartPlayback(from, to, speed, loopCount, rewindAtEnd, offset))
    {
        m_Playback.BlendFrom = m_Local;
        m_Playback.bBlending = true;
        m_Playback.fBlendTime = blendTime;
    }
    if (recursive)
        for (Object* child : m_Children)
            if (child->m_Playback.bAnimated)
                child->PlayAnimationBlended(from, to, speed, blendTime, loopCount, recursive, rewindAtEnd, offset);
    if (m_bStatic)
        MakeDynamic();
}

void Object::StopAnimation(bool recursive, bool resetToFirstKey)
{
    // With fewer than two keys no animation can have run, so there is nothing to reset to.
    if (m_pKeyframes->size() >= 2 && resetToFirstKey)
    {
        m_Local = GetFirstKeyframe().Matrix;
        if (m_bStatic)
            MakeDynamic();
    }
    m_Playback.bPlaying = false;
    if (recursive)
        for (Object* child : m_Children)
            child->StopAnimation(recursive, resetToFirstKey);
}

void Object::SetAnimationSpeed(float speed, bool recursive)
{
    m_Playback.Timer.SetSpeed(speed);
    if (recursive)
        ForEachDescendant([speed](Object* descendant) { descendant->m_Playback.Timer.SetSpeed(speed); });
}

float Object::GetAnimationSpeed() const
{
    return static_cast<float>(m_Playback.Timer.GetSpeed());
}

float Object::GetPlayedPosition()
{
    // This ignores the loop count: after the last loop it still wraps the timer.
    if (!m_Playback.bPlaying || !(m_Playback.fLength > 0))
        return 0.0f;
    return std::fmod(static_cast<float>(m_Playback.Timer.GetTime()), m_Playback.fLength) + m_Playback.fStart;
}

float Object::GetAnimationTime()
{
    return m_Playback.bPlaying ? GetPlayedPosition() * 1000.0f : 0.0f;
}

float Object::GetAnimationProgress()
{
    // When playback is off, the played position is 0, so with a positive start the progress clamps
    // to 0.
    if (!(m_Playback.fLength > 0))
        return 0.0f;
    const float progress = (GetPlayedPosition() - m_Playback.fStart) / m_Playback.fLength;
    return std::clamp(progress, 0.0f, 1.0f);
}

bool Object::IsAnimationPlaying(bool recursive) const
{
    bool playing = m_Playback.bPlaying;
    if (recursive)
        for (const Object* child : m_Children)
            playing |= child->IsAnimationPlaying(true);
    return playing;
}

Object::SKeyframe Object::GetFirstKeyframe() const
{
    SKeyframe first;
    D3DXMatrixIdentity(&first.Matrix);
    if (m_pKeyframes->empty())
        return first;
    first.Matrix = m_pKeyframes->front();
    // Without keys the identity is returned with its default time.
    first.fTime = m_pKeyframeTimes->empty() ? 0.0f : m_pKeyframeTimes->front();
    return first;
}

void Object::AddKeyframe(uint32_t timeMilliseconds, const D3DXMATRIX& matrix)
{
    m_pKeyframes->push_back(matrix);
    // Both lists grow together; the frame table is not rebuilt here.
    m_pKeyframeTimes->push_back(timeMilliseconds * 0.001f);
}

void Object::ClearKeyframes()
{
    m_pKeyframes->clear();
    m_bReversed = false;
}

void Object::MakeKeyframesUnique()
{
    // Copies the key and time lists, so later changes such as SetReversed affect only this object
    // and no other holder of the shared lists.
    m_pKeyframes = std::make_shared<MatrixList>(*m_pKeyframes);
    m_pKeyframeTimes = std::make_shared<std::vector<float>>(*m_pKeyframeTimes);
}

void Object::SetReversed(bool reversed)
{
    // Acting only on a change means repeated calls never flip the keys back.
    if (reversed != m_bReversed)
    {
        std::reverse(m_pKeyframes->begin(), m_pKeyframes->end());
        std::vector<float>& times = *m_pKeyframeTimes;
        const float last = times.empty() ? 0.0f : times.back();
        std::reverse(times.begin(), times.end());
        // Times {0, 0.1, 0.3} reverse to {0.3, 0.1, 0} and become {0, 0.2, 0.3}, so the gaps play
        // in reverse order from 0.
        for (float& time : times)
            time = last - time;
    }
    m_bReversed = reversed;
}

void Object::SetAnimated(bool animated, bool recursive)
{
    m_Playback.bAnimated = animated;
    if (recursive)
        ForEachDescendant([animated](Object* descendant) { descendant->m_Playback.bAnimated = animated; });
}

void Object::AddAnimationEvent(float time, const AnimationEvent::Callback& callback, int32_t value)
{
    // Refusing empty callbacks lets FireDueAnimationEvents call each one without checking.
    if (!callback)
    {
        LogPrint(GlobalLog, "Error: object %s refused an animation event without a callback\n", m_strName.c_str());
        return;
    }
    m_Events.push_back({time, callback, value});
}

void Object::UpdateKeyframeAnimation()
{
    if (!m_Playback.bPlaying)
        return;
    float now = static_cast<float>(m_Playback.Timer.GetTime());
    // A paused or stopped timer would otherwise re-evaluate and fire the same events on every
    // update.
    if (std::fabs(m_Playback.fLastTimerTime - now) <= kTimerStillTolerance)
        return;
    m_Playback.fLastTimerTime = now;
    if (m_Playback.bBlending && now > m_Playback.fBlendTime)
    {
        // Subtracting the blend time restarts the clip at 0 when the blend ends; a blend of 0.3 s
        // read at 0.35 s leaves 0.05 s.
        m_Playback.Timer.SetTime(now - m_Playback.fBlendTime);
        m_Playback.bBlending = false;
        m_Playback.fBlendTime = 0;
        D3DXMatrixIdentity(&m_Playback.BlendFrom);
        now = static_cast<float>(m_Playback.Timer.GetTime());
    }
    const float position = FindPlaybackPosition(now) + m_Playback.fStart;
    FireAnimationEvents(position);
    EvaluateKeyframes(position);
}

float Object::FindPlaybackPosition(float now)
{
    // During a blend the position is held at the clip start, and only the blend factor moves.
    if (m_Playback.bBlending)
        return 0.0f;
    const float length = m_Playback.fLength;
    float wrapped = std::fmod(now, length);
    // fmod keeps the sign of the timer, so -0.5 with a length of 2 becomes 1.5.
    if (wrapped < 0)
        wrapped += length;
    if (m_Playback.iLoopCount == -1)
        return wrapped;
    // With a length of 1 and a loop count of 2, a time of 2.1 gives floor(2.1) = 2, which ends
    // playback at the start or the end of the range.
    if (std::floor(now / length) >= m_Playback.iLoopCount)
    {
        m_Playback.bPlaying = false;
        return m_Playback.bRewindAtEnd ? 0.0f : length;
    }
    return wrapped;
}

bool IsAnimationEventDue(float time, float start, float end, float last, float position)
{
    // Events outside the clip's range never fire.
    if (time < start || time > end)
        return false;
    // Forward motion fires events after last and up to the position. After a wrap from 0.9 to 0.1,
    // an event at 0.95 or 0.05 fires but one at 0.5 does not.
    return (position > last && time > last && position >= time) ||
           (last > position && (time > last || position >= time)) || position == time;
}

void FireDueAnimationEvents(const std::vector<AnimationEvent>& events, float start, float end, float last,
                            float position, Object* object)
{
    // By index and on a copy: a callback may change the event list.
    for (size_t i = 0; i < events.size(); ++i)
    {
        const AnimationEvent event = events[i];
        if (IsAnimationEventDue(event.fTime, start, end, last, position))
            event.callback(event.iValue, object, position);
    }
}

void Object::FireAnimationEvents(float position)
{
    const float start = m_Playback.fStart;
    FireDueAnimationEvents(m_Events, start, start + m_Playback.fLength, m_fLastEventTime, position, this);
    // The next update's window starts where this one ended.
    m_fLastEventTime = position;
}

void Object::EvaluateKeyframes(float position)
{
    const MatrixList& keys = *m_pKeyframes;
    if (keys.empty())
        return;
    const int32_t lastKey = static_cast<int32_t>(keys.size()) - 1;
    const float end = static_cast<uint32_t>(m_iAnimationEnd) * 0.001f;
    // Positions at or beyond the end, and NaN, show the last key.
    if (!(position < end) || m_FrameTable.empty())
    {
        m_Local = keys[lastKey];
        return;
    }
    // An end beyond the last key, or no interval, would index past the table.
    const float frame = m_fFrameInterval > 0 ? position * 1000.0f / m_fFrameInterval : 0.0f;
    const size_t lastEntry = m_FrameTable.size() - 1;
    // Capping at 1e9 before the cast keeps huge frame values in range of size_t. With a 100 ms
    // interval, 0.25 s gives frame 2.5 and entry 2.
    const size_t entry = frame > 0 ? std::min(static_cast<size_t>(std::min(frame, 1e9f)), lastEntry) : 0;
    // Clamps the table entry so it always names a stored key.
    const int32_t key = std::clamp(m_FrameTable[entry], 0, lastKey);
    if (key == lastKey)
    {
        m_Local = keys[lastKey];
        return;
    }
    if (m_Playback.bBlending)
    {
        // The blend goes from the captured matrix toward the key after the start key, as the blend
        // timer passes blendTime.
        const float blend = std::clamp(static_cast<float>(m_Playback.Timer.GetTime()) / m_Playback.fBlendTime, 0.0f, 1.0f);
        m_Local = LerpMatrix(m_Playback.BlendFrom, keys[key + 1], blend);
        return;
    }
    const std::vector<float>& times = *m_pKeyframeTimes;
    const float keyTime = key < static_cast<int32_t>(times.size()) ? times[key] : 0.0f;
    const float nextTime = key + 1 < static_cast<int32_t>(times.size()) ? times[key + 1] : keyTime;
    // Two keys at one time: the later one holds from that time on.
    const float span = nextTime - keyTime;
    // In the table {0, 1, 1, 2} with key times 0.1 and 0.3, position 0.25 picks key 1 and a weight
    // of (0.25 - 0.1) / 0.2 = 0.75.
    const float weight = span > 0 ? (position - keyTime) / span : 1.0f;
    m_Local = LerpMatrix(keys[key], keys[key + 1], weight);
}
