// The 'CICN' colour icon: a header of four int32 values {flags, width, height, channel count}
// and planes of width x height bytes, rows from the top: red, green, blue and, with more than
// three channels, transparency (0 opaque, 255 transparent). Decoded into 0xAARRGGBB pixels and
// drawn into ports at its own size.
#pragma once

#include "QRRect.h"
#include "QRStream.h"
#include "QRTypes.h"

class TQRPort;

constexpr TQRFourCC kQRTypeColorIcon = 'CICN';

class TQRColorIcon {
public:
    static constexpr int32 kHeaderSize = 16;
    // Header flags of the forms that 'UImg' images share, decoded as images are: packed planes,
    // and a mask, whose coverage becomes black pixels of that alpha.
    static constexpr int32 kPackedPlanes = 0x2;
    static constexpr int32 kOnePlaneForm = 0x4;

    // Empty.
    TQRColorIcon() = default;
    // Reads 'CICN' id through the resource chain and decodes it; IsLoaded tells whether that
    // worked. A missing icon stays empty.
    explicit TQRColorIcon(int16 id);
    TQRColorIcon(const TQRColorIcon&) = delete;
    TQRColorIcon& operator=(const TQRColorIcon&) = delete;
    ~TQRColorIcon();

    // Answers 0; 0x80010024 for a size of 0 or less, or planes that do not fit in the bytes
    // present (or, in the shared forms, any header an image refuses); 0x80010002 without
    // memory. On failure the icon is empty and not loaded.
    int32 Decode(TQRBinaryStream& stream);

    // Draws the icon into a rect of exactly its size, nothing otherwise. Pixels of alpha 0 show
    // what is there, any other alpha draws the pixel fully; dimmed colours move halfway to white.
    void Draw(TQRPort& port, const TQRRect& destination, bool dimmed);
    // Into the rect of the icon's size at the point.
    void DrawAtPoint(TQRPort& port, int32 x, int32 y, bool dimmed);

    int32 GetWidth() const noexcept { return fWidth; }
    int32 GetHeight() const noexcept { return fHeight; }
    // Rows from the top; null while empty.
    const uint32* GetPixels() const noexcept { return fPixels; }
    bool HasAlpha() const noexcept { return fHasAlpha; }
    bool IsLoaded() const noexcept { return fLoaded; }

private:
    void Empty() noexcept;

    int32 fWidth = 0;
    int32 fHeight = 0;
    uint32* fPixels = nullptr;
    bool fHasAlpha = false;
    bool fLoaded = false;
};
