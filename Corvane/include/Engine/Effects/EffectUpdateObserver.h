// How the effect library tells the objects that draw with its effects (materials, the scene, the
// pond's shading parameters) that an effect file was loaded again. An observer registers itself
// with the library when it is made and leaves it when it is destroyed; the library calls
// OnEffectUpdated on each, in registration order, with the reloaded effect.
//
//   class CFishShading : public EffectUpdateObserver {
//       void OnEffectUpdated(const std::weak_ptr<Effect>& effect) override { Rebind(effect); }
//   };
#pragma once

#include <memory>
#include <vector>

class Effect;
class EffectUpdateObserver;

class EffectUpdateManager
{
public:
    // The same observer may be added twice; it is then told twice.
    virtual void AddObserver(EffectUpdateObserver* observer);
    // Removes every occurrence.
    virtual void RemoveObserver(EffectUpdateObserver* observer);
    // An observer must not add or remove observers from inside OnEffectUpdated.
    virtual void NotifyEffectUpdated(const std::weak_ptr<Effect>& effect);

protected:
    ~EffectUpdateManager() = default;

private:
    std::vector<EffectUpdateObserver*> m_Observers;
};

class EffectUpdateObserver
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

    virtual void OnEffectUpdated(const std::weak_ptr<Effect>& effect) = 0;
};
