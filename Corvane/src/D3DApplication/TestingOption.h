// The command-line option "/TESTINGMODE=shots,first delay,interval" that makes the renderer run a
// fixed-step session and save screenshots.
#pragma once

#include <cstdint>
#include <string>

struct TestingOption
{
    bool bFound = false;
    uint32_t nShots = 0;
    uint32_t nFirstDelay = 0;
    uint32_t nInterval = 0;
};

// Finds the option anywhere in the line. A number beyond the 32-bit signed range makes the option
// invalid, so the program runs normally instead of a session of absurd length.
TestingOption ParseTestingOption(const std::string& commandLine);
