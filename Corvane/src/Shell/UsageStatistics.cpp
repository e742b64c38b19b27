// The renderer's usage statistics: started once the device exists, with the machine's properties,
// one timing of the start-up and a page view of the mode; the main loop keeps the session alive.
#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/Statistics/GoogleAnalytics4.h"
#include "Engine/Statistics/MachineProperties.h"
#include "Engine/Utils/ClockTimers.h"

#include <algorithm>
#include <vector>

namespace
{
// The build hash ends with the commit after its last "_".
std::string BuildHashTail(const std::string& buildHash)
{
    const size_t underscore = buildHash.rfind('_');
    return underscore == std::string::npos ? buildHash : buildHash.substr(underscore + 1);
}

std::vector<ScreenSize> ScreenSizesOf(const CMonitorWindows& windows)
{
    std::vector<ScreenSize> sizes;
    for (uint32_t i = 0; i < windows.GetMonitorCount(); ++i)
    {
        const RECT& rect = windows.GetMonitor(i).rcMonitor;
        sizes.push_back({rect.right - rect.left, rect.bottom - rect.top});
    }
    return sizes;
}
}  // namespace

void CD3DApplication::StartUsageStatistics()
{
    const std::string buildHash = GetBuildHash();
    std::string appName = GetProductName();
    std::replace(appName.begin(), appName.end(), ' ', '_');
    const std::string version = GetProductVersion();

    const std::shared_ptr<GoogleAnalytics4> statistics = CreateStatisticsClient(m_Statistics.GetWebsite());
    if (!statistics)
        return;
    statistics->SetAppName(appName);
    statistics->SetAppVersion(version + "." + BuildHashTail(buildHash));
    const D3DPRESENT_PARAMETERS& present = m_Devices.PresentParams();
    statistics->SetScreenResolution(std::to_string(present.BackBufferWidth) + "x" +
                                    std::to_string(present.BackBufferHeight));
    const std::string language = GetLanguage();
    statistics->SetUserLanguage(language);
    statistics->SetUserProperty("language", language);
    statistics->SetUserProperty("is_wallpaper", m_bWallpaperMode ? "True" : "False");
    SetMachineProperties(*statistics, ScreenSizesOf(m_Windows));

    const std::string page = appName + (m_bWallpaperMode ? "/Wallpaper" : "/Screensaver");
    CMultimediaTimer& clock = m_Statistics.Clock();
    statistics->SendTiming(static_cast<uint32_t>(clock.GetTime() * 1000));
    statistics->SendPageView(page);
    m_Statistics.Start(statistics, page, static_cast<float>(clock.GetTime()));
}
