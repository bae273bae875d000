// Arbitrary bytes decoded as 'FTYP', 'MBAR', 'MENU' and 'CMNU'. Decoding stays within the bytes;
// where it succeeds, the record encoded and decoded again is the same record, and its second
// encoding is the first.
#include "QRException.h"
#include "VLFileTypeEditor.h"
#include "VLMenuEditor.h"
#include "VLMenubarEditor.h"

#include "support/VLCodecFuzzChecks.h"

#include <cstddef>
#include <cstdint>

namespace {

void FileTypes(const uint8_t* data, size_t size)
{
    TVLFileTypeList first;
    if (VLDecodeFileTypes(data, int32(size), first) != kQRNoError)
        return;
    TQRResourceStream once;
    VLEncodeFileTypes(first, once);
    TVLFileTypeList second;
    VLFuzzCheck(VLDecodeFileTypes(once.GetData(), once.GetPosition(), second) == kQRNoError);
    TQRResourceStream twice;
    VLEncodeFileTypes(second, twice);
    VLFuzzCheck(VLSameBytes(once, twice) && second.GetCount() <= first.GetCount());
}

void MenuBar(const uint8_t* data, size_t size)
{
    TQRArray<int16> first, second;
    VLDecodeMenuBar(data, int32(size), first);
    TQRResourceStream once;
    VLEncodeMenuBar(first, once);
    VLDecodeMenuBar(once.GetData(), once.GetPosition(), second);
    TQRResourceStream twice;
    VLEncodeMenuBar(second, twice);
    VLFuzzCheck(VLSameBytes(once, twice) && first.GetCount() == second.GetCount());
    for (uint32 i = 0; i < first.GetCount(); ++i)
        VLFuzzCheck(first[i] == second[i]);
}

void Menu(const uint8_t* data, size_t size, TQRFourCC kind)
{
    TVLMenuRecord first;
    const int32 error = VLDecodeMenu(data, int32(size), kind, first);
    TQRStringArray strings;
    VLGetMenuStrings(data, int32(size), kind, strings);
    VLFuzzCheck(strings.GetCount() == (error ? 0 : 1 + first.items.GetCount()));
    if (error)
        return;
    TQRResourceStream once;
    VLEncodeMenu(first, kind, once);
    TVLMenuRecord second;
    VLFuzzCheck(VLDecodeMenu(once.GetData(), once.GetPosition(), kind, second) == kQRNoError);
    TQRResourceStream twice;
    VLEncodeMenu(second, kind, twice);
    VLFuzzCheck(VLSameBytes(once, twice));
    // Texts are cut to 255 bytes and empty ones become " " on the first encoding; the numbers,
    // the flags of the first 31 items and the item count survive it.
    VLFuzzCheck(first.menuID == second.menuID && first.procedureID == second.procedureID &&
          first.enabled == second.enabled && first.items.GetCount() == second.items.GetCount());
    for (uint32 i = 0; i < first.items.GetCount(); ++i) {
        const TVLMenuItemRecord& a = first.items[i];
        const TVLMenuItemRecord& b = second.items[i];
        VLFuzzCheck(a.icon == b.icon && a.key == b.key && a.mark == b.mark && a.style == b.style &&
              a.enabled == b.enabled && (a.command == b.command || !VLIsCommandMenuKind(kind)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    FileTypes(data, size);
    MenuBar(data, size);
    Menu(data, size, kVLTypeMenu);
    Menu(data, size, kVLTypeCommandMenu);
    return 0;
}
