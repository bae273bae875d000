// The window, dialog and dialog button panels: every property applied, undone and
// redone, the layer items, the frame defaults and docking of a layer choice, the drawer class
// name, the state images, the root's read placement, and the dialog's own buttons.
#include "VLPropertyPanelSupport.h"

#include "GWDialogoidPart.h"
#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWMessages.h"
#include "GWStaticTextPart.h"
#include "GWTextButtonPart.h"
#include "GWWindoidPart.h"
#include "VLDialogPEP.h"
#include "VLWindowPEP.h"
#include "VLWindowPartValues.h"

namespace VLPropertyPanelTest {
namespace {

using namespace VLWindowPartValues;

// Counts the activations that reach it: what a panel lets through reaches the part editor
// window, which applies the panel.
class TActivationRecorder final : public TGWNodePart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        // Counted and then handed to the base class, whose answer is returned, so recording does
        // not alter how the message is handled.
        if (type == kGWMsgActivated)
            ++activations;
        return TGWNodePart::HandleMessage(type, sender, data);
    }
    int32 activations = 0;
};

// The panel under test comes from the base class and the part it edits is kept in fPart. Tests set
// controls, apply the panel to the part, and compare the part as a string before and after undo
// and redo.
class WindowPanels : public TPropertyPanelTest {
protected:
    void TearDown() override
    {
        // Adding a button with a missing title or id makes a panel field the current target, so
        // the target is cleared while the panel still exists.
        SetCurrentTarget(nullptr);
        if (fRecorder) {
            // The panel is a child of the recorder when Record was called. The recorder is
            // detached before its reference goes, and the base class then takes down the panel.
            fRecorder->Detach();
            fRecorder = nullptr;
        }
        fPart = TTree();
        TPropertyPanelTest::TearDown();
    }

public:
    // Each call makes a new panel for the class and replaces fPart, so a reference from an earlier
    // call must not be used afterwards.
    TGWWindoidPart& MakeWindoid(const char* className = kGWWindoidPartClassName)
    {
        Panel(className);
        fPart = BuildTree({className, 'wind', {0, 0, 200, 120}});
        return static_cast<TGWWindoidPart&>(*fPart.Get());
    }
    TGWDialogoidPart& MakeDialog()
    {
        // The downcast holds because the class name handed over is the one that builds a dialog.
        return static_cast<TGWDialogoidPart&>(MakeWindoid(kGWDialogoidPartClassName));
    }
    // The control set as a user commits it.
    void Choose(TQRFourCC id, int32 value)
    {
        // Setting the value alone does not make the panel react. The activation does that, for
        // instance by setting the frame checkboxes that belong to a chosen layer.
        SetInt(id, value);
        ControlOf(id).NotifyActivated();
    }
    void Check(TQRFourCC id, bool value)
    {
        SetBool(id, value);
        ControlOf(id).NotifyActivated();
    }
    void Press(TQRFourCC id) { ControlOf(id).NotifyActivated(); }
    // Sets the number without activating the field, so the panel takes it up at the next apply or
    // button press.
    void TypeCode(TQRFourCC id, int32 code) { ControlAs<TGWEditTextPart>(id).SetIntValue(code); }
    int32 CodeOf(TQRFourCC id) { return ControlAs<TGWEditTextPart>(id).GetIntValue(); }
    bool Enabled(TQRFourCC id) { return ControlOf(id).GetPartInfo().enabled != 0; }
    // The panel under a parent that counts what it lets through.
    TActivationRecorder& Record()
    {
        // Adopt takes over the new object. With the panel as its child, an activation the panel
        // does not swallow goes up to the recorder.
        fRecorder.Adopt(new TActivationRecorder);
        fRecorder->AddChild(fPanel.Get());
        return *fRecorder.Get();
    }
    void AddButton(const char* title, int32 id)
    {
        // Both fields are set on each call, so no call depends on what the last one left in them.
        SetText('BTtl', title);
        TypeCode('BtID', id);
        Press('AddB');
    }

    TTree fPart;
    TQRCountedPtr<TActivationRecorder> fRecorder;
};

TEST_F(WindowPanels, RefuseAPartOfAnotherClass)
{
    // A text button is neither a windoid nor a dialog, so both panels must refuse it.
    TTree button = BuildTree({kGWTextButtonPartClassName, 'butn'});
    for (const char* className : {kGWWindoidPartClassName, kGWDialogoidPartClassName}) {
        SCOPED_TRACE(className);
        Panel(className);
        EXPECT_THROW(fPanel->LoadFromPart(*button.Get()), TQRException);
        std::unique_ptr<TVLPropertyCommand> command;
        // Making a command checks the class for itself and does not rely on an earlier load having
        // refused the part.
        EXPECT_THROW(fPanel->MakePropertyCommand(*button.Get(), fHandler.Get(), command), TQRException);
    }
}

TEST_F(WindowPanels, LayersAndTheirItemsConvertBothWays)
{
    // Layer, the item it shows, the layer the item applies as.
    const struct {
        int32 layer, item, applied;
    } cases[] = {{-1, 0, -1}, {0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}, {4, 5, 4}, {5, 6, 5},
                 {-2, 3, 2},  {6, 3, 2}, {99, 3, 2}};
    // Inside the range the item is the layer plus one, so -1 gives 0 and 5 gives 6. Any other
    // layer in the table shows item 3, which applies as layer 2: 99 becomes 3 and then 2, and does
    // not come back as 99.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(VLLayerToMenuItem(c.layer), c.item);
        EXPECT_EQ(VLMenuItemToLayer(c.item), c.applied);
    }
    // The items run from 0 to 6, so 7 and -1 lie just outside either end and fall back to layer 2
    // too.
    EXPECT_EQ(VLMenuItemToLayer(7), 2);
    EXPECT_EQ(VLMenuItemToLayer(-1), 2);
    // Through the panel: a layer outside -1 to 5 shows 'docu' and is stored as it.
    TGWWindoidPart& windoid = MakeWindoid();
    windoid.SetLayer(9);
    fPanel->LoadFromPart(windoid);
    EXPECT_EQ(IntOf('WndK'), 3);
    ASSERT_TRUE(Apply(windoid));
    EXPECT_EQ(windoid.GetLayer(), 2);
    Undo();
    // The undo brings back the 9 itself, so the command has to keep the layer as it was and not as
    // the menu showed it.
    EXPECT_EQ(windoid.GetLayer(), 9);
}

TEST_F(WindowPanels, EveryWindowControlAppliesUndoesAndRedoes)
{
    TGWWindoidPart& windoid = MakeWindoid();
    auto info = [](TGWLeafPart& p) -> const TQRWindowInfo& { return Windoid(p).GetWindowInfo(); };
    auto limits = [info](TGWLeafPart& p) {
        const TQRRect& r = info(p).sizeLimits;
        return Joined(r.left, r.top, r.right, r.bottom);
    };
    // Each case names a property, sets its controls, and gives a function that reads the part as a
    // string and the string expected once applied.
    const std::vector<TPropertyCase> cases = {
        {"WndK", [](TPropertyPanelTest& t) { t.SetInt('WndK', 2); },
         [](TGWLeafPart& p) { return Str(Windoid(p).GetLayer()); }, "1"},
        {"WTtl", [](TPropertyPanelTest& t) { t.SetText('WTtl', "Palette"); },
         [info](TGWLeafPart& p) { return std::string(info(p).title.Buffer()); }, "Palette"},
        {"MbID and HasM",
         [](TPropertyPanelTest& t) {
             // The id is kept in 16 bits: 70000 - 65536 = 4464 is what the part returns, and the
             // expected value goes through the same cast.
             t.SetInt('MbID', 70000);
             t.SetBool('HasM', true);
         },
         [](TGWLeafPart& p) { return Joined(Windoid(p).HasMenuBar(), Windoid(p).GetMenuBarID()); },
         Joined(true, int16(70000))},
        {"FRsp and HRsp",
         [](TPropertyPanelTest& t) {
             // The control takes the four-character code as a number, and the part gives the same
             // number back.
             t.SetInt('FRsp', 'ok  ');
             t.SetBool('HRsp', true);
         },
         [](TGWLeafPart& p) { return Joined(Windoid(p).HasFRsp(), Windoid(p).GetFRsp()); },
         Joined(true, int32('ok  '))},
        {"HCls", [](TPropertyPanelTest& t) { t.SetBool('HCls', true); },
         [](TGWLeafPart& p) { return Str(Windoid(p).HidesOnClose()); }, "1"},
        {"GAwy, Rsiz, ClkS, IVis",
         [](TPropertyPanelTest& t) {
             // Each box is turned from what the panel shows. Four ones as the result therefore
             // mean that a new windoid starts with these four off.
             for (TQRFourCC id : {'GAwy', 'Rsiz', 'ClkS', 'IVis'})
                 t.SetBool(id, !t.BoolOf(id));
         },
         [info](TGWLeafPart& p) {
             const TQRWindowInfo& i = info(p);
             return Joined(int32(i.hasCloseBox), int32(i.resizable), int32(i.clickFlag), i.initiallyVisible);
         },
         Joined(1, 1, 1, 1)},
        {"frame flags",
         [](TPropertyPanelTest& t) {
             // Turned in the same way, so the expected values are the opposite of a new windoid's
             // frame flags.
             for (TQRFourCC id : {'HTtl', 'HSBr', 'HFrm', 'HShd'})
                 t.SetBool(id, !t.BoolOf(id));
         },
         Frame, Joined(false, true, true, false)},
        {"size limits",
         [](TPropertyPanelTest& t) {
             // The limits travel in a rectangle that is no place: left and top hold the least
             // width and height, 50 and 40, right and bottom the greatest, 900 and 700.
             t.SetInt('MinW', 50);
             t.SetInt('MinH', 40);
             t.SetInt('MaxW', 900);
             t.SetInt('MaxH', 700);
         },
         limits, Joined(50, 40, 900, 700)},
        {"WImg of MinB",
         [](TPropertyPanelTest& t) {
             // The state comes first because the image field writes to the state chosen at that
             // moment. The other way round, 13050 would go to state 0 instead of the third of the
             // four.
             static_cast<WindowPanels&>(t).Choose('WImT', 2);
             static_cast<WindowPanels&>(t).Choose('WImg', 13050);
         },
         Images, Joined(0, 0, 13050, 0)},
        {"floating, docking left",
         [](TPropertyPanelTest& t) {
             // Item 4 is layer 3, the one that opens the docking controls, so it is chosen before
             // a side is checked. The one side is enough to make the class name the drawer's.
             static_cast<WindowPanels&>(t).Choose('WndK', 4);
             static_cast<WindowPanels&>(t).Check('DLft', true);
         },
         Docking, Joined(3, 1, false, true, false, false, "TGWDrawerPart")},
    };
    ExpectRoundTrips(*this, windoid, cases);
    // Everything the panel does not show stays, through the window info's rectangles too.
    EXPECT_EQ(info(windoid).limitRect, (TQRRect{-32768, -32768, 32767, 32767}));
}

TEST_F(WindowPanels, ALayerChoiceSetsItsFrameAndDockingAndTheDrawerNameFollowsTheSides)
{
    TGWWindoidPart& windoid = MakeWindoid();
    // A layer without docking, so the side boxes start unchecked and disabled.
    windoid.SetLayer(kGWLayerTool);
    fPanel->LoadFromPart(windoid);
    EXPECT_TRUE(Enabled('WndK'));
    EXPECT_FALSE(Enabled('DLoc'));
    for (TQRFourCC side : {'DTop', 'DLft', 'DBtm', 'DRgt'})
        EXPECT_FALSE(BoolOf(side));
    // Layer, frame checkboxes it sets (title bar, side bar, frame, shadow), docking enabled.
    const struct {
        int32 item;
        std::vector<bool> frame;
        bool docking;
    } choices[] = {{4, {true, false, false, true}, true},  {3, {true, false, false, true}, false},
                   {5, {true, false, true, true}, false},  {6, {false, false, false, true}, false},
                   {1, {false, false, false, false}, false}, {0, {false, false, false, false}, false}};
    // The choices follow each other on one panel, so each must also undo what the last one set.
    // Item 4 comes first to open docking, and item 3 right after it has to close it again.
    for (const auto& c : choices) {
        SCOPED_TRACE(c.item);
        Choose('WndK', c.item);
        EXPECT_EQ((std::vector<bool>{BoolOf('HTtl'), BoolOf('HSBr'), BoolOf('HFrm'), BoolOf('HShd')}), c.frame);
        EXPECT_EQ(Enabled('DLoc'), c.docking);
    }
    // The loop ended on item 0 with docking closed, so the floating layer is chosen again before
    // the sides are used.
    Choose('WndK', 4);
    Check('DLft', true);
    EXPECT_EQ(TextOf('ClsN'), "TGWDrawerPart");
    Check('DLft', false);
    EXPECT_EQ(TextOf('ClsN'), "TGWWindoidPart");
    // A second side, so that the name is seen to follow more than the left one.
    Check('DRgt', true);
    EXPECT_EQ(TextOf('ClsN'), "TGWDrawerPart");
    // Another layer disables the sides: a drawer no longer.
    Choose('WndK', 3);
    EXPECT_EQ(TextOf('ClsN'), "TGWWindoidPart");

    // The rule alone: only the two framework names turn into each other.
    const struct {
        const char* name;
        bool docks;
        const char* result;
    } names[] = {{"TGWWindoidPart", true, "TGWDrawerPart"}, {"TGWWindoidPart", false, "TGWWindoidPart"},
                 {"TGWDrawerPart", false, "TGWWindoidPart"}, {"TGWDrawerPart", true, "TGWDrawerPart"},
                 {"TVLFontPalette", true, "TVLFontPalette"}, {"TVLFontPalette", false, "TVLFontPalette"},
                 {"TGWWindoidPartX", true, "TGWWindoidPartX"}, {"", true, ""}};
    // TGWDrawerPart without docking turns into TGWWindoidPart, while TVLFontPalette stays as it is
    // either way. TGWWindoidPartX stays too, which shows that the whole name is compared and not
    // its beginning.
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        TQRString255 name;
        name.AssignCString(n.name);
        // The name is changed in place, which is why each round starts with a fresh string.
        VLApplyDockingClassName(name, n.docks);
        EXPECT_STREQ(name.Buffer(), n.result);
    }
}

// The panel shows docking only for a floating window and the enabling rule shows ids of its
// own: a window read with other docking, or a dialog with other ids, keeps them through an apply
// of the untouched panel, and takes the shown ones once the user changes that group.
TEST_F(WindowPanels, AnUntouchedGroupKeepsTheDockingAndIdsTheWindowWasReadWith)
{
    // The info is fetched after the layer is set, so writing the copy back cannot undo what
    // SetLayer changed in it. A side of 0 allows no docking side.
    auto dockable = [](TGWWindoidPart& w, int32 layer, bool dock, int32 side) {
        w.SetLayer(layer);
        TQRWindowInfo info = w.GetWindowInfo();
        info.dockable = dock;
        w.SetWindowInfo(info);
        if (side)
            w.AllowDockAt(side);
    };
    // Gives the dialog the first count of the two buttons. With standard off it still holds both
    // ids, so a count of 0 or 1 leaves it with an id the panel does not show.
    auto buttons = [](TGWDialogoidPart& d, bool standard, int32 count) {
        const std::vector<TQRString255> titles = {TQRString255("Yes"), TQRString255("No")};
        const std::vector<int32> ids = {int32('yes '), int32('no  ')};
        d.SetButtons({titles.begin(), titles.begin() + count}, {ids.begin(), ids.begin() + count});
        d.SetUseDefault(standard);
        d.SetButtonIDs(standard ? 0 : int32('yes '), standard ? 0 : int32('no  '));
    };
    // The last case shows the rule. The dialog holds 'yes ' and 'no  ' with one button, so the
    // panel shows 'yes ' and 0, and applying it untouched must keep 'no  '. Once 'go  ' is typed
    // into 'OkID' the group is taken as shown, which gives 'go  ' and 0.
    const struct {
        const char* name;
        bool dialog;
        std::function<void(TGWLeafPart&)> read;
        std::function<void(WindowPanels&)> change;
        std::function<std::string(TGWLeafPart&)> value;
        std::string changed;
    } cases[] = {
        {"floating, not dockable", false, [&](TGWLeafPart& p) { dockable(Windoid(p), kGWLayerFloating, false, 0); },
         [](WindowPanels& t) { t.Check('DTop', true); }, Docking,
         Joined(3, 1, true, false, false, false, "TGWDrawerPart")},
        {"a document window with a side", false,
         [&](TGWLeafPart& p) { dockable(Windoid(p), kGWLayerDocument, true, 2); },
         [](WindowPanels& t) { t.Choose('WndK', 2); }, Docking,
         Joined(1, 0, false, false, false, false, "TGWWindoidPart")},
        {"a dialog marked dockable", true, [&](TGWLeafPart& p) { dockable(Windoid(p), kGWLayerDialog, true, 0); },
         [](WindowPanels& t) { t.Choose('WndK', 4); }, Docking,
         Joined(3, 1, false, false, false, false, "TGWDialogoidPart")},
        {"standard buttons, ids 0", true,
         [&](TGWLeafPart& p) { buttons(static_cast<TGWDialogoidPart&>(p), true, 0); },
         [](WindowPanels& t) { t.Check('DefB', false); }, Buttons, Joined(false, "ok", 0, "cancel", 0) + ":"},
        {"own ids, no button", true, [&](TGWLeafPart& p) { buttons(static_cast<TGWDialogoidPart&>(p), false, 0); },
         [](WindowPanels& t) { t.AddButton("Go", 'go  '); }, Buttons,
         Joined(false, "ok", 0, "cancel", 0) + ": Go=" + Str(int32('go  '))},
        {"own ids, one button", true, [&](TGWLeafPart& p) { buttons(static_cast<TGWDialogoidPart&>(p), false, 1); },
         [](WindowPanels& t) { t.TypeCode('OkID', 'go  '); }, Buttons,
         Joined(false, "ok", int32('go  '), "cancel", 0) + ": Yes=" + Str(int32('yes '))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Either call also makes the panel of the matching class, so each case starts with a panel
        // that has loaded nothing.
        c.read(c.dialog ? MakeDialog() : MakeWindoid());
        // Laid out as the editor reads it.
        fPart = ReadPartText(WrittenPart(*fPart.Get()));
        // Taken after fPart was replaced by the tree read back. A reference from before would mean
        // the part that was built by hand.
        TGWLeafPart& part = *fPart.Get();
        // The whole written part is compared, so a change outside the docking and the ids would
        // show as well.
        const std::string read = WrittenPart(part);
        fPanel->LoadFromPart(part);
        // An untouched panel still has to make a command that applies, and the undo below takes
        // that one back.
        ASSERT_TRUE(Apply(part));
        EXPECT_EQ(WrittenPart(part), read) << "an untouched panel";
        Undo();
        // Loaded again so that the user's change starts from the part as it was read.
        fPanel->LoadFromPart(part);
        c.change(*this);
        ASSERT_TRUE(Apply(part));
        EXPECT_EQ(c.value(part), c.changed);
        Undo();
        EXPECT_EQ(WrittenPart(part), read);
    }
}

TEST_F(WindowPanels, TheImageFieldEditsOnlyTheChosenStateAndUncheckedImagesAreKept)
{
    TGWWindoidPart& windoid = MakeWindoid();
    // The states 0 to 3 get the images 100 to 103, so a number tells which state it came from.
    for (int32 state = 0; state < 4; ++state)
        windoid.SetSkinID(state, int16(100 + state));
    fPanel->LoadFromPart(windoid);
    EXPECT_TRUE(BoolOf('Wiod'));
    // After a load the field shows state 0.
    EXPECT_EQ(IntOf('WImg'), 100);
    Choose('WImT', 2);
    EXPECT_EQ(IntOf('WImg'), 102);
    // The -5 belongs to state 2, chosen above. Going to state 1 and back must show it again, so
    // the panel keeps an edit for its state while another one is shown.
    Choose('WImg', -5);
    Choose('WImT', 1);
    EXPECT_EQ(IntOf('WImg'), 101);
    Choose('WImT', 2);
    EXPECT_EQ(IntOf('WImg'), -5);
    EXPECT_EQ(Images(windoid), Joined(100, 101, 102, 103)) << "nothing before the apply";
    // With the box off the apply leaves the part's images alone, the edited one included.
    SetBool('Wiod', false);
    ASSERT_TRUE(Apply(windoid));
    EXPECT_EQ(Images(windoid), Joined(100, 101, 102, 103));
    Undo();
    // The -5 is still in the panel after the apply and its undo, so checking the box again brings
    // it into effect for state 2.
    SetBool('Wiod', true);
    ASSERT_TRUE(Apply(windoid));
    EXPECT_EQ(Images(windoid), Joined(100, 101, -5, 103));
    Undo();
    EXPECT_EQ(Images(windoid), Joined(100, 101, 102, 103));
}

TEST_F(WindowPanels, OnlyTheEditedRootShowsAndTakesTheReadPlacement)
{
    // The editor holds the root, the place and the shown flag that a window is read with. They are
    // kept apart from the part's own position.
    TFakeEditor editor(*fHandler.Get());
    Panel(kGWWindoidPartClassName);
    fPanel->SetEditor(&editor);
    TTree tree = BuildTree({kGWNodePartClassName, 'root', {0, 0, 400, 300},
                            {{kGWStaticTextPartClassName, 'stat'},
                             {kGWWindoidPartClassName, 'nest', {30, 40, 130, 140}},
                             {kGWStaticTextPartClassName, 'last'}}});
    TTree root = BuildTree({kGWWindoidPartClassName, 'wind', {10, 10, 210, 130}});
    // The windoid sits between two siblings, so a change of its place among them would show.
    auto& nested = Windoid(*static_cast<TGWNodePart&>(*tree.Get()).GetChildAt(1));
    auto position = [](TGWLeafPart& part) {
        TQRPoint p;
        part.GetPosition(p);
        return Joined(p.x, p.y, part.IsShownFlag());
    };
    // Unlike the root's own 10, 10, so the numbers in the panel tell which of the two places they
    // come from.
    editor.readPosition = {300, 200};
    editor.readShown = false;

    // The root: its canvas place stays, the read placement takes what was typed.
    editor.root = root.Get();
    fPanel->LoadFromPart(*root.Get());
    EXPECT_EQ(Joined(IntOf('PosX'), IntOf('PosY'), BoolOf('Shwn')), Joined(300, 200, false));
    SetInt('PosX', 320);
    SetInt('PosY', 210);
    SetBool('Shwn', true);
    const std::string canvas = position(*root.Get());
    // The editor is passed along because the typed placement is stored in it and not in the root.
    ASSERT_TRUE(Apply(*root.Get(), &editor));
    EXPECT_EQ(position(*root.Get()), canvas);
    EXPECT_EQ(Joined(editor.readPosition.x, editor.readPosition.y, editor.readShown), Joined(320, 210, true));
    Undo();
    EXPECT_EQ(Joined(editor.readPosition.x, editor.readPosition.y, editor.readShown), Joined(300, 200, false));
    Redo();
    EXPECT_EQ(Joined(editor.readPosition.x, editor.readPosition.y, editor.readShown), Joined(320, 210, true));
    // Leaves 300, 200 and hidden in the editor, which the nested windoid's apply is later checked
    // against.
    Undo();

    // A nested windoid of another root: its own place and shown flag, the root's stay.
    editor.root = tree.Get();
    // Shown to begin with, so that unchecking 'Shwn' below is a real change.
    nested.SetShown(true, false);
    // Its frame laid out as a read windoid has it.
    nested.LayoutFrameParts();
    // Set after the frame is laid out, so the panel reads 30, 40 whatever the layout did to the
    // position.
    nested.SetPosition({30, 40}, false, false);
    fPanel->LoadFromPart(nested);
    EXPECT_EQ(Joined(IntOf('PosX'), IntOf('PosY')), Joined(30, 40));
    SetInt('PosX', 60);
    SetBool('Shwn', false);
    // Item 4 is layer 3. It goes into the same apply as the move, so a shift caused by the new
    // frame would add to the typed one and be seen.
    SetInt('WndK', 4);
    // The content, which the part stream writes, in the tree's coordinates: the new layer's
    // frame is laid around it, so only the typed move changes it.
    const TQRRect read = ContentInParent(nested);
    TQRRect moved = read;
    // The typed x goes from 30 to 60 and y stays, so the content moves by 30 and 0.
    moved.Offset(30, 0);
    ASSERT_TRUE(Apply(nested, &editor));
    EXPECT_EQ(ContentInParent(nested), moved);
    EXPECT_FALSE(nested.IsShownFlag());
    EXPECT_EQ(Joined(editor.readPosition.x, editor.readPosition.y, editor.readShown), Joined(300, 200, false));
    EXPECT_EQ(static_cast<TGWNodePart&>(*tree.Get()).GetChildAt(1), &nested) << "its place among its siblings";
    Undo();
    EXPECT_EQ(position(nested), Joined(30, 40, true));
    EXPECT_EQ(ContentInParent(nested), read);
    // One undo takes back the move, the shown flag and the layer together.
    EXPECT_EQ(nested.GetLayer(), kGWLayerDocument);
    EXPECT_EQ(static_cast<TGWNodePart&>(*tree.Get()).GetChildAt(1), &nested);
}

TEST_F(WindowPanels, TheDialogEnablingRuleFollowsTheStandardButtonsAndTheButtonCount)
{
    // Standard buttons, the dialog's own buttons, the ids it holds; the ids shown, and whether
    // the own-button controls are open.
    const struct {
        // The first four fields set up the dialog and the last two are what the id fields must
        // show.
        bool standard;
        int32 buttons;
        int32 ok, cancel;
        int32 shownOK, shownCancel;
    } cases[] = {{true, 0, 0, 0, kGWOKButtonID, kGWCancelButtonID},
                 {true, 2, 'yes ', 'no  ', kGWOKButtonID, kGWCancelButtonID},
                 {false, 0, 'yes ', 'no  ', 0, 0},
                 {false, 1, 'yes ', 'no  ', 'yes ', 0},
                 {false, 2, 'yes ', 'no  ', 'yes ', 'no  '}};
    // Standard buttons win over the held ids. Without them each id needs a button to count for:
    // with one button 'yes ' is shown and the cancel field shows 0, with none both show 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.standard, c.buttons));
        TGWDialogoidPart& dialog = MakeDialog();
        const std::vector<TQRString255> titles = {TQRString255("Yes"), TQRString255("No")};
        dialog.SetButtons({titles.begin(), titles.begin() + c.buttons}, {int32('yes '), int32('no  ')});
        dialog.SetUseDefault(c.standard);
        dialog.SetButtonIDs(c.ok, c.cancel);
        fPanel->LoadFromPart(dialog);
        EXPECT_EQ(BoolOf('DefB'), c.standard);
        EXPECT_EQ(CodeOf('OkID'), c.shownOK);
        EXPECT_EQ(CodeOf('CnID'), c.shownCancel);
        // These controls open and close together, and the number of buttons has no say in it.
        for (TQRFourCC id : {'OkID', 'CnID', 'BtnL', 'BTtl', 'BtID', 'AddB', 'DelB'})
            EXPECT_EQ(Enabled(id), !c.standard) << std::hex << id;
        EXPECT_EQ(ControlAs<TGWListPart>('BtnL').GetRowCount(), c.buttons);
        // A dialog lives in the dialog layer: no other is offered.
        EXPECT_FALSE(Enabled('WndK'));
    }
    // Checking 'DefB' shows the standard ids at once, and applying stores them with the flag.
    TGWDialogoidPart& dialog = MakeDialog();
    dialog.SetUseDefault(false);
    fPanel->LoadFromPart(dialog);
    EXPECT_TRUE(Enabled('AddB'));
    // The activation makes the panel react before any apply, so the ids and the closed controls
    // can be checked right away.
    Check('DefB', true);
    EXPECT_EQ(CodeOf('OkID'), kGWOKButtonID);
    EXPECT_FALSE(Enabled('AddB'));
    EXPECT_FALSE(Enabled('OkID'));
    ASSERT_TRUE(Apply(dialog));
    // Nothing follows the colon because the dialog has no buttons of its own.
    EXPECT_EQ(Buttons(dialog), Joined(true, "ok", kGWOKButtonID, "cancel", kGWCancelButtonID) + ":");
    Undo();
    EXPECT_EQ(Buttons(dialog), Joined(false, "ok", 0, "cancel", 0) + ":");
}

TEST_F(WindowPanels, AddAndDeleteEditTheDialogsButtonsAtTheSelectedRow)
{
    TGWDialogoidPart& dialog = MakeDialog();
    dialog.SetUseDefault(false);
    fPanel->LoadFromPart(dialog);
    // Stays good through the second load below, which fills the same panel again.
    auto& list = ControlAs<TGWListPart>('BtnL');
    // An empty title or id adds nothing and puts the typing into the field that lacks it.
    AddButton("", 'yes ');
    EXPECT_EQ(list.GetRowCount(), 0);
    // Besides adding nothing, the panel has to move the current target to the title field, and in
    // the next attempt to the id field, since 0 counts as no id.
    EXPECT_EQ(GetCurrentTarget(), &ControlOf('BTtl'));
    AddButton("Yes", 0);
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(GetCurrentTarget(), &ControlOf('BtID'));
    // Without a selection a button is appended; with one it goes in at the selected row.
    AddButton("Yes", 'yes ');
    AddButton("No", 'no  ');
    // Row 1 is "No", so "Maybe" goes in before it and the order becomes Yes, Maybe, No.
    list.SetRowSelected(1, true, false);
    AddButton("Maybe", 'mayb');
    EXPECT_EQ(list.GetRowCount(), 3);
    // Typed once the buttons are there: with three of them both ids count and are stored as typed.
    TypeCode('OkID', 'yes ');
    TypeCode('CnID', 'no  ');
    ASSERT_TRUE(Apply(dialog));
    EXPECT_EQ(Buttons(dialog), Joined(false, "ok", int32('yes '), "cancel", int32('no  ')) + ": Yes=" +
                                   Str(int32('yes ')) + " Maybe=" + Str(int32('mayb')) + " No=" + Str(int32('no  ')));
    // Delete takes the selected row, else the last; the count rule clears the ids it no longer has.
    fPanel->LoadFromPart(dialog);
    // Row 0 is "Yes", so it goes first. The selection is then cleared, and the second press takes
    // the last row, "No", leaving "Maybe".
    list.SetRowSelected(0, true, false);
    Press('DelB');
    list.SelectAll(false, false);
    Press('DelB');
    EXPECT_EQ(list.GetRowCount(), 1);
    // One button is left, so the cancel id becomes 0. The rule goes by the count, which is why the
    // apply below still stores 'yes ' as the OK id.
    EXPECT_EQ(CodeOf('CnID'), 0);
    ASSERT_TRUE(Apply(dialog));
    EXPECT_EQ(Buttons(dialog), Joined(false, "ok", int32('yes '), "cancel", 0) + ": Maybe=" + Str(int32('mayb')));
    // Takes back the second apply alone, so the three buttons stored by the first one return.
    Undo();
    EXPECT_EQ(Buttons(dialog).substr(0, 4), "0 ok");
    EXPECT_EQ(dialog.GetButtonTitles().size(), 3u);
    // Takes back the first apply too, which leaves the dialog as it was made.
    Undo();
    EXPECT_EQ(Buttons(dialog), Joined(false, "ok", 0, "cancel", 0) + ":");
    // Redoes the first apply, hence three buttons and not the one of the second.
    Redo();
    EXPECT_EQ(dialog.GetButtonTitles().size(), 3u);
}

TEST_F(WindowPanels, TheNewButtonsFieldsAndRowsApplyNothingAndAnEmptyDeleteIsSwallowed)
{
    TGWDialogoidPart& dialog = MakeDialog();
    // Without the standard buttons the controls for the dialog's own buttons are open.
    dialog.SetUseDefault(false);
    fPanel->LoadFromPart(dialog);
    // Put above the panel once it is loaded. The count is compared around each press, so earlier
    // activations do not matter.
    TActivationRecorder& recorder = Record();
    // Control, whether the activation goes on to the part editor window.
    const struct {
        TQRFourCC id;
        bool goesOn;
    } cases[] = {{'BTtl', false}, {'BtID', false}, {'BtnL', false}, {'DelB', false},
                 {'AddB', true},  {'DefB', true},  {'OkID', true},  {'WTtl', true}};
    for (const auto& c : cases) {
        // The trace shows the four bytes as they lie in memory, so a little-endian machine prints
        // the letters in reverse.
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.id), 4));
        const int32 before = recorder.activations;
        Press(c.id);
        // 'DelB' is swallowed here because the list is empty, while 'AddB' goes on even though
        // both fields are unfilled.
        EXPECT_EQ(recorder.activations - before, c.goesOn ? 1 : 0);
    }
}

TEST_F(WindowPanels, TheDialogButtonsNumberAppliesUndoesAndRedoes)
{
    // Made directly, since MakeWindoid casts its part to a windoid and this one is a button.
    Panel(kGWDialogButtonPartClassName);
    TTree part = BuildTree({kGWDialogButtonPartClassName, 'dbtn', {10, 10, 110, 26}});
    auto number = [](TGWLeafPart& p) { return Str(static_cast<TGWDialogButtonPart&>(p).GetDialogButtonID()); };
    auto title = [](TGWLeafPart& p) { return std::string(static_cast<TGWTextButtonPart&>(p).GetTitle().Buffer()); };
    // The number is kept in 16 bits, so 65537 - 65536 leaves 1. The last case sets a text button
    // property, which the dialog button's panel has to apply as well.
    ExpectRoundTrips(*this, *part.Get(),
                     {{"RsID", [](TPropertyPanelTest& t) { t.SetInt('RsID', 12); }, number, "12"},
                      {"RsID beyond 16 bits", [](TPropertyPanelTest& t) { t.SetInt('RsID', 65537); }, number, "1"},
                      {"the text button's title", [](TPropertyPanelTest& t) { t.SetText(1, "Later"); }, title,
                       "Later"}});
}

} // namespace
} // namespace VLPropertyPanelTest
