// The 'movi' record: a value kept as it is, and a list of file-type entries, each a type
// code, a zero-ended name and two lists of words.
#pragma once

#include "QRArray.h"
#include "QROwnedPtr.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRStringArray.h"
#include "QRTypes.h"

constexpr TQRFourCC kQRTypeMovi = 'movi';

struct TQRMoviEntry {
    // The writer keeps the name within 31 characters; the reader takes at most 33 bytes.
    static constexpr int32 kMaxWrittenName = 31;
    static constexpr int32 kMaxReadName = 33;

    // The lists read zero in new slots and grow by a fifth.
    TQRMoviEntry();

    int32 type = 0;
    TQRHeapString name;
    TQRArray<int32> firstList;
    TQRArray<int32> secondList;
};

class TQRMoviRecord {
public:
    // No entries; the entry list grows by a fifth.
    TQRMoviRecord();

    // Towards the list: the list is emptied and gets the entries' names in order. From it:
    // the names are taken back in the same order; a list that runs out leaves the remaining
    // names as they were.
    void ExchangeStrings(TQRStringArray& list, bool toList);
    // One row per name: "File Type Name:" of 31 characters.
    void GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const;

    uint32 value = 0;
    TQRArray<TQROwnedPtr<TQRMoviEntry>> entries;
};

// Entries beyond the count read are destroyed. Counts are bounded by the bytes present: data
// that ends early stops the reading, keeps the entries read whole and shows in the stream's
// flags (end of data).
TQRBinaryStream& QRReadMoviRecord(TQRBinaryStream& stream, TQRMoviRecord& record);
// Counts above 32767 are written as 32767, with that many items.
TQRBinaryStream& QRWriteMoviRecord(TQRBinaryStream& stream, const TQRMoviRecord& record);
