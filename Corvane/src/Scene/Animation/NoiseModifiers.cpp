/*
 * Three object modifiers that evaluate their inherited noise each update and fold it into the
 * object's world matrix. After writing the matrix, each one switches a static object to dynamic.
 * Rotation and scaling are multiplied in before the world matrix, in the object's own frame, so
 * they keep its position; translation is multiplied in after the world matrix, so it moves the
 * object in world space.
 */
#include "Engine/Scene/Animation/NoiseModifiers.h"

#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Object.h"
#include "Engine/Utils/FloatMath.h"

namespace
{
// The identity for an angle too small to matter.
D3DXMATRIX Rotation(D3DXMATRIX* (*rotate)(D3DXMATRIX*, float), float angle)
{
    D3DXMATRIX rotation;
    // Angles at or below the float epsilon skip the rotation call and give exact identity.
    if (FabsF(angle) > kFloatEpsilon)
        rotate(&rotation, angle);
    else
        D3DXMatrixIdentity(&rotation);
    return rotation;
}

void SetWorld(Object* object, const D3DXMATRIX& world)
{
    object->SetWorldMatrix(world);
    if (object->IsStatic())
        object->MakeDynamic();
}
}  // namespace

void CNoiseRotation::Apply(Object* object)
{
    const D3DXMATRIX world = object->GetWorldMatrix();
    // Samples the noise field at the object's world position, so objects in different places sway
    // differently.
    SetPosition(world._41, world._42, world._43);
    const D3DXVECTOR3 angles = Evaluate();
    // The yaw, pitch and roll factors are applied about the object's own axes before its world
    // transform, so the translation row stays unchanged.
    const D3DXMATRIX rotation = Rotation(D3DXMatrixRotationY, angles.y) * Rotation(D3DXMatrixRotationX, angles.x) *
                                Rotation(D3DXMatrixRotationZ, angles.z);
    SetWorld(object, rotation * world);
}

void CNoiseTranslation::Apply(Object* object)
{
    const D3DXVECTOR3 offset = Evaluate();
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, offset.x, offset.y, offset.z);
    // The offset is applied to the world matrix of this update and is never stored, so successive
    // updates do not accumulate offsets.
    SetWorld(object, object->GetWorldMatrix() * translation);
}

void CNoiseScaling::Apply(Object* object)
{
    const D3DXVECTOR3 factors = Evaluate();
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, factors.x, factors.y, factors.z);
    SetWorld(object, scaling * object->GetWorldMatrix());
}
