/*
 * Adds each texture's memory size to the running total m_uTotal, picking the size function by
 * resource type; null is ignored, and other types are only logged.
 */
#include "Engine/Graphics/ResourceManager.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"

void CResourceManager::AddTexture(IDirect3DBaseTexture9* texture)
{
    if (!texture)
        return;
    const D3DRESOURCETYPE type = texture->GetType();
    switch (type)
    {
    case D3DRTYPE_TEXTURE:
        m_uTotal += CDeviceManager::GetTextureMemorySize(static_cast<IDirect3DTexture9*>(texture));
        break;
    case D3DRTYPE_CUBETEXTURE:
        m_uTotal += CDeviceManager::GetCubeTextureMemorySize(static_cast<IDirect3DCubeTexture9*>(texture));
        break;
    default:
        LogPrint(GlobalLog, "CResourceManager: unknown texture type: %u\n", unsigned(type));
        break;
    }
}
