// The clock readings of the engine. In testing mode (TimerMode 1) every reading is derived from the
// global game clock, so that a run repeats frame by frame; in normal mode they are the system's.
#pragma once

#include "Engine/Utils/TimerMode.h"

#include <windows.h>

#include <cstdint>
#include <ctime>

// The moment a testing run starts at: Monday 1 August 2022, 01:35:25.000.
SYSTEMTIME GetTestingStartTime();

// GetLocalTime; in testing mode the testing start moment plus the global time.
void GetCurrentLocalTime(SYSTEMTIME* time);
// GetSystemTime; in testing mode the same moment as GetCurrentLocalTime.
void GetCurrentSystemTime(SYSTEMTIME* time);
void GetCurrentSystemTimeAsFileTime(FILETIME* time);
// Seconds since 1970; in testing mode mktime of the start moment plus the whole global seconds.
time_t GetCurrentUnixTime();
// timeGetTime; in testing mode the global time in milliseconds, truncated.
uint32_t GetCurrentMilliseconds();
// QueryPerformanceCounter and QueryPerformanceFrequency; in testing mode the global time in
// milliseconds and 1000.
BOOL QueryCurrentPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryCurrentPerformanceFrequency(LARGE_INTEGER* frequency);
