/*
 * Sends the settings program's usage statistics. The first function creates the client, sets the
 * app and machine properties, sends the page view and keeps the client in g_pAnalytics. The button
 * events then go through that same client and are dropped while none exists.
 */
#include "SettingsUsage.h"

#include "Engine/Statistics/GoogleAnalytics4.h"
#include "InterfaceLanguage.h"
#include "Product/ProductFacts.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace
{
const char kStatisticsProductName[] = "Pondwick";
const char kStatisticsVersion[] = "2.1.14";
}  // namespace

std::shared_ptr<GoogleAnalytics4> g_pAnalytics;

void SendSettingsUsageEvent(const std::vector<ScreenSize>& monitors)
{
    std::string appName = kStatisticsProductName;
    // Blanks in the product name become underscores, since it is used both as the app name and in
    // the page path.
    std::replace(appName.begin(), appName.end(), ' ', '_');
    const std::shared_ptr<GoogleAnalytics4> statistics = CreateStatisticsClient(kMakerWebsite);
    if (!statistics)
        return;
    // Stored only after creation succeeded, so g_pAnalytics stays empty when no client could
    // start.
    g_pAnalytics = statistics;
    statistics->SetAppName(appName);
    statistics->SetAppVersion(kStatisticsVersion);
    statistics->SetScreenResolution(std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                                    std::to_string(GetSystemMetrics(SM_CYSCREEN)));
    statistics->SetUserLanguage(GetInterfaceLanguage());
    statistics->SetUserProperty("language", GetInterfaceLanguage());
    SetMachineProperties(*statistics, monitors);
    statistics->SendPageView(appName + "/Settings");
}

void SendSettingsEvent(const char* eventName)
{
    if (g_pAnalytics)
        g_pAnalytics->SendEvent(eventName);
}
