/*
 * Shows one string, aligned, wrapped or turned on its side, and lets callers read or set it as
 * text or as a number. The string is the sole store of the value: SetValue formats a number into
 * it and GetValue parses it back. The setters compare first and invalidate on a real change, and
 * Draw picks up the new state later.
 */
#include "GWStaticTextPart.h"

#include "QRColorScheme.h"
#include "QRCountedPtrHelper.h"
#include "QRPort.h"

namespace {

constexpr TQRFourCC kTagJustification = 'Just';
constexpr TQRFourCC kTagTitle = 'Titl';
constexpr TQRFourCC kTagWrap = 'Wrap';
constexpr TQRFourCC kTagFill = 'Fill';

} // namespace

TGWStaticTextPart::TGWStaticTextPart()
{
    SetMInv(true);
}

void TGWStaticTextPart::Create(TQRCountedPtr<TGWStaticTextPart>& out)
{
    QRNewCounted<TGWStaticTextPart>(out);
}

const char* TGWStaticTextPart::GetClassName() const
{
    return kGWStaticTextPartClassName;
}

// Draws into the full bounds whatever area was asked for. Without wrapping the text stays on a
// single centred line, and if both directions are set, upward wins.
void TGWStaticTextPart::Draw(TQRPort& port, const TQRRect&)
{
    TQRTextState state(port);
    port.SetFont(GetPartInfo().textStyle);
    port.SetTextColor(IsEnabled() ? fColor.Resolve() : QRGlobalColorScheme.GetColor(kDisabledTextColor));
    int32 flags = kQRTextMnemonics;
    if (!fWrap)
        flags |= kQRTextSingleLine | kQRTextCenteredLine;
    if (fUpward)
        flags |= kQRTextUpward;
    else if (fDownward)
        flags |= kQRTextDownward;
    TQRRect bounds;
    GetBounds(bounds);
    port.DrawText(bounds, fText, fJustification, flags);
}

void TGWStaticTextPart::SetText(const TQRString& text)
{
    if (fText.Equals(text))
        return;
    fText.Assign(text);
    Invalidate();
}

void TGWStaticTextPart::SetJustification(int32 justification)
{
    if (fJustification == justification)
        return;
    fJustification = justification;
    Invalidate();
}

void TGWStaticTextPart::SetWrap(bool wrap)
{
    if (fWrap == wrap)
        return;
    fWrap = wrap;
    Invalidate();
}

// Sets the colour of the text, not of a background: Draw resolves fColor for the text while the
// part is enabled. Just the colour member is replaced; the rest of fColor stays.
void TGWStaticTextPart::SetFillColor(uint16 red, uint16 green, uint16 blue)
{
    const TQRRGB48 color = {red, green, blue};
    if (fColor.color == color)
        return;
    fColor.color = color;
    Invalidate();
}

void TGWStaticTextPart::SetOrientation(bool upward, bool downward)
{
    if (fUpward == upward && fDownward == downward)
        return;
    fUpward = upward;
    fDownward = downward;
    Invalidate();
}

// The caller's storage must match type, since out is cast without a check. A short keeps the low
// 16 bits, so the text 70000 comes out as 4464.
void TGWStaticTextPart::GetValue(void* out, TQRFourCC type)
{
    switch (type) {
    case kGWTypeShort: *static_cast<int16*>(out) = int16(fText.ToInteger()); return;
    case kGWTypeLong: *static_cast<int32*>(out) = fText.ToInteger(); return;
    case kGWTypeFloat: *static_cast<float*>(out) = float(fText.ToFloat()); return;
    case kGWTypeDouble: *static_cast<double*>(out) = fText.ToDouble(); return;
    case kGWTypeString: static_cast<TQRString*>(out)->Assign(fText); return;
    default: TGWLeafPart::GetValue(out, type); return;
    }
}

// For the types handled here redraw and notify have no effect: SetText invalidates when the text
// changes. A number is kept only as formatted, so rounding in the text carries into a later
// GetValue.
void TGWStaticTextPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    TQRHeapString text;
    switch (type) {
    case kGWTypeShort: text.AssignNumber(*static_cast<const int16*>(value)); break;
    case kGWTypeLong: text.AssignNumber(*static_cast<const int32*>(value)); break;
    case kGWTypeFloat: text.AssignFloat(*static_cast<const float*>(value), 2); break;
    case kGWTypeDouble: text.AssignTwoDecimals(*static_cast<const double*>(value)); break;
    case kGWTypeString: text.Assign(*static_cast<const TQRString*>(value)); break;
    default: TGWLeafPart::SetValue(value, type, redraw, notify); return;
    }
    SetText(text);
}

void TGWStaticTextPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagJustification: fJustification = int32(TokenReadInt(stream)); break;
    case kTagTitle: TokenReadQuotedText(stream, fText, true); return;
    case kTagWrap: fWrap = TokenReadBoolean(stream); break;
    case kTagFill: TokenReadIndexedColor(stream, fColor); return;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

// The tags match the cases in ReadTag; the orientation is not among them and has to be set again
// by code.
void TGWStaticTextPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    TokenWriteUnsigned(stream, kTagJustification, uint32(fJustification));
    TokenWriteString(stream, kTagTitle, fText);
    TokenWriteBoolean(stream, kTagWrap, fWrap);
    TokenWriteIndexedColor(stream, kTagFill, fColor);
}
