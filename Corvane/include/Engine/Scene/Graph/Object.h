// The node of the scene graph. Geometry objects, cameras, lights and plain helper nodes are all
// Objects: a local matrix relative to the parent, a world matrix recomputed once a frame by the
// update pass (Update on the root), a name, a parent and children (not owned: the scene owns every
// object), attached modifiers, an optional keyframe animation of the local matrix, billboard
// behaviour chosen by name prefix, a static flag that freezes the transform, a debug display and a
// JSON property value. A sound can follow an object (SoundObject::AttachObject). Matrices are D3DX
// row-vector matrices (world = local x parent world); times are float seconds, except where an
// interface says milliseconds. Main thread only.
//   root.AddChild(&lamp);
//   lamp.PlayAnimation(0, 2000, 1.0f, -1, true, false, 0);
//   root.Update();
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Sound/SoundPositionSource.h"
#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Object;
class ObjectModifier;

namespace ScenePack
{
class ObjectProperties;
}  // namespace ScenePack

// Fired when the keyframe animation position passes the event's time (seconds).
struct AnimationEvent
{
    // value, the object, the animation position in seconds.
    using Callback = std::function<void(int32_t, Object*, float)>;

    float fTime = 0;
    Callback callback;
    int32_t iValue = 0;
};

// Whether an event at the time fires as an animation over [start, end] seconds moves from the last
// position to this one (forward, or wrapping round to the start).
bool IsAnimationEventDue(float time, float start, float end, float last, float position);
// Fires every due event of the list with the object and the position.
void FireDueAnimationEvents(const std::vector<AnimationEvent>& events, float start, float end, float last,
                            float position, Object* object);

// Scene objects are allocated 16-byte aligned.
class alignas(16) Object : public ISoundPositionSource
{
public:
    // Type ids of GetType; kObject also means "any type" in the scene's lookups.
    enum EType : int32_t
    {
        kGeomObject = 0,
        kLight = 1,
        kCamera = 2,
        kObject = 3,
    };

    struct SKeyframe
    {
        float fTime = 0;
        D3DXMATRIX Matrix;
    };

    using MatrixList = std::vector<D3DXMATRIX, AlignedAllocator16<D3DXMATRIX>>;

    explicit Object(const std::string& name);
    // Name, parent name, animation range, keyframes and property value of the record; a malformed
    // metadata text throws the JSON reader's parse error.
    explicit Object(const ScenePack::ObjectProperties& record);
    // A copy of the source under a new name, without children or modifiers, sharing the source's
    // keyframes, added as the last child of the source's parent (unattached when it has none).
    Object(const Object& source, const std::string& name);
    Object(const Object&) = delete;
    // Copies every member, the children, modifier lists and parent pointer included.
    Object& operator=(const Object& source);
    // Detaches nothing: the scene deletes the whole tree.
    virtual ~Object();

    virtual int32_t GetType() const { return kObject; }
    virtual bool IsGeometry() const { return false; }
    virtual bool IsTransparent() const { return false; }
    // Keyframes, then world = local x parent world, then the billboard turn. Nothing while static.
    virtual void UpdateTransform(const D3DXMATRIX& parentWorld);
    virtual void UpdateAnimation() {}
    virtual bool IsVisible() const { return true; }
    // Geometry objects hide and show (recursive: their geometry descendants follow); other objects
    // have no visibility of their own and ignore it.
    virtual void SetVisible(bool /*visible*/, bool /*recursive*/) {}
    // Three floats x, y, z: the world matrix's translation row.
    const float* GetWorldPosition() const override;
    virtual D3DXVECTOR3 GetLocalPosition() const;
    // Clears the static flag here and, through this operation, on every child.
    virtual void MakeDynamic();
    // Returns true.
    virtual bool SetDebugDisplay(bool on);
    virtual bool GetDebugDisplay() const { return m_bDebugDisplay; }

    // Hierarchy. Adding a child takes it from its previous parent; adding it again moves it to the
    // end.
    void AddChild(Object* child);
    // The child keeps its parent pointer.
    void RemoveChild(Object* child);
    const std::vector<Object*>& GetChildren() const { return m_Children; }
    bool HasChildren() const { return m_bHasChildren; }
    Object* GetParent() const { return m_pParent; }
    const std::string& GetParentName() const { return m_strParentName; }
    // Every child in order, then the children's descendants the same way (breadth before depth
    // per node).
    void ForEachDescendant(const std::function<void(Object*)>& callable);

    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }
    const D3DXMATRIX& GetLocalMatrix() const { return m_Local; }
    const D3DXMATRIX& GetWorldMatrix() const { return m_World; }
    // A static object becomes dynamic.
    void SetLocalMatrix(const D3DXMATRIX& matrix);
    // Writes the translation row and clears this object's own static flag.
    void SetLocalPosition(float x, float y, float z);
    // For modifiers, which change the world matrix of the current update.
    void SetWorldMatrix(const D3DXMATRIX& matrix) { m_World = matrix; }
    void SetStatic(bool on) { m_bStatic = on; }
    bool IsStatic() const { return m_bStatic; }
    float GetDistanceToWorldPosition(const D3DXVECTOR3& point) const;
    float GetDistanceToLocalPosition(const D3DXVECTOR3& point) const;
    // Null when the record had no metadata.
    const nlohmann::json& GetPropertyValue() const;

    // Billboards: "bb_" turns about the object's own Z axis, "bb2_" faces the camera fully, "bb3"
    // turns toward the camera's up direction.
    void SetBillboard(bool on) { m_bBillboard = on; }
    bool IsBillboard() const { return m_bBillboard; }
    void SetAxisBillboard(bool on) { m_bAxisBillboard = on; }
    void ClearAxisBillboard() { m_bAxisBillboard = false; }
    bool IsAxisBillboard() const { return m_bAxisBillboard; }
    bool IsBB3Billboard() const { return m_bBB3Billboard; }
    // The camera billboards turn toward, shared by all objects; not owned.
    static void SetBillboardCamera(Camera* camera);
    static Camera* GetBillboardCamera();

    // Sets the visible flag of every direct child that is a geometry object and of its geometry
    // descendants.
    void ShowGeometryChildren();
    void HideGeometryChildren();

    // Modifiers, run in order by Update; not owned. A modifier that attaches further modifiers from
    // inside its Apply uses the deferred form: they join after this object's modifiers ran.
    void AddModifier(ObjectModifier* modifier);
    void AddModifierDeferred(ObjectModifier* modifier);
    void RemoveModifier(ObjectModifier* modifier);
    int32_t GetModifierCount() const { return static_cast<int32_t>(m_Modifiers.size()); }
    // Null out of range.
    ObjectModifier* GetModifier(int32_t index) const;
    ObjectModifier* FindModifier(const std::string& name) const;

    // The update pass: debug display, modifiers, then each child's animation, transform and pass.
    void Update();

    // Keyframe animation over [from, to] milliseconds (from > to runs to the last key less the
    // difference). A loop count of -1 loops endlessly; rewind puts a finished animation back to its
    // start. Recursive reaches every child whose animated flag is set. A static object becomes
    // dynamic. A range of no length is refused with a log line.
    void PlayAnimation(uint32_t from, uint32_t to, float speed, int32_t loopCount, bool recursive, bool rewindAtEnd,
                       uint32_t offset);
    // The same, blending from the current local matrix over the blend time (seconds; below 0.005
    // exactly PlayAnimation).
    void PlayAnimationBlended(uint32_t from, uint32_t to, float speed, float blendTime, int32_t loopCount,
                              bool recursive, bool rewindAtEnd, uint32_t offset);
    void StopAnimation(bool recursive, bool resetToFirstKey);
    void SetAnimationSpeed(float speed, bool recursive);
    float GetAnimationSpeed() const;
    // Milliseconds; 0 while not playing.
    float GetAnimationTime();
    // 0 to 1 over the played range.
    float GetAnimationProgress();
    bool IsAnimationPlaying(bool recursive) const;
    bool HasKeyframeAnimation() const { return GetKeyframeCount() >= 2; }
    int32_t GetKeyframeCount() const { return static_cast<int32_t>(m_pKeyframes->size()); }
    // Time 0 and the identity without keys.
    SKeyframe GetFirstKeyframe() const;
    void AddKeyframe(uint32_t timeMilliseconds, const D3DXMATRIX& matrix);
    // Empties the matrices (the times stay) and clears the reversed flag.
    void ClearKeyframes();
    // Private copies of the keyframe lists shared with copies of this object.
    void MakeKeyframesUnique();
    void SetReversed(bool reversed);
    bool IsReversed() const { return m_bReversed; }
    void SetAnimated(bool animated, bool recursive);
    bool IsAnimated() const { return m_Playback.bAnimated; }
    // An empty callback is refused with a log line.
    void AddAnimationEvent(float time, const AnimationEvent::Callback& callback, int32_t value);
    void ClearAnimationEvents() { m_Events.clear(); }
    // "animTimeStart" and "animTimeEnd" of the record, milliseconds.
    int32_t GetAnimationStart() const { return m_iAnimationStart; }
    int32_t GetAnimationEnd() const { return m_iAnimationEnd; }
    float GetFrameInterval() const { return m_fFrameInterval; }
    const std::vector<int32_t>& GetFrameTable() const { return m_FrameTable; }
    const MatrixList& GetKeyframeMatrices() const { return *m_pKeyframes; }
    const std::vector<float>& GetKeyframeTimes() const { return *m_pKeyframeTimes; }

    // Axes, name label and keyframe path through the debug overlay.
    void DrawDebug();
    // "%s%s\n" with the prefix and the name, then the children one tab deeper.
    void PrintHierarchy(const std::string& prefix) const;

protected:
    D3DXMATRIX m_Local;
    D3DXMATRIX m_World;

private:
    struct SPlayback
    {
        D3DXMATRIX BlendFrom;
        bool bPlaying = false;
        int32_t iLoopCount = -1;
        float fLength = 0;
        float fStart = 0;
        bool bRewindAtEnd = false;
        float fLastTimerTime = 0;
        CLocalTimer Timer;
        bool bAnimated = true;
        bool bBlending = false;
        float fBlendTime = 0;
    };

    void ReadKeyframes(const ScenePack::ObjectProperties& record);
    void BuildFrameTable(const ScenePack::ObjectProperties& record);
    bool StartPlayback(uint32_t from, uint32_t to, float speed, int32_t loopCount, bool rewindAtEnd, uint32_t offset);
    void UpdateKeyframeAnimation();
    float FindPlaybackPosition(float now);
    void FireAnimationEvents(float position);
    void EvaluateKeyframes(float position);
    // Position within the played range, or 0 while not playing.
    float GetPlayedPosition();
    void ApplyBillboard();
    void SetGeometryChildrenVisible(bool visible);
    void DrawLabel();
    void DrawBorderLabel(const D3DXVECTOR3& screen, float viewportWidth, float viewportHeight);

    SPlayback m_Playback;
    std::vector<Object*> m_Children;
    bool m_bStatic = false;
    std::string m_strName;
    std::vector<ObjectModifier*> m_Modifiers;
    std::vector<ObjectModifier*> m_DeferredModifiers;
    Object* m_pParent = nullptr;
    std::string m_strParentName;
    int32_t m_iAnimationStart = 0;
    int32_t m_iAnimationEnd = 0;
    std::shared_ptr<MatrixList> m_pKeyframes;
    std::shared_ptr<std::vector<float>> m_pKeyframeTimes;
    float m_fFrameInterval = 0;
    std::vector<int32_t> m_FrameTable;
    bool m_bHasChildren = false;
    bool m_bBillboard = false;
    bool m_bAxisBillboard = false;
    bool m_bBB3Billboard = false;
    float m_fLastEventTime = 0;
    std::vector<AnimationEvent> m_Events;
    bool m_bReversed = false;
    bool m_bDebugDisplay = false;
    // Null for no value; kept out of line so that this header stays light.
    std::unique_ptr<nlohmann::json> m_pPropertyValue;
};
