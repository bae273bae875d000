/*
 * Implements a framed button that starts an edit when clicked; EditValue and DrawContent do
 * nothing until overridden. TakeClick follows the mouse until its button is up, then reports a
 * boolean value change and calls EditValue. Draw asks PrepareOffscreen for a buffer of the part's
 * current size, draws the content if there is one and then the frame, sunken or raised by the
 * fPressed state that TakeClick drives through SetPressed. Detach and the destructor release the
 * buffer.
 */
#include "GWEditButtonPart.h"

#include "GWWindow.h"
#include "QRBevels.h"
#include "QRException.h"
#include "QRGraphicsPort.h"
#include "QRRunLoop.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWEditButtonPart";

} // namespace

TGWEditButtonPart::TGWEditButtonPart()
{
    SetCursorID(-1);
}

TGWEditButtonPart::~TGWEditButtonPart()
{
    FreeOffscreen();
}

void TGWEditButtonPart::New(TQRCountedPtr<TGWEditButtonPart>& out)
{
    TGWEditButtonPart* part = new (std::nothrow) TGWEditButtonPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWEditButtonPart::GetClassName() const
{
    return kGWEditButtonPartClassName;
}

void TGWEditButtonPart::EditValue()
{
}

void TGWEditButtonPart::DrawContent(TQRPort&, const TQRRect&)
{
}

void TGWEditButtonPart::FreeOffscreen() noexcept
{
    // The port was made on the offscreen, so it is let go first.
    fOffscreenPort = nullptr;
    fOffscreen = nullptr;
}

bool TGWEditButtonPart::PrepareOffscreen()
{
    TQRRect bounds;
    GetBounds(bounds);
    // A part resized since (edge bindings in a panel) would draw its content at the old size.
    if (fOffscreen && (bounds.Width() != fOffscreenBounds.Width() || bounds.Height() != fOffscreenBounds.Height()))
        FreeOffscreen();
    if (!fOffscreen) {
        fOffscreenBounds = bounds;
        if (bounds.Width() <= 0 || bounds.Height() <= 0)
            return false;
        fOffscreen.Adopt(QRNewOffscreen(bounds.Width(), bounds.Height(), 32, 0, 0, true, true));
        if (fOffscreen && fOffscreen->IsCreated())
            QRNewOffscreenPort(*fOffscreen.Get(), fOffscreenPort);
        // One test covers a failed buffer and a failed port; freeing both lets the next draw try
        // again.
        if (!fOffscreenPort) {
            FreeOffscreen();
            return false;
        }
    }
    return true;
}

void TGWEditButtonPart::Draw(TQRPort& port, const TQRRect& area)
{
    if (PrepareOffscreen())
        DrawContent(port, area);
    TQRRect bounds;
    GetBounds(bounds);
    if (fPressed)
        QRDrawSunkenFrame(port, bounds);
    else
        QRDrawRaisedFrame(port, bounds, IsEnabled());
}

void TGWEditButtonPart::SetPressed(bool pressed)
{
    if (pressed == fPressed)
        return;
    fPressed = pressed;
    Invalidate();
    InvalidateBoundsUpward();
}

int32 TGWEditButtonPart::TakeClick(const TQRPoint&, uint32)
{
    // The notification and EditValue below may drop the last outside reference, so the part holds
    // one on itself until it returns.
    TQRCountedPtr<TGWEditButtonPart> self(this);
    TQRCountedPtr<TGWWindow> window;
    CopyWindow(window);
    TQRRect bounds;
    GetBounds(bounds);
    bool counted = false;
    // Looked at once even when the button is up already, so that a quick click counts.
    do {
        TQRPoint local;
        QRGetMousePosition(local);
        ScreenToLocalPoint(local);
        if (bounds.Contains(local)) {
            SetPressed(true);
            // One look inside the bounds is enough: moving out again before the release does not
            // cancel the click.
            counted = true;
        }
    } while (QRStillDown());
    if (counted) {
        SetPressed(false);
        TGWTypedValue value;
        value.type = kGWTypeBoolean;
        value.boolean = 1;
        NotifyValueChanged(value);
        EditValue();
    }
    return kGWClickTaken;
}

void TGWEditButtonPart::Detach()
{
    TGWLeafPart::Detach();
    FreeOffscreen();
}
