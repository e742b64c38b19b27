// Stand-in for the hot keys' help until the hot keys land: the loading screen queues no key list.
// The hot keys' own file replaces this one.
#include "Engine/Shell/ScreensaverApp.h"

void CScreensaverApp::DrawHotKeyHelp(D3DCOLOR, float, float, float)
{
}
