// What differs between the vertex pool and the index pool: the key, the limits, how the stride
// follows from the key, how a Direct3D buffer is created and counted, and the name in log lines.
#pragma once

#include <d3d9.h>

#include <cstdint>

template <typename TBuffer>
struct BufferPoolTraits;

template <>
struct BufferPoolTraits<IDirect3DVertexBuffer9*>
{
    using Key = unsigned long; // FVF code
    // With 32-bit sums no join is ever refused.
    static constexpr unsigned long kElementLimit = 4294967295ul;
    static constexpr unsigned long kGrowthStep = 5000;
    static constexpr bool kLimitsJoins = false;
    static constexpr const char* kUpdateName =
        "CBufferManager<struct IDirect3DVertexBuffer9 *,unsigned long,4294967295,5000>::TBufferInfo::"
        "UpdateManagedBuffers";
    static uint32_t GetStride(Key key);
    static HRESULT Create(uint32_t length, DWORD usage, Key key, D3DPOOL pool, IDirect3DVertexBuffer9** buffer);
    static void ReleaseMemory(uint32_t bytes);
};

template <>
struct BufferPoolTraits<IDirect3DIndexBuffer9*>
{
    using Key = _D3DFORMAT; // index format
    static constexpr unsigned long kElementLimit = 1000000;
    static constexpr unsigned long kGrowthStep = 40000;
    static constexpr bool kLimitsJoins = true;
    static constexpr const char* kUpdateName =
        "CBufferManager<struct IDirect3DIndexBuffer9 *,enum _D3DFORMAT,1000000,40000>::TBufferInfo::"
        "UpdateManagedBuffers";
    static uint32_t GetStride(Key key);
    static HRESULT Create(uint32_t length, DWORD usage, Key key, D3DPOOL pool, IDirect3DIndexBuffer9** buffer);
    static void ReleaseMemory(uint32_t bytes);
};

// Size of a record's Direct3D buffer for the bytes its entries need: whole blocks of the growth step,
// always at least one block more than the blocks the data fills.
inline uint32_t GetPooledBufferSize(uint32_t requiredSize, uint32_t stride, uint32_t growthStep)
{
    const uint32_t block = stride * growthStep;
    if (block == 0)
        return requiredSize;
    return (requiredSize / block + 1) * block;
}
