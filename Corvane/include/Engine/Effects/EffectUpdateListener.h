// What the effect library tells when an effect file was loaded again. EffectUpdateObserver is the
// one kind of listener; the library knows its observers only through this, so the two units do not
// include each other.
#pragma once

#include <memory>

class Effect;

class IEffectUpdateListener
{
public:
    virtual void OnEffectUpdated(const std::weak_ptr<Effect>& effect) = 0;

protected:
    ~IEffectUpdateListener() = default;
};
