/*
 * Drives pop-up menu windoids on a simulated screen and checks their layout, placing, scrolling,
 * shadows, keys, mouse handling, submenus and context menus. A test builds a menu from a list of
 * texts, pops it up and then compares screen rectangles, composed pixels or what the anchor has
 * recorded. Input goes in either at the popup itself or through the layer's menu host, which
 * routes it to the popup concerned. The fixture lists the menus it pops up, since their popups
 * have to be closed before the application, target and anchor they work with are taken down.
 * Expected sizes come from the rows' own measurements, so they follow the font; the frame's edges
 * and the monitor limits are fixed numbers.
 */
#include "GWPopupMenuWindoid.h"

#include "GWLayerWindowFixture.h"
#include "GWMenuTestSupport.h"
#include "GWMessages.h"
#include "GWScrollPart.h"
#include "GWWindoidAdornments.h"
#include "GWTestSupport.h"
#include "QROffscreen.h"
#include "QRSystemServices.h"
#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

// A shift and not a factor: 1000 << 4 sets the back end's clock to 16000, which QRTickCount is
// expected to read as 1000, so one tick is 16 units of that clock.
constexpr uint32 kTicksFromMs = 4;

// Commands count up from 100 in the order of the texts, and a separator uses up a number too: in
// {"Open", "-", "Close"} the last item has command 102, its index plus 100.
TGWMenuPtr MenuOf(const std::vector<const char*>& texts)
{
    TGWMenuPtr menu = MenuItem("Menu");
    int32 command = 100;
    for (const char* text : texts)
        menu->AppendItem(MenuItem(text, command++));
    return menu;
}

// A menu of a hundred rows, taller than the screen.
template <class TText>
TGWMenuPtr HundredRows(TText text)
{
    std::vector<std::string> texts;
    for (int32 i = 0; i < 100; ++i)
        texts.push_back(text(i));
    // The pointers are collected in a second pass, after the last push_back: a growing vector
    // moves its strings, and a pointer taken earlier could be left dangling.
    std::vector<const char*> names;
    for (const std::string& t : texts)
        names.push_back(t.c_str());
    return MenuOf(names);
}

TQRRect FrameOf(TGWPopupMenuWindoid& popup)
{
    TQRRect frame;
    popup.GetFrameRect(frame);
    return frame;
}

// The conversion works in place and goes through the part itself, so rectangles of rows, arrows
// and scrollers in different popups can be compared directly with each other and with a windoid's
// frame.
TQRRect ScreenRectOf(TGWLeafPart& part)
{
    TQRRect rect;
    part.GetBounds(rect);
    part.LocalToScreenRect(rect);
    return rect;
}

// An anchor that keeps what the popups tell it.
class TAnchor final : public TGWCommandHandler {
public:
    // The menu is a bare pointer for comparing identity; it does not keep the menu alive.
    struct TChoice {
        int32 item;
        int32 command;
        TQRMenuBase* menu;
    };
    // The data is cast for just these two types, because the pointer is untyped and another
    // message's data need not be a TGWMenuChoice. The type is recorded before that test, so the
    // order of all messages can be checked even where no choice comes with them.
    bool HandleMessage(int32 type, IGWHandler*, void* data) override
    {
        messages.push_back(type);
        if (data && (type == kGWMsgMenuItemChosen || type == kGWMsgMenuClosed)) {
            const auto& choice = *static_cast<const TGWMenuChoice*>(data);
            choices.push_back({choice.item, choice.command, choice.menu.Get()});
        }
        return true;
    }
    std::vector<int32> messages;
    std::vector<TChoice> choices;
};

// A key event with nothing but its character code set. The tests use 31 for down, 30 for up, 29
// for a sideways arrow, 27 for Escape and 16 for Alt.
struct TKey : TQREvent {
    explicit TKey(int16 c) { charCode = c; }
};

// Adds to the layer window fixture what a menu needs around it: interface fonts, an application
// whose queue takes posted commands, an anchor that records messages and a current target.
class GWPopupMenuTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        fApplication = std::make_unique<TApplication>();
        fAnchor.Adopt(new TAnchor);
        fTarget = NewHandler("target");
        SetCurrentTarget(fTarget.Get());
    }
    void TearDown() override
    {
        // Popups are closed while the application, anchor and target still exist, since closing a
        // shown popup can send messages to its anchor.
        for (TGWMenuPtr& menu : fMenus)
            menu->ClosePopups(true);
        fMenus.clear();
        fApplication.reset();
        // The current target is cleared before the handler is released, so that it never names a
        // handler the test has given up.
        SetCurrentTarget(nullptr);
        fAnchor = nullptr;
        fTarget = nullptr;
        GWFreeMenuItemGlobals();
        TLayerWindowTest::TearDown();
        // The fonts go last, so they are still in place while the base fixture takes down its
        // windows.
        fFonts.reset();
    }

    // The menu popped up at the point with every item enabled; its windoid.
    TGWPopupMenuWindoid& PopUp(const TGWMenuPtr& menu, const TQRPoint& point, bool notify = true)
    {
        // Listed before it pops up, so TearDown closes it even when a failed assertion ends the
        // test early.
        fMenus.push_back(menu);
        // The third argument is the least row width. The rows take the larger of it and the widest
        // row, so -1 sets no minimum. The last two arguments are whether the anchor is notified
        // and whether the choice is posted as a command.
        menu->PopUp(fAnchor.Get(), point, -1, nullptr, kGWMenuEnableAll, notify, true);
        auto* popup = dynamic_cast<TGWPopupMenuWindoid*>(menu->GetPopup());
        EXPECT_NE(popup, nullptr);
        return *popup;
    }

    // The release goes to the menu host and not to a popup, so the host has to find the popup and
    // row under the point. Only the screen point is filled in.
    void Release(const TQRPoint& screenPoint)
    {
        TQREvent release;
        release.screenPoint = screenPoint;
        fLayer->GetMenuHost()->MouseUp(release);
    }

    TQRPoint CentreOf(TGWLeafPart& part)
    {
        const TQRRect rect = ScreenRectOf(part);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // The size is dropped, so two results can be compared only when they come from the same
    // screen.
    std::vector<uint32> Screen()
    {
        std::vector<uint32> pixels;
        int32 width = 0, height = 0;
        EXPECT_TRUE(fBackEnd->ComposeScreen(0, pixels, width, height));
        return pixels;
    }

    // The popup's shadow made from its outline: the picture it stands for holds the content
    // block alone, and the screen shows what the shadow made from that picture shows.
    void ExpectShadowFromOutline(TGWPopupMenuWindoid& popup)
    {
        // The area is the part of the windoid the picture covers, and the block is given relative
        // to the area's corner. That is why the loop below can test block against picture
        // coordinates that start at 0,0.
        TQRRect area, block;
        ASSERT_TRUE(popup.GetShadowBlock(area, block));
        TQRCountedPtr<TQROffscreen> picture;
        popup.RenderToOffscreen(true, picture);
        ASSERT_TRUE(picture);
        const TQRPixelMap& map = *picture->GetPixelMap();
        ASSERT_EQ(map.width, area.Width());
        ASSERT_EQ(map.height, area.Height());
        // Mismatches are counted and asserted once, so a wrong outline gives one failure and not
        // one for each pixel. The top byte of a pixel is its alpha: 255 inside the block, 0
        // outside.
        int32 wrongAlpha = 0;
        for (int32 y = 0; y < map.height; ++y)
            for (int32 x = 0; x < map.width; ++x)
                wrongAlpha += (map.Row32(y)[x] >> 24) != (block.Contains({x, y}) ? 255u : 0u);
        EXPECT_EQ(wrongAlpha, 0);

        Redraw();
        const std::vector<uint32> fromOutline = Screen();
        // A shown part over the block that draws nothing sends the shadow the picture's way.
        TQRCountedPtr<TGWLeafPart> blank;
        TGWLeafPart::Create(blank);
        // Moves the block from the area's coordinates to the windoid's, which SetBounds takes:
        // with the area at 10 and the block at 5 the part goes to 15. This has to be done before
        // GetShadowBlock is called again with the same variables.
        TQRRect inWindoid = block;
        inWindoid.Offset(area.left, area.top);
        blank->SetBounds({inWindoid.left, inWindoid.top, inWindoid.left + 4, inWindoid.top + 4}, false, false);
        popup.AddFramePart(blank.Get(), false);
        // Proves that the extra part has switched the route. Without this check the comparison
        // below could set the outline's shadow against itself and pass.
        ASSERT_FALSE(popup.GetShadowBlock(area, block));
        popup.RefreshShadow();
        Redraw();
        const std::vector<uint32> fromPicture = Screen();
        EXPECT_EQ(Differing(fromPicture, fromOutline), 0);
        // Hiding the blank part brings the outline route back, so the popup can be checked again
        // after it has moved or scrolled. The shadow is then hidden to show that it really changes
        // the screen: two pictures without a shadow would also have been equal.
        blank->SetShown(false, false);
        popup.RefreshShadow();
        popup.GetShadow()->SetShown(false, false);
        Redraw();
        EXPECT_GT(Differing(Screen(), fromOutline), 100) << "the shadow shows";
        popup.GetShadow()->SetShown(true, false);
    }
    // Unequal sizes fail the expectation but do not read past the end: the loop stops at the
    // shorter of the two.
    static int32 Differing(const std::vector<uint32>& a, const std::vector<uint32>& b)
    {
        EXPECT_EQ(a.size(), b.size());
        int32 count = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            count += a[i] != b[i];
        return count;
    }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    std::unique_ptr<TApplication> fApplication;
    TQRCountedPtr<TAnchor> fAnchor;
    TQRCountedPtr<THandler> fTarget;
    // PopUp adds to this list. A test that calls the menu's own PopUp has to add its menu itself,
    // as the layout test does, or TearDown will not close it.
    std::vector<TGWMenuPtr> fMenus;
};

// ---- Layout -------------------------------------------------------------------------------------

TEST_F(GWPopupMenuTest, RowsFillTheColumnInsideTheMarginsAndTheWindoidFitsAroundThem)
{
    struct TCase {
        TGWMenuPopupStyle style;
        int32 minimumWidth;
    };
    // The cases cover no margins at all, five different values so that a mixed-up margin shows,
    // and a minimum width of 400 meant to exceed what the rows ask for.
    const TCase cases[] = {
        {{0, 0, 0, 0, 0}, 8},
        {{6, 3, 7, 2, 4}, 8},
        {{1, 2, 3, 4, 0}, 400},
    };
    for (const TCase& c : cases) {
        TGWMenuPtr menu = MenuOf({"Open", "-", "Save As\tCtrl+Shift+S", "Close"});
        menu->SetPopupStyle(c.style);
        fMenus.push_back(menu);
        menu->PopUp(fAnchor.Get(), {100, 100}, c.minimumWidth, nullptr, kGWMenuEnableAll, true, true);
        auto& popup = *dynamic_cast<TGWPopupMenuWindoid*>(menu->GetPopup());
        // The expected size is built from what the rows measure, so the test does not depend on
        // the widths of a particular font.
        int32 widest = 0;
        int32 height = 0;
        for (const auto& row : popup.GetRows()) {
            int32 w = 0, h = 0;
            row->Measure(w, h);
            widest = std::max(widest, w);
            height += h;
        }
        const int32 width = std::max(widest, c.minimumWidth);
        const TQRRect frame = FrameOf(popup);
        // The frame adds 5 pixels on the left and right and 4 at the top and bottom, on top of the
        // style's margins. With a top margin of 6 the content therefore starts 10 below the
        // frame's top.
        EXPECT_EQ(frame.Width(), c.style.left + width + c.style.right + 10) << c.minimumWidth;
        EXPECT_EQ(frame.Height(), c.style.top + height + c.style.bottom + 8) << c.style.top;
        const TQRRect content = ScreenRectOf(*popup.GetScroller());
        EXPECT_EQ(content.left - frame.left, c.style.left + 5);
        EXPECT_EQ(content.top - frame.top, c.style.top + 4);
        EXPECT_EQ(content.Width(), width);
        EXPECT_EQ(content.Height(), height);
        int32 top = content.top;
        for (const auto& row : popup.GetRows()) {
            const TQRRect rect = ScreenRectOf(*row.Get());
            EXPECT_EQ(rect.top, top);
            EXPECT_EQ(rect.left, content.left);
            EXPECT_EQ(rect.Width(), width);
            // The spacing is checked as the gap between two rows: at a spacing of 4, a row ending
            // at 130 is followed by one starting at 134.
            top = rect.bottom + c.style.spacing;
        }
    }
}

// ---- Placing ------------------------------------------------------------------------------------

TEST_F(GWPopupMenuTest, APopupStaysOnItsMonitorOpeningUpwardWhenThereIsNoRoomBelow)
{
    TGWMenuPtr menu = MenuOf({"One", "Two", "Three", "Four", "Five", "Six"});
    menu->SetPopupStyle({6, 0, 0, 2, 0});
    TGWPopupMenuWindoid& popup = PopUp(menu, {100, 100});
    const TQRRect below = FrameOf(popup);
    EXPECT_EQ(below.left, 100);
    EXPECT_EQ(below.top, 100) << "room below: the frame starts at the point";
    EXPECT_EQ(popup.GetUsedPopupStyle().top, 6);
    const int32 width = below.Width();
    const int32 height = below.Height();

    // Near the bottom right corner of the 800 by 600 screen both directions run out of room, so
    // one call tests the shift to the left and the opening upward together.
    popup.Position({790, 590}, kGWPositionOverBar);
    const TQRRect flipped = FrameOf(popup);
    EXPECT_EQ(flipped.right, 800) << "moved left to end at the monitor's edge";
    EXPECT_EQ(flipped.Width(), width);
    EXPECT_EQ(flipped.bottom, 595) << "its bottom 5 pixels below the point";
    EXPECT_EQ(flipped.Height(), height);
    EXPECT_EQ(popup.GetUsedPopupStyle().top, 2) << "top and bottom margins exchanged";
    EXPECT_EQ(popup.GetUsedPopupStyle().bottom, 6);
    // The content follows the exchanged margin: 2 for what is now the top, plus the 4 pixels of
    // the frame's own edge.
    EXPECT_EQ(ScreenRectOf(*popup.GetScroller()).top, flipped.top + 2 + 4);
    EXPECT_EQ(popup.GetUpArrow(), nullptr);
    EXPECT_EQ(popup.GetDownArrow(), nullptr);

    // If the exchanged margins were taken as the starting point of the next placing, the top
    // margin would still be 2 here.
    popup.Position({100, 100}, kGWPositionOverBar);
    EXPECT_EQ(FrameOf(popup).top, 100);
    EXPECT_EQ(popup.GetUsedPopupStyle().top, 6) << "the margins are read again";
}

TEST_F(GWPopupMenuTest, TheTopStaysBelowTheMenuBarUnlessTheModeAllowsCoveringIt)
{
    TQRCountedPtr<TGWWindoidPart> bar;
    TGWWindoidPart::Create(bar);
    // Frame parts are taken off so that the bar is a plain 800 by 40 strip.
    RemoveFrameParts(*bar.Get());
    fLayer->AddToLayer(kGWLayerMenu, bar.Get());
    bar->SetFrameRect({0, 0, 800, 40}, false, false);
    bar->Show(true, false);
    fLayer->SetMenuBarWindoid(bar.Get());

    // The point lies inside the 40 pixels of the bar, so the two modes must give different tops:
    // 10 when the bar may be covered, 40 or more when it may not.
    TGWPopupMenuWindoid& popup = PopUp(MenuOf({"One", "Two"}), {200, 10});
    EXPECT_EQ(FrameOf(popup).top, 10) << "a menu's own pop-up may cover the bar";
    popup.Position({200, 10}, kGWPositionBelowBar);
    EXPECT_GE(FrameOf(popup).top, 40);
    // The layer lets go of the bar before the bar closes, so it does not go on naming a closed
    // windoid.
    fLayer->SetMenuBarWindoid(nullptr);
    bar->Close();
}

TEST_F(GWPopupMenuTest, ATallPopupShowsWholeRowsAndScrollsWithItsArrows)
{
    TGWPopupMenuWindoid& popup = PopUp(HundredRows([](int32 i) { return "Item " + std::to_string(i); }), {100, 20});
    const TQRRect frame = FrameOf(popup);
    EXPECT_LE(frame.bottom, 595);
    EXPECT_EQ(popup.GetFirstVisible(), 0);
    const int32 rowHeight = ScreenRectOf(*popup.GetRows()[0].Get()).Height();
    // The last visible index is one past the last row shown, so with the first at 0 it is also the
    // number of rows. The popup may reach 595, 5 pixels above the screen's bottom: with rows 18
    // high, 575 / 18 gives 31 whole rows, and a frame of 31 * 18 + 2 = 560.
    EXPECT_EQ(popup.GetLastVisible(), (595 - 20) / rowHeight) << "as many whole rows as fit";
    EXPECT_EQ(frame.Height(), popup.GetLastVisible() * rowHeight + 2);
    ASSERT_NE(popup.GetDownArrow(), nullptr);
    EXPECT_TRUE(popup.GetDownArrow()->IsShownFlag());
    EXPECT_EQ(ScreenRectOf(*popup.GetDownArrow()).bottom, frame.bottom);
    EXPECT_TRUE(popup.GetUpArrow() == nullptr || !popup.GetUpArrow()->IsShownFlag());

    // Taken before scrolling as the fixed place to compare with: after one step down, row 2 has to
    // stand exactly where row 1 stood.
    const TQRRect secondRow = ScreenRectOf(*popup.GetRows()[1].Get());
    EXPECT_TRUE(popup.ScrollRows(false));
    ASSERT_NE(popup.GetUpArrow(), nullptr);
    EXPECT_TRUE(popup.GetUpArrow()->IsShownFlag()) << "scrolled down: the up arrow shows";
    EXPECT_EQ(ScreenRectOf(*popup.GetUpArrow()).top, frame.top);
    EXPECT_EQ(ScreenRectOf(*popup.GetRows()[2].Get()).top, secondRow.top) << "one row up";
    EXPECT_EQ(popup.GetFirstVisible(), 1);
    EXPECT_TRUE(popup.ScrollRows(true));
    EXPECT_FALSE(popup.ScrollRows(true)) << "at the top";
    EXPECT_FALSE(popup.GetUpArrow()->IsShownFlag());
    EXPECT_EQ(ScreenRectOf(*popup.GetRows()[1].Get()).top, secondRow.top) << "back where it was";

    // Resting on the down arrow scrolls a row every 4 ticks, drawn each time, to the end.
    fBackEnd->SetNow(uint64(1000) << kTicksFromMs);
    Draw();
    // Presents from the first drawing are thrown away, so the count below covers the scrolling
    // alone.
    fBackEnd->ClearPresents();
    // One step for each row still hidden below. With 31 rows showing that is 69 steps, which puts
    // the clock at 1000 + 4 * 69 = 1276 ticks.
    const int32 steps = 100 - popup.GetLastVisible();
    fBackEnd->MoveMouse(CentreOf(*popup.GetDownArrow()));
    // A single call runs the whole scroll, because the mouse stays on the arrow and the loop ends
    // when no row is left below. The exact tick count also shows that no step waits longer than
    // its 4 ticks.
    popup.GetDownArrow()->AdjustCursor({0, 0}, 0);
    EXPECT_EQ(popup.GetLastVisible(), 100);
    EXPECT_FALSE(popup.GetDownArrow()->IsShownFlag());
    EXPECT_EQ(QRTickCount(), uint32(1000 + 4 * steps));
    EXPECT_GE(fBackEnd->GetPresents().size(), size_t(steps)) << "each row shown as it comes";
    EXPECT_TRUE(popup.ScrollRows(true));
    EXPECT_TRUE(popup.GetDownArrow()->IsShownFlag());
}

TEST_F(GWPopupMenuTest, AScrolledPopupOfAHundredRowsShowsItsArrows)
{
    const TGWMenuPtr menu =
        HundredRows([](int32 i) { return "Command number " + std::to_string(i) + "\tCtrl+" + char('A' + i % 26); });
    TGWPopupMenuWindoid& popup = PopUp(menu, {200, 40});
    // Ten steps down leave rows hidden at both ends, so both arrows show.
    for (int32 i = 0; i < 10; ++i)
        popup.ScrollRows(false);
    popup.HiliteAt(14, false);
    Redraw();
    WriteShot("menu-scrolled");

    const TQRRect up = ScreenRectOf(*popup.GetUpArrow());
    const TQRRect down = ScreenRectOf(*popup.GetDownArrow());
    // The last visible index is one past the end, hence the -1.
    const TQRRect lastPlace = ScreenRectOf(*popup.GetRows()[size_t(popup.GetLastVisible() - 1)].Get());
    EXPECT_LE(down.top, lastPlace.bottom) << "the down arrow takes the last row's place";
    // Counts pixels darker than 0x60, which is enough to tell that an arrow or text was drawn
    // without fixing its exact shape.
    auto dark = [&](const TQRRect& rect) {
        int32 count = 0;
        for (int32 y = rect.top; y < rect.bottom; ++y)
            for (int32 x = rect.left; x < rect.right; ++x)
                count += Luminance(ScreenPixel({x, y})) < 0x60;
        return count;
    };
    EXPECT_GT(dark(up), 10);
    EXPECT_GT(dark(down), 10);
    EXPECT_TRUE(NearColor(ScreenPixel({(down.left + down.right) / 2, (down.top + down.bottom) / 2}), 0x303030, 12));
    // Row 12 is in view, as row 10 is now the first, and it is not the hilited row 14, so its
    // background is the plain skin.
    const TQRRect row = ScreenRectOf(*popup.GetRows()[12].Get());
    EXPECT_GT(dark({row.left + 10, row.top, row.left + 80, row.bottom}), 20) << "the row's text";
    EXPECT_TRUE(NearColor(ScreenPixel({row.right - 60, (row.top + row.bottom) / 2}), 0xE6E6E6, 12))
        << "the skin's middle behind a row";
}

TEST_F(GWPopupMenuTest, AShadowMadeFromThePopupsOutlineIsTheOneItsPictureGives)
{
    TGWMenuPtr menu = MenuOf({"One", "Two", "Three", "Four", "Five", "Six"});
    TGWMenuPtr more = MenuItem("More");
    more->AppendItem(MenuItem("Deeper", 7));
    more->AppendItem(MenuItem("Deepest", 8));
    // The submenu row comes after the six texts, so it has index 6, which the mouse-over below
    // relies on.
    menu->AppendItem(more);
    menu->SetPopupStyle({6, 0, 0, 2, 0});
    TGWPopupMenuWindoid& popup = PopUp(menu, {100, 100});
    ASSERT_NE(popup.GetShadow(), nullptr);
    {
        SCOPED_TRACE("below the point");
        ExpectShadowFromOutline(popup);
    }
    popup.Position({790, 590}, kGWPositionOverBar);
    {
        SCOPED_TRACE("opened upward, its margins exchanged");
        ExpectShadowFromOutline(popup);
    }
    popup.GetRows()[6]->MouseOver({1, 1});
    auto* sub = dynamic_cast<TGWPopupMenuWindoid*>(more->GetPopup());
    ASSERT_NE(sub, nullptr);
    {
        SCOPED_TRACE("a submenu");
        ExpectShadowFromOutline(*sub);
    }
    menu->ClosePopups(true);

    TGWPopupMenuWindoid& tall =
        PopUp(HundredRows([](int32 i) { return "Command number " + std::to_string(i); }), {200, 40});
    {
        SCOPED_TRACE("the down arrow");
        ExpectShadowFromOutline(tall);
    }
    for (int32 i = 0; i < 10; ++i)
        tall.ScrollRows(false);
    ASSERT_TRUE(tall.GetUpArrow()->IsShownFlag());
    {
        SCOPED_TRACE("both arrows");
        ExpectShadowFromOutline(tall);
    }
}

class GWPopupMenuTwoMonitorTest : public GWPopupMenuTest {
protected:
    // Set in the constructor because SetUp runs after it, so the screens are already described
    // when the base fixture starts. The second monitor stands to the right of the first and is 120
    // pixels lower in height.
    GWPopupMenuTwoMonitorTest() { fScreens = ScreensOf({{0, 0, 800, 600}, {800, 0, 1440, 480}}); }
};

TEST_F(GWPopupMenuTwoMonitorTest, TheMonitorUnderThePointHoldsThePopup)
{
    TGWPopupMenuWindoid& popup = PopUp(MenuOf({"One", "Two", "Three", "Four"}), {1430, 100});
    EXPECT_EQ(FrameOf(popup).right, 1440) << "the right edge of the second monitor";
    // The popup would have room if it ran on into the neighbouring monitor, but the point is on
    // the first one, so it is moved left to end at 800.
    popup.Position({790, 100}, kGWPositionOverBar);
    EXPECT_EQ(FrameOf(popup).right, 800) << "the first monitor's";
    // 470 is 10 above the second monitor's bottom, so the popup opens upward to 470 + 5 = 475.
    // Measured against the first monitor's 600 it could have had room below.
    popup.Position({1000, 470}, kGWPositionOverBar);
    EXPECT_EQ(FrameOf(popup).bottom, 475) << "upward: the second monitor is lower";
}

// ---- Keys ---------------------------------------------------------------------------------------

TEST_F(GWPopupMenuTest, UpAndDownWalkTheRowsSkippingSeparators)
{
    // The hilited field is the row's index with separators counted, and lastHandled is the result
    // of the last key alone.
    struct TCase {
        const char* name;
        std::vector<int16> keys;
        int32 hilited;
        bool lastHandled;
    };
    // In "down over the separator" the first key hilites Alpha at 0 and the second passes index 1
    // to reach Beta at 2. The last two cases show that a key the popup does not handle leaves the
    // hilite alone.
    const TCase cases[] = {
        {"down from none", {31}, 0, true},
        {"down over the separator", {31, 31}, 2, true},
        {"up from none", {30}, 3, true},
        {"up on the first wraps", {31, 30}, 3, true},
        {"down on the last wraps", {30, 31}, 0, true},
        {"other keys", {31, 65}, 0, false},
        {"left and right are the bar's", {31, 29}, 0, false},
    };
    for (const TCase& c : cases) {
        // A fresh popup for each case, so that no hilite is carried over from the case before.
        TGWPopupMenuWindoid& popup = PopUp(MenuOf({"Alpha", "-", "Beta", "Gamma"}), {100, 100});
        bool handled = false;
        for (int16 key : c.keys) {
            TKey event(key);
            handled = popup.HandleKeyDown(event);
        }
        EXPECT_EQ(handled, c.lastHandled) << c.name;
        EXPECT_EQ(popup.GetHilitedPart(), popup.GetRows()[size_t(c.hilited)].Get()) << c.name;
        popup.CloseMenu();
    }

    TGWPopupMenuWindoid& separators = PopUp(MenuOf({"-", "-"}), {100, 100});
    TKey down(31);
    EXPECT_FALSE(separators.HandleKeyDown(down)) << "nothing to hilite";
    EXPECT_EQ(separators.GetHilitedPart(), nullptr);
    TGWPopupMenuWindoid& single = PopUp(MenuOf({"Only"}), {100, 100});
    EXPECT_TRUE(single.HandleKeyDown(down));
    // A search that finds no other row reports the key as not handled, although a row is hilited.
    EXPECT_FALSE(single.HandleKeyDown(down)) << "the search came back to the hilited row";
}

TEST_F(GWPopupMenuTest, EscapeOrAltInASubmenuClosesTheWholeCascade)
{
    for (int16 key : {int16(27), int16(16)}) {
        TGWMenuPtr menu = MenuOf({"Open"});
        TGWMenuPtr more = MenuItem("More");
        more->AppendItem(MenuItem("Inner", 9));
        menu->AppendItem(more);
        TGWPopupMenuWindoid& popup = PopUp(menu, {100, 100});
        // With true as the second argument, hiliting a row that has items also opens its submenu,
        // as the assertions below confirm.
        popup.HiliteAt(1, true);
        auto* sub = dynamic_cast<TGWPopupMenuWindoid*>(more->GetPopup());
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->IsShown());
        TKey down(31);
        // The keys go through the host and not to a popup, since choosing the popup that receives
        // them is part of what is tested.
        EXPECT_TRUE(fLayer->GetMenuHost()->DispatchKeyDown(down)) << "the open submenu takes the arrow";
        EXPECT_EQ(sub->GetHilitedPart(), sub->GetRows()[0].Get());
        TKey close(key);
        EXPECT_TRUE(fLayer->GetMenuHost()->DispatchKeyDown(close));
        EXPECT_FALSE(sub->IsShown()) << key;
        EXPECT_FALSE(popup.IsShown()) << key;
        EXPECT_EQ(popup.GetHilitedPart(), nullptr);
    }
}

// ---- The mouse ----------------------------------------------------------------------------------

TEST_F(GWPopupMenuTest, AReleaseOnALeafRowChoosesItThenTheCascadeClosesAndTheAnchorHears)
{
    TGWMenuPtr menu = MenuOf({"Open", "-", "Close"});
    TGWPopupMenuWindoid& popup = PopUp(menu, {100, 100});
    Release({500, 500});
    EXPECT_TRUE(popup.IsShown()) << "a release outside every popup leaves it open";
    EXPECT_TRUE(fAnchor->messages.empty());
    Release(CentreOf(*popup.GetRows()[1].Get()));
    EXPECT_TRUE(popup.IsShown()) << "nor does a separator take it";

    popup.HiliteAt(2, false);
    Release(CentreOf(*popup.GetRows()[2].Get()));
    EXPECT_FALSE(popup.IsShown());
    // The choice is reported first, then the closing messages. Three messages give two recorded
    // choices, because kGWMsgMenuClosing is not one of the types whose data is kept; the closed
    // message carries -1 for both item and command.
    EXPECT_EQ(fAnchor->messages,
              (std::vector<int32>{kGWMsgMenuItemChosen, kGWMsgMenuClosed, kGWMsgMenuClosing}));
    ASSERT_EQ(fAnchor->choices.size(), 2u);
    EXPECT_EQ(fAnchor->choices[0].item, 2);
    EXPECT_EQ(fAnchor->choices[0].command, 102);
    EXPECT_EQ(fAnchor->choices[0].menu, menu.Get());
    EXPECT_EQ(fAnchor->choices[1].item, -1);
    EXPECT_EQ(fAnchor->choices[1].command, -1);
    // The queue is not run, so the posted command can still be inspected.
    ASSERT_EQ(fApplication->queue.size(), 1u) << "the command is posted";
    EXPECT_EQ(fApplication->queue.front()->number, 102);

    // Closing sends 42 only while shown and with notify.
    fAnchor->messages.clear();
    // The popup is already closed here, so a second close must stay silent. The quiet popup below
    // covers the other condition: it is shown, but was opened without notify.
    popup.CloseMenu();
    EXPECT_TRUE(fAnchor->messages.empty());
    TGWPopupMenuWindoid& quiet = PopUp(MenuOf({"A"}), {100, 100}, false);
    quiet.CloseMenu();
    EXPECT_TRUE(fAnchor->messages.empty());
}

TEST_F(GWPopupMenuTest, TheTrackerHilitesUnderTheMouseAndHandsTheReleaseToTheHost)
{
    TGWMenuPtr menu = MenuOf({"Open", "Close"});
    TGWPopupMenuWindoid& popup = PopUp(menu, {100, 100});
    {
        TGWMenuTracker tracker(CentreOf(*popup.GetRows()[0].Get()));
        TQRPoint anchor, previous, current = CentreOf(*popup.GetRows()[0].Get());
        // The tracker returns itself to go on tracking.
        EXPECT_EQ(tracker.TrackMouse(kGWTrackBegin, anchor, previous, current, true), &tracker);
        EXPECT_EQ(popup.GetHilitedPart(), popup.GetRows()[0].Get());
        current = CentreOf(*popup.GetRows()[1].Get());
        tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
        EXPECT_EQ(popup.GetHilitedPart(), popup.GetRows()[1].Get()) << "the row under the mouse";
        tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, true);
        EXPECT_TRUE(tracker.IsReleased());
    }
    EXPECT_FALSE(popup.IsShown());
    // Command 101 proves that the release chose the second row. The hidden popup alone would not,
    // because a tracker going out of scope can close popups too.
    EXPECT_EQ(fAnchor->choices.front().command, 101);

    TGWPopupMenuWindoid& again = PopUp(menu, {100, 100});
    ASSERT_TRUE(again.IsShown());
    { TGWMenuTracker tracker({0, 0}); }
    EXPECT_FALSE(again.IsShown()) << "a tracker that never saw the release closes every popup";
}

TEST_F(GWPopupMenuTest, AClickElsewhereClosesAnOpenMenu)
{
    TGWPopupMenuWindoid& popup = PopUp(MenuOf({"Open"}), {100, 100});
    int32 result = 0;
    TQRPoint elsewhere = {600, 500};
    // The hit test alone closes the menu, with no press or release sent. A release outside the
    // popups, by contrast, leaves them open.
    fLayer->GetMenuHost()->HitTest(result, elsewhere, 0);
    EXPECT_FALSE(popup.IsShown());
}

// ---- A cascade ----------------------------------------------------------------------------------

TEST_F(GWPopupMenuTest, ARowWithItemsOpensItsSubmenuBesideIt)
{
    TGWMenuPtr menu = MenuOf({"New", "Open"});
    TGWMenuPtr recent = MenuItem("Open Recent");
    recent->AppendItem(MenuItem("Interface.rsr", 7));
    recent->AppendItem(MenuItem("Icons.rsr", 8));
    menu->AppendItem(recent);
    menu->AppendItem(MenuItem("Close", 9));
    TGWPopupMenuWindoid& popup = PopUp(menu, {100, 100});
    TGWMenuItemPart& row = *popup.GetRows()[2].Get();
    row.MouseOver({1, 1});
    auto* sub = dynamic_cast<TGWPopupMenuWindoid*>(recent->GetPopup());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsShown());
    const TQRRect rowRect = ScreenRectOf(row);
    // The submenu's frame touches the row's right edge and lines up with its top, and it takes
    // over the anchor and the posting of its parent popup.
    EXPECT_EQ(FrameOf(*sub).left, rowRect.right);
    EXPECT_EQ(FrameOf(*sub).top, rowRect.top);
    EXPECT_EQ(sub->GetAnchor(), fAnchor.Get());
    EXPECT_TRUE(sub->GetPost());
    // Hilites the second row and leaves the first plain, so the pixel checks below can look for
    // text in one and the hilite's colour in the other.
    sub->GetRows()[1]->MouseOver({1, 1});
    Redraw();
    WriteShot("menu-cascade");

    const TQRRect inner = ScreenRectOf(*sub->GetRows()[0].Get());
    int32 dark = 0;
    for (int32 y = inner.top; y < inner.bottom; ++y)
        for (int32 x = inner.left + 10; x < inner.left + 60; ++x)
            dark += Luminance(ScreenPixel({x, y})) < 0x60;
    EXPECT_GT(dark, 20) << "the submenu row's text";
    const TQRRect hilited = ScreenRectOf(*sub->GetRows()[1].Get());
    EXPECT_FALSE(NearColor(ScreenPixel({hilited.right - 8, (hilited.top + hilited.bottom) / 2}), 0xE6E6E6, 12))
        << "the hilite bar";

    popup.GetRows()[0]->MouseOver({1, 1});
    EXPECT_FALSE(sub->IsShown()) << "another row closes the submenu";
}

// ---- Context menus ------------------------------------------------------------------------------

TEST_F(GWPopupMenuTest, ARightClickOnAPartWithAContextMenuPopsItUp)
{
    TQRCountedPtr<TGWWindoidPart> windoid;
    TGWWindoidPart::Create(windoid);
    RemoveFrameParts(*windoid.Get());
    fLayer->AddToLayer(kGWLayerDocument, windoid.Get());
    windoid->SetFrameRect({100, 100, 400, 300}, false, false);
    windoid->Show(true, true);
    TQRCountedPtr<TGWLeafPart> part;
    TGWLeafPart::Create(part);
    windoid->AddChild(part.Get());
    part->SetBounds({0, 0, 300, 200}, false, false);
    part->GetPartInfo().contextMenu = 1;
    // The application is next in the chain after the windoid, so what the part and windoid do not
    // handle can go on to it.
    windoid->SetNextHandler(fApplication.get());

    for (bool ghost : {false, true}) {
        part->SetGhostContextMenu(ghost);
        // The windoid starts at 100,100 and has no frame parts, so this is the same place as 50,50
        // in the part, and the popup is expected to open exactly here.
        fBackEnd->MoveMouse({150, 150});
        EXPECT_TRUE(part->ShowContextMenu({50, 50}, 0));
        // The menu appears when the queue is run and not within ShowContextMenu itself.
        fApplication->RunQueue();
        TGWMenuLayer& host = *fLayer->GetMenuHost();
        TGWPopupMenuWindoid* shown = nullptr;
        // The test has no menu object to ask for its popup, so it searches the host's open menus.
        // Hidden ones are passed over, because a popup from the first round may still be listed in
        // the second.
        for (uint32 i = 0; i < host.CountOpenMenus(); ++i) {
            auto* popup = dynamic_cast<TGWPopupMenuWindoid*>(host.GetOpenMenuAt(i));
            if (popup && popup->IsShown())
                shown = popup;
        }
        ASSERT_NE(shown, nullptr) << "the 'CMNU' menu stands in for a missing ghost menu";
        EXPECT_EQ(FrameOf(*shown).left, 150);
        EXPECT_EQ(FrameOf(*shown).top, 150);
        EXPECT_FALSE(shown->GetPost()) << "the part performs the choice";
        shown->CloseCascade();
        // Whatever closing has queued is worked off here, so the second round starts with an empty
        // queue.
        fApplication->RunQueue();
    }
    // Closed inside the test, before TearDown destroys the application that the windoid names as
    // its next handler.
    windoid->Close();
}

} // namespace
