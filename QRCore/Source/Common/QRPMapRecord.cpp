/*
 * Reads and writes a run of fixed-size entries, each with three values, a name and an info text.
 * No count is stored: the reader works it out from the bytes left in the stream. Texts are counted
 * fields in the stream but zero-ended arrays in memory, and StoreText does the cutting for both
 * the reader and the string list exchange.
 */
#include "QRPMapRecord.h"

#include <cstring>

namespace {

constexpr const char kNameLabel[] = "Name:";
constexpr const char kInfoLabel[] = "    Info:";

// The text of a string cut to the zero-ended field of max characters.
void StoreText(const TQRString& text, char* field, int32 max)
{
    // The field needs max + 1 bytes, since a text of max bytes or more puts the terminator at
    // field[max].
    int32 n = text.GetByteLength() < max ? text.GetByteLength() : max;
    std::memcpy(field, text.Buffer(), size_t(n));
    field[n] = 0;
}

} // namespace

TQRPMapRecord::TQRPMapRecord()
{
    entries.SetGrowByPercent();
    entries.SetZeroFill(true);
}

void TQRPMapRecord::ExchangeStrings(TQRStringArray& list, bool toList)
{
    if (toList) {
        // Sized exactly, whatever growth step the caller's list has.
        list.Clear();
        // Each entry takes two neighbouring strings, so entry 3 has its name at 6 and its info at
        // 7. GetLabels uses the same order.
        list.SetCount(entries.GetCount() * 2);
        for (uint32 i = 0; i < entries.GetCount(); ++i) {
            list[2 * i].AssignCString(entries[i].name);
            list[2 * i + 1].AssignCString(entries[i].info);
        }
        return;
    }
    // An incomplete list is taken as far as it goes: 5 strings for 3 entries set two entries fully
    // and only the name of the third.
    uint32 count = list.GetCount() < entries.GetCount() * 2 ? list.GetCount() : entries.GetCount() * 2;
    for (uint32 i = 0; i < count; ++i) {
        TQRPMapEntry& entry = entries[i / 2];
        if (i % 2 == 0)
            StoreText(list[i], entry.name, TQRPMapEntry::kMaxName);
        else
            StoreText(list[i], entry.info, TQRPMapEntry::kMaxInfo);
    }
}

void TQRPMapRecord::GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const
{
    labels.Clear();
    maxLengths.Clear();
    labels.SetCount(entries.GetCount() * 2);
    maxLengths.SetCount(entries.GetCount() * 2);
    for (uint32 i = 0; i < labels.GetCount(); ++i) {
        labels[i].AssignCString(i % 2 == 0 ? kNameLabel : kInfoLabel);
        maxLengths[i] = i % 2 == 0 ? TQRPMapEntry::kMaxName : TQRPMapEntry::kMaxInfo;
    }
}

TQRBinaryStream& QRReadPMapRecord(TQRBinaryStream& stream, TQRPMapRecord& record)
{
    int32 remaining = stream.GetLength() - stream.GetPosition();
    // The division drops an incomplete entry at the end, and a position at or past the end gives
    // no entries.
    record.entries.SetCount(uint32(remaining > 0 ? remaining / TQRPMapRecord::kEntrySize : 0));
    for (uint32 i = 0; i < record.entries.GetCount(); ++i) {
        TQRPMapEntry& entry = record.entries[i];
        TQRString31 name;
        TQRString255 info;
        stream.Read(entry.first);
        stream.Read(entry.second);
        stream.Read(entry.third);
        stream.ReadCountedField(TQRPMapEntry::kMaxName, name);
        stream.ReadCountedField(TQRPMapEntry::kMaxInfo, info);
        StoreText(name, entry.name, TQRPMapEntry::kMaxName);
        StoreText(info, entry.info, TQRPMapEntry::kMaxInfo);
    }
    return stream;
}

TQRBinaryStream& QRWritePMapRecord(TQRBinaryStream& stream, const TQRPMapRecord& record)
{
    // Nothing may follow these entries in the stream, because QRReadPMapRecord takes all the
    // remaining bytes as entries.
    for (uint32 i = 0; i < record.entries.GetCount(); ++i) {
        const TQRPMapEntry& entry = record.entries[i];
        stream.Write(entry.first);
        stream.Write(entry.second);
        stream.Write(entry.third);
        stream.WriteCountedField(TQRPMapEntry::kMaxName, TQRString31(entry.name));
        stream.WriteCountedField(TQRPMapEntry::kMaxInfo, TQRString255(entry.info));
    }
    return stream;
}
