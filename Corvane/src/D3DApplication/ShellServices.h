// What the framework asks of the screensaver shell before the shell exists.
#pragma once

// True when the user has switched usage statistics off (the registry value "DisableAnalytics" exists).
bool IsAnalyticsDisabled();
