// The settings program's usage statistics: one page view with the machine's properties when the
// dialog has listed the monitors, then the events of its buttons through the same client, which
// lives until the process ends (its end sends the client's "end").
#pragma once

#include "Engine/Statistics/MachineProperties.h"

#include <memory>
#include <vector>

class GoogleAnalytics4;

// The program's statistics client; empty while statistics are off or could not start.
extern std::shared_ptr<GoogleAnalytics4> g_pAnalytics;

// The dialog has started: the machine's monitors and languages with the page view
// "Pondwick/Settings".
void SendSettingsUsageEvent(const std::vector<ScreenSize>& monitors);

// One named event, such as "VisitWebsiteClicked"; nothing without a client.
void SendSettingsEvent(const char* eventName);
