#include "VLMenuEditor.h"

#include "QRException.h"
#include "VLCodecSupport.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32 kHeaderSize = 14;
constexpr uint32 kMenuEnabledBit = 1;
constexpr uint32 kAllEnabled = 0xFFFFFFFF;

bool ReadItem(TVLByteReader& reader, bool commands, TVLMenuItemRecord& item)
{
    TQRString255 text;
    if (!reader.Has(1) || reader.Here()[0] == 0 || !reader.ReadCounted(text) || !reader.Has(4))
        return false;
    reader.Read8(item.icon);
    reader.Read8(item.key);
    reader.Read8(item.mark);
    reader.Read8(item.style);
    if (commands) {
        if ((reader.GetPosition() & 1) != 0 && !reader.Skip(1))
            return false;
        uint32 command = 0;
        if (!reader.Read32(command))
            return false;
        item.command = int32(command);
    }
    text.ExternalToNative();
    item.text.Assign(text);
    return true;
}

// The item's text as it is stored: in the file character set, at most 255 bytes, " " for none.
void StoredText(const TQRString& native, TQRString& external)
{
    VLToExternalCounted(native, external);
    if (external.IsEmpty())
        external.AssignCString(" ");
}

} // namespace

void VLNewMenuData(TQRBinaryStream& stream)
{
    const uint8 header[kHeaderSize] = {};
    stream.WriteBytes(header, 10);
    stream.Write(kAllEnabled);
    // Empty title, terminator, one spare byte.
    stream.WriteBytes(header, 3);
}

int32 VLDecodeMenu(const uint8* data, int32 size, TQRFourCC kind, TVLMenuRecord& record)
{
    record.items.Clear();
    record.title.AssignCString("");
    TVLByteReader reader(data, size);
    uint16 menuID = 0, procedureID = 0;
    uint32 flags = 0;
    TQRString255 title;
    reader.Read16(menuID);
    reader.Skip(4);
    reader.Read16(procedureID);
    reader.Skip(2);
    if (!reader.Read32(flags) || !reader.ReadCounted(title))
        return kQRErrIO;
    record.menuID = int16(menuID);
    record.procedureID = int16(procedureID);
    record.enabled = (flags & kMenuEnabledBit) != 0;
    title.ExternalToNative();
    record.title.Assign(title);
    const bool commands = VLIsCommandMenuKind(kind);
    TVLMenuItemRecord item;
    for (int32 number = 1; ReadItem(reader, commands, item); ++number) {
        item.enabled = number > kVLMenuEnableBits || (flags >> number & 1) != 0;
        VLAppend(record.items, item);
    }
    return kQRNoError;
}

void VLEncodeMenu(const TVLMenuRecord& record, TQRFourCC kind, TQRBinaryStream& stream)
{
    const bool commands = VLIsCommandMenuKind(kind);
    TQRString255 title;
    VLToExternalCounted(record.title, title);
    std::vector<TQRString255> texts(record.items.GetCount());
    // The length rule counts the terminator from the start, so its parity test for the pad
    // can differ from the offset's: that leaves zero, one or two spare bytes at the end.
    int64 length = title.GetByteLength() + 16;
    for (uint32 i = 0; i < record.items.GetCount(); ++i) {
        StoredText(record.items[i].text, texts[i]);
        length += texts[i].GetByteLength() + 5;
        if (commands) {
            length += 4;
            if (length & 1)
                ++length;
        }
    }
    length += 1;

    std::vector<uint8> block;
    block.reserve(size_t(length));
    auto put = [&block](uint32 value, int32 bytes) {
        for (int32 shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            block.push_back(uint8(value >> shift));
    };
    auto putCounted = [&](const TQRString& text) {
        put(uint32(text.GetByteLength()), 1);
        block.insert(block.end(), text.Buffer(), text.Buffer() + text.GetByteLength());
    };
    uint32 flags = record.enabled ? kMenuEnabledBit : 0;
    put(uint16(record.menuID), 2);
    put(0, 4);
    put(uint16(record.procedureID), 2);
    put(0, 2);
    put(0, 4);
    putCounted(title);
    for (uint32 i = 0; i < record.items.GetCount(); ++i) {
        const TVLMenuItemRecord& item = record.items[i];
        putCounted(texts[i]);
        put(item.icon, 1);
        put(item.key, 1);
        put(item.mark, 1);
        put(item.style, 1);
        if (commands) {
            if (block.size() & 1)
                put(0, 1);
            put(uint32(item.command), 4);
        }
        if (item.enabled && i < uint32(kVLMenuEnableBits))
            flags |= 1u << (i + 1);
    }
    put(0, 1);
    QR_CHECK(int64(block.size()) <= length);
    block.resize(size_t(length), 0);
    for (int32 k = 0; k < 4; ++k)
        block[size_t(10 + k)] = uint8(flags >> (24 - 8 * k));
    stream.WriteBytes(block.data(), int32(block.size()));
}

void VLGetMenuStrings(const uint8* data, int32 size, TQRFourCC kind, TQRStringArray& list)
{
    TVLMenuRecord record;
    if (VLDecodeMenu(data, size, kind, record) != kQRNoError)
        return;
    VLAppend(list, TQRHeapString(record.title));
    for (uint32 i = 0; i < record.items.GetCount(); ++i)
        VLAppend(list, TQRHeapString(record.items[i].text));
}
