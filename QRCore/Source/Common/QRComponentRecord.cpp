#include "QRComponentRecord.h"

namespace {

// The layout, once for reading and writing: numbers as int32, texts as fields of a maximum.
template <class TRecord, class TNumber, class TText>
void VisitFields(TRecord& record, TNumber number, TText text)
{
    number(record.family);
    number(record.componentClass);
    text(63, record.name);
    text(63, record.subFamilyName);
    number(record.version);
    text(31, record.versionText);
    text(255, record.description);
    number(record.interfaceVersion);
}

} // namespace

TQRBinaryStream& QRReadComponentRecord(TQRBinaryStream& stream, TQRComponentRecord& record)
{
    // A read past the end leaves every later read at the end too, so the last read's flags
    // tell whether the record was whole.
    VisitFields(
        record, [&](int32& value) { stream.Read(value); },
        [&](int32 max, TQRString& s) { stream.ReadCountedField(max, s); });
    return stream;
}

TQRBinaryStream& QRWriteComponentRecord(TQRBinaryStream& stream, const TQRComponentRecord& record)
{
    VisitFields(
        record, [&](int32 value) { stream.Write(value); },
        [&](int32 max, const TQRString& s) { stream.WriteCountedField(max, s); });
    return stream;
}
