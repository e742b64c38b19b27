/*
 * Gives minimal services: it logs the local time, always reports adapter memory as 0 with E_FAIL,
 * treats an all-ones memory value as 0, and leaves the device cursor unset.
 */
#include "NeighbourServices.h"

#include "Engine/Log.h"
#include "Engine/TimeSource.h"

void LogSystemInfo()
{
    SYSTEMTIME now;
    GetCurrentLocalTime(&now);
    LogPrint(GlobalLog, "Local date/time: %02u.%02u.%02u %02u %02u:%02u:%02u\n", now.wDay, now.wMonth, now.wYear,
             now.wDayOfWeek, now.wHour, now.wMinute, now.wSecond);
}

HRESULT GetAdapterMemoryWmi(HMONITOR, uint32_t* pMemory)
{
    *pMemory = 0;
    return E_FAIL;
}

uint32_t ChooseVideoMemory(uint32_t monitorMemory)
{
    return monitorMemory == static_cast<uint32_t>(-1) ? 0 : monitorMemory;
}

void DXUtil::SetDeviceCursor(IDirect3DDevice9*, HCURSOR) {}
