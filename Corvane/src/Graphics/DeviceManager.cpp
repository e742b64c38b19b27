/*
 * Caches the render, texture-stage and sampler states of one Direct3D 9 device. A Set reaches the
 * device only when its value differs from the cache, and the Get methods answer from the cache.
 * PushStates opens a level; PopStates rolls back every state first changed at that level, on the
 * device and in the cache, and then restores the shaders saved for it. Registered listeners hear
 * of a device loss before each reset. After a successful reset, the cache goes back to the tables'
 * defaults.
 */
#include "Engine/Graphics/DeviceManager.h"

#include "DeviceStateTables.h"
#include "Engine/Graphics/DeviceLossListener.h"
#include "Engine/Utils/Log.h"

#include <dxerr9.h>

#include <algorithm>

namespace
{
// The internal-error lines of the device manager: fixed numbers, so that a log read next to older logs
// keeps meaning the same check.
enum EDeviceManagerErrorLine : unsigned
{
    kDeviceManagerLineRenderStateOutOfRange = 94,
    kDeviceManagerLineTextureStageStateOutOfRange = 105,
    kDeviceManagerLineSamplerStateOutOfRange = 116,
    kDeviceManagerLineGetRenderStateOutOfRange = 127,
    kDeviceManagerLineGetTextureStageStateOutOfRange = 137,
    kDeviceManagerLineGetSamplerStateOutOfRange = 147,
    kDeviceManagerLinePushTooDeep = 157,
    kDeviceManagerLinePopWithoutPush = 170,
    kDeviceManagerLineResetWithoutDevice = 213,
};

void LogDeviceManagerError(EDeviceManagerErrorLine line)
{
    LogInternalError("Corvane\\src\\Graphics\\DeviceManager", line);
}

// Levels run from 0, the level before any push, up to kLevelCount - 1.
constexpr uint32_t kMaxPushes = CDeviceManager::kLevelCount - 1;
}

CDeviceManager::CDeviceManager()
{
    const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    m_Transforms.fill(identity);
    // D3DLIGHTTYPE has no value 0, so a zeroed entry would hold no valid light type.
    for (SLightEntry& entry : m_Lights)
        entry.Light.Type = D3DLIGHT_POINT;
}

CDeviceManager::~CDeviceManager() = default;

void CDeviceManager::SetDevice(IDirect3DDevice9* pDevice)
{
    m_pDevice = pDevice;
    WriteDefaultStates();
}

// Only the cache is written, not the device. Stage and sampler entries sit at index unit * count +
// type.
void CDeviceManager::WriteDefaultStates()
{
    for (const SRenderStateInfo& info : g_ManagedRenderStates)
        m_RenderStates.Values[info.eState] = info.uDefault;
    for (const SRenderStateInfo& info : g_OtherRenderStates)
        m_RenderStates.Values[info.eState] = info.uDefault;

    for (uint32_t stage = 0; stage < kTextureStageCount; ++stage)
    {
        const auto write = [&](const STextureStageStateInfo& info) {
            // kStageNumber stands for the stage's own index, so stage 3 takes 3; stage 0 always
            // takes uStage0Default.
            const DWORD other = info.uOtherDefault == kStageNumber ? stage : info.uOtherDefault;
            m_TextureStageStates.Values[stage * kTextureStageStateCount + info.eType] =
                stage == 0 ? info.uStage0Default : other;
        };
        std::for_each(std::begin(g_ManagedTextureStageStates), std::end(g_ManagedTextureStageStates), write);
        std::for_each(std::begin(g_OtherTextureStageStates), std::end(g_OtherTextureStageStates), write);
    }

    for (uint32_t sampler = 0; sampler < kSamplerCount; ++sampler)
        for (const SSamplerStateInfo& info : g_SamplerStates)
            m_SamplerStates.Values[sampler * kSamplerStateCount + info.eType] = info.uDefault;
}

template <uint32_t Count>
bool CDeviceManager::SStateTable<Count>::Set(uint32_t level, uint32_t entry, DWORD value)
{
    // An equal value returns false, so no record is made and the caller makes no device call.
    if (Values[entry] == value)
        return false;
    // Only the first change of an entry at a level records the old value. For example, 5 set to 7
    // and then 9 at level 1 keeps the record (entry, 5). The Changed mark holds records to one per
    // entry.
    if (!Changed[level][entry])
    {
        Changed[level][entry] = 1;
        Records[level][RecordCount[level]++] = {entry, Values[entry]};
    }
    Values[entry] = value;
    return true;
}

template <uint32_t Count>
void CDeviceManager::SStateTable<Count>::Open(uint32_t level)
{
    // Entering a level drops the marks and records left from its last use.
    Changed[level].fill(0);
    RecordCount[level] = 0;
}

template <uint32_t Count>
template <typename Apply>
void CDeviceManager::SStateTable<Count>::Restore(uint32_t level, Apply apply)
{
    for (uint32_t i = 0; i < RecordCount[level]; ++i)
    {
        const SStateRecord& record = Records[level][i];
        // An entry already back at its old value needs no device call; apply runs before the cache
        // takes the value back.
        if (Values[record.uEntry] == record.uOldValue)
            continue;
        apply(record.uEntry, record.uOldValue);
        Values[record.uEntry] = record.uOldValue;
    }
}

void CDeviceManager::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (static_cast<uint32_t>(state) >= kRenderStateCount)
    {
        LogDeviceManagerError(kDeviceManagerLineRenderStateOutOfRange);
        return;
    }
    // The change is cached even without a device; the device hears only of real changes.
    if (m_RenderStates.Set(m_uLevel, state, value) && m_pDevice)
        m_pDevice->SetRenderState(state, value);
}

void CDeviceManager::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kTextureStageCount || static_cast<uint32_t>(type) >= kTextureStageStateCount)
    {
        LogDeviceManagerError(kDeviceManagerLineTextureStageStateOutOfRange);
        return;
    }
    if (m_TextureStageStates.Set(m_uLevel, stage * kTextureStageStateCount + type, value) && m_pDevice)
        m_pDevice->SetTextureStageState(stage, type, value);
}

void CDeviceManager::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= kSamplerCount || static_cast<uint32_t>(type) >= kSamplerStateCount)
    {
        LogDeviceManagerError(kDeviceManagerLineSamplerStateOutOfRange);
        return;
    }
    if (m_SamplerStates.Set(m_uLevel, sampler * kSamplerStateCount + type, value) && m_pDevice)
        m_pDevice->SetSamplerState(sampler, type, value);
}

DWORD CDeviceManager::GetRenderState(D3DRENDERSTATETYPE state) const
{
    if (static_cast<uint32_t>(state) >= kRenderStateCount)
    {
        LogDeviceManagerError(kDeviceManagerLineGetRenderStateOutOfRange);
        // An index out of range is logged and reads 0.
        return 0;
    }
    return m_RenderStates.Values[state];
}

DWORD CDeviceManager::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
{
    if (stage >= kTextureStageCount || static_cast<uint32_t>(type) >= kTextureStageStateCount)
    {
        LogDeviceManagerError(kDeviceManagerLineGetTextureStageStateOutOfRange);
        return 0;
    }
    return m_TextureStageStates.Values[stage * kTextureStageStateCount + type];
}

DWORD CDeviceManager::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
    if (sampler >= kSamplerCount || static_cast<uint32_t>(type) >= kSamplerStateCount)
    {
        LogDeviceManagerError(kDeviceManagerLineGetSamplerStateOutOfRange);
        return 0;
    }
    return m_SamplerStates.Values[sampler * kSamplerStateCount + type];
}

void CDeviceManager::PushStates()
{
    // A push past the last level is logged and opens no level.
    if (m_uLevel >= kMaxPushes)
    {
        LogDeviceManagerError(kDeviceManagerLinePushTooDeep);
        return;
    }
    ++m_uLevel;
    m_RenderStates.Open(m_uLevel);
    m_TextureStageStates.Open(m_uLevel);
    m_SamplerStates.Open(m_uLevel);
    // The new level starts with no shaders saved.
    m_SavedShaders[m_uLevel] = SSavedShaders();
}

void CDeviceManager::PopStates()
{
    if (m_uLevel == 0)
    {
        LogDeviceManagerError(kDeviceManagerLinePopWithoutPush);
        return;
    }
    // Without a device the cache still returns to the values the level began with.
    IDirect3DDevice9* const pDevice = m_pDevice;
    // Render, texture-stage and sampler states are restored in turn, then the shaders of the same
    // level, before the level drops by one.
    m_RenderStates.Restore(m_uLevel, [pDevice](uint32_t entry, DWORD value) {
        if (pDevice)
            pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(entry), value);
    });
    m_TextureStageStates.Restore(m_uLevel, [pDevice](uint32_t entry, DWORD value) {
        if (pDevice)
            pDevice->SetTextureStageState(entry / kTextureStageStateCount,
                                          static_cast<D3DTEXTURESTAGESTATETYPE>(entry % kTextureStageStateCount), value);
    });
    m_SamplerStates.Restore(m_uLevel, [pDevice](uint32_t entry, DWORD value) {
        if (pDevice)
            pDevice->SetSamplerState(entry / kSamplerStateCount,
                                     static_cast<D3DSAMPLERSTATETYPE>(entry % kSamplerStateCount), value);
    });
    RestoreShaders(m_uLevel);
    --m_uLevel;
}

void CDeviceManager::RegisterDeviceObject(IDeviceLossListener* pObject)
{
    m_DeviceObjects.push_back(pObject);
}

void CDeviceManager::UnregisterDeviceObject(IDeviceLossListener* pObject)
{
    m_DeviceObjects.remove(pObject);
}

void CDeviceManager::NotifyDeviceLost()
{
    for (IDeviceLossListener* const pObject : m_DeviceObjects)
        pObject->OnDeviceLost();
}

bool CDeviceManager::ResetDevice(D3DPRESENT_PARAMETERS* pParameters)
{
    // Listeners are told of the loss before the device is checked, so they hear of it even when
    // there is no device to reset.
    NotifyDeviceLost();
    if (!m_pDevice)
    {
        LogDeviceManagerError(kDeviceManagerLineResetWithoutDevice);
        return false;
    }
    const HRESULT hr = m_pDevice->Reset(pParameters);
    if (FAILED(hr))
    {
        LogPrint(GlobalLog, "FAILED to reset device: %s\n", DXGetErrorString9A(hr));
        // A failed reset logs the Direct3D error text and waits 500 ms before returning false.
        Sleep(500);
        return false;
    }
    // Reset puts the device's states back to their defaults, so the cache is rewritten to match;
    // the level is left as it was.
    SetDevice(m_pDevice);
    return true;
}
