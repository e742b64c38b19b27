/*
 * Tests how Object turns a record's matrix frames into a frame interval, a frame table and
 * keyframe times, and how playback then moves the local matrix as a testing clock advances. Each
 * case builds an object with MakeObjectRecord from a list of frame times in milliseconds and an
 * animation end, then checks what the object derived or what it logged. Playback checks attach the
 * object under a root, start it with PlayAnimation and sample it after At. At sets the clock and
 * runs the root's update, so objects whose matrix is read after At are added as children first.
 */
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Object.h"

#include "LogCapture.h"
#include "SceneTestRecords.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One record layout and what the object should derive from it: the step between table entries in
// milliseconds, the table mapping each step from the first key to a key index, and the key times
// in seconds.
struct SFrameTableCase
{
    const char* name;
    std::vector<int32_t> times;
    int32_t animationEnd;
    float interval;
    // One entry per step: in "a gap of two steps" the times {0, 100, 300} with step 100 give
    // entries for 0, 100, 200 and 300 ms, so the entry for 200 ms still points at key 1.
    std::vector<int32_t> table;
    std::vector<float> keyTimes;
};

TEST(ObjectAnimation, FrameTablesFromRecords)
{
    // With an animation end of 0 the expected interval and every key time are 0, yet the table
    // still holds one entry per key.
    const SFrameTableCase cases[] = {
        {"thirty a second", {0, 33, 66}, 66, 33.333332f, {0, 1, 2}, {0, 0.033f, 0.067f}},
        {"40 ms steps", {0, 40, 80}, 80, 40, {0, 1, 2}, {0, 0.04f, 0.08f}},
        {"two keys", {0, 100}, 100, 100, {0, 1}, {0, 0.1f}},
        {"a gap of two steps", {0, 100, 300}, 300, 100, {0, 1, 1, 2}, {0, 0.1f, 0.3f}},
        {"no animation end", {0, 100}, 0, 0, {0, 1}, {0, 0}},
        {"gaps of 32 and 34 ms", {0, 32, 66}, 66, 33, {0, 1, 2}, {0, 0.033f, 0.066f}},
        // Faults of the data: the step comes from the smallest positive gap, writes past the table
        // are dropped and the key times keep rising by one interval.
        {"equal times", {0, 0, 100}, 100, 100, {0, 1}, {0, 0.1f, 0.2f}},
        {"times out of order", {100, 0, 50}, 50, 50, {0, 1}, {0, 0.05f, 0.1f}},
        {"times of opposite signs further apart than 32 bits hold", {-2000000000, 2000000000}, 0, 0, {0, 1}, {0, 0}},
    };
    for (const SFrameTableCase& c : cases)
    {
        // The case name is also the object's name, so any failure message points at the record
        // that produced it.
        const Object object(MakeObjectRecord(c.name, c.times, c.animationEnd));
        EXPECT_FLOAT_EQ(c.interval, object.GetFrameInterval()) << c.name;
        EXPECT_EQ(c.table, object.GetFrameTable()) << c.name;
        // ASSERT rather than EXPECT, so the indexed loop below never reads past the object's key
        // times when the counts differ.
        ASSERT_EQ(c.keyTimes.size(), object.GetKeyframeTimes().size()) << c.name;
        // The tolerance absorbs rounding in values such as 0.033, which stands for 33 ms in
        // seconds.
        for (size_t i = 0; i < c.keyTimes.size(); ++i)
            EXPECT_NEAR(c.keyTimes[i], object.GetKeyframeTimes()[i], 1e-6f) << c.name << " key " << i;
    }
}

// A record with no frames logs an error and keeps zero keys, yet still leaves a finite local
// matrix.
TEST(ObjectAnimation, RecordsWithoutUsableMatricesAreLogged)
{
    const CLogCapture capture;
    const Object empty(MakeObjectRecord("empty", {}, 0));
    EXPECT_TRUE(capture.Contains("Error: object empty has no matrix frame")) << capture.Text();
    EXPECT_EQ(0, empty.GetKeyframeCount());
    EXPECT_TRUE(IsFiniteMatrix(empty.GetLocalMatrix()));

    // Frame 0 gets four extra values, 20 in all; frame 1 is cut to 13 values and the last of them
    // is set to NaN.
    ScenePack::ObjectProperties record = MakeObjectRecord("odd", {0, 100}, 100);
    ScenePack::Matrix& longer = *record.mutable_matrixframe(0)->mutable_matrix();
    for (int i = 0; i < 4; ++i)
        longer.add_values(99);
    ScenePack::Matrix& shorter = *record.mutable_matrixframe(1)->mutable_matrix();
    shorter.mutable_values()->Truncate(13);
    shorter.set_values(12, std::numeric_limits<float>::quiet_NaN());
    const Object odd(record);
    EXPECT_TRUE(capture.Contains("Error: object odd has a frame matrix without 16 finite values")) << capture.Text();
    // Only the first 16 values count, so the trailing 99s never reach _44 and it keeps the 1 read
    // from the record.
    EXPECT_EQ(1.0f, odd.GetKeyframeMatrices()[0]._44) << "the first 16 values";
    EXPECT_TRUE(IsFiniteMatrix(odd.GetKeyframeMatrices()[1]));
}

// A table that would need more than a million entries collapses to a single entry and logs why. In
// the cases below, {0, 1, 999999} needs 1000000 entries with a step of 1 and is kept, while {0, 1,
// 1000000} would need one more and collapses.
TEST(ObjectAnimation, KeysTooFarApartForTheirStepKeepATableOfOneEntry)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> times;
        size_t entries;
    } cases[] = {
        {"a million entries", {0, 1, 999999}, 1000000},
        {"one entry more", {0, 1, 1000000}, 1},
        {"more entries than 32 bits count", {-2000000000, -1999999999, 0, 2000000000}, 1},
        {"two billion entries", {0, 1, 2000000000}, 1},
    };
    for (const auto& c : cases)
    {
        CTestingClock clock;
        Object root("root");
        const CLogCapture capture;
        // The animation end is the last key time, so the table has to reach the farthest key.
        Object track(MakeObjectRecord(c.name, c.times, c.times.back()));
        EXPECT_EQ(c.entries, track.GetFrameTable().size()) << c.name;
        // The error must appear exactly when the table was cut to one entry, and never for the
        // million-entry track.
        EXPECT_EQ(c.entries == 1, capture.Contains(std::string("Error: object ") + c.name +
                                                   " has keys too far apart for its frame table; the table keeps one entry\n"))
            << c.name << ": " << capture.Text();
        // Collapsing the table keeps every key.
        EXPECT_EQ(static_cast<int>(c.times.size()), track.GetKeyframeCount()) << c.name;

        // The track still plays, within its table.
        root.AddChild(&track);
        // This loops the range from 0 to 1000 ms without end, and the sample half a second later
        // has to stay finite even with a one-entry table.
        track.PlayAnimation(0, 1000, 1.0f, -1, false, false, 0);
        clock.SetTime(0.5);
        root.Update();
        EXPECT_TRUE(IsFiniteMatrix(track.GetLocalMatrix())) << c.name;
    }
}

// Fixture for the playback tests. It has a clock the tests set by hand and a root whose update
// pass evaluates every attached child.
class CPlayback : public ::testing::Test
{
protected:
    CTestingClock m_Clock;
    Object m_Root{"root"};

    // Moves the clock to the time and runs the update pass.
    void At(double seconds)
    {
        m_Clock.SetTime(seconds);
        m_Root.Update();
    }
};

// The helper's keys lie at x = 0, 10 and 20 for times 0, 1000 and 2000 ms. At 0.5 s the position
// is 500 ms, which puts x at 5 and progress at 500 / 2000 = 0.25. At 2.5 s the endless loop wraps
// back to 500 ms.
TEST_F(CPlayback, KeysInterpolateAlongTheRange)
{
    Object walker(MakeObjectRecord("walker", {0, 1000, 2000}, 2000));
    m_Root.AddChild(&walker);
    // The object is marked static before playing, to show that PlayAnimation clears the mark.
    walker.SetStatic(true);
    walker.PlayAnimation(0, 2000, 1.0f, -1, false, false, 0);
    EXPECT_FALSE(walker.IsStatic()) << "playing makes a static object dynamic";
    At(0.5);
    EXPECT_NEAR(5.0f, walker.GetLocalMatrix()._41, 1e-4f);
    EXPECT_NEAR(500.0f, walker.GetAnimationTime(), 1e-2f);
    EXPECT_NEAR(0.25f, walker.GetAnimationProgress(), 1e-5f);
    At(1.5);
    EXPECT_NEAR(15.0f, walker.GetLocalMatrix()._41, 1e-4f);
    At(2.5);
    EXPECT_NEAR(5.0f, walker.GetLocalMatrix()._41, 1e-4f) << "loops endlessly";
    EXPECT_TRUE(walker.IsAnimationPlaying(false));
}

// Both tracks play the range from 0 to 1000 ms once. The sixth argument decides where a finished
// loop comes to rest: the rewinding track returns to x = 0, while the other keeps key 1 at x = 10
// even though its animation time reads 0.
TEST_F(CPlayback, FiniteLoopsEndAtTheStartOrTheEnd)
{
    Object rewinding(MakeObjectRecord("rewinding", {0, 1000, 2000}, 2000));
    Object staying(MakeObjectRecord("staying", {0, 1000, 2000}, 2000));
    m_Root.AddChild(&rewinding);
    m_Root.AddChild(&staying);
    rewinding.PlayAnimation(0, 1000, 1.0f, 1, false, true, 0);
    staying.PlayAnimation(0, 1000, 1.0f, 1, false, false, 0);
    At(0.5);
    // At 1.2 s both single loops have already run past their 1000 ms end.
    At(1.2);
    EXPECT_FALSE(rewinding.IsAnimationPlaying(false));
    EXPECT_NEAR(0.0f, rewinding.GetLocalMatrix()._41, 1e-5f);
    EXPECT_NEAR(10.0f, staying.GetLocalMatrix()._41, 1e-5f);
    EXPECT_EQ(0.0f, staying.GetAnimationTime());
}

// A range whose end lies before its start still runs forward from the start: 1500 + 250 = 1750 ms
// at 0.25 s. At 0.75 s the position would be 2250, beyond the last key at 2000, so the matrix
// holds the last key, x = 20.
TEST_F(CPlayback, RangesBackwardsAndEmpty)
{
    Object track(MakeObjectRecord("track", {0, 1000, 2000}, 2000));
    m_Root.AddChild(&track);
    track.PlayAnimation(1500, 500, 1.0f, -1, false, false, 0);
    At(0.25);
    EXPECT_NEAR(1750.0f, track.GetAnimationTime(), 1e-2f) << "from 1.5 s for 2 - 1 seconds";
    At(0.75);
    EXPECT_NEAR(20.0f, track.GetLocalMatrix()._41, 1e-4f) << "past the end: the last key";

    // The objects from here on are never attached to the root, so only the playing flags and the
    // log are checked for them.
    Object still(MakeObjectRecord("still", {0, 1000}, 1000));
    still.SetStatic(true);
    still.PlayAnimation(700, 700, 1.0f, -1, false, false, 0);
    EXPECT_FALSE(still.IsAnimationPlaying(false)) << "from == to starts nothing";
    EXPECT_FALSE(still.IsStatic()) << "...yet makes the object dynamic";
    Object keyless("keyless");
    Object child(MakeObjectRecord("child", {0, 1000}, 1000));
    keyless.AddChild(&child);
    // The fifth argument makes the call recurse, so the child starts playing even though its
    // keyless parent refuses to.
    keyless.PlayAnimation(0, 1000, 1.0f, -1, true, false, 0);
    EXPECT_FALSE(keyless.IsAnimationPlaying(false)) << "fewer than two keys start nothing";
    EXPECT_TRUE(child.IsAnimationPlaying(false)) << "...yet the call recurses";

    // Unlike 1500 → 500 on a 2000 ms track, the range 3000 → 1000 on a 1000 ms track has no
    // length. It is refused, logged, and leaves progress at 0.
    const CLogCapture capture;
    Object shortTrack(MakeObjectRecord("short", {0, 1000}, 1000));
    shortTrack.PlayAnimation(3000, 1000, 1.0f, -1, false, false, 0);
    EXPECT_FALSE(shortTrack.IsAnimationPlaying(false)) << "a length of 1 - 2 seconds is refused";
    EXPECT_TRUE(capture.Contains("Object short: the animation from 3000 to 1000 ms has no length")) << capture.Text();
    EXPECT_EQ(0.0f, shortTrack.GetAnimationProgress());
}

// SetAnimated(false, false) keeps a recursive PlayAnimation away from the frozen object and from
// everything below it. A recursive SetAnimationSpeed, however, still reaches the grandchild.
TEST_F(CPlayback, RecursionReachesOnlyAnimatedChildren)
{
    Object parent(MakeObjectRecord("parent", {0, 1000}, 1000));
    Object animated(MakeObjectRecord("animated", {0, 1000}, 1000));
    Object frozen(MakeObjectRecord("frozen", {0, 1000}, 1000));
    Object belowFrozen(MakeObjectRecord("below", {0, 1000}, 1000));
    parent.AddChild(&animated);
    parent.AddChild(&frozen);
    frozen.AddChild(&belowFrozen);
    frozen.SetAnimated(false, false);
    parent.PlayAnimation(0, 1000, 2.0f, -1, true, false, 0);
    EXPECT_TRUE(animated.IsAnimationPlaying(false));
    EXPECT_FALSE(frozen.IsAnimationPlaying(false));
    EXPECT_FALSE(belowFrozen.IsAnimationPlaying(false));
    EXPECT_TRUE(parent.IsAnimationPlaying(false));
    EXPECT_FLOAT_EQ(2.0f, animated.GetAnimationSpeed());
    parent.SetAnimationSpeed(0.5f, true);
    EXPECT_FLOAT_EQ(0.5f, belowFrozen.GetAnimationSpeed());
    parent.StopAnimation(true, true);
    EXPECT_FALSE(parent.IsAnimationPlaying(true));
}

// Events sit at positions 0, 0.5 and 2.0 of the one-second range. The event at 2.0 is never
// reached, so 20 never fires. The event at 0 fires only when the position wraps past the range
// start, not when playback first evaluates.
TEST_F(CPlayback, EventsFireWhenThePositionPassesThem)
{
    Object clock(MakeObjectRecord("clock", {0, 1000}, 1000));
    m_Root.AddChild(&clock);
    std::vector<int32_t> fired;
    const auto record = [&fired](int32_t value, Object*, float) { fired.push_back(value); };
    clock.AddAnimationEvent(0.0f, record, 0);
    clock.AddAnimationEvent(0.5f, record, 5);
    clock.AddAnimationEvent(2.0f, record, 20);
    const CLogCapture capture;
    // An empty callback is refused with a log line, so no event at 0.7 ever fires.
    clock.AddAnimationEvent(0.7f, AnimationEvent::Callback(), 7);
    EXPECT_TRUE(capture.Contains("refused an animation event without a callback")) << capture.Text();
    clock.PlayAnimation(0, 1000, 1.0f, -1, false, false, 0);
    At(0.25);
    EXPECT_EQ(std::vector<int32_t>(), fired) << "the range start does not fire at the first evaluation";
    At(0.75);
    EXPECT_EQ(std::vector<int32_t>({5}), fired);
    At(1.25);
    EXPECT_EQ(std::vector<int32_t>({5, 0}), fired) << "the start fires when the position wraps";
    At(1.75);
    EXPECT_EQ(std::vector<int32_t>({5, 0, 5}), fired);
}

// The blend starts from the pose set just before the call, x = -10, and lasts one second. At 0.5 s
// the expected value is 0, halfway between -10 and key 1 at x = 10. At 1.5 s the blend is over and
// the range restarts from its start, so the position of 500 ms gives x = 5.
TEST_F(CPlayback, BlendingStartsFromThePoseItHad)
{
    Object swimmer(MakeObjectRecord("swimmer", {0, 1000, 2000}, 2000));
    m_Root.AddChild(&swimmer);
    D3DXMATRIX pose;
    D3DXMatrixTranslation(&pose, -10, 0, 0);
    swimmer.SetLocalMatrix(pose);
    swimmer.PlayAnimationBlended(0, 2000, 1.0f, 1.0f, -1, false, false, 0);
    At(0.5);
    EXPECT_NEAR(-10.0f * 0.5f + 10.0f * 0.5f, swimmer.GetLocalMatrix()._41, 1e-4f) << "half way to key 1";
    At(1.5);
    EXPECT_NEAR(5.0f, swimmer.GetLocalMatrix()._41, 1e-4f) << "the blend ended; the range runs from its start";
}

// Reversing flips both the matrices and the times: keys at {0, 1000, 3000} ms become {0, 2, 3} s,
// since key 1 now sits 3000 - 1000 ms from the start. Reversing back restores key 0 at x = 0.
TEST_F(CPlayback, ReversedKeysRunBackwards)
{
    Object track(MakeObjectRecord("track", {0, 1000, 3000}, 3000));
    track.SetReversed(true);
    EXPECT_TRUE(track.IsReversed());
    EXPECT_EQ(20.0f, track.GetKeyframeMatrices()[0]._41);
    EXPECT_NEAR(2.0f, track.GetKeyframeTimes()[1], 1e-6f);
    track.SetReversed(false);
    EXPECT_EQ(0.0f, track.GetKeyframeMatrices()[0]._41);
    track.ClearKeyframes();
    EXPECT_FALSE(track.HasKeyframeAnimation());
}

// Keys at 0, 33 and 66 ms with an end of 5000 ms. Every sample up to 4.9 s must stay finite, and
// from then on the matrix holds the last key at x = 20.
TEST_F(CPlayback, AnEndBeyondTheKeysStaysInsideTheTable)
{
    Object track(MakeObjectRecord("track", {0, 33, 66}, 5000));
    m_Root.AddChild(&track);
    track.PlayAnimation(0, 5000, 1.0f, -1, false, false, 0);
    for (const double time : {0.01, 0.5, 2.0, 4.9})
    {
        At(time);
        EXPECT_TRUE(IsFiniteMatrix(track.GetLocalMatrix())) << time;
    }
    EXPECT_EQ(20.0f, track.GetLocalMatrix()._41);
}
}  // namespace
