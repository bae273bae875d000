// Drag items: the delegating node's answers with and without a delegate, and the part drag
// item taking parts out of their parents and putting them back in their order and at their
// places, also when memory runs out half-way.
#include "GWPartDragItem.h"
#include "GWTestWindow.h"
#include "QRMemMgr.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GWTest;

namespace {

// Where a part stood: its parent, its index there and its root bounds.
struct TPlace {
    TGWNodePart* parent;
    int32 index;
    TQRRect bounds;

    bool operator==(const TPlace&) const = default;
};

TPlace PlaceOf(TGWLeafPart& part)
{
    TPlace place = {part.GetParent(), -1, {}};
    if (place.parent)
        for (uint32 i = 0; i < place.parent->GetChildCount(); ++i)
            if (place.parent->GetChildAt(i) == &part)
                place.index = int32(i);
    part.GetBoundsInRoot(place.bounds);
    return place;
}

// Node P holds A, B, C and D side by side; node Q holds E then G; F has no parent. The item
// drags B and C (neighbours), E (a first child) and F.
class GWPartDragItemTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        fP = Add<TGWNodePart>(*fWindow.Get(), {10, 10, 210, 60});
        fQ = Add<TGWNodePart>(*fWindow.Get(), {10, 100, 210, 160});
        for (int32 i = 0; i < 4; ++i)
            fParts.push_back(Add(*fP.Get(), {5 + 40 * i, 5, 35 + 40 * i, 30}));
        fParts.push_back(Add(*fQ.Get(), {5, 5, 40, 40}));
        TQRCountedPtr<TGWLeafPart> f;
        f.Adopt(new TGWLeafPart);
        f->SetBounds({300, 10, 310, 20}, false, false);
        fParts.push_back(f);
        fParts.push_back(Add(*fQ.Get(), {50, 5, 90, 40}));
    }
    void TearDown() override
    {
        if (fItem)
            fItem->Detach();
        fItem = nullptr;
        fParts.clear();
        fP = fQ = nullptr;
        TWindowTest::TearDown();
    }
    // The item over the window, offset so that root and item coordinates differ.
    void MakeItem()
    {
        TQRPtrArray<TGWLeafPart> dragged;
        dragged.SetGrowth(4);
        for (int32 i : {1, 2, 4, 5})
            dragged.Append(fParts[size_t(i)]);
        fItem.Adopt(new TGWPartDragItem(dragged, fP.Get()));
        fItem->SetBounds({30, 40, 300, 200}, false, false);
        fWindow->AddChild(fItem.Get());
    }
    std::vector<TPlace> Places()
    {
        std::vector<TPlace> places;
        for (auto& part : fParts)
            places.push_back(PlaceOf(*part.Get()));
        return places;
    }

    TQRCountedPtr<TGWNodePart> fP, fQ;
    std::vector<TQRCountedPtr<TGWLeafPart>> fParts;
    TQRCountedPtr<TGWPartDragItem> fItem;
};

} // namespace

TEST_F(GWPartDragItemTest, PartsComeBackToTheirParentsOrderAndPlaces)
{
    MakeItem();
    const std::vector<TPlace> before = Places();
    fItem->PrepareDrag();
    for (int32 i : {1, 2, 4, 5}) {
        TGWLeafPart& part = *fParts[size_t(i)].Get();
        EXPECT_EQ(part.GetParent(), fItem.Get()) << i;
        // Still where it stood on the screen.
        EXPECT_EQ(PlaceOf(part).bounds, before[size_t(i)].bounds) << i;
    }
    EXPECT_EQ(fP->GetChildCount(), 2u);
    EXPECT_EQ(fQ->GetChildCount(), 1u);
    ASSERT_EQ(fItem->GetParts().GetCount(), 4u);

    // After a drop the parts stay with the item unless restoring is allowed.
    fItem->RestoreParts(true);
    EXPECT_EQ(fItem->GetChildCount(), 4u);
    fItem->RestoreParts(false);
    EXPECT_EQ(Places(), before);
    EXPECT_EQ(fItem->GetChildCount(), 0u);

    fItem->PrepareDrag();
    fItem->SetRestoreAllowed(true);
    fItem->RestoreParts(true);
    EXPECT_EQ(Places(), before);
}

TEST_F(GWPartDragItemTest, ARecordThatCannotBeMadeLeavesThePartWhereItIs)
{
    const std::vector<TPlace> before = Places();
    bool someLeftOut = false;
    for (uint32 nth = 1; nth <= 24; ++nth) {
        SCOPED_TRACE(nth);
        MakeItem();
        QRMemMgr::FailAllocation(nth);
        fItem->PrepareDrag();
        QRMemMgr::FailAllocation(0);
        // Every part the item holds is one of its records, and every other stayed put.
        const TQRPtrArray<TGWLeafPart>& taken = fItem->GetParts();
        EXPECT_EQ(fItem->GetChildCount(), taken.GetCount());
        someLeftOut |= taken.GetCount() < 4;
        for (int32 i : {1, 2, 4, 5}) {
            TGWLeafPart* part = fParts[size_t(i)].Get();
            bool recorded = false;
            for (uint32 t = 0; t < taken.GetCount(); ++t)
                recorded |= taken[t].Get() == part;
            EXPECT_EQ(part->GetParent() == fItem.Get(), recorded) << i;
            if (!recorded) {
                EXPECT_EQ(PlaceOf(*part).parent, before[size_t(i)].parent) << i;
            }
        }
        fItem->RestoreParts(false);
        EXPECT_EQ(Places(), before);
        fItem->Detach();
        fItem = nullptr;
    }
    EXPECT_TRUE(someLeftOut);
}

TEST_F(GWPartDragItemTest, FlavoursAnswerThePartsAndTheirIDs)
{
    MakeItem();
    fItem->GetIDs().SetGrowth(4);
    fItem->GetIDs().Append(int32('B'));
    void* data = nullptr;
    EXPECT_EQ(fItem->GetFlavorData(kGWFlavorParts, true, &data), kGWFlavorFound);
    EXPECT_EQ(data, &fItem->GetParts());
    EXPECT_EQ(fItem->GetFlavorData(kGWFlavorPartIDs, false, &data), kGWFlavorFound);
    EXPECT_EQ(static_cast<TQRArray<int32>*>(data)->GetCount(), 1u);
    data = nullptr;
    EXPECT_EQ(fItem->GetFlavorData('TEXT', true, &data), kGWFlavorNotFound);
    EXPECT_EQ(data, nullptr);
    TQRArray<TQRFourCC> flavors;
    flavors.SetGrowth(4);
    fItem->GetFlavors(flavors);
    ASSERT_EQ(flavors.GetCount(), 2u);
    EXPECT_EQ(flavors[0], kGWFlavorParts);
    EXPECT_EQ(flavors[1], kGWFlavorPartIDs);
    TQRCountedPtr<IGWPart> source;
    fItem->GetSource(source);
    EXPECT_EQ(source.Get(), static_cast<IGWPart*>(fP.Get()));
    EXPECT_STREQ(fItem->GetClassName(), kGWNodePartClassName);
}

TEST_F(GWPartDragItemTest, ADelegatingNodeAnswersItselfOnlyWithoutADelegate)
{
    TQRCountedPtr<TGWDelegatingNodePart> node;
    node.Adopt(new TGWDelegatingNodePart);
    node->AddFlavor('TEXT');
    void* data = nullptr;
    for (TQRFourCC flavor : {TQRFourCC('TEXT'), kGWFlavorParts, TQRFourCC(0)})
        EXPECT_EQ(node->GetFlavorData(flavor, true, &data), kGWFlavorNotFound);
    TQRCountedPtr<IGWPart> source(static_cast<IGWPart*>(fP.Get()));
    node->GetSource(source);
    EXPECT_EQ(source.Get(), nullptr);
    TQRArray<TQRFourCC> flavors;
    flavors.SetGrowth(4);
    node->GetFlavors(flavors);
    ASSERT_EQ(flavors.GetCount(), 1u);
    EXPECT_EQ(flavors[0], TQRFourCC('TEXT'));
    // The three drag steps do nothing by themselves.
    node->PrepareDrag();
    node->RestoreParts(false);
    node->NotifyDelegate();

    // With a delegate, everything is its answer.
    MakeItem();
    node->SetDelegate(fItem.Get());
    EXPECT_EQ(node->GetFlavorData(kGWFlavorParts, true, &data), kGWFlavorFound);
    node->GetSource(source);
    EXPECT_EQ(source.Get(), static_cast<IGWPart*>(fP.Get()));
    node->GetFlavors(flavors);
    EXPECT_EQ(flavors.GetCount(), 2u);
    const std::vector<TPlace> before = Places();
    node->PrepareDrag();
    EXPECT_EQ(fParts[1]->GetParent(), fItem.Get());
    node->RestoreParts(false);
    EXPECT_EQ(Places(), before);
    node->Detach();
}
