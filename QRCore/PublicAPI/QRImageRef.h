// How a part names the picture it shows: a UI image by its 'UImg' id, an optional second
// image that decides hits, the transfer kind and transparency to draw with, and the colour of
// mask images. An id whose image cannot be loaded yet is kept and tried again when drawn.
// Read and written as plain fields of its owner's record.
#pragma once

#include "QRCountedPtr.h"
#include "QRRGB48.h"
#include "QRRect.h"
#include "QRToken.h"
#include "QRTypes.h"
#include "QRUIImage.h"

class TQROffscreen;
class TQRPort;

constexpr TQRFourCC kQRTagImage = 'Imag';
constexpr TQRFourCC kQRTagHitImage = 'HitT';
constexpr TQRFourCC kQRTagTransparency = 'Trns';
constexpr TQRFourCC kQRTagTransferKind = 'Chop';

class TQRImageRef : public TQRTokenHandler {
public:
    TQRImageRef() = default;
    // Copies hold their own references to both images.
    TQRImageRef(const TQRImageRef&) = default;
    TQRImageRef& operator=(const TQRImageRef&) = default;
    ~TQRImageRef() override = default;

    void Assign(const TQRImageRef& other) { *this = other; }

    // Nothing changes when the held image has the id. Another id is looked up through the
    // resource chain; when nothing loads it is kept pending and the answer is none. Id 0
    // releases the image. Answers the held image.
    TQRUIImage* SetImage(int16 id);
    // Holds the image (or none) and forgets a pending id.
    void SetImageObject(TQRUIImage* image);
    TQRUIImage* SetHitImage(int16 id);

    // The held image's id, else the pending one, else 0.
    int16 GetImageID() const noexcept;
    int16 GetHitImageID() const noexcept;
    // {0, 0, width, height} of the held image; the zero rect without one.
    void GetBounds(TQRRect& bounds) const noexcept;
    void GetHitImageBounds(TQRRect& bounds) const noexcept;

    // Tries a pending id first, then draws the source rect of the image with the transfer
    // kind, transparency and colour.
    void DrawImage(TQRPort& port, const TQRRect& destination, const TQRRect& source, const TQRRect* clip);
    // Tries a pending id first, then fills the area with copies of the source rect side by
    // side, within the clip.
    void DrawTiles(TQRPort& port, const TQRRect& area, const TQRRect& source, const TQRRect& clip);
    // The whole image into the rect; nothing while only pending.
    void Draw(TQRPort& port, const TQRRect& destination, const TQRRect* clip);
    // The image's shadow offscreen, or null without an image; the caller releases it.
    TQROffscreen* CreateShadow(int32 radius, const TQRRGB48& color);

    // The hit image when there is one, else the image: nonzero alpha at the point.
    bool HitTest(const TQRPoint& point) const;

    // Both hold the same image objects, transparency and transfer kind; pending ids and the
    // colour do not count.
    bool Equals(const TQRImageRef& other) const noexcept;

    TQRUIImage* GetImage() const noexcept { return fImage.image.Get(); }
    TQRUIImage* GetHitImage() const noexcept { return fHitImage.image.Get(); }
    float GetTransparency() const noexcept { return fTransparency; }
    // Clamped to 0 (opaque) to 1 (invisible); NaN counts as 0.
    void SetTransparency(float transparency) noexcept;
    uint32 GetTransferKind() const noexcept { return fTransferKind; }
    void SetTransferKind(uint32 kind) noexcept { fTransferKind = kind; }
    const TQRRGB48& GetColor() const noexcept { return fColor; }
    void SetColor(const TQRRGB48& color) noexcept { fColor = color; }

    // 'Imag', 'HitT', 'Trns' and 'Chop'; the last two only when not 0.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

private:
    struct TSlot {
        TQRCountedPtr<TQRUIImage> image;
        bool pending = false;
        int16 pendingID = 0;
    };
    static TQRUIImage* Set(TSlot& slot, int16 id);
    static int16 IDOf(const TSlot& slot) noexcept;
    static void BoundsOf(const TSlot& slot, TQRRect& bounds) noexcept;

    TSlot fImage;
    TSlot fHitImage;
    float fTransparency = 0;
    uint32 fTransferKind = 0;
    TQRRGB48 fColor = {0, 0, 0};
};
