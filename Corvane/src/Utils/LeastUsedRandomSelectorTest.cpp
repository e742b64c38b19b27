// Fair random choice: least used first, never the same twice in a row, each item once per block,
// on the runtime's generator written out from a fixed seed.
#include "Engine/Utils/LeastUsedRandomSelector.h"

#include "LcgRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Each test seeds with this value so its picks repeat from run to run.
constexpr uint32_t kSeed = 20261215;

// Holds items 0..count-1, so each item equals its index.
CLeastUsedRandomSelector<int> MakeSelector(int count)
{
    CLeastUsedRandomSelector<int> selector;
    for (int i = 0; i < count; ++i)
        selector.AddItem(i);
    return selector;
}

std::vector<int> Picks(CLeastUsedRandomSelector<int>& selector, int count)
{
    std::vector<int> picks;
    for (int i = 0; i < count; ++i)
        picks.push_back(selector.PickNext());
    return picks;
}
}  // namespace

TEST(LeastUsedRandomSelector, WorkedExampleOfThreeItems)
{
    const CScopedLcgRandom random(kSeed);
    // Replays the same draws the selector consumes, so each expected pick is computed beside the
    // real one.
    CLcgSequence draws(kSeed);
    CLeastUsedRandomSelector<std::string> selector;
    for (const char* item : {"A", "B", "C"})
        selector.AddItem(item);

    std::vector<std::string> open = {"A", "B", "C"};
    // With all uses tied, the draw modulo 3 indexes the items in the order they were added.
    const std::string first = open[draws.Next() % 3];
    EXPECT_EQ(first, selector.PickNext()) << "uniform over all three";
    open.erase(std::find(open.begin(), open.end(), first));
    const std::string second = open[draws.Next() % 2];
    EXPECT_EQ(second, selector.PickNext()) << "uniform over the two unused, in the order they were added";
    open.erase(std::find(open.begin(), open.end(), second));
    // The selector still consumes a draw when there is one candidate, so the replay skips one to
    // stay in step.
    draws.Next();
    EXPECT_EQ(open[0], selector.PickNext()) << "the one unused item is the only candidate";
    std::vector<std::string> usedOnce = {"A", "B", "C"};
    usedOnce.erase(std::find(usedOnce.begin(), usedOnce.end(), open[0]));
    // After one use each, all three tie; the last pick is left out, and the draw modulo 2 chooses
    // between the rest in the order they were added.
    EXPECT_EQ(usedOnce[draws.Next() % 2], selector.PickNext()) << "the last pick is left out of a tie";
    EXPECT_EQ(4, selector.GetUseCounts()[0] + selector.GetUseCounts()[1] + selector.GetUseCounts()[2]);
}

TEST(LeastUsedRandomSelector, OneItemIsPickedEveryTime)
{
    const CScopedLcgRandom random(kSeed);
    CLeastUsedRandomSelector<int> selector;
    selector.AddItem(7);
    // The no-repeat rule cannot leave out the only item.
    for (int pick = 1; pick <= 5; ++pick)
    {
        EXPECT_EQ(7, selector.PickNext());
        EXPECT_EQ(pick, selector.GetUseCounts()[0]);
    }
}

// Two items alternate strictly; with more, every block of n picks from the first is a permutation.
TEST(LeastUsedRandomSelector, EveryBlockUsesEachItemOnceAndNoneTwiceInARow)
{
    const CScopedLcgRandom random(kSeed);
    for (const int count : {2, 3, 7, 33})
    {
        CLeastUsedRandomSelector<int> selector = MakeSelector(count);
        const std::vector<int> picks = Picks(selector, count * 10);
        // Consecutive picks never match.
        for (size_t i = 1; i < picks.size(); ++i)
            ASSERT_NE(picks[i - 1], picks[i]) << count << " items, pick " << i;
        // Each slice of count picks, once sorted, must be exactly 0..count-1.
        for (size_t block = 0; block < picks.size(); block += count)
        {
            std::vector<int> items(picks.begin() + block, picks.begin() + block + count);
            std::sort(items.begin(), items.end());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(i, items[i]) << count << " items, block from pick " << block;
        }
    }
}

TEST(LeastUsedRandomSelector, EmptyGivesTheZeroItem)
{
    const CScopedLcgRandom random(kSeed);
    CLeastUsedRandomSelector<int> numbers;
    // An empty selector returns a value-initialized item and reports index 0.
    EXPECT_EQ(0, numbers.PickNext());
    EXPECT_EQ(0, numbers.GetCurrentIndex());
    CLeastUsedRandomSelector<const int*> pointers;
    EXPECT_EQ(nullptr, pointers.PickNext());
    EXPECT_EQ(0, pointers.GetCurrentIndex());
}

TEST(LeastUsedRandomSelector, ItemsAddedLaterArePickedFirst)
{
    const CScopedLcgRandom random(kSeed);
    CLeastUsedRandomSelector<int> selector = MakeSelector(3);
    Picks(selector, 4);
    selector.AddItem(3);
    selector.AddItem(4);
    // The test expects -1 as the current index after items are added.
    EXPECT_EQ(-1, selector.GetCurrentIndex());
    // The newcomers have no uses, so they come before the three items already used.
    std::vector<int> newcomers = Picks(selector, 2);
    std::sort(newcomers.begin(), newcomers.end());
    EXPECT_EQ((std::vector<int>{3, 4}), newcomers);
}

TEST(LeastUsedRandomSelector, CandidatesLeaveTheExclusionsEmpty)
{
    const CScopedLcgRandom random(kSeed);
    CLeastUsedRandomSelector<int> selector = MakeSelector(3);
    const int last = selector.PickNext();
    // After one pick the two unused items are the candidates, and the exclusions are left empty
    // afterwards.
    const std::vector<int> candidates = selector.GetCandidates();
    EXPECT_TRUE(selector.GetExcluded().empty());
    EXPECT_EQ(2u, candidates.size());
    EXPECT_EQ(candidates.end(), std::find(candidates.begin(), candidates.end(), last));
}

TEST(LeastUsedRandomSelector, ACopyPicksOnItsOwn)
{
    const CScopedLcgRandom random(kSeed);
    CLeastUsedRandomSelector<int> original = MakeSelector(4);
    Picks(original, 2);
    CLeastUsedRandomSelector<int> copy = original;
    const std::vector<int> countsBefore = original.GetUseCounts();
    const int lastBefore = original.GetCurrentIndex();
    // Reseeding before the copy's picks and again before the original's gives both the same draws,
    // so equal picks show that the copy carried the use counts and the last index.
    CScopedLcgRandom::Reseed(kSeed + 1);
    const std::vector<int> copyPicks = Picks(copy, 6);
    EXPECT_EQ(countsBefore, original.GetUseCounts()) << "the copy's picks leave the original alone";
    EXPECT_EQ(lastBefore, original.GetCurrentIndex());
    CScopedLcgRandom::Reseed(kSeed + 1);
    EXPECT_EQ(copyPicks, Picks(original, 6)) << "the copy took the whole state: same draws, same picks";
}
