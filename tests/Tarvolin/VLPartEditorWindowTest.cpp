// The part editor window beside a visual editor in the headless program: building, docking and
// showing it, the panel it chooses for the selected part, apply with undo and redo, every leaf part
// control typed or clicked, a scripted session saved and read back, auto-apply, revert, a panel
// that cannot be built, and the docked window's picture.
#include "VLPartEditorWindowFixture.h"

#include "editors/VLPartTreeSupport.h"

#include "GWApplication.h"
#include "GWApplicationInterface.h"
#include "GWCheckboxPart.h"
#include "GWCollapsiblePart.h"
#include "GWCommandHandler.h"
#include "GWDesktopWindow.h"
#include "GWPartRegistry.h"
#include "GWScrollPart.h"
#include "GWNodePart.h"
#include "GWStaticTextPart.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPartEditorServices.h"
#include "VLPartEditorWindow.h"
#include "VLPreferences.h"
#include "VLPropertyPanel.h"
#include "VLWindowPartEditor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;
using VLPartTreeTest::BuildTree;
using VLPartTreeTest::ChangedParts;
using VLPartTreeTest::TPartSpec;

// The fixture's OpenEditor writes its tree under this same resource id, so the session test, which
// makes its own file, can look its entry up in the same way.
constexpr int16 kTreeID = VLPanelTest::kPartTreeID;

// A windoid holding a node of a static text, a button and a part of a class without plug-in.
TPartSpec WindowSpec()
{
    // Each rectangle is left, top, right, bottom in the parent's coordinates. The tests spell out
    // values taken from here: the button at 2,30 is the source of the expected PosY "30" and of
    // the text " at 2,30 " in the saved tree, so a change here must be carried into them.
    return {"TGWWindoidPart",
            'wind',
            {30, 40, 250, 200},
            {{"TGWNodePart",
              'node',
              {5, 5, 150, 100},
              {{"TGWStaticTextPart", 'sta1', {2, 2, 60, 18}}, {"TGWTextButtonPart", 'btn1', {2, 30, 60, 50}}}}}};
}

// Replaces the first occurrence and no other. When the pattern is missing the text comes back
// unchanged, so an expected line built with it then equals the old line and the comparison that
// uses it fails instead of passing by chance.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Builds the tree afresh and writes it with the same GWTest::WrittenPart that the fixture's Tree()
// uses, so the bytes put into a file and those taken from the live editor can be compared.
std::string TreeText()
{
    GWTest::TTree tree = BuildTree(WindowSpec());
    return GWTest::WrittenPart(*tree.Get());
}

class VLPartEditorWindowTest : public VLPanelTest::TPartEditorWindowFixture {
protected:
    // Hides the fixture's method of the same name to give it defaults. The default text is
    // evaluated at each call that leaves it out, so every such test starts from newly written
    // bytes.
    TVLWindowPartEditorInterface& OpenEditor(TQRFourCC type = kGWTypeWindow, const std::string& text = TreeText())
    {
        return TPartEditorWindowFixture::OpenEditor(type, text);
    }
};

TEST_F(VLPartEditorWindowTest, AnOpenedEditorShowsTheWindowDockedAtTheRightAsHighAsTheUsableDesktop)
{
    EXPECT_EQ(VLGetShownPartEditorWindow(), nullptr) << "built on demand";
    OpenEditor();
    TVLPartEditorWindow& window = Window();
    EXPECT_EQ(window.GetDockSideValue(), kVLPartEditorWindowDockSide);
    TQRRect usable;
    fLayer->GetUsableRect(usable);
    TQRRect frame;
    window.GetFrameRect(frame);
    EXPECT_TRUE(window.IsOpen());
    // Two rectangles are needed: the frame leaves out the title bar, which stands above it. The
    // top edge is therefore checked on the whole bounds, turned into screen coordinates, while the
    // bottom, right edge and width are checked on the frame.
    TQRRect whole;
    window.GetBounds(whole);
    window.LocalToScreenRect(whole);
    EXPECT_EQ(whole.top, usable.top) << "the title bar above the frame starts at the top of the desktop";
    EXPECT_EQ(frame.bottom, usable.bottom);
    EXPECT_EQ(frame.right, usable.right);
    EXPECT_EQ(frame.Width(), 260) << "the width it was built with";
    EXPECT_EQ(window.GetEditor(), fEditor.Get()) << "the root's panel, nothing being selected";
    EXPECT_EQ(window.GetTarget(), fEditor->GetRoot());

    // Hiding does not destroy the window. The getter returns null for a hidden one, but the
    // reference taken above stays usable, and its address later shows that the same object came
    // back.
    window.Show(false, false);
    EXPECT_EQ(VLGetShownPartEditorWindow(), nullptr);
    fEditor->UpdatePartEditorWindow();
    EXPECT_EQ(VLGetShownPartEditorWindow(), nullptr) << "an update leaves a hidden window hidden";
    EXPECT_EQ(VLShowPartEditorWindow(), &window) << "shown again, not built anew";
    EXPECT_TRUE(window.IsOpen());
    TQRRect again;
    window.GetFrameRect(again);
    EXPECT_EQ(again, frame);
}

TEST_F(VLPartEditorWindowTest, TheSelectedPartGetsItsPlugInsPanelOrTheContainerOrLeafOneAndReselectingOnlyReloads)
{
    OpenEditor();
    struct TCase {
        TQRFourCC part;
        const char* registryName;
        const char* lastGroup;
    };
    const TCase cases[] = {
        {'sta1', "TGWStaticTextPart", "Static Text"},
        {'btn1', "TGWTextButtonPart", "Text Button"},
        {'node', "TGWNodePart", "Node"},
    };
    // All cases run in one window, so from the second pass on a child count of one shows both that
    // the new panel was put in and that the previous one was taken out.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.registryName);
        Select(c.part);
        TVLPartEditorWindow& window = Window();
        ASSERT_NE(window.GetPanel(), nullptr);
        EXPECT_EQ(window.GetTarget(), &Part(c.part));
        EXPECT_EQ(NameShown(), c.registryName);
        ASSERT_EQ(window.GetPanelHolder()->GetChildCount(), 1u) << "the old panel left the holder";
        EXPECT_EQ(window.GetPanelHolder()->GetChildAt(0), window.GetPanel());
        EXPECT_NE(window.GetPanel()->FindPartByID('PosX'), nullptr) << "the base group is there";
        EXPECT_FALSE(window.IsUpdating());
    }
    // The loop ended on 'node', so this is the node's panel. The 77 is put into the control
    // without an apply; selecting the node again must show its own x, 5 in WindowSpec, in the very
    // same panel object.
    TVLPartEditorPlugin* panel = Window().GetPanel();
    VLPanel::ShowInt(&Control('PosX'), 77);
    Select('node');
    EXPECT_EQ(Window().GetPanel(), panel) << "the same part of the same editor: not rebuilt";
    EXPECT_EQ(VLPanel::IntOf(&Control('PosX')), XOf('node')) << "but reloaded";

    Window().ForgetEditor(nullptr);
    EXPECT_EQ(Window().GetPanel(), panel) << "another editor is not forgotten";
    // A counted reference keeps the panel alive once the window lets go of it, so that its parent
    // can still be asked for and its address compared with the part the queued command carries.
    TQRCountedPtr<TVLPartEditorPlugin> held(panel);
    fApplication->RunQueue();
    // An application whose queue takes the panel's detaching.
    fQueueOwner.Adopt(new TGWApplication);
    GWSetCurrentApplication(fApplication.get());
    // The queue counted below is the one of the application just made, not that of fApplication.
    // fQueueOwner holds the object until TearDown releases it, so this plain pointer stays good
    // for the whole test.
    TGWApplication* application = fQueueOwner.Get();
    Window().ForgetEditor(fEditor.Get());
    EXPECT_EQ(Window().GetPanel(), nullptr);
    EXPECT_EQ(Window().GetPanelHolder()->GetChildCount(), 0u);
    EXPECT_EQ(held->GetParent(), nullptr);
    EXPECT_EQ(NameShown(), "");
    ASSERT_EQ(application->CountQueued(), 1u) << "detached after the current event";
    auto* detach = dynamic_cast<TVLDetachPartCommand*>(application->GetQueued(0));
    ASSERT_NE(detach, nullptr);
    EXPECT_EQ(detach->GetPart(), held.Get());
    EXPECT_FALSE(detach->CanUndo());
    // The test performs the queued command itself. The panel has no parent by now, as checked
    // above, so this also covers detaching a part that already left its holder.
    detach->Do();
}

TEST_F(VLPartEditorWindowTest, ApplyPostsOnePropertyCommandThatTheEditorPerformsUndoesAndRedoes)
{
    OpenEditor();
    Select('btn1');
    ASSERT_FALSE(Window().IsAutoApply());
    const std::string before = Tree();
    VLPanel::ShowInt(&Control('PosX'), 41);
    VLPanel::ShowBool(&Control('Shwn'), false);
    // Setting the controls is not enough to test this case: the message a control sends on
    // activation is handed to the window directly, and the queue is run so that a wrongly posted
    // command would show in the tree.
    Window().HandleMessage(kGWMsgActivated, &Control('PosX'), nullptr);
    fApplication->RunQueue();
    EXPECT_TRUE(Changed(before, Tree()).empty()) << "auto-apply off: nothing until Apply";

    Press(kVLApplyButtonID);
    EXPECT_EQ(XOf('btn1'), 41);
    EXPECT_FALSE(Part('btn1').IsShownFlag());
    // Changed() cuts the two-character mark off each difference and collects the paths in a set,
    // so a part that appears once as removed and once as added counts as one path.
    EXPECT_EQ(Changed(before, Tree()), (std::set<std::string>{"/wind/30/node/btn1"})) << "only the button changed";
    const std::string applied = Tree();
    // One press applied two controls, x from 2 to 41 and shown from true to false. A single undo
    // must bring back the whole earlier tree, which it could not do if each control had posted a
    // command of its own.
    Command(kGWCmdUndo);
    EXPECT_TRUE(Changed(before, Tree()).empty());
    EXPECT_EQ(VLPanel::IntOf(&Control('PosX')), XOf('btn1')) << "the panel follows undo";
    Command(kGWCmdRedo);
    EXPECT_TRUE(Changed(applied, Tree()).empty());

    Press(kVLApplyButtonID);
    EXPECT_TRUE(Changed(applied, Tree()).empty()) << "an apply without changes changes nothing";

    // Alerts are counted against this starting number, so earlier ones do not matter. The latest
    // undo command is remembered by address only, to show that no new one took its place.
    const size_t alerts = fAlerts.alerts.size();
    TGWCommand* last = fEditor->GetUndoCommand();
    // The closing brace has no opening one. The text is refused as a whole at Apply: the tree
    // stays as it was, the undo command is the same, and exactly one alert is added.
    VLPanel::ShowText(&Control('CTkn'), TQRHeapString("Zzzz 1\r}"));
    Press(kVLApplyButtonID);
    EXPECT_TRUE(Changed(applied, Tree()).empty()) << "a kept text that would break the resource is refused";
    EXPECT_EQ(fEditor->GetUndoCommand(), last) << "and no command is posted";
    EXPECT_EQ(fAlerts.alerts.size(), alerts + 1);
}

TEST_F(VLPartEditorWindowTest, EveryLeafPartControlIsTypedOrClickedAppliedUndoneAndRedone)
{
    OpenEditor();
    Select('btn1');
    using VLPanelTest::TPanelDriver;
    // A help or tooltip index is kept only with a list id: both typed in one row.
    auto indexWithList = [](TQRFourCC list, TQRFourCC index) {
        TPanelDriver::TStep step = TPanelDriver::Typed({index}, "2");
        // Typed fills in the rest of the row for the index control; only the input is replaced,
        // with the list id typed before the index. The lambda copies both ids because it is run
        // after this helper has returned.
        step.input = [list, index](TPanelDriver& driver) {
            driver.Type({list}, "129");
            driver.Type({index}, "2");
        };
        return step;
    };
    // A row whose text is kept in another form than it was typed gives both: the 'CTkn' lines are
    // typed with \n between them and come back with \r\n after each, the last one included.
    const std::vector<TPanelDriver::TStep> steps = {
        TPanelDriver::Typed({'PrID'}, "'btnX'"),
        TPanelDriver::Typed({'PExt'}, "'ext1'"),
        TPanelDriver::Typed({'ClsN'}, "TMyButton"),
        TPanelDriver::Typed({'CTkn'}, "Zzzz 1\nYyyy { Q 2 }", "Zzzz 1\r\nYyyy { Q 2 }\r\n"),
        TPanelDriver::Typed({'PosX'}, "12"),
        TPanelDriver::Typed({'PosY'}, "33"),
        TPanelDriver::Typed({'SizX'}, "61"),
        TPanelDriver::Typed({'SizY'}, "24"),
        TPanelDriver::Typed({'EnbF'}, "3"),
        TPanelDriver::Typed({'HlpB'}, "129"),
        indexWithList('HlpB', 'HlpI'),
        TPanelDriver::Typed({'TipB'}, "-2"),
        indexWithList('TipB', 'TipI'),
        TPanelDriver::Typed({'CrID'}, "10021"),
        TPanelDriver::Typed({'CxtM'}, "-3"),
        TPanelDriver::Clicked({'EnbS'}, true),
        TPanelDriver::Clicked({'EnbR'}, true),
        TPanelDriver::Clicked({'ConT'}, true),
        TPanelDriver::Clicked({'ConL'}, true),
        TPanelDriver::Clicked({'ConR'}, true),
        TPanelDriver::Clicked({'ConB'}, true),
        TPanelDriver::Clicked({'Enbl'}, false),
        TPanelDriver::Clicked({'Shwn'}, false),
        TPanelDriver::Clicked({'Clip'}, false),
        TPanelDriver::Clicked({'Embs'}, false),
        TPanelDriver::Clicked({'Eras'}, true),
        TPanelDriver::Clicked({'Focs'}, false),
        TPanelDriver::Clicked({'MInv'}, true),
        TPanelDriver::Clicked({'CSwp'}, true),
    };
    Driver().ExpectSetUndoneAndRedone(
        steps, [this]() -> TGWLeafPart& { return Part('node'); }, [this](int32 command) { Command(command); });
}

// A user's session, all of it scripted input through the event loop: the editor opened by a
// double click on its row, a click on a part in it, the part's position typed and applied, a
// typed value reverted, auto-apply turned on and the part hidden by one click; each apply undone
// and redone; the file saved. The file read back through the registry differs from the original by
// exactly those edits.
TEST_F(VLPartEditorWindowTest, AScriptedSessionEditsAPartThroughThePanelAndSavesExactlyThoseEdits)
{
    const std::string original = TreeText();
    const std::string path = MakeFile("session.rsr", {{kGWTypeWindow, kTreeID, original}});
    fDocument = &OpenOnLayer(path);
    Play(OpenByDoubleClick(*fDocument, kGWTypeWindow, kTreeID));
    TVLDBResource* entry = FindEntry(fDocument->GetRoot(), kGWTypeWindow, kTreeID);
    // The null check on the entry lets a failed double click end in the assertion's message below
    // instead of a crash on a null entry.
    auto* editor = entry ? dynamic_cast<TVLWindowPartEditor*>(entry->GetEditor()) : nullptr;
    ASSERT_NE(editor, nullptr) << "the double click opened the visual editor";
    // This test does not go through OpenEditor, so it sets fEditor itself. Part(), Tree() and
    // Command() all reach the tree through it and cannot be used before this line.
    fEditor = editor->GetPartWindow();
    const std::string opened = Tree();
    TQRRect frame;
    Window().GetFrameRect(frame);
    TQRRect usable;
    fLayer->GetUsableRect(usable);
    EXPECT_EQ(frame.right, usable.right) << "docked at the right";

    TQRRect button;
    // The script clicks in screen coordinates, so the button's own bounds are converted first. The
    // middle of the rectangle is used, away from its edges.
    Part('btn1').GetBounds(button);
    Part('btn1').LocalToScreenRect(button);
    TQRScript click;
    click.Settle().Click((button.left + button.right) / 2, (button.top + button.bottom) / 2).Settle();
    Play(click);
    ASSERT_EQ(Window().GetTarget(), &Part('btn1')) << "the clicked part's panel";
    EXPECT_EQ(NameShown(), "TGWTextButtonPart");

    VLPanelTest::TPanelDriver driver = Driver();
    const int32 x = XOf('btn1');
    driver.Type({'PosX'}, "41");
    EXPECT_EQ(XOf('btn1'), x) << "nothing before Apply";
    driver.Apply();
    EXPECT_EQ(XOf('btn1'), 41);
    driver.Type({'PosY'}, "99");
    driver.Revert();
    EXPECT_EQ(driver.Shown({'PosY'}), "30") << "the part's value back in the field";
    driver.Click({kVLAutoApplyID});
    EXPECT_TRUE(Window().IsAutoApply());
    driver.Click({'Shwn'});
    EXPECT_FALSE(Part('btn1').IsShownFlag()) << "hidden at once";

    const std::string edited = Tree();
    // The undos run backwards through the two applies: the first shows the button again and leaves
    // x at 41, the second brings x back to 2. That the opened tree is reached after just two also
    // shows that neither the revert nor turning on auto-apply left a step in between.
    Command(kGWCmdUndo);
    EXPECT_TRUE(Part('btn1').IsShownFlag());
    EXPECT_EQ(XOf('btn1'), 41);
    Command(kGWCmdUndo);
    EXPECT_EQ(XOf('btn1'), x);
    EXPECT_TRUE(Changed(opened, Tree()).empty()) << "both applies undone";
    Command(kGWCmdRedo);
    Command(kGWCmdRedo);
    EXPECT_EQ(Tree(), edited);

    // Saved as the File menu's Save does it: in this fixture Ctrl+S finds Save disabled, since
    // no application here sets the menus up for the document (the program scripts of
    // tests/program press Ctrl+S in the real program).
    const std::vector<TRaw> saved = SaveAndReadBack(*fDocument, path);
    ASSERT_EQ(saved.size(), 1u);
    // The button's line moved and hidden, nothing else.
    std::string before;
    // The space after the id makes the search match the button's own line, where the path ends,
    // and not a longer path that merely passes through it.
    for (const std::string& line : VLPartTreeTest::DescribeBytes(original))
        if (line.find("/btn1 ") != std::string::npos)
            before = line;
    // The spaces around each pattern keep it to whole values, so " at 2,30 " cannot match inside
    // another number. Expected is the old line with two changes: 2,30 becomes 41,30 and shown 1
    // becomes shown 0.
    std::string after = Replaced(Replaced(before, " at 2,30 ", " at 41,30 "), " shown 1 ", " shown 0 ");
    EXPECT_EQ(VLPartTreeTest::TreeDifferences(original, saved[0].data),
              (std::vector<std::string>{"- " + before, "+ " + after}));
}

TEST_F(VLPartEditorWindowTest, ForANodeRootTheTypedPositionIsSavedWhileTheCanvasStaysPut)
{
    GWTest::TTree tree = BuildTree({"TGWNodePart", 'root', {30, 40, 200, 150}, {{"TGWRectPart", 'rect', {5, 5, 50, 50}}}});
    const std::string original = GWTest::WrittenPart(*tree.Get());
    OpenEditor(kGWTypeNode, original);
    ASSERT_EQ(Window().GetTarget(), fEditor->GetRoot()) << "nothing selected: the root's panel";
    EXPECT_EQ(VLPanel::IntOf(&Control('PosX')), 30) << "the read position, not the canvas";
    VLPanelTest::TPanelDriver driver = Driver();
    driver.Type({'PosX'}, "70");
    driver.Apply();
    TQRPoint canvas;
    // The root sits at 10,10 on the canvas although 30,40 was read from the file. The typed 70
    // therefore goes to the editor's read position, and looking at the part's position alone would
    // not show the edit.
    fEditor->GetRoot()->GetPosition(canvas);
    EXPECT_EQ(canvas, (TQRPoint{10, 10}));
    EXPECT_EQ(fEditor->GetReadPosition().x, 70);
    Command(kGWCmdUndo);
    EXPECT_EQ(fEditor->GetReadPosition().x, 30);
    EXPECT_EQ(VLPanel::IntOf(&Control('PosX')), 30);
    Command(kGWCmdRedo);
    fEditor->GetRoot()->GetPosition(canvas);
    EXPECT_EQ(canvas, (TQRPoint{10, 10}));

    const std::vector<TRaw> saved = SaveAndReadBack(*fDocument, fPath);
    ASSERT_EQ(saved.size(), 1u);
    const std::vector<std::string> lines = VLPartTreeTest::DescribeBytes(original);
    ASSERT_FALSE(lines.empty());
    // The root's line comes first in the description. Only x was typed, so 30,40 becomes 70,40,
    // and the canvas position 10,10 must not appear in the file.
    EXPECT_EQ(VLPartTreeTest::TreeDifferences(original, saved[0].data),
              (std::vector<std::string>{"- " + lines[0], "+ " + Replaced(lines[0], " at 30,40 ", " at 70,40 ")}))
        << "only the root moved, in the saved bytes";
}

TEST_F(VLPartEditorWindowTest, AutoApplyAppliesEachChangeButNotTheLoadAndIsKeptInThePreference)
{
    OpenEditor();
    Select('sta1');
    TGWCheckboxPart& box = *Window().GetAutoApplyBox();
    box.SetBoolValue(true, true);
    fApplication->RunQueue();
    EXPECT_TRUE(Window().IsAutoApply());
    EXPECT_TRUE(fPreferences.partEditorAutoApply) << "'AApl' writes the preference";

    const std::string before = Tree();
    // Selecting and reloading fill the panel's controls while auto-apply is on. The queue is run
    // before comparing, since a command posted by mistake would change the tree only then.
    Select('btn1');
    Window().ReloadPanel();
    fApplication->RunQueue();
    EXPECT_TRUE(Changed(before, Tree()).empty()) << "loading the panel posts nothing";

    // No button is pressed here: with auto-apply on, the changed control posts its command and
    // running the queue performs it.
    VLPanel::ShowBool(&Control('Shwn'), false);
    fApplication->RunQueue();
    EXPECT_FALSE(Part('btn1').IsShownFlag()) << "hidden at once";
    Command(kGWCmdUndo);
    EXPECT_TRUE(Changed(before, Tree()).empty());

    box.SetBoolValue(false, true);
    EXPECT_FALSE(fPreferences.partEditorAutoApply);
    // Switching the box off has just stored false, so the preference is set by hand. A new window
    // that starts switched on can then have got this only from the preference.
    fPreferences.partEditorAutoApply = true;
    // The box reference belongs to the window closed here and must not be used after this line;
    // the checks below ask the new window for its own box.
    VLClosePartEditorWindow();
    EXPECT_TRUE(VLShowPartEditorWindow()->IsAutoApply()) << "a new window starts from the preference";
    EXPECT_TRUE(VLGetShownPartEditorWindow()->GetAutoApplyBox()->GetBoolValue());
}

TEST_F(VLPartEditorWindowTest, RevertPutsThePartsValuesBackIntoTheControls)
{
    OpenEditor();
    Select('btn1');
    const int32 x = XOf('btn1');
    // The control now shows 102 while the part stays at 2, since auto-apply is off. Revert must go
    // from the part to the controls and not the other way.
    VLPanel::ShowInt(&Control('PosX'), x + 100);
    VLPanel::ShowBool(&Control('Shwn'), false);
    Press(kVLRevertButtonID);
    EXPECT_EQ(VLPanel::IntOf(&Control('PosX')), x);
    EXPECT_TRUE(VLPanel::BoolOf(&Control('Shwn')));
    EXPECT_EQ(XOf('btn1'), x) << "the part is untouched";
}

TEST_F(VLPartEditorWindowTest, APanelThatCannotBeBuiltLeavesWhatWasShownAndTheEditorsFileNeverServesIt)
{
    OpenEditor();
    Select('btn1');
    TVLPartEditorPlugin* panel = Window().GetPanel();
    ASSERT_NE(panel, nullptr);

    // The group's checkboxes cannot be made: the static text's panel cannot be built.
    {
        // The class is unavailable only while the guard lives, so the selection, with the queue
        // run inside Select, has to happen within this block. The editor's selection moves on to
        // the static text, but the window must stay with the button.
        TGWRegistryGuard noCheckboxes("TGWCheckboxPart", false);
        Select('sta1');
    }
    EXPECT_EQ(Window().GetPanel(), panel) << "the previous panel stays";
    EXPECT_EQ(Window().GetTarget(), &Part('btn1'));
    EXPECT_EQ(NameShown(), "TGWTextButtonPart");
    EXPECT_FALSE(Window().IsUpdating());

    // The document's own file at the head, as while its editor loads: the panel still comes from
    // the program's chain, and with the default reader.
    {
        RestoreResourceChainTop chain(fDocument->GetRoot().GetResourceFile());
        Select('sta1');
    }
    // This is the same part whose panel failed above. It is built now that the checkbox class is
    // back, so one failure does not keep later attempts from succeeding.
    ASSERT_NE(Window().GetPanel(), nullptr);
    EXPECT_EQ(Window().GetTarget(), &Part('sta1'));
    EXPECT_EQ(NameShown(), "TGWStaticTextPart");
}

TEST_F(VLPartEditorWindowTest, TheDockedWindowBesideAnEditorShowsThePartsNameAndPanel)
{
    OpenEditor();
    Select('btn1');
    // The pixels probed below are read from what was last drawn, so the whole layer is redrawn
    // first.
    fLayer->Invalidate();
    fLayer->DrawPending();
    WriteShot("part-editor-window");

    TVLPartEditorWindow& window = Window();
    TQRRect frame;
    window.GetFrameRect(frame);
    TQRRect usable;
    fLayer->GetUsableRect(usable);
    EXPECT_EQ(frame.right, usable.right) << "against the right edge";
    // The title bar lies on the desktop, above the frame, its title inked.
    TQRCountedPtr<TGWLeafPart> titleBar;
    window.GetTitleBarPart(titleBar);
    ASSERT_TRUE(titleBar);
    TQRRect bar;
    titleBar->GetBounds(bar);
    titleBar->LocalToScreenRect(bar);
    EXPECT_GE(bar.top, usable.top);
    EXPECT_LE(bar.bottom, frame.top + 1);
    std::set<uint32> barColours;
    // Samples one row through the middle of the bar, 100 pixels long and starting 20 in from the
    // left, and counts the different colours the title's letters add to it.
    for (int32 x = bar.left + 20; x < bar.left + 120; ++x) {
        uint32 rgb = 0;
        ASSERT_TRUE(fBackEnd->ProbePixel({x, (bar.top + bar.bottom) / 2}, rgb));
        barColours.insert(rgb);
    }
    EXPECT_GT(barColours.size(), 3u) << "the title \"Part Editor\" is drawn in the bar";
    // Ink of the registry name on the static text's background.
    TGWStaticTextPart& name = *window.GetNameText();
    TQRRect bounds;
    name.GetBoundsInRoot(bounds);
    name.RootToLocalRect(bounds);
    uint32 first = 0;
    bool inked = false;
    // The pixel at 0,2 is the reference, and the scan stops at the first pixel of another colour.
    // It does not matter whether the reference is itself ink, because then a background pixel
    // differs from it. Two rows at the top and bottom are left out.
    for (int32 x = 0; x < 120 && !inked; ++x) {
        for (int32 y = 2; y < bounds.Height() - 2 && !inked; ++y) {
            TQRPoint point = {bounds.left + x, bounds.top + y};
            name.LocalToScreenPoint(point);
            uint32 rgb = 0;
            ASSERT_TRUE(fBackEnd->ProbePixel(point, rgb));
            if (x == 0 && y == 2)
                first = rgb;
            inked = rgb != first;
        }
    }
    EXPECT_TRUE(inked) << "the name 'PNam' is drawn";
    // The kept-text field fills the scroll part it sits in, not the whole "Leaf Part" group: the
    // group shows between the check boxes below it.
    TGWLeafPart& kept = Control('CTkn');
    TQRPoint size;
    kept.GetSize(size);
    EXPECT_EQ(size.x, 228);
    EXPECT_EQ(size.y, 56);
    TGWNodePart* group = kept.GetParent();
    // Climbs past however many scroll parts hold the field to the first parent of another kind.
    // The cast of a null pointer gives null, so the loop also ends at the top of the tree.
    while (dynamic_cast<TGWScrollPart*>(group))
        group = group->GetParent();
    ASSERT_NE(group, nullptr);
    // Takes the point by value because the conversion to screen coordinates overwrites it. It uses
    // EXPECT, since an ASSERT returns without a value and cannot stand in a lambda that returns
    // one.
    auto groupPixel = [&](TQRPoint point) {
        group->LocalToScreenPoint(point);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
        return rgb;
    };
    EXPECT_EQ(groupPixel({116, 470}), groupPixel({116, 340})) << "between the check boxes as beside the label";
    // Equal colours alone would also be found if a white field covered both points, so white is
    // ruled out separately.
    EXPECT_NE(groupPixel({116, 470}), 0xFFFFFFu);
    // The window covers the editor's layer at its docked edge, not the desktop behind.
    uint32 inside = 0;
    uint32 outside = 0;
    ASSERT_TRUE(fBackEnd->ProbePixel({frame.left + 2, frame.top + 60}, inside));
    ASSERT_TRUE(fBackEnd->ProbePixel({frame.left - 30, frame.top + 60}, outside));
    EXPECT_NE(inside, outside);
}

// The groups' header rules run to the window's right edge and no further: away from the screen's
// edge the desktop beside the window shows as it does with the window hidden.
TEST_F(VLPartEditorWindowTest, TheGroupRulesEndAtTheWindowsEdgeAwayFromTheScreensEdge)
{
    OpenEditor();
    Select('btn1');
    TVLPartEditorWindow& window = Window();
    ASSERT_TRUE(window.Undock());
    TQRRect docked;
    window.GetFrameRect(docked);
    // Moves the window to x 600 with its size kept, which leaves desktop to its right. At the
    // built width of 260 the right edge is 860, and the points past the shadow are at 920, 980 and
    // 1160.
    const TQRRect frame = {600, docked.top, 600 + docked.Width(), docked.bottom};
    window.SetFrameRect(frame, true, true);
    fLayer->Invalidate();
    fLayer->DrawPending();
    WriteShot("part-editor-window-undocked");

    auto* header = dynamic_cast<TGWCollapsiblePart*>(window.GetPanel()->GetChildAt(0));
    ASSERT_NE(header, nullptr);
    TQRRect rule;
    TQRRect title;
    header->GetHeaderRects(rule, title);
    header->LocalToScreenRect(rule);
    // The rule is drawn in black, value 0. It is looked for 4 pixels inside the right edge, and
    // the loop below then requires that none of the 40 pixels outside is black.
    EXPECT_EQ(Pixel({frame.right - 4, rule.top}), 0u) << "the rule runs to the window's edge";
    for (int32 x = frame.right; x < frame.right + 40; ++x)
        EXPECT_NE(Pixel({x, rule.top}), 0u) << "the rule at x " << x << ", on the window's shadow";
    // Past the shadow.
    const std::vector<int32> beside = {frame.right + 60, frame.right + 120, frame.right + 300};
    // These colours must be read before the window is hidden. After the redraw without it the same
    // points are read again, and any part of a rule that ran out this far would make the two
    // readings differ.
    std::vector<uint32> shown;
    for (int32 x : beside)
        shown.push_back(Pixel({x, rule.top}));
    window.Show(false, false);
    fLayer->Invalidate();
    fLayer->DrawPending();
    for (size_t i = 0; i < beside.size(); ++i)
        EXPECT_EQ(shown[i], Pixel({beside[i], rule.top})) << "the desktop at x " << beside[i];
}

} // namespace
