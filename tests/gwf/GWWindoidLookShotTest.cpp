// Pictures of windoids with their adornments on the layer window, for a person to look at:
// a document and a palette in the image title look, a dialogoid in the dialog look with its
// frame and a button bar, a tool windoid in the classic look with a mini drawer. Each picture
// is checked at known places: the close box at its rectangle, title text pixels, and the
// shadow darker than the desktop beside the windoid.
#include "GWAdornmentTestSupport.h"
#include "GWTextButtonPart.h"
#include "GWBaseWindow.h"
#include "QRColorScheme.h"
#include "QRImageRef.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GWTest;

constexpr TQRRGB48 kBackground = {0x5050, 0x6060, 0x7878};

class GWWindoidLookShotTest : public TAdornmentTest {
protected:
    // The windoid with a background behind its title bar and content (the image look draws
    // only its text and close box), titled.
    TRecordingWindoid& Dressed(const TWindoidSpec& spec, const char* title)
    {
        TRecordingWindoid& windoid = Windoid(spec);
        windoid.SetTitle(TQRHeapString(title));
        TQRRect area = ContentOf(windoid);
        if (TGWTitleBarIconAdornment* bar = windoid.GetTitleBar(); bar && bar->GetParent())
            area.Union(BoundsOf(*bar));
        TQRCountedPtr<TGWSolidColorPart> background;
        TGWSolidColorPart::Create(background);
        background->SetColor({kBackground, 0});
        windoid.InsertFramePart(background.Get(), windoid.GetShadow(), false);
        background->SetBounds(area, false, false);
        return windoid;
    }

    // A layer-window point of the windoid's part.
    TQRPoint InLayer(TGWLeafPart& part, TQRPoint point)
    {
        part.LocalToScreenPoint(point);
        fLayer->ScreenToLocalPoint(point);
        return point;
    }

    // The brightest pixel of the part's rectangle (layer-window luminance).
    int32 Brightest(TGWLeafPart& part, const TQRRect& rect)
    {
        int32 best = 0;
        for (int32 y = rect.top; y < rect.bottom; ++y)
            for (int32 x = rect.left; x < rect.right; ++x)
                best = std::max(best, Luminance(LayerPixel(InLayer(part, {x, y}))));
        return best;
    }

    // The image-look close box is drawn at its rectangle: its dark border over the background.
    void ExpectCloseBoxImage(TGWTitleBarAdornment& bar)
    {
        const TQRRect close = bar.GetCloseRect();
        ASSERT_FALSE(close.IsEmpty());
        const uint32 border = LayerPixel(InLayer(bar, {close.left, close.top}));
        const uint32 beside = LayerPixel(InLayer(bar, {close.left - 1, close.top}));
        const uint32 light = LayerPixel(InLayer(bar, {close.left + 1, close.top + 1}));
        EXPECT_GT(Luminance(light), Luminance(beside) + 30) << "its light inner ring " << std::hex << light;
        EXPECT_LT(Luminance(border), Luminance(light) - 60) << "its dark border " << std::hex << border;
    }

    // Darker just right of the windoid than further out on the desktop at the same height.
    void ExpectShadow(TGWWindoidPart& windoid)
    {
        const TQRRect r = ContentOf(windoid);
        const int32 y = (r.top + r.bottom) / 2;
        const TQRPoint near = InLayer(windoid, {r.right + 4, y});
        const TQRPoint far = InLayer(windoid, {r.right + 60, y});
        EXPECT_LT(Luminance(LayerPixel(near)), Luminance(LayerPixel(far)) - 15)
            << std::hex << LayerPixel(near) << " " << LayerPixel(far);
    }
};

TEST_F(GWWindoidLookShotTest, DocumentPaletteDialogAndToolWindoidsWithTheirAdornments)
{
    TRecordingWindoid& document = Dressed({.layer = kGWLayerDocument, .content = {60, 70, 360, 270}}, "Document");
    TRecordingWindoid& palette = Dressed({.layer = kGWLayerFloating, .content = {460, 70, 640, 250}}, "Palette");
    palette.SetHasSideBar(true);
    // The dialog look draws its whole bar.
    TRecordingWindoid& dialog = Windoid({.layer = kGWLayerDialog, .content = {60, 350, 360, 480}, .resizable = false});
    dialog.SetTitle(TQRHeapString("Dialog"));
    TRecordingWindoid& tool =
        Windoid({.layer = kGWLayerTool, .content = {470, 360, 700, 470}, .fill = {0x8080, 0x9090, 0xA0A0}});
    tool.SetTitle(TQRHeapString("Tools"));
    tool.SetHasTitleBar(true);

    // The dialogoid's buttons; the tool windoid's mini drawer at its bottom.
    TQRCountedPtr<TGWButtonBarAdornment> buttons;
    TGWButtonBarAdornment::Create(buttons);
    dialog.AddFramePart(buttons.Get(), false);
    buttons->AddButton(TQRHeapString("OK"), 'ok  ', 100);
    buttons->AddButton(TQRHeapString("Cancel"), 'cncl', 100);
    TQRCountedPtr<TGWMiniDrawerAdornment> drawer;
    TGWMiniDrawerAdornment::Create(drawer);
    drawer->SetSide(kGWSideBottom);
    tool.AddFramePart(drawer.Get(), false);
    for (TGWWindoidPart* windoid : {static_cast<TGWWindoidPart*>(&dialog), static_cast<TGWWindoidPart*>(&tool)})
        windoid->LayoutFrameParts();

    Redraw();
    WriteShot("windoid-looks");

    // Image look: close box and white title text, on the document and the palette.
    for (TGWWindoidPart* windoid : {static_cast<TGWWindoidPart*>(&document), static_cast<TGWWindoidPart*>(&palette)}) {
        TGWTitleBarIconAdornment& bar = *windoid->GetTitleBar();
        SCOPED_TRACE(windoid->GetLayer());
        EXPECT_EQ(bar.GetLook(), TGWTitleLook::image);
        ExpectCloseBoxImage(bar);
        EXPECT_GT(Brightest(bar, bar.GetTextRect()), 200) << "white title text";
        ExpectShadow(*windoid);
    }
    // The palette's side bar: its tab filled in scheme colour 3 at the top, as it is active.
    TGWSideBarAdornment& side = *palette.GetSideBar();
    TQRRect tab;
    side.GetTabRect(tab);
    const uint32 tabPixel = LayerPixel(InLayer(side, {5, tab.bottom / 2}));
    ASSERT_TRUE(palette.IsActive());
    const TQRRGB48& tabFill = QRGlobalColorScheme.GetColor(3);
    EXPECT_TRUE(NearColor(tabPixel, QRPixelOfRGB48(tabFill, 0), 16)) << std::hex << tabPixel;
    // Dialog look: the glyph in scheme colour 13 and white text on the fill.
    TGWTitleBarIconAdornment& dialogBar = *dialog.GetTitleBar();
    EXPECT_EQ(dialogBar.GetLook(), TGWTitleLook::dialog);
    EXPECT_GT(Brightest(dialogBar, dialogBar.GetTextRect()), 200);
    const TQRRect glyph = dialogBar.GetCloseRect();
    const uint32 glyphCentre = LayerPixel(InLayer(dialogBar, {(glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2}));
    EXPECT_TRUE(NearColor(glyphCentre, QRPixelOfRGB48(QRGlobalColorScheme.GetColor(13), 0), 16))
        << std::hex << glyphCentre;
    ExpectShadow(dialog);
    // The button bar below the dialogoid's content and its buttons' titles.
    const TQRRect barRect = BoundsOf(*buttons.Get());
    EXPECT_EQ(barRect.top, ContentOf(dialog).bottom);
    TGWTextButtonPart* ok = static_cast<TGWTextButtonPart*>(buttons->GetContainer()->GetChildAt(1));
    TQRRect okRect;
    ok->GetBounds(okRect);
    const uint32 face = LayerPixel(InLayer(*ok, {okRect.Width() / 2, 4}));
    const uint32 strip = LayerPixel(InLayer(*buttons.Get(), {6, 12}));
    EXPECT_FALSE(NearColor(strip, LayerPixel(InLayer(*buttons.Get(), {6, 40})), 10)) << "the bar's skin, not the desktop";
    EXPECT_FALSE(NearColor(face, strip, 10)) << "the button's face, " << std::hex << face << " " << strip;

    // Classic look: its skin at both ends of the bar, the title in white on the fill and the
    // close glyph.
    TGWTitleBarIconAdornment& toolBar = *tool.GetTitleBar();
    EXPECT_EQ(toolBar.GetLook(), TGWTitleLook::classic);
    EXPECT_GT(Brightest(toolBar, toolBar.GetTextRect()), 200);
    const TQRRect own = BoundsOf(toolBar);
    const uint32 left = LayerPixel(InLayer(toolBar, {6, 10})), right = LayerPixel(InLayer(toolBar, {own.Width() - 8, 10}));
    EXPECT_EQ(left, right) << "the skin's pinstripes, " << std::hex << left << " " << right;
    EXPECT_FALSE(NearColor(left, LayerPixel(InLayer(toolBar, {own.Width() / 2, -8})), 10)) << "not the desktop";
    const TQRRect toolGlyph = toolBar.GetCloseRect();
    const uint32 toolGlyphCentre =
        LayerPixel(InLayer(toolBar, {(toolGlyph.left + toolGlyph.right) / 2, (toolGlyph.top + toolGlyph.bottom) / 2}));
    EXPECT_TRUE(NearColor(toolGlyphCentre, QRPixelOfRGB48(QRGlobalColorScheme.GetColor(13), 0), 16))
        << std::hex << toolGlyphCentre;
    // The mini drawer below the tool windoid, filled in scheme colour 13.
    const TQRRect d = drawer->GetDrawerRect();
    const uint32 drawerPixel = LayerPixel(InLayer(tool, {(d.left + d.right) / 2 - 30, d.bottom - 6}));
    EXPECT_TRUE(NearColor(drawerPixel, QRPixelOfRGB48(QRGlobalColorScheme.GetColor(13), 0), 16))
        << std::hex << drawerPixel;
}

TEST_F(GWWindoidLookShotTest, TheCloseBoxHoveredAndPressed)
{
    TRecordingWindoid& document = Dressed({.layer = kGWLayerDocument, .content = {100, 100, 400, 300}}, "Hovered");
    TGWTitleBarIconAdornment& bar = *document.GetTitleBar();
    Redraw();
    bar.Layout();
    const TQRRect close = bar.GetCloseRect();
    const TQRPoint inner = InLayer(bar, {close.left + 1, close.top + 1});
    const int32 normal = Luminance(LayerPixel(inner));
    bar.CursorEnter({close.left + 2, close.top + 2}, 0);
    Draw();
    const int32 hovered = Luminance(LayerPixel(inner));
    EXPECT_GT(hovered, normal + 10) << "drawn opaque while hovered";
    bar.SetClosePressed(true, true);
    WriteShot("windoid-close-box-pressed");
    TQRImageRef pressed;
    pressed.SetImage(kGWCloseBoxPressedImage);
    TQRRect image;
    pressed.GetBounds(image);
    EXPECT_EQ(image.Width(), close.Width()) << "the pressed image fills the same rectangle";
    EXPECT_NE(Luminance(LayerPixel(inner)), hovered) << "the pressed image";
    bar.SetClosePressed(false, true);
    EXPECT_EQ(Luminance(LayerPixel(inner)), hovered);
}

TEST_F(GWWindoidLookShotTest, MaximizedMinimizedAndDockedWindoidsKeepTheirAdornments)
{
    // Their own skins would show behind the bars; here the desktop does.
    TRecordingWindoid& document = Windoid({.layer = kGWLayerDocument, .content = {150, 120, 450, 320}});
    TRecordingWindoid& small = Windoid({.layer = kGWLayerFloating, .content = {500, 380, 700, 520}});
    TRecordingWindoid& docked = Windoid({.layer = kGWLayerFloating, .content = {300, 400, 420, 520}});
    document.SetTitle(TQRHeapString("Maximized"));
    small.SetTitle(TQRHeapString("Minimized"));
    docked.SetTitle(TQRHeapString("Docked"));
    document.recording = small.recording = docked.recording = false;

    document.SetZoomState(kGWZoomMaximized);
    Redraw();
    WriteShot("windoid-maximized");
    TQRRect work;
    GWGetWorkAreaOnScreen(work);
    TQRRect content;
    document.GetFrameRect(content);
    EXPECT_EQ(content, work) << "the content covers the work area";
    fLayer->ScreenToLocalRect(content);
    TGWTitleBarIconAdornment& bar = *document.GetTitleBar();
    EXPECT_EQ(BoundsOf(bar).bottom, ContentOf(document).top);
    EXPECT_TRUE(NearColor(LayerPixel({content.left + 40, content.top + 40}), 0x2070C0)) << "the content";
    ExpectCloseBoxImage(bar);
    EXPECT_GT(Brightest(bar, bar.GetTextRect()), 200);
    ExpectShadow(document);
    document.SetZoomState(kGWZoomNormal);

    small.SetZoomState(kGWZoomMinimized);
    docked.AllowDockAt(2);
    ASSERT_TRUE(docked.Dock(2));
    Redraw();
    WriteShot("windoid-minimized-and-docked");
    // A 64 x 64 stub at the old top-left, its bar and close box still drawn.
    EXPECT_EQ(BoundsOf(small).Width(), 64);
    EXPECT_EQ(BoundsOf(small).Height(), 64);
    ExpectCloseBoxImage(*small.GetTitleBar());

    TQRRect dockedFrame;
    docked.GetFrameRect(dockedFrame);
    fLayer->ScreenToLocalRect(dockedFrame);
    EXPECT_EQ(docked.GetZoomState(), kGWZoomDocked);
    TQRRect usable;
    fLayer->GetUsableRect(usable);
    EXPECT_LE(dockedFrame.left - usable.left, 20) << "against the left side";
    EXPECT_TRUE(NearColor(LayerPixel({dockedFrame.left + 20, dockedFrame.top + 20}), 0x2070C0));
    EXPECT_GT(Brightest(*docked.GetTitleBar(), docked.GetTitleBar()->GetTextRect()), 200);
}

} // namespace
