// One session with the part palette and the hierarchy window, played through the program's event
// loop as a user plays it: a file's tree opened in the visual editor, a part taken from the
// palette into it, a row moved in the hierarchy and another clicked, the edits undone and redone,
// saved with Ctrl+S and read back; then an editor's part kept in the palette, written at quit and
// there again at the next start.
#include "VLPartSupportFixture.h"
#include "VLPartTreeComparer.h"
#include "VLWindowPartEditorFixture.h"

#include "GWDrawerPart.h"
#include "GWStaticTextPart.h"
#include "VLPartDragDrop.h"
#include "VLPartEditingCommands.h"
#include "VLWindowPartEditorDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace VLPartSupportTest;
using VLPartTreeTest::ChangedParts;
using VLPartTreeTest::PathOf;

// A windoid holding a group of a text and a button, an empty container and a rectangle.
std::string SessionTree()
{
    return VLPartEditorTest::TextOf({"TGWWindoidPart",
                                     'wind',
                                     {30, 40, 330, 260},
                                     {{"TGWNodePart",
                                       'grp1',
                                       {5, 5, 120, 100},
                                       {{"TGWStaticTextPart", 'sta1', {2, 2, 60, 18}},
                                        {"TGWTextButtonPart", 'btn1', {2, 30, 60, 50}}}},
                                      {"TGWNodePart", 'box1', {130, 5, 280, 150}},
                                      {"TGWRectPart", 'leaf', {10, 120, 50, 150}}}});
}

class VLPartSupportSessionTest : public THierarchyFixture {
protected:
    void SetUp() override
    {
        THierarchyFixture::SetUp();
        fPaletteScope.emplace(fRoot);
    }
    void TearDown() override
    {
        fPaletteScope.reset();
        THierarchyFixture::TearDown();
    }

    TQRPoint Screen(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToScreenPoint(local);
        return local;
    }
    // The keys to the editor with its menu bar, as when it is in front.
    void Keys(const char* keys)
    {
        ASSERT_TRUE(fEditor->InstallMenuBar());
        fEditor->BecomeTarget();
        PlayHere(TQRScript().Key(keys).Settle());
    }

    std::optional<TPaletteScope> fPaletteScope;
};

TEST_F(VLPartSupportSessionTest, APaletteAddAndAHierarchyMoveAreUndoneRedoneSavedAndAKeptPartIsThereAtTheNextStart)
{
    VLPartEditorTest::TMenuBarScope menus;
    OpenEditorByDoubleClick("session.rsr", SessionTree());
    TGWLeafPart& root = *fEditor->GetRoot();

    // The editor brought up the palette, a closed tab at the left; a double click on the tab opens it.
    TVLPartPalette* palette = VLGetPartPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_FALSE(palette->IsOpen());
    TGWDrawerHandlePart& handle = *palette->GetHandle();
    const TQRRect tab = handle.GetTabRect();
    const TQRPoint tabAt = Screen(handle, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
    PlayHere(TQRScript().Click(tabAt.x, tabAt.y, 2).Settle());
    ASSERT_TRUE(palette->IsOpen());
    TQRRect paletteFrame;
    palette->GetFrameRect(paletteFrame);
    EXPECT_EQ(paletteFrame.Width(), 220);
    const std::vector<TGWLeafPart*> paletteBefore = PaletteParts(*palette);

    // The editor opened before the palette did, and its title lies under it: the editor is
    // moved aside, beside the palette.
    TQRRect editorFrame;
    fEditor->GetFrameRect(editorFrame);
    editorFrame.Offset(paletteFrame.right + 30 - editorFrame.left, -250);
    fEditor->SetFrameRect(editorFrame, true, true);
    fEditor->GetFrameRect(editorFrame);
    ASSERT_GT(editorFrame.left, paletteFrame.right) << "clear of the palette";

    std::vector<std::string> trees = {Tree()};

    // A Static Text taken from the palette and let go over the empty container: added there,
    // where it was let go, and selected.
    TVLPartPaletteScrollPart& list = *palette->GetList();
    const auto text = std::find_if(paletteBefore.begin(), paletteBefore.end(), [](TGWLeafPart* part) {
        return std::string(part->GetClassName()) == kGWStaticTextPartClassName;
    });
    ASSERT_NE(text, paletteBefore.end());
    TQRRect from;
    (*text)->GetBoundsToParent(from);
    // It lies below what the list shows: the wheel over the list brings it into view.
    TQRRect shown;
    list.GetBounds(shown);
    ASSERT_GT(from.bottom, shown.bottom);
    const TQRPoint overList = Screen(list, {shown.left + 100, shown.top + 100});
    const int32 notches = (from.bottom + 2 - shown.bottom + 39) / 40;
    PlayHere(TQRScript().Move(overList.x, overList.y).Wait(2).Wheel(-notches).Settle());
    list.GetBounds(shown);
    EXPECT_TRUE(shown.Contains({from.left, from.top}) && shown.Contains({from.right - 1, from.bottom - 1}))
        << "scrolled into view";
    const TQRPoint press = Screen(list, {from.left + 4, from.top + 4});
    const TQRPoint over = Screen(Part('box1'), {30, 40});
    Drag(press, over);
    TGWNodePart& box = static_cast<TGWNodePart&>(Part('box1'));
    ASSERT_EQ(box.GetChildCount(), 1u);
    TGWLeafPart& added = *box.GetChildAt(0);
    EXPECT_STREQ(added.GetClassName(), kGWStaticTextPartClassName);
    TQRRect at;
    added.GetBounds(at);
    added.LocalToScreenRect(at);
    EXPECT_EQ((TQRPoint{at.left, at.top}), (TQRPoint{over.x - 4, over.y - 4})) << "where the pointer let it go";
    ASSERT_NE(fEditor->GetUndoCommand(), nullptr);
    EXPECT_EQ(fEditor->GetUndoCommand()->number, kVLCmdAddParts);
    ASSERT_EQ(fEditor->GetSelection().GetCount(), 1u);
    EXPECT_EQ(fEditor->GetSelection().At(0).GetPart(), &added);
    EXPECT_EQ(PaletteParts(*palette), paletteBefore) << "the palette keeps its parts and no copy";
    const std::string addedPath = PathOf(added, root);
    trees.push_back(Tree());

    // Ctrl+H opens the hierarchy window, whose rows show the added part.
    Keys("ctrl+h");
    ASSERT_NE(fEditor->FindHierarchyWindow(), nullptr);
    TakeHierarchy();
    std::vector<TRows> rows = {{}, Rows()};
    EXPECT_EQ(rows[1].size(), 7u);

    // The row of 'btn1' dragged onto the lower half of the container 'box1': its first child.
    Drag(RowPoint('btn1', kRow / 2), RowPoint('box1', 15));
    EXPECT_EQ(Part('btn1').GetParent(), &box) << "reordered into the container";
    EXPECT_EQ(box.GetChildAt(0), &Part('btn1'));
    trees.push_back(Tree());
    rows.push_back(Rows());
    EXPECT_EQ(rows[2][size_t(RowOf('btn1'))].second, 2) << "the row follows under box1";

    // A row click selects its part in the editor.
    const TQRPoint leafRow = RowPoint('leaf', kRow / 2);
    PlayHere(TQRScript().Click(leafRow.x, leafRow.y).Settle());
    EXPECT_EQ(SelectedInEditor(), std::vector<TQRFourCC>{'leaf'});

    fLayer->DrawPending();
    WriteShot("part-support-session");
    // The palette's parts framed at the left, the added text in the editor, the clicked row.
    EXPECT_EQ(Pixel(Screen(list, {from.right + 1, (from.top + from.bottom) / 2})), 0x000000u)
        << "the palette part's frame";
    EXPECT_EQ(Pixel(Screen(Outline(), {kVLHierarchyNameX + kVLHierarchyIndent + 1, RowOf('leaf') * kRow + 3})),
              0x0000FFu)
        << "the clicked row's selection";

    // Each edit undone, then redone, with the rows following.
    for (size_t step = trees.size() - 1; step > 0; --step) {
        Keys("ctrl+z");
        EXPECT_TRUE(Tree() == trees[step - 1]) << "undo " << step;
        if (step > 1)
            EXPECT_EQ(Rows(), rows[step - 1]);
        else
            EXPECT_EQ(Rows().size(), rows[1].size() - 1) << "the added part's row went";
    }
    for (size_t step = 1; step < trees.size(); ++step) {
        Keys("ctrl+y");
        EXPECT_TRUE(Tree() == trees[step]) << "redo " << step;
        EXPECT_EQ(Rows(), rows[step]);
    }

    // Ctrl+S saves; the tree read back differs by the added text and the moved button alone.
    Keys("ctrl+s");
    EXPECT_EQ(fDocument->GetChangeCount(), 0) << "saved";
    const std::vector<TRaw> saved = ContentsOf(fPath);
    ASSERT_EQ(saved.size(), 1u);
    std::vector<std::string> expected = {"+ " + addedPath, "+ " + PathOf(box, root) + "/btn1",
                                         "- " + PathOf(Part('grp1'), root) + "/btn1"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ChangedParts(SessionTree(), saved[0].data), expected);

    // The rectangle, selected through its row again, dragged by its middle (clear of its
    // handles) from the editor onto the palette's list: kept there as a copy, while the editor
    // keeps its tree.
    const std::string kept = Tree();
    PlayHere(TQRScript().Click(leafRow.x, leafRow.y).Settle());
    ASSERT_EQ(SelectedInEditor(), std::vector<TQRFourCC>{'leaf'});
    TQRRect listBounds;
    list.GetBounds(listBounds);
    DragPosting(Screen(Part('leaf'), {20, 15}),
           Screen(list, {listBounds.right - 60, listBounds.bottom - 60}));
    EXPECT_TRUE(Tree() == kept) << "the editor keeps its parts";
    EXPECT_EQ(fDocument->GetChangeCount(), 0);
    ASSERT_EQ(list.GetChildCount(), paletteBefore.size() + 1);
    EXPECT_EQ(list.GetChildAt(uint32(paletteBefore.size()))->GetID(), TQRFourCC('leaf'));
    EXPECT_TRUE(palette->IsModified());

    // Quit: the documents close, then the editor descriptors go and the palette is written.
    fHierarchyWindow->RemoveListener(fListener.Get());
    fHierarchyWindow = nullptr;
    fEditor = nullptr;
    fDocument->CloseAllWindows();
    fApplication->RunQueue();
    const std::string file = At(kVLPartPaletteFileName);
    ASSERT_FALSE(std::filesystem::exists(file));
    VLDestroyEditorDescriptors();
    EXPECT_EQ(VLGetPartPalette(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(AlertTexts().empty());

    // The next start reads the palette back with the kept part and its description.
    VLResetPluginDescriptors();
    VLRegisterEditorDescriptors();
    VLService<TVLPartPaletteService>().Show(false);
    TVLPartPalette* again = VLGetPartPalette();
    ASSERT_NE(again, nullptr);
    const std::vector<TGWLeafPart*> read = PaletteParts(*again);
    ASSERT_EQ(read.size(), paletteBefore.size() + 1);
    EXPECT_EQ(read.back()->GetID(), TQRFourCC('leaf'));
    EXPECT_STREQ(read.back()->GetClassName(), "TGWRectPart");
    ASSERT_EQ(again->GetDescriptions().size(), read.size());
    EXPECT_STREQ(again->GetDescriptions().back().Buffer(), kVLNoDescription);
    EXPECT_FALSE(again->IsModified());
}

} // namespace
