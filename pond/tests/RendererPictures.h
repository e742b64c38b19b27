// The renderer tests' view of the pictures a run saved: the pixels of a JPEG read back through
// D3DX, and how far apart two pixels are.
#pragma once

#include "Engine/Utils/ComRef.h"

#include <d3dx9.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace RendererTest
{
// The picture's pixels as 0x00RRGGBB, row by row, read back through D3DX; empty when unreadable.
inline std::vector<uint32_t> ReadPicture(IDirect3DDevice9* device, const std::string& path, D3DXIMAGE_INFO& info)
{
    std::vector<uint32_t> pixels;
    if (FAILED(D3DXGetImageInfoFromFileA(path.c_str(), &info)))
        return pixels;
    ComRef<IDirect3DSurface9> surface;
    if (FAILED(device->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                   &surface, nullptr)))
        return pixels;
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(D3DXLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, path.c_str(), nullptr, D3DX_FILTER_NONE, 0,
                                           nullptr)) &&
        SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        pixels.reserve(size_t(info.Width) * info.Height);
        for (UINT y = 0; y < info.Height; ++y)
        {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < info.Width; ++x)
                pixels.push_back(row[x] & 0x00FFFFFFu);
        }
        surface->UnlockRect();
    }
    return pixels;
}

inline int Channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

// The sum of the channels' differences.
inline int ColourDistance(uint32_t a, uint32_t b)
{
    int distance = 0;
    for (const int shift : {16, 8, 0})
        distance += std::abs(Channel(a, shift) - Channel(b, shift));
    return distance;
}

// Further apart than JPEG noise: a change a viewer sees.
constexpr int kFarApartDistance = 96;
inline bool IsFarApart(uint32_t a, uint32_t b)
{
    return ColourDistance(a, b) > kFarApartDistance;
}
}  // namespace RendererTest
