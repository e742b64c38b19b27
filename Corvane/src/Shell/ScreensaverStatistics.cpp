// The screensaver application's usage statistics, started by the framework once the device exists
// (unless the user switched them off).
#include "Engine/Shell/ScreensaverApp.h"

void CScreensaverApp::StartUsageStatistics()
{
    CD3DApplication::StartUsageStatistics();
}
