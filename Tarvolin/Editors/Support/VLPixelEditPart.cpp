/*
 * Lets the user edit a 32-bit picture pixel by pixel in a zoomable view, with pencil, eraser,
 * dropper, bucket, zoom and selection tools. A press goes through TakeClick, which changes the
 * zoom or selection itself or posts a command or a tracker; trackers turn view points into picture
 * pixels with LocalToPixel. Undo rests on swapping kept pixels with the picture, so the copy has
 * to be taken before the picture changes. Moved selection pixels float in a buffer of their own
 * until they are dropped, and Draw shows them over the picture.
 */
#include "VLPixelEditPart.h"

#include "GWPart.h"
#include "QRBlitter.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"
#include "QRRunLoop.h"
#include "QRSystemServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

// HandleKeyDown tests for an arrow key with one range check from kKeyLeft to kKeyDown, so these
// four codes must stay consecutive, with left first and down last.
constexpr int16 kKeyLeft = 28;
constexpr int16 kKeyRight = 29;
constexpr int16 kKeyUp = 30;
constexpr int16 kKeyDown = 31;
// A press of the selection tool is a click unless the mouse moves within this many ticks.
constexpr uint32 kClickWaitTicks = 60;
constexpr int32 kPulseTicks = 5;
constexpr uint32 kOverlayPixel = 0x66000000;

// The index is a bit number, not a mask. HandleKeyDown uses the same modifier constants as indexes
// into the event's modifier array.
bool Bit(uint32 modifiers, int32 index) noexcept
{
    return (modifiers >> index) & 1u;
}

// Bits outside kQRColorMask are ignored, so two pixels that differ only there count as the same
// colour for the bucket.
bool SameColor(uint32 a, uint32 b) noexcept
{
    return ((a ^ b) & kQRColorMask) == 0;
}

TQRRect Bounds(const TQRPixelMap& map) noexcept
{
    return {0, 0, map.width, map.height};
}

// A plain top-down pixel map over a buffer of width x height pixels.
TQRPixelMap MapOver(const uint32* pixels, int32 width, int32 height)
{
    TQRPixelMap map;
    // Maps are only read through this one.
    map.Set(const_cast<uint32*>(pixels), 4 * width, width, height, 32, 32, 4, true, kQRPixelFormatPlain);
    return map;
}

} // namespace

// Keeps the high byte of each 16-bit channel and sets the alpha bits, so a red of 0x12FF becomes
// 0x12 and the low byte is lost.
uint32 VLPixelOfColor(const TQRRGB48& c) noexcept
{
    return kQRAlphaMask | uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8);
}

// Repeats each byte in both halves of the 16-bit channel, so 0xFF becomes 0xFFFF and 0x12 becomes
// 0x1212. Passing the result to VLPixelOfColor gives the same three colour bytes back.
TQRRGB48 VLColorOfPixel(uint32 pixel) noexcept
{
    auto wide = [](uint32 byte) { return uint16(byte << 8 | byte); };
    return {wide((pixel >> 16) & 0xFF), wide((pixel >> 8) & 0xFF), wide(pixel & 0xFF)};
}

// Ignores the source pixel and flips the destination's colour bits. Doing it twice gives the old
// pixel back, and the bits outside kQRColorMask stay as they are.
uint32 VLInvertPixel(uint32, uint32 destination)
{
    return destination ^ kQRColorMask;
}

// ---- Seed fill ------------------------------------------------------------------------------
//
// Heckbert's scanline fill: a segment is a run [left, right] of row y that was filled, with the
// direction (dy) in which its neighbours remain to be looked at. Popping one scans row y + dy
// under it: the run through left x is extended to the left (a leak back in the other direction
// when it starts left of the parent), then every further run that starts under the parent is
// filled and pushed, with a leak segment when it passes the parent's right end.

void VLSeedFill(TQRPixelMap& map, int32 x, int32 y, const TQRRect& window, uint32 fill)
{
    // The window's right and bottom are inclusive here, unlike the half-open rectangles used for
    // bounds and selections. A seed outside it fills nothing.
    if (x < window.left || x > window.right || y < window.top || y > window.bottom)
        return;
    const uint32 seed = map.Row32(y)[x];
    fill |= kQRAlphaMask;
    // The fill tells finished pixels from open ones only by their colour. If the fill matched the
    // seed, written pixels would go on matching and the runs would be pushed again and again.
    if (SameColor(seed, fill))
        return;
    struct TSegment {
        int32 y, left, right, dy;
    };
    std::vector<TSegment> stack;
    stack.reserve(64);
    // A segment is kept only if the row it leads to lies in the window, so the row computed after
    // a pop needs no check of its own.
    auto push = [&](int32 row, int32 left, int32 right, int32 dy) {
        if (int32(stack.size()) < kVLSeedFillMaxSegments && row + dy >= window.top && row + dy <= window.bottom)
            stack.push_back({row, left, right, dy});
    };
    auto matches = [&](uint32* row, int32 at) { return SameColor(row[at], seed); };
    // The stack is last in, first out, so the second push is handled first and scans the seed's
    // own row. With the seed at x = 5 in a run from 3 to 8, that scan pushes 3 to 8 for the row
    // above, and 3 to 4 and 6 to 8 for the row below; this first push covers x = 5 below.
    push(y, x, x, 1);
    push(y + 1, x, x, -1);
    while (!stack.empty()) {
        const TSegment s = stack.back();
        stack.pop_back();
        const int32 dy = s.dy;
        const int32 row = s.y + dy;
        uint32* pixels = map.Row32(row);
        int32 at = s.left;
        while (at >= window.left && matches(pixels, at))
            pixels[at--] = fill;
        int32 start;
        // The run through the parent's left end goes on rightwards before anything else.
        bool inRun = at < s.left;
        // When the pixel under the parent's left end matched, the loop above has already filled it
        // and what lies to its left. The part left of the parent has neighbours back in the
        // parent's row that were not looked at, hence the push with -dy.
        if (inRun) {
            start = at + 1;
            if (start < s.left)
                push(row, start, s.left - 1, -dy);
            at = s.left + 1;
        } else {
            // The pixel at s.left did not match, so the search for the first run starts one
            // further right and stops at the parent's right end.
            ++at;
            while (at <= s.right && !matches(pixels, at))
                ++at;
            start = at;
        }
        // inRun forces the first pass even when the parent is one pixel wide. In that case at is
        // already past s.right, but the run through s.left still has to be extended and pushed.
        while (inRun || at <= s.right) {
            inRun = false;
            while (at <= window.right && matches(pixels, at))
                pixels[at++] = fill;
            push(row, start, at - 1, dy);
            // A run that ends at s.right or s.right + 1 needs no look back: its last pixel is at -
            // 1, and the pixel that stopped it is not part of the run.
            if (at > s.right + 1)
                push(row, s.right + 1, at - 1, -dy);
            // The pixel at this position ended the run, so it is skipped without another test.
            ++at;
            while (at <= s.right && !matches(pixels, at))
                ++at;
            start = at;
        }
    }
}

// ---- Pixel blocks ---------------------------------------------------------------------------

void TVLPixelBlock::Take(const TQRPixelMap& map, const TQRRect& rect)
{
    // The rectangle is clipped to the picture first, so fRect always tells which pixels fPixels
    // holds, packed row by row without gaps.
    fRect = rect;
    fRect.Intersect(Bounds(map));
    fPixels.assign(size_t(fRect.Width()) * size_t(fRect.Height()), 0);
    for (int32 y = fRect.top; y < fRect.bottom; ++y)
        std::copy_n(map.Row32(y) + fRect.left, fRect.Width(), fPixels.begin() + ptrdiff_t(y - fRect.top) * fRect.Width());
}

void TVLPixelBlock::CutTo(const TQRRect& rect)
{
    // The new rectangle is clipped to the old one, so nothing is read outside the block. With an
    // old block 10 pixels wide at (0, 0) and a cut starting at (3, 2), the first pixel copied is
    // at index 2 * 10 + 3 = 23.
    TQRRect kept = rect;
    kept.Intersect(fRect);
    std::vector<uint32> pixels(size_t(kept.Width()) * size_t(kept.Height()));
    for (int32 y = kept.top; y < kept.bottom; ++y)
        std::copy_n(fPixels.begin() + ptrdiff_t(y - fRect.top) * fRect.Width() + (kept.left - fRect.left), kept.Width(),
                    pixels.begin() + ptrdiff_t(y - kept.top) * kept.Width());
    fPixels.swap(pixels);
    fRect = kept;
}

void TVLPixelBlock::Exchange(const TQRPixelMap& map)
{
    // A block never outlives its picture (a new picture empties the history), but a picture of
    // another size must still not be written past.
    if (!Bounds(map).ContainsRect(fRect) && !fRect.IsEmpty())
        return;
    // Swapping makes one routine serve both ways: after the first call the block holds the later
    // pixels, and a second call puts them back in the picture.
    for (int32 y = fRect.top; y < fRect.bottom; ++y)
        std::swap_ranges(map.Row32(y) + fRect.left, map.Row32(y) + fRect.right,
                         fPixels.begin() + ptrdiff_t(y - fRect.top) * fRect.Width());
}

// ---- The part -------------------------------------------------------------------------------

TVLPixelEditPart::TVLPixelEditPart()
{
    SetTargetable(true);
}

TVLPixelEditPart::~TVLPixelEditPart() = default;

void TVLPixelEditPart::Create(TQRCountedPtr<TVLPixelEditPart>& out)
{
    auto* part = new (std::nothrow) TVLPixelEditPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TVLPixelEditPart::GetClassName() const
{
    return kVLPixelEditPartClassName;
}

TQRPixelMap* TVLPixelEditPart::GetPixels() const noexcept
{
    return fPicture ? fPicture->GetPixelMap() : nullptr;
}

void TVLPixelEditPart::SetImage(TQROffscreen* picture)
{
    // The old steps hold pixels of the previous picture, so the history is emptied here. The
    // bounds follow, because they depend on the new picture's size.
    fPicture = picture;
    ClearHistory();
    FitBounds();
    Invalidate();
}

void TVLPixelEditPart::SetTool(int32 tool)
{
    if (tool == fTool)
        return;
    // Setting the selection to itself with drop leaves the rectangle where it is but writes
    // floating pixels into the picture, so none are left floating when the tool changes.
    SetSelection(fSelection, true);
    fTool = tool;
}

void TVLPixelEditPart::SetInkColor(const TQRRGB48& color)
{
    // The field is set before the message goes out, because the message carries a pointer to the
    // field and not a separate value.
    fInk = color;
    Notify(kVLMsgPixelInkColor, &fInk);
}

void TVLPixelEditPart::SetEraseColor(const TQRRGB48& color)
{
    fErase = color;
    Notify(kVLMsgPixelEraseColor, &fErase);
}

void TVLPixelEditPart::Notify(int32 message, void* data)
{
    SendToNext(message, this, data);
}

// ---- Zoom and coordinates -------------------------------------------------------------------

void TVLPixelEditPart::SetZoom(float zoom)
{
    const TQRPixelMap* map = GetPixels();
    // Starting from 1 keeps the division below valid for an empty picture or none at all.
    const int64 side = map ? std::max<int64>({1, map->width, map->height}) : 1;
    const float fitting = float(kVLPixelMaxScaledSide) / float(side);
    // The longest side limits the zoom so that the scaled picture stays within
    // kVLPixelMaxScaledSide. The inner std::max keeps the upper limit from falling below the
    // minimum zoom, since std::clamp needs its limits in order.
    fZoom = std::clamp(zoom, kVLPixelMinZoom, std::max(kVLPixelMinZoom, std::min(kVLPixelMaxZoom, fitting)));
    FitBounds();
    Invalidate();
}

void TVLPixelEditPart::FitBounds()
{
    const TQRPixelMap* map = GetPixels();
    if (!map)
        return;
    // Fractions are cut off: 33 pixels at a zoom of 1.5 make a view 49 wide, not 49.5.
    SetBounds({0, 0, int32(double(map->width) * fZoom), int32(double(map->height) * fZoom)}, true, true);
}

TQRPoint TVLPixelEditPart::LocalToPixel(const TQRPoint& local) const noexcept
{
    const TQRPixelMap* map = GetPixels();
    if (!map)
        return {0, 0};
    // Points outside the picture land on its nearest edge pixel, which lets a drag go on beyond
    // the view. With a side of 10 at zoom 4, 13 gives 3, -5 gives 0 and 45 gives 9. The inner
    // std::max keeps the clamp's limits in order when a side is zero.
    auto pixel = [this](int32 v, int32 side) {
        return int32(std::clamp(std::floor(double(v) / fZoom), 0.0, double(std::max(0, side - 1))));
    };
    return {pixel(local.x, map->width), pixel(local.y, map->height)};
}

TQRRect TVLPixelEditPart::PixelsToLocal(const TQRRect& pixels) const noexcept
{
    // The clamp comes before the conversion to int32, since converting a double that is out of
    // range is undefined.
    auto scaled = [this](int32 v) { return int32(std::clamp(double(v) * fZoom, -double(1 << 30), double(1 << 30))); };
    return {scaled(pixels.left), scaled(pixels.top), scaled(pixels.right), scaled(pixels.bottom)};
}

void TVLPixelEditPart::InvalidatePixels(const TQRRect& pixels)
{
    TQRRect local = PixelsToLocal(pixels);
    // Cells at fractional zooms start inside a view pixel: one more on each side covers them.
    local.Inset(-1, -1);
    InvalidateRect(local);
}

// ---- Painting -------------------------------------------------------------------------------

void TVLPixelEditPart::PaintPixel(const TQRPoint& pixel, uint32 value)
{
    TQRPixelMap* map = GetPixels();
    if (!map || !Bounds(*map).Contains(pixel))
        return;
    map->Row32(pixel.y)[pixel.x] = value;
    InvalidatePixels({pixel.x, pixel.y, pixel.x + 1, pixel.y + 1});
}

void TVLPixelEditPart::DrawStroke(const TQRPoint& from, const TQRPoint& to, uint32 value)
{
    TQRPixelMap* map = GetPixels();
    if (!map)
        return;
    // Ends that touch or coincide need only the new pixel: the stroke tracker has already painted
    // the earlier one.
    if (std::abs(to.x - from.x) > 1 || std::abs(to.y - from.y) > 1) {
        // Bresenham's line, both ends included: every step moves to an 8-neighbour, so the
        // stroke has no gaps however fast the mouse went.
        const int32 dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
        const int32 dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
        // From (0, 0) to (3, 1), dx is 3, dy is -1 and the error starts at 2. The loop writes (0,
        // 0), (1, 0), (2, 1) and (3, 1), then stops at the end point.
        int32 error = dx + dy;
        TQRPoint p = from;
        const TQRRect bounds = Bounds(*map);
        for (;;) {
            // Each point is tested by itself, so a line that leaves the picture still draws the
            // part inside it.
            if (bounds.Contains(p))
                map->Row32(p.y)[p.x] = value;
            if (p == to)
                break;
            const int32 twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                p.x += sx;
            }
            if (twice <= dx) {
                error += dx;
                p.y += sy;
            }
        }
    } else if (Bounds(*map).Contains(to)) {
        map->Row32(to.y)[to.x] = value;
    }
    // One of the two added on the right and bottom turns the inclusive end into a half-open edge;
    // the other matches the margin on the left and top. A stroke from (2, 2) to (5, 3) redraws {1,
    // 1, 7, 5}.
    InvalidatePixels({std::min(from.x, to.x) - 1, std::min(from.y, to.y) - 1, std::max(from.x, to.x) + 2,
                      std::max(from.y, to.y) + 2});
}

void TVLPixelEditPart::PickColor(const TQRPoint& pixel, bool erase)
{
    const TQRPixelMap* map = GetPixels();
    if (!map || !Bounds(*map).Contains(pixel))
        return;
    const TQRRGB48 color = VLColorOfPixel(map->Row32(pixel.y)[pixel.x]);
    if (erase)
        SetEraseColor(color);
    else
        SetInkColor(color);
}

// ---- Selection ------------------------------------------------------------------------------

uint32 TVLPixelEditPart::FloatingPixel(int32 x, int32 y) const noexcept
{
    // The buffer is addressed from the selection's top left corner, so moving the selection moves
    // the floating pixels with it. With a selection at (10, 20) and a width of 5, pixel (12, 21)
    // is at index 1 * 5 + 2 = 7.
    if (fFloating.empty() || !fSelection.Contains({x, y}))
        return 0;
    return fFloating[size_t(y - fSelection.top) * size_t(fFloatingWidth) + size_t(x - fSelection.left)];
}

void TVLPixelEditPart::SetDragging(bool dragging)
{
    // The outline looks different during a drag, so a real change of state redraws the selection.
    if (dragging == fDragging)
        return;
    fDragging = dragging;
    InvalidatePixels(fSelection);
}

// Leaves the floating buffer alone. While pixels float, the new rectangle must have the same size
// as the old one, or FloatingPixel would read the wrong pixels or past the end; callers that
// change the size discard the buffer first.
void TVLPixelEditPart::PlaceSelection(const TQRRect& rect)
{
    InvalidatePixels(fSelection);
    fSelection = rect;
    InvalidatePixels(fSelection);
}

void TVLPixelEditPart::SetSelection(const TQRRect& rect, bool drop)
{
    // Floating pixels are resolved even when the rectangle stays the same. With drop they are
    // written into the picture first; without it they are lost.
    if (HasFloating()) {
        if (drop)
            DropFloating(true);
        DiscardFloating();
    }
    if (rect == fSelection)
        return;
    PlaceSelection(rect);
}

void TVLPixelEditPart::DiscardFloating() noexcept
{
    fFloating.clear();
    fFloatingWidth = 0;
}

void TVLPixelEditPart::WriteFloating(TQRPixelMap& map) const
{
    TQRRect inside = fSelection;
    if (fFloating.empty() || !inside.Intersect(Bounds(map)))
        return;
    for (int32 y = inside.top; y < inside.bottom; ++y)
        for (int32 x = inside.left; x < inside.right; ++x)
            map.Row32(y)[x] = FloatingPixel(x, y);
}

void TVLPixelEditPart::DropFloating(bool withStep)
{
    TQRPixelMap* map = GetPixels();
    if (!HasFloating() || fViewOnly || !map)
        return;
    // The command copies the picture in its constructor, so it has to be made before WriteFloating
    // changes the pixels. The buffer itself is kept, which lets MoveSelection stamp a copy and
    // carry on.
    if (withStep)
        PostCommand(std::make_unique<TVLDropSelectionCommand>(this, fSelection));
    WriteFloating(*map);
    InvalidatePixels(fSelection);
}

// Needs a picture: the map is used without a test, and MoveSelection checks for one before it
// calls. With copy the picture keeps its pixels, otherwise the lifted ones are replaced by the
// erase colour.
void TVLPixelEditPart::Lift(bool copy)
{
    TQRPixelMap* map = GetPixels();
    const uint32 erase = VLPixelOfColor(fErase);
    // Pixels of the selection beyond the picture float in the erase colour.
    fFloatingWidth = fSelection.Width();
    fFloating.assign(size_t(fSelection.Width()) * size_t(fSelection.Height()), erase);
    TQRRect inside = fSelection;
    if (!inside.Intersect(Bounds(*map)))
        return;
    // Made before any pixel is erased, so that the step keeps the picture and the selection as
    // they were before the lift.
    PostCommand(std::make_unique<TVLDropSelectionCommand>(this, fSelection));
    for (int32 y = inside.top; y < inside.bottom; ++y) {
        uint32* row = map->Row32(y);
        for (int32 x = inside.left; x < inside.right; ++x) {
            fFloating[size_t(y - fSelection.top) * size_t(fFloatingWidth) + size_t(x - fSelection.left)] = row[x];
            if (!copy)
                row[x] = erase;
        }
    }
}

// The first move lifts the pixels and later moves only shift the rectangle. With copy and pixels
// already floating, they are stamped at the current place and go on floating. The rectangle may
// lie partly or wholly outside the picture, as lifting and dropping clip to it.
void TVLPixelEditPart::MoveSelection(const TQRRect& rect, bool copy)
{
    if (rect == fSelection || !GetPixels() || fSelection.IsEmpty())
        return;
    if (!HasFloating())
        Lift(copy);
    else if (copy)
        DropFloating(true);
    PlaceSelection(rect);
}

// ---- Drawing --------------------------------------------------------------------------------

void TVLPixelEditPart::Draw(TQRPort& port, const TQRRect& area)
{
    TQRPixelMap* map = GetPixels();
    if (!map)
        return;
    TQRRect bounds;
    GetBounds(bounds);
    TQRRect shown = {0, 0, bounds.Width(), bounds.Height()};
    if (!shown.Intersect(area))
        return;
    // Every view pixel takes the colour of the picture pixel under it, floating pixels over
    // the picture: the cells stay sharp at every zoom, and what is drawn is what is edited.
    std::vector<uint32> cells(size_t(shown.Width()) * size_t(shown.Height()));
    std::vector<int32> columns(size_t(shown.Width()));
    // The columns are worked out once and used for every row. At zoom 2.5, view column 7 shows
    // picture column 2. The std::min keeps the index on the last column should the result reach
    // the width.
    for (int32 x = shown.left; x < shown.right; ++x)
        columns[size_t(x - shown.left)] = std::min(map->width - 1, int32(std::floor(double(x) / fZoom)));
    for (int32 y = shown.top; y < shown.bottom; ++y) {
        const int32 row = std::min(map->height - 1, int32(std::floor(double(y) / fZoom)));
        const uint32* from = map->Row32(row);
        uint32* to = cells.data() + size_t(y - shown.top) * size_t(shown.Width());
        for (int32 i = 0; i < shown.Width(); ++i) {
            const int32 column = columns[size_t(i)];
            to[i] = (HasFloating() && fSelection.Contains({column, row}) ? FloatingPixel(column, row) : from[column]) |
                    kQRAlphaMask;
        }
    }
    // The map is laid over the buffer in cells, so that vector has to live until the drawing is
    // done.
    const TQRPixelMap pixels = MapOver(cells.data(), shown.Width(), shown.Height());
    TQRBlitter blitter;
    port.DrawPixelMap(pixels, Bounds(pixels), shown, area, &blitter, false, false);
    if (!fSelection.IsEmpty())
        DrawSelection(port, area);
}

void TVLPixelEditPart::DrawSelection(TQRPort& port, const TQRRect& area)
{
    TQRRect shown = PixelsToLocal(fSelection);
    if (!shown.Intersect(area))
        return;
    std::vector<uint32> pixels(size_t(shown.Width()) * size_t(shown.Height()), kOverlayPixel);
    const TQRPixelMap overlay = MapOver(pixels.data(), shown.Width(), shown.Height());
    TQRBlitter blitter;
    // During a drag the area is inverted and the overlay's own colour plays no part. Otherwise the
    // pulse sets the strength: a phase of 1 gives a transparency of 0, and a phase of 0 gives 1.
    if (fDragging)
        blitter.transferFunction = VLInvertPixel;
    else
        blitter.transparency = 1 - fPulsePhase;
    port.DrawPixelMap(overlay, Bounds(overlay), shown, area, &blitter, false, !fDragging);
}

// ---- Clicks and keys ------------------------------------------------------------------------

int32 TVLPixelEditPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    if (!fPicture)
        return kGWClickTaken;
    TQRCountedPtr<TGWLeafPart> scrollPart;
    CopyScrollPart(scrollPart, false);
    const bool shift = Bit(modifiers, kQRModifierShift);
    const TQRPoint pixel = LocalToPixel(point);
    switch (fTool) {
    case kVLPixelToolPencil:
    case kVLPixelToolEraser:
        if (fViewOnly)
            break;
        // A double click with the eraser clears the whole picture in the current erase colour
        // instead of starting a stroke.
        if (fTool == kVLPixelToolEraser && GWClickCount(modifiers) >= 2)
            PostCommand(std::make_unique<TVLEraseAllCommand>(this, fErase));
        else
            PostCommand(std::make_unique<TVLPixelStrokeTracker>(this, scrollPart.Get(), point,
                                                                fTool == kVLPixelToolPencil ? fInk : fErase));
        break;
    // Works in a view-only part too, since it changes the ink or erase colour and not the picture.
    case kVLPixelToolDropper:
        PostCommand(std::make_unique<TVLPixelDropperTracker>(this, scrollPart.Get(), point));
        break;
    case kVLPixelToolBucket:
        // A bucket on its own colour changes nothing, and leaves no step.
        if (!fViewOnly && !SameColor(GetPixels()->Row32(pixel.y)[pixel.x], VLPixelOfColor(fInk)))
            PostCommand(std::make_unique<TVLPixelFillCommand>(this, pixel, fInk));
        break;
    case kVLPixelToolZoom: {
        const float before = fZoom;
        SetZoom(shift ? fZoom * 0.5f : fZoom * 2);
        // SetZoom may clamp the request back to the old value, for instance at the largest zoom,
        // and then no message is sent.
        if (fZoom != before)
            Notify(kVLMsgPixelZoom, &fZoom);
        break;
    }
    case kVLPixelToolSelection: {
        TQRPoint position = point;
        LocalToScreenPoint(position);
        TQRKeyModifiers keys = QRKeyModifiers();
        // A press without movement drops what floats and clears the selection. Once the mouse
        // moves, a press inside the selection drags it and one elsewhere starts a new marquee.
        if (!QRWaitMouseMoved(&position, &keys, kClickWaitTicks, nullptr)) {
            SetSelection({0, 0, 0, 0}, true);
            break;
        }
        if (fSelection.Contains(pixel))
            PostCommand(std::make_unique<TVLMoveSelectionTracker>(this, scrollPart.Get(), point,
                                                                  Bit(modifiers, kQRModifierOption)));
        else
            PostCommand(std::make_unique<TVLMarqueeTracker>(this, scrollPart.Get(), point));
        break;
    }
    default: break;
    }
    return kGWClickTaken;
}

bool TVLPixelEditPart::HandleKeyDown(TQREvent& event)
{
    const int16 key = event.charCode;
    if (key < kKeyLeft || key > kKeyDown || fSelection.IsEmpty() || !GetPixels())
        return TGWLeafPart::HandleKeyDown(event);
    const TQRPixelMap& map = *GetPixels();
    TQRRect r = fSelection;
    // Shift only enlarges the selection, one pixel towards the arrow and no further than the
    // picture's edge. Floating pixels are dropped by SetSelection, because their buffer would no
    // longer fit the new size.
    if (event.modifiers[kQRModifierShift]) {
        if (key == kKeyLeft && r.left > 0)
            --r.left;
        else if (key == kKeyRight && r.right < map.width)
            ++r.right;
        else if (key == kKeyUp && r.top > 0)
            --r.top;
        else if (key == kKeyDown && r.bottom < map.height)
            ++r.bottom;
        SetSelection(r, true);
        return true;
    }
    r.Offset(key == kKeyLeft ? -1 : key == kKeyRight ? 1 : 0, key == kKeyUp ? -1 : key == kKeyDown ? 1 : 0);
    // With the option key, the first press lifts a copy, and each later one stamps the floating
    // pixels before moving them one pixel on.
    MoveSelection(r, event.modifiers[kQRModifierOption] != 0);
    return true;
}

// ---- Pulse, target and counting -------------------------------------------------------------

bool TVLPixelEditPart::DoIdle(int32 phase)
{
    if (phase == kGWIdleEnd || fSelection.IsEmpty())
        return false;
    const uint32 now = QRTickCount();
    // The unsigned difference stays right when the tick count wraps: 4 - 0xFFFFFFFE is 6. The
    // pulse advances only after more than kPulseTicks ticks.
    if (now - fPulseClock <= uint32(kPulseTicks))
        return false;
    fPulsePhase += fPulseStep;
    // The phase is pulled back to the limit it passed and the step changes sign, so it swings
    // between 0 and 1.
    if (fPulsePhase > 1) {
        fPulsePhase = 1;
        fPulseStep = -fPulseStep;
    } else if (fPulsePhase < 0) {
        fPulsePhase = 0;
        fPulseStep = -fPulseStep;
    }
    InvalidatePixels(fSelection);
    fPulseClock = now;
    return false;
}

void TVLPixelEditPart::TargetChanged(bool becameTarget)
{
    TGWLeafPart::TargetChanged(becameTarget);
    if (becameTarget) {
        SetIdleFrequency(kPulseTicks);
        // Restarting the clock makes the first pulse wait a full interval, however long the part
        // was not the target.
        fPulseClock = QRTickCount();
    }
}

void TVLPixelEditPart::CountChange(int32 command)
{
    switch (command) {
    case kGWCmdUndo: Notify(kVLMsgPixelUndone, nullptr); break;
    case kVLCmdPixelStroke:
    case kVLCmdPixelFill:
    case kVLCmdPixelEraseAll:
    case kVLCmdPixelDropSelection: Notify(kVLMsgPixelChanged, nullptr); break;
    default: break;
    }
}

void TVLPixelEditPart::Detach()
{
    // The steps refer to this part and keep pixels of its picture, so they go before the picture
    // does. Floating pixels are thrown away here, not written into the picture.
    ClearHistory();
    DiscardFloating();
    fPicture = nullptr;
    TGWLeafPart::Detach();
}

// ---- Steps ----------------------------------------------------------------------------------

TVLPixelStep::TVLPixelStep(int32 number, TVLPixelEditPart* part)
    : TGWCommand(number, part, true, true, part), fPart(part)
{
    if (!part)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    // Keeps the whole picture as it is before the command runs, whatever the command will touch.
    // That costs four bytes a pixel, so a picture of 1000 by 1000 takes 4,000,000 bytes a step.
    if (TQRPixelMap* map = part->GetPixels())
        fKept.Take(*map, Bounds(*map));
}

void TVLPixelStep::Exchange()
{
    if (TQRPixelMap* map = fPart->GetPixels()) {
        fKept.Exchange(*map);
        fPart->InvalidatePixels(fKept.GetRect());
    }
}

void TVLPixelStep::Undo()
{
    Exchange();
}

void TVLPixelStep::Redo()
{
    Exchange();
}

TVLPixelFillCommand::TVLPixelFillCommand(TVLPixelEditPart* part, const TQRPoint& seed, const TQRRGB48& ink)
    : TVLPixelStep(kVLCmdPixelFill, part), fSeed(seed), fInk(VLPixelOfColor(ink))
{
}

void TVLPixelFillCommand::Do()
{
    TQRPixelMap* map = fPart->GetPixels();
    if (!map)
        return;
    // VLSeedFill takes an inclusive window, hence the last column and row instead of the width and
    // height.
    VLSeedFill(*map, fSeed.x, fSeed.y, {0, 0, map->width - 1, map->height - 1}, fInk);
    fPart->InvalidatePixels(Bounds(*map));
}

TVLEraseAllCommand::TVLEraseAllCommand(TVLPixelEditPart* part, const TQRRGB48& erase)
    : TVLPixelStep(kVLCmdPixelEraseAll, part), fErase(VLPixelOfColor(erase))
{
}

void TVLEraseAllCommand::Do()
{
    TQRPixelMap* map = fPart->GetPixels();
    if (!map)
        return;
    TQRBlitter blitter;
    blitter.FillRect(*map, nullptr, fErase);
    fPart->InvalidatePixels(Bounds(*map));
}

TVLDropSelectionCommand::TVLDropSelectionCommand(TVLPixelEditPart* part, const TQRRect& selection)
    : TVLPixelStep(kVLCmdPixelDropSelection, part), fSelection(selection)
{
}

void TVLDropSelectionCommand::Exchange()
{
    // The floating pixels are written into the picture before the swap, so the step takes them
    // along and a redo shows them where they were. No step is posted for this, as one is being
    // undone or redone already. The selections are swapped in the same way as the pixels.
    fPart->DropFloating(false);
    fPart->DiscardFloating();
    TVLPixelStep::Exchange();
    const TQRRect current = fPart->GetSelection();
    fPart->PlaceSelection(fSelection);
    fSelection = current;
}

// ---- Trackers -------------------------------------------------------------------------------

TVLPixelStrokeTracker::TVLPixelStrokeTracker(TVLPixelEditPart* part, TGWLeafPart* scrollPart, const TQRPoint& point,
                                             const TQRRGB48& color)
    : TGWTracker(kVLCmdPixelStroke, part, true, true, part, part, scrollPart, point, false), fPart(part),
      fColor(VLPixelOfColor(color))
{
}

TGWCommand* TVLPixelStrokeTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    TVLPixelEditPart& part = *fPart.Get();
    TQRPixelMap* map = part.GetPixels();
    if (!map)
        return nullptr;
    const TQRPoint pixel = part.LocalToPixel(current);
    if (phase == kGWTrackBegin) {
        // The whole picture is copied because the stroke's extent is not known until the button is
        // released.
        fKept.Take(*map, Bounds(*map));
        fDirty = {pixel.x, pixel.y, pixel.x, pixel.y};
        part.PaintPixel(pixel, fColor);
        fLast = pixel;
        // The pressed pixel shows while the button is held still.
        part.DrawWindowNow();
    } else if (phase == kGWTrackMove && changed && pixel != fLast) {
        part.DrawStroke(fLast, pixel, fColor);
        fDirty.IncludePoint(pixel);
        // Bresenham's pixels lie within the ends' rectangle.
        fDirty.IncludePoint(fLast);
        fLast = pixel;
        part.DrawWindowNow();
    } else if (phase == kGWTrackEnd) {
        // fDirty held inclusive pixel positions until now, and CutTo needs half-open edges. A
        // stroke from (4, 4) to (9, 6) gives {4, 4, 10, 7}, so the step keeps only 6 * 3 = 18
        // pixels.
        ++fDirty.right;
        ++fDirty.bottom;
        fKept.CutTo(fDirty);
        // The picture goes back to how it was: Do then makes the stroke the step's own.
        Exchange();
    }
    return this;
}

void TVLPixelStrokeTracker::Exchange()
{
    if (TQRPixelMap* map = fPart->GetPixels()) {
        fKept.Exchange(*map);
        fPart->InvalidatePixels(fKept.GetRect());
    }
}

void TVLPixelStrokeTracker::Do()
{
    Exchange();
}

void TVLPixelStrokeTracker::Undo()
{
    Exchange();
}

void TVLPixelStrokeTracker::Redo()
{
    Exchange();
}

TVLPixelDropperTracker::TVLPixelDropperTracker(TVLPixelEditPart* part, TGWLeafPart* scrollPart, const TQRPoint& point)
    : TGWTracker(kVLCmdPixelDropper, part, false, false, part, part, scrollPart, point, false), fPart(part)
{
}

TGWCommand* TVLPixelDropperTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    // Shift is read anew at each pick, so pressing or releasing it during the drag switches
    // between the erase and ink colours. At the end null is returned, as there is nothing to undo.
    if (phase == kGWTrackBegin || (phase == kGWTrackMove && changed))
        fPart->PickColor(fPart->LocalToPixel(current), QRKeyModifiers().shift != 0);
    return phase == kGWTrackEnd ? nullptr : this;
}

TVLMarqueeTracker::TVLMarqueeTracker(TVLPixelEditPart* part, TGWLeafPart* scrollPart, const TQRPoint& point)
    : TGWTracker(kVLCmdPixelMarquee, part, false, false, part, part, scrollPart, point, false), fPart(part)
{
}

TGWCommand* TVLMarqueeTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    TVLPixelEditPart& part = *fPart.Get();
    const TQRPoint pixel = part.LocalToPixel(current);
    if (phase == kGWTrackBegin) {
        fStart = pixel;
        part.SetDragging(true);
        part.SetSelection({pixel.x, pixel.y, pixel.x + 1, pixel.y + 1}, true);
    } else if (phase == kGWTrackMove && changed) {
        // The rectangle spans both end pixels whichever way the drag goes: from (5, 5) to (2, 7)
        // it is {2, 5, 6, 8}. Pixels left floating were dropped at the press, so these calls only
        // change the rectangle.
        part.SetSelection({std::min(fStart.x, pixel.x), std::min(fStart.y, pixel.y), std::max(fStart.x, pixel.x) + 1,
                           std::max(fStart.y, pixel.y) + 1},
                          true);
        part.DrawWindowNow();
    } else if (phase == kGWTrackEnd) {
        part.SetDragging(false);
        return nullptr;
    }
    return this;
}

TVLMoveSelectionTracker::TVLMoveSelectionTracker(TVLPixelEditPart* part, TGWLeafPart* scrollPart,
                                                 const TQRPoint& point, bool copy)
    : TGWTracker(kVLCmdPixelMoveSelection, part, false, false, part, part, scrollPart, point, false), fPart(part),
      fCopy(copy)
{
}

TGWCommand* TVLMoveSelectionTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    TVLPixelEditPart& part = *fPart.Get();
    const TQRPoint pixel = part.LocalToPixel(current);
    if (phase == kGWTrackBegin) {
        fStart = pixel;
        fStartSelection = part.GetSelection();
        part.SetDragging(true);
    } else if (phase == kGWTrackMove && changed) {
        // The offset is taken from the selection at the press, not from the last move, so coming
        // back to the start pixel brings the selection back exactly.
        TQRRect moved = fStartSelection;
        moved.Offset(pixel.x - fStart.x, pixel.y - fStart.y);
        part.MoveSelection(moved, fCopy);
        // Alt copies once: the moves after it carry the floating pixels.
        if (pixel != fStart)
            fCopy = false;
        part.DrawWindowNow();
    } else if (phase == kGWTrackEnd) {
        // The pixels stay floating after the release, so another drag or an arrow key can move
        // them on. The lift has already posted its own step, so the tracker returns none.
        part.SetDragging(false);
        return nullptr;
    }
    return this;
}
