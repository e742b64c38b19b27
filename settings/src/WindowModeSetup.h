// What the modes that show windows need for as long as they run: COM on this thread, the common
// controls (trackbars) and the module object.
#pragma once

#include <windows.h>

class CWindowModeSetup
{
public:
    explicit CWindowModeSetup(HINSTANCE instance);
    CWindowModeSetup(const CWindowModeSetup&) = delete;
    CWindowModeSetup& operator=(const CWindowModeSetup&) = delete;
    ~CWindowModeSetup();
};
