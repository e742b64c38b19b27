// What the settings program asks of the graphics hardware: the first adapter's capabilities and
// identity and the video memory, each through a Direct3D object made and released for the
// question. Nothing here fails visibly: what cannot be asked stays zero.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "Product/ProductSettings.h"

#include <cstdint>
#include <functional>
#include <string>

// Makes a Direct3D object whose reference goes to the caller; null when there is none. Tests give
// the settings program a fake in place of the system's.
using Direct3DFactory = std::function<IDirect3D9*()>;

IDirect3D9* CreateSystemDirect3D();

// Adapter 0's HAL capabilities and identifier; false (both left as they were) without Direct3D.
bool ReadFirstAdapter(const Direct3DFactory& createDirect3D, D3DCAPS9& caps, D3DADAPTER_IDENTIFIER9& identifier);

// The adapter whose memory counts: the one of the stored "CurMonitor" text ("2: 1"), read from
// its third character on, when it names an existing adapter; else adapter 0.
UINT ChooseMemoryAdapter(bool stored, const std::string& curMonitorText, UINT adapterCount);

// Total video memory in bytes of the chosen adapter's controller (WMI), else of the default
// DirectDraw driver; 0 when neither answers.
uint32_t QueryVideoMemory(const Direct3DFactory& createDirect3D);

// The facts that the default settings are chosen by.
GraphicsHardwareFacts MakeHardwareFacts(const D3DCAPS9& caps, const D3DADAPTER_IDENTIFIER9& identifier,
                                        uint32_t videoMemory);
