/*
 * A scene light built from a ScenePack light message. Colours are copied into the light record
 * m_Light. Point and spot lights also get attenuation and range, and spots get their cone values,
 * while a directional light returns before any of these. Each transform update copies the world
 * translation into the record's position and the negated world z axis into its direction. The
 * device light slot is switched only through the device manager fetched at construction.
 */
#include "Engine/Scene/Graph/Light.h"

#include "Engine/Graphics/DeviceManager.h"

#include "Scene.pb.h"

#include <algorithm>

namespace
{
D3DCOLORVALUE ToColor(const ScenePack::Color& color)
{
    return {color.r(), color.g(), color.b(), color.a()};
}
}  // namespace

Light::Light(const ScenePack::Light& message)
    : Object(message.object()),
      m_ExcludedObjects(message.excludedobject().begin(), message.excludedobject().end()),
      m_pDeviceManager(CDeviceManager::GetInstance())
{
    m_Light.Ambient = ToColor(message.ambient());
    m_Light.Diffuse = ToColor(message.diffuse());
    m_Light.Specular = ToColor(message.specular());
    if (message.type() == ScenePack::Light::DIRECTIONAL)
    {
        m_Light.Type = D3DLIGHT_DIRECTIONAL;
        return;
    }
    const bool spot = message.type() == ScenePack::Light::SPOT;
    m_Light.Type = spot ? D3DLIGHT_SPOT : D3DLIGHT_POINT;
    SetAttenuation(message.attenconst(), message.attenlinear(), message.attenquad());
    m_Light.Range = message.range();
    m_fInfluenceRange = message.range();
    if (spot)
    {
        m_Light.Falloff = message.falloff();
        m_Light.Theta = message.theta();
        m_Light.Phi = message.phi();
    }
}

Light::~Light() = default;

void Light::UpdateTransform(const D3DXMATRIX& parentWorld)
{
    // A disabled light keeps its last world matrix, position and direction.
    if (!m_bEnabled)
        return;
    Object::UpdateTransform(parentWorld);
    m_Light.Position = {m_World._41, m_World._42, m_World._43};
    m_Light.Direction = {-m_World._31, -m_World._32, -m_World._33};
}

void Light::SetDeviceEnabled(bool on)
{
    // Requires the light to be enabled and the index to be in [0, kLightCount); otherwise the call
    // does nothing.
    if (m_bEnabled && m_iDeviceIndex >= 0 && m_iDeviceIndex < static_cast<int32_t>(CDeviceManager::kLightCount))
        m_pDeviceManager->LightEnable(static_cast<DWORD>(m_iDeviceIndex), on ? TRUE : FALSE);
}

void Light::SetPosition(const D3DXVECTOR3& position)
{
    m_Light.Position = {position.x, position.y, position.z};
}

D3DXVECTOR3 Light::GetDirection() const
{
    return D3DXVECTOR3(m_Light.Direction.x, m_Light.Direction.y, m_Light.Direction.z);
}

void Light::SetAttenuation(float constant, float linear, float quadratic)
{
    m_Light.Attenuation0 = constant;
    m_Light.Attenuation1 = linear;
    m_Light.Attenuation2 = quadratic;
}

// Linear search by exact name.
bool Light::IsObjectExcluded(const std::string& name) const
{
    return std::find(m_ExcludedObjects.begin(), m_ExcludedObjects.end(), name) != m_ExcludedObjects.end();
}
