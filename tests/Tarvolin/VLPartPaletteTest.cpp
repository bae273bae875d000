// The part palette on the headless layer window with the data file: the first fill, the trash
// and info drops with the description dialog, drags inside the list and from an editor, the
// palette reader, the palette file read at the first show and written back at quit, and the
// image drop-on parts of the trash and info icons.
#include "VLModalDialogTestSupport.h"
#include "VLPartSupportFixture.h"
#include "VLWindowPartEditorFixture.h"

#include "editors/VLPartTreeSupport.h"
#include "gwf/GWApplicationScript.h"

#include "GWDialogoidPart.h"
#include "GWEditTextPart.h"
#include "GWNodePart.h"
#include "GWPartDragItem.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "GWWindoidPart.h"
#include "GWWindow.h"
#include "QRFile.h"
#include "QRResourceChain.h"
#include "VLImageDropOnPart.h"
#include "VLPartDragDrop.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditingCommands.h"
#include "VLPartEditorPlugin.h"
#include "VLPartEditorServices.h"
#include "VLPartPalette.h"
#include "VLPartSelection.h"
#include "VLWindowPartEditorDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;
using VLPartSupportTest::PaletteParts;
using VLPartSupportTest::TPaletteScope;
using VLPartTreeTest::BuildTree;
using VLPartTreeTest::TPartSpec;

// A file that cannot be opened gives an empty string, so callers that care whether the file is
// there ask the file system separately.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A drag item of parts of an editor: a plain part drag item, as another window drags parts.
class TEditorDrag {
public:
    // Adopt takes over the reference that new starts with, so the item goes when this object does.
    // Item() is valid no longer than that.
    explicit TEditorDrag(const TQRPtrArray<TGWLeafPart>& parts) { fItem.Adopt(new TGWPartDragItem(parts, nullptr)); }
    TGWPartDragItem& Item() { return *fItem.Get(); }

private:
    TQRCountedPtr<TGWPartDragItem> fItem;
};

class VLPartPaletteTest : public TModalDialogFixture {
protected:
    // The plugin descriptors are shared by the whole program, so they are reset before they are
    // built, and a test counts just one set. The palette scope needs the root folder, which the
    // base SetUp has to provide first.
    void SetUp() override
    {
        TModalDialogFixture::SetUp();
        fApplication->owner->SetNextHandler(fApplication.get());
        RegisterPartEditorClasses();
        VLResetPluginDescriptors();
        VLBuildPluginDescriptors();
        fPaletteScope.emplace(fRoot);
    }
    // Takes things down in the reverse order. The queue runs after the palette scope has ended and
    // before the descriptors go, so work still waiting finds the application alive.
    void TearDown() override
    {
        fPaletteScope.reset();
        fApplication->RunQueue();
        VLResetPluginDescriptors();
        TModalDialogFixture::TearDown();
    }

    // Shots taken by a script step go to the folder set here. It lies beside the running program,
    // found through the /proc link, so it does not depend on the working directory. An existing
    // folder is kept.
    void ShotFolderForScript()
    {
        const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots";
        std::filesystem::create_directories(folder);
        fBackEnd->SetShotFolder(folder.string());
    }
    std::string PaletteFile() const { return At(kVLPartPaletteFileName); }

    // The argument false shows the palette without toggling it, and the first call loads it.
    // List(), Descriptions() and the other helpers come through here, so each of them may be the
    // call that reads the file. Tests of a failing load call VLShowPartPalette directly, because
    // this one needs a palette to return.
    TVLPartPalette& Palette()
    {
        TVLPartPalette* palette = VLShowPartPalette(false);
        EXPECT_NE(palette, nullptr);
        return *palette;
    }
    // The palette comes up closed; what the user reaches with the pointer needs it open.
    TVLPartPalette& OpenPalette()
    {
        TVLPartPalette& palette = Palette();
        // ToggleOpen would close a palette that is already open, so the state is asked first.
        if (!palette.IsOpen())
            palette.ToggleOpen();
        return palette;
    }
    TVLPartPaletteScrollPart& List() { return *Palette().GetList(); }
    // The texts stand in the order of the list's parts: index i here belongs to child i of the
    // list, and the tests check that the two stay in step.
    std::vector<std::string> Descriptions()
    {
        std::vector<std::string> texts;
        for (const TQRString255& text : Palette().GetDescriptions())
            texts.emplace_back(text.Buffer());
        return texts;
    }
    std::vector<std::string> ListClasses()
    {
        std::vector<std::string> names;
        for (uint32 i = 0; i < List().GetChildCount(); ++i)
            names.emplace_back(List().GetChildAt(i)->GetClassName());
        return names;
    }
    // Asks for the real type, not the name: a part registered as "TGWWindow" may be a harmless
    // windoid, and its class text alone would not prove what object was made.
    bool HoldsPlatformWindow()
    {
        for (uint32 i = 0; i < List().GetChildCount(); ++i)
            if (dynamic_cast<TGWWindow*>(List().GetChildAt(i)))
                return true;
        return false;
    }
    // The lookup returns an interface, so the leaf part is taken from it before the cast. A
    // failure prints the id in hexadecimal.
    TVLImageDropOnPart& DropOn(TQRFourCC id)
    {
        IGWPart* part = Palette().FindPartByID(id);
        auto* found = part ? dynamic_cast<TVLImageDropOnPart*>(part->GetLeafPart()) : nullptr;
        EXPECT_NE(found, nullptr) << std::hex << id;
        return *found;
    }
    // Optional, so that the scope can start after the base SetUp and end before the base TearDown,
    // which a plain member could not do.
    std::optional<TPaletteScope> fPaletteScope;

    // A palette file whose 'Wind' 12001 is the palette of the data file with the list given.
    void WritePaletteFile(const std::vector<TPartSpec>& parts, const std::vector<std::string>& descriptions,
                          std::vector<TFixtureResource> more = {})
    {
        // The palette is opened here directly and not through the Show call, emptied, written as
        // text, and the wanted parts are put into that text. What the tests load later thus goes
        // through the palette's own reader.
        TQRCountedPtr<TVLPartPalette> palette;
        OpenPartPalette(palette);
        while (palette->GetList()->GetChildCount() > 0) {
            // Child 0 is taken each time because the others move down after a removal. The counted
            // pointer keeps the part alive between RemoveChild and Detach.
            TQRCountedPtr<TGWLeafPart> part(palette->GetList()->GetChildAt(0));
            palette->GetList()->RemoveChild(part.Get());
            part->Detach();
        }
        std::string text = GWTest::WrittenPart(*palette.Get());
        // Calls the drawer's Close by name, past any override in the palette class. The palette's
        // own Close only hides it, as the toggle test shows.
        palette->TGWDrawerPart::Close();
        // The list written empty and without descriptions, its parts and descriptions put in as
        // text.
        for (size_t at = text.find("DStr"); at != std::string::npos; at = text.find("DStr"))
            text.erase(at, text.find("\r\n", at) + 2 - at);
        std::string children;
        for (const TPartSpec& spec : parts) {
            // Each part is built and written on its own, then wrapped as a child record, the form
            // in which the list's text holds its parts.
            GWTest::TTree tree = BuildTree(spec);
            children += " Chld {\r\n" + GWTest::WrittenPart(*tree.Get()) + " }\r\n";
        }
        // The list is found by its id record, written as a signed decimal number. The children go
        // in before the next "CInN 1" after it, so the record of another part earlier in the text
        // is not touched.
        const size_t list = text.find("PIDT " + std::to_string(int32(kVLPaletteListID)));
        // ASSERT ends only this helper, not the test that called it, and the text is printed to
        // show what was written.
        ASSERT_NE(list, std::string::npos) << text;
        text.insert(text.find("CInN 1", list), children);
        std::string lines;
        for (const std::string& d : descriptions)
            lines += "DStr \"" + d + "\"\r\n";
        // The inner rfind gives the last closing brace, and the outer one searches from the
        // character before it. The descriptions go in front of the brace before the last. The
        // position is worked out only now, since the children inserted above have moved it.
        text.insert(text.rfind("}", text.rfind("}") - 1), lines);
        // The extra resources come by value, so the palette's window can be added to them and all
        // written into one file.
        more.push_back({kGWTypeWindow, kVLPartPaletteWindowID, text});
        MakeFile(kVLPartPaletteFileName, more);
    }
    // The palette part dropped on the icon, as the drag tracker does it.
    void DropOnIcon(TQRFourCC icon, uint32 index)
    {
        TQRPtrArray<TGWLeafPart> sources;
        VLAppend(sources, TQRCountedPtr<TGWLeafPart>(List().GetChildAt(index)));
        TQRCountedPtr<TVLPaletteDragItem> item;
        // Make puts a copy of each source into the list beside it, and PrepareDrag takes the
        // copies out again. RestoreParts at the end closes the drag. The three belong together in
        // this order.
        TVLPaletteDragItem::Make(List(), sources, item);
        item->PrepareDrag();
        // The flavour starts as a wildcard. FindDropTarget replaces it with the one the icon
        // accepts, and that value is what Drop is given.
        TGWDragValues values{nullptr, item.Get(), kGWAnyFlavor};
        TQRCountedPtr<TGWPartRef> offered;
        DropOn(icon).FindDropTarget({4, 4}, &values, offered);
        auto* target = dynamic_cast<TGWDropTarget*>(offered.Get());
        ASSERT_NE(target, nullptr);
        // A drop on the info icon runs the description dialog inside this call, so its script must
        // already be set. Otherwise nothing would answer the dialog.
        EXPECT_EQ(target->Drop(*item.Get(), values.flavor, true, {4, 4}), kQRNoError);
        item->RestoreParts(true);
    }
    // The description dialog's answer: the text typed, then OK (Return) or Cancel (Escape).
    TQRScript Answer(const char* typed, const char* key)
    {
        TQRScript script;
        // Captured by value, because the step runs after Answer has returned and a reference to
        // its parameter would be gone. The text it points to must live that long too; the callers
        // pass string literals.
        When(script, [this, typed]() {
            // A null text leaves the description as the dialog shows it and only sends the key.
            if (typed)
                Part<TGWEditTextPart>(kVLDescriptionFieldID)->SetStringValue(TQRHeapString(typed));
        });
        script.Key(key);
        return script;
    }
};

TEST_F(VLPartPaletteTest, WithoutAFileTheDataFilesEmptyListFillsWithOnePartPerPluginStackedInOrder)
{
    ASSERT_FALSE(std::filesystem::exists(PaletteFile()));
    TVLPartPalette& palette = Palette();
    const TQRArray<TVLPluginDescriptor*>& plugins = VLGetPluginDescriptors();
    ASSERT_EQ(plugins.GetCount(), 28u);
    ASSERT_EQ(List().GetChildCount(), plugins.GetCount());
    // Adds up the heights: each part must start exactly where the one above it ends, at the left
    // edge. After the loop y is the height of the whole stack.
    int32 y = 0;
    for (uint32 i = 0; i < plugins.GetCount(); ++i) {
        TGWLeafPart& part = *List().GetChildAt(i);
        SCOPED_TRACE(part.GetClassName());
        EXPECT_EQ(std::string(part.GetClassName()), std::string(plugins[i]->GetClassName().Buffer()));
        TQRRect bounds;
        part.GetBoundsToParent(bounds);
        EXPECT_EQ(bounds.left, 0);
        EXPECT_EQ(bounds.top, y);
        y += bounds.Height();
    }
    // The list's content counts the last sample, so scrolled to its end the sample shows whole.
    EXPECT_GE(List().GetContentRect().bottom, y);
    // Scrolls by the height of the whole stack, more than is needed, so the list ends at its own
    // limit. GetBounds then tells which stretch of the content is visible.
    List().ScrollBy({0, y}, false);
    TQRRect shown;
    List().GetBounds(shown);
    EXPECT_GE(shown.bottom, y) << "the last sample scrolled fully into view";
    EXPECT_EQ(Descriptions(), std::vector<std::string>(28, kVLNoDescription));
    EXPECT_FALSE(palette.IsModified()) << "the fill is no change";
    EXPECT_TRUE(palette.IsShownFlag());
    EXPECT_EQ(palette.GetDockSideValue(), kVLPartPaletteDockSide);
    EXPECT_NE(palette.GetDescriptionDialog(), nullptr);
    // Each icon takes the palette's own flavour and no other, so the plain parts of an editor
    // cannot be thrown in the trash here.
    for (TQRFourCC icon : {kVLPaletteTrashID, kVLPaletteInfoID}) {
        EXPECT_EQ(DropOn(icon).GetFlavours().GetCount(), 1u);
        EXPECT_EQ(DropOn(icon).GetFlavours()[0], kVLFlavorPaletteParts);
    }
    EXPECT_EQ(DropOn(kVLPaletteTrashID).GetImageID(), kVLTrashImageID);
    EXPECT_EQ(DropOn(kVLPaletteInfoID).GetImageID(), kVLInfoImageID);

    // The click shows the part's description; the quit writes nothing for an unchanged palette.
    int32 index = 3;
    // The index goes along as a pointer to an int32. Its text is the default one, as for every
    // part of a first fill.
    palette.HandleMessage(kVLMsgPalettePartClicked, List().GetChildAt(3), &index);
    EXPECT_STREQ(palette.GetDescriptionText()->GetText().Buffer(), kVLNoDescription);
    // 99 is beyond the 28 descriptions. The message must clear the text, not read past the end or
    // leave the former text standing.
    index = 99;
    palette.HandleMessage(kVLMsgPalettePartClicked, List().GetChildAt(3), &index);
    EXPECT_STREQ(palette.GetDescriptionText()->GetText().Buffer(), "");
    VLWritePartPalette();
    EXPECT_FALSE(std::filesystem::exists(PaletteFile()));
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(VLPartPaletteTest, TwoToggledShowsHideAndShowTheSamePaletteAndTheCloseBoxOnlyHides)
{
    TVLPartPalette* first = VLShowPartPalette(true);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShownFlag());
    // With true the call flips the palette: shown, hidden, shown again. The pointer stays the
    // same, so hiding does not throw the palette away.
    EXPECT_EQ(VLShowPartPalette(true), first);
    EXPECT_FALSE(first->IsShownFlag());
    EXPECT_EQ(VLShowPartPalette(true), first);
    EXPECT_TRUE(first->IsShownFlag());
    first->Close();
    EXPECT_FALSE(first->IsShownFlag());
    // After Close the palette still exists and is only hidden, so showing it again needs no new
    // load and loses no changes.
    EXPECT_EQ(VLGetPartPalette(), first);
    EXPECT_TRUE(VLService<TVLPartPaletteService>().IsVisible() == false);
    // False never hides: from the hidden state it shows the palette, where a toggle would depend
    // on the state before.
    VLService<TVLPartPaletteService>().Show(false);
    EXPECT_TRUE(first->IsShownFlag());
}

TEST_F(VLPartPaletteTest, TrashRemovesThePartAndItsDescriptionAndTheChangeIsWrittenAndReadBack)
{
    // Three parts 20 high, one below the other: y 0 to 20, 20 to 40 and 40 to 60. The cursor
    // points further down are chosen from these ranges.
    WritePaletteFile({{"TGWStaticTextPart", 'sta1', {0, 0, 60, 20}},
                      {"TGWTextButtonPart", 'btn1', {0, 20, 60, 40}},
                      {"TGWCheckboxPart", 'chk1', {0, 40, 60, 60}}},
                     {"first", "second"});
    // Fewer descriptions than parts: the missing one is added, so every index has one.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"first", "second", kVLNoDescription}));
    EXPECT_EQ(ListClasses(), (std::vector<std::string>{"TGWStaticTextPart", "TGWTextButtonPart", "TGWCheckboxPart"}));
    // The cursor over the list: the list itself answers it and shows the description under it.
    const auto shown = [this]() { return std::string(Palette().GetDescriptionText()->GetText().Buffer()); };
    TQRCountedPtr<TGWLeafPart> cursorPart;
    // The answer is the list and not the button under the point, so the samples do not react to
    // the cursor themselves.
    EXPECT_TRUE(List().FindCursorPart({5, 25}, 0, cursorPart));
    EXPECT_EQ(cursorPart.Get(), &List());
    // 25 lies in the second part and 45 in the third. The point (150, 300) is outside all of them
    // and clears the text, as does leaving the list.
    List().CursorEntered({5, 25}, 0);
    EXPECT_EQ(shown(), "second");
    List().CursorMoved({5, 45}, 0);
    EXPECT_EQ(shown(), kVLNoDescription);
    List().CursorMoved({150, 300}, 0);
    EXPECT_EQ(shown(), "");
    List().CursorMoved({5, 5}, 0);
    EXPECT_EQ(shown(), "first");
    List().CursorLeft(0);
    EXPECT_EQ(shown(), "");

    // Takes out the button, the middle part. The checkbox moves to index 1 and must bring its
    // default description along; removing the wrong text would leave "second" here.
    DropOnIcon(kVLPaletteTrashID, 1);
    EXPECT_EQ(ListClasses(), (std::vector<std::string>{"TGWStaticTextPart", "TGWCheckboxPart"})) << "no copy is left";
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"first", kVLNoDescription}));
    EXPECT_TRUE(Palette().IsModified());
    // Index 1 is the checkbox now. After this only the first part and its text are left.
    DropOnIcon(kVLPaletteTrashID, 1);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"first"}));

    // At quit the palette is written and closed; the next start reads it back.
    const TQRResourceFile* head = QRGetResourceChainHead();
    // Deleting a descriptor stands for the quit: its destructor writes the changed palette and
    // closes it. The chain head was noted before, since writing and closing must leave the
    // resource chain as it was.
    delete new TVLWindowPartEditorDescriptor;
    EXPECT_EQ(QRGetResourceChainHead(), head);
    EXPECT_EQ(VLGetPartPalette(), nullptr);
    EXPECT_TRUE(AlertTexts().empty());
    VLResetPluginDescriptors();
    VLBuildPluginDescriptors();
    // The palette is gone, so this helper loads it anew, and what it reports comes from the file
    // just written.
    EXPECT_EQ(ListClasses(), (std::vector<std::string>{"TGWStaticTextPart"}));
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"first"}));
    EXPECT_FALSE(Palette().IsModified());
    const std::vector<TRaw> contents = ContentsOf(PaletteFile());
    // A single resource is in the file, the palette's window. The data file's other resources must
    // not be carried along.
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].type, kGWTypeWindow);
    EXPECT_EQ(contents[0].id, kVLPartPaletteWindowID);
}

TEST_F(VLPartPaletteTest, TheInfoIconEditsTheDescriptionOnOkAndCancelChangesNothing)
{
    WritePaletteFile({{"TGWStaticTextPart", 'sta1', {0, 0, 60, 20}}, {"TGWTextButtonPart", 'btn1', {0, 20, 60, 40}}},
                     {"first", "second"});
    struct TCase {
        const char* what;
        const char* typed;
        const char* key;
        std::vector<std::string> after;
        bool modified;
    };
    // Both cases work on the same palette, and the modified flag stays set once it is. Cancel
    // therefore has to come first, or its false could not be seen.
    const std::vector<TCase> cases = {
        {"cancelled after typing", "typed", "Escape", {"first", "second"}, false},
        {"confirmed", "A button to press", "Return", {"first", "A button to press"}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown;
        TQRScript script = Answer(c.typed, c.key);
        // Set before the drop, because the dialog opens and closes within DropOnIcon.
        fBackEnd->SetScript(script);
        DropOnIcon(kVLPaletteInfoID, 1);
        EXPECT_TRUE(fBackEnd->Finish());
        EXPECT_EQ(fLayer->GetModalPart(), nullptr);
        EXPECT_EQ(Descriptions(), c.after);
        EXPECT_EQ(Palette().IsModified(), c.modified);
        EXPECT_EQ(List().GetChildCount(), 2u) << "no copy is left";
    }
    // Written and read again, the description stays.
    VLWritePartPalette();
    // Closing drops the palette from memory, so the descriptions compared next are read from the
    // file and not from the object that was edited.
    VLClosePartPalette();
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"first", "A button to press"}));
}

TEST_F(VLPartPaletteTest, DragsInsideTheListMoveTheSourceAndPartsFromAnEditorAreKeptAsCopies)
{
    WritePaletteFile({{"TGWStaticTextPart", 'sta1', {0, 0, 60, 20}}, {"TGWTextButtonPart", 'btn1', {0, 20, 60, 40}}},
                     {"first", "second"});
    // Moved inside the list: the source takes the place where its copy was dropped.
    {
        TQRPtrArray<TGWLeafPart> sources;
        VLAppend(sources, TQRCountedPtr<TGWLeafPart>(List().GetChildAt(0)));
        TQRCountedPtr<TVLPaletteDragItem> item;
        TVLPaletteDragItem::Make(List(), sources, item);
        // Two parts and one copy. PrepareDrag then lifts the copy out and the list is back to two.
        EXPECT_EQ(List().GetChildCount(), 3u) << "the copy stands beside its source";
        item->PrepareDrag();
        EXPECT_EQ(List().GetChildCount(), 2u);
        TGWLeafPart& copy = *item->GetParts()[0].Get();
        TQRRect start;
        copy.GetBoundsInRoot(start);
        // Moves the copy by 30 across and 50 down. The source stood at (0, 0, 60, 20), so it must
        // end at (30, 50, 90, 70). The offset is added in root coordinates, so it does not matter
        // where the list itself lies.
        copy.SetBoundsRoot({start.left + 30, start.top + 50, start.right + 30, start.bottom + 50}, false, false);
        TGWDragValues values{nullptr, item.Get(), kGWAnyFlavor};
        TQRCountedPtr<TGWPartRef> offered;
        List().FindDropTarget({10, 10}, &values, offered);
        auto* target = dynamic_cast<TGWDropTarget*>(offered.Get());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(values.flavor, kVLFlavorPaletteParts);
        target->Highlight(true);
        EXPECT_TRUE(List().IsDropHighlighted());
        target->Highlight(false);
        // The list takes over the copy's place for the source. The part keeps its index 0, and
        // with it its description, and no third part stays behind.
        target->Drop(*item.Get(), values.flavor, true, {10, 10});
        item->RestoreParts(true);
        TQRRect moved;
        List().GetChildAt(0)->GetBoundsToParent(moved);
        EXPECT_EQ(moved, (TQRRect{30, 50, 90, 70}));
        EXPECT_EQ(List().GetChildCount(), 2u);
        EXPECT_TRUE(Palette().IsModified());
    }
    // From an editor: copies join the list where they were dropped, a "TGWWindow" as a plain
    // windoid; the editor's parts go back.
    GWTest::TTree editor = BuildTree({"TGWNodePart",
                                      'root',
                                      {0, 0, 300, 300},
                                      {{"TGWStaticTextPart", 'edt1', {5, 5, 80, 25}}, {"TGWWindow", 'wnd1', {10, 40, 110, 140}}}});
    auto* root = static_cast<TGWNodePart*>(editor.Get());
    TQRPtrArray<TGWLeafPart> parts;
    // The parts are held by the drag's array while PrepareDrag has them out of the editor.
    VLAppend(parts, TQRCountedPtr<TGWLeafPart>(root->GetChildAt(0)));
    VLAppend(parts, TQRCountedPtr<TGWLeafPart>(root->GetChildAt(1)));
    TEditorDrag drag(parts);
    drag.Item().PrepareDrag();
    TGWDragValues values{nullptr, &drag.Item(), kGWAnyFlavor};
    TQRCountedPtr<TGWPartRef> offered;
    List().FindDropTarget({10, 10}, &values, offered);
    auto* target = dynamic_cast<TGWDropTarget*>(offered.Get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(values.flavor, kGWFlavorParts);
    target->Drop(drag.Item(), values.flavor, true, {10, 10});
    // Puts the editor's own parts back after the list has made its copies. Without this step the
    // root would not have its two children again.
    drag.Item().RestoreParts(true);
    EXPECT_EQ(root->GetChildCount(), 2u) << "the editor keeps its parts";
    EXPECT_EQ(root->GetChildAt(0)->GetID(), TQRFourCC('edt1'));
    // Two parts were there and two copies join at the end, in the order of the drag: index 2 is
    // the text, index 3 the window.
    ASSERT_EQ(List().GetChildCount(), 4u);
    EXPECT_EQ(List().GetChildAt(2)->GetID(), TQRFourCC('edt1'));
    TGWLeafPart& window = *List().GetChildAt(3);
    EXPECT_STREQ(window.GetClassName(), kGWWindoidPartClassName);
    // The object is a windoid, but its registry name stays "TGWWindow", so what the sample stands
    // for is not lost.
    EXPECT_STREQ(window.GetRegistryName().Buffer(), "TGWWindow");
    EXPECT_FALSE(HoldsPlatformWindow());
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"first", "second", kVLNoDescription, kVLNoDescription}));
}

TEST_F(VLPartPaletteTest, ThePaletteReaderMakesProgramClassesPlainAndRefusesUnknownOnes)
{
    // Names that would bring up an editor (and the palette again) or a platform window.
    WritePaletteFile({{"TVLWindowPartEditorInterface", 'edit', {0, 0, 100, 100}},
                      {"TGWWindow", 'wind', {0, 100, 100, 200}}},
                     {});
    // The reader makes a plain node and a windoid in place of the two classes and keeps the names
    // in the registry names. Building the real editor would ask for the palette while it is still
    // being read.
    EXPECT_EQ(ListClasses(), (std::vector<std::string>{"TGWNodePart", kGWWindoidPartClassName}));
    EXPECT_STREQ(List().GetChildAt(0)->GetRegistryName().Buffer(), "TVLWindowPartEditorInterface");
    EXPECT_FALSE(HoldsPlatformWindow());
    // A palette already loaded would be returned as it is. It is closed so that the next show
    // reads the new file.
    VLClosePartPalette();

    WritePaletteFile({{"TGWStaticTextPart", 'sta1', {0, 0, 60, 20}}}, {});
    std::string text = Bytes(PaletteFile());
    ASSERT_NE(text.find("ClsN \"TGWStaticTextPart\""), std::string::npos);
    // An unregistered name, made by hand in the file.
    std::string tree;
    {
        TQRCountedPtr<TVLPartPalette> palette;
        // Declared before the file, so it is destroyed after it: the file closes first, then the
        // chain gets its former top back. The text is a copy and outlives both.
        RestoreResourceChainTop chain;
        auto file = QRResourceTest::Open(PaletteFile(), false);
        tree = *QRResourceTest::Fetch(*file, kGWTypeWindow, kVLPartPaletteWindowID);
    }
    for (std::string name : {"ClsN \"TGWStaticTextPart\"", "RClN \"TGWStaticTextPart\""})
        tree.replace(tree.find(name), name.size(), name.substr(0, 6) + "TNoSuchPartClass\"");
    std::filesystem::remove(PaletteFile());
    MakeFile(kVLPartPaletteFileName, {{kGWTypeWindow, kVLPartPaletteWindowID, tree}});
    const TQRResourceFile* head = QRGetResourceChainHead();
    try {
        VLShowPartPalette(false);
        ADD_FAILURE() << "no failure";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    // The failed load had put the palette's file on the resource chain. It must come off again, or
    // later lookups would search a file that should be closed.
    EXPECT_EQ(QRGetResourceChainHead(), head);
    EXPECT_EQ(VLGetPartPalette(), nullptr);
    // The file was closed: it can be replaced.
    std::filesystem::remove(PaletteFile());
    EXPECT_FALSE(std::filesystem::exists(PaletteFile()));
    // Through the editors' service the failure is told once, and nothing is written at quit.
    MakeFile(kVLPartPaletteFileName, {{kGWTypeWindow, kVLPartPaletteWindowID, tree}});
    const std::string before = Bytes(PaletteFile());
    // Shown twice on purpose: the second call must not repeat the alert. Unlike the direct call
    // above, the service catches the error and tells the user.
    VLService<TVLPartPaletteService>().Show(false);
    VLService<TVLPartPaletteService>().Show(false);
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_NE(AlertTexts()[0].find(PaletteFile()), std::string::npos) << AlertTexts()[0];
    // There is no palette to write after the failed load. The bytes are compared because an empty
    // palette written here would destroy the user's file.
    VLWritePartPalette();
    EXPECT_EQ(Bytes(PaletteFile()), before);
}

// A dialog whose reading asks for the palette, as a palette load that comes back to itself would.
class TReentrantDialog final : public TGWDialogoidPart {
public:
    static void Create(TQRCountedPtr<TReentrantDialog>& out) { out.Adopt(new TReentrantDialog); }
    void AfterRead(TQRStream& stream) override
    {
        // The base finishes its own reading first, so the palette is asked for from a complete
        // dialog.
        TGWDialogoidPart::AfterRead(stream);
        asked = true;
        answer = VLShowPartPalette(false);
    }
    // The dialog is made by the registry from its class name while the palette loads, so the test
    // has no pointer to it at that time. Static members carry the result out.
    static inline bool asked = false;
    static inline TVLPartPalette* answer = nullptr;
};

TEST_F(VLPartPaletteTest, APaletteAskedForWhileItIsBuiltIsNoneAndACutFileFailsWithTheChainRestored)
{
    std::string dialog;
    {
        TQRResource* resource = nullptr;
        ASSERT_EQ(QRGetResourceChainHead()->FindInChain(kGWTypeDialog, kVLDescriptionDialogID, &resource, true),
                  kQRNoError);
        // The data is copied into the string before the resource is released, so the text stays
        // valid afterwards.
        dialog = QRResourceTest::Data(resource);
        resource->Release();
    }
    const std::string plain = "ClsN \"TGWDialogoidPart\"";
    // Only the class name in the record changes. The dialog's parts stay those of the real
    // description dialog.
    dialog.replace(dialog.find(plain), plain.size(), "ClsN \"TReentrantDialog\"");
    GWRegisterPart<TReentrantDialog>("TReentrantDialog");
    // The dialog goes into the palette's file under the same id as the one in the data file. The
    // palette then picks up this copy, as the cast further down confirms.
    WritePaletteFile({{"TGWStaticTextPart", 'sta1', {0, 0, 60, 20}}}, {"first"},
                     {{kGWTypeDialog, kVLDescriptionDialogID, dialog}});
    TVLPartPalette* palette = VLShowPartPalette(false);
    ASSERT_NE(palette, nullptr);
    // A null answer is also the starting value, so this flag is what proves the inner call was
    // made.
    EXPECT_TRUE(TReentrantDialog::asked);
    EXPECT_EQ(TReentrantDialog::answer, nullptr);
    EXPECT_NE(dynamic_cast<TReentrantDialog*>(palette->GetDescriptionDialog()), nullptr);
    VLClosePartPalette();

    // The palette cut at every tenth of its text: an error, never a palette or a crash.
    std::string whole;
    {
        RestoreResourceChainTop chain;
        auto file = QRResourceTest::Open(PaletteFile(), false);
        whole = *QRResourceTest::Fetch(*file, kGWTypeWindow, kVLPartPaletteWindowID);
    }
    const TQRResourceFile* head = QRGetResourceChainHead();
    // Runs from 1 to 9, so the whole text is never used. The length multiplies before it divides:
    // 1005 characters at tenth 3 give 301, where dividing first would give 300.
    for (size_t tenth = 1; tenth < 10; ++tenth) {
        SCOPED_TRACE(tenth);
        std::filesystem::remove(PaletteFile());
        MakeFile(kVLPartPaletteFileName, {{kGWTypeWindow, kVLPartPaletteWindowID, whole.substr(0, whole.size() * tenth / 10)}});
        EXPECT_THROW(VLShowPartPalette(false), TQRException);
        EXPECT_EQ(VLGetPartPalette(), nullptr);
        // Checked for every cut, because the reader may fail at a different depth each time and
        // must always undo the opening of the file.
        EXPECT_EQ(QRGetResourceChainHead(), head);
    }
}

TEST_F(VLPartPaletteTest, AFailedWriteAlertsNamingTheFileKeepsTheOldFileAndThrowsNothing)
{
    struct TCase {
        const char* what;
        bool fileBefore;
        TQRFileFault fault;
    };
    // Without a file the create and the write of a new one fail. With a file there are two more
    // points, writing the replacement and putting it in place, and at both the old file must
    // survive.
    const std::vector<TCase> cases = {
        {"the file cannot be made", false, TQRFileFault::kCreate},
        {"the new file cannot be written", false, TQRFileFault::kWrite},
        {"the replacement cannot be written", true, TQRFileFault::kWrite},
        {"the replacement cannot take the old file's place", true, TQRFileFault::kRename},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(PaletteFile());
        if (c.fileBefore)
            WritePaletteFile({{"TGWStaticTextPart", 'sta1', {0, 0, 60, 20}}}, {"kept"});
        const std::string before = c.fileBefore ? Bytes(PaletteFile()) : "";
        Palette();
        // Only a changed palette is written at quit, so a part is thrown away first. Otherwise the
        // fault below would never be met.
        DropOnIcon(kVLPaletteTrashID, 0);
        ASSERT_TRUE(VLPartPaletteChanged());
        // Set only after the palette is loaded and the test file written, so the fault hits the
        // write at quit and nothing before it.
        QRInjectFileFault(c.fault, 1, EIO);
        TVLWindowPartEditorDescriptor* descriptor = new TVLWindowPartEditorDescriptor;
        // An exception that leaves a destructor normally ends the program, so the failure has to
        // come out as an alert instead.
        EXPECT_NO_THROW(delete descriptor);
        QRInjectFileFault(c.fault, 0, 0);
        ASSERT_EQ(AlertTexts().size(), 1u);
        EXPECT_NE(AlertTexts()[0].find(PaletteFile()), std::string::npos) << AlertTexts()[0];
        EXPECT_EQ(std::filesystem::exists(PaletteFile()), c.fileBefore);
        if (c.fileBefore) {
            // The same bytes as before, not just a file of that name: the old palette is neither
            // cut short nor partly overwritten.
            EXPECT_EQ(Bytes(PaletteFile()), before);
        }
        // Each case expects exactly one alert, so those of the last case are cleared. The
        // descriptors are rebuilt because deleting one above played the quit.
        fAlerts.alerts.clear();
        VLResetPluginDescriptors();
        VLBuildPluginDescriptors();
    }
}

TEST_F(VLPartPaletteTest, TheEditorsPaletteComesUpAsAClosedTabAtTheLeftAndOpensToShowItsParts)
{
    VLService<TVLPartPaletteService>().Show(false);
    TVLPartPalette* palette = VLGetPartPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetState(), kGWDrawerClosed);
    TQRRect usable;
    fLayer->GetUsableRect(usable);
    // The usable area is in the layer's own coordinates and the palette's frame is on the screen,
    // so it is converted before the two are compared.
    fLayer->LocalToScreenRect(usable);
    TQRRect frame;
    palette->GetFrameRect(frame);
    EXPECT_EQ(frame.left, usable.left);
    EXPECT_EQ(frame.Width(), 0) << "nothing of the content covers the editors";
    TGWDrawerHandlePart& handle = *palette->GetHandle();
    const TQRRect tab = handle.GetTabRect();
    ASSERT_FALSE(tab.IsEmpty());
    TQRPoint tabCentre = {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    // The tab's rectangle is local to the handle. Its centre is taken first and then converted, so
    // the check holds wherever the layer stands.
    handle.LocalToScreenPoint(tabCentre);
    EXPECT_LT(tabCentre.x, usable.left + 20) << "the tab at the left edge";
    fLayer->Invalidate();
    fLayer->DrawPending();
    Shoot("part-palette-closed");
    const uint32 tabPixel = PixelOf(handle, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    // Compares the middle of the tab with a point 30 to its right on the same row. If the tab were
    // not drawn, both would show the same ground.
    EXPECT_NE(tabPixel, PixelOf(handle, tab.right + 30, (tab.top + tab.bottom) / 2)) << "the tab is drawn";

    palette->ToggleOpen();
    // Lets the work that opening has queued run before the frame is measured.
    fApplication->RunQueue();
    EXPECT_TRUE(palette->IsOpen());
    palette->GetFrameRect(frame);
    EXPECT_EQ(frame.left, usable.left);
    EXPECT_EQ(frame.Width(), 220);
    fLayer->Invalidate();
    fLayer->DrawPending();
    Shoot("part-palette-opened");
    ASSERT_GT(List().GetChildCount(), 0u);
    TQRRect bounds;
    List().GetChildAt(0)->GetBoundsToParent(bounds);
    // The frame is drawn around the part and not on it, so it is looked for just past the right
    // edge, at half height.
    EXPECT_EQ(PixelOf(List(), bounds.right + 1, (bounds.top + bounds.bottom) / 2), 0x000000u) << "a part's frame";
    // The first part lies at the list's top left: its whole frame shows inside the list (under
    // the window's bevel, darker than the list's ground beside it).
    const auto darker = [](uint32 a, uint32 b) { return (a & 0xFF) + 0x20 < (b & 0xFF); };
    const uint32 ground = PixelOf(List(), bounds.right + 20, bounds.top - 2);
    EXPECT_TRUE(darker(PixelOf(List(), bounds.left + 5, bounds.top - 2), ground)) << "the first frame's top";
    EXPECT_TRUE(darker(PixelOf(List(), bounds.right + 1, bounds.top - 2), ground)) << "its top right corner";
    // Two above the part's top is the outer row of its frame. On the screen it must meet the
    // palette's upper edge, with nothing of it cut off.
    TQRPoint top = {bounds.left + 5, bounds.top - 2};
    List().LocalToScreenPoint(top);
    EXPECT_EQ(top.y, frame.top) << "at the palette's top edge";

    // The wheel reaches the last part, and back up the list starts with the frames again.
    const TQRPoint over = {frame.left + 180, frame.top + 100};
    TQRRect last;
    List().GetChildAt(List().GetChildCount() - 1)->GetBoundsToParent(last);
    // The pointer moves over the list before the wheel turns, as it would for a user. The amount
    // is far beyond the list's length, so the list stops at its end.
    GWTest::RunApplicationScript(*fBackEnd, fLayer->GetNativeWindowHandle(), fLayer.Get(), TQRScript().Move(over.x, over.y).Wheel(-100).Settle());
    TQRRect shown;
    List().GetBounds(shown);
    EXPECT_GE(shown.bottom, last.bottom) << "scrolled to the end";
    GWTest::RunApplicationScript(*fBackEnd, fLayer->GetNativeWindowHandle(), fLayer.Get(), TQRScript().Move(over.x, over.y).Wheel(100).Settle());
    // The start is -2 and not 0: content begins at 0, and the two pixels before it leave room for
    // the frame of the first part.
    EXPECT_EQ(List().GetScrollPosition(), (TQRPoint{-2, -2})) << "back at the start";
}

TEST_F(VLPartPaletteTest, APartDraggedFromThePaletteLightsTheTrashOnlyWhileOverItAndGoesWhenDroppedThere)
{
    // A closed palette has width 0, so the trash and the list could not be reached with the
    // pointer.
    OpenPalette();
    fLayer->Invalidate();
    fLayer->DrawPending();
    Shoot("part-palette");
    TGWLeafPart& first = *List().GetChildAt(0);
    TQRRect bounds;
    first.GetBoundsToParent(bounds);
    EXPECT_EQ(PixelOf(List(), bounds.right + 1, (bounds.top + bounds.bottom) / 2), 0x000000u) << "the part's frame";
    TVLImageDropOnPart& trash = DropOn(kVLPaletteTrashID);
    EXPECT_EQ(PixelOf(trash, 13, 20), 0xA8A8A8u) << "the trash";
    EXPECT_EQ(PixelOf(DropOn(kVLPaletteInfoID), 8, 16), 0x3A72C8u) << "the info icon";

    const uint32 parts = List().GetChildCount();
    // Copied as text, because the part itself is thrown away by this drag and cannot be asked
    // afterwards.
    const std::string removed = first.GetClassName();
    const auto screen = [](TGWLeafPart& part, int32 x, int32 y) {
        TQRPoint point = {x, y};
        part.LocalToScreenPoint(point);
        return point;
    };
    // The screen points are worked out before the drag starts, while the first part still has its
    // place in the list.
    const TQRPoint press = screen(List(), (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    const TQRPoint over = screen(trash, 16, 16);
    const TQRPoint probe = screen(trash, 13, 20);
    ShotFolderForScript();
    TQRScript script;
    // The path first leaves the press point by 20, then stops 60 to the left of the trash, and
    // only then goes onto it. The waits give the loop time to handle each position.
    script.Move(press.x + 20, press.y + 20).Wait(2).Move(over.x - 60, over.y).Wait(2).Move(over.x, over.y).Wait(2);
    // Wraps a condition so that pending drawing is done before it is tested. The probe that
    // follows then reads the new picture. The condition is copied into the returned function,
    // which runs after this lambda has ended.
    const auto drawnWhen = [this](std::function<bool()> condition) {
        return [this, condition]() {
            fLayer->DrawPending();
            return condition();
        };
    };
    GWTest::Holds(*fBackEnd, script, drawnWhen([&]() { return trash.IsHighlighted(); }));
    // The same point of the icon is probed three times: grey before the drag, this blue while the
    // pointer is over it, and grey again after it has left.
    script.Shot("part-palette-trash-highlighted").Probe(probe.x, probe.y, 0x5A8AD8);
    script.Move(over.x - 60, over.y).Wait(2);
    GWTest::Holds(*fBackEnd, script, drawnWhen([&]() { return !trash.IsHighlighted(); }));
    script.Shot("part-palette-trash-left").Probe(probe.x, probe.y, 0xA8A8A8);
    script.Move(over.x, over.y).Wait(2).Up();
    fBackEnd->MoveMouse(press);
    // The button must already be down when the list gets the hit, since a drag goes on only while
    // it is held. The script holds the release.
    fBackEnd->Button(QRShim::TQRMouseButton::kLeft, true);
    // The same point as the press, here in the list's coordinates, as HitTest takes it.
    TQRPoint local = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    int32 result = 0;
    List().HitTest(result, local, 0);
    EXPECT_EQ(result, kGWClickTaken);
    // The drag has only begun: the list holds the source and its copy. When the queue has run the
    // script, both are gone and one part fewer than at the start is left.
    EXPECT_EQ(List().GetChildCount(), parts + 1) << "the copy beside its source";
    fBackEnd->SetScript(script);
    fApplication->RunQueue();
    EXPECT_TRUE(fBackEnd->Finish());
    for (const std::string& failure : fBackEnd->GetFailures())
        ADD_FAILURE() << failure;
    EXPECT_EQ(List().GetChildCount(), parts - 1);
    EXPECT_NE(std::string(List().GetChildAt(0)->GetClassName()), removed);
    // The description goes with the part. If it stayed, every later index would show the text of
    // its neighbour.
    EXPECT_EQ(Palette().GetDescriptions().size(), size_t(parts - 1));
    EXPECT_FALSE(trash.IsHighlighted());
    EXPECT_TRUE(Palette().IsModified());
}

// ---- The image drop-on part ------------------------------------------------------------------

TEST_F(VLPartPaletteTest, AnImageDropOnPartAcceptsItsFirstOfferedFlavourHighlightsAndTellsTheDrop)
{
    TQRCountedPtr<TVLImageDropOnPart> part;
    TVLImageDropOnPart::Create(part);
    part->SetID('Trsh');
    // The order counts: 'ABCD' is added first and so wins when an item offers both.
    part->AddFlavour('ABCD');
    part->AddFlavour(kGWFlavorParts);
    part->SetNormalImage(kVLTrashImageID);
    part->SetHighlightImage(kVLTrashHighlightImageID);
    EXPECT_EQ(part->GetImageID(), kVLTrashImageID);

    TQRPtrArray<TGWLeafPart> none;
    TEditorDrag parts(none);  // 'PDrg', 'PIDs'
    struct TOffer : TGWPartDragItem {
        // The base has already added its own flavours, so 'ABCD' comes last in the item. It must
        // still be chosen, which shows that the part's order decides and not the item's.
        TOffer() : TGWPartDragItem(TQRPtrArray<TGWLeafPart>(), nullptr) { AddFlavor('ABCD'); }
    };
    TQRCountedPtr<TOffer> both;
    both.Adopt(new TOffer);
    TQRCountedPtr<TGWDelegatingNodePart> neither;
    // Serves as a drag item that offers neither of the two flavours.
    neither.Adopt(new TGWDelegatingNodePart);
    struct TCase {
        const char* what;
        // Not owned here: the counted pointers and the drag above keep the items alive for the
        // whole loop.
        IGWDragItem* item;
        TQRFourCC flavor;
    };
    const std::vector<TCase> cases = {
        {"both offered: the first of the part's list", both.Get(), 'ABCD'},
        {"one offered", &parts.Item(), kGWFlavorParts},
        {"none offered", neither.Get(), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TGWDragValues values{nullptr, c.item, kGWAnyFlavor};
        TQRCountedPtr<TGWPartRef> offered;
        part->FindDropTarget({2, 2}, &values, offered);
        auto* acceptor = dynamic_cast<TVLImageDropAcceptor*>(offered.Get());
        // An acceptor is offered exactly when a flavour is expected; 0 marks the case with none.
        // Being offered does not yet change the image, only Highlight does.
        ASSERT_EQ(acceptor != nullptr, c.flavor != 0);
        EXPECT_EQ(part->GetImageID(), kVLTrashImageID);
        if (!acceptor)
            continue;
        EXPECT_EQ(acceptor->GetFlavor(), c.flavor);
        EXPECT_EQ(values.flavor, c.flavor);
        acceptor->Highlight(true);
        EXPECT_EQ(part->GetImageID(), kVLTrashHighlightImageID);
        acceptor->Highlight(false);
        EXPECT_EQ(part->GetImageID(), kVLTrashImageID);

        // The drop of its own flavour is told to the part's listeners, of any other not at all.
        struct TListener : TGWHandler {
            std::vector<TVLDropRecord> records;
            bool HandleMessage(int32 type, IGWHandler*, void* data) override
            {
                if (type == kVLMsgDropOn)
                    records.push_back(*static_cast<TVLDropRecord*>(data));
                return true;
            }
        };
        TQRCountedPtr<TListener> listener;
        listener.Adopt(new TListener);
        part->AddListener(listener.Get());
        // The foreign flavour comes first. If it were told as well, there would be two records and
        // the first would carry 'XXXX'.
        acceptor->Drop(*c.item, 'XXXX', true, {2, 2});
        acceptor->Drop(*c.item, c.flavor, true, {2, 2});
        // Removed within the same round, so the next case's drop does not reach a listener that
        // has gone out of scope.
        part->RemoveListener(listener.Get());
        ASSERT_EQ(listener->records.size(), 1u);
        EXPECT_EQ(listener->records[0].partID, int32('Trsh'));
        EXPECT_EQ(listener->records[0].flavor, c.flavor);
        EXPECT_EQ(listener->records[0].dropped, c.item);
    }
    // The image its record names gives way to the normal image.
    GWTest::TTree read = BuildTree({"TVLImageDropOnPart", 'Info', {0, 0, 32, 32}});
    EXPECT_EQ(static_cast<TGWImagePart*>(read.Get())->GetImageID(), 0);
    part->Detach();
}

} // namespace

// ---- The palette beside a visual editor ---------------------------------------------------------

namespace {

// The same palette scope on top of the window editor's fixture, for the tests that need a real
// editor window beside the palette.
class VLPartPaletteEditorTest : public VLPartEditorTest::VLWindowPartEditorTest {
protected:
    void SetUp() override
    {
        VLPartEditorTest::VLWindowPartEditorTest::SetUp();
        fPaletteScope.emplace(fRoot);
    }
    void TearDown() override
    {
        // The palette goes first, while the editor fixture and its application are still there.
        fPaletteScope.reset();
        VLPartEditorTest::VLWindowPartEditorTest::TearDown();
    }

    std::optional<TPaletteScope> fPaletteScope;
};

TEST_F(VLPartPaletteEditorTest, APalettePartDroppedInAnEditorIsAddedThereAndAnEditorsPartDroppedOnTheListIsKept)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, VLPartEditorTest::TextOf(VLPartEditorTest::WindowSpec()));
    TVLPartPalette* palette = VLShowPartPalette(false);
    ASSERT_NE(palette, nullptr);
    // The pointers themselves are kept, so comparing them later proves that the same objects are
    // in the same order, not just parts of equal classes.
    const std::vector<TGWLeafPart*> before = PaletteParts(*palette);
    TGWLeafPart* text = nullptr;
    // There is no break, so with several static texts the last one is taken. Any of them would do
    // here.
    for (TGWLeafPart* part : before)
        if (std::string(part->GetClassName()) == kGWStaticTextPartClassName)
            text = part;
    ASSERT_NE(text, nullptr);

    // Dragged from the list and let go over the editor's node: one added part, where it hung.
    TGWLeafPart& node = Part('node');
    // The count is the index at which the added part must appear. A node that is still a plain
    // leaf counts as 0.
    const uint32 children = node.IsContainer() ? static_cast<TGWNodePart&>(node).GetChildCount() : 0;
    TQRPtrArray<TGWLeafPart> sources;
    VLAppend(sources, TQRCountedPtr<TGWLeafPart>(text));
    TQRCountedPtr<TVLPaletteDragItem> item;
    TVLPaletteDragItem::Make(*palette->GetList(), sources, item);
    item->PrepareDrag();
    TGWLeafPart& copy = *item->GetParts()[0].Get();
    TQRRect nodeBounds, size;
    node.GetBoundsInRoot(nodeBounds);
    copy.GetBounds(size);
    // The copy's own size is kept and only its corner moves, to 20 right of and 30 below the
    // node's. The rectangle is compared later with that of the added part, both in root
    // coordinates.
    const TQRRect dropped = {nodeBounds.left + 20, nodeBounds.top + 30, nodeBounds.left + 20 + size.Width(),
                             nodeBounds.top + 30 + size.Height()};
    copy.SetBoundsRoot(dropped, false, false);
    TQRCountedPtr<TVLPartDropAcceptor> acceptor = TVLPartDropAcceptor::Make(window, node, *item.Get());
    ASSERT_TRUE(acceptor);
    EXPECT_EQ(acceptor->Drop(*item.Get(), kGWFlavorParts, true, {0, 0}), 0);
    item->RestoreParts(true);
    // The drop itself only queues the command that adds the part, so the undo command and the new
    // child are looked at after the queue has run.
    fApplication->RunQueue();
    ASSERT_NE(window.GetUndoCommand(), nullptr);
    EXPECT_EQ(window.GetUndoCommand()->number, kVLCmdAddParts);
    auto& container = static_cast<TGWNodePart&>(node);
    ASSERT_EQ(container.GetChildCount(), children + 1);
    TGWLeafPart& added = *container.GetChildAt(children);
    EXPECT_STREQ(added.GetClassName(), kGWStaticTextPartClassName);
    TQRRect addedBounds;
    added.GetBoundsInRoot(addedBounds);
    EXPECT_EQ(addedBounds, dropped) << "where it was let go";
    ASSERT_EQ(window.GetSelection().GetCount(), 1u);
    EXPECT_EQ(window.GetSelection().At(0).GetPart(), &added);
    EXPECT_EQ(PaletteParts(*palette), before) << "the palette keeps its parts and no copy";
    // Dragging out of the palette takes nothing from it, so there must be nothing to write at
    // quit.
    EXPECT_FALSE(palette->IsModified());
    Command(kGWCmdUndo);
    EXPECT_EQ(container.GetChildCount(), children);
    Command(kGWCmdRedo);
    EXPECT_EQ(container.GetChildCount(), children + 1);

    // The same with the mouse: pressed on the palette part, dragged over the node, let go. The
    // editor stands clear of the palette docked at the left.
    {
        TQRRect frame;
        window.GetFrameRect(frame);
        frame.Offset(300, -200);
        window.SetFrameRect(frame, true, true);
        TQRRect from;
        text->GetBoundsToParent(from);
        // Grabs the part 4 in from its corner. The dropped part must then lie 4 left of and above
        // the pointer: let go at (400, 300), its corner is at (396, 296).
        TQRPoint local = {from.left + 4, from.top + 4};
        TQRPoint press = local;
        palette->GetList()->LocalToScreenPoint(press);
        TQRRect screenNode;
        node.GetBounds(screenNode);
        node.LocalToScreenRect(screenNode);
        const TQRPoint over = {screenNode.left + 60, screenNode.top + 50};
        TQRScript script;
        script.Move(press.x + 30, press.y + 10).Wait(2).Move(over.x - 20, over.y).Wait(2).Move(over.x, over.y).Wait(3).Up();
        fBackEnd->MoveMouse(press);
        // Pressed before HitTest and released by the script's last step, so the whole drag runs
        // inside the queue.
        fBackEnd->Button(QRShim::TQRMouseButton::kLeft, true);
        int32 result = 0;
        palette->GetList()->HitTest(result, local, 0);
        EXPECT_EQ(result, kGWClickTaken);
        fBackEnd->SetScript(script);
        fApplication->RunQueue();
        EXPECT_TRUE(fBackEnd->Finish());
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
        // One part from the first drop, put back by Redo, and one from this drag. Undo afterwards
        // takes away only the second.
        ASSERT_EQ(container.GetChildCount(), children + 2);
        TGWLeafPart& dragged = *container.GetChildAt(children + 1);
        EXPECT_STREQ(dragged.GetClassName(), kGWStaticTextPartClassName);
        TQRRect at;
        dragged.GetBounds(at);
        dragged.LocalToScreenRect(at);
        EXPECT_EQ((TQRPoint{at.left, at.top}), (TQRPoint{over.x - 4, over.y - 4})) << "where the pointer let it go";
        EXPECT_EQ(PaletteParts(*palette), before);
        Command(kGWCmdUndo);
        EXPECT_EQ(container.GetChildCount(), children + 1);
    }

    // The editor's selection dropped on the list: a copy joins it, the editor keeps its parts.
    const std::string tree = Saved();
    window.SelectPart(&Part('btn1'), true);
    TQRCountedPtr<TVLPartSelectionDragItem> selection;
    selection.Adopt(new TVLPartSelectionDragItem(window.GetSelection(), window));
    selection->PrepareDrag();
    TGWDragValues values{nullptr, selection.Get(), kGWAnyFlavor};
    TQRCountedPtr<TGWPartRef> offered;
    palette->GetList()->FindDropTarget({10, 10}, &values, offered);
    auto* target = dynamic_cast<TGWDropTarget*>(offered.Get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(values.flavor, kGWFlavorParts);
    target->Drop(*selection.Get(), values.flavor, true, {10, 10});
    // The selected button was lifted out for the drag and is put back here. Only after that can
    // the saved text match again.
    selection->RestoreParts(true);
    fApplication->RunQueue();
    EXPECT_EQ(Saved(), tree) << "the editor keeps its parts";
    ASSERT_EQ(palette->GetList()->GetChildCount(), before.size() + 1);
    // The copy is appended, so its index is the former count, and a default description is added
    // at the end for it.
    EXPECT_EQ(palette->GetList()->GetChildAt(uint32(before.size()))->GetID(), TQRFourCC('btn1'));
    EXPECT_EQ(palette->GetDescriptions().size(), before.size() + 1);
    EXPECT_STREQ(palette->GetDescriptions().back().Buffer(), kVLNoDescription);
    EXPECT_TRUE(palette->IsModified());
}

} // namespace

namespace {

TEST_F(VLPartPaletteEditorTest, NewEditorWindowsOpenBesideTheOpenPaletteAndAtTheirPlaceWhileItIsClosedOrHidden)
{
    const std::string tree = VLPartEditorTest::TextOf(VLPartEditorTest::WindowSpec());
    TVLWindowPartEditorInterface& first = OpenWindow(kGWTypeWindow, tree, "first.rsr");
    // Only fetched, not shown: opening an editor window has already brought the palette up.
    TVLPartPalette* palette = VLGetPartPalette();
    ASSERT_NE(palette, nullptr);
    const auto left = [](TVLWindowPartEditorInterface& window) {
        TQRRect frame;
        window.GetFrameRect(frame);
        return frame.left;
    };
    // The stagger starts at 50 and moves 15 further with each window. A closed palette has no
    // width, so it adds nothing.
    EXPECT_EQ(left(first), 50) << "the closed palette's tab leaves the stagger point free";

    palette->ToggleOpen();
    fApplication->RunQueue();
    TQRRect paletteFrame;
    palette->GetFrameRect(paletteFrame);
    ASSERT_EQ(paletteFrame.right, 220);
    TVLWindowPartEditorInterface& second = OpenWindow(kGWTypeWindow, tree, "second.rsr");
    // The second window stands at 65, the second stagger point, moved right by the 220 of the open
    // palette: 285 in all.
    EXPECT_EQ(left(second), 65 + 220) << "the stagger point beside the open palette";
    fLayer->Invalidate();
    fLayer->DrawPending();
    WriteShot("part-editor-beside-palette");
    TQRRect content;
    second.GetFrameRect(content);
    uint32 inEditor = 0;
    uint32 onPalette = 0;
    // Probes two points at the same height, one just inside the editor and one 10 inside the
    // palette's right edge. Different colours mean that neither covers the other.
    ASSERT_TRUE(fBackEnd->ProbePixel({content.left + 4, content.top + 4}, inEditor));
    ASSERT_TRUE(fBackEnd->ProbePixel({paletteFrame.right - 10, content.top + 4}, onPalette));
    EXPECT_NE(inEditor, onPalette) << "the editor is drawn beside the palette, not under it";

    palette->Close();
    TVLWindowPartEditorInterface& third = OpenWindow(kGWTypeWindow, tree, "third.rsr");
    // The third window goes 15 on from where the second one really stands, 285 + 15 = 300. The
    // palette's width is not added again and not taken back either.
    EXPECT_EQ(left(third), 65 + 220 + 15) << "a hidden palette moves nothing: the stagger goes on";
}

} // namespace
