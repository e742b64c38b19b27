// The state-cache self-check: random changes through the cache, each read back from the device.
#include "Engine/Graphics/DeviceManager.h"

#include "DeviceStateTables.h"
#include "Engine/Utils/Log.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The internal-error lines of the state-cache self-check: fixed numbers, so that a log read next to older
// logs keeps meaning the same check.
enum EVerifyErrorLine : unsigned
{
    kVerifyLineNoDevice = 96,
};

void LogVerifyError(EVerifyErrorLine line)
{
    LogInternalError("Corvane\\src\\Graphics\\VerifyDeviceStateCache", line);
}

// The stages whose states the check changes.
constexpr DWORD kCheckedStages = 4;
// Own pushes open at most, leaving room below the manager's limit for a caller's levels.
constexpr uint32_t kMaxOwnPushes = 9;

DWORD RandomFloat01()
{
    // rand() / RAND_MAX lies in 0 to 1 inclusive; the float's bits are returned because float
    // states are passed to Direct3D as a DWORD.
    const float value = static_cast<float>(rand()) / RAND_MAX;
    DWORD bits = 0;
    // memcpy copies the bit pattern without converting the value, so 1.0f is not returned as 1.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

DWORD RandomBits()
{
    // Two rand() results fill the high and low 16 bits of one 32-bit value.
    return (static_cast<DWORD>(rand() & 0xFFFF) << 16) | static_cast<DWORD>(rand() & 0xFFFF);
}

DWORD RandomValue(EStateRange range, DWORD minimum, DWORD maximum)
{
    switch (range)
    {
    case EStateRange::Bool:
        return rand() & 1;
    case EStateRange::Enum:
        // The range is inclusive: with minimum 1 and maximum 3, rand() % 3 adds 0 to 2.
        return minimum + static_cast<DWORD>(rand()) % (maximum - minimum + 1);
    case EStateRange::Bits:
        return RandomBits();
    case EStateRange::Float01:
        return RandomFloat01();
    }
    // Reached only for a range kind the switch does not list.
    return minimum;
}

std::string NameOr(const char* name, DWORD number)
{
    // Without a name, the state's number is logged as a signed decimal.
    return name ? std::string(name) : std::to_string(static_cast<int>(number));
}

// One random change; true when the device then holds the cached value.
bool CheckTextureStageChange(CDeviceManager& manager, IDirect3DDevice9* pDevice)
{
    // One of the first kCheckedStages stages, 0 to 3.
    const DWORD stage = static_cast<DWORD>(rand()) % kCheckedStages;
    const STextureStageStateInfo& info =
        g_ManagedTextureStageStates[static_cast<size_t>(rand()) % std::size(g_ManagedTextureStageStates)];
    manager.SetTextureStageState(stage, info.eType, RandomValue(info.eRange, info.uMin, info.uMax));

    // The manager's cached value is compared with what the device reports for the same state.
    const DWORD cached = manager.GetTextureStageState(stage, info.eType);
    DWORD actual = 0;
    pDevice->GetTextureStageState(stage, info.eType, &actual);
    if (cached == actual)
        return true;
    LogPrint(GlobalLog,
             "Error: TextureStageState values not equal(Stage: %u; State: %s; ManagerValue: %s; DeviceValue: %s)\n",
             static_cast<unsigned>(stage), NameOr(FindTextureStageStateName(info.eType), info.eType).c_str(),
             FormatTemp("%i", static_cast<int>(cached)), FormatTemp("%i", static_cast<int>(actual)));
    return false;
}

bool CheckRenderStateChange(CDeviceManager& manager, IDirect3DDevice9* pDevice)
{
    const SRenderStateInfo& info =
        g_ManagedRenderStates[static_cast<size_t>(rand()) % std::size(g_ManagedRenderStates)];
    manager.SetRenderState(info.eState, RandomValue(info.eRange, info.uMin, info.uMax));

    const DWORD cached = manager.GetRenderState(info.eState);
    DWORD actual = 0;
    pDevice->GetRenderState(info.eState, &actual);
    if (cached == actual)
        return true;
    LogPrint(GlobalLog, "Error: RenderState values not equal(State: %s; ManagerValue: %s; DeviceValue: %s)\n",
             NameOr(FindRenderStateName(info.eState), info.eState).c_str(), FormatTemp("%i", static_cast<int>(cached)),
             FormatTemp("%i", static_cast<int>(actual)));
    return false;
}
}

uint32_t VerifyDeviceStateCache(uint32_t passes, uint32_t changesPerPass)
{
    CDeviceManager* const pManager = CDeviceManager::GetInstance();
    IDirect3DDevice9* const pDevice = pManager ? pManager->GetDevice() : nullptr;
    if (!pDevice)
    {
        LogVerifyError(kVerifyLineNoDevice);
        return 0;
    }

    uint32_t differences = 0;
    uint32_t ownPushes = 0;
    // Each pass makes changesPerPass random changes, about half of them texture-stage states and
    // half render states, and then sometimes moves the push level.
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        for (uint32_t change = 0; change < changesPerPass; ++change)
        {
            const bool equal = (rand() & 1) ? CheckTextureStageChange(*pManager, pDevice)
                                            : CheckRenderStateChange(*pManager, pDevice);
            differences += equal ? 0 : 1;
        }
        // About one pass in ten moves the level; the others continue straight to the next pass.
        if (rand() % 10 != 0)
            continue;
        // A push needs room in the own-push budget and a free level below kLevelCount; otherwise
        // only a level this function pushed is popped, never one of the caller's.
        if ((rand() & 1) && ownPushes < kMaxOwnPushes && pManager->GetStateLevel() + 1 < CDeviceManager::kLevelCount)
        {
            pManager->PushStates();
            ++ownPushes;
        }
        else if (ownPushes > 0)
        {
            pManager->PopStates();
            --ownPushes;
        }
    }
    // The caller's levels are left as they were found.
    for (; ownPushes > 0; --ownPushes)
        pManager->PopStates();
    // The number of changes whose cached and device values differed, which is also 0 when there
    // was no device.
    return differences;
}
