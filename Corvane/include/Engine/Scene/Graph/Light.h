// A scene light: an Object (type 1) that keeps a whole Direct3D 9 light record, follows its node's
// world transform while it is enabled and can be switched on and off. The scene's CSceneLights puts
// the enabled lights into the device's slots once a frame; the shaders read the influence range and
// the attenuation smoothing, Direct3D the record.
#pragma once

#include "Engine/Scene/Graph/Object.h"

#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

class CDeviceManager;

namespace ScenePack
{
class Light;
}  // namespace ScenePack

class Light : public Object
{
public:
    // Starts disabled, with device index 0; colours, attenuation, range and cone from the message
    // as its type uses them, the rest of the record zero.
    explicit Light(const ScenePack::Light& message);
    ~Light() override;

    int32_t GetType() const override { return kLight; }
    // While enabled: the Object update, then Position from the translation row and Direction the
    // negated Z row. A disabled light stays where it was.
    void UpdateTransform(const D3DXMATRIX& parentWorld) override;

    // Nothing reaches the device before the next CSceneLights::Apply.
    void Enable() { m_bEnabled = true; }
    void Disable() { m_bEnabled = false; }
    bool IsEnabled() const { return m_bEnabled; }
    // Switches the light's device slot (0 to 7) while the light is enabled; nothing otherwise.
    void SetDeviceEnabled(bool on);
    int32_t GetDeviceIndex() const { return m_iDeviceIndex; }
    void SetDeviceIndex(int32_t index) { m_iDeviceIndex = index; }
    CDeviceManager* GetDeviceManager() const { return m_pDeviceManager; }

    const D3DLIGHT9& GetRecord() const { return m_Light; }
    void SetPosition(const D3DXVECTOR3& position);
    D3DXVECTOR3 GetDirection() const;
    void SetDiffuse(const D3DCOLORVALUE& color) { m_Light.Diffuse = color; }
    void SetDiffuse(float r, float g, float b) { m_Light.Diffuse = {r, g, b, 1.0f}; }
    void SetSpecular(const D3DCOLORVALUE& color) { m_Light.Specular = color; }
    void SetSpecular(float r, float g, float b) { m_Light.Specular = {r, g, b, 1.0f}; }
    void SetAttenuation(float constant, float linear, float quadratic);
    // The fixed-function range of the record only.
    void SetRange(float range) { m_Light.Range = range; }

    // Shader values: the smoothing distance of the attenuation and the range the shaders and the
    // per-object light culling use.
    void SetAttenuationSmooth(float smooth) { m_fAttenuationSmooth = smooth; }
    float GetAttenuationSmooth() const { return m_fAttenuationSmooth; }
    void SetInfluenceRange(float range) { m_fInfluenceRange = range; }
    float GetInfluenceRange() const { return m_fInfluenceRange; }

    // Exact, case-sensitive comparison with the excluded object names.
    bool IsObjectExcluded(const std::string& name) const;
    const std::vector<std::string>& GetExcludedObjects() const { return m_ExcludedObjects; }

private:
    D3DLIGHT9 m_Light{};
    bool m_bEnabled = false;
    int32_t m_iDeviceIndex = 0;
    std::vector<std::string> m_ExcludedObjects;
    CDeviceManager* m_pDeviceManager;
    float m_fAttenuationSmooth = 0;
    float m_fInfluenceRange = 0;
};
