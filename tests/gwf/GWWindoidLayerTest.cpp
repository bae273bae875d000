// Windoids on the real layer window: entering their layer at the back, coming forward when
// shown with activation, handing activation on when hidden, joining the layer after a read,
// leaving layer, parent, base-window list and dock list when destroyed, and the maximized
// documents' kept windoid.
#include "GWEditTextPart.h"
#include "GWFrameworkServices.h"
#include "GWHtmlPart.h"
#include "GWListPart.h"
#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"
#include "GWPartStreamSupport.h"
#include "GWScrollPart.h"
#include "GWSolidColorPart.h"
#include "GWWindoidAdornments.h"
#include "GWWindoidPart.h"
#include "QRRenderDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

bool IsBaseWindow(TGWBaseWindow* window)
{
    for (uint32 i = 0; i < GWCountBaseWindows(); ++i)
        if (GWGetBaseWindowAt(i) == window)
            return true;
    return false;
}

class GWWindoidLayerTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
    }
    void TearDown() override
    {
        GWSetDocumentWindoidsMaximized(false, nullptr);
        std::vector<TGWWindoidPart*> windoids;
        for (const TQRCountedPtr<TGWWindoidPart>& windoid : fWindoids)
            windoids.push_back(windoid.Get());
        fWindoids.clear();
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
        // Every windoid went with the layer window, and the maximized documents forgot it.
        for (TGWWindoidPart* windoid : windoids)
            EXPECT_NE(GWGetMaximizedDocumentWindoid(0), windoid);
    }

    // A windoid of the layer in the layer window, at the back of its layer, hidden.
    TGWWindoidPart& Windoid(int32 layer, const TQRRect& bounds = {100, 100, 300, 250})
    {
        TQRWindowInfo info;
        info.bounds = bounds;
        TQRCountedPtr<TGWWindoidPart> windoid;
        TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, windoid);
        windoid->SetForceOnScreen(false);
        windoid->SetLayer(layer);
        fWindoids.push_back(windoid);
        return *windoid.Get();
    }

    std::vector<TQRCountedPtr<TGWWindoidPart>> fWindoids;
};

TEST_F(GWWindoidLayerTest, AWindoidEntersAtTheBackAndComesForwardWhenShownWithActivation)
{
    TGWWindoidPart& first = Windoid(kGWLayerFloating);
    first.Show(true, true);
    TGWWindoidPart& second = Windoid(kGWLayerFloating);
    TGWLayerPart* layer = fLayer->GetLayer(kGWLayerFloating);
    EXPECT_EQ(second.GetLayerNode(), layer);
    EXPECT_EQ(layer->GetChildAt(0), &second) << "at the back";
    EXPECT_FALSE(second.IsFrontmost());
    EXPECT_TRUE(first.IsActive());

    second.Show(true, false);
    EXPECT_FALSE(second.IsFrontmost()) << "shown without activation";
    second.Show(true, true);
    EXPECT_TRUE(second.IsFrontmost());
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(first.IsActive());

    // Hidden, it hands the activation to its layer's next shown windoid.
    second.Show(false, true);
    EXPECT_FALSE(second.IsActive());
    EXPECT_TRUE(first.IsActive());

    // Chosen in the Window menu, a hidden document comes forward; another windoid stays as it is.
    TGWWindoidPart& document = Windoid(kGWLayerDocument);
    GWFrameworkServices().SyncWindowVisibility(document);
    EXPECT_TRUE(document.IsShownFlag());
    EXPECT_TRUE(document.IsFrontmost());
    GWFrameworkServices().SyncWindowVisibility(second);
    EXPECT_FALSE(second.IsShownFlag());

    // Moving to another layer: out of this one, in at the back of that one.
    second.SetLayer(kGWLayerDialog);
    EXPECT_EQ(fLayer->FindLayer(&second), kGWLayerDialog);
    EXPECT_EQ(layer->GetChildCount(), 1u);
    EXPECT_TRUE(second.GetConstrainToScreen());
    second.SetLayer(kGWLayerMenu);
    EXPECT_FALSE(second.GetConstrainToScreen());
}

TEST_F(GWWindoidLayerTest, AWindoidReadFromAStreamJoinsItsLayerWithItsFramePartsAndDraws)
{
    // Floating windoids: an inactive document windoid would be drawn washed.
    TGWWindoidPart& front = Windoid(kGWLayerFloating);
    front.Show(true, true);
    const std::string text =
        "PCls {\n ClsN \"TGWWindoidPart\"\n PExt ''''\n RClN \"TGWWindoidPart\"\n Wind {\n"
        "  PPsT 420,120\n  PSzT 200,150\n"
        "  Chld {\n   PCls {\n    ClsN \"TGWSolidColorPart\"\n    PExt ''''\n    RClN \"TGWSolidColorPart\"\n"
        "    Node {\n     PInT {\n      Cnst {\n       SLft 1\n       SRig 1\n       STop 1\n       SBot 1\n"
        "       }\n      }\n     PPsT 0,0\n     PSzT 200,150\n     CInN 1\n"
        "     Fill {\n      RedT 8224\n      GrnT 41120\n      BluT 20560\n      CInd 0\n      }\n     }\n    }\n   }\n"
        "  CInN 1\n  WInf {\n   IniV 1\n   }\n  WinL flot\n  WVrs 1\n  }\n }\n";
    TTree tree = ReadPartText(text);
    auto* read = dynamic_cast<TGWWindoidPart*>(tree.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLayerNode(), fLayer->GetLayer(kGWLayerFloating));
    EXPECT_FALSE(read->IsFrontmost()) << "'IniV' shows it without bringing it forward";
    EXPECT_TRUE(read->IsShownFlag());
    EXPECT_NE(read->GetTitleBar()->GetParent(), nullptr) << "its frame parts are attached";
    EXPECT_NE(read->GetShadow()->GetParent(), nullptr);

    Redraw();
    WriteShot("windoid-read-into-layer");
    TQRRect frame;
    read->GetFrameRect(frame);
    EXPECT_EQ(frame.Width(), 200);
    EXPECT_EQ(LayerPixel({frame.left + 20, frame.top + 20}) & 0xFFFFFF, 0x20A050u);
    EXPECT_NE(LayerPixel({frame.right + 40, frame.top + 20}) & 0xFFFFFF, 0x20A050u) << "the desktop beside it";
    tree->RemoveFromParent();
}

// A layer keeps one active windoid: whichever way the front one is hidden (closing hides without
// activation), it is told it is no longer active and the next one takes over, keys and all.
TEST_F(GWWindoidLayerTest, AHiddenFrontWindoidIsNoLongerActiveAndTheNextOneTakesTheKeys)
{
    // Each windoid's keys go to a field of its own.
    auto withField = [](TGWWindoidPart& windoid) -> TGWWindoidPart& {
        TQRCountedPtr<TGWLeafPart> field;
        TGWPartRegistry::Create(TQRString255(kGWEditTextPartClassName), 0, field, true);
        windoid.AddChild(field.Get());
        windoid.SetTargetHandler(field.Get());
        return windoid;
    };
    for (const bool activate : {true, false}) {
        SCOPED_TRACE(activate ? "hidden with activation" : "hidden without activation");
        TGWWindoidPart& back = withField(Windoid(kGWLayerFloating));
        back.Show(true, true);
        TGWWindoidPart& front = withField(Windoid(kGWLayerFloating));
        front.Show(true, true);
        ASSERT_TRUE(front.IsActive());
        ASSERT_TRUE(front.GetTargetHandler()->IsCurrentTarget());

        front.Show(false, activate);
        EXPECT_FALSE(front.IsActive());
        EXPECT_TRUE(back.IsActive());
        EXPECT_FALSE(front.GetTargetHandler()->IsCurrentTarget());
        EXPECT_TRUE(back.GetTargetHandler()->IsCurrentTarget());

        // Hiding one that is not active changes nothing.
        back.Show(true, true);
        TGWWindoidPart& hidden = withField(Windoid(kGWLayerFloating));
        hidden.Show(true, false);
        hidden.Show(false, false);
        EXPECT_TRUE(back.IsActive());
        EXPECT_TRUE(back.GetTargetHandler()->IsCurrentTarget());
        for (TGWWindoidPart* windoid : {&back, &front, &hidden})
            windoid->Close();
    }
}

TEST_F(GWWindoidLayerTest, ADestroyedWindoidLeavesItsLayerItsParentTheWindowListAndItsDockList)
{
    TGWWindoidPart& document = Windoid(kGWLayerDocument);
    document.Show(true, true);
    TGWWindoidPart& palette = Windoid(kGWLayerFloating);
    palette.Show(true, true);
    palette.AllowDockAt(2);
    ASSERT_TRUE(fLayer->Dock(&palette, 2));
    palette.SetDockSideValue(2);
    TGWWindoidPart& dialog = Windoid(kGWLayerDialog);
    dialog.Show(true, true);
    ASSERT_TRUE(IsBaseWindow(&palette));

    palette.Close();
    std::vector<TGWWindoidPart*> docked;
    fLayer->CopyDockList(2, docked);
    EXPECT_TRUE(docked.empty()) << "no dead windoid in the dock list";
    EXPECT_EQ(palette.GetDockSideValue(), 0);
    EXPECT_EQ(palette.GetParent(), nullptr);
    EXPECT_EQ(fLayer->FindLayer(&palette), -1);
    EXPECT_EQ(palette.GetLayerNode(), nullptr);
    EXPECT_FALSE(IsBaseWindow(&palette));
    EXPECT_TRUE(palette.IsShownFlag() == false);

    // The last dialog goes: the document is the active one again.
    dialog.Close();
    EXPECT_EQ(fLayer->GetTopWindoid(kGWLayerDialog), nullptr);
    EXPECT_TRUE(document.IsActive());
}

TEST_F(GWWindoidLayerTest, TheMaximizedDocumentsKeepTheFrontDocumentAndTheNextOneWhenItGoes)
{
    TGWWindoidPart& back = Windoid(kGWLayerDocument);
    back.Show(true, true);
    TGWWindoidPart& front = Windoid(kGWLayerDocument);
    front.Show(true, true);
    GWSetDocumentWindoidsMaximized(true, nullptr);
    EXPECT_EQ(GWGetMaximizedDocumentWindoid(0), &front);

    // A document shown meanwhile becomes the kept one.
    TGWWindoidPart& shown = Windoid(kGWLayerDocument);
    shown.Show(true, true);
    EXPECT_EQ(GWGetMaximizedDocumentWindoid(0), &shown);

    shown.Close();
    EXPECT_EQ(GWGetMaximizedDocumentWindoid(0), &front) << "the next front document";
}

// Every part's place under a windoid, the windoid's own and its look, for comparing two.
std::vector<std::string> Layout(TGWWindoidPart& windoid)
{
    std::vector<std::string> out;
    auto describe = [&out](TGWLeafPart& part, int32 depth) {
        TQRRect bounds;
        part.GetBoundsToParent(bounds);
        out.push_back(std::to_string(depth) + " " + part.GetClassName() + " " + std::to_string(bounds.left) + "," +
                      std::to_string(bounds.top) + "," + std::to_string(bounds.right) + "," +
                      std::to_string(bounds.bottom));
    };
    std::function<void(TGWNodePart&, int32)> walk = [&](TGWNodePart& node, int32 depth) {
        for (uint32 i = 0; i < node.GetChildCount(); ++i) {
            TGWLeafPart* child = node.GetChildAt(i);
            describe(*child, depth);
            if (auto* inner = dynamic_cast<TGWNodePart*>(child))
                walk(*inner, depth + 1);
        }
    };
    describe(windoid, 0);
    walk(windoid, 1);
    TQRRect frame;
    windoid.GetFrameRect(frame);
    out.push_back("frame " + std::to_string(frame.left) + "," + std::to_string(frame.top) + "," +
                  std::to_string(frame.right) + "," + std::to_string(frame.bottom));
    out.push_back(windoid.HasDocumentLook() ? "document look" : "plain look");
    return out;
}

// The layers, the sets of frame parts and the size limits and zoom states of the layout tests.
const int32 kLayoutLayers[] = {kGWLayerDeco, kGWLayerTool, kGWLayerDocument, kGWLayerFloating, kGWLayerDialog, kGWLayerMenu};
constexpr int32 kLayoutStyles = 64;
struct TLayoutState {
    const char* name;
    TQRRect sizeLimits;
    int32 zoom;
};
const TLayoutState kLayoutStates[] = {{"normal", {20, 20, 32767, 32767}, kGWZoomNormal},
                                      {"no larger than made", {20, 20, 240, 180}, kGWZoomNormal},
                                      {"larger than made", {400, 400, 32767, 32767}, kGWZoomNormal},
                                      {"maximized", {20, 20, 32767, 32767}, kGWZoomMaximized},
                                      {"minimized", {20, 20, 32767, 32767}, kGWZoomMinimized}};

// A windoid of the layout tests, made for its layer or entering it after being made. Style bits:
// resizable, close box, and the frame, title bar, side bar and shadow turned from the layer's
// own choice.
TGWWindoidPart& StyledWindoid(std::vector<TQRCountedPtr<TGWWindoidPart>>& kept, int32 layer, int32 style,
                              const TLayoutState& state, bool inLayer)
{
    TQRWindowInfo info;
    info.bounds = {100, 120, 340, 300};
    info.resizable = uint8(style & 1);
    info.hasCloseBox = uint8((style >> 1) & 1);
    TQRCountedPtr<TGWWindoidPart> windoid;
    const int32 made = inLayer ? kGWLayerNone : layer;
    TGWWindoidPart::CreateFromRecord(info, made, windoid);
    windoid->SetForceOnScreen(false);
    windoid->SetSizeLimits(state.sizeLimits);
    const TGWWindoidStyle own = GWWindoidStyleFlags(made);
    if (style & 4)
        windoid->SetHasFrame(!own.frame);
    if (style & 8)
        windoid->SetHasTitleBar(!own.titleBar);
    if (style & 16)
        windoid->SetHasSideBar(!own.sideBar);
    if (style & 32)
        windoid->SetHasShadow(!own.shadow);
    if (inLayer)
        windoid->SetLayer(layer);
    windoid->SetZoomState(state.zoom);
    kept.push_back(windoid);
    return *windoid.Get();
}

// Runs a layout case for each layer, set of frame parts, layout state, and a windoid made for its
// layer or entering it after being made.
template <class TCase>
void ForEachLayoutCase(TCase&& run)
{
    for (int32 layer : kLayoutLayers) {
        for (int32 style = 0; style < kLayoutStyles; ++style) {
            for (const TLayoutState& state : kLayoutStates) {
                for (bool inLayer : {false, true}) {
                    SCOPED_TRACE(std::to_string(layer) + " style " + std::to_string(style) + " " + state.name +
                                 (inLayer ? " in" : " made"));
                    run(layer, style, state, inLayer);
                }
            }
        }
    }
}

// Lays the windoid out again where it stands, as entering its layer ends.
void LayOutAgain(TGWWindoidPart& windoid)
{
    TQRRect bounds;
    windoid.GetBoundsToParent(bounds);
    const TQRRect local = {0, 0, bounds.Width(), bounds.Height()};
    windoid.LayoutChildren(local, local, true);
}

// Entering its layer again, as a read windoid does, leaves every frame part, the content and the
// windoid where leaving the layer and entering it again, each laying the frame parts out, left
// them: for each layer, each set of frame parts, size limits that hold the windoid in or out,
// zoom states, and a windoid made for its layer or already in it.
TEST_F(GWWindoidLayerTest, EnteringTheLayerAgainLaysTheWindoidOutAsLeavingAndEnteringDid)
{
    ForEachLayoutCase([&](int32 layer, int32 style, const TLayoutState& state, bool inLayer) {
        TGWWindoidPart& stepwise = StyledWindoid(fWindoids, layer, style, state, inLayer);
        TGWWindoidPart& again = StyledWindoid(fWindoids, layer, style, state, inLayer);
        stepwise.SetLayer(kGWLayerNone);
        stepwise.SetLayer(layer);
        LayOutAgain(stepwise);
        again.ReenterLayer();
        EXPECT_EQ(Layout(again), Layout(stepwise));
        EXPECT_EQ(again.GetLayerNode(), stepwise.GetLayerNode());
    });
}

// The frame rect that places a windoid's frame parts is the one the screen gives back: taken
// to the screen and back into the windoid, for windoids of each layer at places on, beside and
// far off the screen, in the layer and out of it.
TEST_F(GWWindoidLayerTest, TheFramePartsPlaceThemselvesOnTheFrameRectTheScreenGivesBack)
{
    const TQRRect places[] = {{100, 120, 340, 300}, {-500, -40, -260, 140}, {3000, 2000, 3240, 2180},
                              {0, 0, 20, 20}, {-2000000000, 1900000000, -1999999760, 1900000180}};
    for (int32 layer : kLayoutLayers) {
        for (const TQRRect& place : places) {
            for (bool joined : {true, false}) {
                SCOPED_TRACE(std::to_string(layer) + " at " + std::to_string(place.left) + "," +
                             std::to_string(place.top) + (joined ? " in its layer" : " out of it"));
                TGWWindoidPart& windoid = StyledWindoid(fWindoids, layer, 63, kLayoutStates[0], true);
                windoid.SetBounds(place, false, true);
                if (!joined)
                    windoid.SetLayer(kGWLayerNone);
                ASSERT_EQ(windoid.GetParent() != nullptr, joined);
                std::vector<TGWLeafPart*> parts;
                windoid.GetFrameParts(parts);
                int32 placed = 0;
                for (TGWLeafPart* part : parts) {
                    if (!GWAdornmentWindoid(*part))
                        continue;
                    ++placed;
                    TQRRect through;
                    windoid.GetFrameRect(through);
                    windoid.ScreenToLocalRect(through);
                    TQRRect placing;
                    ASSERT_TRUE(GWAdornmentContentRect(*part, placing));
                    EXPECT_EQ(placing, through) << part->GetClassName();
                }
                EXPECT_GT(placed, 0);
                windoid.Close();
            }
        }
    }
}

// A move lays nothing out: every frame part and every part of the content (bound to edges, a
// list filling its scroll part) stays where laying the windoid out again after the move puts
// it, for each layer, set of frame parts, size limits and zoom state.
TEST_F(GWWindoidLayerTest, AMovedWindoidLiesAsLaidOutAgainAfterTheMove)
{
    auto fill = [](TGWWindoidPart& windoid) {
        TGWNodePart& content = *windoid.GetContentPart();
        TQRPoint size;
        content.GetSize(size);
        const TQRRect area = {0, 0, size.x, size.y};
        TQRCountedPtr<TGWNodePart> box;
        TGWNodePart::CreateIn(content, 'Box ', {10, 10, area.right - 10, area.bottom - 10}, box);
        box->SetEdgeBinding({true, true, true, true});
        TQRCountedPtr<TGWScrollPart> scroll;
        TGWScrollPart::Create(scroll);
        box->AddChild(scroll.Get());
        scroll->SetBounds({0, 0, area.right - 40, area.bottom - 20}, false, true);
        scroll->SetEdgeBinding({true, true, true, true});
        TQRCountedPtr<TGWListPart> list;
        TGWListPart::Create(list);
        scroll->AddChild(list.Get());
        list->SetBounds({0, 0, area.right - 40, 10}, false, true);
        list->SetEdgeBinding({true, true, true, false});
        list->InsertRows(0, 3, false);
        TQRCountedPtr<TGWSolidColorPart> corner;
        TGWSolidColorPart::Create(corner);
        box->AddChild(corner.Get());
        corner->SetBounds({area.right - 36, area.bottom - 36, area.right - 20, area.bottom - 20}, false, true);
        corner->SetEdgeBinding({false, false, true, true});
    };
    ForEachLayoutCase([&](int32 layer, int32 style, const TLayoutState& state, bool inLayer) {
        TGWWindoidPart& moved = StyledWindoid(fWindoids, layer, style, state, inLayer);
        fill(moved);
        LayOutAgain(moved);
        const std::vector<std::string> before = Layout(moved);
        TQRRect frame;
        moved.GetFrameRect(frame);
        moved.SetFramePosition({frame.left + 37, frame.top - 11});
        std::vector<std::string> after = Layout(moved);
        LayOutAgain(moved);
        EXPECT_EQ(after, Layout(moved));
        // The move itself: the windoid's and the frame's places alone changed.
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 1; i + 2 < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]);
        moved.GetFrameRect(frame);
        EXPECT_EQ(after[after.size() - 2], "frame " + std::to_string(frame.left) + "," +
                                               std::to_string(frame.top) + "," + std::to_string(frame.right) +
                                               "," + std::to_string(frame.bottom));
        moved.Close();
    });
}

// A move lays no part out, but an html part's delegate, kept in screen coordinates, still
// follows the windoid on the screen, nested in the content too, for each layer.
TEST_F(GWWindoidLayerTest, AnHtmlPartsDelegateFollowsAMovedWindoid)
{
    for (int32 layer : kLayoutLayers) {
        SCOPED_TRACE(layer);
        TGWWindoidPart& windoid = StyledWindoid(fWindoids, layer, 63, kLayoutStates[0], true);
        TGWNodePart& content = *windoid.GetContentPart();
        TQRCountedPtr<TGWNodePart> box;
        TGWNodePart::CreateIn(content, 'Box ', {10, 10, 150, 120}, box);
        TQRCountedPtr<TGWHtmlPart> html;
        TGWHtmlPart::New(html);
        box->AddChild(html.Get());
        html->SetBounds({5, 6, 90, 70}, false, true);
        html->SetContent(nullptr);
        ASSERT_NE(html->GetDelegate(), nullptr);
        for (const TQRPoint step : {TQRPoint{37, -11}, TQRPoint{-400, 250}}) {
            TQRRect frame;
            windoid.GetFrameRect(frame);
            windoid.SetFramePosition({frame.left + step.x, frame.top + step.y});
            TQRRect screen;
            html->GetBounds(screen);
            html->LocalToScreenRect(screen);
            EXPECT_EQ(html->GetDelegate()->bounds, screen) << step.x << "," << step.y;
        }
    }
}

} // namespace
