// The adapter lines of the start-up log and the video memory figure they report.
#include "Engine/D3DApplication.h"

#include "Engine/Log.h"
#include "NeighbourServices.h"

uint32_t CD3DApplication::GetVideoMemory()
{
    return ChooseVideoMemory(m_nVideoMemory);
}

void CD3DApplication::LogAdapterIdentifier(D3DADAPTER_IDENTIFIER9 identifier)
{
    LogPrint(GlobalLog, "Adapter description: %s\n", identifier.Description);
    const float megabytes = GetVideoMemory() * (1.0f / 1048576.0f);
    LogPrint(GlobalLog, "Free video memory: %uMB\n", static_cast<unsigned>(megabytes));
    LogPrint(GlobalLog, "Chipset VendorId: %u(%x)\n", static_cast<unsigned>(identifier.VendorId),
             static_cast<unsigned>(identifier.VendorId));
    LogPrint(GlobalLog, "Chipset DeviceId: %u(%x)\n", static_cast<unsigned>(identifier.DeviceId),
             static_cast<unsigned>(identifier.DeviceId));
    LogPrint(GlobalLog, "Chipset SubSysId: %u(%x)\n", static_cast<unsigned>(identifier.SubSysId),
             static_cast<unsigned>(identifier.SubSysId));
    LogPrint(GlobalLog, "Chipset Revision: %u(%x)\n", static_cast<unsigned>(identifier.Revision),
             static_cast<unsigned>(identifier.Revision));
    LogPrint(GlobalLog, "Driver description: %s\n", identifier.Driver);
    LogPrint(GlobalLog, "Driver WHQLLevel: %u\n", static_cast<unsigned>(identifier.WHQLLevel));
    const DWORD high = static_cast<DWORD>(identifier.DriverVersion.HighPart);
    const DWORD low = identifier.DriverVersion.LowPart;
    LogPrint(GlobalLog, "Product ID: %u\n", static_cast<unsigned>(high >> 16));
    LogPrint(GlobalLog, "Version: %u.%u\n", static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 16));
    LogPrint(GlobalLog, "Build: %u\n", static_cast<unsigned>(low & 0xFFFF));
}
