/*
 * Passes plain text and 32-bit images between the program and the Windows clipboard, and answers
 * which of the two kinds is there. Reading or writing data goes through a scoped opener, so each
 * early return closes the clipboard again, while the availability checks need no opening. A write
 * empties the clipboard before it offers its data, and an image is offered in up to two forms
 * built from the same pixel map. The text and image transfers report the clipboard's owner window
 * to the caller.
 */
#include "QRClipboard.h"

#include "QRException.h"
#include "QROffscreen.h"
#include "QRShimClipboard.h"
#include "QRShimPaint.h"
#include "QRStartup.h"

#include <cstring>

using namespace QRShim;

namespace {

// Opens the clipboard for the main window and closes it again on the way out.
class TOpenClipboard {
public:
    TOpenClipboard() : fOpen(OpenClipboard(QRGetMarkerWindow())) {}
    ~TOpenClipboard()
    {
        if (fOpen)
            CloseClipboard();
    }
    TOpenClipboard(const TOpenClipboard&) = delete;
    TOpenClipboard& operator=(const TOpenClipboard&) = delete;

    // False when the clipboard could not be opened; the destructor then leaves it alone.
    bool IsOpen() const { return fOpen; }

private:
    bool fOpen;
};

// The image as a device-independent bitmap: the header, then the rows from the last to the
// first, each the offscreen's 32-bit pixels as they are. Null when the block cannot be had.
HGLOBAL ImageBlock(const TQRPixelMap& map)
{
    // Compared before it is multiplied by 4, so that no size can overflow.
    if (int64(map.width) * int64(map.height) > (kQRClipboardImageLimit - kQRClipboardImageHeaderSize) / 4)
        return nullptr;
    // Bytes of pixels without row padding: a map of 100 by 50 gives 20000.
    int64 pixels = int64(map.width) * int64(map.height) * 4;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE,
                                size_t(kQRClipboardImageHeaderSize + pixels));
    auto* bytes = static_cast<uint8*>(GlobalLock(block));
    if (!bytes)
        return nullptr;
    BITMAPINFOHEADER header = {uint32(kQRClipboardImageHeaderSize),
                               map.width,
                               map.height,
                               1,
                               32,
                               BI_RGB,
                               uint32(pixels),
                               kQRClipboardImageResolution,
                               kQRClipboardImageResolution,
                               0,
                               0};
    std::memcpy(bytes, &header, sizeof header);
    uint8* row = bytes + kQRClipboardImageHeaderSize;
    // A positive height in the header means bottom row first, so a map of 3 rows is copied as rows
    // 2, 1, 0. Copying width * 4 bytes drops whatever padding the map's rows have.
    for (int32 y = map.height - 1; y >= 0; --y, row += size_t(map.width) * 4)
        std::memcpy(row, map.Row(y), size_t(map.width) * 4);
    GlobalUnlock(block);
    return block;
}

// The image as a bitmap of the screen, made from the offscreen's rows; null when it cannot
// be made.
HBITMAP ScreenBitmap(const TQRPixelMap& map)
{
    // The bitmap call takes 32-bit rows that follow each other without gaps, so a map with padded
    // rows is refused.
    if (map.rowBytes != map.width * 4)
        return nullptr;
    BITMAPINFO info = {};
    // A negative height tells Windows that the first row in memory is the top one.
    info.bmiHeader = {40, map.width, map.topDown ? -map.height : map.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return CreateDIBitmap(GetDC(nullptr), &info.bmiHeader, CBM_INIT, map.data, &info, DIB_RGB_COLORS);
}

} // namespace

int32 QRGetClipboardOwner(HWND& owner)
{
    owner = GetClipboardOwner();
    return kQRNoError;
}

int32 QRFindClipboardFlavor(const TQRArray<TQRFourCC>& flavors, TQRFourCC& out)
{
    // The caller's order decides: the first text or image flavor in the list wins, whatever the
    // clipboard holds.
    for (uint32 i = 0; i < flavors.GetCount(); ++i)
        if (flavors[i] == kQRFlavorText || flavors[i] == kQRFlavorImage) {
            out = flavors[i];
            return kQRNoError;
        }
    return kQRErrClipboard;
}

bool QRClipboardHasText()
{
    return IsClipboardFormatAvailable(CF_TEXT);
}

bool QRClipboardHasImage()
{
    return IsClipboardFormatAvailable(CF_DIB);
}

int32 QRGetClipboardText(TQRString& out, HWND& owner)
{
    TOpenClipboard clipboard;
    // The block stays the clipboard's property, so it is unlocked after the copy but not freed.
    HGLOBAL block = clipboard.IsOpen() ? static_cast<HGLOBAL>(GetClipboardData(CF_TEXT)) : nullptr;
    const auto* text = static_cast<const char*>(GlobalLock(block));
    if (!text)
        return kQRErrClipboard;
    size_t size = GlobalSize(block);
    // The block can be larger than its text, so the length ends at the first zero byte, or at the
    // block's size when there is none.
    out.AssignBytes(text, int32(strnlen(text, size)));
    GlobalUnlock(block);
    owner = GetClipboardOwner();
    return kQRNoError;
}

int32 QRPutClipboardText(const TQRString& text, HWND& owner)
{
    TOpenClipboard clipboard;
    if (!clipboard.IsOpen())
        return kQRErrClipboard;
    EmptyClipboard();
    // Asked after the emptying, since that is what makes the opening window the owner.
    owner = GetClipboardOwner();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size_t(text.GetByteLength()) + 1);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes)
        return kQRErrNoMemory;
    std::memcpy(bytes, text.Buffer(), size_t(text.GetByteLength()));
    GlobalUnlock(block);
    // Once the clipboard accepts the block the system owns it, so it must not be freed here.
    SetClipboardData(CF_TEXT, block);
    return kQRNoError;
}

int32 QRPutClipboardImage(TQROffscreenBase& offscreen, HWND& owner)
{
    TOpenClipboard clipboard;
    if (!clipboard.IsOpen())
        return kQRErrClipboard;
    EmptyClipboard();
    owner = GetClipboardOwner();
    const TQRPixelMap* map = offscreen.GetPixelMap();
    if (!map || !map->valid || map->depth != 32)
        return kQRErrNoMemory;
    HGLOBAL block = ImageBlock(*map);
    HBITMAP bitmap = ScreenBitmap(*map);
    // One form is enough to go on; the error is for when neither could be made.
    if (!block && !bitmap)
        return kQRErrNoMemory;
    if (bitmap)
        SetClipboardData(CF_BITMAP, bitmap);
    if (block)
        SetClipboardData(CF_DIB, block);
    return kQRNoError;
}
