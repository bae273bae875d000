/*
 * Checkboxes and radio buttons are image controls with a title: the shared base picks an image per
 * state, centres it vertically, draws the title beside it and widens the click area to match.
 * Derived classes supply the two image IDs and translate boolean values into the long state the
 * image control works with. A radio button also listens for value updates and turns itself off
 * when the sender has turned on. Whether new parts can be targets comes from two file-wide
 * settings read in the constructors.
 */
#include "GWCheckboxPart.h"

#include "GWMessages.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWCheckboxPart";
constexpr TQRFourCC kTagTitle = 'Titl';
constexpr TQRFourCC kTagOnImage = 'ImOn';
constexpr TQRFourCC kTagOffImage = 'ImOf';

constexpr int16 kSpace = 32;
constexpr int32 kFocusColor = 16;
constexpr int32 kTitleColor = 23;
constexpr int32 kDisabledTitleColor = 21;
// Between the box and the title, and to the right of the title for clicks.
constexpr int32 kTitleGap = 2;
constexpr int32 kTitleClickSlack = 5;
constexpr int32 kCheckboxTitleInset = 3;

// Read once, when a part is constructed, so a change affects parts made later and leaves existing
// ones as they are.
bool gNewCheckboxesAreTargets = true;
bool gNewRadiosAreTargets = true;

// The held states are crossed on purpose of the tables: an on control that is held shows the off
// image, and an off one the on image, which is what it will look like once flipped.
constexpr int32 kOffStates[] = {kGWStateOff, kGWStateOffHover, kGWStateOnHeld};
constexpr int32 kOnStates[] = {kGWStateOn, kGWStateOnHover, kGWStateOffHeld};

bool IsHover(int32 state) noexcept
{
    return state == kGWStateOffHover || state == kGWStateOnHover;
}

} // namespace

bool GWNewCheckboxesAreTargets() noexcept
{
    return gNewCheckboxesAreTargets;
}

void GWSetNewCheckboxesAreTargets(bool targets) noexcept
{
    gNewCheckboxesAreTargets = targets;
}

bool GWNewRadiosAreTargets() noexcept
{
    return gNewRadiosAreTargets;
}

void GWSetNewRadiosAreTargets(bool targets) noexcept
{
    gNewRadiosAreTargets = targets;
}

// ---- TGWTitledImageControlPart -----------------------------------------------------------------

TGWTitledImageControlPart::~TGWTitledImageControlPart() = default;

void TGWTitledImageControlPart::InstallImages()
{
    // Done on first need and not in a constructor, because the IDs come from a virtual method of
    // the derived class. The flag makes later calls return at once, so changed IDs are not picked
    // up until the installed images are forgotten.
    if (fImagesInstalled)
        return;
    fImagesInstalled = true;
    int16 off = 0;
    int16 on = 0;
    GetStateImageIDs(off, on);
    for (int32 state : kOffStates)
        SetStateImageID(state, off);
    for (int32 state : kOnStates)
        SetStateImageID(state, on);
    // Cleared, so that the defaults give it the off image dimmed.
    SetStateImageID(kGWStateDisabled, 0);
}

void TGWTitledImageControlPart::GetImageBounds(TQRRect& out)
{
    InstallImages();
    TQRRect bounds;
    GetBounds(bounds);
    TQRRect image;
    GetImageRef().GetBounds(image);
    // Both halves are whole numbers: with bounds from 10 to 30 and an image 13 high, top is 10 +
    // 10 - 6 = 14. The wrapping helpers keep extreme coordinates from overflowing a signed
    // integer.
    const int32 top = QRWrapSub(QRWrapAdd(bounds.top, bounds.Height() / 2), image.Height() / 2);
    out = {bounds.left, top, QRWrapAdd(bounds.left, image.Width()), QRWrapAdd(top, image.Height())};
}

bool TGWTitledImageControlPart::HitTest(const TQRPoint& point)
{
    TQRRect area;
    // The title width is 0 until the first draw has measured it, and until then the whole bounds
    // take the click. Afterwards the area is the image stretched to the right: an image ending at
    // 13 with a title 60 wide gives 13 + 60 + 5 = 78. Its height stays that of the image.
    if (fTitleWidth > 0) {
        GetImageBounds(area);
        area.right = QRWrapAdd(area.right, fTitleWidth + kTitleClickSlack);
    } else {
        GetBounds(area);
    }
    return area.Contains(point);
}

void TGWTitledImageControlPart::Draw(TQRPort& port, const TQRRect& area)
{
    if (!IsVisible())
        return;
    TQRTextState text(port);
    TQRRect box;
    GetImageBounds(box);
    // This has to come before the image, which is drawn over whatever the derived class paints
    // here.
    DrawUnderBox(port, box);
    TGWImageControlPart::Draw(port, area);
    port.SetFont(GetPartInfo().textStyle);
    port.SetTextColor(QRGlobalColorScheme.GetColor(IsEnabled() ? kTitleColor : kDisabledTitleColor));
    TQRRect title;
    GetBounds(title);
    title.left = QRWrapAdd(box.right, kTitleGap);
    title.top = QRWrapAdd(title.top, GetTitleInset());
    port.DrawText(title, fTitle, kQRAlignLeftToo, kQRTextCenteredLine | kQRTextMnemonics);
    // Measured here because the port now has the title's font. As 0 also means not yet measured, a
    // title without width is measured again at each draw.
    if (fTitleWidth == 0)
        fTitleWidth = port.TextWidth(fTitle);
}

void TGWTitledImageControlPart::DrawUnderBox(TQRPort&, const TQRRect&) {}

int32 TGWTitledImageControlPart::GetTitleInset() const
{
    return 0;
}

void TGWTitledImageControlPart::ReadTitle(TQRStream& stream)
{
    TokenReadStringInto(stream, fTitle);
}

// ---- TGWCheckboxPart ---------------------------------------------------------------------------

TGWCheckboxPart::TGWCheckboxPart()
{
    SetTargetable(GWNewCheckboxesAreTargets());
}

TGWCheckboxPart::~TGWCheckboxPart() = default;

void TGWCheckboxPart::New(TQRCountedPtr<TGWCheckboxPart>& out)
{
    TGWCheckboxPart* part = new (std::nothrow) TGWCheckboxPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWCheckboxPart::GetClassName() const
{
    return kGWCheckboxPartClassName;
}

void TGWCheckboxPart::SetBoolValue(bool value, bool notify)
{
    const uint8 byte = value ? 1 : 0;
    SetValue(&byte, kGWTypeBoolean, true, notify);
}

void TGWCheckboxPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type != kGWTypeBoolean) {
        TGWImageControlPart::SetValue(value, type, redraw, notify);
        return;
    }
    // Only the byte 1 counts as on here, while the radio button takes any byte other than 0.
    const bool on = *static_cast<const uint8*>(value) == 1;
    int32 state = on ? kGWStateOn : kGWStateOff;
    // The hover look survives a change of value: a box in kGWStateOffHover that is set to 1 goes
    // to kGWStateOnHover, not to kGWStateOn.
    if (IsHover(GetState()))
        state = on ? kGWStateOnHover : kGWStateOffHover;
    TGWImageControlPart::SetValue(&state, kGWTypeLong, redraw, notify);
}

bool TGWCheckboxPart::HandleKeyDown(TQREvent& event)
{
    // The space bar flips the value with notification, and the event still goes on to the base
    // class like any other key.
    if (event.charCode == kSpace)
        SetBoolValue(!GetBoolValue(), true);
    return TGWImageControlPart::HandleKeyDown(event);
}

void TGWCheckboxPart::TargetChanged(bool becameTarget)
{
    // DrawUnderBox fills the box differently for the current target, so gaining or losing that
    // role needs a redraw.
    Invalidate();
    TGWImageControlPart::TargetChanged(becameTarget);
}

void TGWCheckboxPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    // Other tags go straight to TGWLeafPart, past the image control. WriteBody skips the same
    // level, and the two must stay matched or a written part won't read back.
    if (tag == kTagTitle)
        ReadTitle(stream);
    else
        TGWLeafPart::ReadTag(tag, stream);
}

void TGWCheckboxPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    TokenWriteString(stream, kTagTitle, fTitle);
}

void TGWCheckboxPart::GetStateImageIDs(int16& off, int16& on) const
{
    off = kGWCheckboxOffImage;
    on = kGWCheckboxOnImage;
}

void TGWCheckboxPart::DrawUnderBox(TQRPort& port, const TQRRect& box)
{
    TQRRect focus = box;
    // The fill keeps inside the frame of the box, one pixel tighter at left and top: a box {0, 0,
    // 13, 13} becomes {2, 2, 11, 11} and then {3, 3, 11, 11}.
    focus.Inset(2, 2);
    focus.left = QRWrapAdd(focus.left, 1);
    focus.top = QRWrapAdd(focus.top, 1);
    if (IsCurrentTarget())
        port.FillRect(focus, QRGlobalColorScheme.GetColor(kFocusColor));
    else
        port.EraseRect(focus);
}

int32 TGWCheckboxPart::GetTitleInset() const
{
    return kCheckboxTitleInset;
}

// ---- TGWRadioPart ------------------------------------------------------------------------------

TGWRadioPart::TGWRadioPart()
{
    SetToggles(false);
    SetTargetable(GWNewRadiosAreTargets());
}

TGWRadioPart::~TGWRadioPart() = default;

void TGWRadioPart::New(TQRCountedPtr<TGWRadioPart>& out)
{
    TGWRadioPart* part = new (std::nothrow) TGWRadioPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWRadioPart::GetClassName() const
{
    return kGWRadioPartClassName;
}

void TGWRadioPart::SetBoolValue(bool value)
{
    const uint8 byte = value ? 1 : 0;
    SetValue(&byte, kGWTypeBoolean, true, true);
}

void TGWRadioPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type != kGWTypeBoolean) {
        TGWImageControlPart::SetValue(value, type, redraw, notify);
        return;
    }
    const bool on = *static_cast<const uint8*>(value) != 0;
    int32 state = on ? kGWStateOn : kGWStateOff;
    // Any state other than the two plain ones, held and disabled included, is replaced by a hover
    // state.
    if (GetState() != kGWStateOff && GetState() != kGWStateOn)
        state = on ? kGWStateOnHover : kGWStateOffHover;
    TGWImageControlPart::SetValue(&state, kGWTypeLong, redraw, notify);
}

bool TGWRadioPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // Value updates end here and return false; the base class sees only the other messages.
    if (type != kGWMsgValueUpdate)
        return TGWImageControlPart::HandleMessage(type, sender, data);
    // A button that is off has nothing to give up, so only the one that is on reacts to another's
    // change.
    if (!GetBoolValue())
        return false;
    const TGWTypedValue* value = static_cast<const TGWTypedValue*>(data);
    // Say A is on and B reports kGWStateOn: A sets itself to false, with notification, and sends
    // SendEnable(false). If B gets A's update in turn, B is on and the reported state is not, so B
    // takes the other branch and sends SendEnable(true). A null or differently typed value also
    // counts as not turned on.
    const bool sourceTurnedOn = value && value->type == kGWTypeLong
                                && (value->longValue == kGWStateOn || value->longValue == kGWStateOnHover);
    if (sourceTurnedOn) {
        SetBoolValue(false);
        Invalidate();
        SendEnable(false);
    } else {
        SendEnable(true);
    }
    return false;
}

void TGWRadioPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagTitle: ReadTitle(stream); return;
    case kTagOnImage:
        fOnImage = TokenReadShort(stream);
        TokenCheckValue(stream);
        // InstallImages does its work only once, so images installed from the earlier ID must be
        // dropped for the new one to show.
        ForgetImages();
        return;
    case kTagOffImage:
        fOffImage = TokenReadShort(stream);
        TokenCheckValue(stream);
        ForgetImages();
        return;
    default: TGWImageControlPart::ReadTag(tag, stream); return;
    }
}

void TGWRadioPart::WriteBody(TQRStream& stream)
{
    TGWImageControlPart::WriteBody(stream);
    TokenWriteString(stream, kTagTitle, fTitle);
    TokenWriteShort(stream, kTagOnImage, fOnImage);
    TokenWriteShort(stream, kTagOffImage, fOffImage);
}

void TGWRadioPart::GetStateImageIDs(int16& off, int16& on) const
{
    off = fOffImage;
    on = fOnImage;
}
