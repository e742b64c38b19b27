// Services of neighbouring subsystems that the framework calls, until their own units are in.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>

void LogSystemInfo();
HRESULT GetAdapterMemoryWmi(HMONITOR monitor, uint32_t* pMemory);
uint32_t ChooseVideoMemory(uint32_t monitorMemory);

namespace DXUtil
{
void SetDeviceCursor(IDirect3DDevice9* device, HCURSOR cursor);
}
