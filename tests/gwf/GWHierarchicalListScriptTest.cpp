// The hierarchical list driven by scripts through the application's event loop, in a windoid
// on the layer window: icon clicks with their pressed look, text clicks with Shift and Control,
// a double click, and drags that drop into a node, after one, onto the dragged node's own child
// and with Control held, with and without 'SlfD'; the drag's start; and pictures of the tree,
// its columns and the drop feedback over a text, an indent and an icon, then erased.
#include "GWHierarchicalListTestSupport.h"
#include "GWLayerWindowFixture.h"
#include "GWTestQueue.h"
#include "GWWindoidPart.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace GWTest;

namespace {

constexpr int32 kRowHeight = kGWHierarchicalRowHeight;
constexpr uint32 kTriangle = 0x8C8C8C;
constexpr uint32 kPressedTriangle = 0x2E2E2E;

// What the screen showed at one moment.
struct TScreenPicture {
    std::vector<uint32> pixels;
    int32 width = 0;
};

class GWHierarchicalListScriptTest : public TLayerWindowTest, protected TTreeParts {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        TQRWindowInfo info;
        info.bounds = {100, 80, 420, 320};
        TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, fWindoid);
        fWindoid->SetForceOnScreen(false);
        fWindoid->SetLayer(kGWLayerFloating);
        fWindoid->Show(true, true);
        fHost.Adopt(new TTreeRecorder);
        fHost->SetBounds({0, 0, 320, 240}, false, false);
        fWindoid->AddChild(fHost.Get());
        fListener.Adopt(new TTreeRecorder);
        // What the list posts outside a script's run waits here.
        fQueue.Adopt(new TTestQueue);
        fLayer->SetNextHandler(fQueue.Get());
    }
    void TearDown() override
    {
        fQueue->queued.clear();
        fLayer->SetNextHandler(nullptr);
        fQueue = nullptr;
        DropTreeParts();
        fWindoid->Detach();
        fWindoid = nullptr;
        TLayerWindowTest::TearDown();
        fFonts.reset();
    }

    // A new tree in the host, drawn once so that its texts are measured.
    TGWHierarchicalListPart& Tree()
    {
        if (fList)
            fList->RemoveFromParent();
        TGWHierarchicalListPart& list = MakeTree(*fHost.Get(), {10, 10, 310, 230});
        Redraw();
        return list;
    }
    static TQRPoint OnScreen(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToScreenPoint(local);
        return local;
    }
    uint32 PixelOf(TGWLeafPart& part, const TQRPoint& local) { return ScreenPixel(OnScreen(part, local)); }
    static TQRScript& ClickWith(TQRScript& script, const char* key, const TQRPoint& at, int32 count = 1)
    {
        if (key)
            script.KeyDown(key);
        script.Click(at.x, at.y, count).Wait(2);
        if (key)
            script.KeyUp(key);
        return script;
    }
    // A press on the text, a move that starts the drag, and a path to the end point.
    static TQRScript& DragFrom(TQRScript& script, const TQRPoint& from, const TQRPoint& to)
    {
        // Long enough after any earlier press that this one is no double click.
        script.Wait(40).Move(from.x, from.y).Down().Wait(2).Move(from.x + 6, from.y).Wait(2);
        script.Move((from.x + to.x) / 2, (from.y + to.y) / 2).Wait(2).Move(to.x, to.y).Wait(3);
        return script;
    }
    TQRScript& Until(TQRScript& script, std::function<bool()> condition)
    {
        return Holds(*fBackEnd, script, std::move(condition), 60);
    }
    TScreenPicture Screen()
    {
        TScreenPicture picture;
        int32 height = 0;
        EXPECT_TRUE(fBackEnd->ComposeScreen(0, picture.pixels, picture.width, height));
        return picture;
    }
    // The screen pixel at a point of the list.
    static uint32 At(const TScreenPicture& picture, TGWHierarchicalListPart& list, const TQRPoint& local)
    {
        const TQRPoint screen = OnScreen(list, local);
        return picture.pixels[size_t(screen.y) * size_t(picture.width) + size_t(screen.x)] & 0xFFFFFF;
    }
    // The drag item floating on top of the layer, if one is.
    TGWHierarchicalListDragItem* FloatingItem()
    {
        const uint32 count = fLayer->GetChildCount();
        return count ? dynamic_cast<TGWHierarchicalListDragItem*>(fLayer->GetChildAt(count - 1)) : nullptr;
    }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    TQRCountedPtr<TGWWindoidPart> fWindoid;
    TQRCountedPtr<TTestQueue> fQueue;
};

} // namespace

TEST_F(GWHierarchicalListScriptTest, IconClicksOpenAndCloseWithTheirPressedLook)
{
    TGWHierarchicalListPart& list = Tree();
    const TQRPoint beta = OnScreen(list, IconPoint(list, 5));
    const TQRPoint away = OnScreen(list, {200, 5 * kRowHeight + 9});
    // While the pointer is inside the icon it shows pressed, outside it does not; a release
    // outside changes nothing.
    TQRScript script;
    script.Move(beta.x, beta.y).Down().Wait(3).Probe(beta.x, beta.y, kPressedTriangle, 8).Shot("tree-icon-pressed");
    script.Move(away.x, away.y).Wait(3).Probe(beta.x, beta.y, kTriangle, 8).Up().Wait(2);
    RunScript(script.Settle());
    EXPECT_FALSE(list.GetNode(5)->expanded);
    EXPECT_EQ(RowIDs(list), (std::vector<int32>{0, 1, 2, 3, 4, 5, 8, 9}));

    TQRScript open;
    RunScript(ClickWith(open, nullptr, beta).Settle());
    EXPECT_TRUE(list.GetNode(5)->expanded);
    EXPECT_EQ(RowIDs(list), (std::vector<int32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(PixelOf(list, IconPoint(list, 5)), kTriangle);

    // Control closes the whole subtree, and opens it again.
    const TQRPoint root = OnScreen(list, IconPoint(list, 0));
    for (bool expanded : {false, true}) {
        TQRScript whole;
        RunScript(ClickWith(whole, "ctrl", root).Settle());
        for (int32 id : {0, 1, 3, 5})
            EXPECT_EQ(list.GetNode(id)->expanded, expanded) << id;
        EXPECT_EQ(list.GetRowCount(), expanded ? 10 : 1);
    }
    // Icon clicks leave the selection alone and send nothing.
    EXPECT_TRUE(Selection(list).empty());
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 0);
}

TEST_F(GWHierarchicalListScriptTest, TextClicksSelectWithShiftAndControlAndADoubleClickSendsTwenty)
{
    TGWHierarchicalListPart& list = Tree();
    struct TCase {
        const char* key;
        int32 id;
        int32 count;
        std::vector<int32> after;
    };
    // From Alpha one, Shift to Gamma spans the hidden children of Beta too.
    const TCase cases[] = {
        {nullptr, 2, 1, {2}},
        {"shift", 8, 1, {3, 4, 5, 6, 7, 8, 2}},
        {"ctrl", 5, 1, {3, 4, 6, 7, 8, 2}},
        {"ctrl", 9, 1, {3, 4, 6, 7, 8, 2, 9}},
        {nullptr, 9, 1, {3, 4, 6, 7, 8, 2, 9}},
        {nullptr, 1, 2, {1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.key ? c.key : ""));
        ClearMessages();
        TQRScript script;
        RunScript(ClickWith(script, c.key, OnScreen(list, TextPoint(list, c.id)), c.count).Settle());
        EXPECT_EQ(Selection(list), c.after);
    }
    // The double click's first click selected Alpha (message 5); the second sent message 20.
    ASSERT_EQ(fHost->Count(kGWMsgHierarchicalDoubleClick), 1);
    EXPECT_EQ(fHost->messages.back(), (TTreeMessage{kGWMsgHierarchicalDoubleClick, 1, {}, 0, false}));
    EXPECT_EQ(fListener->Count(kGWMsgHierarchicalDoubleClick), 1);
    EXPECT_EQ(fHost->Count(kGWMsgActivated), 1);
}

TEST_F(GWHierarchicalListScriptTest, APressThatMovesPostsADragOfTheSelectionFromTheClickedRow)
{
    TGWHierarchicalListPart& list = Tree();
    Select(list, {2, 8});
    const TQRPoint at = TextPoint(list, 8);
    // Three pixels are not yet a move.
    TQRScript still;
    still.Move(OnScreen(list, at).x + 3, OnScreen(list, at).y - 3).Wait(2).Up();
    EXPECT_EQ(TrackClickWithScript(*fBackEnd, list, at, still), kGWClickTaken);
    EXPECT_TRUE(fQueue->queued.empty());
    EXPECT_EQ(Selection(list), (std::vector<int32>{2, 8}));

    TQRScript moved;
    moved.Wait(40).Move(OnScreen(list, at).x + 4, OnScreen(list, at).y);
    EXPECT_EQ(TrackClickWithScript(*fBackEnd, list, at, moved), kGWClickTaken);
    fBackEnd->Button(QRShim::TQRMouseButton::kLeft, false);
    ASSERT_EQ(fQueue->queued.size(), 1u);
    auto* tracker = dynamic_cast<TGWDragTracker*>(fQueue->queued[0].get());
    ASSERT_NE(tracker, nullptr);
    auto* item = dynamic_cast<TGWHierarchicalListDragItem*>(tracker->GetItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetIDs().GetCount(), 2u);
    EXPECT_EQ(item->GetIDs()[0], 2);
    EXPECT_EQ(item->GetIDs()[1], 8);
    // The item stands on the layer where the clicked row stands: the list's whole width, one row.
    TQRRect bounds, row = {0, 6 * kRowHeight, 300, 7 * kRowHeight};
    item->GetBoundsInRoot(bounds);
    list.LocalToRootRect(row);
    EXPECT_EQ(bounds, row);
    EXPECT_TRUE(Selection(list).empty());
    EXPECT_FALSE(list.GetNode(8)->selected);
    fQueue->queued.clear();
}

TEST_F(GWHierarchicalListScriptTest, DragsDropIntoAfterAndNeverOntoTheirOwnChild)
{
    struct TCase {
        const char* name;
        bool selfDrop;
        int32 dragged;
        // The drop point: the target's text, or past it in its row.
        int32 target;
        bool onText;
        bool control;
        bool message;
        bool into;
        std::vector<std::string> order;
    };
    const std::vector<std::string> asBuilt = {"Root", "Alpha", "Alpha one", "Alpha two", "Deep",
                                              "Beta", "Beta one",  "Beta two",  "Gamma", "Delta"};
    const TCase cases[] = {
        {"into an expandable node",
         true, 8, 9, true, false, true, true,
         {"Root", "Alpha", "Alpha one", "Alpha two", "Deep", "Beta", "Beta one", "Beta two", "Delta", "Gamma"}},
        {"after a node",
         true, 2, 8, false, false, true, false,
         {"Root", "Alpha", "Alpha two", "Deep", "Beta", "Beta one", "Beta two", "Gamma", "Alpha one", "Delta"}},
        {"onto its own child", true, 1, 2, true, false, false, false, asBuilt},
        {"with Control held", true, 8, 9, true, true, false, false, asBuilt},
        {"without self drop", false, 8, 9, true, false, true, true, asBuilt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TGWHierarchicalListPart& list = Tree();
        list.SetSelfDrop(c.selfDrop);
        ClearMessages();
        const TQRPoint from = OnScreen(list, TextPoint(list, c.dragged));
        const TQRPoint to =
            OnScreen(list, c.onText ? TextPoint(list, c.target) : TQRPoint{280, list.RowOf(*list.GetNode(c.target)) * kRowHeight + 9});
        TQRScript script;
        DragFrom(script, from, to);
        if (c.control)
            script.KeyDown("ctrl");
        script.Up().Wait(2);
        if (c.control)
            script.KeyUp("ctrl");
        RunScript(script.Settle());
        EXPECT_EQ(PreOrder(list), c.order);
        EXPECT_EQ(fHost->Count(kGWMsgHierarchicalDrop), 0);
        ASSERT_EQ(fListener->Count(kGWMsgHierarchicalDrop), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(fListener->messages.back(),
                      (TTreeMessage{kGWMsgHierarchicalDrop, 0, {c.dragged}, c.target, c.into}));
        }
        // The moved node is selected again; the item is gone from the layer.
        if (c.message && c.selfDrop) {
            ASSERT_EQ(Selection(list).size(), 1u);
            EXPECT_EQ(std::string(list.GetNode(Selection(list)[0])->texts[0].Buffer()), asBuilt[size_t(c.dragged)]);
        }
        EXPECT_EQ(FloatingItem(), nullptr);
    }
}

TEST_F(GWHierarchicalListScriptTest, TheTreeItsSelectionAndItsColumnsAsAPersonSeesThem)
{
    TGWHierarchicalListPart& list = Tree();
    Select(list, {2, 8});
    Redraw();
    WriteShot("tree");
    // Icons where nodes have children or are expandable, none for the leaves.
    for (int32 id : {0, 1, 3, 5, 9})
        EXPECT_EQ(PixelOf(list, IconPoint(list, id)), kTriangle) << id;
    for (int32 row : {2, 4, 6})
        EXPECT_EQ(PixelOf(list, {8, row * kRowHeight + 9}), 0xFFFFFFu) << row;
    // Texts stand on the port's back colour; a selected node's text is highlighted from its top
    // inset on, the rest of the row is not.
    TQRRect rootText;
    list.GetColumnRect(*list.GetNode(0), 0, 0, rootText);
    const uint32 back = PixelOf(list, {rootText.left + 1, rootText.top + 1});
    ASSERT_NE(back, 0xFFFFFFu);
    for (int32 id = 0; id < list.GetNodeCount(); ++id) {
        const TGWHierarchicalListNode& node = *list.GetNode(id);
        const int32 row = list.RowOf(node);
        if (row < 0)
            continue;
        TQRRect text;
        list.GetColumnRect(node, 0, row, text);
        const bool selected = id == 2 || id == 8;
        EXPECT_EQ(PixelOf(list, {text.left + 1, text.top + 2}), selected ? ~back & 0xFFFFFF : back) << id;
        EXPECT_EQ(PixelOf(list, {text.left + 1, text.top + 1}), back) << id;
        EXPECT_EQ(PixelOf(list, {text.left + node.textWidths[0] + 2, text.top + 2}), back) << id;
    }

    TQRArray<int32> starts;
    starts.SetGrowth(4);
    for (int32 start : {25, 150, 300})
        starts.Append(start);
    list.SetColumns(starts);
    list.SetDrawLines(true);
    Redraw();
    WriteShot("tree-columns");
    for (int32 y : {4 * kRowHeight + 9, 7 * kRowHeight + 3}) {
        for (int32 x : {148, 298})
            EXPECT_EQ(PixelOf(list, {x, y}), 0x000000u) << x << "," << y;
        for (int32 x : {146, 149, 296, 299})
            EXPECT_EQ(PixelOf(list, {x, y}), back) << x << "," << y;
    }
    // Without lines the places are plain again.
    list.SetDrawLines(false);
    Redraw();
    EXPECT_EQ(PixelOf(list, {148, 4 * kRowHeight + 9}), back);
}

TEST_F(GWHierarchicalListScriptTest, TheDropFeedbackShowsWhileADragHoversAndLeavesNoTrace)
{
    TGWHierarchicalListPart& list = Tree();
    list.SetSelfDrop(true);
    struct THover {
        const char* shot;
        TQRPoint local;
        // The highlighted row's top, and the line.
        int32 highlightTop;
        int32 lineY;
    };
    // Dragging Delta: into Gamma, made expandable, over the end of its text (the item floats to
    // the right, clear of the highlight's left edge); one level up from Deep; Beta's icon.
    list.SetExpandable(8, true);
    Redraw();
    const TScreenPicture before = Screen();
    TQRRect gamma;
    list.GetColumnRect(*list.GetNode(8), 0, 6, gamma);
    const THover hovers[] = {
        {"tree-drop-text", {gamma.left + list.GetNode(8)->textWidths[0] - 2, 6 * kRowHeight + 9}, 6 * kRowHeight,
         6 * kRowHeight + 21},
        {"tree-drop-indent", {40, 4 * kRowHeight + 9}, 1 * kRowHeight, 4 * kRowHeight + 21},
        {"tree-drop-icon", IconPoint(list, 5), 0, 5 * kRowHeight + 21},
    };
    // What the screen shows at each hover, and where the item floats then (root coordinates).
    std::vector<TScreenPicture> seen;
    std::vector<TQRRect> items;
    const auto look = [&] {
        seen.push_back(Screen());
        TQRRect item = kQRZeroRect;
        if (TGWHierarchicalListDragItem* floating = FloatingItem())
            floating->GetBoundsInRoot(item);
        items.push_back(item);
        return true;
    };
    ASSERT_FALSE(before.pixels.empty());
    const TQRPoint from = OnScreen(list, TextPoint(list, 9));
    TQRScript script;
    script.Move(from.x, from.y).Down().Wait(2).Move(from.x + 6, from.y).Wait(2);
    for (const THover& hover : hovers) {
        const TQRPoint at = OnScreen(list, hover.local);
        script.Move(at.x, at.y).Wait(3);
        Until(script, look);
        script.Shot(hover.shot);
    }
    // Off the list the feedback goes; the item still floats under the pointer.
    script.Move(from.x, 300).Wait(3);
    Until(script, look);
    script.Shot("tree-drop-erased").Up().Wait(2);
    RunScript(script.Settle());
    ASSERT_EQ(seen.size(), 4u);
    for (const TQRRect& item : items)
        EXPECT_FALSE(item.IsEmpty()) << "the item floats on top of the layer";
    // The pixels of a band of the list that changed, leaving out where the item floats, whose
    // redraws may cover the feedback under it.
    const auto changedIn = [&](size_t i, const TQRRect& band) {
        int32 changed = 0;
        for (int32 y = band.top; y < band.bottom; ++y)
            for (int32 x = band.left; x < band.right; ++x) {
                TQRPoint root = {x, y};
                list.LocalToRootPoint(root);
                if (!items[i].Contains(root))
                    changed += At(seen[i], list, {x, y}) != At(before, list, {x, y});
            }
        return changed;
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(hovers[i].shot);
        // The line runs across the list; the highlight's top and left edges.
        EXPECT_GE(changedIn(i, {0, hovers[i].lineY - 1, 300, hovers[i].lineY + 2}), 100);
        const int32 top = hovers[i].highlightTop;
        EXPECT_GE(changedIn(i, {0, top, 300, top + 1}) + changedIn(i, {0, top, 1, top + kRowHeight}), 10);
        // Nothing changed far from the feedback.
        EXPECT_EQ(changedIn(i, {2, top + 4, 298, top + 5}), 0);
    }
    // Erased: every pixel of the list away from the item as it was.
    for (int32 y = 0; y < 8 * kRowHeight; ++y)
        for (int32 x = 0; x < 300; x += 7)
            ASSERT_EQ(At(seen[3], list, {x, y}), At(before, list, {x, y})) << x << "," << y;
    // Dropped nowhere, nothing moved and no message went out.
    EXPECT_EQ(PreOrder(list)[9], "Delta");
    EXPECT_EQ(fListener->Count(kGWMsgHierarchicalDrop), 0);
}
