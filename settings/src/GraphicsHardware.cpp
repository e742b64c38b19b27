/*
 * Answers the settings program's hardware questions through a Direct3D factory, with a fresh
 * object for each question. ReadFirstAdapter fills adapter 0's caps and identifier.
 * QueryVideoMemory picks an adapter from the stored CurMonitor value and asks WMI before
 * DirectDraw. MakeHardwareFacts reduces these results to the facts the default settings are chosen
 * by.
 */
#include "GraphicsHardware.h"

#include "Engine/System/VideoMemory.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Registry.h"

#include <cstdlib>

namespace
{
// Asks one question of a Direct3D object that lives only for it; false without Direct3D.
template <typename Question>
bool AskDirect3D(const Direct3DFactory& createDirect3D, Question&& question)
{
    ComRef<IDirect3D9> direct3D;
    // Attach takes the factory's reference, so the object lives only as long as this question.
    direct3D.Attach(createDirect3D());
    return direct3D && question(*direct3D);
}
}  // namespace

IDirect3D9* CreateSystemDirect3D()
{
    return Direct3DCreate9(D3D_SDK_VERSION);
}

bool ReadFirstAdapter(const Direct3DFactory& createDirect3D, D3DCAPS9& caps, D3DADAPTER_IDENTIFIER9& identifier)
{
    return AskDirect3D(createDirect3D, [&](IDirect3D9& direct3D) {
        direct3D.GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
        direct3D.GetAdapterIdentifier(0, 0, &identifier);
        return true;
    });
}

UINT ChooseMemoryAdapter(bool stored, const std::string& curMonitorText, UINT adapterCount)
{
    if (!stored || curMonitorText.size() < 2)
        return 0;
    // The number's sign is kept, so a negative index is as far out of range as a huge one.
    const long long index = strtoll(curMonitorText.c_str() + 2, nullptr, 10);
    return index >= 0 && index < static_cast<long long>(adapterCount) ? static_cast<UINT>(index) : 0;
}

uint32_t QueryVideoMemory(const Direct3DFactory& createDirect3D)
{
    uint32_t memory = 0;
    AskDirect3D(createDirect3D, [&](IDirect3D9& direct3D) {
        std::string curMonitor;
        const bool stored =
            SUCCEEDED(RegistryReadString(HKEY_LOCAL_MACHINE, kProductSettingsKey, "CurMonitor", curMonitor, true));
        const UINT adapter = ChooseMemoryAdapter(stored, curMonitor, direct3D.GetAdapterCount());
        GetAdapterMemoryWmi(direct3D.GetAdapterMonitor(adapter), &memory);
        return true;
    });
    // A zero from WMI falls back to DirectDraw, which also happens when there is no Direct3D at
    // all.
    return memory != 0 ? memory : GetDirectDrawVideoMemory();
}

GraphicsHardwareFacts MakeHardwareFacts(const D3DCAPS9& caps, const D3DADAPTER_IDENTIFIER9& identifier,
                                        uint32_t videoMemory)
{
    GraphicsHardwareFacts facts;
    // Whole MiB, rounded down: 256 MiB plus 12345 bytes gives 256.
    facts.videoMemoryMiB = videoMemory >> 20;
    facts.pixelShaderVersion =
        10 * D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion) + D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion);
    facts.vendorId = identifier.VendorId;
    return facts;
}
