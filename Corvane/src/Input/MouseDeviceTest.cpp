/*
 * Checks CMouseDevice against a fake device that queues movements and returns preset results. It
 * also checks the real system mouse once, through the lazily made singleton.
 */
#include "Engine/Input/MouseDevice.h"

#include "FakeMouseDevice.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

TEST(MouseDevice, PollAddsUpTheMovementAndKeepsItOnFailure)
{
    CFakeMouseDevice fake;
    {
        CMouseDevice mouse(&fake);
        fake.QueueMovement(3, -4, 120);
        fake.QueueMovement(2, 1, -120);
        mouse.Poll();
        // These are the sums of the two queued moves: 3 + 2 = 5, -4 + 1 = -3 and 120 - 120 = 0.
        const CMouseDevice::Totals& totals = mouse.Poll();
        EXPECT_EQ(totals[0], 5);
        EXPECT_EQ(totals[1], -3);
        EXPECT_EQ(totals[2], 0);
        EXPECT_EQ(totals[3], 0);

        fake.QueueMovement(7, 7, 7);
        fake.GetDeviceStateResult = DIERR_INPUTLOST;
        mouse.Poll();
        EXPECT_EQ(mouse.GetTotals()[0], 5);
        // One reference is held while the holder lives, and it is released together with the
        // holder.
        EXPECT_EQ(fake.GetReferences(), 1u);
    }
    EXPECT_EQ(fake.GetReferences(), 0u) << "released with the holder";

    // A holder with no device returns zero totals from Poll, and Acquire must return quietly.
    CMouseDevice none(nullptr);
    EXPECT_EQ(none.Poll()[0], 0);
    none.Acquire();
}

TEST(MouseDevice, AcquireSetsTheMouseFormatAgainAndLogsARefusal)
{
    CFakeMouseDevice fake;
    CMouseDevice mouse(&fake);
    mouse.Acquire();
    EXPECT_EQ(fake.MouseFormatCalls, 1);
    EXPECT_EQ(fake.OtherFormatCalls, 0);
    EXPECT_EQ(fake.AcquireCalls, 1);

    const CLogCapture log;
    fake.AcquireResult = DIERR_OTHERAPPHASPRIO;
    mouse.Acquire();
    EXPECT_TRUE(log.Contains("Failed to acquire the mouse")) << log.Text();
}

TEST(MouseDevice, SystemMouseIsMadeOnFirstUseAndAnswers)
{
    // Dropping the instance first makes GetMouseDevice build a fresh one, and dropping it again at
    // the end keeps the real device from outliving the test.
    CMouseDevice::ReplaceInstance(nullptr);
    CMouseDevice* const mouse = GetMouseDevice();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(GetMouseDevice(), mouse);
    ASSERT_NE(GetDirectInput()->GetInterface(), nullptr);
    ASSERT_NE(mouse->GetDevice(), nullptr);
    mouse->Acquire();
    DIMOUSESTATE state = {};
    EXPECT_EQ(mouse->GetDevice()->GetDeviceState(sizeof(state), &state), DI_OK);
    CMouseDevice::ReplaceInstance(nullptr);
}
