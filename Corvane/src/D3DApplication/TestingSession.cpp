/*
 * Turns the parsed option into the session's state, and derives the screenshot file names and the
 * number of frames to wait before each shot.
 */
#include "Engine/D3DApplication/TestingSession.h"

#include "TestingOption.h"

#include <windows.h>

#include <cstdio>

std::string TestingScreenshotName(const std::string& productName, uint32_t shot)
{
    char name[MAX_PATH];
    // %.2i pads to at least two digits: shot 1 of "Undefined" gives Undefined01.jpg, and shot 100
    // gives Undefined100.jpg.
    snprintf(name, sizeof(name), "%s%.2i.jpg", productName.c_str(), static_cast<int>(shot));
    return name;
}

CTestingSession::CTestingSession(const std::string& commandLine)
{
    const TestingOption option = ParseTestingOption(commandLine);
    if (!option.bFound)
        return;
    m_bTestingMode = true;
    m_nTestShots = option.nShots;
    m_nTestFirstDelay = option.nFirstDelay;
    m_nTestInterval = option.nInterval;
}

uint32_t CTestingSession::FramesBefore(uint32_t shot) const
{
    // Shots 0 and 1 wait the first delay and every later shot waits the interval, each in seconds
    // scaled to frames. For example, at 25 frames a second a one-second delay is 25 frames.
    return (shot <= 1 ? m_nTestFirstDelay : m_nTestInterval) * kFramesPerSecond;
}
