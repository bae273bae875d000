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

#include <vector>

class TQRBinaryStream;
class TQROffscreen;
class TQROffscreenBase;
class TQRPort;
class TQRResource;

class TQRUIImage : public TQRCachedResource {
public:
    // Looks for 'UImg' id in the registered file of the index and the files below it on the
    // chain (opened for the lookup when closed), else through the resource chain, decodes it and,
    // when it loaded, puts it in the cache.
    TQRUIImage(int16 id, int32 fileIndex);
    // Holds a copy of the offscreen's pixels, tinted once by the theme colour of the index when
    // that is set; never cached, and with no resource behind it.
    TQRUIImage(TQROffscreenBase& source, bool hasAlpha, int32 themeIndex);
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

    // Draws the source rect of the image into the port's destination rect with the transfer
    // kind and transparency; a mask in the colour (black without one). Without a clip the
    // port's own clip alone limits the drawing.
    void DrawToPort(TQRPort& port, const TQRRect& destinationRect, const TQRRect& sourceRect, int32 transferKind,
                    float transparency, const TQRRect* clip, const TQRRGB48* color);
    // Fills the area with copies of the source rect of the image side by side, the first at the
    // area's top left, within the clip; otherwise as DrawToPort.
    void DrawTiles(TQRPort& port, const TQRRect& area, const TQRRect& tile, int32 transferKind, float transparency,
                   const TQRRect& clip, const TQRRGB48* color);
    // Paints the image over the destination rect of the map (the whole image, scaled when the
    // sizes differ); a mask in the colour (black without one). The clip applies to this call.
    void DrawToPixelMap(TQRPixelMap& destination, const TQRRect& destinationRect, int32 transferKind,
                        float transparency, const TQRRect* clip, const TQRRGB48* color);

    // A 32-bit offscreen with the image's blurred silhouette in the colour, 4 x radius larger
    // than the image; null for a mask or when it cannot be made. The caller releases it.
    TQROffscreen* CreateShadow(int32 radius, const TQRRGB48& color);

    // The own pixel map, else the offscreen's; null for a mask.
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
    // Whether the tile lies within the image's own 32-bit pixels (not an offscreen's or a mask).
    bool HasOwnPixels32(const TQRRect& tile) const noexcept;
    // The tile repeated into a block of pixels, when a small tile of the own 32-bit pixels would
    // otherwise take many draws for the area; null for any other tile.
    const TQRPixelMap* FindBlock(const TQRRect& tile, const TQRRect& area);
    void Tint(const TQRRGB48& color);
    // Decodes the image's resource again: from its registered file and the files below it.
    void DecodeAgain();

    TQRRect fBounds = {0, 0, 0, 0};
    TQRPackedMask fMask;
    TQRPixelMap fPixelMap;
    uint8* fPixels = nullptr;
    // Holds the pixels instead of the own map: made from an offscreen, or when a pixel buffer
    // could not be had.
    TQRCountedPtr<TQROffscreenBase> fOffscreen;
    bool fSmooth = false;
    bool fHasAlpha = true;
    bool fTinted = false;
    TQRBlitter fBlitter;
    // The blocks of the tiles drawn lately, kept while the tile's pixels stay as they were:
    // every window draws the same skins.
    struct TTileBlock {
        TQRRect tile;
        int32 format = 0;
        std::vector<uint32> pixels;
        TQRPixelMap map;
    };
    std::vector<TTileBlock> fBlocks;
    uint32 fNextBlock = 0;
    int32 fThemeIndex = -1;
    TQRTransferFunction fTint;
};

// The image of the id from the most recent file on the chain that has one (cached or newly
// decoded), else whatever the chain's last lookup finds; out is emptied first and stays empty
// when nothing loads.
void QRGetUIImage(int16 id, TQRCountedPtr<TQRUIImage>& out);
// What QRGetUIImage would answer when it can do so from the cache, without decoding or adding
// anything; null when it would have to decode.
TQRUIImage* QRFindCachedUIImage(int16 id);
// The image of the id from the registered file of the index (or the files below it), opened
// for the lookup when closed; without one, QRGetUIImage.
void QRGetUIImageFromFile(int16 id, int32 fileIndex, TQRCountedPtr<TQRUIImage>& out);
// A new image holding a copy of the offscreen's pixels, tinted by the theme colour of the
// index when that is set (and then keeping that tint). Not cached. Throws 0x80010002 when the
// image cannot be made; out stays empty when the copy cannot be.
void QRNewUIImage(TQRCountedPtr<TQRUIImage>& out, TQROffscreenBase& offscreen, bool hasAlpha, int32 themeIndex);
// The same with the arguments in the order the framework passes them.
void QRNewUIImage(TQROffscreenBase& offscreen, bool hasAlpha, TQRCountedPtr<TQRUIImage>& out,
                  int32 themeIndex = -1);

// The shadows of an image, as the framework asks for them; the caller releases the offscreen.
TQROffscreen* QRCreateShadowMask(TQRUIImage& image, int32 radius);
TQROffscreen* QRCreateShadowImage(TQRUIImage& image, const TQRRGB48& color, int32 radius);

// Drops from the cache the images of the file (of the id, every id for 0), so that the next
// lookup decodes the changed resource; holders keep their images.
void QRForgetUIImage(int32 fileIndex, int16 id) noexcept;
