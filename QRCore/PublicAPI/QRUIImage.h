// The pictures of the interface: 'UImg' resources decoded into 32-bit top-down pixel maps with
// alpha, or masks kept packed and drawn in a colour. Images are found through the resource
// chain, shared through the cache and counted pointers, and grey ones bound to a theme colour
// by their resource name are tinted with it.
#pragma once

#include "QRBlitter.h"
#include "QRCachedResource.h"
#include "QRCountedPtr.h"
#include "QRImageData.h"
#include "QRPixelMap.h"
#include "QRRGB48.h"
#include "QRRect.h"
#include "QRTypes.h"

class TQRBinaryStream;
class TQRResource;

class TQRUIImage : public TQRCachedResource {
public:
    // Looks for 'UImg' id in the registered file of the index and the files below it on the
    // chain (opened for the lookup when closed), else through the resource chain, decodes it and,
    // when it loaded, puts it in the cache.
    TQRUIImage(int16 id, int32 fileIndex);
    ~TQRUIImage() override;

    // Takes purgeability, file and name keys from the resource, then decodes its data.
    // Answers the cache size (0 when not loaded).
    int32 LoadResource(TQRResource& resource);
    // Decodes the data and tints it with its theme colour when that is set. The pixels held
    // are replaced only by a complete decode. Answers the cache size, 0 when not loaded.
    int32 Decode(TQRBinaryStream& stream);

    // Tints the pixels; pixels already tinted are decoded again from the resource first, so
    // a tint always starts from the grey image. A mask is never tinted.
    void ApplyThemeColor(const TQRRGB48& color);

    // Paints the image over the destination rect of the map (the whole image, scaled when the
    // sizes differ); a mask in the colour (black without one). The clip applies to this call.
    void DrawToPixelMap(TQRPixelMap& destination, const TQRRect& destinationRect, int32 transferKind,
                        float transparency, const TQRRect* clip, const TQRRGB48* color);

    // Null for a mask.
    TQRPixelMap* GetPixelMap() noexcept;
    const TQRPackedMask* GetPackedMask() const noexcept { return fMask.data ? &fMask : nullptr; }
    // Whether a point of the image (image coordinates) is covered: nonzero alpha in a 32-bit
    // map, a nonzero pixel otherwise; a mask never is, nor is a point outside.
    bool HitTestPixel(const TQRPoint& point) noexcept;

    const TQRRect& GetBounds() const noexcept { return fBounds; }
    bool HasAlpha() const noexcept { return fHasAlpha; }
    bool IsSmooth() const noexcept { return fSmooth; }
    bool IsTinted() const noexcept { return fTinted; }
    int32 GetThemeIndex() const noexcept { return fThemeIndex; }
    TQRTransferFunction GetTintFunction() const noexcept { return fTint; }

private:
    void FreePixels() noexcept;
    void Tint(const TQRRGB48& color);
    // Decodes the image's resource again: from its registered file and the files below it.
    void DecodeAgain();

    TQRRect fBounds = {0, 0, 0, 0};
    TQRPackedMask fMask;
    TQRPixelMap fPixelMap;
    uint8* fPixels = nullptr;
    bool fSmooth = false;
    bool fHasAlpha = true;
    bool fTinted = false;
    TQRBlitter fBlitter;
    int32 fThemeIndex = -1;
    TQRTransferFunction fTint;
};

// The image of the id from the most recent file on the chain that has one (cached or newly
// decoded), else whatever the chain's last lookup finds; out is emptied first and stays empty
// when nothing loads.
void QRGetUIImage(int16 id, TQRCountedPtr<TQRUIImage>& out);
// The image of the id from the registered file of the index (or the files below it), opened
// for the lookup when closed; without one, QRGetUIImage.
void QRGetUIImageFromFile(int16 id, int32 fileIndex, TQRCountedPtr<TQRUIImage>& out);
// Drops from the cache the images of the file (of the id, every id for 0), so that the next
// lookup decodes the changed resource; holders keep their images.
void QRForgetUIImage(int32 fileIndex, int16 id) noexcept;
