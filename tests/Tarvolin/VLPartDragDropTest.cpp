// Moving, resizing and sweeping with the mouse in the visual part editor, and dropping parts into
// it: the two trackers driven step by step, and whole press-drag-release gestures played on the
// headless layer window.
#include "VLPartTreeComparer.h"
#include "VLWindowPartEditorFixture.h"

#include "GWBaseWindow.h"
#include "GWDragDrop.h"
#include "GWEditTextPart.h"
#include "GWFrameworkServices.h"
#include "GWNodePart.h"
#include "GWPartDragItem.h"
#include "QRRegion.h"
#include "QRScript.h"
#include "VLPartDragDrop.h"
#include "VLPartEditingCommands.h"
#include "VLPartTrackers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace VLPartEditorTest;
using VLPartTreeTest::BuildTree;
using VLPartTreeTest::TTree;
using VLPartTreeTest::TreeDifferences;

// A windoid holding two groups and a rectangle; the first group holds a text, a button and an
// empty group.
TPartSpec DragSpec()
{
    // Bounds are left, top, right, bottom in the holder's own coordinates. 'btn1' is 60 by 20 at
    // (5, 40) in 'grp1', which starts at (10, 10), so it lies at (15, 50) in the content. The
    // tests press, sweep and drop at points that depend on these numbers, so a change here moves
    // their targets.
    return {"TGWWindoidPart",
            'wind',
            {30, 40, 330, 300},
            {{"TGWNodePart",
              'grp1',
              {10, 10, 150, 150},
              {{"TGWStaticTextPart", 'sta1', {5, 5, 65, 25}},
               {"TGWTextButtonPart", 'btn1', {5, 40, 65, 60}},
               {"TGWNodePart", 'grp3', {5, 80, 100, 130}}}},
             {"TGWNodePart", 'grp2', {170, 10, 290, 200}},
             {"TGWRectPart", 'rct1', {10, 170, 60, 200}}}};
}

// Frames are compared in the root's coordinates, as a part's own bounds are relative to its parent
// and would change on a move to another group even when the part keeps its place on the screen.
TQRRect RootRect(TGWLeafPart& part)
{
    TQRRect r;
    part.GetBoundsInRoot(r);
    return r;
}

// Works on its own copy, so the caller's frame stays as the reference to measure against.
TQRRect Offset(TQRRect r, int32 dx, int32 dy)
{
    r.Offset(dx, dy);
    return r;
}

class VLPartDragDropTest : public VLWindowPartEditorTest {
protected:
    TVLWindowPartEditorInterface& OpenDragTree(const char* file = "tree.rsr")
    {
        // Each call opens another window on a file of the given name. Helpers such as `Part` then
        // look in the window opened last, so a test with two editors has to reach the earlier one
        // through its own reference.
        return OpenWindow(kGWTypeWindow, TextOf(DragSpec()), file);
    }
    // A point of the part, (dx, dy) from its top-left corner, in screen coordinates.
    TQRPoint ScreenAt(TGWLeafPart& part, int32 dx, int32 dy)
    {
        TQRPoint p = {dx, dy};
        part.LocalToScreenPoint(p);
        return p;
    }
    TQRPoint WindowPoint(TVLWindowPartEditorInterface& window, TQRPoint screen)
    {
        // The point came in by value, so the conversion leaves the caller's screen point alone.
        window.ScreenToLocalPoint(screen);
        return screen;
    }
    // The button goes down at the screen point on the window, the editor takes the press, and the
    // script plays while what the press posted runs.
    void Press(TVLWindowPartEditorInterface& window, const TQRPoint& screen, const TQRScript& script,
               uint32 modifiers = 0)
    {
        // The press only posts its tracker; the function passed in runs the application's queue,
        // so that the tracker is there to take the script's moves. Only the lowest bit of the
        // result is looked at.
        EXPECT_EQ(GWTest::PressWithScript(*fBackEnd, window, screen, script, [this] { fApplication->RunQueue(); },
                                          modifiers) &
                      1,
                  1);
    }
    // A drag from the screen point to another in steps, released there (Control down at the
    // release with control).
    void Drag(TVLWindowPartEditorInterface& window, TQRPoint from, TQRPoint to, bool control = false,
              int32 steps = 5)
    {
        TQRScript script;
        // Multiplied before it is divided, so the last step lands exactly on `to`. With 12 pixels
        // in 5 steps the offsets are 2, 4, 7, 9 and 12; dividing first would give 2 per step and
        // end at 10.
        for (int32 i = 1; i <= steps; ++i)
            script.Move(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps).Wait(2);
        script.Wait(4);
        script.Up();
        // Set before the press and so held through the whole gesture, the release included. It is
        // let go afterwards, or the next drag in the same test would copy instead of move.
        fBackEnd->Key(QRShim::VK_CONTROL, control);
        Press(window, from, script);
        fBackEnd->Key(QRShim::VK_CONTROL, false);
    }
    int32 LastCommand(TVLWindowPartEditorInterface& window)
    {
        // An empty history reads as -1, which the drop cases use for a gesture that must post
        // nothing.
        TGWCommand* last = window.GetUndoCommand();
        return last ? last->number : -1;
    }
};

// ---- Resize tracker -----------------------------------------------------------------------------

TEST_F(VLPartDragDropTest, ResizeGrowsEverySelectedPartFromItsOppositeCornerAndPostsOneUndoableStep)
{
    // The tracker is called directly, without a press in the window, so the phases and points are
    // exact. The handle belongs to the button, yet the text, selected with it, has to take the
    // same change.
    TVLWindowPartEditorInterface& window = OpenDragTree();
    TGWLeafPart& text = Part('sta1');
    TGWLeafPart& button = Part('btn1');
    const TQRRect text0 = RootRect(text);
    const TQRRect button0 = RootRect(button);
    // The corners follow from the button's 60 by 20, and the signs of `outward` from the side the
    // handle is on: a left handle grows the part by going left, hence -7.
    struct TCase {
        int32 handle;
        TQRPoint corner;  // of the button, from its top-left
        TQRPoint outward; // the drag that grows it by 7 and 5
    } cases[] = {{kVLHandleTopLeft, {0, 0}, {-7, -5}},
                 {kVLHandleTopRight, {60, 0}, {7, -5}},
                 {kVLHandleBottomLeft, {0, 20}, {-7, 5}},
                 {kVLHandleBottomRight, {60, 20}, {7, 5}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.handle);
        window.SetSelection(TVLPartSelection());
        // True starts a new selection with the part, false adds the part to it.
        window.SelectPart(&text, true);
        window.SelectPart(&button, false);
        const size_t history = window.GetHistoryCount();
        TQRPoint anchor = ScreenAt(button, c.corner.x, c.corner.y);
        TVLPartResizeTracker tracker(window, window.GetSelection(), c.handle, anchor, RootRect(button));
        TQRPoint previous = anchor;
        TQRPoint current = anchor;
        EXPECT_EQ(tracker.TrackMouse(kGWTrackBegin, anchor, previous, current, false), &tracker);
        current = {anchor.x + c.outward.x, anchor.y + c.outward.y};
        EXPECT_EQ(tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true), &tracker);
        // Each grows by 7 and 5, the corner opposite the handle staying.
        for (auto [part, start] : {std::pair{&text, text0}, std::pair{&button, button0}}) {
            // The sign picks the edge that moves. For the top left handle, {-7, -5} moves the left
            // edge 7 to the left and the top 5 up, so the button goes from 60 by 20 to 67 by 25
            // while right and bottom stay.
            TQRRect grown = start;
            (c.outward.x < 0 ? grown.left : grown.right) += c.outward.x;
            (c.outward.y < 0 ? grown.top : grown.bottom) += c.outward.y;
            EXPECT_EQ(RootRect(*part), grown) << part->GetID();
        }
        // The end gives back null, as tracking is over, and the resize is posted as a command, so
        // the queue has to run before the history can be checked.
        EXPECT_EQ(tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, false), nullptr);
        fApplication->RunQueue();
        // The earlier case was undone: its step made room for this one.
        ASSERT_EQ(window.GetHistoryCount(), std::max<size_t>(history, 1)) << "one step";
        EXPECT_EQ(LastCommand(window), kVLCmdResizeParts);
        Command(kGWCmdUndo);
        EXPECT_EQ(RootRect(text), text0);
        EXPECT_EQ(RootRect(button), button0);
        // Redo only has to bring a change back here; the second undo then returns both parts to
        // their first frames, which the next case measures from.
        Command(kGWCmdRedo);
        EXPECT_NE(RootRect(button), button0);
        Command(kGWCmdUndo);
    }
}

TEST_F(VLPartDragDropTest, ResizeRefusesTooSmallStepsAndGoesOnFromTheLastAcceptedFrame)
{
    TVLWindowPartEditorInterface& window = OpenDragTree();
    TGWLeafPart& root = *window.GetRoot();
    TGWLeafPart& text = Part('sta1');
    // The root's window is checked by its content, the text by its own width.
    TQRRect content;
    static_cast<TGWBaseWindow&>(root).GetFrameRect(content);
    const int32 textWidth = RootRect(text).Width();
    // For the text, 60 wide, the steps are -64, which would leave -4 and is refused, then -57,
    // which leaves 3. For the window they ask for a content 5 and then 8 wide, on either side of
    // the limit of 6.
    struct TCase {
        const char* what;
        TGWLeafPart* part;
        int32 refusedDW; // a step that asks for this change of width, refused
        int32 nextDW;    // then accepted
    } cases[] = {{"the holding window narrower than 6", &root, 5 - content.Width(), 8 - content.Width()},
                 {"a part narrower than 1", &text, -textWidth - 4, 3 - textWidth}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        window.SelectPart(c.part, true);
        const TQRRect start = RootRect(*c.part);
        // The anchor is the bottom right corner itself, not a pixel inside it, so the change of
        // width equals the mouse's travel.
        TQRPoint anchor = ScreenAt(*c.part, start.Width(), start.Height());
        TVLPartResizeTracker tracker(window, window.GetSelection(), kVLHandleBottomRight, anchor, start);
        TQRPoint previous = anchor;
        TQRPoint current = anchor;
        tracker.TrackMouse(kGWTrackBegin, anchor, previous, current, false);
        current.x = anchor.x + c.refusedDW;
        tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
        // A refused step must leave the frame as it was, neither clipped to the smallest width nor
        // partly applied.
        EXPECT_EQ(tracker.GetCurrentRects()[0], start) << "refused";
        current.x = anchor.x + c.nextDW;
        tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
        EXPECT_EQ(tracker.GetCurrentRects()[0].Width(), start.Width() + c.nextDW)
            << "the next step counts from the last frame";
        // Only x was moved, so the height must not follow.
        EXPECT_EQ(tracker.GetCurrentRects()[0].Height(), start.Height());
        tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, false);
        fApplication->RunQueue();
        // Gives the full-sized tree back, which the next case needs for its own start frame.
        Command(kGWCmdUndo);
        EXPECT_EQ(RootRect(*c.part), start);
    }
}

TEST_F(VLPartDragDropTest, AResizedContainerAndItsSelectedChildKeepTheirNewBoundsAfterUndoAndRedo)
{
    TVLWindowPartEditorInterface& window = OpenDragTree();
    TGWLeafPart& group = Part('grp1');
    TGWLeafPart& text = Part('sta1');
    window.SelectPart(&group, true);
    window.SelectPart(&text, false);
    // The rest of the test rests on this flag: the text is selected inside a group that is
    // selected too, and such a nested entry must still be resized and restored for itself.
    ASSERT_TRUE(window.GetSelection().At(1).IsNested());
    const TQRRect group0 = RootRect(group);
    const TQRRect text0 = RootRect(text);
    // The handle pressed and dragged by the mouse, the editor posting the tracker.
    const TQRPoint corner = ScreenAt(group, group0.Width() - 1, group0.Height() - 1);
    // The press is at right - 1 and the corner goes to the pointer: right - 1 + 12 is right + 11,
    // and in the same way 9 down gives 8.
    Drag(window, corner, {corner.x + 12, corner.y + 9});
    EXPECT_EQ(LastCommand(window), kVLCmdResizeParts);
    const TQRRect group1 = RootRect(group);
    const TQRRect text1 = RootRect(text);
    // The corner takes the pointer, pressed a pixel inside it.
    EXPECT_EQ(group1, (TQRRect{group0.left, group0.top, group0.right + 11, group0.bottom + 8}));
    EXPECT_EQ(text1.Width(), text0.Width() + 11) << "the nested child grows too";
    Command(kGWCmdUndo);
    EXPECT_EQ(RootRect(group), group0);
    EXPECT_EQ(RootRect(text), text0);
    Command(kGWCmdRedo);
    EXPECT_EQ(RootRect(group), group1);
    EXPECT_EQ(RootRect(text), text1);

    // Released within 2 pixels of the press: nothing.
    const size_t history = window.GetHistoryCount();
    const TQRPoint again = ScreenAt(group, group1.Width() - 1, group1.Height() - 1);
    // Taken as a resize, this would move the corner by +1 and -3, so an unchanged frame shows that
    // the small travel was ignored.
    Drag(window, again, {again.x + 2, again.y - 2});
    EXPECT_EQ(window.GetHistoryCount(), history);
    EXPECT_EQ(RootRect(group), group1);
}

// ---- Marquee ------------------------------------------------------------------------------------

TEST_F(VLPartDragDropTest, AMarqueeSelectsWhatItTouchesWithNestedFlagsAndTogglesThePressSelection)
{
    TVLWindowPartEditorInterface& window = OpenDragTree();
    TGWLeafPart& content = *window.GetPartContainer();
    TGWLeafPart& text = Part('sta1');
    TGWLeafPart& rect = Part('rct1');
    // This is the selection at the press. The tracker is given it together with the toggle flag,
    // so a part it holds drops out while the marquee touches it.
    window.SelectPart(&rect, true);
    // From below right of the text's top-left pixel to it: touching that pixel is enough.
    TQRPoint anchor = ScreenAt(text, 1, 1);
    TVLPartMarqueeTracker tracker(window, content, window.GetSelection(), true, anchor);
    TQRPoint previous = anchor;
    // Each step is worked out from the press selection, not from the step before. With the text at
    // (15, 15) in the content, the second sweep covers x from -5 to 16 and y from 16 to 215: it
    // touches the text, the button at y 50, the inner group at 90, the first group and the
    // rectangle at 170, and the rectangle, selected at the press, toggles out. The third has no
    // width, touches nothing and so gives the rectangle back.
    struct TStep {
        const char* what;
        TQRPoint to; // from the text's top-left
        std::vector<TQRFourCC> selected;
        std::vector<bool> nested;
    } steps[] = {
        {"up and left onto the text's corner", {-20, -20}, {'sta1', 'grp1', 'rct1'}, {true, false, false}},
        {"down over the rectangle, which toggles out", {-20, 200}, {'sta1', 'btn1', 'grp3', 'grp1'},
         {true, true, true, false}},
        {"zero width: only the press selection", {1, 200}, {'rct1'}, {false}},
    };
    for (const TStep& step : steps) {
        TQRPoint current = ScreenAt(text, step.to.x, step.to.y);
        EXPECT_EQ(tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true), &tracker);
        previous = current;
        // The order counts too: swept children come before the group that holds them, and what is
        // kept from the press comes last.
        EXPECT_EQ(SelectedIDs(), step.selected) << step.what;
        // Bounded by both lists, because a wrong count has only been reported above and the test
        // runs on; neither list may be read past its end.
        for (uint32 i = 0; i < window.GetSelection().GetCount() && i < step.nested.size(); ++i)
            EXPECT_EQ(window.GetSelection().At(i).IsNested(), step.nested[i]) << step.what << " entry " << i;
        const TQRRect marquee = window.GetMarquee();
        // The mouse may be above or left of the anchor, so the expected corner is the smaller
        // value in each direction.
        TQRPoint corner = {std::min(anchor.x, current.x), std::min(anchor.y, current.y)};
        corner = WindowPoint(window, corner);
        EXPECT_EQ((TQRPoint{marquee.left, marquee.top}), corner) << "normalised, in the window";
    }
    EXPECT_EQ(tracker.TrackMouse(kGWTrackEnd, anchor, previous, previous, false), nullptr);
    EXPECT_TRUE(window.GetMarquee().IsEmpty()) << "the marquee goes";
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'rct1'})) << "the last step's selection stays";
}

TEST_F(VLPartDragDropTest, APressOnTheSelectedRootSweepsAMarqueeAndAPressWithoutMovingSelectsOnly)
{
    TVLWindowPartEditorInterface& window = OpenDragTree();
    TGWLeafPart& content = *window.GetPartContainer();
    TGWLeafPart& root = *window.GetRoot();
    // At (100, 240) the content is bare: the two groups end at y 150 and 200, and the rectangle at
    // 200.
    const TQRPoint empty = ScreenAt(content, 100, 240);
    // The button goes up without a move, so this only selects. It has to come first: the drag
    // below starts at the same point, by then on a selected root, where it must sweep a marquee
    // and not carry the root along.
    Press(window, empty, TQRScript().Up());
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'wind'})) << "a press on the empty content selects the root";
    EXPECT_EQ(window.GetHistoryCount(), 0u);
    const TQRPoint rect = ScreenAt(Part('rct1'), 5, 5);
    // The sweep covers x 15 to 100 and y 175 to 240, below the first group and left of the second,
    // so only the rectangle is touched.
    Drag(window, empty, rect);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'rct1'}));
    EXPECT_TRUE(window.GetMarquee().IsEmpty());
    EXPECT_EQ(RootRect(root), RootRect(*window.GetRoot())) << "the root never moves";
    EXPECT_EQ(window.GetHistoryCount(), 0u) << "a marquee is no undo step";
}

// ---- Dropping the selection ---------------------------------------------------------------------

TEST_F(VLPartDragDropTest, DroppingTheSelectionMovesReparentsCopiesOrPutsEverythingBack)
{
    // `parent` and `copies` together tell a move from a copy: a move takes the button into the
    // second group and leaves no copy there, while a Control drop keeps it in its own group and
    // adds one.
    struct TCase {
        const char* what;
        TQRFourCC to;     // the part the button is dropped on, 0: off every window
        TQRPoint delta;   // from the press, when dropped on the button's own group
        bool control;
        int32 command;    // posted, -1: nothing
        TQRFourCC parent; // of the button after the drop
        int32 copies;     // buttons in the second group
    } cases[] = {
        {"back where it was", 'grp1', {0, 0}, false, -1, 'grp1', 0},
        {"within its group", 'grp1', {40, 0}, false, kVLCmdMoveParts, 'grp1', 0},
        {"onto the second group", 'grp2', {0, 0}, false, kVLCmdMoveParts, 'grp2', 0},
        {"onto the second group with Control", 'grp2', {0, 0}, true, kVLCmdCopyParts, 'grp1', 1},
        {"off every window", 0, {0, 0}, false, -1, 'grp1', 0},
    };
    // Numbers the files, so each case opens a window of its own with an empty history.
    int32 n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TVLWindowPartEditorInterface& window = OpenDragTree(("drop" + std::to_string(n++) + ".rsr").c_str());
        const std::string before = GWTest::WrittenPart(*window.GetPartContainer());
        TGWLeafPart& button = Part('btn1');
        const TQRRect button0 = RootRect(button);
        // The text is selected as well, so a press on the button has to drag two parts; the checks
        // of places and copies follow the button.
        window.SelectPart(&Part('sta1'), true);
        window.SelectPart(&button, false);
        const TQRPoint from = ScreenAt(button, 20, 10);
        TQRPoint to = {from.x + c.delta.x, from.y + c.delta.y};
        if (c.to == 'grp2')
            to = ScreenAt(Part('grp2'), 30, 120);
        else if (!c.to)
            to = {1270, 790};
        // Through a detour, so that a drop in place has really moved.
        TQRScript script;
        script.Move(from.x + 30, from.y + 30).Wait(2).Move(to.x, to.y).Wait(4).Up();
        fBackEnd->Key(QRShim::VK_CONTROL, c.control);
        Press(window, from, script);
        fBackEnd->Key(QRShim::VK_CONTROL, false);
        EXPECT_EQ(window.GetHistoryCount(), c.command < 0 ? 0u : 1u);
        EXPECT_EQ(LastCommand(window), c.command);
        EXPECT_EQ(button.GetParent()->GetID(), c.parent);
        // The button travels as far as the pointer. For the second group that is from (35, 60) to
        // (200, 130) in the content, 165 right and 70 down.
        const TQRRect moved = Offset(button0, to.x - from.x, to.y - from.y);
        // The old frame is expected for the original of a copy and wherever nothing was posted.
        EXPECT_EQ(RootRect(button), c.parent == 'grp2' || c.delta.x ? moved : button0) << "it keeps its screen place";
        const TGWNodePart& second = static_cast<TGWNodePart&>(Part('grp2'));
        int32 copies = 0;
        for (uint32 i = 0; i < second.GetChildCount(); ++i) {
            // A moved button is itself a child here and has the same id, so it is left out by
            // address; what remains with that id is a copy.
            TGWLeafPart& child = *second.GetChildAt(i);
            if (&child == &button || child.GetID() != TQRFourCC('btn1'))
                continue;
            ++copies;
            EXPECT_EQ(RootRect(child), moved) << "the copy lies where the button was let go";
        }
        EXPECT_EQ(copies, c.copies);
        if (c.copies) {
            EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1', 'btn1'})) << "the copies are selected";
            // The ids alone cannot tell the two apart, as a copy carries the id of its original.
            EXPECT_NE(window.GetSelection().At(1).GetPart(), &button);
        } else {
            EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'sta1', 'btn1'})) << "the selection is back";
        }
        if (c.command >= 0) {
            Command(kGWCmdUndo);
            // Comparing the whole written tree also covers the parts that were not dragged.
            EXPECT_EQ(GWTest::WrittenPart(*window.GetPartContainer()), before) << "undo gives the tree as it was";
            Command(kGWCmdRedo);
            EXPECT_EQ(button.GetParent()->GetID(), c.parent);
        } else {
            EXPECT_EQ(GWTest::WrittenPart(*window.GetPartContainer()), before);
        }
    }
}

// A multi-line field fits its text and is never set smaller than its parent (shown, this one fills
// its group). Moving it, also into a taller group, keeps its size; resizing gives it the size
// asked; undo gives its bounds back exactly.
TEST_F(VLPartDragDropTest, AFieldThatFitsItsTextKeepsItsSizeWhenMovedOrResizedAndThroughUndoAndRedo)
{
    // `moved` and `grown` are changes to the frame the field has once the window is open, so one
    // set of checks serves the drags, the key and the resize.
    struct TCase {
        const char* what;
        std::function<void(TVLWindowPartEditorInterface&, TGWLeafPart&)> gesture;
        int32 command;
        TQRPoint moved; // the field's top-left corner on the screen
        TQRPoint grown; // its size
    };
    const std::vector<TCase> cases = {
        {"dragged within its group",
         [this](TVLWindowPartEditorInterface& w, TGWLeafPart& field) {
             // The group's other parts end at 100 or earlier, so a point 115 from the field's left
             // edge is on the field alone.
             const TQRPoint from = ScreenAt(field, 115, 25);
             Drag(w, from, {from.x + 20, from.y + 10});
         },
         kVLCmdMoveParts, {20, 10}, {0, 0}},
        {"dragged into the other group",
         [this](TVLWindowPartEditorInterface& w, TGWLeafPart& field) {
             const TQRPoint from = ScreenAt(field, 115, 25);
             // The second group is 190 high and the field 140, so a field that fitted itself to
             // its new parent would grow here.
             Drag(w, from, {from.x + 100, from.y + 20});
         },
         kVLCmdMoveParts, {100, 20}, {0, 0}},
        {"nudged right",
         [this](TVLWindowPartEditorInterface& w, TGWLeafPart&) {
             TQREvent event;
             // The code that nudges right; the selection moves by a single pixel.
             event.charCode = 29;
             event.time = 1000;
             EXPECT_TRUE(w.HandleKeyDown(event));
             fApplication->RunQueue();
         },
         kVLCmdNudgeMove, {1, 0}, {0, 0}},
        {"made smaller by its corner",
         [this](TVLWindowPartEditorInterface& w, TGWLeafPart& field) {
             TQRPoint size;
             field.GetSize(size);
             TQRPoint anchor = ScreenAt(field, size.x, size.y);
             // Driven step by step from the exact corner, so the field must end at 140 - 40 by 140
             // - 10, that is 100 by 130, smaller than the group it had been fitted to.
             TVLPartResizeTracker tracker(w, w.GetSelection(), kVLHandleBottomRight, anchor, RootRect(field));
             TQRPoint previous = anchor;
             TQRPoint current = anchor;
             tracker.TrackMouse(kGWTrackBegin, anchor, previous, current, false);
             current = {anchor.x - 40, anchor.y - 10};
             tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
             tracker.TrackMouse(kGWTrackEnd, anchor, previous, current, false);
             fApplication->RunQueue();
         },
         kVLCmdResizeParts, {0, 0}, {-40, -10}},
    };
    int32 n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Pressed where it covers no other part of its group.
        TTree tree = BuildTree(DragSpec());
        // Built 100 by 30, yet it comes up 140 by 140 in the opened window, the size of its group.
        // The cases start from that frame, not from this one.
        TTree field = BuildTree({kGWEditTextPartClassName, 'edt1', {5, 5, 105, 35}});
        auto& edit = static_cast<TGWEditTextPart&>(*field.Get());
        // This is a copy, so it has to be handed back to the field for the change to count.
        TGWTextInfo info = edit.GetInfo();
        info.multiLine = 1;
        edit.SetTextInfo(info);
        edit.SetFitToText(true);
        // Joins the tree before it is written, so the editor loads the field from the stream like
        // the other parts.
        static_cast<TGWNodePart*>(tree->FindPartByID('grp1')->GetLeafPart())->AddChild(field.Get());
        TVLWindowPartEditorInterface& window =
            OpenWindow(kGWTypeWindow, GWTest::WrittenPart(*tree.Get()), ("fit" + std::to_string(n++) + ".rsr").c_str());
        TGWLeafPart& part = Part('edt1');
        const TQRRect start = RootRect(part);
        // Stops the test if the field was not fitted, as the press point at 115 lies outside a
        // field still 100 wide.
        ASSERT_EQ(start.Width(), 140) << "fitted to its group";
        ASSERT_EQ(start.Height(), 140);
        const std::string before = GWTest::WrittenPart(*window.GetPartContainer());
        window.SelectPart(&part, true);
        c.gesture(window, part);
        ASSERT_EQ(LastCommand(window), c.command);
        // A move shifts all four edges, growth only the right and the bottom. For the resize,
        // right and bottom go back by 40 and 10 while the top left corner stays.
        const TQRRect done = {start.left + c.moved.x, start.top + c.moved.y, start.right + c.moved.x + c.grown.x,
                              start.bottom + c.moved.y + c.grown.y};
        EXPECT_EQ(RootRect(part), done);
        const std::string applied = GWTest::WrittenPart(*window.GetPartContainer());
        Command(kGWCmdUndo);
        EXPECT_EQ(RootRect(part), start);
        EXPECT_EQ(GWTest::WrittenPart(*window.GetPartContainer()), before);
        Command(kGWCmdRedo);
        EXPECT_EQ(RootRect(part), done);
        EXPECT_EQ(GWTest::WrittenPart(*window.GetPartContainer()), applied);
    }
}

TEST_F(VLPartDragDropTest, TheSelectionDroppedInAnotherEditorIsCopiedThereAndTheSourceKeepsEverything)
{
    TVLWindowPartEditorInterface& target = OpenDragTree("target.rsr");
    // A reference of the test's own, so the target stays valid while the next call opens the
    // source and until the undo at the end.
    TQRCountedPtr<TVLWindowPartEditorInterface> keep(&target);
    TQRRect frame;
    target.GetFrameRect(frame);
    // Puts the left edge at 760, to the right of the source, which is opened from the same bounds
    // as the target; otherwise the drop point could lie under the source window.
    frame.Offset(760 - frame.left, 0);
    target.SetFrameRect(frame, true, true);
    // Taken through the target window, since `Part` finds the source's group of the same id once
    // the source is open.
    TGWLeafPart& targetGroup = *target.GetRoot()->FindPartByID('grp2')->GetLeafPart();
    TVLWindowPartEditorInterface& source = OpenDragTree("source.rsr");
    const std::string before = GWTest::WrittenPart(*source.GetPartContainer());
    TGWLeafPart& button = Part('btn1');
    source.SelectPart(&button, true);
    const TQRPoint from = ScreenAt(button, 20, 10);
    const TQRPoint to = ScreenAt(targetGroup, 20, 20);
    Drag(source, from, to);
    EXPECT_EQ(GWTest::WrittenPart(*source.GetPartContainer()), before) << "the source tree is untouched";
    EXPECT_EQ(source.GetHistoryCount(), 0u);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'btn1'})) << "and keeps its selection";
    ASSERT_EQ(static_cast<TGWNodePart&>(targetGroup).GetChildCount(), 1u);
    TGWLeafPart& copy = *static_cast<TGWNodePart&>(targetGroup).GetChildAt(0);
    EXPECT_NE(&copy, &button);
    EXPECT_EQ(copy.GetID(), TQRFourCC('btn1'));
    // Both frames are in root coordinates, so they compare across the two windows: the copy lies
    // as far from the original as the pointer travelled.
    EXPECT_EQ(RootRect(copy), Offset(RootRect(button), to.x - from.x, to.y - from.y));
    EXPECT_EQ(target.GetUndoCommand()->number, kVLCmdCopyParts);
    // The step belongs to the editor that took the copy, so the undo is sent to the target; the
    // source has no step to undo.
    EXPECT_TRUE(target.DoCommand(kGWCmdUndo));
    fApplication->RunQueue();
    EXPECT_EQ(static_cast<TGWNodePart&>(targetGroup).GetChildCount(), 0u) << "undo takes the copy away";
}

// ---- Dropping parts from elsewhere ---------------------------------------------------------------

TEST_F(VLPartDragDropTest, HierarchyRowsOfThisEditorBecomeTheTargetsFirstChildrenAndUnsafeDragsFindNoTarget)
{
    TVLWindowPartEditorInterface& window = OpenDragTree();
    // Provides the hierarchy object that the drag items below name as their source, which marks
    // their parts as rows of this editor and not as parts from elsewhere.
    Command(kVLCmdShowHierarchy);
    ASSERT_TRUE(fSupport.hierarchy);
    TGWLeafPart& button = Part('btn1');
    TGWLeafPart& rect = Part('rct1');
    TGWLeafPart& second = Part('grp2');
    auto rows = [&](std::initializer_list<TGWLeafPart*> parts) {
        TQRPtrArray<TGWLeafPart> list;
        for (TGWLeafPart* part : parts)
            VLAppend(list, TQRCountedPtr<TGWLeafPart>(part));
        TQRCountedPtr<TGWPartDragItem> item;
        item.Adopt(new TGWPartDragItem(list, fSupport.hierarchy.Get()));
        return item;
    };
    // Goes through the window's own search at a point 3 pixels into the part, and gives null when
    // no acceptor is found there. The pointer returned holds its own count, as `out` ends with the
    // call.
    auto targetAt = [&](TGWPartDragItem& item, TGWLeafPart& over) {
        TGWDragValues values{nullptr, &item, kGWAnyFlavor};
        TQRCountedPtr<TGWPartRef> out;
        window.FindDropTarget(WindowPoint(window, ScreenAt(over, 3, 3)), &values, out);
        return TQRCountedPtr<TVLPartDropAcceptor>(dynamic_cast<TVLPartDropAcceptor*>(out.Get()));
    };
    // Unsafe drags: the root's rows, or a target that is a dragged part or inside one.
    EXPECT_FALSE(targetAt(*rows({window.GetRoot(), &rect}).Get(), second)) << "the root";
    EXPECT_FALSE(targetAt(*rows({window.GetPartContainer()}).Get(), second)) << "the content standing for the root";
    // The group is also asked for through `Make`, because the window's search passes over a
    // dragged part and would settle on its holder, as the check over the group's own child shows.
    TQRCountedPtr<TGWPartDragItem> group = rows({&Part('grp1')});
    EXPECT_FALSE(TVLPartDropAcceptor::Make(window, Part('grp1'), *group.Get())) << "into itself";
    EXPECT_FALSE(TVLPartDropAcceptor::Make(window, Part('grp3'), *group.Get())) << "into its own descendant";
    TQRCountedPtr<TVLPartDropAcceptor> beside = targetAt(*group.Get(), Part('sta1'));
    ASSERT_TRUE(beside) << "over its own child the dragged group is left out";
    EXPECT_EQ(beside->GetTarget(), window.GetPartContainer());

    // The two rows come from different parents, and their order here is the order the children
    // must have after the drop.
    TQRCountedPtr<TGWPartDragItem> item = rows({&button, &rect});
    TQRCountedPtr<TVLPartDropAcceptor> acceptor = targetAt(*item.Get(), second);
    ASSERT_TRUE(acceptor);
    EXPECT_EQ(acceptor->GetTarget(), &second);
    // Kept from before the drop, since these rows change parent without moving on the screen.
    TQRRect buttonScreen = RootRect(button);
    TQRRect rectScreen = RootRect(rect);
    EXPECT_EQ(acceptor->Drop(*item.Get(), kGWFlavorParts, true, {0, 0}), 0);
    fApplication->RunQueue();
    EXPECT_EQ(LastCommand(window), kVLCmdReorderParts);
    const TGWNodePart& node = static_cast<TGWNodePart&>(second);
    ASSERT_EQ(node.GetChildCount(), 2u);
    EXPECT_EQ(node.GetChildAt(0), &button);
    EXPECT_EQ(node.GetChildAt(1), &rect);
    EXPECT_EQ(RootRect(button), buttonScreen) << "the parts keep their places";
    EXPECT_EQ(RootRect(rect), rectScreen);
    // One undo has to return both parts, each to the parent it came from.
    Command(kGWCmdUndo);
    EXPECT_EQ(button.GetParent()->GetID(), TQRFourCC('grp1'));
    EXPECT_EQ(rect.GetParent(), window.GetPartContainer());
}

TEST_F(VLPartDragDropTest, PartsFromElsewhereArriveAsCopiesAndTheirSourceStaysAsItWas)
{
    TVLWindowPartEditorInterface& other = OpenDragTree("other.rsr");
    TQRCountedPtr<TVLWindowPartEditorInterface> keep(&other);
    Command(kVLCmdShowHierarchy);
    // Held separately, so that the row item below names the other editor's hierarchy whatever the
    // fixture holds after the next window opens.
    TQRCountedPtr<TFakeHierarchy> otherHierarchy = fSupport.hierarchy;
    ASSERT_TRUE(otherHierarchy);
    TGWLeafPart& otherButton = *other.GetRoot()->FindPartByID('btn1')->GetLeafPart();
    const std::string otherBefore = GWTest::WrittenPart(*other.GetPartContainer());
    TVLWindowPartEditorInterface& window = OpenDragTree();
    TGWLeafPart& second = Part('grp2');
    const TGWNodePart& node = static_cast<TGWNodePart&>(second);

    // Rows of the other editor's hierarchy: copies here, nothing taken there.
    TQRPtrArray<TGWLeafPart> rows;
    VLAppend(rows, TQRCountedPtr<TGWLeafPart>(&otherButton));
    TQRCountedPtr<TGWPartDragItem> rowItem;
    rowItem.Adopt(new TGWPartDragItem(rows, otherHierarchy.Get()));
    TQRCountedPtr<TVLPartDropAcceptor> acceptor = TVLPartDropAcceptor::Make(window, second, *rowItem.Get());
    ASSERT_TRUE(acceptor);
    EXPECT_EQ(acceptor->Drop(*rowItem.Get(), kGWFlavorParts, true, {0, 0}), 0);
    fApplication->RunQueue();
    // Added, not reordered: the same kind of row item gives kVLCmdReorderParts when the hierarchy
    // is the window's own.
    EXPECT_EQ(LastCommand(window), kVLCmdAddParts);
    ASSERT_EQ(node.GetChildCount(), 1u);
    EXPECT_NE(node.GetChildAt(0), &otherButton);
    EXPECT_EQ(otherButton.GetParent()->GetID(), TQRFourCC('grp1'));
    EXPECT_EQ(GWTest::WrittenPart(*other.GetPartContainer()), otherBefore);
    EXPECT_EQ(other.GetHistoryCount(), 0u);

    // Palette parts carried under the pointer by a plain part drag item: copies where they hang.
    GWTest::TTree fresh = BuildTree({"TGWRectPart", 'new1', {0, 0, 40, 30}});
    TQRPtrArray<TGWLeafPart> palette;
    VLAppend(palette, TQRCountedPtr<TGWLeafPart>(fresh.Get()));
    TQRCountedPtr<TGWPartDragItem> paletteItem;
    // Null as the source, so the item names no hierarchy and its part belongs to no editor.
    paletteItem.Adopt(new TGWPartDragItem(palette, nullptr));
    {
        // The part is laid at the press point with its own size of 40 by 30. The tracker's begin
        // step hangs it on the item, and only then does it have a place on the screen that the
        // drop can keep.
        TGWDragTracker tracker(paletteItem.Get(), TQRPoint{600, 500}, TQRRect{600, 500, 640, 530},
                               TQRRect{598, 498, 603, 503}, true);
        TQRPoint point = {600, 500};
        tracker.TrackMouse(kGWTrackBegin, point, point, point, false);
        ASSERT_EQ(fresh->GetParent(), paletteItem.Get()) << "the item carries the part";
        // Read before the drop, for the copy must appear where the carried part hangs, whatever
        // point is passed to `Drop`.
        const TQRRect hanging = RootRect(*fresh.Get());
        acceptor = TVLPartDropAcceptor::Make(window, second, *paletteItem.Get());
        ASSERT_TRUE(acceptor);
        EXPECT_EQ(acceptor->Drop(*paletteItem.Get(), kGWFlavorParts, true, {0, 0}), 0);
        fApplication->RunQueue();
        ASSERT_EQ(node.GetChildCount(), 2u);
        // Index 1, as the copy of the row already is the first child.
        TGWLeafPart& added = *node.GetChildAt(1);
        EXPECT_NE(&added, fresh.Get());
        EXPECT_EQ(added.GetID(), TQRFourCC('new1'));
        EXPECT_EQ(RootRect(added), hanging) << "where it was let go";
        EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'new1'})) << "and selected";
        // The drop made a copy, so the original is still on the item and has to be let go
        // separately.
        paletteItem->RestoreParts(true);
        EXPECT_EQ(fresh->GetParent(), nullptr) << "the item lets its own part go";
    }
    // Undoes the palette drop alone; the copy of the row remains, hence 1 and not 0.
    Command(kGWCmdUndo);
    EXPECT_EQ(node.GetChildCount(), 1u);
}

TEST_F(VLPartDragDropTest, TheHighlightFramesTheTargetThroughItsBandsAndTheSameTargetIsTheSamePlace)
{
    TVLWindowPartEditorInterface& window = OpenDragTree();
    TGWLeafPart& second = Part('grp2');
    // The checks are about the target alone, so an item without parts is enough to make the
    // acceptors.
    TQRPtrArray<TGWLeafPart> none;
    TQRCountedPtr<TGWPartDragItem> item;
    item.Adopt(new TGWPartDragItem(none, nullptr));
    TQRCountedPtr<TVLPartDropAcceptor> acceptor = TVLPartDropAcceptor::Make(window, second, *item.Get());
    ASSERT_TRUE(acceptor);
    // Two acceptors made apart are the same place when their target is the same part, although the
    // objects differ.
    EXPECT_TRUE(acceptor->Equals(*TVLPartDropAcceptor::Make(window, second, *item.Get()).Get()));
    EXPECT_FALSE(acceptor->Equals(*TVLPartDropAcceptor::Make(window, Part('grp1'), *item.Get()).Get()));
    const TQRRect bounds = RootRect(second);
    const TQRPoint middle = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Empties the pending region first, so what is found in it afterwards comes from
        // `Highlight`. It is repeated for switching off, which must have the same band redrawn, or
        // the frame would stay on the screen.
        fLayer->DrawPending();
        acceptor->Highlight(on);
        EXPECT_EQ(window.GetDropTarget(), on ? &second : nullptr);
        TQRRegion pending;
        fLayer->CopyPendingRegion(pending);
        EXPECT_NE(pending.RectInRegion({bounds.left + 3, bounds.top + 3, bounds.left + 4, bounds.top + 4}), kQRRectOutside)
            << "the band";
        EXPECT_EQ(pending.RectInRegion({middle.x, middle.y, middle.x + 1, middle.y + 1}), kQRRectOutside)
            << "not the inside";
    }
}

// ---- The root and other slips --------------------------------------------------------------------

TEST_F(VLPartDragDropTest, TheRootIsNeverDraggedDeletedOrNudgedAndNudgesJoinOnlyForTheSameParts)
{
    TVLWindowPartEditorInterface& window = OpenDragTree();
    TGWLeafPart& root = *window.GetRoot();
    TGWLeafPart& rect = Part('rct1');
    TGWLeafPart& second = Part('grp2');
    const TQRRect root0 = RootRect(root);
    TGWNodePart* holder = root.GetParent();
    // The root comes first in the selection and the rectangle is added, so a drag that took every
    // selected part would carry the root off as well.
    window.SelectPart(&root, true);
    window.SelectPart(&rect, false);
    // A drag of the selection that holds the root takes the rectangle alone.
    Drag(window, ScreenAt(rect, 10, 10), ScreenAt(second, 30, 30));
    EXPECT_EQ(rect.GetParent(), &second);
    EXPECT_EQ(root.GetParent(), holder) << "the root stays where it was";
    EXPECT_EQ(RootRect(root), root0);
    EXPECT_EQ(LastCommand(window), kVLCmdMoveParts);

    // The key must be reported as handled even where it changes nothing, as with the root selected
    // below. The time is given by hand, so the distance between two nudges is fixed.
    auto key = [&](int16 code, int32 time) {
        TQREvent event;
        event.charCode = code;
        event.time = time;
        EXPECT_TRUE(window.HandleKeyDown(event));
        fApplication->RunQueue();
    };
    const size_t history = window.GetHistoryCount();
    window.SelectPart(&root, true);
    // Code 28 nudges left and 8 deletes. The history is compared as well as the frame, since a
    // step that changes nothing would still be one to undo.
    key(28, 1000);
    key(8, 1010);
    EXPECT_EQ(window.GetHistoryCount(), history) << "neither a nudge nor a deletion of the root alone";
    EXPECT_EQ(RootRect(root), root0);

    TGWLeafPart& text = Part('sta1');
    TGWLeafPart& button = Part('btn1');
    const TQRRect text0 = RootRect(text);
    const TQRRect button0 = RootRect(button);
    window.SelectPart(&text, true);
    key(28, 2000);
    window.SelectPart(&button, true);
    // Only 50 time units after the first nudge, so it is the change of selection and not a long
    // pause that keeps the two steps apart.
    key(28, 2050);
    EXPECT_EQ(window.GetHistoryCount(), history + 2) << "another selection starts another step";
    Command(kGWCmdUndo);
    EXPECT_EQ(RootRect(button), button0);
    EXPECT_EQ(RootRect(text), Offset(text0, -1, 0)) << "the first step is still there";

    // A reorder into the moved part's own descendant does nothing.
    TQRPtrArray<TGWLeafPart> parts;
    VLAppend(parts, TQRCountedPtr<TGWLeafPart>(&Part('grp1')));
    // 'grp3' lies inside 'grp1', so carrying this out would hang the group below itself and cut
    // both off from the tree.
    TVLReorderRequest request{&parts, &Part('grp3'), 1};
    const size_t before = window.GetHistoryCount();
    window.HandleMessage(kVLMsgReorderParts, nullptr, &request);
    fApplication->RunQueue();
    EXPECT_EQ(Part('grp3').GetParent()->GetID(), TQRFourCC('grp1'));
    EXPECT_EQ(window.GetHistoryCount(), before);
}

// ---- What the user sees -------------------------------------------------------------------------

TEST_F(VLPartDragDropTest, PicturesMidDragAndAfterTheDropAndTheResizeShowThePartAtItsNewPlace)
{
    TVLWindowPartEditorInterface& window = OpenDragTree();
    TGWLeafPart& button = Part('btn1');
    TGWLeafPart& second = Part('grp2');
    // Brings the screen up to date, or the picture and the colours read from it would be those of
    // an earlier state.
    fLayer->DrawPending();
    WriteShot("part-editor-before-drag");
    auto pixel = [&](TQRPoint screen) {
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(screen, rgb));
        return rgb;
    };
    const TQRPoint centre0 = ScreenAt(button, 30, 10);
    // The colours are sampled before the drag, so the later checks hold whatever the button and
    // the content are painted in.
    const uint32 face = pixel(centre0);
    const uint32 background = pixel(ScreenAt(*window.GetPartContainer(), 120, 240));
    // The later checks tell the button's new place from its old one by these two colours, so they
    // would prove nothing if both were the same.
    ASSERT_NE(face, background);
    constexpr uint32 kHandle = 0x00FF00;

    // Mid-drag the button floats above everything, its place in the group empty.
    const TQRPoint from = ScreenAt(button, 20, 10);
    // The stop is 80 right and 40 down of the press. The button's centre goes the same way, so the
    // script probes for it at `centre0` plus (80, 40) while the mouse is still down.
    const TQRPoint mid = {from.x + 80, from.y + 40};
    const TQRPoint to = ScreenAt(second, 20, 60);
    TQRScript script;
    script.Move(from.x + 40, from.y + 20).Wait(4).Move(mid.x, mid.y).Wait(4);
    script.Shot("part-editor-mid-drag");
    // The button shows its pressed face while the mouse button is down over it.
    constexpr uint32 kPressedFace = 0x979797;
    script.Probe(centre0.x + 80, centre0.y + 40, kPressedFace, 16).Probe(centre0.x, centre0.y, background);
    script.Move(to.x, to.y).Wait(4).Up();
    Press(window, from, script);
    ASSERT_EQ(button.GetParent(), &second);
    fLayer->DrawPending();
    WriteShot("part-editor-after-drop");
    const TQRPoint centre1 = {centre0.x + to.x - from.x, centre0.y + to.y - from.y};
    EXPECT_EQ(pixel(centre1), face) << "the new place";
    EXPECT_EQ(pixel(centre0), background) << "the old place";
    TQRRect r;
    button.GetBounds(r);
    // Two pixels in from the right and bottom edges, which is inside the handle drawn at that
    // corner.
    EXPECT_EQ(pixel(ScreenAt(button, r.Width() - 2, r.Height() - 2)), kHandle) << "the handle";

    // The bottom-right handle dragged 30 right and 15 down.
    const TQRPoint corner = ScreenAt(button, r.Width() - 1, r.Height() - 1);
    Drag(window, corner, {corner.x + 30, corner.y + 15});
    fLayer->DrawPending();
    WriteShot("part-editor-after-resize");
    TQRRect grown;
    button.GetBounds(grown);
    EXPECT_EQ(grown.Width(), r.Width() + 29) << "the corner takes the pointer, pressed a pixel inside";
    EXPECT_EQ(pixel(ScreenAt(button, grown.Width() - 2, grown.Height() - 2)), kHandle) << "the handle follows";
    // The old corner now lies inside the larger button, so a handle still seen there would mean
    // that its place was not redrawn.
    EXPECT_NE(pixel(corner), kHandle) << "no handle at the old corner";
}

// ---- A whole session ----------------------------------------------------------------------------

TEST_F(VLPartDragDropTest, ASessionOfDragsResizesAMarqueeAndCopiesIsUndoneRedoneAndSavedAsDone)
{
    using VLPartTreeTest::ChangedParts;
    using VLPartTreeTest::PathOf;
    TVLWindowPartEditorInterface& other = OpenDragTree("second.rsr");
    TQRCountedPtr<TVLWindowPartEditorInterface> keepOther(&other);
    // Document and path of the first editor are put aside now, because the next call makes
    // `fDocument` and `fPath` those of the second; the save at the end needs both pairs.
    TVLDocument& otherDocument = *fDocument;
    const std::string otherPath = fPath;
    TQRRect frame;
    other.GetFrameRect(frame);
    frame.Offset(760 - frame.left, 0);
    other.SetFrameRect(frame, true, true);
    TVLWindowPartEditorInterface& window = OpenDragTree("first.rsr");
    TGWLeafPart& root = *window.GetRoot();
    TGWLeafPart& content = *window.GetPartContainer();
    TGWLeafPart& text = Part('sta1');
    TGWLeafPart& button = Part('btn1');
    TGWLeafPart& inner = Part('grp3');
    TGWLeafPart& rect = Part('rct1');
    TGWLeafPart& second = Part('grp2');
    TGWLeafPart& otherGroup = *other.GetRoot()->FindPartByID('grp2')->GetLeafPart();
    auto path = [&](TGWLeafPart& part) { return PathOf(part, root); };
    std::vector<std::string> expected;
    // A changed part shows up in the comparison as its old path gone and its new path there. The
    // new path is read at the time of the call, so this is called after the part's gesture, once
    // for each part.
    auto changed = [&](TGWLeafPart& part, const std::string& from) {
        expected.push_back("- " + from);
        expected.push_back("+ " + path(part));
    };
    // Read before the first gesture, as these paths stand for the file as it was opened.
    const std::string textPath = path(text);
    const std::string buttonPath = path(button);
    const std::string innerPath = path(inner);
    const std::string rectPath = path(rect);
    auto live = [](TVLWindowPartEditorInterface& editor) {
        return GWTest::WrittenPart(*editor.GetPartContainer());
    };
    // The gesture, then its undo and redo in the editor that took it.
    auto step = [&](const char* what, TVLWindowPartEditorInterface& editor, const std::function<void()>& gesture) {
        // Leaves the gesture redone, so the steps pile up and each starts from the result of the
        // one before. `editor` is the one whose history takes the step; when a part goes to the
        // other window, that is not the one it is dragged from.
        SCOPED_TRACE(what);
        const std::string before = live(editor);
        gesture();
        const std::string after = live(editor);
        // A gesture that did nothing would pass the undo and redo checks as well, so it is caught
        // here.
        EXPECT_NE(after, before);
        EXPECT_TRUE(editor.DoCommand(kGWCmdUndo));
        fApplication->RunQueue();
        EXPECT_EQ(live(editor), before) << "undone";
        EXPECT_TRUE(editor.DoCommand(kGWCmdRedo));
        fApplication->RunQueue();
        EXPECT_EQ(live(editor), after) << "redone";
    };

    step("the button 40 pixels along its group", window, [&] {
        const TQRPoint from = ScreenAt(button, 20, 10);
        Drag(window, from, {from.x + 40, from.y});
    });
    changed(button, buttonPath);
    step("the rectangle onto the second group", window, [&] {
        const TQRPoint from = ScreenAt(rect, 10, 10);
        Drag(window, from, ScreenAt(second, 30, 120));
        EXPECT_EQ(rect.GetParent(), &second);
    });
    changed(rect, rectPath);
    step("a corner of the text with the inner group selected too", window, [&] {
        window.SelectPart(&text, true);
        window.SelectPart(&inner, false);
        TQRRect r;
        text.GetBounds(r);
        const TQRPoint corner = ScreenAt(text, r.Width() - 1, r.Height() - 1);
        // The corner follows the pointer from a pixel inside, so 10 and 6 become 9 and 5. The
        // inner group goes from 95 to 104 wide although only the text's handle is pulled.
        Drag(window, corner, {corner.x + 10, corner.y + 6});
        TQRRect grown;
        inner.GetBounds(grown);
        EXPECT_EQ(grown.Width(), 95 + 9) << "both resize";
    });
    changed(text, textPath);
    changed(inner, innerPath);

    // A marquee from the selected root, up and left over the first group's bottom edge, the
    // rectangle and the second group: three parts, no change to the tree.
    Press(window, ScreenAt(content, 120, 240), TQRScript().Up());
    // Taken after the click that selects the root and before the sweep, so any difference below
    // comes from the marquee.
    const std::string unswept = live(window);
    // The sweep covers x 100 to 200 and y 148 to 210. The first group ends at 150 and is touched,
    // while the inner group ends at 145 after its growth and is not. The rectangle now lies from
    // (190, 120) to (240, 150) in the second group, so both it and that group are touched.
    Drag(window, ScreenAt(content, 200, 210), ScreenAt(content, 100, 148));
    EXPECT_EQ(live(window), unswept);
    EXPECT_EQ(SelectedIDs(), (std::vector<TQRFourCC>{'grp1', 'rct1', 'grp2'}));

    step("a Control-drag of the text onto the content", window, [&] {
        const TQRPoint from = ScreenAt(text, 20, 5);
        Drag(window, from, ScreenAt(content, 40, 215), true);
        EXPECT_EQ(text.GetParent()->GetID(), TQRFourCC('grp1')) << "the original stays";
    });
    // A copy adds a path and takes none away, so there is no minus line; the original's own two
    // lines were recorded after its resize.
    expected.push_back("+ " + PathOf(content, root) + "/sta1");
    // Dragged from `window` but checked in `other`: the copy is a step of the editor that receives
    // it, and the source gets no line in `expected`.
    step("the inner group into the other editor", other, [&] {
        Drag(window, ScreenAt(inner, 20, 20), ScreenAt(otherGroup, 20, 20));
    });

    // Both documents are saved and read again, so the comparison covers what reaches the files and
    // not only the live trees.
    const std::vector<TRaw> saved = SaveAndReadBack(*fDocument, fPath);
    const std::vector<TRaw> otherSaved = SaveAndReadBack(otherDocument, otherPath);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(otherSaved.size(), 1u);
    // The lines were gathered in the order of the gestures, two for each of the four changed parts
    // and one for the copy, and are put in sorted order for the comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ChangedParts(fBytes, saved[0].data), expected);
    // Both files were opened from the same tree, so `fBytes` serves as the starting state of this
    // one too.
    EXPECT_EQ(ChangedParts(fBytes, otherSaved[0].data),
              (std::vector<std::string>{"+ " + PathOf(otherGroup, *other.GetRoot()) + "/grp3"}))
        << "the other file gains the copy alone";
}

} // namespace
