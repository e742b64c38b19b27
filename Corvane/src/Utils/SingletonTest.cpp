/*
 * Tests the singleton template. Instances are made on first GetInstance. ResetSingletons destroys
 * them newest first, including instances a destructor makes along the way. Exchange and replace
 * swap the current instance. CloseSingletons stops further creation for good. Each case resets
 * before and after so that no case sees another's instances.
 */
#include "Engine/Utils/Singleton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Each destructor appends its name here, so a test reads the destruction order off this string.
std::string g_Journal;

class CFirst : public singleton<CFirst>
{
public:
    ~CFirst() { g_Journal += "first "; }
};

class CSecond : public singleton<CSecond>
{
public:
    ~CSecond() { g_Journal += "second "; }
};

// Its destructor uses another singleton, as a pool tells the device manager.
class CThird : public singleton<CThird>
{
public:
    ~CThird()
    {
        g_Journal += "third ";
        CFirst::GetInstance();
    }
};

TEST(Singleton, MadeOnceOnFirstUse)
{
    ResetSingletons();
    EXPECT_EQ(nullptr, CFirst::PeekInstance());
    CFirst* const first = CFirst::GetInstance();
    EXPECT_NE(nullptr, first);
    EXPECT_EQ(first, CFirst::GetInstance());
    EXPECT_EQ(first, CFirst::PeekInstance());
    ResetSingletons();
}

TEST(Singleton, ResetDestroysTheNewestFirstAndLaterUseMakesNewOnes)
{
    ResetSingletons();
    g_Journal.clear();
    // Made in the order second, third, first, so reset meets them as first, third, second.
    CSecond::GetInstance();
    CThird::GetInstance();
    CFirst::GetInstance();
    ResetSingletons();
    // The third, going after the newer first, makes a first again; that one is destroyed too.
    EXPECT_EQ("first third first second ", g_Journal);
    EXPECT_EQ(nullptr, CFirst::PeekInstance());
    EXPECT_EQ(nullptr, CSecond::PeekInstance());
    EXPECT_NE(nullptr, CSecond::GetInstance());
    ResetSingletons();
}

TEST(Singleton, ExchangeKeepsThePreviousAndReplaceDeletesIt)
{
    ResetSingletons();
    g_Journal.clear();
    CFirst* const original = CFirst::GetInstance();
    auto other = std::make_unique<CFirst>();
    CFirst* const pOther = other.get();
    std::unique_ptr<CFirst> previous = CFirst::ExchangeInstance(std::move(other));
    EXPECT_EQ(original, previous.get());
    EXPECT_EQ(pOther, CFirst::GetInstance());
    // Exchange hands ownership back without deleting anything, so no destructor has run yet.
    EXPECT_EQ("", g_Journal);
    CFirst::ReplaceInstance(std::move(previous));
    EXPECT_EQ("first ", g_Journal) << "the exchanged-in instance is deleted";
    EXPECT_EQ(original, CFirst::PeekInstance());
    ResetSingletons();
}

// The child exits with 0 only if, after closing, both Peek and Get return null.
TEST(SingletonDeathTest, ClosedForGoodAtProcessEnd)
{
    // Run in a child process: closing is for good.
    EXPECT_EXIT(
        {
            CFirst::GetInstance();
            CloseSingletons();
            const bool gone = CFirst::PeekInstance() == nullptr && CFirst::GetInstance() == nullptr;
            std::exit(gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace
