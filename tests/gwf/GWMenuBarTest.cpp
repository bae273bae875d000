// The framework menu bar on the headless layer window: its titles in rows beside the extra
// parts, the extra parts at its right end, key equivalents, mnemonics and the keys of open
// menus (also of popups no title opened), closing it with a title open, and a picture of the
// bar with an open title and its popup.
#include "GWMenuBar.h"

#include "GWApplication.h"
#include "GWFrameworkServices.h"
#include "GWLayerWindowFixture.h"
#include "GWMenu.h"
#include "GWMenuItemPart.h"
#include "GWMenuTestSupport.h"
#include "GWPartRegistry.h"
#include "GWPopupMenuWindoid.h"
#include "GWSolidColorPart.h"
#include "GWTestSupport.h"
#include "QRMenu.h"
#include "QRMenuBase.h"
#include "QRPlatformEvent.h"
#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GWTest;

// These codes travel in an event's charCode, the same field that carries a printable letter such
// as 'S'.
constexpr int16 kKeyEscape = 27;
constexpr int16 kKeyLeft = 28;
constexpr int16 kKeyRight = 29;
constexpr int16 kKeyDown = 31;
constexpr int16 kKeyAltAlone = 16;

// Items are appended in the order given, so an item's place in the braces is the index that
// GetItem takes in the tests.
TGWMenuPtr Menu(const char* title, std::vector<TGWMenuPtr> items)
{
    TGWMenuPtr menu = MenuItem(title);
    for (TGWMenuPtr& item : items)
        menu->AppendItem(item);
    return menu;
}

TGWMenuPtr Keyed(const char* text, int32 command, char key, bool shift = false)
{
    TGWMenuPtr item = MenuItem(text, command);
    item->SetKey(key, shift, false);
    return item;
}

// The field order is the parameter order of Key, which fills the struct by position.
struct TKey {
    int16 c;
    bool control = false;
    bool shift = false;
    bool alt = false;
    int32 kind = kQREventKeyDown;
};

// The flags read control, shift, alt: Key('S', true, false, true) is Ctrl+Alt+S, and Key('S',
// true, true) is Ctrl+Shift+S.
TKey Key(int16 c, bool control = false, bool shift = false, bool alt = false, int32 kind = kQREventKeyDown)
{
    return {c, control, shift, alt, kind};
}

// The key as the application's event handling offers it.
bool Press(const TKey& key)
{
    // The result is the menu bar's answer, true when it took the key. The tests check both that
    // answer and what was posted or opened.
    TQREvent event;
    event.number = key.kind;
    event.charCode = key.c;
    event.modifiers[kQRModifierControl] = key.control ? 1 : 0;
    event.modifiers[kQRModifierShift] = key.shift ? 1 : 0;
    event.modifiers[kQRModifierOption] = key.alt ? 1 : 0;
    return GWMenuBarKeyDown(event);
}

// The rectangle is in the coordinates of the part's parent, so two results compare directly just
// where the parts share a parent, as titles and extras in the bar do.
TQRRect Bounds(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    return bounds;
}

class GWMenuBarTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        // The fonts are made before the layer window and released after it, so they outlive the
        // parts that measure and draw text with them.
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        TLayerWindowTest::SetUp();
        // The registry is shared by the whole program. It is reset here and again in TearDown so
        // that no test's registrations carry over into the next.
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        fTarget.Adopt(new THandler("target"));
        SetCurrentTarget(fTarget.Get());
    }
    void TearDown() override
    {
        // A test that failed before making its bar has none to close. Popups are closed first,
        // while the bar, the menus and the layer window all still exist.
        if (fBar)
            fBar->ClosePopups(true);
        // The current bar is cleared before the fixture drops its own reference, and the menus are
        // freed before the layer window is torn down.
        QRSetMenuBar(nullptr);
        fBar = nullptr;
        // Clearing the current target first means it is not left naming a handler the fixture has
        // just let go.
        SetCurrentTarget(nullptr);
        fTarget = nullptr;
        QRFreeMenus();
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
        fFonts.reset();
    }

    // A bar of File, Edit (with a submenu), Format and Window, made current and shown.
    void ShowBar()
    {
        TQRCountedPtr<TQRMenuBase> made;
        GWCreateMenuBar(true, made);
        // Creation hands out the general menu interface. The conversion gives null when a platform
        // menu was made instead, which the assertion below catches.
        fBar = TGWMenu::FromInterface(made.Get());
        ASSERT_TRUE(fBar && fBar->IsMenuBar());
        // Tests address these by index: in File, Save is 0, Save all 1, the separator 2 and Close
        // 3; in Edit, Undo is 0 and More is 1. Save and Save all share the letter S and differ by
        // Shift.
        fBar->AppendItem(Menu("&File", {Keyed("Save", 101, 'S'), Keyed("Save all", 102, 'S', true), MenuItem("-"),
                                        MenuItem("Close", 103)}));
        fBar->AppendItem(Menu("&Edit", {MenuItem("Undo", 201), Menu("More", {MenuItem("Deeper", 301), MenuItem("Deepest", 302)})}));
        // The mark stands before the o, so Alt+F belongs to File alone and Alt+O opens this title.
        fBar->AppendItem(Menu("F&ormat", {MenuItem("Bold", 401)}));
        fBar->AppendItem(Menu("&Window", {MenuItem("Tile", 501)}));
        QRSetMenuBar(fBar.Get());
        TGWMenu::ShowMenuBar(fBar.Get());
        // Keys and mnemonics pass over disabled items, so everything starts enabled. A test that
        // appends items later calls this again.
        fBar->SetAllEnabled(true);
        ASSERT_NE(Windoid(), nullptr);
    }
    // The bar is itself a menu, and its popup is the windoid that shows the titles.
    TGWPopupMenuWindoid* Windoid() const { return dynamic_cast<TGWPopupMenuWindoid*>(fBar->GetPopup()); }
    TGWMenu* Title(int32 index) const { return fBar->GetItem(index); }
    TGWPopupMenuWindoid* PopupOf(TGWMenu* menu) const { return dynamic_cast<TGWPopupMenuWindoid*>(menu->GetPopup()); }
    // A popup can exist and still be hidden, so both are asked.
    bool Shown(TGWMenu* menu) const { return menu->GetPopup() && menu->GetPopup()->IsShown(); }

    // The origin is a placeholder, because the bar places the part; the size is what counts.
    TQRCountedPtr<TGWSolidColorPart> Extra(int32 width, int32 height = 20)
    {
        TQRCountedPtr<TGWSolidColorPart> part;
        TGWSolidColorPart::Create(part);
        part->SetBounds({0, 0, width, height}, false, false);
        return part;
    }

    int32 BarWidth() { return Bounds(*GWMenuBarWindoid()).Width(); }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    TQRCountedPtr<THandler> fTarget;
    TGWMenuPtr fBar;
};

// A plain test without the fixture, so there is no layer window for a framework bar to stand on.
TEST(GWMenuBarWithoutLayer, ThePlatformMenuStandsInAndNoKeyIsTaken)
{
    TQRCountedPtr<TQRMenuBase> made;
    GWCreateMenuBar(true, made);
    ASSERT_TRUE(made);
    EXPECT_EQ(TGWMenu::FromInterface(made.Get()), nullptr);
    const TKey key = Key('S', true);
    EXPECT_FALSE(Press(key));
    // The rectangle starts non-empty, so finding it empty proves that the call wrote to it.
    TQRRect extras = {1, 2, 3, 4};
    GWGetMenuBarExtrasRect(extras);
    EXPECT_TRUE(extras.IsEmpty());
}

TEST_F(GWMenuBarTest, TitlesSitInRowsBelowWhichTheDesktopIsUsable)
{
    ShowBar();
    TGWPopupMenuWindoid* bar = Windoid();
    TQRRect frame;
    bar->GetFrameRect(frame);
    // The bottom is compared with itself, which leaves the height open: this checks the left, the
    // top and the full width of 800.
    EXPECT_EQ(frame, (TQRRect{0, 0, 800, frame.bottom}));
    // The first title starts at 15, and each is 10 wider than it measures. One that measures 30
    // spans 15 to 55, and the next starts at 55.
    int32 x = 15;
    for (int32 i = 0; i < fBar->CountItems(); ++i) {
        SCOPED_TRACE(i);
        TGWMenuItemPart* title = bar->GetRows()[size_t(i)].Get();
        EXPECT_TRUE(title->IsTitle());
        int32 width, height;
        title->Measure(width, height);
        EXPECT_EQ(Bounds(*title), (TQRRect{x, 0, x + width + 10, height}));
        x += width + 10;
    }
    TQRRect usable;
    fLayer->GetUsableRect(usable);
    EXPECT_EQ(usable.top, frame.Height());

    // An extra part that leaves room for two titles: the others wrap, a row height lower.
    int32 firstTwo = Bounds(*bar->GetRows()[1].Get()).right;
    // Extras end 10 before the bar's right edge. If the second title ends at 120, the extra is 675
    // wide and spans 115 to 790, which leaves the third title no room in the first row.
    GWAddToMenuBar(Extra(800 - firstTwo - 5).Get(), false);
    const TQRRect third = Bounds(*bar->GetRows()[2].Get());
    EXPECT_EQ(third.left, 15);
    EXPECT_EQ(third.top, 30) << "the least row height is above the titles' own";
    bar->GetFrameRect(frame);
    // The last title is on the lowest row, so its bottom gives the bar's new height.
    EXPECT_EQ(frame.Height(), Bounds(*bar->GetRows()[3].Get()).bottom);

    // Below the titles' own height the tallest title sets the rows apart.
    bar->SetMinimumBarHeight(10);
    // The layout is run again before the rows are read. With a minimum of 10, the step between
    // rows falls from 30 to the titles' own height.
    bar->LayoutItems();
    EXPECT_EQ(Bounds(*bar->GetRows()[2].Get()).top, Bounds(*bar->GetRows()[0].Get()).Height());
}

TEST_F(GWMenuBarTest, ExtraPartsSitAtTheRightEndAndOpenTitlesAreNoExtras)
{
    TQRCountedPtr<TGWSolidColorPart> first = Extra(40), second = Extra(30), third = Extra(20);
    // Without a bar the call leaves the part alone, so the same part can be added properly below.
    GWAddToMenuBar(first.Get(), false);
    EXPECT_EQ(first->GetParent(), nullptr) << "no bar yet";

    ShowBar();
    const int32 right = BarWidth();
    GWAddToMenuBar(first.Get(), false);
    // The extra is 40 wide and ends 10 before the bar's right edge, hence right - 50 to right -
    // 10.
    EXPECT_EQ(Bounds(*first.Get()), (TQRRect{right - 50, 0, right - 10, 20}));
    GWAddToMenuBar(first.Get(), false);
    EXPECT_EQ(Bounds(*first.Get()), (TQRRect{right - 50, 0, right - 10, 20})) << "added again: nothing";

    // Without keep the extras make room, and the new one ends where they ended.
    GWAddToMenuBar(second.Get(), false);
    // The newcomer needs its width of 30 and a gap of 10, so the first extra moves left by 40,
    // from right - 50 to right - 90.
    EXPECT_EQ(Bounds(*first.Get()), (TQRRect{right - 90, 0, right - 50, 20}));
    EXPECT_EQ(Bounds(*second.Get()), (TQRRect{right - 40, 0, right - 10, 20}));
    // With keep they stay, and the new one goes left of them.
    GWAddToMenuBar(third.Get(), true);
    EXPECT_EQ(Bounds(*first.Get()), (TQRRect{right - 90, 0, right - 50, 20}));
    // The leftmost extra starts at right - 90. A gap of 10 puts the new right edge at right - 100,
    // and the width of 20 puts the left one at right - 120.
    EXPECT_EQ(Bounds(*third.Get()), (TQRRect{right - 120, 0, right - 100, 20}));

    TQRRect extras;
    GWGetMenuBarExtrasRect(extras);
    EXPECT_EQ(extras, (TQRRect{right - 120, 0, right - 10, 20}));
    // Opening a title moves it out of the bar into the menu host, so the extras must measure the
    // same as before.
    fBar->HiliteTitle(Title(0));
    ASSERT_TRUE(Shown(Title(0)));
    GWGetMenuBarExtrasRect(extras);
    EXPECT_EQ(extras, (TQRRect{right - 120, 0, right - 10, 20})) << "the open title is in the menu host";

    GWRemoveFromMenuBar(second.Get());
    EXPECT_EQ(second->GetParent(), nullptr);
    GWRemoveFromMenuBar(second.Get());
    GWGetMenuBarExtrasRect(extras);
    // Removing the second extra does not close up the others: the first still ends at right - 50
    // and the third still starts at right - 120. The repeated removal changes nothing.
    EXPECT_EQ(extras, (TQRRect{right - 120, 0, right - 50, 20}));
}

TEST_F(GWMenuBarTest, TheMinimizeButtonIsMadeOnceAndSitsAtTheRightEnd)
{
    TGWFrameworkServices& services = GWFrameworkServices();
    EXPECT_FALSE(services.AddMinimizeButton()) << "no bar windoid";
    ShowBar();
    ASSERT_TRUE(services.AddMinimizeButton());
    TGWNodePart* bar = GWMenuBarWindoid();
    // The counted reference keeps the button alive while it is out of the bar, so the later
    // pointer comparison really shows that the same object came back.
    TQRCountedPtr<TGWLeafPart> button(dynamic_cast<TGWLeafPart*>(bar->FindPartByID(kGWMinimizeButtonID)));
    ASSERT_TRUE(button);
    const TQRRect bounds = Bounds(*button.Get());
    EXPECT_FALSE(bounds.IsEmpty()) << "as large as its image";
    EXPECT_EQ(bounds.right, BarWidth() - 10);

    services.RemoveMinimizeButton(false);
    EXPECT_EQ(button->GetParent(), nullptr);
    ASSERT_TRUE(services.AddMinimizeButton());
    EXPECT_EQ(dynamic_cast<TGWLeafPart*>(bar->FindPartByID(kGWMinimizeButtonID)), button.Get()) << "the same button";
    services.RemoveMinimizeButton(true);
    EXPECT_EQ(bar->FindPartByID(kGWMinimizeButtonID), nullptr);
}

TEST_F(GWMenuBarTest, ControlKeysChooseTheFirstEnabledMatchInTheTree)
{
    GWTest::TApplication application;
    ShowBar();
    // Both items answer to Ctrl+F, and the disabled one is appended first. A search that stopped
    // at the first match, enabled or not, would not post 602.
    TGWMenuPtr disabled = Keyed("Find", 601, 'F'), enabled = Keyed("Find again", 602, 'F');
    TGWMenu* more = Title(1)->GetItem(1);
    more->AppendItem(disabled);
    more->AppendItem(enabled);
    fBar->SetAllEnabled(true);
    // This comes after SetAllEnabled, which would otherwise switch the item back on.
    disabled->SetEnabled(false);
    struct TCase {
        const char* what;
        TKey key;
        int32 posted; // -1: not handled
    };
    // Modifiers must match exactly: Ctrl+S posts 101, adding Shift posts 102, and adding Alt posts
    // nothing.
    const TCase cases[] = {
        {"Ctrl+S", Key('S', true), 101},
        {"lower case", Key('s', true), 101},
        {"Ctrl+Shift+S is the other item", Key('S', true, true), 102},
        {"Ctrl+Alt+S matches none", Key('S', true, false, true), -1},
        {"deep in a submenu, past a disabled match", Key('F', true), 602},
        {"auto-key", Key('S', true, false, false, kQREventAutoKey), 101},
        {"key-up", Key('S', true, false, false, 19), -1},
        {"Control alone", Key(6, true), -1},
        {"no character", Key(0, true), -1},
        {"Alt alone", Key(kKeyAltAlone, false, false, true), -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Press(c.key), c.posted != -1);
        if (c.posted == -1) {
            // An unhandled key must also post nothing, which the return value alone would not
            // show.
            EXPECT_TRUE(application.queue.empty());
            continue;
        }
        ASSERT_EQ(application.queue.size(), 1u);
        EXPECT_EQ(application.queue.front()->number, c.posted);
        // Running the queue empties it, so the next case again expects exactly one entry.
        application.RunQueue();
    }
    enabled->SetEnabled(false);
    const TKey find = Key('F', true);
    EXPECT_FALSE(Press(find)) << "no enabled match";
    EXPECT_TRUE(application.queue.empty());
}

TEST_F(GWMenuBarTest, AltWithAMnemonicOpensTheFirstEnabledTitle)
{
    ShowBar();
    // No title marks Q, so the key is refused and no title opens.
    const TKey other = Key('Q', false, false, true);
    EXPECT_FALSE(Press(other));
    EXPECT_FALSE(fBar->HasOpenTitle());

    // "F&ormat" is the only title with O; with it disabled nothing opens.
    Title(2)->SetEnabled(false);
    const TKey format = Key('O', false, false, true);
    EXPECT_FALSE(Press(format));
    Title(2)->SetEnabled(true);
    EXPECT_TRUE(Press(format));
    EXPECT_EQ(Windoid()->GetHilitedItem(), Title(2));
    EXPECT_TRUE(Shown(Title(2)));

    const TKey file = Key('f', false, false, true);
    EXPECT_TRUE(Press(file)) << "either case";
    EXPECT_EQ(Windoid()->GetHilitedItem(), Title(0));
    // Opening File closes Format, so one title is open at a time.
    EXPECT_FALSE(Shown(Title(2)));
    fBar->OpenByMnemonic(0);
    EXPECT_FALSE(fBar->HasOpenTitle()) << "no character closes the open title";
}

TEST_F(GWMenuBarTest, WithATitleOpenTheArrowsAndEscapeDriveTheMenus)
{
    ShowBar();
    fBar->HiliteTitle(Title(0));
    TGWPopupMenuWindoid* file = PopupOf(Title(0));
    ASSERT_NE(file, nullptr);
    const TKey down = Key(kKeyDown);
    EXPECT_TRUE(Press(down));
    // With no row chosen yet, Down picks the first.
    EXPECT_EQ(file->GetHilitedItem(), Title(0)->GetItem(0));

    // Left from the first title wraps to the last, Right back to the first; each opens.
    const TKey left = Key(kKeyLeft), right = Key(kKeyRight);
    EXPECT_TRUE(Press(left));
    EXPECT_EQ(Windoid()->GetHilitedItem(), Title(3));
    EXPECT_TRUE(Shown(Title(3)));
    EXPECT_FALSE(Shown(Title(0)));
    EXPECT_TRUE(Press(right));
    EXPECT_EQ(Windoid()->GetHilitedItem(), Title(0));

    // Escape in a submenu closes it, its parent and the title's menu.
    fBar->HiliteTitle(Title(1));
    TGWPopupMenuWindoid* edit = PopupOf(Title(1));
    ASSERT_NE(edit, nullptr);
    // Hiliting More this way also opens its submenu, which the assertion below needs before the
    // key is sent.
    edit->HiliteAt(1, true);
    TGWMenu* more = Title(1)->GetItem(1);
    ASSERT_TRUE(Shown(more));
    EXPECT_TRUE(Press(down));
    EXPECT_EQ(PopupOf(more)->GetHilitedItem(), more->GetItem(0)) << "the key reaches the deepest menu";
    const TKey escape = Key(kKeyEscape);
    EXPECT_TRUE(Press(escape));
    EXPECT_FALSE(Shown(more));
    EXPECT_FALSE(Shown(Title(1)));
    EXPECT_FALSE(fBar->HasOpenTitle());
    EXPECT_FALSE(GWMenusAreOpen());
    // With all menus closed the arrow is refused, which leaves it for others to handle.
    EXPECT_FALSE(Press(down)) << "nothing open takes the arrows";

    // Alt alone closes as Escape does.
    fBar->HiliteTitle(Title(2));
    const TKey alt = Key(kKeyAltAlone, false, false, true);
    EXPECT_TRUE(Press(alt));
    EXPECT_FALSE(fBar->HasOpenTitle());
}

TEST_F(GWMenuBarTest, APopupNoTitleOpenedTakesTheArrowsAndEscape)
{
    ShowBar();
    TGWMenuPtr context = Menu("Context", {MenuItem("-"), MenuItem("Cut", 701), MenuItem("Copy", 702)});
    context->PopUp(fTarget.Get(), {300, 200}, -1, nullptr, kGWMenuEnableAll, true, true);
    TGWPopupMenuWindoid* popup = PopupOf(context.Get());
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(GWMenusAreOpen());
    const TKey down = Key(kKeyDown);
    EXPECT_TRUE(Press(down));
    EXPECT_EQ(popup->GetHilitedItem(), context->GetItem(1)) << "past the separator";
    const TKey escape = Key(kKeyEscape);
    EXPECT_TRUE(Press(escape));
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(GWMenusAreOpen());
    // TearDown closes the popups of the bar's tree. This menu is not part of it, so the test
    // closes it itself.
    context->ClosePopups(true);
}

// A target that enables Close only.
class TCloseOnlyTarget final : public THandler {
public:
    TCloseOnlyTarget() : THandler("close only") {}
    void SetupMenus() override
    {
        // The base class notes the handler's name in menuSetups, which is how the test counts the
        // updates.
        THandler::SetupMenus();
        // Command 103 is Close. Save is not enabled here, so an update must leave it off.
        QREnableMenuCommand(103, true);
    }
};

TEST_F(GWMenuBarTest, AClickOnTheBarBringsTheMenusUpToDateFirst)
{
    TQRCountedPtr<TGWApplication> application;
    application.Adopt(new TGWApplication);
    TQRCountedPtr<TCloseOnlyTarget> target;
    target.Adopt(new TCloseOnlyTarget);
    SetCurrentTarget(target.Get());
    ShowBar();
    fBar->HiliteTitle(Title(0));
    TGWMenu* file = Title(0);
    // The states are read anew at each call: Save, Close, then the File title itself.
    const auto enabled = [&] {
        return std::vector<bool>{file->GetItem(0)->IsEnabled(), file->GetItem(3)->IsEnabled(), file->IsEnabled()};
    };
    // Everything is enabled and the menus are marked dirty beforehand, so a later change can be
    // traced to the click on the bar.
    ASSERT_TRUE(application->AreMenusDirty());
    ASSERT_EQ(enabled(), (std::vector<bool>{true, true, true}));

    int32 result = 0;
    PopupOf(file)->HitTest(result, {5, 5}, 0);
    EXPECT_TRUE(application->AreMenusDirty()) << "a popup's rows keep the states they were opened with";
    EXPECT_TRUE(target->menuSetups.empty());

    Windoid()->HitTest(result, {5, 5}, 0);
    EXPECT_FALSE(application->AreMenusDirty());
    EXPECT_EQ(target->menuSetups, std::vector<std::string>{"close only"});
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true})) << "Save off, Close on, the title stays on";
    Windoid()->HitTest(result, {5, 5}, 0);
    EXPECT_EQ(target->menuSetups.size(), 1u) << "no second update while nothing changed";
    // The local target is released when the test ends, before TearDown runs, so the fixture's own
    // target is made current again.
    SetCurrentTarget(fTarget.Get());
}

TEST_F(GWMenuBarTest, RemovingTheBarWithATitleOpenPutsTheTitleBack)
{
    ShowBar();
    fBar->HiliteTitle(Title(1));
    TGWMenuItemPart* title = Windoid()->GetRows()[1].Get();
    // This reference keeps the title valid after the bar's popup is gone, so its parent can still
    // be asked.
    TQRCountedPtr<TGWMenuItemPart> keep(title);
    TGWMenuLayer* host = fLayer->GetMenuHost();
    ASSERT_EQ(title->GetParent(), host) << "an open title is drawn above the menus";
    // After the bar is closed this pointer is just compared, not followed, because the node may no
    // longer exist.
    TGWNodePart* titles = Windoid()->GetTitleParent();

    GWFrameworkServices().CloseMenuPopups(fBar.Get());
    EXPECT_EQ(fBar->GetPopup(), nullptr);
    EXPECT_NE(title->GetParent(), host);
    // Either outcome is accepted: back among the bar's titles, or without a parent if those have
    // gone. What matters is that it left the menu host.
    EXPECT_TRUE(title->GetParent() == titles || title->GetParent() == nullptr);
    for (uint32 i = 0; i < host->GetChildCount(); ++i)
        EXPECT_EQ(dynamic_cast<TGWMenuItemPart*>(host->GetChildAt(i)), nullptr);
    TQRRect usable, desktop;
    fLayer->GetUsableRect(usable);
    fLayer->GetDesktopRect(desktop);
    // With no bar taking space at the top, the usable area is the whole desktop again.
    EXPECT_EQ(usable, desktop);
}

TEST_F(GWMenuBarTest, PictureOfTheBarWithAnOpenTitleAndItsPopup)
{
    ShowBar();
    fBar->HiliteTitle(Title(1));
    ASSERT_TRUE(Shown(Title(1)));
    PopupOf(Title(1))->HiliteAt(0, false);
    // The pixels and the picture come from the screen, so the new state has to be drawn first.
    Redraw();
    WriteShot("gwf-menu-bar");

    // The open title shows its skin: light at its upper left, under the text's start.
    TQRRect title;
    Windoid()->GetRows()[1]->GetBounds(title);
    // Each title converts its own bounds, because the open one is in the menu host and the closed
    // one in the bar, so their parents' coordinates differ.
    Windoid()->GetRows()[1]->LocalToScreenRect(title);
    EXPECT_TRUE(NearColor(ScreenPixel({title.left + 3, title.top + 8}), 0xA8A8A8, 12))
        << std::hex << ScreenPixel({title.left + 3, title.top + 8});
    TQRRect closed;
    Windoid()->GetRows()[2]->GetBounds(closed);
    Windoid()->GetRows()[2]->LocalToScreenRect(closed);
    // The same offset in a closed title must miss that color, which shows that the match above
    // comes from the open state.
    EXPECT_FALSE(NearColor(ScreenPixel({closed.left + 3, closed.top + 8}), 0xA8A8A8, 12)) << "a closed title has none";
    TQRRect popup;
    PopupOf(Title(1))->GetFrameRect(popup);
    // The popup may overlap its title by up to 4 pixels: with a title bottom of 30, a popup top of
    // 26 passes and 25 fails.
    EXPECT_GE(popup.top, title.bottom - 4) << "the popup opens below its title";
}

} // namespace
