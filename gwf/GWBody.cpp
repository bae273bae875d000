#include "GWBody.h"

#include "GWPart.h"
#include "QRException.h"
#include "QRPort.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRStream.h"

#include <algorithm>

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
    holder = nullptr;
    holder.Adopt(new TGWBody);
}

void TGWBody::Load(int16 id)
{
    if (id == fLoadedID)
        return;
    TResourceHold hold;
    if (QRGetResource(kGWTypeBody, id, &hold.resource, true) == kQRNoError && hold.resource) {
        fSlices.Clear();
        TQRMemoryStream stream;
        stream.InitOnBuffer(hold.resource->data, hold.resource->size, kQRStreamRead);
        if (hold.resource->size > 0)
            ReadTaggedBlock(stream);
        ResetSliceRects();
    }
    TQRRect bounds;
    fImages[fCurrentImage].GetBounds(bounds);
    fLayoutLeft = bounds.left;
    fLayoutTop = bounds.top;
    fLayoutWidth = bounds.Width();
    fLayoutHeight = bounds.Height();
    fLoadedID = id;
}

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
        slice.fLaidOut = slice.fSource;
        slice.fConstraint.ResizeRect(slice.fLaidOut, bounds, rect, nullptr);
        slice.fLaidOut.Offset(rect.left + fSliceOffset, rect.top + fSliceOffset);
    }
    fLayoutWidth = rect.Width();
    fLayoutHeight = rect.Height();
    fLayoutLeft = rect.left;
    fLayoutTop = rect.top;
}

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
    if (target.Width() < bounds.Width() || target.Height() < bounds.Height())
        part = nullptr;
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

void TGWBody::SetSliceValue(uint16 mask, int32 imageIndex)
{
    for (uint32 i = 0; i < fSlices.GetCount(); ++i)
        if (fSlices[i].fFunctions & mask)
            fSlices[i].fImageChoice = imageIndex;
}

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
    for (uint32 i = 0; i < fSlices.GetCount(); ++i)
        fSlices[i].Write(stream);
}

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
