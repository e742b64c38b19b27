/*
 * Tests that a SoundObject attached to an Object follows that object's world position through
 * SoundObject::UpdateAll. The fixture installs a fake DirectSound device before InitDirectSound,
 * and in TearDown drops the sound before DirectSound is released and resets singletons, so each
 * test starts from a fresh device. The test checks the position kept by the sound, the 3D buffer
 * parameters handed to the device, detaching, and lookup by object.
 */
#include "Engine/Scene/Graph/Object.h"
#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Singleton.h"

#include "FakeDirectSound.h"
#include "SilentSoundRead.h"
#include "SoundCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
class ObjectSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device.Install();
        ASSERT_EQ(S_OK, InitDirectSound(m_Window));
    }
    void TearDown() override
    {
        // The sound goes first, while DirectSound is still up.
        m_pSound.reset();
        ReleaseDirectSound();
        ResetSingletons();
    }

    CSoundTestWindow m_Window;
    CFakeDirectSound m_Device;
    std::unique_ptr<SoundObject> m_pSound;
};

// Dragonfly's world position is arm (10, 0, 0) plus (1, 2, 3) = (11, 2, 3); after arm moves to -5
// it is (-4, 2, 3). The buffer receives Y and Z swapped, so (-4, 3, 2).
TEST_F(ObjectSound, ASoundFollowsTheWorldPositionOfItsObject)
{
    Object root("root");
    Object arm("arm");
    Object dragonfly("dragonfly");
    root.AddChild(&arm);
    arm.AddChild(&dragonfly);
    arm.SetLocalPosition(10, 0, 0);
    dragonfly.SetLocalPosition(1, 2, 3);
    root.Update();
    m_pSound = std::make_unique<SoundObject>();
    ASSERT_EQ(S_OK, m_pSound->CreateWithReader(std::make_unique<CSilentSoundRead>(), 0, "wings", true, false));
    m_pSound->AttachObject(&dragonfly);
    EXPECT_EQ(D3DXVECTOR3(11, 2, 3), m_pSound->GetPosition());
    EXPECT_EQ(m_pSound.get(), SoundObject::FindByObject(&dragonfly));

    arm.SetLocalPosition(-5, 0, 0);
    root.Update();
    SoundObject::UpdateAll();
    EXPECT_EQ(D3DXVECTOR3(-4, 2, 3), m_pSound->GetPosition()) << "the world position, taken every update";
    const D3DVECTOR heard = m_Device.Buffer(0).Buffer3D.Parameters.vPosition;
    EXPECT_EQ(-4, heard.x);
    EXPECT_EQ(3, heard.y) << "the buffer hears it with Y up";
    EXPECT_EQ(2, heard.z);

    // After detaching, moving the arm no longer changes the sound, and the object no longer finds
    // it.
    m_pSound->DetachObject();
    arm.SetLocalPosition(20, 0, 0);
    root.Update();
    SoundObject::UpdateAll();
    EXPECT_EQ(D3DXVECTOR3(-4, 2, 3), m_pSound->GetPosition()) << "a detached sound stays where it was";
    EXPECT_EQ(nullptr, SoundObject::FindByObject(&dragonfly));
    m_pSound->AttachObject(nullptr);
    EXPECT_EQ(nullptr, m_pSound->GetAttachedObject()) << "no object is no attachment";
}
}  // namespace
