// The underwater fog: the groups' linear fog ("FogEnable", "FogColorR", "FogColorG", "FogColorB"
// from 0 to 255 a channel, "FogStart", "FogEnd"), read at set-up and again on a panel edit; and two
// ranges read the first time and kept for the run, their edits waiting for the next start: the
// fish's ("Fog.FishWithoutShader.Start"/".End") and the caustic layer's ("Fog.Caustic.*", read the
// first time the caustic is ready).
//   CUnderwaterFog fog(tuning);
//   fog.ReadTuning();
//   fog.ReadRanges(causticReady);   // at set-up and on a panel edit
//   fog.SetGroupStates(manager);    // the underwater groups
//   fog.SetFishRange(manager);      // the fish
#pragma once

#include <optional>
#include <utility>

class CDeviceManager;
class TuningControl;

// The start and the end of a linear fog.
using FogRange = std::pair<float, float>;

struct SFogTuning
{
    float enable = 0;
    float colorR = 0;
    float colorG = 0;
    float colorB = 0;
    float start = 0;
    float end = 0;
};

class CUnderwaterFog
{
public:
    explicit CUnderwaterFog(TuningControl& tuning) : m_Tuning(tuning) {}

    void ReadTuning();
    void ReadRanges(bool causticReady);

    // Fog on or off, its colour, the linear table mode and its range.
    void SetGroupStates(CDeviceManager& manager) const;
    // Nothing before the range is read.
    void SetFishRange(CDeviceManager& manager) const;
    // Null before the caustic was ready at a reading.
    const FogRange* GetCausticRange() const { return m_CausticRange ? &*m_CausticRange : nullptr; }

private:
    TuningControl& m_Tuning;
    SFogTuning m_Settings;
    std::optional<FogRange> m_FishRange;
    std::optional<FogRange> m_CausticRange;
};

void SetFogRange(CDeviceManager& manager, const FogRange& range);
