/*
 * Writes a block of system facts to the global log in a fixed order: local time, processor lines,
 * per-core clock, Windows description, administrator rights and screensaver settings. A separate
 * routine logs a Direct3D 9 adapter identifier with a video memory figure. The cpuid and
 * power-information calls come in through SystemInfoSources so they can be replaced, and a null
 * power function falls back to the system's own call.
 */
#include "Engine/System/SystemInfo.h"

#include "Engine/System/WindowsEdition.h"
#include "Engine/Utils/CpuFrequency.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"
#include "Engine/Utils/TimeSource.h"

#include <powrprof.h>

#include <vector>

namespace
{
// One processor's answer to CallNtPowerInformation(ProcessorInformation).
struct ProcessorPowerInformation
{
    ULONG number;
    ULONG maxMhz;
    ULONG currentMhz;
    ULONG mhzLimit;
    ULONG maxIdleState;
    ULONG currentIdleState;
};
// The buffer is sized as processor count times this structure, so its layout must stay six 4-byte
// fields.
static_assert(sizeof(ProcessorPowerInformation) == 24, "the system fills 24 bytes per processor");

// Wraps CallNtPowerInformation in a function of the PowerInformationFunction type so it can serve
// as the default source.
LONG WINAPI CallSystemPowerInformation(POWER_INFORMATION_LEVEL level, PVOID input, ULONG inputSize, PVOID output,
                                   ULONG outputSize)
{
    return CallNtPowerInformation(level, input, inputSize, output, outputSize);
}

void LogLocalTime()
{
    SYSTEMTIME now = {};
    GetCurrentLocalTime(&now);
    // Day, month, year, day of week, then hour, minute and second, each padded to at least two
    // digits.
    LogPrint(GlobalLog, "Local date/time: %02u.%02u.%02u %02u %02u:%02u:%02u\n", now.wDay, now.wMonth, now.wYear,
             now.wDayOfWeek, now.wHour, now.wMinute, now.wSecond);
}

void LogProcessor(CpuidFunction cpuid)
{
    for (const std::string& line : DescribeProcessor(cpuid))
        LogPrint(GlobalLog, "%s", line.c_str());
}

void LogScreensaver()
{
    BOOL active = FALSE;
    if (SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0))
        LogPrint(GlobalLog, "Screensaver active: %s\n", active ? "yes" : "no");
    int timeout = 0;
    if (SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0))
        LogPrint(GlobalLog, "Screensaver timeout: %i\n", timeout);
}
}  // namespace

void LogProcessorClock(PowerInformationFunction powerInformation)
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    std::vector<ProcessorPowerInformation> processors;
    try
    {
        // A processor count too large to allocate ends the routine with nothing logged.
        processors.resize(system.dwNumberOfProcessors);
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    const ULONG size = static_cast<ULONG>(processors.size() * sizeof(ProcessorPowerInformation));
    const LONG status = powerInformation(ProcessorInformation, nullptr, 0, processors.data(), size);
    // Any nonzero status counts as failure.
    if (status != 0)
    {
        // On failure the megahertz figure from CCpuFrequency is logged instead, and the status
        // appears in lowercase hex without a prefix: 0xC0000022 prints as "c0000022".
        const int32_t megahertz = CCpuFrequency().m_iMegahertz;
        LogPrint(GlobalLog, "CallNtPowerInformation call failed (error: %x).\n", static_cast<unsigned>(status));
        LogPrint(GlobalLog, "CPU ~ %i Mhz.\n", static_cast<int>(megahertz));
        return;
    }
    for (size_t i = 0; i < processors.size(); ++i)
        LogPrint(GlobalLog, " core %i frequency: current %u Mhz, maximum %u Mhz\n", static_cast<int>(i),
                 static_cast<unsigned>(processors[i].currentMhz), static_cast<unsigned>(processors[i].maxMhz));
}

void LogSystemInfo(const SystemInfoSources& sources)
{
    LogLocalTime();
    LogProcessor(sources.cpuid);
    // A null power function is replaced by the system call.
    LogProcessorClock(sources.powerInformation != nullptr ? sources.powerInformation : CallSystemPowerInformation);
    LogPrint(GlobalLog, "%s\n", GetWindowsDescription().c_str());
    LogPrint(GlobalLog, "User has administrative rights: %s\n", IsUserAdmin() ? "yes" : "no");
    LogScreensaver();
}

void LogSystemInfo()
{
    LogSystemInfo(SystemInfoSources());
}

void LogAdapterIdentifier(const D3DADAPTER_IDENTIFIER9& identifier, uint32_t videoMemory)
{
    LogPrint(GlobalLog, "Adapter description: %s\n", identifier.Description);
    // Bytes become megabytes by a float multiply and truncation: 512 << 20 gives 512, while
    // 4289724415 rounds to the float 4289724416, exactly 4091 MB, one more than integer division
    // by 1048576 would give.
    const float megabytes = static_cast<float>(videoMemory) * (1.0f / 1048576.0f);
    LogPrint(GlobalLog, "Free video memory: %uMB\n", static_cast<unsigned>(megabytes));
    const struct
    {
        const char* name;
        DWORD value;
    } ids[] = {
        {"VendorId", identifier.VendorId},
        {"DeviceId", identifier.DeviceId},
        {"SubSysId", identifier.SubSysId},
        {"Revision", identifier.Revision},
    };
    for (const auto& id : ids)
        LogPrint(GlobalLog, "Chipset %s: %u(%x)\n", id.name, static_cast<unsigned>(id.value),
                 static_cast<unsigned>(id.value));
    LogPrint(GlobalLog, "Driver description: %s\n", identifier.Driver);
    LogPrint(GlobalLog, "Driver WHQLLevel: %u\n", static_cast<unsigned>(identifier.WHQLLevel));
    // The driver version splits into four 16-bit fields: HighPart (30 << 16) | 16 and LowPart (15
    // << 16) | 4660 give product 30, version 16.15 and build 4660.
    const uint32_t high = static_cast<uint32_t>(identifier.DriverVersion.HighPart);
    const uint32_t low = identifier.DriverVersion.LowPart;
    LogPrint(GlobalLog, "Product ID: %u\n", high >> 16);
    LogPrint(GlobalLog, "Version: %u.%u\n", high & 0xFFFFu, low >> 16);
    LogPrint(GlobalLog, "Build: %u\n", low & 0xFFFFu);
}
