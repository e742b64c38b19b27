// The user's switch for usage statistics, which the application reads before it starts them and the
// shell's statistics client honours as well.
#pragma once

// True when the user has switched usage statistics off (the registry value "DisableAnalytics" exists).
bool IsAnalyticsDisabled();
