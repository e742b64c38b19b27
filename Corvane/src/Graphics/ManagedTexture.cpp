/*
 * Creates a Direct3D texture through the device manager's device on first request and reuses it
 * afterwards. A failure stores its HRESULT for GetLastResult and keeps no texture, so the next
 * request tries again.
 */
#include "Engine/Graphics/ManagedTexture.h"

#include "Engine/Graphics/DeviceManager.h"

CManagedTexture::CManagedTexture(uint32_t width, uint32_t height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : m_uWidth(width), m_uHeight(height), m_Format(format), m_dwUsage(usage), m_Pool(pool),
      m_bSurvivesReset(pool == D3DPOOL_MANAGED)
{
}

IDirect3DTexture9* CManagedTexture::GetTexture()
{
    if (m_pTexture)
        return m_pTexture.Get();
    CDeviceManager* manager = CDeviceManager::GetInstance();
    IDirect3DDevice9* device = manager ? manager->GetDevice() : nullptr;
    if (!device)
    {
        m_LastResult = E_FAIL;
        return nullptr;
    }
    m_LastResult =
        device->CreateTexture(m_uWidth, m_uHeight, m_uLevels, m_dwUsage, m_Format, m_Pool, &m_pTexture, nullptr);
    if (FAILED(m_LastResult))
        m_pTexture.Reset();
    return m_pTexture.Get();
}

void CManagedTexture::OnDeviceLost()
{
    // Managed-pool textures survive a reset; textures in any other pool are released so that the
    // next GetTexture rebuilds them.
    if (!m_bSurvivesReset)
        m_pTexture.Reset();
}
