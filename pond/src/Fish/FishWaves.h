// Surfacing fish ring the water. Once a frame every surface record of the fish group in view that
// is active pushes the water at its place whenever its own countdown has run out, with a random
// strength, and then waits a random time; which tuning keys give the strength and the wait depends
// on the dummy (face "Emerge", body "Dive", fin "Touch"). A body record is active only in the
// update in which its fish surfaced: that update also plays a splash.
//   CFishWaves waves(tuning, splashSelector);
//   waves.ReadTuning();                                           // at set-up and at every edit
//   waves.Update(aquaSystem.CurrentGroupDummyStates(), water);   // once a frame
//   waves.Reset();                                                // with the scene
#pragma once

#include "Engine/Utils/LeastUsedRandomSelector.h"
#include "Engine/Utils/LocalTimer.h"

#include <array>
#include <memory>
#include <vector>

struct FishDummyState;
class CWaterSurface;
class SoundObject;
class TuningControl;

class CFishWaves
{
public:
    // Both borrowed: they must outlive the waves. An empty selector plays no splash.
    CFishWaves(TuningControl& tuning, CLeastUsedRandomSelector<SoundObject*>& splashes);

    // The "FishWave..." keys of the three kinds; the waves are made of what was read last.
    void ReadTuning();

    // The frame's waves. The first call that finds records makes one countdown per record; records
    // beyond that count make no waves. A countdown keeps running while its record is inactive, so
    // a dummy that comes back after a pause makes its first wave at once.
    void Update(const std::vector<FishDummyState>& records, CWaterSurface& water);
    // The countdowns go with the scene; the next records make new ones.
    void Reset() { m_Timers.clear(); }
    size_t GetTimerCount() const { return m_Timers.size(); }

    // A kind's ranges of the strength and of the wait after the wave.
    struct SRanges
    {
        float WeightFrom = 0;
        float WeightTo = 0;
        float TimeFrom = 0;
        float TimeTo = 0;
    };

private:
    void MakeWave(const FishDummyState& record, CLocalTimer& timer, CWaterSurface& water);

    TuningControl& m_Tuning;
    CLeastUsedRandomSelector<SoundObject*>& m_Splashes;
    // Face, body and fin, as the dummies are numbered.
    std::array<SRanges, 3> m_Ranges{};
    // Each counts down from the wait its last wave drew.
    std::vector<std::unique_ptr<CLocalTimer>> m_Timers;
};
