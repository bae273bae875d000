// The text popup's model: its typed values over its own menu and its submenus, the menu
// reloaded from an id, where the menu opens, the choice and close messages of its popup with
// the proxy that stands in for it meanwhile, the populate callback, and its record.
#include "GWPartStreamSupport.h"
#include "GWTextPopupTestSupport.h"
#include "QRCursor.h"
#include "QRMemMgr.h"
#include "QRMenuBase.h"
#include "QRPort.h"
#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <string>

using namespace GWTest;

namespace {

// Exercises a text popup directly, without an event loop: tests build one through the shared
// fixture, click it or send it a menu message, then read back the index, submenu and command it
// holds. The fixture's listener logs the values the popup announces and its recorder logs the
// messages, so a test can tell a silent change from an announced one. Two pieces of state outlive
// a call and must be put back by the test that changes them: the global menu host and the armed
// allocation failure. The second half reads parts from record text, writes them out again and
// compares fields and their order.
class GWTextPopupPartTest : public TTextPopupTest {};

// The popup's whole choice as one value, -1 standing for "none" in each place. {1, 300, 201} is
// row 1 of submenu 300 with command 201; {3, -1, -1} is row 3 of the own menu, an item without a
// command; {-1, -1, -1} is no choice at all.
struct TChosen {
    // Counts rows within the menu named by the submenu field, so the same index can mean different
    // items.
    int32 index;
    int32 submenu;
    int32 command;
};

// Compares addresses, not ids, so another menu with the same id does not count as a match.
bool InMenuList(TQRMenuBase* menu)
{
    for (uint32 i = 0; i < QRCountMenus(); ++i)
        if (QRGetMenuAt(i) == menu)
            return true;
    return false;
}

TChosen ChosenOf(TGWTextPopupPart& popup)
{
    return {popup.GetChosenIndex(), popup.GetChosenSubmenuID(), popup.GetActionValue()};
}

// Goes through GetChosenItem, so a choice in a submenu gives that submenu's text rather than the
// own menu's row at the same index. The text is copied into the returned string because the local
// buffer ends with the call.
std::string ChosenText(TGWTextPopupPart& popup)
{
    TGWMenu* item = popup.GetChosenItem();
    if (!item)
        return "(none)";
    TQRString255 text;
    item->GetText(text);
    return text.Buffer();
}

// Each set starts from the second item chosen. Texts match exactly first, then ignoring case;
// commands are looked up in the whole tree; an index outside the own menu clears everything.
TEST_F(GWTextPopupPartTest, TypedValuesChooseItemsOfTheMenuAndItsSubmenus)
{
    // Commands count up from 100 and "~" marks an item without one, so the first three rows have
    // 100, 101 and 102 and "Plain" has none. "centre" stands before "Centre" on purpose: a lookup
    // that ignored case from the start would stop at row 1.
    auto popup = Popup({20, 20, 200, 42}, {"Left", "centre", "Centre", "~Plain"});
    // "More" becomes row 4 of the own menu, which makes 5 the first index outside it. Its own
    // items have the commands 200 and 201.
    AddSubmenu(*popup.Get(), "More", 300, {"Deeper", "Deepest"}, 200);
    struct TCase {
        const char* name;
        TQRFourCC type;
        int32 number;
        const char* text;
        TChosen chosen;
        // The text of the chosen item as ChosenText reads it; nothing is painted in this test.
        const char* drawn;
    };
    const TCase cases[] = {
        {"exact text before another case", kGWTypeString, 0, "Centre", {2, -1, 102}, "Centre"},
        {"a text in another case", kGWTypeString, 0, "LEFT", {0, -1, 100}, "Left"},
        {"a text of no item changes nothing", kGWTypeString, 0, "Right", {1, -1, 101}, "centre"},
        {"an index", kGWTypeLong, 2, "", {2, -1, 102}, "Centre"},
        {"an index of an item without command", kGWTypeLong, 3, "", {3, -1, -1}, "Plain"},
        {"a short index", kGWTypeShort, 0, "", {0, -1, 100}, "Left"},
        {"an index outside the menu", kGWTypeLong, 5, "", {-1, -1, -1}, "(none)"},
        {"a negative index", kGWTypeLong, -1, "", {-1, -1, -1}, "(none)"},
        {"a command of the own menu", kGWTypeAction, 102, "", {2, -1, 102}, "Centre"},
        {"a command of a submenu", kGWTypeAction, 201, "", {1, 300, 201}, "Deepest"},
        {"a command of no item", kGWTypeAction, 999, "", {-1, -1, -1}, "(none)"},
    };
    for (const TCase& c : cases) {
        // Puts row 1 back before each case, so a value that changes nothing shows as {1, -1, 101}
        // and not as what the case before left behind.
        popup->SetChosenIndex(1, false);
        if (c.type == kGWTypeString) {
            const TQRString255 text(c.text);
            popup->SetValue(&text, c.type, true, false);
        } else if (c.type == kGWTypeShort) {
            // SetValue takes a bare pointer and learns from the type what lies behind it, so a
            // short index needs a real int16 and the address of the int32 field would not do.
            const int16 index = int16(c.number);
            popup->SetValue(&index, c.type, true, false);
        } else {
            popup->SetValue(&c.number, c.type, true, false);
        }
        const TChosen chosen = ChosenOf(*popup.Get());
        EXPECT_EQ(chosen.index, c.chosen.index) << c.name;
        EXPECT_EQ(chosen.submenu, c.chosen.submenu) << c.name;
        EXPECT_EQ(chosen.command, c.chosen.command) << c.name;
        EXPECT_EQ(ChosenText(*popup.Get()), c.drawn) << c.name;
    }
    EXPECT_TRUE(fListener->values.empty()) << "nobody is told without notify";

    // Command 200 is row 0 of the submenu, hence the 0 that the listener hears before the 2 of the
    // next call.
    popup->SetAction(200, true);
    popup->SetChosenIndex(2, true);
    EXPECT_EQ(fListener->types, (std::vector<TQRFourCC>{kGWTypeLong, kGWTypeLong}));
    EXPECT_EQ(fListener->values, (std::vector<int32>{0, 2})) << "the index, also for a command";
    TQRString255 text;
    popup->GetValue(&text, kGWTypeString);
    EXPECT_STREQ(text.Buffer(), "Centre");
}

TEST_F(GWTextPopupPartTest, ItemsBuiltByCodeChooseTheFirstAndRemovingThemChoosesNone)
{
    auto popup = Popup({20, 20, 200, 42}, {});
    EXPECT_EQ(popup->GetChosenIndex(), -1);
    popup->AppendSeparatorText(TQRString255("Recent"));
    EXPECT_EQ(popup->GetChosenIndex(), -1) << "a separator is not chosen";
    // Inserting at 0 pushes the separator to row 1, and the separator appended next lands at row
    // 2.
    popup->InsertItem(TQRString255("Open/O"), 0);
    EXPECT_EQ(popup->GetChosenIndex(), 0) << "the first item";
    popup->AppendSeparator();
    ASSERT_EQ(popup->CountItems(), 3);
    TQRString255 text;
    popup->GetItemText(0, text);
    EXPECT_STREQ(text.Buffer(), "Open") << "the key is parsed off";
    EXPECT_EQ(popup->GetMenu()->GetItem(0)->GetKey(), 'O');
    EXPECT_TRUE(popup->GetMenu()->GetItem(1)->IsSeparator());
    // Unlike InsertItem above, SetItemText does not parse the text, so "/O" stays part of it.
    popup->SetItemText(0, TQRString255("Open/O"));
    popup->GetItemText(0, text);
    EXPECT_STREQ(text.Buffer(), "Open/O") << "set as it stands";
    // The buffer still holds "Open/O" here, so the check shows that an index past the three items
    // empties the text instead of leaving it alone.
    popup->GetItemText(7, text);
    EXPECT_TRUE(text.IsEmpty());
    // Moves the choice to the last row first, so the -1 checks below start from a choice and not
    // from none.
    popup->SetChosenIndex(2, false);
    popup->RemoveAllItems();
    EXPECT_EQ(popup->CountItems(), 0);
    const TChosen chosen = ChosenOf(*popup.Get());
    EXPECT_EQ(chosen.index, -1);
    EXPECT_EQ(chosen.command, -1);
    EXPECT_EQ(chosen.submenu, -1);

    IGWTextPopup* face = nullptr;
    ASSERT_EQ(popup->QueryInterface(kGWTextPopupInterfaceID, reinterpret_cast<void**>(&face)), kQRNoError);
    EXPECT_EQ(face->GetPart(), static_cast<IGWPart*>(popup.Get()));
    // Gives back the reference that QueryInterface handed out.
    face->Release();
}

// Loading a menu keeps a chosen index that still names an item, else chooses the first item,
// else none.
TEST_F(GWTextPopupPartTest, ReloadingTheMenuKeepsTheChosenIndexOnlyWhileItNamesAnItem)
{
    TGWMenuPtr fileMenu;
    TGWMenu::CreateFromResource(1, fileMenu);
    const int16 fileCount = fileMenu->CountItems();
    // More than three items keep index 2 inside the menu and make the last index a different case
    // from it.
    ASSERT_GT(fileCount, 3);
    struct TCase {
        int32 chosen;
        int16 menuID;
        int32 expected;
    };
    const TCase cases[] = {
        {-1, 1, 0},
        {2, 1, 2},
        {fileCount - 1, 1, fileCount - 1},
        {-1, 30000, -1},
    };
    for (const TCase& c : cases) {
        // Thirteen items let fileCount - 1 be chosen before the load, as long as menu 1 has no
        // more than thirteen. With a longer menu the choice would start at -1, and the reload
        // would give 0 instead of the last index.
        auto popup = Popup({20, 20, 200, 42}, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"});
        popup->SetChosenIndex(c.chosen, false);
        popup->SetMenuID(c.menuID);
        EXPECT_EQ(popup->GetChosenIndex(), c.expected) << c.chosen << " in menu " << c.menuID;
    }
    auto outside = Popup({20, 20, 200, 42}, {});
    // Three items more than menu 1 has, so index fileCount + 1 is valid here and past the end
    // after the load. With ten items in menu 1 that is index 11 of 13.
    for (int32 i = 0; i < fileCount + 3; ++i)
        outside->AppendItem(TQRString255("x"));
    outside->SetChosenIndex(fileCount + 1, false);
    outside->SetMenuID(1);
    EXPECT_EQ(outside->GetChosenIndex(), 0) << "past the new menu's end";

    auto titled = Popup({20, 60, 200, 82}, {});
    // Set before the load, so that loading the menu brings its title along.
    titled->SetUseMenuTitle(true);
    titled->SetMenuID(1);
    EXPECT_TRUE(titled->GetTitle().Equals(fileMenu->GetTextRef()));
}

// The flags apply in the order of their bits 1, 2, 4, 3, 5: later ones win.
TEST_F(GWTextPopupPartTest, PlacementFlagsPickThePointInTheirOrder)
{
    auto popup = Popup({20, 30, 220, 52}, {"One"}, "Size:");
    const int32 left = popup->GetTitleWidth();
    struct TCase {
        int32 flags;
        TQRPoint point;
    };
    // The face is 22 high and the part 200 wide, in the part's own coordinates. Over the control
    // gives (left + 10, 22 - 15 = 7); adding the left edge replaces x alone and keeps the 7.
    // Without flags the point is the part's corner, left of the title.
    const TCase cases[] = {
        {0, {0, 0}},
        {kGWPopupOverControl, {left + 10, 22 - 15}},
        {kGWPopupAtTop, {left, 0}},
        {kGWPopupBelow, {left, 22}},
        {kGWPopupOverControl | kGWPopupAtTop, {left, 0}},
        {kGWPopupAtTop | kGWPopupBelow, {left, 22}},
        {kGWPopupOverControl | kGWPopupLeftEdge, {left, 7}},
        {kGWPopupLeftEdge, {left, 0}},
        {kGWPopupBelow | kGWPopupRightEdge, {200, 22}},
        {kGWPopupLeftEdge | kGWPopupRightEdge, {200, 0}},
    };
    for (const TCase& c : cases) {
        popup->SetPlacementFlags(c.flags);
        EXPECT_EQ(popup->PopupPoint(), c.point) << std::hex << c.flags;
    }
}

// The title "Size:" is measured in the text style; the menu opens 10 pixels into the face and
// 15 above the bottom, at least as wide as the face, and the control hides behind its proxy.
TEST_F(GWTextPopupPartTest, AClickOpensTheMenuOverTheControlBehindItsProxy)
{
    auto popup = Popup({20, 30, 220, 52}, {"Small", "Medium", "Large"}, "Size:");
    Redraw();
    const int32 titleWidth = popup->GetTitleWidth();
    // The title's area is its measured text plus a gap of 4 pixels, and the face starts where that
    // area ends.
    EXPECT_EQ(titleWidth, QRMeasureText(TQRString255("Size:"), popup->GetTextStyle()) + 4);
    EXPECT_GT(titleWidth, 4);
    TQRRect face;
    popup->GetFaceArea(face);
    EXPECT_EQ(face.left, titleWidth);
    // The border is half open: the last pixel before titleWidth is title, titleWidth itself is
    // face.
    EXPECT_EQ(popup->AreaAt({titleWidth - 1, 5}), kGWPopupAreaTitle);
    EXPECT_EQ(popup->AreaAt({titleWidth, 5}), kGWPopupAreaFace);
    EXPECT_EQ(popup->AreaAt({300, 5}), kGWPopupAreaNone);
    EXPECT_FALSE(popup->HasCursorAt({2, 5}, 0));
    EXPECT_TRUE(popup->HasCursorAt({titleWidth + 2, 5}, 0));

    EXPECT_EQ(popup->TakeClick({2, 5}, 0), kGWClickNotTaken) << "a click on the title";
    EXPECT_EQ(ClickFace(*popup.Get()), kGWClickTaken);
    TGWPopupMenuWindoid* open = OpenPopupOf(popup->GetMenu());
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(popup->IsPopupOpen());
    EXPECT_EQ(open->GetMinimumWidth(), face.Width());
    TQRRect frame;
    open->GetFrameRect(frame);
    const TQRRect bounds = ScreenRect(*popup.Get());
    // The same point as in the placement test, moved to the screen: titleWidth + 10 from the left
    // and 15 up from the bottom.
    EXPECT_EQ(frame.left, bounds.left + titleWidth + 10);
    EXPECT_EQ(frame.top, bounds.bottom - 15);
    EXPECT_GE(frame.Width(), face.Width());
    EXPECT_FALSE(InMenuList(popup->GetMenu())) << "in the menu list only while it pops up";

    EXPECT_FALSE(popup->IsShownFlag()) << "hidden behind its proxy";
    // Holds a reference of its own, so the proxy can still be asked for its parent after the popup
    // has let go of it.
    TQRCountedPtr<TGWTextPopupProxyPart> proxy(popup->GetProxy());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->GetParent(), fLayer->GetMenuHost());
    EXPECT_EQ(ScreenRect(*proxy.Get()), bounds);
    EXPECT_FALSE(proxy->IsPersistent());
    EXPECT_EQ(proxy->TakeClick({5, 5}, 0), kGWClickTaken);

    // Closes without a choice: the part must come back and the proxy must leave its parent, while
    // the listener and the recorder stay empty.
    popup->GetMenu()->ClosePopup();
    EXPECT_FALSE(popup->IsPopupOpen()) << "message 42";
    EXPECT_TRUE(popup->IsShownFlag());
    EXPECT_EQ(popup->GetProxy(), nullptr);
    EXPECT_EQ(proxy->GetParent(), nullptr);
    EXPECT_TRUE(fListener->values.empty());
    EXPECT_TRUE(fRecorder->messages.empty());

    popup->SetPlacementFlags(kGWPopupOverControl);
    EXPECT_EQ(ClickFace(*popup.Get()), kGWClickTaken);
    EXPECT_TRUE(popup->IsShownFlag()) << "without bit 0 no proxy stands in";
    EXPECT_EQ(popup->GetProxy(), nullptr);
}

// 41 with a command sets 'actn', without one 'in32'; from a submenu without a command it
// names the submenu's item. Listeners hear the index, then the activation follows.
TEST_F(GWTextPopupPartTest, ChoiceMessagesSetTheValueNotifyAndRestoreThePart)
{
    // An item marked "~" uses up no number, so "Large" has 101 although it is row 2. In the
    // submenu "Deepest" has 200 for the same reason.
    auto popup = Popup({20, 30, 220, 52}, {"Small", "~Medium", "Large"});
    TGWMenu* sub = AddSubmenu(*popup.Get(), "More", 300, {"~Deeper", "Deepest"}, 200);
    struct TCase {
        const char* name;
        int32 row;
        int32 command;
        bool inSubmenu;
        TChosen chosen;
        const char* drawn;
    };
    const TCase cases[] = {
        {"an item with a command", 2, 101, false, {2, -1, 101}, "Large"},
        {"an item without a command", 1, -1, false, {1, -1, -1}, "Medium"},
        {"a submenu item with a command", 1, 200, true, {1, 300, 200}, "Deepest"},
        {"a submenu item without a command", 0, -1, true, {0, 300, -1}, "Deeper"},
    };
    for (const TCase& c : cases) {
        fListener->values.clear();
        fRecorder->messages.clear();
        // Resets the choice without notifying, so the logs cleared just above hold nothing but the
        // coming choice.
        popup->SetChosenIndex(0, false);
        ASSERT_EQ(ClickFace(*popup.Get()), kGWClickTaken);
        ASSERT_NE(popup->GetProxy(), nullptr);
        // The message is made by hand, with the menu the row belongs to. For an item without a
        // command that menu is what tells row 0 of the submenu from row 0 of the own menu.
        TGWMenuChoice choice = {c.row, c.command, TQRCountedPtr<TQRMenuBase>(c.inSubmenu ? sub : popup->GetMenu())};
        EXPECT_TRUE(popup->HandleMessage(kGWMsgMenuItemChosen, nullptr, &choice));
        const TChosen chosen = ChosenOf(*popup.Get());
        EXPECT_EQ(chosen.index, c.chosen.index) << c.name;
        EXPECT_EQ(chosen.submenu, c.chosen.submenu) << c.name;
        EXPECT_EQ(chosen.command, c.chosen.command) << c.name;
        EXPECT_EQ(ChosenText(*popup.Get()), c.drawn) << c.name;
        // Listeners get the bare index: "Medium" and "Deepest" both report 1, and the submenu id
        // has to be asked for separately.
        EXPECT_EQ(fListener->values, std::vector<int32>{c.chosen.index}) << c.name;
        EXPECT_EQ(fRecorder->messages, std::vector<int32>{kGWMsgActivated}) << c.name;
        EXPECT_EQ(popup->GetProxy(), nullptr) << c.name;
        EXPECT_TRUE(popup->IsShownFlag()) << c.name;
        // The choice was sent by hand, so the menu opened by the click is closed here before the
        // next case clicks again.
        popup->GetMenu()->ClosePopups(true);
    }
}

TEST_F(GWTextPopupPartTest, ThePopulateCallbackFillsTheMenuAtTheNextClickOnce)
{
    auto popup = Popup({20, 30, 220, 52}, {});
    EXPECT_EQ(ClickFace(*popup.Get()), kGWClickNotTaken) << "an empty menu without a callback";
    TColourPopulator populator;
    popup->SetPopulateCallback(&populator);
    EXPECT_EQ(ClickFace(*popup.Get()), kGWClickTaken) << "filled, then opened";
    EXPECT_EQ(populator.calls, 1);
    EXPECT_EQ(popup->CountItems(), 3);
    EXPECT_NE(OpenPopupOf(popup->GetMenu()), nullptr);
    popup->GetMenu()->ClosePopup();
    EXPECT_EQ(ClickFace(*popup.Get()), kGWClickTaken);
    popup->GetMenu()->ClosePopup();
    EXPECT_EQ(populator.calls, 1) << "once";
    EXPECT_EQ(popup->CountItems(), 3);
    // Empties the menu and arms the callback again, so the next click fills it a second time.
    popup->ResetItems();
    EXPECT_EQ(popup->CountItems(), 0);
    EXPECT_EQ(ClickFace(*popup.Get()), kGWClickTaken);
    EXPECT_EQ(populator.calls, 2) << "armed again";
    ASSERT_EQ(popup->CountItems(), 3);
    TGWPopupMenuWindoid* open = OpenPopupOf(popup->GetMenu());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetRows().size(), 3u) << "the rows of the new items";
    popup->GetMenu()->ClosePopup();
    // Detaching also ends the callback: the click is refused and the count of calls stays at 2.
    popup->Detach();
    EXPECT_EQ(ClickFace(*popup.Get()), kGWClickNotTaken) << "detached: no callback, no menu";
    EXPECT_EQ(populator.calls, 2);
}

// Mode 0 enables every item as the menu opens; another mode than 0 and 1 leaves the items as
// they stand, so items built by code stay disabled until the code enables them.
TEST_F(GWTextPopupPartTest, TheEnableModeDecidesWhetherCodeBuiltItemsOpenEnabled)
{
    for (const auto& [mode, enabled] : {std::pair{kGWMenuEnableAll, true}, std::pair{kGWMenuKeepStates, false}}) {
        auto popup = Popup({20, 30, 220, 52}, {});
        popup->AppendItem(TQRString255("Built"));
        popup->SetEnableMode(mode);
        EXPECT_FALSE(popup->GetMenu()->GetItem(0)->IsEnabled()) << "made disabled";
        ASSERT_EQ(ClickFace(*popup.Get()), kGWClickTaken);
        EXPECT_EQ(popup->GetMenu()->GetItem(0)->IsEnabled(), enabled) << mode;
        popup->GetMenu()->ClosePopup();
    }
}

// Over the face the popup shows the pointing cursor through the cursor calls.
TEST_F(GWTextPopupPartTest, TheFaceShowsThePointingCursor)
{
    auto popup = Popup({20, 30, 220, 52}, {"One"});
    QRSetCursor(kGWPopupCursor);
    // Keeps the pixels of the expected cursor for comparison. The arrow is set next, since
    // otherwise the check would pass even if AdjustCursor did nothing.
    const std::vector<uint8> pointing = fBackEnd->GetCursor().xorPlane;
    QRSetCursor(kQRCursorArrow);
    ASSERT_TRUE(fBackEnd->GetCursor().system);
    popup->AdjustCursor({popup->GetTitleWidth() + 5, 5}, 0);
    EXPECT_FALSE(fBackEnd->GetCursor().system);
    EXPECT_EQ(fBackEnd->GetCursor().xorPlane, pointing);
}

// A menu host that cannot make popups: PopUp fails after the proxy went up.
class TFailingHost final : public TGWMenuHost {
public:
    explicit TFailingHost(TGWMenuHost& real) : fReal(real) {}
    // Answers with a null popup, which is how the caller learns that none was made.
    void CreatePopup(bool, TGWMenu&, TGWHandler*, bool, bool, TQRCountedPtr<IGWMenuWindoid>& out) override
    {
        out = nullptr;
    }
    void PostTracker(const TQRPoint&) override {}
    // Passed on to the real host, so the proxy still finds a parent and the failure comes after it
    // went up.
    TGWNodePart* GetHostPart() override { return fReal.GetHostPart(); }
    void CloseAllBut(IGWMenuWindoid&) override {}
    void MarkClickTaken() override {}

private:
    // Borrowed, not owned: the real host must outlive this one.
    TGWMenuHost& fReal;
};

TEST_F(GWTextPopupPartTest, FailuresLeaveThePartShownAndClosed)
{
    // Without a drawing port the click is not taken.
    TQRCountedPtr<TGWTextPopupPart> loose;
    TGWTextPopupPart::New(loose);
    loose->SetBounds({0, 0, 100, 20}, false, false);
    loose->AppendItem(TQRString255("One"));
    EXPECT_EQ(ClickFace(*loose.Get()), kGWClickNotTaken);
    EXPECT_FALSE(loose->IsPopupOpen());
    EXPECT_EQ(loose->GetMenu()->GetPopup(), nullptr);
    // Detached, it has no menu: building by code does nothing.
    loose->Detach();
    loose->AppendItem(TQRString255("Two"));
    loose->AppendSeparator();
    loose->SetItemEnabled(0, true);
    loose->RemoveAllItems();
    EXPECT_EQ(loose->CountItems(), 0);

    // The popup cannot be made after the part hid behind its proxy: it shows again.
    auto popup = Popup({20, 30, 220, 52}, {"One", "Two"});
    TGWMenuHost* real = GWGetMenuHost();
    ASSERT_NE(real, nullptr);
    TFailingHost failing(*real);
    GWSetMenuHost(&failing);
    const int32 result = ClickFace(*popup.Get());
    // The real host goes back before the checks, since the failing one lives on this function's
    // stack and the global pointer must not outlast it.
    GWSetMenuHost(real);
    // The click counts as taken even though no menu opened, unlike the click without a drawing
    // port above.
    EXPECT_EQ(result, kGWClickTaken);
    EXPECT_FALSE(popup->IsPopupOpen());
    EXPECT_TRUE(popup->IsShownFlag());
    EXPECT_EQ(popup->GetProxy(), nullptr);
    EXPECT_FALSE(InMenuList(popup->GetMenu()));

    // A drawing that runs out of memory anywhere stops there and throws nothing.
    auto drawn = Popup({20, 70, 220, 92}, {"Text", "~ "}, "Icon:");
    drawn->GetMenu()->GetItem(1)->SetIconNumber(10002);
    drawn->SetChosenIndex(1, false);
    drawn->SetSkinIDs(kGWPopupFaceBody, kGWPopupShadowBody);
    TQRPortPtr port;
    fLayer->CopyDrawingPort(port);
    ASSERT_TRUE(port);
    uint32 failures = 0;
    // Fails the first allocation, then the second, and so on, until a drawing finishes without
    // reaching the failing one. A drawing with three allocations fails for 1, 2 and 3 and ends the
    // loop at 4, with failures at 3. The bound of 500 stops a loop that would not end.
    for (uint32 nth = 1; nth < 500; ++nth) {
        drawn->SetTitle(TQRString255("Icon:"));
        QRMemMgr::FailAllocation(nth);
        EXPECT_NO_THROW(drawn->Draw(*port.Get(), {0, 0, 200, 22})) << nth;
        // Read before the failure is disarmed on the next line; disarming in turn keeps it from
        // hitting allocations outside the drawing.
        const bool failed = QRMemMgr::AllocationFailed();
        QRMemMgr::FailAllocation(0);
        if (!failed)
            break;
        ++failures;
    }
    // Without this a drawing that allocates nothing would pass without testing any failure.
    EXPECT_GT(failures, 0u);
}

// ---- The record ---------------------------------------------------------------------------------

class GWTextPopupStreamTest : public TTextPopupTest {};

// Puts the record last in a class block, after the fields that name the class. The record brings
// its own tag and braces, and the brace added here closes the outer block.
std::string Block(const char* className, const std::string& record)
{
    return std::string("PCls {\n ClsN \"") + className + "\"\n PExt ''''\n RClN \"" + className + "\"\n " + record +
           "}\n";
}

// The written text from the popup's first tag to the end.
std::string PopupTail(const std::string& text)
{
    std::string written;
    // Carriage returns are dropped so that searches containing "\n" match whatever line ends were
    // written.
    for (char c : text)
        if (c != '\r')
            written += c;
    const size_t at = written.find("  TSty ");
    const size_t menu = written.find("  Menu ");
    // Starts at "Menu" if it comes before the style, else at the style. With "Menu" at 120 and
    // "TSty" at 132 the tail starts at 120; with neither tag it is empty.
    const size_t from = menu != std::string::npos && menu < at ? menu : at;
    return from == std::string::npos ? std::string() : written.substr(from);
}

TEST_F(GWTextPopupStreamTest, OnlyTheStyleAndTheListenersAreWrittenWhenTheyAreDefaults)
{
    TTree plain = ReadPartText(Block(kGWTextPopupPartClassName, "TxtP { }"));
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->GetClassName(), kGWTextPopupPartClassName);
    const std::string written = WrittenPart(*plain.Get());
    const std::string tail = PopupTail(written);
    // Position 0 also shows that no "Menu" field came first, since PopupTail would have started
    // there.
    EXPECT_EQ(tail.find("  TSty "), 0u) << written;
    EXPECT_NE(tail.find("\n  AUMb {\n   }\n"), std::string::npos) << written;
    for (const char* tag : {"Menu", "MnuT", "Titl", "Imag", "Shdw", "DrwS", "DrwB", "CPrp", "Icon"})
        EXPECT_EQ(tail.find(std::string("  ") + tag + " "), std::string::npos) << tag << "\n" << written;
}

TEST_F(GWTextPopupStreamTest, SetFieldsAreWrittenInOrderAndTheStandardSkinsComeBack)
{
    // The fields stand in the reverse of the order they are written in, so the read must not
    // depend on order.
    const std::string record =
        "TxtP { CPrp 2 DrwB 0 DrwS 0 Shdw 501 Imag 500 AUMb { UMID lstn } Titl \"Mode:\" MnuT 0 Menu 2 }";
    TTree part;
    try {
        part = ReadPartText(Block(kGWTextPopupPartClassName, record));
    } catch (const TQRException& e) {
        // Reports the code and line the exception carries and leaves the test, so the part is not
        // used after a failed read.
        FAIL() << std::hex << e.GetCode() << " " << std::dec << e.GetLine();
    }
    ASSERT_TRUE(part);
    auto* popup = dynamic_cast<TGWTextPopupPart*>(part.Get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetSkinID(), kGWPopupFaceBody) << "'Imag' 500 reads back as the standard skin";
    EXPECT_EQ(popup->GetShadowSkinID(), kGWPopupShadowBody);
    ASSERT_NE(popup->GetSkin(), nullptr);
    EXPECT_EQ(popup->GetSkin()->GetLoadedID(), kGWPopupFaceBody);
    EXPECT_EQ(popup->GetMenuID(), 2);
    EXPECT_GT(popup->CountItems(), 0);
    // No choice is in the record; loading the menu chose the first item.
    EXPECT_EQ(popup->GetChosenIndex(), 0);
    EXPECT_EQ(popup->GetEnableMode(), 2);
    EXPECT_STREQ(popup->GetTitle().Buffer(), "Mode:");
    EXPECT_TRUE(popup->GetPartInfo().wholeInvalidation) << "redrawn whole when its bounds change";
    const std::string written = WrittenPart(*popup);
    EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", kGWTextPopupPartClassName, written));
    const std::string tail = PopupTail(written);
    const char* order[] = {"Menu 2", "TSty ", "Titl \"Mode:\"", "AUMb {", "UMID lstn", "DrwS 0", "DrwB 0", "CPrp 2"};
    size_t at = 0;
    // Each search starts where the last field was found, so a field in the wrong place counts as
    // missing. After a miss the start stays put, and the remaining fields are still checked.
    for (const char* field : order) {
        const size_t found = tail.find(field, at);
        EXPECT_NE(found, std::string::npos) << field << " after " << at << "\n" << tail;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(tail.find("Imag"), std::string::npos) << "the skins read back as the defaults";
}

// An icon popup keeps its image through a write and a read; one without an image writes none.
TEST_F(GWTextPopupStreamTest, AnIconPopupKeepsItsImageThroughARoundTrip)
{
    TTree read = ReadPartText(Block(kGWIconPopupPartClassName, "TxtP { Icon 10029 }"));
    ASSERT_TRUE(read);
    auto* icon = dynamic_cast<TGWIconPopupPart*>(read.Get());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetImageID(), 10029);
    const std::string written = WrittenPart(*icon);
    EXPECT_NE(PopupTail(written).find("  Icon 10029\n"), std::string::npos) << written;
    // The written text is a complete class block already, so it is read back without Block.
    TTree again = ReadPartText(written);
    auto* back = dynamic_cast<TGWIconPopupPart*>(again.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetImageID(), 10029);
    // The id alone could survive without a picture; this shows that the image was loaded as well.
    EXPECT_NE(back->GetImage().GetImage(), nullptr);

    TTree none = ReadPartText(Block(kGWIconPopupPartClassName, "TxtP { }"));
    ASSERT_TRUE(none);
    EXPECT_EQ(WrittenPart(*none.Get()).find(" Icon "), std::string::npos);
}

TEST_F(GWTextPopupStreamTest, AMalformedValueFailsTheRead)
{
    // A word in place of a number, a field without a value, and a bare number for the style.
    // ReadFailure gives 0 for a read that succeeds.
    for (const char* record : {"TxtP { Menu x }", "TxtP { CPrp }", "TxtP { TSty 3 }"})
        EXPECT_NE(ReadFailure(Block(kGWTextPopupPartClassName, record)), 0) << record;
}

} // namespace
