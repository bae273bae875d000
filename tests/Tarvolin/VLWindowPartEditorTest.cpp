// The visual part editor opened from a resource file's entries in the headless program: reading
// and writing trees, refusing bad ones, the menus, commands and messages, the selection and its
// frames, and what the editor asks of its support windows (fakes here).
#include "VLPartTreeComparer.h"
#include "VLWindowPartEditorFixture.h"

#include "editors/VLPartTreeSupport.h"
#include "editors/VLWindowPartValues.h"

#include "GWApplication.h"
#include "GWClipboard.h"
#include "GWMenu.h"
#include "GWMenuBar.h"
#include "GWMenuItemPart.h"
#include "GWPopupMenuWindoid.h"
#include "GWRectPart.h"
#include "GWTextButtonPart.h"
#include "GWWindoidPart.h"
#include "QRColorScheme.h"
#include "QRMemMgr.h"
#include "QRMenuBase.h"
#include "QRRegion.h"
#include "QRResourceFile.h"
#include "VLPartLookup.h"
#include "VLPartEditingCommands.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPartEditorServices.h"
#include "VLPartEditorWindow.h"
#include "VLPropertyEditorAccess.h"
#include "VLFontPalette.h"
#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "VLWindowPEP.h"
#include "VLWindowPartEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <random>

namespace {

using namespace VLPartEditorTest;
using namespace VLDocumentTest;
using VLPartTreeTest::BuildTree;
using VLPartTreeTest::TPartSpec;
using VLPartTreeTest::TreeDifferences;

// Replaces left to right and returns the changed copy. A text without a match comes back as it was
// and nothing reports it, so a test case built with a misspelt search string would run on the
// unaltered tree.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // string is not replaced again. The searched string must not be empty: find would then match
    // at each position and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// ---- Reading and writing ------------------------------------------------------------------------

TEST_F(VLWindowPartEditorTest, TreesOpenAndAreWrittenBackAsReadWithTheirPlaceAndShownFlag)
{
    // One child with an editor plug-in and one container without, so the same tree shows both ways
    // a class can be read. It is used again after the loop to look at how the container was kept.
    TPartSpec unknownContainer = {"TGWNodePart",
                                  'grp1',
                                  {0, 0, 200, 200},
                                  {{"TGWSolidColorPart", 'fill', {0, 0, 50, 50}}, {"TGWRectPart", 'rect', {60, 0, 80, 20}}}};
    const std::string windoid = TextOf(WindowSpec(), false);
    // The class is named twice in the text. Both names have to change, since a reader that finds
    // the one unknown or unsuitable could still go by the other and the case would not be about a
    // platform window.
    const std::string platformWindow =
        Replaced(Replaced(windoid, "ClsN \"TGWWindoidPart\"", "ClsN \"TGWWindow\""), "RClN \"TGWWindoidPart\"",
                 "RClN \"TGWWindow\"");
    struct TCase {
        const char* what;
        TQRFourCC type;
        std::string bytes;
        bool shown;
    } cases[] = {
        {"a hidden windoid", kGWTypeWindow, windoid, false},
        {"a dialogoid", kGWTypeDialog,
         TextOf({"TGWDialogoidPart", 'dlog', {70, 80, 370, 380}, {{"TGWTextButtonPart", 'OK  ', {10, 10, 60, 30}}}}),
         false},
        {"a node with a class without plug-in", kGWTypeNode, TextOf(unknownContainer), true},
        {"a platform window", kGWTypeWindow, platformWindow, false},
    };
    // Each case reads the bytes on their own for the expected place and flag, opens them in the
    // editor, saves them unchanged and compares. It then takes the editor and its document down,
    // so that the next case starts with nothing open.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TQRPoint read;
        bool readShown = false;
        {
            // The expected values come from a second reading outside the editor, because the
            // editor moves its root after reading. This tree is gone at the end of the block,
            // before the window opens.
            GWTest::TTree tree = VLPartTreeTest::ReadForEditing(c.bytes);
            tree->GetPosition(read);
            readShown = tree->IsShownFlag();
        }
        // A check of the test's own data: if the resource already stood at (10, 10), the checks
        // below could not tell the place that was read from the place the editor gives the root.
        EXPECT_NE(read, (TQRPoint{10, 10}));
        TVLWindowPartEditorInterface& window = OpenWindow(c.type, c.bytes);
        ASSERT_TRUE(window.GetRoot());
        EXPECT_EQ(window.GetReadPosition(), read);
        EXPECT_EQ(window.GetReadShown(), readShown);
        EXPECT_EQ(readShown, c.shown);
        TQRPoint placed;
        window.GetRoot()->GetPosition(placed);
        EXPECT_EQ(placed, (TQRPoint{10, 10})) << "the root sits at (10, 10) in the editor";
        EXPECT_TRUE(window.GetRoot()->IsShownFlag());
        EXPECT_EQ(dynamic_cast<TGWBaseWindow*>(window.GetRoot()) != nullptr, c.type != kGWTypeNode)
            << "windows and dialogs come in as windoids";
        EXPECT_EQ(window.GetRoot()->GetWindow(), window.GetWindow()) << "not a platform window of its own";
        // The root now stands at the editor's place and is shown, yet the written bytes must hold
        // the place and flag that were read. An empty difference therefore shows that writing puts
        // the read values in for the time of the write.
        EXPECT_TRUE(TreeDifferences(c.bytes, Saved()).empty());
        EXPECT_EQ(window.GetHistoryCount(), 0u);
        // Cleared first, so that a GetPosition that left its argument alone could not pass on the
        // value from before the save.
        placed = {};
        window.GetRoot()->GetPosition(placed);
        EXPECT_EQ(placed, (TQRPoint{10, 10})) << "back in the editor's place after the write";
        // The editor closes first and the queue runs, so that work posted by closing is done while
        // the document still exists. Only then does the fixture let go of the window and the
        // documents; the second run of the queue does the same for what closing the documents
        // posts.
        fEntry->CloseEditor();
        fApplication->RunQueue();
        fWindow = nullptr;
        for (auto& document : fDocuments)
            document->CloseAllWindows();
        fDocuments.clear();
        fApplication->RunQueue();
    }
    // One description per part, the root first: index 1 is the container 'fill', index 2 the
    // rectangle. The count is asserted before the indexing, since a dropped child would otherwise
    // be read past the end.
    const std::vector<std::string> kept = VLPartTreeTest::DescribeBytes(TextOf(unknownContainer));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NE(kept[1].find("TGWSolidColorPart/TGWNodePart"), std::string::npos)
        << "a container without plug-in is a plain node keeping its registry name: " << kept[1];
}

TEST_F(VLWindowPartEditorTest, TheEditingReaderGivesPlugInClassesOrPlainPartsAndBuildsNothingElse)
{
    const std::string rect = TextOf({"TGWRectPart", 'part'});
    const std::string fill = TextOf({"TGWSolidColorPart", 'part'});
    const std::string windoid = TextOf({"TGWWindoidPart", 'part', {0, 0, 100, 100}});
    // madeClass is the class of the object that was built, registryName the name it carries for
    // writing. The two differ when the reader stands in another class, and the name must survive
    // that or saving would change the resource.
    struct TCase {
        const char* what;
        std::string text;
        const char* madeClass;
        const char* registryName;
    } cases[] = {
        {"a plug-in's registry name", rect, "TGWRectPart", "TGWRectPart"},
        {"a plug-in's class name alone", Replaced(rect, "ClsN \"TGWRectPart\"", "ClsN \"TMyRect\""), "TGWRectPart",
         "TMyRect"},
        {"a container without plug-in", fill, "TGWNodePart", "TGWSolidColorPart"},
        {"a program window", Replaced(windoid, "ClsN \"TGWWindoidPart\"", "ClsN \"TVLWindowPartEditorInterface\""),
         "TGWWindoidPart", "TVLWindowPartEditorInterface"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        GWTest::TTree tree = VLPartTreeTest::ReadForEditing(c.text);
        ASSERT_TRUE(tree);
        EXPECT_STREQ(tree->GetClassName(), c.madeClass);
        EXPECT_STREQ(tree->GetRegistryName().Buffer(), c.registryName);
        // The last case names the editor window's own class. Reading resource data must not build
        // a live editor from it, so the result is a plain windoid that merely keeps the name.
        EXPECT_EQ(dynamic_cast<TVLWindowPartEditorInterface*>(tree.Get()), nullptr);
    }
    EXPECT_FALSE(fSupport.editorWindowShown) << "reading built no editor window";
}

TEST_F(VLWindowPartEditorTest, UnreadableBytesCloseTheWindowAlertAndLeaveTheEntryAsItWas)
{
    // The registrar's address is remembered before the first attempt. Finding the same address
    // after each refusal shows that the registration was put back on the failing path as well, not
    // just after a tree that could be read.
    const TGWPartRegistrar* platform = TGWPartRegistry::Find("TGWWindow", true);
    const std::string good = TextOf(WindowSpec());
    // Changing one of the two class names is not enough to make a part unreadable, since the
    // reader can go by the other. The second replacement takes that way out too.
    const std::string unknown = Replaced(good, "ClsN \"TGWStaticTextPart\"", "ClsN \"TNoSuchPart\"");
    const std::string unknownBoth = Replaced(unknown, "RClN \"TGWStaticTextPart\"", "RClN \"TNoSuchPart\"");
    // Four ways to fail: a class nobody knows, a tree cut in the middle, a part that ends right
    // after its opening brace, and no bytes at all. All are expected to end in the same code, the
    // same single alert and the same untouched entry.
    for (const std::string& bytes : {unknownBoth, good.substr(0, good.size() / 2), std::string("PCls {"), std::string()}) {
        SCOPED_TRACE(bytes.substr(0, 60));
        fAlerts.alerts.clear();
        EXPECT_EQ(Open(kGWTypeWindow, bytes), kQRErrUserCancelled);
        EXPECT_EQ(fEntry->GetEditor(), nullptr);
        EXPECT_EQ(fWindow.Get(), nullptr);
        ASSERT_EQ(fAlerts.alerts.size(), 1u);
        EXPECT_EQ(fAlerts.alerts[0].texts[0], "Unable to edit this resource visually, try the textual editor.");
        EXPECT_EQ(Bytes(fEntry->GetData(), fEntry->GetSize()), bytes) << "the entry keeps its bytes";
        EXPECT_FALSE(TGWPartRegistry::GetReaderFactory()) << "the plain reader is back";
        EXPECT_EQ(TGWPartRegistry::Find("TGWWindow", true), platform) << "the platform window is creatable again";
        EXPECT_FALSE(fSupport.editorWindowShown) << "a refused tree brings up no support window";
        // The refused editor is gone but its document is still open. It is closed here so that the
        // next bytes meet the same starting state and the checks on the entry and window speak of
        // the new attempt.
        for (auto& document : fDocuments)
            document->CloseAllWindows();
        fDocuments.clear();
        fApplication->RunQueue();
    }
}

TEST_F(VLWindowPartEditorTest, RevertKeepsTheEditorOpenWithTheResourceBytesAndNoHistory)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    EXPECT_TRUE(fSupport.editorWindowShown);
    EXPECT_EQ(fSupport.paletteShows, 1);
    // The static text is deleted first, so that the revert has something to bring back and a
    // history and change count to clear. Without an edit the checks below would hold even if
    // Revert did nothing.
    window.SelectPart(&Part('sta1'), true);
    Command(1106);
    EXPECT_EQ(window.GetRoot()->FindPartByID('sta1'), nullptr);
    auto* editor = dynamic_cast<TVLWindowPartEditor*>(fEntry->GetEditor());
    ASSERT_NE(editor, nullptr);
    // The exception is caught so that the failure message carries its code, file and line, which
    // the test framework would not print for this type by itself.
    try {
        editor->Revert();
    } catch (const TQRException& e) {
        FAIL() << std::hex << e.GetCode() << " " << e.GetFile() << ":" << std::dec << e.GetLine();
    }
    fApplication->RunQueue();
    ASSERT_EQ(fEntry->GetEditor(), editor) << "the editor stays open";
    // Revert builds a new editor window inside the same editor, so the window has to be asked for
    // again. The reference taken at the top still means the old one, which fWindow keeps alive
    // while it is compared and checked for closing.
    TVLWindowPartEditorInterface* fresh = editor->GetPartWindow();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, fWindow.Get());
    EXPECT_TRUE(fWindow->IsClosing()) << "the old window closed";
    // From here the fixture works on the new window. The old one had to be checked before this
    // line, since this lets go of the fixture's hold on it.
    fWindow = fresh;
    EXPECT_NE(fresh->GetRoot()->FindPartByID('sta1'), nullptr);
    EXPECT_EQ(fresh->GetHistoryCount(), 0u);
    EXPECT_EQ(editor->GetChangeCount(), 0);
    EXPECT_TRUE(TreeDifferences(fBytes, Saved()).empty());
}

// ---- Menus and commands -------------------------------------------------------------------------

TEST_F(VLWindowPartEditorTest, TheNewPartSubmenusTakeFivePlugInsEachFromGroupTwo)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    // Installs the menus on the given bar and returns id and item count per submenu, stopping at
    // the first submenu without items. On the way it checks the numbering: commands run on across
    // submenus in steps of five, so item 2 of 1203 is the base plus 2 * 5 + 1, that is base + 11.
    auto groups = [&](TMenuBarScope& scope) {
        window.InstallMenus(*scope.bar.Get());
        std::vector<std::pair<std::string, int32>> out;
        for (int16 id = kVLNewPartFirstSubmenuID; id < kVLNewPartFirstSubmenuID + 8; ++id) {
            const int16 count = scope.bar->CountItems(id);
            if (count <= 0)
                break;
            for (int32 item = 1; item <= count; ++item) {
                int32 command = 0;
                EXPECT_TRUE(scope.bar->GetItemCommand(id, item, command));
                EXPECT_EQ(command, kVLCmdNewPartBase + (id - kVLNewPartFirstSubmenuID) * 5 + item - 1);
            }
            TGWMenuPtr submenu;
            out.emplace_back(std::to_string(id), count);
        }
        return out;
    };
    {
        TMenuBarScope scope;
        const auto found = groups(scope);
        // Five full submenus and a last one of three make 28 plug-ins. Adding a plug-in to the
        // group changes the last count, and a thirty-first would start submenu 1207.
        const std::vector<std::pair<std::string, int32>> expected = {{"1201", 5}, {"1202", 5}, {"1203", 5},
                                                                     {"1204", 5}, {"1205", 5}, {"1206", 3}};
        EXPECT_EQ(found, expected);
        TQRString255 text;
        EXPECT_TRUE(scope.bar->GetCommandText(kVLCmdShowPartIDs, text)) << "the Layout menu came from the data file";
        EXPECT_TRUE(scope.bar->GetCommandText(1110, text)) << "the Edit menu is on the bar";
    }
    // The descriptor list is emptied and then filled by nothing but constructing twelve
    // descriptors, so a descriptor enters itself in the list. Twelve are split 5, 5 and 2, which
    // shows that the submenus follow the list and not a built-in number. A new bar is used, since
    // the first still holds the earlier submenus.
    VLResetPluginDescriptors();
    std::vector<std::unique_ptr<TVLPluginDescriptor>> twelve;
    for (int32 i = 0; i < 12; ++i)
        twelve.push_back(std::make_unique<TVLPluginDescriptor>());
    {
        TMenuBarScope scope;
        const std::vector<std::pair<std::string, int32>> expected = {{"1201", 5}, {"1202", 5}, {"1203", 2}};
        EXPECT_EQ(groups(scope), expected);
    }
    twelve.clear();
}

TEST_F(VLWindowPartEditorTest, ViewOptionsToggleTheirCheckMarksAndSetupMenusShowsThem)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    TMenuBarScope scope;
    window.InstallMenus(*scope.bar.Get());
    // The disabling and the enabled query used below work on the current menu bar, so the test's
    // bar must be the current one before the first mark is read.
    QRSetMenuBar(scope.bar.Get());
    // Each reading disables all menus and then lets the window set them up again. An item found
    // enabled was therefore enabled by SetupMenus in this very call, and the check mark is the one
    // it has just set, not one left from an earlier reading.
    auto mark = [&](int32 command) {
        QRDisableAllMenus();
        window.SetupMenus();
        TGWMenuPtr item;
        EXPECT_TRUE(scope.Menu().FindItemByCommand(command, item)) << command;
        EXPECT_TRUE(item && item->IsEnabled()) << command;
        return item && item->IsChecked();
    };
    // Each option goes from off to on and back to off, so it leaves nothing behind for the next
    // one. This matters for the test mode, which would otherwise still be on when the edit mode is
    // checked below.
    for (int32 command : {kVLCmdShowPartIDs, kVLCmdOption22004, kVLCmdOption22005, kVLCmdShowOutlines, kVLCmdTestMode}) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(mark(command));
        Command(command);
        EXPECT_TRUE(mark(command));
        Command(command);
        EXPECT_FALSE(mark(command)) << "twice is back at the start";
    }
    // The palette starts out shown, so its marks are expected in the opposite order: on, off, on.
    EXPECT_TRUE(mark(kVLCmdShowPartPalette)) << "shown at open";
    Command(kVLCmdShowPartPalette);
    EXPECT_FALSE(mark(kVLCmdShowPartPalette));
    Command(kVLCmdShowPartPalette);
    EXPECT_TRUE(mark(kVLCmdShowPartPalette));
    EXPECT_TRUE(window.IsEditMode());
    // Everything is disabled and set up once more, so an enabled command was enabled by the
    // window. The reserved command stays disabled because SetupMenus leaves it alone.
    QRDisableAllMenus();
    window.SetupMenus();
    EXPECT_FALSE(QRIsMenuCommandEnabled(kVLCmdReserved22009));
    EXPECT_TRUE(QRIsMenuCommandEnabled(kVLCmdSelectByID));
}

TEST_F(VLWindowPartEditorTest, EditCommandsChangeTheTreeThroughTheClipboardAndUndoAndRedo)
{
    using VLPartTreeTest::ChangedParts;
    using VLPartTreeTest::PathOf;
    // A row gives the commands in order and the parts that are expected to differ afterwards. By
    // the rows, 1103 is cut, 1104 copy, 1105 paste, 1106 clear, 1110 select all and 1130
    // duplicate; 0 stands for the new static text command, whose number depends on the plug-in
    // list.
    struct TCase {
        const char* what;
        std::vector<int32> commands;
        // Parts by id ("-" gone from where they were, "+" new in the content part).
        std::vector<std::pair<char, TQRFourCC>> changes;
    } cases[] = {
        {"clear", {1106}, {{'-', 'sta1'}}},
        {"duplicate", {1130}, {{'+', 'sta1'}}},
        {"cut, then paste into the content", {1103, 1105}, {{'-', 'sta1'}, {'+', 'sta1'}}},
        {"copy, paste twice", {1104, 1105, 1105}, {{'+', 'sta1'}, {'+', 'sta1'}}},
        {"select all, clear", {1110, 1106}, {{'-', 'node'}, {'-', 'sta1'}, {'-', 'btn1'}}},
        {"a new static text", {0}, {{'+', 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
        TGWLeafPart& root = *window.GetRoot();
        TGWLeafPart& content = *window.GetPartContainer();
        EXPECT_NE(&content, &root) << "a windoid's parts go into its content";
        // The expected lines are built before the first command, because the path of a part that
        // will be removed can only be found while it is in the tree. Added parts are expected
        // directly in the content: a copy of 'sta1' lands there and not in the node that holds the
        // original. Both sides are compared as sorted lists.
        std::vector<std::string> expected;
        for (auto [sign, id] : c.changes)
            expected.push_back(std::string(1, sign) + ' ' +
                               (sign == '-' ? PathOf(Part(id), root) : PathOf(content, root) + '/' + VLPartTreeTest::IDText(id)));
        std::sort(expected.begin(), expected.end());
        window.SelectPart(&Part('sta1'), true);
        int32 steps = 0;
        for (int32 command : c.commands) {
            Command(command == 0 ? kVLCmdNewPartBase + int32(PluginIndex("Static Text")) : command);
            // Copy and select all change no part and are not counted as history steps. Copy
            // followed by two pastes thus gives 0 + 1 + 1 = 2 steps.
            steps += command != 1104 && command != 1110;
        }
        EXPECT_EQ(window.GetHistoryCount(), uint32(steps));
        // The history count had to be read before this save, since taking the bytes clears the
        // history.
        const std::string edited = Saved();
        EXPECT_EQ(ChangedParts(fBytes, edited), expected);
        EXPECT_EQ(window.GetHistoryCount(), 0u) << "taking the bytes clears the history";
        fWindow = nullptr;
        fEntry->CloseEditor();
        for (auto& document : fDocuments)
            document->CloseAllWindows();
        fDocuments.clear();
        fApplication->RunQueue();
    }
}

TEST_F(VLWindowPartEditorTest, EveryEditIsUndoneAndRedoneThroughTheHistory)
{
    using VLPartTreeTest::ChangedParts;
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    window.SelectPart(&Part('btn1'), true);
    // Each command works on what the one before left selected or on the clipboard: the duplicate
    // is cut and pasted, a new text is added and then cleared. Changing the order changes what the
    // later ones act on.
    const std::vector<int32> commands = {1130, 1103, 1105, kVLCmdNewPartBase + int32(PluginIndex("Static Text")), 1106};
    // The live tree is written directly instead of through Saved, because saving clears the
    // history and there would be nothing left to undo.
    auto now = [&] {
        TQRCountedPtr<TGWLeafPart> root(window.GetRoot());
        return GWTest::WrittenPart(*root.Get());
    };
    // states[i] is the tree before commands[i] and states[i + 1] the tree after it, so five
    // commands give six states.
    std::vector<std::string> states = {now()};
    for (int32 command : commands) {
        Command(command);
        states.push_back(now());
        // A command that changed nothing would make its undo and redo checks pass for no reason,
        // so each step must leave a visible difference.
        EXPECT_FALSE(ChangedParts(states[states.size() - 2], states.back()).empty()) << command;
    }
    // Walks back from the last command: with i = 5 the undo of commands[4] must give states[4],
    // and with i = 1 the tree is states[0] again. The redo loop below then goes through the same
    // states forwards.
    for (size_t i = commands.size(); i > 0; --i) {
        Command(kGWCmdUndo);
        EXPECT_TRUE(ChangedParts(states[i - 1], now()).empty()) << "undo back to before " << commands[i - 1];
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        Command(kGWCmdRedo);
        EXPECT_TRUE(ChangedParts(states[i + 1], now()).empty()) << "redo of " << commands[i];
    }
}

// ---- Selection ----------------------------------------------------------------------------------

TEST_F(VLWindowPartEditorTest, SelectionCallsAnswerAsTheyShouldAndRedrawOnlyTheFrames)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    TGWLeafPart& text = Part('sta1');
    TGWLeafPart& button = Part('btn1');
    // SelectPart answers true when the click took a selected part out, not when the selection
    // changed. Adding a part and repeating an exclusive selection both answer false.
    EXPECT_FALSE(window.SelectPart(&text, true));
    EXPECT_FALSE(window.SelectPart(&text, true)) << "exclusive on a selected part changes nothing";
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1'}));

    // What the first selection left to be redrawn is drawn now, so that the pending region read
    // below holds just what adding the button asked for.
    fLayer->DrawPending();
    EXPECT_FALSE(window.SelectPart(&button, false));
    TQRRegion pending;
    fLayer->CopyPendingRegion(pending);
    TQRRect bounds;
    button.GetBoundsInRoot(bounds);
    EXPECT_NE(pending.RectInRegion({bounds.left, bounds.top, bounds.left + 1, bounds.top + 1}), kQRRectOutside)
        << "the top-left handle";
    // Handles are four pixels square, so the bottom right one starts at right - 4. The pixel at
    // right - 5 lies just beside it and can only be pending because of the frame line.
    EXPECT_NE(pending.RectInRegion({bounds.right - 5, bounds.bottom - 1, bounds.right - 4, bounds.bottom}), kQRRectOutside)
        << "the bottom edge";
    const TQRPoint middle = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    EXPECT_EQ(pending.RectInRegion({middle.x, middle.y, middle.x + 1, middle.y + 1}), kQRRectOutside)
        << "the part itself is not redrawn";

    const size_t panels = fSupport.panels.size();
    // The same two parts with the button first. The selection was made with the text first, so
    // setting this one tests that selections are compared by their parts and not by order; the
    // selected order afterwards is still the old one.
    TQRPtrArray<TGWLeafPart> reversed;
    reversed.SetGrowth(4);
    reversed.Append(TQRCountedPtr<TGWLeafPart>(&button));
    reversed.Append(TQRCountedPtr<TGWLeafPart>(&text));
    TVLPartSelection same;
    same.FromParts(reversed);
    // Drawn again before the call, so that any pending area found afterwards comes from
    // SetSelection. The panel count taken above serves the same purpose for the part editor
    // window.
    fLayer->DrawPending();
    window.SetSelection(same);
    EXPECT_FALSE(fLayer->HasPendingArea()) << "the same parts in another order change nothing";
    EXPECT_EQ(fSupport.panels.size(), panels);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1', 'btn1'}));

    EXPECT_TRUE(window.SelectPart(&button, false)) << "an extend click takes a selected part out";
    EXPECT_TRUE(window.SelectPart(&text, false));
    EXPECT_TRUE(window.GetSelection().IsEmpty());
    // With nothing selected the reversed list is a real change and is taken over in its order:
    // button, then text. The count is asserted before the last panel is looked at, since back() on
    // a list that did not grow would show an earlier panel.
    window.SetSelection(same);
    ASSERT_GT(fSupport.panels.size(), panels);
    EXPECT_EQ(fSupport.panels.back(), &text) << "the panel shows the last entry's part";
}

TEST_F(VLWindowPartEditorTest, NestedFlagsFollowTheAncestorsAfterEveryKindOfChange)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    // Root, content and node each hold the next, and the two leaves are in the node, so a random
    // pick often has a selected ancestor. The plain pointers stay good because the steps below
    // change the selection and not the tree.
    std::vector<TGWLeafPart*> parts = {window.GetRoot(), window.GetPartContainer(), &Part('node'), &Part('sta1'),
                                       &Part('btn1')};
    // Works out the expected flag without the editor's help: an entry is nested if any part on its
    // way up to the root is selected too, not just its direct parent. Root and 'sta1' selected
    // alone must therefore mark 'sta1' as nested.
    auto check = [&](int32 step) {
        const TVLPartSelection& selection = window.GetSelection();
        for (uint32 i = 0; i < selection.GetCount(); ++i) {
            bool ancestor = false;
            for (TGWLeafPart* up = selection.At(i).GetPart()->GetParent(); up; up = up->GetParent())
                ancestor = ancestor || selection.Contains(up);
            ASSERT_EQ(selection.At(i).IsNested(), ancestor) << "step " << step << " entry " << i;
        }
    };
    // The seed is constant, so a run repeats the same steps and the step number in a failure leads
    // back to the same selection.
    std::mt19937 random(20261227);
    auto pick = [&] { return parts[random() % parts.size()]; };
    for (int32 step = 0; step < 400; ++step) {
        // Up to three different parts; a part drawn twice is entered once. The list may stay
        // empty, which tests setting an empty selection as well.
        TQRPtrArray<TGWLeafPart> list;
        list.SetGrowth(8);
        for (uint32 n = random() % 4; n > 0; --n)
            if (TGWLeafPart* part = pick(); std::find_if(list.GetStorage(), list.GetStorage() + list.GetCount(),
                                                         [&](auto& p) { return p.Get() == part; }) ==
                                            list.GetStorage() + list.GetCount())
                list.Append(TQRCountedPtr<TGWLeafPart>(part));
        switch (random() % 4) {
        case 0: window.SelectPart(pick(), random() % 2 == 0); break;
        case 1: window.SelectPart(pick(), false); break;
        case 2: {
            // The marquee's entries come all unnested.
            TVLPartSelection entries;
            // Add leaves the nested flags unset and UpdateNestedFlags is not called here, so the
            // flags checked after this step must have been worked out by SetSelection.
            for (uint32 i = 0; i < list.GetCount(); ++i)
                entries.Add(list[i].Get());
            window.SetSelection(entries);
            break;
        }
        default: EXPECT_TRUE(window.HandleMessage(kVLMsgSelectParts, nullptr, &list)); break;
        }
        check(step);
    }
}

TEST(VLPartSelectionGeometry, HandlesAreHitInOrderWithRightAndBottomEdgesOutside)
{
    // Each corner has a four by four square inside the frame. For the frame from 10 to 60 they
    // cover x 10 to 13 and 56 to 59, so x = 14 misses and the point (60, 50), on the outer edges,
    // belongs to no handle.
    struct TCase {
        TQRRect frame;
        TQRPoint point;
        int32 handle;
    } cases[] = {
        {{10, 20, 60, 50}, {59, 49}, kVLHandleBottomRight}, {{10, 20, 60, 50}, {60, 50}, kVLHandleNone},
        {{10, 20, 60, 50}, {10, 20}, kVLHandleTopLeft},     {{10, 20, 60, 50}, {13, 23}, kVLHandleTopLeft},
        {{10, 20, 60, 50}, {14, 20}, kVLHandleNone},        {{10, 20, 60, 50}, {56, 20}, kVLHandleTopRight},
        {{10, 20, 60, 50}, {59, 23}, kVLHandleTopRight},    {{10, 20, 60, 50}, {10, 46}, kVLHandleBottomLeft},
        {{10, 20, 60, 50}, {13, 49}, kVLHandleBottomLeft},  {{10, 20, 60, 50}, {56, 46}, kVLHandleBottomRight},
        {{10, 20, 60, 50}, {35, 35}, kVLHandleNone},
        // In a 6 x 6 part the squares overlap: the first in handle order wins.
        {{0, 0, 6, 6}, {2, 2}, kVLHandleTopLeft},           {{0, 0, 6, 6}, {4, 2}, kVLHandleTopRight},
        {{0, 0, 6, 6}, {2, 4}, kVLHandleBottomLeft},        {{0, 0, 6, 6}, {4, 4}, kVLHandleBottomRight},
        {{0, 0, 6, 6}, {3, 3}, kVLHandleTopLeft},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(VLHitHandle(c.frame, c.point), c.handle) << c.point.x << "," << c.point.y;

    // Positive amounts move the two edges of the dragged corner outwards and leave the other two.
    // From {10, 20, 50, 40} by 3 and 2 the top left handle gives left 7 and top 18, the bottom
    // right one right 53 and bottom 42. The number 7 is no corner and must leave the rectangle
    // alone.
    struct TGrow {
        int32 handle;
        TQRRect grown;
    } grows[] = {
        {kVLHandleTopLeft, {7, 18, 50, 40}}, {kVLHandleTopRight, {10, 18, 53, 40}},
        {kVLHandleBottomLeft, {7, 20, 50, 42}}, {kVLHandleBottomRight, {10, 20, 53, 42}}, {7, {10, 20, 50, 40}},
    };
    for (const TGrow& g : grows) {
        TQRArray<TQRRect> list;
        VLAppend(list, TQRRect{10, 20, 50, 40});
        // The copy must have rectangles of its own. If both lists shared their storage, growing
        // the copy would move the source too, which the last check of the loop looks for.
        TQRArray<TQRRect> copy;
        VLAssignRectList(copy, list);
        VLGrowRectsByHandle(copy, g.handle, 3, 2);
        EXPECT_EQ(copy[0], g.grown) << g.handle;
        EXPECT_EQ(list[0], (TQRRect{10, 20, 50, 40})) << "the source list stays";
    }
}

TEST(VLPartSelectionGeometry, PartIDsAreDecimalBelowTheLimitAndFourCharactersFromIt)
{
    // The two last rows pin the limit from both sides: 0x41414141 is still written as a number,
    // although its bytes would read as letters, and the next id is already written as four
    // characters.
    struct TCase {
        TQRFourCC id;
        const char* text;
    } cases[] = {{2000, "2000"}, {'Titl', "Titl"}, {0, "0"}, {0x41414141, "1094795585"}, {0x41414142, "AAAB"}};
    for (const TCase& c : cases) {
        TQRString15 text;
        VLPartIDText(c.id, kVLPartIDDecimalBelow, text);
        EXPECT_STREQ(text.Buffer(), c.text);
    }
}

TEST_F(VLWindowPartEditorTest, EdgeBindingsAreSuspendedOnlyWhenThereAreAny)
{
    OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    TGWLeafPart& bound = Part('sta1');
    TGWLeafPart& free = Part('btn1');
    // One part with two of its four edges bound and one with none, both set explicitly so that the
    // result does not depend on what the resource gave them.
    bound.SetEdgeBinding(TGWEdgeBinding(true, false, true, false));
    free.SetEdgeBinding(TGWEdgeBinding());
    TVLPartSelection selection;
    selection.Add(&bound);
    selection.Add(&free);
    selection.SuspendConstraints();
    EXPECT_FALSE(bound.GetEdgeBinding().IsAnyBound());
    // While suspended, the entry holds the binding that was taken from the part. It must be there
    // before the copy below is compared, since two null pointers would say nothing about who owns
    // what.
    ASSERT_NE(selection.At(0).GetSavedBinding(), nullptr);
    EXPECT_EQ(selection.At(1).GetSavedBinding(), nullptr) << "nothing kept for a part without bindings";
    // Copied while a binding is held, which is the one state where a plain pointer copy would
    // leave two entries pointing at the same object.
    TVLPartSelection copy(selection);
    EXPECT_NE(copy.At(0).GetSavedBinding(), selection.At(0).GetSavedBinding()) << "a copy owns its own";
    selection.RestoreConstraints();
    EXPECT_TRUE(bound.GetEdgeBinding() == TGWEdgeBinding(true, false, true, false));
    EXPECT_EQ(selection.At(0).GetSavedBinding(), nullptr);
    EXPECT_FALSE(free.GetEdgeBinding().IsAnyBound());
}

// ---- Drawing --------------------------------------------------------------------------------------

TEST_F(VLWindowPartEditorTest, TheWindowDrawsOutlinesIDsFramesTheDropTargetAndTheMarquee)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    Command(kVLCmdShowOutlines);
    Command(kVLCmdShowPartIDs);
    TGWLeafPart& text = Part('sta1');
    TGWLeafPart& button = Part('btn1');
    window.SelectPart(&text, true);
    window.SelectPart(&button, false);
    // Starts from the content's bounds, turned from root into window coordinates, and is then cut
    // down to 30 by 20 pixels near the bottom right corner, away from the parts that are probed.
    TQRRect marquee;
    window.GetPartContainer()->GetBoundsInRoot(marquee);
    window.RootToLocalRect(marquee);
    marquee = {marquee.right - 40, marquee.bottom - 30, marquee.right - 10, marquee.bottom - 10};
    window.SetMarquee(marquee);
    window.SetDropTarget(&Part('node'));
    fLayer->DrawPending();
    WriteShot("part-editor-overlays");
    // Takes a point in the part's own coordinates, turns its copy into a screen point and reads
    // the drawn pixel there. A probe that fails is reported here and would otherwise look like
    // black, which is the colour expected of the marquee.
    auto pixel = [&](TGWLeafPart& part, TQRPoint local) {
        part.LocalToScreenPoint(local);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(local, rgb));
        return rgb;
    };
    // The drop frame covers the top and left of both parts: they are probed at the bottom right.
    TQRRect r;
    text.GetBounds(r);
    EXPECT_EQ(pixel(text, {(r.left + r.right) / 2, r.bottom - 1}), 0x0000FFu) << "the blue frame";
    // The handle covers the last four columns and rows, so right - 2, bottom - 2 is inside it,
    // while right - 6, bottom - 3 is two columns to the left of it and above the frame line.
    EXPECT_EQ(pixel(text, {r.right - 2, r.bottom - 2}), 0x00FF00u) << "a green handle";
    EXPECT_NE(pixel(text, {r.right - 6, r.bottom - 3}), 0x00FF00u) << "past the handle";
    button.GetBounds(r);
    EXPECT_EQ(pixel(button, {r.right - 1, r.bottom - 4}), 0x00FF00u) << "the second part's handle";
    TGWLeafPart& node = Part('node');
    TQRRect n;
    node.GetBounds(n);
    // Inset 2 and 3 wide means the columns left + 2 to left + 4. The probe takes the middle one,
    // and left + 6 below is clear of the frame.
    EXPECT_EQ(pixel(node, {n.left + 3, (n.top + n.bottom) / 2}), 0x0088AAu) << "the drop frame, inset 2, 3 wide";
    EXPECT_NE(pixel(node, {n.left + 6, (n.top + n.bottom) / 2}), 0x0088AAu);
    // Text cannot be checked pixel by pixel without tying the test to one font. Instead, clearly
    // red pixels are counted in a field of 41 by 17 around the centre; the wide colour limits also
    // take in softened edges of the characters.
    int32 red = 0;
    const TQRPoint centre = {(n.left + n.right) / 2, (n.top + n.bottom) / 2};
    for (int32 y = centre.y - 8; y <= centre.y + 8; ++y)
        for (int32 x = centre.x - 20; x <= centre.x + 20; ++x)
            if (const uint32 rgb = pixel(node, {x, y}); rgb >> 16 > 0xC0 && (rgb >> 8 & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60)
                ++red;
    EXPECT_GT(red, 10) << "the node's id in red at its centre";
    EXPECT_EQ(pixel(window, {marquee.left, (marquee.top + marquee.bottom) / 2}), 0x000000u) << "the marquee";
    TQRRect content;
    // The frame's corner is taken in screen coordinates and turned into the window's own, because
    // the probe turns its point back again. Four pixels in from the corner nothing else is drawn.
    window.GetFrameRect(content);
    TQRPoint corner = {content.left + 4, content.top + 4};
    window.ScreenToLocalPoint(corner);
    const TQRRGB48 background = window.GetBackgroundColor();
    EXPECT_EQ(pixel(window, corner), QRPixelOfRGB48(background, 0) & 0xFFFFFFu) << "the background";
}

// An unselected embossed, raised rectangle shows its own two-tone frame in the editor, each edge
// one pixel on the rectangle's bounds: the colour on the right and bottom, the scheme's light
// colour on the left and top. An edited document windoid is not active, so all of it lies under
// the inactive document's light grey wash (60% of 0xDD over what is drawn): the blue is faint, and
// the light edges are the editor's washed ground.
TEST_F(VLWindowPartEditorTest, AnUnselectedRaisedRectangleShowsItsTwoToneFrameOnAllFourEdges)
{
    // Mixes each colour channel with the wash and rounds by adding 0.5 before the cut to an
    // integer. Blue 0x0000FF becomes 0x8585EB: 0.6 * 221 = 132.6 gives 133 for the empty channels,
    // and 132.6 + 102 = 234.6 gives 235 for the full one.
    const auto washed = [](uint32 rgb) {
        uint32 out = 0;
        for (int32 shift : {16, 8, 0})
            out |= uint32(0.6 * 0xDD + 0.4 * double(rgb >> shift & 0xFF) + 0.5) << shift;
        return out;
    };
    // One step of difference per channel is let through, since the drawing may round the mix
    // differently from the calculation above.
    const auto near = [](uint32 a, uint32 b) {
        for (int32 shift : {16, 8, 0})
            if (std::abs(int32(a >> shift & 0xFF) - int32(b >> shift & 0xFF)) > 1)
                return false;
        return true;
    };
    const uint32 light = QRPixelOfRGB48(QRGlobalColorScheme.GetColor(TQRColorScheme::kLight), 0) & 0xFFFFFFu;
    // The same rectangle in a windoid of each layer: the floating one shows the plain colours, the
    // document one the washed colours. The function in each row turns a plain colour into the one
    // expected on the screen.
    const struct {
        int32 layer;
        const char* shot;
        std::function<uint32(uint32)> look;
    } cases[] = {
        {kGWLayerFloating, "part-editor-raised-rect", [](uint32 rgb) { return rgb; }},
        {kGWLayerDocument, "part-editor-raised-rect-document", washed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        GWTest::TTree tree = BuildTree({"TGWWindoidPart", 'wind', {30, 40, 250, 200}, {{"TGWRectPart", 'rct1', {20, 20, 80, 60}}}});
        // The layer is set on the tree before it is written, so it reaches the editor through the
        // resource bytes like any other value.
        dynamic_cast<TGWWindoidPart&>(*tree.Get()).SetLayer(c.layer);
        auto* rect = dynamic_cast<TGWRectPart*>(tree->FindPartByID('rct1'));
        ASSERT_NE(rect, nullptr);
        ASSERT_TRUE(rect->GetPartInfo().embossed) << "embossed as a new part is";
        rect->SetColor({0, 0, 0xFFFF});
        rect->SetSunken(false);
        // The thickness is 4 and yet each edge is expected to be one pixel wide: for an embossed
        // rectangle the frame does not follow the thickness. With a thickness of 1 the test could
        // not tell the two apart.
        rect->SetThickness(4);
        OpenWindow(kGWTypeWindow, GWTest::WrittenPart(*tree.Get()), (std::string(c.shot) + ".rsr").c_str());
        // The whole layer is drawn afresh, so the pixels do not depend on which parts opening the
        // window happened to redraw.
        fLayer->Invalidate();
        fLayer->DrawPending();
        WriteShot(c.shot);
        TGWLeafPart& shown = Part('rct1');
        TQRRect r;
        shown.GetBounds(r);
        const auto pixel = [&](TQRPoint local) {
            shown.LocalToScreenPoint(local);
            return Pixel(local);
        };
        const int32 midX = (r.left + r.right) / 2;
        const int32 midY = (r.top + r.bottom) / 2;
        // The rectangle is not filled, so its middle shows what lies behind it. This is the colour
        // expected on both sides of each edge.
        const uint32 ground = pixel({midX, midY});
        // For each edge three neighbouring pixels across it: one outside, one on the line and one
        // inside. Right and bottom are exclusive in a rectangle, so their line is at right - 1 and
        // bottom - 1, while left and top are on the line themselves.
        const struct {
            const char* edge;
            TQRPoint outside, on, within;
            uint32 colour;
        } edges[] = {
            {"right", {r.right, midY}, {r.right - 1, midY}, {r.right - 2, midY}, 0x0000FF},
            {"bottom", {midX, r.bottom}, {midX, r.bottom - 1}, {midX, r.bottom - 2}, 0x0000FF},
            {"left", {r.left - 1, midY}, {r.left, midY}, {r.left + 1, midY}, light},
            {"top", {midX, r.top - 1}, {midX, r.top}, {midX, r.top + 1}, light},
        };
        for (const auto& e : edges) {
            const uint32 on = pixel(e.on);
            EXPECT_PRED2(near, on, c.look(e.colour)) << e.edge << " edge";
            // An edge drawn in the colour of the ground cannot be told from its neighbours, so
            // comparing them would say nothing about its width.
            if (on == ground)
                continue;
            EXPECT_EQ(pixel(e.outside), ground) << "outside the " << e.edge << " edge";
            EXPECT_EQ(pixel(e.within), ground) << "inside the " << e.edge << " edge";
        }
    }
}

// ---- Messages and the support windows --------------------------------------------------------------

TEST_F(VLWindowPartEditorTest, MessagesFromTheSupportWindowsSelectReorderUnlinkAndApplyFonts)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    TGWLeafPart& node = Part('node');
    TGWLeafPart& text = Part('sta1');
    TGWLeafPart& button = Part('btn1');
    // The node and a text inside it. The message carries plain parts without flags, so the nested
    // flag of the second entry has to be worked out by the window.
    TQRPtrArray<TGWLeafPart> parts;
    parts.SetGrowth(4);
    parts.Append(TQRCountedPtr<TGWLeafPart>(&node));
    parts.Append(TQRCountedPtr<TGWLeafPart>(&text));
    EXPECT_TRUE(window.HandleMessage(kVLMsgSelectParts, nullptr, &parts));
    ASSERT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'node', 'sta1'}));
    EXPECT_FALSE(window.GetSelection().At(0).IsNested());
    EXPECT_TRUE(window.GetSelection().At(1).IsNested()) << "20000 computes the nested flags";

    TQRPtrArray<TGWLeafPart> moved;
    moved.SetGrowth(4);
    moved.Append(TQRCountedPtr<TGWLeafPart>(&button));
    // The position in a request counts from 1: the button, which is second in the node, is asked
    // for at 1 and is then found at child index 0. The message only posts the reorder, so the
    // queue has to run before the history and the tree are looked at.
    TVLReorderRequest request{&moved, &node, 1};
    EXPECT_TRUE(window.HandleMessage(kVLMsgReorderParts, nullptr, &request));
    fApplication->RunQueue();
    ASSERT_EQ(window.GetHistoryCount(), 1u) << "one reorder";
    EXPECT_EQ(window.GetHistoryStep(0)->number, kVLCmdReorderParts);
    EXPECT_EQ(static_cast<TGWNodePart&>(node).GetChildAt(0), &button) << "first into the target";
    // The undo must restore the place among the siblings and not just the parent. The button
    // stayed in the same node all the time, so its index is what shows it.
    Command(kGWCmdUndo);
    EXPECT_EQ(static_cast<TGWNodePart&>(node).GetChildAt(1), &button) << "back after the text";

    // The reorder is undone: a font applied now replaces it as the one step.
    const TQRFontSpec bold;
    // The message is answered with true whether or not the font is applied, so the answer cannot
    // tell a refusal. The history can: the font step must be step 0 and the current one. After a
    // refusal, step 0 is still the undone reorder.
    auto apply = [&](IGWHandler* sender) {
        EXPECT_TRUE(window.HandleMessage(kVLMsgApplyFont, sender, const_cast<TQRFontSpec*>(&bold)));
        fApplication->RunQueue();
        return window.GetCurrentIndex() == 0 && window.GetHistoryStep(0)->number == kVLCmdApplyFont;
    };
    EXPECT_FALSE(apply(fSupport.fontPalette.Get())) << "the palette is not shown";
    // The refusals are tried one condition at a time. The palette is shown from here on, so the
    // next failures come from the sender, the empty selection and the palette serving another
    // editor, and each condition is put right before the next is tested.
    Command(kVLCmdShowFontPalette);
    EXPECT_FALSE(apply(&window)) << "another sender";
    window.SetSelection(TVLPartSelection());
    EXPECT_FALSE(apply(fSupport.fontPalette.Get())) << "nothing selected";
    window.HandleMessage(kVLMsgSelectParts, nullptr, &parts);
    fSupport.servesEditor = false;
    EXPECT_FALSE(apply(fSupport.fontPalette.Get())) << "the palette shows another editor's selection";
    fSupport.servesEditor = true;
    EXPECT_TRUE(apply(fSupport.fontPalette.Get())) << "from the shown palette with a selection";
    // The editor names itself when it gives the palette its selection's style.
    const int32 styles = fSupport.stylesShown;
    window.HandleMessage(kVLMsgSelectParts, nullptr, &parts);
    EXPECT_GT(fSupport.stylesShown, styles);
    EXPECT_EQ(fSupport.styledEditor, static_cast<IGWHandler*>(&window));

    Command(kVLCmdShowHierarchy);
    ASSERT_TRUE(fSupport.hierarchy);
    TFakeHierarchy& hierarchy = *fSupport.hierarchy.Get();
    EXPECT_EQ(hierarchy.shownRoot, window.GetRoot());
    TQRString255 title;
    hierarchy.CopyTitle(title);
    EXPECT_STREQ(title.Buffer(), "Hierarchy for Wind 500");
    // Holding the first window keeps its address from being used again. Otherwise a second window
    // made after the first was freed could have the same address and pass as the same one.
    const TQRCountedPtr<TFakeHierarchy> first = fSupport.hierarchy;
    Command(kVLCmdShowHierarchy);
    EXPECT_EQ(fSupport.hierarchy.Get(), first.Get()) << "one hierarchy window per editor";
    EXPECT_EQ(window.FindHierarchyWindow(), &hierarchy);
    // The message is sent by hand, without the window closing, to see the unlinking by itself. The
    // hierarchy is still alive afterwards, held by the fake, and is closed on the next lines.
    EXPECT_TRUE(window.HandleMessage(kVLMsgHierarchyClosed, &hierarchy, nullptr));
    EXPECT_EQ(window.FindHierarchyWindow(), nullptr) << "20004 unlinks it";
    hierarchy.Close();
}

TEST_F(VLWindowPartEditorTest, CountedChangesRefreshTheHierarchyExceptForBoundsAndAlwaysThePanel)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    Command(kVLCmdShowHierarchy);
    ASSERT_TRUE(fSupport.hierarchy);
    TFakeHierarchy& hierarchy = *fSupport.hierarchy.Get();
    window.SelectPart(&Part('btn1'), true);
    // refreshed tells whether a change with this command number rebuilds the hierarchy. The last
    // row has a number from outside the editor's own range and does rebuild it, so refreshing is
    // the rule and the rows with false are the exceptions.
    struct TCase {
        int32 number;
        bool refreshed;
    } cases[] = {{23000, false}, {23001, false}, {23002, false}, {23003, false}, {23004, true}, {23005, true},
                 {23006, true},  {23007, false}, {23008, false}, {23009, true},  {23100, true}, {1101, true}};
    for (const TCase& c : cases) {
        const int32 trees = hierarchy.treesShown;
        const int32 reloads = fSupport.reloads;
        // Emptied before each change, because a rebuilt hierarchy must get the selection again.
        // One entry is then expected, the selected button, and none where the tree was not
        // rebuilt.
        hierarchy.selected.clear();
        window.CountChange(c.number);
        EXPECT_EQ(hierarchy.treesShown > trees, c.refreshed) << c.number;
        EXPECT_EQ(hierarchy.selected.size(), c.refreshed ? 1u : 0u) << c.number;
        EXPECT_EQ(fSupport.reloads, reloads + 1) << c.number;
    }
    // The fake dialog has no id to give yet, which stands for cancelling. The selection made at
    // the top must survive this; the second call below gets an id and replaces it.
    Command(kVLCmdSelectByID);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'btn1'})) << "a cancelled dialog selects nothing";
    EXPECT_EQ(fSupport.askedRoot, window.GetRoot()) << "the dialog lists the edited tree's ids";
    fSupport.partID = 'sta1';
    Command(kVLCmdSelectByID);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1'})) << "the part of the id, alone";

    fEntry->CloseEditor();
    fApplication->RunQueue();
    EXPECT_TRUE(hierarchy.closed) << "closing the editor closes its hierarchy";
    EXPECT_EQ(hierarchy.shownRoot, nullptr);
    // These compare addresses after the editor has closed. The fixture still holds the window, so
    // its address cannot have passed to another object.
    EXPECT_EQ(fSupport.forgotten, fWindow.Get());
    EXPECT_EQ(fSupport.unlistened, fWindow.Get());
}

// ---- Hostile trees -------------------------------------------------------------------------------

// Every part tree of the data file and the test's own, cut short at token boundaries and with
// values replaced by hostile ones, opens in an editor window (each part then selected in turn,
// its panel built in the part editor window and applied unchanged, and the window drawn) or is
// refused with the alert; nothing else may happen. An unchanged apply changes no part, or is
// refused with an alert; a window, dialog or dialog button panel applied and undone on one such
// part per tree leaves the tree as it was.
TEST_F(VLWindowPartEditorTest, DamagedAndHostileTreesOpenOrAreRefusedAndNeverCrash)
{
    // Puts the fake service back however the test ends, also when an assertion returns early. The
    // real window is closed before the service is exchanged, so that it does not stay open behind
    // the fake.
    struct TWindowScope {
        TFakeSupport& fake;
        ~TWindowScope()
        {
            VLClosePartEditorWindow();
            VLInstallService<TVLPartEditorWindowService>(&fake);
        }
    } windowScope{fSupport};
    std::vector<std::string> trees = {TextOf(WindowSpec()), TextOf({"TGWDialogoidPart", 'dlog', {0, 0, 200, 200}})};
    for (TQRFourCC type : {kGWTypeWindow, kGWTypeDialog, kGWTypeNode}) {
        for (int32 i = 1; i <= fData->CountResources(type); ++i) {
            // Resources are counted from 1. The handle is adopted and given back at the end of
            // each round, so the bytes are copied into a string of their own.
            TQRResource* handle = nullptr;
            ASSERT_EQ(fData->GetIndResource(type, i, &handle, true), kQRNoError);
            TQRCountedPtr<TQRResource> held;
            held.Adopt(handle);
            trees.emplace_back(reinterpret_cast<const char*>(handle->data), size_t(handle->size));
        }
    }
    // Guards the test's input: if the data file held hardly any trees, the loops below would pass
    // without having tried much.
    ASSERT_GT(trees.size(), 10u);
    // Nesting past the guard: a node in a node, deeper than reading allows.
    std::string deep = "PCls { ClsN \"TGWNodePart\" PExt '''' RClN \"TGWNodePart\" Node { ";
    // Adds 200 levels and does not close them. The nesting guard is reached long before the end of
    // the text, so the open braces at the end are not what the case is about.
    for (int32 i = 0; i < 200; ++i)
        deep += "Chld { PCls { ClsN \"TGWNodePart\" PExt '''' RClN \"TGWNodePart\" Node { ";
    trees.push_back(deep);
    // Numbers at and beyond the 32-bit limits, an unknown class, the editor's own class, and
    // single braces that upset the nesting. The position in the list matters: the loop at the end
    // picks the second entry for the attempts with panels.
    const std::vector<std::string> hostile = {"2147483647", "-2147483648", "99999999999", "\"TNoSuchClass\"",
                                              "\"TVLWindowPartEditorInterface\"", "}", "{"};
    int32 opened = 0;
    int32 refused = 0;
    int32 panelsApplied = 0;
    // Writes the window's whole tree. The buffer belongs to the caller and has to be given back to
    // the memory manager, so it is copied and freed here. Inside this test the name hides the
    // fixture's helper of the same name.
    auto Bytes = [](TVLWindowPartEditorInterface* window) {
        int32 size = 0;
        uint8* data = window->GetResourceData(size);
        std::string bytes(reinterpret_cast<const char*>(data), size_t(size));
        QRMemMgr::Free(data);
        return bytes;
    };
    int32 panelled = 0;
    int32 offered = 0;
    // Panels for the whole trees and, at every third place, those with the lowest number (cut trees
    // hold fewer parts of the same values; a hostile text or brace mostly gets the tree refused),
    // so that the test stays short under the sanitizers.
    auto attempt = [&](const std::string& bytes, bool panels) {
        if (panels) {
            VLInstallPartEditorWindow();
            VLShowPartEditorWindow();
        } else {
            VLInstallService<TVLPartEditorWindowService>(&fSupport);
        }
        TQRCountedPtr<TVLWindowPartEditorInterface> window;
        VLLoadOwnPart(kVLWindowPartEditorInterfaceClassName, kGWTypeWindow, kVLWindowPartEditorWindowID, window,
                      "test", __LINE__);
        fAlerts.alerts.clear();
        try {
            window->SetResourceData(reinterpret_cast<const uint8*>(bytes.data()), int32(bytes.size()));
        } catch (const TQRException& e) {
            // The cancelled code tells that the user has already been told, so it must come with
            // exactly one alert. An exception of another kind is not caught here and fails the
            // test.
            EXPECT_EQ(e.GetCode(), kQRErrUserCancelled);
            EXPECT_EQ(fAlerts.alerts.size(), 1u);
            EXPECT_TRUE(window->IsClosing());
            ++refused;
            return;
        }
        ++opened;
        std::vector<TGWLeafPart*> parts;
        // Collects each part before its children and descends into nodes only, since other parts
        // have none. The first entry is thus the root.
        std::function<void(TGWLeafPart&)> collect = [&](TGWLeafPart& part) {
            parts.push_back(&part);
            if (auto* node = dynamic_cast<TGWNodePart*>(&part))
                for (uint32 i = 0; i < node->GetChildCount(); ++i)
                    collect(*node->GetChildAt(i));
        };
        collect(*window->GetRoot());
        // Shown first: a part that fits itself to its text does so once it is on the screen.
        window->Show(true, false);
        fLayer->DrawPending();
        // Held, since an apply may take parts out of the tree (a windoid's layer change).
        std::vector<TQRCountedPtr<TGWLeafPart>> held(parts.begin(), parts.end());
        for (TQRCountedPtr<TGWLeafPart>& each : held) {
            TGWLeafPart* part = each.Get();
            // Walks up to see whether the part still hangs under the root. An earlier apply in
            // this loop may have taken it out, and then the walk ends at null and the part is
            // skipped. It is not counted as offered either.
            TGWLeafPart* above = part;
            while (above && above != window->GetRoot())
                above = above->GetParent();
            if (!above)
                continue;
            window->SelectPart(part, true);
            window->UpdatePartEditorWindow();
            TVLPartEditorWindow* shown = VLGetShownPartEditorWindow();
            // Adds 1 in an attempt with panels and 0 otherwise. It counts before the check for a
            // shown panel, so a part that got none leaves this count ahead of panelled and the
            // comparison at the end of the test fails.
            offered += panels;
            if (!panels || !shown || shown->GetTarget() != part)
                continue;
            const std::string before = GWTest::WrittenPart(*part);
            // An apply may be refused when a damaged value does not pass the panel's checks. A new
            // alert marks that case, and only an apply without one must leave the part exactly as
            // it was.
            const size_t alerts = fAlerts.alerts.size();
            shown->Apply();
            fApplication->RunQueue();
            if (fAlerts.alerts.size() == alerts) {
                EXPECT_EQ(GWTest::WrittenPart(*part), before) << "an unchanged apply";
            }
            ++panelled;
        }
        fLayer->DrawPending();
        // The panel of each part's plug-in, one part per tree in turn: loaded, applied and undone,
        // the tree as it was.
        std::vector<TGWLeafPart*> withPanel;
        for (TGWLeafPart* part : parts)
            if (VLFindPluginDescriptor(part->GetClassName()))
                withPanel.push_back(part);
        // The number of trees opened so far picks the part, so that successive trees test
        // different plug-ins. With three candidates the seventh tree takes index 7 % 3 = 1.
        TGWLeafPart* shown = withPanel.empty() ? nullptr : withPanel[size_t(opened) % withPanel.size()];
        if (TVLPluginDescriptor* plugin = shown ? VLFindPluginDescriptor(shown->GetClassName()) : nullptr) {
            const std::string before = Bytes(window.Get());
            // The order of these locals matters: the command and the panel work with the access
            // object, and being declared after it they are destroyed before it.
            TVLPropertyEditorAccess access(*window.Get());
            TQRCountedPtr<TVLPartEditorPlugin> panel;
            plugin->NewPanel(1, panel);
            panel->SetEditor(&access);
            panel->LoadFromPart(*shown);
            std::unique_ptr<TVLPropertyCommand> command;
            panel->MakePropertyCommand(*shown, access.GetPropertyCommandHandler(), command);
            command->SetEditor(&access);
            // Do and Undo are called directly instead of through the window's history, so any
            // difference in the bytes afterwards is due to this command alone.
            command->Do();
            command->Undo();
            EXPECT_EQ(Bytes(window.Get()), before) << shown->GetClassName();
            ++panelsApplied;
            panel->Detach();
        }
        // The result is thrown away: writing the tree after all the selecting and applying must
        // simply succeed.
        int32 size = 0;
        QRMemMgr::Free(window->GetResourceData(size));
        window->Close();
        // The panels the window let go of are detached after the event, as the program's loop does.
        if (TGWApplication* application = GetApplication())
            application->RunQueuedCommands();
    };
    for (const std::string& tree : trees) {
        // Holds the position just behind each token, which is the first white space after it.
        // Cutting there gives a text whose last token is whole, so the damage is in the structure
        // and not in a broken word.
        std::vector<size_t> ends;
        for (size_t at = 1; at < tree.size(); ++at)
            if (std::isspace(static_cast<unsigned char>(tree[at])) &&
                !std::isspace(static_cast<unsigned char>(tree[at - 1])))
                ends.push_back(at);
        // Every token of small trees; an even spread of 30 cuts and 10 replacement places in large ones.
        const size_t cutStep = std::max<size_t>(1, ends.size() / 30);
        // For 100 tokens the step is 100 / 30 = 3, which gives 34 cuts. Below 60 tokens the step
        // is 1 and each token is cut after once.
        for (size_t k = 0; k < ends.size(); k += cutStep)
            attempt(tree.substr(0, ends[k]), false);
        const size_t replaceStep = std::max<size_t>(1, ends.size() / 10);
        // Starts at the second token, so the opening word of the tree stays. For 100 tokens the
        // step is 10 and the places are 1, 11 and so on to 91; with seven values each that makes
        // 70 attempts for one tree.
        for (size_t k = 1; k < ends.size(); k += replaceStep) {
            // The start of the token is one behind the last white space before its end. If there
            // is none, npos + 1 wraps to 0, the start of the text.
            const size_t start = tree.find_last_of(" \n\t", ends[k] - 1) + 1;
            for (const std::string& value : hostile)
                attempt(tree.substr(0, start) + value + tree.substr(ends[k]),
                        value == hostile[1] && (k / replaceStep) % 3 == 0);
        }
        attempt(tree, true);
    }
    // Both counts must have risen, since a reader that refused or accepted everything would pass
    // all the checks inside the attempts.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GT(panelled, 0);
    EXPECT_EQ(panelled, offered) << "every part of the trees with panels got its panel";
    EXPECT_GT(panelsApplied, 100);
}

// ---- A whole session ------------------------------------------------------------------------------

// Three trees of one file opened from the resource window; every edit given as the command of its
// item in the editor's menu bar, undone and redone; the file saved and read back.
TEST_F(VLWindowPartEditorTest, ASessionEditsThreeTreesThroughTheMenuBarAndSavesExactlyThoseEdits)
{
    using VLPartTreeTest::ChangedParts;
    using VLPartTreeTest::PathOf;
    struct TTreeCase {
        TQRFourCC type;
        int16 id;
        std::string bytes;
    } trees[] = {
        {kGWTypeWindow, 600, TextOf(WindowSpec())},
        {kGWTypeDialog, 601,
         TextOf({"TGWDialogoidPart", 'dlog', {70, 80, 370, 380}, {{"TGWTextButtonPart", 'OK  ', {10, 10, 60, 30}}}})},
        {kGWTypeNode, 602, TextOf({"TGWNodePart", 'grp1', {0, 0, 200, 200}, {{"TGWRectPart", 'rect', {60, 0, 80, 20}}}})},
    };
    // All three trees go into one file and their editors stay open until the save, so that the
    // single save has to collect the bytes from three editors.
    fPath = MakeFile("session.rsr", {{trees[0].type, trees[0].id, trees[0].bytes},
                                     {trees[1].type, trees[1].id, trees[1].bytes},
                                     {trees[2].type, trees[2].id, trees[2].bytes}});
    TVLDocument& document = OpenOnLayer(fPath);
    std::vector<std::vector<std::string>> expected;
    for (const TTreeCase& tree : trees) {
        SCOPED_TRACE(tree.id);
        Play(OpenByDoubleClick(document, tree.type, tree.id));
        TVLDBResource* entry = FindEntry(document.GetRoot(), tree.type, tree.id);
        auto* editor = entry ? dynamic_cast<TVLWindowPartEditor*>(entry->GetEditor()) : nullptr;
        ASSERT_NE(editor, nullptr) << "the double click opened the visual editor";
        fWindow = editor->GetPartWindow();
        TVLWindowPartEditorInterface& window = *fWindow.Get();
        TMenuBarScope scope;
        EXPECT_TRUE(window.InstallMenuBar());
        // Written from the live root, since asking the editor for its bytes would clear the
        // history that the undo and redo below rely on.
        auto live = [&] { return GWTest::WrittenPart(*window.GetRoot()); };
        // Looks the command up on the current bar and sends the command found at that menu and
        // item to the current target. This follows the way of a real menu choice, so a command
        // left off the bar, or a window that is not the target, fails here.
        auto viaMenu = [&](int32 command) {
            int16 menu = 0;
            int32 item = 0;
            QRFindMenuCommand(command, menu, item);
            EXPECT_NE(menu, 0) << command << " is on the bar";
            TGWHandler* target = GetCurrentTarget();
            EXPECT_EQ(target, &window) << "the editor is the target";
            EXPECT_TRUE(target->DispatchCommand(QRGetMenuItemCommand(menu, item))) << command;
            fApplication->RunQueue();
        };
        const int32 newText = kVLCmdNewPartBase + int32(PluginIndex("Static Text"));
        // After each command the tree is compared, undone, compared with the state before, redone
        // and compared with the state after. The next command therefore starts from the redone
        // state, which must be as good as the first one. Select all is left out, as it changes no
        // part.
        for (int32 command : {1110, newText, 1130, 1103, 1105, 1106}) {
            const std::string before = live();
            viaMenu(command);
            const std::string after = live();
            if (command == 1110)
                continue;
            EXPECT_FALSE(ChangedParts(before, after).empty()) << command;
            viaMenu(kGWCmdUndo);
            EXPECT_TRUE(ChangedParts(before, live()).empty()) << "undo of " << command;
            viaMenu(kGWCmdRedo);
            EXPECT_TRUE(ChangedParts(after, live()).empty()) << "redo of " << command;
        }
        // Select all, a new text, its duplicate cut and pasted, the paste cleared: one new text.
        expected.push_back({"+ " + PathOf(*window.GetPartContainer(), *window.GetRoot()) + '/' +
                            VLPartTreeTest::IDText(0)});
    }
    const std::vector<TRaw> saved = SaveAndReadBack(document, fPath);
    ASSERT_EQ(saved.size(), 3u);
    // Looks each tree up by type and id, so the order in which the file stores its resources does
    // not matter.
    for (size_t i = 0; i < 3; ++i) {
        const auto found = std::find_if(saved.begin(), saved.end(), [&](const TRaw& raw) {
            return raw.type == trees[i].type && raw.id == trees[i].id;
        });
        ASSERT_NE(found, saved.end());
        EXPECT_EQ(ChangedParts(trees[i].bytes, found->data), expected[i]) << trees[i].id;
    }
}

TEST_F(VLWindowPartEditorTest, TheEditorsOwnMenuBarIsShownWhileItIsInFrontAndTheApplicationsAfterItCloses)
{
    // Declared first so that it goes last and the bar from before the test is back whatever the
    // session leaves behind.
    TMenuBarScope restore;
    fPath = MakeFile("bar.rsr", {{kGWTypeWindow, kTreeID, TextOf(WindowSpec())}});
    TVLDocument& document = OpenOnLayer(fPath);
    auto onBar = [](int32 command) {
        TQRString255 text;
        TQRMenuBase* bar = QRCurrentMenuBar();
        return bar && bar->GetCommandText(command, text);
    };
    // A command taken as the mark of the application's own bar: the editor's bar must not have it,
    // and it must be there again once the editor has closed.
    constexpr int32 kPreferences = 1701;
    // The Layout menu's title on the bar, and the dark pixels of its text.
    auto layoutInk = [&] {
        auto* windoid = dynamic_cast<TGWPopupMenuWindoid*>(GWCurrentFrameworkMenuBar()->GetPopup());
        int32 ink = -1;
        for (const TQRCountedPtr<TGWMenuItemPart>& row : windoid ? windoid->GetRows() : decltype(windoid->GetRows()){}) {
            if (std::string(row->GetMenuItem()->GetTextRef().Buffer()) != "Layout")
                continue;
            TQRRect r;
            row->GetBounds(r);
            row->LocalToScreenRect(r);
            ink = 0;
            // A pixel counts as dark when its three channels add up to less than 3 * 0x60 = 288.
            // Pixels that cannot be read are not counted.
            for (int32 y = r.top; y < r.bottom; ++y)
                for (int32 x = r.left; x < r.right; ++x)
                    if (uint32 rgb = 0; fBackEnd->ProbePixel({x, y}, rgb) && (rgb >> 16) + (rgb >> 8 & 0xFF) + (rgb & 0xFF) < 3 * 0x60)
                        ++ink;
        }
        return ink;
    };
    int32 inkInFront = -1;
    int32 inkAfter = -1;
    TVLDBResource* entry = FindEntry(document.GetRoot(), kGWTypeWindow, kTreeID);
    ASSERT_NE(entry, nullptr);
    TQRScript script = OpenByDoubleClick(document, kGWTypeWindow, kTreeID);
    // Closed in the loop, so that what the closing posts reaches the loop's application.
    GWTest::Holds(*fBackEnd, script, [&] {
        // The condition is asked until it holds, so it first waits for the exchange of the bars to
        // be complete: the editor's command there and the application's gone. Only then are the
        // picture and the count taken and the window closed, once.
        if (!onBar(kVLCmdTestMode) || onBar(kPreferences))
            return false;
        fLayer->DrawPending();
        WriteShot("part-editor-menu-bar");
        inkInFront = layoutInk();
        static_cast<TVLWindowPartEditor*>(entry->GetEditor())->GetPartWindow()->Close();
        return true;
    });
    GWTest::Holds(*fBackEnd, script.Settle(), [&] {
        // The same condition the other way round. The count stays at its starting value if this is
        // not reached, but then the script itself does not come to its end.
        if (onBar(kVLCmdTestMode) || !onBar(kPreferences))
            return false;
        fLayer->DrawPending();
        WriteShot("part-editor-menu-bar-closed");
        inkAfter = layoutInk();
        return true;
    });
    Play(std::move(script));
    EXPECT_GT(inkInFront, 20) << "the editor's Layout title is drawn on the bar";
    EXPECT_EQ(inkAfter, -1) << "the application's bar has no Layout title";
}

TEST_F(VLWindowPartEditorTest, APartFoundByItsIdAndAFontFromThePaletteAreSavedAsTheOnlyEdits)
{
    // Needs a tree of its own: two texts to share a font, one of them with an id that can be typed
    // as characters, and a button that must stay as it was.
    const TPartSpec spec = {"TGWWindoidPart",
                            'wind',
                            {30, 40, 250, 200},
                            {{"TGWStaticTextPart", 'sta1', {2, 2, 60, 18}},
                             {"TGWStaticTextPart", 'Titl', {2, 30, 60, 46}},
                             {"TGWTextButtonPart", 'btn1', {2, 60, 60, 80}}}};
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(spec));
    // This test runs the real palette and the real id dialog in place of the fakes. The scope
    // object below closes the palette and puts the fakes back, also when an assertion ends the
    // test early.
    VLInstallService<TVLFontPaletteService>(fRealFontPalette);
    VLInstallService<TVLPartIDService>(fRealPartID);
    struct TFakesBack {
        TFakeSupport& fakes;
        ~TFakesBack()
        {
            VLCloseFontPalette();
            VLInstallService<TVLFontPaletteService>(&fakes);
            VLInstallService<TVLPartIDService>(&fakes);
        }
    } back{fSupport};

    // 22008: the dialog over the tree, "'Titl'" typed and OK pressed.
    TQRScript script;
    // Waits until the modal dialog and its field exist and then fills the field. The script goes
    // on to the Return key only after this has answered true, so the key cannot arrive before the
    // text.
    fBackEnd->SetPredicate("typed", [this]() {
        TGWLeafPart* dialog = fLayer->GetModalPart();
        IGWPart* field = dialog ? dialog->FindPartByID('PrtI') : nullptr;
        if (!field)
            return false;
        static_cast<TGWEditTextPart*>(field->GetLeafPart())->SetStringValue(TQRHeapString("'Titl'"));
        return true;
    });
    script.Until("typed").Key("Return");
    // The script must be in place before the command, because the command runs the modal dialog
    // and does not return until the script has dismissed it.
    fBackEnd->SetScript(script);
    Command(kVLCmdSelectByID);
    EXPECT_TRUE(fBackEnd->Finish());
    EXPECT_EQ(fLayer->GetModalPart(), nullptr) << "the dialog is gone";
    ASSERT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'Titl'}));

    // The palette shows the style of the two selected texts; Bold and Apply give it to both.
    Command(kVLCmdShowFontPalette);
    TVLFontPalette* palette = VLGetShownFontPalette();
    ASSERT_NE(palette, nullptr);
    TQRPtrArray<TGWLeafPart> parts;
    parts.SetGrowth(2);
    parts.Append(TQRCountedPtr<TGWLeafPart>(&Part('sta1')));
    parts.Append(TQRCountedPtr<TGWLeafPart>(&Part('Titl')));
    window.HandleMessage(kVLMsgSelectParts, nullptr, &parts);
    EXPECT_TRUE(VLFontPaletteServes(window));
    // Tests the bold bit in the live part, so the same helper serves after the apply, the undo and
    // the redo.
    auto bold = [&](TQRFourCC id) { return (Part(id).GetPartInfo().textStyle.GetStyle() & kQRStyleBold) != 0; };
    auto& boldBox = *static_cast<TGWCheckboxPart*>(palette->FindPartByID(kVLPartFontBold)->GetLeafPart());
    // The box is set in code, without a pointer event, so its activation has to be reported
    // separately for the palette to take up the new value.
    boldBox.SetBoolValue(true, false);
    boldBox.NotifyActivated();
    palette->FindPartByID(kVLPartFontApply)->GetLeafPart()->NotifyActivated();
    fApplication->RunQueue();
    EXPECT_TRUE(bold('sta1') && bold('Titl'));
    EXPECT_FALSE(bold('btn1'));
    Command(kGWCmdUndo);
    EXPECT_FALSE(bold('sta1') || bold('Titl'));
    Command(kGWCmdRedo);
    EXPECT_TRUE(bold('sta1') && bold('Titl'));

    // Ctrl+S in the editor, and the file read back: the original tree with the two styles.
    using VLPartTreeTest::ReadForEditing;
    // The expected tree is the original with just the two styles copied over from the edited
    // parts. Comparing whole trees then finds any other change that the palette or the save might
    // have made.
    GWTest::TTree expected = ReadForEditing(TextOf(spec));
    ASSERT_TRUE(expected);
    for (TQRFourCC id : {'sta1', 'Titl'})
        expected->FindPartByID(id)->GetLeafPart()->GetPartInfo().textStyle = Part(id).GetPartInfo().textStyle;
    TMenuBarScope scope;
    EXPECT_TRUE(window.InstallMenuBar());
    // The key travels through the menu bar to the current target, so the editor needs both its bar
    // installed and the target before the script plays.
    window.BecomeTarget();
    TQRScript save;
    save.Key("ctrl+s").Settle();
    Play(save);
    EXPECT_EQ(fDocument->GetChangeCount(), 0) << "saved";
    const std::vector<TRaw> saved = ContentsOf(fPath);
    ASSERT_EQ(saved.size(), 1u);
    GWTest::TTree readBack = ReadForEditing(saved[0].data);
    ASSERT_TRUE(readBack);
    EXPECT_EQ(GWTest::WrittenPart(*readBack.Get()), GWTest::WrittenPart(*expected.Get()));
    // Shows that the styles really changed the written tree. Otherwise the comparison above would
    // also hold for a file saved without any edit.
    EXPECT_NE(GWTest::WrittenPart(*readBack.Get()), GWTest::WrittenPart(*ReadForEditing(TextOf(spec)).Get()));
}

TEST_F(VLWindowPartEditorTest, TheWindowPanelMovesTheEditedRootOnlyInTheResourceAndKeepsItInTheEditor)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    auto& root = static_cast<TGWWindoidPart&>(*window.GetRoot());
    // The node around the root inside the editor. Changing a window's layer can take the window
    // out of its parent, so the test remembers the parent and checks it after the apply and the
    // undo.
    TGWNodePart* canvas = root.GetParent();
    ASSERT_NE(canvas, nullptr);
    TQRRect before;
    root.GetBoundsToParent(before);
    // The content, in the editor's canvas: what the parts inside are laid out in.
    const TQRRect contentBefore = VLWindowPartValues::ContentInParent(root);
    TVLPropertyEditorAccess access(window);
    TQRPoint readPosition;
    bool readShown = false;
    // The place and flag the editor keeps aside for the resource. The root itself stands at the
    // editor's own place, so its position could not serve as the expected value here.
    access.GetReadPlacement(readPosition, readShown);
    TQRCountedPtr<TVLPartEditorPlugin> panel;
    VLFindPluginDescriptor(kGWWindoidPartClassName)->NewPanel(1, panel);
    ASSERT_TRUE(panel);
    panel->SetEditor(&access);
    panel->LoadFromPart(root);
    auto& x = *static_cast<TGWEditTextPart*>(panel->FindPartByID('PosX')->GetLeafPart());
    EXPECT_EQ(x.GetIntValue(), readPosition.x) << "the position the resource holds";
    // Two fields are changed in one go, the position and the layer, and both must travel in the
    // one command that is made from the panel, as the single undo below takes both back.
    x.SetIntValue(readPosition.x + 100);
    VLPanel::ShowInt(panel->FindPartByID('WndK')->GetLeafPart(), VLLayerToMenuItem(kGWLayerFloating));
    std::unique_ptr<TVLPropertyCommand> command;
    panel->MakePropertyCommand(root, access.GetPropertyCommandHandler(), command);
    command->SetEditor(&access);
    // Posted to the window, unlike a direct Do, so that the change enters the history and the undo
    // command can find it. It is carried out when the queue runs.
    window.PostEditCommand(std::move(command));
    fApplication->RunQueue();
    auto placement = [&] {
        TQRPoint p;
        bool shown = false;
        access.GetReadPlacement(p, shown);
        return p.x;
    };
    EXPECT_EQ(root.GetParent(), canvas) << "the root stays in the editor";
    EXPECT_EQ(VLWindowPartValues::ContentInParent(root), contentBefore) << "the new layer's frame is laid around the content where it is";
    EXPECT_EQ(root.GetLayer(), kGWLayerFloating);
    EXPECT_EQ(placement(), readPosition.x + 100);
    // The layer is written as the number of its four-character code: 0x666C6F74 is 1718382452.
    EXPECT_NE(GWTest::WrittenPart(root).find("WinL 1718382452"), std::string::npos) << "'flot' written";
    Command(kGWCmdUndo);
    EXPECT_EQ(root.GetParent(), canvas);
    EXPECT_EQ(root.GetLayer(), kGWLayerDocument);
    EXPECT_EQ(placement(), readPosition.x);
    TQRRect after;
    // The frame differs between the layers, so restoring the layer alone would not be enough. The
    // bounds in the parent must be the old ones as well.
    root.GetBoundsToParent(after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(TreeDifferences(fBytes, Saved()).empty());
    // Detached while the access object it was given still exists, since that object ends with this
    // test.
    panel->Detach();
}

TEST_F(VLWindowPartEditorTest, ParsableBytesHoldOneWholePartHeaderAndRecord)
{
    const std::string good = TextOf(WindowSpec());
    // The check looks at the form and not at the class: a tree with an unknown class name is still
    // parsable. Cut texts, a record without its header and empty data are not.
    struct TCase {
        std::string bytes;
        bool parsable;
    } cases[] = {
        {good, true},
        {Replaced(good, "ClsN \"TGWWindoidPart\"", "ClsN \"TNoSuchPart\""), true},
        {good.substr(0, good.size() / 2), false},
        {good.substr(0, good.find("RClN")), false},
        {"Node { }", false},
        {"", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TVLWindowPartEditorInterface::IsResourceParsable(reinterpret_cast<const uint8*>(c.bytes.data()),
                                                                    int32(c.bytes.size())),
                  c.parsable)
            << c.bytes.substr(0, 40);
}

// ---- Pointer and keys -----------------------------------------------------------------------------

TEST_F(VLWindowPartEditorTest, ThePartUnderThePointIsTheDeepestInChildOrderOrFromTheTopWithControl)
{
    // Two overlapping siblings in a node: the first in child order wins, the last with reverse.
    GWTest::TTree tree = BuildTree({"TGWNodePart",
                                    'root',
                                    {0, 0, 200, 200},
                                    {{"TGWNodePart", 'grp1', {10, 10, 110, 110}, {{"TGWRectPart", 'deep', {5, 5, 25, 25}}}},
                                     {"TGWRectPart", 'over', {50, 50, 150, 150}}}});
    // In root coordinates 'grp1' covers 10 to 110, 'deep' inside it 15 to 35 and 'over' 50 to 150.
    // So (20, 20) hits 'deep', (60, 60) lies in both siblings and (160, 160) in neither.
    TGWLeafPart& root = *tree.Get();
    auto id = [](TGWLeafPart* part) { return part ? part->GetID() : TQRFourCC(0); };
    // An excluded part is passed over together with what is inside it, which is why (20, 20) gives
    // the root and not 'deep'. With stop set, meeting the excluded part ends the search with
    // nothing, where it would otherwise go on to 'over'.
    struct TCase {
        TQRPoint point;
        bool reverse;
        bool stop;
        bool excludeGroup;
        TQRFourCC found;
    } cases[] = {
        {{20, 20}, false, false, false, 'deep'}, {{60, 60}, false, false, false, 'grp1'},
        {{60, 60}, true, false, false, 'over'},  {{160, 160}, false, false, false, 'root'},
        {{60, 60}, false, true, true, 0},        {{60, 60}, false, false, true, 'over'},
        {{20, 20}, false, false, true, 'root'},
    };
    for (const TCase& c : cases) {
        std::vector<TGWLeafPart*> exclusions = {root.FindPartByID('grp1')->GetLeafPart()};
        EXPECT_EQ(id(TVLWindowPartEditorInterface::FindPartAt(root, c.point, c.reverse,
                                                               c.excludeGroup ? &exclusions : nullptr, c.stop)),
                  c.found)
            << c.point.x << "," << c.point.y << " reverse " << c.reverse << " stop " << c.stop;
    }
    // Touching the rectangle is enough: 'grp1' reaches far beyond 40 and is still collected.
    // 'over' starts at 50 and is left out, and the root the search starts from is not reported
    // either.
    TQRPtrArray<TGWLeafPart> collected;
    TVLWindowPartEditorInterface::CollectPartsInRect(root, {0, 0, 40, 40}, collected);
    ASSERT_EQ(collected.GetCount(), 2u);
    EXPECT_EQ(collected[0]->GetID(), TQRFourCC('deep')) << "a container's children come first";
    EXPECT_EQ(collected[1]->GetID(), TQRFourCC('grp1'));
}

TEST_F(VLWindowPartEditorTest, ClicksInEditModeSelectAndNeverReachTheParts)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    // A point three pixels inside the top left corner, in root coordinates. For the node itself
    // the test uses the bottom right corner instead, where none of its children lie.
    auto at = [&](TQRFourCC id) {
        TQRRect r;
        RootBoundsOf(Part(id), r);
        return TQRPoint{r.left + 3, r.top + 3};
    };
    // A click as the window receives it: first it is asked whether it takes the click itself, then
    // it handles it. The lowest bit of the result tells that the hit was used. Modifiers are
    // passed as bits, hence the shifted values below.
    auto click = [&](TQRPoint point, uint32 modifiers) {
        EXPECT_TRUE(window.FindClickTarget(point, modifiers, 1)) << "the editor takes it";
        int32 result = 0;
        window.HitTest(result, point, modifiers);
        EXPECT_EQ(result & 1, 1);
    };
    click(at('sta1'), 0);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1'}));
    click(at('btn1'), 1u << kQRModifierShift);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1', 'btn1'})) << "shift adds";
    click(at('sta1'), 1u << kQRModifierShift);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'btn1'})) << "shift on a selected part takes it out";
    TQRRect node;
    RootBoundsOf(Part('node'), node);
    click({node.right - 3, node.bottom - 3}, 0);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'node'}));
    TQRRect root;
    RootBoundsOf(*window.GetRoot(), root);
    // Two pixels in from the corner is the windoid's frame and not its content. Clicks on the
    // frame, on the empty content and on the node must each end at a part of the tree, and a point
    // outside the root at none.
    click({root.left + 2, root.top + 2}, 0);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'wind'})) << "the frame counts as the root";
    click({root.right - 3, root.bottom - 3}, 0);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'wind'})) << "so does the empty content";
    EXPECT_EQ(window.PartUnder({root.right + 3, root.bottom + 3}, false), nullptr) << "beside the root";

    Command(kVLCmdTestMode);
    EXPECT_EQ(window.FindClickTarget(at('btn1'), 0, 1), false) << "in test mode the parts take clicks";
}

TEST_F(VLWindowPartEditorTest, KeysDeleteNudgeJoiningQuickRepeatsAndNavigateTheTree)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    TGWLeafPart& text = Part('sta1');
    window.SelectPart(&text, true);
    // Builds a key event and sends it by the command key way or the plain one. The time is given
    // by hand, so the joining of quick presses does not depend on how fast the test runs. The
    // queue runs after each key, because the edits are posted.
    auto key = [&](int16 code, bool shift, int32 time, bool command = false) {
        TQREvent event;
        event.charCode = code;
        event.modifiers[kQRModifierShift] = shift ? 1 : 0;
        event.time = time;
        const bool handled = command ? window.HandleCommandKey(event) : window.HandleKeyDown(event);
        fApplication->RunQueue();
        return handled;
    };
    TQRPoint start;
    text.GetPosition(start);
    // Presses at 1000, 1020 and so on to 1180, each moving the part one pixel to the left.
    for (int32 i = 0; i < 10; ++i)
        EXPECT_TRUE(key(28, false, 1000 + 20 * i));
    TQRPoint moved;
    text.GetPosition(moved);
    EXPECT_EQ(moved.x, start.x - 10);
    EXPECT_EQ(window.GetHistoryCount(), 1u) << "ten quick presses are one step";
    // Counted from the last press at 1180, not from the first one at 1000, so this comes at 1420.
    EXPECT_TRUE(key(28, false, 1180 + 240));
    EXPECT_EQ(window.GetHistoryCount(), 2u) << "a press 240 ticks later starts another";
    TQRPoint size;
    text.GetSize(size);
    EXPECT_TRUE(key(31, true, 2000));
    TQRPoint grown;
    text.GetSize(grown);
    EXPECT_EQ(grown.y, size.y + 1) << "shift sizes";
    // The sizing comes as the third step, at index 2: it does not join the moves before it.
    EXPECT_EQ(window.GetHistoryStep(2)->number, kVLCmdNudgeSize);
    // Three steps take back twelve key presses: the sizing, the single press and the ten joined
    // ones. Both place and size must then be the starting ones.
    Command(kGWCmdUndo);
    Command(kGWCmdUndo);
    Command(kGWCmdUndo);
    TQRPoint back;
    text.GetPosition(back);
    text.GetSize(grown);
    EXPECT_EQ(back, start);
    EXPECT_EQ(grown, size);

    // The walk starts at 'sta1'. Up goes to its container and then to the root, where a further
    // press stays. The windoid's content is passed over in both directions: from 'node' up comes
    // 'wind', and from 'wind' down comes 'node'. A key that finds nowhere to go is still answered
    // as handled.
    struct TStep {
        int16 code;
        TQRFourCC selected;
    } steps[] = {{30, 'node'}, {30, 'wind'}, {30, 'wind'}, {31, 'node'}, {29, 'node'}};
    for (const TStep& step : steps) {
        EXPECT_TRUE(key(step.code, false, 3000, true)) << step.code;
        EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{step.selected})) << step.code;
    }
    window.SelectPart(&text, true);
    EXPECT_TRUE(key(29, false, 3000, true));
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'btn1'})) << "the next sibling";
    EXPECT_TRUE(key(29, false, 3000, true));
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'btn1'})) << "nothing past the last";
    EXPECT_TRUE(key(28, false, 3000, true));
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1'}));

    EXPECT_FALSE(key(127, false, 4000)) << "Delete is not Backspace";
    EXPECT_NE(window.GetRoot()->FindPartByID('sta1'), nullptr);
    EXPECT_TRUE(key(8, false, 4000));
    EXPECT_EQ(window.GetRoot()->FindPartByID('sta1'), nullptr) << "Backspace deletes";
}

TEST_F(VLWindowPartEditorTest, RecordedResizesAndMovesSwapOldAndNewBoundsAndParents)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(WindowSpec()));
    TGWLeafPart& text = Part('sta1');
    TGWLeafPart& button = Part('btn1');
    TGWLeafPart& node = Part('node');
    auto rootRect = [](TGWLeafPart& part) {
        TQRRect r;
        part.GetBoundsInRoot(r);
        return r;
    };
    // Makes a rectangle list from a braced set. It is used as a temporary that is gone after the
    // statement, so the commands must keep copies of the lists for their later undo and redo.
    struct TRects {
        TRects(std::initializer_list<TQRRect> rects)
        {
            for (const TQRRect& r : rects)
                VLAppend(list, r);
        }
        TQRArray<TQRRect> list;
    };
    // A resize of the node with its nested text: the tracker already set the new bounds.
    TVLPartSelection entries;
    // The rectangle lists below must be in the order of these entries, node first. The flags are
    // updated so that the text counts as nested in the node.
    entries.Add(&node);
    entries.Add(&text);
    entries.UpdateNestedFlags();
    const TQRRect oldNode = rootRect(node);
    const TQRRect oldText = rootRect(text);
    const TQRRect newNode = {oldNode.left, oldNode.top, oldNode.right + 30, oldNode.bottom + 20};
    const TQRRect newText = {oldText.left, oldText.top, oldText.right + 5, oldText.bottom};
    // Stands for the drag that has already happened. Just the node gets its new bounds here; the
    // text's new bounds are merely recorded in the command, which is why they are checked after
    // the redo and not after the first Do.
    node.SetBoundsRoot(newNode, true, true);
    auto resize = std::make_unique<TVLResizePartsCommand>(window, entries, TRects{newNode, newText}.list);
    resize->SetOldRects(TRects{oldNode, oldText}.list);
    window.PostEditCommand(std::move(resize));
    fApplication->RunQueue();
    EXPECT_EQ(rootRect(node), newNode) << "Do changes nothing";
    Command(kGWCmdUndo);
    EXPECT_EQ(rootRect(node), oldNode);
    EXPECT_EQ(rootRect(text), oldText);
    Command(kGWCmdRedo);
    EXPECT_EQ(rootRect(node), newNode);
    EXPECT_EQ(rootRect(text), newText) << "a nested entry gets its new bounds on redo, as the tracker gave them";

    // The button dropped out of the node into the content, and moved.
    TGWNodePart& content = *static_cast<TGWNodePart*>(window.GetPartContainer());
    const TQRRect oldButton = rootRect(button);
    // For each dropped part, its old parent and the sibling it came after. Undo needs both, as the
    // parent alone would not tell the place among the children. They are recorded before the part
    // is moved.
    TQRPtrArray<TGWLeafPart> parents;
    VLAppend(parents, TQRCountedPtr<TGWLeafPart>(&node));
    TQRPtrArray<TGWLeafPart> after;
    VLAppend(after, TQRCountedPtr<TGWLeafPart>(&text));
    content.AddChild(&button);
    // Rectangles are kept in root coordinates, so they mean the same place whichever parent the
    // part has at the moment.
    const TQRRect newButton = {oldButton.left + 100, oldButton.top + 60, oldButton.right + 100, oldButton.bottom + 60};
    button.SetBoundsRoot(newButton, true, true);
    TVLPartSelection dropped;
    dropped.Add(&button);
    auto move = std::make_unique<TVLMovePartsCommand>(window, dropped, TRects{newButton}.list);
    move->SetOldRects(TRects{oldButton}.list);
    move->SetMoved(true);
    move->SetReparented(content, parents, after);
    window.PostEditCommand(std::move(move));
    fApplication->RunQueue();
    EXPECT_EQ(button.GetParent(), &content);
    // Undo has to turn back three things: the parent, the place behind the text and the bounds.
    // Redo below does the move again and leaves the moved part selected.
    Command(kGWCmdUndo);
    EXPECT_EQ(button.GetParent(), &node);
    EXPECT_EQ(static_cast<TGWNodePart&>(node).GetChildAt(1), &button) << "after the text again";
    EXPECT_EQ(rootRect(button), oldButton);
    Command(kGWCmdRedo);
    EXPECT_EQ(button.GetParent(), &content);
    EXPECT_EQ(rootRect(button), newButton);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'btn1'}));
}

} // namespace
