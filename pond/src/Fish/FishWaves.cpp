/*
 * Turns the fish's surface records into water disturbances and splash sounds. ReadTuning copies
 * three sets of strength and wait ranges from tuning keys into m_Ranges. Update makes one
 * countdown per record on its first call that finds records, then for each active record plays a
 * splash if it is a body and, once that record's countdown has run out, calls MakeWave to disturb
 * the water and restart the countdown with a random wait. Countdowns are matched to records by
 * position, so records must keep their order between updates.
 */
#include "FishWaves.h"

#include "FishGoalChooser.h"

#include "Engine/Sound/SoundObject.h"
#include "Engine/Tuning/TuningFields.h"
#include "Engine/Utils/FloatMath.h"
#include "Water/WaterSurface.h"

#include <algorithm>

namespace
{
using Ranges = CFishWaves::SRanges;
const TuningField<Ranges> kEmergeKeys[] = {
    {"FishWaveEmergeWeightFrom", &Ranges::WeightFrom},
    {"FishWaveEmergeWeightTo", &Ranges::WeightTo},
    {"FishWaveEmergeTimeFrom", &Ranges::TimeFrom},
    {"FishWaveEmergeTimeTo", &Ranges::TimeTo},
};
const TuningField<Ranges> kDiveKeys[] = {
    {"FishWaveDiveWeightFrom", &Ranges::WeightFrom},
    {"FishWaveDiveWeightTo", &Ranges::WeightTo},
    {"FishWaveDiveTimeFrom", &Ranges::TimeFrom},
    {"FishWaveDiveTimeTo", &Ranges::TimeTo},
};
const TuningField<Ranges> kTouchKeys[] = {
    {"FishWaveTouchWeightFrom", &Ranges::WeightFrom},
    {"FishWaveTouchWeightTo", &Ranges::WeightTo},
    {"FishWaveTouchTimeFrom", &Ranges::TimeFrom},
    {"FishWaveTouchTimeTo", &Ranges::TimeTo},
};

constexpr int32_t kFaceDummy = 0;
constexpr int32_t kBodyDummy = 1;
// Index 2 of m_Ranges, used for every dummy number other than face and body.
constexpr size_t kFinRanges = 2;
}  // namespace

CFishWaves::CFishWaves(TuningControl& tuning, CLeastUsedRandomSelector<SoundObject*>& splashes)
    : m_Tuning(tuning), m_Splashes(splashes)
{
}

void CFishWaves::ReadTuning()
{
    ReadTuningFields(m_Tuning, kEmergeKeys, m_Ranges[kFaceDummy]);
    ReadTuningFields(m_Tuning, kDiveKeys, m_Ranges[kBodyDummy]);
    ReadTuningFields(m_Tuning, kTouchKeys, m_Ranges[kFinRanges]);
}

void CFishWaves::Update(const std::vector<FishDummyState>& records, CWaterSurface& water)
{
    if (m_Timers.empty())
    {
        for (size_t i = 0; i < records.size(); ++i)
        {
            m_Timers.push_back(std::make_unique<CLocalTimer>(1.0f, 0.0f, GetGlobalTimer()));
            // With speed -1 the timer counts down, so GetTime reaches 0 or below once the drawn
            // wait has passed.
            m_Timers.back()->SetSpeed(-1.0f);
        }
    }
    // Records beyond the countdowns made on the first call are skipped until Reset.
    const size_t count = std::min(records.size(), m_Timers.size());
    for (size_t i = 0; i < count; ++i)
    {
        const FishDummyState& record = records[i];
        if (!record.Active)
            continue;
        // The splash does not wait for the countdown; it plays on every update in which a body
        // record is active.
        if (record.DummyIndex == kBodyDummy && !m_Splashes.GetItems().empty())
        {
            if (SoundObject* const splash = m_Splashes.PickNext())
                splash->PlayBuffer(false);
        }
        if (m_Timers[i]->GetTime() <= 0.0)
            MakeWave(record, *m_Timers[i], water);
    }
}

void CFishWaves::MakeWave(const FishDummyState& record, CLocalTimer& timer, CWaterSurface& water)
{
    // Any other dummy number counts as a fin.
    const bool known = record.DummyIndex == kFaceDummy || record.DummyIndex == kBodyDummy;
    // Example: dummy number 5 is neither face nor body, so it uses m_Ranges[2], the fin ranges.
    const SRanges& ranges = m_Ranges[known ? static_cast<size_t>(record.DummyIndex) : kFinRanges];
    // The weight is drawn first, then the wait.
    const float weight = RandomRange(ranges.WeightFrom, ranges.WeightTo);
    const float delay = RandomRange(ranges.TimeFrom, ranges.TimeTo);
    timer.SetTime(delay);
    water.Disturb(D3DXVECTOR3(record.Position[0], record.Position[1], record.Position[2]), weight);
}
