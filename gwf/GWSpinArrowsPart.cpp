/*
 * Runs a pair of spin arrows beside an edit field: a held arrow steps the value at a growing pace,
 * and a vertical drag changes it by the distance moved. TakeClick keeps control in its own loop
 * until the mouse button is up, sends new values through the field's SpinStep and reads back what
 * the field made of them. If anything was stepped, it commits once at the end. The field creates,
 * places and attaches the arrows in ShowSpinArrows and gives them up in HideSpinArrows.
 */
#include "GWSpinArrowsPart.h"

#include "GWEditTextPart.h"
#include "GWNodePart.h"
#include "GWWindow.h"
#include "QRCountedPtrHelper.h"
#include "QRCursor.h"
#include "QRRunLoop.h"
#include "QRSystemServices.h"

#include <cstdlib>

namespace {

constexpr int32 kFirstInterval = 18;
constexpr int32 kIntervalStep = 3;
constexpr uint32 kSpeedUpTicks = 35;
// Beyond this distance from the home point the cursor is put back there.
constexpr int32 kWarpDistance = 10;

enum class TZone { kUp, kDown, kMiddle };

// Ticks compared by signed difference, so the clock may wrap.
bool Reached(uint32 now, uint32 due) noexcept
{
    // With due at 0xFFFFFFF0 and now at 5 the difference is 21, so the time counts as reached.
    // This holds while the two lie less than 2^31 ticks apart.
    return int32(now - due) >= 0;
}

} // namespace

TGWSpinArrowsPart::TGWSpinArrowsPart()
{
    SetCursorID(-1);
    fNormal.SetImage(kGWSpinArrowsImage);
    fUp.SetImage(kGWSpinArrowsUpImage);
    fDown.SetImage(kGWSpinArrowsDownImage);
    TQRRect size = {0, 0, 0, 0};
    fUp.GetBounds(size);
    SetSize({size.Width(), size.Height()}, false, false);
    SetImageRef(fNormal);
}

TGWSpinArrowsPart::~TGWSpinArrowsPart() = default;

void TGWSpinArrowsPart::New(TQRCountedPtr<TGWSpinArrowsPart>& out)
{
    QRNewCounted<TGWSpinArrowsPart>(out);
}

bool TGWSpinArrowsPart::HitTestImage(const TQRPoint&)
{
    return false;
}

int32 TGWSpinArrowsPart::CursorIDAt(const TQRPoint& point)
{
    TQRRect bounds;
    GetBounds(bounds);
    const int32 middle = bounds.top + bounds.Height() / 2;
    // The three rows around the middle form the drag band: with top 0 and height 20 these are 9 to
    // 11. TakeClick uses the same band to tell a drag from an arrow press, so the two must change
    // together.
    return std::abs(point.y - middle) <= 1 ? kGWSpinArrowsCursor : -1;
}

void TGWSpinArrowsPart::AdjustCursor(const TQRPoint& point, uint32)
{
    QRSetCursor(CursorIDAt(point));
}

int32 TGWSpinArrowsPart::TakeClick(const TQRPoint& point, uint32)
{
    if (!fField)
        return kGWClickTaken;
    TQRCountedPtr<TGWEditTextPart> field(fField);
    // The loop runs field code. Should that hide the arrows, the field drops its reference, and
    // this one keeps the part alive until TakeClick is done.
    TQRCountedPtr<TGWSpinArrowsPart> keep(this);
    TQRPoint home = point;
    LocalToScreenPoint(home);
    double v = field->GetRealValue();
    int32 interval = kFirstInterval;
    const uint32 pressed = QRTickCount();
    uint32 speedUp = pressed + kSpeedUpTicks;
    // Due at once, so the first pass of the loop steps without waiting for an interval.
    uint32 nextStep = pressed;

    TQRRect bounds;
    GetBounds(bounds);
    const int32 middle = bounds.top + bounds.Height() / 2;
    TZone zone = TZone::kMiddle;
    if (point.y < middle - 1)
        zone = TZone::kUp;
    else if (point.y > middle + 1)
        zone = TZone::kDown;
    bool drag = zone == TZone::kMiddle;
    // A drag out of an arrow never goes back past what the arrow reached.
    int32 limit = 0;
    double reached = v;
    if (zone != TZone::kMiddle)
        SetImageRef(zone == TZone::kUp ? fUp : fDown);
    Invalidate();
    DrawNow(false, nullptr);
    QRHideCursor();

    bool stepped = false;
    TQRPoint last = home;
    const auto step = [&](double value) {
        field->SpinStep(float(value));
        // The field clamps into its range: go on from where it stands.
        v = field->GetRealValue();
        stepped = true;
    };
    while (QRMouseButtonDown()) {
        TQRPoint mouse;
        QRGetMousePosition(mouse);
        if (!drag) {
            TQRPoint local = mouse;
            ScreenToLocalPoint(local);
            // Leaving the part turns the press into a drag until the button is released; nothing
            // sets it back. Measuring starts from the present mouse position, so the way out of
            // the arrow adds no steps.
            if (!bounds.Contains(local)) {
                drag = true;
                // With 1 the value may not fall below reached, with -1 it may not rise above it. A
                // drag begun in the middle band keeps 0 and is free both ways.
                limit = zone == TZone::kUp ? 1 : -1;
                reached = v;
                last = mouse;
                continue;
            }
            const uint32 now = QRTickCount();
            if (!Reached(now, nextStep))
                continue;
            // Here the whole half counts, without the middle band. Over the other half the
            // stepping pauses, but the timers run on.
            const bool inArrow = zone == TZone::kUp ? local.y < middle : local.y >= middle;
            if (inArrow)
                step(GWSpinStep(v, zone == TZone::kUp ? 1.0 : -1.0));
            if (interval > 1 && Reached(now, speedUp)) {
                // The interval goes 18, 15, 12, 9, 6, 3 and then 1, where it stays.
                interval = std::max(1, interval - kIntervalStep);
                speedUp = now + kSpeedUpTicks;
            }
            // Counted from now and not from the missed due time, so a slow field causes no burst
            // of late steps.
            nextStep = now + uint32(interval);
            continue;
        }
        // Screen y grows downward, so moving up from 300 to 296 gives 4 and raises the value. The
        // distance is taken before the cursor is put back, which keeps that jump out of it.
        const int32 d = last.y - mouse.y;
        last = mouse;
        if (std::abs(mouse.y - home.y) > kWarpDistance) {
            QRSetCursorPos(home);
            // The warp may not happen: measure on from where the mouse really is.
            last = QRGetCursorPos();
        }
        if (d == 0)
            continue;
        double w = GWSpinStep(v, double(d));
        // If the up arrow had reached 12, a drag down that would give 9 is held at 12.
        if ((limit > 0 && w < reached) || (limit < 0 && w > reached))
            w = reached;
        if (w != v)
            step(w);
    }
    if (stepped)
        field->CommitSpin();
    QRSetCursorPos(home);
    QRShowCursor();
    QRSetCursor(kQRCursorArrow);
    SetImageRef(fNormal);
    Invalidate();
    return kGWClickTaken;
}

// ---- The field's side --------------------------------------------------------------------------

void TGWEditTextPart::ShowSpinArrows()
{
    if (fSpinShown || !fSpinEnabled)
        return;
    TGWNodePart* host = GetParent();
    if (!host)
        return;
    // Beside a field placed straight in its window, the arrows go into the window's parent.
    if (static_cast<TGWLeafPart*>(host) == GetWindow() && host->GetParent())
        host = host->GetParent();
    if (!fSpinArrows)
        TGWSpinArrowsPart::New(fSpinArrows);
    fSpinShown = true;
    TQRPoint size;
    fSpinArrows->GetSize(size);
    TQRRect bounds;
    GetBounds(bounds);
    LocalToScreenRect(bounds);
    // Centers the arrows on the field's height: a field at top 100 and 20 high with arrows 24 high
    // gives top 98. Screen coordinates link the two because the host need not be the field's own
    // parent.
    TQRPoint at = {bounds.right, bounds.top - (size.y - bounds.Height()) / 2};
    host->ScreenToLocalPoint(at);
    fSpinArrows->SetBounds({at.x, at.y, at.x + size.x, at.y + size.y}, false, false);
    host->AddChild(fSpinArrows.Get());
    fSpinArrows->SetEditText(this);
    fSpinArrows->SetShown(true, true);
    fSpinArrows->Invalidate();
}

void TGWEditTextPart::HideSpinArrows(bool redraw)
{
    if (!fSpinShown)
        return;
    // Cleared before the calls below, so a nested call returns at once. The local reference then
    // holds the arrows until they have left their parent.
    fSpinShown = false;
    TQRCountedPtr<TGWSpinArrowsPart> arrows = std::move(fSpinArrows);
    if (!arrows)
        return;
    arrows->SetEditText(nullptr);
    if (redraw)
        arrows->Invalidate();
    arrows->SetShown(false, true);
    arrows->RemoveFromParent();
}

void TGWEditTextPart::SpinStep(float value)
{
    SetRealValue(value);
    Validate(false);
    // The click loop does not return to its caller between steps, so the new value has to be drawn
    // here.
    DrawNow(false, nullptr);
}
