// The one way the engine keeps a process-wide instance: derive from singleton<T>, reach it with
// T::GetInstance (made on first use). Every instance joins one list, so that ResetSingletons destroys
// them all, newest first; tests call it to start again from a fresh process state. The list does the
// same for good when the process ends (CloseSingletons): afterwards GetInstance gives null, so a
// static destroyed later finds the instance gone, never freed memory. Main thread only.
//   class CResourceManager : public singleton<CResourceManager> { ... };
//   CResourceManager::GetInstance()->AddTexture(texture);
#pragma once

#include <memory>
#include <utility>

// Destroys every live instance, the newest first; the next GetInstance of each makes a new one.
void ResetSingletons();
// ResetSingletons for good: no instance is made afterwards. Runs by itself at process exit.
void CloseSingletons();

namespace SingletonList
{
// Puts the destroy function at the end of the list (the newest); a function already there moves.
void Join(void (*destroy)());
bool IsClosed();
}  // namespace SingletonList

template <typename T>
class singleton
{
public:
    static T* GetInstance()
    {
        if (!s_pInstance && !SingletonList::IsClosed())
            ReplaceInstance(std::unique_ptr<T>(new T()));
        return s_pInstance;
    }

    // The instance if there is one; never makes one.
    static T* PeekInstance() { return s_pInstance; }

    static void DestroyInstance() { delete std::exchange(s_pInstance, nullptr); }

    // Puts another instance (or none) in place and hands the previous one over to the caller.
    static std::unique_ptr<T> ExchangeInstance(std::unique_ptr<T> instance)
    {
        if (instance)
            SingletonList::Join(&DestroyInstance);
        return std::unique_ptr<T>(std::exchange(s_pInstance, instance.release()));
    }

    // Puts another instance (or none) in place, deletes the previous one and returns the new one.
    static T* ReplaceInstance(std::unique_ptr<T> instance)
    {
        ExchangeInstance(std::move(instance));
        return s_pInstance;
    }

protected:
    singleton() = default;
    ~singleton() = default;

private:
    // Constant-initialised: still readable while other statics are destroyed.
    static inline T* s_pInstance = nullptr;
};
