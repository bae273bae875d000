/*
 * Implements a round control that shows an angle as a turned triangle or a half disc on a round
 * face. The angle is kept in radians, while GetValue and SetValue exchange it in degrees as a
 * double. Numbers arriving in value-update messages are multiplied by the part's data scale first
 * and may be cut to a snap step. SetValue can pass the new angle on to the listeners held by
 * fSupport, whereas HandleMessage stores it and repaints without telling them. The stream methods
 * save the angle, the snap step, the colour and the two flags.
 */
#include "GWDialPart.h"

#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "QRColorRecord.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRPolygon.h"
#include "QRPort.h"
#include "QRStream.h"

#include <cmath>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWDialPart";
constexpr TQRFourCC kTagNeedle = 'DrwN';
constexpr TQRFourCC kTagListeners = 'AUMb';
constexpr TQRFourCC kTagCmpA = 'CmpA';
constexpr TQRFourCC kTagColor = 'Colr';
constexpr TQRFourCC kTagSnap = 'SnAn';
constexpr TQRFourCC kTagAngle = 'StAn';
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Colour scheme entries: the rim, the face, the indicator of a disabled dial.
constexpr int32 kRimColor = 9;
constexpr int32 kFaceColor = 16;
constexpr int32 kDisabledColor = 11;
constexpr int32 kCentre = kGWDialSize / 2;
// The needle before it turns: its tip 14 above the centre, its base 12 wide.
constexpr TQRPoint kNeedle[3] = {{0, -14}, {6, 0}, {-6, 0}};

// Turns p by a radians about the origin, then moves it to the dial's centre. Since y grows
// downwards, a positive angle turns clockwise: the tip {0, -14} at a quarter turn lands 14 to the
// right of the centre. Adding 0.5 before truncating rounds a positive coordinate to the nearest
// whole one.
TQRPoint Turned(const TQRPoint& p, double a) noexcept
{
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {GWRoundToInt32(std::trunc(p.x * c - p.y * s + kCentre + 0.5)),
            GWRoundToInt32(std::trunc(p.y * c + p.x * s + kCentre + 0.5))};
}

} // namespace

TGWDialPart::TGWDialPart()
{
    TQRRect bounds;
    GetBounds(bounds);
    // The dial takes a fixed square size because Turned places the needle around kCentre, not
    // around the middle of the actual bounds.
    SetBoundsLocal({bounds.left, bounds.top, bounds.left + kGWDialSize, bounds.top + kGWDialSize}, false, false);
    SetCursorID(-1);
}

TGWDialPart::~TGWDialPart() = default;

void TGWDialPart::Create(TQRCountedPtr<TGWDialPart>& out)
{
    TGWDialPart* part = new (std::nothrow) TGWDialPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWDialPart::GetClassName() const
{
    return kGWDialPartClassName;
}

TQRPoint TGWDialPart::NeedleTip() const noexcept
{
    return Turned(kNeedle[0], fAngle);
}

void TGWDialPart::Draw(TQRPort& port, const TQRRect&)
{
    if (!IsShown())
        return;
    TQRPortState state(port);
    TQRRect bounds;
    GetBounds(bounds);
    TQRRect oval = {bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1};
    port.SetFillColor(QRGlobalColorScheme.GetColor(kRimColor));
    port.PaintOval(oval);
    // The face is painted over the rim but one unit smaller on each side, which leaves a thin ring
    // of the rim colour.
    oval.Inset(1, 1);
    port.SetFillColor(QRGlobalColorScheme.GetColor(kFaceColor));
    port.PaintOval(oval);
    port.SetFillColor(IsEnabled() ? fColor : QRGlobalColorScheme.GetColor(kDisabledColor));
    if (fNeedle) {
        TQRPolygon needle;
        const TQRPoint first = Turned(kNeedle[0], fAngle);
        needle.MoveTo(first.x, first.y);
        for (int32 i = 1; i < 3; ++i) {
            const TQRPoint p = Turned(kNeedle[i], fAngle);
            needle.LineTo(p.x, p.y);
        }
        needle.LineTo(first.x, first.y);
        // Turned counts from the dial's own top left corner, so the finished triangle is shifted
        // to where the part stands.
        needle.Offset(bounds.left, bounds.top);
        port.PaintPoly(needle);
    } else {
        // The sweep stays at half a turn and just the start moves: an angle of 0 starts at -90, an
        // angle of 90 degrees starts at 0.
        port.PaintArc({bounds.left + 1, bounds.top + 1, bounds.right, bounds.bottom},
                      float(fAngle * kDegreesPerRadian - 90), -180.0f);
    }
}

int32 TGWDialPart::TakeClick(const TQRPoint&, uint32)
{
    return IsEnabled() ? kGWClickTaken : kGWClickNotTaken;
}

void TGWDialPart::GetValue(void* out, TQRFourCC type)
{
    if (type == kGWTypeDouble)
        *static_cast<double*>(out) = fAngle * kDegreesPerRadian;
    else
        TGWLeafPart::GetValue(out, type);
}

void TGWDialPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type != kGWTypeDouble) {
        TGWLeafPart::SetValue(value, type, redraw, notify);
        return;
    }
    // The angle is stored before the redraw and the notifications, so a listener that reads the
    // dial back gets the new value.
    fAngle = *static_cast<const double*>(value) * kRadiansPerDegree;
    if (redraw)
        Invalidate();
    if (!notify)
        return;
    NotifyActivated();
    TGWTypedValue out;
    out.type = kGWTypeFloat;
    out.floatValue = float(fAngle / GWDataScaleDivisor(GetPartInfo()));
    fSupport.NotifyListeners(*this, out, nullptr);
}

bool TGWDialPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type != kGWMsgValueUpdate)
        return TGWLeafPart::HandleMessage(type, sender, data);
    const auto* value = static_cast<const TGWTypedValue*>(data);
    if (!value)
        return false;
    double number = 0;
    if (value->type == kGWTypeLong)
        number = value->longValue;
    else if (value->type == kGWTypeFloat)
        number = value->floatValue;
    else
        return false;
    double angle = number * GetPartInfo().dataScale * kRadiansPerDegree;
    // The step is in radians like the angle, and fmod keeps the sign, so values snap towards zero:
    // with a step of 0.5, 1.7 becomes 1.5 and -1.7 becomes -1.5. A step of 0 turns snapping off,
    // and infinite angles skip it because fmod would make them NaN.
    if (fSnap > 0 && std::isfinite(angle))
        angle -= std::fmod(angle, fSnap);
    fAngle = angle;
    Invalidate();
    return false;
}

void TGWDialPart::Detach()
{
    fSupport.Clear();
    TGWLeafPart::Detach();
}

void TGWDialPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    // Cases that break share the closing TokenCheckValue; the colour, the listeners and the base
    // class's tags return before it. Angle and snap step are taken as radians without conversion,
    // just as WriteBody stores them.
    switch (tag) {
    case kTagNeedle: fNeedle = TokenReadBoolean(stream); break;
    case kTagListeners: fSupport.ReadTag(stream); return;
    case kTagCmpA: fCmpA = TokenReadBoolean(stream); break;
    case kTagColor: TokenReadColor(stream, fColor); return;
    case kTagSnap: fSnap = TokenReadDouble(stream); break;
    case kTagAngle: fAngle = TokenReadDouble(stream); break;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWDialPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    TokenWriteColor(stream, kTagColor, fColor);
    TokenWriteDouble(stream, kTagAngle, fAngle);
    TokenWriteDouble(stream, kTagSnap, fSnap);
    TokenWriteBoolean(stream, kTagNeedle, fNeedle);
    TokenWriteBoolean(stream, kTagCmpA, fCmpA);
    fSupport.WriteBody(kTagListeners, stream);
}
