/*
 * Runs the platform menu against the shim's menu calls: menus are built from resource bytes or by
 * code, then read back as popups, titles, states and accelerators. The first fixture loads one
 * menu at a time and checks its contents, its sub-menus and its behaviour when resources are
 * cyclic, cut short or very wide. The second makes a loaded menu the menu bar and feeds key
 * presses through the shim's message queue to see which become menu commands. Both clear the menu
 * list and the id table afterwards, because these are shared between tests.
 */
#include "QRMenu.h"

#include "QRShimMenu.h"
#include "QRStream.h"
#include "ShimTestSupport.h"
#include "common/QRResourceTestSupport.h"
#include "support/QRMenuBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace QRShim;
using QRResourceTest::Append16;
using QRResourceTest::TMenuBytes;

// Lays the strings out as a 16-bit count, then for each string a length byte and its characters,
// so "Ctrl+" takes six bytes. The length byte limits a string to 255 characters.
std::string StringList(const std::vector<std::string>& strings)
{
    std::string list;
    Append16(list, uint16(strings.size()));
    for (const std::string& s : strings)
        list += char(s.size()) + s;
    return list;
}

// Reads the titles by position, top to bottom, with "-" for a separator whatever its text. The
// buffer cuts a title after 63 characters.
std::vector<std::string> Titles(HMENU menu)
{
    std::vector<std::string> titles;
    for (int32 i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64];
        GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        titles.push_back((GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) ? "-" : text);
    }
    return titles;
}

class QRMenuTest : public QRResourceTest::TScratch {
protected:
    void TearDown() override
    {
        QRFreeMenus();
        for (int16 id = kQRFirstMenuID; id <= kQRLastMenuID; ++id)
            QRReleaseMenuId(id);
        // Closes the resource file before the base class tears down the scratch area it was made
        // in.
        fFile.reset();
        TScratch::TearDown();
    }

    void Resources(std::vector<QRResourceTest::TRaw> resources)
    {
        // Adds the label prefixes that the menu puts before a key, in the order Control, Shift
        // added, Alt added, both added. A test that expects labels such as "Ctrl+O" must therefore
        // call Resources before Load, even with an empty list.
        resources.push_back({'STR#', kQRMenuKeyStrings, 0, std::nullopt,
                             StringList({"Ctrl+", "Ctrl+Shift+", "Ctrl+Alt+", "Ctrl+Alt+Shift+"})});
        fFile = QRResourceTest::Open(MakeFile("menus.rsr", resources), false);
    }

    // Puts a new menu into fMenu and loads it from memory. The returned reference is to the menu
    // fMenu holds, so it must not be used once Load has been called again.
    TQRMenu& Load(const std::string& bytes, int32 position = 0)
    {
        QRNewMenu(fMenu, true);
        TQRResourceStream stream(static_cast<const void*>(bytes.data()), int32(bytes.size()));
        fMenu->LoadMenu(stream, position, false);
        return static_cast<TQRMenu&>(*fMenu.Get());
    }

    std::unique_ptr<TQRResourceFile> fFile;
    TQRCountedPtr<TQRMenuBase> fMenu;
};

TEST_F(QRMenuTest, ItemsCommandsAndKeyLabels)
{
    Resources({});
    // "Open" puts the command of the next item at an odd offset: a pad byte goes first.
    TMenuBytes file(30, "File");
    // The key byte carries the modifiers: 'S' is 0x53, 'S' + 64 is 0x93 and shows as Ctrl+Shift+S,
    // and 0x13, which is 'S' - 64, shows as Ctrl+Alt+Shift+S.
    file.Add("Open", 1020, 'O').Add("Save", 1031, 'S' + 64).Add("-", 0).Add("Odd", 1040, 0x13);
    file.Add("Plain", 1050);
    TQRMenu& menu = Load(file.End());
    HMENU popup = menu.GetPopup(30);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Titles(popup), (std::vector<std::string>{"Open\tCtrl+O", "Save\tCtrl+Shift+S", "-",
                                                       "Odd\tCtrl+Alt+Shift+S", "Plain"}));
    // The platform counts positions from 0, while the menu's own methods count items from 1. "Odd"
    // is at position 3 here and is item 4 in FindCommand below.
    EXPECT_EQ(GetMenuItemID(popup, 1), 1031u);
    EXPECT_EQ(GetMenuItemID(popup, 4), 1050u);
    EXPECT_EQ(Titles(menu.GetHandle()), std::vector<std::string>{"File"});

    int16 menuID = 0;
    int32 item = 0;
    EXPECT_TRUE(menu.FindCommand(1040, menuID, item));
    EXPECT_EQ(menuID, 30);
    EXPECT_EQ(item, 4);
    EXPECT_EQ(menu.CountItems(30), 5);
    EXPECT_EQ(menu.CountItems(31), 0);
    TQRString255 text;
    EXPECT_TRUE(menu.GetCommandText(1031, text));
    EXPECT_EQ(std::string(text.Buffer()), "Save");
    // The encoded command 0x9E05 names item 5 of menu 30 by its place. The text is filled in
    // although the result is false, so false does not mean that the text is unchanged.
    EXPECT_FALSE(menu.GetCommandText(QREncodeMenuCommand(30, 5), text));
    EXPECT_EQ(std::string(text.Buffer()), "Plain");
    int32 command = 0;
    EXPECT_TRUE(menu.GetItemCommand(30, 2, command));
    EXPECT_EQ(command, 1031);
    // Item 3 is the separator, which has no command to give.
    EXPECT_FALSE(menu.GetItemCommand(30, 3, command));

    // Two accelerators of the system's, then one per command key.
    const auto& keys = menu.GetAccelerators();
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[2].key, 'O');
    EXPECT_EQ(keys[3].key, 'S' + 64);
    EXPECT_EQ(keys[4].key, 0x13);
    EXPECT_EQ(keys[4].command, 1040);
}

TEST_F(QRMenuTest, SubmenusCyclesAndShortResources)
{
    // 131 opens 132 and a missing 140; 132 opens itself and 133, which opens 131 again.
    Resources({{kQRTypeMenu, 132, 0, std::nullopt,
                TMenuBytes(132, "Inner").Add("In", 2001).Add("Self", 0, kQRSubmenuKey, 132)
                    .Add("Deeper", 0, kQRSubmenuKey, 133).End()},
               {kQRTypeMenu, 133, 0, std::nullopt,
                TMenuBytes(133, "Deepest").Add("Back", 0, kQRSubmenuKey, 131).Add("Last", 2002).End()}});
    TMenuBytes outer(131, "Outer");
    // With kQRSubmenuKey as the key, the last argument is the id of the menu that the item opens.
    outer.Add("First", 2000).Add("Inner", 0, kQRSubmenuKey, 132).Add("Missing", 0, kQRSubmenuKey, 140);
    outer.Add("Again", 0, kQRSubmenuKey, 132);
    TQRMenu& menu = Load(outer.End());
    EXPECT_EQ(Titles(menu.GetPopup(131)), (std::vector<std::string>{"First", "Inner", "Missing", "Again"}));
    // A sub-menu named twice in one load is loaded once; both items open it.
    HMENU inner = GetSubMenu(menu.GetPopup(131), 1);
    EXPECT_EQ(GetSubMenu(menu.GetPopup(131), 3), inner);
    EXPECT_EQ(Titles(inner), (std::vector<std::string>{"In", "Self", "Deeper"}));
    // An item that would open a menu already being loaded gets an empty popup, which ends the
    // cycle. "Back" and the missing 140 below end in the same way.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(inner, 1)), 0);
    HMENU deeper = GetSubMenu(inner, 2);
    EXPECT_EQ(Titles(deeper), (std::vector<std::string>{"Back", "Last"}));
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(deeper, 0)), 0);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu.GetPopup(131), 2)), 0);
    int16 menuID = 0;
    int32 item = 0;
    EXPECT_TRUE(menu.FindCommand(2002, menuID, item));
    EXPECT_EQ(menuID, 133);
    EXPECT_EQ(item, 2);

    // Deleting one of two items of a sub-menu leaves the sub-menu to the other; deleting the
    // last takes the sub-menus below it along.
    menu.DeleteItem(131, 4);
    EXPECT_EQ(Titles(inner), (std::vector<std::string>{"In", "Self", "Deeper"}));
    EXPECT_TRUE(menu.FindCommand(2002, menuID, item));
    // "Inner" was the last item to open 132, so 132 goes, and 133 with it, since it was reached
    // through 132. Command 2002 can then no longer be found.
    menu.DeleteItem(131, 2);
    EXPECT_EQ(Titles(menu.GetPopup(131)), (std::vector<std::string>{"First", "Missing"}));
    EXPECT_EQ(menu.GetPopup(133), nullptr);
    EXPECT_FALSE(menu.FindCommand(2002, menuID, item));

    // A resource cut anywhere loads the items before the cut, and no more.
    std::string whole = TMenuBytes(134, "Cut").Add("One", 1).Add("Two", 2).End();
    // Tries every proper prefix, from no bytes at all to one byte short of the whole.
    for (size_t length = 0; length < whole.size(); ++length) {
        TQRMenu& cut = Load(whole.substr(0, length));
        HMENU popup = cut.GetPopup(134);
        // A cut early in the resource may leave no popup at all, which counts as no items.
        int32 count = popup ? GetMenuItemCount(popup) : 0;
        EXPECT_LE(count, 2) << length;
        if (count == 2) {
            // If the second item is there, its command must have been read whole. A half-read
            // number would show here.
            EXPECT_EQ(GetMenuItemID(popup, 1), 2u) << length;
        }
    }
}

TEST_F(QRMenuTest, AFanOfSubmenusLoadsEachIdOnceAndALoadIsBounded)
{
    // Menus 11 to 16 each open the next from ten items, and 17 holds a command: 10^7 sub-menus
    // along all the paths from a top menu that opens 11 ten times.
    std::vector<QRResourceTest::TRaw> resources;
    for (int16 id = 11; id <= 16; ++id) {
        TMenuBytes level(id, "Level");
        // Each level opens the next one from all ten items, so walking every path would multiply
        // the work by ten per level.
        for (int i = 0; i < 10; ++i)
            level.Add("Next " + std::to_string(i), 0, kQRSubmenuKey, uint8(id + 1));
        resources.push_back({kQRTypeMenu, id, 0, std::nullopt, level.End()});
    }
    resources.push_back({kQRTypeMenu, 17, 0, std::nullopt, TMenuBytes(17, "Leaf").Add("Leaf", 3000).End()});
    Resources(resources);
    TMenuBytes top(10, "Top");
    for (int i = 0; i < 10; ++i)
        top.Add("Next " + std::to_string(i), 0, kQRSubmenuKey, 11);
    TQRMenu& menu = Load(top.End());
    HMENU popup = menu.GetPopup(10);
    for (int16 id = 11; id <= 17; ++id) {
        HMENU next = menu.GetPopup(id);
        ASSERT_NE(next, nullptr) << id;
        // All ten items must share one popup. That keeps the load to seven sub-menus, 11 to 17,
        // instead of one for each path.
        for (int32 i = 0; i < 10; ++i)
            EXPECT_EQ(GetSubMenu(popup, i), next) << id << " " << i;
        popup = next;
    }
    EXPECT_EQ(Titles(popup), std::vector<std::string>{"Leaf"});
    int16 menuID = 0;
    int32 item = 0;
    EXPECT_TRUE(menu.FindCommand(3000, menuID, item));
    EXPECT_EQ(menuID, 17);

    // Distinct sub-menus, missing or not, stop at the load's limit.
    TMenuBytes wide(30, "Wide");
    // A hundred different ids, 31 to 130, so sharing cannot help and the limit itself must end the
    // load. None of them has a resource in this test.
    for (int32 id = 31; id < 131; ++id)
        wide.Add("Sub", 0, kQRSubmenuKey, uint8(id));
    TQRMenu& bounded = Load(wide.End());
    int16 count = bounded.CountItems(30);
    // The bounds leave the exact limit open: it must let more than 16 items through and stop
    // before all 100.
    EXPECT_GT(count, 16);
    EXPECT_LT(count, 100);
}

TEST_F(QRMenuTest, ItemsMadeByCodeViewsAndMenuUpdates)
{
    Resources({});
    TQRMenu& menu = Load(TMenuBytes(30, "Edit").Add("Copy", 1100, 'C').End());
    // Without parsing every '&' is doubled: the platform shows one as a mnemonic mark.
    TQRHeapString text("Copy & Paste/P");
    char key = 'x';
    EXPECT_FALSE(menu.ParseItemText(text, key, false));
    EXPECT_EQ(std::string(text.Buffer()), "Copy && Paste/P");
    EXPECT_EQ(key, 0);
    // The third argument is the item to insert after: 0 puts the new item first and -1 puts it
    // last. "/A" is parsed off, but the label below is Ctrl+C, because command 1100 already has
    // the key 'C'.
    menu.InsertItem(30, TQRHeapString("Again/A"), 0, 1100, true);
    menu.InsertItem(30, TQRHeapString("R&D"), -1, 1200, false);
    menu.InsertSeparator(30, 1);
    // There is no menu 31, so nothing is inserted and nothing fails.
    menu.InsertItem(31, TQRHeapString("Nowhere"), -1, 1300, false);
    HMENU popup = menu.GetPopup(30);
    EXPECT_EQ(Titles(popup), (std::vector<std::string>{"Again\tCtrl+C", "-", "Copy\tCtrl+C", "R&&D"}));

    TQRCountedPtr<TQRMenuBase> view;
    // The view acts on the same popup, so changes made through it can be read back with the
    // platform calls. Its items count from 1, so item 4 is position 3.
    menu.GetSubMenu(30, view);
    ASSERT_TRUE(view);
    view->EnableItemAt(4, false);
    view->CheckItemAt(4, true);
    EXPECT_EQ(GetMenuState(popup, 3, MF_BYPOSITION), MF_GRAYED | MF_CHECKED);
    TQRMenuItemDescriptor research;
    research.text.AssignCString("Research");
    research.command = 1201;
    view->SetItemAt(4, research);
    EXPECT_EQ(GetMenuItemID(popup, 3), 1201u);
    // Replacing an item changes its text and command but keeps it grey and checked.
    EXPECT_EQ(GetMenuState(popup, 3, MF_BYPOSITION), MF_GRAYED | MF_CHECKED);
    research.text.AssignCString("Late");
    view->InsertItemAt(research, -1);
    EXPECT_EQ(menu.CountItems(30), 5);
    // The view still held menu 30. An unknown id must clear it, or the caller would go on changing
    // the wrong menu.
    menu.GetSubMenu(31, view);
    EXPECT_FALSE(view);

    // A menu update greys and unchecks every item, then the handlers enable theirs; an
    // always-enabled sub-menu keeps its items.
    menu.DisableAll();
    bool found = false;
    EXPECT_FALSE(menu.IsCommandEnabled(1100, found));
    EXPECT_TRUE(found);
    // Two items have command 1100, at positions 0 and 2, and both must change.
    menu.EnableCheckCommand(1100, true, true);
    EXPECT_EQ(GetMenuState(popup, 0, MF_BYPOSITION), MF_CHECKED);
    EXPECT_EQ(GetMenuState(popup, 2, MF_BYPOSITION), MF_CHECKED);
    menu.SetAlwaysEnabled(30, true);
    EXPECT_TRUE(menu.IsAlwaysEnabled(30));
    menu.DisableAll();
    menu.EnableAll();
    // The check mark set before the second DisableAll is still there, which shows that the
    // always-enabled menu was passed over.
    EXPECT_EQ(GetMenuState(popup, 0, MF_BYPOSITION), MF_CHECKED);
    EXPECT_EQ(GetMenuState(popup, 3, MF_BYPOSITION), MF_ENABLED);
    menu.SetCommandText(1100, TQRHeapString("Duplicate"));
    EXPECT_EQ(Titles(popup)[2], "Duplicate\tCtrl+C");
    // A new text for a command keeps both the key label and the check mark of its item.
    EXPECT_EQ(GetMenuState(popup, 2, MF_BYPOSITION), MF_CHECKED);
}

// The shortcuts of a platform menu bar, from key-downs as the shim gives them.
class QRMenuKeyTest : public ShimTest::TShimTest {
protected:
    void SetUp() override
    {
        TShimTest::SetUp();
        fWindow = TopLevel({0, 0, 100, 100});
        Settle();
        QRNewMenu(fMenu, true);
        fBar = static_cast<TQRMenu*>(fMenu.Get());
        std::string bytes =
            TMenuBytes(130, "File").Add("Save", 1030, 'S').Add("Odd", 1040, 0x13).Add("One", 1050, '1').End();
        TQRResourceStream stream(static_cast<const void*>(bytes.data()), int32(bytes.size()));
        fBar->LoadMenu(stream, 0, false);
        // Shortcuts are looked up in the current menu bar, so loading the menu is not enough.
        QRSetMenuBar(fBar);
    }
    void TearDown() override
    {
        QRFreeMenus();
        for (int16 id = kQRFirstMenuID; id <= kQRLastMenuID; ++id)
            QRReleaseMenuId(id);
        // Drops the fixture's own reference while the shim is still up. fBar points to the same
        // menu and must not be used after this.
        fMenu.ReleaseAndClear();
        TShimTest::TearDown();
    }

    // The event of the key-down that the keys make, pressed in order and released afterwards.
    std::unique_ptr<TQRPlatformEvent> Press(std::vector<uint8> keys)
    {
        // The keys go down in order, so modifiers must come first in the list and the key under
        // test last.
        for (uint8 k : keys)
            fBackEnd->Key(k, true);
        std::unique_ptr<TQRPlatformEvent> event;
        MSG msg;
        // Only the last key's message makes the event, and those of the modifiers are dropped.
        // With Alt held, the key arrives as WM_SYSKEYDOWN. The event is made before the keys go
        // up, because the message names the key but not whether Control or Shift is down.
        while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE))
            if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == keys.back())
                event = std::make_unique<TQRPlatformEvent>(msg);
        // Releases in reverse order, so the modifiers go up last. The messages this makes are
        // drained, or the next Press would meet them.
        for (auto k = keys.rbegin(); k != keys.rend(); ++k)
            fBackEnd->Key(*k, false);
        Drain();
        // Null if no key-down for the last key arrived, so a test should check the event before it
        // reads it.
        return event;
    }

    HWND fWindow = nullptr;
    TQRCountedPtr<TQRMenuBase> fMenu;
    // The menu that fMenu holds, without a reference of its own.
    TQRMenu* fBar = nullptr;
};

TEST_F(QRMenuKeyTest, ShortcutsFireWhileEnabledAndBecomeMenuCommands)
{
    auto event = Press({VK_CONTROL, 'S'});
    ASSERT_TRUE(event);
    EXPECT_EQ(event->number, kQREventMenuCommand);
    EXPECT_EQ(event->command, 1030);
    // The shortcut has been used up as a command, so the platform must not process the key as
    // well.
    EXPECT_EQ(event->defaultProcessing, 0);
    QREnableMenuCommand(1030, false);
    // A disabled item does not claim its key, and the press stays an ordinary key event.
    EXPECT_NE(Press({VK_CONTROL, 'S'})->number, kQREventMenuCommand);
    QREnableMenuCommand(1030, true);
    // Without Control it is a key like any other.
    EXPECT_NE(Press({'S'})->number, kQREventMenuCommand);
    // Control, Alt and Shift with S: the key byte 0x13.
    event = Press({VK_CONTROL, VK_MENU, VK_SHIFT, 'S'});
    EXPECT_EQ(event->number, kQREventMenuCommand);
    EXPECT_EQ(event->command, 1040);
}

TEST_F(QRMenuKeyTest, AKeypadDigitWithControlIsItsDigit)
{
    // The keypad gives its digit, as the digit key above the letters does.
    auto event = Press({VK_CONTROL, VK_NUMPAD0 + 1});
    ASSERT_TRUE(event);
    EXPECT_EQ(event->number, kQREventMenuCommand);
    EXPECT_EQ(event->command, 1050);
    event = Press({VK_CONTROL, '1'});
    EXPECT_EQ(event->command, 1050);
}

TEST_F(QRMenuKeyTest, SystemShortcutsAlwaysFireAndGoToTheWindow)
{
    QRDisableAllMenus();
    // Clears what the set-up logged, so that the commands counted below come from this key press.
    ShimTest::Log().clear();
    // VK_F1 + 3 is F4. Control with F4 is one of the two system accelerators that precede the
    // menu's own keys.
    auto event = Press({VK_CONTROL, VK_F1 + 3});
    ASSERT_TRUE(event);
    // No menu command comes out, but default processing is off too: the shortcut has already gone
    // to the window as a system command.
    EXPECT_NE(event->number, kQREventMenuCommand);
    EXPECT_EQ(event->defaultProcessing, 0);
    std::vector<WPARAM> commands;
    for (const ShimTest::TRecord& r : ShimTest::Log())
        if (r.message == WM_SYSCOMMAND && r.hwnd == fWindow)
            commands.push_back(r.wParam);
    // Comparing the whole list also checks that the close command was sent once and not twice.
    EXPECT_EQ(commands, std::vector<WPARAM>{SC_CLOSE});
}

} // namespace
