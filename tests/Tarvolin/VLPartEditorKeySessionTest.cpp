// A whole keyboard-and-click session in the visual part editor, played as a user plays it through
// the program's event loop: clicks select, arrows nudge and size, Control+arrows walk the tree,
// Backspace deletes, Tab walks the focus in test mode, and Ctrl+S saves exactly those edits.
#include "VLPartTreeComparer.h"
#include "VLWindowPartEditorFixture.h"

#include "GWHandler.h"
#include "QRScript.h"
#include "VLPartEditingCommands.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace VLPartEditorTest;
using VLPartTreeTest::DescribeBytes;
using VLPartTreeTest::DescribeTree;
using VLPartTreeTest::ReadForEditing;
using VLPartTreeTest::TreeDifferences;

// A windoid holding a group of a text, a button and two fields, and a rectangle beside it.
TPartSpec SessionSpec()
{
    return {"TGWWindoidPart",
            'wind',
            {30, 40, 330, 300},
            {{"TGWNodePart",
              'grp1',
              {10, 10, 200, 150},
              {{"TGWStaticTextPart", 'sta1', {25, 5, 85, 25}},
               {"TGWTextButtonPart", 'btn1', {25, 40, 85, 60}},
               {"TGWEditTextPart", 'edt1', {100, 5, 180, 25}},
               {"TGWEditTextPart", 'edt2', {100, 40, 180, 60}}}},
             {"TGWRectPart", 'rct1', {10, 170, 60, 200}}}};
}

class VLPartEditorKeySessionTest : public VLWindowPartEditorTest {
protected:
    TQRPoint ScreenAt(TGWLeafPart& part, int32 dx, int32 dy)
    {
        TQRPoint p = {dx, dy};
        part.LocalToScreenPoint(p);
        return p;
    }
    // The script through the program's event loop; each key or click is played on its own, since
    // what the editor posts runs only after the loop.
    void Run(TQRScript script)
    {
        GWTest::TScriptRun run = Play(std::move(script));
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
    }
    TQRRect Bounds(TQRFourCC id)
    {
        TQRRect r;
        Part(id).GetBoundsToParent(r);
        return r;
    }
};

TEST_F(VLPartEditorKeySessionTest, ClicksKeysAndTabsAreUndoneRedoneAndSavedAsExactlyTheirEdits)
{
    TVLWindowPartEditorInterface& window = OpenWindow(kGWTypeWindow, TextOf(SessionSpec()));
    TMenuBarScope scope;
    ASSERT_TRUE(window.InstallMenuBar());
    window.BecomeTarget();
    TGWLeafPart& text = Part('sta1');
    TGWLeafPart& button = Part('btn1');
    const TQRRect text0 = Bounds('sta1');
    const TQRRect button0 = Bounds('btn1');

    auto live = [&] { return GWTest::WrittenPart(*window.GetPartContainer()); };
    // The keys or clicks, then their undo and redo.
    auto step = [&](const char* what, const std::function<void()>& gesture, const std::function<void()>& check) {
        SCOPED_TRACE(what);
        const size_t history = window.GetHistoryCount();
        const std::string before = live();
        gesture();
        check();
        EXPECT_EQ(window.GetHistoryCount(), history + 1) << "one step";
        const std::string after = live();
        EXPECT_NE(after, before);
        Command(kGWCmdUndo);
        EXPECT_EQ(live(), before) << "undone";
        Command(kGWCmdRedo);
        EXPECT_EQ(live(), after) << "redone";
        check();
    };

    const TQRPoint textAt = ScreenAt(text, 5, 5);
    const TQRPoint buttonAt = ScreenAt(button, 5, 5);
    Run(TQRScript().Settle().Click(textAt.x, textAt.y).Settle());
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1'}));
    Run(TQRScript().KeyDown("shift").Click(buttonAt.x, buttonAt.y).KeyUp("shift").Settle());
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1', 'btn1'})) << "shift adds";

    // Before the nudge: the button's face, the background left of it, its handle.
    fLayer->DrawPending();
    WriteShot("part-editor-before-nudge");
    constexpr uint32 kHandle = 0x00FF00;
    const TQRPoint oldInside = ScreenAt(button, button0.Width() - 5, 10);
    const uint32 face = Pixel(ScreenAt(button, 15, 10));
    const uint32 background = Pixel(ScreenAt(button, -5, 10));
    ASSERT_NE(face, background);
    ASSERT_NE(Pixel(oldInside), background);
    EXPECT_EQ(Pixel(ScreenAt(button, button0.Width() - 2, button0.Height() - 2)), kHandle);

    step("ten quick left arrows", [&] {
        for (int32 i = 0; i < 10; ++i)
            Run(TQRScript().Key("left").Settle());
    }, [&] {
        EXPECT_EQ(Bounds('sta1'), (TQRRect{text0.left - 10, text0.top, text0.right - 10, text0.bottom}));
        EXPECT_EQ(Bounds('btn1'), (TQRRect{button0.left - 10, button0.top, button0.right - 10, button0.bottom}));
        EXPECT_EQ(window.GetUndoCommand()->number, kVLCmdNudgeMove);
    });
    fLayer->DrawPending();
    WriteShot("part-editor-after-nudge");
    EXPECT_EQ(Pixel(ScreenAt(button, 15, 10)), face) << "the new place";
    EXPECT_EQ(Pixel(oldInside), background) << "the old place";
    EXPECT_EQ(Pixel(ScreenAt(button, button0.Width() - 2, button0.Height() - 2)), kHandle) << "the frame follows";
    EXPECT_NE(Pixel(ScreenAt(button, button0.Width() + 8, button0.Height() - 2)), kHandle)
        << "no handle at the old corner";

    step("shift+down", [&] { Run(TQRScript().Key("shift+down").Settle()); }, [&] {
        EXPECT_EQ(Bounds('sta1').Height(), text0.Height() + 1);
        EXPECT_EQ(Bounds('btn1').Height(), button0.Height() + 1);
        EXPECT_EQ(window.GetUndoCommand()->number, kVLCmdNudgeSize);
    });

    Run(TQRScript().Key("ctrl+up").Settle());
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'grp1'})) << "the parent";

    // Backspace with the root selected does nothing.
    TQRRect root;
    RootBoundsOf(*window.GetRoot(), root);
    TQRPoint rootAt = {root.left + 2, root.top + 2};
    window.LocalToScreenPoint(rootAt);
    Run(TQRScript().Click(rootAt.x, rootAt.y).Settle());
    ASSERT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'wind'}));
    const size_t history = window.GetHistoryCount();
    const std::string kept = live();
    Run(TQRScript().Key("backspace").Settle());
    EXPECT_EQ(window.GetHistoryCount(), history);
    EXPECT_EQ(live(), kept) << "the root stays";

    const TQRPoint rectAt = ScreenAt(Part('rct1'), 5, 5);
    Run(TQRScript().Click(rectAt.x, rectAt.y).Settle());
    ASSERT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'rct1'}));
    step("backspace on the rectangle", [&] { Run(TQRScript().Key("backspace").Settle()); },
         [&] { EXPECT_EQ(window.GetRoot()->FindPartByID('rct1'), nullptr); });

    // Test mode: Tab walks the focus among the parts that take it, and the tree stays as it is.
    Command(kVLCmdTestMode);
    window.BecomeTarget();
    const std::string edited = live();
    auto focused = [] {
        auto* part = dynamic_cast<TGWLeafPart*>(GetCurrentTarget());
        return part ? part->GetID() : TQRFourCC(0);
    };
    Run(TQRScript().Key("tab").Settle());
    EXPECT_EQ(VLPartTreeTest::IDText(focused()), "btn1");
    Run(TQRScript().Key("tab").Settle());
    EXPECT_EQ(VLPartTreeTest::IDText(focused()), "edt1") << "the next in child order";
    Command(kVLCmdTestMode);
    EXPECT_EQ(live(), edited);

    window.BecomeTarget();
    Run(TQRScript().Key("ctrl+s").Settle());
    EXPECT_EQ(fDocument->GetChangeCount(), 0) << "saved";
    const std::vector<TRaw> saved = ContentsOf(fPath);
    ASSERT_EQ(saved.size(), 1u);

    // The original tree with the two parts 10 to the left and a pixel higher, the rectangle gone.
    GWTest::TTree expected = ReadForEditing(fBytes);
    ASSERT_TRUE(expected);
    for (TQRFourCC id : {'sta1', 'btn1'}) {
        TGWLeafPart& part = *expected->FindPartByID(id)->GetLeafPart();
        TQRRect r;
        part.GetBoundsToParent(r);
        part.MoveTo({r.left - 10, r.top}, false, false);
        part.SetSize({r.Width(), r.Height() + 1}, false, false);
    }
    TGWLeafPart& gone = *expected->FindPartByID('rct1')->GetLeafPart();
    gone.GetParent()->RemoveChild(&gone);
    ASSERT_EQ(expected->FindPartByID('rct1'), nullptr);
    std::vector<std::string> lines;
    DescribeTree(*expected.Get(), "", lines);
    EXPECT_EQ(DescribeBytes(saved[0].data), lines);
    EXPECT_EQ(TreeDifferences(fBytes, saved[0].data).size(), 5u) << "two parts twice and the deletion";
}

} // namespace
