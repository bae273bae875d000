/*
 * Draws and runs a titled push button made of two image bodies, a face and a focus ring, plus a
 * dialog variant that also reports its number when fired. The bodies load late: Draw, AfterRead
 * and TargetChanged go through LoadSkins first, and SetBounds stretches those that are already
 * there. Return and space reach HandleKeyDown, which flashes the button and fires it. For streams,
 * each class handles its own tags in ReadTag and WriteBody and passes the rest to its base class.
 */
#include "GWTextButtonPart.h"

#include "GWMessages.h"
#include "QRBevels.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRFontSpec.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"
#include "QRToken.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWTextButtonPart";
// ReadTag and WriteBody share these codes, so changing one makes streams written earlier
// unreadable for that field.
constexpr TQRFourCC kTagTitle = 'Titl';
constexpr TQRFourCC kTagOutline = 'Outl';
constexpr TQRFourCC kTagReturn = 'Rtrn';
constexpr TQRFourCC kTagEscape = 'Escp';
constexpr TQRFourCC kTagBold = 'Bold';
constexpr TQRFourCC kTagFirst = 'Frst';
constexpr TQRFourCC kTagSkin = 'Imag';
constexpr TQRFourCC kTagDialogButton = 'dbID';

constexpr int16 kKeyReturn = 13;
constexpr int16 kKeySpace = 32;

// The title centred on one line, '&' marking a mnemonic.
constexpr int32 kTitleFlags = kQRTextSingleLine | kQRTextCenteredLine | kQRTextMnemonics;

// A skin made, loaded and laid out in the bounds. The holder takes it before it loads, so a
// damaged record is reported once and the button goes on without that skin's slices.
void LoadSkin(TQRCountedPtr<TGWBody>& skin, int16 id, const TQRRect& bounds)
{
    // This makes LoadSkin cheap to repeat before each use. It also means that bounds counts only
    // on the first load; later size changes reach the skin through ResizeSkin.
    if (skin)
        return;
    TGWBody::Create(skin);
    skin->Load(id);
    skin->Layout(bounds);
}

void ResizeSkin(TGWBody* skin, const TQRRect& oldBounds, const TQRRect& newBounds, IGWPart* part)
{
    // A skin not loaded yet needs no resizing, since LoadSkins lays it out at the size the button
    // has by then.
    if (skin)
        skin->Resize(oldBounds, newBounds, part);
}

} // namespace

// ---- Text button ---------------------------------------------------------------------------------

TGWTextButtonPart::TGWTextButtonPart()
{
    SetTargetable(true);
}

TGWTextButtonPart::~TGWTextButtonPart() = default;

void TGWTextButtonPart::Create(TQRCountedPtr<TGWTextButtonPart>& out)
{
    TGWTextButtonPart* part = new (std::nothrow) TGWTextButtonPart;
    // The nothrow form returns null instead of throwing std::bad_alloc, so a failed allocation
    // surfaces as the framework's own error code.
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWTextButtonPart::GetClassName() const
{
    return kGWTextButtonPartClassName;
}

void TGWTextButtonPart::LoadSkins()
{
    // Its own coordinates, not GetBounds: a button read from a stream has no parent yet, and
    // its local origin would still be its position there.
    TQRPoint size;
    GetSize(size);
    const TQRRect bounds = {0, 0, size.x, size.y};
    LoadSkin(fFace, kGWButtonFaceBody, bounds);
    LoadSkin(fRing, kGWButtonRingBody, bounds);
}

void TGWTextButtonPart::Draw(TQRPort& port, const TQRRect& area)
{
    // The skins may still be missing here, and both pointers are used below without a check.
    LoadSkins();
    const bool enabled = IsEnabled();
    const bool pressed = IsHilited();
    const bool target = IsCurrentTarget();
    if (enabled) {
        fFace->SetCurrentImage(pressed ? kGWFacePressed : kGWFaceNormal);
        fRing->SetCurrentImage(target ? kGWRingShown : kGWRingHidden);
        // The ring goes down before the face, so the face covers it where they overlap. A disabled
        // button draws no ring at all.
        fRing->Draw(port, area);
    } else {
        fFace->SetCurrentImage(kGWFaceDisabled);
    }
    fFace->Draw(port, area);
    if (fTitle.IsEmpty())
        return;
    // The disabled colour stays unless a case below replaces it: enabled and target gives the
    // target colour, enabled without target or press gives the enabled one.
    int32 color = kGWButtonTitleDisabled;
    if ((enabled && target) || pressed)
        color = kGWButtonTitleTarget;
    else if (enabled)
        color = kGWButtonTitleEnabled;
    TQRTextState state(port);
    port.SetFont(QRGetStandardFont(kGWButtonFont));
    TQRRect bounds;
    GetBounds(bounds);
    // The title sits one unit above the true centre: bounds of 0,0,80,20 become 0,-1,80,19.
    bounds.Offset(0, -1);
    QRDrawEmbossedText(port, fTitle, QRGlobalColorScheme.GetColor(color), bounds, GetPartInfo().embossed != 0,
                       kQRAlignCenter, kTitleFlags);
}

void TGWTextButtonPart::AfterRead(TQRStream& stream)
{
    TGWButtonPart::AfterRead(stream);
    LoadSkins();
}

void TGWTextButtonPart::SetTitle(const TQRString& title)
{
    // An unchanged title returns early and so costs no redraw.
    if (fTitle.Equals(title))
        return;
    fTitle.Assign(title);
    Invalidate();
}

void TGWTextButtonPart::GetValue(void* out, TQRFourCC type)
{
    // For kGWTypeString the caller must pass a TQRString; the untyped pointer is cast without any
    // check.
    if (type == kGWTypeString)
        static_cast<TQRString*>(out)->Assign(fTitle);
    else
        TGWButtonPart::GetValue(out, type);
}

void TGWTextButtonPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type != kGWTypeString) {
        TGWButtonPart::SetValue(value, type, redraw, notify);
        return;
    }
    const TQRString& title = *static_cast<const TQRString*>(value);
    // Without redraw the title is stored silently, bypassing the Invalidate in SetTitle. The
    // redraw path goes on to DrawAtOnce even when the title was the same.
    if (!redraw) {
        fTitle.Assign(title);
        return;
    }
    SetTitle(title);
    DrawAtOnce();
}

void TGWTextButtonPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    // The old bounds must be fetched before the base class replaces them. They are taken in the
    // parent's coordinates, the same ones the bounds argument uses, so the two sizes compare
    // directly.
    TQRRect old;
    GetBoundsToParent(old);
    TGWButtonPart::SetBounds(bounds, invalidate, notify);
    if (old.IsSameSize(bounds))
        return;
    // Skins work from a local origin, so just the sizes are passed on: 10,10,90,30 becomes
    // 0,0,80,20. A pure move has already returned above.
    const TQRRect oldLocal = {0, 0, old.Width(), old.Height()};
    const TQRRect newLocal = {0, 0, bounds.Width(), bounds.Height()};
    IGWPart* part = invalidate ? this : nullptr;
    ResizeSkin(fFace.Get(), oldLocal, newLocal, part);
    ResizeSkin(fRing.Get(), oldLocal, newLocal, part);
}

bool TGWTextButtonPart::HandleKeyDown(TQREvent& event)
{
    // A disabled or hidden button does not act on these keys; the event then goes to the base
    // class like any other key.
    if ((event.charCode == kKeyReturn || event.charCode == kKeySpace) && IsEnabled() && IsVisible()) {
        Flash();
        Fire();
        return true;
    }
    return TGWButtonPart::HandleKeyDown(event);
}

void TGWTextButtonPart::TargetChanged(bool becameTarget)
{
    TGWButtonPart::TargetChanged(becameTarget);
    Invalidate();
    // The target can change before the first Draw, when fRing would still be null.
    LoadSkins();
    fRing->SetCurrentImage(becameTarget ? kGWRingShown : kGWRingHidden);
}

void TGWTextButtonPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    // The title reader returns directly, while the cases that read a single token break to the
    // shared TokenCheckValue below. Unknown tags return too, because the base class deals with
    // their value itself.
    case kTagTitle: TokenReadQuotedText(stream, fTitle, true); return;
    case kTagOutline: fStyle.outline = TokenReadBoolean(stream); break;
    case kTagReturn: fStyle.isReturn = TokenReadBoolean(stream); break;
    case kTagEscape: fStyle.isEscape = TokenReadBoolean(stream); break;
    case kTagBold: fStyle.bold = TokenReadBoolean(stream); break;
    case kTagFirst: fStyle.first = TokenReadBoolean(stream); break;
    case kTagSkin:
        fStoredSkinID = TokenReadShort(stream);
        fFace = nullptr;
        break;
    default: TGWButtonPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWTextButtonPart::WriteBody(TQRStream& stream)
{
    TGWButtonPart::WriteBody(stream);
    TokenWriteString(stream, kTagTitle, fTitle);
    TokenWriteBoolean(stream, kTagOutline, fStyle.outline);
    TokenWriteBoolean(stream, kTagReturn, fStyle.isReturn);
    TokenWriteBoolean(stream, kTagEscape, fStyle.isEscape);
    TokenWriteBoolean(stream, kTagBold, fStyle.bold);
    TokenWriteBoolean(stream, kTagFirst, fStyle.first);
    TokenWriteShort(stream, kTagSkin, fStoredSkinID);
}

// ---- Dialog button -------------------------------------------------------------------------------

TGWDialogButtonPart::TGWDialogButtonPart() = default;

TGWDialogButtonPart::~TGWDialogButtonPart() = default;

void TGWDialogButtonPart::Create(TQRCountedPtr<TGWDialogButtonPart>& out)
{
    TGWDialogButtonPart* part = new (std::nothrow) TGWDialogButtonPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWDialogButtonPart::GetClassName() const
{
    return kGWDialogButtonPartClassName;
}

void TGWDialogButtonPart::Fire()
{
    TGWTextButtonPart::Fire();
    // The number is copied into a local int32 because the message carries a pointer to it. That
    // pointer is valid just until HandleOrPass returns, so a receiver must copy the number.
    int32 number = fDialogButtonID;
    HandleOrPass(kGWMsgDialogButton, this, &number);
}

void TGWDialogButtonPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    // The one tag this class adds is taken here; the title, style and skin tags fall through to
    // the text button.
    if (tag != kTagDialogButton) {
        TGWTextButtonPart::ReadTag(tag, stream);
        return;
    }
    fDialogButtonID = TokenReadShort(stream);
    TokenCheckValue(stream);
}

void TGWDialogButtonPart::WriteBody(TQRStream& stream)
{
    TGWTextButtonPart::WriteBody(stream);
    TokenWriteShort(stream, kTagDialogButton, fDialogButtonID);
}
