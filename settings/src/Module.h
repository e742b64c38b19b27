// The program's module object: the instance that its dialogs, icons and texts are loaded from,
// set when a mode that shows windows starts and cleared when it ends.
#pragma once

#include <windows.h>

class CModule
{
public:
    void Init(HINSTANCE instance) { m_hInstance = instance; }
    void Term() { m_hInstance = nullptr; }
    // The program's own module until Init names another.
    HINSTANCE GetResourceInstance() const { return m_hInstance ? m_hInstance : GetModuleHandleA(nullptr); }

private:
    HINSTANCE m_hInstance = nullptr;
};

extern CModule GlobalModule;
