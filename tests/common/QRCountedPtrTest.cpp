/*
 * Checks who owns a counted object and when it dies. The tracked classes add one to a shared
 * counter in their destructors, and the fixture sets that counter back to zero before its tests
 * run, so a test can read lifetimes as plain numbers. The slots are then copied, moved, reassigned
 * and emptied, and the results of the release calls are compared with the references that should
 * be left. Later tests hold an object through a base inside it and make creation fail. The last
 * test stands apart and covers bit numbers in the bit set.
 */
#include "QRBitSet.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRRefCounted.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

int32 gDestroyed = 0;

class TTracked : public TQRRefCounted {
public:
    TTracked() = default;
    // Records whether the object made before it was already gone when it was constructed.
    explicit TTracked(int32 destroyedBefore) : fSawOldGone(gDestroyed > destroyedBefore) {}
    ~TTracked() override { ++gDestroyed; }

    bool fSawOldGone = false;
};

class TThrowing : public TQRRefCounted {
public:
    // The body throws after the base has been built, so the base is destroyed again while a
    // destructor of TThrowing itself would not run.
    TThrowing() { throw std::runtime_error("refused"); }
};

class QRCountedPtrTest : public testing::Test {
protected:
    void SetUp() override { gDestroyed = 0; }
};

} // namespace

TEST_F(QRCountedPtrTest, AssigningItsOwnObjectKeepsTheCount)
{
    TQRCountedPtr<TTracked> slot;
    QRNewCounted<TTracked>(slot);
    // The count is one here. An assignment that released first and took its new reference
    // afterwards would delete the object it is about to store.
    slot.Assign(slot.Get());
    slot = slot;
    TTracked* raw = slot.Get();
    // raw is a borrowed copy without a reference of its own. Assigning the same object must
    // balance out, one reference taken and one given back.
    QRAssignCountedPtr(raw, slot.Get());
    EXPECT_EQ(gDestroyed, 0);
    // The slot still holds the creation reference and nothing more.
    EXPECT_EQ(slot.ReleaseAndClear(), 0);
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(QRCountedPtrTest, ReleaseAndClearOfAnEmptySlotAnswersZero)
{
    TQRCountedPtr<TTracked> slot;
    TTracked* raw = nullptr;
    EXPECT_EQ(slot.ReleaseAndClear(), 0);
    EXPECT_EQ(ReleaseAndClear(raw), 0);
    // The casts choose between the form for a raw pointer's address and the form for a slot's
    // address; a bare nullptr would fit both.
    EXPECT_EQ(ReleaseAndNull<TTracked>(static_cast<TTracked**>(nullptr)), 0);
    EXPECT_EQ(ReleaseAndNull<TTracked>(static_cast<TQRCountedPtr<TTracked>*>(nullptr)), 0);
    EXPECT_EQ(ReleaseAndNull(&raw), 0);
}

TEST_F(QRCountedPtrTest, CopiesShareAndTheLastReleaseDeletes)
{
    TQRCountedPtr<TTracked> first;
    QRNewCounted<TTracked>(first);
    TQRCountedPtr<TTracked> second(first);
    TQRCountedPtr<TQRRefCounted> base(second);
    // The move hands over the reference of second instead of adding one, so first, base and moved
    // hold three.
    TQRCountedPtr<TTracked> moved(std::move(second));
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_EQ(moved.Get(), first.Get());

    // A raw slot takes its own reference and gives it back through ReleaseAndNull.
    TTracked* raw = nullptr;
    QRAssignCountedPtr(raw, first.Get());
    // raw made it four references, and giving one back leaves three.
    EXPECT_EQ(ReleaseAndNull(&raw), 3);
    EXPECT_EQ(raw, nullptr);

    EXPECT_EQ(first.ReleaseAndClear(), 2);
    // Assigning an empty slot drops the reference of moved, which leaves base as the last owner.
    // The delete then goes through TQRRefCounted and still reaches the destructor of TTracked
    // because that is virtual.
    moved = TQRCountedPtr<TTracked>();
    EXPECT_EQ(gDestroyed, 0);
    base.Assign(nullptr);
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(QRCountedPtrTest, QueryInterfaceDefaultAnswersNoInterface)
{
    constexpr TQRInterfaceID kSome = {0x77A1EF6A, 0x524A, 0x4F43, {0x8A, 0x38, 0xC3, 0x8F, 0x70, 0x53, 0x9D, 0xE9}};
    TQRCountedPtr<TTracked> object;
    QRNewCounted<TTracked>(object);
    // out starts with its own address, so the check below can tell an untouched output from one
    // set to null.
    void* out = &out;
    EXPECT_EQ(object->QueryInterface(kSome, &out), kQRErrNoInterface);
    EXPECT_EQ(out, &out);
}

namespace {

// An interface that is not the object's first base: the pointer held is inside the object.
class IFace : public TQRRefCounted {
public:
    virtual int32 Answer() = 0;
};

class TBoth : public TQRSharedObject, public IFace {
public:
    // Calls through either base end in the one count that TQRSharedObject keeps. With two separate
    // counts, a release through IFace could not balance a reference taken through the other base.
    int32 AddRef() override { return TQRSharedObject::AddRef(); }
    int32 Release() override { return TQRSharedObject::Release(); }
    int32 Answer() override { return 42; }
    ~TBoth() override { ++gDestroyed; }
};

} // namespace

TEST_F(QRCountedPtrTest, HeldThroughAnInterfaceInsideTheObject)
{
    TQRCountedPtr<IFace> face;
    QRNewCounted<TBoth>(face);
    // Both sides go through void pointers because comparing an IFace pointer with a TBoth pointer
    // would first convert one to the other and find them equal.
    EXPECT_NE(static_cast<void*>(face.Get()), static_cast<void*>(static_cast<TBoth*>(face.Get())));
    TQRCountedPtr<IFace> copy(face);
    EXPECT_EQ(copy->Answer(), 42);
    face.ReleaseAndClear();
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(copy.ReleaseAndClear(), 0);
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(QRCountedPtrTest, CreationReleasesTheOldObjectFirst)
{
    TQRCountedPtr<TTracked> slot;
    QRNewCounted<TTracked>(slot);
    int32 before = gDestroyed;
    // before is 0 and goes to the constructor. Releasing the old object raises the counter to 1,
    // so 1 > 0 sets fSawOldGone.
    QRNewCounted<TTracked>(slot, before);
    ASSERT_NE(slot.Get(), nullptr);
    EXPECT_TRUE(slot->fSawOldGone);
    EXPECT_EQ(gDestroyed, 1);
}

TEST_F(QRCountedPtrTest, FailedCreationLeavesTheSlotNull)
{
    TQRCountedPtr<TTracked> slot;
    QRNewCounted<TTracked>(slot);
    QRMemMgr::FailAllocation(1);
    try {
        QRNewCounted<TTracked>(slot);
        ADD_FAILURE() << "no exception";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrNoMemory);
        EXPECT_STREQ(e.GetFile(), "QRCore\\PublicAPI\\QRCountedPtrHelper");
        EXPECT_EQ(e.GetLine(), 99);
    }
    QRMemMgr::FailAllocation(0);
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_EQ(gDestroyed, 1);

    // A constructor's own exception passes through; the slot stays empty and nothing leaks.
    TQRCountedPtr<TQRRefCounted> other;
    // The slot has the base type so that it can be offered a TTracked first and a TThrowing
    // afterwards.
    QRNewCounted<TTracked>(other);
    EXPECT_THROW(QRNewCounted<TThrowing>(other), std::runtime_error);
    EXPECT_EQ(other.Get(), nullptr);
    EXPECT_EQ(gDestroyed, 2);
}

TEST(QRBitSet, BitNumbersWrapModulo32)
{
    TQRBitSet bits;
    bits.Set(0, true);
    bits.Set(33, true);
    bits.Set(-1, true);
    // 33 wraps to bit 1 and -1 to bit 31, so bits 0, 1 and 31 are set. Below, 32 wraps to bit 0
    // and clears it, which is also why asking for bit 64 answers false.
    EXPECT_EQ(bits.GetBits(), 0x80000003u);
    bits.Set(32, false);
    EXPECT_EQ(bits.GetBits(), 0x80000002u);
    EXPECT_TRUE(bits.Test(1));
    EXPECT_FALSE(bits.Test(64));
}
