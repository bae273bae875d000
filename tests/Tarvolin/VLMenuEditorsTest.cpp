// The file-type, menubar and menu editors on their windows: edits kept on the right type, row
// and item through selections, deletions and moves; changes counted after every take; undo
// of the menubar's commands; the key and id limits; the rows drawn like a menu.
#include "VLEditorProgramFixture.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWRadioCluster.h"
#include "GWStaticTextPart.h"
#include "GWStringListPart.h"
#include "GWTypedValue.h"
#include "QRFileTypeList.h"
#include "VLCodecSupport.h"
#include "VLFileTypeEditor.h"
#include "VLMenuEditor.h"
#include "VLMenubarEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;

// Drives the resource editors for file types, menubars and menus through real windows and checks
// both what the parts show and what bytes come out. Expected bytes are built from records by the
// same encoders the program uses, or spelled out as literals where the layout itself is tested. A
// test first opens a resource through the base fixture, which stores the entry and its window; the
// helpers that press, type, select and read then work on that stored window. The menubar and menu
// fixtures add typed access to their windows. Menubar steps also have to run the application's
// queue before their result can be checked.
constexpr int16 kResourceID = 128;

// The size is passed explicitly, so zero bytes inside the data survive; a null pointer gives an
// empty string instead of reaching the string constructor.
std::string Bytes(const uint8* data, int32 size)
{
    return data ? std::string(reinterpret_cast<const char*>(data), size_t(size)) : std::string();
}

// Runs the encoder on a fresh memory stream and takes everything up to the write position, so the
// position must still stand at the end when the callable returns.
template <class Encode>
std::string Encoded(Encode&& encode)
{
    TQRResourceStream stream;
    encode(stream);
    return Bytes(stream.GetData(), stream.GetPosition());
}

// Plain-text description of one file type, which FileTypes turns into a record.
struct TType {
    const char* key;
    const char* name;
    // Four characters: a type code; fewer: an extension.
    std::vector<std::string> codes;
};

// Builds the bytes a correct save should give. Codes keep their given order within each of the two
// lists, but the lists are separate: {"TEXT", "txt"} and {"txt", "TEXT"} encode alike.
std::string FileTypes(const std::vector<TType>& types)
{
    TVLFileTypeList list;
    for (const auto& [key, name, codes] : types) {
        auto type = std::make_unique<TVLFileTypeRecord>();
        type->key = VLFileTypeTextCode(TQRHeapString(key));
        type->name.AssignCString(name);
        for (const std::string& code : codes)
            VLAppend(code.size() == 4 ? type->typeCodes : type->extensions,
                     VLFileTypeTextCode(TQRHeapString(code.c_str())));
        VLAppend(list, std::move(type));
    }
    return Encoded([&](TQRBinaryStream& stream) { VLEncodeFileTypes(list, stream); });
}

// The key byte carries its modifiers: Shift adds 64 to the character, Alt adds 128, and both
// together subtract 64. Shift+S is therefore 83 + 64 = 147, and Shift+Alt+Q is 0x51 - 64 = 0x11.
TVLMenuItemRecord Item(const char* text, uint8 key, uint8 mark, bool enabled = true, int32 command = 0)
{
    TVLMenuItemRecord item;
    item.text.AssignCString(text);
    item.key = key;
    item.mark = mark;
    item.enabled = enabled;
    item.command = command;
    return item;
}

// Six items: a check mark and a key in the text, a diamond and Shift+S, a divider, a submenu,
// a disabled item with Shift+Alt+Q, and W without modifiers.
std::unique_ptr<TVLMenuRecord> SampleMenu()
{
    // The row numbers are relied on throughout the menu tests: 0 Open/O, 1 Save, 2 the divider, 3
    // Recent, 4 Quit, 5 Close. Reordering the items changes what those tests select.
    auto record = std::make_unique<TVLMenuRecord>();
    TVLMenuRecord& menu = *record;
    menu.menuID = 130;
    menu.procedureID = -2;
    menu.title.AssignCString("File");
    for (const TVLMenuItemRecord& item :
         {Item("Open/O", 0, kVLMarkCheck, true, 101), Item("Save", 'S' + 64, kVLMarkDiamond, true, 102),
          Item("-", 0, 0, false), Item("Recent", kVLSubmenuKey, 200, true, 104),
          Item("Quit", 0x11, 0, false, 105), Item("Close", 'W', 0, true, 106)})
        VLAppend(menu.items, item);
    return record;
}

// The kind selects the layout, so the same record must be decoded with the kind it was encoded
// with.
std::string MenuBytes(const TVLMenuRecord& menu, TQRFourCC kind)
{
    return Encoded([&](TQRBinaryStream& stream) { VLEncodeMenu(menu, kind, stream); });
}

std::vector<std::string> Texts(const TVLMenuRecord& menu)
{
    std::vector<std::string> texts;
    for (uint32 i = 0; i < menu.items.GetCount(); ++i)
        texts.push_back(menu.items[i].text.Buffer());
    return texts;
}

// Shared by the three groups of editor tests. Open must have returned a window before the other
// helpers are used, since they work on fWindow and fEntry without checking them.
class VLMenuEditorsTest : public TEditorProgramFixture {
protected:
    void SetUp() override
    {
        TEditorProgramFixture::SetUp();
        // Open and the descriptor lookups depend on the editors being registered, so this comes
        // before the body of a test runs.
        VLRegisterEditorDescriptors();
    }
    void TearDown() override
    {
        // Gives up this fixture's counted reference before the base fixture takes down the program
        // the window belongs to.
        fWindow = nullptr;
        TEditorProgramFixture::TearDown();
    }

    // The resource's file on the layer and its editor open; its window, or null.
    template <class Window>
    Window* Open(TQRFourCC type, const std::string& bytes)
    {
        fDocument = &OpenOnLayer(MakeFile("menus.rsr", {{type, kResourceID, bytes}}));
        fEntry = FindEntry(fDocument->GetRoot(), type, kResourceID);
        EXPECT_NE(fEntry, nullptr);
        // EXPECT_NE above records a failure but goes on, so the entry is tested again here. The
        // order matters: the editor may be asked for only once the entry exists and opening has
        // succeeded. On this early return fWindow still holds whatever an earlier Open put there.
        if (!fEntry || fEntry->OpenEditor(fDocument, fDocument->GetRoot().GetResourceFile(), kVLEditorOwn) !=
                           kQRNoError || !fEntry->GetEditor())
            return nullptr;
        fWindow = fEntry->GetEditor()->GetWindow();
        // Null as well when the window is of another class than the caller asked for; fWindow is
        // set either way.
        return dynamic_cast<Window*>(fWindow.Get());
    }
    // The id may name a part that wraps the control, so the cast is made on the leaf part. A wrong
    // id or class is reported with the id in hex.
    template <class T>
    T& Part(TQRFourCC id)
    {
        IGWPart* part = fWindow->FindPartByID(id);
        T* found = part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr;
        EXPECT_NE(found, nullptr) << std::hex << id;
        return *found;
    }
    void Press(TQRFourCC id) { Part<TGWLeafPart>(id).NotifyActivated(); }
    // Setting the text only fills the field; the activation that follows is what makes the window
    // commit it, as when a user finishes typing.
    void Type(TQRFourCC id, const char* text)
    {
        auto& field = Part<TGWEditTextPart>(id);
        field.SetStringValue(TQRHeapString(text));
        field.NotifyActivated();
    }
    // The second argument is true so that the window reacts at once. The key cases pass false
    // instead, to set two boxes before a single commit.
    void Check(TQRFourCC id, bool on) { Part<TGWCheckboxPart>(id).SetBoolValue(on, true); }
    std::string Text(TQRFourCC id) { return Part<TGWEditTextPart>(id).GetText().Buffer(); }
    // Clears the selection first, so exactly the given row ends up selected; a negative row, such
    // as -1, leaves none.
    void Select(TQRFourCC list, int32 row)
    {
        auto& rows = Part<TGWListPart>(list);
        rows.SelectAll(false, true);
        if (row >= 0)
            rows.SetRowSelected(row, true, true);
    }
    // The search starts at row 0 and writes the row it finds back into its argument, so this is
    // the first selected row, or -1 without one.
    int32 Selected(TQRFourCC list)
    {
        int32 row = 0;
        return Part<TGWListPart>(list).FindNextSelected(row) ? row : -1;
    }
    std::vector<std::string> Rows(TQRFourCC list)
    {
        TQRArray<TQRHeapString> strings;
        strings.SetGrowByPercent();
        Part<TGWStringListPart>(list).GetStrings(strings);
        std::vector<std::string> out;
        for (uint32 i = 0; i < strings.GetCount(); ++i)
            out.push_back(strings[i].Buffer());
        return out;
    }
    // The user edits the row in place and commits it.
    void EditRow(TQRFourCC list, int32 row, const char* text)
    {
        auto& rows = Part<TGWStringListPart>(list);
        rows.BeginEdit(row);
        ASSERT_NE(rows.GetEditor(), nullptr);
        rows.GetEditor()->SetStringValue(TQRHeapString(text));
        rows.GetEditor()->NotifyActivated();
    }
    int32 Changes() { return fEntry->GetEditor()->GetChangeCount(); }
    // What a save takes from the window: its bytes, the count then 0.
    std::string Take()
    {
        int32 size = 0;
        uint8* data = fEntry->GetEditor()->TakeResourceData(size);
        std::string bytes = Bytes(data, size);
        QRMemMgr::Free(data);
        return bytes;
    }
    // Asks the window directly rather than the editor. Pending field edits are included, and the
    // menubar drops its undo commands here, but the change count is not reset: one menu test still
    // expects a raised count after two of these calls.
    std::string Saved()
    {
        int32 size = 0;
        uint8* data = fWindow->GetResourceData(size);
        std::string bytes = Bytes(data, size);
        QRMemMgr::Free(data);
        return bytes;
    }

    // Set anew by each Open. This pointer and the entry are plain pointers that the fixture never
    // frees.
    TVLDocument* fDocument = nullptr;
    TVLDBResource* fEntry = nullptr;
    // Counted, so the window object stays valid for the helpers while a test uses it.
    TQRCountedPtr<TVLEditorWindow> fWindow;
};

// ---- File types -------------------------------------------------------------------------------

TEST_F(VLMenuEditorsTest, TheNewFileTypeResourceOpensWithItsTypeShownAndIsReadByTheCore)
{
    TVLFileTypeEditorDescriptor* descriptor = dynamic_cast<TVLFileTypeEditorDescriptor*>(VLFindEditorDescriptor('FTYP'));
    ASSERT_NE(descriptor, nullptr);
    EXPECT_TRUE(descriptor->CanCreate());
    EXPECT_FALSE(descriptor->NeedsDocumentResources());
    int32 size = 0;
    uint8* data = descriptor->NewResourceData(size);
    const std::string fresh = Bytes(data, size);
    QRMemMgr::Free(data);
    // The length is given because the literal holds zero bytes. It adds up as 2 for the type
    // count, 4 for the key, 16 for the name with its end, 2 + 4 for one code and 2 + 4 for one
    // extension: 34.
    EXPECT_EQ(fresh, std::string("\0\1****Empty file type\0\0\1****\0\1txt\0", 34));

    auto* window = Open<TVLFileTypeEditorWindow>('FTYP', fresh);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetShownType(), 0);
    EXPECT_EQ(Rows(kVLPartFileTypeNames), std::vector<std::string>{"Empty file type"});
    EXPECT_EQ(Rows(kVLPartFileTypeCodes), std::vector<std::string>{"****"});
    EXPECT_EQ(Rows(kVLPartFileTypeExtensions), std::vector<std::string>{"txt"});
    // The key field is read as a four-character code, not as text.
    EXPECT_EQ(Part<TGWEditTextPart>(kVLPartFileTypeKey).GetCodeValue(), int32('****'));
    EXPECT_EQ(Saved(), fresh) << "unedited, the same bytes";

    // A four-character extension keeps three; a 40-character name is cut to 31 in its row and
    // in the bytes, which the core reads back whole.
    EditRow(kVLPartFileTypeExtensions, 0, "html");
    EditRow(kVLPartFileTypeNames, 0, "Forty characters of a name, far too long");
    EXPECT_EQ(Rows(kVLPartFileTypeNames), std::vector<std::string>{"Forty characters of a name, far"});
    EXPECT_EQ(window->GetShownType(), 0);
    // Quotes mark the text as a four-character code, which the core's reader below gets back as
    // TEXT.
    Type(kVLPartFileTypeKey, "'TEXT'");
    const std::string saved = Saved();
    // Reads the saved bytes with the core's own reader instead of the editor's decoder, so a
    // mistake shared by the editor's encoder and decoder would still show.
    TQRResourceStream stream(static_cast<const void*>(saved.data()), int32(saved.size()));
    TQRFileTypeList types;
    QRReadFileTypes(stream, types);
    ASSERT_EQ(types.GetCount(), 1u);
    EXPECT_EQ(std::string(types.GetAt(0).name.Buffer(), size_t(types.GetAt(0).name.GetByteLength())), "Forty characters of a name, far");
    EXPECT_EQ(types.GetAt(0).GetType(), TQRFourCC('TEXT'));
    // "html" was cut to "htm", and the fourth byte of the code is zero.
    EXPECT_TRUE(types.GetAt(0).HasExtension('htm\0'));
}

// Covers the two moments at which the shown rows must reach their type's record: when another type
// is selected and when a save takes the data.
TEST_F(VLMenuEditorsTest, FileTypeEditsStayWithTheirTypeAndEveryTakeCountsTheNextEdit)
{
    const std::string two = FileTypes({{"TEXT", "Text files", {"TEXT", "txt"}}, {"IMGS", "Images", {"PNGf", "JPEG", "png"}}});
    auto* window = Open<TVLFileTypeEditorWindow>('FTYP', two);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Changes(), 0);

    // Rows of the first type edited, another type shown and the first again: kept.
    EditRow(kVLPartFileTypeCodes, 0, "ttro");
    EXPECT_EQ(Changes(), 1);
    // Showing the second type refills the same code and extension lists, so the edit to the first
    // survives only if it was stored before the refill.
    Select(kVLPartFileTypeNames, 1);
    EXPECT_EQ(Rows(kVLPartFileTypeCodes), (std::vector<std::string>{"PNGf", "JPEG"}));
    Select(kVLPartFileTypeNames, 0);
    EXPECT_EQ(Rows(kVLPartFileTypeCodes), std::vector<std::string>{"ttro"});

    // A save while the type is shown takes its pending rows and key.
    EditRow(kVLPartFileTypeExtensions, 0, "md");
    Type(kVLPartFileTypeKey, "'TXT2'");
    const std::string first = Take();
    // The second type must come out exactly as it went in, although it was shown in between.
    EXPECT_EQ(first, FileTypes({{"TXT2", "Text files", {"ttro", "md"}}, {"IMGS", "Images", {"PNGf", "JPEG", "png"}}}));
    EXPECT_EQ(Changes(), 0);

    // An edit after the take counts again, and the next take has it.
    EditRow(kVLPartFileTypeCodes, 0, "utf8");
    EXPECT_EQ(Changes(), 1);
    // A take that returned a cached copy of the first one would fail here.
    EXPECT_NE(Take(), first);
    EXPECT_EQ(Changes(), 0);
    Press(kVLPartFileTypeAddCode);
    EXPECT_EQ(Changes(), 1);
}

// Starts from the codes TEXT and ttro and the extension txt; each step builds on the rows left by
// the one before, so the order of the steps matters.
TEST_F(VLMenuEditorsTest, FileTypeRowsAndTypesAreAddedAfterTheSelectionAndDeletedToANeighbour)
{
    auto* window = Open<TVLFileTypeEditorWindow>('FTYP', FileTypes({{"TEXT", "Text files", {"TEXT", "ttro", "txt"}}}));
    ASSERT_NE(window, nullptr);
    // Code rows: after the selected row, then at the end without a selection.
    Select(kVLPartFileTypeCodes, 0);
    Press(kVLPartFileTypeAddCode);
    EXPECT_EQ(Rows(kVLPartFileTypeCodes), (std::vector<std::string>{"TEXT", "****", "ttro"}));
    // With the selection cleared there is no row to insert after, so the new code becomes row 3.
    Select(kVLPartFileTypeCodes, -1);
    Press(kVLPartFileTypeAddCode);
    Press(kVLPartFileTypeAddExtension);
    EXPECT_EQ(Rows(kVLPartFileTypeCodes), (std::vector<std::string>{"TEXT", "****", "ttro", "****"}));
    EXPECT_EQ(Rows(kVLPartFileTypeExtensions), (std::vector<std::string>{"txt", "***"}));
    // Deleting the last row selects the new last; without a selection nothing goes.
    Select(kVLPartFileTypeCodes, 3);
    Press(kVLPartFileTypeDeleteCode);
    EXPECT_EQ(Selected(kVLPartFileTypeCodes), 2);
    Select(kVLPartFileTypeCodes, 0);
    Press(kVLPartFileTypeDeleteCode);
    EXPECT_EQ(Rows(kVLPartFileTypeCodes), (std::vector<std::string>{"****", "ttro"}));
    // After row 0 goes, the selection stays at index 0, which now holds the row that followed.
    EXPECT_EQ(Selected(kVLPartFileTypeCodes), 0);
    Select(kVLPartFileTypeExtensions, -1);
    Press(kVLPartFileTypeDeleteExtension);
    EXPECT_EQ(Rows(kVLPartFileTypeExtensions).size(), 2u);

    // A new type goes after the selected one and is shown; the one before keeps its edits.
    Press(kVLPartFileTypeAdd);
    EXPECT_EQ(Rows(kVLPartFileTypeNames), (std::vector<std::string>{"Text files", "File Type Name"}));
    EXPECT_EQ(window->GetShownType(), 1);
    EXPECT_EQ(Rows(kVLPartFileTypeCodes), std::vector<std::string>{"****"});
    EXPECT_EQ(Rows(kVLPartFileTypeExtensions), std::vector<std::string>{"***"});
    ASSERT_EQ(window->GetTypes().GetCount(), 2u);
    // Counts the codes in the record, not in the list on screen: both remaining rows must have
    // been stored when the new type took over the lists.
    EXPECT_EQ(window->GetTypes()[0]->typeCodes.GetCount(), 2u);

    // Deleting types: the neighbour is shown; the only one leaves everything empty.
    Select(kVLPartFileTypeNames, 1);
    Press(kVLPartFileTypeDelete);
    EXPECT_EQ(window->GetShownType(), 0);
    EXPECT_EQ(Rows(kVLPartFileTypeCodes), (std::vector<std::string>{"****", "ttro"}));
    Press(kVLPartFileTypeDelete);
    EXPECT_EQ(window->GetShownType(), -1);
    EXPECT_TRUE(Rows(kVLPartFileTypeNames).empty());
    EXPECT_TRUE(Rows(kVLPartFileTypeCodes).empty());
    EXPECT_TRUE(Rows(kVLPartFileTypeExtensions).empty());
    // An empty list is still a valid resource: just the two-byte count of 0.
    EXPECT_EQ(Saved(), std::string(2, '\0'));
}

// A resource that fails to decode must leave neither a window nor an editor on its entry.
TEST_F(VLMenuEditorsTest, DamagedResourcesOpenNoEditor)
{
    struct TCase {
        TQRFourCC type;
        std::string bytes;
    };
    // In order: a name that never ends; nine codes announced with three bytes left; a command menu
    // that stops before its title length; a title length of 5 with two characters. The last
    // literal is split after \x05 because "ab" would otherwise be read as more hex digits.
    const TCase cases[] = {
        {'FTYP', std::string("\0\1****no zero byte", 18)},
        {'FTYP', std::string("\0\1****A\0\0\x09****", 13)},
        {'CMNU', std::string(14, '\0')},
        {'MENU', std::string("\0\0\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\x05" "ab", 17)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        // Asks for the base window class, so null means that no editor opened and not that a cast
        // failed.
        EXPECT_EQ(Open<TVLEditorWindow>(c.type, c.bytes), nullptr);
        EXPECT_EQ(fEntry->GetEditor(), nullptr);
    }
}

// ---- The menubar ------------------------------------------------------------------------------

class VLMenubarEditorTest : public VLMenuEditorsTest {
protected:
    // An unchecked cast, valid only after a test has opened an 'MBAR' and asserted its window.
    TVLMenubarWindow& Bar() { return *static_cast<TVLMenubarWindow*>(fWindow.Get()); }
    std::vector<int16> IDs()
    {
        std::vector<int16> ids;
        for (uint32 i = 0; i < Bar().GetIDs().GetCount(); ++i)
            ids.push_back(Bar().GetIDs()[i]);
        return ids;
    }
    // Each row's position text and id field, which must agree with the ids.
    void ExpectRows(const std::vector<int16>& ids)
    {
        EXPECT_EQ(IDs(), ids);
        ASSERT_EQ(Bar().GetRows()->GetChildCount(), ids.size());
        for (uint32 i = 0; i < ids.size(); ++i) {
            TGWLeafPart* row = Bar().RowAt(int32(i));
            auto* field = dynamic_cast<TGWEditTextPart*>(row->FindPartByID(kVLPartMenuEntryID)->GetLeafPart());
            auto* index = dynamic_cast<TGWStaticTextPart*>(row->FindPartByID(kVLPartMenuEntryIndex)->GetLeafPart());
            ASSERT_NE(field, nullptr);
            ASSERT_NE(index, nullptr);
            EXPECT_EQ(field->GetIntValue(), ids[i]) << i;
            EXPECT_EQ(std::string(index->GetText().Buffer()), std::to_string(i));
        }
        EXPECT_EQ(Part<TGWLeafPart>(kVLPartMenubarDelete).IsEnabled(), !ids.empty());
    }
    TGWEditTextPart& RowField(int32 index)
    {
        return *dynamic_cast<TGWEditTextPart*>(Bar().RowAt(index)->FindPartByID(kVLPartMenuEntryID)->GetLeafPart());
    }
    // Button presses and field commits take effect through the application's queue, so each step
    // ends here before the rows are checked. Command 0 sends nothing and only runs the queue.
    void Run(int32 command)
    {
        if (command) {
            EXPECT_TRUE(fWindow->DoCommand(command));
        }
        fApplication->RunQueue();
    }
};

TEST_F(VLMenubarEditorTest, ANewMenuInAnEmptyBarIsUndoneAndRedoneInPlace)
{
    ASSERT_NE(Open<TVLMenubarWindow>('MBAR', std::string(2, '\0')), nullptr);
    ExpectRows({});
    Press(kVLPartMenubarNew);
    Run(0);
    ExpectRows({0});
    EXPECT_EQ(Changes(), 1);
    Run(kGWCmdUndo);
    ExpectRows({});
    // Undo takes the change back out of the count, so a bar returned to its opening state counts
    // as unchanged; redo puts it back.
    EXPECT_EQ(Changes(), 0);
    Run(kGWCmdRedo);
    ExpectRows({0});
    EXPECT_EQ(Changes(), 1);
    // One id, with value 0. This call is also the take that the next expectation depends on.
    EXPECT_EQ(Saved(), std::string("\0\1\0\0", 4));
    EXPECT_EQ(Bar().GetUndoCommand(), nullptr) << "commands before the take can no longer be undone";
}

// Opens with 128, 129 and -2, the last stored as 0xFFFE. New inserts at the last row's position,
// so the 0 lands before -2, while Delete removes -2 itself.
TEST_F(VLMenubarEditorTest, WithoutATargetedRowNewAndDeleteActAtTheLastAndUndoRestoresRowsAndIDs)
{
    ASSERT_NE(Open<TVLMenubarWindow>('MBAR', std::string("\0\3\0\x80\0\x81\xFF\xFE", 8)), nullptr);
    ExpectRows({128, 129, -2});
    Press(kVLPartMenubarNew);
    Run(0);
    ExpectRows({128, 129, 0, -2});
    Press(kVLPartMenubarDelete);
    Run(0);
    ExpectRows({128, 129, 0});
    Run(kGWCmdUndo);
    ExpectRows({128, 129, 0, -2});

    // The second row's field becomes the target: its id is changed, refused beyond 16 bits,
    // undone; then the targeted row is the one deleted.
    RowField(1).BecomeTarget();
    // The largest id is 32767, so 40000 is refused, and the check below also proves that the field
    // went back to 129.
    RowField(1).SetIntValue(40000);
    RowField(1).NotifyActivated();
    Run(0);
    ExpectRows({128, 129, 0, -2});
    RowField(1).SetIntValue(-300);
    RowField(1).NotifyActivated();
    Run(0);
    ExpectRows({128, -300, 0, -2});
    Run(kGWCmdUndo);
    ExpectRows({128, 129, 0, -2});
    Run(kGWCmdRedo);
    ExpectRows({128, -300, 0, -2});
    // Row 1 is still the target after the undo and redo, so -300 is removed here rather than the
    // last row.
    Press(kVLPartMenubarDelete);
    Run(0);
    ExpectRows({128, 0, -2});
    Run(kGWCmdUndo);
    ExpectRows({128, -300, 0, -2});
    // Four ids of two bytes after the count; -300 is 65536 - 300 = 0xFED4.
    EXPECT_EQ(Saved(), std::string("\0\4\0\x80\xFE\xD4\0\0\xFF\xFE", 10));
}

TEST_F(VLMenubarEditorTest, TheBarsIDsAreReadSignedAndShortOrHugeCountsKeepWhatIsThere)
{
    struct TCase {
        std::string bytes;
        std::vector<int16> ids;
    };
    // A count with its high bit set yields no ids even though one follows. Three announced ids
    // with three bytes present give one whole id, and the odd byte is dropped. 0x8000 as an id is
    // the lowest signed value, -32768.
    const TCase cases[] = {
        {std::string("\0\3\0\x80\0\x81\0\x82", 8), {128, 129, 130}},
        {std::string("\x80\0\0\x80", 4), {}},
        {std::string("\0\3\0\x80\0", 5), {128}},
        {std::string("\0\1\x80\0", 4), {-32768}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        ASSERT_NE(Open<TVLMenubarWindow>('MBAR', c.bytes), nullptr);
        ExpectRows(c.ids);
        // Closing takes effect through the queue, so it is run before the next case opens its own
        // window.
        fWindow->Close();
        fApplication->RunQueue();
    }
}

// ---- Menus ------------------------------------------------------------------------------------

class VLMenuWindowTest : public VLMenuEditorsTest {
protected:
    TVLMenuWindow& Menu() { return *static_cast<TVLMenuWindow*>(fWindow.Get()); }
    // Decodes what the window would save, so the tests compare stored values and not just what the
    // fields show. The kind must match the opened resource.
    std::unique_ptr<TVLMenuRecord> SavedMenu(TQRFourCC kind = kVLTypeCommandMenu)
    {
        const std::string bytes = Saved();
        auto menu = std::make_unique<TVLMenuRecord>();
        EXPECT_EQ(VLDecodeMenu(reinterpret_cast<const uint8*>(bytes.data()), int32(bytes.size()), kind, *menu),
                  kQRNoError);
        return menu;
    }
    int32 Number(TQRFourCC id) { return Part<TGWEditTextPart>(id).GetIntValue(); }
    // Sets and then activates, like Type; the overload with only an id just reads the field.
    void Number(TQRFourCC id, int32 value)
    {
        auto& field = Part<TGWEditTextPart>(id);
        field.SetIntValue(value);
        field.NotifyActivated();
    }
    // The cluster's value is the id of the chosen radio button, so selecting one means setting
    // that id as a long.
    void Choose(TQRFourCC radio)
    {
        const int32 id = int32(radio);
        Part<TGWRadioCluster>(kVLPartItemKind).SetValue(&id, kGWTypeLong, true, true);
    }
};

// A delete, move or insert can put a different item at the shown row while the row number stays
// the same. Fields refilled only on a change of row would then write the old item's values over
// the new one, which the commits after each step would reveal.
TEST_F(VLMenuWindowTest, TheFieldsFollowTheItemNowAtTheRowAfterDeletesMovesAndInserts)
{
    ASSERT_NE(Open<TVLMenuWindow>('CMNU', MenuBytes(*SampleMenu(), kVLTypeCommandMenu)), nullptr);
    EXPECT_EQ(Text(kVLPartMenuTitle), "File");
    EXPECT_EQ(Number(kVLPartMenuID), 130);
    EXPECT_EQ(Number(kVLPartMenuProcedure), -2);
    EXPECT_FALSE(Part<TGWLeafPart>(kVLPartItemText).IsEnabled()) << "no item shown";

    Select(kVLPartMenuItems, 1);
    EXPECT_EQ(Text(kVLPartItemText), "Save");
    EXPECT_EQ(Text(kVLPartItemKey), "S");
    EXPECT_TRUE(Part<TGWCheckboxPart>(kVLPartItemShift).GetBoolValue());
    EXPECT_EQ(Number(kVLPartItemCommand), 102);

    // The shown item deleted: the next one, now at its row, fills the fields, and a commit
    // changes only that one.
    Menu().DeleteSelectedItem();
    EXPECT_EQ(Selected(kVLPartMenuItems), 1);
    EXPECT_EQ(Text(kVLPartItemText), "-");
    // A leading "-" in the text is what makes an item a divider, so longer text such as "-Recent
    // files" is one too.
    EXPECT_TRUE(Part<TGWCheckboxPart>(kVLPartItemDivider).GetBoolValue());
    Type(kVLPartItemText, "-Recent files");
    std::unique_ptr<TVLMenuRecord> saved = SavedMenu();
    EXPECT_EQ(Texts(*saved), (std::vector<std::string>{"Open/O", "-Recent files", "Recent", "Quit", "Close"}));
    EXPECT_EQ(saved->items[0].mark, kVLMarkCheck);
    EXPECT_EQ(saved->items[0].command, 101);

    // An item moved onto the shown row.
    Menu().MoveItem(3, 1);
    EXPECT_EQ(Text(kVLPartItemText), "Quit");
    Number(kVLPartItemCommand, 900);
    saved = SavedMenu();
    EXPECT_EQ(Texts(*saved), (std::vector<std::string>{"Open/O", "Quit", "-Recent files", "Recent", "Close"}));
    EXPECT_EQ(saved->items[1].command, 900);
    EXPECT_EQ(saved->items[2].command, 0) << "the divider keeps its own";

    // A new item at the insertion row, the selected one, shown with its own values.
    Press(kVLPartItemNew);
    EXPECT_EQ(Selected(kVLPartMenuItems), 1);
    EXPECT_EQ(Text(kVLPartItemText), "<new item>");
    EXPECT_EQ(Number(kVLPartItemCommand), 0);
    saved = SavedMenu();
    EXPECT_EQ(Texts(*saved)[1], "<new item>");
    // Quit, now at row 2, keeps its 900, so the new item did not inherit or overwrite it.
    EXPECT_EQ(saved->items[2].command, 900);

    // Deleting the last row selects the new last; the only row leaves nothing selected.
    Select(kVLPartMenuItems, 5);
    EXPECT_TRUE(fWindow->DoCommand(kVLCmdClear));
    EXPECT_EQ(Selected(kVLPartMenuItems), 4);
    EXPECT_EQ(Text(kVLPartItemText), "Recent");
    while (Menu().GetMenu().CountChildren() > 1)
        Menu().DeleteSelectedItem();
    Menu().DeleteSelectedItem();
    EXPECT_EQ(Selected(kVLPartMenuItems), -1);
    EXPECT_EQ(Menu().GetShownItem(), -1);
    EXPECT_FALSE(Part<TGWLeafPart>(kVLPartItemText).IsEnabled());
    // With nothing selected this must do nothing.
    Menu().DeleteSelectedItem();
    EXPECT_TRUE(SavedMenu()->items.GetCount() == 0);
}

TEST_F(VLMenuWindowTest, MarksDividersKeysAndIDsAreCommittedWithinWhatTheBytesHold)
{
    ASSERT_NE(Open<TVLMenuWindow>('CMNU', MenuBytes(*SampleMenu(), kVLTypeCommandMenu)), nullptr);
    Select(kVLPartMenuItems, 5);
    const int32 before = Changes();
    Press(kVLPartItemCheck);
    EXPECT_EQ(SavedMenu()->items[5].mark, kVLMarkCheck);
    Press(kVLPartItemDiamond);
    EXPECT_EQ(Number(kVLPartItemMark), kVLMarkDiamond);
    EXPECT_EQ(SavedMenu()->items[5].mark, kVLMarkDiamond);
    // Only a rise is required, not an exact number of changes.
    EXPECT_GT(Changes(), before);

    // The box edits the text itself: checking it puts "-" in front, and clearing it takes that off
    // again.
    Check(kVLPartItemDivider, true);
    EXPECT_EQ(Text(kVLPartItemText), "-Close");
    Check(kVLPartItemDivider, false);
    EXPECT_EQ(Text(kVLPartItemText), "Close");
    EXPECT_EQ(Texts(*SavedMenu())[5], "Close");

    // Keys: what the byte holds is taken, anything else resets the key's fields to the item's
    // key.
    struct TKey {
        const char* key;
        bool shift, alt;
        uint8 stored;
        const char* shown;
    };
    // The cases run in order and depend on each other, since a refused key must leave the stored
    // 0x40 of "@". The accepted bytes follow the modifier sums: "q" with Alt is 0x71 + 128 = 0xF1,
    // "O" with Shift is 0x4F + 64 = 0x8F. "@" with both would be 0x40 - 64 = 0, the same byte as
    // no key, so it is refused. Empty text stores 0.
    const TKey keys[] = {
        {"Q", true, true, 0x11, "Q"}, {"q", false, true, 0xF1, "q"}, {"O", true, false, 0x8F, "O"},
        {"@", false, false, 0x40, "@"}, {"7", false, false, 0x40, "@"}, {"@", true, true, 0x40, "@"},
        {"[", true, true, 0x40, "@"}, {"[", true, false, 0x9B, "["}, {"", false, false, 0, ""},
    };
    for (const TKey& k : keys) {
        SCOPED_TRACE(k.key);
        // Both boxes are set without a notification, so the key and its modifiers are committed
        // together by the typing below.
        Part<TGWCheckboxPart>(kVLPartItemShift).SetBoolValue(k.shift, false);
        Part<TGWCheckboxPart>(kVLPartItemAlt).SetBoolValue(k.alt, false);
        Type(kVLPartItemKey, k.key);
        EXPECT_EQ(SavedMenu()->items[5].key, k.stored);
        EXPECT_EQ(Text(kVLPartItemKey), k.shown);
    }

    // A submenu's id is its mark byte: above 255 it is refused.
    Choose(kVLPartItemOpensSubmenu);
    EXPECT_EQ(SavedMenu()->items[5].key, kVLSubmenuKey);
    EXPECT_TRUE(Part<TGWLeafPart>(kVLPartItemSubmenu).IsEnabled());
    EXPECT_FALSE(Part<TGWLeafPart>(kVLPartItemKey).IsEnabled());
    // 300 does not fit the byte, so the field returns to the mark the item already had, the
    // diamond set earlier.
    Number(kVLPartItemMark, 300);
    EXPECT_EQ(Number(kVLPartItemMark), kVLMarkDiamond);
    Number(kVLPartItemMark, 201);
    EXPECT_EQ(SavedMenu()->items[5].mark, 201);

    // Menu and procedure ids beyond 16 bits are refused; the menu's enabled box counts.
    Number(kVLPartMenuID, 70000);
    EXPECT_EQ(Number(kVLPartMenuID), 130);
    // The lowest value that still fits 16 bits, taken as it is, in contrast to the refused 70000.
    Number(kVLPartMenuProcedure, -32768);
    Check(kVLPartMenuEnabled, false);
    const std::unique_ptr<TVLMenuRecord> saved = SavedMenu();
    EXPECT_EQ(saved->menuID, 130);
    EXPECT_EQ(saved->procedureID, -32768);
    EXPECT_FALSE(saved->enabled);
}

// Filling the fields for a newly selected item can itself activate them. If that were taken for
// user input, browsing alone would mark the resource as changed.
TEST_F(VLMenuWindowTest, ActivationsWhileTheWindowFillsItsFieldsChangeNothing)
{
    const std::string bytes = MenuBytes(*SampleMenu(), kVLTypeCommandMenu);
    ASSERT_NE(Open<TVLMenuWindow>('CMNU', bytes), nullptr);
    // Visits a plain item with a check mark, the submenu, the disabled item with both modifiers
    // and the item with Shift, so each way of filling the key and mark fields is used.
    for (int32 row : {0, 3, 4, 1})
        Select(kVLPartMenuItems, row);
    EXPECT_EQ(Changes(), 0);
    EXPECT_EQ(Saved(), bytes);
}

TEST_F(VLMenuWindowTest, AMENUIsEditedAndWrittenInItsOwnLayout)
{
    const std::unique_ptr<TVLMenuRecord> sample = SampleMenu();
    // Encoded before the commands are cleared below, because the strings export later needs the
    // menu in the command layout as well.
    const std::string commands = MenuBytes(*sample, kVLTypeCommandMenu);
    for (uint32 i = 0; i < sample->items.GetCount(); ++i)
        sample->items[i].command = 0;
    const std::string bytes = MenuBytes(*sample, kVLTypeMenu);
    ASSERT_NE(Open<TVLMenuWindow>('MENU', bytes), nullptr);
    EXPECT_EQ(Menu().GetKind(), kVLTypeMenu);
    EXPECT_EQ(Saved(), bytes);
    Select(kVLPartMenuItems, 0);
    EXPECT_FALSE(Part<TGWLeafPart>(kVLPartItemCommand).IsEnabled());
    EXPECT_FALSE(Part<TGWLeafPart>(kVLPartItemCommandLabel).IsEnabled());
    Type(kVLPartItemText, "Open again/O");
    const std::unique_ptr<TVLMenuRecord> saved = SavedMenu(kVLTypeMenu);
    EXPECT_EQ(Texts(*saved)[0], "Open again/O");
    EXPECT_EQ(Texts(*saved).size(), 6u);
    EXPECT_EQ(saved->items[3].mark, 200);

    // The strings export reads each kind in its own layout, texts converted to native.
    TQRStringArray texts;
    VLFindEditorDescriptor('MENU')->GetStrings(reinterpret_cast<const uint8*>(bytes.data()), int32(bytes.size()), texts);
    // The title comes first and then the six items, dividers included.
    ASSERT_EQ(texts.GetCount(), 7u);
    EXPECT_EQ(std::string(texts[0].Buffer()), "File");
    EXPECT_EQ(std::string(texts[6].Buffer()), "Close");
    TQRStringArray commandTexts;
    VLFindEditorDescriptor('CMNU')->GetStrings(reinterpret_cast<const uint8*>(commands.data()),
                                               int32(commands.size()), commandTexts);
    EXPECT_EQ(commandTexts.GetCount(), 7u);
    for (TQRFourCC kind : {kVLTypeMenu, kVLTypeCommandMenu}) {
        int32 size = 0;
        uint8* fresh = VLFindEditorDescriptor(kind)->NewResourceData(size);
        // A new menu has no items, so both kinds start from the same 17 bytes.
        EXPECT_EQ(Bytes(fresh, size), std::string("\0\0\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\0\0\0", 17));
        QRMemMgr::Free(fresh);
    }
}

TEST_F(VLMenuWindowTest, RowsAreDrawnLikeAMenuWithMarksKeysArrowsAndDividers)
{
    ASSERT_NE(Open<TVLMenuWindow>('CMNU', MenuBytes(*SampleMenu(), kVLTypeCommandMenu)), nullptr);
    Select(kVLPartMenuItems, 1);
    // The probes below read the screen, so the pending drawing, including the new selection, has
    // to be done first.
    fLayer->DrawPending();
    WriteShot("menu-editor-rows");
    TGWListPart& list = Part<TGWListPart>(kVLPartMenuItems);
    auto cell = [&](int32 row) {
        TQRRect r{};
        list.GetRowRect(row, r);
        return r;
    };
    // Takes list coordinates and converts them, so the offsets below stay valid wherever the
    // window stands on the screen.
    auto pixel = [&](int32 x, int32 y) {
        TQRPoint p = {x, y};
        list.LocalToScreenPoint(p);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(p, rgb));
        return rgb;
    };
    const TQRRect open = cell(0), save = cell(1), divider = cell(2), recent = cell(3), quit = cell(4);
    EXPECT_EQ(pixel(open.left + 12, open.top + 5), 0x202020u) << "the check mark";
    EXPECT_EQ(pixel(save.left + 2, save.top + 1), 0x35359Bu) << "the selection";
    EXPECT_EQ(pixel(save.left + 6, save.top + 8), 0x202020u) << "the diamond";
    EXPECT_EQ(pixel(recent.right - 17, recent.top + 6), 0x202020u) << "the submenu arrow";
    EXPECT_EQ(pixel(divider.left + 40, divider.top + 7), 0x808080u) << "the disabled divider's line";
    // Three pixels above the line the colour must differ, which rules out a filled grey row.
    EXPECT_NE(pixel(divider.left + 40, divider.top + 4), 0x808080u);
    // Key labels end 4 pixels from the right: ink just left of that, none beyond.
    auto inkInColumns = [&](const TQRRect& r, int32 from, int32 to) {
        const uint32 paper = pixel(r.right - 1, r.top + 1);
        for (int32 x = from; x < to; ++x) {
            for (int32 y = r.top + 2; y < r.bottom - 2; ++y) {
                if (pixel(x, y) != paper)
                    return true;
            }
        }
        return false;
    };
    for (const TQRRect& r : {open, quit}) {
        EXPECT_TRUE(inkInColumns(r, r.right - 10, r.right - 4));
        EXPECT_FALSE(inkInColumns(r, r.right - 4, r.right));
    }
    // The disabled row's text is dimmed, the enabled one's black.
    auto darkest = [&](const TQRRect& r) {
        uint32 low = 0xFFFFFFu;
        for (int32 x = r.left + 25; x < r.left + 60; ++x)
            for (int32 y = r.top; y < r.bottom; ++y)
                low = std::min(low, pixel(x, y) & 0xFFu);
        return low;
    };
    EXPECT_LT(darkest(open), 0x40u);
    EXPECT_GT(darkest(quit), 0x60u);
}

} // namespace
