// The 'MENU' and 'CMNU' codec of the menu editor. A 14-byte header {id, width, height,
// procedure id, filler, enable flags}, the title as a counted string, then per item a counted
// text, its icon, key, mark and style bytes and, for 'CMNU' only, a pad byte when the offset is
// odd and a 32-bit command; a zero length byte ends the items.
#pragma once

#include "QRArray.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRStringArray.h"
#include "QRTypes.h"

constexpr TQRFourCC kVLTypeMenu = 'MENU';
constexpr TQRFourCC kVLTypeCommandMenu = 'CMNU';
// The key byte of an item that opens a submenu; its mark byte is the submenu's id.
constexpr uint8 kVLSubmenuKey = 0x1B;
// Items from this number (1-based) on have no enable bit: they are always enabled.
constexpr int32 kVLMenuEnableBits = 31;

struct TVLMenuItemRecord {
    TQRHeapString text;
    uint8 icon = 0;
    uint8 key = 0;
    uint8 mark = 0;
    uint8 style = 0;
    int32 command = 0;
    bool enabled = true;

    friend bool operator==(const TVLMenuItemRecord& a, const TVLMenuItemRecord& b)
    {
        return a.text.Equals(b.text) && a.icon == b.icon && a.key == b.key && a.mark == b.mark &&
               a.style == b.style && a.command == b.command && a.enabled == b.enabled;
    }
};

struct TVLMenuRecord {
    TVLMenuRecord() { items.SetGrowByPercent(); }

    int16 menuID = 0;
    int16 procedureID = 0;
    bool enabled = true;
    TQRHeapString title;
    TQRArray<TVLMenuItemRecord> items;
};

// Whether the kind uses the 'CMNU' layout (pad and command); every other kind is 'MENU'.
inline bool VLIsCommandMenuKind(TQRFourCC kind) noexcept
{
    return kind == kVLTypeCommandMenu;
}

// The bytes of a new resource of either kind: 17 zero bytes with the enable flags FFFFFFFF.
void VLNewMenuData(TQRBinaryStream& stream);
// Replaces the record by the resource's menu in the kind's layout, texts converted to native.
// Width, height and filler are not kept. Every read is bounded by the block: an item that does
// not fit ends the list with the items before it. Answers 0, or 0x80010024 when the block is
// shorter than its header and title (the record is then emptied).
int32 VLDecodeMenu(const uint8* data, int32 size, TQRFourCC kind, TVLMenuRecord& record);
// The canonical form: width, height and filler 0, enable flags recomputed (items from the 32nd
// on have no bit), texts converted to the file character set and cut to 255 bytes, empty ones
// written as " ", and the zero bytes after the terminator that the length rule leaves.
void VLEncodeMenu(const TVLMenuRecord& record, TQRFourCC kind, TQRBinaryStream& stream);
// The title and then every item text, appended to the list; nothing for a block shorter than
// its header and title.
void VLGetMenuStrings(const uint8* data, int32 size, TQRFourCC kind, TQRStringArray& list);
