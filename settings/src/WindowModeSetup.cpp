/*
 * Sets up COM, process-wide COM security, the trackbar classes and the module object on
 * construction. On destruction it ends the module and then COM, in the reverse order.
 */
#include "WindowModeSetup.h"

#include "Module.h"

#include <commctrl.h>
#include <objbase.h>

CWindowModeSetup::CWindowModeSetup(HINSTANCE instance)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // The display queries go through WMI, which wants impersonation allowed.
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                         nullptr, EOAC_NONE, nullptr);
    // ICC_BAR_CLASSES registers the trackbar class together with the toolbar, status bar and
    // tooltip classes.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    GlobalModule.Init(instance);
}

CWindowModeSetup::~CWindowModeSetup()
{
    GlobalModule.Term();
    CoUninitialize();
}
