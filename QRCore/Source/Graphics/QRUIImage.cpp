#include "QRUIImage.h"

#include "QRException.h"
#include "QRMemMgr.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRStream.h"
#include "QRThemeColors.h"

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
        // Kept packed: the whole rest of the data, which must unpack to every pixel.
        const uint8* data = stream.GetData() + stream.GetPosition();
        const int32 length = stream.GetLength() - stream.GetPosition();
        if (!QRPackedDataYields(data, length, header.PixelCount()))
            return fLoaded ? fCacheSize : 0;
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

    const int32 rowBytes = 4 * header.width;
    uint8* pixels = nullptr;
    try {
        pixels = static_cast<uint8*>(QRMemMgr::Allocate(size_t(rowBytes) * size_t(header.height)));
    } catch (const TQRException&) {
        return fLoaded ? fCacheSize : 0;
    }
    TQRPixelMap map;
    map.Set(pixels, rowBytes, header.width, header.height, 32, 32, 4, true, kQRPixelFormatPlain);
    if (QRReadImagePlanes(stream, header, map) != kQRNoError) {
        QRMemMgr::Free(pixels);
        return fLoaded ? fCacheSize : 0;
    }
    FreePixels();
    fPixels = pixels;
    fPixelMap = map;
    fBounds = bounds;
    fHasAlpha = header.HasAlpha();
    fLoaded = true;
    fCacheSize = rowBytes * header.height;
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
    fBlitter.FillRect(*map, nullptr, QRPixelFromRGB48(color));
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
    return fPixels ? &fPixelMap : nullptr;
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
        const uint32 rgb = color ? QRPixelFromRGB48(*color) & kQRColorMask : 0;
        fBlitter.PaintPackedMask(destination, destinationRect, fMask, fBounds, rgb);
    } else if (const TQRPixelMap* map = GetPixelMap()) {
        fBlitter.CopyPixels(destination, &destinationRect, *map, &fBounds, fSmooth, fHasAlpha);
    }
    fBlitter.clip = kQRHugeRect;
}

void QRGetUIImage(int16 id, TQRCountedPtr<TQRUIImage>& out)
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
        if (TryNew(id, -1, out))
            return;
    }
    TryNew(id, -1, out);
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

void QRForgetUIImage(int32 fileIndex, int16 id) noexcept
{
    QRForgetCachedResources(kQRTypeUIImage, fileIndex, id);
}
