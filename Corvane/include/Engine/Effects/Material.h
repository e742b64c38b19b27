// A material: how a surface is drawn. This is the engine-made material that mesh code and the
// helpers create: its Direct3D material colours and power, a name, the two-sided flag and the alpha
// reference. The effect, the texture map slots and the overrides join it as the effect system grows.
// Every material (a copy too) observes the effect library, which tells it when an effect is loaded
// again.
#pragma once

#include "Engine/Effects/EffectUpdateObserver.h"

#include <d3d9.h>

#include <cstdint>
#include <string>

class Material : public EffectUpdateObserver
{
public:
    // Diffuse and ambient white, everything else 0; two-sided; no name.
    Material();
    ~Material() override = default;

    // A material without an effect copy of its own has nothing to rebuild.
    void OnEffectUpdated(const std::weak_ptr<Effect>& effect) override {}

    D3DMATERIAL9& GetDeviceMaterial() { return m_DeviceMaterial; }
    const D3DMATERIAL9& GetDeviceMaterial() const { return m_DeviceMaterial; }
    std::string GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }
    // A two-sided material is drawn without culling.
    bool IsTwoSided() const { return m_bTwoSided; }
    void SetTwoSided(bool twoSided) { m_bTwoSided = twoSided; }
    int32_t GetAlphaRef() const { return m_iAlphaRef; }
    void SetAlphaRef(int32_t alphaRef) { m_iAlphaRef = alphaRef; }

private:
    D3DMATERIAL9 m_DeviceMaterial{};
    std::string m_strName;
    bool m_bTwoSided = true;
    int32_t m_iAlphaRef = 0;
};
