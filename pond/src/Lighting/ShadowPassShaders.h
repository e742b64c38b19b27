// The shadow passes draw with the fixed-function pipeline. The effect passes drawn before them leave
// their vertex and pixel shaders set on the device, and a pixel shader left there would colour the
// silhouettes and the projected maps in its own way; for the life of the object the device has no
// shaders, and the caller's are put back at the end.
//   { const CShadowPassShaders none(device); /* draw the maps, blurs and masks */ }
#pragma once

#include "Engine/Utils/ComRef.h"

#include <d3d9.h>

class CShadowPassShaders
{
public:
    explicit CShadowPassShaders(IDirect3DDevice9* device) : m_pDevice(device)
    {
        if (!m_pDevice)
            return;
        m_pDevice->GetVertexShader(&m_pVertexShader);
        m_pDevice->GetPixelShader(&m_pPixelShader);
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetPixelShader(nullptr);
    }

    ~CShadowPassShaders()
    {
        if (!m_pDevice)
            return;
        m_pDevice->SetVertexShader(m_pVertexShader.Get());
        m_pDevice->SetPixelShader(m_pPixelShader.Get());
    }

    CShadowPassShaders(const CShadowPassShaders&) = delete;
    CShadowPassShaders& operator=(const CShadowPassShaders&) = delete;

private:
    IDirect3DDevice9* m_pDevice;
    ComRef<IDirect3DVertexShader9> m_pVertexShader;
    ComRef<IDirect3DPixelShader9> m_pPixelShader;
};
