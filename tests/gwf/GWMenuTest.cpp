/*
 * Checks the menu tree without any windows: parsing item texts, shortcut keys, command numbers,
 * enabling, choosing, menu ids, and reading menus from resources and streams. Item and Menu build
 * small trees in memory; the fixture's Resources writes a temporary resource file and keeps it
 * open, always with the shortcut prefixes that labels are made from. Chosen commands go to the
 * test application's queue and reach the target only when the queue runs. Menu ids are handed out
 * from a pool shared by all menus, so menus left over from one test would change the ids in the
 * next. The last test reads the bars from the program's data file.
 */
#include "GWMenu.h"

#include "GWTestSupport.h"
#include "QRResource.h"
#include "QRStream.h"
#include "common/QRResourceTestSupport.h"
#include "manifest/DataFileFixture.h"
#include "support/QRMenuBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using QRResourceTest::Append16;
using QRResourceTest::TMenuBytes;

// Takes the stored length rather than stopping at a zero byte, so stray bytes in a text would show
// up in a comparison.
std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// Builds an item the way a reader of menu data would. Whether it is a separator is decided on the
// raw text, before escapes are resolved, so an escaped dash does not make one. A command of -1
// means none, and key is a key given apart from one parsed out of the text.
TGWMenuPtr Item(const std::string& text, int32 command = -1, bool parse = true, int16 key = 0)
{
    TGWMenuItemDescriptor descriptor;
    descriptor.text.AssignBytes(text.data(), int32(text.size()));
    descriptor.command = command;
    descriptor.separator = QRIsMenuSeparator(descriptor.text);
    descriptor.key = key;
    descriptor.parseKeys = parse;
    TGWMenuPtr item;
    TGWMenu::CreateItem(descriptor, item);
    return item;
}

// A menu that is not a bar. With an id of -1 it gets an automatic one as soon as its first item is
// appended.
TGWMenuPtr Menu(int16 id)
{
    TGWMenuPtr menu;
    QRNewCounted<TGWMenu>(menu, false);
    menu->SetMenuID(id);
    return menu;
}

// The body of a string list: a 16-bit count, then each string behind a length byte, so "Ctrl+" is
// a 5 and five characters. The order matters: plain, Shift, Alt, then both.
std::string ShortcutPrefixes()
{
    std::string list;
    Append16(list, 4);
    for (std::string s : {"Ctrl+", "Ctrl+Shift+", "Ctrl+Alt+", "Ctrl+Alt+Shift+"})
        list += char(s.size()) + s;
    return list;
}

class GWMenuTest : public QRResourceTest::TScratch {
protected:
    void TearDown() override
    {
        // The menus go before the file they were read from is closed, and the file before the base
        // class cleans up.
        QRFreeMenus();
        fFile.reset();
        TScratch::TearDown();
    }

    // Must run before a test sets keys, since labels take their prefix from the list added here.
    // Tests that need no other resource pass an empty list.
    void Resources(std::vector<QRResourceTest::TRaw> resources)
    {
        resources.push_back({'STR#', kGWShortcutPrefixStrings, 0, std::nullopt, ShortcutPrefixes()});
        fFile = QRResourceTest::Open(MakeFile("menus.rsr", resources), false);
    }

    // One 'CMNU' of a bar, read from its bytes.
    void ReadStream(TGWMenu& bar, const std::string& bytes)
    {
        // The stream reads from the caller's bytes, which live until this call returns and so
        // outlast it.
        TQRResourceStream stream(static_cast<const void*>(bytes.data()), int32(bytes.size()));
        bar.LoadMenu(stream, 0, false);
    }

    // Keeps the resource file open for the length of a test, so that lookups by type and id find
    // it.
    std::unique_ptr<TQRResourceFile> fFile;
};

// One raw text carries the display text, a key after '/', a label after a tab and a mnemonic after
// '&'. Each case states what must come out of it.
TEST_F(GWMenuTest, ItemTextGivesDisplayTextLabelKeyAndMnemonic)
{
    Resources({});
    struct TCase {
        std::string raw;
        std::string text;
        std::string label;
        char key;
        // Counts characters of the display text, not of the raw one: "Save &As..." gives 5, the
        // place of the A in "Save As...". Without a mnemonic it is -1.
        int32 mnemonicIndex;
        int16 mnemonic;
        bool separator;
    };
    // A label after a tab is shown but sets no key, as "Find" with F3 shows, while a key without a
    // label gets one from the prefix list. Labels end in a blank. Doubling the slash or putting a
    // backslash before it keeps it as text, and a zero byte ends the text, so the key behind it is
    // lost.
    const TCase cases[] = {
        {"Save/S\tCtrl+S", "Save", "Ctrl+S ", 'S', -1, 0, false},
        {"Save &As...", "Save As...", "", 0, 5, 'A', false},
        {"R&&D", "RD", "", 0, 1, 'D', false},
        {"-", "-", "", 0, -1, 0, true},
        {"-Tools", "-Tools", "", 0, -1, 0, true},
        {"a//b", "a/b", "", 0, -1, 0, false},
        {"\\/x", "/x", "", 0, -1, 0, false},
        {std::string("ab\0/c", 5), "ab", "", 0, -1, 0, false},
        {"Find\tF3", "Find", "F3 ", 0, -1, 0, false},
        {"open/q", "open", "Ctrl+Q ", 'Q', -1, 0, false},
        // Texts from user data, escaped: shown as they stand, never a separator.
        {"\\-a//b\\\\c", "-a/b\\c", "", 0, -1, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.raw);
        TGWMenuPtr item = Item(c.raw);
        EXPECT_EQ(Text(item->GetTextRef()), c.text);
        EXPECT_EQ(Text(item->GetShortcutLabel()), c.label);
        EXPECT_EQ(item->GetKey(), c.key);
        EXPECT_EQ(item->GetMnemonicIndex(), c.mnemonicIndex);
        EXPECT_EQ(item->GetMnemonic(), c.mnemonic);
        EXPECT_EQ(item->IsSeparator(), c.separator);
    }
    // Round trip for a text that holds both a leading dash and a slash: after escaping it comes
    // back unchanged and produces neither a separator nor a key.
    TQRString255 escaped;
    QREscapeMenuItemText(TQRString255("-50% a/b"), escaped);
    TGWMenuPtr fromUser = Item(Text(escaped));
    EXPECT_EQ(Text(fromUser->GetTextRef()), "-50% a/b");
    EXPECT_FALSE(fromUser->IsSeparator());
    EXPECT_EQ(fromUser->GetKey(), 0);
}

// Setting a key also rebuilds the label, and a key matches only if Shift and Alt are both exactly
// as set.
TEST_F(GWMenuTest, KeysLabelFromTheStringListAndMatchExactModifiers)
{
    Resources({});
    TGWMenuPtr item = Item("Quit");
    const struct {
        bool shift, alt;
        const char* label;
    } labels[] = {{false, false, "Ctrl+Q "}, {true, false, "Ctrl+Shift+Q "}, {false, true, "Ctrl+Alt+Q "},
                  {true, true, "Ctrl+Alt+Shift+Q "}};
    for (const auto& l : labels) {
        // The key is set in lower case and stored as a capital; either case then matches.
        item->SetKey('q', l.shift, l.alt);
        EXPECT_EQ(Text(item->GetShortcutLabel()), l.label);
        EXPECT_EQ(item->GetKey(), 'Q');
        EXPECT_TRUE(item->MatchesKey('q', l.shift, l.alt));
        EXPECT_TRUE(item->MatchesKey('Q', l.shift, l.alt));
        // One modifier is flipped at a time, so a check that ignored either of them would be
        // caught.
        EXPECT_FALSE(item->MatchesKey('Q', !l.shift, l.alt));
        EXPECT_FALSE(item->MatchesKey('Q', l.shift, !l.alt));
    }
    // Zero removes the key together with its label. An item without a key must not answer a key of
    // zero either.
    item->SetKey(0, false, false);
    EXPECT_EQ(Text(item->GetShortcutLabel()), "");
    EXPECT_FALSE(item->MatchesKey(0, false, false));

    // Only letters fold: '_' stays '_', and '?' does not answer to it.
    TGWMenuPtr underscore = Item("Under");
    underscore->SetKey('_', false, false);
    EXPECT_EQ(underscore->GetKey(), '_');
    EXPECT_EQ(Text(underscore->GetShortcutLabel()), "Ctrl+_ ");
    EXPECT_TRUE(underscore->MatchesKey('_', false, false));
    EXPECT_FALSE(underscore->MatchesKey('?', false, false));
    // Clearing the bit that separates small letters from capitals would turn '{' (0x7B) into '['
    // (0x5B); the key has to stay as it is.
    EXPECT_EQ(Item("x", -1, true, '{')->GetKey(), '{');
    EXPECT_EQ(Item("x", -1, true, 'w')->GetKey(), 'W');
    // A key from the descriptor is folded to a capital but, unlike one parsed from the text,
    // brings no label.
    EXPECT_EQ(Text(Item("x", -1, true, 'w')->GetShortcutLabel()), "");

    TGWMenuPtr separator = Item("-");
    // A separator refuses the key altogether, so there is nothing to match.
    separator->SetKey('S', false, false);
    EXPECT_EQ(separator->GetKey(), 0);
    EXPECT_FALSE(separator->MatchesKey('S', false, false));
}

// An item's own number wins. Otherwise a separator has none, and other items answer (menu id << 8)
// | index, as long as the id fits in 8 bits.
TEST_F(GWMenuTest, CommandsOfItemsWithoutOwnNumbers)
{
    struct TCase {
        int16 parentID;
        int32 command;
        bool separator;
        int32 expected;
    };
    // The item under test is the third, so its index is 2: under menu 130 (0x82) it answers
    // 0x8202, under menu 0 just 2. The ids 300 and the negative ones give -1.
    const TCase cases[] = {
        {130, 77, false, 77},    {130, -1, true, -1},   {130, -1, false, 0x8202}, {2, -1, false, 0x202},
        {300, -1, false, -1},    {-5, -1, false, -1},   {-1, -1, false, -1},      {0, -1, false, 2},
        {int16(0x8000), -1, false, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.parentID);
        TGWMenuPtr menu = Menu(c.parentID);
        menu->AppendItem(Item("a"));
        menu->AppendItem(Item("b"));
        TGWMenuPtr item = Item(c.separator ? "-" : "c", c.command);
        menu->AppendItem(item);
        // Appending the first item replaced -1 by an automatic id, so the id has to be put back
        // for this case.
        if (c.parentID == -1)
            menu->SetMenuID(-1);
        EXPECT_EQ(item->GetCommand(), c.expected);
    }
    // Without a parent there is no menu id and no place to build a number from.
    EXPECT_EQ(Item("free")->GetCommand(), -1);
}

// The tree holds command 5 twice, under File in a submenu and under Edit, to tell operations that
// stop at the first match from those that change every match.
TEST_F(GWMenuTest, EnablingChangesTheFirstSubtreeOrEveryMatch)
{
    TGWMenu bar(true);
    // An extra reference for a bar on the stack, so that counted pointers to it never bring the
    // count to zero.
    bar.AddRef();
    TGWMenuPtr file = Item("File"), sub = Item("Sub"), edit = Item("Edit");
    TGWMenuPtr first = Item("First", 5), second = Item("Second", 5), other = Item("Other", 6);
    sub->AppendItem(first);
    file->AppendItem(sub);
    file->AppendItem(Item("-"));
    edit->AppendItem(second);
    edit->AppendItem(other);
    bar.AppendItem(file);
    bar.AppendItem(edit);

    // The titles directly in the bar stay enabled, so the menus can still be opened; everything
    // tested below them goes off.
    bar.DisableAll();
    EXPECT_TRUE(file->IsEnabled());
    EXPECT_TRUE(edit->IsEnabled());
    EXPECT_FALSE(sub->IsEnabled());
    EXPECT_FALSE(first->IsEnabled());

    // Enables the first match and the submenu that leads to it. The second item with the same
    // command is left alone.
    bar.EnableCommand(5, true);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_TRUE(sub->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
    bool found = false;
    // The answer is the enabled state, and found tells whether the command exists at all. Without
    // it an unknown command would look like a disabled one.
    EXPECT_TRUE(bar.IsCommandEnabled(5, found));
    EXPECT_TRUE(found);
    EXPECT_FALSE(bar.IsCommandEnabled(99, found));
    EXPECT_FALSE(found);

    // Unlike EnableCommand this reaches both items, and it sets the check mark along with the
    // state.
    bar.EnableCheckCommand(5, true, true);
    EXPECT_TRUE(second->IsEnabled());
    EXPECT_TRUE(second->IsChecked());
    EXPECT_TRUE(first->IsChecked());
    EXPECT_FALSE(other->IsChecked());
    bar.EnableCheckCommand(5, false, false);
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_FALSE(second->IsChecked());
    EXPECT_TRUE(sub->IsEnabled()) << "disabling leaves the menus above as they are";

    bar.SetAllEnabled(true);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_FALSE(file->GetItem(1)->IsEnabled()) << "a separator is never enabled";

    // Texts and searches follow the same walk.
    bar.SetCommandText(5, TQRString15("Renamed"));
    TQRString255 text;
    EXPECT_TRUE(bar.GetCommandText(5, text));
    EXPECT_EQ(Text(text), "Renamed");
    EXPECT_EQ(Text(second->GetTextRef()), "Renamed");
    int16 menuID = 0;
    int32 index = 0;
    // FindCommand counts items from 1, while IndexOfCommand counts from 0: the second item of Edit
    // is 2 here and 1 below.
    EXPECT_TRUE(bar.FindCommand(6, menuID, index));
    EXPECT_EQ(menuID, edit->GetMenuID());
    EXPECT_EQ(index, 2);
    // -1 stands for no command, so it is never found, although the titles have no number of their
    // own.
    EXPECT_FALSE(bar.FindCommand(-1, menuID, index));
    TGWMenuPtr hit;
    EXPECT_TRUE(bar.FindItemByCommand(6, hit));
    EXPECT_EQ(hit.Get(), other.Get());
    EXPECT_EQ(edit->IndexOfCommand(6), 1);
    // Edit has two items; a place beyond the end answers -1.
    EXPECT_EQ(edit->CommandAt(7), -1);
    // The local pointer keeps the File menu alive, but it must no longer point to the bar it was
    // taken out of.
    bar.Reset();
    EXPECT_EQ(file->GetParent(), nullptr);
}

// A target that turns down one command and reports one as handled. It records what reaches it,
// handled or not. The default of -100 matches no command used here.
class TPicky : public GWTest::THandler {
public:
    bool WantsCommand(int32 command) override { return command != refused; }
    bool DoCommand(int32 command) override
    {
        commands.push_back(command);
        return command == handled;
    }
    int32 refused = -100;
    int32 handled = -100;
};

// A posted command belongs to the target that was current when the item was chosen, even if
// another one is current by the time the queue runs.
TEST_F(GWMenuTest, ChoosingPostsToTheTargetCurrentAtTheChoice)
{
    GWTest::TApplication application;
    TQRCountedPtr<TPicky> target, later;
    target.Adopt(new TPicky);
    later.Adopt(new TPicky);
    target->refused = 7;
    target->handled = 8;
    SetCurrentTarget(target.Get());

    TGWMenuPtr menu = Menu(20);
    TGWMenuPtr refusedItem = Item("No", 7), handledItem = Item("Yes", 8), plain = Item("Plain", 9);
    menu->AppendItem(refusedItem);
    menu->AppendItem(handledItem);
    menu->AppendItem(plain);
    menu->AppendItem(Item("-"));

    // ChooseItem returns the command even if the target refuses it, but then nothing is posted.
    // Passing false returns the command without posting, and a separator gives -1.
    EXPECT_EQ(refusedItem->ChooseItem(true), 7);
    EXPECT_EQ(menu->GetItem(3)->ChooseItem(true), -1);
    EXPECT_EQ(plain->ChooseItem(false), 9);
    EXPECT_TRUE(application.queue.empty());

    handledItem->ChooseItem(true);
    plain->ChooseItem(true);
    ASSERT_EQ(application.queue.size(), 2u);
    auto* message = dynamic_cast<TGWMenuCommandMessage*>(application.queue.front());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->number, 8);
    EXPECT_EQ(message->priority, 64);
    // The target changes between posting and delivery, so a message that looked up its target late
    // would end up in the wrong list.
    SetCurrentTarget(later.Get());
    application.RunQueue();
    EXPECT_EQ(target->commands, (std::vector<int32>{8, 9}));
    EXPECT_TRUE(later->commands.empty());
    // Both commands arrive, but DoCommand returns true only for 8.
    EXPECT_EQ(application.menuInvalidations, 1) << "only the handled command marks the menus";
    // Both handlers are locals of this test, and this fixture's TearDown does not reset the
    // current target.
    SetCurrentTarget(nullptr);
}

// The pool covers 128 to 255. A menu takes its id with its first item and gives it back when it is
// destroyed.
TEST_F(GWMenuTest, AutomaticIDsAreTheLowestFreeFrom128)
{
    std::vector<TGWMenuPtr> menus;
    for (int32 i = 0; i < 3; ++i) {
        menus.push_back(Menu(-1));
        menus.back()->AppendItem(Item("x"));
    }
    EXPECT_EQ(menus[0]->GetMenuID(), 128);
    EXPECT_EQ(menus[2]->GetMenuID(), 130);
    // Dropping the last reference frees 129, which is then the lowest free id and goes to the next
    // menu.
    menus[1] = nullptr;
    TGWMenuPtr next = Menu(-1);
    next->AppendItem(Item("y"));
    EXPECT_EQ(next->GetMenuID(), 129);

    // With every id handed out a menu keeps -1, and its items answer no command.
    std::vector<int16> taken;
    // Takes every remaining id; -1 signals that the pool is empty.
    for (int16 id = TGWAllocateMenuID(); id != -1; id = TGWAllocateMenuID())
        taken.push_back(id);
    // The pool holds 128 ids, and three menus still have theirs (128, 129 and 130), which leaves
    // 125.
    EXPECT_EQ(taken.size(), 125u);
    TGWMenuPtr starved = Menu(-1);
    TGWMenuPtr item = Item("z");
    starved->AppendItem(item);
    EXPECT_EQ(starved->GetMenuID(), -1);
    EXPECT_EQ(item->GetCommand(), -1);
    for (int16 id : taken)
        TGWFreeMenuID(id);
    // Freeing ids outside the pool must do nothing. The lowest free id is then 131, since 128 to
    // 130 are still in use.
    TGWFreeMenuID(127);
    TGWFreeMenuID(256);
    EXPECT_EQ(TGWAllocateMenuID(), 131);
    // Given back by hand, because no menu owns this id and none would free it later.
    TGWFreeMenuID(131);
}

// These calls address a menu anywhere in the bar by its id. Places for inserting count from 0,
// while GetItemCommand and DeleteItem count from 1.
TEST_F(GWMenuTest, OperationsByMenuID)
{
    Resources({{kQRTypeMenu, 40, 0, std::nullopt, TMenuBytes(40, "Resource title").Add("Inner", 401).End()}});
    TGWMenu bar(true);
    bar.AddRef();
    TGWMenuPtr file = Menu(2);
    bar.AppendItem(file);

    // A place of -1 or one past the end appends. The inserts give B, then A B, then A B C, and the
    // separator at 1 makes it A, separator, B, C. The insert into the unknown menu 77 does
    // nothing.
    bar.InsertItem(2, TQRString15("B"), -1, 0, true);
    bar.InsertItem(2, TQRString15("A"), 0, 11, true);
    bar.InsertItem(2, TQRString15("C"), 99, 12, true);
    bar.InsertItem(77, TQRString15("lost"), -1, 13, true);
    bar.InsertSeparator(2, 1);
    EXPECT_EQ(bar.CountItems(2), 4);
    EXPECT_EQ(bar.CountItems(77), 0);
    EXPECT_EQ(Text(file->GetItem(0)->GetTextRef()), "A");
    EXPECT_TRUE(file->GetItem(1)->IsSeparator());
    EXPECT_EQ(Text(file->GetItem(3)->GetTextRef()), "C");
    int32 command = 0;
    // Item 3 is B, at index 2 of menu 2, so its number is 2 << 8 | 2 = 0x202.
    EXPECT_TRUE(bar.GetItemCommand(2, 3, command));
    EXPECT_EQ(command, 0x202) << "a command of 0 is none: the item answers its place";
    // The separator has no command: the call fails and sets the result to -1 instead of leaving
    // the old value.
    EXPECT_FALSE(bar.GetItemCommand(2, 2, command));
    EXPECT_EQ(command, -1);
    EXPECT_FALSE(bar.GetItemCommand(2, 9, command));
    EXPECT_FALSE(bar.GetItemCommand(55, 1, command));

    // The items come from resource 40, while the text given here replaces the resource's title.
    // The empty text in the second call lets the title through.
    EXPECT_EQ(bar.InsertSubmenu(2, TQRString15("Shown"), 40, 0), 40);
    EXPECT_EQ(Text(file->GetItem(0)->GetTextRef()), "Shown");
    EXPECT_EQ(bar.CountItems(40), 1);
    EXPECT_EQ(bar.InsertSubmenu(2, TQRString15(""), 40, -1), 40);
    EXPECT_EQ(Text(file->GetItem(5)->GetTextRef()), "Resource title");
    // Two menus now have the id 40. The new submenu goes into the first one, which the count of 2
    // further down confirms.
    int16 automatic = bar.InsertSubmenu(40, TQRString15("Auto"), -1, -1);
    EXPECT_GE(automatic, 128);
    EXPECT_EQ(bar.InsertSubmenu(99, TQRString15("x"), -1, -1), -1);

    TQRCountedPtr<TQRMenuBase> sub;
    bar.GetSubMenu(40, sub);
    EXPECT_EQ(TGWMenu::FromInterface(sub.Get()), file->GetItem(0));
    EXPECT_EQ(bar.CountItems(40), 2);

    // Removes "Shown", the first item. The place 50 and the menu 66 do not exist, and both calls
    // are ignored, so five of the six items remain.
    bar.DeleteItem(2, 1);
    bar.DeleteItem(2, 50);
    bar.DeleteItem(66, 1);
    EXPECT_EQ(bar.CountItems(2), 5);
    // The id now leads to the second menu 40, which still has just the one item from the resource.
    EXPECT_EQ(bar.CountItems(40), 1) << "the first menu 40 went with its item";
    EXPECT_EQ(TGWMenu::FromInterface(nullptr), nullptr);
}

// Covers both resource forms: one with a command for each item, and the plain 'MENU' used when
// there is no such resource. Flag bit i + 1 tells whether the item at index i is enabled; bit 0
// belongs to no item.
TEST_F(GWMenuTest, ReadResourceTakesPadsFlagsIdsAndKeys)
{
    TMenuBytes cmnu(0, "Title", 0xFFFFFFFE);
    // "Odd" leaves the command at an odd place, "Even" at an even one.
    cmnu.Add("Od", 101).Add("Even1", 102).Add(std::string("\0x", 2), 0, 0x8D).Add("-", 0).Add("k/K", 0, 0, 0, 9);
    // Only bit 31 is clear, so the item at index 30 is disabled. The items from index 31 on have
    // no bit and count as enabled, which is why the list runs to 35.
    TMenuBytes plain(0, "Plain", 0x7FFFFFFF, false);
    for (int32 i = 1; i <= 35; ++i)
        plain.Add("Item" + std::to_string(i));
    Resources({{kQRTypeMenu, 200, 0, std::nullopt, cmnu.End()}, {'MENU', 201, 0, std::nullopt, plain.End()}});

    TGWMenuPtr menu;
    TGWMenu::CreateFromResource(200, menu);
    // The bytes carry the id 0; the menu takes the id of the resource instead.
    EXPECT_EQ(menu->GetMenuID(), 200);
    EXPECT_EQ(Text(menu->GetTextRef()), "Title");
    EXPECT_EQ(menu->GetSourceFile(), fFile->GetRegistryIndex());
    ASSERT_EQ(menu->CountItems(), 5);
    EXPECT_EQ(menu->CommandAt(0), 101);
    EXPECT_EQ(menu->CommandAt(1), 102);
    TGWMenu* blank = menu->GetItem(2);
    // The zero byte in front becomes a blank, so the text keeps its length instead of ending
    // there.
    EXPECT_EQ(Text(blank->GetTextRef()), " x");
    EXPECT_EQ(blank->GetKey(), char(0x8D)) << "the key byte is kept raw";
    EXPECT_EQ(Text(blank->GetShortcutLabel()), "");
    // The stored command is 0, which means none, so the item answers its place: 200 << 8 | 2 is
    // 51202.
    EXPECT_EQ(blank->GetCommand(), 200 << 8 | 2);
    EXPECT_TRUE(menu->GetItem(3)->IsSeparator());
    EXPECT_EQ(menu->GetItem(4)->GetKey(), 'K');
    EXPECT_EQ(menu->GetItem(4)->GetIconNumber(), 9);
    EXPECT_EQ(menu->GetItem(4)->GetSourceFile(), fFile->GetRegistryIndex());
    for (int32 i = 0; i < 5; ++i)
        EXPECT_TRUE(menu->GetItem(i)->IsEnabled());

    TGWMenuPtr fallback;
    TGWMenu::CreateFromResource(201, fallback);
    EXPECT_EQ(fallback->GetMenuID(), 201) << "'MENU' when there is no 'CMNU'";
    ASSERT_EQ(fallback->CountItems(), 35);
    for (int32 i = 0; i < 35; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(fallback->GetItem(i)->IsEnabled(), i != 30) << "bit 31 is clear; items from 32 on have no bit";
        EXPECT_EQ(fallback->GetItem(i)->GetOwnCommand(), -1);
    }

    // A resource that does not exist gives an empty menu with no id, and no exception.
    TGWMenuPtr missing;
    TGWMenu::CreateFromResource(999, missing);
    EXPECT_EQ(missing->CountItems(), 0);
    EXPECT_EQ(missing->GetMenuID(), -1);
}

// The cut falls inside the second item. The first was complete, so it stays in the menu although
// reading ends with an exception.
TEST_F(GWMenuTest, TruncatedResourceThrowsKeepsItemsAndReleasesTheHandle)
{
    std::string bytes = TMenuBytes(0, "Cut").Add("One", 1).Add("Two", 2).Bytes();
    bytes.resize(bytes.size() - 2);
    Resources({{kQRTypeMenu, 300, 0, std::nullopt, bytes}});
    // The test holds a reference of its own, so the resource stays loaded and its count can be
    // compared before and after the failed read.
    TQRResource* handle = nullptr;
    ASSERT_EQ(QRGetResource(kQRTypeMenu, 300, &handle, true), kQRNoError);
    int32 count = handle->GetRefCount();

    TGWMenuPtr menu = Menu(5);
    try {
        menu->ReadResource(300);
        ADD_FAILURE() << "no exception";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrEndOfData);
    }
    EXPECT_EQ(menu->CountItems(), 1);
    // An equal count shows that ReadResource gave up its reference on the way out through the
    // exception.
    EXPECT_EQ(handle->GetRefCount(), count);
    handle->Release();
}

// In a bar's stream the key byte also carries the modifiers, unlike in ReadResource, where it is
// kept raw. Two streams with the same menu id end up in one menu.
TEST_F(GWMenuTest, ReadStreamDecodesKeysSubmenusAndMerges)
{
    Resources({{'MENU', 140, 0, std::nullopt, TMenuBytes(140, "From resource", 0xFFFFFFFF, false).Add("Deep").End()}});
    TGWMenu bar(true);
    bar.AddRef();
    TMenuBytes first(7, "&Edit");
    // The lower six bits give the letter: 0x0D with 0x40 added is 0x4D, 'M'. The top two bits give
    // the modifiers: 10 is Shift (0x8D), 11 is Alt (0xCD), 00 is both (0x0D) and 01 is neither
    // (0x4D).
    first.Add("Shift", 1, 0x8D).Add("Alt", 2, 0xCD).Add("Both", 3, 0x0D).Add("Plain", 4, 0x4D);
    // The key byte 0x1B marks a submenu, and the value after it is the submenu's id, 140. The key
    // of "Slash/1" comes from the text; "Cut/X" has a key byte as well.
    first.Add("More", 0, 0x1B, 140).Add("Slash/1", 5).Add("Cut/X", 6, 0x58);
    ReadStream(bar, first.End());
    // The bar already has a menu 7, so its title stays and the one item is added at the end, as
    // the eighth.
    ReadStream(bar, TMenuBytes(7, "Ignored").Add("Merged", 8).End());

    ASSERT_EQ(bar.CountItems(), 1);
    TGWMenu* edit = bar.GetItem(0);
    EXPECT_EQ(Text(edit->GetTextRef()), "Edit");
    EXPECT_EQ(edit->GetMnemonic(), 'E');
    ASSERT_EQ(edit->CountItems(), 8);
    const struct {
        char key;
        bool shift, alt;
        const char* label;
    } keys[] = {{'M', true, false, "Ctrl+Shift+M "},
                {'M', false, true, "Ctrl+Alt+M "},
                {'M', true, true, "Ctrl+Alt+Shift+M "},
                {'M', false, false, "Ctrl+M "}};
    for (int32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TGWMenu* item = edit->GetItem(i);
        EXPECT_EQ(item->GetKey(), keys[i].key);
        EXPECT_EQ(item->GetShift(), keys[i].shift);
        EXPECT_EQ(item->GetAlt(), keys[i].alt);
        EXPECT_EQ(Text(item->GetShortcutLabel()), keys[i].label);
        EXPECT_FALSE(item->IsEnabled()) << "the next update enables it";
    }
    TGWMenu* more = edit->GetItem(4);
    // The submenu keeps the item's own text and takes only its items from resource 140.
    EXPECT_EQ(more->GetMenuID(), 140);
    EXPECT_EQ(Text(more->GetTextRef()), "More");
    ASSERT_EQ(more->CountItems(), 1);
    EXPECT_EQ(Text(more->GetItem(0)->GetTextRef()), "Deep");
    // A parsed key is taken undecoded; a real key byte wins over it.
    EXPECT_EQ(Text(edit->GetItem(5)->GetTextRef()), "Slash");
    // Decoded as a key byte, '1' (0x31) has 00 in its top two bits and would come out with Shift
    // and Alt.
    EXPECT_EQ(edit->GetItem(5)->GetKey(), '1');
    EXPECT_FALSE(edit->GetItem(5)->GetShift());
    EXPECT_EQ(edit->GetItem(6)->GetKey(), 'X');
    EXPECT_EQ(edit->GetItem(7)->GetCommand(), 8);
}

// Wherever the data stops, the reader must report the same error. The cuts leave one byte, fifteen
// bytes, and all but the last byte.
TEST_F(GWMenuTest, TruncatedStreamThrowsTheEndOfDataError)
{
    Resources({});
    TGWMenu bar(true);
    bar.AddRef();
    std::string bytes = TMenuBytes(9, "T").Add("One", 1).Add("Two", 2).Bytes();
    for (size_t cut : {size_t(1), size_t(15), bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        // Caught by hand rather than with EXPECT_THROW, because the error code has to be checked
        // as well.
        try {
            ReadStream(bar, bytes.substr(0, cut));
            ADD_FAILURE() << "no exception";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrEndOfData);
        }
    }
}

// The program's own bars: every listed menu reads, and each command it names is found.
TEST(GWMenuDataFile, TheDataFileBarsReadAndFindTheirCommands)
{
    // The data file has to stay open while the bars are read from it, so it is held until the end
    // of the test.
    auto data = QROpenDataFile();
    for (int16 barID : {int16(128), int16(256)}) {
        SCOPED_TRACE(barID);
        TGWMenu bar(true);
        bar.AddRef();
        EXPECT_EQ(bar.LoadMenuBar(barID, 0), kQRNoError);
        EXPECT_GE(bar.CountItems(), 7);
        int32 commands = 0;
        // A std::function, because the walk calls itself for each item and so goes through the
        // whole tree, submenus included.
        std::function<void(TGWMenu&)> walk = [&](TGWMenu& menu) {
            for (int32 i = 0; i < menu.CountItems(); ++i) {
                TGWMenu* item = menu.GetItem(i);
                // A plain key below '@' would read as one with Shift and Alt.
                EXPECT_TRUE(item->GetKey() == 0 || (item->GetKey() >= 'A' && item->GetKey() <= 'Z')) << item->GetOwnCommand();
                int32 own = item->GetOwnCommand();
                // Only numbers of the item's own count; those made from a place in the menu are
                // left out.
                if (own != -1) {
                    ++commands;
                    TGWMenuPtr found;
                    // The search may stop at an earlier item with the same command. What matters
                    // is that every number can be reached from the bar.
                    EXPECT_TRUE(bar.FindItemByCommand(own, found)) << own;
                }
                walk(*item);
            }
        };
        walk(bar);
        EXPECT_GT(commands, 15);
        int16 fileMenu = 0;
        int32 quit = 0;
        ASSERT_TRUE(bar.FindCommand(kGWCmdQuit, fileMenu, quit));
        // An id from 0 to 127 lets the items answer numbers made from their place and stays clear
        // of the automatic ids, which start at 128.
        EXPECT_GE(fileMenu, 0);
        EXPECT_LT(fileMenu, 128) << "the File menu's items without commands need an id below 256";
        TGWMenuPtr quitItem;
        bar.FindItemByCommand(kGWCmdQuit, quitItem);
        EXPECT_EQ(Text(quitItem->GetShortcutLabel()), "Ctrl+Q ");
    }
    // This test has no fixture to free the menus, so it does so itself, while the data file is
    // still open.
    QRFreeMenus();
}

} // namespace
