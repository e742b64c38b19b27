/*
 * Turns the current fish group's dummy records into water disturbances and splash sounds. Each
 * record position owns a countdown timer, made on the first update for as many records as that
 * update holds. An active record whose timer has run out disturbs the water at its position and
 * restarts its timer with a random wait. An active body dummy plays a splash on every update in
 * which it is active.
 */
#include "App/FishWaves.h"

#include "App/PondwickApp.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/FloatMath.h"
#include "Fish/AquaSystem.h"
#include "Water/WaterSurface.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Picks the word in the tuning keys: index 0 is Emerge, 1 is Dive, and any other index is Touch.
const char* WaveKind(int32_t dummyIndex)
{
    switch (dummyIndex)
    {
    case 0:
        return "Emerge";
    case 1:
        return "Dive";
    default:
        return "Touch";
    }
}

constexpr int32_t kBodyDummy = 1;
}  // namespace

CFishWaves::CFishWaves(TuningControl& tuning, CLeastUsedRandomSelector<SoundObject*>& splashes)
    : m_Tuning(tuning), m_Splashes(splashes)
{
}

void CFishWaves::Update(const std::vector<FishDummyState>& records, CWaterSurface& water)
{
    if (m_Timers.empty())
    {
        for (size_t i = 0; i < records.size(); ++i)
        {
            m_Timers.push_back(std::make_unique<CLocalTimer>(1.0f, 0.0f, GetGlobalTimer()));
            // The timer runs backward, so its time falls until the check below fires at 0 or less.
            m_Timers.back()->SetSpeed(-1.0f);
        }
    }
    // Records beyond the timers made on the first update are skipped.
    const size_t count = std::min(records.size(), m_Timers.size());
    for (size_t i = 0; i < count; ++i)
    {
        const FishDummyState& record = records[i];
        if (!record.Active)
            continue;
        if (record.DummyIndex == kBodyDummy && !m_Splashes.GetItems().empty())
        {
            if (SoundObject* const splash = m_Splashes.PickNext())
                splash->PlayBuffer(false);
        }
        if (m_Timers[i]->GetTime() <= 0.0)
            MakeWave(record, *m_Timers[i], water);
    }
}

// Keys are built from the kind, so Dive gives FishWaveDiveWeightFrom and FishWaveDiveTimeTo. The
// weight goes to Disturb, and the drawn delay is this record's wait before its next wave.
void CFishWaves::MakeWave(const FishDummyState& record, CLocalTimer& timer, CWaterSurface& water)
{
    const char* const kind = WaveKind(record.DummyIndex);
    const auto read = [this, kind](const char* format) {
        char key[64];
        std::snprintf(key, sizeof key, format, kind);
        return m_Tuning.ReadValue(key);
    };
    // The weight is drawn first, then the wait.
    const float weight = RandomRange(read("FishWave%sWeightFrom"), read("FishWave%sWeightTo"));
    const float delay = RandomRange(read("FishWave%sTimeFrom"), read("FishWave%sTimeTo"));
    timer.SetTime(delay);
    water.Disturb(D3DXVECTOR3(record.Position[0], record.Position[1], record.Position[2]), weight);
}

// Without fish or water nothing surfaces.
void CPondwickApp::RenderFishWaves()
{
    if (m_pAquaSystem && m_pWater->GetSurface())
        m_FishWaves.Update(m_pAquaSystem->CurrentGroupDummyStates(), *m_pWater->GetSurface());
}
