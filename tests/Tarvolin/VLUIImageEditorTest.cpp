// The UI image editor and its pixel edit part: the tools and their undo steps, selections that
// are lifted, moved and dropped without losing pixels, the composite and its split, resizing,
// the clipboard, the icon import, the saved form, and pictures of the editor at four zooms.
#include "VLResourceEditorFixture.h"

#include "GWColorPart.h"
#include "GWEditTextPart.h"
#include "GWStaticTextPart.h"
#include "GWTextPopupPart.h"
#include "QRClipboard.h"
#include "QRColorIcon.h"
#include "QRException.h"
#include "QRShimClipboard.h"
#include "QRShimDC.h"
#include "QRStartup.h"
#include "QRSystemServices.h"
#include "VLPartLookup.h"
#include "VLPixelEditPart.h"
#include "VLUIImageEditor.h"

#include "graphics/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;

// The cases open small pictures in the image editor and work them as a user would, with mouse
// scripts, keys, popups and window commands. They then compare pixels in three places: the picture
// shown by the pixel part, the bytes the window would save, and the screen. The window keeps an
// image and a mask; the part edits one of them or shows the composite of both. The part's undo
// history also feeds the editor's change count, which is why many cases check pixels and count
// together.
constexpr int16 kImageID = 3000;
constexpr uint32 kWhite = 0xFFFFFF;
constexpr uint32 kBlack = 0x000000;
constexpr TQRRGB48 kRed = {0xFFFF, 0, 0};

// Pixels 0xAARRGGBB of a w x h picture from a function of the place.
std::vector<uint32> Pixels(int32 w, int32 h, const std::function<uint32(int32, int32)>& at)
{
    // Filled row by row, so the pixel at (x, y) is at index y * w + x, which the cases use to look
    // up expected values.
    std::vector<uint32> pixels;
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x)
            pixels.push_back(at(x, y));
    return pixels;
}

// Three plain planes: an opaque image.
std::string OpaqueImage(int32 w, int32 h, const std::vector<uint32>& pixels)
{
    std::string bytes = ImageTest::Header(0, w, h, 3);
    // All red bytes come first, then all green, then all blue. A 2 x 1 picture has six bytes after
    // the header: R0 R1 G0 G1 B0 B1.
    for (int32 shift : {16, 8, 0})
        for (uint32 p : pixels)
            bytes += char(p >> shift);
    return bytes;
}

std::string WhiteImage(int32 w, int32 h)
{
    return OpaqueImage(w, h, Pixels(w, h, [](int32, int32) { return 0xFFFFFFFFu; }));
}

uint32 PlaneCount(const uint8* data)
{
    // The number of planes is the big-endian 32-bit value at offset 12 of the header.
    return uint32(data[12]) << 24 | uint32(data[13]) << 16 | uint32(data[14]) << 8 | data[15];
}

// A 40-byte header and what follows, as a clipboard block holds them.
std::string DIB(int32 width, int32 height, int32 bits, uint32 used, const std::string& rest, uint32 headerSize = 40)
{
    QRShim::BITMAPINFOHEADER header{};
    header.biSize = headerSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = uint16(bits);
    header.biCompression = QRShim::BI_RGB;
    header.biClrUsed = used;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    // For a header longer than 40 bytes the rest is filled with zeros: with a headerSize of 124,
    // 84 zero bytes stand before the pixel data. A reader has to use biSize to find the pixels.
    bytes.resize(headerSize, '\0');
    return bytes + rest;
}

class VLUIImageEditorTest
    : public TEditorWindowFixture<TVLUIImageEditor, &TVLUIImageEditor::GetImageWindow, kQRTypeUIImage, kImageID> {
protected:
    TVLPixelEditPart& Editor() { return *fWindow->GetPixelEditor(); }
    // The colour of a pixel of the shown picture.
    uint32 At(int32 x, int32 y) { return Editor().GetPixels()->Row32(y)[x] & kQRColorMask; }
    std::vector<uint32> Shown()
    {
        const TQRPixelMap& map = *Editor().GetPixels();
        return Pixels(map.width, map.height, [&](int32 x, int32 y) { return map.Row32(y)[x] & kQRColorMask; });
    }
    int32 Count() { return fEntry->GetEditor()->GetChangeCount(); }
    // A press at the first pixel's centre, then moves through the others and a release.
    void Drag(const std::vector<TQRPoint>& pixels, uint32 modifiers = 0)
    {
        // Points are given in picture pixels and turned into screen points through the zoom in
        // force at the call, so a case may change the zoom between drags. TakeClick tracks the
        // mouse until the release, so the moves have to be scripted before it is called.
        const float zoom = Editor().GetZoom();
        auto screen = [&](const TQRPoint& p) {
            // Half a zoom step leads to the pixel's centre: at zoom 4, pixel 3 gives 3 * 4 + 2 =
            // 14.
            TQRPoint local = {int32(float(p.x) * zoom + zoom / 2), int32(float(p.y) * zoom + zoom / 2)};
            Editor().LocalToScreenPoint(local);
            return local;
        };
        QRShim::MSG message;
        // Mouse messages left over from an earlier drag are thrown away, or the tracker would take
        // them for moves of this one.
        while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST, QRShim::PM_REMOVE)) {
        }
        const TQRPoint start = screen(pixels.front());
        // The pointer is in place and the button down before the part hears of the click, so a
        // tracker finds the state of a real press.
        fBackEnd->MoveMouse(start);
        fBackEnd->Button(QRShim::TQRMouseButton::kLeft, true);
        TQRScript script;
        for (size_t i = 1; i < pixels.size(); ++i) {
            const TQRPoint p = screen(pixels[i]);
            script.Move(p.x, p.y).Wait(2);
        }
        fBackEnd->SetScript(script.Up());
        TQRPoint local = start;
        // TakeClick wants the point in the part's own coordinates, so the screen point is
        // converted back.
        Editor().ScreenToLocalPoint(local);
        EXPECT_EQ(Editor().TakeClick(local, modifiers), kGWClickTaken);
        fApplication->RunQueue();
        // A tool without a tracker leaves the release to come.
        fBackEnd->Pump(0);
        EXPECT_TRUE(fBackEnd->Finish());
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
    }
    void Click(const TQRPoint& pixel, uint32 modifiers = 0) { Drag({pixel}, modifiers); }
    void UndoRedo(int32 command)
    {
        Editor().DoCommand(command);
        fApplication->RunQueue();
    }
    void Key(int16 character, bool shift = false, bool alt = false)
    {
        TQREvent event;
        event.number = kQREventKeyDown;
        event.charCode = character;
        event.modifiers[kQRModifierShift] = shift;
        event.modifiers[kQRModifierOption] = alt;
        EXPECT_TRUE(Editor().HandleKeyDown(event));
        fApplication->RunQueue();
    }
    void Choose(TQRFourCC popup, TQRFourCC code)
    {
        auto& part = Part<TGWTextPopupPart>(popup);
        // The popup's value is set first and then reported with NotifyActivated, so the window
        // hears of the choice through the control and is not called directly.
        part.SetAction(int32(code), false);
        part.NotifyActivated();
        fApplication->RunQueue();
    }
    void SetTool(TQRFourCC code) { Choose(kVLPartToolChoice, code); }
    // The window's bytes as they would be saved, decoded.
    std::vector<uint32> Saved(bool& onePlane, uint32* planes = nullptr)
    {
        int32 size = 0;
        uint8* data = fWindow->GetResourceData(size);
        EXPECT_NE(data, nullptr);
        // The plane count is read from the raw bytes, which are freed a few lines further on; the
        // decoded picture no longer tells it.
        if (planes)
            *planes = PlaneCount(data);
        TQRCountedPtr<TQROffscreen> decoded;
        VLDecodeUIImage(data, size, onePlane, decoded);
        QRMemMgr::Free(data);
        const TQRPixelMap& map = *decoded->GetPixelMap();
        // Unlike Shown, this keeps the top byte, so the saved transparency can be compared too.
        return Pixels(map.width, map.height, [&](int32 x, int32 y) { return map.Row32(y)[x]; });
    }
    std::vector<uint32> Saved()
    {
        bool onePlane = false;
        return Saved(onePlane);
    }
    // Puts the blocks on the clipboard as another program would.
    void PutOnClipboard(const std::string& dib, bool withBitmap = false, uint32 bitmapPixel = 0)
    {
        ASSERT_TRUE(QRShim::OpenClipboard(QRGetMarkerWindow()));
        // As in Win32, emptying the clipboard also makes the caller its owner, and this must come
        // before any SetClipboardData.
        QRShim::EmptyClipboard();
        if (withBitmap) {
            std::vector<uint32> rows(4 * 2, bitmapPixel);
            QRShim::BITMAPINFOHEADER header{};
            header.biSize = sizeof header;
            header.biWidth = 4;
            // A negative height means that the rows run from the top down. The bitmap is 4 x 2
            // with all pixels alike, so a paste that took it can be told by its eight equal
            // pixels.
            header.biHeight = -2;
            header.biPlanes = 1;
            header.biBitCount = 32;
            header.biCompression = QRShim::BI_RGB;
            QRShim::HBITMAP bitmap =
                QRShim::CreateDIBitmap(QRShim::GetDC(nullptr), &header, QRShim::CBM_INIT, rows.data(),
                                       reinterpret_cast<QRShim::BITMAPINFO*>(&header), QRShim::DIB_RGB_COLORS);
            ASSERT_NE(bitmap, nullptr);
            QRShim::SetClipboardData(QRShim::CF_BITMAP, bitmap);
        }
        if (!dib.empty()) {
            // Clipboard memory has to be a movable global block. It is unlocked before it is
            // handed over, and from then on it belongs to the clipboard, so it is not freed here.
            QRShim::HGLOBAL block = QRShim::GlobalAlloc(QRShim::GMEM_MOVEABLE, dib.size());
            std::memcpy(QRShim::GlobalLock(block), dib.data(), dib.size());
            QRShim::GlobalUnlock(block);
            QRShim::SetClipboardData(QRShim::CF_DIB, block);
        }
        QRShim::CloseClipboard();
    }

    // 0xRRGGBB on the screen at a point of the part.
    uint32 PixelOf(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToScreenPoint(local);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(local, rgb));
        return rgb;
    }

};

uint32 Shift()
{
    return 1u << kQRModifierShift;
}

uint32 Alt()
{
    return 1u << kQRModifierOption;
}

uint32 DoubleClick()
{
    const uint8 none[8] = {};
    // No modifier key is held, and the click count is 2.
    return GWPackModifiers(none, 2);
}

// ---- Pixel tools --------------------------------------------------------------------------

TEST_F(VLUIImageEditorTest, APencilDragLeavesAnUnbrokenLineAClickOnePixelAndUndoRestoresTheStroke)
{
    Open(WhiteImage(32, 16));
    const std::vector<uint32> white = Shown();
    // Four jumps of several pixels at once.
    Drag({{1, 1}, {9, 4}, {20, 10}, {30, 14}});
    // Each jump is wider than it is high, so an unbroken line has at least one pixel in every
    // column from 1 to 30. Dots at the reported points alone would leave columns empty.
    for (int32 x = 1; x <= 30; ++x) {
        int32 inked = 0;
        for (int32 y = 0; y < 16; ++y)
            inked += At(x, y) == kBlack;
        EXPECT_GE(inked, 1) << "column " << x << " of the stroke";
    }
    EXPECT_EQ(At(0, 0), kWhite);
    EXPECT_EQ(At(31, 15), kWhite);
    EXPECT_EQ(Count(), 1);
    const std::vector<uint32> stroked = Shown();
    UndoRedo(kGWCmdUndo);
    EXPECT_EQ(Shown(), white) << "the stroke's rectangle restored";
    // The count goes down again on undo, because the history stands where it stood when the
    // picture was opened.
    EXPECT_EQ(Count(), 0) << "back at the content read";
    UndoRedo(kGWCmdRedo);
    EXPECT_EQ(Shown(), stroked);
    EXPECT_EQ(Count(), 1);

    Click({5, 12});
    EXPECT_EQ(At(5, 12), kBlack);
    EXPECT_EQ(At(4, 12), kWhite);
    EXPECT_EQ(At(6, 12), kWhite);
    EXPECT_EQ(At(5, 11), kWhite);
    EXPECT_EQ(At(5, 13), kWhite);
    std::vector<uint32> saved = Saved();
    EXPECT_EQ(saved[12 * 32 + 5], 0xFF000000u) << "saved black and opaque";
}

TEST_F(VLUIImageEditorTest, AnEraserDoubleClickErasesAllAsOneStepAndTheBucketFillsFourConnected)
{
    // A diagonal of black from (0, 5) to (5, 0): the corner above it touches the rest only at
    // corners.
    Open(OpaqueImage(8, 8, Pixels(8, 8, [](int32 x, int32 y) { return x + y == 5 ? 0xFF000000u : 0xFFFFFFFFu; })));
    const std::vector<uint32> before = Shown();
    SetTool('Buck');
    Editor().SetInkColor(kRed);
    Click({0, 0});
    for (int32 y = 0; y < 8; ++y)
        for (int32 x = 0; x < 8; ++x) {
            // Pixels with x + y below 5 form the corner that was clicked. A fill that also went
            // through diagonal neighbours would slip between the black pixels and colour the far
            // side.
            const uint32 expected = x + y < 5 ? 0xFF0000u : x + y == 5 ? kBlack : kWhite;
            EXPECT_EQ(At(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(Count(), 1);
    // On its own colour the bucket leaves no step.
    const uint32 steps = Editor().GetHistoryCount();
    Click({1, 1});
    EXPECT_EQ(Editor().GetHistoryCount(), steps);
    EXPECT_EQ(Count(), 1);
    UndoRedo(kGWCmdUndo);
    EXPECT_EQ(Shown(), before);

    SetTool('Eras');
    Editor().SetEraseColor({0, 0, 0xFFFF});
    // A single click would erase around the point only; the click count of 2 clears all 64 pixels
    // to the erase colour.
    Click({3, 3}, DoubleClick());
    EXPECT_EQ(Shown(), std::vector<uint32>(64, 0x0000FFu));
    UndoRedo(kGWCmdUndo);
    EXPECT_EQ(Shown(), before) << "one undo for the whole picture";
}

TEST_F(VLUIImageEditorTest, TheDropperSetsInkOrWithShiftEraseAndTheColourControlsFollow)
{
    Open(OpaqueImage(4, 1, {0xFF102030, 0xFFA0B0C0, 0xFFFFFFFF, 0xFF000000}));
    SetTool('Drop');
    Click({0, 0});
    TQRRGB48 ink;
    // The colour is read from the control as well as from the part, since the dropper changes the
    // part and the window has to pass it on.
    Part<TGWColorPart>(kVLPartInkColor).GetColorValue(ink);
    EXPECT_EQ(VLPixelOfColor(Editor().GetInkColor()) & kQRColorMask, 0x102030u);
    EXPECT_EQ(VLPixelOfColor(ink) & kQRColorMask, 0x102030u);
    // Shift is held down on the back end's keyboard here, while the click itself carries no
    // modifiers.
    fBackEnd->Key(kQRKeyShift, true);
    Click({1, 0});
    fBackEnd->Key(kQRKeyShift, false);
    TQRRGB48 erase;
    Part<TGWColorPart>(kVLPartEraseColor).GetColorValue(erase);
    EXPECT_EQ(VLPixelOfColor(Editor().GetEraseColor()) & kQRColorMask, 0xA0B0C0u);
    EXPECT_EQ(VLPixelOfColor(erase) & kQRColorMask, 0xA0B0C0u);
    EXPECT_EQ(VLPixelOfColor(Editor().GetInkColor()) & kQRColorMask, 0x102030u) << "ink kept";
    // And a colour chosen in the control reaches the part.
    Part<TGWColorPart>(kVLPartInkColor).SetColorValue(kRed);
    // Setting the value alone is not enough for the part to follow; the control has to report it.
    Part<TGWColorPart>(kVLPartInkColor).NotifyActivated();
    EXPECT_EQ(VLPixelOfColor(Editor().GetInkColor()) & kQRColorMask, 0xFF0000u);
}

TEST_F(VLUIImageEditorTest, ZoomClicksDoubleAndHalveWithinTheLimitsAndTheRatioFollows)
{
    Open(WhiteImage(10, 6));
    SetTool('Zoom');
    auto size = [&] {
        TQRPoint s;
        Editor().GetSize(s);
        return s;
    };
    auto ratio = [&] {
        return std::string(Part<TGWStaticTextPart>(kVLPartZoomRatio).GetText().Buffer());
    };
    Click({1, 1});
    EXPECT_EQ(Editor().GetZoom(), 2.0f);
    Click({1, 1});
    EXPECT_EQ(Editor().GetZoom(), 4.0f);
    // The part's size is the picture's size times the zoom: 10 x 6 pixels at 4 give 40 x 24.
    EXPECT_EQ(size().x, 40);
    EXPECT_EQ(size().y, 24);
    EXPECT_EQ(ratio(), "4:1");
    Click({1, 1}, Shift());
    EXPECT_EQ(Editor().GetZoom(), 2.0f);
    // Twelve halvings from 2 would go far below the smallest zoom, so the value must stop exactly
    // at the limit.
    for (int32 i = 0; i < 12; ++i)
        Click({0, 0}, Shift());
    EXPECT_EQ(Editor().GetZoom(), kVLPixelMinZoom);
    Editor().SetZoom(0.25f);
    // One halving to an eighth and one doubling return to a quarter, which reads "1:4"; below 1
    // the ratio is turned round.
    Click({0, 0}, Shift());
    Click({0, 0});
    EXPECT_EQ(ratio(), "1:4");
    for (int32 i = 0; i < 12; ++i)
        Click({0, 0});
    EXPECT_EQ(Editor().GetZoom(), kVLPixelMaxZoom);
    // 640 is the width of 10 at the largest zoom, which is 64.
    EXPECT_EQ(size().x, 640);
}

// ---- Selections ---------------------------------------------------------------------------

TEST_F(VLUIImageEditorTest, AMarqueeDraggedBackPastItsStartCoversBothEndsAndAClickEmptiesIt)
{
    Open(WhiteImage(16, 16));
    SetTool('SelT');
    Drag({{5, 5}, {8, 7}, {6, 6}, {2, 3}});
    // The rectangle spans the pixel pressed and the last one reached, both included; right and
    // bottom lie one past the last pixel. From (5, 5) back to (2, 3) that is 2 to 6 across and 3
    // to 6 down, and the farther point (8, 7) on the way leaves no trace.
    EXPECT_EQ(Editor().GetSelection(), (TQRRect{2, 3, 6, 6}));
    Click({12, 12});
    EXPECT_TRUE(Editor().GetSelection().IsEmpty());
}

// A picture whose every pixel is told apart by its place.
std::vector<uint32> Numbered(int32 w, int32 h)
{
    // Red holds x and green holds y, so the pixel from (3, 2) is 0xFF030240 and can be recognised
    // wherever it is moved.
    return Pixels(w, h, [](int32 x, int32 y) { return 0xFF000000u | uint32(x) << 16 | uint32(y) << 8 | 0x40u; });
}

TEST_F(VLUIImageEditorTest, ALiftedSelectionMovesCopiesWithAltStampsAndUndoesStepByStep)
{
    Open(OpaqueImage(12, 12, Numbered(12, 12)));
    const std::vector<uint32> before = Shown();
    SetTool('SelT');
    Drag({{2, 2}, {4, 4}});
    ASSERT_EQ(Editor().GetSelection(), (TQRRect{2, 2, 5, 5}));
    // Pressing inside the selection lifts it instead of starting a new one. The pointer goes from
    // x 3 to x 6, so the rectangle moves by 3.
    Drag({{3, 3}, {5, 3}, {6, 3}});
    EXPECT_EQ(Editor().GetSelection(), (TQRRect{5, 2, 8, 5}));
    EXPECT_TRUE(Editor().HasFloating());
    EXPECT_EQ(At(2, 2), kWhite) << "the hole in the erase colour";
    // Floating pixels are asked for by their present place in the picture: (5, 2) now holds what
    // came from (2, 2).
    EXPECT_EQ(Editor().FloatingPixel(5, 2) & kQRColorMask, before[2 * 12 + 2]);
    // A change of tool drops the pixels where they float.
    SetTool('Pncl');
    EXPECT_FALSE(Editor().HasFloating());
    EXPECT_EQ(At(5, 2), before[2 * 12 + 2]);
    EXPECT_EQ(At(7, 4), before[4 * 12 + 4]);
    // The drop and the lift are two steps, so the first undo leaves the pixels floating again and
    // the second puts them back where they came from.
    UndoRedo(kGWCmdUndo);
    UndoRedo(kGWCmdUndo);
    EXPECT_EQ(Shown(), before) << "drop and lift undone";
    EXPECT_EQ(Editor().GetSelection(), (TQRRect{2, 2, 5, 5}));

    // Alt at the press leaves the pixels where they were; Alt with floating pixels stamps.
    SetTool('SelT');
    // The pointer moves down by 4, from 3 to 7, and the rectangle's top goes from 2 to 6.
    Drag({{3, 3}, {3, 6}, {3, 7}}, Alt());
    EXPECT_EQ(At(2, 2), before[2 * 12 + 2]) << "copied, not cut";
    EXPECT_EQ(Editor().GetSelection(), (TQRRect{2, 6, 5, 9}));
    // The right arrow with Alt leaves a copy at the old place and moves the floating pixels on by
    // one.
    Key(29, false, true);
    EXPECT_EQ(At(2, 6), before[2 * 12 + 2]) << "stamped where it was";
    EXPECT_EQ(Editor().GetSelection(), (TQRRect{3, 6, 6, 9}));
    SetTool('Pncl');
    EXPECT_EQ(At(3, 6), before[2 * 12 + 2]);
    EXPECT_EQ(At(2, 2), before[2 * 12 + 2]);
}

TEST_F(VLUIImageEditorTest, ShiftArrowsStopAtTheEdgesAndASelectionPartlyOffThePictureDropsOnlyInside)
{
    Open(OpaqueImage(6, 6, Numbered(6, 6)));
    const std::vector<uint32> before = Shown();
    SetTool('SelT');
    Drag({{0, 4}, {1, 5}});
    ASSERT_EQ(Editor().GetSelection(), (TQRRect{0, 4, 2, 6}));
    // Shift with an arrow moves an edge of the selection and lifts nothing. Left and bottom
    // already lie on the picture's border, so these two keys change nothing, while the up arrow
    // below takes the top from 4 to 3.
    Key(28, true);
    Key(31, true);
    EXPECT_EQ(Editor().GetSelection(), (TQRRect{0, 4, 2, 6})) << "left edge at 0, bottom at the height";
    Key(30, true);
    EXPECT_EQ(Editor().GetSelection(), (TQRRect{0, 3, 2, 6}));
    // Moved by the arrows past the right edge, then dropped.
    for (int32 i = 0; i < 5; ++i)
        Key(29);
    EXPECT_EQ(Editor().GetSelection(), (TQRRect{5, 3, 7, 6}));
    SetTool('Pncl');
    // Column 0 of the selection lands in column 5 of the picture. Its other column would land in
    // column 6, which does not exist, and has to be left out, not written into the next row.
    EXPECT_EQ(At(5, 3), before[3 * 6 + 0]);
    EXPECT_EQ(At(5, 5), before[5 * 6 + 0]);
    EXPECT_EQ(At(0, 3), kWhite);
    EXPECT_EQ(At(1, 5), kWhite);
    EXPECT_EQ(At(4, 4), before[4 * 6 + 4]) << "nothing else touched";
}

TEST_F(VLUIImageEditorTest, LiftedPixelsSurviveADisplaySwitchAndASave)
{
    Open(OpaqueImage(8, 8, Numbered(8, 8)));
    const std::vector<uint32> before = Shown();
    SetTool('SelT');
    Drag({{1, 1}, {2, 2}});
    // The pointer moves by (4, 1), so the pixel from (1, 1) floats at (5, 2) and the one from (2,
    // 2) at (6, 3). Both are looked for in the composite and in the saved bytes.
    Drag({{1, 1}, {4, 1}, {5, 2}});
    ASSERT_TRUE(Editor().HasFloating());
    Choose(kVLPartDisplayChoice, kVLDisplayComposite);
    EXPECT_TRUE(Editor().IsViewOnly());
    EXPECT_EQ(At(5, 2), before[1 * 8 + 1]) << "in the composite";
    Choose(kVLPartDisplayChoice, kVLDisplayImage);
    // The bytes have to include pixels that still float; the picture underneath has only the hole
    // until they are dropped.
    const std::vector<uint32> saved = Saved();
    EXPECT_EQ(saved[2 * 8 + 5] & kQRColorMask, before[1 * 8 + 1]);
    EXPECT_EQ(saved[3 * 8 + 6] & kQRColorMask, before[2 * 8 + 2]);
    EXPECT_EQ(saved[1 * 8 + 1] & kQRColorMask, kWhite);

    // Saved while still floating over the mask: the saved mask holds them too.
    Choose(kVLPartDisplayChoice, kVLDisplayMask);
    Editor().SetSelection({0, 0, 2, 2}, false);
    // The 2 x 2 block of the mask moves right by 3. Black in the mask is opaque and white
    // transparent, so the hole turns pixel 0 transparent while pixel 3 stays opaque.
    Drag({{0, 0}, {3, 0}});
    bool onePlane = false;
    const std::vector<uint32> masked = Saved(onePlane);
    EXPECT_EQ(masked[0] >> 24, 0u) << "the hole is white in the mask: transparent";
    EXPECT_EQ(masked[3] >> 24, 0xFFu) << "the black mask pixels moved keep it opaque";
}

// ---- The window ---------------------------------------------------------------------------

TEST_F(VLUIImageEditorTest, TheCompositeTakesAlphaFromTheMaskAndSplitFitsTheOtherPicture)
{
    Open(ImageTest::PlanarImage(2, 1, {0x80112233, 0xFF445566}));
    TQRCountedPtr<TQROffscreen> composite;
    fWindow->MakeComposite(composite);
    EXPECT_EQ(composite->GetPixelMap()->Row32(0)[0], 0x80112233u);
    EXPECT_EQ(composite->GetPixelMap()->Row32(0)[1], 0xFF445566u) << "a black mask is opaque";
    // The mask is the inverse of the alpha: 0xFF - 0x80 = 0x7F in all three components.
    EXPECT_EQ(fWindow->GetMask()->GetPixelMap()->Row32(0)[0] & kQRColorMask, 0x7F7F7Fu);
    // The mask pixel comes first, the image pixel second. The top bytes of both are ignored, and
    // the result's alpha comes from the mask's colour: black gives 0xFF, white gives 0.
    EXPECT_EQ(VLCompositePixel(0xFF000000, 0x00ABCDEF), 0xFFABCDEFu);
    EXPECT_EQ(VLCompositePixel(0xFFFFFFFF, 0xFFABCDEF), 0x00ABCDEFu);

    struct TCase {
        TQRFourCC target;
        int32 width;
        uint32 imageAtNew;
        uint32 maskAtNew;
    };
    // A wider picture split into one side: the other side grows with an opaque mask or a
    // white image.
    for (const TCase& c : {TCase{kVLDisplayImage, 3, 0x010203, 0x000000}, TCase{kVLDisplayMask, 3, kWhite, 0xFEFEFE}}) {
        SCOPED_TRACE(c.target);
        Open(WhiteImage(2, 1));
        // The third pixel is the one beyond the old width of 2. Its alpha 0x01 becomes 0xFEFEFE
        // when the mask is the target; when the image is, its colour is taken and the mask is
        // filled with opaque black there.
        std::vector<uint32> pixels = {0xFF010203, 0xFF010203, 0x01010203};
        TQRPixelMap map;
        // A row of three 32-bit pixels takes 12 bytes. The map refers to the vector's memory,
        // which therefore has to outlive the split.
        map.Set(pixels.data(), 12, 3, 1, 32, 32, 4, true, kQRPixelFormatPlain);
        fWindow->SplitPixels(map, c.target);
        EXPECT_EQ(fWindow->GetImage()->GetWidth(), 3);
        EXPECT_EQ(fWindow->GetMask()->GetWidth(), 3);
        EXPECT_EQ(fWindow->GetImage()->GetPixelMap()->Row32(0)[2] & kQRColorMask, c.imageAtNew);
        EXPECT_EQ(fWindow->GetMask()->GetPixelMap()->Row32(0)[2] & kQRColorMask, c.maskAtNew);
        fDocuments.back()->CloseAllWindows();
    }
}

TEST_F(VLUIImageEditorTest, TheSizeFieldsCropOrWidenWithWhiteAndRefuseSizesTheLoaderWouldNot)
{
    Open(OpaqueImage(4, 2, Numbered(4, 2)));
    auto& width = Part<TGWEditTextPart>(kVLPartImageWidth);
    auto& height = Part<TGWEditTextPart>(kVLPartImageHeight);
    EXPECT_EQ(width.GetIntValue(), 4);
    EXPECT_EQ(height.GetIntValue(), 2);
    width.SetIntValue(2);
    width.NotifyActivated();
    EXPECT_EQ(fWindow->GetImage()->GetWidth(), 2);
    EXPECT_EQ(Saved()[1], Numbered(4, 2)[1]) << "the left side kept";
    const int32 counted = Count();
    EXPECT_GT(counted, 0);
    width.SetIntValue(3);
    width.NotifyActivated();
    // At a width of 3, indexes 2 and 5 are the last column of both rows. The column cut off before
    // does not come back.
    const std::vector<uint32> widened = Saved();
    EXPECT_EQ(widened[2], 0xFFFFFFFFu) << "a white, opaque column";
    EXPECT_EQ(widened[5], 0xFFFFFFFFu);
    // A refused size puts the old number back into the field, so the field and the picture go on
    // agreeing.
    for (int32 bad : {0, -3, 1 << 26}) {
        height.SetIntValue(bad);
        height.NotifyActivated();
        EXPECT_EQ(height.GetIntValue(), 2) << bad;
        EXPECT_EQ(fWindow->GetImage()->GetHeight(), 2) << bad;
    }
    // Each side alone is moderate, but together they make 2^30 pixels, so the limit has to look at
    // the product.
    EXPECT_FALSE(fWindow->ResizeImage(1 << 15, 1 << 15)) << "beyond the image limit";
}

TEST_F(VLUIImageEditorTest, ThreePlanesStayThreeTransparencyIsKeptAndTheFormCommandsCountAChange)
{
    // A new resource: the white, opaque 32 x 32 image of 64 bytes.
    TVLEditorDescriptor* descriptor = VLFindEditorDescriptor(kQRTypeUIImage);
    EXPECT_TRUE(descriptor->CanCreate());
    int32 newSize = 0;
    uint8* fresh = descriptor->NewResourceData(newSize);
    TQRResourceStream expected;
    VLNewUIImageData(expected);
    ASSERT_EQ(newSize, 64);
    EXPECT_EQ(std::memcmp(fresh, expected.GetData(), 64), 0);
    QRMemMgr::Free(fresh);

    Open(WhiteImage(3, 2));
    // Starts with the opposite of the expected value, so a decoder that left it unset would be
    // noticed.
    bool onePlane = true;
    uint32 planes = 0;
    Saved(onePlane, &planes);
    EXPECT_EQ(planes, 3u);
    EXPECT_FALSE(onePlane);

    Open(ImageTest::PlanarImage(2, 1, {0x40FF0000, 0xFF00FF00}));
    std::vector<uint32> saved = Saved(onePlane, &planes);
    // A fourth plane is written once a pixel is not opaque; the white image above was saved with
    // three.
    EXPECT_EQ(planes, 4u);
    EXPECT_EQ(saved, (std::vector<uint32>{0x40FF0000, 0xFF00FF00}));
    EXPECT_EQ(Count(), 0);
    fWindow->DoCommand(kVLCmdOnePlaneForm);
    EXPECT_TRUE(fWindow->IsOnePlane());
    EXPECT_EQ(Count(), 1);
    // One plane has room for transparency only, so each pixel is read back as black with its old
    // alpha: 0x40FF0000 becomes 0x40000000.
    saved = Saved(onePlane, &planes);
    EXPECT_TRUE(onePlane);
    EXPECT_EQ(planes, 1u);
    EXPECT_EQ(saved, (std::vector<uint32>{0x40000000, 0xFF000000})) << "colours lost, transparency kept";
    fWindow->DoCommand(kVLCmdColorForm);
    EXPECT_FALSE(fWindow->IsOnePlane());
}

TEST_F(VLUIImageEditorTest, APasteTakesTheDIBsPixelsWithEachDepthAndFallsBackToTheBitmap)
{
    // Rows of 2 x 2 pixels: bottom row first for positive heights.
    const std::string rows24 = std::string("\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8) + std::string("\x00\x00\x00\xFF\xFF\xFF\x00\x00", 8);
    const std::string rows32 = std::string("\x01\x02\x03\x80\x04\x05\x06\x90\x07\x08\x09\xA0\x0A\x0B\x0C\xB0", 16);
    std::string table(256 * 4, '\0');
    // Entry 1 of the table starts at byte 4 and is stored blue first, so 30 20 10 means 0x102030.
    // With the used count 0, an 8-bit picture has all 256 entries, and the pixels start after 1024
    // bytes of table.
    table.replace(4, 4, "\x30\x20\x10\x00", 4);
    const std::string rows8 = std::string("\x01\x00\x00\x00", 4);
    struct TCase {
        const char* what;
        TQRFourCC mode;
        std::string dib;
        std::vector<uint32> pixels;
    };
    const TCase cases[] = {
        {"24 bits bottom-up in the mask", kVLDisplayMask, DIB(2, 2, 24, 0, rows24),
         {0xFF000000, 0x00000000, 0x00000000, 0xFF000000}},
        {"32 bits top-down keeps the fourth byte", kVLDisplayImage, DIB(2, -2, 32, 0, rows32),
         {0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A}},
        {"8 bits with a table of 256 for 0", kVLDisplayImage, DIB(1, 1, 8, 0, table + rows8), {0xFF102030}},
        {"a header of 124 bytes", kVLDisplayImage, DIB(1, 1, 24, 0, std::string("\x11\x22\x33\x00", 4), 124),
         {0xFF332211}},
        {"a block shorter than it says falls back to the bitmap", kVLDisplayImage, DIB(2, 2, 32, 0, rows32.substr(0, 12)),
         std::vector<uint32>(8, 0xFF405060)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Open(WhiteImage(3, 3));
        Choose(kVLPartDisplayChoice, c.mode);
        SetTool('Pncl');
        // Leaves one step in the history, so that its being emptied by the paste can be seen.
        Click({0, 0});
        ASSERT_EQ(Editor().GetHistoryCount(), 1u);
        // The bitmap is put there in every case, so the first four also show that the DIB is
        // preferred when it can be read. The last one has 12 of its 16 bytes, and the 4 x 2 bitmap
        // is taken instead.
        PutOnClipboard(c.dib, true, 0xFF405060);
        const int32 before = Count();
        fWindow->DoCommand(kGWCmdPaste);
        EXPECT_EQ(Count(), before + 1);
        EXPECT_EQ(Editor().GetHistoryCount(), 0u) << "a paste ends the pixel steps";
        // The 32-bit pixels' fourth bytes are alpha: the mask says what is opaque.
        std::vector<uint32> expected = c.pixels;
        // This holds for the 32-bit case alone. The values show the DIB's fourth bytes, but the
        // loop below makes every image case opaque, because pasting into the image leaves the mask
        // as it was.
        if (c.dib.size() > 40 && c.mode == kVLDisplayImage && c.pixels.size() == 4)
            expected = {0x80030201, 0x90060504, 0xA0090807, 0xB00C0B0A};
        // The image pasted alone keeps the old mask: opaque.
        if (c.mode == kVLDisplayImage)
            for (uint32& p : expected)
                p |= kQRAlphaMask;
        const std::vector<uint32> saved = Saved();
        if (c.mode == kVLDisplayMask) {
            ASSERT_EQ(saved.size(), 4u);
            // Only the alpha is compared, since this paste went into the mask and the image's
            // colours are not at issue.
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ(saved[i] >> 24, expected[i] >> 24) << i;
        } else {
            EXPECT_EQ(saved, expected);
        }
        fDocuments.back()->CloseAllWindows();
    }
}

TEST_F(VLUIImageEditorTest, AClipboardThatCannotOpenOrHoldsNothingUsableChangesNothing)
{
    Open(WhiteImage(3, 3));
    // A width of 0 makes the block unusable, and no bitmap is supplied to fall back on.
    PutOnClipboard(DIB(0, 1, 32, 0, std::string(4, '\0')));
    fWindow->DoCommand(kGWCmdPaste);
    EXPECT_EQ(Count(), 0);
    PutOnClipboard(DIB(1, 1, 32, 0, std::string(4, '\0')));
    // The test itself holds the clipboard open, so the window's own attempts to open it for the
    // paste and the copy fail. Neither may change the picture or count anything.
    ASSERT_TRUE(QRShim::OpenClipboard(QRGetMarkerWindow()));
    fWindow->DoCommand(kGWCmdPaste);
    fWindow->DoCommand(kGWCmdCopy);
    QRShim::CloseClipboard();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(fWindow->GetImage()->GetWidth(), 3);
}

TEST_F(VLUIImageEditorTest, CopyPutsABottomUpDIBAndATopDownBitmapThatPasteBackTheSame)
{
    Open(ImageTest::PlanarImage(2, 2, {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}));
    fWindow->DoCommand(kGWCmdCopy);
    ASSERT_TRUE(QRShim::OpenClipboard(QRGetMarkerWindow()));
    auto* block = static_cast<QRShim::HGLOBAL>(QRShim::GetClipboardData(QRShim::CF_DIB));
    ASSERT_NE(block, nullptr);
    const auto* bytes = static_cast<const uint8*>(QRShim::GlobalLock(block));
    QRShim::BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 2);
    EXPECT_EQ(header.biHeight, 2);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 32);
    EXPECT_EQ(header.biCompression, QRShim::BI_RGB);
    // Two rows of two pixels with 4 bytes each.
    EXPECT_EQ(header.biSizeImage, 16u);
    // 3780 pixels per metre are about 96 per inch (3780 * 0.0254 = 96.01).
    EXPECT_EQ(header.biXPelsPerMeter, 3780);
    EXPECT_EQ(header.biYPelsPerMeter, 3780);
    EXPECT_EQ(header.biClrUsed, 0u);
    uint32 first = 0;
    // The pixels follow the 40-byte header directly. A positive height stores the bottom row
    // first, so the first pixel is the one at (0, 1).
    std::memcpy(&first, bytes + 40, 4);
    EXPECT_EQ(first & kQRColorMask, 0x070809u) << "the bottom row first";
    QRShim::GlobalUnlock(block);
    QRShim::HANDLE bitmap = QRShim::GetClipboardData(QRShim::CF_BITMAP);
    ASSERT_NE(bitmap, nullptr);
    QRShim::BITMAPINFOHEADER query{};
    query.biSize = sizeof query;
    query.biWidth = 2;
    // The negative height asks GetDIBits for the rows from the top down, so rows[0] is the top
    // left pixel. Its return value is the number of rows copied.
    query.biHeight = -2;
    query.biPlanes = 1;
    query.biBitCount = 32;
    uint32 rows[4] = {};
    EXPECT_EQ(QRShim::GetDIBits(QRShim::GetDC(nullptr), static_cast<QRShim::HBITMAP>(bitmap), 0, 2, rows,
                                reinterpret_cast<QRShim::BITMAPINFO*>(&query), QRShim::DIB_RGB_COLORS),
              2);
    EXPECT_EQ(rows[0] & kQRColorMask, 0x010203u) << "the top row first";
    QRShim::CloseClipboard();
}

// ---- Import -------------------------------------------------------------------------------

class VLUIImageImportTest : public VLUIImageEditorTest {
protected:
    // The import with the id typed (none: cancelled); what it threw, 0 when nothing.
    int32 Import(const char* id)
    {
        // The id goes into the field once the dialog is up.
        fBackEnd->SetPredicate("asked", [this, id]() {
            // The condition is tried while the dialog comes up and holds once the modal part has
            // its id field. The id is set at that moment, so the key that follows finds it in
            // place.
            TGWLeafPart* modal = fLayer->GetModalPart();
            IGWPart* field = modal ? modal->FindPartByID(kVLPartCICNID) : nullptr;
            auto* text = field ? dynamic_cast<TGWEditTextPart*>(field->GetLeafPart()) : nullptr;
            if (!text)
                return false;
            if (id)
                text->SetIntValue(std::stoi(id));
            return true;
        });
        TQRScript script;
        script.Until("asked").Key(id ? "Return" : "Escape");
        fBackEnd->SetScript(script);
        int32 thrown = 0;
        try {
            // The command does not return before the dialog is closed, so the script that answers
            // it has to be set beforehand.
            fWindow->DoCommand(kVLCmdImportCICN);
        } catch (const TQRException& exception) {
            thrown = exception.GetCode();
        }
        EXPECT_TRUE(fBackEnd->Finish());
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
        // The code is returned, not checked here, since the cases expect either 0 or an error; 0
        // covers a cancel and an unknown id as well.
        return thrown;
    }
};

TEST_F(VLUIImageImportTest, AnIconOfTheDocumentReplacesBothPicturesAndABadOneLeavesThemAlone)
{
    const std::string icon =
        ImageTest::Header(0, 2, 1, 4) + std::string("\x10\x20\x30\x40\x50\x60\x00\xFF", 8);
    // 11030 is also a menu mark of the program: the document's own comes first.
    Open(WhiteImage(3, 3), {{kQRTypeColorIcon, 11030, icon}, {kQRTypeColorIcon, 4000, ImageTest::Header(0, 9, 9, 4)}});
    const std::vector<uint32> white = Saved();
    // A cancel, an id of 0 and an id that is not there all end without an error and without a
    // change.
    EXPECT_EQ(Import(nullptr), 0);
    EXPECT_EQ(Import("0"), 0);
    EXPECT_EQ(Import("4321"), 0) << "no such icon";
    EXPECT_EQ(Count(), 0);
    // The header of icon 4000 announces 9 x 9 pixels in four planes but no plane follows. The
    // failure must come before either picture is replaced.
    EXPECT_EQ(Import("4000"), kQRErrInternal) << "planes missing";
    EXPECT_EQ(Saved(), white) << "the pictures as they were";
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Import("11030"), 0);
    EXPECT_EQ(Count(), 1);
    // The planes are 10 20, 30 40, 50 60 and 00 FF, so the colours are 0x103050 and 0x204060. The
    // fourth plane counts the other way round from alpha: 00 gives an opaque pixel and FF a
    // transparent one.
    EXPECT_EQ(Saved(), (std::vector<uint32>{0xFF103050, 0x00204060}));
    EXPECT_EQ(Part<TGWEditTextPart>(kVLPartImageWidth).GetIntValue(), 2);
}

// ---- Pictures -----------------------------------------------------------------------------

TEST_F(VLUIImageEditorTest, TheEditorAtFourZoomsAFloatingSelectionAndTheMaskForAPerson)
{
    // Red and white checks on a white image with a black mark at (2, 1).
    Open(ImageTest::PlanarImage(
        16, 12, Pixels(16, 12, [](int32 x, int32 y) { return (x / 4 + y / 4) % 2 ? 0xFFFF0000u : 0x80FFFFFFu; })));
    Click({2, 1});
    Editor().TargetChanged(true);
    const float zooms[] = {0.25f, 1, 4, 16};
    const char* names[] = {"uimage-zoom-quarter", "uimage-zoom-1", "uimage-zoom-4", "uimage-zoom-16"};
    for (int32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const float zoom = zooms[i];
        Editor().SetZoom(zoom);
        fLayer->DrawPending();
        WriteShot(names[i]);
        TQRPoint at = {int32(2 * zoom + zoom / 2), int32(1 * zoom + zoom / 2)};
        // At a quarter, four by four picture pixels share one screen pixel, so no single colour
        // can be expected there and the zoom is only drawn.
        if (zoom >= 1) {
            EXPECT_EQ(PixelOf(Editor(), at), 0x000000u) << "the pencil's pixel";
            const TQRPoint red = {int32(5 * zoom + zoom / 2), int32(1 * zoom + zoom / 2)};
            EXPECT_EQ(PixelOf(Editor(), red), 0xFF0000u);
        }
    }
    Editor().SetZoom(16);
    SetTool('SelT');
    // The red check at the top is lifted and moved over the white one beside it.
    Drag({{4, 0}, {7, 3}});
    // The check from (4, 0) to (7, 3) moves by (4, 1), the way from (5, 1) to (9, 2), and so comes
    // to lie at 8 to 12 across and 1 to 5 down.
    Drag({{5, 1}, {8, 2}, {9, 2}});
    ASSERT_TRUE(Editor().HasFloating());
    ASSERT_EQ(Editor().GetSelection(), (TQRRect{8, 1, 12, 5}));
    // The overlay pulses in from nothing.
    for (int32 i = 0; i < 4; ++i) {
        // The pulse follows the clock, so the time is moved on by 100 before each idle call; idle
        // calls at a standing clock would leave the overlay invisible.
        fBackEnd->SetNow(fBackEnd->Now() + 100);
        Editor().DoIdle(kGWIdleThrottled);
    }
    EXPECT_GT(Editor().GetPulsePhase(), 0.5f);
    fLayer->DrawPending();
    WriteShot("uimage-floating-selection");
    // The centre of picture pixel (9, 2) at zoom 16. Its red came from (5, 1), where the hole is
    // probed below.
    const uint32 floating = PixelOf(Editor(), {9 * 16 + 8, 2 * 16 + 8});
    EXPECT_GT(floating >> 16 & 0xFF, 0x50u) << "red under the overlay";
    EXPECT_LT(floating >> 16 & 0xFF, 0xF0u) << "darkened by it";
    EXPECT_LT(floating & 0xFF, 0x30u);
    EXPECT_EQ(PixelOf(Editor(), {5 * 16 + 8, 1 * 16 + 8}), 0xFFFFFFu) << "the hole";
    EXPECT_EQ(PixelOf(Editor(), {13 * 16 + 8, 2 * 16 + 8}), 0xFF0000u) << "outside the selection";
    Choose(kVLPartDisplayChoice, kVLDisplayMask);
    Editor().SetSelection({0, 0, 0, 0}, false);
    Editor().SetZoom(4);
    fLayer->DrawPending();
    WriteShot("uimage-mask");
    // The red checks are opaque (black), the white ones half transparent (grey).
    EXPECT_EQ(PixelOf(Editor(), {4 * 4 + 2, 0 + 2}), 0x000000u);
    // The white checks have the alpha 0x80, which the mask shows as 0xFF - 0x80 = 0x7F.
    EXPECT_EQ(PixelOf(Editor(), {0 + 2, 2 * 4 + 2}), 0x7F7F7Fu);
}

// ---- Helpers of the part ------------------------------------------------------------------

TEST(VLPixelEditPart, TheSeedFillStaysInsideItsWindowAndLeavesOtherColours)
{
    std::vector<uint32> pixels(6 * 3, 0xFFFFFFFF);
    pixels[1 * 6 + 2] = 0xFF000000;
    pixels[1 * 6 + 3] = 0xFF000000;
    TQRPixelMap map;
    map.Set(pixels.data(), 24, 6, 3, 32, 32, 4, true, kQRPixelFormatPlain);
    // The window's right and bottom are part of it here, unlike a selection's: columns 0 to 3 and
    // rows 0 to 2 are filled. The two black pixels stay, and the fill goes round them to reach the
    // last row.
    VLSeedFill(map, 0, 0, {0, 0, 3, 2}, 0x0000FF);
    for (int32 y = 0; y < 3; ++y)
        for (int32 x = 0; x < 6; ++x) {
            const bool black = y == 1 && (x == 2 || x == 3);
            const uint32 expected = black ? 0xFF000000 : x <= 3 ? 0xFF0000FF : 0xFFFFFFFF;
            EXPECT_EQ(pixels[size_t(y * 6 + x)], expected) << x << "," << y;
        }
    // Column 9 does not exist in a picture 6 wide, so the seed has to be checked before a pixel is
    // read.
    VLSeedFill(map, 9, 0, {0, 0, 3, 2}, 0x00FF00);
    EXPECT_EQ(pixels[0], 0xFF0000FFu) << "a seed outside does nothing";
}

TEST_F(VLUIImageEditorTest, AWindowWithoutItsPartsIsRefusedAndAnUndoPastASaveCountsAChange)
{
    // The window's class holding the pixel part alone, ahead of the data file.
    const std::string tree = "PCls {\r\n ClsN \"TVLUIImageEditorInterface\"\r\n PExt ''''\r\n RClN \"TGWWindoidPart\"\r\n"
                             " Wind {\r\n  PVrs 0\r\n  Chld {\r\n   PCls {\r\n    ClsN \"TVLPixelEditPart\"\r\n"
                             "    PExt ''''\r\n    RClN \"TGWLeafPart\"\r\n    Part {\r\n     PIDT 1229284468\r\n"
                             "     PVrs 0\r\n     }\r\n    }\r\n   }\r\n  CInN 1\r\n  WVrs 1\r\n  }\r\n }\r\n";
    {
        const std::string path = MakeFile("lacking.rsr", {{kGWTypeWindow, kVLUIImageWindowID, tree}});
        // Stands before the file object so that it is destroyed after it; the block ends before
        // Open, which needs the program's own window again.
        RestoreResourceChainTop chain;
        auto file = QRResourceTest::Open(path, false);
        ASSERT_TRUE(file->IsOnChain());
        TQRCountedPtr<TVLUIImageEditorInterface> window;
        try {
            VLLoadOwnPart(kVLUIImageEditorClassName, kGWTypeWindow, kVLUIImageWindowID, window, "test", __LINE__);
            ADD_FAILURE() << "a window was made";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
        }
        // A refused window must not be handed out half made: the reference stays empty.
        EXPECT_FALSE(window);
    }

    // The pixel steps count by where the history stood when the bytes were taken.
    Open(WhiteImage(8, 8));
    Click({1, 1});
    Click({2, 2});
    EXPECT_EQ(Count(), 2);
    int32 size = 0;
    // Taking the bytes makes the present history position the new zero point. The returned buffer
    // belongs to the caller, and since only the effect on the count matters here, it is freed at
    // once.
    QRMemMgr::Free(fEntry->GetEditor()->TakeResourceData(size));
    EXPECT_EQ(Count(), 0);
    UndoRedo(kGWCmdUndo);
    // The count is the distance from the taken position in either direction: one undo behind it is
    // a change just as one step past it would be.
    EXPECT_EQ(Count(), 1) << "the taken content is left";
    UndoRedo(kGWCmdRedo);
    EXPECT_EQ(Count(), 0) << "back at the taken content";
    EXPECT_EQ(At(2, 2), kBlack);
}

} // namespace
