// The description of the machine that the renderer writes to its log at every start (date, processor,
// clock, Windows, rights, screen saver), and the description of a Direct3D adapter.
#pragma once

#include "Engine/System/ProcessorInfo.h"

#include <windows.h>

#include <d3d9.h>

#include <cstdint>

// CallNtPowerInformation's shape, so that the processor clock can be asked of another source.
using PowerInformationFunction = LONG(WINAPI*)(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputSize,
                                                PVOID output, ULONG outputSize);

// The sources LogSystemInfo asks; the defaults are the system's own.
struct SystemInfoSources
{
    CpuidFunction cpuid = ReadCpuid;
    PowerInformationFunction powerInformation = nullptr;
};

void LogSystemInfo();
void LogSystemInfo(const SystemInfoSources& sources);

// The clock lines: one per processor, or the measured clock when the power information fails.
void LogProcessorClock(PowerInformationFunction powerInformation);

// The adapter lines of the capability report; videoMemory in bytes.
void LogAdapterIdentifier(const D3DADAPTER_IDENTIFIER9& identifier, uint32_t videoMemory);
