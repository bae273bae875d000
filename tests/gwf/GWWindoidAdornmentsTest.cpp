// The windoid adornments' behaviour on the layer window: the shadow's resize band, pieces and
// rebuilding; the side bar's tab; the frame's invalidation; the title bar's heights, layouts,
// close box and drag area, and its icon; the button bar's buttons and placement; the mini
// drawer's rectangles, toggling and part stream.
#include "GWAdornmentTestSupport.h"
#include "GWApplication.h"
#include "GWPartStreamSupport.h"
#include "GWTextButtonPart.h"
#include "QROffscreen.h"
#include "QRColorScheme.h"
#include "QRMemMgr.h"
#include "QRPort.h"
#include "QRScanConverter.h"
#include "QRSoftPort.h"
#include "QRUIImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace GWTest;

std::string Text(const TQRString& text)
{
    // Built from the byte length, so the copy does not depend on a closing zero.
    return std::string(text.Buffer(), size_t(text.GetByteLength()));
}

class GWWindoidAdornmentsTest : public TAdornmentTest {
protected:
    // The part's local point in screen coordinates.
    static TQRPoint OnScreen(TGWLeafPart& part, TQRPoint point)
    {
        // Changes the copy passed by value, so a caller may use the same local point again.
        part.LocalToScreenPoint(point);
        return point;
    }

    // A 32 x 16 icon, clear in the columns left of the one given and opaque from it.
    static TQRCountedPtr<TQRUIImage> Icon(int32 clearColumns)
    {
        TQRCountedPtr<TQRUIImage> icon;
        TQRCountedPtr<TQROffscreen> pixels;
        pixels.Adopt(QRNewOffscreen(32, 16, 32, 0, 0, true, true));
        // On failure the icon comes back empty; a test that relies on it asserts it first.
        if (!pixels || !pixels->GetPixelMap())
            return icon;
        TQRPixelMap& map = *pixels->GetPixelMap();
        // Columns below clearColumns get alpha 0 and the rest alpha 0xFF. Icon(16) is clear on the
        // left half of its 32 columns, while Icon(8) has the same size but other pixels.
        for (int32 y = 0; y < 16; ++y)
            for (int32 x = 0; x < 32; ++x)
                map.Row32(y)[x] = x < clearColumns ? 0x00000000u : 0xFFC03030u;
        icon.Adopt(new TQRUIImage(*pixels.Get(), true, -1));
        return icon;
    }

    // A shadow's pieces: their rects and mask bytes.
    using TMasks = std::vector<std::pair<TQRRect, std::vector<uint8>>>;
    // Copies the masks out, so that they can still be compared after the shadow has been dropped
    // and built again.
    static TMasks Masks(TGWShadowAdornment& shadow)
    {
        TMasks out;
        for (const TGWShadowAdornment::TPiece& piece : shadow.GetPieces()) {
            const TQRPixelMap& map = *piece.mask->GetPixelMap();
            std::vector<uint8> bytes;
            // Goes row by row and takes width bytes of each, so any padding between rows stays out
            // of the comparison.
            for (int32 y = 0; y < map.height; ++y)
                bytes.insert(bytes.end(), map.Row(y), map.Row(y) + map.width);
            out.emplace_back(piece.rect, std::move(bytes));
        }
        return out;
    }

    // The windoids' shadows made again, from their shapes or from their whole pictures, and
    // everything drawn: the screen and each shadow's pieces.
    void DrawShadows(const std::vector<TRecordingWindoid*>& windoids, bool whole, std::vector<uint32>& screen,
                     std::vector<TMasks>& pieces)
    {
        for (TRecordingWindoid* windoid : windoids) {
            // The flag only chooses how the next shadow is made. Without DropPicture the one
            // already built would be drawn again and the two ways could not be compared.
            windoid->wholePicture = whole;
            windoid->GetShadow()->DropPicture();
        }
        Redraw();
        int32 width = 0, height = 0;
        // A failed ASSERT leaves this helper only, with pieces not refilled; the calling test goes
        // on.
        ASSERT_TRUE(fBackEnd->ComposeScreen(0, screen, width, height));
        pieces.clear();
        for (TRecordingWindoid* windoid : windoids)
            pieces.push_back(Masks(*windoid->GetShadow()));
    }
};

// ---- Shadow --------------------------------------------------------------------------------------

TEST_F(GWWindoidAdornmentsTest, TheShadowBandGivesEdgesCursorsAndResizeRequestsAroundTheContent)
{
    // The empty spec gives a windoid that can be resized, with its shadow cut out around the
    // content. Both are needed for the band to be there at all, as the next test shows.
    TRecordingWindoid& windoid = Windoid({});
    TGWShadowAdornment& shadow = *windoid.GetShadow();
    ASSERT_EQ(shadow.GetParent(), &windoid);
    // The content as the shadow sees it: the frame rectangle in the shadow's coordinates.
    TQRRect expected = ContentOf(windoid);
    const TQRRect placed = BoundsOf(shadow);
    // The bounds of the shadow and the content are both in the windoid's coordinates. Taking off
    // the shadow's top-left puts the content into the shadow's own.
    expected.Offset(-placed.left, -placed.top);
    const TQRRect r = shadow.GetContentInShadow();
    ASSERT_EQ(r, expected);

    // Points given for a content of {100, 100, 200, 200}, moved onto this one's corner.
    struct TCase {
        TQRPoint point;
        int32 edges;
        int32 cursor;
    };
    // The table marks where the band ends: 206 on the right is in and 207 is out, 93 at the top is
    // in and 92 is out. At 200, just past the content, nothing is taken yet. Opposite corners
    // share a diagonal cursor: top left with bottom right, top right with bottom left.
    const TCase cases[] = {
        {{206, 103}, kGWEdgeRight, kGWCursorResizeHorizontal},
        {{204, 204}, kGWEdgeRight | kGWEdgeBottom, kGWCursorResizeDiagonal},
        {{93, 150}, kGWEdgeLeft, kGWCursorResizeHorizontal},
        {{150, 93}, kGWEdgeTop, kGWCursorResizeVertical},
        {{95, 95}, kGWEdgeLeft | kGWEdgeTop, kGWCursorResizeDiagonal},
        {{95, 205}, kGWEdgeLeft | kGWEdgeBottom, kGWCursorResizeAntiDiagonal},
        {{205, 95}, kGWEdgeRight | kGWEdgeTop, kGWCursorResizeAntiDiagonal},
        {{207, 150}, 0, 0},
        {{150, 92}, 0, 0},
        {{200, 150}, 0, 0},
        {{150, 150}, 0, 0},
    };
    // The table's points relative to the content's top-left; its right and bottom follow the
    // table's: the band is measured from the right and bottom edges.
    auto at = [&](const TQRPoint& p) {
        // Up to 150 a coordinate counts from the left or top edge, above it from the right or
        // bottom one. So (206, 103) becomes r.right + 6 and r.top + 3, whatever the real size of
        // the content.
        return TQRPoint{p.x <= 150 ? r.left + p.x - 100 : r.right + p.x - 200,
                        p.y <= 150 ? r.top + p.y - 100 : r.bottom + p.y - 200};
    };
    for (const TCase& c : cases) {
        const TQRPoint point = at(c.point);
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(shadow.EdgesAt(point), c.edges);
        EXPECT_EQ(GWResizeCursorID(shadow.EdgesAt(point)), c.cursor);
        // The band and the hit test must agree: a point without edges does not belong to the
        // shadow, or it would keep clicks from what lies below.
        EXPECT_EQ(shadow.ContainsPoint(point), c.edges != 0) << "clicks elsewhere go through";
        EXPECT_EQ(shadow.HasCursorAt(point, 0), c.cursor != 0);
        // Emptied for each case, so that a request can only come from the click that follows.
        windoid.requests.clear();
        EXPECT_EQ(shadow.TakeClick(point, 7), c.edges ? kGWClickTaken : kGWClickNotTaken);
        if (c.edges == 0) {
            EXPECT_TRUE(windoid.requests.empty());
            continue;
        }
        ASSERT_EQ(windoid.requests.size(), 1u);
        const TGWAdornmentRequest& request = windoid.requests[0];
        const TQRPoint screen = OnScreen(shadow, point);
        EXPECT_EQ(request.kind, kGWAdornResize);
        EXPECT_EQ(request.edges, c.edges);
        // The click comes in the shadow's coordinates while the request carries screen ones.
        EXPECT_EQ(TQRPoint({request.x, request.y}), screen);
        // The click argument goes through unchanged; 7 is merely a value to recognise.
        EXPECT_EQ(request.clickArgument, 7);
    }
}

TEST_F(GWWindoidAdornmentsTest, TheShadowOfAWindoidThatIsNotResizableTakesNoClicksAndShowsNoCursor)
{
    TRecordingWindoid& windoid = Windoid({.resizable = false});
    TGWShadowAdornment& shadow = *windoid.GetShadow();
    const TQRRect r = shadow.GetContentInShadow();
    // Both points lie in the band of a windoid that can be resized, 3 to the right and 2 below and
    // to the left, so only the missing permission can turn them down.
    for (const TQRPoint point : {TQRPoint{r.right + 3, r.top + 10}, TQRPoint{r.left - 2, r.bottom + 2}}) {
        EXPECT_EQ(shadow.EdgesAt(point), 0);
        EXPECT_FALSE(shadow.ContainsPoint(point));
        EXPECT_FALSE(shadow.HasCursorAt(point, 0));
        EXPECT_EQ(shadow.TakeClick(point, 0), kGWClickNotTaken);
    }
    EXPECT_TRUE(windoid.requests.empty());
    // Without the cut-out the band is off too.
    TRecordingWindoid& whole = Windoid({.content = {600, 400, 700, 500}});
    // This windoid can be resized, so it is the cut-out mode alone that switches its band off.
    whole.GetShadow()->SetCutOutMode(false);
    const TQRRect w = whole.GetShadow()->GetContentInShadow();
    EXPECT_EQ(whole.GetShadow()->EdgesAt({w.right + 3, w.top + 10}), 0);
}

TEST_F(GWWindoidAdornmentsTest, CutOutPiecesCoverTheShadowExceptTheContent)
{
    TRecordingWindoid& windoid = Windoid({});
    TGWShadowAdornment& shadow = *windoid.GetShadow();
    // Built by hand rather than by drawing, so the pieces can be looked at without a redraw.
    shadow.Build();
    ASSERT_TRUE(shadow.IsBuilt());
    ASSERT_FALSE(shadow.GetPieces().empty());
    const TQRRect r = shadow.GetContentInShadow();
    TQRRect own;
    shadow.GetBounds(own);
    // Summed in 64 bits, as are the areas it is compared with.
    int64 covered = 0;
    for (const TGWShadowAdornment::TPiece& piece : shadow.GetPieces()) {
        EXPECT_FALSE(piece.rect.Overlaps(r)) << "a piece under the content";
        EXPECT_TRUE(own.ContainsRect(piece.rect));
        ASSERT_TRUE(piece.mask);
        // Each piece has a mask of exactly its own size, so a point in the piece maps to a mask
        // byte by taking off the rect's top-left.
        EXPECT_EQ(piece.mask->GetWidth(), piece.rect.Width());
        EXPECT_EQ(piece.mask->GetHeight(), piece.rect.Height());
        covered += int64(piece.rect.Width()) * piece.rect.Height();
    }
    // Each piece was found inside the bounds and clear of the content, so their areas together
    // have to make the bounds less the content.
    EXPECT_EQ(covered, int64(own.Width()) * own.Height() - int64(r.Width()) * r.Height());

    // The blurred mask is dense just outside the content's bottom right, where the offset
    // shadow lies, and empty in the far top-left corner.
    auto coverage = [&](const TQRPoint& p) -> int32 {
        // The -1 after the loop means that no piece holds the point, which is different from a
        // piece whose mask is 0 there. The corner check below wants 0, so it shows that the corner
        // is covered too.
        for (const TGWShadowAdornment::TPiece& piece : shadow.GetPieces())
            if (piece.rect.Contains(p))
                return *piece.mask->GetPixelMap()->PixelAddress(p.x - piece.rect.left, p.y - piece.rect.top);
        return -1;
    };
    EXPECT_GT(coverage({r.right + 2, r.bottom + 2}), 100);
    EXPECT_EQ(coverage({0, 0}), 0);

    // Without the cut-out: one piece, the whole mask.
    shadow.SetCutOutMode(false);
    // Changing the mode must throw the pieces away at once; the old ones have a hole where the
    // single piece has none.
    EXPECT_FALSE(shadow.IsBuilt());
    shadow.Build();
    ASSERT_EQ(shadow.GetPieces().size(), 1u);
    // The single rect starts at (0, 0): pieces are placed in the shadow's coordinates, not the
    // windoid's.
    EXPECT_EQ(shadow.GetPieces()[0].rect, TQRRect({0, 0, own.Width(), own.Height()}));
}

TEST_F(GWWindoidAdornmentsTest, ResizingRebuildsTheShadowAtTheNextDrawingAndMovingDoesNot)
{
    TRecordingWindoid& windoid = Windoid({});
    TGWShadowAdornment& shadow = *windoid.GetShadow();
    Redraw();
    ASSERT_TRUE(shadow.IsBuilt());
    TQRRect frame;
    windoid.GetFrameRect(frame);
    // Only the position changes here. The pieces are relative to the shadow, so they stay right
    // wherever the windoid stands.
    frame.Offset(40, 30);
    windoid.SetFrameRect(frame, true, true);
    EXPECT_TRUE(shadow.IsBuilt()) << "moved";
    frame.right += 50;
    windoid.SetFrameRect(frame, true, true);
    // The resize only marks the shadow as not built; the building itself waits for the drawing.
    EXPECT_FALSE(shadow.IsBuilt()) << "resized";
    Draw();
    EXPECT_TRUE(shadow.IsBuilt()) << "drawn again";
    // Its pieces follow the new size.
    TQRRect own;
    shadow.GetBounds(own);
    TQRRect pieces;
    // An inverted rect adds nothing of its own, so after the loop the union holds the pieces and
    // nothing else.
    pieces.SetInverted();
    for (const TGWShadowAdornment::TPiece& piece : shadow.GetPieces())
        pieces.Union(piece.rect);
    EXPECT_EQ(pieces, own);
}

// Drawing a windoid at once builds its shadow in the middle of the walk over the windoid's exposed
// area (the shadow's picture computes every region of the window again): the walk must not lose
// its way, and the shadow it draws is the one a full redraw draws.
TEST_F(GWWindoidAdornmentsTest, AWindoidDrawnAtOnceWhileItsShadowIsRebuiltDrawsTheShadowAsARedraw)
{
    // The windoid is drawn whole once at this size, so that the later resize has an older shadow
    // to replace.
    const TQRRect content = {200, 150, 500, 350};
    TRecordingWindoid& windoid = Windoid({.content = content});
    Redraw();
    TQRRect frame;
    windoid.GetFrameRect(frame);
    frame.right += 60;
    frame.bottom += 40;
    windoid.SetFrameRect(frame, true, true);
    // The shadow has to be missing at this point, or DrawNow would not build it during its walk
    // and the test would prove nothing.
    ASSERT_FALSE(windoid.GetShadow()->IsBuilt());
    windoid.DrawNow(false, nullptr);
    EXPECT_TRUE(windoid.GetShadow()->IsBuilt());
    WriteShot("windoid-drawn-now");

    // Beside the new right and bottom edges, where the desktop lay before.
    const std::vector<TQRPoint> probes = {{frame.right + 4, frame.top + 100}, {frame.left + 100, frame.bottom + 4}};
    // The colours are read before the full redraw, which would otherwise paint over any mistake of
    // the direct drawing.
    std::vector<uint32> now;
    for (const TQRPoint& p : probes)
        now.push_back(LayerPixel(p));
    Redraw();
    for (size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << probes[i].x << "," << probes[i].y);
        EXPECT_EQ(now[i], LayerPixel(probes[i]));
        // A point 40 further right and down serves as the unshaded desktop. The probe must be
        // darker by more than 8, so two equally bare pictures do not pass.
        EXPECT_LT(Luminance(now[i]), Luminance(LayerPixel({probes[i].x + 40, probes[i].y + 40})) - 8) << "shaded";
    }
}

TEST_F(GWWindoidAdornmentsTest, WithWindoidShadowsOffNothingIsDrawnButTheBandStillResizes)
{
    const TQRRect content = {200, 150, 500, 350};
    Windoid({.content = content});
    Redraw();
    // Off the bottom right corner, where the shadow is dense, so that its absence is easy to
    // measure.
    const TQRPoint beside = {content.right + 4, content.bottom + 4};
    // Read while the shadow is still drawn, before an application with its preferences exists.
    const uint32 shaded = LayerPixel(beside);

    TQRCountedPtr<TGWApplication> application;
    application.Adopt(new TGWApplication);
    application->GetPreferences().uiFlags.windoidShadows = false;
    Redraw();
    const uint32 plain = LayerPixel(beside);
    // Compared with a margin of 8 in brightness rather than with an exact desktop colour, so the
    // backdrop may be anything.
    EXPECT_GT(Luminance(plain), Luminance(shaded) + 8) << std::hex << plain << " " << shaded;
    TGWShadowAdornment& shadow = *fWindoids[0]->GetShadow();
    const TQRRect r = shadow.GetContentInShadow();
    // The band is worked out from the content's rect and not from drawn pixels, so it goes on
    // working when nothing is drawn.
    EXPECT_EQ(shadow.EdgesAt({r.right + 3, r.bottom + 3}), kGWEdgeRight | kGWEdgeBottom);
    application = nullptr;
}

// The shadow made from the frame parts' rects alone, against the one made from the windoid
// rendered whole: the same masks and the same screen, for each look, size and adornment.
TEST_F(GWWindoidAdornmentsTest, TheShadowFromThePartsThatDrawIsTheShadowOfTheWholePicture)
{
    // What the spec cannot express is added by dress, a plain function pointer that takes lambdas
    // without captures; null means nothing to add.
    struct TCase {
        TWindoidSpec spec;
        const char* title;
        void (*dress)(TRecordingWindoid&);
    };
    // The cases spread the windoids over the desktop and vary what draws around the content: a
    // side bar, a button bar, a drawer, a frame, a title cut short and a tall, narrow shape.
    const TCase cases[] = {
        {{.layer = kGWLayerDocument, .content = {40, 50, 330, 230}}, "Document", nullptr},
        {{.layer = kGWLayerFloating, .content = {400, 50, 560, 200}}, "Palette",
         [](TRecordingWindoid& w) { w.SetHasSideBar(true); }},
        {{.layer = kGWLayerDialog, .content = {40, 300, 300, 400}, .resizable = false}, "Dialog",
         [](TRecordingWindoid& w) {
             TQRCountedPtr<TGWButtonBarAdornment> buttons;
             TGWButtonBarAdornment::Create(buttons);
             w.AddFramePart(buttons.Get(), false);
             buttons->AddButton(TQRHeapString("OK"), 'ok  ', 100);
             w.LayoutFrameParts();
         }},
        {{.layer = kGWLayerTool, .content = {400, 300, 600, 390}}, "Tools",
         [](TRecordingWindoid& w) {
             w.SetHasTitleBar(true);
             w.SetHasShadow(true);
             TQRCountedPtr<TGWMiniDrawerAdornment> drawer;
             TGWMiniDrawerAdornment::Create(drawer);
             drawer->SetSide(kGWSideBottom);
             w.AddFramePart(drawer.Get(), false);
             w.LayoutFrameParts();
         }},
        {{.layer = kGWLayerDocument, .content = {650, 60, 720, 90}, .closeBox = false},
         "A title far longer than its bar", [](TRecordingWindoid& w) { w.SetHasFrame(true); }},
        {{.layer = kGWLayerDocument, .content = {640, 200, 780, 560}}, "Tall", nullptr},
    };
    std::vector<TRecordingWindoid*> windoids;
    // All windoids are made before anything is drawn, so they are compared side by side in one
    // picture of the screen, each shadow lying over the same neighbours both times.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.title);
        TRecordingWindoid& windoid = Windoid(c.spec);
        windoid.SetTitle(TQRHeapString(c.title));
        if (c.dress)
            c.dress(windoid);
        TQRRect area, block;
        std::vector<TQRRect> drawn;
        // True means that the rects alone are enough to make the shadow. Without this check a
        // windoid that fell back to its whole picture would be compared with itself.
        ASSERT_TRUE(windoid.GetShadowShape(area, block, drawn));
        EXPECT_FALSE(drawn.empty()) << "its title bar draws";
        windoids.push_back(&windoid);
    }
    // The last one shown is active: the others' titles are drawn inactive.
    std::vector<uint32> fromParts, fromWhole;
    std::vector<TMasks> partMasks, wholeMasks;
    DrawShadows(windoids, false, fromParts, partMasks);
    WriteShot("shadow-from-parts");
    // Drops the shadows and makes them from the rendered windoids. Nothing else changes between
    // the two calls, so any difference comes from the way the shadow was made.
    DrawShadows(windoids, true, fromWhole, wholeMasks);
    for (size_t i = 0; i < windoids.size(); ++i) {
        // Two empty lists would be equal as well, so the masks must be there first.
        EXPECT_FALSE(partMasks[i].empty()) << cases[i].title;
        EXPECT_TRUE(partMasks[i] == wholeMasks[i]) << cases[i].title;
    }
    ASSERT_EQ(fromParts.size(), fromWhole.size());
    size_t differing = 0;
    // Counts the pixels that differ, so that a failure gives one number instead of two whole
    // screens.
    for (size_t i = 0; i < fromParts.size(); ++i)
        differing += fromParts[i] != fromWhole[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    // A windoid that erases draws of its own: its shadow needs the whole picture.
    windoids[0]->SetPErB(true);
    TQRRect area, block;
    std::vector<TQRRect> drawn;
    // The answer must turn to false with the flag, since the rects no longer describe everything
    // the windoid draws.
    EXPECT_FALSE(windoids[0]->GetShadowShape(area, block, drawn));
}

// The pointer moved onto the middle of a rect of the windoid's title bar.
void PointAt(TRecordingWindoid& windoid, const TQRRect& (TGWTitleBarAdornment::*rect)() const noexcept)
{
    TGWTitleBarAdornment& bar = *windoid.GetTitleBar();
    // The rects are those of the last layout, so the bar is laid out before one is read.
    bar.Layout();
    // Copied, because the getter hands out a reference into the bar, which the cursor call is free
    // to change.
    const TQRRect r = (bar.*rect)();
    bar.CursorWithin({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 0);
}

// Shadows made from shapes are kept for windoids of the same shape: after each change that
// alters the picture the shadow is the whole picture's again, never one kept from before. The
// title bar and the resizer tell what they draw in place of their pixels, so every state they
// tell of is changed once; a title bar with an icon is rendered.
TEST_F(GWWindoidAdornmentsTest, AKeptShadowServesOnlyTheSameShape)
{
    // Both windoids are 200 x 120 with the same title, so a shadow kept for one fits the other as
    // long as their states agree.
    TRecordingWindoid& windoid = Windoid({.content = {100, 100, 300, 220}});
    windoid.SetTitle(TQRHeapString("One"));
    // Of the same shape while both are behind the front one.
    TRecordingWindoid& twin = Windoid({.content = {400, 300, 600, 420}});
    twin.SetTitle(TQRHeapString("One"));
    // Showing this one last makes it the active windoid and leaves the other two inactive alike.
    Windoid({.content = {100, 400, 250, 500}}).SetTitle(TQRHeapString("Front"));
    struct TStep {
        const char* what;
        void (*change)(TRecordingWindoid& windoid, TQRInterfaceFontScope& fonts);
    };
    using TFonts = TQRInterfaceFontScope;
    // The steps build on one another and nothing is undone between them, except where a step does
    // so itself. So the first title comes back on a windoid that is active by then, which is a new
    // state and not the one it was made in.
    const TStep steps[] = {
        {"as made", [](TRecordingWindoid&, TFonts&) {}},
        {"another title", [](TRecordingWindoid& w, TFonts&) { w.SetTitle(TQRHeapString("Two")); }},
        {"active, the twin not", [](TRecordingWindoid& w, TFonts&) { w.Show(true, true); }},
        {"the first title again", [](TRecordingWindoid& w, TFonts&) { w.SetTitle(TQRHeapString("One")); }},
        {"the pointer over the close box",
         [](TRecordingWindoid& w, TFonts&) { PointAt(w, &TGWTitleBarAdornment::GetCloseRect); }},
        {"the pointer over the title",
         [](TRecordingWindoid& w, TFonts&) { PointAt(w, &TGWTitleBarAdornment::GetTextRect); }},
        {"the pointer gone", [](TRecordingWindoid& w, TFonts&) { w.GetTitleBar()->CursorLeave(0); }},
        {"the close box pressed",
         [](TRecordingWindoid& w, TFonts&) { w.GetTitleBar()->SetClosePressed(true, false); }},
        {"no close box",
         [](TRecordingWindoid& w, TFonts&) {
             // Releases the box before it is taken away, so that this step shows the missing box
             // and not the pressed state left by the step before.
             w.GetTitleBar()->SetClosePressed(false, false);
             w.GetTitleBar()->SetHasCloseBox(false);
         }},
        {"the italic family",
         [](TRecordingWindoid&, TFonts& fonts) { QRSetStandardFontFamily(0, *fonts.fFonts[1].Get()); }},
        {"the title hidden", [](TRecordingWindoid& w, TFonts&) { w.GetTitleBar()->SetShowsTitle(false); }},
        {"an icon",
         [](TRecordingWindoid& w, TFonts&) {
             // The step before hid the title. It is shown again together with the icon, so both
             // are in the picture.
             w.GetTitleBar()->SetShowsTitle(true);
             w.GetTitleBar()->SetIcon(Icon(16).Get());
         }},
        {"another icon of that size", [](TRecordingWindoid& w, TFonts&) { w.GetTitleBar()->SetIcon(Icon(8).Get()); }},
        {"wider",
         [](TRecordingWindoid& w, TFonts&) {
             TQRRect frame;
             w.GetFrameRect(frame);
             frame.right += 30;
             w.SetFrameRect(frame, true, true);
         }},
        {"not cut out", [](TRecordingWindoid& w, TFonts&) { w.GetShadow()->SetCutOutMode(false); }},
        {"no resizer", [](TRecordingWindoid& w, TFonts&) { w.GetResizer()->SetShown(false, false); }},
    };
    // The twin is drawn with the windoid in each round although only the windoid changes, so a
    // shadow wrongly shared between them shows up on either one.
    const std::vector<TRecordingWindoid*> windoids = {&windoid, &twin};
    // Empty at first, so that the step "as made" also counts as a change.
    TMasks before;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(windoid, *fFonts);
        std::vector<uint32> fromParts, fromWhole;
        std::vector<TMasks> partMasks, wholeMasks;
        // First with shadows that may be taken from those kept for a shape, then from the whole
        // picture, which serves as the truth for the same state.
        DrawShadows(windoids, false, fromParts, partMasks);
        DrawShadows(windoids, true, fromWhole, wholeMasks);
        EXPECT_TRUE(partMasks == wholeMasks);
        EXPECT_TRUE(fromParts == fromWhole);
        // Guards the table: a step that changed nothing visible would make the comparison above
        // worthless.
        EXPECT_TRUE(partMasks[0] != before) << "the change alters the shadow";
        before = partMasks[0];
    }
}

TEST_F(GWWindoidAdornmentsTest, ANewTitleGivesTheShadowOfThatTitle)
{
    TRecordingWindoid& windoid = Windoid({.content = {100, 100, 300, 220}});
    windoid.SetTitle(TQRHeapString("One"));
    Redraw();
    // Copied now, because the next redraw may replace the pieces.
    const TMasks first = Masks(*windoid.GetShadow());
    // The new title comes without DropPicture, so the shadow has to notice the change by itself.
    windoid.SetTitle(TQRHeapString("A title of many more words"));
    Redraw();
    const TMasks kept = Masks(*windoid.GetShadow());
    EXPECT_TRUE(kept != first);
    // Forces a shadow made from nothing kept; the one that followed the title must already be
    // equal to it.
    windoid.GetShadow()->DropPicture();
    Redraw();
    EXPECT_TRUE(kept == Masks(*windoid.GetShadow()));
}

// ---- Side bar and frame --------------------------------------------------------------------------

TEST_F(GWWindoidAdornmentsTest, TheSideBarTabIsHalfTheHeightByDefaultAndNeverLongerThanTheBar)
{
    struct TCase {
        int32 length;
        int32 height;
        int32 tab;
    };
    // A length of 0 means half the bar's height, rounded down, so 41 gives 20. Any other length is
    // taken as it is, but cut to the height: 300 on a bar of 100 gives 100, and 30 stays 30.
    for (const TCase c : {TCase{0, 100, 50}, TCase{300, 100, 100}, TCase{30, 100, 30}, TCase{0, 41, 20}}) {
        TQRCountedPtr<TGWSideBarAdornment> bar;
        TGWSideBarAdornment::Create(bar);
        bar->SetBounds({0, 0, 15, c.height}, false, false);
        bar->SetTabLength(c.length);
        TQRRect tab;
        bar->GetTabRect(tab);
        // The tab's rect starts 15 above the bar and is 30 across, twice the bar's width, so it
        // reaches beyond the bar's own bounds. The tab length gives only its bottom edge.
        EXPECT_EQ(tab, TQRRect({0, -15, 30, c.tab})) << c.length << " " << c.height;
    }
    // A child's new size gives the tab its height.
    TRecordingWindoid& windoid = Windoid({.layer = kGWLayerFloating});
    windoid.SetHasSideBar(true);
    TGWSideBarAdornment& bar = *windoid.GetSideBar();
    // The bar stands outside the content, 15 wide to the left of it and as high as the content.
    EXPECT_EQ(BoundsOf(bar), TQRRect({ContentOf(windoid).left - 15, ContentOf(windoid).top, ContentOf(windoid).left,
                                      ContentOf(windoid).bottom}));
    // The rects are the old and the new bounds of the child: the height goes from 10 to 64 and the
    // tab takes the new one.
    bar.ChildResized({0, 0, 10, 10}, {0, 0, 10, 64}, true);
    EXPECT_EQ(bar.GetTabLength(), 64);
    EXPECT_EQ(bar.TakeClick({5, 5}, 0), kGWClickTaken);
}

TEST_F(GWWindoidAdornmentsTest, TheFrameInvalidatesOnlyItsBorderStripsWhenItsTopLeftStays)
{
    TRecordingWindoid& windoid = Windoid({.layer = kGWLayerDialog});
    TGWFrameAdornment& frame = *windoid.GetFrame();
    ASSERT_EQ(frame.GetParent(), &windoid);
    EXPECT_EQ(BoundsOf(frame), ContentOf(windoid));
    // The frame lies exactly over the content, so it has to let clicks through to it.
    EXPECT_EQ(frame.TakeClick({5, 5}, 0), kGWClickNotTaken);
    Draw();
    // The picture is up to date here, so whatever is pending later comes from the new bounds
    // alone.
    ASSERT_FALSE(fLayer->HasPendingArea());

    const TQRRect old = BoundsOf(frame);
    // Right and bottom grow while the top-left stays. This is the case where only strips need
    // drawing, because the inside looks the same as before.
    const TQRRect grown = {old.left, old.top, old.right + 20, old.bottom + 10};
    frame.SetBounds(grown, true, false);
    TQRRegion pending;
    fLayer->CopyPendingRegion(pending);
    ASSERT_FALSE(pending.IsEmpty());
    TQRRect rootOld = old;
    // The pending region is in the root's coordinates, so the old bounds are brought there before
    // any probe.
    windoid.LocalToRootRect(rootOld);
    // Nothing well inside the frame, and both changed edges.
    TQRRect inside = rootOld;
    inside.Inset(4, 4);
    inside.right -= 0;
    // Outside means that no part of the rect is pending: the inside of the old frame must not be
    // drawn again.
    EXPECT_EQ(pending.RectInRegion({inside.left, inside.top, inside.right - 4, inside.bottom - 4}), kQRRectOutside);
    EXPECT_NE(pending.RectInRegion({rootOld.right + 15, rootOld.top + 20, rootOld.right + 16, rootOld.top + 21}),
              kQRRectOutside)
        << "the new right strip";
    // The old border has to go as well, since the grown frame shows its inside there.
    EXPECT_NE(pending.RectInRegion({rootOld.right - 2, rootOld.top + 20, rootOld.right - 1, rootOld.top + 21}),
              kQRRectOutside)
        << "the old right strip";
    EXPECT_NE(pending.RectInRegion({rootOld.left + 20, rootOld.bottom + 8, rootOld.left + 21, rootOld.bottom + 9}),
              kQRRectOutside)
        << "the new bottom strip";
    EXPECT_EQ(pending.RectInRegion({rootOld.left + 20, rootOld.top + 5, rootOld.left + 21, rootOld.top + 6}),
              kQRRectOutside)
        << "the top strip did not change";

    // A new top-left invalidates old and new bounds whole.
    Draw();
    // With a new top-left everything in the frame shifts, so strips are no longer enough.
    frame.SetBounds({old.left + 30, old.top, old.right, old.bottom}, true, false);
    fLayer->CopyPendingRegion(pending);
    // A point deep inside the old bounds, which the strips alone would have missed.
    EXPECT_NE(pending.RectInRegion({rootOld.left + 100, rootOld.top + 50, rootOld.left + 101, rootOld.top + 51}),
              kQRRectOutside);
}

// ---- Title bar -----------------------------------------------------------------------------------

TEST_F(GWWindoidAdornmentsTest, TheTitleBarStandsAboveTheContentAsHighAsItsLayerAsks)
{
    struct TCase {
        int32 layer;
        int32 height;
        int32 leftOut;
        TGWTitleLook look;
    };
    // The look decides how far the bar reaches out on the left: 1 pixel for the image and dialog
    // looks, 15 for the classic one. On the right it is 1 pixel in each case.
    const TCase cases[] = {
        {kGWLayerDocument, 26, 1, TGWTitleLook::image},  {kGWLayerFloating, 23, 1, TGWTitleLook::image},
        {kGWLayerDialog, 20, 1, TGWTitleLook::dialog},   {kGWLayerTool, 26, 15, TGWTitleLook::classic},
        {kGWLayerDeco, 26, 15, TGWTitleLook::classic},
    };
    for (const TCase& c : cases) {
        TRecordingWindoid& windoid = Windoid({.layer = c.layer});
        // Asked for on each layer, so that the table does not depend on which layers have a title
        // bar to begin with.
        windoid.SetHasTitleBar(true);
        TGWTitleBarIconAdornment& bar = *windoid.GetTitleBar();
        ASSERT_EQ(bar.GetParent(), &windoid) << c.layer;
        const TQRRect r = ContentOf(windoid);
        EXPECT_EQ(BoundsOf(bar), TQRRect({r.left - c.leftOut, r.top - c.height, r.right + 1, r.top})) << c.layer;
        EXPECT_EQ(bar.GetLook(), c.look);
        // Hidden again, so that the windoids of the earlier cases do not stay in front or take the
        // active state from the next one.
        windoid.Show(false, false);
    }
}

TEST_F(GWWindoidAdornmentsTest, ALongTitleIsCutToEndTenPixelsBeforeTheBarsRightEdge)
{
    TRecordingWindoid& windoid = Windoid({.content = {200, 150, 380, 300}});
    TGWTitleBarIconAdornment& bar = *windoid.GetTitleBar();
    windoid.SetTitle(TQRHeapString("Short"));
    // The close and text rects and the shown title are results of a layout, so the test asks for
    // one after each change before it reads them.
    bar.Layout();
    EXPECT_EQ(Text(bar.GetShownTitle()), "Short");
    TQRRect close = bar.GetCloseRect();
    TQRRect image;
    TQRImageRef closeImage;
    closeImage.SetImage(kGWCloseBoxImage);
    closeImage.GetBounds(image);
    const TQRRect own = BoundsOf(bar);
    // The box takes its size from its image and hangs from the bar's lower edge: 2 from the left,
    // its bottom 5 above the bar's bottom. A higher bar therefore moves it down.
    EXPECT_EQ(close, TQRRect({2, own.Height() - 5 - image.Height(), 2 + image.Width(), own.Height() - 5}));
    // The box ends at 2 + its width, so the text starts 6 pixels after it.
    EXPECT_EQ(bar.GetTextRect().left, image.Width() + 8);
    EXPECT_EQ(bar.GetTextRect().bottom, own.Height() - 3);

    windoid.SetTitle(TQRHeapString("A title far too long for the narrow windoid that shows it"));
    bar.Layout();
    const std::string shown = Text(bar.GetShownTitle());
    ASSERT_FALSE(shown.empty());
    // The whole title has 57 characters, so fewer than 40 can only come from cutting it.
    EXPECT_LT(shown.size(), 40u) << shown << ": truncated";
    EXPECT_LE(bar.GetTextRect().right, own.Width() - 10);
    // The cut falls between characters, so the text rarely ends exactly at the limit. It may fall
    // short of it, but by less than 20 pixels, or more would have been cut than needed.
    EXPECT_GT(bar.GetTextRect().right, own.Width() - 30) << "it uses the room";
}

// A title too long for the windoid, which is made narrower still.
void CutTheTitleShorter(TRecordingWindoid& w)
{
    w.SetTitle(TQRHeapString("A title far too long for the narrow windoid that shows it"));
    TQRRect frame;
    w.GetFrameRect(frame);
    // Takes 60 pixels off the right and leaves the left edge alone, so only the room for the title
    // shrinks.
    frame.right -= 60;
    w.SetFrameRect(frame, true, true);
}

// The image look is laid out again only when something it reads has changed: after each
// change the bar's close box, text rect and shown title are those of a new windoid in that state.
TEST_F(GWWindoidAdornmentsTest, TheTitleIsLaidOutAgainAfterEachChangeItDependsOn)
{
    // Made once and used for both windoids, so that their bars show the very same icon.
    const TQRCountedPtr<TQRUIImage> icon = Icon(16);
    ASSERT_TRUE(icon);
    struct TStep {
        const char* what;
        void (*change)(TRecordingWindoid& windoid, TQRInterfaceFontScope& fonts, TQRUIImage* icon);
    };
    // The steps add up: each works on the state the ones before have left. The icon is found again
    // below by its index 3, so a step put in before it has to move that index too.
    const TStep steps[] = {
        {"another title",
         [](TRecordingWindoid& w, TQRInterfaceFontScope&, TQRUIImage*) { w.SetTitle(TQRHeapString("Two")); }},
        {"a title cut shorter",
         [](TRecordingWindoid& w, TQRInterfaceFontScope&, TQRUIImage*) { CutTheTitleShorter(w); }},
        {"the floating layer",
         [](TRecordingWindoid& w, TQRInterfaceFontScope&, TQRUIImage*) { w.SetLayer(kGWLayerFloating); }},
        {"an icon", [](TRecordingWindoid& w, TQRInterfaceFontScope&, TQRUIImage* i) { w.GetTitleBar()->SetIcon(i); }},
        {"the italic family",
         [](TRecordingWindoid&, TQRInterfaceFontScope& fonts, TQRUIImage*) {
             QRSetStandardFontFamily(0, *fonts.fFonts[1].Get());
         }},
        {"the dialog look and back",
         [](TRecordingWindoid& w, TQRInterfaceFontScope&, TQRUIImage*) {
             // The layout in between is the point of this step. It leaves the dialog look's rects
             // in the bar, so going back must lay out the image look anew, although its own inputs
             // are the same as before.
             w.SetLayer(kGWLayerDialog);
             w.GetTitleBar()->Layout();
             w.SetLayer(kGWLayerFloating);
         }},
    };
    TRecordingWindoid& windoid = Windoid({.content = {200, 150, 420, 300}});
    windoid.SetTitle(TQRHeapString("One"));
    // Gives the bar a finished layout to keep; without it the first step would be laid out in any
    // case.
    windoid.GetTitleBar()->Layout();
    bool withIcon = false;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(windoid, *fFonts, icon.Get());
        TGWTitleBarIconAdornment& bar = *windoid.GetTitleBar();
        bar.Layout();
        TQRRect frame;
        windoid.GetFrameRect(frame);
        // The frame rect is in screen coordinates, while a spec wants its content in those of the
        // layer window.
        fLayer->ScreenToLocalRect(frame);
        TQRHeapString title;
        windoid.CopyTitle(title);
        // This windoid has never been laid out, so it has nothing old to reuse. It takes its
        // layer, size and title from the state reached so far.
        TRecordingWindoid& fresh = Windoid({.layer = windoid.GetLayer(), .content = frame});
        fresh.SetTitle(title);
        TGWTitleBarIconAdornment& freshBar = *fresh.GetTitleBar();
        // Compares function pointers to see that the icon step has been reached. Once true it
        // stays true, since later steps keep the icon.
        withIcon = withIcon || step.change == steps[3].change;
        if (withIcon)
            freshBar.SetIcon(icon.Get());
        freshBar.Layout();
        EXPECT_EQ(bar.GetCloseRect(), freshBar.GetCloseRect());
        EXPECT_EQ(bar.GetTextRect(), freshBar.GetTextRect());
        EXPECT_EQ(Text(bar.GetShownTitle()), Text(freshBar.GetShownTitle()));
        // Hidden after its comparison, so that the new windoids do not pile up in front from step
        // to step.
        fresh.Show(false, false);
    }
}

// Runs work with the nth allocation from now failing; whether one failed (past the last
// allocation of the work, none does).
template <class Work>
bool ShortOfMemory(uint32 nth, Work work)
{
    // Sets the counter before the work; the call with 0 further down switches it off again, or a
    // later allocation in the test itself could fail.
    QRMemMgr::FailAllocation(nth);
    try {
        // The failure may come out as an exception or be dealt with inside the work, so an
        // exception is caught but is not what decides the answer.
        work();
    } catch (const TQRException&) {
    }
    // Read before the reset below, which could clear it.
    const bool hookFired = QRMemMgr::AllocationFailed();
    QRMemMgr::FailAllocation(0);
    return hookFired;
}

// Short of memory at any one allocation a layout may come out wrong (a glyph or the measuring
// port missing, the title measures short), but it must not be kept: the next layout, with
// memory enough, is that of a new windoid. The measuring port and the glyphs are made again
// for each try.
TEST_F(GWWindoidAdornmentsTest, ATitleLaidOutShortOfMemoryIsLaidOutAgain)
{
    TRecordingWindoid& windoid = Windoid({.content = {200, 150, 420, 300}});
    windoid.SetTitle(TQRHeapString("Resources"));
    TRecordingWindoid& fresh = Windoid({.layer = windoid.GetLayer(), .content = {200, 150, 420, 300}});
    fresh.SetTitle(TQRHeapString("Resources"));
    TGWTitleBarIconAdornment& freshBar = *fresh.GetTitleBar();
    // The reference is laid out before any allocation is made to fail.
    freshBar.Layout();
    // A title measured as 0 wide would be equal to a wrongly kept empty one, so the reference
    // itself is checked.
    ASSERT_GT(freshBar.GetTextRect().Width(), 0);
    TGWTitleBarIconAdornment& bar = *windoid.GetTitleBar();
    int32 tried = 0;
    // Fails the first allocation, then the second and so on, until a layout gets by without
    // reaching the failing one. 100 only stops the search if that never happens.
    for (uint32 nth = 1; nth < 100; ++nth) {
        SCOPED_TRACE(nth);
        // Another bar width each time, so that nothing laid out before is found.
        TQRRect frame;
        windoid.GetFrameRect(frame);
        // Gives widths of 241, 242 and so on. The title fits in all of them, so its size must not
        // change with the width.
        frame.right = frame.left + 240 + int32(nth);
        windoid.SetFrameRect(frame, false, true);
        // Emptied in each round, or the layout would find its measuring port and glyphs ready and
        // have few allocations left to fail.
        QRFreeGraphicsCaches();
        if (!ShortOfMemory(nth, [&] { bar.Layout(); }))
            break;
        ++tried;
        // The same bar at the same width, now with memory enough. A result kept from the failed
        // try would be used here.
        bar.Layout();
        // Only the size is compared, because the two bars have different widths.
        EXPECT_EQ(bar.GetTextRect().Width(), freshBar.GetTextRect().Width());
        EXPECT_EQ(bar.GetTextRect().Height(), freshBar.GetTextRect().Height());
        EXPECT_EQ(Text(bar.GetShownTitle()), "Resources");
    }
    // With no round at all the checks in the loop would never have run.
    EXPECT_GT(tried, 0);
}

// The title's face and glow are made once and drawn again: after each change that alters them
// the bar shows what a new windoid in that state shows, not the title it had before.
TEST_F(GWWindoidAdornmentsTest, TheGlowingTitleFollowsItsTextWidthAndFont)
{
    const TQRRect content = {200, 150, 420, 300};
    auto barPixels = [&](TGWWindoidPart& windoid) {
        // A new title leaves the shadow as it was: made again here, so that it matches too.
        windoid.GetShadow()->DropPicture();
        // Draws everything, so the pixels are read from a finished picture with the new shadow in
        // place.
        Redraw();
        TGWTitleBarIconAdornment& bar = *windoid.GetTitleBar();
        const TQRRect own = BoundsOf(bar);
        std::vector<uint32> pixels;
        // Reads the whole bar from the screen, including what shows through around the glowing
        // letters.
        for (int32 y = 0; y < own.Height(); ++y)
            for (int32 x = 0; x < own.Width(); ++x)
                pixels.push_back(ScreenPixel(OnScreen(bar, {x, y})));
        return pixels;
    };
    struct TStep {
        const char* what;
        void (*change)(TRecordingWindoid& windoid, TQRInterfaceFontScope& fonts);
    };
    const TStep steps[] = {
        {"another title", [](TRecordingWindoid& w, TQRInterfaceFontScope&) { w.SetTitle(TQRHeapString("Two")); }},
        {"a title cut shorter", [](TRecordingWindoid& w, TQRInterfaceFontScope&) { CutTheTitleShorter(w); }},
        {"the italic family",
         [](TRecordingWindoid&, TQRInterfaceFontScope& fonts) { QRSetStandardFontFamily(0, *fonts.fFonts[1].Get()); }},
    };
    TRecordingWindoid& windoid = Windoid({.content = content});
    windoid.SetTitle(TQRHeapString("One"));
    // Draws the title once, so that a face and a glow are kept when the first change comes.
    std::vector<uint32> before = barPixels(windoid);
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(windoid, *fFonts);
        const std::vector<uint32> changed = barPixels(windoid);
        // Shows that the step has an effect on the bar, so that the later comparison is not
        // between two old titles.
        EXPECT_TRUE(changed != before) << "the change shows";
        before = changed;
        // A new windoid in the same state at the same place.
        TQRRect frame;
        windoid.GetFrameRect(frame);
        TQRHeapString title;
        windoid.CopyTitle(title);
        // Hidden before the new windoid is made at the same place; otherwise its shadow and title
        // would be in the picture and the pixels could not match.
        windoid.Show(false, false);
        fLayer->ScreenToLocalRect(frame);
        TRecordingWindoid& fresh = Windoid({.content = frame});
        fresh.SetTitle(title);
        EXPECT_TRUE(barPixels(fresh) == changed);
        fresh.Show(false, false);
        // Shown again and active, since the next step compares it with a new windoid that is
        // active as well.
        windoid.Show(true, true);
    }
}

TEST_F(GWWindoidAdornmentsTest, TheCloseBoxClosesOnlyWhenReleasedInsideAndPressesAgainOnReEntry)
{
    TRecordingWindoid& windoid = Windoid({.layer = kGWLayerDialog});
    TGWTitleBarIconAdornment& bar = *windoid.GetTitleBar();
    bar.Layout();
    const TQRRect close = bar.GetCloseRect();
    const TQRPoint inside = {(close.left + close.right) / 2, (close.top + close.bottom) / 2};
    const TQRPoint outside = {close.right + 30, inside.y};
    struct TStep {
        int32 phase;
        TQRPoint point;
        bool pressed;
    };
    // Calls the tracker's hook directly with made-up phases and points, so neither a mouse nor a
    // loop is needed. Each run starts with a tracker of its own.
    auto run = [&](std::initializer_list<TStep> steps) {
        TGWCloseBoxTracker tracker(bar, inside);
        for (const TStep& s : steps) {
            // The hook takes its points by reference and may change them, so it gets copies and
            // the table stays as it is.
            TQRPoint anchor = inside, previous = s.point, current = s.point;
            tracker.TrackMouse(s.phase, anchor, previous, current, true);
            // The state is checked after each phase: the box shows pressed only while the pointer
            // is over it, and not after the end, wherever that was.
            EXPECT_EQ(bar.IsClosePressed(), s.pressed) << s.phase << " at " << s.point.x;
        }
    };
    run({{kGWTrackBegin, inside, true},
         {kGWTrackMove, outside, false},
         {kGWTrackMove, inside, true},
         {kGWTrackMove, outside, false},
         {kGWTrackEnd, outside, false}});
    EXPECT_TRUE(windoid.requests.empty()) << "released outside";

    // The last move was outside but the release is inside: it is the point of the release that
    // decides, not the state the box had before.
    run({{kGWTrackBegin, inside, true}, {kGWTrackMove, outside, false}, {kGWTrackEnd, inside, false}});
    ASSERT_EQ(windoid.requests.size(), 1u);
    EXPECT_EQ(windoid.requests[0].kind, kGWAdornClose);
    // The point is sent in screen coordinates, like that of a move or a resize.
    EXPECT_EQ(TQRPoint({windoid.requests[0].x, windoid.requests[0].y}), OnScreen(bar, inside));
}

TEST_F(GWWindoidAdornmentsTest, AClickOnTheTitleMovesTheWindoidAndTheCloseBoxPostsItsTracker)
{
    // One layer for each of the three looks: image, dialog and classic.
    for (int32 layer : {kGWLayerDocument, kGWLayerDialog, kGWLayerTool}) {
        TRecordingWindoid& windoid = Windoid({.layer = layer});
        windoid.SetHasTitleBar(true);
        windoid.SetTitle(TQRHeapString("Palette"));
        TGWTitleBarIconAdornment& bar = *windoid.GetTitleBar();
        bar.Layout();
        TQRRect drag;
        bar.GetDragArea(drag);
        // The drag area runs from the close box to 10 past the text and starts 10 above the text.
        // The rest of the bar is not part of it, so clicks there find whatever the bar leaves
        // free.
        EXPECT_EQ(drag, TQRRect({bar.GetCloseRect().right, bar.GetTextRect().top - 10, bar.GetTextRect().right + 10,
                                 bar.GetTextRect().bottom}));
        const TQRPoint title = {bar.GetTextRect().left + 2, bar.GetTextRect().bottom - 2};
        // The 5 is only there to be found again in the request.
        EXPECT_EQ(bar.TakeClick(title, 5), kGWClickTaken) << layer;
        ASSERT_EQ(windoid.requests.size(), 1u);
        EXPECT_EQ(windoid.requests[0].kind, kGWAdornMove);
        EXPECT_EQ(TQRPoint({windoid.requests[0].x, windoid.requests[0].y}), OnScreen(bar, title));
        EXPECT_EQ(windoid.requests[0].clickArgument, 5);
        // Beyond the drag area nothing is taken.
        EXPECT_EQ(bar.TakeClick({drag.right + 2, title.y}, 0), kGWClickNotTaken);
        // Still the one request from before: a click that is not taken must not ask for anything
        // either.
        EXPECT_EQ(windoid.requests.size(), 1u);
        EXPECT_TRUE(bar.HasCursorAt(title, 0));
        windoid.Show(false, false);
    }
}

TEST_F(GWWindoidAdornmentsTest, WithoutACloseBoxTheDialogTitleStartsFifteenPixelsIn)
{
    TRecordingWindoid& with = Windoid({.layer = kGWLayerDialog});
    TRecordingWindoid& without = Windoid({.layer = kGWLayerDialog, .content = {200, 400, 500, 500}, .closeBox = false});
    TGWTitleBarIconAdornment& closing = *with.GetTitleBar();
    TGWTitleBarIconAdornment& plain = *without.GetTitleBar();
    EXPECT_TRUE(closing.HasCloseBox());
    EXPECT_FALSE(plain.HasCloseBox());
    closing.Layout();
    plain.Layout();
    // The dialog look has a fixed box of 8 x 8, and the text begins 5 pixels after its right edge
    // at 25.
    EXPECT_EQ(closing.GetCloseRect(), TQRRect({17, 6, 25, 14}));
    EXPECT_EQ(closing.GetTextRect().left, 30);
    EXPECT_EQ(plain.GetTextRect().left, 15);
    const int32 width = BoundsOf(plain).Width();
    // The 15 pixels left free at the start are left free at the end too, so the title stands in
    // the middle of the bar.
    EXPECT_EQ(plain.GetTextRect().right, width - 15) << "placed symmetrically";
    // The shape is 41 high while a dialog's bar is 20, so only its upper part lies within the bar.
    EXPECT_EQ(plain.GetShapeRect(), TQRRect({0, 0, width - 1, 41}));
    // The box's place takes no close click.
    EXPECT_NE(plain.TakeClick({20, 10}, 0), kGWClickTaken);
    EXPECT_TRUE(without.requests.empty() || without.requests[0].kind != kGWAdornClose);
}

TEST_F(GWWindoidAdornmentsTest, AnIconSetsTheBarHeightsAndItsTransparentPixelsActAsTheBarBeside)
{
    // The left half clear, the right half opaque.
    const TQRCountedPtr<TQRUIImage> icon = Icon(16);
    ASSERT_TRUE(icon);

    TRecordingWindoid& windoid = Windoid({});
    TGWTitleBarIconAdornment& bar = *windoid.GetTitleBar();
    bar.SetIcon(icon.Get());
    // The icon changes both heights at once, in each direction: the document height goes up from
    // 26 to 36, the floating one down from 23 to 20.
    EXPECT_EQ(bar.GetDocumentHeight(), 36);
    EXPECT_EQ(bar.GetFloatingHeight(), 20);
    const TQRRect r = ContentOf(windoid);
    // The bounds follow straight from SetIcon, with no layout call from the test.
    EXPECT_EQ(BoundsOf(bar), TQRRect({r.left - 1, r.top - 36, r.right + 1, r.top}));
    bar.Layout();
    // The icon is 32 wide and the box keeps its usual distance of 2 from there.
    EXPECT_EQ(bar.GetCloseRect().left, 32 + 2) << "the image look starts after the icon";

    // Column 20 is in the opaque half, which starts at 16. It lies left of the close box and so
    // outside the drag area, yet it moves the windoid because the icon covers it.
    EXPECT_EQ(bar.TakeClick({20, 10}, 0), kGWClickTaken) << "a covered pixel";
    ASSERT_EQ(windoid.requests.size(), 1u);
    EXPECT_EQ(windoid.requests[0].kind, kGWAdornMove);
    // A clear pixel is left of the drag area, as the bar beside it would be.
    EXPECT_EQ(bar.TakeClick({5, 10}, 0), kGWClickNotTaken);
    EXPECT_EQ(windoid.requests.size(), 1u);

    bar.SetIcon(nullptr);
    EXPECT_EQ(bar.GetDocumentHeight(), 26);
    EXPECT_EQ(bar.GetFloatingHeight(), 23);
    // Taking the icon away has to shrink the bar again at once, not only change the heights it
    // reports.
    EXPECT_EQ(BoundsOf(bar).Height(), 26);
}

TEST_F(GWWindoidAdornmentsTest, HoveringTheCloseBoxOrTheTitleFollowsTheCursor)
{
    TRecordingWindoid& windoid = Windoid({});
    windoid.SetTitle(TQRHeapString("Hover"));
    TGWTitleBarIconAdornment& bar = *windoid.GetTitleBar();
    bar.Layout();
    // One pixel inside each rect, so that the points stay in them whatever the image and the font
    // measure.
    const TQRPoint close = {bar.GetCloseRect().left + 1, bar.GetCloseRect().top + 1};
    const TQRPoint title = {bar.GetTextRect().left + 1, bar.GetTextRect().top + 1};
    bar.CursorEnter(close, 0);
    EXPECT_TRUE(bar.IsMouseOverClose());
    EXPECT_FALSE(bar.IsMouseOverTitle());
    // Moving straight from the box to the title has to clear the one flag and set the other in a
    // single call, for no leave comes in between.
    bar.CursorWithin(title, 0);
    EXPECT_FALSE(bar.IsMouseOverClose());
    EXPECT_TRUE(bar.IsMouseOverTitle());
    bar.CursorLeave(0);
    EXPECT_FALSE(bar.IsMouseOverClose());
    EXPECT_FALSE(bar.IsMouseOverTitle());
}

// ---- Button bar ----------------------------------------------------------------------------------

class GWButtonBarTest : public GWWindoidAdornmentsTest {
protected:
    TGWButtonBarAdornment& Bar(TGWWindoidPart& windoid)
    {
        TQRCountedPtr<TGWButtonBarAdornment> bar;
        TGWButtonBarAdornment::Create(bar);
        // Only now does the bar get its place: it is laid out against the content as a frame part.
        windoid.AddFramePart(bar.Get(), false);
        windoid.LayoutFrameParts();
        // Keeps a reference for as long as the fixture lives, so that the one returned stays good
        // throughout the test.
        fBars.push_back(bar);
        return *bar.Get();
    }
    std::vector<TQRCountedPtr<TGWButtonBarAdornment>> fBars;
};

TEST_F(GWButtonBarTest, TheBarLiesBelowTheContentAndItsButtonsRunRightToLeftSevenPixelsApart)
{
    TRecordingWindoid& windoid = Windoid({.layer = kGWLayerDialog});
    TGWButtonBarAdornment& bar = Bar(windoid);
    // A button bar belongs to the windoid's frame and is not written with its content.
    EXPECT_FALSE(bar.IsPersistent());
    EXPECT_EQ(bar.GetImageID(), kGWButtonBarBody);
    const TQRRect r = ContentOf(windoid);
    // One pixel wider than the content on each side and 25 high, directly below it.
    EXPECT_EQ(BoundsOf(bar), TQRRect({r.left - 1, r.bottom, r.right + 1, r.bottom + 25}));

    // 100 is past the number of buttons there are, so each button is added as the last, which
    // means furthest to the left.
    TGWTextButtonPart* ok = bar.AddButton(TQRHeapString("OK"), 'ok  ', 100);
    TGWTextButtonPart* cancel = bar.AddButton(TQRHeapString("Cancel"), 'cncl', 100);
    TGWTextButtonPart* other = bar.AddButton(TQRHeapString("Don't Save"), 'dont', 100);
    TGWNodePart* container = bar.GetContainer();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetChildCount(), 3u);
    EXPECT_EQ(container->GetChildAt(0), other) << "the children run left to right";
    EXPECT_EQ(container->GetChildAt(2), ok);
    const TQRRect a = BoundsOf(*other), b = BoundsOf(*cancel), c = BoundsOf(*ok);
    // The same 7 pixels separate the buttons from one another and from both ends of the container,
    // so its width follows from theirs.
    EXPECT_EQ(a.left, 7);
    EXPECT_EQ(b.left - a.right, 7);
    EXPECT_EQ(c.left - b.right, 7);
    EXPECT_EQ(BoundsOf(*container).Width() - c.right, 7) << "the first added is rightmost";
    EXPECT_EQ(c.Height(), 24);
    EXPECT_EQ(ok->GetID(), TQRFourCC('ok  '));
    EXPECT_EQ(Text(cancel->GetTitle()), "Cancel");
    // Bound to the right edge, so a button keeps its distance from that side when the container
    // changes its width.
    EXPECT_TRUE(ok->GetEdgeBinding().fRight);

    // The container is centred in the bar, 2 pixels down; the buttons fill the bar's height.
    const TQRRect held = BoundsOf(*container);
    EXPECT_EQ(held.left, (BoundsOf(bar).Width() - held.Width()) / 2);
    // The buttons start as far above the container's top as the container lies below the bar's, so
    // the two cancel out.
    EXPECT_EQ(held.top + c.top, 0);

    // A wider content: the bar follows and the buttons stay centred.
    TQRRect frame;
    windoid.GetFrameRect(frame);
    frame.right += 100;
    windoid.SetFrameRect(frame, true, true);
    EXPECT_EQ(BoundsOf(bar).Width(), ContentOf(windoid).Width() + 2);
    // The width of the buttons' container is the one measured before: widening the bar moves it
    // but does not stretch it.
    EXPECT_EQ(BoundsOf(*container).left, (BoundsOf(bar).Width() - held.Width()) / 2);
}

TEST_F(GWButtonBarTest, AButtonIsItsTitlePlusTwentyWideAndAtLeastSixty)
{
    TRecordingWindoid& windoid = Windoid({.layer = kGWLayerDialog, .content = {100, 100, 700, 300}});
    TGWButtonBarAdornment& bar = Bar(windoid);
    for (const char* title : {"OK", "", "Cancel", "Save the changes before closing"}) {
        // Measured with the bar's own text style, since a width taken in another font would not
        // match the buttons.
        const int32 text = QRMeasureText(TQRHeapString(title), bar.GetPartInfo().textStyle);
        // An empty title measures nothing and gets the least width of 60. The 20 pixels only count
        // once the text is wider than 40.
        const int32 expected = std::max(60, text + 20);
        EXPECT_EQ(bar.ButtonWidth(TQRHeapString(title)), expected) << title;
        TGWTextButtonPart* button = bar.AddButton(TQRHeapString(title), 'bttn', 100);
        EXPECT_EQ(BoundsOf(*button).Width(), expected) << title;
    }
    // Makes sure that at least one title is wide enough for its text, and not the minimum, to
    // decide the width.
    EXPECT_GT(bar.ButtonWidth(TQRHeapString("Save the changes before closing")), 80);
}

TEST_F(GWButtonBarTest, AButtonAddedBeforeTheLastGoesBetweenItsNeighbours)
{
    TRecordingWindoid& windoid = Windoid({.layer = kGWLayerDialog, .content = {100, 100, 700, 300}});
    TGWButtonBarAdornment& bar = Bar(windoid);
    TGWTextButtonPart* first = bar.AddButton(TQRHeapString("First"), 'frst', 100);
    TGWTextButtonPart* second = bar.AddButton(TQRHeapString("Second"), 'scnd', 100);
    // The index counts from the right, in the order of adding: First is 0 and Second is 1, so 1
    // puts the new button before Second and to the right of it on the screen.
    TGWTextButtonPart* between = bar.AddButton(TQRHeapString("Between"), 'btwn', 1);
    TGWNodePart& container = *bar.GetContainer();
    ASSERT_EQ(container.GetChildCount(), 3u);
    // The children run the other way round, from the left, so First is found at the end.
    EXPECT_EQ(container.GetChildAt(0), second);
    EXPECT_EQ(container.GetChildAt(1), between);
    EXPECT_EQ(container.GetChildAt(2), first);
    // The neighbours have to make room: all gaps are 7 again, not only those around the new
    // button.
    EXPECT_EQ(BoundsOf(*second).left, 7);
    EXPECT_EQ(BoundsOf(*between).left - BoundsOf(*second).right, 7);
    EXPECT_EQ(BoundsOf(*first).left - BoundsOf(*between).right, 7);
    EXPECT_EQ(BoundsOf(container).Width() - BoundsOf(*first).right, 7);
}

// ---- Mini drawer ---------------------------------------------------------------------------------

std::string DrawerText(const std::string& tags)
{
    // The name appears twice in the text, and the tags are put in after the node's first field.
    // They have to bring their own indents and line ends, because nothing is added between them.
    const std::string name = kGWMiniDrawerAdornmentClassName;
    return "PCls {\n ClsN \"" + name + "\"\n PExt ''''\n RClN \"" + name + "\"\n Node {\n  CInN 1\n" + tags +
           "  }\n }\n";
}

TEST_F(GWWindoidAdornmentsTest, TheMiniDrawerSitsOnItsSideAtItsOffsetFromTheStartOrTheEnd)
{
    struct TCase {
        int32 side;
        bool fromEnd;
        // From R: the drawer rectangle.
        TQRRect (*drawer)(const TQRRect& r);
    };
    // The defaults show in the numbers: offset 30, width 150 and depth 20, so a drawer runs from
    // 30 to 180 along its side. Counted from the end, the same distances are taken from the bottom
    // or right: with a content from y = 150 to 400, the left drawer covers 220 to 370.
    const TCase cases[] = {
        {kGWSideLeft, false, [](const TQRRect& r) { return TQRRect{r.left - 20, r.top + 30, r.left, r.top + 180}; }},
        {kGWSideLeft, true,
         [](const TQRRect& r) { return TQRRect{r.left - 20, r.bottom - 180, r.left, r.bottom - 30}; }},
        {kGWSideRight, false,
         [](const TQRRect& r) { return TQRRect{r.right, r.top + 30, r.right + 20, r.top + 180}; }},
        {kGWSideTop, false, [](const TQRRect& r) { return TQRRect{r.left + 30, r.top - 20, r.left + 180, r.top}; }},
        {kGWSideTop, true,
         [](const TQRRect& r) { return TQRRect{r.right - 180, r.top - 20, r.right - 30, r.top}; }},
        {kGWSideBottom, false,
         [](const TQRRect& r) { return TQRRect{r.left + 30, r.bottom, r.left + 180, r.bottom + 20}; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.side << " " << c.fromEnd);
        TRecordingWindoid& windoid = Windoid({.layer = kGWLayerFloating, .content = {200, 150, 500, 400}});
        // Made from text and not with setters, so that the side and the direction also pass
        // through the reader. The other fields are missing and keep their defaults.
        TTree tree = ReadPartText(DrawerText("  Side " + std::to_string(c.side) + "\n  SEnd " +
                                             (c.fromEnd ? "1" : "0") + "\n"));
        auto* drawer = dynamic_cast<TGWMiniDrawerAdornment*>(tree.Get());
        ASSERT_NE(drawer, nullptr);
        windoid.AddFramePart(drawer, false);
        // The drawer's rects depend on the content, so they are read only after this.
        windoid.LayoutFrameParts();
        const TQRRect r = ContentOf(windoid);
        EXPECT_EQ(drawer->GetDrawerRect(), c.drawer(r));
        // The handle is centred on the drawer, half out of its outer edge.
        TQRRect image;
        TQRImageRef handle;
        // Left and right drawers share one handle picture, top and bottom ones the other.
        handle.SetImage(c.side == kGWSideLeft || c.side == kGWSideRight ? kGWDrawerHandleAcrossImage
                                                                        : kGWDrawerHandleAlongImage);
        handle.GetBounds(image);
        const TQRRect d = drawer->GetDrawerRect(), h = drawer->GetHandleRect();
        EXPECT_EQ(h.Width(), image.Width());
        EXPECT_EQ(h.Height(), image.Height());
        if (c.side == kGWSideLeft) {
            // Half of the handle sticks out past the edge away from the content, which for a left
            // drawer is its left edge and for a bottom drawer its bottom one.
            EXPECT_EQ(h.left, d.left - image.Width() / 2);
        }
        if (c.side == kGWSideBottom) {
            EXPECT_EQ(h.top, d.bottom - image.Height() / 2);
        }
        TQRRect both = d;
        both.Union(h);
        // The part has to cover the handle too, or the half that sticks out could be neither drawn
        // nor clicked.
        EXPECT_EQ(BoundsOf(*drawer), both);
        windoid.Show(false, false);
        // The tree read from the text still holds the drawer, so it is taken out of the windoid
        // before the tree goes at the end of the round.
        drawer->RemoveFromParent();
    }
}

TEST_F(GWWindoidAdornmentsTest, ADoubleClickOnTheHandleCollapsesAndReopensTheDrawer)
{
    TRecordingWindoid& windoid = Windoid({.layer = kGWLayerFloating});
    TQRCountedPtr<TGWMiniDrawerAdornment> drawer;
    TGWMiniDrawerAdornment::Create(drawer);
    drawer->SetSide(kGWSideLeft);
    windoid.AddFramePart(drawer.Get(), false);
    windoid.LayoutFrameParts();
    const TQRRect r = ContentOf(windoid);
    const TQRRect open = drawer->GetDrawerRect();
    auto clickHandle = [&](int16 count) {
        // Asked for anew at each click, because the handle moves when the drawer opens or closes.
        TQRRect h = drawer->GetHandleRect();
        const TQRRect own = BoundsOf(*drawer.Get());
        // The rects are in the windoid's coordinates while a click comes in the part's own, so the
        // part's top-left is taken off.
        h.Offset(-own.left, -own.top);
        const uint8 none[8] = {};
        // The click count travels packed with the modifier keys in the click argument; the empty
        // array stands for no key held down.
        return drawer->TakeClick({(h.left + h.right) / 2, (h.top + h.bottom) / 2}, GWPackModifiers(none, count));
    };
    // The single click is taken even though it changes nothing, so it does not fall through to
    // what lies below.
    EXPECT_EQ(clickHandle(1), kGWClickTaken);
    EXPECT_FALSE(drawer->IsCollapsed()) << "a single click";
    EXPECT_EQ(clickHandle(2), kGWClickTaken);
    EXPECT_TRUE(drawer->IsCollapsed());
    // A left drawer closes towards the content: its outer edge moves to r.left and the extent
    // along the side stays as it was.
    EXPECT_EQ(drawer->GetDrawerRect(), TQRRect({r.left, open.top, r.left, open.bottom})) << "depth 0";
    EXPECT_EQ(drawer->GetHandleRect().left, r.left);
    EXPECT_EQ(clickHandle(2), kGWClickTaken);
    EXPECT_FALSE(drawer->IsCollapsed());
    // The open rect has to come back exactly, so nothing may be lost of the depth while the drawer
    // is closed.
    EXPECT_EQ(drawer->GetDrawerRect(), open);
    // Clicks beside the handle are taken and change nothing.
    const uint8 none[8] = {};
    // This one carries a count of 2 like the clicks that toggled the drawer, so it is the place
    // alone that makes the difference.
    EXPECT_EQ(drawer->TakeClick({0, 0}, GWPackModifiers(none, 2)), kGWClickTaken);
    EXPECT_FALSE(drawer->IsCollapsed());
    drawer->RemoveFromParent();
}

TEST_F(GWWindoidAdornmentsTest, AMiniDrawerWritesOnlyItsSideAndFromEndWhenTheRestIsDefault)
{
    // Never a child chunk, but its fields are its own part-stream body.
    auto body = [](TGWLeafPart& part) {
        // Writes the body by itself into memory, without the lines that wrap a part, so that
        // DrawerText can wrap it again.
        TQRMemoryStream stream;
        TokenSetDefaultState(stream);
        part.WriteBody(stream);
        return QRWrittenText(stream);
    };
    TQRCountedPtr<TGWMiniDrawerAdornment> drawer;
    TGWMiniDrawerAdornment::Create(drawer);
    std::string written = body(*drawer.Get());
    EXPECT_NE(written.find("Side 3"), std::string::npos) << written;
    // The tag is there although nothing set it, so a default does not keep this field out of the
    // text.
    EXPECT_NE(written.find("SEnd"), std::string::npos);
    // These three still have their defaults, and a reader that finds no tag leaves them at that.
    for (const char* tag : {"DOff", "DWid", "DDep"})
        EXPECT_EQ(written.find(tag), std::string::npos) << tag;

    // Values that differ are written and read back.
    TTree read = ReadPartText(DrawerText("  Side 4\n  DOff 12\n  DWid 90\n  DDep 14\n  SEnd 1\n"));
    auto* changed = dynamic_cast<TGWMiniDrawerAdornment*>(read.Get());
    ASSERT_NE(changed, nullptr);
    // Side 4 in the text is the right side. It and the values after it differ from the defaults,
    // so that a field the reader skipped would show.
    EXPECT_EQ(changed->GetSide(), kGWSideRight);
    EXPECT_EQ(changed->GetOffset(), 12);
    EXPECT_EQ(changed->GetWidth(), 90);
    EXPECT_EQ(changed->GetDepth(), 14);
    EXPECT_TRUE(changed->CountsFromEnd());
    written = body(*changed);
    // The second reading starts from what was written, so it finds a field that is read but not
    // written, which the first reading could not.
    TTree again = ReadPartText(DrawerText(written));
    auto* copy = dynamic_cast<TGWMiniDrawerAdornment*>(again.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 90);
    EXPECT_EQ(copy->GetDepth(), 14);
    EXPECT_EQ(copy->GetOffset(), 12);
    EXPECT_TRUE(copy->CountsFromEnd());
}

TEST_F(GWWindoidAdornmentsTest, TheEightAdornmentClassesAreRegisteredAndNeverWrittenAsChildren)
{
    for (const char* name :
         {kGWSideBarAdornmentClassName, kGWResizerAdornmentClassName, kGWFrameAdornmentClassName,
          kGWShadowAdornmentClassName, kGWTitleBarAdornmentClassName, kGWTitleBarIconAdornmentClassName,
          kGWMiniDrawerAdornmentClassName, kGWButtonBarAdornmentClassName}) {
        TQRCountedPtr<TGWLeafPart> part;
        // Goes by name through the registry as a reader of part text does, so a class that is not
        // registered gives no part.
        TGWPartRegistry::Create(TQRHeapString(name), 0, part, true);
        ASSERT_TRUE(part) << name;
        EXPECT_STREQ(part->GetClassName(), name);
        // What is not persistent is left out when its parent is written.
        EXPECT_FALSE(part->IsPersistent()) << name;
    }
    // A windoid's written children are its content's, never its frame parts.
    TRecordingWindoid& windoid = Windoid({.layer = kGWLayerDialog});
    // Adds one more frame part to those the layer already gives, so that there is something that
    // could wrongly be written.
    windoid.SetHasSideBar(true);
    const std::string written = WrittenPart(windoid);
    // Searches for the piece of the name common to the adornment classes, so one check covers all
    // of them.
    EXPECT_EQ(written.find("Adornment"), std::string::npos) << written;
}

// ---- Resizer -------------------------------------------------------------------------------------

TEST_F(GWWindoidAdornmentsTest, TheResizerSitsOverTheCornerAndResizesTheBottomRight)
{
    TRecordingWindoid& windoid = Windoid({.layer = kGWLayerFloating});
    TGWResizerAdornment& resizer = *windoid.GetResizer();
    ASSERT_EQ(resizer.GetParent(), &windoid);
    const TQRRect r = ContentOf(windoid);
    // A square of 20 that lies 11 inside the content's corner and 9 outside it.
    EXPECT_EQ(BoundsOf(resizer), TQRRect({r.right - 11, r.bottom - 11, r.right + 9, r.bottom + 9}));
    EXPECT_EQ(resizer.GetCursorID(), kGWCursorResizeDiagonal);
    // Any click in the resizer means the bottom right corner, so no edges are worked out from the
    // point as they are for the shadow.
    EXPECT_EQ(resizer.TakeClick({10, 10}, 3), kGWClickTaken);
    ASSERT_EQ(windoid.requests.size(), 1u);
    EXPECT_EQ(windoid.requests[0].kind, kGWAdornResize);
    EXPECT_EQ(windoid.requests[0].edges, kGWEdgeBottom | kGWEdgeRight);
    EXPECT_EQ(TQRPoint({windoid.requests[0].x, windoid.requests[0].y}), OnScreen(resizer, {10, 10}));
}

// The resizer's ovals as the port draws them itself.
void ResizerByThePort(TQRPort& port, TQRPoint size)
{
    // Read from the scheme at each call, so the expected picture follows a colour that a test has
    // changed.
    const TQRRGB48 pen = QRGlobalColorScheme.GetColor(4), fill = QRGlobalColorScheme.GetColor(11);
    // Restores the pen when the function ends. The transparency is saved separately and put back
    // by hand before the second oval.
    TQRPenState saved(port);
    const float transparency = port.GetTransparency();
    TQRRect r = {0, 0, size.x - 1, size.y - 1};
    port.SetPenColor(pen);
    port.SetTransparency(0.5f);
    port.FrameOval(r);
    port.SetTransparency(0.8f);
    port.FillOval(r, fill);
    // The second oval is filled with the caller's transparency, while the first used 0.5 and 0.8
    // of its own. So the transparency a test sets shows in the second one only.
    port.SetTransparency(transparency);
    // The second oval is the same size but 5 up and to the left, so a rim of the first stays
    // visible at the lower right.
    r.Offset(-5, -5);
    port.SetPen(kQRPenModeCopy, kQRPenAlphaOnly, 1, pen);
    port.FillOval(r, fill);
}

// Every alpha and colour somewhere.
uint32 ResizerBackdrop(int32 x, int32 y)
{
    // The coordinates stay below 64, so x * 4 and y * 4 reach 252 at most and fit in a byte. The
    // alpha may run over and is cut to 8 bits first.
    return uint32((x * 37 + y * 11) & 0xFF) << 24 | uint32(x * 4) << 16 | uint32(y * 4) << 8 |
           uint32((x ^ y) * 4 & 0xFF);
}

// A 64 x 64 picture over the backdrop and a soft port on it, its origin at the place given.
void ResizerPicture(TQRCountedPtr<TQROffscreen>& picture, TQRPortPtr& port, TQRPoint at)
{
    picture.Adopt(QRNewOffscreen(64, 64, 32, 0, 0, true, true));
    // On failure this returns with port not set, so a test has to be able to use the port only if
    // no failure was reported here.
    ASSERT_TRUE(picture && picture->GetPixelMap());
    TQRPixelMap& map = *picture->GetPixelMap();
    for (int32 y = 0; y < 64; ++y)
        for (int32 x = 0; x < 64; ++x)
            map.Row32(y)[x] = ResizerBackdrop(x, y);
    QRNewSoftPort(*picture.Get(), port);
    ASSERT_TRUE(port);
    // The port's (0, 0) then lies at this place in the picture. Drawing at local coordinates thus
    // lands at odd or even at negative places.
    port->SetOrigin(at);
}

int32 DifferingRows(const TQRPixelMap& drawn, const TQRPixelMap& expected)
{
    // Counts whole rows, compared byte for byte, so a difference of one in a single channel counts
    // as well.
    int32 differing = 0;
    for (int32 y = 0; y < 64; ++y)
        differing += std::memcmp(drawn.Row32(y), expected.Row32(y), 64 * sizeof(uint32)) != 0 ? 1 : 0;
    return differing;
}

// The resizer draws its ovals once onto a copy of the pixels below it and lays the copy back
// through the clip; the ovals' coverage is kept by the resizer's size and pen width, and later
// draws only blend it. Both must leave the pixels the port leaves when it draws the ovals
// itself, stroking and filling them for each clip piece: at odd places, through clips of one or
// several pieces, over pixels of every alpha, with the caller's pen width, kind and
// transparency, at other sizes, and where the bounds leave the pixels or the clip the bounds
// (drawn directly then). Each case draws twice, so that the second draw comes from what was
// kept whichever case made it.
TEST_F(GWWindoidAdornmentsTest, TheResizerLeavesThePixelsOfItsOvalsDrawnByThePortPieceByPiece)
{
    TQRCountedPtr<TGWResizerAdornment> resizer;
    TGWResizerAdornment::Create(resizer);
    struct TCase {
        const char* what;
        TQRPoint at;
        std::vector<TQRRect> clip;  // around the resizer's place; none: the whole map
        int32 penWidth;
        float transparency;
        TQRPoint size = {20, 20};
        int32 penKind = kQRPenSolid;
    };
    // The cases run one after another on the same resizer, so coverage kept for one size or pen
    // width is there when the next asks for its own. Where two cases differ only in the clip or
    // the place, what was kept must serve both.
    const TCase cases[] = {
        {"unclipped: the pen reaches past the bounds", {13, 9}, {}, 1, 0.0f},
        {"within the bounds", {13, 9}, {{0, 0, 20, 20}}, 1, 0.0f},
        {"the corner beside a content", {21, 17}, {{11, 0, 20, 11}, {0, 11, 20, 20}}, 1, 0.0f},
        {"around a hole", {30, 3}, {{0, 0, 20, 6}, {0, 6, 7, 14}, {13, 6, 20, 14}, {0, 14, 20, 20}}, 1, 0.0f},
        {"stripes, a wide pen", {5, 40}, {{0, 0, 20, 3}, {0, 8, 20, 12}, {0, 17, 20, 20}}, 2, 0.0f},
        {"a wider pen in one piece", {6, 7}, {{0, 0, 20, 20}}, 3, 0.0f},
        {"translucent", {33, 35}, {{11, 0, 20, 11}, {0, 11, 20, 20}}, 1, 0.25f},
        {"wholly transparent", {33, 35}, {{0, 0, 20, 20}}, 1, 1.0f},
        {"an alpha-only pen", {17, 21}, {{0, 0, 20, 20}}, 1, 0.1f, {20, 20}, kQRPenAlphaOnly},
        {"a smaller resizer", {9, 30}, {{0, 0, 13, 15}}, 1, 0.0f, {13, 15}},
        {"a larger resizer, cut", {25, 2}, {{0, 0, 31, 12}, {0, 12, 20, 27}}, 2, 0.4f, {31, 27}},
        {"off the left edge", {-7, 20}, {{0, 0, 20, 20}}, 1, 0.0f},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        resizer->SetBounds({0, 0, c.size.x, c.size.y}, false, false);
        // The first two are drawn by the resizer, the third by the port as the measure.
        TQRCountedPtr<TQROffscreen> pictures[3];
        TQRPortPtr ports[3];
        for (int32 k = 0; k < 3; ++k) {
            ResizerPicture(pictures[k], ports[k], c.at);
            TQRPort& port = *ports[k].Get();
            if (!c.clip.empty()) {
                TQRRegion region;
                // Taken by value, since it is shifted here. The clip is given in the picture's
                // coordinates and not relative to the port's origin, so each rect moves by the
                // resizer's place.
                for (TQRRect r : c.clip) {
                    r.Offset(c.at.x, c.at.y);
                    region.UnionRect(r);
                }
                port.SetClipRegion(&region);
            }
            // The pen and transparency a caller might have left in the port. They are set alike on
            // all three, because the ovals depend on them.
            port.SetPen(kQRPenModeCopy, c.penKind, c.penWidth, kQRBlack);
            port.SetTransparency(c.transparency);
        }
        // Starts with nothing kept for a size or pen width not seen before; the draw after it must
        // give the same pixels from what this one kept.
        resizer->Draw(*ports[0].Get(), {0, 0, c.size.x, c.size.y});
        resizer->Draw(*ports[1].Get(), {0, 0, c.size.x, c.size.y});
        ResizerByThePort(*ports[2].Get(), c.size);
        for (int32 k = 0; k < 2; ++k)
            EXPECT_EQ(DifferingRows(*pictures[k]->GetPixelMap(), *pictures[2]->GetPixelMap()), 0)
                << "rows, draw " << k + 1;
        // In the middle near the bottom, within the rim that the second oval leaves free. The
        // first oval has transparencies of its own, so this pixel changes even when the port is
        // set to wholly transparent.
        const TQRPoint low = {c.at.x + c.size.x / 2, c.at.y + c.size.y - 2};
        EXPECT_NE(pictures[1]->GetPixelMap()->Row32(low.y)[low.x], ResizerBackdrop(low.x, low.y))
            << "the ovals cover the lower right";
    }
}

// A window after the first finds its resizer over the same pixels and is handed the last
// blending's result: that must follow the scheme's colours and the port's pen as they are now.
TEST_F(GWWindoidAdornmentsTest, AResizerOverTheSamePixelsFollowsTheSchemeAndThePen)
{
    TQRCountedPtr<TGWResizerAdornment> resizer;
    TGWResizerAdornment::Create(resizer);
    resizer->SetBounds({0, 0, 20, 20}, false, false);
    const TQRPoint at = {11, 13};
    // Kept to be put back at the end, because the colour scheme is global and outlives the test.
    const float ramp = QRGlobalColorScheme.GetRampWeight(11);
    struct TStep {
        const char* what;
        float ramp;
        int32 penKind;
        float transparency;
    };
    // The pixels below, the place and the size are the same in each step, so only the colours and
    // the pen can tell a kept result from a new one. The last step goes back to the first state
    // and must not get the picture of the step before.
    const TStep steps[] = {
        {"first", ramp, kQRPenSolid, 0.0f},
        {"again", ramp, kQRPenSolid, 0.0f},
        {"another fill colour", 0.15f, kQRPenSolid, 0.0f},
        {"an alpha-only pen", 0.15f, kQRPenAlphaOnly, 0.0f},
        {"translucent", 0.15f, kQRPenAlphaOnly, 0.3f},
        {"back", ramp, kQRPenSolid, 0.0f},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        // Set before the pictures are drawn; both the resizer and the port then read the same
        // colour.
        QRGlobalColorScheme.SetRampWeight(11, step.ramp);
        TQRCountedPtr<TQROffscreen> pictures[2];
        TQRPortPtr ports[2];
        for (int32 k = 0; k < 2; ++k) {
            ResizerPicture(pictures[k], ports[k], at);
            // Clipped to the bounds, as a window clips it, so that the copy is drawn on.
            TQRRegion clip;
            // In the picture's coordinates, exactly over the 20 x 20 resizer at its place.
            clip.SetRect({at.x, at.y, at.x + 20, at.y + 20});
            ports[k]->SetClipRegion(&clip);
            ports[k]->SetPen(kQRPenModeCopy, step.penKind, 1, kQRBlack);
            ports[k]->SetTransparency(step.transparency);
        }
        resizer->Draw(*ports[0].Get(), {0, 0, 20, 20});
        ResizerByThePort(*ports[1].Get(), {20, 20});
        EXPECT_EQ(DifferingRows(*pictures[0]->GetPixelMap(), *pictures[1]->GetPixelMap()), 0) << "rows";
    }
    // Puts the global scheme back, or tests that run later would draw with the weight of 0.15.
    QRGlobalColorScheme.SetRampWeight(11, ramp);
}

// Short of memory at any one allocation the first draw may come out wrong, but what it keeps
// must not: the next draw, with memory enough, leaves the port's pixels. Each allocation is
// tried at a size of its own, so that nothing kept before is found, and with a new scan
// converter, whose arrays must grow.
TEST_F(GWWindoidAdornmentsTest, AResizerDrawnShortOfMemoryKeepsNothingWrong)
{
    TQRCountedPtr<TGWResizerAdornment> resizer;
    TGWResizerAdornment::Create(resizer);
    const TQRPoint at = {13, 9};
    int32 tried = 0;
    // Each round lets a later allocation fail, until a draw gets through without reaching it. 400
    // is only the upper limit.
    for (uint32 nth = 1; nth < 400; ++nth) {
        SCOPED_TRACE(nth);
        // The remainder and the quotient by 24 together are different for each number: 1 gives 13
        // x 32, 24 gives 12 x 33 and 25 gives 13 x 33. So no size comes up twice.
        const TQRPoint size = {12 + int32(nth % 24), 32 + int32(nth / 24)};
        // Up to 399 the height is at most 32 + 16 = 48, which at y = 9 still fits the picture of
        // 64. Raising the limit of the loop would break this.
        ASSERT_LT(size.y, 50);
        resizer->SetBounds({0, 0, size.x, size.y}, false, false);
        // Frees the converter before the draw, so that its arrays are allocated within the counted
        // work. The pictures and ports are made before the counting starts.
        QRFreeScanConverterInstance();
        TQRCountedPtr<TQROffscreen> pictures[3];
        TQRPortPtr ports[3];
        for (int32 k = 0; k < 3; ++k)
            ResizerPicture(pictures[k], ports[k], at);
        // The first picture may be wrong and is not compared; only what the resizer kept from it
        // matters.
        if (!ShortOfMemory(nth, [&] { resizer->Draw(*ports[0].Get(), {0, 0, size.x, size.y}); }))
            break;
        ++tried;
        // The same size as the failed draw, so anything kept from that one would be found and used
        // here.
        resizer->Draw(*ports[1].Get(), {0, 0, size.x, size.y});
        ResizerByThePort(*ports[2].Get(), size);
        EXPECT_EQ(DifferingRows(*pictures[1]->GetPixelMap(), *pictures[2]->GetPixelMap()), 0) << "rows";
    }
    // At least one allocation has to have failed, or no comparison was made.
    EXPECT_GT(tried, 0);
}

} // namespace
