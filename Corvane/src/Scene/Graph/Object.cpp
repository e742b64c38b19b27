/*
 * A scene graph node that keeps a local matrix and a world matrix composed with its parent's
 * world. It holds children and modifiers as plain pointer lists, and keyframe data through shared
 * pointers, plus an optional JSON property value. Update drives each frame from the top: it runs
 * this object's modifiers, then for each child refreshes animation and transform from this world
 * and recurses. A static object skips transform updates until a local change makes it, and for
 * SetLocalMatrix its subtree, dynamic. All billboards share one camera held in a singleton.
 */
#include "Engine/Scene/Graph/Object.h"

#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Animation/ObjectModifier.h"
#include "Engine/Scene/Graph/SqrtTable.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace
{
// The camera every billboard turns to; not owned.
struct SBillboardCamera : singleton<SBillboardCamera>
{
    Camera* pCamera = nullptr;
};

// A function-local static, so GetPropertyValue can return a reference to a null value when no
// property is allocated.
const nlohmann::json& NullValue()
{
    static const nlohmann::json value;
    return value;
}

// Removes only the first match; an absent item is ignored.
template <typename T>
void EraseFirst(std::vector<T*>& list, const T* item)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}
}  // namespace

Object::Object(const std::string& name)
    : m_strName(name),
      m_pKeyframes(std::make_shared<MatrixList>()),
      m_pKeyframeTimes(std::make_shared<std::vector<float>>())
{
    D3DXMatrixIdentity(&m_Local);
    D3DXMatrixIdentity(&m_World);
    D3DXMatrixIdentity(&m_Playback.BlendFrom);
}

// Makes a named copy that starts with no children or modifiers. If the source has a parent, the
// copy is added to it as a sibling of the source. Keyframe lists stay shared with the source.
Object::Object(const Object& source, const std::string& name) : Object(name)
{
    *this = source;
    m_strName = name;
    m_Children.clear();
    m_bHasChildren = false;
    m_Modifiers.clear();
    m_pParent = nullptr;
    if (source.m_pParent)
        source.m_pParent->AddChild(this);
}

// Children, modifiers and parent are copied as pointers, so both objects refer to the same ones,
// while the property value is deep copied into a new JSON object.
Object& Object::operator=(const Object& source)
{
    if (this == &source)
        return *this;
    m_Local = source.m_Local;
    m_World = source.m_World;
    m_Playback = source.m_Playback;
    m_Children = source.m_Children;
    m_bStatic = source.m_bStatic;
    m_strName = source.m_strName;
    m_Modifiers = source.m_Modifiers;
    m_DeferredModifiers = source.m_DeferredModifiers;
    m_pParent = source.m_pParent;
    m_strParentName = source.m_strParentName;
    m_iAnimationStart = source.m_iAnimationStart;
    m_iAnimationEnd = source.m_iAnimationEnd;
    m_pKeyframes = source.m_pKeyframes;
    m_pKeyframeTimes = source.m_pKeyframeTimes;
    m_fFrameInterval = source.m_fFrameInterval;
    m_FrameTable = source.m_FrameTable;
    m_bHasChildren = source.m_bHasChildren;
    m_bBillboard = source.m_bBillboard;
    m_bAxisBillboard = source.m_bAxisBillboard;
    m_bBB3Billboard = source.m_bBB3Billboard;
    m_fLastEventTime = source.m_fLastEventTime;
    m_Events = source.m_Events;
    m_bReversed = source.m_bReversed;
    m_bDebugDisplay = source.m_bDebugDisplay;
    m_pPropertyValue =
        source.m_pPropertyValue ? std::make_unique<nlohmann::json>(*source.m_pPropertyValue) : nullptr;
    return *this;
}

Object::~Object() = default;

// Points at _41, so the three floats _41, _42, _43 are the world translation; the pointer is valid
// only while the object lives.
const float* Object::GetWorldPosition() const
{
    return &m_World._41;
}

D3DXVECTOR3 Object::GetLocalPosition() const
{
    return D3DXVECTOR3(m_Local._41, m_Local._42, m_Local._43);
}

void Object::MakeDynamic()
{
    m_bStatic = false;
    for (Object* child : m_Children)
        child->MakeDynamic();
}

bool Object::SetDebugDisplay(bool on)
{
    m_bDebugDisplay = on;
    return true;
}

// Detaches the child from any previous parent's list first, so re-adding an existing child moves
// it to the end.
void Object::AddChild(Object* child)
{
    if (Object* const previous = child->m_pParent)
    {
        EraseFirst(previous->m_Children, child);
        previous->m_bHasChildren = !previous->m_Children.empty();
    }
    m_bHasChildren = true;
    child->m_pParent = this;
    child->m_strParentName = m_strName;
    m_Children.push_back(child);
}

void Object::RemoveChild(Object* child)
{
    EraseFirst(m_Children, child);
    m_bHasChildren = !m_Children.empty();
}

// Visits all of this object's children before any grandchildren under them, but not this object
// itself: with children B and C, and D under B, the order is B, C, D.
void Object::ForEachDescendant(const std::function<void(Object*)>& callable)
{
    for (Object* child : m_Children)
        callable(child);
    for (Object* child : m_Children)
        child->ForEachDescendant(callable);
}

// Static objects skip UpdateTransform, so a new local matrix would never reach the world matrix
// unless the subtree is turned dynamic.
void Object::SetLocalMatrix(const D3DXMATRIX& matrix)
{
    m_Local = matrix;
    if (m_bStatic)
        MakeDynamic();
}

// Clears only this object's static flag, unlike SetLocalMatrix.
void Object::SetLocalPosition(float x, float y, float z)
{
    m_Local._41 = x;
    m_Local._42 = y;
    m_Local._43 = z;
    m_bStatic = false;
}

float Object::GetDistanceToWorldPosition(const D3DXVECTOR3& point) const
{
    const D3DXVECTOR3 offset = point - ToVector3(GetWorldPosition());
    return TableSqrt(D3DXVec3LengthSq(&offset));
}

float Object::GetDistanceToLocalPosition(const D3DXVECTOR3& point) const
{
    const D3DXVECTOR3 offset = point - GetLocalPosition();
    return TableSqrt(D3DXVec3LengthSq(&offset));
}

const nlohmann::json& Object::GetPropertyValue() const
{
    return m_pPropertyValue ? *m_pPropertyValue : NullValue();
}

void Object::SetBillboardCamera(Camera* camera)
{
    if (SBillboardCamera* const billboard = SBillboardCamera::GetInstance())
        billboard->pCamera = camera;
}

Camera* Object::GetBillboardCamera()
{
    const SBillboardCamera* const billboard = SBillboardCamera::PeekInstance();
    return billboard ? billboard->pCamera : nullptr;
}

void Object::ShowGeometryChildren()
{
    SetGeometryChildrenVisible(true);
}

void Object::HideGeometryChildren()
{
    SetGeometryChildrenVisible(false);
}

void Object::SetGeometryChildrenVisible(bool visible)
{
    for (Object* child : m_Children)
        if (child->GetType() == kGeomObject)
            child->SetVisible(visible, true);
}

void Object::AddModifier(ObjectModifier* modifier)
{
    m_Modifiers.push_back(modifier);
}

// Deferred modifiers join the active list only after the current Update's modifier pass, so one
// added from inside Apply first runs on the next Update.
void Object::AddModifierDeferred(ObjectModifier* modifier)
{
    m_DeferredModifiers.push_back(modifier);
}

void Object::RemoveModifier(ObjectModifier* modifier)
{
    EraseFirst(m_Modifiers, modifier);
}

ObjectModifier* Object::GetModifier(int32_t index) const
{
    if (index < 0 || index >= GetModifierCount())
        return nullptr;
    return m_Modifiers[index];
}

ObjectModifier* Object::FindModifier(const std::string& name) const
{
    for (ObjectModifier* modifier : m_Modifiers)
        if (modifier->GetName() == name)
            return modifier;
    return nullptr;
}

void Object::Update()
{
    if (m_bDebugDisplay)
        DrawDebug();
    // By index: a modifier may remove itself or others while it runs.
    for (size_t i = 0; i < m_Modifiers.size(); ++i)
        m_Modifiers[i]->Apply(this);
    if (!m_DeferredModifiers.empty())
    {
        m_Modifiers.insert(m_Modifiers.end(), m_DeferredModifiers.begin(), m_DeferredModifiers.end());
        m_DeferredModifiers.clear();
    }
    // Also loops by index; each child's world matrix is refreshed from this one before that child
    // updates its own children.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Object* const child = m_Children[i];
        child->UpdateAnimation();
        child->UpdateTransform(m_World);
        child->Update();
    }
}

// The world matrix is local times parent, so with D3DX row vectors the local transform applies
// first; a static object keeps its last world matrix.
void Object::UpdateTransform(const D3DXMATRIX& parentWorld)
{
    if (m_bStatic)
        return;
    UpdateKeyframeAnimation();
    m_World = m_Local * parentWorld;
    ApplyBillboard();
}

// Each level of depth adds one tab to the prefix.
void Object::PrintHierarchy(const std::string& prefix) const
{
    LogPrint(GlobalLog, "%s%s\n", prefix.c_str(), m_strName.c_str());
    for (const Object* child : m_Children)
        child->PrintHierarchy(prefix + "\t");
}
