/*
 * Presents several ports as one: calls on the group are passed on to the ports in fEntries, whose
 * rects together span fBounds. Group coordinates start at the top left of fBounds, and SetOrigin
 * shifts each port's origin by its place there, so that drawing calls can pass their coordinates
 * on unchanged. ClipRect may pick one port, fCurrent, that holds the whole clip, and drawing then
 * goes to that port alone. Pen, colour and font settings go to every port whatever fCurrent is,
 * and text is measured on the first.
 */
#include "QRGroupPort.h"

#include "QRCountedPtrHelper.h"
#include "QRException.h"

TQRGroupPort::TQRGroupPort() { fEntries.SetGrowByPercent(); }

TQRGroupPort::~TQRGroupPort() = default;

// A new port can move the group's zero point: with rects starting at left 100 and then 40, the
// first port's local left goes from 0 to 60. Origins and settings sent earlier are not sent again
// here, so SetOrigin and the pen, colour and font calls come after the last AddPort.
void TQRGroupPort::AddPort(TQRPort& port, const TQRRect& rect)
{
    try {
        fEntries.Append(TEntry{TQRPortPtr(&port), rect});
    } catch (const TQRException&) {
        // Left out; the bounds still grow.
    }
    if (fHasBounds) {
        fBounds.Union(rect);
    } else {
        fBounds = rect;
        fHasBounds = true;
    }
}

// Every port is listed, whatever fCurrent is, with its rect as AddPort got it rather than in group
// coordinates.
void TQRGroupPort::CollectDeviceContexts(TQRArray<TQRGroupDeviceContext>& out)
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        out.Append(TQRGroupDeviceContext{fEntries[i].port->GetDeviceContext(), fEntries[i].rect});
}

// Unlike CollectDeviceContexts, this follows the clip: while a port is current, it is the only one
// listed.
void TQRGroupPort::CollectPorts(TQRArray<TQRPort*>& out)
{
    ForCurrentOrAll([&](TQRPort& port) { out.Append(&port); });
}

// A port at left 300 in a group whose bounds start at 100 gives 200. Subtracting this takes a
// group point to the port; adding it takes a port's point back.
TQRPoint TQRGroupPort::LocalTopLeft(const TEntry& entry) const
{
    return {QRWrapSub(entry.rect.left, fBounds.left), QRWrapSub(entry.rect.top, fBounds.top)};
}

TQRRect TQRGroupPort::LocalRect(const TEntry& entry) const
{
    TQRRect r = entry.rect;
    r.Offset(QRWrapNegate(fBounds.left), QRWrapNegate(fBounds.top));
    return r;
}

TQRPort* TQRGroupPort::First() const { return fEntries.GetCount() > 0 ? fEntries[0].port.Get() : nullptr; }

template <class F>
void TQRGroupPort::ForAll(F f)
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        f(*fEntries[i].port.Get());
}

// fCurrent is used as an index without a check: ClipRect sets it from the entries themselves, and
// RestoreClip holds a saved one against the count.
template <class F>
void TQRGroupPort::ForCurrentOrAll(F f)
{
    if (fCurrent >= 0)
        f(*fEntries[uint32(fCurrent)].port.Get());
    else
        ForAll(f);
}

// Where rects overlap, the entry added first wins; -1 means that no entry holds the point, as in a
// gap between two ports.
int32 TQRGroupPort::EntryAt(int32 x, int32 y) const
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        if (LocalRect(fEntries[i]).Contains({x, y}))
            return int32(i);
    return -1;
}

void TQRGroupPort::SetOrigin(const TQRPoint& origin)
{
    TQRPort::SetOrigin(origin);
    for (uint32 i = 0; i < fEntries.GetCount(); ++i) {
        // With the group's origin at 0, a port placed 200 to the right gets -200, and one at the
        // group's own top left gets 0.
        const TQRPoint local = LocalTopLeft(fEntries[i]);
        fEntries[i].port->SetOrigin({QRWrapSub(origin.x, local.x), QRWrapSub(origin.y, local.y)});
    }
}

// The chosen port is dropped along with the clips; otherwise drawing would still go to that port
// alone.
void TQRGroupPort::ResetClip()
{
    fCurrent = -1;
    ForAll([](TQRPort& port) { port.ResetClip(); });
}

void TQRGroupPort::ClipRect(const TQRRect& rect)
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i) {
        TQRRect r = rect;
        // Each port takes the clip in its own coordinates: a left edge of 250 becomes 50 for a
        // port placed at 200. GetClipBounds shifts the other way.
        r.OffsetByNegative(LocalTopLeft(fEntries[i]));
        fEntries[i].port->ClipRect(r);
        // Only a port that holds the whole rect can stand for the group, as a clip across two
        // ports must reach both. Where several hold it the last one wins; where none does,
        // fCurrent stays as it was.
        if (LocalRect(fEntries[i]).ContainsRect(rect))
            fCurrent = int32(i);
    }
}

void TQRGroupPort::ExcludeRect(const TQRRect& rect)
{
    ForAll([&](TQRPort& port) { port.ExcludeRect(rect); });
}

void TQRGroupPort::GetClipBounds(TQRRect& bounds)
{
    const auto moved = [&](uint32 i) {
        TQRRect r;
        fEntries[i].port->GetClipBounds(r);
        r.OffsetBy(LocalTopLeft(fEntries[i]));
        return r;
    };
    if (fCurrent >= 0) {
        bounds = moved(uint32(fCurrent));
        return;
    }
    // The union starts inverted so that no edge of its own enters the result; a group without
    // ports hands back that inverted rect.
    bounds.SetInverted();
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        bounds.Union(moved(i));
}

void TQRGroupPort::ScrollRect(const TQRRect& rect, int32 dx, int32 dy, TQRRect& strip1, TQRRect& strip2)
{
    if (fCurrent >= 0) {
        fEntries[uint32(fCurrent)].port->ScrollRect(rect, dx, dy, strip1, strip2);
        return;
    }
    strip1.Clear();
    strip2.Clear();
    ForAll([&](TQRPort& port) {
        // Both start at zero for each port, so that nothing from the port before is joined in
        // again.
        TQRRect s1 = kQRZeroRect, s2 = kQRZeroRect;
        port.ScrollRect(rect, dx, dy, s1, s2);
        strip1.UnionNonEmpty(s1);
        strip2.UnionNonEmpty(s2);
    });
}

// Pixels are reached only while the group's origin is zero, and by their place rather than through
// fCurrent. With another origin, or outside every port, the result is false and color is left as
// it came. SetPixel finds its port the same way and otherwise draws nothing.
bool TQRGroupPort::GetPixel(TQRRGB48& color, int32 x, int32 y)
{
    const int32 i = fOrigin == kQRZeroPoint ? EntryAt(x, y) : -1;
    if (i < 0)
        return false;
    const TQRPoint local = LocalTopLeft(fEntries[uint32(i)]);
    return fEntries[uint32(i)].port->GetPixel(color, QRWrapSub(x, local.x), QRWrapSub(y, local.y));
}

void TQRGroupPort::SetPixel(int32 x, int32 y, const TQRRGB48& color)
{
    const int32 i = fOrigin == kQRZeroPoint ? EntryAt(x, y) : -1;
    if (i < 0)
        return;
    const TQRPoint local = LocalTopLeft(fEntries[uint32(i)]);
    fEntries[uint32(i)].port->SetPixel(QRWrapSub(x, local.x), QRWrapSub(y, local.y), color);
}

// Kept in the group's own fields and sent to every port, current or not: the next clip may pick
// another port, which must already have the same pen. The colour setters and SetFont do the same.
void TQRGroupPort::SetPen(int32 mode, int32 kind, int32 width, const TQRRGB48& color)
{
    fPenMode = mode;
    fPenKind = kind;
    fPenWidth = width;
    fPenColor = color;
    ForAll([&](TQRPort& port) { port.SetPen(mode, kind, width, color); });
}

void TQRGroupPort::PenNormal()
{
    TQRPort::PenNormal();
    ForAll([](TQRPort& port) { port.PenNormal(); });
}

void TQRGroupPort::SetFillColor(const TQRRGB48& color)
{
    fFillColor = color;
    ForAll([&](TQRPort& port) { port.SetFillColor(color); });
}

void TQRGroupPort::SetBackColor(const TQRRGB48& color)
{
    fBackColor = color;
    ForAll([&](TQRPort& port) { port.SetBackColor(color); });
}

void TQRGroupPort::SetPenColor(const TQRRGB48& color)
{
    fPenColor = color;
    ForAll([&](TQRPort& port) { port.SetPenColor(color); });
}

void TQRGroupPort::SetTextColor(const TQRRGB48& color)
{
    fTextColor = color;
    ForAll([&](TQRPort& port) { port.SetTextColor(color); });
}

void TQRGroupPort::SetFont(const TQRFontSpec& font)
{
    fFont.Assign(font);
    // Anything worked out for the old font no longer holds.
    fFontInfoValid = false;
    ForAll([&](TQRPort& port) { port.SetFont(font); });
}

// Coordinates go on unchanged, here and in the drawing calls below, since SetOrigin has already
// allowed for each port's place. With no port current all of them get the call, so a line that
// crosses from one port to the next reaches both.
void TQRGroupPort::DrawLine(int32 x1, int32 y1, int32 x2, int32 y2)
{
    ForCurrentOrAll([&](TQRPort& port) { port.DrawLine(x1, y1, x2, y2); });
}

void TQRGroupPort::Move(int32 dx, int32 dy)
{
    ForCurrentOrAll([&](TQRPort& port) { port.Move(dx, dy); });
}

// The group keeps no pen position of its own here. While one port is current the others' pens stay
// where they were, so a MoveTo and the LineTo after it belong under the same clip.
void TQRGroupPort::MoveTo(int32 x, int32 y)
{
    ForCurrentOrAll([&](TQRPort& port) { port.MoveTo(x, y); });
}

void TQRGroupPort::Line(int32 dx, int32 dy)
{
    ForCurrentOrAll([&](TQRPort& port) { port.Line(dx, dy); });
}

void TQRGroupPort::LineTo(int32 x, int32 y)
{
    ForCurrentOrAll([&](TQRPort& port) { port.LineTo(x, y); });
}

void TQRGroupPort::EraseRect(const TQRRect& rect)
{
    ForCurrentOrAll([&](TQRPort& port) { port.EraseRect(rect); });
}

void TQRGroupPort::InvertRect(const TQRRect& rect)
{
    ForCurrentOrAll([&](TQRPort& port) { port.InvertRect(rect); });
}

void TQRGroupPort::HiliteRect(const TQRRect& rect)
{
    ForCurrentOrAll([&](TQRPort& port) { port.HiliteRect(rect); });
}

void TQRGroupPort::FrameRect(const TQRRect& rect)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FrameRect(rect); });
}

void TQRGroupPort::FillRect(const TQRRect& rect, const TQRRGB48& color)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FillRect(rect, color); });
}

void TQRGroupPort::PaintRect(const TQRRect& rect)
{
    ForCurrentOrAll([&](TQRPort& port) { port.PaintRect(rect); });
}

void TQRGroupPort::GrayRect(const TQRRect& rect)
{
    ForCurrentOrAll([&](TQRPort& port) { port.GrayRect(rect); });
}

void TQRGroupPort::FrameRoundRect(const TQRRect& rect, int16 radius)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FrameRoundRect(rect, radius); });
}

void TQRGroupPort::FillRoundRect(const TQRRect& rect, const TQRRGB48& color, int16 radius)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FillRoundRect(rect, color, radius); });
}

void TQRGroupPort::PaintRoundRect(const TQRRect& rect, int16 radius)
{
    ForCurrentOrAll([&](TQRPort& port) { port.PaintRoundRect(rect, radius); });
}

void TQRGroupPort::FrameOval(const TQRRect& rect)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FrameOval(rect); });
}

void TQRGroupPort::FillOval(const TQRRect& rect, const TQRRGB48& color)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FillOval(rect, color); });
}

void TQRGroupPort::PaintOval(const TQRRect& rect)
{
    ForCurrentOrAll([&](TQRPort& port) { port.PaintOval(rect); });
}

void TQRGroupPort::FrameArc(const TQRRect& rect, float start, float extent)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FrameArc(rect, start, extent); });
}

void TQRGroupPort::PaintArc(const TQRRect& rect, float start, float extent)
{
    ForCurrentOrAll([&](TQRPort& port) { port.PaintArc(rect, start, extent); });
}

void TQRGroupPort::FillArc(const TQRRect& rect, const TQRRGB48& color, float start, float extent)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FillArc(rect, color, start, extent); });
}

void TQRGroupPort::FramePoly(const TQRPolygon& polygon)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FramePoly(polygon); });
}

void TQRGroupPort::FillPoly(const TQRPolygon& polygon, const TQRRGB48& color)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FillPoly(polygon, color); });
}

void TQRGroupPort::PaintPoly(const TQRPolygon& polygon)
{
    ForCurrentOrAll([&](TQRPort& port) { port.PaintPoly(polygon); });
}

void TQRGroupPort::DrawText(const TQRRect& rect, const TQRString& text, int32 align, int32 flags)
{
    ForCurrentOrAll([&](TQRPort& port) { port.DrawText(rect, text, align, flags); });
}

void TQRGroupPort::DrawString(float x, float y, const TQRString& text, int32 flags)
{
    ForCurrentOrAll([&](TQRPort& port) { port.DrawString(x, y, text, flags); });
}

void TQRGroupPort::FillRectTransparent(const TQRRect& rect, const TQRRGB48& color, float transparency)
{
    ForCurrentOrAll([&](TQRPort& port) { port.FillRectTransparent(rect, color, transparency); });
}

void TQRGroupPort::DrawPixelMap(const TQRPixelMap& map, const TQRRect& sourceRect, const TQRRect& destinationRect,
                                const TQRRect& clip, TQRBlitter* blitter, bool smooth, bool hasAlpha)
{
    ForCurrentOrAll([&](TQRPort& port) {
        port.DrawPixelMap(map, sourceRect, destinationRect, clip, blitter, smooth, hasAlpha);
    });
}

void TQRGroupPort::ApplyBlitter(TQRBlitter& blitter, const TQRRect& area, const TQRRect& destinationRect,
                                TQRBlitterOperation operation, TQRBlitterRecord& record)
{
    ForCurrentOrAll([&](TQRPort& port) { port.ApplyBlitter(blitter, area, destinationRect, operation, record); });
}

void TQRGroupPort::DrawOffscreen(TQROffscreenBase& source, const TQRRect& sourceRect, const TQRRect& destinationRect,
                                 const TQRRect& clip, TQRBlitter* blitter, bool smooth, bool hasAlpha)
{
    ForCurrentOrAll([&](TQRPort& port) {
        port.DrawOffscreen(source, sourceRect, destinationRect, clip, blitter, smooth, hasAlpha);
    });
}

void TQRGroupPort::DrawPackedMask(const TQRPackedMask& mask, const TQRRect& sourceRect,
                                  const TQRRect& destinationRect, const TQRRGB48& color, TQRBlitter& blitter,
                                  const TQRRect& clip)
{
    ForCurrentOrAll([&](TQRPort& port) { port.DrawPackedMask(mask, sourceRect, destinationRect, color, blitter, clip); });
}

// No copy is kept in the group; GetTransparency asks the first port.
void TQRGroupPort::SetTransparency(float transparency)
{
    ForAll([&](TQRPort& port) { port.SetTransparency(transparency); });
}

// Every port copies, current or not, with the same rects. The caller gets the result of the last
// one, or 0 from an empty group.
int32 TQRGroupPort::CopyBits(TQRPort& destination, const TQRRect& sourceRect, const TQRRect& destinationRect,
                             TQRBlitter* blitter, bool smooth, bool hasAlpha)
{
    int32 result = 0;
    ForAll([&](TQRPort& port) {
        result = port.CopyBits(destination, sourceRect, destinationRect, blitter, smooth, hasAlpha);
    });
    return result;
}

void TQRGroupPort::CopyToOffscreen(TQROffscreenBase& target, const TQRRect& sourceRect,
                                   const TQRRect& destinationRect)
{
    ForAll([&](TQRPort& port) { port.CopyToOffscreen(target, sourceRect, destinationRect); });
}

// The first port answers for all, here and in the measuring calls below, as SetFont gives every
// port the same font. An empty group leaves text uncut.
void TQRGroupPort::TruncateTextWithFont(TQRString& text, int16 width, int32 flags, const TQRFontSpec& font)
{
    if (TQRPort* first = First())
        first->TruncateTextWithFont(text, width, flags, font);
}

void TQRGroupPort::TruncateText(TQRString& text, int16 width, int32 flags)
{
    if (TQRPort* first = First())
        first->TruncateText(text, width, flags);
}

int32 TQRGroupPort::TextWidthWithFont(const TQRString& text, const TQRFontSpec& font)
{
    TQRPort* first = First();
    return first ? first->TextWidthWithFont(text, font) : 0;
}

int32 TQRGroupPort::TextWidth(const TQRString& text)
{
    TQRPort* first = First();
    return first ? first->TextWidth(text) : 0;
}

float TQRGroupPort::TextWidthFloatWithFont(const TQRString& text, const TQRFontSpec& font)
{
    TQRPort* first = First();
    return first ? first->TextWidthFloatWithFont(text, font) : 0.0f;
}

float TQRGroupPort::TextWidthFloat(const TQRString& text)
{
    TQRPort* first = First();
    return first ? first->TextWidthFloat(text) : 0.0f;
}

int32 TQRGroupPort::CharIndexAt(int32 x, const TQRString& text)
{
    TQRPort* first = First();
    return first ? first->CharIndexAt(x, text) : 0;
}

int32 TQRGroupPort::CharIndexAtWithFont(int32 x, const TQRString& text, const TQRFontSpec& font)
{
    TQRPort* first = First();
    return first ? first->CharIndexAtWithFont(x, text, font) : 0;
}

// An empty group leaves info as it came, here and in GetFontInfo, so a caller cannot count on it
// being filled.
void TQRGroupPort::GetFontInfoWithFont(const TQRFontSpec& font, TQRFontInfo& info)
{
    if (TQRPort* first = First())
        first->GetFontInfoWithFont(font, info);
}

void TQRGroupPort::GetFontInfo(TQRFontInfo& info)
{
    if (TQRPort* first = First())
        first->GetFontInfo(info);
}

float TQRGroupPort::GetTransparency()
{
    TQRPort* first = First();
    return first ? first->GetTransparency() : 0.0f;
}

QRShim::HDC TQRGroupPort::GetDeviceContext()
{
    TQRPort* first = First();
    return first ? first->GetDeviceContext() : nullptr;
}

void TQRGroupPort::GetPixelMap(TQRPixelMap*& map)
{
    // Cleared first, so that an empty group hands back null rather than the caller's old pointer.
    map = nullptr;
    if (TQRPort* first = First())
        first->GetPixelMap(map);
}

TQROffscreenBase* TQRGroupPort::GetOffscreen()
{
    TQRPort* first = First();
    return first ? first->GetOffscreen() : nullptr;
}

void TQRGroupPort::SetClipRegion(const TQRRegion* region)
{
    TQRPort::SetClipRegion(region);
    for (uint32 i = 0; i < fEntries.GetCount(); ++i) {
        if (!region) {
            fEntries[i].port->SetClipRegion(nullptr);
            continue;
        }
        // Offset changes the region in place, so each port's copy is made afresh from the
        // caller's; shifting one region for all would add up the shifts. The copy lasts for one
        // pass of the loop, so a port that keeps the region must copy it in turn.
        TQRRegion local = *region;
        const TQRPoint topLeft = LocalTopLeft(fEntries[i]);
        local.Offset(QRWrapNegate(topLeft.x), QRWrapNegate(topLeft.y));
        fEntries[i].port->SetClipRegion(&local);
    }
}

void TQRGroupPort::Reserved3() {}

// Each port's clip goes into a part of its own, in entry order. A port that is itself a group
// fills its part with further parts in the same way.
void TQRGroupPort::SaveClip(TQRSavedClip& saved)
{
    const int32 count = int32(fEntries.GetCount());
    saved.entry = fCurrent;
    saved.parts = std::make_unique<TQRSavedClip[]>(size_t(count));
    saved.partCount = count;
    for (int32 i = 0; i < count; ++i)
        fEntries[uint32(i)].port->SaveClip(saved.parts[size_t(i)]);
}

// Parts are matched by position, not by port, so the entries must still stand in the order of the
// save. Ports added since then have no part and keep their clips.
void TQRGroupPort::RestoreClip(const TQRSavedClip& saved)
{
    const int32 count = std::min(saved.partCount, int32(fEntries.GetCount()));
    for (int32 i = 0; i < count; ++i)
        fEntries[uint32(i)].port->RestoreClip(saved.parts[size_t(i)]);
    // An index past the present entries, such as 2 in a group of two, becomes -1, which sends
    // drawing to every port.
    fCurrent = saved.entry < int32(fEntries.GetCount()) ? saved.entry : -1;
}

void QRNewGroupPort(TQRPortPtr& out) { QRNewCounted<TQRGroupPort>(out); }
