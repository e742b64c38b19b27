// One vertex or index buffer as its user sees it: a local copy in main memory that the user fills,
// and the place in a pooled Direct3D buffer (buffer and offset) it is drawn from. Made only by
// CBufferManager::Allocate. Fill through GetData(true), then bind with GetBuffer and GetOffset (or
// GetStartIndex): each uploads first. The local copy survives device loss, so nobody refills.
// Made through Engine/Graphics/BufferManager.h.
#pragma once

#include "Engine/Graphics/BufferPoolTraits.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

template <typename T>
struct AlignedAllocator16
{
    using value_type = T;
    AlignedAllocator16() = default;
    template <typename U>
    AlignedAllocator16(const AlignedAllocator16<U>&)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(16))); }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(16)); }
    bool operator==(const AlignedAllocator16&) const { return true; }
    bool operator!=(const AlignedAllocator16&) const { return false; }
};

// What a managed buffer asks of the pool record that places it: to bring the record's Direct3D
// buffer up to date with the local copies of all its buffers.
class IBufferRecord
{
public:
    virtual void UpdateManagedBuffers() = 0;

protected:
    ~IBufferRecord() = default;
};

template <typename TBuffer, typename TKey = typename BufferPoolTraits<TBuffer>::Key,
          unsigned long ElementLimit = BufferPoolTraits<TBuffer>::kElementLimit,
          unsigned long GrowthStep = BufferPoolTraits<TBuffer>::kGrowthStep>
class CManagedBuffer
{
public:
    CManagedBuffer(uint32_t size, TKey key, DWORD usage, D3DPOOL memoryPool, bool ownBuffer, const std::string& name);
    CManagedBuffer(const CManagedBuffer&) = delete;
    CManagedBuffer& operator=(const CManagedBuffer&) = delete;

    // Null for size 0. With write set, the next upload writes this buffer again.
    uint8_t* GetData(bool write);
    // Places and copies this buffer (and every other of its record that needs it) when it is not
    // uploaded. Failures leave it not uploaded; the next call tries again.
    void Upload();
    // Each uploads first. The offset can move at an update, so take it at every bind.
    TBuffer GetBuffer();
    uint32_t GetOffset();
    uint32_t GetStartIndex();

    uint32_t GetSize() const { return uint32_t(m_LocalCopy.size()); }
    uint32_t GetElementCount() const { return m_uElementCount; }
    uint32_t GetStride() const { return m_uStride; }
    TKey GetKey() const { return m_Key; }
    DWORD GetUsage() const { return m_dwUsage; }
    D3DPOOL GetMemoryPool() const { return m_MemoryPool; }
    bool IsOwnBuffer() const { return m_bOwnBuffer; }
    bool IsUploaded() const { return m_bUploaded; }
    const std::string& GetName() const { return m_strName; }

    // For the pool.
    const uint8_t* GetLocalCopy() const { return m_LocalCopy.data(); }
    TBuffer GetPlacedBuffer() const { return m_pBuffer; }
    void SetRecord(const std::shared_ptr<IBufferRecord>& record) { m_Record = record; }
    void SetPlacedBuffer(TBuffer buffer) { m_pBuffer = buffer; }
    void SetOffset(uint32_t offset) { m_uOffset = offset; }
    void SetUploaded(bool uploaded) { m_bUploaded = uploaded; }

private:
    std::vector<uint8_t, AlignedAllocator16<uint8_t>> m_LocalCopy;
    std::weak_ptr<IBufferRecord> m_Record;
    TBuffer m_pBuffer = nullptr;
    uint32_t m_uOffset = 0;
    bool m_bUploaded = false;
    bool m_bOwnBuffer;
    TKey m_Key;
    DWORD m_dwUsage;
    D3DPOOL m_MemoryPool;
    uint32_t m_uStride;
    uint32_t m_uElementCount;
    std::string m_strName;
};

using CManagedVertexBuffer = CManagedBuffer<IDirect3DVertexBuffer9*>;
using CManagedIndexBuffer = CManagedBuffer<IDirect3DIndexBuffer9*>;
