// Readable words for Direct3D 9 device state: the names of render, texture-stage and sampler states
// and of transform types, and their values as the device state dump writes them (the enumeration
// names without prefix, in mixed case, "True"/"False", "0x%08x" or "%f"). A state outside the
// tables reads "Undefined: <number>"; a value that a name table lacks gives an empty text.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstddef>
#include <string>

// The render states of the dump, in the order it writes them.
constexpr size_t kDumpedRenderStateCount = 69;
D3DRENDERSTATETYPE GetDumpedRenderState(size_t index);
// The texture-stage states of the dump, in the order it writes them.
constexpr size_t kDumpedTextureStageStateCount = 17;
D3DTEXTURESTAGESTATETYPE GetDumpedTextureStageState(size_t index);

std::string GetRenderStateName(D3DRENDERSTATETYPE state);
std::string GetRenderStateValueText(D3DRENDERSTATETYPE state, DWORD value);
// Reads the state from the device.
std::string GetRenderStateText(IDirect3DDevice9* pDevice, D3DRENDERSTATETYPE state);

std::string GetTextureStageStateName(D3DTEXTURESTAGESTATETYPE type);
std::string GetTextureStageStateValueText(D3DTEXTURESTAGESTATETYPE type, DWORD value);
// These read the state from the device: its text, its raw value, and the float with those bits.
std::string GetTextureStageStateText(IDirect3DDevice9* pDevice, DWORD stage, D3DTEXTURESTAGESTATETYPE type);
DWORD GetTextureStageStateDword(IDirect3DDevice9* pDevice, DWORD stage, D3DTEXTURESTAGESTATETYPE type);
float GetTextureStageStateFloat(IDirect3DDevice9* pDevice, DWORD stage, D3DTEXTURESTAGESTATETYPE type);

std::string GetSamplerStateName(D3DSAMPLERSTATETYPE state);
std::string GetSamplerStateValueText(D3DSAMPLERSTATETYPE state, DWORD value);

// "Undefined" (without a number) for a type the table lacks.
std::string GetTransformStateName(D3DTRANSFORMSTATETYPE type);
// The 16 values row by row as "%f", ", " between the values of a row and a line end after each row.
std::string MatrixToString(const D3DMATRIX& matrix);
