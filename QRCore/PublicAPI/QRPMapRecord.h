// The 'PMap' map record: a row of 300-byte entries and nothing else.
#pragma once

#include "QRArray.h"
#include "QRStream.h"
#include "QRStringArray.h"
#include "QRTypes.h"

constexpr TQRFourCC kQRTypePMap = 'PMap';

struct TQRPMapEntry {
    static constexpr int32 kMaxName = 31;
    static constexpr int32 kMaxInfo = 255;

    int32 first;
    int32 second;
    int32 third;
    // Ended by a zero byte.
    char name[kMaxName + 1];
    char info[kMaxInfo + 1];
};
static_assert(sizeof(TQRPMapEntry) == 300);

class TQRPMapRecord {
public:
    static constexpr int32 kEntrySize = 300;

    // New entries read zero; the array grows by a fifth.
    TQRPMapRecord();

    // Towards the list: the list is emptied and gets each entry's name and info, in entry
    // order. From it: the texts are taken back in the same order, cut to their fields; a list
    // that runs out leaves the remaining texts as they were.
    void ExchangeStrings(TQRStringArray& list, bool toList);
    // One row per text, in the same order: "Name:" of 31 and "    Info:" of 255 characters.
    void GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const;

    TQRArray<TQRPMapEntry> entries;
};

// As many entries as whole 300 bytes remain in the stream; a remainder is ignored.
TQRBinaryStream& QRReadPMapRecord(TQRBinaryStream& stream, TQRPMapRecord& record);
TQRBinaryStream& QRWritePMapRecord(TQRBinaryStream& stream, const TQRPMapRecord& record);
