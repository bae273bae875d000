/*
 * Reads and writes a record made of one value and a counted run of entries, each holding a type, a
 * zero-ended name and two counted lists of 32-bit words. Reading refills the entries the record
 * already has and ends with exactly those that were read whole. The names can also be copied out
 * to a string list and back, with labels and length limits that match them by position.
 */
#include "QRMoviRecord.h"

#include <algorithm>

namespace {

constexpr const char kNameLabel[] = "File Type Name:";
constexpr int32 kMaxCount = 0x7FFF;

// Each read stops at the end of the data, so a count larger than the bytes left costs only
// the bytes that are there. False once a read has run past the end.
bool ReadList(TQRBinaryStream& stream, TQRArray<int32>& list)
{
    int16 count = 0;
    stream.Read(count);
    list.Clear();
    // The count is signed, so a negative one gives an empty list.
    for (int16 i = 0; i < count && stream.IsGood(); ++i) {
        int32 word = 0;
        stream.Read(word);
        if (stream.IsGood())
            list.Append(word);
    }
    return stream.IsGood();
}

bool ReadName(TQRBinaryStream& stream, TQRHeapString& name)
{
    char bytes[TQRMoviEntry::kMaxReadName];
    int32 n = 0;
    // Stops at a zero byte or after kMaxReadName bytes; in the second case no terminator is
    // consumed.
    while (n < TQRMoviEntry::kMaxReadName) {
        char c = 0;
        stream.Read(c);
        if (!stream.IsGood())
            return false;
        if (c == 0)
            break;
        bytes[n++] = c;
    }
    // The name is assigned only after a full read, so a cut-off one leaves the old text in place.
    name.AssignBytes(bytes, n);
    name.ExternalToNative();
    return true;
}

void WriteList(TQRBinaryStream& stream, const TQRArray<int32>& list)
{
    // The stored count is a signed 16-bit number. A list of 40000 words is written as 32767, and
    // the loop uses the same clamped count so that the two agree.
    int16 count = int16(std::min<uint32>(list.GetCount(), kMaxCount));
    stream.Write(count);
    for (int16 i = 0; i < count; ++i)
        stream.Write(list[uint32(i)]);
}

} // namespace

TQRMoviRecord::TQRMoviRecord()
{
    entries.SetGrowByPercent();
}

TQRMoviEntry::TQRMoviEntry()
{
    for (TQRArray<int32>* list : {&firstList, &secondList}) {
        list->SetGrowByPercent();
        list->SetZeroFill(true);
    }
}

void TQRMoviRecord::ExchangeStrings(TQRStringArray& list, bool toList)
{
    if (toList) {
        // Sized exactly, whatever growth step the caller's list has.
        list.Clear();
        list.SetCount(entries.GetCount());
        for (uint32 i = 0; i < entries.GetCount(); ++i)
            list[i] = entries[i]->name;
        return;
    }
    // A shorter list changes only the first entries, and surplus strings are ignored; entries are
    // not added or removed here.
    for (uint32 i = 0; i < std::min(list.GetCount(), entries.GetCount()); ++i)
        entries[i]->name = list[i];
}

void TQRMoviRecord::GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const
{
    labels.Clear();
    maxLengths.Clear();
    labels.SetCount(entries.GetCount());
    maxLengths.SetCount(entries.GetCount());
    for (uint32 i = 0; i < entries.GetCount(); ++i) {
        labels[i].AssignCString(kNameLabel);
        maxLengths[i] = TQRMoviEntry::kMaxWrittenName;
    }
}

TQRBinaryStream& QRReadMoviRecord(TQRBinaryStream& stream, TQRMoviRecord& record)
{
    stream.Read(record.value);
    int16 count = 0;
    stream.Read(count);
    uint32 read = 0;
    // The break below skips the increment, so read counts complete entries only. If the data ends
    // inside the second of three entries, read stays 1 and the record keeps one entry.
    for (; int32(read) < count && stream.IsGood(); ++read) {
        if (read == record.entries.GetCount())
            record.entries.Append(TQROwnedPtr<TQRMoviEntry>());
        // A slot can exist without an entry behind it, either just appended above or left empty by
        // the caller.
        if (!record.entries[read])
            record.entries[read].reset(new TQRMoviEntry);
        TQRMoviEntry& entry = *record.entries[read];
        stream.Read(entry.type);
        if (!stream.IsGood() || !ReadName(stream, entry.name) || !ReadList(stream, entry.firstList) ||
            !ReadList(stream, entry.secondList))
            break;
    }
    // An entry cut off by the end of the data is dropped with the surplus ones.
    record.entries.SetCount(read);
    return stream;
}

TQRBinaryStream& QRWriteMoviRecord(TQRBinaryStream& stream, const TQRMoviRecord& record)
{
    stream.Write(record.value);
    int16 count = int16(std::min<uint32>(record.entries.GetCount(), kMaxCount));
    stream.Write(count);
    for (int16 i = 0; i < count; ++i) {
        // Each slot must hold an entry by now, since the pointer is followed without a check.
        const TQRMoviEntry& entry = *record.entries[uint32(i)];
        stream.Write(entry.type);
        TQRHeapString external;
        entry.name.NativeToExternal(external);
        // The limit applies to the converted bytes, as those are what the stream receives. The
        // terminator comes on top of it.
        int32 n = std::min(external.GetByteLength(), TQRMoviEntry::kMaxWrittenName);
        stream.WriteBytes(external.Buffer(), n);
        stream.Write(uint8(0));
        WriteList(stream, entry.firstList);
        WriteList(stream, entry.secondList);
    }
    return stream;
}
