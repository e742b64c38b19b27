// A test on the sound device of the test's ALSA set-up: DirectSound starts with a hidden window of
// its own before each test and is released after it, with the singletons it made.
//   class MyTest : public CSoundDeviceFixture {};
#pragma once

#include "SoundCapture.h"

#include "Engine/Sound/DirectSound.h"
#include "Engine/Utils/Singleton.h"

#include <gtest/gtest.h>

class CSoundDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(S_OK, InitDirectSound(m_Window)); }
    void TearDown() override
    {
        ReleaseDirectSound();
        ResetSingletons();
    }

    CSoundTestWindow m_Window;
};
