#include "SettingsUsage.h"

void SendSettingsUsageEvent() {}

void SendSettingsEvent(const char*) {}
