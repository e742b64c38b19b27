/*
 * Checks three things: holders share one count, a copied object starts its own count at zero, and
 * the last holder to let go deletes the object.
 */
#include "Engine/Utils/RefCounter.h"

#include <gtest/gtest.h>

namespace
{
struct Tracked : RefCounter
{
    explicit Tracked(int& deaths) : deaths(deaths) {}
    ~Tracked() override { ++deaths; }
    int& deaths;
};

TEST(RefCounter, LastHolderDeletesAndCopiesStartAtZero)
{
    int deaths = 0;
    Tracked* object = new Tracked(deaths);
    EXPECT_EQ(0, object->GetRefCount());
    {
        CountedRef<Tracked> first(object);
        CountedRef<Tracked> second = first;
        EXPECT_EQ(2, object->GetRefCount());
        Tracked copy(*object);
        EXPECT_EQ(0, copy.GetRefCount()) << "the count is not copied";
        first.Reset();
        EXPECT_EQ(0, deaths) << "one holder is left";
        EXPECT_EQ(1, object->GetRefCount());
    }
    // The stack copy dies at the end of the scope, and the heap object dies when second, its last
    // holder, is destroyed.
    EXPECT_EQ(2, deaths) << "the copy, and the object with its last holder";
}
} // namespace
