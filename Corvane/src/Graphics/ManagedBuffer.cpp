/*
 * Keeps a CPU-side byte copy of a vertex or index buffer region, and returns the device buffer,
 * offset or start index only after pending writes have been pushed through the owning record.
 * GetData(true) marks the copy as not uploaded, and each getter first calls Upload. The element
 * count is the byte size divided by the stride that the pool traits give for the key, or zero when
 * that stride is zero.
 */
#include "Engine/Graphics/ManagedBuffer.h"

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
CManagedBuffer<TBuffer, TKey, ElementLimit, GrowthStep>::CManagedBuffer(uint32_t size, TKey key, DWORD usage,
                                                                        D3DPOOL memoryPool, bool ownBuffer,
                                                                        const std::string& name)
    : m_LocalCopy(size, 0), m_bOwnBuffer(ownBuffer), m_Key(key), m_dwUsage(usage), m_MemoryPool(memoryPool),
      m_uStride(BufferPoolTraits<TBuffer>::GetStride(key)), m_uElementCount(m_uStride ? size / m_uStride : 0),
      m_strName(name)
{
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
uint8_t* CManagedBuffer<TBuffer, TKey, ElementLimit, GrowthStep>::GetData(bool write)
{
    // Only a write request clears the uploaded flag; a read-only request leaves it as it is.
    if (write)
        m_bUploaded = false;
    return m_LocalCopy.empty() ? nullptr : m_LocalCopy.data();
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
void CManagedBuffer<TBuffer, TKey, ElementLimit, GrowthStep>::Upload()
{
    if (m_bUploaded)
        return;
    // The record is held weakly. Once it is gone, Upload does nothing and the getters return their
    // stored values unchanged.
    if (const std::shared_ptr<IBufferRecord> record = m_Record.lock())
        record->UpdateManagedBuffers();
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
TBuffer CManagedBuffer<TBuffer, TKey, ElementLimit, GrowthStep>::GetBuffer()
{
    Upload();
    return m_pBuffer;
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
uint32_t CManagedBuffer<TBuffer, TKey, ElementLimit, GrowthStep>::GetOffset()
{
    Upload();
    return m_uOffset;
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
uint32_t CManagedBuffer<TBuffer, TKey, ElementLimit, GrowthStep>::GetStartIndex()
{
    Upload();
    // The offset is in bytes. For example, offset 96 with a 32-byte stride gives start index 3,
    // and a zero stride gives 0.
    return m_uStride ? m_uOffset / m_uStride : 0;
}

template class CManagedBuffer<IDirect3DVertexBuffer9*>;
template class CManagedBuffer<IDirect3DIndexBuffer9*>;
