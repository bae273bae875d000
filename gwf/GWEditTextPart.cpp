/*
 * Converts a text field's string to and from typed values: plain text, integers, real numbers and
 * four-character codes, with optional units. Setters format a value and hand the string to
 * ApplyText, which resets the edit count, rebuilds the lines, refits the field and tells the
 * listeners. Getters parse the string again, except that an unedited real number comes straight
 * from fCommitted. Validation reads through the same getters and puts back a bounded or earlier
 * value before it shows an alert. When a field is loaded, the tags fill the members directly, then
 * AfterRead derives fCommitted and FinishLoading redoes the lines and the fit.
 */
#include "GWEditTextPart.h"

#include "GWAlertService.h"
#include "GWMessages.h"
#include "GWSpinArrowsPart.h"
#include "GWTypedValue.h"
#include "QRCountedPtrHelper.h"
#include "QRResourceChain.h"
#include "QRSystemServices.h"

#include <cmath>
#include <limits>

namespace {

// This first group of tags belongs to the text info block, the second to the field itself. Reader
// and writer share them, so changing one makes streams already written unreadable for that value.
constexpr TQRFourCC kTagKind = 'TxtK';
constexpr TQRFourCC kTagMinimum = 'TMin';
constexpr TQRFourCC kTagMaximum = 'TMax';
constexpr TQRFourCC kTagTextUnit = 'TBmp';
constexpr TQRFourCC kTagMaxLength = 'MaxS';
constexpr TQRFourCC kTagDecimals = 'TDec';
constexpr TQRFourCC kTagJustification = 'Just';
constexpr TQRFourCC kTagSpacing = 'Spac';
constexpr TQRFourCC kTagRange = 'Rang';
constexpr TQRFourCC kTagUnits = 'Unit';
constexpr TQRFourCC kTagMultiLine = 'MLin';
constexpr TQRFourCC kTagShowUnit = 'ShUn';

constexpr TQRFourCC kTagText = 'Text';
constexpr TQRFourCC kTagNotifyAlways = 'NtyA';
constexpr TQRFourCC kTagSpinEnabled = 'SpnB';
constexpr TQRFourCC kTagSpinAlways = 'ASSB';
constexpr TQRFourCC kTagNotify = 'Ntfy';
constexpr TQRFourCC kTagTextInfo = 'TInf';
constexpr TQRFourCC kTagListeners = 'AUMb';
constexpr TQRFourCC kTagFitToText = 'FilP';
constexpr TQRFourCC kTagBackground = 'ColB';

constexpr int32 kDefaultResolution = 72;
constexpr int32 kMaxDecimals = 15;
// The scheme colour of the default background.
constexpr int32 kBackgroundIndex = 19;

// Points per unit at 72 points per inch, and the factor back, as the conversion table has
// them; units 2 to 8 scale with the resolution.
struct TUnit {
    // The two factors of a row are reciprocals and have to be changed together, or a value would
    // drift between being shown and being read back.
    double perUnit;    // times r / 72 for the scaled units
    double fromPoint;  // times 72 / r
    bool scaled;
};
// The unit number is the index, so the order of the rows must match the unit constants and the
// list of unit names.
constexpr TUnit kUnits[kGWUnitCount] = {
    {1.0, 1.0, false},
    {1.0, 1.0, false},
    {1.0 / 6.0, 6.0, true},
    {1.0, 1.0, true},
    {12.0, 1.0 / 12.0, true},
    {63360.0, 1.0 / 63360.0, true},
    {0.03937007874015748, 25.4, true},
    {0.39370078740157477, 2.54, true},
    {39.370078740157477, 0.0254, true},
    {570.24, 0.0017536476, false},
    {5184.0, 0.00019290124, false},
};

int32 Resolution(int32 r) noexcept
{
    return r > 0 ? r : kDefaultResolution;
}

bool IsDigit(uint16 c) noexcept
{
    return c >= '0' && c <= '9';
}

void ReadFlag(TQRStream& stream, bool& flag)
{
    flag = TokenReadBoolean(stream);
    TokenCheckValue(stream);
}

} // namespace

// ---- Units and steps ---------------------------------------------------------------------------

double GWPointsPerUnit(int32 unit, int32 resolution) noexcept
{
    // An unknown unit falls back to unit 0, whose factor is 1. Unit 4 at resolution 72 is 12 * 72
    // = 864 points; at resolution 0, the default of 72 applies and the result is the same.
    if (unit < 0 || unit >= kGWUnitCount)
        unit = 0;
    const TUnit& u = kUnits[unit];
    return u.scaled ? u.perUnit * Resolution(resolution) : u.perUnit;
}

double GWPointsToUnit(double points, int32 unit, int32 resolution, bool round) noexcept
{
    if (unit < 0 || unit >= kGWUnitCount)
        unit = 0;
    const TUnit& u = kUnits[unit];
    double x = points * (u.scaled ? u.fromPoint / Resolution(resolution) : u.fromPoint);
    // Rounds to thousandths, so 1.23456 becomes 1.235. Integer callers truncate afterwards, and
    // without this a conversion that comes out as 2.9999999 would end as 2 instead of 3.
    return round ? std::floor(x * 1000.0 + 0.5) * 0.001 : x;
}

void GWGetUnitName(int32 unit, TQRString& out)
{
    // Cleared first, so an unknown unit has an empty name. The string list counts from 1, so unit
    // 0 has string 1.
    out.AssignCString("");
    if (unit >= 0 && unit < kGWUnitCount)
        QRGetIndString(out, kGWUnitNameStrings, unit + 1);
}

// Half-open bands of |v|: [0, 0.1), [0.1, 2), [2, 20), [20, 50), [50, 1000), and beyond.
double GWSpinStep(double value, double d) noexcept
{
    // The band is chosen from the value before the step, while d gives direction and multiple.
    // Going up, 1.95 becomes 2.0 by a step of 0.05; going down from 2.0 the step is 0.2, which
    // gives 1.8.
    const double magnitude = std::fabs(value);
    double step = 100.0;
    if (magnitude < 0.1)
        step = 0.01;
    else if (magnitude < 2.0)
        step = 0.05;
    else if (magnitude < 20.0)
        step = 0.2;
    else if (magnitude < 50.0)
        step = 1.0;
    else if (magnitude < 1000.0)
        step = 10.0;
    return value + step * d;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives 0, and large values are
// clamped before the cast, because converting a double that does not fit an int32 is undefined.
int32 GWRoundToInt32(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    const double rounded = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
    if (rounded <= double(std::numeric_limits<int32>::min()))
        return std::numeric_limits<int32>::min();
    if (rounded >= double(std::numeric_limits<int32>::max()))
        return std::numeric_limits<int32>::max();
    return int32(rounded);
}

namespace {

// Truncation toward zero, clamped as above.
int32 TruncateToInt32(double value) noexcept
{
    // After trunc the number is whole and the rounding leaves it alone: -2.7 becomes -2, and
    // ceil(-2.5) is -2 again.
    return GWRoundToInt32(std::trunc(value));
}

} // namespace

// ---- TGWTextInfo -------------------------------------------------------------------------------

void TGWTextInfo::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    // The known tags break out to the shared value check at the end; the default case returns
    // before it, as the base class deals with that tag.
    switch (tag) {
    case kTagKind: kind = TokenReadSignedInt(stream); break;
    case kTagMinimum: minimum = TokenReadFloat(stream); break;
    case kTagMaximum: maximum = TokenReadFloat(stream); break;
    case kTagTextUnit: textUnit = TokenReadLong(stream); break;
    case kTagMaxLength: maxLength = TokenReadLong(stream); break;
    case kTagDecimals: {
        // Kept in a byte: out-of-range values from a file are clamped, not wrapped.
        const int32 d = TokenReadLong(stream);
        decimals = int8(d < 0 ? 0 : (d > kMaxDecimals ? kMaxDecimals : d));
        break;
    }
    case kTagJustification: justification = TokenReadSignedInt(stream); break;
    case kTagSpacing: spacing = TokenReadFloat(stream); break;
    case kTagRange: rangeCheck = TokenReadBoolean(stream); break;
    case kTagUnits: units = TokenReadBoolean(stream); break;
    case kTagMultiLine: multiLine = TokenReadBoolean(stream); break;
    case kTagShowUnit: showUnit = TokenReadBoolean(stream); break;
    default: TQRTokenHandler::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWTextInfo::WriteBody(TQRStream& stream)
{
    // Values equal to the constants tested here are left out. A reader then keeps the member's
    // starting value, so these constants and the starting values must agree.
    TokenWriteUnsigned(stream, kTagKind, uint32(kind));
    if (minimum != 0.0f)
        TokenWriteFloat(stream, kTagMinimum, minimum);
    if (maximum != 100.0f)
        TokenWriteFloat(stream, kTagMaximum, maximum);
    TokenWriteLong(stream, kTagTextUnit, textUnit);
    if (maxLength != 255)
        TokenWriteLong(stream, kTagMaxLength, maxLength);
    if (decimals != 2)
        TokenWriteLong(stream, kTagDecimals, decimals);
    if (justification != 1)
        TokenWriteUnsigned(stream, kTagJustification, uint32(justification));
    if (spacing != 0.0f)
        TokenWriteFloat(stream, kTagSpacing, spacing);
    if (rangeCheck)
        TokenWriteBoolean(stream, kTagRange, true);
    if (units)
        TokenWriteBoolean(stream, kTagUnits, true);
    if (multiLine)
        TokenWriteBoolean(stream, kTagMultiLine, true);
    if (!showUnit)
        TokenWriteBoolean(stream, kTagShowUnit, false);
}

void TGWTextInfo::Sanitize() noexcept
{
    // Needed after a stream or a caller has replaced the settings: decimals ends up within 0..15,
    // and a resolution of zero or less becomes 72.
    if (decimals < 0)
        decimals = 0;
    if (decimals > kMaxDecimals)
        decimals = kMaxDecimals;
    resolution = Resolution(resolution);
}

// ---- TGWEditTextPart: the model ----------------------------------------------------------------

TGWEditTextPart::TGWEditTextPart()
{
    SetTargetable(true);
    SetIdleFrequency(10);
    fBlinkTick = QRTickCount();
    // Gives the empty text its one line. FindLine indexes the table without checking, so the table
    // must not be empty even in a new field.
    RebuildLines(1);
}

TGWEditTextPart::~TGWEditTextPart()
{
    // The arrows hold a reference back to the field, which must be gone before the field is.
    if (fSpinArrows)
        fSpinArrows->SetEditText(nullptr);
}

void TGWEditTextPart::New(TQRCountedPtr<TGWEditTextPart>& out)
{
    QRNewCounted<TGWEditTextPart>(out);
}

const char* TGWEditTextPart::GetClassName() const
{
    return kGWEditTextPartClassName;
}

void TGWEditTextPart::ApplyText(const TQRString& text)
{
    // The history describes edits to the old text, so it is dropped even when the new text turns
    // out to be equal.
    if (fUndoable)
        ClearHistory();
    // Equal text leaves the selection and the edit count as they are and tells no listener; a fit
    // that is still pending is made up for.
    if (fText.Equals(text)) {
        if (!fFitted)
            FitToText();
        return;
    }
    fText.Assign(text);
    // With no edits counted, GetRealValue answers with fCommitted. Numeric setters therefore store
    // fCommitted before they come here.
    fEditCount = 0;
    fUnrecognisedUnit = false;
    // The table is rebuilt before the fit, which walks it, and before the selection is placed in
    // the new text.
    RebuildLines(1);
    FitToText();
    const uint32 length = uint32(fText.GetByteLength());
    // The field being typed in has its new text selected as a whole. Elsewhere the old selection
    // is kept within the new length: 5..8 on a text of 6 becomes 5..6.
    if (IsCurrentTarget())
        SetSelectionAndShow(0, length, length, false);
    else
        SetSelectionAndShow(std::min(fStart, length), std::min(fCaret, length), std::min(fEnd, length), false);
    Invalidate();
    if (!(fListeners.GetMemberIDs().GetCount() == 0)) {
        TGWTypedValue value;
        value.type = kGWTypeString;
        // Listeners get a pointer to the field's own string, not a copy.
        value.object = &fText;
        fListeners.NotifyListeners(*this, value, nullptr);
    }
}

void TGWEditTextPart::SetStringValue(const TQRString& text)
{
    ApplyText(text);
}

double TGWEditTextPart::ParseNumber(const TQRString& text) const
{
    return text.ToFloat();
}

void TGWEditTextPart::StripUnit(TQRString& number, int32& unit)
{
    // These are the results for the early returns: the whole text as the number, and -1 for no
    // unit.
    number.Assign(fText);
    unit = -1;
    // Unedited text is not searched for a unit. The -1 makes ReadReal use the text unit, the one
    // SetRealValue formats in.
    if (fEditCount == 0)
        return;
    const char separator = QRGetDecimalSeparator();
    const int32 length = fText.GetByteLength();
    int32 end = 0;
    // Stops at the first character that cannot belong to a number. Spaces count as part of it, so
    // the gap before a unit's name is skipped: in "12.5 xy", with a point as separator, the scan
    // ends at 5.
    while (end < length) {
        const uint16 c = fText.CharAt(end);
        if (!IsDigit(c) && c != '+' && c != '-' && c != uint8(separator) && c != ' ')
            break;
        ++end;
    }
    // A single letter after the number is never a unit.
    if (length - end < 2) {
        fUnrecognisedUnit = false;
        return;
    }
    for (int32 u = 0; u < kGWParsedUnitCount; ++u) {
        TQRString63 name;
        GWGetUnitName(u, name);
        if (name.IsEmpty())
            continue;
        // The name must begin exactly where the number stops. Units are tried in ascending order
        // and the first match wins, whatever follows the name.
        if (fText.FindString(name, 0) == end) {
            number.SetLength(end);
            unit = u;
            fUnrecognisedUnit = false;
            return;
        }
    }
    // The flag stays up for Validate, which turns it into an alert.
    fUnrecognisedUnit = true;
}

// The text is read in the text unit, turned into points and then into the value unit; value unit 0
// leaves the points as they are. With text unit 4, value unit 3 and resolution 72, "2" is 1728
// points and returns 24.
int32 TGWEditTextPart::ReadInt()
{
    if (fText.IsEmpty())
        return 0;
    if (!fInfo.units) {
        // A real field's separator would be dropped by the integer reader ("1,5" as 15).
        if (fInfo.kind == kGWTextKindReal)
            return TruncateToInt32(ParseNumber(fText));
        return fText.ToInteger();
    }
    TQRHeapString number;
    int32 unit = -1;
    StripUnit(number, unit);
    // An integer is always read in the text unit.
    double points = ParseNumber(number) * GWPointsPerUnit(fInfo.textUnit, fInfo.resolution);
    if (fInfo.valueUnit != 0)
        points = GWPointsToUnit(points, fInfo.valueUnit, fInfo.resolution, true);
    return TruncateToInt32(points);
}

double TGWEditTextPart::ReadReal()
{
    if (fText.IsEmpty())
        return 0.0;
    if (!fInfo.units)
        return ParseNumber(fText);
    TQRHeapString number;
    int32 unit = -1;
    StripUnit(number, unit);
    // A unit typed after the number takes precedence over the text unit. With resolution 72, "6"
    // in unit 3 is 432 points, which is 0.5 in value unit 4.
    double points = ParseNumber(number) * GWPointsPerUnit(unit >= 0 ? unit : fInfo.textUnit, fInfo.resolution);
    if (fInfo.valueUnit != 0)
        points = GWPointsToUnit(points, fInfo.valueUnit, fInfo.resolution, false);
    return points;
}

int32 TGWEditTextPart::GetIntValue()
{
    return fInfo.kind == kGWTextKindCode ? GetCodeValue() : ReadInt();
}

void TGWEditTextPart::SetIntValue(int32 value)
{
    if (fInfo.kind == kGWTextKindCode) {
        SetCodeValue(value);
        return;
    }
    fCommitted = float(value);
    TQRString63 text;
    if (!fInfo.units) {
        text.AssignNumber(value);
    } else {
        const double points = double(value) * GWPointsPerUnit(fInfo.valueUnit, fInfo.resolution);
        // The reverse of ReadInt: 24 in unit 3 is 1728 points and is shown as 2 in unit 4. The
        // rounding inside the conversion protects the truncation around it.
        text.AssignNumber(TruncateToInt32(GWPointsToUnit(points, fInfo.textUnit, fInfo.resolution, true)));
    }
    ApplyText(text);
}

float TGWEditTextPart::GetRealValue()
{
    // Formatting loses digits, so an unedited field returns the number it was given: 1.23456 shown
    // as "1.23" still reads as 1.23456.
    if (fEditCount == 0)
        return fCommitted;
    return float(ReadReal());
}

void TGWEditTextPart::SetRealValue(float value)
{
    fCommitted = value;
    TQRString255 text;
    if (!fInfo.units) {
        text.AssignFloat(value, fInfo.decimals);
    } else {
        const double points = double(value) * GWPointsPerUnit(fInfo.valueUnit, fInfo.resolution);
        text.AssignFloat(float(GWPointsToUnit(points, fInfo.textUnit, fInfo.resolution, false)), fInfo.decimals);
        if (fInfo.showUnit) {
            TQRString63 name;
            GWGetUnitName(fInfo.textUnit, name);
            // StripUnit counts this space with the number, so after an edit the name is still
            // found where its scan stops.
            text.AppendChar(' ');
            text.Append(name);
        }
    }
    ApplyText(text);
}

void TGWEditTextPart::GetCodeText(TQRString& out) const
{
    out.AssignCString("");
    if (fInfo.kind != kGWTextKindCode)
        return;
    const int32 length = fText.GetByteLength();
    // A code with a byte above 127 is shown as a negative number: the sign keeps it a number.
    const int32 sign = length > 1 && fText.CharAt(0) == '-' ? 1 : 0;
    // Up to ten digits are taken as a number, so 1234 without quotes is the number and not four
    // letters. An empty text also passes and is returned empty, which GetCodeValue then reads as
    // 0.
    bool digits = length - sign <= 10;
    for (int32 i = sign; digits && i < length; ++i)
        digits = IsDigit(fText.CharAt(i));
    if (digits) {
        out.Assign(fText);
        return;
    }
    const int32 first = fText.CharAt(0) == '\'' ? 1 : 0;
    // Otherwise at most four characters are kept, after an opening quote if there is one: both
    // abcdef and 'abcd' come out as 'abcd'.
    TQRString15 letters(fText, first, std::min(4, std::max(0, length - first)));
    if (length - first <= 0)
        letters.AssignCString("");
    out.AssignCString("'");
    out.Append(letters);
    out.AppendChar('\'');
}

int32 TGWEditTextPart::GetCodeValue()
{
    TQRString15 normal;
    GetCodeText(normal);
    if (normal.CharAt(0) != '\'')
        return ReadInt();
    uint32 value = 0;
    // Five characters are the opening quote and four letters. Each pass shifts by 8 bits, so the
    // quote has left the 32 bits by the end and 'abcd' yields 0x61626364.
    const int32 count = std::min(5, normal.GetByteLength());
    for (int32 i = 0; i < count; ++i)
        value = value << 8 | uint8(normal.CharAt(i));
    return int32(value);
}

void TGWEditTextPart::SetCodeValue(int32 value)
{
    TQRString15 text("'");
    for (int32 shift = 24; shift >= 0; shift -= 8) {
        const uint8 c = uint8(uint32(value) >> shift);
        // One byte outside 33..127, a space included, makes the whole code a decimal number. The
        // value 65 has a top byte of 0 and is therefore shown as 65.
        if (c < 33 || c > 127) {
            fCommitted = float(value);
            TQRString15 number;
            number.AssignNumber(value);
            ApplyText(number);
            return;
        }
        text.AppendChar(c);
    }
    text.AppendChar('\'');
    if (!text.Equals(fText))
        ApplyText(text);
}

void TGWEditTextPart::SetCodeString(const TQRString& code)
{
    if (code.Equals(fText))
        return;
    TQRString255 text;
    if (code.CharAt(0) != '\'')
        text.AppendChar('\'');
    text.Append(code);
    // Leaves room for the opening quote and four letters before the closing quote is added. A code
    // that arrives as 'abcd' loses its own closing quote here and gets it back below.
    if (text.GetByteLength() > 5)
        text.SetLength(5);
    text.AppendChar('\'');
    ApplyText(text);
}

void TGWEditTextPart::GetValue(void* out, TQRFourCC type)
{
    // The type alone decides how out is written, so the caller's storage must match it, with two
    // elements for ranges and pairs. A short keeps just the low 16 bits of the integer.
    switch (type) {
    case kGWTypeString: static_cast<TQRString*>(out)->Assign(fText); return;
    case kGWTypeLong: *static_cast<int32*>(out) = GetIntValue(); return;
    case kGWTypeShort: *static_cast<int16*>(out) = int16(GetIntValue()); return;
    case kGWTypeFloat: *static_cast<float*>(out) = GetRealValue(); return;
    case kGWTypeLongRange:
    case kGWTypeLongPair: {
        auto* range = static_cast<int32*>(out);
        // Integer limits are cut toward zero, as in CheckRange: 0.5 to 99.9 is reported as 0 to
        // 99.
        range[0] = TruncateToInt32(fInfo.minimum);
        range[1] = TruncateToInt32(fInfo.maximum);
        return;
    }
    case kGWTypeFloatRange:
    case kGWTypeFloatPair: {
        auto* range = static_cast<float*>(out);
        range[0] = fInfo.minimum;
        range[1] = fInfo.maximum;
        return;
    }
    default: TGWLeafPart::GetValue(out, type); return;
    }
}

void TGWEditTextPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    switch (type) {
    case kGWTypeString: SetStringValue(*static_cast<const TQRString*>(value)); return;
    case kGWTypeLong: SetIntValue(*static_cast<const int32*>(value)); return;
    case kGWTypeShort: SetIntValue(*static_cast<const int16*>(value)); return;
    case kGWTypeBoolean: SetIntValue(*static_cast<const uint8*>(value) ? 1 : 0); return;
    case kGWTypeFloat: SetRealValue(*static_cast<const float*>(value)); return;
    case kGWTypeLongRange:
    case kGWTypeLongPair: {
        const auto* range = static_cast<const int32*>(value);
        // Setting a range changes the limits alone. The present text is not compared with them
        // until Validate runs.
        fInfo.minimum = float(range[0]);
        fInfo.maximum = float(range[1]);
        return;
    }
    case kGWTypeFloatRange:
    case kGWTypeFloatPair: {
        const auto* range = static_cast<const float*>(value);
        fInfo.minimum = range[0];
        fInfo.maximum = range[1];
        return;
    }
    default: TGWLeafPart::SetValue(value, type, redraw, notify); return;
    }
}

void TGWEditTextPart::GetTextInfo(TGWTextInfo& out) const
{
    out = fInfo;
}

void TGWEditTextPart::SetTextInfo(const TGWTextInfo& info)
{
    const int32 oldKind = fInfo.kind;
    // The new settings go in before the value is replaced below, because the setters choose their
    // format by the kind and units found in fInfo.
    fInfo = info;
    fInfo.Sanitize();
    // A new kind starts from a value of its own, as the old text may not parse as one. Changing to
    // plain text keeps what is there.
    if (fInfo.kind != oldKind && fInfo.kind != kGWTextKindText) {
        switch (fInfo.kind) {
        case kGWTextKindInteger: SetIntValue(0); break;
        case kGWTextKindReal: SetRealValue(0.0f); break;
        case kGWTextKindCode: SetCodeString(TQRString15("????")); break;
        default: SetStringValue(QREmptyString); break;
        }
    }
    Invalidate();
}

// ---- Validation --------------------------------------------------------------------------------

bool TGWEditTextPart::CheckRange(TQRHeapString& message, TGWRangeParams& params, float* clamped)
{
    // Returns true when the value was out of range, and by then the nearer limit is already in the
    // field. Text and code fields have no range.
    if (fInfo.kind != kGWTextKindInteger && fInfo.kind != kGWTextKindReal)
        return false;
    const bool integer = fInfo.kind == kGWTextKindInteger;
    double value = 0;
    double minimum = fInfo.minimum;
    double maximum = fInfo.maximum;
    if (integer) {
        value = GetIntValue();
        // The limits are truncated like the value, so an integer field with a minimum of 0.5
        // accepts 0.
        minimum = TruncateToInt32(minimum);
        maximum = TruncateToInt32(maximum);
    } else {
        value = GetRealValue();
    }
    // Both comparisons fail for NaN, so it counts as out of range and is replaced by the maximum
    // below.
    if (minimum <= value && value <= maximum)
        return false;
    QRGetIndString(message, kGWEditTextStrings, kGWEditTextRangeMessage);
    QRGetIndString(params[0], kGWEditTextStrings, integer ? kGWEditTextIntegerWord : kGWEditTextRealWord);
    if (integer) {
        params[1].AssignNumber(int32(minimum));
        params[2].AssignNumber(int32(maximum));
    } else {
        params[1].AssignDouble(minimum, fInfo.decimals + 3);
        params[2].AssignDouble(maximum, fInfo.decimals + 3);
    }
    params[3].AssignCString("");
    if (fInfo.units)
        GWGetUnitName(fInfo.textUnit, params[3]);
    const double bounded = value < minimum ? minimum : maximum;
    if (clamped)
        *clamped = float(bounded);
    fCommitted = float(bounded);
    if (integer)
        SetIntValue(int32(bounded));
    else
        SetRealValue(float(bounded));
    return true;
}

bool TGWEditTextPart::ShowValidationAlert(const TQRString& message)
{
    // Showing an alert can run other code that lets go of the field; this reference keeps it alive
    // until the method is done.
    TQRCountedPtr<TGWEditTextPart> keep(this);
    const bool wasTarget = IsCurrentTarget();
    fAlertShowing = true;
    try {
        GWShowAlert(message);
    } catch (...) {
        // Validate returns true while this flag is set, so leaving it set after an exception would
        // switch off checking for good.
        fAlertShowing = false;
        throw;
    }
    fAlertShowing = false;
    if (wasTarget && !IsCurrentTarget()) {
        SetCurrentTarget(this);
        Invalidate();
    }
    // Selects the text so that typing replaces the value just put back.
    if (IsCurrentTarget())
        SelectAll(true);
    return false;
}

bool TGWEditTextPart::Validate(bool showAlert, float* clamped)
{
    // The alert can take the focus from the field and cause another check; answering true here
    // prevents a second alert on top of the first.
    if (fAlertShowing)
        return true;
    if (fInfo.rangeCheck) {
        TQRHeapString message;
        TGWRangeParams params;
        // CheckRange has already put in the bounded value, so a range failure ends here without
        // looking at the unit.
        if (CheckRange(message, params, clamped)) {
            if (showAlert) {
                const TQRString* items[4] = {&params[0], &params[1], &params[2], &params[3]};
                QRSubstituteParams(message, items, 4);
                ShowValidationAlert(message);
            }
            return false;
        }
    }
    // Called for its effect, not its result: in a field with units, StripUnit sets or clears
    // fUnrecognisedUnit on the way.
    ReadReal();
    if (fUnrecognisedUnit) {
        fUnrecognisedUnit = false;
        // Goes back to the last committed number, since text with an unknown unit has no reliable
        // value.
        SetRealValue(fCommitted);
        // Without its text, the unit alert is left out.
        TQRHeapString message;
        if (QRGetIndString(message, kGWEditTextStrings, kGWEditTextUnitMessage) == kQRNoError && !message.IsEmpty())
            ShowValidationAlert(message);
        return false;
    }
    return true;
}

// ---- Notifications and messages ----------------------------------------------------------------

float TGWEditTextPart::DataScale() const noexcept
{
    const float scale = GetPartInfo().dataScale;
    // FeedListeners divides by the scale, so zero, infinity and NaN are replaced by 1.
    return scale == 0.0f || !std::isfinite(scale) ? 1.0f : scale;
}

void TGWEditTextPart::FeedListeners()
{
    if ((fListeners.GetMemberIDs().GetCount() == 0))
        return;
    TGWTypedValue value;
    switch (fInfo.kind) {
    case kGWTextKindText:
        value.type = kGWTypeString;
        value.object = &fText;
        break;
    case kGWTextKindInteger:
        value.type = kGWTypeLong;
        // Listeners get the value divided by the scale, and HandleMessage multiplies what arrives.
        // With a scale of 100, a field showing 300 sends 3, and an incoming 3 shows 300; 250 would
        // be sent as 2.5 rounded to 3.
        value.longValue = GWRoundToInt32(double(GetIntValue()) / DataScale());
        break;
    case kGWTextKindReal:
        value.type = kGWTypeFloat;
        value.floatValue = float(double(GetRealValue()) / DataScale());
        break;
    default: return;
    }
    fListeners.NotifyListeners(*this, value, nullptr);
}

bool TGWEditTextPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type != kGWMsgValueUpdate || !data)
        return TGWLeafPart::HandleMessage(type, sender, data);
    const TGWTypedValue& value = *static_cast<const TGWTypedValue*>(data);
    const int32 group = GetPartInfo().enableGroup;
    // A message of the group's type switches the field on or off and is not taken as a value.
    if (group != 0 && value.type == TQRFourCC(group)) {
        SetEnabled(value.boolean != 0);
        return false;
    }
    double number = 0;
    const bool numeric = value.type == kGWTypeLong || value.type == kGWTypeFloat;
    if (value.type == kGWTypeLong)
        number = value.longValue;
    else if (value.type == kGWTypeFloat)
        number = value.floatValue;
    number *= DataScale();
    // Setting the value notifies listeners, and one of them could release the field before
    // NotifyActivated is reached.
    TQRCountedPtr<TGWEditTextPart> keep(this);
    if (fInfo.kind == kGWTextKindText && value.type == kGWTypeString && value.object)
        SetStringValue(*static_cast<const TQRString*>(value.object));
    else if (fInfo.kind == kGWTextKindInteger && numeric)
        SetIntValue(GWRoundToInt32(number));
    else if (fInfo.kind == kGWTextKindReal && numeric)
        SetRealValue(float(number));
    else
        return false;
    // Reached only when a value was taken; one whose type does not suit the kind has returned
    // above.
    NotifyActivated();
    return false;
}

void TGWEditTextPart::Detach()
{
    TQRCountedPtr<TGWEditTextPart> keep(this);
    // The arrows are hidden while fSpinArrows still refers to them, and the reference is dropped
    // before the base class detaches.
    HideSpinArrows(false);
    fSpinArrows = nullptr;
    TGWLeafPart::Detach();
    ClearHistory();
    fListeners.Clear();
}

// ---- Stream ------------------------------------------------------------------------------------

void TGWEditTextPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagText:
        // Goes straight into fText and not through ApplyText, so loading leaves listeners and
        // selection alone.
        TokenReadQuotedText(stream, fText, true);
        RebuildLines(1);
        FitToText();
        return;
    case kTagNotifyAlways: ReadFlag(stream, fNotifyAlways); return;
    case kTagSpinEnabled: ReadFlag(stream, fSpinEnabled); return;
    case kTagSpinAlways: ReadFlag(stream, fSpinAlways); return;
    case kTagNotify: ReadFlag(stream, fValidateAlert); return;
    case kTagTextInfo:
        fInfo.ReadBlock(stream);
        fInfo.Sanitize();
        // Multi-line text turns on undo and fitting. The field's own fitting tag is written after
        // this block, so when present it has the last word.
        fUndoable = fInfo.multiLine;
        if (fInfo.multiLine)
            fFitToText = true;
        return;
    case kTagListeners: fListeners.ReadTag(stream); return;
    case kTagFitToText: ReadFlag(stream, fFitToText); return;
    case kTagBackground:
        // A record without 'CInd' is a colour of its own.
        fBackground.index = 0;
        TokenReadIndexedColor(stream, fBackground);
        return;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
}

void TGWEditTextPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    TokenWriteString(stream, kTagText, fText);
    if (fNotifyAlways)
        TokenWriteBoolean(stream, kTagNotifyAlways, true);
    if (!fSpinEnabled)
        TokenWriteBoolean(stream, kTagSpinEnabled, false);
    if (fSpinAlways)
        TokenWriteBoolean(stream, kTagSpinAlways, true);
    TokenWriteBoolean(stream, kTagNotify, fValidateAlert);
    fInfo.WriteTagged(kTagTextInfo, stream);
    fListeners.WriteBody(kTagListeners, stream);
    if (fFitToText)
        TokenWriteBoolean(stream, kTagFitToText, true);
    // The standard background is left out of the stream, so a new field must start with this same
    // colour.
    const TQRIndexedColor standard = {{0, 0, 0}, kBackgroundIndex};
    if (!(fBackground == standard))
        TokenWriteIndexedColor(stream, kTagBackground, fBackground);
}

void TGWEditTextPart::AfterRead(TQRStream& stream)
{
    TGWLeafPart::AfterRead(stream);
    // Parsed as though edited, then the count goes back.
    const int32 count = fEditCount;
    // StripUnit ignores units while the count is 0. Counting one edit for the moment lets a unit
    // stored in the text take part in fCommitted.
    fEditCount = 1;
    fCommitted = float(ReadReal());
    fEditCount = count;
    // Decided after the tags are in, since it depends on the final kind and outweighs a stored
    // setting. Arrows step numbers, which these fields do not hold on a single line.
    if (fInfo.kind == kGWTextKindText || fInfo.kind == kGWTextKindCode || fInfo.multiLine)
        fSpinEnabled = false;
}

void TGWEditTextPart::FinishLoading()
{
    TGWLeafPart::FinishLoading();
    if (fSpinAlways && !fSpinShown)
        ShowSpinArrows();
    // Throws away the widths measured while loading, so the fit uses the style the field ended up
    // with.
    RebuildLines(1);
    FitToText();
}

TGWExactBoundsScope::TGWExactBoundsScope(TGWLeafPart& part) noexcept
{
    // While this object lives, SetBounds takes a rectangle as given instead of growing it to the
    // parent and the text. Other parts, and fields that do not fit to text, leave fField unset.
    auto* field = dynamic_cast<TGWEditTextPart*>(&part);
    if (field && field->IsFitToText()) {
        field->SetFitToText(false);
        fField = field;
    }
}

TGWExactBoundsScope::~TGWExactBoundsScope()
{
    // Turns fitting back on only where the constructor turned it off.
    if (fField)
        fField->SetFitToText(true);
}
