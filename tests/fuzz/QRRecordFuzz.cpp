// Arbitrary bytes read as a 'COMP', 'PMap' and 'movi' record and as a 'CICN' icon. Reading
// stays within the bytes; a record read, written and read again writes the same bytes.
#include "QRColorIcon.h"
#include "QRComponentRecord.h"
#include "QRMoviRecord.h"
#include "QRPMapRecord.h"
#include "QRStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

template <class TRecord, class TRead, class TWrite>
void CheckRecord(const uint8_t* data, size_t size, TRead read, TWrite write)
{
    TQRResourceStream in(static_cast<const void*>(data), int32(size));
    TRecord record;
    read(in, record);
    TQRResourceStream first;
    write(first, record);
    TQRResourceStream again(static_cast<const void*>(first.GetData()), first.GetPosition());
    TRecord copy;
    read(again, copy);
    TQRResourceStream second;
    write(second, copy);
    if (first.GetPosition() != second.GetPosition() ||
        std::memcmp(first.GetData(), second.GetData(), size_t(first.GetPosition())) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CheckRecord<TQRComponentRecord>(data, size, QRReadComponentRecord, QRWriteComponentRecord);
    CheckRecord<TQRPMapRecord>(data, size, QRReadPMapRecord, QRWritePMapRecord);
    CheckRecord<TQRMoviRecord>(data, size, QRReadMoviRecord, QRWriteMoviRecord);

    TQRResourceStream in(static_cast<const void*>(data), int32(size));
    TQRColorIcon icon;
    int32 result = icon.Decode(in);
    if ((result == 0) != icon.IsLoaded())
        std::abort();
    // Plain planes lie within the data; the forms shared with images unpack PackBits, whose
    // packets of at least two bytes give at most 129.
    const bool shared = size >= 4 && (data[3] & (TQRColorIcon::kPackedPlanes | TQRColorIcon::kOnePlaneForm));
    const int64 pixels = int64(icon.GetWidth()) * icon.GetHeight();
    if (icon.IsLoaded() && (shared ? 2 * pixels > 129 * int64(size) : pixels * 3 > int64(size)))
        std::abort();
    return 0;
}
