/*
 * Draws and hit-tests a skin made of slices, each a source rectangle in an image with a resize
 * constraint and a set of function bits. Load fills the body from a resource record, or from a
 * kept copy of the same record, and lays the slices out at the image's own size. Layout and Resize
 * then work out fLaidOut for each slice from fSource, and Draw, HitTest and InvalidateSlices use
 * those rectangles. SetSliceValue and SetCurrentImage choose which image a slice is drawn from.
 */
#include "GWBody.h"

#include "GWPart.h"
#include "QRException.h"
#include "QRPort.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRStream.h"
#include "QRUIImage.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kSource = "gwf\\GWBody";

constexpr TQRFourCC kTagTopLeftOffset = 'TLof';
constexpr TQRFourCC kTagBottomRightOffset = 'BRof';
constexpr TQRFourCC kTagRect = 'Rect';
constexpr TQRFourCC kTagConstraint = 'Cstr';
constexpr TQRFourCC kTagFunctions = 'Func';
// The images' tags, by index.
constexpr TQRFourCC kImageTags[kGWBodyImageCount] = {'BImg', 'AImg', 'OImg', 'CImg'};

constexpr uint32 kSliceGrowth = 8;

// Records read into a body that held nothing a record sets, with what they gave; one per id.
struct TKeptSkin {
    int16 id;
    // The whole record is compared with these bytes, so a record that changed under the same id is
    // read afresh.
    std::string bytes;
    TQRCountedPtr<TGWBody> body;
};
constexpr size_t kKeptSkinLimit = 64;

std::vector<TKeptSkin>& KeptSkins()
{
    static std::vector<TKeptSkin> skins;
    return skins;
}

// The result points into the vector, so it must not be used after an entry is added or erased.
TKeptSkin* FindKeptSkin(int16 id)
{
    std::vector<TKeptSkin>& skins = KeptSkins();
    auto found = std::find_if(skins.begin(), skins.end(), [id](const TKeptSkin& skin) { return skin.id == id; });
    return found == skins.end() ? nullptr : &*found;
}

bool IsBlank(const TQRImageRef& image) noexcept
{
    return !image.GetImage() && !image.GetHitImage() && image.GetImageID() == 0 && image.GetHitImageID() == 0 &&
           image.GetTransparency() == 0 && image.GetTransferKind() == 0 && image.GetColor() == TQRRGB48{0, 0, 0} &&
           image.GetUnknownTagCount() == 0;
}

// Holds a resource handle for a scope.
struct TResourceHold {
    TQRResource* resource = nullptr;
    ~TResourceHold()
    {
        if (resource)
            resource->Release();
    }
};

} // namespace

// ---- Slice ---------------------------------------------------------------------------------

void TGWBodySlice::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagRect: TokenReadRect(stream, fSource); break;
    case kTagConstraint: fConstraint.ReadBlock(stream); break;
    case kTagFunctions:
        fFunctions = TokenReadUShort(stream);
        TokenCheckValue(stream);
        break;
    default: TQRTokenHandler::ReadTag(tag, stream); break;
    }
}

// Writes the tags that ReadTag takes back. fLaidOut and fImageChoice are left out, as they are
// working state and not part of the record.
void TGWBodySlice::WriteBody(TQRStream& stream)
{
    TokenWriteRect(stream, kTagRect, fSource);
    fConstraint.WriteTagged(kTagConstraint, stream);
    TokenWriteUShort(stream, kTagFunctions, fFunctions);
}

// ---- Body ----------------------------------------------------------------------------------

TGWBody::TGWBody()
{
    fSlices.SetGrowth(kSliceGrowth);
}

void TGWBody::Create(TQRCountedPtr<TGWBody>& holder)
{
    // The old body is let go first, so holder is empty if the allocation throws.
    holder = nullptr;
    holder.Adopt(new TGWBody);
}

void TGWBody::Load(int16 id)
{
    if (id == fLoadedID)
        return;
    TResourceHold hold;
    if (QRGetResource(kGWTypeBody, id, &hold.resource, true) == kQRNoError && hold.resource) {
        // ReadTag appends slices, so the old ones must go first or they would mix with the new.
        // Images and offsets are not cleared here, which is why ReadRecord asks whether the body
        // is blank.
        fSlices.Clear();
        if (hold.resource->size > 0)
            ReadRecord(id, *hold.resource);
        ResetSliceRects();
    }
    TQRRect bounds;
    fImages[fCurrentImage].GetBounds(bounds);
    fLayoutLeft = bounds.left;
    fLayoutTop = bounds.top;
    fLayoutWidth = bounds.Width();
    fLayoutHeight = bounds.Height();
    // Set even when the resource was not found, so a repeated call with that id returns at once.
    fLoadedID = id;
}

void TGWBody::ReadRecord(int16 id, const TQRResource& record)
{
    const std::string_view bytes(reinterpret_cast<const char*>(record.data), size_t(record.size));
    // This must be asked before the read fills the fields. A body that already held something
    // could end up with a mix of old and new values, which would be wrong to keep under this id.
    const bool blank = HoldsNoRecord();
    if (TKeptSkin* kept = blank ? FindKeptSkin(id) : nullptr) {
        if (kept->bytes == bytes && kept->body->ImagesStillResolve()) {
            TakeRecordFields(*kept->body.Get());
            return;
        }
    }
    TQRMemoryStream stream(record.data, record.size, kQRStreamRead);
    ReadTaggedBlock(stream);
    // A pending image is looked up again by every read, and may load by then.
    if (!blank || HasPendingImage())
        return;
    try {
        TQRCountedPtr<TGWBody> copy;
        Create(copy);
        copy->TakeRecordFields(*this);
        std::vector<TKeptSkin>& skins = KeptSkins();
        if (TKeptSkin* kept = FindKeptSkin(id)) {
            // The bytes are replaced first: if that runs out of memory, the entry still holds its
            // old matching pair.
            kept->bytes = bytes;
            kept->body = copy;
            return;
        }
        // New entries go to the end, so the front one was added longest ago. Replacing an entry
        // does not move it.
        if (skins.size() >= kKeptSkinLimit)
            skins.erase(skins.begin());
        skins.push_back({id, std::string(bytes), copy});
    } catch (const TQRException&) {
        // Keeping is only a shortcut: the body has its record either way.
    } catch (const std::bad_alloc&) {
    }
}

void TGWBody::ForgetKeptSkins() noexcept
{
    KeptSkins().clear();
}

// Slices are not looked at, because Load has cleared them by the time ReadRecord asks.
bool TGWBody::HoldsNoRecord() const noexcept
{
    if (GetUnknownTagCount() != 0 || fTopLeftOffset != TQRPoint{0, 0} || fBottomRightOffset != TQRPoint{0, 0})
        return false;
    return std::all_of(std::begin(fImages), std::end(fImages), IsBlank);
}

// The cache must still give the very same image for each id. If an image was dropped or replaced
// there, the kept copy is passed over and the record is read again.
bool TGWBody::ImagesStillResolve() const
{
    for (const TQRImageRef& image : fImages) {
        if (image.GetImage() && QRFindCachedUIImage(image.GetImageID()) != image.GetImage())
            return false;
        if (image.GetHitImage() && QRFindCachedUIImage(image.GetHitImageID()) != image.GetHitImage())
            return false;
    }
    return true;
}

bool TGWBody::HasPendingImage() const noexcept
{
    return std::any_of(std::begin(fImages), std::end(fImages), [](const TQRImageRef& image) {
        return (!image.GetImage() && image.GetImageID() != 0) || (!image.GetHitImage() && image.GetHitImageID() != 0);
    });
}

// Copies what a record sets, including the base class's tag state, but not the layout rectangle or
// the current image. Running out of memory is swallowed when a copy is being kept, but reaches the
// caller of Load when a kept copy is being used.
void TGWBody::TakeRecordFields(const TGWBody& from)
{
    TQRTokenHandler::operator=(from);
    std::copy(std::begin(from.fImages), std::end(from.fImages), std::begin(fImages));
    if (!fSlices.Assign(from.fSlices))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    fTopLeftOffset = from.fTopLeftOffset;
    fBottomRightOffset = from.fBottomRightOffset;
}

// With an fSliceOffset of 3, a source running from 10 to 20 is laid out from 13 to 23.
void TGWBody::ResetSliceRects()
{
    for (uint32 i = 0; i < fSlices.GetCount(); ++i) {
        TGWBodySlice& slice = fSlices[i];
        slice.fLaidOut = slice.fSource;
        slice.fLaidOut.Offset(fSliceOffset, fSliceOffset);
    }
}

void TGWBody::Layout(const TQRRect& rect)
{
    TQRRect current;
    GetLayoutRect(current);
    if (rect == current)
        return;
    TQRRect bounds;
    fImages[fCurrentImage].GetBounds(bounds);
    for (uint32 i = 0; i < fSlices.GetCount(); ++i) {
        TGWBodySlice& slice = fSlices[i];
        // Starting from fSource and not from the last layout keeps rounding from building up over
        // repeated resizes.
        slice.fLaidOut = slice.fSource;
        slice.fConstraint.ResizeRect(slice.fLaidOut, bounds, rect, nullptr);
        slice.fLaidOut.Offset(rect.left + fSliceOffset, rect.top + fSliceOffset);
    }
    fLayoutWidth = rect.Width();
    fLayoutHeight = rect.Height();
    fLayoutLeft = rect.left;
    fLayoutTop = rect.top;
}

// Only the change in size counts; a pure move returns early. The layout keeps its top left corner:
// if it is 100 by 50 and the part grows from 200 to 230 wide, it becomes 130 by 50.
void TGWBody::Resize(const TQRRect& oldRect, const TQRRect& newRect, IGWPart* part)
{
    int32 dx = newRect.Width() - oldRect.Width();
    int32 dy = newRect.Height() - oldRect.Height();
    if (dx == 0 && dy == 0)
        return;
    TQRRect target;
    GetLayoutRect(target);
    target.right += dx;
    target.bottom += dy;
    TQRRect bounds;
    fImages[fCurrentImage].GetBounds(bounds);
    // Below the image's own size in either direction nothing is invalidated, though the layout is
    // still updated.
    if (target.Width() < bounds.Width() || target.Height() < bounds.Height())
        part = nullptr;
    // Invalidated before and after Layout, so that both the places the slices leave and those they
    // move to are redrawn.
    if (part)
        InvalidateSlices(*part);
    Layout(target);
    if (part)
        InvalidateSlices(*part);
}

void TGWBody::GetLayoutRect(TQRRect& out) const
{
    out = {fLayoutLeft, fLayoutTop, fLayoutLeft + fLayoutWidth, fLayoutTop + fLayoutHeight};
}

// One shared bit is enough: mask 6 picks a slice with functions 2. An index out of range makes the
// slice follow the current image again, as ImageOf shows.
void TGWBody::SetSliceValue(uint16 mask, int32 imageIndex)
{
    for (uint32 i = 0; i < fSlices.GetCount(); ++i)
        if (fSlices[i].fFunctions & mask)
            fSlices[i].fImageChoice = imageIndex;
}

// Overlapping slices add up: functions 1 and 4 under the same point give 5. Zero means that no
// slice with a function was hit.
uint16 TGWBody::HitTest(const TQRPoint& point) const
{
    uint16 functions = 0;
    for (uint32 i = 0; i < fSlices.GetCount(); ++i)
        if (fSlices[i].fLaidOut.Contains(point))
            functions = uint16(functions | fSlices[i].fFunctions);
    return functions;
}

void TGWBody::Draw(TQRPort& port, const TQRRect& clip)
{
    TQRTextState saved(port);
    for (uint32 i = 0; i < fSlices.GetCount(); ++i) {
        const TGWBodySlice& slice = fSlices[i];
        const TQRRect& source = slice.fSource;
        const TQRRect& laid = slice.fLaidOut;
        // An empty source would never step across the slice (and slices come from users' files).
        if (slice.fFunctions == 0 || source.IsEmpty())
            continue;
        ImageOf(slice).DrawTiles(port, laid, source, clip);
    }
}

// Offsets are measured outwards from the inner rectangle. With a top left offset of (-4, -20) and
// a bottom right one of (4, 4), a rectangle of 0, 0, 100, 100 becomes 4, 20, 96, 96. Outset is the
// exact reverse.
void TGWBody::Inset(TQRRect& rect) const
{
    rect.left -= fTopLeftOffset.x;
    rect.top -= fTopLeftOffset.y;
    rect.right -= fBottomRightOffset.x;
    rect.bottom -= fBottomRightOffset.y;
}

void TGWBody::Outset(TQRRect& rect) const
{
    rect.left += fTopLeftOffset.x;
    rect.top += fTopLeftOffset.y;
    rect.right += fBottomRightOffset.x;
    rect.bottom += fBottomRightOffset.y;
}

void TGWBody::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagTopLeftOffset: TokenReadPoint(stream, fTopLeftOffset); return;
    case kTagBottomRightOffset: TokenReadPoint(stream, fBottomRightOffset); return;
    case kGWTagSlice: {
        // Read into a local first, so a block that throws leaves no half-read slice in the list.
        TGWBodySlice slice;
        slice.ReadBlock(stream);
        if (!fSlices.Append(slice))
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
        return;
    }
    default: break;
    }
    for (int32 i = 0; i < kGWBodyImageCount; ++i) {
        if (tag == kImageTags[i]) {
            fImages[i].ReadBlock(stream);
            return;
        }
    }
    TQRTokenHandler::ReadTag(tag, stream);
}

void TGWBody::WriteBody(TQRStream& stream)
{
    TokenWritePoint(stream, kTagTopLeftOffset, fTopLeftOffset);
    TokenWritePoint(stream, kTagBottomRightOffset, fBottomRightOffset);
    for (int32 i = 0; i < kGWBodyImageCount; ++i)
        fImages[i].WriteTagged(kImageTags[i], stream);
    // Slices keep their order, since Draw paints later ones over earlier ones.
    for (uint32 i = 0; i < fSlices.GetCount(); ++i)
        fSlices[i].Write(stream);
}

// An index out of range falls back to 0, which keeps fImages[fCurrentImage] within the array.
void TGWBody::SetCurrentImage(int32 index) noexcept
{
    fCurrentImage = index >= 0 && index < kGWBodyImageCount ? index : 0;
}

TQRImageRef& TGWBody::ImageOf(const TGWBodySlice& slice) noexcept
{
    int32 choice = slice.fImageChoice;
    return fImages[choice >= 0 && choice < kGWBodyImageCount ? choice : fCurrentImage];
}

void TGWBody::InvalidateSlices(IGWPart& part)
{
    for (uint32 i = 0; i < fSlices.GetCount(); ++i)
        part.InvalidateRect(fSlices[i].fLaidOut);
}
