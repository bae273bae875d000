/*
 * Draws bevelled frames, etched lines, embossed text and colour wells out of thin lines in light
 * and dark colours. Most shades come from the global colour scheme, the rest from the caller's
 * colour. Frames are built from two helpers that each trace half an outline, and nested rings come
 * from insetting the rect by one. The helpers leave their pen colour set, so each public function
 * holds a TQRPortState while it draws.
 */
#include "QRBevels.h"

#include "QRColorScheme.h"
#include "QRPort.h"
#include "QRString.h"

namespace {

const TQRRGB48& Scheme(int32 index)
{
    return QRGlobalColorScheme.GetColor(index);
}

TQRRGB48 Shade(const TQRRGB48& c)
{
    // Takes a third off each channel, with the division truncated: 65535 becomes 43690 and 100
    // becomes 67.
    return {uint16(c.red - c.red / 3), uint16(c.green - c.green / 3), uint16(c.blue - c.blue / 3)};
}

TQRRect Inset(const TQRRect& rect, int32 by)
{
    TQRRect inner = rect;
    inner.Inset(by, by);
    return inner;
}

// From the bottom-left corner along the bottom and up the right edge.
void BottomRight(TQRPort& port, const TQRRect& r, const TQRRGB48& color)
{
    port.SetPenColor(color);
    // Right and bottom lie just outside the rect, hence the - 1: a 10 by 10 rect at the origin is
    // traced (0, 9), (9, 9), (9, 0). TopLeft starts in the same corner, so whichever helper runs
    // later decides that corner's colour.
    port.MoveTo(r.left, r.bottom - 1);
    port.LineTo(r.right - 1, r.bottom - 1);
    port.LineTo(r.right - 1, r.top);
}

// From the bottom-left corner up the left edge and along the top.
void TopLeft(TQRPort& port, const TQRRect& r, const TQRRGB48& color)
{
    port.SetPenColor(color);
    port.MoveTo(r.left, r.bottom - 1);
    port.LineTo(r.left, r.top);
    port.LineTo(r.right - 1, r.top);
}

} // namespace

void QRDrawEmbossedText(TQRPort& port, const TQRString& text, const TQRRGB48& color, const TQRRect& rect,
                        bool embossed, int32 alignment, int32 flags)
{
    if (text.IsEmpty())
        return;
    TQRPortState state(port);
    TQRTextState textState(port);
    if (embossed) {
        // The emboss copy goes down first, one unit to the right, so that the real text covers it
        // and only its right-hand fringe shows.
        TQRRect moved = rect;
        moved.Offset(1, 0);
        port.SetTextColor(Scheme(TQRColorScheme::kEmboss));
        port.DrawText(moved, text, alignment, flags);
    }
    port.SetTextColor(color);
    port.DrawText(rect, text, alignment, flags);
}

void QRDrawTwoToneFrame(TQRPort& port, const TQRRect& r, const TQRRGB48& color)
{
    TQRPortState state(port);
    port.SetPenColor(color);
    port.MoveTo(r.right - 1, r.top);
    port.LineTo(r.right - 1, r.bottom - 1);
    port.LineTo(r.left, r.bottom - 1);
    // The pen stays at the bottom-left corner when the colour changes, and the light half
    // continues from there; a move in between would break the outline.
    port.SetPenColor(Scheme(TQRColorScheme::kLight));
    port.LineTo(r.left, r.top);
    port.LineTo(r.right - 1, r.top);
}

void QRDrawEtchedLine(TQRPort& port, const TQRPoint& from, const TQRPoint& to, const TQRRGB48& color)
{
    TQRPortState state(port);
    port.SetPenColor(Scheme(TQRColorScheme::kLight));
    port.DrawLine(from.x, from.y, to.x, to.y);
    // The second line lies beside the first: one to the right for a vertical line, one down for
    // any other. From (5, 2) to (5, 20), it runs at x = 6.
    const TQRPoint step = from.x == to.x ? TQRPoint{1, 0} : TQRPoint{0, 1};
    port.SetPenColor(color);
    port.DrawLine(from.x + step.x, from.y + step.y, to.x + step.x, to.y + step.y);
}

void QRDrawRaisedFrame(TQRPort& port, const TQRRect& rect, bool dark)
{
    TQRPortState state(port);
    TopLeft(port, rect, Scheme(TQRColorScheme::kLight));
    BottomRight(port, Inset(rect, 1), Scheme(TQRColorScheme::kMedium));
    // Drawn last so that the outer edge keeps the bottom-left corner. Without dark, the whole
    // outer ring is light.
    BottomRight(port, rect, Scheme(dark ? TQRColorScheme::kDark : TQRColorScheme::kLight));
}

void QRDrawSunkenFrame(TQRPort& port, const TQRRect& rect)
{
    TQRPortState state(port);
    BottomRight(port, rect, Scheme(TQRColorScheme::kLight));
    // Follows the light edge, so here the dark side takes the shared corner.
    TopLeft(port, rect, Scheme(TQRColorScheme::kDark));
    TopLeft(port, Inset(rect, 1), Scheme(TQRColorScheme::kMedium));
}

void QRDrawColorWell(TQRPort& port, const TQRRect& rect, const TQRRGB48& color, bool enabled)
{
    TQRPortState state(port);
    BottomRight(port, rect, Scheme(enabled ? TQRColorScheme::kDark : TQRColorScheme::kLight));
    TopLeft(port, rect, Scheme(TQRColorScheme::kMedium));
    BottomRight(port, Inset(rect, 1), Shade(color));
    TopLeft(port, Inset(rect, 1), Scheme(TQRColorScheme::kLight));
    // Two one-pixel rings surround the fill, so a 20 by 20 well has a 16 by 16 centre. A disabled
    // well shows the scheme's light colour there instead of its own.
    port.FillRect(Inset(rect, 2), enabled ? color : Scheme(TQRColorScheme::kLight));
}

void QRDrawColorWellEdges(TQRPort& port, const TQRRect& rect, const TQRRGB48& color)
{
    TQRPortState state(port);
    // The top-left half comes first in the outer ring and last in the inner one, which settles who
    // owns each ring's bottom-left corner.
    TopLeft(port, rect, Scheme(TQRColorScheme::kDark));
    BottomRight(port, rect, Scheme(TQRColorScheme::kMedium));
    BottomRight(port, Inset(rect, 1), Scheme(TQRColorScheme::kLight));
    TopLeft(port, Inset(rect, 1), Shade(color));
    port.FillRect(Inset(rect, 2), color);
}
