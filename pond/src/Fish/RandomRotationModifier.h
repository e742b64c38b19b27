// Turns an object (a fish's eye) by a small random rotation about its own pivot that it holds for
// a random time, then draws the next. It turns the world matrix of the current update only, so the
// rotation never accumulates.
//   CRandomRotationModifier eye;
//   eye.SetParameters(D3DXVECTOR3(0.35f, 0, 0.35f), 0.3f, 2.5f);
//   eyeObject->AddModifier(&eye);
#pragma once

#include "Engine/Scene/Animation/ObjectModifier.h"
#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

class CRandomRotationModifier : public ObjectModifier
{
public:
    CRandomRotationModifier();

    void Apply(Object* object) override;

    // The largest angle about x, y and z (radians) and the shortest and longest hold (seconds).
    void SetParameters(const D3DXVECTOR3& maxAngles, float minInterval, float maxInterval);
    const D3DXMATRIX& GetRotation() const { return m_Rotation; }

private:
    float m_MaxAngleX = 0;
    float m_MaxAngleY = 0;
    float m_MaxAngleZ = 0;
    float m_MinInterval = 0;
    float m_MaxInterval = 0;
    float m_NextChange = 0;
    CLocalTimer m_Timer;
    D3DXMATRIX m_Rotation;
};
