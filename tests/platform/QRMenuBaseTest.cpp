/*
 * Exercises the functions that act on a program's menus as a group: item text syntax, commands
 * that encode a menu and an item, the table of menu ids, the ordered list with the menu bar in
 * front, and loading a bar from resources. Recording menus answer queries from maps that a test
 * fills in and log the calls that reach them, so the log shows how a call was routed. The list,
 * the bar and the id table outlive a single test, so the fixture clears them before it drops its
 * own references.
 */
#include "QRMenuBase.h"

#include "QRStream.h"
#include "common/QRResourceTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using QRResourceTest::Append16;

// Takes the length from the string and not from a terminating zero, so bytes left over after a cut
// would show up in a comparison.
std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// A menu that knows a few commands and records what reaches it.
class TRecordingMenu : public TQRMenuBase {
public:
    explicit TRecordingMenu(std::string name) : fName(std::move(name)) {}

    void DisableAll() override { calls.push_back("disable"); }
    void EnableAll() override { calls.push_back("enable"); }
    void EnableCommand(int32 command, bool enable) override
    {
        calls.push_back("enable " + std::to_string(command) + (enable ? " on" : " off"));
    }
    void DeleteItem(int16 menuID, int32 item) override
    {
        calls.push_back("delete " + std::to_string(menuID) + "/" + std::to_string(item));
    }
    // An unknown command leaves out untouched and returns false, which lets the query go on to the
    // next menu.
    bool GetCommandText(int32 command, TQRString& out) override
    {
        auto it = texts.find(command);
        if (it == texts.end())
            return false;
        out.AssignCString(it->second.c_str());
        return true;
    }
    // The result alone cannot tell a disabled command from an unknown one. found makes the
    // difference: a menu that has the command disabled ends the search, one that lacks it does
    // not.
    bool IsCommandEnabled(int32 command, bool& found) override
    {
        auto it = enabled.find(command);
        found = it != enabled.end();
        return found && it->second;
    }
    bool FindCommand(int32 command, int16& menuID, int32& item) override
    {
        auto it = places.find(command);
        if (it == places.end())
            return false;
        menuID = it->second.first;
        item = it->second.second;
        return true;
    }
    // Searches places backwards, from place to command. The map is ordered by command, so if two
    // commands share a place the lower one is returned.
    bool GetItemCommand(int16 menuID, int32 item, int32& command) override
    {
        for (const auto& [c, place] : places)
            if (place.first == menuID && place.second == item) {
                command = c;
                return true;
            }
        return false;
    }
    int16 CountItems(int16 menuID) override
    {
        auto it = counts.find(menuID);
        return it == counts.end() ? 0 : it->second;
    }
    // Takes the id from the first 16 bits of the stream, so the log tells which resource the
    // caller opened and not just that it loaded something.
    void LoadMenu(TQRStream& stream, int32 position, bool parse) override
    {
        int16 id = 0;
        stream.Read(id);
        calls.push_back("load " + std::to_string(id) + " at " + std::to_string(position) + (parse ? " parsed" : ""));
    }

    std::string fName;
    std::vector<std::string> calls;
    std::map<int32, std::string> texts;
    std::map<int32, bool> enabled;
    // Maps a command to its menu id and its item number within that menu.
    std::map<int32, std::pair<int16, int32>> places;
    std::map<int16, int16> counts;
};

// Menus made by a test stay alive through one reference of the test's own.
class QRMenuBaseTest : public QRResourceTest::TScratch {
protected:
    void TearDown() override
    {
        // The shared list lets go of its menus first, while the test's references still keep them
        // alive. The ids are given back too, or the next test would find some of them taken.
        QRFreeMenus();
        for (int16 id = kQRFirstMenuID; id <= kQRLastMenuID; ++id)
            QRReleaseMenuId(id);
        for (TRecordingMenu* menu : fMenus)
            menu->Release();
        TScratch::TearDown();
    }

    // A new menu starts with one reference, which belongs to fMenus and is released in TearDown. A
    // test must not release it itself.
    TRecordingMenu* Make(const std::string& name)
    {
        fMenus.push_back(new TRecordingMenu(name));
        return fMenus.back();
    }

    // The downcast holds because the tests register nothing but menus from Make.
    std::vector<std::string> Order()
    {
        std::vector<std::string> names;
        for (uint32 i = 0; i < QRCountMenus(); ++i)
            names.push_back(static_cast<TRecordingMenu*>(QRGetMenuAt(i))->fName);
        return names;
    }

    std::vector<TRecordingMenu*> fMenus;
};

TEST_F(QRMenuBaseTest, ItemTextSyntax)
{
    struct {
        std::string text;
        bool parse;
        std::string result;
        // Zero stands for no command key, and ParseItemText is then expected to return false.
        char key;
    } const cases[] = {
        {"Open/O", true, "Open", 'O'},
        {"a//b", true, "a/b", 0},
        {"x\\/y", true, "x/y", 0},
        {"Trailing/", true, "Trailing", 0},
        {"Back\\", true, "Back", 0},
        {std::string("Cut/X\0tail", 10), true, "Cut", 'X'},
        {"Save/S", false, "Save/S", 0},
        {"Copy & Paste", true, "Copy & Paste", 0},
    };
    TRecordingMenu* menu = Make("m");
    for (const auto& c : cases) {
        // The explicit length carries the zero byte of the "Cut/X" case into the string. Its 10
        // bytes must shrink to "Cut", with neither the key nor the tail left.
        TQRHeapString text(c.text.data(), int32(c.text.size()));
        // Starts as a value that no case expects, so a parse that finds no key must write the zero
        // itself.
        char key = 'z';
        EXPECT_EQ(menu->ParseItemText(text, key, c.parse), c.key != 0) << c.text;
        EXPECT_EQ(Text(text), c.result) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
    }
    // The first character decides: "-Tools" is a separator, while "a-" and the empty string are
    // not.
    EXPECT_TRUE(QRIsMenuSeparator(TQRHeapString("-")));
    EXPECT_TRUE(QRIsMenuSeparator(TQRHeapString("-Tools")));
    EXPECT_FALSE(QRIsMenuSeparator(TQRHeapString("a-")));
    EXPECT_FALSE(QRIsMenuSeparator(TQRHeapString("")));

    // Names from user data go in escaped: no separator, no command key, every character back.
    struct {
        std::string name;
        std::string escaped;
    } const names[] = {
        {"a/b", "a//b"}, {"C:\\x", "C:\\\\x"}, {"-draft-", "\\-draft-"}, {"/S", "//S"}, {"", ""},
    };
    // Escaping and then parsing must give back the name. For "-draft-" just the leading dash gets
    // a backslash, since a dash further on does not make a separator.
    for (const auto& n : names) {
        TQRHeapString text;
        QREscapeMenuItemText(TQRHeapString(n.name.c_str()), text);
        EXPECT_EQ(Text(text), n.escaped) << n.name;
        EXPECT_FALSE(QRIsMenuSeparator(text)) << n.name;
        char key = 'z';
        EXPECT_FALSE(menu->ParseItemText(text, key, true)) << n.name;
        EXPECT_EQ(Text(text), n.name);
    }
}

TEST_F(QRMenuBaseTest, EncodedCommandsWithoutAMenuThatKnowsThem)
{
    int16 menuID = -1;
    int32 item = -1;
    // 0x8305 is the flag 0x8000, plus menu 3 in the high byte (0x0300), plus item 5 in the low
    // byte. No menu is registered here, so the answer comes from the number alone.
    QRFindMenuCommand(0x8305, menuID, item);
    EXPECT_EQ(menuID, 3);
    EXPECT_EQ(item, 5);
    EXPECT_EQ(QRGetMenuItemCommand(3, 5), 0x8305);
    // Commands of their own, and -1 for none, decode to nothing.
    for (int32 command : {1020, -1, 0x18305}) {
        // The variables still hold 3 and 5 on the first pass, so the zeros show that a failed
        // lookup overwrites them. 1020 lacks the flag, and 0x18305 has a bit above the 16 that an
        // encoded command uses.
        QRFindMenuCommand(command, menuID, item);
        EXPECT_EQ(menuID, 0) << command;
        EXPECT_EQ(item, 0) << command;
    }
    // The largest pair fills all 16 bits: 0x8000 + 0x7F00 + 0xFF.
    EXPECT_EQ(QREncodeMenuCommand(127, 255), 0xFFFF);
}

TEST_F(QRMenuBaseTest, MenuIdTable)
{
    QRReserveMenuId(1);
    QRReserveMenuId(2);
    // The search gives the lowest free id, so releasing 1 below makes it the answer again although
    // 3 is free as well.
    EXPECT_EQ(QRFindFreeMenuId(), 3);
    QRReleaseMenuId(1);
    EXPECT_EQ(QRFindFreeMenuId(), 1);
    // Outside 1-127 nothing is touched, and nothing is read out of bounds.
    QRReserveMenuId(0);
    QRReserveMenuId(128);
    QRReserveMenuId(-5);
    QRReleaseMenuId(2);
    EXPECT_EQ(QRFindFreeMenuId(), 1);
    for (int16 id = kQRFirstMenuID; id <= kQRLastMenuID; ++id)
        QRReserveMenuId(id);
    // With all 127 ids taken the answer is -1, which callers must check before they use it as an
    // id.
    EXPECT_EQ(QRFindFreeMenuId(), -1);
    QRReleaseMenuId(127);
    EXPECT_EQ(QRFindFreeMenuId(), 127);
}

TEST_F(QRMenuBaseTest, TheBarStaysFirstAndSettingABarSwapsIt)
{
    TRecordingMenu* a = Make("a");
    TRecordingMenu* b = Make("b");
    TRecordingMenu* bar = Make("bar");
    TRecordingMenu* other = Make("other");
    QRRegisterMenu(a, true);
    QRRegisterMenu(b, true);
    // The bar goes in front of menus registered before it.
    QRSetMenuBar(bar);
    EXPECT_EQ(Order(), (std::vector<std::string>{"bar", "a", "b"}));
    EXPECT_EQ(QRCurrentMenuBar(), bar);
    // Registering again moves a menu to the end; the bar goes back to the front.
    QRRegisterMenu(a, true);
    QRRegisterMenu(bar, true);
    EXPECT_EQ(Order(), (std::vector<std::string>{"bar", "b", "a"}));

    // The old bar leaves the list altogether and does not stay behind as an ordinary menu. Setting
    // the same bar again below changes nothing.
    QRSetMenuBar(other);
    EXPECT_EQ(Order(), (std::vector<std::string>{"other", "b", "a"}));
    QRSetMenuBar(other);
    EXPECT_EQ(Order(), (std::vector<std::string>{"other", "b", "a"}));
    QRRegisterMenu(b, false);
    // Removing a menu that is no longer listed must do nothing. A second release here would show
    // in the reference counts at the end.
    QRRegisterMenu(b, false);
    QRSetMenuBar(nullptr);
    EXPECT_EQ(Order(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(QRCurrentMenuBar(), nullptr);
    // The list and the bar each held one reference; only the test's own is left.
    QRRegisterMenu(a, false);
    EXPECT_EQ(QRCountMenus(), 0u);
    for (TRecordingMenu* menu : {a, b, bar, other}) {
        // AddRef returns the new count, so 2 means that one reference was left before the call. A
        // leaked one would give 3.
        EXPECT_EQ(menu->AddRef(), 2) << menu->fName;
        menu->Release();
    }
}

TEST_F(QRMenuBaseTest, BroadcastsReachEveryMenuAndQueriesTakeTheFirstAnswer)
{
    TRecordingMenu* bar = Make("bar");
    TRecordingMenu* mirror = Make("mirror");
    QRSetMenuBar(bar);
    QRRegisterMenu(mirror, true);
    bar->texts[1030] = "Save";
    mirror->texts[1030] = "Save mirror";
    mirror->texts[1031] = "Save As";
    mirror->enabled[1031] = true;
    // Known but disabled in the bar and enabled in the mirror: the two answers conflict on
    // purpose, to show which menu is heard.
    bar->enabled[1032] = false;
    mirror->enabled[1032] = true;
    mirror->places[1040] = {130, 4};
    mirror->counts[130] = 7;

    QRDisableAllMenus();
    QREnableMenuCommand(1030, true);
    QRDeleteMenuItem(130, 2);
    QREnableAllMenus();
    for (TRecordingMenu* menu : {bar, mirror})
        EXPECT_EQ(menu->calls, (std::vector<std::string>{"disable", "enable 1030 on", "delete 130/2", "enable"}))
            << menu->fName;

    TQRString255 text;
    EXPECT_TRUE(QRGetMenuCommandText(1030, text));
    EXPECT_EQ(Text(text), "Save");
    EXPECT_TRUE(QRGetMenuCommandText(1031, text));
    EXPECT_EQ(Text(text), "Save As");
    EXPECT_FALSE(QRGetMenuCommandText(1099, text));
    EXPECT_TRUE(QRIsMenuCommandEnabled(1031));
    // The bar has it, disabled: its answer stands.
    EXPECT_FALSE(QRIsMenuCommandEnabled(1032));
    EXPECT_FALSE(QRIsMenuCommandEnabled(1099));
    // The bar counts 0 items for menu 130, which passes the question on to the mirror.
    EXPECT_EQ(QRCountMenuItems(130), 7);
    EXPECT_EQ(QRCountMenuItems(131), 0);
    int16 menuID = 0;
    int32 item = 0;
    QRFindMenuCommand(1040, menuID, item);
    EXPECT_EQ(menuID, 130);
    EXPECT_EQ(item, 4);
    // Only the bar is asked for an item's command.
    EXPECT_EQ(QRGetMenuItemCommand(130, 4), QREncodeMenuCommand(130, 4));
    bar->places[1050] = {131, 1};
    EXPECT_EQ(QRGetMenuItemCommand(131, 1), 1050);
}

TEST_F(QRMenuBaseTest, LoadMenuBarSkipsMissingMenus)
{
    // Makes a menu resource of nothing but its id, which is all that the recording LoadMenu reads.
    auto cmnu = [](int16 id) {
        std::string s;
        Append16(s, uint16(id));
        return s;
    };
    // A menu bar resource is a 16-bit count followed by that many menu ids. No menu resource
    // exists for 201.
    std::string mbar;
    Append16(mbar, 3);
    Append16(mbar, 200);
    Append16(mbar, 201);
    Append16(mbar, 202);
    // A count beyond the ids present reads only those.
    std::string truncated;
    Append16(truncated, 9);
    Append16(truncated, 202);
    // The variable is not read again, but it must live to the end of the test to keep the resource
    // file open for the lookups.
    auto file = QRResourceTest::Open(MakeFile("menus.rsr", {{kQRTypeMenuBar, 128, 0, std::nullopt, mbar},
                                                            {kQRTypeMenuBar, 129, 0, std::nullopt, truncated},
                                                            {kQRTypeMenu, 200, 0, std::nullopt, cmnu(200)},
                                                            {kQRTypeMenu, 202, 0, std::nullopt, cmnu(202)}}),
                                     false);
    TRecordingMenu* menu = Make("bar");
    EXPECT_EQ(menu->LoadMenuBar(128, 10000), kQRNoError);
    // The position is the base plus the index in the bar resource. The missing 201 still uses up
    // 10001, so 202 lands at 10002.
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"load 200 at 10000", "load 202 at 10002"}));
    menu->calls.clear();
    EXPECT_EQ(menu->LoadMenuBar(129, 0), kQRNoError);
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"load 202 at 0"}));
    EXPECT_EQ(menu->LoadMenuBar(130, 0), kQRErrResourceNotFound);
}

} // namespace
