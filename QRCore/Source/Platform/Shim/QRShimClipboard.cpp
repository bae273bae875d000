/*
 * Emulates the Windows clipboard and its global memory blocks inside the shim's state and mirrors
 * text to the back end. Blocks are byte vectors found by handle, and the clipboard maps a format
 * to a block or a bitmap. Opening it, or asking for a format or the owner, first compares the
 * system's text with what was last mirrored; a difference replaces the stored formats. A program
 * opens, then empties and sets or gets, then closes.
 */
#include "QRShimClipboard.h"

#include "QRCodePage.h"
#include "QRException.h"
#include "QRShimState.h"
#include "QRString.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace QRShim {

namespace {

TQRShimClipboard& Board()
{
    return QRShimState().clipboard;
}

std::vector<uint8>* Block(HGLOBAL block)
{
    auto& blocks = Board().blocks;
    auto it = blocks.find(block);
    return it == blocks.end() ? nullptr : &it->second;
}

// What the text formats hold: native bytes up to a zero, CR LF at line ends. Other programs
// get UTF-8 with LF.
std::string ToSystem(const std::vector<uint8>& native)
{
    size_t length = 0;
    while (length < native.size() && native[length])
        ++length;
    std::string text;
    // Drops the CR of a CR LF pair alone; a CR on its own stays.
    for (size_t i = 0; i < length; ++i)
        if (!(native[i] == '\r' && i + 1 < length && native[i + 1] == '\n'))
            text += char(native[i]);
    return QRShimNativeToUTF8(text);
}

// What another program put: what the code page cannot hold is left out.
std::vector<uint8> FromSystem(const std::string& utf8)
{
    TQRHeapString native;
    QRUTF8ToNativeDropping(utf8.data(), int32(utf8.size()), native);
    std::vector<uint8> text;
    for (int32 i = 0; i < native.GetByteLength(); ++i) {
        uint8 c = uint8(native.Buffer()[i]);
        // Adds a CR where an LF lacks one, so existing pairs are not doubled. The three bytes a,
        // LF, b become five: a, CR, LF, b and the closing zero.
        if (c == '\n' && (text.empty() || text.back() != '\r'))
            text.push_back('\r');
        text.push_back(c);
    }
    text.push_back(0);
    return text;
}

void FreeData(UINT format, void* data)
{
    // A bitmap is a drawing object and the other formats are memory blocks, so each needs its own
    // release call.
    if (format == CF_BITMAP)
        DeleteObject(static_cast<HBITMAP>(data));
    else
        GlobalFree(static_cast<HGLOBAL>(data));
}

void ClearStore(TQRShimClipboard& board)
{
    std::map<UINT, void*> formats;
    // Emptied before anything is freed, so the board does not list dead handles.
    formats.swap(board.formats);
    for (const auto& [format, data] : formats)
        FreeData(format, data);
}

void Mirror(const std::string& utf8)
{
    // Remembered even without a back end: TakeForeignText compares against it, and without it
    // would take the program's own text for foreign.
    Board().mirrored = utf8;
    if (TQRShimBackEnd* backEnd = QRShimState().backEnd)
        backEnd->SetClipboardText(utf8);
}

// Text that differs from what the program last gave the system is another program's: it
// takes the place of what the store holds.
void TakeForeignText()
{
    TQRShimBackEnd* backEnd = QRShimState().backEnd;
    std::string text;
    TQRShimClipboard& board = Board();
    if (!backEnd || !backEnd->GetClipboardText(text) || text == board.mirrored)
        return;
    board.mirrored = text;
    ClearStore(board);
    // Set before the empty test, so another program that clears the text also takes the ownership.
    board.owner = kQRForeignClipboardOwner;
    if (text.empty())
        return;
    std::vector<uint8> native = FromSystem(text);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, native.size())) {
        *Block(block) = std::move(native);
        board.formats[CF_TEXT] = block;
    }
}

} // namespace

TQRShimClipboard::~TQRShimClipboard()
{
    // The blocks go with the map; bitmaps belong to the drawing objects.
    for (const auto& [format, data] : formats)
        if (format == CF_BITMAP)
            DeleteObject(static_cast<HBITMAP>(data));
}

// Ignores the flags and fills the block with zeros. Running out of memory or an impossible size
// gives null instead of an exception.
HGLOBAL GlobalAlloc(UINT, size_t bytes)
{
    HGLOBAL block = reinterpret_cast<HGLOBAL>(QRShimNewHandleValue());
    try {
        Board().blocks.emplace(block, std::vector<uint8>(bytes));
    } catch (const TQRException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
    return block;
}

void* GlobalLock(HGLOBAL block)
{
    std::vector<uint8>* bytes = Block(block);
    return bytes ? bytes->data() : nullptr;
}

bool GlobalUnlock(HGLOBAL block)
{
    // Locks are not counted: this just tells whether the block exists, and GlobalFree does not
    // wait for an unlock.
    return Block(block) != nullptr;
}

size_t GlobalSize(HGLOBAL block)
{
    std::vector<uint8>* bytes = Block(block);
    return bytes ? bytes->size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    // Null means success; an unknown handle comes back unchanged.
    return Board().blocks.erase(block) ? nullptr : block;
}

bool OpenClipboard(HWND hwnd)
{
    TQRShimClipboard& board = Board();
    if (board.open)
        return false;
    // GetClipboardData does not look at the system itself, so foreign text has to be fetched on
    // opening.
    TakeForeignText();
    board.open = true;
    board.openedBy = hwnd;
    return true;
}

bool CloseClipboard()
{
    return std::exchange(Board().open, false);
}

bool EmptyClipboard()
{
    TQRShimClipboard& board = Board();
    if (!board.open)
        return false;
    ClearStore(board);
    board.owner = board.openedBy;
    // The system's clipboard holds text only: an image leaves it empty.
    Mirror("");
    return true;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    TQRShimClipboard& board = Board();
    // After a null return the caller still owns the data; otherwise the clipboard does and frees
    // it when it is replaced or emptied.
    if (!board.open || !data || (format != CF_TEXT && format != CF_DIB && format != CF_BITMAP))
        return nullptr;
    auto it = board.formats.find(format);
    // Setting the same handle again must not free it, as it stays in the store.
    if (it != board.formats.end() && it->second != data)
        FreeData(format, it->second);
    board.formats[format] = data;
    if (format == CF_TEXT) {
        std::vector<uint8>* bytes = Block(static_cast<HGLOBAL>(data));
        Mirror(bytes ? ToSystem(*bytes) : std::string());
    }
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    TQRShimClipboard& board = Board();
    auto it = board.formats.find(format);
    return board.open && it != board.formats.end() ? it->second : nullptr;
}

bool IsClipboardFormatAvailable(UINT format)
{
    TakeForeignText();
    return Board().formats.count(format) != 0;
}

HWND GetClipboardOwner()
{
    TakeForeignText();
    return Board().owner;
}

} // namespace QRShim
