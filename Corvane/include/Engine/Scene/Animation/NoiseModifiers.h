// Modifiers that sway an object under smooth noise (CNoiseCoord): they change the world matrix the
// update pass has just computed, so the noise never adds up from one update to the next and the
// children follow the changed matrix. A static object they meet is made dynamic.
//   CNoiseRotation sway;
//   sway.SetSpeed(0.3f);
//   sway.SetAmplitude(0.05f, 0.05f, 0.0f);
//   lily->AddModifier(&sway);
#pragma once

#include "Engine/Scene/Animation/NoiseCoord.h"
#include "Engine/Scene/Animation/ObjectModifier.h"

#include <string>

// Turns the object about its own axes by three noise angles (Y, then X, then Z), sampled at the
// object's world position.
class CNoiseRotation : public ObjectModifier, public CNoiseCoord
{
public:
    void Apply(Object* object) override;
    std::string GetName() const override { return "NoiseRotation"; }
};

// Moves the object's world position by the noise vector, sampled at the set position.
class CNoiseTranslation : public ObjectModifier, public CNoiseCoord
{
public:
    void Apply(Object* object) override;
    std::string GetName() const override { return "NoiseTranslation"; }
};

// Scales the object along its own axes by the noise vector, sampled at the set position.
class CNoiseScaling : public ObjectModifier, public CNoiseCoord
{
public:
    void Apply(Object* object) override;
    std::string GetName() const override { return "NoiseScaling"; }
};
