/*
 * Checks how a light's device record is built from a scene message and how a light follows its
 * node. Also covers how the light list fills the manager's slots on a recording device that counts
 * calls and can be told to fail. The last tests cover the case with no device and what becomes of
 * the current list when a list goes.
 */
#include "Engine/Effects/MaterialSceneValues.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/SceneLights.h"
#include "Engine/Utils/Singleton.h"

#include "RecordingDevice.h"
#include "SceneTestRecords.h"
#include "ScopedManagerDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
void SetColor(ScenePack::Color& color, float r, float g, float b, float a)
{
    color.set_r(r);
    color.set_g(g);
    color.set_b(b);
    color.set_a(a);
}

// Every field is set whatever the type, so the checks can show which fields each light type keeps
// and which read zero.
ScenePack::Light LightMessage(const std::string& name, ScenePack::Light::Type type)
{
    ScenePack::Light message;
    *message.mutable_object() = MakeObjectRecord(name, {0}, 0);
    message.set_type(type);
    SetColor(*message.mutable_diffuse(), 1, 0.5f, 0.25f, 1);
    SetColor(*message.mutable_specular(), 0.1f, 0.2f, 0.3f, 0.4f);
    SetColor(*message.mutable_ambient(), 0, 0, 0, 1);
    message.set_range(50);
    message.set_falloff(1.5f);
    message.set_attenconst(1);
    message.set_attenlinear(0.1f);
    message.set_attenquad(0.01f);
    message.set_theta(0.3f);
    message.set_phi(0.6f);
    message.add_excludedobject("Water01");
    return message;
}

// A spot keeps falloff, phi and range, and its influence range equals the range. A point drops
// falloff and theta but keeps attenuation. A directional light has zero range, influence range and
// constant attenuation. A new light starts disabled, and exclusion names compare case-sensitively.
TEST(Light, RecordFromTheMessageByType)
{
    const Light spot(LightMessage("spot", ScenePack::Light::SPOT));
    EXPECT_EQ(D3DLIGHT_SPOT, spot.GetRecord().Type);
    EXPECT_EQ(1.5f, spot.GetRecord().Falloff);
    EXPECT_EQ(0.6f, spot.GetRecord().Phi);
    EXPECT_EQ(50.0f, spot.GetRecord().Range);
    EXPECT_EQ(50.0f, spot.GetInfluenceRange());
    EXPECT_EQ(0.5f, spot.GetRecord().Diffuse.g);
    EXPECT_EQ(0.4f, spot.GetRecord().Specular.a);
    EXPECT_FALSE(spot.IsEnabled());
    EXPECT_EQ(Object::kLight, spot.GetType());

    const Light point(LightMessage("point", ScenePack::Light::POINT));
    EXPECT_EQ(D3DLIGHT_POINT, point.GetRecord().Type);
    EXPECT_EQ(0.0f, point.GetRecord().Falloff);
    EXPECT_EQ(0.0f, point.GetRecord().Theta);
    EXPECT_EQ(0.1f, point.GetRecord().Attenuation1);

    const Light sun(LightMessage("sun", ScenePack::Light::DIRECTIONAL));
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, sun.GetRecord().Type);
    EXPECT_EQ(0.0f, sun.GetInfluenceRange());
    EXPECT_EQ(0.0f, sun.GetRecord().Range);
    EXPECT_EQ(0.0f, sun.GetRecord().Attenuation0);

    EXPECT_TRUE(sun.IsObjectExcluded("Water01"));
    EXPECT_FALSE(sun.IsObjectExcluded("water01")) << "case-sensitive";
}

// The arm's local position (1, 2, 3) reaches the lamp through root.Update(), so the record's y
// becomes 2. Once disabled, moving the arm to (9, 9, 9) changes neither the record nor the world
// matrix. SetDiffuse with three values sets alpha to 1.
TEST(Light, FollowsItsNodeOnlyWhileEnabled)
{
    Object root("root");
    Object arm("arm");
    Light lamp(LightMessage("lamp", ScenePack::Light::SPOT));
    root.AddChild(&arm);
    arm.AddChild(&lamp);
    lamp.Enable();
    arm.SetLocalPosition(1, 2, 3);
    root.Update();
    EXPECT_EQ(2.0f, lamp.GetRecord().Position.y);
    EXPECT_EQ(-1.0f, lamp.GetDirection().z) << "the negated Z axis";
    lamp.Disable();
    arm.SetLocalPosition(9, 9, 9);
    root.Update();
    EXPECT_EQ(2.0f, lamp.GetRecord().Position.y);
    EXPECT_EQ(1.0f, lamp.GetWorldMatrix()._41) << "a disabled light stays where it was";
    lamp.SetDiffuse(0.2f, 0.3f, 0.4f);
    EXPECT_EQ(1.0f, lamp.GetRecord().Diffuse.a);
}

// A fresh device manager on a recording device for each test.
class SceneLights : public ::testing::Test
{
protected:
    // Singletons are reset before and after, so each test starts with a fresh manager. In TearDown
    // the lights go before the scope, while the manager they clear still exists.
    void SetUp() override
    {
        ResetSingletons();
        m_pScope = std::make_unique<CScopedManagerDevice>(&m_Device);
        m_pLights = std::make_unique<CSceneLights>();
    }
    void TearDown() override
    {
        m_pLights.reset();
        m_pScope.reset();
        ResetSingletons();
    }

    CRecordingDevice m_Device;
    std::unique_ptr<CScopedManagerDevice> m_pScope;
    std::unique_ptr<CSceneLights> m_pLights;
    std::vector<std::unique_ptr<Light>> m_Owned;

    // Lights are named light0, light1 and so on, and every add renumbers, so indices follow the
    // order of adding.
    Light* AddLight(bool enabled)
    {
        m_Owned.push_back(std::make_unique<Light>(
            LightMessage("light" + std::to_string(m_Owned.size()), ScenePack::Light::POINT)));
        Light* const light = m_Owned.back().get();
        if (enabled)
            light->Enable();
        m_pLights->AddLight(light, true);
        return light;
    }

    CDeviceManager& Manager() { return *m_pScope->Manager(); }
};

// Ten enabled lights against eight slots: the first eight are applied in order. A second Apply
// sends the eight records again and makes 16 LightEnable calls.
TEST_F(SceneLights, TenEnabledLightsFillTheEightSlots)
{
    for (int i = 0; i < 10; ++i)
        AddLight(true);
    m_pLights->Apply();
    EXPECT_EQ(m_pLights.get(), Manager().GetCurrentLights());
    ASSERT_EQ(8u, m_pLights->GetAppliedLights().size());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(m_Owned[i].get(), m_pLights->GetAppliedLights()[i]);
        EXPECT_TRUE(Manager().IsLightEnabled(i));
    }
    EXPECT_EQ(8, Manager().GetEnabledLightCount());
    EXPECT_EQ(8, m_Owned[8]->GetDeviceIndex()) << "the ninth keeps its number from the renumbering";
    EXPECT_EQ(8u, m_Device.CountCalls("SetLight"));
    m_Device.ClearCalls();
    m_pLights->Apply();
    EXPECT_EQ(8u, m_Device.CountCalls("SetLight"));
    EXPECT_EQ(16u, m_Device.CountCalls("LightEnable")) << "every slot off, then on again";
}

// The disabled light gets -1, so the third light's index is 1, not 2. Switching the disabled light
// on touches no slot.
TEST_F(SceneLights, DisabledLightsTakeNoSlot)
{
    Light* const first = AddLight(true);
    Light* const off = AddLight(false);
    Light* const second = AddLight(true);
    EXPECT_EQ(0, first->GetDeviceIndex());
    EXPECT_EQ(-1, off->GetDeviceIndex());
    EXPECT_EQ(1, second->GetDeviceIndex());
    m_pLights->Apply();
    EXPECT_EQ(std::vector<Light*>({first, second}), m_pLights->GetAppliedLights());
    off->SetDeviceEnabled(true);
    EXPECT_FALSE(Manager().IsLightEnabled(2));

    first->Disable();
    second->Disable();
    m_pLights->Apply();
    EXPECT_TRUE(m_pLights->GetAppliedLights().empty());
    EXPECT_EQ(0, Manager().GetEnabledLightCount());
}

// After Apply the lamp owns slot 0 and can switch it itself. With an index past the slots (8) or
// -1, switching makes no device call.
TEST_F(SceneLights, SwitchingASlotOfItsOwn)
{
    Light* const lamp = AddLight(true);
    m_pLights->Apply();
    lamp->SetDeviceEnabled(false);
    EXPECT_FALSE(Manager().IsLightEnabled(0));
    lamp->SetDeviceEnabled(true);
    EXPECT_TRUE(Manager().IsLightEnabled(0));
    for (const int32_t index : {8, -1})
    {
        m_Device.ClearCalls();
        lamp->SetDeviceIndex(index);
        lamp->SetDeviceEnabled(false);
        EXPECT_EQ(0u, m_Device.CountCalls("LightEnable")) << index;
    }
}

// One failing SetLight and one failing LightEnable leave the slot off and the manager's cached
// record without the light's range of 50. The light still counts as applied.
TEST_F(SceneLights, FailedDeviceCallsLeaveTheSlotsAsTheyWere)
{
    Light* const lamp = AddLight(true);
    m_Device.QueueResult("SetLight", E_FAIL);
    m_Device.QueueResult("LightEnable", E_FAIL);
    m_pLights->Apply();
    EXPECT_EQ(std::vector<Light*>({lamp}), m_pLights->GetAppliedLights()) << "still placed";
    EXPECT_FALSE(Manager().IsLightEnabled(0));
    EXPECT_EQ(0, Manager().GetEnabledLightCount());
    D3DLIGHT9 cached{};
    Manager().GetLight(0, &cached);
    EXPECT_NE(50.0f, cached.Range) << "the cached record stays";
}

// The scene registers what the material passes read when it applies its lights or a camera.
TEST_F(SceneLights, TheMaterialsReadTheAppliedLightsAndTheCamera)
{
    Light* const first = AddLight(true);
    AddLight(false);
    Light* const third = AddLight(true);
    m_pLights->Apply();
    std::vector<SPassLight> passLights;
    // The pass lights come from the manager's current list; a null list gives an empty result.
    GetPassLights(Manager().GetCurrentLights(), passLights);
    ASSERT_EQ(2u, passLights.size()) << "the applied lights, in slot order";
    EXPECT_EQ(0, std::memcmp(&first->GetRecord(), &passLights[0].Record, sizeof(D3DLIGHT9)));
    EXPECT_EQ(third->GetInfluenceRange(), passLights[1].fShaderRange);
    EXPECT_EQ(third->GetAttenuationSmooth(), passLights[1].fAttenuationSmooth);
    EXPECT_EQ(third->GetDirection(), passLights[1].Direction);
    EXPECT_EQ(third->GetWorldMatrix()._43, passLights[1].WorldTranslation.z);
    GetPassLights(nullptr, passLights);
    EXPECT_TRUE(passLights.empty());

    Camera camera("cam");
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, 1.0f, 2.0f, 3.0f);
    // The camera's world position comes from the matrix passed here, (1, 2, 3), and Apply makes it
    // readable through GetCurrentCameraPosition.
    camera.UpdateTransform(place);
    camera.Apply();
    D3DXVECTOR3 position(0, 0, 0);
    ASSERT_TRUE(GetCurrentCameraPosition(position));
    EXPECT_EQ(D3DXVECTOR3(camera.GetWorldPosition()), position);
}

// A scene that goes takes its light list with it: the next scene's materials must not read it.
TEST_F(SceneLights, AListThatGoesIsNoLongerTheCurrentOne)
{
    AddLight(true);
    m_pLights->Apply();
    // Made while m_pLights is current, so resetting m_pLights clears the current list to null.
    CSceneLights other;
    m_pLights.reset();
    EXPECT_EQ(nullptr, Manager().GetCurrentLights());
    other.Apply();
    // This list is never applied, so destroying it leaves `other` current.
    m_pLights = std::make_unique<CSceneLights>();
    m_pLights.reset();
    EXPECT_EQ(&other, Manager().GetCurrentLights()) << "another list stays current";
}

// With no device, Apply still gives the lamp slot index 0 and counts it as applied.
TEST(SceneLightsWithoutDevice, NumbersTheLightsAndTouchesNoSlot)
{
    const CScopedManagerDevice scope(nullptr);
    CSceneLights lights;
    Light lamp(LightMessage("lamp", ScenePack::Light::POINT));
    lamp.Enable();
    lights.AddLight(&lamp, false);
    lights.Apply();
    EXPECT_EQ(0, lamp.GetDeviceIndex());
    EXPECT_EQ(1u, lights.GetAppliedLights().size());
}
}  // namespace
