/*
 * Builds, once per process, a cube texture of 256 by 256 texels per face in X8R8G8B8, where each
 * texel holds the unit direction it points to, packed into colour bytes. CNormalizationCube
 * creates it on the first Get and records a failure so that creation is never retried.
 * GetNormalizationCubeMap returns the texture. CreateNormalizationCubeMap also reports whether all
 * six faces were filled. GetNormalizationCubeTexel computes each texel, and is exported on its
 * own.
 */
#include "Engine/Effects/NormalizationCubeMap.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"

#include <dxerr9.h>

#include <cmath>

namespace
{
constexpr UINT kEdge = 256;
constexpr uint32_t kFaceCount = 6;

// The cube lives until the process ends (the managed pool keeps it over device resets); tests
// release it with the other process-wide instances.
class CNormalizationCube : public singleton<CNormalizationCube>
{
public:
    IDirect3DCubeTexture9* Get()
    {
        if (!m_pCube && !m_bFailed)
            Create();
        // If a face fails to fill, the cube already exists, so it is still returned with only some
        // faces filled; only IsComplete tells this case apart.
        return m_bFailed && !m_pCube ? nullptr : m_pCube.Get();
    }
    bool IsComplete() const { return m_pCube && !m_bFailed; }

private:
    void Create();
    bool FillFace(uint32_t face);

    ComRef<IDirect3DCubeTexture9> m_pCube;
    bool m_bFailed = false;
};

void CNormalizationCube::Create()
{
    IDirect3DCubeTexture9* cube = nullptr;
    const HRESULT hr = CDeviceManager::GetInstance()->CreateCubeTexture(kEdge, D3DFMT_X8R8G8B8, &cube);
    if (FAILED(hr) || !cube)
    {
        LogPrint(GlobalLog, "Failed to create normalization cube map: %s\n", DXGetErrorString9A(FAILED(hr) ? hr : E_FAIL));
        m_bFailed = true;
        return;
    }
    // Attach takes over the reference that CreateCubeTexture returned, so m_pCube releases it.
    m_pCube.Attach(cube);
    for (uint32_t face = 0; face < kFaceCount; ++face)
    {
        if (!FillFace(face))
        {
            m_bFailed = true;
            return;
        }
    }
}

bool CNormalizationCube::FillFace(uint32_t face)
{
    D3DLOCKED_RECT locked{};
    // Locks level 0 of the face; the cast depends on faces 0 to 5 following D3DCUBEMAP_FACES
    // order.
    const HRESULT hr = m_pCube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0);
    if (FAILED(hr) || !locked.pBits)
    {
        LogPrint(GlobalLog, "Failed to lock normalization cube map surface: %s\n", DXGetErrorString9A(FAILED(hr) ? hr : E_FAIL));
        return false;
    }
    for (uint32_t y = 0; y < kEdge; ++y)
    {
        // Each row starts at y times Pitch bytes rather than y times 1024, because the driver's
        // row pitch can be wider than the texel data.
        uint32_t* const row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (uint32_t x = 0; x < kEdge; ++x)
            row[x] = GetNormalizationCubeTexel(face, x, y);
    }
    m_pCube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    return true;
}

// Maps a component in the range -1 to 1 onto 0 to 255, with rounding: -1 gives 0, 0 gives
// 0.5*255+0.5 = 128, 0.5 gives 191.75, which truncates to 191, and 1 gives 255.
uint32_t PackComponent(float c)
{
    const float biased = c * 0.5f + 0.5f;
    if (biased >= 1.0f)
        return 255;
    if (biased <= 0.0f)
        return 0;
    return static_cast<uint32_t>(biased * 255.0f + 0.5f);
}
}  // namespace

IDirect3DCubeTexture9* GetNormalizationCubeMap()
{
    CNormalizationCube* const cube = CNormalizationCube::GetInstance();
    return cube ? cube->Get() : nullptr;
}

bool CreateNormalizationCubeMap()
{
    CNormalizationCube* const cube = CNormalizationCube::GetInstance();
    return cube && cube->Get() && cube->IsComplete();
}

uint32_t GetNormalizationCubeTexel(uint32_t face, uint32_t x, uint32_t y)
{
    // No half-texel offset: texel (0, 0) sits exactly on the face's corner.
    const float u = static_cast<float>(x) / kEdge * 2.0f - 1.0f;
    const float v = static_cast<float>(y) / kEdge * 2.0f - 1.0f;
    // The rows follow D3DCUBEMAP_FACES order, +X, -X, +Y, -Y, +Z, -Z, and face % kFaceCount keeps
    // any face number inside the table.
    const D3DXVECTOR3 directions[kFaceCount] = {
        {1, -v, -u}, {-1, -v, u}, {u, 1, v}, {u, -1, -v}, {u, -v, 1}, {-u, -v, -1},
    };
    D3DXVECTOR3 direction = directions[face % kFaceCount];
    D3DXVec3Normalize(&direction, &direction);
    // The result is packed as 0x00RRGGBB, with x in red, y in green and z in blue; the X8 byte
    // stays 0.
    return (PackComponent(direction.x) << 16) | (PackComponent(direction.y) << 8) | PackComponent(direction.z);
}
