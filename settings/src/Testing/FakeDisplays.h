// Test support for the settings program's display code: fake Direct3D adapters, each with a monitor
// of its own (a name and a desktop rectangle), handed to the dialog in place of the machine's.
//   CFakeDisplays displays;
//   displays.AddAdapter("Board", "Left", 1280, 1024).AddMode(1024, 768, D3DFMT_X8R8G8B8);
//   CSettingsDlg dialog(displays.GetHardware());
#pragma once

#include "FakeDirect3D.h"
#include "SettingsDlg.h"

#include <deque>
#include <string>

class CFakeDisplays
{
public:
    // An adapter whose desktop (and monitor) has that size, in X8R8G8B8, right of the ones before.
    CFakeAdapter& AddAdapter(const std::string& description, const std::string& monitorName, UINT width,
                             UINT height);
    CFakeDirect3D& Direct3D() { return m_Direct3D; }

    DisplayHardware GetHardware();
    MonitorDescriber GetDescriber() const;

private:
    struct Monitor
    {
        std::string name;
        RECT rect;
    };

    CFakeDirect3D m_Direct3D;
    std::deque<Monitor> m_Monitors;
};
