/*
 * Edits a picture resource as two separate 32-bit pictures, the colours and a grey mask in which
 * white is transparent, and joins them only for display, copying and saving. Decoded, imported or
 * resized pixels pass through SplitPixels, which replaces the pictures; RefreshDisplay must follow
 * so that the pixel part gets the new ones. MakeComposite goes the other way and feeds the
 * encoder. Floating pixels are dropped into the picture before it is replaced, encoded or copied.
 * Pastes come from the clipboard as a device-independent bitmap or, failing that, a device bitmap.
 */
#include "VLUIImageEditor.h"

#include "GWColorPart.h"
#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "GWTextPopupPart.h"
#include "QRClipboard.h"
#include "QRColorIcon.h"
#include "QRException.h"
#include "QRMenuBase.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRShimClipboard.h"
#include "QRShimDC.h"
#include "QRStartup.h"
#include "VLDocument.h"
#include "VLPartLookup.h"
#include "VLPixelEditPart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);
constexpr int32 kNewSide = 32;
constexpr uint32 kWhite = 0xFFFFFFFF;
constexpr int64 kMaxDIBHeight = 32767;
constexpr int32 kTableEntries = 256;

[[noreturn]] void Refuse()
{
    QR_THROW(kQRErrInternal);
}

// A picture counts as made only when it was created and has a pixel map; otherwise the pointer is
// left empty, so callers never see a half-made one.
bool NewPicture(int32 width, int32 height, TQRCountedPtr<TQROffscreen>& out)
{
    out.Adopt(QRNewOffscreen(width, height, 32, 0, 0, true, true));
    if (out && out->IsCreated() && out->GetPixelMap())
        return true;
    out.ReleaseAndClear();
    return false;
}

// An 8-bit bitmap through the device context, as the platform draws one: the table copied
// behind a plain 40-byte header, entries past the bitmap's own left black.
bool DrawIndexed(const QRShim::BITMAPINFOHEADER& header, const uint8* table, int32 entries, const uint8* bits,
                 TQROffscreen& picture, int32 width, int32 height)
{
    // The zero fill is what makes the missing table entries black: a bitmap with 16 colours fills
    // 64 bytes of the table, and the other 960 stay zero.
    std::vector<uint8> info(sizeof(QRShim::BITMAPINFOHEADER) + kTableEntries * sizeof(QRShim::RGBQUAD), 0);
    QRShim::BITMAPINFOHEADER plain = header;
    // The source header may be longer than 40 bytes. Its size is reset because the table is placed
    // right behind the short form here, and the colour count is set to match the full table.
    plain.biSize = sizeof plain;
    plain.biClrUsed = kTableEntries;
    std::memcpy(info.data(), &plain, sizeof plain);
    std::memcpy(info.data() + sizeof plain, table, size_t(entries) * sizeof(QRShim::RGBQUAD));
    QRShim::HDC dc = picture.GetDC();
    if (!dc)
        return false;
    // Source and destination have the same size, so nothing is scaled. The sign of the height
    // stays in the copied header, which leaves the row order to the platform.
    const int32 rows = QRShim::StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits,
                                             reinterpret_cast<const QRShim::BITMAPINFO*>(info.data()),
                                             QRShim::DIB_RGB_COLORS, QRShim::SRCCOPY);
    picture.ReleaseDC();
    // Fewer rows than asked for would leave part of the picture undrawn, so that counts as
    // failure.
    if (rows != height)
        return false;
    // The device context may leave the fourth byte as it found it: every index is opaque.
    const TQRPixelMap* map = picture.GetPixelMap();
    for (int32 y = 0; y < height; ++y) {
        uint32* row = map->Row32(y);
        for (int32 x = 0; x < width; ++x)
            row[x] |= kQRAlphaMask;
    }
    return true;
}

} // namespace

// A new resource is 32 by 32 opaque white pixels. The map only wraps the vector, with 128 bytes to
// a row, so the vector has to outlive the write.
void VLNewUIImageData(TQRBinaryStream& stream)
{
    std::vector<uint32> pixels(size_t(kNewSide * kNewSide), kWhite);
    TQRPixelMap map;
    map.Set(pixels.data(), 4 * kNewSide, kNewSide, kNewSide, 32, 32, 4, true, kQRPixelFormatPlain);
    QRWriteImage(stream, map, true);
}

// Throws on a bad header, on a picture that cannot be made and on unreadable pixels. The result is
// emptied first and filled last, and the plane flag is set only on success, so a caller's flag
// survives a refusal.
void VLDecodeUIImage(const uint8* bytes, int32 length, bool& onePlane, TQRCountedPtr<TQROffscreen>& out)
{
    out.ReleaseAndClear();
    TQRResourceStream stream(static_cast<const void*>(bytes), length);
    TQRImageHeader header;
    if (QRReadImageHeader(stream, header) != kQRNoError)
        Refuse();
    TQRCountedPtr<TQROffscreen> picture;
    if (!NewPicture(header.width, header.height, picture))
        Refuse();
    TQRPixelMap& map = *picture->GetPixelMap();
    const int32 result =
        header.IsMask() ? QRReadImageMask(stream, header, map) : QRReadImagePlanes(stream, header, map);
    if (result != kQRNoError)
        Refuse();
    onePlane = header.IsMask();
    out = std::move(picture);
}

void VLEncodeUIImage(const TQRPixelMap& pixels, bool onePlane, TQRBinaryStream& stream)
{
    if (!onePlane) {
        QRWriteImage(stream, pixels, true);
        return;
    }
    // The one-plane form keeps just the top byte of each pixel, rows following each other without
    // padding: 0x80FF0000 is stored as 0x80 and its red is lost.
    std::vector<uint8> coverage(size_t(pixels.width) * size_t(pixels.height));
    size_t i = 0;
    for (int32 y = 0; y < pixels.height; ++y) {
        const uint32* row = pixels.Row32(y);
        for (int32 x = 0; x < pixels.width; ++x)
            coverage[i++] = uint8(row[x] >> 24);
    }
    QRWriteImageMask(stream, coverage.data(), pixels.width, pixels.height);
}

// Reads uncompressed bitmaps of 8, 24 or 32 bits. False means the block was refused or no picture
// could be made, and the result is then empty.
bool VLReadClipboardDIB(const uint8* bytes, size_t size, TQRCountedPtr<TQROffscreen>& out)
{
    out.ReleaseAndClear();
    QRShim::BITMAPINFOHEADER header;
    if (!bytes || size < sizeof header)
        return false;
    // The header is copied out, so the block needs no particular alignment.
    std::memcpy(&header, bytes, sizeof header);
    const int32 depth = header.biBitCount;
    const int64 width = header.biWidth;
    // Widening comes before the absolute value, because the lowest 32-bit height has no positive
    // counterpart in 32 bits.
    const int64 height = std::abs(int64(header.biHeight));
    // The order of the tests matters: the height is bounded before the product is formed, so the
    // 64-bit multiplication cannot overflow.
    if (header.biSize < sizeof header || header.biSize > size || header.biPlanes != 1 ||
        header.biCompression != QRShim::BI_RGB || (depth != 8 && depth != 24 && depth != 32) || width < 1 ||
        height < 1 || height > kMaxDIBHeight || 4 * width * height > kQRImageMaxBytes)
        return false;
    // A colour count of zero stands for the full table of 256. More than that is refused below,
    // since the drawing buffer has room for 256 entries.
    const int64 entries = depth == 8 ? (header.biClrUsed ? int64(header.biClrUsed) : kTableEntries) : 0;
    if (entries > kTableEntries)
        return false;
    // Rows are padded to whole groups of four bytes. Three pixels of 24 bits take 72 bits; 72 + 31
    // = 103, divided by 32 gives 3, so a row is 12 bytes of which 9 are used.
    const int64 stride = (width * depth + 31) / 32 * 4;
    const int64 table = int64(header.biSize);
    const int64 start = table + 4 * entries;
    // This one test covers header, table and all rows, so the loops below need no bounds check of
    // their own.
    if (start + stride * height > int64(size))
        return false;

    TQRCountedPtr<TQROffscreen> picture;
    if (!NewPicture(int32(width), int32(height), picture))
        return false;
    if (depth == 8) {
        if (!DrawIndexed(header, bytes + table, int32(entries), bytes + start, *picture.Get(), int32(width), int32(height)))
            return false;
        out = std::move(picture);
        return true;
    }
    const TQRPixelMap* map = picture->GetPixelMap();
    const bool bottomUp = header.biHeight > 0;
    const int32 bytesPerPixel = depth / 8;
    for (int64 y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first. With 10 rows, row 0 of the
        // picture is then read from stored row 9; a negative height is read in order.
        const uint8* source = bytes + start + stride * (bottomUp ? height - 1 - y : y);
        uint32* row = map->Row32(int32(y));
        for (int64 x = 0; x < width; ++x, source += bytesPerPixel) {
            // Stored order is blue, green, red: the bytes 10 20 30 (hex) become 0xFF302010. A
            // 32-bit bitmap keeps its fourth byte, which has no effect on a pasted image because
            // the composite takes its top byte from the mask.
            const uint32 fourth = depth == 32 ? source[3] : 0xFFu;
            row[x] = fourth << 24 | uint32(source[2]) << 16 | uint32(source[1]) << 8 | source[0];
        }
    }
    out = std::move(picture);
    return true;
}

// ---- The editor window ------------------------------------------------------------------------

namespace {

constexpr uint32 kBlack = 0xFF000000;
constexpr TQRRGB48 kBlackInk = {0, 0, 0};
constexpr TQRRGB48 kWhiteInk = {0xFFFF, 0xFFFF, 0xFFFF};

// A new picture of the size filled with the pixel; 0x80010002 when it cannot be made.
TQRCountedPtr<TQROffscreen> FilledPicture(int32 width, int32 height, uint32 fill)
{
    TQRCountedPtr<TQROffscreen> picture;
    if (!NewPicture(width, height, picture))
        QR_THROW(kQRErrNoMemory);
    const TQRPixelMap& map = *picture->GetPixelMap();
    for (int32 y = 0; y < height; ++y)
        std::fill_n(map.Row32(y), width, fill);
    return picture;
}

// The source's pixels at the destination's top left, cut to it.
void CopyTopLeft(const TQRPixelMap& source, const TQRPixelMap& destination)
{
    const int32 width = std::min(source.width, destination.width);
    for (int32 y = 0; y < std::min(source.height, destination.height); ++y)
        std::copy_n(source.Row32(y), width, destination.Row32(y));
}

TQRCountedPtr<TQROffscreen> PictureOf(const TQRPixelMap& pixels, uint32 fill)
{
    // The copy has the source's own size, so the source's pixels cover the fill completely.
    TQRCountedPtr<TQROffscreen> picture = FilledPicture(pixels.width, pixels.height, fill);
    CopyTopLeft(pixels, *picture->GetPixelMap());
    return picture;
}

bool SameColor(const TQRRGB48& a, const TQRRGB48& b) noexcept
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The pasted pixels as a mask: light is transparent, dark opaque.
void ToMask(const TQRPixelMap& pixels)
{
    for (int32 y = 0; y < pixels.height; ++y) {
        uint32* row = pixels.Row32(y);
        for (int32 x = 0; x < pixels.width; ++x) {
            const uint32 p = row[x];
            // The weights 2, 5 and 1 add up to 8, which the shift divides out, so white stays 255
            // and becomes transparent. Pure red gives 510 >> 3 = 63 and a top byte of 192. Only
            // the top byte is kept, because SplitPixels reads nothing else for a mask.
            const uint32 light = (2 * ((p >> 16) & 0xFF) + 5 * ((p >> 8) & 0xFF) + (p & 0xFF)) >> 3;
            row[x] = (255 - light) << 24;
        }
    }
}

// The clipboard's device bitmap as a picture of its size.
bool ReadClipboardBitmap(QRShim::HANDLE handle, TQRCountedPtr<TQROffscreen>& out)
{
    QRShim::BITMAP bitmap{};
    // A handle that does not describe a bitmap fails here, before its fields are used.
    if (QRShim::GetObject(handle, int32(sizeof bitmap), &bitmap) != int32(sizeof bitmap))
        return false;
    const int64 width = bitmap.bmWidth, height = bitmap.bmHeight;
    if (width < 1 || height < 1 || 4 * width * height > kQRImageMaxBytes)
        return false;
    TQRCountedPtr<TQROffscreen> picture;
    if (!NewPicture(int32(width), int32(height), picture))
        return false;
    QRShim::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = int32(width);
    // The negative height asks for the top row first, which is the order of the picture's own
    // rows.
    info.bmiHeader.biHeight = -int32(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = QRShim::BI_RGB;
    const TQRPixelMap& map = *picture->GetPixelMap();
    // All rows are written in one go from row 0, which relies on the map's rows lying one after
    // another. Rows of 32-bit pixels need no padding.
    const int32 lines = QRShim::GetDIBits(picture->GetDC(), static_cast<QRShim::HBITMAP>(handle), 0, uint32(height),
                                          map.Row32(0), &info, QRShim::DIB_RGB_COLORS);
    picture->ReleaseDC();
    if (lines != int32(height))
        return false;
    out = std::move(picture);
    return true;
}

// The clipboard, open for the program's main window while it lives.
class TOpenClipboard {
public:
    TOpenClipboard() : fOpen(QRShim::OpenClipboard(QRGetMarkerWindow())) {}
    // Closes the clipboard only when this object opened it. Copying is forbidden because a second
    // owner would close it twice.
    ~TOpenClipboard()
    {
        if (fOpen)
            QRShim::CloseClipboard();
    }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;
    bool IsOpen() const noexcept { return fOpen; }

private:
    bool fOpen;
};

} // namespace

// Turns mask grey into coverage, reading the mask's low byte only. Mask 0xFF404040 over image
// 0xFF123456 gives 255 - 64 = 191, so the result is 0xBF123456. White gives 0, black gives 255,
// and the image's own top byte is ignored.
uint32 VLCompositePixel(uint32 mask, uint32 image) noexcept
{
    return (image & kQRColorMask) | (255 - (mask & 0xFF)) << 24;
}

TVLUIImageEditorInterface::TVLUIImageEditorInterface() = default;

TVLUIImageEditorInterface::~TVLUIImageEditorInterface() = default;

void TVLUIImageEditorInterface::Create(TQRCountedPtr<TVLUIImageEditorInterface>& out)
{
    auto* window = new (std::nothrow) TVLUIImageEditorInterface;
    if (!window)
        QR_THROW(kQRErrNoMemory);
    out.Adopt(window);
}

const char* TVLUIImageEditorInterface::GetClassName() const
{
    return kVLUIImageEditorClassName;
}

void TVLUIImageEditorInterface::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    fEditor = VLRequiredPart<TVLPixelEditPart>(*this, kVLPartPixelEditor, kSource, __LINE__);
    fRatio = VLRequiredPart<TGWStaticTextPart>(*this, kVLPartZoomRatio, kSource, __LINE__);
    fInk = VLRequiredPart<TGWColorPart>(*this, kVLPartInkColor, kSource, __LINE__);
    fErase = VLRequiredPart<TGWColorPart>(*this, kVLPartEraseColor, kSource, __LINE__);
    fWidth = VLRequiredPart<TGWEditTextPart>(*this, kVLPartImageWidth, kSource, __LINE__);
    fHeight = VLRequiredPart<TGWEditTextPart>(*this, kVLPartImageHeight, kSource, __LINE__);
    // The popups show the tool and the display the window starts with.
    const std::pair<TQRFourCC, TQRFourCC> choices[] = {{kVLPartToolChoice, kVLToolCodes[0]},
                                                       {kVLPartDisplayChoice, fDisplayMode}};
    // The popups are optional, unlike the parts above: a missing one, or one of another class, is
    // passed over.
    for (const auto& [popupID, code] : choices)
        if (IGWPart* found = FindPartByID(popupID))
            if (auto* popup = dynamic_cast<TGWTextPopupPart*>(found->GetLeafPart()))
                popup->SetAction(int32(code), false);
    fEditor->SetTool(fTool);
    // The ratio text is taken from the part's present zoom, since it is otherwise updated only by
    // zoom messages.
    ShowRatio(fEditor->GetZoom());
}

// Parts, document and pictures are let go before the base class detaches. Later calls can tell
// from the empty editor pointer that the window is no longer in use.
void TVLUIImageEditorInterface::Detach()
{
    fEditor = nullptr;
    fRatio = nullptr;
    fInk = nullptr;
    fErase = nullptr;
    fWidth = nullptr;
    fHeight = nullptr;
    fDocument = nullptr;
    fImage = nullptr;
    fMask = nullptr;
    TVLEditorWindow::Detach();
}

// The pixel part keeps the undo steps, so its history answers for the window while the part is
// there; after Detach the base class answers.
const TGWCommandHandler& TVLUIImageEditorInterface::GetEditHistory()
{
    if (fEditor)
        return *fEditor.Get();
    return TVLEditorWindow::GetEditHistory();
}

void TVLUIImageEditorInterface::SetResourceData(const uint8* data, int32 size)
{
    bool onePlane = false;
    TQRCountedPtr<TQROffscreen> decoded;
    // Decoding comes first and throws on bad data, so a refused resource leaves the present
    // pictures and the chosen form untouched.
    VLDecodeUIImage(data, size, onePlane, decoded);
    DropFloatingPixels();
    SplitPixels(*decoded->GetPixelMap(), kVLDisplayComposite);
    fOnePlane = onePlane;
    RefreshDisplay();
    // In the mask display these colours mean opaque and transparent, as the mask reads black as
    // covered and white as clear.
    fEditor->SetInkColor(kBlackInk);
    fEditor->SetEraseColor(kWhiteInk);
}

// Encodes the composite in the form chosen by the user. Without both pictures, or when composing
// or encoding fails, the answer is null and the size stays 0.
uint8* TVLUIImageEditorInterface::GetResourceData(int32& size)
{
    size = 0;
    if (!fImage || !fMask)
        return nullptr;
    DropFloatingPixels();
    TQRCountedPtr<TQROffscreen> composite;
    TQRResourceStream stream;
    try {
        MakeComposite(composite);
        VLEncodeUIImage(*composite->GetPixelMap(), fOnePlane, stream);
    } catch (const TQRException&) {
        return nullptr;
    }
    if (stream.HasError())
        return nullptr;
    // The length is taken before the stream gives up its data, and is reported only together with
    // a block.
    const int32 written = stream.GetPosition();
    uint8* block = stream.DetachData();
    if (block)
        size = written;
    ClearHistory();
    return block;
}

void TVLUIImageEditorInterface::DropFloatingPixels()
{
    // No undo step: the picture is about to be replaced or encoded, and the lift's own step
    // stays undoable.
    if (fEditor && fEditor->HasFloating()) {
        // The pixels are put down into the picture before the floating state is discarded; the
        // other way round they would be lost.
        fEditor->DropFloating(false);
        fEditor->DiscardFloating();
    }
}

// ---- The pictures -----------------------------------------------------------------------------

void TVLUIImageEditorInterface::MakeComposite(TQRCountedPtr<TQROffscreen>& out)
{
    if (!fImage)
        QR_THROW(kQRErrInternal);
    const TQRPixelMap& image = *fImage->GetPixelMap();
    TQRCountedPtr<TQROffscreen> composite = PictureOf(image, kBlack);
    const TQRPixelMap& pixels = *composite->GetPixelMap();
    const TQRPixelMap* mask = fMask ? fMask->GetPixelMap() : nullptr;
    for (int32 y = 0; y < pixels.height; ++y) {
        uint32* row = pixels.Row32(y);
        // Where the mask is absent or smaller than the image, the pixel comes out opaque.
        const uint32* masks = mask && y < mask->height ? mask->Row32(y) : nullptr;
        for (int32 x = 0; x < pixels.width; ++x)
            row[x] = masks && x < mask->width ? VLCompositePixel(masks[x], row[x]) : (row[x] | kQRAlphaMask);
    }
    out = std::move(composite);
}

// The target says what the pixels mean: colours, coverage or both. A picture that is not a target
// keeps its contents and is only brought to the new size. Nothing is displayed or counted here;
// callers do that.
void TVLUIImageEditorInterface::SplitPixels(const TQRPixelMap& pixels, TQRFourCC target)
{
    const bool image = target == kVLDisplayComposite || target == kVLDisplayImage;
    const bool mask = target == kVLDisplayComposite || target == kVLDisplayMask;
    // Both pictures are made before either is replaced.
    TQRCountedPtr<TQROffscreen> newImage = fImage;
    TQRCountedPtr<TQROffscreen> newMask = fMask;
    if (image)
        newImage = PictureOf(pixels, kBlack);
    if (mask) {
        newMask = FilledPicture(pixels.width, pixels.height, kWhite);
        const TQRPixelMap& map = *newMask->GetPixelMap();
        for (int32 y = 0; y < pixels.height; ++y) {
            const uint32* from = pixels.Row32(y);
            uint32* to = map.Row32(y);
            for (int32 x = 0; x < pixels.width; ++x) {
                // The inverse of VLCompositePixel: a top byte of 0x40 gives 255 - 64 = 191 and the
                // grey 0xFFBFBFBF, from which composing recovers 0x40.
                const uint32 cover = 255 - (from[x] >> 24);
                to[x] = kQRAlphaMask | cover << 16 | cover << 8 | cover;
            }
        }
    }
    // The other picture follows the new size: an opaque mask, a white image.
    auto fit = [&](TQRCountedPtr<TQROffscreen>& picture, uint32 fill) {
        // A picture that already fits is kept as the same object, not copied.
        if (picture && picture->GetWidth() == pixels.width && picture->GetHeight() == pixels.height)
            return;
        TQRCountedPtr<TQROffscreen> fitted = FilledPicture(pixels.width, pixels.height, fill);
        if (picture)
            CopyTopLeft(*picture->GetPixelMap(), *fitted->GetPixelMap());
        picture = std::move(fitted);
    };
    // A fill of 0 has a low byte of 0, which composing turns into full coverage. When a 32 by 32
    // image is pasted over a 16 by 16 one, the old mask stays at the top left and the rest is
    // opaque.
    if (!mask)
        fit(newMask, 0);
    if (!image)
        fit(newImage, kWhite);
    // Nothing from here on can fail for want of memory, so image and mask change together or not
    // at all.
    fImage = std::move(newImage);
    fMask = std::move(newMask);
}

// Needed after SplitPixels, because the pixel part still holds the replaced picture until
// SetDisplayMode hands it the new one. The size fields then follow the image.
void TVLUIImageEditorInterface::RefreshDisplay()
{
    SetDisplayMode(fDisplayMode);
    if (fImage) {
        fWidth->SetIntValue(fImage->GetWidth());
        fHeight->SetIntValue(fImage->GetHeight());
    }
}

void TVLUIImageEditorInterface::SetDisplayMode(TQRFourCC mode)
{
    // A code that is none of the three displays is ignored and the current one stays.
    if (mode != kVLDisplayComposite && mode != kVLDisplayImage && mode != kVLDisplayMask)
        return;
    // Floating pixels belong to the picture now shown, so they are put down before the part
    // receives another.
    DropFloatingPixels();
    fDisplayMode = mode;
    const bool composite = mode == kVLDisplayComposite;
    TQRCountedPtr<TQROffscreen> shown = mode == kVLDisplayMask ? fMask : fImage;
    // The composite is a separate picture that nothing splits back into image and mask, which is
    // why the part is made view-only for it.
    if (composite && fImage)
        MakeComposite(shown);
    fEditor->SetViewOnly(composite);
    fEditor->SetImage(shown.Get());
    // The chosen tool stays in fTool while the composite is shown, so the image and mask displays
    // get it back.
    fEditor->SetTool(composite ? kVLPixelToolNone : fTool);
}

// Cuts or extends at the right and bottom; the top left corner stays in place. False leaves image
// and mask as they were, apart from floating pixels already put down. The caller refreshes the
// display and counts the change.
bool TVLUIImageEditorInterface::ResizeImage(int32 width, int32 height)
{
    if (width < 1 || height < 1 || 4 * int64(width) * int64(height) > kQRImageMaxBytes || !fImage)
        return false;
    DropFloatingPixels();
    try {
        // The fill is opaque white, so going from 32 to 40 columns adds 8 that are white in the
        // image and covered in the mask.
        TQRCountedPtr<TQROffscreen> resized = FilledPicture(width, height, kWhite);
        TQRCountedPtr<TQROffscreen> composite;
        // Going through the composite resizes both pictures in one split. Colours under
        // transparent pixels survive, because composing keeps the colour bits whatever the
        // coverage.
        MakeComposite(composite);
        CopyTopLeft(*composite->GetPixelMap(), *resized->GetPixelMap());
        SplitPixels(*resized->GetPixelMap(), kVLDisplayComposite);
    } catch (const TQRException&) {
        return false;
    }
    return true;
}

// ---- Clipboard and import ---------------------------------------------------------------------

void TVLUIImageEditorInterface::CopyToClipboard()
{
    if (!fImage)
        return;
    DropFloatingPixels();
    // What is copied follows the display: the mask as grey, the image without its mask, or the two
    // joined.
    TQRCountedPtr<TQROffscreen> picture = fDisplayMode == kVLDisplayMask ? fMask : fImage;
    if (fDisplayMode == kVLDisplayComposite)
        MakeComposite(picture);
    // A clipboard that cannot be opened or a picture that cannot be copied leaves it as it was.
    QRShim::HWND owner = nullptr;
    QRPutClipboardImage(*picture.Get(), owner);
}

void TVLUIImageEditorInterface::PasteFromClipboard()
{
    TQRCountedPtr<TQROffscreen> pasted;
    {
        // The inner block closes the clipboard before the pictures are changed, so it is not held
        // during that work.
        TOpenClipboard clipboard;
        if (!clipboard.IsOpen())
            return;
        auto* block = static_cast<QRShim::HGLOBAL>(QRShim::GetClipboardData(QRShim::CF_DIB));
        // The handle belongs to the clipboard, so it is unlocked but not freed. A missing block or
        // a failed lock leads on to the device bitmap below.
        if (const void* bytes = block ? QRShim::GlobalLock(block) : nullptr) {
            VLReadClipboardDIB(static_cast<const uint8*>(bytes), QRShim::GlobalSize(block), pasted);
            QRShim::GlobalUnlock(block);
        }
        if (!pasted) {
            if (QRShim::HANDLE bitmap = QRShim::GetClipboardData(QRShim::CF_BITMAP))
                ReadClipboardBitmap(bitmap, pasted);
        }
    }
    // When neither format could be read, nothing is replaced and no change is counted.
    if (!pasted)
        return;
    DropFloatingPixels();
    const TQRPixelMap& pixels = *pasted->GetPixelMap();
    // With the mask shown, the pasted brightness becomes the mask. In both other displays the
    // pasted colours replace the image, and the mask only follows its size.
    if (fDisplayMode == kVLDisplayMask) {
        ToMask(pixels);
        SplitPixels(pixels, kVLDisplayMask);
    } else {
        SplitPixels(pixels, kVLDisplayImage);
    }
    RefreshDisplay();
    CountChange(kVLCmdUIImageChanged);
}

// Null when there is no document or it is of another class; the import then looks only among the
// program's resources.
TQRResourceFile* TVLUIImageEditorInterface::DocumentFile() const
{
    auto* document = dynamic_cast<TVLDocument*>(fDocument.Get());
    return document ? document->GetRoot().GetResourceFile() : nullptr;
}

bool TVLUIImageEditorInterface::AskCICNID(int16& id)
{
    TQRCountedPtr<TGetCICNResIDDialog> dialog;
    VLLoadOwnPart(kVLGetCICNDialogClassName, 'Dlog', kVLGetCICNDialogID, dialog, kSource, __LINE__);
    id = dialog->GetResID();
    return id != 0;
}

// Replaces both pictures by a colour icon. Leaving the dialog without a number, or naming an icon
// found nowhere, ends quietly; an icon that cannot be decoded throws.
void TVLUIImageEditorInterface::ImportCICN()
{
    int16 id = 0;
    if (!AskCICNID(id) || id == 0)
        return;
    // The document's own icon before the program's icons of the same id.
    TQRResource* resource = nullptr;
    if (TQRResourceFile* file = DocumentFile())
        file->GetResource(kQRTypeColorIcon, id, &resource, true);
    if (!resource)
        QRGetResource(kQRTypeColorIcon, id, &resource, true);
    if (!resource)
        return;
    // Decoded aside: a refused icon leaves the pictures as they are.
    TQRColorIcon icon;
    int32 result = kQRErrInternal;
    {
        TQRResourceStream stream(static_cast<const void*>(resource->data), resource->size);
        result = icon.Decode(stream);
    }
    // The resource is given back before the result is tested, so the refusal below does not keep
    // it.
    resource->Release();
    if (result != kQRNoError || !icon.GetPixels())
        Refuse();
    TQRPixelMap pixels;
    // The map points into the icon's own pixels, so the icon has to live until SplitPixels has
    // copied them. The const is cast away only to fit the map; the split just reads.
    pixels.Set(const_cast<uint32*>(icon.GetPixels()), 4 * icon.GetWidth(), icon.GetWidth(), icon.GetHeight(), 32, 32, 4,
               true, kQRPixelFormatPlain);
    DropFloatingPixels();
    // The icon's top bytes become the mask, its colours the image.
    SplitPixels(pixels, kVLDisplayComposite);
    RefreshDisplay();
    CountChange(kVLCmdUIImageChanged);
}

// ---- Messages and commands --------------------------------------------------------------------

void TVLUIImageEditorInterface::ShowRatio(float zoom)
{
    char text[32];
    if (zoom >= 1)
        std::snprintf(text, sizeof text, "%d:1", int32(zoom));
    else
        std::snprintf(text, sizeof text, "1:%d", int32(1 / zoom));
    fRatio->SetText(TQRString31(text));
}

// Answers true when the sender is one of this window's controls and was dealt with; otherwise
// HandleMessage passes the message to the base class.
bool TVLUIImageEditorInterface::HandleActivated(TGWLeafPart& sender)
{
    const TQRFourCC id = sender.GetID();
    if (id == kVLPartDisplayChoice || id == kVLPartToolChoice) {
        auto* popup = dynamic_cast<TGWTextPopupPart*>(&sender);
        if (!popup)
            return false;
        const TQRFourCC code = TQRFourCC(popup->GetActionValue());
        if (id == kVLPartDisplayChoice) {
            SetDisplayMode(code);
            return true;
        }
        // Tool numbers are positions in the code table plus one, so the third code selects tool 3.
        // An unknown code leaves the current tool.
        const auto* found = std::find(std::begin(kVLToolCodes), std::end(kVLToolCodes), code);
        if (found != std::end(kVLToolCodes))
            fTool = int32(found - std::begin(kVLToolCodes)) + 1;
        fEditor->SetTool(fTool);
        return true;
    }
    if (&sender == fInk.Get() || &sender == fErase.Get()) {
        TQRRGB48 color;
        static_cast<TGWColorPart&>(sender).GetColorValue(color);
        // A colour the part already has is not set again, since the part's own colour messages
        // also write to these two controls.
        if (&sender == fInk.Get() && !SameColor(color, fEditor->GetInkColor()))
            fEditor->SetInkColor(color);
        else if (&sender == fErase.Get() && !SameColor(color, fEditor->GetEraseColor()))
            fEditor->SetEraseColor(color);
        return true;
    }
    if (&sender == fWidth.Get() || &sender == fHeight.Get()) {
        if (!fImage)
            return true;
        // Only the field that was activated is read; the other side comes from the image, so a
        // number still being typed there has no effect.
        const bool width = &sender == fWidth.Get();
        const int32 w = width ? fWidth->GetIntValue() : fImage->GetWidth();
        const int32 h = width ? fImage->GetHeight() : fHeight->GetIntValue();
        // A refused size puts the image's real one back into the field, so the field does not show
        // a size the picture lacks.
        if (ResizeImage(w, h)) {
            RefreshDisplay();
            CountChange(kVLCmdUIImageChanged);
        } else {
            (width ? fWidth : fHeight)->SetIntValue(width ? fImage->GetWidth() : fImage->GetHeight());
        }
        return true;
    }
    return false;
}

// The pixel part's messages are sorted out first, then control activations; what neither takes
// goes to the base class.
bool TVLUIImageEditorInterface::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (fEditor && sender == static_cast<IGWHandler*>(fEditor.Get())) {
        switch (type) {
        case kVLMsgPixelChanged: CountChange(kVLCmdUIImageChanged); return true;
        // An undone pixel edit is passed on under the undo command, not as one more change.
        case kVLMsgPixelUndone: CountChange(kGWCmdUndo); return true;
        case kVLMsgPixelInkColor:
        case kVLMsgPixelEraseColor:
            // A message without a colour changes nothing but still counts as handled.
            if (data)
                (type == kVLMsgPixelInkColor ? fInk : fErase)->SetValue(data, kGWTypeColor, true, false);
            return true;
        case kVLMsgPixelZoom:
            if (data)
                ShowRatio(*static_cast<const float*>(data));
            return true;
        default: break;
        }
    }
    if (type == kGWMsgActivated) {
        // A sender that is absent or not a leaf part gives null here and falls through to the base
        // class.
        auto* part = dynamic_cast<TGWLeafPart*>(sender);
        if (part && HandleActivated(*part))
            return true;
    }
    return TVLEditorWindow::HandleMessage(type, sender, data);
}

void TVLUIImageEditorInterface::SetupMenus()
{
    QREnableMenuCommand(kGWCmdCopy, true);
    QREnableMenuCommand(kGWCmdPaste, true);
    QREnableMenuCommand(kVLCmdUIImageNone, true);
    QREnableMenuCommand(kVLCmdImportCICN, true);
    // The two form commands show opposite marks from one flag, so exactly one of them is checked.
    QREnableCheckMenuCommand(kVLCmdColorForm, true, !fOnePlane);
    QREnableCheckMenuCommand(kVLCmdOnePlaneForm, true, fOnePlane);
    TVLEditorWindow::SetupMenus();
}

bool TVLUIImageEditorInterface::DoCommand(int32 command)
{
    switch (command) {
    case kGWCmdCopy: CopyToClipboard(); return true;
    case kGWCmdPaste: PasteFromClipboard(); return true;
    case kVLCmdUIImageNone: return true;
    case kVLCmdImportCICN: ImportCICN(); return true;
    case kVLCmdColorForm:
    case kVLCmdOnePlaneForm: {
        const bool onePlane = command == kVLCmdOnePlaneForm;
        // The saved form is the user's choice, and so a change.
        if (onePlane != fOnePlane) {
            // Only the flag changes; image and mask stay whole. Colours are left out when the
            // one-plane form is encoded, so switching back before saving loses nothing.
            fOnePlane = onePlane;
            CountChange(kVLCmdUIImageChanged);
        }
        return true;
    }
    default: return TVLEditorWindow::DoCommand(command);
    }
}

// ---- The import dialog ------------------------------------------------------------------------

TGetCICNResIDDialog::~TGetCICNResIDDialog() = default;

void TGetCICNResIDDialog::Create(TQRCountedPtr<TGetCICNResIDDialog>& out)
{
    auto* dialog = new (std::nothrow) TGetCICNResIDDialog;
    if (!dialog)
        QR_THROW(kQRErrNoMemory);
    out.Adopt(dialog);
}

const char* TGetCICNResIDDialog::GetClassName() const
{
    return kVLGetCICNDialogClassName;
}

// Runs the dialog and answers the number, or 0 when it was left without one. A typed 0 looks the
// same, and the import treats both as nothing chosen.
int16 TGetCICNResIDDialog::GetResID()
{
    const TQRCountedPtr<TGWEditTextPart> field = VLRequiredPart<TGWEditTextPart>(*this, kVLPartCICNID, kSource, __LINE__);
    int16 id = 0;
    // Clamping comes before narrowing: 40000 becomes 32767, where a bare cast would wrap to -25536
    // and name another icon.
    if (RunModalDiscard())
        id = int16(std::clamp(field->GetIntValue(), -32768, 32767));
    CloseDialog();
    return id;
}

// ---- The editor and its descriptor ------------------------------------------------------------

TVLUIImageEditor::TVLUIImageEditor(TVLDBResource& entry, const TQRString& title, TGWOwner* document)
    : TVLEditor(&entry), fDocument(document)
{
    fTitle.Assign(title);
}

void TVLUIImageEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    TQRCountedPtr<TVLUIImageEditorInterface> window;
    VLLoadOwnPart(kVLUIImageEditorClassName, 'Wind', kVLUIImageWindowID, window, kSource, __LINE__);
    window->SetTitleText(fTitle);
    // The window needs the document for the icon import, which searches the document's resource
    // file before the program's.
    window->SetDocumentFile(fDocument.Get());
    out = window.Get();
}

TVLUIImageEditorDescriptor::TVLUIImageEditorDescriptor() : TVLEditorDescriptor(kQRTypeUIImage) {}

// Unlike saving, which answers null, a failure here throws; the size is set only once there is a
// block.
uint8* TVLUIImageEditorDescriptor::NewResourceData(int32& size)
{
    TQRResourceStream stream;
    VLNewUIImageData(stream);
    const int32 written = stream.GetPosition();
    uint8* block = stream.HasError() ? nullptr : stream.DetachData();
    if (!block)
        QR_THROW(kQRErrNoMemory);
    size = written;
    return block;
}

void TVLUIImageEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                            TQRCountedPtr<TVLEditor>& out)
{
    TQRCountedPtr<TGWOwner> previous(GetCurrentOwner());
    // The editor is constructed with its document as the current owner.
    SetCurrentOwner(owner);
    auto* editor = new (std::nothrow) TVLUIImageEditor(entry, title, owner);
    // The former owner is put back before the memory test, so running out of memory does not leave
    // the document as the current owner.
    SetCurrentOwner(previous.Get());
    if (!editor)
        QR_THROW(kQRErrNoMemory);
    out.Adopt(editor);
}

void VLRegisterUIImageEditorParts()
{
    GWRegisterPart<TVLUIImageEditorInterface>(kVLUIImageEditorClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLUIImageEditorClassName, true);
    GWRegisterPart<TGetCICNResIDDialog>(kVLGetCICNDialogClassName, false);
    GWRegisterSubstitute<TGWDialogoidPart>(kVLGetCICNDialogClassName, true);
    GWRegisterPart<TVLPixelEditPart>(kVLPixelEditPartClassName);
}
