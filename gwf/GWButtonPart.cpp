/*
 * A click is tracked in a polling loop that makes the pressed look follow the mouse; a release
 * inside then flips a sticky value or just clears the look, and the activation messages go out. An
 * activation message from another handler ends in the same Fire, after a short flash instead of a
 * tracked click. Three flags steer this, and they travel through the stream as tagged tokens.
 */
#include "GWButtonPart.h"

#include "GWMessages.h"
#include "QRException.h"
#include "QRRunLoop.h"
#include "QRToken.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWButtonPart";
constexpr TQRFourCC kTagSticky = 'Stik';
constexpr TQRFourCC kTagToggleOff = 'TgOf';
constexpr TQRFourCC kTagInitiate = 'Init';

} // namespace

TGWButtonPart::TGWButtonPart()
{
    SetCursorID(-1);
}

TGWButtonPart::~TGWButtonPart() = default;

void TGWButtonPart::Create(TQRCountedPtr<TGWButtonPart>& out)
{
    TGWButtonPart* part = new (std::nothrow) TGWButtonPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWButtonPart::GetClassName() const
{
    return kGWButtonPartClassName;
}

void TGWButtonPart::DrawAtOnce()
{
    TQRRect pending;
    pending.SetInverted();
    InvalidateRectUpward(pending);
}

void TGWButtonPart::SetHilite(bool pressed)
{
    // The flag is up only for the length of this call and is false on return, whichever argument
    // came in. A repaint that comes later therefore doesn't see the pressed state.
    fHilite = pressed;
    Invalidate();
    DrawAtOnce();
    fHilite = false;
}

void TGWButtonPart::Fire()
{
    if (fInitiate)
        Notify(kGWMsgButtonWillActivate, nullptr);
    NotifyActivated();
}

void TGWButtonPart::Flash()
{
    SetHilite(true);
    QRDelayTicks(kGWButtonFlashTicks);
    SetHilite(false);
}

// The mouse is polled until it is released; every poll lets the platform take its input (and,
// headless, moves the virtual clock), so the loop ends with the scripted release.
int32 TGWButtonPart::TakeClick(const TQRPoint&, uint32)
{
    uint8 was = 0;
    // GetValue below answers 0 for a boolean, so was is 0 here unless a derived class overrides it
    // with a kept value.
    GetValue(&was, kGWTypeBoolean);
    TGWTypedValue value;
    value.type = kGWTypeBoolean;
    value.boolean = was;
    NotifyChangeBegin(value);
    bool inside = false;
    bool notified = false;
    while (QRMouseButtonDown()) {
        TQRPoint mouse;
        QRGetMousePosition(mouse);
        ScreenToLocalPoint(mouse);
        TQRRect bounds;
        GetBounds(bounds);
        const bool now = bounds.Contains(mouse);
        // Only a crossing of the edge redraws; a mouse that stays on one side costs no drawing in
        // each poll.
        if (now != inside) {
            SetHilite(now);
            inside = now;
        }
        if (inside != notified) {
            NotifyValueChanged(value);
            notified = inside;
        }
    }
    NotifyChangeEnd(value);
    if (!inside)
        return kGWClickTaken;
    // Example with fSticky set and fToggleOff clear: the first click finds was 0, sets 1 and
    // fires; the next finds was 1, changes nothing and stays silent. With fToggleOff also set, the
    // second click sets 0 and fires.
    const bool stuckForGood = fSticky && !fToggleOff && was;
    if (fSticky && (fToggleOff || !was)) {
        uint8 flipped = was ? 0 : 1;
        SetValue(&flipped, kGWTypeBoolean, true, true);
        // A button that keeps no value would otherwise stay drawn pressed.
        Invalidate();
    } else {
        SetHilite(false);
    }
    if (!stuckForGood)
        Fire();
    return kGWClickTaken;
}

void TGWButtonPart::GetValue(void* out, TQRFourCC type)
{
    if (type == kGWTypeBoolean)
        *static_cast<uint8*>(out) = 0;
    else
        TGWLeafPart::GetValue(out, type);
}

bool TGWButtonPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // The part's own activation goes to the base class, so it can't start another Flash and Fire
    // here.
    if (type == kGWMsgActivated && sender && sender != static_cast<IGWHandler*>(this)) {
        Flash();
        Fire();
        return false;
    }
    return TGWLeafPart::HandleMessage(type, sender, data);
}

void TGWButtonPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagSticky: fSticky = TokenReadBoolean(stream); break;
    case kTagToggleOff: fToggleOff = TokenReadBoolean(stream); break;
    case kTagInitiate: fInitiate = TokenReadBoolean(stream); break;
    // The early return leaves the rest of the token to the base class; TokenCheckValue below is
    // for the three tags read here.
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWButtonPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    TokenWriteBoolean(stream, kTagSticky, fSticky);
    TokenWriteBoolean(stream, kTagToggleOff, fToggleOff);
    TokenWriteBoolean(stream, kTagInitiate, fInitiate);
}
