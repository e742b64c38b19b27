// Base of classes with one process-wide instance that is created on first use. The instance lives
// until DestroyInstance or, at the latest, until process exit.
#pragma once

template <typename T>
class singleton
{
public:
    static T* GetInstance()
    {
        // Constructed on first use, so it goes before statics that existed earlier (the device
        // manager's holder among them) and the instance is gone before they are.
        static ExitHolder holder;
        if (!s_pInstance)
            s_pInstance = new T();
        return s_pInstance;
    }

    static T* PeekInstance() { return s_pInstance; }

    static void DestroyInstance()
    {
        T* instance = s_pInstance;
        s_pInstance = nullptr;
        delete instance;
    }

protected:
    singleton() = default;
    ~singleton() = default;

private:
    struct ExitHolder
    {
        ~ExitHolder() { DestroyInstance(); }
    };

    static inline T* s_pInstance = nullptr;
};
