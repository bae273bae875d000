// The plug-ins' own panels: their groups in order from the data file, every control of each
// applied, undone and redone, and what the panels must refuse or keep.
#include "VLPropertyPanelSupport.h"

#include "GWBallonPart.h"
#include "GWCheckboxPart.h"
#include "GWColorPart.h"
#include "GWDialogoidPart.h"
#include "GWListPart.h"
#include "GWNodeReferencePart.h"
#include "GWRadioCluster.h"
#include "GWStaticTextPart.h"
#include "GWTextButtonPart.h"
#include "GWTextPopupPart.h"
#include "VLColorPEP.h"
#include "VLDialogPEP.h"
#include "VLImagePEP.h"
#include "VLListPEP.h"
#include "VLNodeReferencePEP.h"
#include "VLStaticTextPEP.h"
#include "VLTextButtonPEP.h"
#include "VLTextPopupPEP.h"
#include "VLTitledPEP.h"
#include "VLWindowPEP.h"

#include "common/QRResourceTestSupport.h"

namespace VLPropertyPanelTest {
namespace {

// Drives the plug-ins' property panels the way an edit runs: Panel picks the panel for a class,
// fPanel loads its controls from a part, the test changes controls, and Apply turns them into a
// command that Undo and Redo then work on. Results are read from the part, either through its
// getters or as the bytes the part stream writes. Panel has to be called before a part is loaded,
// and the part has to be of the class the panel was made for. The last tests add a fixture that
// keeps one node reference, whose children are loaded from the resource its node ID names.
class PluginPanels : public TPropertyPanelTest {
public:
    // Builds the part through the registry, not through the plug-in, so it has none of the
    // plug-in's defaults such as a starting title. Tests that rely on those call NewPart instead.
    TTree Part(const char* className) { return BuildTree({className, 'part', {10, 10, 110, 40}}); }
};

// The cast is unchecked, so the caller must already know the part's class; a wrong T is undefined
// behavior, not a null result.
template <class T>
T& As(TGWLeafPart& part)
{
    return static_cast<T&>(part);
}

auto TypeText(TQRFourCC control, const char* text)
{
    // The closure keeps the pointer, not a copy of the characters, so the text must outlive it;
    // string literals do.
    return [control, text](TPropertyPanelTest& t) { t.SetText(control, text); };
}
auto TypeInt(TQRFourCC control, int32 value)
{
    return [control, value](TPropertyPanelTest& t) { t.SetInt(control, value); };
}
auto Flip(TQRFourCC control)
{
    // The control is read when the closure runs, after the panel has loaded the part. The value a
    // case expects is therefore the opposite of the part's default: "0" means the flag starts on.
    return [control](TPropertyPanelTest& t) { t.SetBool(control, !t.BoolOf(control)); };
}
std::string ColorText(const TQRRGB48& c)
{
    return Str(c.red) + "," + Str(c.green) + "," + Str(c.blue);
}

TEST_F(PluginPanels, BuildFromTheDataFileWithTheirGroupsInOrder)
{
    struct TCase {
        const char* className;
        std::vector<std::string> groups;
        int32 command;
        // What the part holds before the panel loads it.
        void (*prepare)(TGWLeafPart&) = nullptr;
    };
    // With the standard buttons a dialog's panel shows and applies their ids.
    auto standardIDs = [](TGWLeafPart& p) {
        // The lambda around this captures nothing, which is what lets it convert to the plain
        // function pointer in prepare.
        static_cast<TGWDialogoidPart&>(p).SetButtonIDs(kGWOKButtonID, kGWCancelButtonID);
    };
    // Groups run from the general to the plug-in's own, and a plug-in also shows those of the kind
    // it extends: a dialog has the Window group before Dialog, a dialog button has Text Button
    // before DialogButton. The titles are those of the panels and may differ from the plug-in's
    // display name.
    const TCase cases[] = {
        {kGWBallonPartClassName, {"Leaf Part", "Image", "Node", "Balloon"}, kVLCmdBalloonProperties},
        {kGWNodeReferencePartClassName, {"Leaf Part", "Image", "Node", "Node Reference"},
         kVLCmdNodeReferenceProperties},
        {kGWCheckboxPartClassName, {"Leaf Part", "Checkbox"}, kVLCmdCheckboxProperties},
        {kGWColorPartClassName, {"Leaf Part", "Color Part"}, kVLCmdColorProperties},
        {kGWListPartClassName, {"Leaf Part", "List"}, kVLCmdListProperties},
        {kGWRadioPartClassName, {"Leaf Part", "Radio Button"}, kVLCmdRadioProperties},
        {kGWStaticTextPartClassName, {"Leaf Part", "Static Text"}, kVLCmdStaticTextProperties},
        {kGWTextButtonPartClassName, {"Leaf Part", "Text Button"}, kVLCmdTextButtonProperties},
        {kGWTextPopupPartClassName, {"Leaf Part", "Text Popup"}, kVLCmdTextPopupProperties},
        {kGWWindoidPartClassName, {"Leaf Part", "Image", "Node", "Window"}, kVLCmdWindowPartProperties},
        {kGWDialogoidPartClassName, {"Leaf Part", "Image", "Node", "Window", "Dialog"}, kVLCmdDialogProperties,
         standardIDs},
        {kGWDialogButtonPartClassName, {"Leaf Part", "Text Button", "DialogButton"}, kVLCmdDialogButtonProperties},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(GroupTitles(Panel(c.className)), c.groups);
        TTree part = Part(c.className);
        if (c.prepare)
            c.prepare(*part.Get());
        // Loading comes after prepare, so the controls show the prepared values.
        fPanel->LoadFromPart(*part.Get());
        // An untouched panel still makes a command; its number tells which plug-in's panel made
        // it.
        std::unique_ptr<TVLPropertyCommand> command = MakeCommand(*part.Get());
        ASSERT_TRUE(command);
        EXPECT_EQ(command->number, c.command);
        // Nothing changed: performing and undoing leave the part's bytes.
        const std::string before = WrittenPart(*part.Get());
        // Each control writes back what it loaded. Comparing bytes catches a control that changes
        // its value on the way in and out, even in a field no getter is asked about.
        ASSERT_TRUE(Apply(*part.Get()));
        EXPECT_EQ(WrittenPart(*part.Get()), before);
        Undo();
        EXPECT_EQ(WrittenPart(*part.Get()), before);
    }
}

TEST_F(PluginPanels, EveryOwnControlAppliesUndoesAndRedoes)
{
    struct TPlugin {
        const char* className;
        std::vector<TPropertyCase> cases;
    };
    // These accessors cast without a check, so a case may only use the one for its own plug-in's
    // class. The readers capture them by copy.
    auto list = [](TGWLeafPart& p) -> TGWListPart& { return As<TGWListPart>(p); };
    auto button = [](TGWLeafPart& p) -> const TGWTextButtonPart::TStyle& { return As<TGWTextButtonPart>(p).GetStyle(); };
    auto popup = [](TGWLeafPart& p) -> TGWTextPopupPart& { return As<TGWTextPopupPart>(p); };
    auto text = [](TGWLeafPart& p) -> TGWStaticTextPart& { return As<TGWStaticTextPart>(p); };
    auto color = [](TGWLeafPart& p) -> TGWColorPart& { return As<TGWColorPart>(p); };
    // A case is a label, the change made to the panel, a reader that turns the part's state into
    // text, and the text expected once the change is applied. The expected flags and titles start
    // from the defaults of a part made by the plug-in.
    const std::vector<TPlugin> plugins = {
        {kGWBallonPartClassName,
         {{"BTtl", TypeText('BTtl', "Tip"), [](TGWLeafPart& p) { return std::string(As<TGWBallonPart>(p).GetTitle().Buffer()); },
           "Tip"},
          {"DynS", Flip('DynS'), [](TGWLeafPart& p) { return Str(As<TGWNodePart>(p).IsDynamicallySized()); }, "1"}}},
        {kGWCheckboxPartClassName,
         {{"CTtl", TypeText('CTtl', "Check me"),
           [](TGWLeafPart& p) { return std::string(As<TGWCheckboxPart>(p).GetTitle().Buffer()); }, "Check me"}}},
        {kGWRadioPartClassName,
         {{"title", TypeText(1, "Choose"), [](TGWLeafPart& p) { return std::string(As<TGWRadioPart>(p).GetTitle().Buffer()); },
           "Choose"}}},
        {kGWColorPartClassName,
         {{"DClr", [](TPropertyPanelTest& t) { t.SetColor('DClr', {4, 5, 6}); },
           [=](TGWLeafPart& p) {
               TQRRGB48 c;
               color(p).GetColorValue(c);
               return ColorText(c);
           },
           "4,5,6"},
          {"CClr", Flip('CClr'), [=](TGWLeafPart& p) { return Str(color(p).HasChooser()); }, "0"},
          {"HPop", Flip('HPop'), [=](TGWLeafPart& p) { return Str(color(p).HasPaletteSwatch()); }, "0"},
          // One command carries all three: undo restores them together.
          {"all three",
           [](TPropertyPanelTest& t) {
               t.SetColor('DClr', {7, 8, 9});
               t.SetBool('CClr', false);
               t.SetBool('HPop', false);
           },
           [=](TGWLeafPart& p) {
               // The two digits after the color are the chooser and the palette swatch, so "7,8,9
               // 00" means the new color with both switched off.
               TQRRGB48 c;
               color(p).GetColorValue(c);
               return ColorText(c) + " " + Str(color(p).HasChooser()) + Str(color(p).HasPaletteSwatch());
           },
           "7,8,9 00"}}},
        {kGWListPartClassName,
         {{"1 single", Flip(1), [=](TGWLeafPart& p) { return Str(list(p).IsSingleSelection()); }, "0"},
          {"2 multiple", Flip(2), [=](TGWLeafPart& p) { return Str(list(p).IsMultipleSelection()); }, "1"},
          {"3 disjoint", Flip(3), [=](TGWLeafPart& p) { return Str(list(p).IsDisjointSelection()); }, "1"},
          {"4 drag change", Flip(4), [=](TGWLeafPart& p) { return Str(list(p).IsDragChange()); }, "1"},
          {"5 custom", Flip(5), [=](TGWLeafPart& p) { return Str(list(p).IsCustom()); }, "1"},
          {"6 drag and drop", Flip(6), [=](TGWLeafPart& p) { return Str(list(p).IsDragDrop()); }, "1"},
          {"7 row height", TypeInt(7, 22), [=](TGWLeafPart& p) { return Str(list(p).GetCellHeight()); }, "22"}}},
        {kGWStaticTextPartClassName,
         {{"text", TypeText(1, "Two\rlines"), [=](TGWLeafPart& p) { return std::string(text(p).GetText().Buffer()); },
           "Two\rlines"},
          {"Wrap", Flip('Wrap'), [=](TGWLeafPart& p) { return Str(text(p).GetWrap()); }, "1"},
          {"TxtC", [](TPropertyPanelTest& t) { t.SetColor('TxtC', {100, 200, 300}); },
           [=](TGWLeafPart& p) { return ColorText(text(p).GetFillColor().color); }, "100,200,300"},
          {"TJst", [](TPropertyPanelTest& t) { VLShowRadio(t.ControlAs<TGWRadioCluster>('TJst'), 4); },
           [=](TGWLeafPart& p) { return Str(text(p).GetJustification()); }, "4"},
          // A new static text's justification is 8: its radio stays beside the truncation.
          {"TCut", [](TPropertyPanelTest& t) { VLShowRadio(t.ControlAs<TGWRadioCluster>('TCut'), 'CtRt'); },
           [=](TGWLeafPart& p) { return Str(text(p).GetJustification()); }, Str(8 | 0x20)}}},
        {kGWTextButtonPartClassName,
         {{"title", TypeText(1, "OK"), [](TGWLeafPart& p) { return std::string(As<TGWTextButtonPart>(p).GetTitle().Buffer()); },
           "OK"},
          {"empty title", TypeText(1, ""),
           [](TGWLeafPart& p) { return std::to_string(As<TGWTextButtonPart>(p).GetTitle().GetByteLength()); }, "0"},
          {"2 outline", Flip(2), [=](TGWLeafPart& p) { return Str(button(p).outline); }, "1"},
          {"3 return", Flip(3), [=](TGWLeafPart& p) { return Str(button(p).isReturn); }, "1"},
          {"4 escape", Flip(4), [=](TGWLeafPart& p) { return Str(button(p).isEscape); }, "1"},
          {"5 first", Flip(5), [=](TGWLeafPart& p) { return Str(button(p).first); }, "1"},
          // The fifth flag alone: the title stays.
          {"6 bold",
           Flip(6), [](TGWLeafPart& p) {
               // The title is read along with the flag: "1 Button" is bold on with the title the
               // plug-in gave the part, so a write of the flag that touched the title would show.
               auto& b = As<TGWTextButtonPart>(p);
               return Str(b.GetStyle().bold) + " " + b.GetTitle().Buffer();
           },
           "1 Button"}}},
        {kGWTextPopupPartClassName,
         {{"PopT", TypeText('PopT', "Pick"), [=](TGWLeafPart& p) { return std::string(popup(p).GetTitle().Buffer()); },
           "Pick"},
          {"MnID", TypeInt('MnID', kVLChopMenuID), [=](TGWLeafPart& p) { return Str(popup(p).GetMenuID()); },
           Str(kVLChopMenuID)},
          // 16 bits in the part.
          {"MnID above 32767", TypeInt('MnID', 40000), [=](TGWLeafPart& p) { return Str(popup(p).GetMenuID()); },
           "-25536"},
          {"DrwS", Flip('DrwS'), [=](TGWLeafPart& p) { return Str(popup(p).DrawsChosen()); }, "0"},
          {"MnuT", Flip('MnuT'), [=](TGWLeafPart& p) { return Str(popup(p).UsesMenuTitle()); }, "1"}}},
    };
    for (const TPlugin& plugin : plugins) {
        SCOPED_TRACE(plugin.className);
        Panel(plugin.className);
        TTree part = Part(plugin.className);
        TQRCountedPtr<TGWLeafPart> made;
        // The part under test must come from the plug-in, because expected texts such as "1
        // Button" contain its defaults.
        VLFindPluginDescriptor(plugin.className)->NewPart('part', &made);
        ExpectRoundTrips(*this, *made.Get(), plugin.cases);
        // No TTree holds this part, so it is detached by hand before its pointer goes.
        made->Detach();
    }
}

TEST_F(PluginPanels, StaticTextJustificationGoesThroughTheTwoClusters)
{
    // A justification number holds two choices, each shown by its own cluster: the low bits 1, 2,
    // 4 and 8 for TJst, and 0x10, 0x20 and 0x40 for TCut. The clusters can show only one choice
    // each, so applied may differ from just.
    struct TCase {
        int32 just;
        TQRFourCC justRadio;
        TQRFourCC cutRadio;
        int32 applied;
    };
    // In 3 the bits 1 and 2 are both set; radio 2, which stands for 1, is chosen, so 1 is written
    // and the 2 is lost. In 0x50 the 0x40 wins over the 0x10, which leaves CtLf and 0x40. 0x12 has
    // one bit of each kind and survives whole.
    const TCase cases[] = {
        {0x12, 3, 'CtCn', 0x12},
        {3, 2, 'CtNo', 1},
        {0x50, 0, 'CtLf', 0x40},
        // No justification bit: no radio, and the apply writes 0 for it.
        {0, 0, 'CtNo', 0},
        {0x20, 0, 'CtRt', 0x20},
        {8, 5, 'CtNo', 8},
    };
    Panel(kGWStaticTextPartClassName);
    TTree part = Part(kGWStaticTextPartClassName);
    auto& text = As<TGWStaticTextPart>(*part.Get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.just);
        // The same part serves all cases, so the value is set afresh before each load.
        text.SetJustification(c.just);
        fPanel->LoadFromPart(text);
        EXPECT_EQ(VLChosenRadio(ControlAs<TGWRadioCluster>('TJst')), c.justRadio);
        EXPECT_EQ(VLChosenRadio(ControlAs<TGWRadioCluster>('TCut')), c.cutRadio);
        // No control is touched between load and apply, so the new value comes only from the
        // radios chosen while loading.
        ASSERT_TRUE(Apply(text));
        EXPECT_EQ(text.GetJustification(), c.applied);
        Undo();
        // Undo must restore the number as it was, including bits the radios could not show: 3
        // comes back as 3, not as the applied 1.
        EXPECT_EQ(text.GetJustification(), c.just);
    }
}

TEST_F(PluginPanels, ListRowHeightsBelowOneAreRefused)
{
    Panel(kGWListPartClassName);
    TTree part = Part(kGWListPartClassName);
    for (int32 height : {0, -3}) {
        SCOPED_TRACE(height);
        // The recorder is made anew for each height, so the count of one alert belongs to that
        // height alone.
        TGWAlertRecorder alerts;
        const std::string before = WrittenPart(*part.Get());
        // Reloading replaces the refused height of the previous round with the part's own.
        fPanel->LoadFromPart(*part.Get());
        SetInt(7, height);
        // A refusal gives no command at all, so there is nothing to perform or undo and the part's
        // bytes stay as they were.
        EXPECT_FALSE(MakeCommand(*part.Get()));
        EXPECT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(WrittenPart(*part.Get()), before);
    }
}

TEST_F(PluginPanels, TextPopupMenuTitleTurnsItsOwnTitleOffAndUndoBringsItBack)
{
    Panel(kGWTextPopupPartClassName);
    TQRCountedPtr<TGWLeafPart> made;
    VLFindPluginDescriptor(kGWTextPopupPartClassName)->NewPart('popu', &made);
    auto& popup = As<TGWTextPopupPart>(*made.Get());
    TQRFontSpec style = popup.GetTextStyle();
    // A size set here lets the test see that taking the title from the menu, and undoing that,
    // leaves the text style alone.
    style.SetSize(17);
    popup.SetTextStyle(style);
    fPanel->LoadFromPart(popup);
    EXPECT_TRUE(ControlOf('PopT').IsEnabled());

    // As a click on the box: its value, then its activation.
    auto& useMenuTitle = ControlAs<TGWCheckboxPart>('MnuT');
    useMenuTitle.SetBoolValue(true, true);
    useMenuTitle.NotifyActivated();
    // The title field follows the check box at once, before anything is applied to the part.
    EXPECT_FALSE(ControlOf('PopT').IsEnabled());
    SetInt('MnID', kVLChopMenuID);
    ASSERT_TRUE(Apply(popup));
    // The title now comes from the menu whose ID was set above, although nothing was typed into
    // the title control.
    EXPECT_STREQ(popup.GetTitle().Buffer(), "Chop");
    EXPECT_EQ(popup.GetTextStyle().GetSize(), 17);
    Undo();
    // Undo restores the title and the flag together; "Popup" is the title the plug-in gave the new
    // part.
    EXPECT_STREQ(popup.GetTitle().Buffer(), "Popup");
    EXPECT_FALSE(popup.UsesMenuTitle());
    EXPECT_EQ(popup.GetTextStyle().GetSize(), 17);
    Redo();
    EXPECT_STREQ(popup.GetTitle().Buffer(), "Chop");
    useMenuTitle.SetBoolValue(false, true);
    useMenuTitle.NotifyActivated();
    // Clearing the box frees the title field again. This is the panel's state only, as no apply
    // follows and the part keeps "Chop".
    EXPECT_TRUE(ControlOf('PopT').IsEnabled());
    made->Detach();
}

// The children of a node reference, by their ids.
std::string ChildIDs(TGWNodePart& node)
{
    // Each ID is written as a decimal number with a semicolon after it, the last one included, in
    // child order. A node without children gives an empty string.
    std::string ids;
    for (uint32 i = 0; i < node.GetChildCount(); ++i)
        ids += Str(int32(node.GetChildAt(i)->GetID())) + ";";
    return ids;
}

class NodeReferencePanel : public PluginPanels {
public:
    void SetUp() override
    {
        // The base fixture prepares the registry and the data file, which the panel and the
        // reference built next depend on.
        PluginPanels::SetUp();
        Panel(kGWNodeReferencePartClassName);
        fReference = Part(kGWNodeReferencePartClassName);
    }
    void TearDown() override
    {
        // Assigning an empty tree lets go of the reference while the registry and the data file
        // are still there; the base TearDown clears both.
        fReference = TTree();
        PluginPanels::TearDown();
    }
    TGWNodeReferencePart& Reference() { return As<TGWNodeReferencePart>(*fReference.Get()); }

    TTree fReference;
};

TEST_F(NodeReferencePanel, AnotherIDReplacesTheChildrenAndUndoLoadsTheFormerOne)
{
    TFakeEditor editor(*fHandler.Get());
    // Setting the ID loads the node at once, as the child count below shows, so the bytes kept in
    // former belong to a reference that is already filled.
    Reference().SetNodeID(151);
    const std::string former = WrittenPart(Reference());
    ASSERT_EQ(Reference().GetChildCount(), 1u);
    fPanel->LoadFromPart(Reference());
    EXPECT_EQ(IntOf('NPRI'), 151);
    SetInt('NPRI', 10011);
    ASSERT_TRUE(Apply(Reference(), &editor));
    EXPECT_EQ(Reference().GetNodeID(), 10011);
    // The skip row's node holds its check box 'skip'.
    ASSERT_EQ(Reference().GetChildCount(), 1u);
    EXPECT_TRUE(Reference().FindPartByID('skip'));
    // The editor passed to Apply must be told to load exactly once for the exchange of children.
    EXPECT_EQ(editor.editorLoads, 1);
    Undo();
    EXPECT_EQ(Reference().GetNodeID(), 151);
    // The child of 10011 must be gone and that of 151 loaded again: 'skip' is found only in the
    // first, 'DynS' in the second.
    EXPECT_FALSE(Reference().FindPartByID('skip'));
    EXPECT_TRUE(Reference().FindPartByID('DynS'));
    EXPECT_EQ(WrittenPart(Reference()), former);

    // 16 bits in the part.
    fPanel->LoadFromPart(Reference());
    // 40000 does not fit a signed 16-bit number and wraps to 40000 - 65536 = -25536. Loading again
    // shows the stored number, not the one typed.
    SetInt('NPRI', 40000);
    ASSERT_TRUE(Apply(Reference()));
    EXPECT_EQ(Reference().GetNodeID(), -25536);
    fPanel->LoadFromPart(Reference());
    EXPECT_EQ(IntOf('NPRI'), -25536);
}

TEST_F(NodeReferencePanel, AReferenceBackToANodeBeingLoadedGetsNoChild)
{
    // 'Node' 5000 holds a reference to 5000 itself.
    constexpr int16 kLooping = 5000;
    TTree looping = BuildTree({kGWNodePartClassName, 'loop', {0, 0, 60, 60},
                               {{kGWNodeReferencePartClassName, 'back', {0, 0, 50, 50}}}});
    // The ID is set before the tree is written, so the bytes stored as node 5000 already point
    // back to 5000.
    As<TGWNodeReferencePart>(*static_cast<TGWNodePart*>(looping.Get())->GetChildAt(0)).SetNodeID(kLooping);
    // The process ID in the name keeps test processes that run at the same time from sharing the
    // file.
    const std::string path = testing::TempDir() + "looping-node-" + std::to_string(getpid()) + ".rsr";
    QRResourceTest::WriteBytes(path, QRResourceTest::BuildRaw({{kGWTypeNode, kLooping, 0, std::nullopt,
                                                                WrittenPart(*looping.Get())}}));
    std::unique_ptr<TQRResourceFile> file = QRResourceTest::Open(path, false);
    {
        // The guard works with a bare pointer to the file, so its scope ends before file is reset
        // below.
        RestoreResourceChainTop chain(file.get());
        fPanel->LoadFromPart(Reference());
        SetInt('NPRI', kLooping);
        ASSERT_TRUE(Apply(Reference()));
    }
    // The reference holds 'Node' 5000 once; the reference inside it, back to 5000, holds nothing.
    ASSERT_EQ(ChildIDs(Reference()), Str(int32('loop')) + ";");
    // The cast gives null both when no part has this ID and when the part is of another class, so
    // the assertion covers both.
    auto* inner = dynamic_cast<TGWNodeReferencePart*>(Reference().FindPartByID('back'));
    ASSERT_TRUE(inner);
    // Loading stops at the second level: the outer reference gets 'loop', and 'back' inside it
    // stays empty, where following it would never end.
    EXPECT_EQ(inner->GetChildCount(), 0u);
    Undo();
    // The reference had no children before the apply, so undo has to leave it empty again.
    EXPECT_EQ(Reference().GetChildCount(), 0u);
    // The file is closed before its path is removed.
    file.reset();
    std::remove(path.c_str());
}

} // namespace
} // namespace VLPropertyPanelTest
