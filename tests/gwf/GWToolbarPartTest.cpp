// The toolbar: reading 'TBAR' resources, the current tool, layout, clicks and the tracker on
// the virtual clock, the global tools with the key behaviour, updates, the part stream,
// tooltips, and what outlives what.
#include "GWEditTextPart.h"
#include "GWToolbarTestSupport.h"
#include "GWToolbarWindoidPart.h"
#include "QRException.h"
#include "GWMenu.h"
#include "QRMenuBase.h"
#include "QRSystemServices.h"

#include "GWPartStreamSupport.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace GWTest;

namespace {

// Most tests load this ID, and kBar + 1 serves where a second resource is needed, so both have to
// stay free for toolbars. The stream test also spells the number out as "TBAR 200" and must change
// with it.
constexpr int16 kBar = 200;

// Describes a tool with a single image. The default menu command makes it selectable, so it can
// become the current tool; a real number such as 700 makes it a command tool that dispatches
// instead. The generated title, "tool 10" for command 10, is what the tooltip test expects to read
// back.
TTool Plain(int32 command, int16 image, int16 key = 0, int16 menuCommand = kGWSelectableTool)
{
    return {command, "tool " + std::to_string(command), key, menuCommand, 0, kGWToolPlain, 0, {image}};
}

// A handler that answers the toolbar's questions as the test says and records what it is told.
class TTarget final : public TGWHandler {
public:
    // The question is logged and the global current tool sampled before the throw, so a test can
    // inspect a question that failed as well as one that was answered.
    bool IsCommandEnabled(int32 query, int32 command) override
    {
        asked.push_back({query, command});
        pendingSeen = GWGetCurrentTool();
        if (throws)
            throw TQRException(kQRErrFailed);
        return allows;
    }
    // Answering true claims every command, so what lands in this list was handled by this object
    // and a test can tell the receiver from the target.
    bool DoCommand(int32 command) override
    {
        commands.push_back(command);
        return true;
    }
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        messages.push_back(type);
        return TGWHandler::HandleMessage(type, sender, data);
    }

    // Each pair is the tool being left and the tool asked for: {10, 30} when 10 is current and 30
    // is pressed, {0, 11} when no tool was current.
    std::vector<std::pair<int32, int32>> asked;
    std::vector<int32> commands;
    std::vector<int32> messages;
    // What GWGetCurrentTool answered while the last question was still open, which need not be the
    // tool that ends up current.
    int32 pendingSeen = 0;
    bool allows = true;
    // Wins over allows, because the throw comes before the return.
    bool throws = false;
};

// An event built by hand, so that key handling can be called directly without the back end
// producing the key.
struct Key : TQREvent {
    explicit Key(int16 character, int32 kind = kQREventKeyDown, bool shift = false)
    {
        number = kind;
        charCode = character;
        modifiers[kQRModifierShift] = shift ? 1 : 0;
    }
};

class GWToolbarPartTest : public TToolbarTest {
protected:
    // The target is a global that often points at a member of the fixture or a local part, so it
    // is cleared before the base class takes the rest down.
    void TearDown() override
    {
        SetCurrentTarget(nullptr);
        TToolbarTest::TearDown();
    }
    // Flattens the groups in reading order. A set contributes just the alternate it shows, so a
    // set of 10 and 11 followed by 12 gives {10, 12}.
    std::vector<int32> Commands(TGWToolbarPart& toolbar)
    {
        std::vector<int32> commands;
        for (const auto& group : toolbar.GetGroups())
            for (const auto& entry : group)
                commands.push_back(entry->GetCommand());
        return commands;
    }
};

// ---- Reading -----------------------------------------------------------------------------------

TEST_F(GWToolbarPartTest, RecordsBuildGroupsEntriesAndSetsOfAlternates)
{
    struct TCase {
        const char* name;
        std::vector<TTool> tools;
        // Counts entries, not tools: a set is one entry however many alternates it holds.
        std::vector<size_t> entriesPerGroup;
        std::vector<int32> shown;
    };
    // In the first case 10 and 11 share an entry, so three tools give one group of two entries. In
    // the second, two closes in a row leave an empty group between 10 and 11, and the sizes are
    // {1, 2} rather than {1, 0, 2}. Image 0 and image 99 each cost a tool its entry, while the
    // tools after it still load.
    const TCase cases[] = {
        {"a set of two", {{kGWToolOpenSet}, Plain(10, 1), Plain(11, 2), {kGWToolCloseSet}, Plain(12, 3)}, {2}, {10, 12}},
        {"groups, an empty one removed",
         {Plain(10, 1), {kGWToolCloseGroup}, {kGWToolCloseGroup}, Plain(11, 2), Plain(12, 3)}, {1, 2}, {10, 11, 12}},
        {"a close without an open", {Plain(10, 1), {kGWToolCloseSet}, Plain(11, 2)}, {2}, {10, 11}},
        {"a tool without its first image", {Plain(10, 0), Plain(11, 99), Plain(12, 3)}, {1}, {12}},
        {"a kind above 5 reads no ids", {{10, "odd", 0, -1, 0, 7}, Plain(11, 2)}, {1}, {11}},
        {"an empty set goes", {{kGWToolOpenSet}, {kGWToolCloseSet}, Plain(11, 2)}, {1}, {11}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses kBar, so the resources have to be opened anew before the toolbar of
        // that case is loaded.
        Open({ToolbarResource(kBar, ToolbarBytes(c.tools))});
        TGWToolbarPart& toolbar = Toolbar(kBar);
        std::vector<size_t> sizes;
        for (const auto& group : toolbar.GetGroups())
            sizes.push_back(group.size());
        EXPECT_EQ(sizes, c.entriesPerGroup);
        EXPECT_EQ(Commands(toolbar), c.shown);
    }
    // Goes back to the toolbar of the first case, which the fixture still holds. The set of two
    // therefore has to stay first in the table.
    TGWToolEntry& set = EntryAt(*fToolbars[0].Get(), 0, 0);
    EXPECT_EQ(set.CountTools(), 2);
    EXPECT_EQ(set.GetAlternate(0)->command, 10);
    EXPECT_EQ(set.GetAlternate(1)->command, 11);
}

TEST_F(GWToolbarPartTest, TheTitleIsCutAt63AndTheStyleKept)
{
    Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1)}, kGWToolbarStaggered, std::string(80, 'x')))});
    TGWToolbarPart& toolbar = Toolbar(kBar);
    EXPECT_EQ(toolbar.GetTitle().GetByteLength(), 63);
    EXPECT_EQ(toolbar.GetLayoutStyle(), kGWToolbarStaggered);
    EXPECT_EQ(toolbar.GetResourceID(), kBar);
}

TEST_F(GWToolbarPartTest, ATruncatedResourceKeepsTheToolsReadAndAnswersEndOfData)
{
    // Dropping five bytes cuts into the record of tool 11, the last one, and leaves tool 10 whole.
    // The second resource ends after four bytes, inside the header.
    std::string bytes = ToolbarBytes({Plain(10, 1), Plain(11, 2)});
    bytes.resize(bytes.size() - 5);
    std::string headerOnly = ToolbarBytes({}).substr(0, 4);
    Open({ToolbarResource(kBar, bytes), ToolbarResource(kBar + 1, headerOnly)});
    // Built by hand instead of through Toolbar(), since LoadToolbar is expected to throw and the
    // same object has to be examined afterwards.
    TQRCountedPtr<TGWToolbarPart> toolbar;
    toolbar.Adopt(new TGWToolbarPart);
    fWindow->AddChild(toolbar.Get());
    fToolbars.push_back(toolbar);
    for (int16 id : {kBar, int16(kBar + 1)}) {
        try {
            toolbar->LoadToolbar(id);
            ADD_FAILURE() << "no failure for " << id;
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrEndOfData);
        }
    }
    // Checked after both loads: the failure in the header of the second resource must not clear
    // the tool that the first load had kept.
    EXPECT_EQ(Commands(*toolbar.Get()), std::vector<int32>{10});
    // Laid out all the same.
    EXPECT_FALSE(EntryAt(*toolbar.Get(), 0, 0).GetBounds().IsEmpty());
}

TEST_F(GWToolbarPartTest, IdsZeroAndCafeAndMissingOnesLoadNothing)
{
    const std::string bytes = ToolbarBytes({Plain(10, 1)});
    // -13570 is 0xCAFE read as a signed 16-bit number. Valid resources exist under both 0 and this
    // ID, so an empty toolbar shows that the ID itself was turned down, whereas 300 is simply
    // absent. The toolbar remembers the requested ID in all three cases.
    Open({ToolbarResource(0, bytes), ToolbarResource(-13570, bytes)});
    for (int16 id : {int16(0), int16(-13570), int16(300)}) {
        TGWToolbarPart& toolbar = Toolbar(id);
        EXPECT_TRUE(toolbar.GetGroups().empty()) << id;
        EXPECT_EQ(toolbar.GetResourceID(), id);
    }
}

TEST_F(GWToolbarPartTest, OnlyAToolbarThatIsNotGlobalTakesItsFirstSelectableTool)
{
    // Tool 10 carries menu command 500 and is passed over, which makes 11 the first selectable
    // tool.
    Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1, 0, 500), Plain(11, 2), Plain(12, 3)}))});
    EXPECT_EQ(Toolbar(kBar, false).GetCurrentTool(), 11);
    EXPECT_EQ(Toolbar(kBar, true).GetCurrentTool(), 0);
    // The first toolbar's choice of 11 is its own affair and must not leak into the global current
    // tool.
    EXPECT_EQ(GWGetCurrentTool(), 0);
}

// ---- Layout ------------------------------------------------------------------------------------

TEST_F(GWToolbarPartTest, StraightAndStaggeredLayouts)
{
    // 20-pixel tools, a 12-pixel one in the second group; spacing 5.
    Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1), Plain(11, 2), {kGWToolCloseGroup}, Plain(12, kSmallImage),
                                              Plain(13, 3)}))});
    TGWToolbarPart& toolbar = Toolbar(kBar);
    // The small tool's glows are its own size plus 12: the band is the large ones' 20 + 12.
    const int32 band = EntryAt(toolbar, 0, 0).GetHeight(true);
    // Offsets from the left edge of the first tool. The second starts at 20 + 5 = 25; a new group
    // adds another 5, so the third starts at 45 + 5 + 5 = 55; the small one ends at 67 and the
    // last starts at 72.
    const TQRRect straight[] = {{0, 0, 20, 20}, {25, 0, 45, 20}, {55, 0, 67, 12}, {72, 0, 92, 20}};
    for (size_t i = 0; i < 4; ++i) {
        TQRRect expected = straight[i];
        // Centres the tool in the band: a large one starts at 16 - 10 = 6, the small one at 16 - 6
        // = 10.
        const int32 across = band / 2 - (expected.bottom - expected.top) / 2;
        expected.Offset(EntryAt(toolbar, 0, 0).GetBounds().left, across);
        // With two groups of two, i / 2 is the group and i % 2 the entry within it.
        EXPECT_EQ(EntryAt(toolbar, i / 2, i % 2).GetBounds(), expected) << i;
    }
    TQRPoint size;
    toolbar.GetSize(size);
    EXPECT_EQ(size.x, toolbar.GetExtent().Width());
    EXPECT_EQ(size.y, band);

    toolbar.SetLayoutStyle(kGWToolbarStaggered);
    // Centre lines alternate at a quarter and three quarters of the double band, across groups;
    // each tool starts at its neighbour's middle.
    const int32 lines[] = {2 * band / 4, 3 * 2 * band / 4, 2 * band / 4, 3 * 2 * band / 4};
    int32 along = EntryAt(toolbar, 0, 0).GetBounds().left;
    for (size_t i = 0; i < 4; ++i) {
        const TQRRect& b = EntryAt(toolbar, i / 2, i % 2).GetBounds();
        EXPECT_EQ(b.top, lines[i] - b.Height() / 2) << i;
        EXPECT_EQ(b.left, along) << i;
        // Relative to the first tool, the second starts at 20 - 10 + 5 = 15 and ends at 35. The
        // third starts at 35 - 10 + 5 + 5 = 35, where the last 5 is the group gap after entry 1.
        along = b.right - b.Width() / 2 + 5 + (i == 1 ? 5 : 0);
    }
    toolbar.GetSize(size);
    EXPECT_EQ(size.y, 2 * band);

    // The staggered style goes first, so that the vertical check sees a single column with the
    // plain spacing of 5.
    toolbar.SetLayoutStyle(0);
    toolbar.SetVertical(1);
    EXPECT_EQ(EntryAt(toolbar, 0, 1).GetBounds().top, EntryAt(toolbar, 0, 0).GetBounds().bottom + 5);
    toolbar.GetSize(size);
    EXPECT_EQ(size.x, band);
}

TEST_F(GWToolbarPartTest, TheWindoidIsTheToolbarsSizeAndFlipsOnTheDiagonal)
{
    Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1), Plain(11, 2), Plain(12, 3)}))});
    TQRCountedPtr<TGWToolbarWindoidPart> windoid;
    TGWToolbarWindoidPart::New(windoid);
    TGWToolbarPart& toolbar = *windoid->GetToolbar();
    EXPECT_TRUE(toolbar.IsGlobal());
    EXPECT_EQ(toolbar.GetID(), kGWToolbarPartID);
    toolbar.LoadToolbar(kBar);
    TQRPoint windoidSize, toolbarSize;
    windoid->GetSize(windoidSize);
    toolbar.GetSize(toolbarSize);
    EXPECT_EQ(windoidSize, toolbarSize);
    // Three tools in a row make the windoid wider than high, which confirms the horizontal start
    // the flip steps rely on.
    EXPECT_GT(windoidSize.x, windoidSize.y);

    fWindow->AddChild(windoid.Get());
    TGWToolbarFlipTracker flip(*windoid.Get(), {1, 1});
    TQRPoint anchor = {1, 1}, previous = anchor;
    struct TStep {
        TQRPoint point;
        int32 vertical;
    };
    // In these steps the toolbar lies horizontally where x is greater than y and stands upright
    // otherwise. The tie at {10, 10} counts as vertical, and {30, 29}, one pixel across the
    // diagonal, turns it back.
    for (const TStep& step : {TStep{{40, 10}, 0}, TStep{{10, 10}, 1}, TStep{{5, 30}, 1}, TStep{{0, 30}, 1},
                              TStep{{30, 29}, 0}}) {
        TQRPoint current = step.point;
        // Returning itself means the tracker goes on tracking; each flip happens during the move,
        // so the sizes have to agree after every step and not just at the end.
        EXPECT_EQ(flip.TrackMouse(kGWTrackMove, anchor, previous, current, true), &flip);
        EXPECT_EQ(toolbar.IsVertical(), step.vertical) << step.point.x << "," << step.point.y;
        windoid->GetSize(windoidSize);
        toolbar.GetSize(toolbarSize);
        EXPECT_EQ(windoidSize, toolbarSize);
    }
    // The windoid was added to the fixture's window, so it is taken out and detached before the
    // local pointer lets go of it.
    windoid->RemoveFromParent();
    windoid->Detach();
}

TEST_F(GWToolbarPartTest, TheWindoidSharesTheOrientationKeepsReachableAndTakesOnlyModifiedClicks)
{
    Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1), Plain(11, 2)}))});
    TQRCountedPtr<TGWToolbarWindoidPart> windoid;
    TGWToolbarWindoidPart::New(windoid);
    TGWToolbarPart& toolbar = *windoid->GetToolbar();
    toolbar.LoadToolbar(kBar);
    TGWSharedWindoidState state;
    windoid->GetSharedState(state);
    // The shared flag is true for a horizontal toolbar, the opposite sense of IsVertical: clearing
    // it below makes IsVertical answer 1, and the stream then says "HorL 0".
    EXPECT_TRUE(state.subclassFlag);
    state.subclassFlag = false;
    windoid->SetSharedState(state);
    EXPECT_EQ(toolbar.IsVertical(), 1);
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    windoid->WriteState(stream);
    EXPECT_NE(QRWrittenText(stream).find("HorL 0"), std::string::npos);

    const TQRRect limit = {0, 0, 800, 600};
    struct TCase {
        TQRRect rect;
        TQRPoint topLeftAtMost;
    };
    // At least 30 pixels must stay inside the limit: 800 - 30 = 770 across and 600 - 30 = 570
    // down. The third rectangle is well inside, and its check would catch a push to the right or
    // downwards. The size may not change in any case.
    for (const TCase& c : {TCase{{790, 100, 830, 140}, {770, 100}}, TCase{{100, 595, 140, 635}, {100, 570}},
                           TCase{{300, 300, 340, 340}, {300, 300}}}) {
        // ConstrainMove adjusts the rectangle in place, so it gets a copy and the original stays
        // available for comparing sizes.
        TQRRect rect = c.rect;
        windoid->ConstrainMove(rect, limit, false);
        EXPECT_LE(rect.left, c.topLeftAtMost.x);
        EXPECT_LE(rect.top, c.topLeftAtMost.y);
        EXPECT_EQ(rect.Width(), c.rect.Width());
        EXPECT_EQ(rect.Height(), c.rect.Height());
    }

    fWindow->AddChild(windoid.Get());
    // An unmodified click is left for others to handle; with Control held, the windoid queues a
    // flip tracker.
    EXPECT_EQ(windoid->TakeClick({2, 2}, 0), kGWClickNotTaken);
    EXPECT_EQ(windoid->TakeClick({2, 2}, 1u << kQRModifierControl), kGWClickTaken);
    ASSERT_EQ(fQueue->queued.size(), 1u);
    EXPECT_NE(dynamic_cast<TGWToolbarFlipTracker*>(fQueue->queued[0].get()), nullptr);
    // The queued tracker was made for this windoid, so it goes before the windoid does.
    fQueue->queued.clear();
    windoid->RemoveFromParent();
    windoid->Detach();
}

// ---- Clicks and the tracker ----------------------------------------------------------------------

class GWToolTrackerTest : public GWToolbarPartTest {
protected:
    void SetUp() override
    {
        GWToolbarPartTest::SetUp();
        // A set of three large tools, a command tool, another tool and a disabled one.
        Open({ToolbarResource(kBar, ToolbarBytes({{kGWToolOpenSet},
                                                  Plain(10, 1),
                                                  Plain(11, 2),
                                                  Plain(12, 3),
                                                  {kGWToolCloseSet},
                                                  Plain(20, 4, 0, 700),
                                                  Plain(30, 5),
                                                  Plain(40, 6)}))});
        // The set is one entry, so the indexes in group 0 are 0 for the set of 10, 11 and 12, 1
        // for command tool 20, 2 for tool 30 and 3 for tool 40.
        fToolbar = &Toolbar(kBar);
        // Tool 40 is left out on purpose and remains the disabled one.
        for (int32 command : {10, 11, 12, 20, 30})
            fToolbar->SetToolEnabled(command, true);
        fToolbar->SetToolEnabled(700, true);
        // Stands in wherever the toolbar has no receiver of its own.
        SetCurrentTarget(&fTarget);
    }
    void TearDown() override
    {
        // Trackers still queued refer to the toolbar, so they are dropped before the base class
        // takes the toolbar down.
        fQueue->queued.clear();
        GWToolbarPartTest::TearDown();
    }
    // Presses the entry, holds it still for the milliseconds, moves it to the release point
    // and lets go; answers the tracker's command, performed.
    void Press(TGWToolEntry& entry, uint32 holdMilliseconds, std::function<TQRPoint()> release = nullptr)
    {
        const TQRPoint at = Middle(entry);
        std::unique_ptr<TQRMessage> message = PressToolbar(*fBackEnd, *fQueue.Get(), *fToolbar, at);
        auto* tracker = dynamic_cast<TGWToolTracker*>(message.get());
        ASSERT_NE(tracker, nullptr);
        // The press happens at virtual time 0, so the later SetNow is exactly the length of the
        // hold.
        fBackEnd->SetNow(0);
        TGWCommand* next = tracker->Start(at, 1, 1);
        fBackEnd->SetNow(holdMilliseconds);
        // Each stage may hand back a different command or none. The tracker is driven further just
        // as long as it answers with itself.
        if (next == tracker)
            next = tracker->Continue();
        if (release) {
            // Worked out after the hold, so the release point can depend on what the hold brought
            // about. It is given in the toolbar's coordinates and converted for the mouse.
            TQRPoint to = release();
            fToolbar->LocalToScreenPoint(to);
            fBackEnd->MoveMouse(to);
            if (next == tracker)
                next = tracker->Continue();
        }
        fBackEnd->Button(QRShim::TQRMouseButton::kLeft, false);
        // Do runs only if Finish also answers with the tracker, so a press that ends without a
        // result performs nothing.
        if (next == tracker && tracker->Finish() == tracker)
            tracker->Do();
        else if (next && next != tracker)
            fReplacement.reset(next);
    }

    TTarget fTarget;
    TGWToolbarPart* fToolbar = nullptr;
    std::unique_ptr<TGWCommand> fReplacement;
};

TEST_F(GWToolTrackerTest, ControlOrAltAndDisabledToolsAreNotTakenAndTheCornerNeedsALayerWindow)
{
    TGWToolEntry& set = EntryAt(*fToolbar, 0, 0);
    const TQRRect& b = set.GetBounds();
    for (uint32 modifier : {1u << kQRModifierControl, 1u << kQRModifierOption})
        EXPECT_EQ(fToolbar->TakeClick(Middle(set), modifier), kGWClickNotTaken);
    // Entry 3 is tool 40, which SetUp never enabled.
    EXPECT_EQ(fToolbar->TakeClick(Middle(EntryAt(*fToolbar, 0, 3)), 0), kGWClickNotTaken);
    EXPECT_TRUE(fQueue->queued.empty());

    // The popup of the alternates lives on the layer window; without one it cannot be made.
    try {
        // Two pixels in from the bottom right corner of the set lies the area that opens the
        // popup, unlike the middle used above.
        fToolbar->TakeClick({b.right - 2, b.bottom - 2}, 0);
        ADD_FAILURE() << "a popup without a layer window";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    // The failure has to come before anything is queued, or a tracker without its popup would be
    // left behind.
    EXPECT_TRUE(fQueue->queued.empty());
}

TEST_F(GWToolTrackerTest, ReleasingOnTheCurrentSetShowsItsNextAlternateAndWraps)
{
    TGWToolEntry& set = EntryAt(*fToolbar, 0, 0);
    ASSERT_EQ(fToolbar->GetCurrentTool(), 10);
    // The set starts on 10, already current, so three presses step through 11 and 12 and wrap to
    // 10. The toolbar's current tool has to follow the alternate on show.
    for (int32 expected : {11, 12, 10}) {
        Press(set, 0);
        EXPECT_EQ(set.GetCommand(), expected);
        EXPECT_EQ(fToolbar->GetCurrentTool(), expected);
    }
    EXPECT_EQ(fToolbar->GetPressedEntry(), nullptr);
}

TEST_F(GWToolTrackerTest, ACommandToolDispatchesToTheReceiverOrTheTargetAndOffTheToolbarNothing)
{
    TGWToolEntry& command = EntryAt(*fToolbar, 0, 1);
    Press(command, 0);
    // No receiver has been set yet, so the command goes to the current target.
    EXPECT_EQ(fTarget.commands, std::vector<int32>{700});

    TQRCountedPtr<TTarget> receiver;
    receiver.Adopt(new TTarget);
    fToolbar->SetReceiver(receiver.Get());
    Press(command, 0);
    EXPECT_EQ(receiver->commands, std::vector<int32>{700});

    // Off the toolbar, with no drag handler and with one that offers nothing to drag.
    for (bool handler : {false, true}) {
        fToolbar->SetDragHandler(handler ? receiver.Get() : nullptr);
        // The point lies outside the toolbar, so letting go there must neither dispatch command
        // 700 nor, in the next press, select tool 30.
        Press(command, 0, [] { return TQRPoint{-50, -50}; });
        Press(EntryAt(*fToolbar, 0, 2), 0, [] { return TQRPoint{-50, -50}; });
        // A drag would have replaced the tracker with another command; none does, whether or not
        // there is a handler.
        EXPECT_EQ(fReplacement, nullptr);
        // Both counts are still 1 from the two presses made on the tool itself, before the loop.
        EXPECT_EQ(receiver->commands.size(), 1u);
        EXPECT_EQ(fTarget.commands.size(), 1u);
        EXPECT_EQ(fToolbar->GetCurrentTool(), 10);
        // Only the current tool's entry keeps its pressed look.
        EXPECT_EQ(fToolbar->GetPressedEntry(), fToolbar->GetCurrentToolEntry());
    }
}

TEST_F(GWToolTrackerTest, ARefusedRequestKeepsTheToolAndTheLooks)
{
    TQRCountedPtr<TTarget> receiver;
    receiver.Adopt(new TTarget);
    receiver->allows = false;
    fToolbar->SetReceiver(receiver.Get());
    TGWToolEntry& other = EntryAt(*fToolbar, 0, 2);
    Press(other, 0);
    // One press asks once, naming the current tool 10 and the requested 30.
    EXPECT_EQ(receiver->asked, (std::vector<std::pair<int32, int32>>{{10, 30}}));
    EXPECT_EQ(fToolbar->GetCurrentTool(), 10);
    // After a refusal the pressed look returns to the entry of the current tool, whereas the
    // accepted press below leaves no pressed entry.
    EXPECT_EQ(fToolbar->GetPressedEntry(), &EntryAt(*fToolbar, 0, 0));

    receiver->allows = true;
    Press(other, 0);
    EXPECT_EQ(fToolbar->GetCurrentTool(), 30);
    EXPECT_EQ(fToolbar->GetPressedEntry(), nullptr);
}

// ---- Global tools and keys -----------------------------------------------------------------------

class GWGlobalToolsTest : public GWToolbarPartTest {
protected:
    void SetUp() override
    {
        GWToolbarPartTest::SetUp();
        Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1, 'p'), Plain(11, 2, 'b'), Plain(20, 3, 'x', 700)})),
              ToolbarResource(kBar + 1, ToolbarBytes({Plain(11, 4, 'b'), Plain(12, 5, ' ')}))});
        // Both toolbars are global and share tool 11. Tools 10 and 20 are found on the first alone
        // and 12 on the second alone, which is what the selection tests below depend on.
        fFirst = &Toolbar(kBar, true);
        fSecond = &Toolbar(kBar + 1, true, {10, 100});
        for (TGWToolbarPart* toolbar : {fFirst, fSecond})
            toolbar->SetAllToolsEnabled(true);
        SetCurrentTarget(&fTarget);
    }

    TTarget fTarget;
    TGWToolbarPart* fFirst = nullptr;
    TGWToolbarPart* fSecond = nullptr;
};

TEST_F(GWGlobalToolsTest, ASelectionReachesEveryToolbarThatHasTheTool)
{
    GWSelectToolEverywhere(11, true);
    EXPECT_EQ(fFirst->GetCurrentTool(), 11);
    EXPECT_EQ(fSecond->GetCurrentTool(), 11);
    // While the question is open, the global current tool already answers with the requested 11,
    // so a handler can see what is about to be chosen.
    EXPECT_EQ(fTarget.pendingSeen, 11);
    EXPECT_EQ(fTarget.asked.back(), std::make_pair(0, 11));
    EXPECT_EQ(GWGetCurrentTool(), 11);

    GWSelectToolEverywhere(12, true);
    // The first toolbar has no tool 12, so it falls back to no current tool instead of keeping 11.
    EXPECT_EQ(fFirst->GetCurrentTool(), 0);
    EXPECT_EQ(fSecond->GetCurrentTool(), 12);
    EXPECT_EQ(GWGetCurrentTool(), 12);

    // The refusal leaves 12 current, and stays switched on below, so the change to 10 can come
    // about only through the failing question.
    fTarget.allows = false;
    GWSelectToolEverywhere(10, true);
    EXPECT_EQ(GWGetCurrentTool(), 12);

    // A failing question allows the change and leaves nothing pending.
    fTarget.throws = true;
    EXPECT_TRUE(GWCanChangeTool(10));
    GWSelectToolEverywhere(10, true);
    EXPECT_EQ(GWGetCurrentTool(), 10);

    // Zero stands for no tool and clears the selection on both toolbars.
    GWSelectToolEverywhere(0, true);
    EXPECT_EQ(fFirst->GetCurrentTool(), 0);
    EXPECT_EQ(fSecond->GetCurrentTool(), 0);
    EXPECT_EQ(GWGetCurrentTool(), 0);
}

TEST_F(GWGlobalToolsTest, KeysHoldAToolUntilReleasedUnlessShiftAndCommandToolsDispatch)
{
    GWSelectToolEverywhere(11, true);
    TGWToolbarBehavior keys;
    // The tool's key is 'p' while the event carries 'P', so the match has to ignore case.
    Key down('P'), up('P', kQREventKeyUp);
    EXPECT_TRUE(keys.HandleKeyDown(down));
    EXPECT_EQ(GWGetCurrentTool(), 10);
    keys.HandleKeyUp(up);
    // Tool 11 was current before the key went down and comes back on release.
    EXPECT_EQ(GWGetCurrentTool(), 11);

    Key shifted('p', kQREventKeyDown, true);
    EXPECT_TRUE(keys.HandleKeyDown(shifted));
    // With Shift held at the press, the same release leaves tool 10 in place.
    keys.HandleKeyUp(up);
    EXPECT_EQ(GWGetCurrentTool(), 10);

    Key command('x');
    EXPECT_TRUE(keys.HandleKeyDown(command));
    // A second key down without a release between them dispatches again, hence two entries of 700,
    // and the current tool is untouched.
    EXPECT_TRUE(keys.HandleKeyDown(command));
    EXPECT_EQ(fTarget.commands, (std::vector<int32>{700, 700}));
    EXPECT_EQ(GWGetCurrentTool(), 10);

    int32 found = 0, menu = 0;
    EXPECT_FALSE(GWFindToolForKey('q', found, menu));
    // The low 16 bits of 0x10000 are zero, so narrowing it to a 16-bit key would turn it into a
    // search for key 0.
    EXPECT_FALSE(GWFindToolForKey(0x10000, found, menu));
    // Tool 12 is the one tool with the space key; once disabled it can no longer be reached by it.
    EntryAt(*fSecond, 0, 1).SetEnabled(false);
    EXPECT_FALSE(GWFindToolForKey(' ', found, menu));
}

TEST_F(GWGlobalToolsTest, KeyUpsReachTheBehaviourThroughTheApplication)
{
    TGWApplication application;
    application.AddBehavior(std::make_unique<TGWToolbarBehavior>());
    // Without a target there is no handler in between, and the events go to the application's
    // behaviours.
    SetCurrentTarget(nullptr);
    GWSelectToolEverywhere(11, true);
    Key down('p'), up('p', kQREventKeyUp);
    application.HandleEvent(down);
    EXPECT_EQ(GWGetCurrentTool(), 10);
    application.HandleEvent(up);
    EXPECT_EQ(GWGetCurrentTool(), 11);
    // The application is a local object, so it is detached before it goes out of scope.
    application.Detach();
}

TEST_F(GWGlobalToolsTest, ScriptedKeysSelectAToolAndItsReleaseBringsThePreviousBack)
{
    GWSelectToolEverywhere(11, true);
    SetCurrentTarget(nullptr);
    TQRScript script;
    script.KeyDown("p").Wait(2);
    // The condition is checked from within the script, between the press and the release, when
    // tool 10 should be held.
    Holds(*fBackEnd, script, [&] { return GWGetCurrentTool() == 10; });
    script.KeyUp("p").Wait(2);
    Holds(*fBackEnd, script, [&] { return GWGetCurrentTool() == 11; });
    RunScript(script, [](TGWApplication& application) {
        application.AddBehavior(std::make_unique<TGWToolbarBehavior>());
    });
    EXPECT_EQ(GWGetCurrentTool(), 11);
}

TEST_F(GWGlobalToolsTest, KeysTypedIntoAnEditTextDoNotSwitchTools)
{
    TGWApplication application;
    application.AddBehavior(std::make_unique<TGWToolbarBehavior>());
    // Links the application behind the queue, so a key that the window does not handle can climb
    // to the behaviour.
    fQueue->SetNextHandler(&application);
    auto edit = Add<TGWEditTextPart>(*fWindow.Get(), {300, 10, 400, 30});
    GWSelectToolEverywhere(11, true);
    SetCurrentTarget(edit.Get());
    Key typed('p');
    application.HandleEvent(typed);
    EXPECT_EQ(GWGetCurrentTool(), 11);
    // The same key climbs from the window to the application.
    SetCurrentTarget(fWindow.Get());
    Key climbing('p');
    application.HandleEvent(climbing);
    EXPECT_EQ(GWGetCurrentTool(), 10);
    SetCurrentTarget(nullptr);
    // The application is about to go out of scope, so the queue must stop pointing to it first.
    fQueue->SetNextHandler(nullptr);
    application.Detach();
}

TEST_F(GWGlobalToolsTest, UpdatesTakeMenuStatesAndInvalidateOnlyOnAChange)
{
    TGWMenuPtr menu, item;
    TGWMenu::CreateItem({}, menu);
    TGWMenuItemDescriptor command700;
    command700.text.AssignCString("Do");
    command700.command = 700;
    TGWMenu::CreateItem(command700, item);
    menu->AppendItem(item);
    menu->Register(true);
    // The command tool takes its state from this registered menu item, so the item has to exist
    // and be enabled before the update runs.
    QREnableMenuCommand(700, true);
    GWBeginToolbarUpdate();
    GWEndToolbarUpdate();
    TGWToolEntry& command = EntryAt(*fFirst, 0, 2);
    TGWToolEntry& selectable = EntryAt(*fFirst, 0, 0);
    EXPECT_TRUE(command.IsEnabled());
    // Selectable tools are given their state by code: the update leaves them off.
    EXPECT_FALSE(selectable.IsEnabled());

    // The second update finds the same menu states, so nothing may be invalidated even though the
    // states are gathered afresh.
    fWindow->invalidated.clear();
    GWBeginToolbarUpdate();
    GWEndToolbarUpdate();
    EXPECT_TRUE(fWindow->invalidated.empty());

    QREnableMenuCommand(700, false);
    GWBeginToolbarUpdate();
    GWEndToolbarUpdate();
    EXPECT_FALSE(command.IsEnabled());
    EXPECT_FALSE(fWindow->invalidated.empty());

    // A toolbar that is not global ignores both.
    fFirst->SetGlobal(false);
    // Marks tool 20 as down by code. An update that still reached this toolbar would replace that
    // state with the menu's.
    fFirst->SetToolState(20, true, true);
    GWBeginToolbarUpdate();
    GWEndToolbarUpdate();
    EXPECT_TRUE(command.IsDown());
    fFirst->SetGlobal(true);
    // The menu was registered globally and has to be withdrawn before the local pointers release
    // it.
    menu->Register(false);
}

// ---- Values, stream, tooltip, lifetime -----------------------------------------------------------

TEST_F(GWToolbarPartTest, SetValueChangesTheCurrentToolWithoutRedrawing)
{
    Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1), Plain(11, 2)}))});
    TGWToolbarPart& toolbar = Toolbar(kBar);
    // Loading and laying out have already invalidated parts of the window, so the list is emptied
    // to watch SetValue alone.
    fWindow->invalidated.clear();
    int32 tool = 11;
    toolbar.SetValue(&tool, kGWTypeLong, true, true);
    EXPECT_EQ(toolbar.GetCurrentTool(), 11);
    EXPECT_TRUE(fWindow->invalidated.empty());
    // Written as a long and read as a short: the type argument tells GetValue how wide the
    // destination is.
    int16 shortTool = 0;
    toolbar.GetValue(&shortTool, kGWTypeShort);
    EXPECT_EQ(shortTool, 11);
}

TEST_F(GWToolbarPartTest, TheStreamWritesChopBeforeTheToolbarAndKeepsTheFields)
{
    Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1), Plain(11, 2)}))});
    TGWToolbarPart& toolbar = Toolbar(kBar);
    toolbar.SetChop(3);
    // Five is the spacing the layout test sees without setting one, so "SpSz" is not expected in
    // the text.
    toolbar.SetSpacing(5);
    toolbar.SetReceiverID('rcvr');
    const std::string text = WrittenPart(toolbar);
    EXPECT_EQ(text.find("SpSz"), std::string::npos);
    EXPECT_EQ(text.find("RAct"), std::string::npos);
    ASSERT_NE(text.find("Chop 3"), std::string::npos);
    // The order matters to the reader: the chop has to be known when the toolbar entry loads the
    // images, and the last check finds it there as transfer kind 3.
    EXPECT_LT(text.find("Chop 3"), text.find("TBAR 200"));
    EXPECT_NE(text.find("HorL 1"), std::string::npos);

    TTree read = ReadPartText(text);
    auto* copy = dynamic_cast<TGWToolbarPart*>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetChop(), 3);
    EXPECT_FALSE(copy->IsGlobal());
    EXPECT_EQ(Commands(*copy), (std::vector<int32>{10, 11}));
    EXPECT_EQ(EntryAt(*copy, 0, 0).GetShownTool()->images[0].GetTransferKind(), 3u);
}

TEST_F(GWToolbarPartTest, AReceiverRemovedFromTheWindowIsNeitherKeptNorWritten)
{
    Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1, 0, 700)}))});
    TGWToolbarPart& toolbar = Toolbar(kBar);
    auto receiver = Add<TGWLeafPart>(*fWindow.Get(), {300, 300, 310, 310}, 'rcvr');
    // The receiver is given by ID and looked up among the window's parts, so the part added above
    // is what GetReceiver finds.
    toolbar.SetReceiverID('rcvr');
    EXPECT_EQ(toolbar.GetReceiver(), receiver.Get());
    EXPECT_NE(WrittenPart(toolbar).find("TlRc rcvr"), std::string::npos);
    receiver->RemoveFromParent();
    receiver->Detach();
    // Releases the last reference held here; the toolbar must not be left pointing at the part
    // once it is gone.
    receiver = nullptr;
    EXPECT_EQ(toolbar.GetReceiver(), nullptr);
    EXPECT_EQ(WrittenPart(toolbar).find("TlRc rcvr"), std::string::npos);

    // A receiver set by code is held, and told when it is replaced.
    TQRCountedPtr<TTarget> first, second;
    first.Adopt(new TTarget);
    second.Adopt(new TTarget);
    toolbar.SetReceiver(first.Get());
    toolbar.SetReceiver(second.Get());
    EXPECT_EQ(first->messages, std::vector<int32>{kGWMsgToolbarNotice3});
    toolbar.SetDragHandler(first.Get());
    toolbar.SetDragHandler(nullptr);
    // The second message comes from clearing the drag handler: replacing it with null tells the
    // old one too.
    EXPECT_EQ(first->messages.size(), 2u);
}

TEST_F(GWToolbarPartTest, TheTooltipNamesTheToolAndItsKey)
{
    auto data = QROpenDataFile();
    Open({ToolbarResource(kBar, ToolbarBytes({Plain(10, 1, 'e'), Plain(11, 2, ' '), Plain(12, 3)}))});
    TGWToolbarPart& toolbar = Toolbar(kBar);
    // A key is shown in brackets, the space key by its name, and a tool without a key gets its
    // title alone.
    const char* expected[] = {"tool 10 (e)", "tool 11 (Space)", "tool 12"};
    for (size_t i = 0; i < 3; ++i) {
        TGWToolEntry& entry = EntryAt(toolbar, 0, i);
        TQRPoint screen = Middle(entry), tip;
        toolbar.LocalToScreenPoint(screen);
        TQRHeapString text;
        ASSERT_TRUE(toolbar.GetToolTipText(screen, text, tip));
        EXPECT_STREQ(text.Buffer(), expected[i]);
        // The tip belongs at the middle of the entry's bottom edge, and like the point asked about
        // it is in screen coordinates.
        TQRPoint bottom = {Middle(entry).x, entry.GetBounds().bottom};
        toolbar.LocalToScreenPoint(bottom);
        EXPECT_EQ(tip, bottom);
    }
    TQRPoint outside = {500, 500}, tip;
    TQRHeapString text;
    EXPECT_FALSE(toolbar.GetToolTipText(outside, text, tip));
}

} // namespace
