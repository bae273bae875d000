#include "QRUIImage.h"

#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRImageFilters.h"
#include "QRMemMgr.h"
#include "QROffscreen.h"
#include "QRPort.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRStream.h"
#include "QRThemeColors.h"

#include <algorithm>
#include <cstring>

namespace {

// A registered resource file for one lookup: opened when it was closed, and closed again.
class TRegisteredFile {
public:
    explicit TRegisteredFile(int32 index) : fFile(QRGetResourceFileByIndex(index, &fWasOpen)) {}
    TRegisteredFile(const TRegisteredFile&) = delete;
    TRegisteredFile& operator=(const TRegisteredFile&) = delete;
    ~TRegisteredFile()
    {
        if (!fWasOpen)
            delete fFile;
    }

    // 'UImg' id from this file and the files below it, with its data; null without the file.
    TQRResource* Find(int16 id)
    {
        TQRResource* resource = nullptr;
        if (fFile && fFile->FindInChain(kQRTypeUIImage, id, &resource, true) != kQRNoError)
            resource = nullptr;
        return resource;
    }

private:
    bool fWasOpen = false;
    TQRResourceFile* fFile;
};

// Loads the resource into the image and gives back the handle's reference.
void LoadAndRelease(TQRUIImage& image, TQRResource* resource)
{
    image.LoadResource(*resource);
    resource->Release();
}

TQRUIImage* Cached(int16 id, int32 fileIndex)
{
    return static_cast<TQRUIImage*>(QRFindCachedResource(kQRTypeUIImage, id, fileIndex));
}

// A new image of the id, handed to out when it loaded.
bool TryNew(int16 id, int32 fileIndex, TQRCountedPtr<TQRUIImage>& out)
{
    TQRCountedPtr<TQRUIImage> image;
    image.Adopt(new TQRUIImage(id, fileIndex));
    if (!image->IsLoaded())
        return false;
    out = std::move(image);
    return true;
}

} // namespace

TQRUIImage::TQRUIImage(int16 id, int32 fileIndex)
    : TQRCachedResource(kQRTypeUIImage, id, fileIndex), fTint(QRThemeTint)
{
    if (fileIndex != -1) {
        TRegisteredFile file(fileIndex);
        if (TQRResource* resource = file.Find(id))
            LoadAndRelease(*this, resource);
    }
    if (!fLoaded) {
        TQRResource* resource = nullptr;
        if (QRGetResource(kQRTypeUIImage, id, &resource, true) == kQRNoError && resource)
            LoadAndRelease(*this, resource);
    }
    if (fLoaded)
        AddToCache();
}

TQRUIImage::TQRUIImage(TQROffscreenBase& source, bool hasAlpha, int32 themeIndex)
    : TQRCachedResource(kQRTypeUIImage, 0, -1), fThemeIndex(themeIndex), fTint(QRThemeTint)
{
    fHasAlpha = hasAlpha;
    fOffscreen.Adopt(QRCopyOffscreen(source));
    if (!fOffscreen || !fOffscreen->IsCreated())
        return;
    fOffscreen->GetBounds(fBounds);
    fLoaded = true;
    TQRRGB48 color;
    if (QRGetThemeColor(themeIndex, color))
        Tint(color);
}

TQRUIImage::~TQRUIImage()
{
    FreePixels();
}

void TQRUIImage::FreePixels() noexcept
{
    QRMemMgr::Free(fMask.data);
    fMask = {};
    QRMemMgr::Free(fPixels);
    fPixels = nullptr;
    fPixelMap = {};
    fOffscreen.ReleaseAndClear();
    fBlocks.clear();
    fNextBlock = 0;
}

int32 TQRUIImage::LoadResource(TQRResource& resource)
{
    fPurgeable = (resource.GetAttributes() & kQRAttributePurgeable) != 0;
    fFileIndex = resource.GetFile() ? resource.GetFile()->GetRegistryIndex() : -1;
    FreePixels();
    fLoaded = false;
    fSmooth = false;
    fHasAlpha = true;
    fTinted = false;
    fThemeIndex = QRNameKeyNumber(resource.GetName(), kQRThemeKey);
    fTint = QRNameKeyNumber(resource.GetName(), kQRChipTintKey) == 1 ? QRChipTint : QRThemeTint;
    TQRResourceStream stream(&resource, kQRStreamRead);
    return Decode(stream);
}

int32 TQRUIImage::Decode(TQRBinaryStream& stream)
{
    TQRImageHeader header;
    if (QRReadImageHeader(stream, header) != kQRNoError)
        return fLoaded ? fCacheSize : 0;
    const TQRRect bounds = {0, 0, header.width, header.height};
    if (header.IsMask()) {
        // Kept packed: the whole rest of the data, which the header check found to unpack to
        // every pixel.
        const uint8* data = stream.GetData() + stream.GetPosition();
        const int32 length = stream.GetLength() - stream.GetPosition();
        uint8* copy = nullptr;
        try {
            copy = static_cast<uint8*>(QRMemMgr::Allocate(size_t(length)));
        } catch (const TQRException&) {
            return fLoaded ? fCacheSize : 0;
        }
        std::memcpy(copy, data, size_t(length));
        FreePixels();
        fMask = {header.width, header.height, copy, length};
        fBounds = bounds;
        fLoaded = true;
        fTinted = false;
        fCacheSize = length;
        return fCacheSize;
    }

    // The pixels go into a buffer of their own, or into an offscreen when none can be had.
    const int32 rowBytes = 4 * header.width;
    uint8* pixels = nullptr;
    TQRCountedPtr<TQROffscreenBase> offscreen;
    TQRPixelMap map;
    try {
        pixels = static_cast<uint8*>(QRMemMgr::Allocate(size_t(rowBytes) * size_t(header.height)));
        map.Set(pixels, rowBytes, header.width, header.height, 32, 32, 4, true, kQRPixelFormatPlain);
    } catch (const TQRException&) {
        offscreen.Adopt(QRNewOffscreen(header.width, header.height, 32, 0, 0, true, true));
        if (!offscreen || !offscreen->IsCreated())
            return fLoaded ? fCacheSize : 0;
        map = *offscreen->GetPixelMap();
    }
    if (QRReadImagePlanes(stream, header, map) != kQRNoError) {
        QRMemMgr::Free(pixels);
        return fLoaded ? fCacheSize : 0;
    }
    FreePixels();
    if (pixels) {
        fPixels = pixels;
        fPixelMap = map;
    }
    fOffscreen = std::move(offscreen);
    fBounds = bounds;
    fHasAlpha = header.HasAlpha();
    fLoaded = true;
    fCacheSize = map.rowBytes * header.height;
    fTinted = false;
    TQRRGB48 color;
    if (fThemeIndex != -1 && QRGetThemeColor(fThemeIndex, color))
        Tint(color);
    return fCacheSize;
}

void TQRUIImage::ApplyThemeColor(const TQRRGB48& color)
{
    if (!fTinted)
        Tint(color);
    else if (fFileIndex != -1)
        DecodeAgain();
}

void TQRUIImage::Tint(const TQRRGB48& color)
{
    TQRPixelMap* map = GetPixelMap();
    if (!map)
        return;
    fBlitter.transferFunction = fTint;
    fBlitter.transparency = 0;
    fBlitter.FillRect(*map, nullptr, QRPixelOfRGB48(color, 0xFF));
    fBlitter.transferFunction = nullptr;
    fTinted = true;
}

void TQRUIImage::DecodeAgain()
{
    // Without the resource the image keeps its tinted pixels.
    TRegisteredFile file(fFileIndex);
    TQRResource* resource = file.Find(fID);
    if (!resource)
        return;
    TQRResourceStream stream(resource, kQRStreamRead);
    Decode(stream);
    resource->Release();
}

TQRPixelMap* TQRUIImage::GetPixelMap() noexcept
{
    return fPixels ? &fPixelMap : fOffscreen ? fOffscreen->GetPixelMap() : nullptr;
}

TQROffscreen* TQRUIImage::CreateShadow(int32 radius, const TQRRGB48& color)
{
    TQRPixelMap* map = GetPixelMap();
    return map ? QRCreateShadowImage(map, &fBounds, radius, color) : nullptr;
}

void TQRUIImage::DrawToPort(TQRPort& port, const TQRRect& destinationRect, const TQRRect& sourceRect,
                            int32 transferKind, float transparency, const TQRRect* clip, const TQRRGB48* color)
{
    fBlitter.transferFunction = QRGetTransferFunction(transferKind);
    fBlitter.transparency = QRClampTransparency(transparency);
    // Without a clip an inverted rect, which limits nothing: with a zero rect a pixel map
    // would draw nothing at all.
    const TQRRect& limit = clip ? *clip : kQRInvertedRect;
    if (fMask.data)
        port.DrawPackedMask(fMask, sourceRect, destinationRect, color ? *color : kQRBlack, fBlitter, limit);
    else if (fPixels)
        port.DrawPixelMap(fPixelMap, sourceRect, destinationRect, limit, &fBlitter, fSmooth, fHasAlpha);
    else if (fOffscreen)
        port.DrawOffscreen(*fOffscreen.Get(), sourceRect, destinationRect, limit, &fBlitter, fSmooth, fHasAlpha);
}

namespace {

// Tiles smaller than this on a side are repeated up to it before they are drawn; a block never
// holds more pixels than a square of this side, as it is kept for the image's life.
constexpr int32 kBlockSide = 64;
// A skin cut in nine has five slices that repeat: its edges and its middle.
constexpr size_t kKeptBlocks = 8;

// The offset of the first tile, stepping from start by step, that reaches past limit.
int64 FirstStep(int32 start, int32 limit, int32 step) noexcept
{
    return limit > start ? (int64(limit) - start) / step * step : 0;
}

// How many tiles of the size go side by side in a block for an extent of the area; other is
// the tile's side across, which a long tile has longer than a block.
int32 TilesPerBlock(int32 size, int32 other, int32 extent) noexcept
{
    const int64 byPixels = int64(kBlockSide) * kBlockSide / (int64(size) * other);
    return int32(std::max<int64>(1, std::min<int64>({(int64(extent) + size - 1) / size, kBlockSide / size, byPixels})));
}

// Whether every pixel of the rect of the map has alpha 0; stops at the first that has not.
bool IsClear(const TQRPixelMap& map, const TQRRect& rect) noexcept
{
    for (int32 y = rect.top; y < rect.bottom; ++y) {
        const uint32* row = map.Row32(y);
        for (int32 x = rect.left; x < rect.right; ++x)
            if (row[x] >> 24)
                return false;
    }
    return true;
}

} // namespace

bool TQRUIImage::HasOwnPixels32(const TQRRect& tile) const noexcept
{
    return !fMask.data && fPixels && fPixelMap.depth == 32 && fPixelMap.bytesPerPixel == 4 &&
           fPixelMap.Bounds().ContainsRect(tile);
}

const TQRPixelMap* TQRUIImage::FindBlock(const TQRRect& tile, const TQRRect& area)
{
    if (!HasOwnPixels32(tile))
        return nullptr;
    const int32 width = tile.Width(), height = tile.Height();
    int32 columns = TilesPerBlock(width, height, area.Width()), rows = TilesPerBlock(height, width, area.Height());
    if (columns == 1 && rows == 1)
        return nullptr;
    // A kept block of the tile is used while its first copy still equals the tile's pixels (they
    // can be changed in place, through GetPixelMap or a tint) and while it is large enough; one
    // too small is made again as large as both.
    const size_t rowBytes = size_t(width) * sizeof(uint32);
    TTileBlock* block = nullptr;
    for (TTileBlock& kept : fBlocks) {
        if (!(kept.tile == tile) || kept.format != fPixelMap.format)
            continue;
        bool same = kept.map.data && kept.map.width >= width && kept.map.height >= height;
        for (int32 y = 0; y < height && same; ++y)
            same = std::memcmp(kept.map.Row32(y), fPixelMap.Row32(tile.top + y) + tile.left, rowBytes) == 0;
        if (same && kept.map.width >= columns * width && kept.map.height >= rows * height)
            return &kept.map;
        if (same) {
            columns = std::max(columns, kept.map.width / width);
            rows = std::max(rows, kept.map.height / height);
        }
        block = &kept;
        break;
    }
    // Built aside first: without memory for it the tile is drawn copy by copy, and whatever
    // was kept stays as it was.
    try {
        const int32 blockWidth = columns * width, blockHeight = rows * height;
        std::vector<uint32> pixels(size_t(blockWidth) * size_t(blockHeight));
        for (int32 y = 0; y < blockHeight; ++y) {
            const uint32* source = fPixelMap.Row32(tile.top + y % height) + tile.left;
            uint32* target = pixels.data() + size_t(y) * size_t(blockWidth);
            for (int32 column = 0; column < columns; ++column)
                std::memcpy(target + size_t(column) * size_t(width), source, rowBytes);
        }
        if (!block && fBlocks.size() < kKeptBlocks) {
            block = &fBlocks.emplace_back();
        } else if (!block) {
            block = &fBlocks[fNextBlock];
            fNextBlock = (fNextBlock + 1) % kKeptBlocks;
        }
        block->pixels.swap(pixels);
        block->tile = tile;
        block->format = fPixelMap.format;
        block->map.Set(block->pixels.data(), blockWidth * 4, blockWidth, blockHeight, 32, 32, 4, true,
                       fPixelMap.format);
        return &block->map;
    } catch (const TQRException&) {
        return nullptr;
    }
}

void TQRUIImage::DrawTiles(TQRPort& port, const TQRRect& area, const TQRRect& tile, int32 transferKind,
                           float transparency, const TQRRect& clip, const TQRRGB48* color)
{
    // An empty tile would never step across the area.
    if (tile.IsEmpty())
        return;
    // Pixels of alpha 0 blended without a transfer function leave every pixel as it was: a
    // skin's hidden state (the focus ring of a button that is not the target) draws nothing.
    if (fHasAlpha && !QRGetTransferFunction(transferKind) && HasOwnPixels32(tile) && IsClear(fPixelMap, tile))
        return;
    const TQRPixelMap* block = FindBlock(tile, area);
    const bool blocked = block != nullptr;
    const int32 width = blocked ? block->width : tile.Width();
    const int32 height = blocked ? block->height : tile.Height();
    const TQRPoint origin = blocked ? TQRPoint{0, 0} : TQRPoint{tile.left, tile.top};
    fBlitter.transferFunction = QRGetTransferFunction(transferKind);
    fBlitter.transparency = QRClampTransparency(transparency);
    // Rows and columns before the clip are stepped over at once.
    const int64 firstY = area.top + FirstStep(area.top, clip.top, height);
    const int64 firstX = area.left + FirstStep(area.left, clip.left, width);
    const int64 endY = std::min<int64>(area.bottom, clip.bottom);
    const int64 endX = std::min<int64>(area.right, clip.right);
    for (int64 y = firstY; y < endY; y += height) {
        for (int64 x = firstX; x < endX; x += width) {
            TQRRect piece = {int32(x), int32(y), int32(x + width), int32(y + height)};
            if (!piece.Intersect(clip))
                continue;
            piece.ClipTo(area);
            if (piece.IsEmpty())
                continue;
            TQRRect part = {origin.x + piece.left - int32(x), origin.y + piece.top - int32(y), 0, 0};
            part.right = part.left + piece.Width();
            part.bottom = part.top + piece.Height();
            if (blocked)
                port.DrawPixelMap(*block, part, piece, clip, &fBlitter, fSmooth, fHasAlpha);
            else
                DrawToPort(port, piece, part, transferKind, transparency, &clip, color);
        }
    }
}

bool TQRUIImage::HitTestPixel(const TQRPoint& point) noexcept
{
    const TQRPixelMap* map = GetPixelMap();
    if (!map || !map->valid || !map->data || !map->Bounds().Contains(point))
        return false;
    const uint8* p = map->PixelAddress(point.x, point.y);
    switch (map->depth) {
    case 32: return p[3] != 0;
    case 16: return (p[0] | p[1]) != 0;
    case 8: return p[0] != 0;
    default: return false;
    }
}

void TQRUIImage::DrawToPixelMap(TQRPixelMap& destination, const TQRRect& destinationRect, int32 transferKind,
                                float transparency, const TQRRect* clip, const TQRRGB48* color)
{
    fBlitter.transferFunction = QRGetTransferFunction(transferKind);
    fBlitter.transparency = QRClampTransparency(transparency);
    if (clip)
        fBlitter.clip = *clip;
    if (fMask.data) {
        const uint32 rgb = color ? QRPixelOfRGB48(*color, 0) : 0;
        fBlitter.PaintPackedMask(destination, destinationRect, fMask, fBounds, rgb);
    } else if (const TQRPixelMap* map = GetPixelMap()) {
        fBlitter.CopyPixels(destination, &destinationRect, *map, &fBounds, fSmooth, fHasAlpha);
    }
    fBlitter.clip = kQRHugeRect;
}

namespace {

// Walks the chain as QRGetUIImage does: the cached image of the first file that has one, or
// null at the first file that holds the id without one (cachedOnly), or, decoding, the first
// image that loads; the answer goes to out.
void FindOnChain(int16 id, TQRCountedPtr<TQRUIImage>& out, bool cachedOnly)
{
    out.ReleaseAndClear();
    for (TQRResourceFile* file = QRGetResourceChainHead(); file; file = file->GetNext()) {
        if (TQRUIImage* cached = Cached(id, file->GetRegistryIndex())) {
            out = cached;
            return;
        }
        TQRResource* resource = nullptr;
        if (file->GetResource(kQRTypeUIImage, id, &resource, false) != kQRNoError || !resource)
            continue;
        resource->Release();
        if (cachedOnly)
            return;
        if (TryNew(id, -1, out))
            return;
    }
    if (!cachedOnly)
        TryNew(id, -1, out);
}

} // namespace

void QRGetUIImage(int16 id, TQRCountedPtr<TQRUIImage>& out)
{
    FindOnChain(id, out, false);
}

TQRUIImage* QRFindCachedUIImage(int16 id)
{
    TQRCountedPtr<TQRUIImage> found;
    FindOnChain(id, found, true);
    // The cache holds its own reference, so the answer outlives found.
    return found.Get();
}

void QRGetUIImageFromFile(int16 id, int32 fileIndex, TQRCountedPtr<TQRUIImage>& out)
{
    out.ReleaseAndClear();
    if (fileIndex != -1) {
        TRegisteredFile file(fileIndex);
        if (TQRUIImage* cached = Cached(id, fileIndex)) {
            out = cached;
            return;
        }
        if (TryNew(id, fileIndex, out))
            return;
    }
    QRGetUIImage(id, out);
}

void QRNewUIImage(TQRCountedPtr<TQRUIImage>& out, TQROffscreenBase& offscreen, bool hasAlpha, int32 themeIndex)
{
    QRNewCounted<TQRUIImage>(out, offscreen, hasAlpha, themeIndex);
    if (!out->IsLoaded())
        out.ReleaseAndClear();
}

void QRNewUIImage(TQROffscreenBase& offscreen, bool hasAlpha, TQRCountedPtr<TQRUIImage>& out, int32 themeIndex)
{
    QRNewUIImage(out, offscreen, hasAlpha, themeIndex);
}

TQROffscreen* QRCreateShadowMask(TQRUIImage& image, int32 radius)
{
    return QRCreateShadowMask(image.GetPixelMap(), &image.GetBounds(), radius);
}

TQROffscreen* QRCreateShadowImage(TQRUIImage& image, const TQRRGB48& color, int32 radius)
{
    return image.CreateShadow(radius, color);
}

void QRForgetUIImage(int32 fileIndex, int16 id) noexcept
{
    QRForgetCachedResources(kQRTypeUIImage, fileIndex, id);
}
