// How the effect library tells the objects that draw with its effects (materials, the scene, the
// pond's shading parameters) that an effect file was loaded again. An observer registers itself
// with the library when it is made and leaves it when it is destroyed; the library calls
// OnEffectUpdated on each, in registration order, with the reloaded effect.
//
//   class CFishShading : public EffectUpdateObserver {
//       void OnEffectUpdated(const std::weak_ptr<Effect>& effect) override { Rebind(effect); }
//   };
#pragma once

#include "Engine/Effects/EffectUpdateListener.h"

#include <memory>

class EffectUpdateObserver : public IEffectUpdateListener
{
public:
    // Registers with the effect library (made over the main storage when it does not exist yet);
    // once the library has been released at the end of the process there is none to join.
    EffectUpdateObserver();
    // A copy is an observer of its own.
    EffectUpdateObserver(const EffectUpdateObserver& other);
    EffectUpdateObserver& operator=(const EffectUpdateObserver&) { return *this; }
    // Leaves the library when it still exists; never brings one up.
    virtual ~EffectUpdateObserver();
};
