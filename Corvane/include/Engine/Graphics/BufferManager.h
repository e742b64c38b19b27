// The two process-wide buffer pools. A request for a number of bytes gets a CManagedBuffer; buffers
// of equal key, usage and memory pool share one Direct3D buffer (a record), created at the first
// upload, grown in whole blocks, compacted when buffers are released and given up on device loss.
//   auto vb = CBufferManager<IDirect3DVertexBuffer9*>::GetInstance()->Allocate(96, fvf, usage,
//                                                                              D3DPOOL_DEFAULT, false, "quad");
#pragma once

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Singleton.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

template <typename TBuffer, typename TKey = typename BufferPoolTraits<TBuffer>::Key,
          unsigned long ElementLimit = BufferPoolTraits<TBuffer>::kElementLimit,
          unsigned long GrowthStep = BufferPoolTraits<TBuffer>::kGrowthStep>
class CBufferManager : public singleton<CBufferManager<TBuffer, TKey, ElementLimit, GrowthStep>>,
                       public CDeviceObject
{
public:
    using Traits = BufferPoolTraits<TBuffer>;
    using Buffer = CManagedBuffer<TBuffer, TKey, ElementLimit, GrowthStep>;

    // One Direct3D buffer and the managed buffers that share it, in the order they joined.
    struct TBufferInfo final : IBufferRecord
    {
        uint32_t requiredSize = 0;
        uint32_t allocatedSize = 0;
        DWORD usage = 0;
        D3DPOOL memoryPool = D3DPOOL_DEFAULT;
        TKey key{};
        // Released with the record, which only the pool's destruction ends: the memory counters
        // are then left as they are.
        ComRef<std::remove_pointer_t<TBuffer>> buffer;
        uint32_t stride = 0;
        uint32_t elementCount = 0;
        std::list<std::weak_ptr<Buffer>> entries;

        // Brings the Direct3D buffer up to date with the local copies; see BufferManager.cpp.
        void UpdateManagedBuffers() override;
        // Gives the Direct3D buffer up (and its bytes back to the counters) and leaves every live
        // entry unplaced and not uploaded: together, what a device loss does to the record.
        void ReleaseBuffer();
        void DetachEntries();

    private:
        struct WriteRange;
        bool Grow();
        WriteRange ChooseWriteRange(bool fullRewrite);
        void WriteEntries(const WriteRange& range, uint8_t* locked);
    };

    CBufferManager() = default;
    ~CBufferManager() override = default;

    // Makes no Direct3D call and cannot fail.
    std::shared_ptr<Buffer> Allocate(uint32_t size, TKey key, DWORD usage, D3DPOOL memoryPool, bool ownBuffer,
                                     const std::string& name);
    void OnDeviceLost() override;

    const std::vector<std::shared_ptr<TBufferInfo>>& GetRecords() const { return m_Records; }

private:
    std::shared_ptr<TBufferInfo> FindJoinableRecord(const Buffer& buffer) const;

    std::vector<std::shared_ptr<TBufferInfo>> m_Records;
};

using CVertexBufferManager = CBufferManager<IDirect3DVertexBuffer9*>;
using CIndexBufferManager = CBufferManager<IDirect3DIndexBuffer9*>;

extern template class CBufferManager<IDirect3DVertexBuffer9*>;
extern template class CBufferManager<IDirect3DIndexBuffer9*>;
extern template class CManagedBuffer<IDirect3DVertexBuffer9*>;
extern template class CManagedBuffer<IDirect3DIndexBuffer9*>;
