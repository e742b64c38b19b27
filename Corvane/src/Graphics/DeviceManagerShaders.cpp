#include "Engine/Graphics/DeviceManager.h"

namespace
{
// Binds the shader; at the first set of a level that can be popped, first keeps the shader the
// level found bound. The base level has no pop, so what is set there is not kept.
template <typename Shader>
HRESULT BindKeepingFound(IDirect3DDevice9& device, bool keep, bool& kept, ComRef<Shader>& found, Shader* shader,
                         HRESULT (STDMETHODCALLTYPE IDirect3DDevice9::*get)(Shader**),
                         HRESULT (STDMETHODCALLTYPE IDirect3DDevice9::*set)(Shader*))
{
    if (keep && !kept)
    {
        kept = true;
        (device.*get)(&found);
    }
    return (device.*set)(shader);
}
}  // namespace

HRESULT CDeviceManager::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    SSavedShaders& saved = m_SavedShaders[m_uLevel];
    return BindKeepingFound(*m_pDevice, m_uLevel > 0, saved.bVertexSaved, saved.pVertex, pShader,
                            &IDirect3DDevice9::GetVertexShader, &IDirect3DDevice9::SetVertexShader);
}

HRESULT CDeviceManager::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    SSavedShaders& saved = m_SavedShaders[m_uLevel];
    return BindKeepingFound(*m_pDevice, m_uLevel > 0, saved.bPixelSaved, saved.pPixel, pShader,
                            &IDirect3DDevice9::GetPixelShader, &IDirect3DDevice9::SetPixelShader);
}

void CDeviceManager::RestoreShaders(uint32_t level)
{
    SSavedShaders& saved = m_SavedShaders[level];
    if (m_pDevice && saved.bVertexSaved)
        m_pDevice->SetVertexShader(saved.pVertex.Get());
    if (m_pDevice && saved.bPixelSaved)
        m_pDevice->SetPixelShader(saved.pPixel.Get());
    saved = SSavedShaders();
}
