// The hierarchical list in a windoid on the real layer window: how it looks there, and a drag
// whose item floats on the layer and whose drop moves a node inside the same list.
#include "GWHierarchicalListTestSupport.h"
#include "GWLayerWindowFixture.h"
#include "GWSolidColorPart.h"
#include "GWTestWindow.h"
#include "GWWindoidPart.h"

#include <gtest/gtest.h>

using namespace GWTest;

namespace {

constexpr int32 kRowHeight = kGWHierarchicalRowHeight;

// Puts a windoid of 340 by 300 on the layer, with a list whose six nodes all stand in open rows,
// so that ids and row numbers agree: Window 0, Parts 1, Title 2, Body 3, Footer 4, Groups 5. A
// click that may start a drag queues a job with fQueue, the handler behind the layer, and the test
// runs that queue to play the drag.
class GWHierarchicalListLayerTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        TQRWindowInfo info;
        info.bounds = {100, 100, 440, 400};
        TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, fWindoid);
        fWindoid->SetForceOnScreen(false);
        fWindoid->SetLayer(kGWLayerFloating);
        fWindoid->Show(true, true);
        // The windoid's white ground under the list.
        TQRCountedPtr<TGWSolidColorPart> ground;
        TGWSolidColorPart::Create(ground);
        ground->SetColor({kQRWhite, 0});
        ground->SetBounds({0, 0, 340, 300}, false, false);
        fWindoid->AddChild(ground.Get());
        fList.Adopt(new TGWHierarchicalListPart);
        fList->SetBounds({10, 10, 310, 250}, false, false);
        fWindoid->AddChild(fList.Get());
        fListener.Adopt(new TTreeRecorder);
        fList->AddListener(fListener.Get());
        fList->SetRoot(Texts({"Window"}));
        const int32 parts = fList->AppendNode(0, Texts({"Parts"}));
        for (const char* name : {"Title", "Body", "Footer"})
            fList->AppendNode(parts, Texts({name}));
        const int32 groups = fList->AppendNode(0, Texts({"Groups"}));
        // Groups has no children; the flag is what gives it an icon and lets a drop go into it.
        fList->SetExpandable(groups, true);
        fList->SetExpanded(0, true);
        fList->SetExpanded(parts, true);
        fQueue.Adopt(new TTestQueue);
        fLayer->SetNextHandler(fQueue.Get());
        Redraw();
    }
    void TearDown() override
    {
        // The queue is emptied and unlinked and the windoid leaves the layer before the base
        // TearDown runs. The font scope is reset last, so it outlives the windows that draw text.
        fQueue->queued.clear();
        fLayer->SetNextHandler(nullptr);
        fQueue = nullptr;
        fListener = nullptr;
        fList = nullptr;
        fWindoid->Detach();
        fWindoid = nullptr;
        TLayerWindowTest::TearDown();
        fFonts.reset();
    }
    // Layer coordinates, for reading pixels; ScreenPoint gives the screen coordinates that the
    // mouse needs.
    TQRPoint LayerPoint(TQRPoint local)
    {
        fList->LocalToRootPoint(local);
        return local;
    }
    TQRPoint ScreenPoint(TQRPoint local)
    {
        fList->LocalToScreenPoint(local);
        return local;
    }
    TQRPoint TextOf(int32 id)
    {
        const TGWHierarchicalListNode& node = *fList->GetNode(id);
        const int32 row = fList->RowOf(node);
        TQRRect text;
        fList->GetColumnRect(node, 0, row, text);
        // Half the measured text width in, and 9 down, the middle of a row of 18.
        return {text.left + node.textWidths[0] / 2, row * kRowHeight + 9};
    }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    TQRCountedPtr<TGWWindoidPart> fWindoid;
    TQRCountedPtr<TGWHierarchicalListPart> fList;
    TQRCountedPtr<TTreeRecorder> fListener;
    TQRCountedPtr<TTestQueue> fQueue;
};

} // namespace

TEST_F(GWHierarchicalListLayerTest, TheTreeDrawsInItsWindoid)
{
    WriteShot("tree-windoid");
    // The icons of Window, Parts and the expandable Groups; the leaves have none.
    for (int32 row : {0, 1, 5})
        EXPECT_TRUE(NearColor(LayerPixel(LayerPoint({8, row * kRowHeight + 9})), 0x8C8C8C)) << row;
    for (int32 row : {2, 3, 4})
        EXPECT_FALSE(NearColor(LayerPixel(LayerPoint({8, row * kRowHeight + 9})), 0x8C8C8C)) << row;
    EXPECT_EQ(fList->GetRowCount(), 6);
}

TEST_F(GWHierarchicalListLayerTest, ADragOnTheLayerMovesANodeIntoAnother)
{
    // Without self drop the list would tell its listeners of the drop and leave the nodes where
    // they are.
    fList->SetSelfDrop(true);
    // Footer into the expandable Groups.
    const TQRPoint from = TextOf(4);
    const TQRPoint start = ScreenPoint(from), to = ScreenPoint(TextOf(5));
    fBackEnd->MoveMouse(start);
    fBackEnd->Button(QRShim::TQRMouseButton::kLeft, true);
    TQRScript script;
    script.Move(start.x + 6, start.y).Wait(2).Move(to.x, (start.y + to.y) / 2).Wait(2).Move(to.x, to.y).Wait(3).Up();
    fBackEnd->SetScript(script);
    // The click itself queues one job and returns. Button and script have to be in place before
    // RunQueue, because the drag is played there.
    EXPECT_EQ(fList->TakeClick(from, 0), kGWClickTaken);
    ASSERT_EQ(fQueue->queued.size(), 1u);
    EXPECT_EQ(fQueue->RunQueue(), 1);
    EXPECT_TRUE(fBackEnd->Finish());
    for (const std::string& failure : fBackEnd->GetFailures())
        ADD_FAILURE() << failure;
    EXPECT_EQ(PreOrder(*fList.Get()), (std::vector<std::string>{"Window", "Parts", "Title", "Body", "Groups", "Footer"}));
    ASSERT_EQ(fListener->Count(kGWMsgHierarchicalDrop), 1);
    // The message names ids from before the move: Footer 4 dropped into Groups 5. Afterwards
    // Groups is 4 and Footer, its child, is 5, so the 5 in the selection is a different node.
    EXPECT_EQ(fListener->messages.back(), (TTreeMessage{kGWMsgHierarchicalDrop, 0, {4}, 5, true}));
    EXPECT_EQ(Selection(*fList.Get()), std::vector<int32>{5});
    // Groups stays closed: the row count is refitted to five.
    EXPECT_EQ(fList->GetRowCount(), 5);
    TQRPoint size;
    fList->GetSize(size);
    EXPECT_EQ(size.y, 5 * kRowHeight);
}
