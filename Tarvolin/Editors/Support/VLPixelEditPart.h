// The pixel edit part: one 32-bit picture shown enlarged by a zoom factor and edited with six
// tools (pencil, eraser, dropper, bucket, zoom, rectangular selection). A selection can be lifted
// into floating pixels, moved by mouse or arrow keys, copied with Alt and dropped back. Pixel
// changes are undoable steps in the part's own history; the part tells the next handler of
// its changes (20031, 20032), colours (20033, 20034) and zoom (20035).
#pragma once

#include "GWLeafPart.h"
#include "GWTracker.h"
#include "QRCountedPtr.h"
#include "QROffscreen.h"
#include "QRRGB48.h"
#include "QRRect.h"

#include <vector>

constexpr const char* kVLPixelEditPartClassName = "TVLPixelEditPart";

constexpr int32 kVLPixelToolNone = 0;
constexpr int32 kVLPixelToolPencil = 1;
constexpr int32 kVLPixelToolEraser = 2;
constexpr int32 kVLPixelToolDropper = 3;
constexpr int32 kVLPixelToolBucket = 4;
constexpr int32 kVLPixelToolZoom = 5;
constexpr int32 kVLPixelToolSelection = 6;

constexpr int32 kVLCmdPixelStroke = 23251;
constexpr int32 kVLCmdPixelDropper = 23252;
constexpr int32 kVLCmdPixelFill = 23253;
constexpr int32 kVLCmdPixelEraseAll = 23254;
constexpr int32 kVLCmdPixelMarquee = 23255;
constexpr int32 kVLCmdPixelMoveSelection = 23256;
constexpr int32 kVLCmdPixelDropSelection = 23257;

// Sent to the next handler with the part as sender.
constexpr int32 kVLMsgPixelChanged = 20031;
constexpr int32 kVLMsgPixelUndone = 20032;
// With the colour (TQRRGB48).
constexpr int32 kVLMsgPixelInkColor = 20033;
constexpr int32 kVLMsgPixelEraseColor = 20034;
// With the zoom (float).
constexpr int32 kVLMsgPixelZoom = 20035;

// The zoom stays within these, and the scaled picture within kVLPixelMaxScaledSide on each
// side, so that the part's bounds fit their integers; a zoom click past a limit does nothing.
constexpr float kVLPixelMinZoom = 1.0f / 16;
constexpr float kVLPixelMaxZoom = 64;
constexpr int64 kVLPixelMaxScaledSide = int64(1) << 24;

// Segments the seed fill keeps at most; pushes beyond are dropped, leaving the fill partial.
constexpr int32 kVLSeedFillMaxSegments = 10000;

// The pixel a colour record paints: the high byte of each component, opaque.
uint32 VLPixelOfColor(const TQRRGB48& color) noexcept;
TQRRGB48 VLColorOfPixel(uint32 pixel) noexcept;
// The destination with its colour inverted and its alpha kept: the overlay of a dragged
// selection.
uint32 VLInvertPixel(uint32 source, uint32 destination);
// 4-connected scanline seed fill from (x, y) inside the window (right and bottom included):
// the region of the seed's colour (red, green and blue compared) takes the fill pixel.
// Nothing when the seed lies outside the window or already has the fill colour.
void VLSeedFill(TQRPixelMap& map, int32 x, int32 y, const TQRRect& window, uint32 fill);

// The pixels of a rectangle of a picture, kept so that they can be exchanged with the
// picture's again: undo and redo of every pixel step.
class TVLPixelBlock {
public:
    // The rectangle's pixels, the rectangle cut to the map.
    void Take(const TQRPixelMap& map, const TQRRect& rect);
    // Keeps only the part inside the rectangle.
    void CutTo(const TQRRect& rect);
    // The kept pixels and the map's at the rectangle change places.
    void Exchange(const TQRPixelMap& map);
    const TQRRect& GetRect() const noexcept { return fRect; }

private:
    TQRRect fRect = {0, 0, 0, 0};
    std::vector<uint32> fPixels;
};

class TVLPixelEditPart : public TGWLeafPart {
public:
    TVLPixelEditPart();
    ~TVLPixelEditPart() override;
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TVLPixelEditPart>& out);

    const char* GetClassName() const override;

    // The picture to edit (32 bits a pixel), held counted; the bounds follow it at the zoom
    // and the history is emptied. The selection and floating pixels stay.
    void SetImage(TQROffscreen* picture);
    TQROffscreen* GetPicture() const noexcept { return fPicture.Get(); }
    // A change of tool drops floating pixels first, as an undoable step.
    void SetTool(int32 tool);
    int32 GetTool() const noexcept { return fTool; }
    // Each tells the next handler (20033, 20034).
    void SetInkColor(const TQRRGB48& color);
    void SetEraseColor(const TQRRGB48& color);
    const TQRRGB48& GetInkColor() const noexcept { return fInk; }
    const TQRRGB48& GetEraseColor() const noexcept { return fErase; }
    // Set while the part shows a throw-away picture: nothing paints into it.
    void SetViewOnly(bool viewOnly) noexcept { fViewOnly = viewOnly; }
    bool IsViewOnly() const noexcept { return fViewOnly; }

    // ---- Selection, in pixels (right and bottom exclusive) ------------------------------------
    // Floating pixels are dropped (an undoable step with drop) and let go either way; then the
    // selection becomes the rectangle.
    void SetSelection(const TQRRect& rect, bool drop);
    // Lifts the selection the first time (the hole takes the erase colour unless copy), stamps
    // floating pixels with copy, and moves the selection with its floating pixels.
    void MoveSelection(const TQRRect& rect, bool copy);
    // Floating pixels into the picture at the selection (clipped to it), after posting the
    // undo step when asked; nothing in view-only mode.
    void DropFloating(bool withStep);
    // Floating pixels let go without writing them.
    void DiscardFloating() noexcept;
    const TQRRect& GetSelection() const noexcept { return fSelection; }
    bool HasFloating() const noexcept { return !fFloating.empty(); }
    // The floating pixels' colour at a pixel of the selection; 0 outside or without any.
    uint32 FloatingPixel(int32 x, int32 y) const noexcept;

    // ---- Zoom and coordinates -------------------------------------------------------------
    // Within the limits; the bounds follow.
    void SetZoom(float zoom);
    float GetZoom() const noexcept { return fZoom; }
    // Divided by the zoom, cut to whole pixels, clamped into the picture.
    TQRPoint LocalToPixel(const TQRPoint& local) const noexcept;
    TQRRect PixelsToLocal(const TQRRect& pixels) const noexcept;
    void InvalidatePixels(const TQRRect& pixels);

    // ---- What the tools and their steps do -------------------------------------------------
    void PaintPixel(const TQRPoint& pixel, uint32 value);
    // A line from one pixel to the other when they are more than one apart, else the pixel
    // at to; the area is invalidated.
    void DrawStroke(const TQRPoint& from, const TQRPoint& to, uint32 value);
    // The dropper: the pixel's colour becomes the erase colour with Shift, else the ink.
    void PickColor(const TQRPoint& pixel, bool erase);
    void SetDragging(bool dragging);
    bool IsDragging() const noexcept { return fDragging; }
    // The selection becomes the rectangle and the floating pixels go with it, without a step.
    void PlaceSelection(const TQRRect& rect);
    // The picture's pixels, or null without a picture.
    TQRPixelMap* GetPixels() const noexcept;

    // ---- The part -------------------------------------------------------------------------
    void Draw(TQRPort& port, const TQRRect& area) override;
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // Arrow keys (28 to 31) move the selection (Alt copies) or grow it with Shift.
    bool HandleKeyDown(TQREvent& event) override;
    // The selection overlay pulses.
    bool DoIdle(int32 phase) override;
    void TargetChanged(bool becameTarget) override;
    // 1101 becomes 20032; the pixel steps' numbers 20031; the rest is ignored.
    void CountChange(int32 command) override;
    void Detach() override;

    float GetPulsePhase() const noexcept { return fPulsePhase; }

private:
    void FitBounds();
    void Lift(bool copy);
    // The floating pixels written into the map at the selection, clipped to it.
    void WriteFloating(TQRPixelMap& map) const;
    void DrawSelection(TQRPort& port, const TQRRect& area);
    void Notify(int32 message, void* data);

    int32 fTool = kVLPixelToolNone;
    TQRCountedPtr<TQROffscreen> fPicture;
    TQRRGB48 fErase = {0xFFFF, 0xFFFF, 0xFFFF};
    TQRRGB48 fInk = {0, 0, 0};
    float fZoom = 1;
    bool fViewOnly = false;
    TQRRect fSelection = {0, 0, 0, 0};
    bool fDragging = false;
    // As large as the selection, row after row; empty without floating pixels.
    std::vector<uint32> fFloating;
    int32 fFloatingWidth = 0;
    uint32 fPulseClock = 0;
    float fPulsePhase = 0;
    float fPulseStep = 0.15f;
};

// An undoable pixel step: undo and redo exchange the stored pixels with the picture's.
class TVLPixelStep : public TGWCommand {
public:
    TVLPixelStep(int32 number, TVLPixelEditPart* part);
    void Undo() override;
    void Redo() override;

protected:
    // The exchange both directions make.
    virtual void Exchange();

    TQRCountedPtr<TVLPixelEditPart> fPart;
    TVLPixelBlock fKept;
};

// Bucket: the seed fill from the pixel with the ink colour.
class TVLPixelFillCommand final : public TVLPixelStep {
public:
    TVLPixelFillCommand(TVLPixelEditPart* part, const TQRPoint& seed, const TQRRGB48& ink);
    void Do() override;

private:
    TQRPoint fSeed;
    uint32 fInk;
};

// Eraser double click: the whole picture in the erase colour.
class TVLEraseAllCommand final : public TVLPixelStep {
public:
    TVLEraseAllCommand(TVLPixelEditPart* part, const TQRRGB48& erase);
    void Do() override;

private:
    uint32 fErase;
};

// A lift or drop of floating pixels, posted after the pixels moved: it keeps the picture from
// before and the selection then. Undo and redo also exchange the selection, after writing
// floating pixels into the picture without a new step.
class TVLDropSelectionCommand final : public TVLPixelStep {
public:
    TVLDropSelectionCommand(TVLPixelEditPart* part, const TQRRect& selection);
    // The pixels already changed when the step was posted.
    void Do() override {}

protected:
    void Exchange() override;

private:
    TQRRect fSelection;
};

// Pencil and eraser: paints while the mouse moves; the step keeps the dirty rectangle.
class TVLPixelStrokeTracker final : public TGWTracker {
public:
    TVLPixelStrokeTracker(TVLPixelEditPart* part, TGWLeafPart* scrollPart, const TQRPoint& point,
                          const TQRRGB48& color);
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
    // The stroke is painted already when the tracking ends with it: Do puts it back.
    void Do() override;
    void Undo() override;
    void Redo() override;

private:
    void Exchange();

    TQRCountedPtr<TVLPixelEditPart> fPart;
    uint32 fColor;
    TVLPixelBlock fKept;
    TQRPoint fLast = {0, 0};
    TQRRect fDirty = {0, 0, 0, 0};
};

// The dropper, the marquee and the move of a selection: trackers that leave no step.
class TVLPixelDropperTracker final : public TGWTracker {
public:
    TVLPixelDropperTracker(TVLPixelEditPart* part, TGWLeafPart* scrollPart, const TQRPoint& point);
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

private:
    TQRCountedPtr<TVLPixelEditPart> fPart;
};

class TVLMarqueeTracker final : public TGWTracker {
public:
    TVLMarqueeTracker(TVLPixelEditPart* part, TGWLeafPart* scrollPart, const TQRPoint& point);
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

private:
    TQRCountedPtr<TVLPixelEditPart> fPart;
    TQRPoint fStart = {0, 0};
};

class TVLMoveSelectionTracker final : public TGWTracker {
public:
    TVLMoveSelectionTracker(TVLPixelEditPart* part, TGWLeafPart* scrollPart, const TQRPoint& point, bool copy);
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

private:
    TQRCountedPtr<TVLPixelEditPart> fPart;
    TQRRect fStartSelection = {0, 0, 0, 0};
    TQRPoint fStart = {0, 0};
    bool fCopy;
};
