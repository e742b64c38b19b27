// The Direct3D 9 enumerator name of a format ("D3DFMT_A8R8G8B8") for log lines.
#pragma once

#include <d3d9.h>

// "UNKNOWN FORMAT" for the formats the table does not list.
const char* GetFormatName(D3DFORMAT format);
