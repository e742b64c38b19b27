// A test that starts from a fresh process state with the device manager over a recording device:
// the singletons are reset before and after each test, and the manager holds m_Device meanwhile.
//
//   class MyTest : public CRecordingDeviceFixture {};
//   TEST_F(MyTest, SetsNothing) { Draw(); EXPECT_EQ(0u, m_Device.CountSetCalls()); }
#pragma once

#include "Engine/Utils/Singleton.h"
#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"

#include <gtest/gtest.h>

#include <memory>

class CRecordingDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSingletons();
        m_pScope = std::make_unique<CScopedManagerDevice>(&m_Device);
    }

    void TearDown() override
    {
        m_pScope.reset();
        ResetSingletons();
    }

    CDeviceManager& Manager() const { return *m_pScope->Manager(); }

    CRecordingDevice m_Device;
    std::unique_ptr<CScopedManagerDevice> m_pScope;
};
