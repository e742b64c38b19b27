// The symbolic name of an HRESULT for log lines ("D3DERR_DEVICELOST"), from the DirectX error library.
#pragma once

#include <windows.h>

const char* GetErrorName(HRESULT result);
