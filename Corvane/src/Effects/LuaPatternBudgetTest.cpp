// The pattern budget gives out its steps until they are spent, refuses work once its deadline has
// passed (found within one stretch between clock readings), and stays refused.
#include "LuaPatternBudget.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using Clock = CLuaPatternBudget::Clock;

// How many single steps the budget gives before it refuses one (at most limit).
uint64_t StepsUntilRefused(CLuaPatternBudget& budget, uint64_t limit)
{
    uint64_t spent = 0;
    while (spent < limit && budget.Spend(1))
        ++spent;
    return spent;
}
}  // namespace

TEST(LuaPatternBudget, GivesItsStepsThenRefuses)
{
    CLuaPatternBudget budget;
    budget.Restart(1000, Clock::now() + std::chrono::hours(1));
    EXPECT_TRUE(budget.Spend(600));
    EXPECT_FALSE(budget.Spend(401)) << "more than is left";
    EXPECT_EQ(CLuaPatternBudget::EBound::Steps, budget.GetBoundHit());
    EXPECT_FALSE(budget.Spend(0)) << "once refused, always refused";

    budget.Restart(1000, Clock::now() + std::chrono::hours(1));
    EXPECT_TRUE(budget.Spend(1000)) << "all of it";
    EXPECT_EQ(0u, budget.GetStepsLeft());
    EXPECT_FALSE(budget.Spend(1));
    EXPECT_EQ(CLuaPatternBudget::EBound::Steps, budget.GetBoundHit());
}

TEST(LuaPatternBudget, RefusesWorkPastTheDeadline)
{
    constexpr uint64_t kPlenty = 100 * CLuaPatternBudget::kStepsBetweenClockReadings;
    CLuaPatternBudget budget;
    budget.Restart(kPlenty, Clock::now() - std::chrono::milliseconds(1));
    EXPECT_LE(StepsUntilRefused(budget, kPlenty), CLuaPatternBudget::kStepsBetweenClockReadings);
    EXPECT_EQ(CLuaPatternBudget::EBound::Time, budget.GetBoundHit());
    EXPECT_FALSE(budget.Spend(0));

    budget.Restart(kPlenty, Clock::now() - std::chrono::milliseconds(1));
    EXPECT_FALSE(budget.Spend(kPlenty)) << "one large piece of work reads the clock too";
    EXPECT_EQ(CLuaPatternBudget::EBound::Time, budget.GetBoundHit());

    budget.Restart(kPlenty, Clock::now() + std::chrono::hours(1));
    EXPECT_EQ(kPlenty, StepsUntilRefused(budget, kPlenty)) << "a deadline ahead stops nothing";
    EXPECT_EQ(CLuaPatternBudget::EBound::None, budget.GetBoundHit());
}
