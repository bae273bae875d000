/*
 * Checks menu rows and bar titles as parts inside real popup windows: how they measure, react to
 * the mouse and keys, and draw. Menus are built from item texts, Popped shows them, and a popup's
 * rows are then addressed by index in the order of the menu's items. Choosing a row posts a
 * message to the test application's queue, which the tests inspect without running it. The helpers
 * turn part and window positions into screen coordinates so that they can be compared with each
 * other. The fixture starts with the menu click flag cleared and drops the target, menu globals
 * and menus after each test.
 */
#include "GWMenuItemPart.h"

#include "GWLayerWindowFixture.h"
#include "GWMenuTestSupport.h"
#include "GWPopupMenuWindoid.h"

#include "GWNodePart.h"
#include "GWTestSupport.h"
#include "QRBlitter.h"
#include "QROffscreen.h"
#include "QRPngWriter.h"
#include "QRResourceChain.h"
#include "QRSoftPort.h"
#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using GWTest::MenuItem;

// A key event with nothing but its character code set. The tests use 13 for Return and 28, 29 and
// 31 for the left, right and down arrows.
struct TKey : TQREvent {
    explicit TKey(int16 c) { charCode = c; }
};

// The parts in real popups on the layer window.
class GWMenuItemPartTest : public GWTest::TLayerWindowTest {
protected:
    void SetUp() override
    {
        // The base class sets up its windows before the fonts are put in place, and TearDown
        // undoes the two in reverse order. The click flag is global, so it is cleared here; a test
        // that finds it set then knows its own click did it.
        GWTest::TLayerWindowTest::SetUp();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        GWSetMenuTookClick(false);
    }
    void TearDown() override
    {
        // The target, the menu globals and the menus go while the layer window still exists. The
        // fonts go last, so they outlast every window that may draw with them.
        SetCurrentTarget(nullptr);
        GWFreeMenuItemGlobals();
        QRFreeMenus();
        GWTest::TLayerWindowTest::TearDown();
        fFonts.reset();
    }

    // A menu with its popup built and shown.
    TGWPopupMenuWindoid& Popped(TGWMenu& menu, TGWHandler* anchor = nullptr)
    {
        // The states are kept so that whatever a test enabled or disabled beforehand is what the
        // rows see. The menu needs at least one item, since an empty one gets no popup and there
        // would be nothing to return.
        menu.PopUp(anchor, {10, 10}, -1, nullptr, kGWMenuKeepStates, true, true);
        auto* popup = dynamic_cast<TGWPopupMenuWindoid*>(menu.GetPopup());
        EXPECT_NE(popup, nullptr);
        return *popup;
    }

    // Held by pointer so that SetUp and TearDown decide when the interface fonts come and go,
    // rather than the fixture's construction.
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
};

// GetBounds answers in the part's own coordinates; the conversion then changes the rectangle in
// place. The result stays comparable when the part moves to another parent.
TQRRect ScreenRectOf(TGWLeafPart& part)
{
    TQRRect rect;
    part.GetBounds(rect);
    part.LocalToScreenRect(rect);
    return rect;
}

// The middle of the part on the screen, which is the kind of point TrackRelease expects. Odd sums
// lose their half in the integer division.
TQRPoint CentreOf(TGWLeafPart& part)
{
    const TQRRect rect = ScreenRectOf(part);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The window's frame corner, directly comparable with the edges from ScreenRectOf.
TQRPoint TopLeftOf(TGWPopupMenuWindoid& popup)
{
    TQRRect frame;
    popup.GetFrameRect(frame);
    return {frame.left, frame.top};
}

// The trackers the application was handed: their start points.
std::vector<TQRPoint> Trackers(GWTest::TApplication& application)
{
    std::vector<TQRPoint> points;
    // The queue can hold chosen commands as well as trackers, so the cast picks out the trackers
    // and skips the rest. Queue order is kept.
    for (TQRMessage* message : application.queue)
        if (auto* tracker = dynamic_cast<TGWMenuTracker*>(message))
            points.push_back(tracker->GetStartPoint());
    return points;
}

// Each expected size is rebuilt from the same font metrics the part should use, so the test holds
// for whatever fonts are installed and pins only the fixed margins.
TEST_F(GWMenuItemPartTest, MeasuresRowsSeparatorsAndTitles)
{
    TQRFontSpec row;
    row.SetStandardIndex(2);
    row.SetSize(10);
    TQRFontSpec caption;
    caption.SetStandardIndex(7);
    TQRFontInfo rowInfo, captionInfo;
    QRGetTextMetrics(row, rowInfo);
    QRGetTextMetrics(caption, captionInfo);

    // The text "Open/O" yields the label "Ctrl+O " with a trailing blank, and the blank counts in
    // the width. The inner item makes this a submenu row, which adds room for the arrow.
    TGWMenuPtr withAll = MenuItem("Open/O");
    withAll->AppendItem(MenuItem("Inner"));
    TGWMenuItemPart part;
    part.SetMenuItem(withAll);
    int32 w = 0, h = 0;
    part.Measure(w, h);
    // From left to right: 10 before the text, the text, a gap of 5, the label, another gap of 5, 7
    // for the arrow and 3 at the right edge.
    EXPECT_EQ(w, 10 + QRMeasureText(TQRString15("Open"), row) + 5 + QRMeasureText(TQRString15("Ctrl+O "), row) + 5 +
                     7 + 3);
    EXPECT_EQ(h, rowInfo.ascent + rowInfo.descent + 4);

    // A bare separator has a fixed size of 8 by 8. One with a caption is measured in the caption
    // font without its leading dash, and it has no 10 pixels in front.
    TGWMenuItemPart bare, captioned;
    bare.SetMenuItem(MenuItem("-"));
    bare.Measure(w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    captioned.SetMenuItem(MenuItem("-Tools"));
    captioned.Measure(w, h);
    EXPECT_EQ(w, QRMeasureText(TQRString15("Tools"), caption) + 3);
    EXPECT_EQ(h, captionInfo.ascent + captionInfo.descent + 4);

    TGWMenuItemPart title;
    title.SetTitle(true);
    title.SetMenuItem(MenuItem("File"));
    title.Measure(w, h);
    TQRFontSpec titleFont;
    // Titles use a font of their own and a height of 20 that does not follow from the font
    // metrics. With a skin the height becomes the skin image's 20 plus 5.
    titleFont.SetStandardIndex(3);
    EXPECT_EQ(w, 10 + QRMeasureText(TQRString15("File"), titleFont) + 3);
    EXPECT_EQ(h, 20);
    TQRCountedPtr<TGWBody> skin;
    TGWBody::Create(skin);
    skin->Load(kGWTitleHiliteBody);
    title.SetTitleSkin(skin);
    title.Measure(w, h);
    EXPECT_EQ(h, 20 + 5) << "the skin image is 20 high";

    // An icon alone: its width, and at least its height.
    TGWMenuPtr iconOnly = MenuItem("");
    iconOnly->SetIconNumber(13083);
    TGWMenuItemPart icon;
    icon.SetTitle(true);
    icon.SetMenuItem(iconOnly);
    icon.Measure(w, h);
    // With no text the 10 pixels in front of it fall away too: 24 for the icon and 3 at the right
    // edge make 27.
    EXPECT_EQ(w, 24 + 3);
    EXPECT_EQ(h, 20);
}

// TrackRelease answers whether the row took the release, which is not the same as posting a
// command: the row without a command takes it and posts nothing.
TEST_F(GWMenuItemPartTest, ReleasingChoosesOnlyEnabledRowsUnderThePoint)
{
    GWTest::TApplication application;
    TQRCountedPtr<GWTest::THandler> target = GWTest::NewHandler("target");
    SetCurrentTarget(target.Get());
    TGWMenuPtr menu = MenuItem("Menu");
    TGWMenuPtr disabled = MenuItem("Off", 5), bare = MenuItem("Bare"), live = MenuItem("Live", 6);
    // The id has to lie above 255. With an id such as 130 the second item would answer the command
    // 0x8201 made from its place, and the bare row would post after all.
    menu->SetMenuID(300);
    menu->AppendItem(disabled);
    menu->AppendItem(bare);
    menu->AppendItem(live);
    // Enabling everything has to come first, since it would switch the disabled item on again.
    menu->SetAllEnabled(true);
    disabled->SetEnabled(false);
    TGWPopupMenuWindoid& popup = Popped(*menu.Get());
    const auto& rows = popup.GetRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0]->TrackRelease(CentreOf(*rows[0].Get())));
    EXPECT_TRUE(rows[1]->TrackRelease(CentreOf(*rows[1].Get())));
    EXPECT_TRUE(application.queue.empty()) << "an item without a command posts nothing";
    EXPECT_FALSE(rows[2]->TrackRelease(CentreOf(*rows[1].Get()))) << "outside the row";
    EXPECT_TRUE(rows[2]->TrackRelease(CentreOf(*rows[2].Get())));
    ASSERT_EQ(application.queue.size(), 1u);
    EXPECT_EQ(application.queue.front()->number, 6);
}

// Keys are handed straight to a row's HandleKeyDown, whose answer tells whether the key was used.
// The cases build on each other: the submenu opened by the first right arrow is the one closed and
// shown again later.
TEST_F(GWMenuItemPartTest, ArrowsOpenAndCloseSubmenusAndReturnClosesTheCascade)
{
    GWTest::TApplication application;
    TQRCountedPtr<GWTest::THandler> target = GWTest::NewHandler("target");
    SetCurrentTarget(target.Get());
    TGWMenuPtr menu = MenuItem("Menu");
    TGWMenuPtr more = MenuItem("More"), leaf = MenuItem("Leaf", 7), off = MenuItem("Off", 8);
    more->AppendItem(MenuItem("Inner", 9));
    menu->AppendItem(more);
    menu->AppendItem(leaf);
    menu->AppendItem(off);
    menu->SetAllEnabled(true);
    off->SetEnabled(false);
    TGWPopupMenuWindoid& popup = Popped(*menu.Get());
    const auto& rows = popup.GetRows();
    TGWMenuItemPart& moreRow = *rows[0].Get();
    TKey right(29), left(28), enter(13);

    EXPECT_FALSE(moreRow.HandleKeyDown(right)) << "not hilited";
    // Hiliting the row this way does not open its submenu, as the next line confirms, so the popup
    // that appears afterwards comes from the key.
    popup.Hilite(&moreRow, false);
    EXPECT_EQ(more->GetPopup(), nullptr);
    EXPECT_TRUE(moreRow.HandleKeyDown(right));
    ASSERT_NE(more->GetPopup(), nullptr);
    // The reference stays usable after the submenu closes, because closing only hides the popup
    // and the item keeps it.
    auto& sub = *dynamic_cast<TGWPopupMenuWindoid*>(more->GetPopup());
    const TQRRect rowRect = ScreenRectOf(moreRow);
    EXPECT_EQ(TopLeftOf(sub).x, rowRect.right) << "at the row's top-right corner";
    EXPECT_EQ(TopLeftOf(sub).y, rowRect.top);
    EXPECT_TRUE(moreRow.HandleKeyDown(right)) << "already shown";
    EXPECT_EQ(TopLeftOf(sub).x, rowRect.right);
    TKey down(31);
    // The key is given to the row in the parent menu, yet it is the submenu's first row that
    // becomes hilited.
    EXPECT_TRUE(moreRow.HandleKeyDown(down));
    EXPECT_EQ(sub.GetHilitedPart(), sub.GetRows()[0].Get()) << "the open submenu hears the key first";
    EXPECT_TRUE(moreRow.HandleKeyDown(left));
    EXPECT_FALSE(sub.IsShown());
    // With the submenu closed there is nothing left to close, so a second left arrow is not used.
    EXPECT_FALSE(moreRow.HandleKeyDown(left));
    EXPECT_TRUE(moreRow.HandleKeyDown(right));
    EXPECT_EQ(more->GetPopup(), &sub) << "the built popup is shown again";
    EXPECT_TRUE(sub.IsShown());
    EXPECT_EQ(sub.GetHilitedPart(), sub.GetRows()[0].Get());

    // Return on the disabled row counts as used, but it neither posts a command nor closes the
    // menu.
    popup.Hilite(rows[2].Get(), true);
    EXPECT_TRUE(rows[2]->HandleKeyDown(enter)) << "a disabled row takes Return too";
    EXPECT_TRUE(application.queue.empty());
    EXPECT_TRUE(popup.IsShown());
    popup.Hilite(rows[1].Get(), true);
    EXPECT_FALSE(rows[1]->HandleKeyDown(right)) << "no submenu";
    // On an enabled row Return posts the item's command and closes the popup.
    EXPECT_TRUE(rows[1]->HandleKeyDown(enter));
    ASSERT_EQ(application.queue.size(), 1u);
    EXPECT_EQ(application.queue.front()->number, 7);
    EXPECT_FALSE(popup.IsShown());
}

// Opening a title moves its part from the bar's window to the layer's menu host, and closing moves
// it back. The screen position must be the same in all three states, although the parent and so
// the local coordinates change.
TEST_F(GWMenuItemPartTest, AnOpenTitleMovesIntoTheHostAndBackInPlace)
{
    GWTest::TApplication application;
    TGWMenu bar(true);
    // The bar lives on the stack. This extra reference keeps its count above zero while counted
    // pointers to it come and go, so none of them deletes it.
    bar.AddRef();
    TGWMenuPtr file = MenuItem("File");
    file->AppendItem(MenuItem("Open", 3));
    bar.AppendItem(MenuItem("Apple"));
    bar.AppendItem(file);
    bar.InstallMenuBar();
    auto& windoid = *dynamic_cast<TGWPopupMenuWindoid*>(bar.GetPopup());
    EXPECT_TRUE(windoid.IsShown());
    EXPECT_TRUE(file->IsEnabled()) << "titles are enabled when the bar is built";
    // Gives the bar a known place on the screen, clear of the corner, so that a mix-up between
    // local and screen coordinates would show.
    windoid.SetFrameRect({100, 50, 400, 120}, false, true);
    TGWMenuItemPart& title = *windoid.GetRows()[1].Get();
    EXPECT_TRUE(title.IsTitle());

    // With no menu open the mouse only brightens a title.
    title.MouseOver({1, 1});
    EXPECT_TRUE(title.IsHovered());
    EXPECT_EQ(windoid.GetHilitedItem(), nullptr);
    title.MouseLeft();
    EXPECT_FALSE(title.IsHovered());

    // The title's origin on the screen before the click, the reference for both moves.
    TQRPoint before = {0, 0};
    title.LocalToScreenPoint(before);
    const TQRRect titleRect = ScreenRectOf(title);
    TGWNodePart* titleParent = title.GetParent();
    EXPECT_EQ(titleParent, windoid.GetTitleParent());
    EXPECT_EQ(title.TakeClick({2, 2}, 0), 3);
    EXPECT_TRUE(GWMenuTookClick());
    const std::vector<TQRPoint> trackers = Trackers(application);
    ASSERT_EQ(trackers.size(), 1u);
    // The click at {2, 2} is local to the title; the tracker starts at the same point in screen
    // coordinates.
    EXPECT_EQ(trackers[0].x, before.x + 2);
    EXPECT_EQ(title.GetParent(), fLayer->GetMenuHost());
    TQRPoint inHost = {0, 0};
    title.LocalToScreenPoint(inHost);
    EXPECT_EQ(inHost.x, before.x);
    EXPECT_EQ(inHost.y, before.y);
    auto& menu = *dynamic_cast<TGWPopupMenuWindoid*>(file->GetPopup());
    EXPECT_TRUE(menu.IsShown());
    EXPECT_EQ(TopLeftOf(menu).y, titleRect.bottom - 2) << "below the title, 2 pixels up";
    EXPECT_EQ(TopLeftOf(menu).x, titleRect.left);

    EXPECT_EQ(title.TakeClick({2, 2}, 0), 3) << "a click on the open title closes it";
    EXPECT_EQ(windoid.GetHilitedItem(), nullptr);
    EXPECT_EQ(title.GetParent(), titleParent);
    TQRPoint after = {0, 0};
    title.LocalToScreenPoint(after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_FALSE(menu.IsShown());
    // Closes the popups while the bar, a local of this test, still exists.
    bar.ClosePopups(true);
}

// Follows one menu through its popup's life: built on the first call, used again on the next,
// dropped when an item is added.
TEST_F(GWMenuItemPartTest, PoppingUpBuildsUpdatesAndDiscardsPopups)
{
    GWTest::TApplication application;
    TQRCountedPtr<GWTest::THandler> anchor = GWTest::NewHandler("anchor");
    TGWMenuPtr empty = MenuItem("Empty");
    TQRPoint from = {4, 5};
    empty->PopUp(anchor.Get(), {1, 1}, -1, &from, kGWMenuUpdate, true, true);
    EXPECT_EQ(empty->GetPopup(), nullptr);
    ASSERT_EQ(Trackers(application).size(), 1u) << "the tracker runs also without a popup";

    TGWMenuPtr menu = MenuItem("Menu");
    TGWMenuPtr a = MenuItem("A", 1), sub = MenuItem("Sub");
    sub->AppendItem(MenuItem("Deep", 2));
    menu->AppendItem(a);
    menu->AppendItem(MenuItem("-"));
    menu->AppendItem(sub);
    menu->SetDecorated(false);
    // Enabling everything reaches into the submenu as well, but the separator stays disabled.
    menu->PopUp(anchor.Get(), {30, 40}, -1, nullptr, kGWMenuEnableAll, true, true);
    auto& popup = *dynamic_cast<TGWPopupMenuWindoid*>(menu->GetPopup());
    EXPECT_EQ(popup.GetMinimumWidth(), kGWMenuDefaultMinimumWidth);
    EXPECT_FALSE(popup.IsDecorated());
    EXPECT_EQ(popup.GetRows().size(), 3u);
    EXPECT_TRUE(sub->GetItem(0)->IsEnabled());
    EXPECT_FALSE(menu->GetItem(1)->IsEnabled());

    // Forgets the calls so far, so the count below covers the second PopUp alone.
    anchor->menuSetups.clear();
    // The update lets the anchor set up the menu once. The anchor enables nothing, so item A,
    // enabled a moment ago, ends up disabled.
    menu->PopUp(anchor.Get(), {30, 40}, -1, nullptr, kGWMenuUpdate, true, true);
    EXPECT_EQ(menu->GetPopup(), &popup) << "the built popup is used again";
    EXPECT_FALSE(a->IsEnabled()) << "the update disabled what nobody enabled";
    EXPECT_EQ(anchor->menuSetups.size(), 1u);

    // A reference of the test's own keeps the popup alive after the menu lets go of it, so its
    // state can still be read.
    TQRCountedPtr<TGWPopupMenuWindoid> discarded(&popup);
    menu->AppendItem(MenuItem("New"));
    EXPECT_EQ(discarded->GetMenu(), nullptr) << "new items need a new popup";
    EXPECT_FALSE(discarded->IsShown());
    EXPECT_EQ(menu->GetPopup(), nullptr);
}

// Draws eight rows of 22 pixels below each other on a canvas of 240 by 176, saves the picture and
// then checks single pixels. Row i covers the lines from 22 * i to 22 * i + 21.
TEST_F(GWMenuItemPartTest, DrawsRowsIntoAnOffscreen)
{
    constexpr int32 kWidth = 240;
    constexpr int32 kRow = 22;
    TGWMenuPtr menu = MenuItem("Menu");
    TGWMenuPtr open = MenuItem("Open\tCtrl+O"), checked = MenuItem("Checked"), icon = MenuItem("Icon"), more = MenuItem("More");
    TGWMenuPtr off = MenuItem("Disabled"), hilited = MenuItem("Hilited/H");
    checked->SetChecked(true);
    icon->SetIconNumber(13083);
    more->AppendItem(MenuItem("Inner"));
    // This order fixes the row numbers used below: 0 is the plain row, 1 the checked one, 6 the
    // disabled one and 7 the hilited one.
    for (const TGWMenuPtr& item : {open, checked, icon, MenuItem("-"), MenuItem("-Tools"), more, off, hilited})
        menu->AppendItem(item);
    menu->SetAllEnabled(true);
    off->SetEnabled(false);
    TGWPopupMenuWindoid& popup = Popped(*menu.Get());
    popup.Hilite(popup.GetRows()[7].Get(), false);

    TQRCountedPtr<TQROffscreen> canvas;
    canvas.Adopt(QRNewOffscreen(kWidth, kRow * 8, 32, 0, 0, true, true));
    ASSERT_TRUE(canvas && canvas->IsCreated());
    // A known grey, 0xDD in each channel, to work out what a transparent bar over it should give.
    TQRBlitter().FillRect(*canvas->GetPixelMap(), nullptr, 0xFFDDDDDD);
    TQRPortPtr port;
    QRNewSoftPort(*canvas.Get(), port);
    for (int32 i = 0; i < 8; ++i) {
        TGWMenuItemPart& row = *popup.GetRows()[size_t(i)].Get();
        // Each row draws in local coordinates from its own top left corner; the shifted port
        // origin puts it in its strip.
        row.SetBounds({0, i * kRow, kWidth, (i + 1) * kRow}, false, false);
        TQRRect local = {0, 0, kWidth, kRow};
        port->SetOrigin({0, i * kRow});
        row.Draw(*port.Get(), local);
    }
    // The folder lies next to the test program, found through its own link in /proc, so the
    // working directory does not matter.
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(QRSavePNG(TQRHeapString((folder / "gwf-menu-rows.png").c_str()), *canvas->GetPixelMap(), false),
              kQRNoError);

    auto pixel = [&](int32 x, int32 y) { return canvas->GetPixelMap()->Row32(y)[x] & 0xFFFFFF; };
    // Dark means that all three channels are below half. Grey text whose channels are 0x80 or more
    // does not count.
    auto dark = [&](uint32 p) { return ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80; };
    // The check mark: 3 pixels in, its lower stroke in the row's middle.
    int32 markTop = kRow + (kRow - 6) / 2;
    bool markFound = false;
    for (int32 y = markTop; y < markTop + 6; ++y)
        for (int32 x = 3; x < 10; ++x)
            markFound = markFound || dark(pixel(x, y));
    EXPECT_TRUE(markFound);
    EXPECT_FALSE(dark(pixel(1, kRow + kRow / 2))) << "nothing left of the mark";
    // The hilite bar fills the last row in style 2's second colour, at its transparency over
    // the grey.
    const TGWMenuColorStyle& style = popup.GetColorStyle(kGWMenuStyleHilited);
    // Colour channels have 16 bits and are cut to 8. Transparency is the share of the background:
    // a channel of 0xFFFF at 0.25 gives 255 * 0.75 + 221 * 0.25, cut to 246.
    auto over = [&](uint16 channel) {
        return int32((channel >> 8) * (1 - style.transparency) + 0xDD * style.transparency);
    };
    uint32 bar = pixel(kWidth - 2, 7 * kRow + 2);
    EXPECT_NEAR(int32((bar >> 16) & 0xFF), over(style.colorB.red), 4);
    EXPECT_NEAR(int32(bar & 0xFF), over(style.colorB.blue), 4);
    // The label, which ends in a blank, ends at the arrow room and 3 more pixels from the right
    // edge.
    TQRFontSpec row;
    row.SetStandardIndex(2);
    row.SetSize(10);
    int32 blank = QRMeasureText(TQRString15(" "), row);
    int32 lastInk = -1;
    // Only the first row is scanned, without its outer two lines. Columns are visited from left to
    // right, so the last hit is the rightmost dark pixel.
    for (int32 x = 0; x < kWidth; ++x)
        for (int32 y = 2; y < kRow - 2; ++y)
            if (dark(pixel(x, y)))
                lastInk = x;
    EXPECT_LE(lastInk, kWidth - 7 - 3 - blank);
    // The margins end at 240 - 7 - 3 = 230. From there the blank's width is taken off, and the
    // last glyph may leave up to 3 empty columns.
    EXPECT_GE(lastInk, kWidth - 7 - 3 - blank - 3);
    // The disabled row's text is grey, the normal one's black.
    bool black = false, greyOnly = true;
    for (int32 x = 10; x < 60; ++x)
        for (int32 y = 0; y < kRow; ++y) {
            // One dark pixel proves black text in the first row, while a single one in row 6 is
            // enough to fail the disabled row.
            black = black || dark(pixel(x, y));
            greyOnly = greyOnly && !dark(pixel(x, 6 * kRow + y));
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(greyOnly);
}

} // namespace
