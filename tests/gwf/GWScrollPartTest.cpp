#include "GWScrollTestSupport.h"
#include "GWPartStreamSupport.h"
#include "QRScript.h"
#include "QRShimTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace GWTest;

class GWScrollPartTest : public TScrollTest {
protected:
    // A scroll part of the bounds in the window, with one child of the content bounds and a
    // recorder linked to it.
    void Make(const TQRRect& bounds, const TQRRect& content, TQRPoint increment = {1, 1}, bool fixedH = false,
              bool fixedV = false)
    {
        fScroll = Add<TGWScrollPart>(*fWindow.Get(), bounds, 'scrl');
        fRecorder = Add<TScrollRecorder>(*fWindow.Get(), {0, 0, 1, 1}, 'recd');
        Link(fScroll->GetLinkedParts(), {'recd'});
        fScroll->SetScrollSettings(increment, fixedH, fixedV);
        fChild = Add(*fScroll.Get(), content, 'chld');
    }
    // Takes the part out of the window; its children, which hold it, are let go.
    void Drop()
    {
        fScroll->RemoveFromParent();
        fScroll->Detach();
        fRecorder->RemoveFromParent();
    }
    const TGWScrollInfo& Last()
    {
        EXPECT_FALSE(fRecorder->infos.empty());
        return fRecorder->infos.back();
    }

    TQRCountedPtr<TGWScrollPart> fScroll;
    TQRCountedPtr<TScrollRecorder> fRecorder;
    TQRCountedPtr<TGWLeafPart> fChild;
};

TEST_F(GWScrollPartTest, ContentClampsThePositionAndGivesTheRangeInUnits)
{
    struct TCase {
        TQRRect content;
        TQRPoint increment;
        bool fixedH, fixedV;
        TQRPoint scrollTo;
        TQRPoint position;
        int32 maxX, maxY, pageX, pageY;
    };
    // The part is 200 x 300.
    const TCase cases[] = {
        // Narrower than the part: x stays 0, no horizontal range.
        {{0, 0, 150, 1000}, {1, 1}, false, false, {500, 5000}, {0, 700}, 0, 700, 200, 300},
        {{0, 0, 150, 1000}, {1, 1}, false, false, {-50, -50}, {0, 0}, 0, 700, 200, 300},
        // Increment 16: 700 pixels of travel are 44 units, rounded up.
        {{0, 0, 200, 1000}, {16, 16}, false, false, {0, 5000}, {0, 700}, 0, 44, 12, 18},
        // A fixed axis has no range and does not scroll.
        {{0, 0, 800, 1000}, {1, 1}, true, false, {100, 100}, {0, 100}, 0, 700, 200, 300},
        {{0, 0, 800, 1000}, {1, 1}, false, true, {100, 100}, {100, 0}, 600, 0, 200, 300},
    };
    for (const TCase& c : cases) {
        Make({10, 10, 210, 310}, c.content, c.increment, c.fixedH, c.fixedV);
        if (c.fixedH || c.fixedV) {
            // A fixed axis scrolls only through the part's own calls; the bar and wheel leave it.
            TGWScrollInfo info;
            info.valid[0] = !c.fixedH;
            info.valid[1] = !c.fixedV;
            info.value[0] = info.value[1] = 100;
            TGWTypedValue value;
            value.type = kGWTypeScrollInfo;
            value.object = &info;
            if (c.fixedV) {
                fScroll->HandleMessage(kGWMsgValueUpdate, fRecorder.Get(), &value);
            } else {
                TGWTypedValue wheel = TGWTypedValue::Long(-300);
                fScroll->HandleMessage(kGWMsgClick, fChild.Get(), &wheel);
            }
        } else {
            fScroll->ScrollBy(c.scrollTo, false);
        }
        EXPECT_EQ(fScroll->GetScrollPosition(), c.position) << c.content.right << " " << c.scrollTo.x;
        fScroll->PublishScrollInfo();
        const TGWScrollInfo& info = Last();
        EXPECT_EQ(info.tag, kGWTypeScrollInfo);
        EXPECT_TRUE(info.valid[0] && info.valid[1]);
        EXPECT_EQ(info.maximum[0], c.maxX);
        EXPECT_EQ(info.maximum[1], c.maxY);
        EXPECT_EQ(info.page[0], c.pageX);
        EXPECT_EQ(info.page[1], c.pageY);
        EXPECT_EQ(info.value[1], c.position.y / c.increment.y);
        Drop();
    }
}

TEST_F(GWScrollPartTest, ScrollingStopsAtEitherEndAndAnswersFalseThere)
{
    Make({10, 10, 210, 310}, {0, 0, 200, 1000});
    EXPECT_TRUE(fScroll->ScrollBy({0, 650}, false));
    EXPECT_TRUE(fScroll->ScrollBy({0, 100}, false));
    EXPECT_EQ(fScroll->GetScrollPosition(), (TQRPoint{0, 700}));
    EXPECT_FALSE(fScroll->ScrollBy({0, 1}, false));
    EXPECT_TRUE(fScroll->ScrollBy({0, -1000}, false));
    EXPECT_EQ(fScroll->GetScrollPosition(), (TQRPoint{0, 0}));
    EXPECT_FALSE(fScroll->ScrollBy({-5, -5}, false));

    // Children move with the position: a child point keeps its place in the content.
    fScroll->ScrollBy({0, 120}, false);
    TQRPoint root = {0, 0};
    fChild->LocalToRootPoint(root);
    EXPECT_EQ(root, (TQRPoint{10, 10 - 120}));
    TQRRect bounds;
    fScroll->GetBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 120, 200, 420}));
    TQRRect visible;
    fScroll->GetVisibleRect(visible);
    EXPECT_EQ(visible, (TQRRect{10, 10, 210, 240}));
    // Removing the content brings the position back.
    fScroll->RemoveChild(fChild.Get());
    EXPECT_EQ(fScroll->GetScrollPosition(), (TQRPoint{0, 0}));
    EXPECT_EQ(Last().maximum[1], 0);
}

TEST_F(GWScrollPartTest, RevealScrollsJustFarEnoughOnEachAxis)
{
    struct TCase {
        TQRRect rect;  // content coordinates
        bool endFirst;
        int32 start;
        int32 expected;
    };
    // The view is 300 tall; the content 2000.
    const TCase cases[] = {
        // Below the view: its bottom meets the view's bottom.
        {{0, 400, 10, 420}, false, 0, 120},
        // Above the view: its top meets the top.
        {{0, 100, 10, 120}, false, 500, 100},
        // Inside already: nothing.
        {{0, 550, 10, 600}, false, 500, 500},
        // Larger than the view, after it: its top, or with end first its bottom.
        {{0, 900, 10, 1400}, false, 0, 900},
        {{0, 900, 10, 1400}, true, 0, 1100},
        // Larger than the view, beginning before it: its top, or with end first its bottom.
        {{0, 100, 10, 900}, false, 500, 100},
        {{0, 100, 10, 900}, true, 500, 600},
    };
    for (const TCase& c : cases) {
        Make({10, 10, 210, 310}, {0, 0, 200, 2000});
        fScroll->ScrollBy({0, c.start}, false);
        fRecorder->infos.clear();
        // The request carries root coordinates.
        TQRRect root = c.rect;
        fScroll->LocalToRootRect(root);
        TGWRevealRequest request = {&root, 0, c.endFirst ? 1 : 0};
        fChild->HandleOrPass(kGWMsgRevealRect, fChild.Get(), &request);
        EXPECT_EQ(fScroll->GetScrollPosition().y, c.expected) << c.rect.top << " " << c.endFirst;
        EXPECT_EQ(fRecorder->infos.size(), c.expected != c.start ? 1u : 0u);
        Drop();
    }
}

TEST_F(GWScrollPartTest, TheWheelScrollsAThirdOfItsValueUpAndIsHandledEvenWhenFixed)
{
    Make({10, 10, 210, 310}, {0, 0, 200, 1000});
    fScroll->ScrollBy({0, 100}, false);
    fRecorder->infos.clear();
    TGWTypedValue up = TGWTypedValue::Long(120);
    EXPECT_TRUE(fScroll->HandleMessage(kGWMsgClick, fChild.Get(), &up));
    EXPECT_EQ(fScroll->GetScrollPosition().y, 60);
    EXPECT_EQ(fRecorder->infos.size(), 1u);
    TGWTypedValue down = TGWTypedValue::Long(-360);
    EXPECT_TRUE(fScroll->HandleMessage(kGWMsgClick, fChild.Get(), &down));
    EXPECT_EQ(fScroll->GetScrollPosition().y, 180);
    // At the top nothing moves and nothing is published.
    fScroll->ScrollBy({0, -1000}, false);
    fRecorder->infos.clear();
    EXPECT_TRUE(fScroll->HandleMessage(kGWMsgClick, fChild.Get(), &up));
    EXPECT_TRUE(fRecorder->infos.empty());

    fScroll->SetScrollSettings({1, 1}, false, true);
    EXPECT_TRUE(fScroll->HandleMessage(kGWMsgClick, fChild.Get(), &down));
    EXPECT_EQ(fScroll->GetScrollPosition().y, 0);
}

TEST_F(GWScrollPartTest, AutoScrollStepsAreRoundedToTheIncrementAndLimited)
{
    struct TCase {
        TQRPoint point;  // local to the scroll part at position 0, 100
        TQRPoint delta;
    };
    // The part is 200 x 300 with increment 16; the position is (0, 96).
    const TCase cases[] = {
        {{100, 200}, {0, 0}},     // inside
        {{100, 400}, {0, 16}},    // 4 below: at least one increment
        {{100, 430}, {0, 32}},    // 34 below: rounds to 32
        {{100, 420}, {0, 32}},    // 24 below: 24 + 8 rounds up to 32
        {{100, 40}, {0, -64}},    // 56 above: 64
        {{100, -400}, {0, -96}},  // far above: no more than the position
        {{-30, 200}, {0, 0}},     // left, at x 0: limited to nothing
    };
    Make({10, 10, 210, 310}, {0, 0, 200, 1000}, {16, 16});
    fScroll->ScrollBy({0, 96}, false);
    for (const TCase& c : cases) {
        TQRPoint delta;
        fScroll->AutoScrollDelta(c.point, delta);
        EXPECT_EQ(delta, c.delta) << c.point.x << "," << c.point.y;
    }
}

TEST_F(GWScrollPartTest, AStreamRoundTripKeepsEveryTagAndRaisesIncrementsBelowOne)
{
    Make({10, 10, 210, 310}, {0, 0, 200, 1000}, {4, 8}, true, false);
    fScroll->SetEraseUnused(false);
    std::string text = WrittenPart(*fScroll.Get());
    for (const char* tag : {"SInc 4,8", "CHrz 1", "CVrt 0", "ErUn 0", "EClr", "AUMb"})
        EXPECT_NE(text.find(tag), std::string::npos) << tag << "\n" << text;
    TTree copy = ReadPartText(text);
    auto* read = dynamic_cast<TGWScrollPart*>(copy.Get());
    ASSERT_NE(read, nullptr);
    std::string again = WrittenPart(*read);
    for (const char* tag : {"SInc 4,8", "CHrz 1", "CVrt 0", "ErUn 0", "EClr", "UMID recd"})
        EXPECT_NE(again.find(tag), std::string::npos) << tag << "\n" << again;
    EXPECT_EQ(WrittenPart(*ReadPartText(again).Get()), again);

    size_t at = text.find("SInc 4,8");
    text.replace(at, 8, "SInc 0,-3");
    TTree low = ReadPartText(text);
    TQRPoint increment;
    bool h = false, v = false;
    static_cast<TGWScrollPart*>(low.Get())->GetScrollSettings(increment, h, v);
    EXPECT_EQ(increment, (TQRPoint{1, 1}));
}

TEST_F(GWScrollPartTest, TheAreaTheContentLeavesIsErasedOnlyWithErUn)
{
    // Content smaller than the view: it ends 60 short of the right and 40 of the bottom. The
    // view without erasing comes first, over the window's white.
    for (bool erase : {false, true}) {
        fScroll = Add<TGWScrollPart>(*fWindow.Get(), {10, 10, 210, 210}, 'scrl');
        TQRCountedPtr<TStripedPart> content = Add<TStripedPart>(*fScroll.Get(), {0, 0, 140, 160});
        fScroll->SetEraseUnused(erase);
        fScroll->SetEraseColor({0xFFFF, 0x8000, 0});
        DrawWindow();
        WriteShot(erase ? "scroll-erase-unused" : "scroll-leave-unused");
        const uint32 orange = 0xFF8000;
        struct TProbe {
            TQRPoint point;
            bool uncovered;
        };
        for (const TProbe& p : {TProbe{{170, 100}, true}, TProbe{{100, 190}, true}, TProbe{{209, 209}, true},
                                TProbe{{149, 100}, false}, TProbe{{100, 169}, false}}) {
            if (erase && p.uncovered)
                EXPECT_EQ(PixelAt(p.point), orange) << p.point.x << "," << p.point.y;
            else
                EXPECT_NE(PixelAt(p.point), orange) << p.point.x << "," << p.point.y;
        }
        // Scrolled by the rows of a popup: nothing moves, as the content fits the view.
        EXPECT_FALSE(fScroll->ScrollBy({0, 16}, true));
        fScroll->RemoveFromParent();
        fScroll->Detach();
    }
}

// Takes every click, and counts them.
class TClickable final : public TGWLeafPart {
public:
    int32 TakeClick(const TQRPoint&, uint32) override
    {
        ++clicks;
        return kGWClickTaken;
    }
    int32 clicks = 0;
};

TEST_F(GWScrollPartTest, WithTheSpaceBarHeldAClickOnAChildDragsTheContentByHand)
{
    fCommandsToApplication = true;
    Make({10, 10, 210, 210}, {0, 0, 600, 1000});
    TQRCountedPtr<TClickable> child = Add<TClickable>(*fScroll.Get(), {100, 300, 250, 450});
    fScroll->ScrollBy({100, 300}, false);
    const TQRPoint local = {150, 350};  // on the child, in the scroll part's coordinates
    TQRPoint inWindow = local;
    fScroll->LocalToParentPoint(inWindow);
    ASSERT_EQ(inWindow, (TQRPoint{60, 60}));
    const TQRPoint from = Screen(*fScroll.Get(), local);

    // Without the space bar the child takes the click.
    EXPECT_EQ(RunScript(Script().Click(from.x, from.y).Settle()).Posted(kGWCommandHandScroll), 0);
    EXPECT_EQ(child->clicks, 1);

    // Held, the click posts the hand tracker, which the application runs: the content follows
    // the mouse, 30 right and 50 down scroll back by as much.
    fRecorder->infos.clear();
    TQRScript script = Script().KeyDown("space").Move(from.x, from.y).Down();
    script.Move(from.x + 10, from.y + 20).Wait(1).Move(from.x + 30, from.y + 50).Wait(1).Up().Settle();
    EXPECT_EQ(RunScript(script.KeyUp("space").Settle()).Posted(kGWCommandHandScroll), 1);
    EXPECT_TRUE(fQueue->queued.empty());
    EXPECT_EQ(child->clicks, 1);
    EXPECT_EQ(fScroll->GetScrollPosition(), (TQRPoint{70, 250}));
    EXPECT_EQ(fRecorder->infos.size(), 2u);
    EXPECT_EQ(Last().value[1], 250);
    EXPECT_EQ(fScroll->GetCursorID(), kGWCursorHandScroll);
}

// The wheel as the program gets it: the part under the mouse sends it up as a click message,
// 120 a notch, positive away from the user.
TEST_F(GWScrollPartTest, TheWheelReachesTheScrollPartUnderTheMouseThroughTheApplication)
{
    Make({10, 10, 210, 210}, {0, 0, 150, 1000});
    TQRCountedPtr<TGWLeafPart> beside = Add(*fWindow.Get(), {220, 10, 300, 210});
    fScroll->ScrollBy({0, 300}, false);
    fRecorder->infos.clear();
    const TQRPoint onChild = Screen(*fScroll.Get(), {100, 400});
    const TQRPoint onPart = Screen(*fScroll.Get(), {180, 350});
    const TQRPoint away = Screen(*beside.Get(), {40, 100});
    struct TCase {
        TQRPoint at;
        int32 notches;
        int32 position;
    };
    const TCase cases[] = {
        {onChild, -1, 340},   // towards the user: down by a third of 120
        {onChild, 2, 260},
        {onPart, 3, 140},     // over the part itself
        {away, 3, 140},       // over another part: nothing scrolls
        {onChild, 10, 0},     // stops at the top
    };
    for (const TCase& c : cases) {
        RunScript(Script().Move(c.at.x, c.at.y).Wheel(c.notches).Settle());
        EXPECT_EQ(fScroll->GetScrollPosition().y, c.position) << c.notches;
    }
    // Published once for every wheel that moved it.
    EXPECT_EQ(fRecorder->infos.size(), 4u);
    EXPECT_EQ(Last().value[1], 0);
}

} // namespace
