// Stand-in for the loading screen until it lands: the device set-up's last call ends a loading
// screen that draws nothing. The loading screen's own file replaces this one.
#include "Engine/Shell/ScreensaverApp.h"

void CScreensaverApp::DrawLoadingScreen(uint32_t stepIncrement)
{
    m_nLoadingStep += stepIncrement;
}
