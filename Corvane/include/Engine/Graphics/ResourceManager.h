// Adds up the video memory of the textures the engine loads or creates for the scene. Nothing
// subtracts from the total: it counts every registration since start.
#pragma once

#include "Engine/Utils/Singleton.h"

#include <d3d9.h>

#include <cstdint>

class CResourceManager : public singleton<CResourceManager>
{
public:
    // Plain and cube textures add their bytes; any other kind is logged and adds nothing.
    void AddTexture(IDirect3DBaseTexture9* texture);
    uint32_t GetTotal() const { return m_uTotal; }

private:
    uint32_t m_uTotal = 0;
};
