// The framework stopwatch: application time without the spans in which it was stopped. The
// application object starts it at the end of its start-up and stops it while the monitor is off.
#pragma once

enum EAppTimerCommand
{
    APPTIMER_RESET = 0,
    APPTIMER_START = 1,
    APPTIMER_STOP = 2,
    // While stopped, steps the stopped time forward by 0.1 s.
    APPTIMER_ADVANCE = 3,
    APPTIMER_GETABSOLUTETIME = 4,
    APPTIMER_GETAPPTIME = 5,
    // The time since the previous elapsed-time read (or reset, start, stop).
    APPTIMER_GETELAPSEDTIME = 6,
};

// Seconds for the three reads, 0 for the other commands, -1 for an unknown command.
float AppTimer(int command);
