// The monitor's shape as the user describes it in the settings.
#include "Engine/Shell/ScreensaverApp.h"

float CScreensaverApp::GetMonitorAspectRatio()
{
    switch (m_Settings.GetInt("MonitorAspectRatio"))
    {
    case 0:
        return 1.25f;
    case 1:
        return 4.0f / 3.0f;
    case 2:
        return 16.0f / 9.0f;
    case 3:
        return 1.6f;
    case 5:
        return 7.0f / 3.0f;
    }
    return m_fAspectRatio;
}
