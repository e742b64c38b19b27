/*
 * Wraps the Windows clock queries so that, when IsTimerTestingMode() is true, each answer comes
 * from one fixed start moment plus the seconds of the global debug timer instead of the real
 * clock. Calendar and file times add those seconds to the start in 100-nanosecond FILETIME units.
 * Unix time adds whole seconds to mktime of the start. The millisecond and performance counters
 * report the timer's milliseconds, with a frequency of 1000. Outside testing mode each function
 * forwards to its system call unchanged.
 */
#include "Engine/Utils/TimeSource.h"

#include <mmsystem.h>

namespace
{
// Joins the two 32-bit halves into one 64-bit count of 100-nanosecond intervals, so times can be
// added as plain numbers.
uint64_t ToUnsigned(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The testing-mode game time in seconds (0 once the clocks are gone at process exit).
double TestingSeconds()
{
    CGlobalDebugTimer* const clock = CGlobalDebugTimer::GetInstance();
    return clock ? clock->GetTime() : 0.0;
}

// Inverse of ToUnsigned: the low 32 bits go to dwLowDateTime and the high 32 bits to
// dwHighDateTime.
FILETIME ToFileTime(uint64_t value)
{
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

// The testing start moment plus the global time, in 100-nanosecond units.
FILETIME TestingFileTime()
{
    const SYSTEMTIME start = GetTestingStartTime();
    FILETIME startFileTime;
    SystemTimeToFileTime(&start, &startFileTime);
    // Computed in double so fractional seconds survive: 0.5 seconds adds 5,000,000 units, which
    // FileTimeToSystemTime later shows as wMilliseconds 500.
    const double sum = static_cast<double>(ToUnsigned(startFileTime)) + TestingSeconds() * 10000000.0;
    // The cast truncates, dropping any fraction of a 100-nanosecond unit.
    return ToFileTime(static_cast<uint64_t>(sum));
}

double GlobalMilliseconds()
{
    return TestingSeconds() * 1000.0;
}
}  // namespace

// The fixed moment every testing-mode time starts from; the tests depend on these fields, e.g. a
// global time of 86400 moves wDay and wDayOfWeek from 1 to 2.
SYSTEMTIME GetTestingStartTime()
{
    SYSTEMTIME time = {};
    time.wYear = 2022;
    time.wMonth = 8;
    time.wDayOfWeek = 1;
    time.wDay = 1;
    time.wHour = 1;
    time.wMinute = 35;
    time.wSecond = 25;
    time.wMilliseconds = 0;
    return time;
}

void GetCurrentLocalTime(SYSTEMTIME* time)
{
    if (!IsTimerTestingMode())
    {
        GetLocalTime(time);
        return;
    }
    // In testing mode no time-zone conversion is applied: the start moment plus the elapsed time
    // is returned as is.
    const FILETIME fileTime = TestingFileTime();
    FileTimeToSystemTime(&fileTime, time);
}

void GetCurrentSystemTime(SYSTEMTIME* time)
{
    if (!IsTimerTestingMode())
    {
        GetSystemTime(time);
        return;
    }
    // In testing mode system time equals local time, both being the start plus the global time
    // with no zone offset.
    GetCurrentLocalTime(time);
}

void GetCurrentSystemTimeAsFileTime(FILETIME* time)
{
    if (!IsTimerTestingMode())
    {
        GetSystemTimeAsFileTime(time);
        return;
    }
    *time = TestingFileTime();
}

time_t GetCurrentUnixTime()
{
    if (!IsTimerTestingMode())
        return time(nullptr);
    const SYSTEMTIME start = GetTestingStartTime();
    tm moment = {};
    moment.tm_year = start.wYear - 1900;
    moment.tm_mon = start.wMonth - 1;
    moment.tm_mday = start.wDay;
    moment.tm_hour = start.wHour;
    moment.tm_min = start.wMinute;
    moment.tm_sec = start.wSecond;
    // -1 lets mktime decide daylight saving, and mktime reads the fields as local time.
    moment.tm_isdst = -1;
    // The cast truncates the timer seconds, so 12.3456 adds 12; only whole-second steps show up
    // here.
    return mktime(&moment) + static_cast<time_t>(TestingSeconds());
}

uint32_t GetCurrentMilliseconds()
{
    if (!IsTimerTestingMode())
        return timeGetTime();
    // Wraps after 49.7 days as timeGetTime does.
    return static_cast<uint32_t>(static_cast<uint64_t>(GlobalMilliseconds()));
}

BOOL QueryCurrentPerformanceCounter(LARGE_INTEGER* counter)
{
    if (!IsTimerTestingMode())
        return QueryPerformanceCounter(counter);
    // Truncated milliseconds, e.g. 12.3456 s gives 12345; divided by the frequency below this
    // yields seconds.
    counter->QuadPart = static_cast<LONGLONG>(GlobalMilliseconds());
    return TRUE;
}

BOOL QueryCurrentPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!IsTimerTestingMode())
        return QueryPerformanceFrequency(frequency);
    // 1000 ticks per second, matching the millisecond counter.
    frequency->QuadPart = 1000;
    return TRUE;
}
