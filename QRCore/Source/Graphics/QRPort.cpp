/*
 * Supplies the common layer of a drawing port. Most drawing primitives have empty bodies here and
 * text widths answer zero, while truncation, hit testing, font metrics and transparent fills are
 * composed from those primitives. Blits shift rects by fOrigin into the offscreen's pixel
 * coordinates, then ForEachBlitClip runs the blitter once per visible piece. Small state objects
 * capture settings when constructed and put them back when destroyed, so temporary changes end
 * with their scope. One lazily made measuring port serves the free text functions until
 * QRFreeGraphicsCaches drops it.
 */
#include "QRPort.h"

#include "QRBezierFlattener.h"
#include "QRClipRegionShelf.h"
#include "QRException.h"
#include "QRFontList.h"
#include "QRGlyphCache.h"
#include "QRMemMgr.h"
#include "QROffscreen.h"
#include "QRScanConverter.h"
#include "QRSoftPort.h"
#include "QRString.h"
#include "QRThreadShelf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Metrics of the ten standard fonts, shared by every port. Each slot remembers the name, size
// and style it was computed for, so that a standard font that changes is measured again.
struct TStandardFontInfo {
    TQRFontInfo info;
    // Stays false after a failed measurement, so the next request for the slot tries again.
    bool computed = false;
    TQRString63 name;
    int16 size = 0;
    int16 style = 0;
};
TStandardFontInfo gStandardFontInfo[kQRStandardFontCount];

// Plain pointer: freed by QRFreeGraphicsCaches, never by a static destructor that could run
// after the device context's handle table is gone.
TQRPort* gMeasuringPort = nullptr;

// From the font the font list hands out for the spec (its default font when it has none of
// that name), measured at the spec's size; false when there is no font at all.
bool ComputeFontInfo(const TQRFontSpec& spec, TQRFontInfo& info)
{
    TQRFontMetrics metrics;
    if (!QRGetSpecMetrics(spec, metrics))
        return false;
    // Huge sizes stop at the record's range instead of wrapping.
    info = {QRSaturateIntegral<int16>(metrics.ascent), QRSaturateIntegral<int16>(metrics.descent),
            QRSaturateIntegral<int16>(metrics.widMax), QRSaturateIntegral<int16>(metrics.leading)};
    return true;
}

// The comparison is strict: the zero rect is empty but not inverted. The blit code depends on that
// difference, because an inverted clip means no limit.
bool IsInverted(const TQRRect& r) { return r.left > r.right || r.top > r.bottom; }

// The truncation mark: the file character set's ellipsis in the native set.
void TruncationMark(int32 mode, TQRString255& mark)
{
    // End truncation takes a single period, which needs no character set conversion.
    if (mode == kQRTruncateEnd) {
        mark.AssignCString(".");
        return;
    }
    constexpr char kFileEllipsis = char(0xC9);
    constexpr char kNativeEllipsis = char(0x85);
    // Without a character set table there is nothing to convert with, so the native byte is
    // written directly.
    if (!QRGetCharsetTable()) {
        mark.AssignBytes(&kNativeEllipsis, 1);
        return;
    }
    mark.AssignBytes(&kFileEllipsis, 1);
    mark.ExternalToNative();
}

void DeleteClipRegion(TQRRegion* region) noexcept
{
    delete region;
}

using TClipRegionShelf = TQRThreadShelf<TQRRegion, 4, DeleteClipRegion>;

// Sanitizer builds keep none, so that they see every region deleted.
constexpr bool kKeepClipRegions = !QRMemMgr::kDirect;

} // namespace

// Takes a region from the thread's shelf when there is one. Assigning to it can reuse the box
// array it still owns, so repeated clip saves need few allocations.
TQROwnedPtr<TQRRegion> QRCopyClipRegion(const TQRRegion& region)
{
    TQROwnedPtr<TQRRegion> copy(TClipRegionShelf::Take());
    if (!copy)
        return std::make_unique<TQRRegion>(region);
    *copy = region;
    return copy;
}

// Takes ownership in every case. The pointer lets go only when the shelf has accepted the region;
// otherwise the region is deleted on return.
void QRDropClipRegion(TQROwnedPtr<TQRRegion> region) noexcept
{
    if (kKeepClipRegions && region && TClipRegionShelf::Keep(region.get()))
        region.release();
}

TQRPort::TQRPort() = default;

// Gives back the device context use taken on the port's behalf; a port attached without one must
// not release it.
TQRPort::~TQRPort()
{
    if (fOffscreen && fHoldsDCUse)
        fOffscreen->ReleaseDC();
}

void TQRPort::AttachOffscreen(TQROffscreenBase* offscreen, bool holdsDCUse)
{
    fOffscreen = offscreen;
    // A null offscreen never counts as holding a use, whatever the caller passes.
    fHoldsDCUse = offscreen && holdsDCUse;
}

// Callers speak in device coordinates, while fOrigin is relative to the offscreen's pixels. With a
// device offset of 100, setting 130 stores 30 and GetOrigin answers 130 again. Both directions
// wrap, so the round trip stays exact at the integer limits.
void TQRPort::SetOrigin(const TQRPoint& origin)
{
    fOrigin = {QRWrapSub(origin.x, fDeviceOffset.x), QRWrapSub(origin.y, fDeviceOffset.y)};
}

void TQRPort::GetOrigin(TQRPoint& origin)
{
    origin = {QRWrapAdd(fOrigin.x, fDeviceOffset.x), QRWrapAdd(fOrigin.y, fDeviceOffset.y)};
}

void TQRPort::ResetClip() {}
void TQRPort::ClipRect(const TQRRect&) {}
void TQRPort::ExcludeRect(const TQRRect&) {}
// Leaves the rect as it was, so callers that may end up here must fill it first, as
// ForEachBlitClip does with the offscreen's bounds.
void TQRPort::GetClipBounds(TQRRect&) {}
void TQRPort::ScrollRect(const TQRRect&, int32, int32, TQRRect&, TQRRect&) {}
// False tells the caller that the colour was not written.
bool TQRPort::GetPixel(TQRRGB48&, int32, int32) { return false; }
void TQRPort::SetPixel(int32, int32, const TQRRGB48&) {}
void TQRPort::SetPen(int32, int32, int32, const TQRRGB48&) {}

void TQRPort::GetPen(int32& mode, int32& kind, int32& width, TQRRGB48& color)
{
    mode = fPenMode;
    kind = fPenKind;
    width = fPenWidth;
    color = fPenColor;
}

// Resets the text colour and the pen; the fill and back colours keep their values.
void TQRPort::PenNormal()
{
    SetTextColor(kQRBlack);
    SetPen(kQRPenModeCopy, kQRPenSolid, 1, kQRBlack);
}

// The colour setters below store nothing at this level, so these getters answer whatever the
// fields already hold.
void TQRPort::GetFillColor(TQRRGB48& color) { color = fFillColor; }
void TQRPort::GetBackColor(TQRRGB48& color) { color = fBackColor; }
void TQRPort::GetPenColor(TQRRGB48& color) { color = fPenColor; }
void TQRPort::SetFillColor(const TQRRGB48&) {}
void TQRPort::SetBackColor(const TQRRGB48&) {}
void TQRPort::SetPenColor(const TQRRGB48&) {}
void TQRPort::DrawLine(int32, int32, int32, int32) {}
void TQRPort::Move(int32, int32) {}
void TQRPort::MoveTo(int32, int32) {}
void TQRPort::Line(int32, int32) {}
void TQRPort::LineTo(int32, int32) {}
void TQRPort::EraseRect(const TQRRect&) {}
void TQRPort::InvertRect(const TQRRect&) {}
void TQRPort::HiliteRect(const TQRRect& rect) { InvertRect(rect); }
void TQRPort::FrameRect(const TQRRect&) {}
void TQRPort::FillRect(const TQRRect&, const TQRRGB48&) {}
void TQRPort::PaintRect(const TQRRect&) {}
void TQRPort::GrayRect(const TQRRect&) {}
void TQRPort::FrameRoundRect(const TQRRect&, int16) {}
void TQRPort::FillRoundRect(const TQRRect&, const TQRRGB48&, int16) {}
void TQRPort::PaintRoundRect(const TQRRect&, int16) {}
void TQRPort::FrameOval(const TQRRect&) {}
void TQRPort::FillOval(const TQRRect&, const TQRRGB48&) {}
void TQRPort::PaintOval(const TQRRect&) {}
void TQRPort::FrameArc(const TQRRect&, float, float) {}
void TQRPort::PaintArc(const TQRRect&, float, float) {}
void TQRPort::FillArc(const TQRRect&, const TQRRGB48&, float, float) {}
void TQRPort::FramePoly(const TQRPolygon&) {}
void TQRPort::FillPoly(const TQRPolygon&, const TQRRGB48&) {}
void TQRPort::PaintPoly(const TQRPolygon&) {}
void TQRPort::DrawText(const TQRRect&, const TQRString&, int32, int32) {}

void TQRPort::TruncateTextWithFont(TQRString& text, int16 width, int32 flags, const TQRFontSpec& font)
{
    // Must be constructed before SetFont, since it captures the font to be restored when the
    // method is left.
    TQRTextState saved(*this);
    SetFont(font);
    TruncateText(text, width, flags);
}

// Removes one character at a time until the rest and the mark fit, then puts the mark where the
// last character went. With characters and mark 10 wide and a width of 35, end truncation turns
// ABCDE into AB and the mark, 30 wide. A single character that is too wide is replaced by the mark
// alone.
void TQRPort::TruncateText(TQRString& text, int16 width, int32 flags)
{
    const int32 mode = flags & kQRTruncateMask;
    // A text that fits exactly stays whole.
    if (mode == 0 || int16(TextWidth(text)) <= width)
        return;
    TQRString255 mark;
    TruncationMark(mode, mark);
    const int32 markWidth = TextWidth(mark);
    int32 pos = 0;
    // The position is worked out again each round because the text shrinks. In the middle mode
    // ABCDEF loses D, then E, then C, so the cut stays near the centre. The loop also ends at one
    // remaining character, even if the result is still too wide.
    do {
        const int32 length = text.GetCharCount();
        if (mode == kQRTruncateMiddle)
            pos = (length + 1) / 2;
        else if (mode == kQRTruncateEnd)
            pos = length - 1;
        else if (mode == kQRTruncateStart)
            pos = 0;
        // Middle truncation of one character would point past the end.
        pos = std::max(0, std::min(pos, length - 1));
        text.Delete(pos, 1);
    } while (int16(TextWidth(text) + markWidth) > width && text.GetCharCount() > 1);
    text.Insert(mark, std::min(pos, text.GetCharCount()));
}

int32 TQRPort::TextWidthWithFont(const TQRString& text, const TQRFontSpec& font)
{
    TQRTextState saved(*this);
    SetFont(font);
    return TextWidth(text);
}

int32 TQRPort::TextWidth(const TQRString&) { return 0; }

float TQRPort::TextWidthFloatWithFont(const TQRString& text, const TQRFontSpec& font)
{
    TQRTextState saved(*this);
    SetFont(font);
    return TextWidthFloat(text);
}

// Falls back to the whole-number width, so no fractions appear at this level.
float TQRPort::TextWidthFloat(const TQRString& text) { return float(TextWidth(text)); }

int32 TQRPort::CharIndexAt(int32 x, const TQRString& text) { return CharIndexAtWithFont(x, text, fFont); }

// Finds the character whose left edge lies nearest to x by measuring ever longer prefixes; the
// width of the first i characters is the left edge of character i. With characters 10 wide, x = 17
// gives index 2, as 20 is nearer than 10, while x = 15 is a tie and stays at 1. Negative x counts
// as 0, and empty text gives 0.
int32 TQRPort::CharIndexAtWithFont(int32 x, const TQRString& text, const TQRFontSpec& font)
{
    x = std::max(x, 0);
    const int32 length = text.GetCharCount();
    int32 best = 0;
    int32 distance = 0x7FFFFFFF;
    int32 previous = 0;
    TQRHeapString prefix;
    // Ends after the first edge beyond x, as later edges are taken to lie further away. The full
    // length is not measured, so an x past the end answers the last character, not the position
    // after it.
    for (int32 i = 0; i < length && previous <= x; ++i) {
        prefix.AssignBytes(text.Buffer(), text.CharsToBytes(0, i));
        const int32 w = TextWidthWithFont(prefix, font);
        if (w <= x) {
            best = i;
            distance = x - w;
        } else if (w - x < distance) {
            best = i;
            distance = w - x;
        }
        previous = w;
    }
    return best;
}

// Does not store the font here. It drops the port's cached metrics, and code that changes fFont
// needs this, or GetFontInfo would keep answering for the former font.
void TQRPort::SetFont(const TQRFontSpec&) { fFontInfoValid = false; }
void TQRPort::SetTextColor(const TQRRGB48& color) { fTextColor = color; }
void TQRPort::GetFont(TQRFontSpec& font) { font.Assign(fFont); }
void TQRPort::GetTextColor(TQRRGB48& color) { color = fTextColor; }

void TQRPort::GetFontInfoWithFont(const TQRFontSpec& font, TQRFontInfo& info)
{
    TQRTextState saved(*this);
    SetFont(font);
    GetFontInfo(info);
}

// Standard fonts use the table shared by the ports, other fonts the port's own cached metrics.
// When no metrics can be computed, info is left untouched, so callers should give it usable values
// beforehand.
void TQRPort::GetFontInfo(TQRFontInfo& info)
{
    const int32 index = fFont.GetStandardIndex();
    if (index >= 0 && index < kQRStandardFontCount) {
        TStandardFontInfo& slot = gStandardFontInfo[index];
        // Compared as the text GetName would copy, without the copy.
        const char* name = fFont.GetNameText();
        if (!slot.computed || std::strcmp(slot.name.Buffer(), name) != 0 || slot.size != fFont.GetSize() ||
            slot.style != fFont.GetStyle()) {
            // The key is recorded even on failure; the false flag alone forces the next attempt.
            slot.computed = ComputeFontInfo(fFont, slot.info);
            slot.name.AssignCString(name);
            slot.size = fFont.GetSize();
            slot.style = fFont.GetStyle();
        }
        if (slot.computed)
            info = slot.info;
        return;
    }
    if (!fFontInfoValid)
        fFontInfoValid = ComputeFontInfo(fFont, fFontInfo);
    if (fFontInfoValid)
        info = fFontInfo;
}

// Answers 1 only when the offscreen reports that it drew. The alpha route answers 0 even though it
// hands the drawing to the destination, and it is the one route that uses blitter and smooth.
int32 TQRPort::CopyBits(TQRPort& destination, const TQRRect& sourceRect, const TQRRect& destinationRect,
                        TQRBlitter* blitter, bool smooth, bool hasAlpha)
{
    if (!fOffscreen)
        return 0;
    if (hasAlpha) {
        // The zero rect as clip means no limit to DrawOffscreen.
        destination.DrawOffscreen(*fOffscreen.Get(), sourceRect, destinationRect, kQRZeroRect, blitter, smooth, hasAlpha);
        return 0;
    }
    TQRRect source = sourceRect;
    source.OffsetBy(fOrigin);
    if (destinationRect.IsEmpty() || source.IsEmpty())
        return 0;
    return fOffscreen->DrawIntoPort(destination, destinationRect, source) ? 1 : 0;
}

// Calls f once for each piece that survives clipping, with blitter.clip set to it in pixel map
// coordinates. An inverted clip limits nothing; an empty one does so only when emptyLimitsNothing
// is set, otherwise nothing is drawn. Because f may run several times or not at all, it must be
// repeatable. The destination narrows the pieces only when the clip is a real limit.
template <class F>
void TQRPort::ForEachBlitClip(TQRBlitter& blitter, const TQRRect& clip, bool emptyLimitsNothing,
                              const TQRRect* destination, F f)
{
    TQRRect bounds;
    fOffscreen->GetBounds(bounds);
    // Preset to the offscreen's bounds, because GetBounds may leave the rect's value in place.
    TQRRect drawable = bounds;
    GetBounds(drawable);
    TQRRect limit = clip;
    limit.OffsetIfNotEmpty(fOrigin);
    const bool unlimited = IsInverted(clip) || (emptyLimitsNothing && clip.IsEmpty());
    const TQRRect saved = blitter.clip;
    ForEachRegionPiece(unlimited ? bounds : limit, [&](TQRRect piece) {
        if (fClipRegion && !unlimited && !piece.Intersect(limit))
            return;
        // Intersect trims the piece in place, so the tests add up: a piece from 30 to 70 with
        // bounds 0 to 100 and a drawable part of 0 to 60 ends as 30 to 60.
        if (!piece.Intersect(bounds) || !piece.Intersect(drawable))
            return;
        if (destination && !unlimited && !piece.Intersect(*destination))
            return;
        blitter.clip = piece;
        f();
    });
    // The blitter belongs to the caller, who gets its own clip back.
    blitter.clip = saved;
}

// Expects blitter.clip to be set already. An 8-bit coverage map going to a 32-bit target is
// painted as a mask in one fixed colour, and smooth and hasAlpha play no part then; other
// combinations are copied as pixels.
void TQRPort::BlitIntoOffscreen(TQRBlitter& blitter, const TQRPixelMap& source, const TQRRect& sourceRect,
                                const TQRRect& destinationRect, bool smooth, bool hasAlpha)
{
    TQRPixelMap& target = *fOffscreen->GetPixelMap();
    TQRRect destination = destinationRect;
    destination.OffsetBy(fOrigin);
    if (source.depth == 8 && source.format == kQRPixelFormatCoverage && target.depth == 32)
        blitter.PaintMask(target, &destination, source, &sourceRect, 0xFF000000);
    else
        blitter.CopyPixels(target, &destination, source, &sourceRect, smooth, hasAlpha);
}

void TQRPort::DrawPixelMap(const TQRPixelMap& map, const TQRRect& sourceRect, const TQRRect& destinationRect,
                           const TQRRect& clip, TQRBlitter* blitter, bool smooth, bool hasAlpha)
{
    // DrawOffscreen reads an empty clip as no clip at all, so the zero rect has to be stopped
    // before the call. A map without an owner has nothing to draw itself with and is skipped.
    if (!blitter) {
        // A zero clip draws nothing; an inverted one limits nothing.
        if (map.owner && !(clip.IsEmpty() && !IsInverted(clip)))
            DrawOffscreen(*map.owner, sourceRect, destinationRect, clip, nullptr, smooth, hasAlpha);
        return;
    }
    if (!fOffscreen)
        return;
    TQRRect destination = destinationRect;
    destination.OffsetBy(fOrigin);
    ForEachBlitClip(*blitter, clip, false, &destination,
                    [&] { BlitIntoOffscreen(*blitter, map, sourceRect, destinationRect, smooth, hasAlpha); });
}

// Lets the caller's operation do the drawing, piece by piece. The record's three pointers are set
// afresh for each call, and its other fields pass through as the caller filled them. The
// destination pointer refers to a local, so the record's pointers must not be used after the
// return.
void TQRPort::ApplyBlitter(TQRBlitter& blitter, const TQRRect& area, const TQRRect& destinationRect,
                           TQRBlitterOperation operation, TQRBlitterRecord& record)
{
    if (!fOffscreen)
        return;
    TQRRect destination = destinationRect;
    destination.OffsetBy(fOrigin);
    TQRPixelMap* map = fOffscreen->GetPixelMap();
    ForEachBlitClip(blitter, area, false, &destination, [&] {
        record.map = map;
        record.piece = &blitter.clip;
        record.destination = &destination;
        operation(blitter, record);
    });
}

void TQRPort::Reserved1(int32, int32) {}
void TQRPort::SetTransparency(float) {}
float TQRPort::GetTransparency() { return 0.0f; }

// Borrows the port's transparency for one fill; the former value is read first so that it can be
// put back.
void TQRPort::FillRectTransparent(const TQRRect& rect, const TQRRGB48& color, float transparency)
{
    const float previous = GetTransparency();
    SetTransparency(transparency);
    FillRect(rect, color);
    SetTransparency(previous);
}

QRShim::HDC TQRPort::GetDeviceContext() { return nullptr; }

void TQRPort::GetPixelMap(TQRPixelMap*& map) { map = fOffscreen ? fOffscreen->GetPixelMap() : nullptr; }

int32 TQRPort::ReleaseHeld(int32, int32, TQRCountedPtr<TQRSharedObject>& held)
{
    held.ReleaseAndClear();
    return 0;
}

void TQRPort::Flush(bool) {}

// Copies the region, so the caller keeps its own. The first test covers null on null as well as
// the port's own region being passed in. An existing region is overwritten in place, and null
// hands it to the shelf.
void TQRPort::SetClipRegion(const TQRRegion* region)
{
    if (region == fClipRegion.get())
        return;
    if (!region)
        QRDropClipRegion(std::move(fClipRegion));
    else if (fClipRegion)
        *fClipRegion = *region;
    else
        fClipRegion = QRCopyClipRegion(*region);
}

// Takes y as the baseline and builds the box around it: y = 100 with ascent 12 and descent 3 gives
// top 88 and bottom 103. The right edge comes from the measured width.
void TQRPort::DrawString(float x, float y, const TQRString& text, int32 flags)
{
    TQRFontInfo info;
    GetFontInfo(info);
    TQRRect rect;
    rect.left = int32(x);
    rect.top = int32(y - info.ascent);
    rect.bottom = rect.top + info.ascent + info.descent;
    rect.right = int32(x + float(TextWidth(text)));
    DrawText(rect, text, kQRAlignLeft, flags);
}

int32 TQRPort::WrappedTextHeight(const TQRString&, const TQRFontSpec&, int32, int32) { return 0; }

void TQRPort::CopyToOffscreen(TQROffscreenBase& target, const TQRRect& sourceRect, const TQRRect& destinationRect)
{
    if (!fOffscreen || sourceRect.IsEmpty() || destinationRect.IsEmpty())
        return;
    TQRRect source = sourceRect;
    // The source alone is shifted, as the destination is already in the target's coordinates.
    source.OffsetBy(fOrigin);
    fOffscreen->DrawIntoOffscreen(target, destinationRect, source);
}

// Without a blitter the source draws itself into this port under a temporary clip, and hasAlpha is
// not used. With one, the pixel maps are combined directly, which needs an offscreen on this port
// too. An empty clip limits nothing on either route.
void TQRPort::DrawOffscreen(TQROffscreenBase& source, const TQRRect& sourceRect, const TQRRect& destinationRect,
                            const TQRRect& clip, TQRBlitter* blitter, bool smooth, bool hasAlpha)
{
    if (!blitter) {
        TQRClipState saved(*this);
        if (!clip.IsEmpty()) {
            TQRPoint origin;
            // ClipRect works in device coordinates, hence the full origin here and not fOrigin,
            // which lacks the device offset.
            GetOrigin(origin);
            TQRRect deviceClip = clip;
            deviceClip.OffsetBy(origin);
            ClipRect(deviceClip);
        }
        // The draw mode belongs to the source and is changed for this one call, so it is read
        // first and set back afterwards.
        const int32 mode = source.GetDrawMode();
        source.SetDrawMode(smooth ? kQRDrawModeVideo : kQRDrawModeCopy);
        source.DrawIntoPort(*this, destinationRect, sourceRect);
        source.SetDrawMode(mode);
        return;
    }
    if (!fOffscreen)
        return;
    const TQRPixelMap& map = *source.GetPixelMap();
    ForEachBlitClip(*blitter, clip, true, nullptr,
                    [&] { BlitIntoOffscreen(*blitter, map, sourceRect, destinationRect, smooth, hasAlpha); });
}

// Paints the packed mask in a single colour under the same clip rule as DrawOffscreen: an empty
// clip limits nothing.
void TQRPort::DrawPackedMask(const TQRPackedMask& mask, const TQRRect& sourceRect, const TQRRect& destinationRect,
                             const TQRRGB48& color, TQRBlitter& blitter, const TQRRect& clip)
{
    if (!fOffscreen)
        return;
    TQRRect destination = destinationRect;
    destination.OffsetBy(fOrigin);
    TQRPixelMap& map = *fOffscreen->GetPixelMap();
    ForEachBlitClip(blitter, clip, true, nullptr,
                    [&] { blitter.PaintPackedMask(map, destination, mask, sourceRect, QRPixelOfRGB48(color, 0)); });
}

void TQRPort::Reserved3() { QRAbstractCall(); }

TQROffscreenBase* TQRPort::GetOffscreen() { return fOffscreen.Get(); }

// Turns the clip bounds from device into pixel map coordinates, the space in which the blit pieces
// are compared.
void TQRPort::GetBounds(TQRRect& bounds)
{
    GetClipBounds(bounds);
    bounds.OffsetByNegative(fDeviceOffset);
}

// Records just the bounds and leaves saved.region alone.
void TQRPort::SaveClip(TQRSavedClip& saved) { GetClipBounds(saved.rect); }

void TQRPort::RestoreClip(const TQRSavedClip& saved)
{
    // The present clip is dropped first, so that the saved rect can also be wider than it.
    ResetClip();
    ClipRect(saved.rect);
}

// Captures the colours, origin and clip, but not the font, the text colour or the pen's mode, kind
// and width. The port is held by reference and must outlive this object.
TQRPortState::TQRPortState(TQRPort& port) : fPort(port)
{
    port.GetFillColor(fFill);
    port.GetBackColor(fBack);
    port.GetPenColor(fPen);
    port.GetOrigin(fOrigin);
    port.SaveClip(fClip);
}

TQRPortState::~TQRPortState()
{
    fPort.SetFillColor(fFill);
    fPort.SetBackColor(fBack);
    fPort.SetPenColor(fPen);
    fPort.SetOrigin(fOrigin);
    fPort.RestoreClip(fClip);
    // RestoreClip takes the saved clip as const and leaves the region here, so it can go to the
    // shelf for the next save.
    QRDropClipRegion(std::move(fClip.region));
}

TQRTextState::TQRTextState(TQRPort& port) : fPort(port)
{
    port.GetFont(fFont);
    port.GetTextColor(fTextColor);
}

TQRTextState::~TQRTextState()
{
    fPort.SetFont(fFont);
    fPort.SetTextColor(fTextColor);
}

// The smaller counterpart of TQRPortState, for code that changes just the origin or clip.
TQRClipState::TQRClipState(TQRPort& port) : fPort(port)
{
    port.GetOrigin(fOrigin);
    port.SaveClip(fClip);
}

TQRClipState::~TQRClipState()
{
    fPort.SetOrigin(fOrigin);
    fPort.RestoreClip(fClip);
    QRDropClipRegion(std::move(fClip.region));
}

// Transparency is read separately because GetPen does not report it.
TQRPenState::TQRPenState(TQRPort& port) : fPort(&port)
{
    port.GetPen(fMode, fKind, fWidth, fColor);
    fTransparency = port.GetTransparency();
}

TQRPenState::~TQRPenState()
{
    fPort->SetPen(fMode, fKind, fWidth, fColor);
    fPort->SetTransparency(fTransparency);
}

// Makes the port on first use and then answers the same one. The pointer is borrowed: callers must
// not release it. Null means that creation failed, and the next call tries again.
TQRPort* QRMeasuringPort()
{
    if (gMeasuringPort)
        return gMeasuringPort;
    TQROffscreen* offscreen = QRNewOffscreen(5, 5, 32, 0, 0, true, true);
    if (!offscreen)
        return nullptr;
    if (offscreen->IsCreated()) {
        try {
            TQRPortPtr port;
            QRNewSoftPort(*offscreen, port);
            gMeasuringPort = port.Get();
            // The cache's own reference, without which the port would go when the local pointer
            // leaves the block.
            gMeasuringPort->AddRef();
        } catch (const TQRException&) {
            gMeasuringPort = nullptr;
        }
    }
    // Drops the creation reference on every outcome, including a failed port.
    offscreen->Release();
    return gMeasuringPort;
}

// Leaves its font set on the shared port, so other users of that port must set their own before
// measuring. Answers 0 when there is no port.
int32 QRMeasureText(const TQRString& text, const TQRFontSpec& font)
{
    TQRPort* port = QRMeasuringPort();
    if (!port)
        return 0;
    port->SetFont(font);
    return port->TextWidth(text);
}

int32 QRMeasureTextHeight(const TQRString& text, const TQRFontSpec& font, int32 width, int32 flags)
{
    TQRPort* port = QRMeasuringPort();
    return port ? port->WrappedTextHeight(text, font, width, flags) : 0;
}

// Leaves info unchanged when there is no measuring port.
void QRGetTextMetrics(const TQRFontSpec& font, TQRFontInfo& info)
{
    if (TQRPort* port = QRMeasuringPort())
        port->GetFontInfoWithFont(font, info);
}

// Pointers obtained earlier from QRMeasuringPort must not be used after this, as the cache's
// reference is given up.
void QRFreeGraphicsCaches()
{
    ReleaseAndClear(gMeasuringPort);
    QRGlyphCacheList::Free();
    QRFreeScanConverterInstance();
    QRFreeFlattenerInstance();
}
