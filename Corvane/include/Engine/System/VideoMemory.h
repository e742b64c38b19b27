// The video memory of the adapter that drives a monitor: the monitor's adapter is found through
// DirectDraw and the display devices, its memory through WMI (or DxDiag). Every query initialises
// COM for itself, logs nothing and gives E_FAIL with a memory of 0 when anything fails.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kAdapterIdLength = 512;

// The Plug and Play device identifier of the display device that drives the monitor.
HRESULT GetAdapterDeviceId(HMONITOR monitor, wchar_t (&adapterId)[kAdapterIdLength]);
HRESULT GetAdapterMemoryWmi(HMONITOR monitor, uint32_t* pMemory);
HRESULT GetAdapterMemoryDxDiag(HMONITOR monitor, uint32_t* pMemory);

// The total video memory of the default DirectDraw driver in bytes; 0 when it cannot be asked.
uint32_t GetDirectDrawVideoMemory();
// The monitor's adapter memory when it was found (neither 0 nor -1), else the DirectDraw figure.
uint32_t ChooseVideoMemory(uint32_t monitorMemory);

// The first display device that is attached to the desktop, not a mirroring driver and named like
// the DirectDraw driver (ignoring case); its DeviceID goes to adapterId.
bool FindDisplayDeviceId(const std::vector<DISPLAY_DEVICEA>& devices, const char* driverName,
                         wchar_t (&adapterId)[kAdapterIdLength]);

struct VideoControllerInfo
{
    bool hasPnpDeviceId = false;
    std::wstring pnpDeviceId;
    bool hasAdapterRam = false;
    uint32_t adapterRam = 0;
};

// The memory of the first controller whose PNPDeviceID contains the identifier (case-sensitive).
bool FindControllerMemory(const std::vector<VideoControllerInfo>& controllers, const wchar_t* adapterId,
                          uint32_t& memory);

// A DxDiag memory text ("512 MB") in bytes: its leading number of megabytes shifted by 20 bits.
uint32_t ParseDxDiagMemoryText(const wchar_t* text);
