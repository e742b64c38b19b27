// The testing session asked for by "/TESTINGMODE=shots,first delay,interval" on the command line: the
// renderer draws a fixed number of frames at a fixed time step and saves screenshots, so that two
// runs give the same pictures. The application reads it once at construction and runs it in
// RunTestingMode.
#pragma once

#include <cstdint>
#include <string>

// "<product>01.jpg": the file name of a session's screenshot, relative to the current folder.
std::string TestingScreenshotName(const std::string& productName, uint32_t shot);

class CTestingSession
{
public:
    // Every frame advances the program's time by this step: 25 frames a second of program time.
    static constexpr float kFrameStep = 0.04f;
    static constexpr uint32_t kFramesPerSecond = 25;

    explicit CTestingSession(const std::string& commandLine);

    bool IsOn() const { return m_bTestingMode; }
    uint32_t GetShots() const { return m_nTestShots; }
    uint32_t GetFirstDelay() const { return m_nTestFirstDelay; }
    uint32_t GetInterval() const { return m_nTestInterval; }
    // The frames drawn before a shot (counted from 1): the first delay, then the interval.
    uint32_t FramesBefore(uint32_t shot) const;

private:
    bool m_bTestingMode = false;
    uint32_t m_nTestShots = 0;
    uint32_t m_nTestFirstDelay = 0;
    uint32_t m_nTestInterval = 0;
};
