/*
 * Holds the scene's lights in order and maps the enabled ones onto the device manager's light
 * slots. AddLight with renumber gives enabled lights consecutive indices from 0 and disabled ones
 * -1. Apply makes this list the manager's current one and switches off every enabled slot. It then
 * hands the enabled lights slots in list order until kLightCount is reached, recording them as
 * applied. The destructor clears the manager's current list only when it still points here.
 */
#include "Engine/Scene/Graph/SceneLights.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Light.h"
#include "Scene/Graph/SceneMaterialValues.h"

CSceneLights::CSceneLights() : m_pDeviceManager(CDeviceManager::GetInstance())
{
}

CSceneLights::~CSceneLights()
{
    // The manager may have gone first at the end of the process or of a test.
    CDeviceManager* const manager = CDeviceManager::PeekInstance();
    // Only this list is cleared; another list made current since is left in place.
    if (manager && manager->GetCurrentLights() == this)
        manager->SetCurrentLights(nullptr);
}

void CSceneLights::AddLight(Light* light, bool renumber)
{
    m_Lights.push_back(light);
    if (renumber)
        UpdateLightIndices();
}

void CSceneLights::UpdateLightIndices()
{
    int32_t next = 0;
    for (Light* light : m_Lights)
        light->SetDeviceIndex(light->IsEnabled() ? next++ : -1);
}

void CSceneLights::Apply()
{
    CDeviceManager& manager = *m_pDeviceManager;
    manager.SetCurrentLights(this);
    RegisterSceneMaterialValues();
    // Without a device the slots cannot change; the lights still get this frame's numbers.
    const bool hasDevice = manager.GetDevice() != nullptr;
    // The hasDevice test in the condition means no slot is read or switched without a device.
    for (DWORD slot = 0; hasDevice && slot < CDeviceManager::kLightCount; ++slot)
        if (manager.IsLightEnabled(slot))
            manager.LightEnable(slot, FALSE);
    m_AppliedLights.clear();
    DWORD slot = 0;
    for (Light* light : m_Lights)
    {
        // Lights after the last slot are not applied and keep whatever index the earlier numbering
        // gave them.
        if (slot >= CDeviceManager::kLightCount)
            break;
        if (!light->IsEnabled())
            continue;
        light->SetDeviceIndex(static_cast<int32_t>(slot));
        light->SetPosition(ToVector3(light->GetWorldPosition()));
        if (hasDevice)
        {
            // The record is sent for every applied light on every Apply, while a slot is only
            // enabled when it was not already.
            manager.SetLight(slot, &light->GetRecord());
            if (!manager.IsLightEnabled(slot))
                manager.LightEnable(slot, TRUE);
        }
        m_AppliedLights.push_back(light);
        ++slot;
    }
}
