// The effect library's list of update listeners, in registration order: NotifyEffectUpdated tells
// each of them that an effect file was loaded again.
#pragma once

#include "Engine/Effects/EffectUpdateListener.h"

#include <memory>
#include <vector>

class EffectUpdateManager
{
public:
    // The same observer may be added twice; it is then told twice.
    virtual void AddObserver(IEffectUpdateListener* observer);
    // Removes every occurrence.
    virtual void RemoveObserver(IEffectUpdateListener* observer);
    // An observer must not add or remove observers from inside OnEffectUpdated.
    virtual void NotifyEffectUpdated(const std::weak_ptr<Effect>& effect);

protected:
    ~EffectUpdateManager() = default;

private:
    std::vector<IEffectUpdateListener*> m_Observers;
};
