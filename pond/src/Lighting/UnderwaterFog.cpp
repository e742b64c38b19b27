/*
 * Reads the underwater fog tuning and turns it into device render states. ReadTuning fills
 * m_Settings from the six keys in table order. ReadRanges fills each stored range only while it is
 * still empty, so later edits to those keys never reach it during the run. SetGroupStates and
 * SetFishRange then push the stored values to the device, and both set the range through
 * SetFogRange.
 */
#include "Lighting/UnderwaterFog.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/OverlayColor.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Tuning/TuningFields.h"

#include <string>

namespace
{
// The colour keys run from 0 to 255 a channel; dividing by this gives the 0 to 1 fraction that
// ChannelToByte takes, so 255 becomes 1.0.
constexpr float kChannelScale = 255.0f;

// In the control file's order (the order missing keys are created in).
const TuningField<SFogTuning> kFogKeys[] = {
    {"FogEnable", &SFogTuning::enable}, {"FogColorR", &SFogTuning::colorR}, {"FogColorG", &SFogTuning::colorG},
    {"FogColorB", &SFogTuning::colorB}, {"FogStart", &SFogTuning::start},   {"FogEnd", &SFogTuning::end},
};

// The range's start, then its end.
FogRange ReadFogRange(TuningControl& tuning, const std::string& prefix)
{
    // Reading the start in its own statement fixes the order: ".Start" is read before ".End".
    const float start = tuning.ReadValue(prefix + ".Start");
    return {start, tuning.ReadValue(prefix + ".End")};
}
}  // namespace

void CUnderwaterFog::ReadTuning()
{
    ReadTuningFields(m_Tuning, kFogKeys, m_Settings);
}

void CUnderwaterFog::ReadRanges(bool causticReady)
{
    // Only an empty range is read; once set, it stays for the run.
    if (!m_FishRange)
        m_FishRange = ReadFogRange(m_Tuning, "Fog.FishWithoutShader");
    // The caustic range waits for the first call made with causticReady true.
    if (causticReady && !m_CausticRange)
        m_CausticRange = ReadFogRange(m_Tuning, "Fog.Caustic");
}

void CUnderwaterFog::SetGroupStates(CDeviceManager& manager) const
{
    // Any value above zero turns fog on; zero or below turns it off.
    manager.SetRenderState(D3DRS_FOGENABLE, m_Settings.enable > 0.0f ? TRUE : FALSE);
    // Alpha is fixed at 0xFF, with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    const D3DCOLOR fog = 0xFF000000u | ChannelToByte(m_Settings.colorR / kChannelScale) << 16 |
                         ChannelToByte(m_Settings.colorG / kChannelScale) << 8 |
                         ChannelToByte(m_Settings.colorB / kChannelScale);
    manager.SetRenderState(D3DRS_FOGCOLOR, fog);
    manager.SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // This overwrites whatever fog range the device held before.
    SetFogRange(manager, {m_Settings.start, m_Settings.end});
}

void CUnderwaterFog::SetFishRange(CDeviceManager& manager) const
{
    // Before ReadRanges fills the range, the device keeps its previous range.
    if (m_FishRange)
        SetFogRange(manager, *m_FishRange);
}

void SetFogRange(CDeviceManager& manager, const FogRange& range)
{
    manager.SetRenderState(D3DRS_FOGSTART, FloatState(range.first));
    manager.SetRenderState(D3DRS_FOGEND, FloatState(range.second));
}
