// Reference-count base of shared engine objects (meshes, managed textures). A new object and a copy
// both start at 0; holders take and drop references, and the one that drops the last deletes the
// object. Not atomic: every holder lives on the main thread. Hold them through CountedRef (ComRef).
#pragma once

#include "Engine/Utils/ComRef.h"

#include <cstdint>
#include <utility>

class RefCounter
{
public:
    RefCounter() = default;
    RefCounter(const RefCounter&) {}
    RefCounter& operator=(const RefCounter&) { return *this; }
    virtual ~RefCounter() = default;

    void AddRef() { ++m_iRefCount; }
    // Deletes the object when the count goes from 1 to 0. Kept out of line: inlined into a holder
    // of a class with several bases, GCC 12 misreads the deleting destructor's base adjustment.
    __attribute__((noinline)) void Release()
    {
        if (--m_iRefCount == 0)
            delete this;
    }
    int32_t GetRefCount() const { return m_iRefCount; }

private:
    int32_t m_iRefCount = 0;
};

// One counted reference to a RefCounter object: the engine's one reference holder.
template <typename T>
using CountedRef = ComRef<T>;

// A new counted object, held by its first reference.
template <typename T, typename... Args>
CountedRef<T> MakeCounted(Args&&... args)
{
    return CountedRef<T>(new T(std::forward<Args>(args)...));
}
