/*
 * Shows an image body that is stretched along with its part, and builds on it a frame that acts
 * for the window it belongs to. The body is loaded from the image ID once the part has been read
 * or the ID changes, and SetBounds keeps it in step with the part's size. The controller draws the
 * window's title into the title slices and turns a click on a slice into a request for the next
 * handler. A skin change message swaps the body and returns the old, new and content bounds in the
 * same structure.
 */
#include "GWScalableImagePart.h"

#include "GWMessages.h"
#include "GWWindow.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRPort.h"

namespace {

constexpr const char* kSource = "gwf\\GWScalableImagePart";
constexpr TQRFourCC kTagImage = 'Imag';
constexpr TQRFourCC kTagKeepOuterSize = 'SScl';
// The title: centred and cut short with an ellipsis, on one line centred vertically.
constexpr int32 kTitleAlignment = kQRAlignCenter | kQRTruncateEnd;
constexpr int32 kTitleFlags = kQRTextSingleLine | kQRTextCenteredLine;

} // namespace

// ---- Scalable image ------------------------------------------------------------------------

void TGWScalableImagePart::Create(TQRCountedPtr<TGWScalableImagePart>& out)
{
    QRNewCounted<TGWScalableImagePart>(out);
}

const char* TGWScalableImagePart::GetClassName() const
{
    return kGWScalableImagePartClassName;
}

void TGWScalableImagePart::Draw(TQRPort& port, const TQRRect& area)
{
    if (fBody)
        fBody->Draw(port, area);
}

void TGWScalableImagePart::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    // Loading waits until the tags have been read, because it needs both the image ID and the
    // final size, which may come in either order.
    LoadBody();
}

void TGWScalableImagePart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    // The old bounds have to be taken before the base changes them. A mere move leaves the size
    // alone and so does not resize the body.
    TQRRect old;
    GetBoundsToParent(old);
    SetBoundsAndLayout(bounds, invalidate, notify);
    if (fBody && !old.IsSameSize(bounds))
        fBody->Resize({0, 0, old.Width(), old.Height()}, {0, 0, bounds.Width(), bounds.Height()},
                      invalidate ? static_cast<IGWPart*>(this) : nullptr);
}

void TGWScalableImagePart::SetImageID(int16 id)
{
    if (id == fImageID)
        return;
    fImageID = id;
    // LoadBody does nothing while a body is held, so the old one must go first. With an ID of 0
    // the part is left without an image.
    fBody = nullptr;
    LoadBody();
    Invalidate();
}

void TGWScalableImagePart::LoadBody()
{
    if (fBody || fImageID == 0)
        return;
    TQRCountedPtr<TGWBody> body;
    TGWBody::Create(body);
    if (!body)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    body->Load(fImageID);
    // Its own coordinates, not GetBounds: a part read from a stream has no parent yet, and its
    // local origin would still be its position there.
    TQRPoint size;
    GetSize(size);
    body->Layout({0, 0, size.x, size.y});
    // Stored last, so that an exception from Load or Layout leaves no half-prepared body behind.
    fBody = body;
}

void TGWScalableImagePart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kTagImage) {
        TGWNodePart::ReadTag(tag, stream);
        return;
    }
    fImageID = TokenReadShort(stream);
    TokenCheckValue(stream);
    // Drops the body that belonged to the earlier ID; AfterRead loads the new one.
    fBody = nullptr;
}

void TGWScalableImagePart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteShort(stream, kTagImage, fImageID);
}

// ---- Window controller ---------------------------------------------------------------------

TGWWindowControllerPart::TGWWindowControllerPart()
{
    SetRegionMode(kGWRegionNone);
}

void TGWWindowControllerPart::Create(TQRCountedPtr<TGWWindowControllerPart>& out)
{
    QRNewCounted<TGWWindowControllerPart>(out);
}

const char* TGWWindowControllerPart::GetClassName() const
{
    return kGWWindowControllerPartClassName;
}

void TGWWindowControllerPart::Draw(TQRPort& port, const TQRRect& area)
{
    // The image is drawn first, so that the title lies on top of it.
    TGWScalableImagePart::Draw(port, area);
    TGWBody* body = GetBody();
    TGWWindow* window = GetBaseWindow();
    if (!body || !window)
        return;
    TQRHeapString title;
    window->CopyTitle(title);
    TQRTextState text(port);
    port.SetFont(GetPartInfo().textStyle);
    for (uint32 i = 0; i < body->GetSliceCount(); ++i) {
        const TGWBodySlice& slice = body->GetSlice(i);
        if (slice.fFunctions & kGWSkinTitle)
            port.DrawText(slice.fLaidOut, title, kTitleAlignment, kTitleFlags);
    }
}

// Translates the function bits of a slice into a request. Kind 0 is a resize with its edges, 1 to
// 3 are the zoom functions, 4 is close and 5 is a move. False means that no function matched, and
// TakeClick then leaves the click to others.
bool TGWWindowControllerPart::RequestFor(uint16 functions, TGWAdornmentRequest& out)
{
    out = {};
    // The first row that applies wins: a zoom slice that is also an edge is a zoom.
    const struct {
        uint16 function;
        int32 kind;
    } kinds[] = {{kGWSkinZoom2, 1}, {kGWSkinZoom1, 2}, {kGWSkinZoom0, 3}, {kGWSkinClose, 4}};
    for (const auto& k : kinds) {
        if (functions & k.function) {
            out.kind = k.kind;
            return true;
        }
    }
    if (functions & (kGWSkinLeft | kGWSkinTop | kGWSkinRight | kGWSkinBottom)) {
        out.kind = 0;
        // The edge bits add up at a corner: top and left give 1 + 4 = 5, bottom and right 2 + 8 =
        // 10.
        out.edges = ((functions & kGWSkinTop) ? 1 : 0) | ((functions & kGWSkinBottom) ? 2 : 0) |
                    ((functions & kGWSkinLeft) ? 4 : 0) | ((functions & kGWSkinRight) ? 8 : 0);
        return true;
    }
    if (functions & kGWSkinMove) {
        out.kind = 5;
        return true;
    }
    return false;
}

int32 TGWWindowControllerPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    TGWBody* body = GetBody();
    TGWAdornmentRequest request;
    if (!body || !RequestFor(body->HitTest(point), request))
        return kGWClickNotTaken;
    TQRPoint at = point;
    // Only a resize or a move needs the point, in screen coordinates.
    if (request.kind == 0 || request.kind == 5)
        LocalToScreenPoint(at);
    request.x = at.x;
    request.y = at.y;
    request.clickArgument = int32(modifiers);
    // The request lives on this stack frame, so a receiver must not keep the pointer after the
    // call.
    SendToNext(kGWMsgAdornmentAction, this, &request);
    return kGWClickTaken;
}

bool TGWWindowControllerPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type != kGWMsgSkinChange || !data)
        return TGWScalableImagePart::HandleMessage(type, sender, data);
    ChangeSkin(*static_cast<TGWSkinChange*>(data));
    return true;
}

// Exchanges the skin while the content area stays where it is: the old body's Inset takes r from
// the outer bounds to the content, and the new body's Outset takes it out again.
void TGWWindowControllerPart::ChangeSkin(TGWSkinChange& change)
{
    // Applies just to the first skin after reading: the stored outer size is then taken as final
    // and not grown by the new frame. It must be worked out before the flag is cleared.
    const bool keep = !GetBody() && fKeepOuterSize;
    fKeepOuterSize = false;
    GetBoundsToParent(change.oldBounds);
    TQRRect r = change.oldBounds;
    if (TGWBody* old = GetBody())
        old->Inset(r);
    TGWBody* body = change.body.Get();
    if (body) {
        TQRRect image;
        body->GetImage(body->GetCurrentImage()).GetBounds(image);
        // The part first takes the image's own size, so that the SetBounds call below resizes the
        // new body from that size to the final one. Notification is off for this passing state.
        SetBoundsLocal({0, 0, image.Width(), image.Height()}, true, false);
        body->ResetSliceRects();
        SetBody(body);
        if (!keep)
            body->Outset(r);
    } else {
        SetBody(nullptr);
    }
    SetBounds(r, true, true);
    // Read back from the part, so that the caller gets the bounds actually in force; without a
    // body the content equals them.
    GetBoundsToParent(change.newBounds);
    change.content = change.newBounds;
    if (body)
        body->Inset(change.content);
}

void TGWWindowControllerPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kTagKeepOuterSize) {
        TGWScalableImagePart::ReadTag(tag, stream);
        return;
    }
    fKeepOuterSize = TokenReadBoolean(stream);
    TokenCheckValue(stream);
}

void TGWWindowControllerPart::WriteBody(TQRStream& stream)
{
    TGWScalableImagePart::WriteBody(stream);
    if (fKeepOuterSize)
        TokenWriteBoolean(stream, kTagKeepOuterSize, true);
}
