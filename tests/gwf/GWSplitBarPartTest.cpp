// Split bars: direction and cursor from the shape or 'SptD', the grip of wide bars, the three
// layouts, drags within and past the limits with the tracking broadcasts, missing parts and
// parents, and the stream.
#include "GWContainerTestSupport.h"
#include "GWPartStreamSupport.h"
#include "GWSplitBarPart.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRShimMessages.h"

#include <gtest/gtest.h>

using namespace GWTest;

namespace {

class GWSplitBarPartTest : public TContainerTest {
protected:
    // A parent at (10, 10) holding the first part, the bar and the second part side by side
    // (a bar 4 wide) or one above the other (4 high).
    void Build(bool vertical, int32 extent = 400)
    {
        const TQRRect whole = vertical ? TQRRect{10, 10, 310, 10 + extent} : TQRRect{10, 10, 10 + extent, 310};
        fParent = HolderNode(*fWindow.Get(), whole);
        const auto span = [&](int32 a, int32 b) {
            return vertical ? TQRRect{0, a, 300, b} : TQRRect{a, 0, b, 300};
        };
        fFirst = Add(*fParent.Get(), span(0, 150), 'spl1');
        TGWSplitBarPart::New(fBar);
        fBar->SetBounds(span(150, 154), false, false);
        fParent->AddChild(fBar.Get());
        fSecond = Add(*fParent.Get(), span(154, extent), 'spl2');
    }
    // The cursor planes the headless back end shows after the call.
    std::vector<uint8> CursorOf(int32 id)
    {
        QRSetCursor(id);
        return fBackEnd->GetCursor().xorPlane;
    }
    // Presses the bar at the local point and drags the pointer by the offset along both axes;
    // the posted tracker runs the drag.
    void DragBar(const TQRPoint& local, const TQRPoint& by)
    {
        QRShim::MSG message;
        while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST, QRShim::PM_REMOVE)) {
        }
        EXPECT_EQ(fBar->TakeClick(local, 0), kGWClickTaken);
        ASSERT_EQ(fQueue->queued.size(), 1u);
        const TQRPoint from = Screen(*fBar.Get(), local);
        fBackEnd->SetScript(TQRScript().Drag(from.x, from.y, from.x + by.x, from.y + by.y, 6));
        fQueue->RunQueue();
        EXPECT_TRUE(fBackEnd->Finish());
    }
    int32 FirstExtent(bool vertical) { return vertical ? BoundsOf(*fFirst.Get()).Height() : BoundsOf(*fFirst.Get()).Width(); }
    int32 SecondExtent(bool vertical)
    {
        return vertical ? BoundsOf(*fSecond.Get()).Height() : BoundsOf(*fSecond.Get()).Width();
    }

    TQRCountedPtr<TContainerHolder> fParent;
    TQRCountedPtr<TGWLeafPart> fFirst;
    TQRCountedPtr<TGWSplitBarPart> fBar;
    TQRCountedPtr<TGWLeafPart> fSecond;
};

} // namespace

// A tall bar moves horizontally with cursor 10023 and no grip, a wide one vertically with
// 10022 and its grip; a square bar and a set direction choose the cursor of the direction.
TEST_F(GWSplitBarPartTest, TheDirectionComesFromTheShapeOrTheSettingAndChoosesTheCursor)
{
    const std::vector<uint8> vertical = CursorOf(kGWCursorResizeVertical);
    const std::vector<uint8> horizontal = CursorOf(kGWCursorResizeHorizontal);
    ASSERT_FALSE(vertical.empty());
    ASSERT_NE(vertical, horizontal);
    struct TCase {
        TQRRect bounds;
        int32 setting;
        int32 direction;
        bool grip;
    };
    const TCase cases[] = {
        {{0, 0, 4, 300}, kGWSplitFromShape, kGWSplitHorizontal, false},
        {{0, 0, 300, 4}, kGWSplitFromShape, kGWSplitVertical, true},
        {{0, 0, 10, 10}, kGWSplitFromShape, kGWSplitVertical, true},
        {{0, 0, 4, 300}, kGWSplitVertical, kGWSplitVertical, false},
        {{0, 0, 300, 4}, kGWSplitHorizontal, kGWSplitHorizontal, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.bounds.Width() * 1000 + c.setting);
        auto bar = Add<TGWSplitBarPart>(*fWindow.Get(), c.bounds);
        bar->SetDirection(c.setting);
        EXPECT_EQ(bar->EffectiveDirection(), c.direction);
        EXPECT_EQ(bar->HasGrip(), c.grip);
        QRSetCursor(kQRCursorArrow);
        bar->AdjustCursor({1, 1}, 0);
        EXPECT_EQ(fBackEnd->GetCursor().xorPlane, c.direction == kGWSplitVertical ? vertical : horizontal);
        bar->RemoveFromParent();
    }
}

// Mode 1 keeps the ratio: 0.5 of a 400-pixel parent with a 4-pixel bar puts the bar at 198.
// Fixed modes keep the first or second part's size while the parent grows and cut it only
// when the parent is too small; mode 0 leaves the parts to their edge bindings.
TEST_F(GWSplitBarPartTest, TheLayoutKeepsTheRatioOrTheFixedPart)
{
    Build(false);
    fBar->SetMode(kGWSplitProportional);
    fBar->Relayout();
    EXPECT_EQ(BoundsOf(*fBar.Get()), (TQRRect{198, 0, 202, 300}));
    EXPECT_EQ(BoundsOf(*fFirst.Get()), (TQRRect{0, 0, 198, 300}));
    EXPECT_EQ(BoundsOf(*fSecond.Get()), (TQRRect{202, 0, 400, 300}));

    fBar->SetMode(kGWSplitFixed);
    struct TCase {
        TQRFourCC fixed;
        int32 width;
        int32 barLeft;
    };
    for (const TCase& c : {TCase{'spl1', 600, 150}, TCase{'spl1', 120, 116}, TCase{'spl2', 600, 446},
                           TCase{'spl2', 100, 0}}) {
        SCOPED_TRACE(c.width);
        fBar->SetFixedPart(c.fixed);
        fBar->SetFixedSize(150);
        fParent->SetBounds({10, 10, 10 + c.width, 310}, true, true);
        EXPECT_EQ(BoundsOf(*fBar.Get()).left, c.barLeft);
        EXPECT_EQ(BoundsOf(*fFirst.Get()).right, c.barLeft);
        EXPECT_EQ(BoundsOf(*fSecond.Get()), (TQRRect{std::min(c.width, c.barLeft + 4), 0, c.width, 300}));
    }

    fBar->SetMode(kGWSplitBound);
    const TQRRect before = BoundsOf(*fBar.Get());
    fParent->SetBounds({10, 10, 510, 310}, true, true);
    EXPECT_EQ(BoundsOf(*fBar.Get()), before);
}

// Dragging moves the border by the pointer's travel, holding each part at 20 pixels or more;
// the ratio and the fixed size follow, so the next layout keeps the split. The parent's
// children hear 104 as the drag starts and 105 as it ends.
TEST_F(GWSplitBarPartTest, ADragMovesTheBorderWithinTheLimitsAndUpdatesTheLayout)
{
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Build(vertical);
        const auto along = [vertical](int32 d) { return vertical ? TQRPoint{0, d} : TQRPoint{d, 0}; };
        const TQRPoint grip = vertical ? TQRPoint{100, 2} : TQRPoint{2, 100};
        DragBar(grip, along(-50));
        EXPECT_EQ(FirstExtent(vertical), 100);
        EXPECT_EQ(fBar->GetFixedSize(), 100);
        EXPECT_FLOAT_EQ(fBar->GetRatio(), 100.0f / 396.0f);
        EXPECT_EQ(fParent->Count(kGWMsgAnimationBegins), 1);
        EXPECT_EQ(fParent->Count(kGWMsgAnimationEnds), 1);

        DragBar(grip, along(-200));
        EXPECT_EQ(FirstExtent(vertical), 20);
        DragBar(grip, along(500));
        EXPECT_EQ(SecondExtent(vertical), 20);
        EXPECT_EQ(FirstExtent(vertical), 376);

        fBar->SetMode(kGWSplitProportional);
        fParent->SetBounds(vertical ? TQRRect{10, 10, 310, 210} : TQRRect{10, 10, 210, 310}, true, true);
        EXPECT_EQ(FirstExtent(vertical), int32(196 * (376.0f / 396.0f)));
        fParent->RemoveFromParent();
        fParent->Detach();
    }
}

// A parent too small for both least sizes keeps the bar at the lowest limit.
TEST_F(GWSplitBarPartTest, AParentTooSmallForBothMinimumsHoldsTheLowestLimit)
{
    Build(false, 30);
    fBar->SetBounds({5, 0, 9, 300}, false, false);
    fFirst->SetBounds({0, 0, 5, 300}, false, false);
    fSecond->SetBounds({9, 0, 30, 300}, false, false);
    DragBar({2, 100}, {40, 0});
    EXPECT_EQ(BoundsOf(*fBar.Get()).left, 20);
    DragBar({2, 100}, {-40, 0});
    EXPECT_EQ(BoundsOf(*fBar.Get()).left, 20);
}

// Without either part a click posts nothing and moving changes nothing; without a parent the
// operations that need it throw 0x80010005.
TEST_F(GWSplitBarPartTest, MissingPartsDoNothingAndAMissingParentThrows)
{
    Build(false);
    fSecond->SetID('othr');
    EXPECT_EQ(fBar->TakeClick({2, 100}, 0), kGWClickTaken);
    EXPECT_TRUE(fQueue->queued.empty());
    fBar->MoveBy(30);
    fBar->Relayout();
    EXPECT_EQ(BoundsOf(*fBar.Get()).left, 150);
    EXPECT_EQ(BoundsOf(*fFirst.Get()).right, 150);

    TQRCountedPtr<TGWSplitBarPart> loose;
    TGWSplitBarPart::New(loose);
    for (const auto& call : std::vector<std::function<void()>>{[&] { loose->Relayout(); }, [&] { loose->MoveBy(1); },
                                                              [&] { loose->TakeClick({1, 1}, 0); }}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
        }
    }
}

// The six tags are written before the leaf's fields and read back.
TEST_F(GWSplitBarPartTest, TheStreamKeepsIdsLimitsModeAndDirection)
{
    Build(true);
    fBar->SetFirstPartID('top ');
    fBar->SetSecondPartID('bot ');
    fBar->SetMinimums(30, 40);
    fBar->SetMode(kGWSplitProportional);
    fBar->SetDirection(kGWSplitVertical);
    const std::string text = WrittenPart(*fBar.Get());
    ASSERT_LT(text.find("spl1"), text.find("PInT")) << text;
    TTree read = ReadPartText(text);
    auto* copy = dynamic_cast<TGWSplitBarPart*>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFirstPartID(), TQRFourCC('top '));
    EXPECT_EQ(copy->GetSecondPartID(), TQRFourCC('bot '));
    EXPECT_EQ(copy->GetMinimumFirst(), 30);
    EXPECT_EQ(copy->GetMinimumSecond(), 40);
    EXPECT_EQ(copy->GetMode(), kGWSplitProportional);
    EXPECT_EQ(copy->GetDirection(), kGWSplitVertical);
    const std::string again = WrittenPart(*copy);
    EXPECT_EQ(WrittenPart(*ReadPartText(again).Get()), again);
}
