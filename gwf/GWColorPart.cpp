/*
 * Shows a colour well and lets the user change its colour, either in the system's colour dialog or
 * by dragging over a popped-up palette and picking pixels from the screen. The colour is kept as
 * 16-bit channels and passed to listeners as three floats. A click is tracked in loops that run
 * until the button is released, so these redraw the window themselves. The dialog reports an
 * activation when a colour is accepted; the palette reports each change between a begin and an end
 * notice, then an activation.
 */
#include "GWColorPart.h"

#include "GWDesktopWindow.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWPortState.h"
#include "QRBevels.h"
#include "QRColorRecord.h"
#include "QRException.h"
#include "QRRunLoop.h"
#include "QRSystemServices.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWColorPart";
constexpr TQRFourCC kTagColor = 'ClrT';
constexpr TQRFourCC kTagChooser = 'Chos';
constexpr TQRFourCC kTagPaletteSwatch = 'PSwa';
constexpr float kChannelScale = 65535.0f;

// A float outside 0..1, or NaN, has no 16-bit channel: it is clamped first.
uint16 ChannelOf(float f) noexcept
{
    // The negated comparison also catches NaN. In range, the product is truncated: 0.5 gives
    // 32767.
    if (!(f > 0.0f))
        return 0;
    return uint16(std::min(f, 1.0f) * kChannelScale);
}

bool SameColor(const TQRRGB48& a, const TQRRGB48& b) noexcept
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void ReadFlag(TQRStream& stream, bool& flag)
{
    flag = TokenReadBoolean(stream);
    TokenCheckValue(stream);
}

} // namespace

// Maps each channel to 0..1, with 0xFFFF becoming exactly 1.0, and tags the record so that
// listeners know which type the floats hold.
TGWTypedValue GWColorRecord(const TQRRGB48& color)
{
    TGWTypedValue value;
    value.type = kGWTypeRGBColor;
    value.floats[0] = float(color.red) / kChannelScale;
    value.floats[1] = float(color.green) / kChannelScale;
    value.floats[2] = float(color.blue) / kChannelScale;
    return value;
}

TGWColorPart::TGWColorPart()
{
    SetSticky(false);
    SetToggles(true);
}

TGWColorPart::~TGWColorPart() = default;

void TGWColorPart::New(TQRCountedPtr<TGWColorPart>& out)
{
    TGWColorPart* part = new (std::nothrow) TGWColorPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

int32 TGWColorPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWColorPartInterfaceID)
        return TGWImagePart::QueryInterface(id, out);
    *out = this;
    AddRef();
    return kQRNoError;
}

const char* TGWColorPart::GetClassName() const
{
    return kGWColorPartClassName;
}

// ---- The colour ------------------------------------------------------------------------------

void TGWColorPart::GetValue(void* out, TQRFourCC type)
{
    switch (type) {
    case kGWTypeColor:
        *static_cast<TQRRGB48*>(out) = fColor;
        TGWImageControlPart::GetValue(out, type);
        return;
    case kGWTypeRGBColor: {
        // The caller's buffer needs room for three floats, in the order red, green, blue.
        const TGWTypedValue record = GWColorRecord(fColor);
        std::copy(record.floats, record.floats + 3, static_cast<float*>(out));
        return;
    }
    default: TGWImageControlPart::GetValue(out, type); return;
    }
}

void TGWColorPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    switch (type) {
    case kGWTypeColor: fColor = *static_cast<const TQRRGB48*>(value); break;
    case kGWTypeRGBColor: {
        const float* f = static_cast<const float*>(value);
        fColor = {ChannelOf(f[0]), ChannelOf(f[1]), ChannelOf(f[2])};
        break;
    }
    default: TGWImageControlPart::SetValue(value, type, redraw, notify); return;
    }
    // A listener may drop the last outside reference to this part, so it holds itself until the
    // notification is over.
    TQRCountedPtr<TGWColorPart> self(this);
    if (redraw)
        Invalidate();
    if (notify)
        GetValueListeners().NotifyListeners(*this, GWColorRecord(fColor), nullptr);
}

void TGWColorPart::SetColorValue(const TQRRGB48& color)
{
    SetValue(&color, kGWTypeColor, true, true);
}

void TGWColorPart::GetColorValue(TQRRGB48& out)
{
    GetValue(&out, kGWTypeColor);
}

void TGWColorPart::SetPaletteSwatch(bool swatch)
{
    fPaletteSwatch = swatch;
    Invalidate();
}

void TGWColorPart::ChooseColor()
{
    // The dialog edits a copy, so cancelling it leaves the part's colour unchanged.
    TQRRGB48 chosen = fColor;
    if (!QRChooseColor(chosen, GetPlatformWindow()))
        return;
    TQRCountedPtr<TGWColorPart> self(this);
    fColor = chosen;
    Invalidate();
    TGWLeafPart::NotifyActivated();
}

void TGWColorPart::SetWellPressed(bool pressed)
{
    // The tracking loop calls this on every pass; only a change of state causes a redraw.
    if (pressed == fPressed)
        return;
    fPressed = pressed;
    Invalidate();
    DrawWindowNow();
}

// Listeners hear only of real changes, so moving over an area of one colour sends a single notice.
void TGWColorPart::TakeCandidate(const TQRRGB48& candidate)
{
    if (!SameColor(candidate, fColor)) {
        fColor = candidate;
        Invalidate();
        NotifyValueChanged(GWColorRecord(fColor));
    }
    DrawWindowNow();
}

// Runs the whole palette interaction and returns when the button is released. A false result means
// that the palette or the layer window could not be had, and no colour was picked or notice sent.
bool TGWColorPart::PickFromPalette()
{
    TQRCountedPtr<TGWLeafPart> loaded;
    TGWPartRegistry::LoadPart(kGWTypeWindow, kGWPaletteWindowID, &loaded, false);
    TQRCountedPtr<TGWBaseWindow> palette(dynamic_cast<TGWBaseWindow*>(loaded.Get()));
    // Something may have been loaded that is not a window; it is detached here, as it cannot be
    // closed like one.
    if (!palette) {
        if (loaded)
            loaded->Detach();
        return false;
    }
    TQRCountedPtr<TGWDesktopWindow> layer;
    GWCopyLayerWindow(layer);
    if (!layer) {
        palette->Close();
        return false;
    }
    TQRCountedPtr<TGWColorPart> self(this);
    TQRRect r;
    GetBounds(r);
    LocalToScreenRect(r);

    // Beside the part, at its right (the palette itself, not the windoid's shadow margin);
    // moved left and under it when that leaves the monitor, and above it when it then leaves
    // the monitor at the bottom.
    TQRRect frame;
    palette->GetFrameRect(frame);
    frame.Offset(r.right - frame.left, r.top - frame.top);
    TQRRect monitor;
    layer->GetMonitorRect(monitor, {frame.left, frame.top});
    // Without a monitor at that point the desktop's rectangle is used, converted to screen
    // coordinates to match the frame.
    if (monitor.IsEmpty()) {
        layer->GetDesktopRect(monitor);
        layer->LocalToScreenRect(monitor);
    }
    if (!monitor.IsEmpty()) {
        // The right edge is tested first because that move also lowers the palette. With the part
        // at 1850 to 1900 across and 100 to 120 down, a palette 200 wide on a monitor ending at
        // 1920 would reach 2100; it moves left by 180 and its top goes from 100 to 120.
        if (frame.right > monitor.right)
            frame.Offset(monitor.right - frame.right, r.bottom - frame.top);
        if (frame.bottom > monitor.bottom)
            frame.Offset(0, r.top - frame.bottom);
    }
    palette->SetFrameRect(frame, false, false);
    // Nothing draws while the button is held but what is drawn here: the palette is drawn
    // at once, into the screen's buffer that the pointer picks from.
    palette->ShowFrame(true, true);
    Invalidate();
    DrawWindowNow();

    // Kept so that moving the pointer back over the part restores the colour it had before picking
    // began.
    const TQRRGB48 start = fColor;
    NotifyChangeBegin(GWColorRecord(fColor));
    TQRPoint last;
    QRGetMousePosition(last);
    while (QRMouseButtonDown()) {
        TQRPoint now;
        QRGetMousePosition(now);
        // A pointer that has not moved is not sampled again, which also means that a press without
        // any movement leaves the colour alone.
        if (now == last)
            continue;
        last = now;
        // Outside the layer window nothing is read: the colour stays as it is.
        TQRRGB48 candidate = fColor;
        if (r.Contains(now))
            candidate = start;
        else
            layer->GetScreenPixel(now, candidate);
        TakeCandidate(candidate);
    }
    NotifyChangeEnd(GWColorRecord(fColor));
    palette->ShowFrame(false, false);
    palette->Close();
    Invalidate();
    DrawWindowNow();
    return true;
}

// ---- The part --------------------------------------------------------------------------------

void TGWColorPart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWImageControlPart::Draw(port, area);
    TGWPortStateScope keep(port);
    TQRRect bounds;
    GetBounds(bounds);
    TQRRect well = bounds;
    TQRRect swatch = kQRZeroRect;
    if (fPaletteSwatch) {
        fSwatch.SetImage(kGWPaletteSwatchImage);
        // The swatch sits at the top right corner. Its width is stored during drawing, and
        // TakeClick uses that stored value to tell the swatch from the well.
        fSwatch.GetBounds(swatch);
        swatch.Offset(bounds.right - swatch.Width(), bounds.top);
    }
    if (fChooser && fPaletteSwatch) {
        fSwatchWidth = swatch.Width();
        well.right -= fSwatchWidth;
    }
    if (fPressed)
        QRDrawColorWellEdges(port, well, fColor);
    else
        QRDrawColorWell(port, well, fColor, IsEnabled());
    if (fPaletteSwatch)
        fSwatch.Draw(port, swatch, &area);
}

int32 TGWColorPart::TakeClick(const TQRPoint& point, uint32)
{
    if (!fChooser)
        return kGWClickNotTaken;
    TQRCountedPtr<TGWColorPart> self(this);
    TQRRect bounds;
    GetBounds(bounds);
    // With bounds 60 wide and a swatch of 12, the well covers 0 to 48, and a press at x 50 opens
    // the palette.
    const int32 swatchWidth = fPaletteSwatch ? fSwatchWidth : 0;
    if (fPaletteSwatch && point.x > bounds.right - swatchWidth) {
        if (PickFromPalette())
            TGWLeafPart::NotifyActivated();
        return kGWClickTaken;
    }
    const TQRRect well = {bounds.left, bounds.top, bounds.right - swatchWidth, bounds.bottom};
    TQRPoint local;
    // Follows the pointer while the button is down, showing the well pressed only while the
    // pointer is inside, as a push button does. Releasing outside the well cancels the click.
    while (QRMouseButtonDown()) {
        QRGetMousePosition(local);
        ScreenToLocalPoint(local);
        SetWellPressed(well.Contains(local));
    }
    // Where the button came up.
    QRGetMousePosition(local);
    ScreenToLocalPoint(local);
    if (well.Contains(local))
        ChooseColor();
    // The pressed look is removed only after the dialog has closed.
    SetWellPressed(false);
    return kGWClickTaken;
}

// ---- Token handler ---------------------------------------------------------------------------

void TGWColorPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagColor: {
        // The record starts with the present colour and is resolved at once, so only the plain RGB
        // value is kept and WriteBody writes index 0.
        TQRIndexedColor record = {fColor, 0};
        TokenReadIndexedColor(stream, record);
        fColor = record.Resolve();
        return;
    }
    case kTagChooser: ReadFlag(stream, fChooser); return;
    case kTagPaletteSwatch: ReadFlag(stream, fPaletteSwatch); return;
    default: TGWImageControlPart::ReadTag(tag, stream); return;
    }
}

void TGWColorPart::WriteBody(TQRStream& stream)
{
    TGWImageControlPart::WriteBody(stream);
    TokenWriteIndexedColor(stream, kTagColor, {fColor, 0});
    // Both flags are written only when false, so an absent tag leaves the constructed value in
    // place on reading.
    if (!fChooser)
        TokenWriteBoolean(stream, kTagChooser, false);
    if (!fPaletteSwatch)
        TokenWriteBoolean(stream, kTagPaletteSwatch, false);
}
