// The base property panel and its command: every "Leaf Part" control applied, undone and redone,
// an unchanged apply leaving the part's bytes alone, the editor's root placement, and the kept
// text of foreign tags checked before it reaches the part.
#include "VLPropertyPanelSupport.h"

#include "GWCheckboxPart.h"
#include "GWStaticTextPart.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "VLPropertyEditorAccess.h"
#include "VLWindowPartEditor.h"

namespace VLPropertyPanelTest {
namespace {

// Drives the leaf part's panel against one leaf in a 200 by 200 node. A test loads the part into
// the controls, changes some of them, has the panel make a command and performs it through a
// handler, then compares the part's fields or its written stream. With an editor set, the root's
// position and shown flag take another path, to the editor's read placement instead of the part.
// The bare pointer fLeaf points into the tree that fTree holds, so it is good only until TearDown
// empties fTree.
class BasePanel : public TPropertyPanelTest {
public:
    void SetUp() override
    {
        TPropertyPanelTest::SetUp();
        fTree = BuildTree({"TGWNodePart", 'root', {0, 0, 200, 200}, {{"TGWLeafPart", 'leaf', {10, 20, 40, 50}}}});
        fLeaf = static_cast<TGWNodePart*>(fTree.Get())->GetChildAt(0);
        Panel(kGWLeafPartClassName);
    }
    void TearDown() override
    {
        // The tree goes first, while the base fixture's panel and handler still stand; fLeaf must
        // not be used after this.
        fTree = TTree();
        TPropertyPanelTest::TearDown();
    }

    TTree fTree;
    TGWLeafPart* fLeaf = nullptr;
};

// Gives place in the parent and size as one text: bounds of {10, 20, 40, 50} read "10,20 30x30". A
// case that changes one number so also proves that the other three stayed.
std::string PositionOf(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    return Str(bounds.left) + "," + Str(bounds.top) + " " + Str(bounds.right - bounds.left) + "x" +
           Str(bounds.bottom - bounds.top);
}

TEST_F(BasePanel, BuildsItsOneGroupFromTheDataFileWithThePanelID)
{
    EXPECT_EQ(GroupTitles(*fPanel.Get()), std::vector<std::string>{"Leaf Part"});
    // The id is the 1 that Panel() hands to NewPanel.
    EXPECT_EQ(fPanel->GetID(), TQRFourCC(1));
    // Rows that keep the base panel.
    for (const char* name : {"TGWDialPart", "TGWLinePart", "TGWRectPart", "TGWSplitBarPart"})
        EXPECT_EQ(GroupTitles(Panel(name)), std::vector<std::string>{"Leaf Part"}) << name;
}

TEST_F(BasePanel, LoadsThePartIntoItsControls)
{
    fLeaf->GetPartInfo().toolTipList = -2;
    // 0xFFFE is 65534 unsigned and -2 as a signed 16-bit number; the control shows the signed
    // reading.
    fLeaf->GetPartInfo().contextMenu = 0xFFFE;
    fLeaf->SetRegistryName(TQRHeapString("TVLSample"));
    fLeaf->SetCursorID(129);
    fPanel->LoadFromPart(*fLeaf);
    EXPECT_EQ(IntOf('PrID'), int32('leaf'));
    // The same control gives the id as a number and, as text, as its four characters in single
    // quotes.
    EXPECT_EQ(TextOf('PrID'), "'leaf'");
    EXPECT_EQ(IntOf('PosX'), 10);
    EXPECT_EQ(IntOf('PosY'), 20);
    // The size comes from the bounds: 40 - 10 across and 50 - 20 down.
    EXPECT_EQ(IntOf('SizX'), 30);
    EXPECT_EQ(IntOf('SizY'), 30);
    EXPECT_EQ(IntOf('TipB'), -2);
    EXPECT_EQ(IntOf('CxtM'), -2);
    EXPECT_EQ(IntOf('CrID'), 129);
    EXPECT_EQ(TextOf('ClsN'), "TVLSample");
    EXPECT_EQ(TextOf('RotN'), kGWLeafPartClassName);
    EXPECT_TRUE(BoolOf('Shwn'));
    EXPECT_TRUE(BoolOf('Enbl'));
}

TEST_F(BasePanel, EveryControlAppliesUndoesAndRedoes)
{
    auto info = [](TGWLeafPart& part) -> TGWPartInfo& { return part.GetPartInfo(); };
    // The flip reads the box when the case runs, after ExpectRoundTrips has loaded the panel, not
    // when the table is built. A flag that starts on therefore expects "0" and one that starts off
    // expects "1".
    auto flag = [](TQRFourCC control) {
        return [control](TPropertyPanelTest& t) { t.SetBool(control, !t.BoolOf(control)); };
    };
    // The value must differ from what the fresh leaf holds, or ExpectRoundTrips stops at its check
    // that the case changes something.
    auto number = [](TQRFourCC control, int32 value) {
        return [control, value](TPropertyPanelTest& t) { t.SetInt(control, value); };
    };
    // Each case ends undone, so every expected value is written against the untouched leaf: the
    // SizX case expects "10,20 70x30", with x still 10 and not the 33 of the PosX case.
    const std::vector<TPropertyCase> cases = {
        {"PrID", [](TPropertyPanelTest& t) { t.SetText('PrID', "'abcd'"); },
         [](TGWLeafPart& p) { return Str(int32(p.GetID())); }, Str(int32('abcd'))},
        {"PosX", number('PosX', 33), PositionOf, "33,20 30x30"},
        {"PosY", number('PosY', -4), PositionOf, "10,-4 30x30"},
        {"SizX", number('SizX', 70), PositionOf, "10,20 70x30"},
        {"SizY", number('SizY', 5), PositionOf, "10,20 30x5"},
        {"EnbF", number('EnbF', 7), [&](TGWLeafPart& p) { return Str(info(p).enableGroup); }, "7"},
        {"HlpB", number('HlpB', 500), [&](TGWLeafPart& p) { return Str(info(p).helpList); }, "500"},
        {"HlpI", number('HlpI', 3), [&](TGWLeafPart& p) { return Str(info(p).helpIndex); }, "3"},
        // 16 bits in the part: the value comes back sign-extended.
        {"TipB", number('TipB', 40000), [&](TGWLeafPart& p) { return Str(info(p).toolTipList); }, "-25536"},
        {"TipI", number('TipI', 2), [&](TGWLeafPart& p) { return Str(info(p).toolTipIndex); }, "2"},
        {"CrID", number('CrID', 128), [](TGWLeafPart& p) { return Str(p.GetCursorID()); }, "128"},
        {"CxtM", number('CxtM', 40000), [&](TGWLeafPart& p) { return Str(int16(info(p).contextMenu)); }, "-25536"},
        {"ClsN", [](TPropertyPanelTest& t) { t.SetText('ClsN', "TVLOther"); },
         [](TGWLeafPart& p) { return std::string(p.GetRegistryName().Buffer()); }, "TVLOther"},
        {"PExt", [](TPropertyPanelTest& t) { t.SetText('PExt', "'ext1'"); },
         [](TGWLeafPart& p) { return Str(p.GetExtensionCode()); }, Str(int32('ext1'))},
        // Lines end as the part stream ends them, the last one too.
        {"CTkn", [](TPropertyPanelTest& t) { t.SetText('CTkn', "Zzzz 1\rYyyy { Q 2 }"); },
         [](TGWLeafPart& p) { return std::string(p.GetUnknownChunks().Buffer()); }, "Zzzz 1\r\nYyyy { Q 2 }\r\n"},
        {"EnbS", flag('EnbS'), [&](TGWLeafPart& p) { return Str(info(p).sendEnable); }, "1"},
        {"EnbR", flag('EnbR'), [&](TGWLeafPart& p) { return Str(info(p).receiveEnable); }, "1"},
        {"ConT", flag('ConT'), [](TGWLeafPart& p) { return Str(p.GetEdgeBinding().fTop); }, "1"},
        {"ConL", flag('ConL'), [](TGWLeafPart& p) { return Str(p.GetEdgeBinding().fLeft); }, "1"},
        {"ConR", flag('ConR'), [](TGWLeafPart& p) { return Str(p.GetEdgeBinding().fRight); }, "1"},
        {"ConB", flag('ConB'), [](TGWLeafPart& p) { return Str(p.GetEdgeBinding().fBottom); }, "1"},
        {"Enbl", flag('Enbl'), [&](TGWLeafPart& p) { return Str(info(p).enabled); }, "0"},
        {"Shwn", flag('Shwn'), [](TGWLeafPart& p) { return Str(p.IsShownFlag()); }, "0"},
        {"Clip", flag('Clip'), [&](TGWLeafPart& p) { return Str(info(p).clipsToParent); }, "0"},
        {"Embs", flag('Embs'), [&](TGWLeafPart& p) { return Str(info(p).embossed); }, "0"},
        {"Eras", flag('Eras'), [](TGWLeafPart& p) { return Str(p.GetPErB()); }, "1"},
        {"Focs", flag('Focs'), [](TGWLeafPart& p) { return Str(p.IsTargetable()); }, "1"},
        {"MInv", flag('MInv'), [&](TGWLeafPart& p) { return Str(info(p).wholeInvalidation); }, "1"},
        {"CSwp", flag('CSwp'), [&](TGWLeafPart& p) { return Str(info(p).swapOrientation); }, "1"},
    };
    ExpectRoundTrips(*this, *fLeaf, cases);
}

TEST_F(BasePanel, AnUnchangedApplyLeavesThePartsBytesAlone)
{
    fLeaf->SetRegistryName(TQRHeapString("TVLSample"));
    fLeaf->GetPartInfo().toolTipList = -3;
    // As signed 16 bits this is -32767. A control that lost the sign or the high bit on the way
    // through would change the written bytes.
    fLeaf->GetPartInfo().contextMenu = 0x8001;
    fLeaf->SetUnknownChunks(TQRHeapString(" Abcd 12\r\n"));
    struct TSetting {
        const char* name;
        bool parentEnabled;
    };
    // Inside a disabled container the box shows the part's own flag, so the apply keeps it.
    for (const TSetting& setting : {TSetting{"enabled parent", true}, TSetting{"disabled parent", false}}) {
        SCOPED_TRACE(setting.name);
        fTree->GetPartInfo().enabled = setting.parentEnabled;
        const std::string before = WrittenPart(*fLeaf);
        // Loaded after the parent's flag is set, so the box is filled under the state being
        // tested.
        fPanel->LoadFromPart(*fLeaf);
        // The class name is shown, never applied.
        VLPanel::ShowText(&ControlOf('RotN'), TQRHeapString("TGWRectPart"));
        // A command is made even when no control was changed; the test is that performing it
        // writes the same bytes.
        ASSERT_TRUE(Apply(*fLeaf));
        EXPECT_EQ(WrittenPart(*fLeaf), before);
        Undo();
        EXPECT_EQ(WrittenPart(*fLeaf), before);
    }
}

TEST_F(BasePanel, ARootShowsAndChangesTheEditorsReadPlacement)
{
    TFakeEditor editor(*fHandler.Get());
    editor.root = fTree.Get();
    editor.readPosition = {40, 50};
    editor.readShown = false;
    // The part stands at 10,10 and is shown, while the read placement is 40,50 and hidden. The two
    // differ in each field, so the checks can tell which one the panel took.
    fTree->MoveTo({10, 10}, false, false);
    fPanel->SetEditor(&editor);
    fPanel->LoadFromPart(*fTree.Get());
    EXPECT_EQ(IntOf('PosX'), 40);
    EXPECT_EQ(IntOf('PosY'), 50);
    EXPECT_FALSE(BoolOf('Shwn'));

    SetInt('PosX', 70);
    SetBool('Shwn', true);
    SetInt('SizX', 150);
    // Only x was typed, so the read position becomes 70,50 with the loaded y kept.
    ASSERT_TRUE(Apply(*fTree.Get(), &editor));
    EXPECT_EQ(editor.readPosition, (TQRPoint{70, 50}));
    EXPECT_TRUE(editor.readShown);
    // The canvas keeps the root where the editor put it; other fields go to the part.
    EXPECT_EQ(PositionOf(*fTree.Get()), "10,10 150x200");
    EXPECT_TRUE(fTree->IsShownFlag());
    // One apply asks for one refresh of the hierarchy, though three controls changed.
    EXPECT_EQ(editor.refreshes, 1);

    Undo();
    EXPECT_EQ(editor.readPosition, (TQRPoint{40, 50}));
    EXPECT_FALSE(editor.readShown);
    EXPECT_EQ(PositionOf(*fTree.Get()), "10,10 200x200");
    EXPECT_TRUE(fTree->IsShownFlag());
    Redo();
    EXPECT_EQ(editor.readPosition, (TQRPoint{70, 50}));

    // Any other part of the editor moves on the canvas.
    fPanel->LoadFromPart(*fLeaf);
    SetInt('PosX', 12);
    // The leaf is not the editor's root, so x goes to the part itself and the read placement stays
    // at 70,50.
    ASSERT_TRUE(Apply(*fLeaf, &editor));
    EXPECT_EQ(PositionOf(*fLeaf), "12,20 30x30");
    EXPECT_EQ(editor.readPosition, (TQRPoint{70, 50}));
}

TEST_F(BasePanel, TheVisualEditorSavesTheRootsNewPositionWhileItsCanvasKeepsIt)
{
    fTree->MoveTo({40, 50}, false, false);
    int32 size = 0;
    uint8* block = TreeBlock(*fTree.Get(), size);
    TQRCountedPtr<TVLWindowPartEditorInterface> editor;
    TVLWindowPartEditorInterface::Create(editor);
    editor->SetResourceData(block, size);
    // The block from TreeBlock belongs to the caller, as does the one from GetResourceData below;
    // both are given back through QRMemMgr.
    QRMemMgr::Free(block);
    TGWLeafPart* root = editor->GetRoot();
    ASSERT_TRUE(root);

    TVLPropertyEditorAccess access(*editor.Get());
    fPanel->SetEditor(&access);
    fPanel->LoadFromPart(*root);
    // The panel shows the 40 the root was read with, although the canvas holds the root at 10,10.
    EXPECT_EQ(IntOf('PosX'), 40);
    SetInt('PosX', 70);
    std::unique_ptr<TVLPropertyCommand> command;
    fPanel->MakePropertyCommand(*root, editor.Get(), command);
    ASSERT_TRUE(command);
    command->SetEditor(editor.Get());
    ASSERT_TRUE(editor->PerformCommand(command.get()));
    // Once performed, the command belongs to the editor's history, so the unique_ptr must let go
    // of it. If the assert above fails, the pointer still owns the command and deletes it.
    command.release();
    TQRPoint position;
    root->GetPosition(position);
    EXPECT_EQ(position, (TQRPoint{10, 10}));
    uint8* saved = editor->GetResourceData(size);
    // The saved text carries the new x beside the untouched y of 50, not the canvas position of
    // 10,10.
    EXPECT_NE(Text(saved, size).find("PPsT 70,50"), std::string::npos) << Text(saved, size);
    QRMemMgr::Free(saved);
    // The access object is local to this test, while the panel lives on until TearDown, so the
    // panel must not keep the pointer.
    fPanel->SetEditor(nullptr);
    editor->Detach();
}

TEST_F(BasePanel, KeptTextThatWouldNotReadBackIsRefused)
{
    struct TCase {
        const char* text;
        bool valid;
    };
    // Braces must pair up in order, and those inside a quoted text do not count. A last line
    // without its return is accepted. Pairing alone is not enough: the last case is balanced but
    // holds a whole part, and is refused.
    const TCase cases[] = {
        {"", true},
        {"Abcd 1\rEfgh { Q 2 R { S 3 } }\r", true},
        {"Abcd \"a } in a text\"\r", true},
        {"Abcd 1", true},
        {"Abcd 1\rEfgh 2", true},
        {"Abcd 1\r}\r", false},
        {"Abcd {\r", false},
        {"Abcd { Q 1 } }\r", false},
        {"PCls {\r ClsN \"TGWLeafPart\"\r RClN \"TGWLeafPart\"\r Part { }\r }\r", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VLIsValidKeptText(TQRHeapString(c.text)), c.valid);
        // A new recorder for each case, so the count below starts at zero.
        TGWAlertRecorder alerts;
        const std::string before = WrittenPart(*fLeaf);
        fPanel->LoadFromPart(*fLeaf);
        SetText('CTkn', c.text);
        // A valid change beside the text under test: when the text is refused, this must not reach
        // the part either.
        SetInt('PosX', 99);
        std::unique_ptr<TVLPropertyCommand> command = MakeCommand(*fLeaf);
        EXPECT_EQ(bool(command), c.valid);
        EXPECT_EQ(alerts.alerts.size(), c.valid ? 0u : 1u);
        // Holds for accepted texts too, since making a command does not yet touch the part.
        EXPECT_EQ(WrittenPart(*fLeaf), before);
        if (!command)
            continue;
        // An accepted text reads back as the part's own kept text.
        ASSERT_TRUE(fHandler->PerformCommand(command.get()));
        command.release();
        const TTree reread = ReadPartText(WrittenPart(*fLeaf));
        // Compared with the part's own kept text and not with the typed one, because the part ends
        // its lines with "\r\n": a typed "Abcd 1" is kept with an ending it did not have.
        EXPECT_STREQ(reread->GetUnknownChunks().Buffer(), fLeaf->GetUnknownChunks().Buffer());
        Undo();
    }
}

TEST_F(BasePanel, AGroupThatIsNotInTheChainFailsTheBuild)
{
    // Without the data file no group loads: the panel is not made and the holder keeps its own.
    TQRCountedPtr<TVLPartEditorPlugin> kept = fPanel;
    {
        // The chain is emptied for the inner block alone; leaving the block puts it back before
        // the last check and TearDown.
        RestoreResourceChainTop chain(nullptr);
        try {
            // Called directly, not through Panel(), which would clear fPanel first and leave
            // nothing to show that a failed build spares the holder.
            VLFindPluginDescriptor(kGWLeafPartClassName)->NewPanel(1, fPanel);
            ADD_FAILURE() << "a panel without its group";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
        }
    }
    EXPECT_EQ(fPanel.Get(), kept.Get());
}

} // namespace
} // namespace VLPropertyPanelTest
