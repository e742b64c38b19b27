// What the cpuid instruction tells about the processor, as the lines of the system information log.
// The instruction is reached through a function so that other processors can be described too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CpuidRegisters
{
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

using CpuidFunction = CpuidRegisters (*)(uint32_t leaf);

// The cpuid instruction of this processor.
CpuidRegisters ReadCpuid(uint32_t leaf);

// "CPU: <brand> (<vendor>)\n" or "CPU: <vendor>\n", then " features: ...\n" when any is present.
std::vector<std::string> DescribeProcessor(CpuidFunction cpuid);
