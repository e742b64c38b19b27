// Reference-count base of shared engine objects (meshes, managed textures). A new object and a copy
// both start at 0; holders take and drop references, and the one that drops the last deletes the
// object. Not atomic: every holder lives on the main thread. Hold them through CountedRef.
#pragma once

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

// One counted reference to a RefCounter object.
template <typename T>
class CountedRef
{
public:
    CountedRef() = default;
    explicit CountedRef(T* object) : m_pObject(object)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }
    CountedRef(const CountedRef& other) : CountedRef(other.m_pObject) {}
    CountedRef(CountedRef&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    CountedRef& operator=(CountedRef other) noexcept
    {
        std::swap(m_pObject, other.m_pObject);
        return *this;
    }
    ~CountedRef() { Reset(); }

    void Reset()
    {
        if (T* object = std::exchange(m_pObject, nullptr))
            object->Release();
    }
    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    T& operator*() const { return *m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

private:
    T* m_pObject = nullptr;
};
