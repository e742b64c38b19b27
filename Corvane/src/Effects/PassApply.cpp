// Pass::Apply, the hot path of drawing: it runs for every pass of every visible mesh part in every
// frame, so it only reads the entries' variables and calls the device manager and the device.
#include "Engine/Effects/Pass.h"

#include "Engine/Graphics/DeviceManager.h"

#include <algorithm>

namespace
{
using ShaderConstantSetter = HRESULT (STDMETHODCALLTYPE IDirect3DDevice9::*)(UINT, const float*, UINT);

// The first variant whose match variable is missing or holds the variant's match value.
template <typename Variant>
const Variant* ChooseVariant(const std::vector<Variant>& variants)
{
    for (const Variant& variant : variants)
        if (!variant.pMatchVariable || variant.pMatchVariable->GetDWORD() == variant.uMatchValue)
            return &variant;
    return nullptr;
}

void UploadShaderConstant(IDirect3DDevice9* device, ShaderConstantSetter setter, const ShaderConstantEntry& entry)
{
    const EffectVariable& variable = *entry.pVariable;
    const UINT start = static_cast<UINT>(entry.iStartRegister);
    switch (entry.eKind)
    {
    case ShaderConstantKind::Float4:
        (device->*setter)(start, &variable.GetVector().x, 1);
        break;
    case ShaderConstantKind::Matrix:
        (device->*setter)(start, &variable.GetMatrix()._11, 4);
        break;
    case ShaderConstantKind::MatrixArray:
        if (variable.GetMatrixArrayCount() > 0 && variable.GetMatrixArray())
            (device->*setter)(start, &variable.GetMatrixArray()->_11, variable.GetMatrixArrayCount() * 4);
        break;
    case ShaderConstantKind::MatrixArray4x3:
    case ShaderConstantKind::Float4Array:
        if (variable.GetVectorArrayCount() > 0 && variable.GetVectorArray())
            (device->*setter)(start, &variable.GetVectorArray()->x, variable.GetVectorArrayCount());
        break;
    }
}

void UploadShaderConstants(IDirect3DDevice9* device, ShaderConstantSetter setter,
                           const std::vector<ShaderConstantEntry>& entries)
{
    for (const ShaderConstantEntry& entry : entries)
        UploadShaderConstant(device, setter, entry);
}
}  // namespace

void Pass::Apply() const
{
    CDeviceManager* const manager = CDeviceManager::GetInstance();
    IDirect3DDevice9* const device = manager->GetDevice();
    if (!device)
        return;

    for (const RenderStateEntry& entry : m_RenderStates)
        manager->SetRenderState(entry.eState, entry.pVariable->GetDWORD());

    // Stages above the highest one this pass uses are cut off by disabling the next stage.
    int32_t highestStage = -1;
    for (const TextureStageStateEntry& entry : m_TextureStageStates)
    {
        manager->SetTextureStageState(entry.uStage, entry.eState, entry.pVariable->GetDWORD());
        highestStage = std::max(highestStage, static_cast<int32_t>(entry.uStage));
    }
    for (const SamplerStateEntry& entry : m_SamplerStates)
    {
        manager->SetSamplerState(entry.uSampler, entry.eState, entry.pVariable->GetDWORD());
        highestStage = std::max(highestStage, static_cast<int32_t>(entry.uSampler));
    }
    for (const TextureEntry& entry : m_Textures)
    {
        device->SetTexture(entry.uStage, entry.pVariable->GetTexture());
        highestStage = std::max(highestStage, static_cast<int32_t>(entry.uStage));
    }
    if (highestStage < static_cast<int32_t>(kStageCount) - 1)
    {
        const DWORD next = static_cast<DWORD>(highestStage + 1);
        manager->SetTextureStageState(next, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager->SetTextureStageState(next, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device->SetTexture(next, nullptr);
    }

    for (const TransformEntry& entry : m_Transforms)
        manager->SetTransform(entry.eState, &entry.pVariable->GetMatrix());

    // Constants go out before their shader is set.
    if (const PixelShaderVariant* const pixelShader = ChooseVariant(m_PixelShaders))
    {
        UploadShaderConstants(device, &IDirect3DDevice9::SetPixelShaderConstantF, m_PixelShaderConstants);
        device->SetPixelShader(pixelShader->pShader.Get());
    }
    else
    {
        device->SetPixelShader(nullptr);
    }

    // Without a matching vertex shader the vertex stage stays as the caller set it.
    const VertexShaderVariant* const vertexShader = ChooseVariant(m_VertexShaders);
    if (!vertexShader)
        return;
    UploadShaderConstants(device, &IDirect3DDevice9::SetVertexShaderConstantF, m_VertexShaderConstants);
    for (DWORD stage = 0; stage < kStageCount; ++stage)
    {
        manager->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        manager->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    device->SetVertexShader(vertexShader->pShader.Get());
    device->SetVertexDeclaration(vertexShader->pDeclaration.Get());
}
