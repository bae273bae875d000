/*
 * Keeps a visible image and a hit image, each in a slot that holds either a loaded image or the id
 * of one that could not be found yet. Both slots go through the same static helpers, so lookup,
 * ids and bounds follow one set of rules. Tags read from a token stream fill the slots and the
 * drawing settings, and WriteBody puts those tags back. DrawImage and DrawTiles repeat a failed
 * lookup of the visible image before they draw.
 */
#include "QRImageRef.h"

#include "QRBlitter.h"

// Returns early when the wanted image is already loaded. Id 0 empties the slot, while an id that
// finds nothing is kept as pending: the caller gets null, but the reference is not lost.
TQRUIImage* TQRImageRef::Set(TSlot& slot, int16 id)
{
    if (slot.image && slot.image->GetID() == id)
        return slot.image.Get();
    if (id != 0) {
        QRGetUIImage(id, slot.image);
        if (!slot.image) {
            slot.pending = true;
            slot.pendingID = id;
            return nullptr;
        }
    } else {
        slot.image.ReleaseAndClear();
    }
    slot.pending = false;
    slot.pendingID = 0;
    return slot.image.Get();
}

int16 TQRImageRef::IDOf(const TSlot& slot) noexcept
{
    // A pending id counts as the slot's id, so an image 128 that was not found still reports 128
    // and WriteBody saves it again.
    return slot.image ? slot.image->GetID() : slot.pending ? slot.pendingID : 0;
}

void TQRImageRef::BoundsOf(const TSlot& slot, TQRRect& bounds) noexcept
{
    bounds = slot.image ? slot.image->GetBounds() : kQRZeroRect;
}

TQRUIImage* TQRImageRef::SetImage(int16 id)
{
    return Set(fImage, id);
}

TQRUIImage* TQRImageRef::SetHitImage(int16 id)
{
    return Set(fHitImage, id);
}

void TQRImageRef::SetImageObject(TQRUIImage* image)
{
    fImage.image = image;
    fImage.pending = false;
    fImage.pendingID = 0;
}

int16 TQRImageRef::GetImageID() const noexcept
{
    return IDOf(fImage);
}

int16 TQRImageRef::GetHitImageID() const noexcept
{
    return IDOf(fHitImage);
}

void TQRImageRef::GetBounds(TQRRect& bounds) const noexcept
{
    BoundsOf(fImage, bounds);
}

void TQRImageRef::GetHitImageBounds(TQRRect& bounds) const noexcept
{
    BoundsOf(fHitImage, bounds);
}

void TQRImageRef::DrawImage(TQRPort& port, const TQRRect& destination, const TQRRect& source, const TQRRect* clip)
{
    // The image may have become available since the last lookup; if not, Set leaves it pending and
    // the next call tries again.
    if (!fImage.image && fImage.pending)
        SetImage(fImage.pendingID);
    if (fImage.image)
        fImage.image->DrawToPort(port, destination, source, int32(fTransferKind), fTransparency, clip, &fColor);
}

void TQRImageRef::DrawTiles(TQRPort& port, const TQRRect& area, const TQRRect& source, const TQRRect& clip)
{
    if (!fImage.image && fImage.pending)
        SetImage(fImage.pendingID);
    if (fImage.image)
        fImage.image->DrawTiles(port, area, source, int32(fTransferKind), fTransparency, clip, &fColor);
}

void TQRImageRef::Draw(TQRPort& port, const TQRRect& destination, const TQRRect* clip)
{
    if (fImage.image)
        DrawImage(port, destination, fImage.image->GetBounds(), clip);
}

TQROffscreen* TQRImageRef::CreateShadow(int32 radius, const TQRRGB48& color)
{
    return fImage.image ? fImage.image->CreateShadow(radius, color) : nullptr;
}

bool TQRImageRef::HitTest(const TQRPoint& point) const
{
    // Without a loaded hit image the visible image decides; with neither, no point hits.
    TQRUIImage* image = fHitImage.image ? fHitImage.image.Get() : fImage.image.Get();
    return image && image->HitTestPixel(point);
}

bool TQRImageRef::Equals(const TQRImageRef& other) const noexcept
{
    return fImage.image.Get() == other.fImage.image.Get() && fHitImage.image.Get() == other.fHitImage.image.Get() &&
           fTransparency == other.fTransparency && fTransferKind == other.fTransferKind;
}

void TQRImageRef::SetTransparency(float transparency) noexcept
{
    fTransparency = QRClampTransparency(transparency);
}

void TQRImageRef::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kQRTagImage: {
        const int16 id = TokenReadShort(stream);
        TokenCheckValue(stream);
        SetImage(id);
        return;
    }
    case kQRTagHitImage: {
        const int16 id = TokenReadShort(stream);
        TokenCheckValue(stream);
        SetHitImage(id);
        return;
    }
    case kQRTagTransparency: SetTransparency(TokenReadFloat(stream)); break;
    case kQRTagTransferKind: fTransferKind = TokenReadInt(stream); break;
    // Tags passed to the base handler return at once, so the TokenCheckValue below runs only for
    // the two cases that break.
    default: TQRTokenHandler::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TQRImageRef::WriteBody(TQRStream& stream)
{
    if (fImage.image || fImage.pending)
        TokenWriteShort(stream, kQRTagImage, GetImageID());
    if (fHitImage.image || fHitImage.pending)
        TokenWriteShort(stream, kQRTagHitImage, GetHitImageID());
    // Zero values are left out, and ReadTag changes a setting only when its tag arrives, so the
    // reading object must already hold zero.
    if (fTransparency != 0)
        TokenWriteFloat(stream, kQRTagTransparency, fTransparency);
    if (fTransferKind != 0)
        TokenWriteUnsigned(stream, kQRTagTransferKind, fTransferKind);
}
