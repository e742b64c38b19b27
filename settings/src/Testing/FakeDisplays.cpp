/*
 * Builds fake adapters side by side. Each AddAdapter places a monitor to the right of the last one
 * and adds an adapter on the fake Direct3D whose monitor handle is that monitor's number.
 * GetHardware and GetDescriber hand these to the dialog, and the describer turns a handle back
 * into the monitor's name and rectangle.
 */
#include "FakeDisplays.h"

#include <cstdio>

CFakeAdapter& CFakeDisplays::AddAdapter(const std::string& description, const std::string& monitorName, UINT width,
                                        UINT height)
{
    // For example, adding 1280x1024 and then 1920x1080 gives rectangles from 0 to 1280 and from
    // 1280 to 3200.
    const LONG left = m_Monitors.empty() ? 0 : m_Monitors.back().rect.right;
    m_Monitors.push_back({monitorName, {left, 0, left + static_cast<LONG>(width), static_cast<LONG>(height)}});
    CFakeAdapter& adapter = m_Direct3D.AddAdapter(description.c_str(), "\\\\.\\DISPLAY");
    adapter.Desktop = {width, height, 60, D3DFMT_X8R8G8B8};
    // Monitor handles are the monitors' numbers from 1.
    adapter.Monitor = reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(m_Monitors.size()));
    return adapter;
}

DisplayHardware CFakeDisplays::GetHardware()
{
    DisplayHardware hardware;
    // Each creation adds a reference, so the caller's Release is balanced. The lambda captures
    // this, so the hardware must not outlive the CFakeDisplays object.
    hardware.createDirect3D = [this]() -> IDirect3D9* {
        m_Direct3D.AddRef();
        return &m_Direct3D;
    };
    hardware.describeMonitor = GetDescriber();
    // A board of 512 MiB.
    hardware.queryVideoMemory = [](const Direct3DFactory&) { return 512u << 20; };
    return hardware;
}

MonitorDescriber CFakeDisplays::GetDescriber() const
{
    return [this](HMONITOR handle, MonitorChoice& record) {
        const size_t number = reinterpret_cast<uintptr_t>(handle);
        record.Monitor = handle;
        // A handle of 0 or past the last monitor leaves the record with only its handle set.
        if (number == 0 || number > m_Monitors.size())
            return;
        const Monitor& monitor = m_Monitors[number - 1];
        snprintf(record.Name, sizeof(record.Name), "%s", monitor.name.c_str());
        record.Rect = monitor.rect;
    };
}
