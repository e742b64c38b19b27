// A shared, reference-counted Direct3D texture that creates itself on first request and, in the
// default pool, gives itself up on device loss and is created again on the next request. Held
// through CountedRef; GetTexture's pointer is valid until the next device loss.
#pragma once

#include "Engine/Graphics/DeviceObject.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/RefCounter.h"

#include <d3d9.h>

#include <cstdint>

class CManagedTexture : public CDeviceObject, public RefCounter
{
public:
    CManagedTexture(uint32_t width, uint32_t height, D3DFORMAT format, DWORD usage, D3DPOOL pool);
    CManagedTexture(const CManagedTexture&) = delete;
    CManagedTexture& operator=(const CManagedTexture&) = delete;
    ~CManagedTexture() override = default;

    // Not add-referenced; null when creation failed (tried again on the next call).
    IDirect3DTexture9* GetTexture();
    HRESULT GetLastResult() const { return m_LastResult; }
    // Whether the texture exists now; false before the first request and after a device loss.
    bool HasTexture() const { return static_cast<bool>(m_pTexture); }
    void OnDeviceLost() override;

    uint32_t GetWidth() const { return m_uWidth; }
    uint32_t GetHeight() const { return m_uHeight; }
    D3DFORMAT GetFormat() const { return m_Format; }

private:
    ComRef<IDirect3DTexture9> m_pTexture;
    uint32_t m_uWidth;
    uint32_t m_uHeight;
    uint32_t m_uLevels = 1;
    D3DFORMAT m_Format;
    DWORD m_dwUsage;
    D3DPOOL m_Pool;
    bool m_bSurvivesReset;
    HRESULT m_LastResult = S_OK;
};
