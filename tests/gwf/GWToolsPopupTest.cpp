// The popup of a toolbar entry's alternates on the headless layer window: where it opens and
// what it holds, the hold that opens it, a picture of it with a scripted choice, the tooltips
// of tools and rows placed under them, dragging a tool out of the toolbar and out of the popup,
// and a toolbar destroyed while its popup is open.
#include "GWFrameworkServices.h"
#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"
#include "GWTestQueue.h"
#include "GWToolTipWindow.h"
#include "GWToolbarTestSupport.h"
#include "GWToolsMenu.h"
#include "GWTrackerFakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace GWTest;

namespace {

constexpr int16 kBar = 200;
// The windoid holding the toolbar, on the screen; the toolbar sits at (20, 20) in it.
constexpr TQRRect kWindoidBounds = {100, 100, 500, 200};

TTool Tool(int32 command, int16 image, int16 key = 0, int16 menuCommand = kGWSelectableTool)
{
    return {command, "tool " + std::to_string(command), key, menuCommand, 0, kGWToolPlain, 0, {image}};
}

// Offers a drag item for every tool it is asked about, and counts the questions.
class TDragHandler final : public TGWHandler {
public:
    explicit TDragHandler(std::vector<std::string>& log) : fLog(log) {}
    bool QueryHook(TQRCountedPtr<IGWDragItem>& out, int32 value, IGWHandler*) override
    {
        asked.push_back(value);
        TQRCountedPtr<TDragItem> item;
        item.Adopt(new TDragItem(fLog));
        item->SetBounds({0, 0, 20, 20}, false, false);
        out = item.Get();
        return true;
    }
    std::vector<int32> asked;

private:
    std::vector<std::string>& fLog;
};

class GWToolsPopupTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        std::string pattern = (std::filesystem::temp_directory_path() / "tools-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        // A set of three tools, a command tool and a plain one.
        std::vector<QRResourceTest::TRaw> resources;
        for (int16 id = 1; id <= kToolImages; ++id)
            resources.push_back(SolidImage(id, 20, 20, kToolColor[id]));
        resources.push_back(ToolbarResource(kBar, ToolbarBytes({{kGWToolOpenSet},
                                                                Tool(10, 1, 'a'),
                                                                Tool(11, 2, 'b'),
                                                                {12, "tool 12", 0, -1, 0, kGWToolPlain, 0, {3, 6}},
                                                                {kGWToolCloseSet},
                                                                Tool(20, 4, 0, 700),
                                                                Tool(30, 5)})));
        const std::string path = fFolder + "/tools.rsr";
        QRResourceTest::WriteBytes(path, QRResourceTest::BuildRaw(resources));
        fFile = QRResourceTest::Open(path, false);

        fQueue.Adopt(new TTestQueue);
        fLayer->SetNextHandler(fQueue.Get());
        TQRWindowInfo info;
        info.bounds = kWindoidBounds;
        TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, fWindoid);
        fWindoid->SetForceOnScreen(false);
        RemoveFrameParts(*fWindoid.Get());
        fWindoid->SetLayer(kGWLayerFloating);
        fWindoid->Show(true, true);
        fToolbar.Adopt(new TGWToolbarPart);
        fToolbar->SetGlobal(false);
        fToolbar->SetPosition({20, 20}, false, false);
        fWindoid->AddChild(fToolbar.Get());
        fToolbar->LoadToolbar(kBar);
        for (int32 command : {10, 11, 12, 700, 30})
            fToolbar->SetToolEnabled(command, true);
    }
    void TearDown() override
    {
        fQueue->queued.clear();
        fLayer->SetNextHandler(nullptr);
        fDragHandler = nullptr;
        if (fToolbar) {
            fToolbar->RemoveFromParent();
            fToolbar->Detach();
        }
        fToolbar = nullptr;
        fWindoid->Detach();
        fWindoid = nullptr;
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
        fFile.reset();
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
        EXPECT_TRUE(GWToolImageCache().empty());
    }

    TGWToolEntry& Set() { return *fToolbar->GetGroups().at(0).at(0).Get(); }
    TGWToolEntry& Entry(size_t index) { return *fToolbar->GetGroups().at(0).at(index).Get(); }
    TGWToolsPopupWindoid* Popup()
    {
        TGWMenu* menu = Set().GetPopup();
        return menu ? dynamic_cast<TGWToolsPopupWindoid*>(menu->GetPopup()) : nullptr;
    }
    // A point of the toolbar on the screen.
    TQRPoint OnScreen(TQRPoint local)
    {
        fToolbar->LocalToScreenPoint(local);
        return local;
    }
    static TQRPoint Middle(const TQRRect& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }
    static TQRRect ScreenBounds(TGWLeafPart& part)
    {
        TQRRect bounds;
        part.GetBounds(bounds);
        part.LocalToScreenRect(bounds);
        return bounds;
    }
    // The bottom-right corner square of the set, where a press opens its popup at once.
    TQRPoint Corner() { return {Set().GetBounds().right - 2, Set().GetBounds().bottom - 2}; }
    // Where the popup's rows come to lie on the screen: opened once and let go again (the
    // popup is made anew at the same place each time).
    std::vector<TQRRect> RowsOnScreen()
    {
        EXPECT_EQ(fToolbar->TakeClick(Corner(), 0), kGWClickTaken);
        std::vector<TQRRect> rows;
        if (TGWToolsPopupWindoid* popup = Popup())
            for (const auto& row : popup->GetRows())
                rows.push_back(ScreenBounds(*row.Get()));
        Set().GetPopup()->ClosePopups(true);
        fQueue->queued.clear();
        return rows;
    }
    TQRScript& Until(TQRScript& script, std::function<bool()> condition)
    {
        return Holds(*fBackEnd, script, std::move(condition), 60);
    }
    // The toolbar asks this handler for what to drag.
    TDragHandler& DragHandler()
    {
        fDragHandler.Adopt(new TDragHandler(fLog));
        fToolbar->SetDragHandler(fDragHandler.Get());
        return *fDragHandler.Get();
    }
    // A step noting whether a drag item floats on top of the layer window, then the release.
    TQRScript& ReleaseNotingTheFloat(TQRScript& script, bool& floated)
    {
        Until(script, [&] {
            const uint32 count = fLayer->GetChildCount();
            floated = count && dynamic_cast<TDragItem*>(fLayer->GetChildAt(count - 1)) != nullptr;
            return true;
        });
        return script.Up().Wait(3).Settle();
    }

    std::string fFolder;
    std::unique_ptr<TQRResourceFile> fFile;
    TQRCountedPtr<TTestQueue> fQueue;
    TQRCountedPtr<TGWWindoidPart> fWindoid;
    TQRCountedPtr<TGWToolbarPart> fToolbar;
    std::vector<std::string> fLog;
    TQRCountedPtr<TDragHandler> fDragHandler;
};

TEST_F(GWToolsPopupTest, TheCornerOpensAPopupOfOneRowPerAlternateBelowTheEntry)
{
    for (uint32 modifier : {1u << kQRModifierControl, 1u << kQRModifierOption})
        EXPECT_EQ(fToolbar->TakeClick(Corner(), modifier), kGWClickNotTaken);
    EXPECT_EQ(Popup(), nullptr);

    ASSERT_EQ(fToolbar->TakeClick(Corner(), 0), kGWClickTaken);
    TGWToolsPopupWindoid* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_FALSE(popup->IsDecorated());
    EXPECT_EQ(popup->GetAnchor(), &Set());
    ASSERT_EQ(popup->GetRows().size(), 3u);
    for (int32 i = 0; i < 3; ++i) {
        auto* row = dynamic_cast<TGWToolbarMenuItemPart*>(popup->GetRows()[size_t(i)].Get());
        ASSERT_NE(row, nullptr) << i;
        EXPECT_STREQ(row->GetClassName(), "TGWToolbarMenuItemPart");
        EXPECT_EQ(row->GetEntry(), &Set());
        EXPECT_EQ(row->GetTool(), Set().GetAlternate(i));
        // The entry with its shadow, without its glows.
        const TQRRect rect = Set().GetRect(true, false);
        const TQRRect bounds = ScreenBounds(*row);
        EXPECT_EQ(bounds.Width(), rect.Width()) << i;
        EXPECT_EQ(bounds.Height(), rect.Height()) << i;
    }
    // Below a horizontal toolbar's entry, its left edge at the entry's.
    TQRRect frame;
    popup->GetFrameRect(frame);
    const TQRPoint corner = OnScreen({Set().GetBounds().left, Set().GetBounds().bottom});
    TQRRect whole = ScreenBounds(*popup);
    EXPECT_EQ(whole.left, corner.x);
    EXPECT_EQ(whole.top, corner.y);
    // It holds the points of its frame and no others.
    struct TCase {
        TQRPoint screen;
        bool inside;
    };
    for (const TCase& c : {TCase{{frame.left, frame.top}, true}, TCase{{frame.right - 1, frame.bottom - 1}, true},
                           TCase{{frame.right, frame.top}, false}, TCase{{frame.left, frame.bottom}, false},
                           TCase{{frame.left - 1, frame.top}, false}}) {
        TQRPoint local = c.screen;
        popup->ScreenToLocalPoint(local);
        EXPECT_EQ(popup->ContainsPoint(local), c.inside) << c.screen.x << "," << c.screen.y;
    }

    // Beside a vertical toolbar's entry, at its top-right corner.
    Set().GetPopup()->ClosePopups(true);
    fToolbar->SetVertical(1);
    ASSERT_EQ(fToolbar->TakeClick(Corner(), 0), kGWClickTaken);
    ASSERT_NE(Popup(), nullptr);
    whole = ScreenBounds(*Popup());
    const TQRPoint side = OnScreen({Set().GetBounds().right, Set().GetBounds().top});
    EXPECT_EQ(whole.left, side.x);
    EXPECT_EQ(whole.top, side.y);
}

TEST_F(GWToolsPopupTest, AHoldOfMoreThanThirtyTicksOpensThePopup)
{
    for (uint32 ticks : {30u, 31u}) {
        SCOPED_TRACE(ticks);
        const TQRPoint at = Middle(Set().GetBounds());
        // The press starts the hold's clock.
        const uint64 start = QRTickCount() + 100;
        fBackEnd->SetNow(start * 16);
        std::unique_ptr<TQRMessage> message = PressToolbar(*fBackEnd, *fQueue.Get(), *fToolbar.Get(), at);
        auto* tracker = dynamic_cast<TGWToolTracker*>(message.get());
        ASSERT_NE(tracker, nullptr);
        TGWCommand* next = tracker->Start(at, 1, 1);
        fBackEnd->SetNow((start + ticks) * 16);
        if (next == tracker)
            next = tracker->Continue();
        const bool opened = ticks > 30;
        EXPECT_EQ(tracker->IsPopupShown(), opened);
        EXPECT_EQ(Popup() != nullptr && Popup()->IsShown(), opened);
        fBackEnd->Button(QRShim::TQRMouseButton::kLeft, false);
        if (next == tracker && tracker->Finish() == tracker)
            tracker->Do();
        fQueue->queued.clear();
    }
    EXPECT_EQ(fToolbar->GetPressedEntry(), nullptr);
}

TEST_F(GWToolsPopupTest, ThePopupShowsEachAlternateAndAScriptedChoiceSelectsIt)
{
    const std::vector<TQRRect> rows = RowsOnScreen();
    ASSERT_EQ(rows.size(), 3u);
    const TQRPoint corner = OnScreen(Corner());
    const TQRPoint third = Middle(rows[2]);
    std::vector<uint32> faces;
    // Pressed in the corner, the popup opens; the mouse moves down onto the third row, which
    // shows its tool's hover image, and the release there chooses it.
    TQRScript script;
    script.Move(corner.x, corner.y).Down().Wait(3).Move(third.x, third.y).Wait(4);
    Until(script, [&] {
        for (const TQRRect& row : rows)
            faces.push_back(ScreenPixel(Middle(row)));
        return true;
    });
    script.Shot("tools-popup").Up().Wait(3);
    RunScript(script.Settle());

    EXPECT_EQ(faces, (std::vector<uint32>{kToolColor[1], kToolColor[2], kToolColor[6]}));
    EXPECT_EQ(fToolbar->GetCurrentTool(), 12);
    EXPECT_EQ(Set().GetCommand(), 12);
    EXPECT_FALSE(Popup() && Popup()->IsShown());
    // The toolbar shows the chosen tool, down: without a down image, its hover image.
    Redraw();
    EXPECT_EQ(ScreenPixel(OnScreen(Middle(Set().GetBounds()))), kToolColor[6]);
}

TEST_F(GWToolsPopupTest, TooltipsSitUnderTheToolAndUnderTheRow)
{
    auto data = QROpenDataFile();
    TQRCountedPtr<TGWApplication> application;
    application.Adopt(new TGWApplication);
    application->AddBehavior(GWFrameworkServices().NewToolTipBehavior());
    auto* task = dynamic_cast<TGWToolTipTask*>(application->FindBehavior(kGWToolTipBehaviorID));
    ASSERT_NE(task, nullptr);
    auto tipFrame = [&] {
        task->DoIdle(0);
        TQRRect frame = {0, 0, 0, 0};
        if (TGWToolTipWindow* window = task->GetToolTipWindow())
            window->GetFrameRect(frame);
        return frame;
    };
    // Each tool's tip is centred under that tool, not under the whole toolbar.
    const TQRRect toolbar = ScreenBounds(*fToolbar.Get());
    for (size_t i : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(i);
        const TQRRect& b = Entry(i).GetBounds();
        const TQRPoint inside = OnScreen(Middle(b));
        fBackEnd->MoveMouse(inside);
        GWFrameworkServices().UpdateToolTip(inside, true);
        EXPECT_EQ(task->GetShownPart(), fToolbar.Get());
        const TQRRect frame = tipFrame();
        ASSERT_FALSE(frame.IsEmpty());
        const TQRPoint under = OnScreen({(b.left + b.right) / 2, b.bottom});
        EXPECT_LE(std::abs((frame.left + frame.right) / 2 - under.x), 1);
        EXPECT_NE((frame.left + frame.right) / 2, (toolbar.left + toolbar.right) / 2);
        EXPECT_GE(frame.top, under.y);
    }

    // A row names its own tool and key; its tip sits under the row.
    const std::vector<TQRRect> rows = RowsOnScreen();
    ASSERT_EQ(fToolbar->TakeClick(Corner(), 0), kGWClickTaken);
    ASSERT_NE(Popup(), nullptr);
    const char* expected[] = {"tool 10 (a)", "tool 11 (b)", "tool 12"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto& row = *Popup()->GetRows()[i].Get();
        TQRHeapString text;
        TQRPoint tip;
        ASSERT_TRUE(row.GetToolTipText(Middle(rows[i]), text, tip));
        EXPECT_STREQ(text.Buffer(), expected[i]);
        EXPECT_EQ(tip, (TQRPoint{(rows[i].left + rows[i].right) / 2, rows[i].bottom}));
    }
    // The cursor over a row hilites it and brings its tip up at once.
    TQRPoint local = Middle(rows[1]);
    fBackEnd->MoveMouse(local);
    auto& second = *Popup()->GetRows()[1].Get();
    second.ScreenToLocalPoint(local);
    second.AdjustCursor(local, 0);
    EXPECT_TRUE(second.IsHilited());
    EXPECT_EQ(task->GetShownPart(), &second);
    EXPECT_EQ(task->GetStartTick(), QRTickCount() - TGWToolTipTask::kDelayTicks);
    Set().GetPopup()->ClosePopups(true);
    fQueue->queued.clear();
    std::unique_ptr<TGWBehavior> removed = application->RemoveBehavior(task);
    application->Detach();
}

TEST_F(GWToolsPopupTest, AToolDraggedOutOfTheToolbarFloatsTheHandlersItemAndDrops)
{
    TDragHandler& handler = DragHandler();
    TQRCountedPtr<TTargetWindoid> target;
    target.Adopt(new TTargetWindoid);
    target->Enter({100, 300, 400, 450});
    target->log = &fLog;
    target->name = "target";

    const TQRPoint from = OnScreen(Middle(Entry(2).GetBounds()));
    const TQRPoint to = {250, 380};
    bool floated = false;
    TQRScript script;
    script.Move(from.x, from.y).Down().Wait(2).Move(from.x, from.y + 60).Wait(2).Move(to.x, to.y).Wait(3);
    RunScript(ReleaseNotingTheFloat(script, floated));

    EXPECT_EQ(handler.asked, std::vector<int32>{30});
    EXPECT_TRUE(floated);
    EXPECT_EQ(target->dropped.drops, 1);
    // A tool dragged away is not chosen.
    EXPECT_EQ(fToolbar->GetCurrentTool(), 10);
    EXPECT_EQ(fToolbar->GetPressedEntry(), nullptr);
    target->Detach();
}

TEST_F(GWToolsPopupTest, ARowDraggedOutOfThePopupShowsItsToolAndDragsIt)
{
    TDragHandler& handler = DragHandler();
    const std::vector<TQRRect> rows = RowsOnScreen();
    ASSERT_EQ(rows.size(), 3u);
    const TQRPoint corner = OnScreen(Corner());
    const TQRPoint second = Middle(rows[1]);
    bool floated = false;
    // A click in the corner leaves the popup open; a press on the second row that moves drags
    // its tool out.
    TQRScript script;
    script.Move(corner.x, corner.y).Down().Wait(2).Up().Wait(3);
    Until(script, [&] { return Popup() && Popup()->IsShown(); });
    script.Move(second.x, second.y).Wait(2).Down().Wait(2).Move(second.x + 40, second.y + 120).Wait(3);
    RunScript(ReleaseNotingTheFloat(script, floated));

    EXPECT_TRUE(floated);
    EXPECT_EQ(handler.asked, std::vector<int32>{11});
    EXPECT_EQ(Set().GetCommand(), 11);
}

TEST_F(GWToolsPopupTest, DestroyingTheToolbarWithItsPopupOpenLetsThePopupGo)
{
    ASSERT_EQ(fToolbar->TakeClick(Corner(), 0), kGWClickTaken);
    TQRCountedPtr<TGWToolEntry> entry(&Set());
    TQRCountedPtr<TGWPopupMenuWindoid> popup(Popup());
    ASSERT_TRUE(popup);
    fQueue->queued.clear();
    fToolbar->RemoveFromParent();
    fToolbar->Detach();
    fToolbar = nullptr;
    EXPECT_EQ(entry->GetToolbar(), nullptr);
    EXPECT_EQ(entry->GetPopup(), nullptr);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(popup->GetMenu(), nullptr);
    // A choice that still arrives reaches no toolbar.
    TGWMenuChoice choice = {1, -1, {}};
    entry->HandleMessage(kGWMsgMenuItemChosen, nullptr, &choice);
    Redraw();
}

} // namespace
