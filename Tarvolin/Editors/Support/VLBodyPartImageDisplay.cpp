/*
 * Draws one image with numbered rectangles over it, which the user selects, moves and resizes with
 * the mouse. Rectangles are kept in image coordinates; ScaledRect takes them to the view for
 * drawing and hit tests, and ToImage takes mouse points back. TakeClick selects a rectangle and
 * posts a TVLRectDragTracker, which changes it without notice while the mouse moves, puts the old
 * one back at the end and leaves the lasting change to Do. Zoom changes go through SetZoom, which
 * limits the factor and then refits the part's bounds.
 */
#include "VLBodyPartImageDisplay.h"

#include "GWPart.h"
#include "QRException.h"
#include "QRFontSpec.h"
#include "QRPort.h"
#include "QRString.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

constexpr uint32 kRectGrowth = 8;
constexpr TQRRGB48 kSelectedInk = {0xFFFF, 0, 0};
constexpr TQRRGB48 kInk = {0, 0, 0};
// Far beyond any image the zoom allows, and far inside int32, so that scaled sides of damaged
// rectangles cannot overflow the drawing arithmetic.
constexpr double kCoordinateLimit = double(1 << 30);

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2. The clamp comes before the
// conversion because converting a double outside int32 is undefined.
int32 RoundHalfUp(double value)
{
    return int32(std::clamp(std::floor(value + 0.5), -kCoordinateLimit, kCoordinateLimit));
}

} // namespace

TVLBodyPartImageDisplay::TVLBodyPartImageDisplay()
{
    fRects.SetGrowth(kRectGrowth);
}

TVLBodyPartImageDisplay::~TVLBodyPartImageDisplay() = default;

void TVLBodyPartImageDisplay::New(TQRCountedPtr<TVLBodyPartImageDisplay>& out)
{
    out.Adopt(new TVLBodyPartImageDisplay);
}

const char* TVLBodyPartImageDisplay::GetClassName() const
{
    return kVLBodyPartImageDisplayClassName;
}

// ---- Geometry -----------------------------------------------------------------------------------

TQRRect TVLBodyPartImageDisplay::ScaledRect(const TQRRect& rect) const
{
    return {RoundHalfUp(double(rect.left) * fZoom), RoundHalfUp(double(rect.top) * fZoom),
            RoundHalfUp(double(rect.right) * fZoom), RoundHalfUp(double(rect.bottom) * fZoom)};
}

// At zoom 2 a view x of 7 is 3.5 in the image and becomes 4. With image edges 0 and 10 the result
// runs from 0 to 10, both included. The inner max keeps the upper limit from falling below the
// lower one, which std::clamp requires.
TQRPoint TVLBodyPartImageDisplay::ToImage(const TQRPoint& point) const
{
    TQRRect image;
    GetImageRef().GetBounds(image);
    const int32 x = RoundHalfUp(double(point.x) / fZoom);
    const int32 y = RoundHalfUp(double(point.y) / fZoom);
    // Widened by one pixel, so that a corner can reach the image's right and bottom edges.
    return {std::clamp(x, image.left, std::max(image.left, image.right)),
            std::clamp(y, image.top, std::max(image.top, image.bottom))};
}

// In a small rectangle the corner areas overlap, and the order of the tests decides: right before
// left, top before bottom. In one from 0 to 6, x = 3 is both above 6 - 5 and below 5, and counts
// as right.
int32 TVLBodyPartImageDisplay::HandleAt(const TQRRect& r, const TQRPoint& p)
{
    const int32 n = kVLBodyHandleSize;
    if (p.x > r.right - n && p.y < r.top + n)
        return kVLBodyHandleTopRight;
    if (p.x > r.right - n && p.y > r.bottom - n)
        return kVLBodyHandleBottomRight;
    if (p.x < r.left + n && p.y < r.top + n)
        return kVLBodyHandleTopLeft;
    if (p.x < r.left + n && p.y > r.bottom - n)
        return kVLBodyHandleBottomLeft;
    return kVLBodyHandleMove;
}

TQRRect TVLBodyPartImageDisplay::DraggedRect(const TQRRect& before, int32 handle, const TQRPoint& anchor,
                                             const TQRPoint& current)
{
    TQRRect r = before;
    // Relies on the corner handles being the consecutive numbers 1 to 4; other values move the
    // whole rectangle. A corner drag ignores the anchor, and its result can be inverted, which
    // TrackMouse tests before storing it.
    if (handle < kVLBodyHandleTopLeft || handle > kVLBodyHandleBottomRight) {
        r.Offset(current.x - anchor.x, current.y - anchor.y);
        return r;
    }
    // The corner's two sides follow the point; the other two stay.
    const bool left = handle == kVLBodyHandleTopLeft || handle == kVLBodyHandleBottomLeft;
    const bool top = handle == kVLBodyHandleTopLeft || handle == kVLBodyHandleTopRight;
    (left ? r.left : r.right) = current.x;
    (top ? r.top : r.bottom) = current.y;
    return r;
}

// ---- Drawing and clicks -------------------------------------------------------------------------

void TVLBodyPartImageDisplay::Draw(TQRPort& port, const TQRRect& area)
{
    TGWImagePart::Draw(port, area);
    if (fRects.GetCount() == 0)
        return;
    // The parts drawn after this one keep their own pen, font and ink.
    TQRPortState colors(port);
    TQRTextState text(port);
    port.SetFont(QRGetStandardFont(0));
    const int32 n = kVLBodyHandleSize;
    for (uint32 i = 0; i < fRects.GetCount(); ++i) {
        const TQRRect r = ScaledRect(fRects[i]);
        if (!r.Overlaps(area))
            continue;
        const TQRRGB48& ink = int32(i) == fSelected ? kSelectedInk : kInk;
        port.SetPenColor(ink);
        port.SetTextColor(ink);
        port.FrameRect(r);
        port.FillRect({r.left, r.top, r.left + n, r.top + n}, ink);
        port.FillRect({r.right - n, r.top, r.right, r.top + n}, ink);
        port.FillRect({r.right - n, r.bottom - n, r.right, r.bottom}, ink);
        port.FillRect({r.left, r.bottom - n, r.left + n, r.bottom}, ink);
        // A 32-bit number has at most ten digits, so twelve bytes hold it with its terminator. The
        // numbers shown start at 1 for index 0.
        char digits[12];
        std::snprintf(digits, sizeof digits, "%u", unsigned(i + 1));
        port.DrawText(r, TQRString31(digits), kQRAlignCenter, kQRTextSingleLine | kQRTextCenteredLine);
    }
}

int32 TVLBodyPartImageDisplay::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    const int32 taken = TGWImagePart::TakeClick(point, modifiers);
    if (taken != kGWClickNotTaken || fRects.GetCount() == 0)
        return taken;
    int32 chosen = fSelected;
    // SelectRect accepts an index past the end, so the count is tested before the array is read. A
    // click that hits no rectangle keeps the selection, brought down to the last index if need be,
    // and still starts a drag of it.
    if (fSelected >= GetRectCount() || !ScaledRect(fRects[uint32(fSelected)]).Contains(point)) {
        chosen = std::min(fSelected, GetRectCount() - 1);
        for (uint32 i = 0; i < fRects.GetCount(); ++i)
            if (ScaledRect(fRects[i]).Contains(point))
                chosen = int32(i);
    }
    SelectRect(chosen, true);
    TQRCountedPtr<TGWLeafPart> scrollPart;
    CopyScrollPart(scrollPart, false);
    const int32 handle = HandleAt(ScaledRect(fRects[uint32(chosen)]), point);
    PostCommand(std::make_unique<TVLRectDragTracker>(this, scrollPart.Get(), point, chosen, handle));
    return kGWClickTaken;
}

// ---- The rectangles -----------------------------------------------------------------------------

void TVLBodyPartImageDisplay::InsertRect(const TQRRect& rect, int32 index)
{
    if (index < 0)
        QRThrow(kQRErrBadArgument, kSource, __LINE__);
    bool stored = true;
    // With two rectangles and index 5, three empty ones fill places 2 to 4 before the new one goes
    // in at 5.
    while (stored && GetRectCount() < index)
        stored = fRects.Append(TQRRect{0, 0, 0, 0});
    if (!stored || !fRects.InsertAt(uint32(index), rect))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    Invalidate();
}

void TVLBodyPartImageDisplay::RemoveRect(int32 index)
{
    if (index < 0 || index >= GetRectCount())
        return;
    // With 3 selected, removing 1 makes the selection 2, the new place of the same rectangle. No
    // message is sent for this.
    if (index < fSelected)
        --fSelected;
    fRects.RemoveRange(uint32(index), 1);
    // The selected rectangle may have been the last: the selection stays inside the array.
    fSelected = std::clamp(fSelected, 0, std::max(0, GetRectCount() - 1));
    Invalidate();
}

void TVLBodyPartImageDisplay::RemoveAllRects()
{
    fRects.Clear();
    fSelected = 0;
    Invalidate();
}

void TVLBodyPartImageDisplay::ReplaceRect(int32 index, const TQRRect& rect, bool notify)
{
    if (index < 0 || index >= GetRectCount() || fRects[uint32(index)] == rect)
        return;
    fRects[uint32(index)] = rect;
    Invalidate();
    if (notify)
        Notify(kVLMsgBodyRectChanged, index);
}

bool TVLBodyPartImageDisplay::RectAt(int32 index, TQRRect& out) const
{
    if (index < 0 || index >= GetRectCount())
        return false;
    out = fRects[uint32(index)];
    return true;
}

void TVLBodyPartImageDisplay::SelectRect(int32 index, bool notify)
{
    if (index == fSelected)
        return;
    // Set before the message goes out, so that a receiver asking GetSelected gets the new index.
    fSelected = index;
    Invalidate();
    if (notify)
        Notify(kVLMsgBodyRectSelected, index);
}

void TVLBodyPartImageDisplay::Notify(int32 message, int32 index)
{
    // The notice lives on the stack only until Notify returns, so a receiver must copy what it
    // keeps. An index out of range leaves its rectangle all zero.
    TVLBodyRectNotice notice;
    notice.index = index;
    RectAt(index, notice.rect);
    SendToNext(message, this, &notice);
}

// ---- Zoom and image ------------------------------------------------------------------------------

void TVLBodyPartImageDisplay::ZoomIn()
{
    SetZoom(fZoom * 2);
}

void TVLBodyPartImageDisplay::ZoomOut()
{
    SetZoom(fZoom * 0.5f);
}

void TVLBodyPartImageDisplay::SetZoom(float zoom)
{
    TQRRect image;
    GetImageRef().GetBounds(image);
    // At least 1, so that an empty image causes no division by zero. An image 1048576 pixels long
    // gets a fitting zoom of 16777216 / 1048576 = 16, below the usual maximum of 32. The outer max
    // below keeps the upper limit from falling under the minimum zoom, as std::clamp requires.
    const int64 side = std::max<int64>({1, image.Width(), image.Height()});
    const float fitting = float(kVLBodyMaxScaledSide) / float(side);
    fZoom = std::clamp(zoom, kVLBodyMinZoom, std::max(kVLBodyMinZoom, std::min(kVLBodyMaxZoom, fitting)));
    FitBounds();
    Invalidate();
}

void TVLBodyPartImageDisplay::FitBounds()
{
    TQRRect image;
    GetImageRef().GetBounds(image);
    // A shown image keeps at least a pixel on each side however far it is zoomed out.
    auto scaled = [this](int32 side) { return side > 0 ? std::max(1, RoundHalfUp(double(side) * fZoom)) : 0; };
    SetBounds({image.left, image.top, image.left + scaled(image.Width()), image.top + scaled(image.Height())}, true,
              true);
}

void TVLBodyPartImageDisplay::SetImageRef(const TQRImageRef& image)
{
    TGWImagePart::SetImageRef(image);
    // A larger image may not take the zoom that a smaller one did.
    SetZoom(fZoom);
}

void TVLBodyPartImageDisplay::Detach()
{
    // The history's steps hold counted references to the display that keeps them; emptying it
    // breaks a cycle that reference counts alone can't.
    ClearHistory();
    TGWImagePart::Detach();
}

// ---- Dragging -----------------------------------------------------------------------------------

TVLRectDragTracker::TVLRectDragTracker(TVLBodyPartImageDisplay* display, TGWLeafPart* scrollPart,
                                       const TQRPoint& point, int32 index, int32 handle)
    : TGWTracker(kVLCmdBodyRectDrag, display, true, false, display, display, scrollPart, point, false),
      fDisplay(display), fIndex(index), fHandle(handle)
{
    // TrackMouse, Do and Undo use the display without testing it.
    if (!display)
        QRThrow(kQRErrInternal, kSource, __LINE__);
}

TGWCommand* TVLRectDragTracker::TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint&, TQRPoint& current,
                                           bool changed)
{
    TVLBodyPartImageDisplay& display = *fDisplay.Get();
    if (phase == kGWTrackBegin) {
        if (!display.RectAt(fIndex, fBefore))
            return nullptr;
        fDragged = fBefore;
    } else if (phase == kGWTrackMove && changed) {
        // Each move starts again from fBefore, so roundings don't add up. At zoom 2, an anchor at
        // view x 20 and the mouse at 27 give 10 and 14, a shift of 4.
        const TQRRect r = TVLBodyPartImageDisplay::DraggedRect(fBefore, fHandle, display.ToImage(anchor),
                                                               display.ToImage(current));
        // A corner dragged across the opposite side leaves the last good rectangle.
        if (r.right > r.left && r.bottom > r.top) {
            display.ReplaceRect(fIndex, r, false);
            display.DrawNow(false, nullptr);
        }
    } else if (phase == kGWTrackEnd) {
        // The order matters: the dragged rectangle is read from the display first, then the old
        // one is put back without notice. ReplaceRect ignores an equal rectangle, so without this
        // Do would change nothing and the window would not be told.
        display.RectAt(fIndex, fDragged);
        display.ReplaceRect(fIndex, fBefore, false);
        // An unmoved click leaves nothing to undo.
        return fDragged == fBefore ? nullptr : this;
    }
    return this;
}

void TVLRectDragTracker::Do()
{
    fDisplay->ReplaceRect(fIndex, fDragged, true);
}

void TVLRectDragTracker::Undo()
{
    fDisplay->ReplaceRect(fIndex, fBefore, true);
}

void TVLRectDragTracker::Redo()
{
    Do();
}
