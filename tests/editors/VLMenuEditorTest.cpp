/*
 * Takes menu resources through the codec in both directions and then lets the framework's own menu
 * reader load what was written. Blocks built as bytes are decoded to a record and encoded again:
 * canonical ones must come back byte for byte, while other layouts need only stay the same from
 * the first encoding on. Damaged blocks go straight to the decoder, because the Decode helper
 * expects success. For the framework's reader, records are written to a scratch resource file that
 * stays open until the loaded menus have been freed. The last test sends the command menus of the
 * program's data file through the same round trip.
 */
#include "VLMenuEditor.h"
#include "VLMenubarEditor.h"

#include "GWMenu.h"
#include "QRResourceChain.h"
#include "VLCodecTestSupport.h"
#include "support/QRMenuBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VLCodecTest;
using QRResourceTest::TMenuBytes;

// Records hold arrays, which do not move: they are handed out on the heap.
std::unique_ptr<TVLMenuRecord> Decode(const std::string& bytes, TQRFourCC kind)
{
    auto record = std::make_unique<TVLMenuRecord>();
    // The kind selects the layout, with or without a command for each item. A decoding error is
    // reported here, but the record is still returned, so the caller goes on with whatever was
    // read.
    EXPECT_EQ(VLDecodeMenu(Data(bytes), Size(bytes), kind, *record), kQRNoError);
    return record;
}

std::string Encode(const TVLMenuRecord& record, TQRFourCC kind)
{
    // Capturing by reference is enough, as the stream function has run by the time Written returns
    // the bytes.
    return Written([&](TQRBinaryStream& s) { VLEncodeMenu(record, kind, s); });
}

std::vector<std::string> Texts(const TVLMenuRecord& record)
{
    std::vector<std::string> texts;
    for (uint32 i = 0; i < record.items.GetCount(); ++i)
        texts.push_back(Text(record.items[i].text));
    return texts;
}

void ExpectSameMenu(const TVLMenuRecord& a, const TVLMenuRecord& b)
{
    EXPECT_EQ(a.menuID, b.menuID);
    EXPECT_EQ(a.procedureID, b.procedureID);
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(Text(a.title), Text(b.title));
    // A different item count ends this helper, so the loop cannot index past the shorter menu. The
    // calling test itself goes on.
    ASSERT_EQ(a.items.GetCount(), b.items.GetCount());
    for (uint32 i = 0; i < a.items.GetCount(); ++i)
        EXPECT_TRUE(a.items[i] == b.items[i]) << "item " << i;
}

// All 32 enable flags set: bit 0 is the menu's own and bits 1 to 31 belong to the first 31 items.
constexpr uint32 kAll = 0xFFFFFFFF;

TEST(VLMenuCodec, TheNewResourceDecodesToAnEmptyEnabledMenuAndEncodesCanonically)
{
    const std::string fresh = Written([](TQRBinaryStream& s) { VLNewMenuData(s); });
    // Five 16-bit fields and the 32-bit flags make the 14 header bytes. The new resource has every
    // flag set, but the encoder keeps only those with something behind them, so an enabled menu
    // without items comes back as 00000001.
    EXPECT_EQ(fresh, Hex("0000 0000 0000 0000 0000 FFFFFFFF 00 00 00"));
    for (TQRFourCC kind : {kVLTypeMenu, kVLTypeCommandMenu}) {
        const auto record = Decode(fresh, kind);
        EXPECT_TRUE(record->enabled);
        EXPECT_EQ(record->menuID, 0);
        EXPECT_EQ(Text(record->title), "");
        EXPECT_EQ(record->items.GetCount(), 0u);
        EXPECT_EQ(Encode(*record, kind), Hex("0000 0000 0000 0000 0000 00000001 00 00 00"))
            << "14 header bytes, an empty title, the terminator and one spare byte";
    }
}

// Canonical menus: decoding and encoding give the bytes back. Enable bits are those of the
// items; the spare bytes are what the length rule leaves.
TEST(VLMenuCodec, CanonicalMenusRoundTrip)
{
    const std::string longest(255, 'L');
    std::string manyMenu, manyCommands;
    {
        // The flags clear bit 5, which turns off the fifth item, as bit 0 is the menu's. The last
        // argument, false, builds the layout without commands.
        TMenuBytes menu(0, "Many", 0xFFFFFFFF & ~(1u << 5), false);
        TMenuBytes commands(0, "Many", 0xFFFFFFFF);
        // 34 items go past the 31 that have a flag, so the menu also covers items whose enabled
        // state is not stored.
        for (int32 i = 1; i <= 34; ++i) {
            const std::string number = std::to_string(i);
            menu.Add(std::string("Item ").append(number));
            commands.Add(std::string("I").append(number), 1000 + i);
        }
        manyMenu = menu.End(1);
        manyCommands = commands.End(2);
    }
    // End takes the number of bytes after the terminator. In "cmnu-no-pad" the two-character title
    // puts the style byte at 23, so the command starts at the even offset 24 without a pad. In
    // "cmnu-keys-marks" the flags 0xB are bits 0, 1 and 3: the menu, "Undo" and "Sub" are on, the
    // separator and "Check" are off.
    const struct {
        const char* name;
        TQRFourCC kind;
        std::string bytes;
    } cases[] = {
        // The title's four characters put the item's style byte at 26, so a pad stands at 27.
        {"cmnu-pad", kVLTypeCommandMenu, TMenuBytes(0, "Abcd", 0x3).Add("abc", 7).End(0)},
        {"cmnu-no-pad", kVLTypeCommandMenu, TMenuBytes(300, "Ab", 0x3).Fields(2).Add("ab", -5).End(2)},
        {"cmnu-keys-marks", kVLTypeCommandMenu,
         TMenuBytes(129, "Edit", 0xB)
             .Add("Undo", 1, 'Z', 0, 0, 1)
             .Add("-", 0)
             .Add("Sub", 0, kVLSubmenuKey, 131)
             .Add("Check", 2, 0x11, 0x12, 4)
             .End(2)},
        {"cmnu-many", kVLTypeCommandMenu, manyCommands},
        {"cmnu-longest", kVLTypeCommandMenu, TMenuBytes(0, longest, 0x3).Add(longest, 9).End(2)},
        {"menu-disabled", kVLTypeMenu, TMenuBytes(uint16(-2), "Off", 0x4, false).Add("a").Add("b").End(1)},
        {"menu-many", kVLTypeMenu, manyMenu},
        {"menu-blank", kVLTypeMenu, TMenuBytes(0, "", 0x3, false).Add(" ").End(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes pass through a new record each time, so anything the record does not hold, or
        // the encoder does not work out again, shows as a difference.
        EXPECT_EQ(Encode(*Decode(c.bytes, c.kind), c.kind), c.bytes);
        QRWriteFuzzSeed("MenuResourceFuzz", c.name, c.bytes);
    }
}

// Layouts other writers leave: decoding, encoding and decoding again gives the same menu, and
// the second encoding is the first.
TEST(VLMenuCodec, OtherLayoutsSettleOnTheCanonicalForm)
{
    // These blocks have flags without items, a size in the header, or spare bytes the encoder
    // would not write, so their own bytes are not expected back.
    const struct {
        const char* name;
        TQRFourCC kind;
        std::string bytes;
    } cases[] = {
        {"size set, all flags", kVLTypeCommandMenu,
         TMenuBytes(5, "Sized", kAll).Fields(0, 200, 80).Add("-", 0).Add(" ", 3).Add("Odd", 4).Add("Even", 5).End(0)},
        {"disabled items past 31", kVLTypeMenu,
         [] {
             // Flags 0x1 leave the menu on and its first 31 items off; items 32 to 40 have no flag
             // and count as enabled. The texts run from one to three characters, so the items
             // start at both odd and even offsets.
             TMenuBytes menu(0, "Long", 0x1, false);
             for (int32 i = 0; i < 40; ++i)
                 menu.Add(std::string(size_t(1 + i % 3), 'x'));
             return menu.End(0);
         }()},
        {"two bytes after the terminator", kVLTypeMenu, TMenuBytes(0, "T", kAll, false).Add("a").End(2)},
        {"no byte after the terminator", kVLTypeCommandMenu, TMenuBytes(0, "Ab", kAll).Add("ab", 1).End(0)},
        {"submenu", kVLTypeCommandMenu, TMenuBytes(0, "S", kAll).Add("More", 0, kVLSubmenuKey, 200).End(1)},
        {"255-byte texts", kVLTypeMenu, TMenuBytes(0, std::string(255, 't'), kAll, false).Add(std::string(255, 'i')).End(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto first = Decode(c.bytes, c.kind);
        const std::string once = Encode(*first, c.kind);
        // Comparison starts with the first encoding, not with the source block: the menu must
        // survive it unchanged, and encoding again must give the same bytes.
        const auto second = Decode(once, c.kind);
        ExpectSameMenu(*first, *second);
        EXPECT_EQ(Encode(*second, c.kind), once);
        // The loop variable refers into the array, so the subtraction gives the case's index and
        // the first seed is named "settle-0".
        QRWriteFuzzSeed("MenuResourceFuzz", std::string("settle-").append(std::to_string(&c - cases)), c.bytes);
    }
}

TEST(VLMenuCodec, FieldsReadAsTheLayoutSays)
{
    // Header fields are signed 16-bit numbers: 0xFF80 reads as -128 and 0xFFFF as -1. After the
    // text, Add takes command, key, mark, icon and style, and every value differs so that two
    // swapped fields would show.
    const auto decoded = Decode(TMenuBytes(0xFF80, "T", 0xFFFFFFFE).Fields(0xFFFF)
                                          .Add("X", 1, 0x11, 0x12, 7, 0x21)
                                          .Add("b", -1)
                                          .End(0),
                                kVLTypeCommandMenu);
    const TVLMenuRecord& menu = *decoded;
    EXPECT_FALSE(menu.enabled) << "bit 0 clear: the menu is off whatever its item bits";
    EXPECT_EQ(menu.menuID, -128);
    EXPECT_EQ(menu.procedureID, -1);
    ASSERT_EQ(menu.items.GetCount(), 2u);
    const TVLMenuItemRecord& first = menu.items[0];
    EXPECT_EQ(Text(first.text), "X");
    EXPECT_EQ(first.icon, 7);
    EXPECT_EQ(first.key, 0x11);
    EXPECT_EQ(first.mark, 0x12);
    EXPECT_EQ(first.style, 0x21);
    EXPECT_EQ(first.command, 1);
    EXPECT_EQ(menu.items[1].command, -1);

    // An empty text is written as " ", and disabled items from the 32nd on come back enabled.
    TVLMenuRecord edited;
    // The text of each item is left empty and all 33 are disabled, which covers both rules in one
    // menu.
    for (int32 i = 0; i < 33; ++i) {
        TVLMenuItemRecord item;
        item.enabled = false;
        edited.items.Append(item);
    }
    const auto decodedBack = Decode(Encode(edited, kVLTypeMenu), kVLTypeMenu);
    const TVLMenuRecord& back = *decodedBack;
    ASSERT_EQ(back.items.GetCount(), 33u);
    EXPECT_EQ(Texts(back)[0], " ");
    // The item at index i uses bit i + 1. Index 30 has bit 31, the last one; index 31 would need
    // bit 32, so it and the item after it come back enabled.
    for (uint32 i = 0; i < 33; ++i)
        EXPECT_EQ(back.items[i].enabled, i >= 31) << i;

    // A 'MENU' has no pad and no command: read as one, it keeps its items.
    const std::string plain = TMenuBytes(0, "P", kAll, false).Add("One").Add("Two").End(1);
    EXPECT_EQ(Texts(*Decode(plain, kVLTypeMenu)), (std::vector<std::string>{"One", "Two"}));
    // Read with commands, the four bytes after the style of "One", which are the length 3 and the
    // letters of "Two", are taken for its command. The next byte, a 0, then ends the list, so
    // "Two" is lost.
    EXPECT_NE(Texts(*Decode(plain, kVLTypeCommandMenu)), (std::vector<std::string>{"One", "Two"}));
}

TEST(VLMenuCodec, KeyBytesDecodeToACharacterAndModifiers)
{
    // In these cases the low six bits plus 0x40 give the letter, 0x0D + 0x40 = 'M', and the top
    // two bits give the modifiers: 00 is shift and alt, 01 neither, 10 shift alone, 11 alt alone.
    const struct {
        uint8 byte;
        char key;
        bool shift;
        bool alt;
    } cases[] = {
        {0x11, 'Q', true, true}, {0x8D, 'M', true, false}, {0xCD, 'M', false, true},
        {0x0D, 'M', true, true}, {0x4D, 'M', false, false},
    };
    for (const auto& c : cases) {
        // Reset for every case, so a result left over from the previous byte cannot pass for this
        // one's.
        char key = 0;
        bool shift = false, alt = false;
        GWDecodeMenuKeyByte(c.byte, key, shift, alt);
        EXPECT_EQ(key, c.key) << int(c.byte);
        EXPECT_EQ(shift, c.shift) << int(c.byte);
        EXPECT_EQ(alt, c.alt) << int(c.byte);
    }
}

TEST(VLMenuCodec, TitlesAndTextsLongerThanACountedStringAreCut)
{
    TVLMenuRecord record;
    // The text is stored behind a single length byte, which can count no further than 255, so 300
    // characters have to be cut when the menu is written.
    record.title.AssignCString(std::string(300, 'T').c_str());
    TVLMenuItemRecord item;
    item.text.AssignCString(std::string(400, 'i').c_str());
    record.items.Append(item);
    const auto back = Decode(Encode(record, kVLTypeCommandMenu), kVLTypeCommandMenu);
    EXPECT_EQ(Text(back->title), std::string(255, 'T'));
    EXPECT_EQ(Texts(*back), std::vector<std::string>{std::string(255, 'i')});
}

// Damaged blocks: nothing is read past the end; the items read whole stay.
TEST(VLMenuCodec, DamagedBlocksKeepTheItemsReadOrFail)
{
    const std::string good = TMenuBytes(0, "Cut", kAll).Add("One", 1).Add("Two", 2).End(0);
    const std::string noTerminator = good.substr(0, good.size() - 1);
    // The first 30 bytes are the header (14), the title (4) and the whole of "One" (12). The next
    // length byte says 64, but only two bytes follow it.
    const std::string lengthPastEnd = TMenuBytes(0, "Cut", kAll).Add("One", 1).End(0).substr(0, 30) + "\x40zz";
    // The whole block has 43 bytes. Cut at 16, the title lacks two of its three letters and the
    // decoder fails; cut at 18, the title is complete and an empty menu is accepted. "command cut"
    // ends at 40, two bytes into the command of "Two", so only "One" stays.
    const struct {
        const char* name;
        std::string bytes;
        int32 error;
        std::vector<std::string> texts;
    } cases[] = {
        {"empty", "", kQRErrIO, {}},
        {"header only", good.substr(0, 14), kQRErrIO, {}},
        {"title past the end", good.substr(0, 16), kQRErrIO, {}},
        {"no terminator", noTerminator, kQRNoError, {"One", "Two"}},
        {"command cut", good.substr(0, good.size() - 3), kQRNoError, {"One"}},
        {"length byte past the end", lengthPastEnd, kQRNoError, {"One"}},
        {"title and nothing else", good.substr(0, 18), kQRNoError, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies of exactly the block's size, so that the sanitizers see any read past it.
        std::vector<uint8> block(c.bytes.begin(), c.bytes.end());
        TVLMenuRecord record;
        // Calls the decoder directly, since some cases must return an error. For the empty block
        // the pointer may be null, with a size of 0.
        EXPECT_EQ(VLDecodeMenu(block.data(), int32(block.size()), kVLTypeCommandMenu, record), c.error);
        EXPECT_EQ(Texts(record), c.texts);
        TQRStringArray strings;
        VLGetMenuStrings(block.data(), int32(block.size()), kVLTypeCommandMenu, strings);
        // The title counts as one string, so a readable block without items still gives 1, while a
        // block that fails gives none.
        EXPECT_EQ(strings.GetCount(), c.error ? 0u : 1 + c.texts.size());
    }
}

TEST(VLMenuCodec, StringsAreTheTitleThenTheItemTextsConvertedToNative)
{
    // Declared first and kept to the end of the test, because the conversion is needed both when
    // the strings are read and when the menu is written again. The table exchanges E9 and C9, so a
    // missed conversion is visible.
    TSwappingCharsetTable table;
    const std::string bytes = TMenuBytes(0, "Fil\xE9", 0x7, false).Add("Ouvrir\xE9").Add("-").End(1);
    TQRStringArray strings;
    VLGetMenuStrings(Data(bytes), Size(bytes), kVLTypeMenu, strings);
    ASSERT_EQ(strings.GetCount(), 3u);
    EXPECT_EQ(Text(strings[0]), "Fil\xC9");
    EXPECT_EQ(Text(strings[1]), "Ouvrir\xC9");
    EXPECT_EQ(Text(strings[2]), "-");
    // Both directions have to convert: skipping either one would leave C9 in the output where the
    // block has E9.
    EXPECT_EQ(Encode(*Decode(bytes, kVLTypeMenu), kVLTypeMenu), bytes) << "converted back when written";
}

// What the codec writes, the framework's menu reader reads alike, in both layouts.
class VLMenuReadBack : public QRResourceTest::TScratch {
protected:
    void TearDown() override
    {
        // The order matters: first the menus that were loaded from the file, then the file itself,
        // and last the base class with the scratch files.
        QRFreeMenus();
        fFile.reset();
        TScratch::TearDown();
    }
    // Keeps the resource file open for the length of a test, as the framework looks the menus up
    // in it by id.
    std::unique_ptr<TQRResourceFile> fFile;
};

TEST_F(VLMenuReadBack, TheFrameworkReaderTakesTitlesCommandsKeysAndEnableStates)
{
    TVLMenuRecord record;
    record.title.AssignCString("Tools");
    record.menuID = 300;
    // Serves twice, as the source of the record and as the expected values after loading. It mixes
    // a plain key, two key bytes with modifiers, a disabled item and a separator.
    const struct {
        const char* text;
        int32 command;
        uint8 key;
        bool enabled;
    } items[] = {{"Open", 101, 'O', true}, {"Odd", 102, 0x11, false}, {"-", 0, 0, true}, {"Even", 103, 0xCD, true}};
    for (const auto& i : items) {
        TVLMenuItemRecord item;
        item.text.AssignCString(i.text);
        item.command = i.command;
        item.key = i.key;
        item.enabled = i.enabled;
        record.items.Append(item);
    }
    // One record is written in both layouts under the ids 300 and 301, so the loop can hold both
    // to the same expectations apart from the command.
    fFile = QRResourceTest::Open(MakeFile("menus.rsr", {{kVLTypeCommandMenu, 300, 0, std::nullopt, Encode(record, kVLTypeCommandMenu)},
                                                         {kVLTypeMenu, 301, 0, std::nullopt, Encode(record, kVLTypeMenu)}}),
                                 false);
    for (int16 id : {int16(300), int16(301)}) {
        SCOPED_TRACE(id);
        const bool commands = id == 300;
        TGWMenuPtr menu;
        TGWMenu::CreateFromResource(id, menu);
        EXPECT_EQ(Text(menu->GetTextRef()), "Tools");
        ASSERT_EQ(menu->CountItems(), 4);
        for (int32 i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const TGWMenu* item = menu->GetItem(i);
            if (i != 2) {
                // The layout of id 301 stores no command, and the reader then reports -1. The
                // separator is left out of this check.
                EXPECT_EQ(item->GetOwnCommand(), commands ? items[i].command : -1);
            }
            // The stored byte is cast to char as well, because 0xCD may be negative as a char and
            // would not compare equal to the unsigned value.
            EXPECT_EQ(item->GetKey(), char(items[i].key));
            EXPECT_EQ(item->IsEnabled(), items[i].enabled);
            EXPECT_EQ(item->IsSeparator(), i == 2);
        }
    }
}

// A bar the menubar codec writes loads the menus it lists, in its order.
TEST_F(VLMenuReadBack, TheMenuBarLoaderTakesTheBarsMenus)
{
    TQRArray<int16> ids;
    ids.SetGrowByPercent();
    std::vector<QRResourceTest::TRaw> resources;
    // The ids are deliberately not in ascending order, so a loader that sorted them would fail the
    // comparison below.
    for (int16 id : {int16(302), int16(300), int16(301)}) {
        ids.Append(id);
        TVLMenuRecord menu;
        menu.menuID = id;
        menu.title.AssignCString(("Menu " + std::to_string(id)).c_str());
        TVLMenuItemRecord item;
        item.text.AssignCString("Item");
        // Ten times the id, 3020 for menu 302, so each item can be traced to the menu it was
        // loaded from.
        item.command = id * 10;
        menu.items.Append(item);
        resources.push_back({kVLTypeCommandMenu, id, 0, std::nullopt, Encode(menu, kVLTypeCommandMenu)});
    }
    resources.push_back({kVLTypeMenuBar, 128, 0, std::nullopt,
                         Written([&](TQRBinaryStream& s) { VLEncodeMenuBar(ids, s); })});
    fFile = QRResourceTest::Open(MakeFile("bar.rsr", resources), false);
    TGWMenu bar(true);
    // The bar is a local object, so the test holds a reference of its own while the loader works
    // on it.
    bar.AddRef();
    ASSERT_EQ(bar.LoadMenuBar(128, 0), kQRNoError);
    ASSERT_EQ(bar.CountItems(), 3);
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TGWMenu* menu = bar.GetItem(i);
        // Id, title and command are checked separately, because together they show that the right
        // resource stands at this place and that its content came with it.
        EXPECT_EQ(menu->GetMenuID(), ids[uint32(i)]);
        EXPECT_EQ(Text(menu->GetTextRef()), "Menu " + std::to_string(ids[uint32(i)]));
        ASSERT_EQ(menu->CountItems(), 1);
        EXPECT_EQ(menu->GetItem(0)->GetOwnCommand(), ids[uint32(i)] * 10);
    }
}

// The program's own menus are written in the canonical form.
TEST_F(TDataFileTest, EveryCommandMenuOfTheDataFileRoundTrips)
{
    const auto menus = Resources(*fData, kVLTypeCommandMenu);
    // Without a minimum, a data file that gave no menus would let the loop below pass without
    // testing anything.
    ASSERT_GT(menus.size(), 5u);
    for (const auto& [id, bytes] : menus) {
        SCOPED_TRACE(id);
        // This holds the stored data to the canonical form too: a menu saved in another layout
        // fails here even if it decodes correctly.
        EXPECT_EQ(Encode(*Decode(bytes, kVLTypeCommandMenu), kVLTypeCommandMenu), bytes);
    }
}

} // namespace
