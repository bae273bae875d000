/*
 * Fills whatever area it is asked to draw with a single indexed color at a given transparency. The
 * two setters store their value and invalidate, so a change shows with the next draw. ReadTag and
 * WriteBody carry both values under the same two tags, and a tag unknown here goes on to the base
 * class.
 */
#include "GWSolidColorPart.h"

#include "QRCountedPtrHelper.h"
#include "QRPort.h"

namespace {

constexpr TQRFourCC kTagFill = 'Fill';
constexpr TQRFourCC kTagTransparency = 'Trns';

} // namespace

TGWSolidColorPart::TGWSolidColorPart()
{
    SetOpaque(true);
}

void TGWSolidColorPart::Create(TQRCountedPtr<TGWSolidColorPart>& out)
{
    QRNewCounted<TGWSolidColorPart>(out);
}

const char* TGWSolidColorPart::GetClassName() const
{
    return kGWSolidColorPartClassName;
}

void TGWSolidColorPart::Draw(TQRPort& port, const TQRRect& area)
{
    port.SetTransparency(fTransparency);
    port.FillRect(area, fColor.Resolve());
    // Put back to zero so that later drawing through the same port does not take on this part's
    // transparency.
    port.SetTransparency(0.0f);
}

void TGWSolidColorPart::SetColor(const TQRIndexedColor& color)
{
    fColor = color;
    Invalidate();
}

void TGWSolidColorPart::SetTransparency(float transparency)
{
    fTransparency = transparency;
    Invalidate();
}

void TGWSolidColorPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagFill: TokenReadIndexedColor(stream, fColor); return;
    case kTagTransparency:
        fTransparency = TokenReadFloat(stream);
        TokenCheckValue(stream);
        return;
    default: TGWNodePart::ReadTag(tag, stream); return;
    }
}

void TGWSolidColorPart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteIndexedColor(stream, kTagFill, fColor);
    TokenWriteFloat(stream, kTagTransparency, fTransparency);
}
