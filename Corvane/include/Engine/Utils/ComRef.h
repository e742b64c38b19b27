// One reference to a reference-counted object: a COM interface (Direct3D, DirectSound, DirectDraw,
// WMI) or a RefCounter object. The holder releases it when it is reset, reassigned or destroyed.
// Made from a pointer it adds a reference of its own; Attach takes over a reference the caller
// holds, and &ref hands an out parameter the empty slot to fill:
//   ComRef<IDirect3DSurface9> surface;
//   if (SUCCEEDED(device->GetRenderTarget(0, &surface))) Use(surface.Get());
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// The number of references the object has. COM tells it only through AddRef and Release, so this
// makes one of each; for checks and tests, never to decide who releases.
template <typename T>
unsigned long CountReferences(T* object)
{
    if (!object)
        return 0;
    object->AddRef();
    return object->Release();
}

template <typename T>
class ComRef
{
public:
    ComRef() = default;
    ComRef(std::nullptr_t) {}
    // Adds a reference: the caller keeps its own.
    explicit ComRef(T* object) : m_pObject(object)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }
    ComRef(const ComRef& other) : ComRef(other.m_pObject) {}
    ComRef(ComRef&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    // Takes over the reference of a holder of a derived interface (a texture as a base texture).
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComRef(ComRef<U>&& other) noexcept : m_pObject(other.Detach())
    {
    }
    ComRef& operator=(ComRef other) noexcept
    {
        std::swap(m_pObject, other.m_pObject);
        return *this;
    }
    ~ComRef() { Reset(); }

    // Takes over a reference the caller holds (a pointer fresh from a Create or Get call).
    void Attach(T* object)
    {
        Reset();
        m_pObject = object;
    }
    // Gives the reference to the caller, who releases it.
    [[nodiscard]] T* Detach() { return std::exchange(m_pObject, nullptr); }
    void Reset()
    {
        if (T* object = std::exchange(m_pObject, nullptr))
            object->Release();
    }

    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    T& operator*() const { return *m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

    // True when this holder keeps the object's only reference.
    bool IsOnlyReference() const { return CountReferences(m_pObject) == 1; }

    // For an out parameter: drops what it holds and hands over the slot, which takes the callee's
    // reference as it is.
    T** operator&()
    {
        Reset();
        return &m_pObject;
    }

private:
    T* m_pObject = nullptr;
};
