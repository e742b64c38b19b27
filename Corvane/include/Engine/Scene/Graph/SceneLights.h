// The scene's light list. Once a frame Apply puts the enabled lights, in list order, into the
// device's eight light slots through the device manager and keeps the list of lights so placed:
// entry n of GetAppliedLights sits in slot n. The per-light shader passes read that list through
// the device manager's current light list; geometry objects walk all lights to switch slots off
// around their draw. Neither the lights nor the device manager are owned.
//   lights.AddLight(&lamp, true);
//   lights.Apply();
#pragma once

#include <cstdint>
#include <vector>

class CDeviceManager;
class Light;

class CSceneLights
{
public:
    // Takes the device manager singleton, making it when needed.
    CSceneLights();
    // A list that goes stops being the device manager's current lights (the materials of a later
    // scene must not read it).
    ~CSceneLights();
    CSceneLights(const CSceneLights&) = delete;
    CSceneLights& operator=(const CSceneLights&) = delete;

    // Appends the light; with renumber set, UpdateLightIndices.
    void AddLight(Light* light, bool renumber);
    // In list order every enabled light gets the next device index from 0, every disabled light -1.
    void UpdateLightIndices();
    // Publishes this list as the device manager's current lights, switches every enabled slot off,
    // then places the enabled lights into slots 0 to 7 (a ninth and later enabled light keeps its
    // index and stays off the device). A failed device call leaves the slot's cached state as it was.
    void Apply();

    const std::vector<Light*>& GetLights() const { return m_Lights; }
    const std::vector<Light*>& GetAppliedLights() const { return m_AppliedLights; }
    CDeviceManager* GetDeviceManager() const { return m_pDeviceManager; }

private:
    std::vector<Light*> m_Lights;
    std::vector<Light*> m_AppliedLights;
    CDeviceManager* m_pDeviceManager;
};
