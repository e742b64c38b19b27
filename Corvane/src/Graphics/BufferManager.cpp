/*
 * Packs many small vertex or index buffers into shared device buffers. Allocate adds each new
 * buffer to a record that matches its key, usage and pool, and stays under the element limit where
 * the traits ask for one; otherwise it starts a new record, and the record keeps weak references
 * to its entries in the order added. UpdateManagedBuffers makes a bigger device buffer when the
 * data no longer fits, chooses one byte range to rewrite, locks it once and copies each entry's
 * local copy into place with its offset. OnDeviceLost releases every record's buffer and marks all
 * live entries for rewriting.
 */
#include "Engine/Graphics/BufferManager.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"

#include <dxerr9.h>

#include <cstring>

uint32_t BufferPoolTraits<IDirect3DVertexBuffer9*>::GetStride(Key key)
{
    return GetFVFVertexSize(key);
}

HRESULT BufferPoolTraits<IDirect3DVertexBuffer9*>::Create(uint32_t length, DWORD usage, Key key, D3DPOOL pool,
                                                          IDirect3DVertexBuffer9** buffer)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // Without a device manager, creation fails with E_FAIL.
    return manager ? manager->CreateVertexBuffer(length, usage, key, pool, buffer) : E_FAIL;
}

void BufferPoolTraits<IDirect3DVertexBuffer9*>::ReleaseMemory(uint32_t bytes)
{
    // Freed memory is reported only when PeekInstance finds a manager.
    if (CDeviceManager* manager = CDeviceManager::PeekInstance())
        manager->ReleaseVertexBufferMemory(bytes);
}

uint32_t BufferPoolTraits<IDirect3DIndexBuffer9*>::GetStride(Key key)
{
    return GetIndexSize(key);
}

HRESULT BufferPoolTraits<IDirect3DIndexBuffer9*>::Create(uint32_t length, DWORD usage, Key key, D3DPOOL pool,
                                                         IDirect3DIndexBuffer9** buffer)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    return manager ? manager->CreateIndexBuffer(length, usage, key, pool, buffer) : E_FAIL;
}

void BufferPoolTraits<IDirect3DIndexBuffer9*>::ReleaseMemory(uint32_t bytes)
{
    if (CDeviceManager* manager = CDeviceManager::PeekInstance())
        manager->ReleaseIndexBufferMemory(bytes);
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
std::shared_ptr<typename CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::Buffer>
CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::Allocate(uint32_t size, TKey key, DWORD usage,
                                                                  D3DPOOL memoryPool, bool ownBuffer,
                                                                  const std::string& name)
{
    // Without stream offsets every buffer must begin at offset 0 of a buffer of its own.
    CDeviceManager* manager = CDeviceManager::GetInstance();
    const D3DCAPS9* caps = manager ? manager->GetDeviceCaps() : nullptr;
    // Missing caps, as when there is no manager, count the same as a device without stream
    // offsets.
    if (!caps || !(caps->DevCaps2 & D3DDEVCAPS2_STREAMOFFSET))
        ownBuffer = true;

    auto buffer = std::make_shared<Buffer>(size, key, usage, memoryPool, ownBuffer, name);
    // A buffer that owns its storage never joins; any other takes the first matching record.
    std::shared_ptr<TBufferInfo> record = ownBuffer ? nullptr : FindJoinableRecord(*buffer);
    if (record)
    {
        // A joining buffer is appended, so its bytes come after those of all earlier entries; the
        // device buffer grows only at the record's next update.
        record->requiredSize += size;
        record->elementCount += buffer->GetElementCount();
        record->entries.push_back(buffer);
    }
    else
    {
        record = std::make_shared<TBufferInfo>();
        record->requiredSize = size;
        record->usage = usage;
        record->memoryPool = memoryPool;
        record->key = key;
        // Stride, usage, pool and key come from the first buffer; later buffers join only with the
        // same key, usage and pool, so they share the stride.
        record->stride = buffer->GetStride();
        record->elementCount = buffer->GetElementCount();
        record->entries.push_back(buffer);
        m_Records.push_back(record);
    }
    buffer->SetRecord(record);
    return buffer;
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
std::shared_ptr<typename CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::TBufferInfo>
CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::FindJoinableRecord(const Buffer& buffer) const
{
    for (const std::shared_ptr<TBufferInfo>& record : m_Records)
    {
        if (record->key != buffer.GetKey() || record->usage != buffer.GetUsage() ||
            record->memoryPool != buffer.GetMemoryPool())
            continue;
        // Counts of released buffers still weigh until the record's next update.
        if (Traits::kLimitsJoins && uint64_t(record->elementCount) + buffer.GetElementCount() > ElementLimit)
            continue;
        // The first match in record order wins, so older records fill first.
        return record;
    }
    return nullptr;
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
void CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::OnDeviceLost()
{
    for (const std::shared_ptr<TBufferInfo>& record : m_Records)
    {
        // requiredSize is kept, so the next update finds it above the allocatedSize of 0 and
        // creates a new buffer.
        record->ReleaseBuffer();
        record->DetachEntries();
    }
}

// Where an update writes: the lock range and the entries from first to last (inclusive).
template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
struct CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::TBufferInfo::WriteRange
{
    // Byte span of the lock within the device buffer; start is also the offset of the first entry
    // written.
    uint32_t start = 0;
    uint32_t end = 0;
    typename std::list<std::weak_ptr<Buffer>>::iterator first;
    // WriteEntries stops before last, so last is one past the final entry to write, or
    // entries.end().
    typename std::list<std::weak_ptr<Buffer>>::iterator last;
    // Set when the whole record is chosen, from 0 to requiredSize.
    bool full = false;
};

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
void CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::TBufferInfo::ReleaseBuffer()
{
    // With allocatedSize at 0, any nonzero requiredSize fails to fit at the next update.
    Traits::ReleaseMemory(allocatedSize);
    allocatedSize = 0;
    buffer.Reset();
}

// Leaves every live entry as after a device loss, so that none refers to a released buffer.
template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
void CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::TBufferInfo::DetachEntries()
{
    for (const std::weak_ptr<Buffer>& entry : entries)
        if (std::shared_ptr<Buffer> live = entry.lock())
        {
            live->SetUploaded(false);
            live->SetPlacedBuffer(nullptr);
        }
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
bool CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::TBufferInfo::Grow()
{
    ReleaseBuffer();
    // GetPooledBufferSize rounds up by the stride and GrowthStep; for 24-byte vertices, the growth
    // test shows 120024 bytes becoming 240000.
    const uint32_t newSize = GetPooledBufferSize(requiredSize, stride, GrowthStep);
    const HRESULT hr = Traits::Create(newSize, usage, key, memoryPool, &buffer);
    // On failure, entries are detached and allocatedSize stays 0, so no entry points at the failed
    // buffer and the next update tries again.
    if (FAILED(hr) || !buffer)
    {
        buffer.Reset();
        LogPrint(GlobalLog, "FAILED to create buffer: %s (%s)\n", Traits::kUpdateName, DXGetErrorString9A(hr));
        DetachEntries();
        return false;
    }
    allocatedSize = newSize;
    return true;
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
typename CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::TBufferInfo::WriteRange
CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::TBufferInfo::ChooseWriteRange(bool fullRewrite)
{
    WriteRange range;
    range.first = entries.end();
    range.last = entries.end();
    uint32_t running = 0;
    // A dead entry forces a full rewrite, because removing it moves every later entry's offset.
    for (auto it = entries.begin(); !fullRewrite && it != entries.end(); ++it)
    {
        const std::shared_ptr<Buffer> live = it->lock();
        if (!live)
        {
            fullRewrite = true;
            break;
        }
        // An entry with no placed buffer, new or detached, has nothing in this buffer yet; the
        // range runs from the first stale entry to the end of all data, and last is entries.end(),
        // so every entry after it is written too.
        if (!live->GetPlacedBuffer())
        {
            if (range.first == entries.end())
            {
                range.first = it;
                range.start = running;
            }
            range.end = requiredSize;
            range.last = entries.end();
            return range;
        }
        // Uploaded entries between two stale ones fall inside the range and are written again,
        // since the lock is one span. With entries of 48, 24 and 72 bytes and only the second
        // stale, start is 48, end is 72 and last is the third entry.
        if (!live->IsUploaded())
        {
            if (range.first == entries.end())
            {
                range.first = it;
                range.start = running;
            }
            range.end = running + live->GetSize();
            range.last = std::next(it);
        }
        running += live->GetSize();
    }
    // When no entry is stale, the whole record is chosen as well.
    if (fullRewrite || range.first == entries.end())
    {
        range.start = 0;
        range.end = requiredSize;
        range.first = entries.begin();
        range.last = entries.end();
        range.full = true;
    }
    return range;
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
void CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::TBufferInfo::WriteEntries(const WriteRange& range,
                                                                                       uint8_t* locked)
{
    bool removed = false;
    uint32_t cursor = 0;
    // locked points at range.start, so cursor counts from there and each offset is range.start +
    // cursor.
    for (auto it = range.first; it != range.last;)
    {
        const std::shared_ptr<Buffer> live = it->lock();
        if (!live)
        {
            // Dead entries are erased where they are met, and the loop carries on from the
            // iterator erase returns.
            it = entries.erase(it);
            removed = true;
            continue;
        }
        const uint32_t size = live->GetSize();
        if (size)
            std::memcpy(locked + cursor, live->GetLocalCopy(), size);
        live->SetOffset(range.start + cursor);
        live->SetPlacedBuffer(buffer.Get());
        live->SetUploaded(true);
        cursor += size;
        ++it;
    }
    if (!removed)
        return;
    // After an erasure, the totals are rebuilt from live entries, so released buffers stop
    // counting toward ElementLimit in FindJoinableRecord.
    requiredSize = 0;
    elementCount = 0;
    for (const std::weak_ptr<Buffer>& entry : entries)
        if (std::shared_ptr<Buffer> live = entry.lock())
        {
            requiredSize += live->GetSize();
            elementCount += live->GetElementCount();
        }
}

template <typename TBuffer, typename TKey, unsigned long ElementLimit, unsigned long GrowthStep>
void CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>::TBufferInfo::UpdateManagedBuffers()
{
    bool created = false;
    if (requiredSize > allocatedSize)
    {
        if (!Grow())
            return;
        created = true;
    }
    // There can be no buffer here when nothing needs space, as with a record whose requiredSize is
    // 0 after its buffer was released.
    if (!buffer)
        return;

    const bool dynamic = (usage & D3DUSAGE_DYNAMIC) != 0;
    // A new buffer holds nothing yet, and a dynamic one is discarded by its lock, so both are
    // written whole.
    const WriteRange range = ChooseWriteRange(created || dynamic);
    const DWORD flags = dynamic ? D3DLOCK_DISCARD : 0;
    // A lock of 0 bytes would lock the whole buffer; an empty range has nothing to copy.
    void* locked = nullptr;
    if (range.end > range.start)
    {
        if (FAILED(buffer->Lock(range.start, range.end - range.start, &locked, flags)) || !locked)
        {
            // Only a new buffer has its entries detached; otherwise entries keep their state, and
            // stale ones are written at the next update.
            if (created)
                DetachEntries();
            return;
        }
    }
    WriteEntries(range, static_cast<uint8_t*>(locked));
    if (locked)
        buffer->Unlock();
}

// The members are defined in this file, so these two instantiations, with the default limit and
// growth step, are the ones other files can link against.
template class CBufferManager<IDirect3DVertexBuffer9*>;
template class CBufferManager<IDirect3DIndexBuffer9*>;
