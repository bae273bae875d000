/*
 * Draws a group frame with an etched line and an optional title set into a gap in its top edge.
 * The title and two flags arrive through the part's tags before AfterRead, where one of them
 * decides whether the base class's step runs. Drawing measures the title first, because the gap
 * depends on its width.
 */
#include "GWBallonPart.h"

#include "QRColorScheme.h"
#include "QRCountedPtrHelper.h"
#include "QRPort.h"

namespace {

constexpr TQRFourCC kTagCheckRoom = 'Chck';
constexpr TQRFourCC kTagTitle = 'Titl';
constexpr TQRFourCC kTagHoldsChildren = 'IsNd';
constexpr int32 kTextColor = 23;
constexpr int32 kShadowColor = 6;
constexpr int32 kLineColor = 10;
// The frame's top edge runs through the middle of the title line; the gap starts here.
constexpr int32 kTitleDrop = 8;
constexpr int32 kGapStart = 8;
constexpr int32 kTitleHeight = 16;
// The frame leaves room for its shadow on the right and at the bottom.
constexpr int32 kFrameInset = 2;
constexpr int32 kStripWidth = 2;

} // namespace

void TGWBallonPart::Create(TQRCountedPtr<TGWBallonPart>& out)
{
    QRNewCounted<TGWBallonPart>(out);
}

const char* TGWBallonPart::GetClassName() const
{
    return kGWBallonPartClassName;
}

void TGWBallonPart::Draw(TQRPort& port, const TQRRect&)
{
    TQRTextState text(port);
    // The font has to be set before TextWidth is called, or the gap would be measured for another
    // font.
    port.SetFont(GetPartInfo().textStyle);
    port.SetTextColor(QRGlobalColorScheme.GetColor(kTextColor));
    TQRRect b;
    GetBounds(b);
    const bool titled = !fTitle.IsEmpty();
    const int32 offset = fCheckRoom ? kCheckTitleOffset : kTitleOffset;
    const int32 width = titled ? port.TextWidth(fTitle) : 0;
    // Bounds of 0,0,200,100 give a titled frame of 0,8,198,98. The shadow copy then lies on column
    // 199 and row 99, the last ones inside the bounds.
    const TQRRect frame = {b.left, titled ? b.top + kTitleDrop : b.top, b.right - kFrameInset, b.bottom - kFrameInset};
    const int32 gapStart = b.left + kGapStart;
    // Without a title both ends of the gap coincide, and the two pieces of the top line meet.
    const int32 gapEnd = titled ? b.left + offset + width + 2 : gapStart;
    {
        TQRPortState state(port);
        TQRPenState pen(port);
        port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, QRGlobalColorScheme.GetColor(kShadowColor));
        // The etched look: the light frame one pixel down and right, the dark one over it.
        // Lines stop short of their end point: each runs one past the frame's last pixel.
        for (int32 d : {1, 0}) {
            if (d == 0)
                port.SetPenColor(QRGlobalColorScheme.GetColor(kLineColor));
            const TQRRect f = {frame.left + d, frame.top + d, frame.right + d, frame.bottom + d};
            port.DrawLine(f.left, f.top, gapStart + d, f.top);
            port.DrawLine(gapEnd + d, f.top, f.right + 1, f.top);
            port.DrawLine(f.right, f.top, f.right, f.bottom + 1);
            port.DrawLine(f.left, f.bottom, f.right + 1, f.bottom);
            port.DrawLine(f.left, f.top, f.left, f.bottom + 1);
        }
    }
    if (titled)
        port.DrawText({b.left + offset, b.top, gapEnd, b.top + kTitleHeight}, fTitle, kQRAlignLeft,
                      kQRTextMnemonics | kQRTextCenteredLine);
}

void TGWBallonPart::AfterRead(TQRStream& stream)
{
    if (fHoldsChildren)
        TGWNodePart::AfterRead(stream);
}

void TGWBallonPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TQRRect old;
    // The old bounds must be fetched before the layout call replaces them. If the top left corner
    // stays, only the right and bottom edges move, and strips two pixels wide cover line and
    // shadow.
    GetBoundsToParent(old);
    SetBoundsAndLayout(bounds, invalidate, notify);
    if (invalidate && old.left == bounds.left && old.top == bounds.top)
        InvalidateMargins(old, bounds, kStripWidth, kStripWidth);
}

void TGWBallonPart::SetTitle(const TQRString& title)
{
    fTitle.Assign(title);
    Invalidate();
}

void TGWBallonPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagCheckRoom: fCheckRoom = TokenReadBoolean(stream); break;
    // The title returns at once, while the two flags go on to the value check they share.
    case kTagTitle: TokenReadStringInto(stream, fTitle); return;
    case kTagHoldsChildren: fHoldsChildren = TokenReadBoolean(stream); break;
    default: TGWNodePart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWBallonPart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteBoolean(stream, kTagCheckRoom, fCheckRoom);
    TokenWriteString(stream, kTagTitle, fTitle);
    // Written as true whatever fHoldsChildren says, so a part read back from this output runs the
    // base class's AfterRead.
    TokenWriteBoolean(stream, kTagHoldsChildren, true);
}
