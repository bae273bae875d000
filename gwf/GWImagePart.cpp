/*
 * Shows one image, either stretched over the part or repeated as tiles, and hit-tests points
 * against the picture. Draw first retries images whose ids are known but which are not loaded,
 * then paints in the part's colour. Clicks and cursor moves are tested by HitTestImage and passed
 * to TakeImageClick, ResetCursor and CursorLeftImage, which subclasses can replace. The setters
 * for the image and the tiling end in ApplyWholeInvalidationRule, which makes a stretched image
 * redraw whole when the part is resized.
 */
#include "GWImagePart.h"

#include "QRColorRecord.h"
#include "QRCursor.h"
#include "QRException.h"

#include <cmath>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWImagePart";
constexpr TQRFourCC kTagImage = 'ImgT';
constexpr TQRFourCC kTagTile = 'tile';
constexpr TQRFourCC kTagColor = 'gcol';

// Division rounding toward minus infinity, so that a grid anchored at the origin also covers
// negative coordinates without a gap.
int64 FloorDiv(int64 a, int64 b) noexcept
{
    // C++ division truncates toward zero, so -5 / 20 gives 0 and is lowered to -1 here. An exact
    // -40 / 20 stays -2.
    int64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The local point scaled from the part's extent into the image's, truncated toward zero.
int32 Scale(int32 imageExtent, int32 partExtent, int32 value) noexcept
{
    // For an image 16 wide in a part 64 wide, 40 becomes 10. The part's extent must not be zero,
    // which HitTestImage rules out first.
    return int32(std::trunc(double(imageExtent) / double(partExtent) * double(value)));
}

} // namespace

TGWImagePart::TGWImagePart() = default;

TGWImagePart::TGWImagePart(TQRFourCC id, const TGWPartInfo& info, const TQRPoint& position, const TQRPoint& size,
                           const TQRImageRef& image, bool tile)
    : TGWLeafPart(id, info, position, size), fImage(image), fTile(tile)
{
}

TGWImagePart::~TGWImagePart() = default;

void TGWImagePart::Create(TQRCountedPtr<TGWImagePart>& out)
{
    TGWImagePart* part = new (std::nothrow) TGWImagePart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWImagePart::GetClassName() const
{
    return kGWImagePartClassName;
}

// Runs at each draw, so an image that becomes available later appears without being set again.
// Only the arrival of the visible image matters for the invalidation rule.
void TGWImagePart::LoadPendingImages()
{
    bool arrived = false;
    if (!fImage.GetImage() && fImage.GetImageID() != 0)
        arrived = fImage.SetImage(fImage.GetImageID()) != nullptr;
    if (!fImage.GetHitImage() && fImage.GetHitImageID() != 0)
        fImage.SetHitImage(fImage.GetHitImageID());
    if (arrived)
        ApplyWholeInvalidationRule();
}

void TGWImagePart::Draw(TQRPort& port, const TQRRect& area)
{
    LoadPendingImages();
    if (fTile) {
        DrawTiled(port, area);
        return;
    }
    if (!fImage.GetImage())
        return;
    TQRRect destination;
    GetImageBounds(destination);
    fImage.SetColor(fColor);
    TQRRect clip = area;
    if (clip.Intersect(destination))
        fImage.Draw(port, destination, &clip);
}

void TGWImagePart::DrawTiled(TQRPort& port, const TQRRect& area)
{
    // The colour is set on a copy, leaving the part's own reference as it was.
    TQRImageRef tile(fImage);
    tile.SetColor(fColor);
    DrawTiledImage(port, tile, area);
}

void TGWImagePart::DrawTiledImage(TQRPort& port, TQRImageRef& image, const TQRRect& area)
{
    TQRRect extent;
    image.GetBounds(extent);
    const int64 w = extent.Width();
    const int64 h = extent.Height();
    if (!image.GetImage() || w <= 0 || h <= 0)
        return;
    // Tiles 16 wide over an area from -5 to 20 need columns -1 to 1, starting at -16, 0 and 16.
    // The last column may begin right at the area's edge; its intersection is then empty and it is
    // skipped. The 64-bit counters keep the loop from overflowing.
    for (int64 c = FloorDiv(area.left, w); c <= FloorDiv(area.right, w); ++c) {
        for (int64 r = FloorDiv(area.top, h); r <= FloorDiv(area.bottom, h); ++r) {
            TQRRect cell = {int32(c * w), int32(r * h), int32(c * w + w), int32(r * h + h)};
            TQRRect clip = area;
            if (clip.Intersect(cell))
                image.Draw(port, cell, &clip);
        }
    }
}

bool TGWImagePart::HasCursorAt(const TQRPoint& point, uint32 modifiers)
{
    return TGWLeafPart::HasCursorAt(point, modifiers) || HitTestImage(point);
}

void TGWImagePart::AfterRead(TQRStream&)
{
    ApplyWholeInvalidationRule();
}

bool TGWImagePart::TakeImageClick(bool, const TQRPoint&, uint32)
{
    return false;
}

void TGWImagePart::ResetCursor(bool, const TQRPoint&, uint32)
{
    QRSetCursor(kQRCursorArrow);
}

void TGWImagePart::CursorLeftImage(uint32) {}

void TGWImagePart::SetImageRef(const TQRImageRef& image)
{
    // Equals ignores pending ids, which a reference still waiting for its image must take too.
    if (!fImage.Equals(image) || fImage.GetImageID() != image.GetImageID()
        || fImage.GetHitImageID() != image.GetHitImageID()) {
        fImage.Assign(image);
        Invalidate();
    }
    ApplyWholeInvalidationRule();
}

void TGWImagePart::GetImageBounds(TQRRect& out)
{
    GetBounds(out);
}

bool TGWImagePart::HitTestImage(const TQRPoint& point)
{
    TQRRect bounds;
    GetBounds(bounds);
    TQRRect extent;
    fImage.GetBounds(extent);
    // An image without extent can still be hit through its hit image.
    if (extent.IsEmpty())
        fImage.GetHitImageBounds(extent);
    // A part or an image without area is hit nowhere, and a point outside the part scales to
    // one outside the image.
    if (bounds.IsEmpty() || extent.IsEmpty() || !bounds.Contains(point))
        return false;
    TQRPoint scaled = {Scale(extent.Width(), bounds.Width(), point.x), Scale(extent.Height(), bounds.Height(), point.y)};
    return fImage.HitTest(scaled);
}

int32 TGWImagePart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    TQRRect bounds;
    GetImageBounds(bounds);
    if (!bounds.Contains(point))
        return kGWClickNotTaken;
    TQRPoint relative = {QRWrapSub(point.x, bounds.left), QRWrapSub(point.y, bounds.top)};
    // A miss is passed on as well, with hit false, so that a subclass can still take a click
    // inside the bounds.
    bool hit = HitTestImage(relative);
    return TakeImageClick(hit, relative, modifiers) ? kGWClickTaken : kGWClickNotTaken;
}

void TGWImagePart::AdjustCursor(const TQRPoint& point, uint32 modifiers)
{
    if (fImage.GetImage() && HitTestImage(point))
        ResetCursor(true, point, modifiers);
    else
        TGWLeafPart::AdjustCursor(point, modifiers);
}

void TGWImagePart::CursorLeave(uint32 modifiers)
{
    CursorLeftImage(modifiers);
}

void TGWImagePart::SetImageID(int16 id)
{
    if (fImage.GetImageID() != id) {
        fImage.SetImage(id);
        Invalidate();
    }
    ApplyWholeInvalidationRule();
}

void TGWImagePart::SetTile(bool tile)
{
    fTile = tile;
    ApplyWholeInvalidationRule();
}

void TGWImagePart::SetColor(const TQRRGB48& color)
{
    // Takes effect at the next draw; no redraw is requested here.
    fColor = color;
}

void TGWImagePart::ApplyWholeInvalidationRule()
{
    // A stretched image changes everywhere when its size changes, so SetBounds must not redraw
    // just the added strip. Tiles are anchored at the local origin and keep their place.
    if (fImage.GetImage() && !fTile)
        SetMInv(true);
}

void TGWImagePart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagImage: fImage.ReadBlock(stream); return;
    case kTagTile:
        fTile = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    case kTagColor: TokenReadColor(stream, fColor); return;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
}

void TGWImagePart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    fImage.WriteTagged(kTagImage, stream);
    TokenWriteBoolean(stream, kTagTile, fTile);
    if (fColor != kQRWhite)
        TokenWriteColor(stream, kTagColor, fColor);
}
