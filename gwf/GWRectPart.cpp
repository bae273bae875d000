/*
 * Draws a rectangular frame in one of four looks. A part that is not embossed gets a plain line in
 * fColor; an embossed one gets a thick bevel, a two-tone frame or a sunken frame, with the thick
 * bevel winning over the sunken flag. SetBounds makes sure that old and new frame lines are
 * redrawn after a change of size, and the settings travel through ReadTag and WriteBody.
 */
#include "GWRectPart.h"

#include "QRBevels.h"
#include "QRColorRecord.h"
#include "QRColorScheme.h"
#include "QRCountedPtrHelper.h"
#include "QRPort.h"

#include <algorithm>

namespace {

constexpr TQRFourCC kTagColor = 'Colr';
constexpr TQRFourCC kTagSunken = 'Sunk';
constexpr TQRFourCC kTagThickBevel = 'ThkB';
constexpr TQRFourCC kTagThickness = 'Thkn';
constexpr int32 kBevelLight = 6;
constexpr int32 kBevelDark = 9;

const TQRRGB48& Scheme(int32 index)
{
    return QRGlobalColorScheme.GetColor(index);
}

void Frame(TQRPort& port, const TQRRect& rect, const TQRRGB48& color)
{
    port.SetPenColor(color);
    port.FrameRect(rect);
}

// The left and top edges of the rect in one colour, then the right and bottom ones in
// another; lines stop short of their end point.
void Bevel(TQRPort& port, const TQRRect& r, const TQRRGB48& topLeft, const TQRRGB48& bottomRight)
{
    port.SetPenColor(topLeft);
    port.DrawLine(r.left, r.top, r.left, r.bottom);
    port.DrawLine(r.left, r.top, r.right, r.top);
    port.SetPenColor(bottomRight);
    // Right and bottom lie just outside the rect, hence the - 1. These lines are drawn last, so
    // the top right and bottom left corner pixels take the second colour.
    port.DrawLine(r.right - 1, r.top, r.right - 1, r.bottom);
    port.DrawLine(r.left, r.bottom - 1, r.right, r.bottom - 1);
}

} // namespace

void TGWRectPart::Create(TQRCountedPtr<TGWRectPart>& out)
{
    QRNewCounted<TGWRectPart>(out);
}

const char* TGWRectPart::GetClassName() const
{
    return kGWRectPartClassName;
}

void TGWRectPart::Draw(TQRPort& port, const TQRRect&)
{
    TQRRect b;
    GetBounds(b);
    TQRPenState pen(port);
    TQRRGB48 current;
    port.GetPenColor(current);
    // Sets a solid pen one pixel wide but keeps the port's colour, in which the thick bevel's two
    // frames are drawn.
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, current);
    if (!GetPartInfo().embossed) {
        Frame(port, b, fColor);
        return;
    }
    if (fThickBevel) {
        TQRRect inner = b;
        inner.Inset(fThickness, fThickness);
        port.FrameRect(b);
        port.FrameRect(inner);
        TQRRect outerShade = b;
        outerShade.Inset(1, 1);
        Bevel(port, outerShade, Scheme(kBevelLight), Scheme(kBevelDark));
        // The inner shade lies one pixel outside the inner frame, with the colours swapped. At
        // thickness 4 the frames are at pixels 0 and 4 and the shades at 1 and 3, which leaves a
        // pixel between them; a thinner bevel has no such gap.
        if (fThickness >= 4) {
            TQRRect innerShade = inner;
            innerShade.Inset(-1, -1);
            Bevel(port, innerShade, Scheme(kBevelDark), Scheme(kBevelLight));
        }
        return;
    }
    if (!fSunken) {
        QRDrawTwoToneFrame(port, b, fColor);
        return;
    }
    // One pixel is taken off the right and bottom so that the shadow, moved by one, still fits.
    // Bounds of 0 to 100 give a dark frame from 0 to 99 and a light one from 1 to 100. The dark
    // one is drawn last and wins where they cross.
    TQRRect r = {b.left, b.top, b.right - 1, b.bottom - 1};
    TQRRect shadow = r;
    shadow.Offset(1, 1);
    Frame(port, shadow, Scheme(kBevelLight));
    Frame(port, r, Scheme(kBevelDark));
}

void TGWRectPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect old;
    // The old bounds have to be fetched before the base class replaces them.
    GetBoundsToParent(old);
    TGWLeafPart::SetBounds(bounds, invalidate, notify);
    // The leaf redraws what the edges swept; the far frame lines of the smaller rect are
    // redrawn here. The sunken frame is two pixels wide whatever the thickness.
    if (invalidate && old.left == bounds.left && old.top == bounds.top) {
        // Thickness 1 still gives a band of 2, and 5 gives 5; the upper bound keeps a huge
        // thickness from reaching the margin arithmetic.
        const int32 band = std::clamp(fThickness, 2, 1 << 16);
        InvalidateMargins(old, bounds, band, band);
    }
}

void TGWRectPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagColor: TokenReadColor(stream, fColor); return;
    case kTagSunken: fSunken = TokenReadBoolean(stream); break;
    case kTagThickBevel: fThickBevel = TokenReadBoolean(stream); break;
    case kTagThickness: fThickness = TokenReadLong(stream); break;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWRectPart::WriteBody(TQRStream& stream)
{
    // The base class writes its own values first; ReadTag goes by tag, so it does not depend on
    // the order of those that follow.
    TGWLeafPart::WriteBody(stream);
    TokenWriteColor(stream, kTagColor, fColor);
    TokenWriteBoolean(stream, kTagSunken, fSunken);
    TokenWriteBoolean(stream, kTagThickBevel, fThickBevel);
    TokenWriteLong(stream, kTagThickness, fThickness);
}
