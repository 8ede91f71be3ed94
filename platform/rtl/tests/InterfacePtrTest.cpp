// Reference counting of IPtr through assignment: from itself, from a pointer
// that lives inside the object being released, and between two holders of
// one object.

#include "rtl/Interfaces.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Next() hands out the holder itself, not a copy, so a test can assign through it, or read and
// move a pointer that lives inside the object.
struct ICounted : IInterface {
    KX_INTERFACE(ICounted, IInterface, "{6A0F3C5E-91B2-4D7E-A8C4-3E5B7D9F1A20}");
    virtual IPtr<ICounted>& Next() = 0;
};

class TCounted : public TInterfacedObject, public ICounted {
public:
    // The counter belongs to the test and must outlive the objects, since the destructor still
    // writes to it.
    explicit TCounted(int* alive) : alive_(alive) { ++*alive_; }
    ~TCounted() override { --*alive_; }
    KX_INTERFACES(ICounted)
    IPtr<ICounted>& Next() override { return next_; }

private:
    int* alive_;
    IPtr<ICounted> next_;
};

TEST(InterfacePtr, SelfAssignmentKeepsTheObjectAndItsCount)
{
    int alive = 0;
    {
        IPtr<ICounted> p(new TCounted(&alive));
        IPtr<ICounted>& same = p;
        p = same;
        ASSERT_TRUE(p);
        EXPECT_EQ(static_cast<TCounted*>(p.get())->refCount(), 1);
        // Source and target are one holder here, so a move that emptied its source last would
        // leave p empty.
        p = std::move(same);
        ASSERT_TRUE(p);
        EXPECT_EQ(static_cast<TCounted*>(p.get())->refCount(), 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(InterfacePtr, AssigningFromInsideTheReleasedObject)
{
    int alive = 0;
    {
        IPtr<ICounted> head(new TCounted(&alive));
        head->Next() = IPtr<ICounted>(new TCounted(&alive));
        ASSERT_EQ(alive, 2);
        head = head->Next(); // the old head goes, and with it the pointer read
        ASSERT_TRUE(head);
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(static_cast<TCounted*>(head.get())->refCount(), 1);

        head->Next() = IPtr<ICounted>(new TCounted(&alive));
        // The source sits in the object that this assignment destroys, so its pointer has to be
        // taken out before the old head is released.
        head = std::move(head->Next());
        ASSERT_TRUE(head);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(InterfacePtr, MoveBetweenTwoHoldersOfOneObjectDropsOneReference)
{
    int alive = 0;
    {
        IPtr<ICounted> a(new TCounted(&alive));
        IPtr<ICounted> b = a;
        EXPECT_EQ(static_cast<TCounted*>(a.get())->refCount(), 2);
        // The count starts at 2. b gives up its reference and a ends with one, so the count must
        // fall to 1, neither staying at 2 nor reaching 0.
        a = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(static_cast<TCounted*>(a.get())->refCount(), 1);
        a = nullptr;
        EXPECT_EQ(alive, 0);
    }
}

} // namespace
