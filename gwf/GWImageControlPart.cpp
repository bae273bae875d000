/*
 * Runs a clickable control that shows a different image for each of its states, and a variant that
 * draws a second image on top. SetState copies the current state's image reference into the base
 * image part, which draws and hit-tests that copy, so a changed reference takes effect only when
 * the state is applied again. Program changes enter through SetValue; TakeClick and the cursor
 * hooks use it too, but without notifying the listeners. Reading stores the references tag by tag,
 * and AfterRead then fills the gaps and applies the state.
 */
#include "GWImageControlPart.h"

#include "GWMessages.h"
#include "QRColorRecord.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRRunLoop.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWImageControlPart";
constexpr TQRFourCC kTagSticky = 'Stik';
constexpr TQRFourCC kTagToggles = 'Togl';
constexpr TQRFourCC kTagSendDoubleClick = 'SDCM';
constexpr TQRFourCC kTagListeners = 'AUMb';
constexpr TQRFourCC kTagTile = 'tile';
constexpr TQRFourCC kTagColor = 'gcol';

// The image tags by state, and the order in which they are written.
constexpr TQRFourCC kStateTags[kGWStateCount] = {'Unpr', 'Prsd', 'MOvr', 'UPHl', 'PMOv', 'PHil', 'Disa'};
// Both tag tables are indexed by state number, so their entries must stay in the order of the
// state constants: StateOfTag returns the index it finds as the state.
constexpr TQRFourCC kOverlayTags[kGWStateCount] = {'UnpO', 'PrsO', 'MOvO', 'UPHO', 'PMOO', 'PHiO', 'DisO'};
constexpr int32 kWriteOrder[kGWStateCount] = {kGWStateOff,     kGWStateOffHover, kGWStateOnHeld,  kGWStateOn,
                                              kGWStateOnHover, kGWStateOffHeld,  kGWStateDisabled};

// Exactly representable as a float, so the overlay writer can compare a transparency with it by
// plain inequality.
constexpr float kDisabledTransparency = 0.5f;

// Where a state without an image takes one from, in the order of filling: state 1 is filled
// before 4 and 5 take from it.
struct TDefault {
    int32 target;
    int32 source;
    bool withHitImage;
};
constexpr TDefault kDefaults[] = {
    {kGWStateOffHover, kGWStateOff, true}, {kGWStateOnHeld, kGWStateOff, true}, {kGWStateOn, kGWStateOff, true},
    {kGWStateOnHover, kGWStateOn, true},   {kGWStateOffHeld, kGWStateOn, false},
};

// Names the state whose image would fill a gap in this one. The disabled state is not in the table
// and gets the off state, matching what FillDefaults does for it separately.
int32 SourceOf(int32 state) noexcept
{
    for (const TDefault& d : kDefaults)
        if (d.target == state)
            return d.source;
    return kGWStateOff;
}

// Fills what the references lack; hit images only with hitImages. The disabled state takes the
// off image at half transparency, a disabled image of its own keeping its transparency.
void FillDefaults(TQRImageRef (&refs)[kGWStateCount], bool hitImages)
{
    // With only off = 100 and on = 101 set, the off-hover and on-held states get 100, and the
    // on-hover and off-held states get 101. With off alone set, on becomes 100 first and passes it
    // on.
    for (const TDefault& d : kDefaults) {
        TQRImageRef& target = refs[d.target];
        const TQRImageRef& source = refs[d.source];
        if (target.GetImageID() == 0 && source.GetImageID() != 0)
            target.SetImage(source.GetImageID());
        if (hitImages && d.withHitImage && target.GetHitImageID() == 0 && source.GetHitImageID() != 0)
            target.SetHitImage(source.GetHitImageID());
    }
    TQRImageRef& disabled = refs[kGWStateDisabled];
    // The transparency changes only together with a borrowed image. Once the disabled state has an
    // id, later calls leave both alone, so filling can be repeated.
    if (disabled.GetImageID() == 0 && refs[kGWStateOff].GetImageID() != 0) {
        disabled.SetImage(refs[kGWStateOff].GetImageID());
        disabled.SetTransparency(kDisabledTransparency);
    }
}

int32 StateOfTag(const TQRFourCC (&tags)[kGWStateCount], TQRFourCC tag) noexcept
{
    for (int32 state = 0; state < kGWStateCount; ++state)
        if (tags[state] == tag)
            return state;
    return -1;
}

// Only the two resting on states count. A held or disabled control reads as false through the
// boolean form of GetValue.
bool IsOn(int32 state) noexcept
{
    return state == kGWStateOn || state == kGWStateOnHover;
}

// The look of a state while the mouse is held on the control.
int32 HeldLook(int32 state) noexcept
{
    switch (state) {
    case kGWStateOff:
    case kGWStateOffHover: return kGWStateOffHeld;
    case kGWStateOn:
    case kGWStateOnHover: return kGWStateOnHeld;
    default: return state;
    }
}

bool IsValidState(int32 state) noexcept
{
    return state >= 0 && state < kGWStateCount;
}

void ReadFlag(TQRStream& stream, bool& flag)
{
    flag = TokenReadBoolean(stream);
    TokenCheckValue(stream);
}

} // namespace

// ---- TGWImageControlPart -----------------------------------------------------------------------

TGWImageControlPart::TGWImageControlPart()
{
    TGWImagePart::SetImageRef(fStateImages[kGWStateOff]);
    SetCursorID(kQRCursorArrow);
}

TGWImageControlPart::~TGWImageControlPart() = default;

// A failed allocation is reported through QRThrow with the source position instead of as
// std::bad_alloc.
void TGWImageControlPart::New(TQRCountedPtr<TGWImageControlPart>& out)
{
    TGWImageControlPart* part = new (std::nothrow) TGWImageControlPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

int32 TGWImageControlPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWStateImagesInterfaceID)
        return TGWImagePart::QueryInterface(id, out);
    *out = static_cast<IGWStateImages*>(this);
    AddRef();
    return kQRNoError;
}

const char* TGWImageControlPart::GetClassName() const
{
    return kGWImageControlPartClassName;
}

void TGWImageControlPart::SetValue(int32 value, bool redraw, bool notify)
{
    SetValue(&value, kGWTypeLong, redraw, notify);
}

int32 TGWImageControlPart::GetIntValue()
{
    int32 value = 0;
    GetValue(&value, kGWTypeLong);
    return value;
}

bool TGWImageControlPart::GetBoolValue()
{
    uint8 value = 0;
    GetValue(&value, kGWTypeBoolean);
    return value != 0;
}

// The buffer behind out must match the type: four bytes for long, two for short, one for boolean.
void TGWImageControlPart::GetValue(void* out, TQRFourCC type)
{
    switch (type) {
    case kGWTypeLong: *static_cast<int32*>(out) = fState; return;
    case kGWTypeShort: *static_cast<int16*>(out) = int16(fState); return;
    case kGWTypeBoolean: *static_cast<uint8*>(out) = IsOn(GetIntValue()) ? 1 : 0; return;
    default: TGWImagePart::GetValue(out, type); return;
    }
}

// Takes a long, short or boolean, clamps it to a state and applies it. Setting the state already
// held ends early, with no redraw, notification or enable message. A boolean true means the plain
// on state, so it also takes a control out of on-hover.
void TGWImageControlPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    int32 state = 0;
    switch (type) {
    case kGWTypeBoolean: state = *static_cast<const uint8*>(value) ? kGWStateOn : kGWStateOff; break;
    case kGWTypeShort: state = *static_cast<const int16*>(value); break;
    case kGWTypeLong: state = *static_cast<const int32*>(value); break;
    default: TGWImagePart::SetValue(value, type, redraw, notify); return;
    }
    state = ClampState(state);
    if (state == fState)
        return;
    // A listener may let the last reference go.
    TQRCountedPtr<TGWImageControlPart> self(this);
    const int32 old = fState;
    SetState(state);
    if (redraw)
        Invalidate();
    if (notify) {
        // The leaf version is named explicitly: it sends the activation message without a click
        // record, since no click caused this change. Listeners get the clamped state as a long,
        // whatever type came in.
        TGWLeafPart::NotifyActivated();
        fListeners.NotifyListeners(*this, TGWTypedValue::Long(state), nullptr);
    }
    // An enable message goes out only when the control changes sides, whatever redraw and notify
    // say. Off to on-hover sends true; on to on-hover, as when the cursor enters, sends nothing.
    if ((state == kGWStateOn && old != kGWStateOnHover) || (state == kGWStateOnHover && old != kGWStateOn))
        SendEnable(true);
    else if ((state == kGWStateOff && old != kGWStateOffHover) || (state == kGWStateOffHover && old != kGWStateOff))
        SendEnable(false);
}

// The base part keeps a copy of the reference, so this must be called again after the current
// state's own reference changes, as the setters below do.
void TGWImageControlPart::SetState(int32 state)
{
    fState = ClampState(state);
    TGWImagePart::SetImageRef(fStateImages[fState]);
}

// Borrows the held look for the length of the call. The stored state is back before returning, so
// TakeClick can still decide by the state the control had before the press.
void TGWImageControlPart::ShowPressed(TQRPlatformWindowBase*, bool held)
{
    if (!IsVisible())
        return;
    const int32 stored = fState;
    SetState(held ? HeldLook(stored) : stored);
    TQRRect bounds;
    GetImageBounds(bounds);
    InvalidateRect(bounds);
    TQRRect now;
    // An inverted rect is not an area: the leaf part passes it up to its parent without converting
    // it.
    now.SetInverted();
    InvalidateRectUpward(now);
    SetState(stored);
}

void TGWImageControlPart::NotifyActivated(const TGWClickRecord& click)
{
    Notify(kGWMsgActivated, const_cast<TGWClickRecord*>(&click));
}

// Expects a local point and takes off the corner of the image bounds, because HitTestImage is
// given points relative to the image.
bool TGWImageControlPart::HitTest(const TQRPoint& point)
{
    TQRRect bounds;
    GetImageBounds(bounds);
    if (!bounds.Contains(point))
        return false;
    return HitTestImage({QRWrapSub(point.x, bounds.left), QRWrapSub(point.y, bounds.top)});
}

void TGWImageControlPart::InitStateImages()
{
    FillDefaults(fStateImages, true);
}

void TGWImageControlPart::SetStateImage(int32 state, const TQRImageRef& image)
{
    if (!IsValidState(state))
        return;
    // Only this reference changes. Unlike SetStateImageID, the call does not pass the image on to
    // states that have none.
    fStateImages[state].Assign(image);
    if (state == fState)
        SetState(fState);
    Invalidate();
}

void TGWImageControlPart::SetStateTransparency(int32 state, float transparency)
{
    if (!IsValidState(state))
        return;
    fStateImages[state].SetTransparency(transparency);
    if (state == fState)
        SetState(fState);
    Invalidate();
}

void TGWImageControlPart::SetStateImageID(int32 state, int16 id)
{
    if (!IsValidState(state) || fStateImages[state].GetImageID() == id)
        return;
    fStateImages[state].SetImage(id);
    // The new id also fills states that are still empty. States filled earlier keep what they
    // have, so a later change of the off image does not reach them.
    InitStateImages();
    if (state == fState)
        SetState(fState);
    Invalidate();
}

// The click is followed while the button is down: entering the control shows the held look,
// leaving it the stored one, and every poll is broadcast. Released inside (or, with 'SDCM',
// any double click), a sticky control flips to the cursor-over look of its other side unless
// it is on and does not toggle; any other control springs back. Every click that may have
// changed something is announced: message 13 for a double click with 'SDCM', else 5.
int32 TGWImageControlPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    TQRPlatformWindowBase* window = GetPlatformWindow();
    if (!window || !HitTest(point))
        return kGWClickNotTaken;
    TQRCountedPtr<TGWImageControlPart> self(this);
    // The state at the press decides the outcome, whatever the broadcasts during tracking may do
    // to the control.
    const int32 start = fState;
    IGWPart* asPart = this;
    Broadcast(kGWMsgControlTrackBegins, this, asPart);
    bool held = false;
    TQRPoint local = point;
    while (QRMouseButtonDown()) {
        const bool inside = HitTest(local);
        // Redraws happen only when the mouse crosses the edge. As held starts false, the first
        // poll inside the image shows the held look; if the button is already up, the loop does
        // not run.
        if (inside != held)
            ShowPressed(window, inside);
        held = inside;
        Broadcast(held ? kGWMsgControlTrackInside : kGWMsgControlTrackOutside, this, asPart);
        QRGetMousePosition(local);
        ScreenToLocalPoint(local);
    }
    Broadcast(kGWMsgControlTrackEnds, this, asPart);
    // Where the button came up, not where the last poll saw it.
    QRGetMousePosition(local);
    ScreenToLocalPoint(local);
    const bool doubleClick = fSendDoubleClick && GWClickCount(modifiers) >= 2;
    // An accepted double click skips the test of the release point. Otherwise a release outside
    // restores the look only if the last poll had left it held.
    if (!doubleClick && !HitTest(local)) {
        if (held)
            ShowPressed(window, false);
        return kGWClickTaken;
    }
    const bool wasOn = IsOn(start);
    // Toggling from off or off-hover ends in on-hover, and from on or on-hover in off-hover, since
    // the cursor is taken to be still over the control. Notification is off here because the click
    // is announced below, with its record.
    if (fSticky && (fToggles || !wasOn))
        SetValue(wasOn ? kGWStateOffHover : kGWStateOnHover, true, false);
    else
        ShowPressed(window, false);
    if (fSticky && !fToggles && wasOn)
        return kGWClickTaken;
    // The record carries the point of the press, not of the release.
    TGWClickRecord click = {point, modifiers};
    if (doubleClick)
        Notify(kGWMsgDoubleClick, &click);
    else
        NotifyActivated(click);
    return kGWClickTaken;
}

// Reached from AdjustCursor while the cursor is over the image. Repeated calls do not set the
// state again, because the hover states match neither test; held and disabled states are left
// alone too.
void TGWImageControlPart::ResetCursor(bool, const TQRPoint&, uint32)
{
    if (fState == kGWStateOff)
        SetValue(kGWStateOffHover, true, false);
    else if (fState == kGWStateOn)
        SetValue(kGWStateOnHover, true, false);
    InvalidateBoundsUpward();
}

// Reverses the step made by ResetCursor. The control stays on its side, so SetValue sends no
// enable message.
void TGWImageControlPart::CursorLeftImage(uint32)
{
    if (fState == kGWStateOffHover)
        SetValue(kGWStateOff, true, false);
    else if (fState == kGWStateOnHover)
        SetValue(kGWStateOn, true, false);
}

void TGWImageControlPart::AfterRead(TQRStream& stream)
{
    TGWImagePart::AfterRead(stream);
    // The gaps must be filled before the state is applied, or the base part could copy a reference
    // that is still empty.
    InitStateImages();
    SetState(fState);
}

void TGWImageControlPart::Detach()
{
    TGWImagePart::Detach();
    fListeners.Clear();
}

// Own flags are matched first, then the image tags. What is left goes to the image part, which
// also reads the tile and colour tags written by WriteBody.
void TGWImageControlPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagSticky: ReadFlag(stream, fSticky); return;
    case kTagToggles: ReadFlag(stream, fToggles); return;
    case kTagSendDoubleClick: ReadFlag(stream, fSendDoubleClick); return;
    case kTagListeners: fListeners.ReadTag(stream); return;
    default: break;
    }
    const int32 state = StateOfTag(kStateTags, tag);
    if (state >= 0)
        fStateImages[state].ReadBlock(stream);
    else
        TGWImagePart::ReadTag(tag, stream);
}

void TGWImageControlPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    // The image part's own fields only where they matter: its image is the current state's.
    if (IsTiled())
        TokenWriteBoolean(stream, kTagTile, true);
    if (GetColorRef() != kQRWhite)
        TokenWriteColor(stream, kTagColor, GetColorRef());
    // Flags are written only when they differ from the usual value. Reading them back therefore
    // relies on the members starting as sticky and toggling, without double clicks.
    if (!fSticky)
        TokenWriteBoolean(stream, kTagSticky, false);
    if (!fToggles)
        TokenWriteBoolean(stream, kTagToggles, false);
    if (fSendDoubleClick)
        TokenWriteBoolean(stream, kTagSendDoubleClick, true);
    for (int32 state : kWriteOrder)
        fStateImages[state].WriteTagged(kStateTags[state], stream);
    fListeners.WriteAlways(kTagListeners, stream);
}

// ---- TGWOverlayImageControlPart ----------------------------------------------------------------

TGWOverlayImageControlPart::TGWOverlayImageControlPart() = default;
TGWOverlayImageControlPart::~TGWOverlayImageControlPart() = default;

void TGWOverlayImageControlPart::New(TQRCountedPtr<TGWOverlayImageControlPart>& out)
{
    TGWOverlayImageControlPart* part = new (std::nothrow) TGWOverlayImageControlPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWOverlayImageControlPart::GetClassName() const
{
    return kGWOverlayImageControlPartClassName;
}

void TGWOverlayImageControlPart::Draw(TQRPort& port, const TQRRect& area)
{
    // The base image must come first so that the overlay lies on top. The overlay is picked by the
    // current state, so it follows the held look while ShowPressed has it in place.
    TGWImageControlPart::Draw(port, area);
    TQRImageRef& overlay = fOverlays[ClampState(GetIntValue())];
    // An id whose file was not open when it was read is tried again.
    if (!overlay.GetImage() && overlay.GetImageID() != 0)
        overlay.SetImage(overlay.GetImageID());
    if (!overlay.GetImage())
        return;
    if (IsTiled()) {
        DrawTiledImage(port, overlay, area);
        return;
    }
    TQRRect bounds;
    GetImageBounds(bounds);
    TQRRect clip = area;
    if (clip.Intersect(bounds))
        overlay.Draw(port, bounds, &clip);
}

void TGWOverlayImageControlPart::InitStateImages()
{
    TGWImageControlPart::InitStateImages();
    // Overlays take no hit images, as hit testing uses the base image alone.
    FillDefaults(fOverlays, false);
}

void TGWOverlayImageControlPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    const int32 state = StateOfTag(kOverlayTags, tag);
    if (state >= 0)
        fOverlays[state].ReadBlock(stream);
    else
        TGWImageControlPart::ReadTag(tag, stream);
}

// An overlay left out reads back as its default: the id of overlay 1 for 4 and 5, of overlay 0
// for the others, and for 6 transparency 0.5. Each is written when that would not give it back,
// and, as files always had it, whenever its id is not overlay 0's.
void TGWOverlayImageControlPart::WriteBody(TQRStream& stream)
{
    TGWImageControlPart::WriteBody(stream);
    fOverlays[kGWStateOff].WriteTagged(kOverlayTags[kGWStateOff], stream);
    const int16 first = fOverlays[kGWStateOff].GetImageID();
    for (int32 state : kWriteOrder) {
        if (state == kGWStateOff)
            continue;
        TQRImageRef& overlay = fOverlays[state];
        const int16 id = overlay.GetImageID();
        // With overlay 0 = 100 and overlay 1 = 101, state 4 is written both with 101, which
        // differs from overlay 0, and with 100, which differs from its default. State 2 with 100
        // is left out.
        bool write = id != first || id != fOverlays[SourceOf(state)].GetImageID();
        if (state == kGWStateDisabled && id != 0)
            write = write || overlay.GetTransparency() != kDisabledTransparency;
        if (write)
            overlay.WriteTagged(kOverlayTags[state], stream);
    }
}
