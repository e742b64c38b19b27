/*
 * Holds the process-wide timer mode, which starts at kTimerModeNormal.
 */
#include "Engine/Utils/TimerMode.h"

int32_t TimerMode = kTimerModeNormal;
