/*
 * Tests ComRef against CCounted, an object whose count starts at 1 and which sets a flag and
 * deletes itself on its last Release. The tests fix which operations add a reference (a raw
 * pointer given to the constructor, copying) and which take one over (Attach, moving, filling
 * through the address operator). They also fix which give one back (Reset, assigning null, leaving
 * scope), and check Detach, IsOnlyReference and CountReferences.
 */
#include "Engine/Utils/ComRef.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// A COM-style object that counts its references, says when the last one goes and then deletes
// itself.
class CCounted
{
public:
    // The flag is held by reference and still read after the object is gone, so it must outlive
    // the object.
    explicit CCounted(bool& freed) : m_Freed(freed) {}
    // Virtual so that delete this in Release destroys a CCountedChild completely.
    virtual ~CCounted() = default;
    unsigned long AddRef() { return ++m_uCount; }
    unsigned long Release()
    {
        if (--m_uCount != 0)
            return m_uCount;
        // Set before the delete, because m_Freed is a member of the object being deleted.
        m_Freed = true;
        delete this;
        return 0;
    }
    unsigned long Count() const { return m_uCount; }

private:
    unsigned long m_uCount = 1;  // as made by a Create call
    bool& m_Freed;
};

// A Create-style function with an out parameter.
void CreateCounted(bool& freed, CCounted** out)
{
    *out = new CCounted(freed);
}

TEST(ComRef, AttachTakesOverTheCallersReferenceAndResetGivesItBack)
{
    bool freed = false;
    CCounted* const object = new CCounted(freed);
    ComRef<CCounted> ref;
    ref.Attach(object);
    EXPECT_EQ(1u, object->Count()) << "attaching adds no reference";
    EXPECT_EQ(object, ref.Get());
    ref.Reset();
    EXPECT_TRUE(freed);
    EXPECT_FALSE(ref);
    ref.Reset();  // empty: nothing to release
}

TEST(ComRef, MadeFromAPointerItHoldsAReferenceOfItsOwn)
{
    bool freed = false;
    ComRef<CCounted> caller;
    caller.Attach(new CCounted(freed));
    CCounted* const object = caller.Get();
    {
        // Built from a raw pointer, it adds a reference: the count is 2 here and back to 1 when it
        // leaves scope.
        const ComRef<CCounted> ref(object);
        EXPECT_EQ(2u, object->Count());
    }
    EXPECT_EQ(1u, object->Count());
    EXPECT_FALSE(freed);
}

TEST(ComRef, CopiesAddAndMovesCarryTheReference)
{
    bool freed = false;
    CCounted* const object = new CCounted(freed);
    ComRef<CCounted> first;
    first.Attach(object);
    ComRef<CCounted> copy = first;
    EXPECT_EQ(2u, object->Count());
    ComRef<CCounted> moved = std::move(copy);
    EXPECT_EQ(2u, object->Count());
    EXPECT_FALSE(copy);
    first = moved;
    EXPECT_EQ(2u, object->Count()) << "assigning the same object keeps the count";
    // first gives back one reference, leaving a count of 1. Replacing moved with an empty ref
    // gives back the last one, which frees the object.
    first = nullptr;
    moved = ComRef<CCounted>();
    EXPECT_TRUE(freed);
}

TEST(ComRef, AddressOfFillsAnOutParameterAfterDroppingTheOldObject)
{
    bool oldFreed = false;
    bool newFreed = false;
    ComRef<CCounted> ref;
    CreateCounted(oldFreed, &ref);
    // Taking the address releases the held object before the callee writes a new one into it.
    CreateCounted(newFreed, &ref);
    EXPECT_TRUE(oldFreed) << "the object held before is released";
    EXPECT_EQ(1u, ref->Count()) << "the callee's reference is taken as it is";
    CCounted* const detached = ref.Detach();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(newFreed) << "a detached reference belongs to the caller";
    ComRef<CCounted> caller;
    caller.Attach(detached);
    caller.Reset();
    EXPECT_TRUE(newFreed);
}

// A derived interface, as a texture is a base texture.
class CCountedChild : public CCounted
{
public:
    using CCounted::CCounted;
};

TEST(ComRef, CountsReferencesAndHandsADerivedReferenceOn)
{
    bool freed = false;
    ComRef<CCountedChild> child;
    child.Attach(new CCountedChild(freed));
    CCountedChild* const object = child.Get();
    EXPECT_TRUE(child.IsOnlyReference());
    ComRef<CCountedChild> copy = child;
    EXPECT_EQ(2u, CountReferences(object));
    EXPECT_FALSE(child.IsOnlyReference());

    // Moving a derived ref into a base ref converts the pointer and adds no reference.
    ComRef<CCounted> base = std::move(child);
    EXPECT_FALSE(child);
    EXPECT_EQ(object, base.Get());
    EXPECT_EQ(2u, CountReferences(object)) << "the reference moves, none is added";
    EXPECT_EQ(0u, CountReferences<CCounted>(nullptr));
    base.Reset();
    EXPECT_TRUE(copy.IsOnlyReference());
    EXPECT_FALSE(freed);
    copy.Reset();
    EXPECT_TRUE(freed);
}
}  // namespace
