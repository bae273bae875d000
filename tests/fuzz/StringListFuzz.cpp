// Arbitrary bytes decoded as a 'STR#' list, as the textual editor's text and as a 'COMP'
// record. Decoding stays within the bytes; whatever decodes, encoded and decoded again, is the
// same, and its second encoding is the first.
#include "QRException.h"
#include "VLCOMPEditor.h"
#include "VLStringEditor.h"
#include "VLTextualResourceEditor.h"

#include "support/VLCodecFuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Decode, encode, decode, encode: the two values and the two encodings agree.
template <class TValue, class TDecode, class TEncode, class TSame>
void CheckRoundTrip(const uint8_t* data, size_t size, TDecode decode, TEncode encode, TSame same)
{
    TValue first;
    if (!decode(data, int32(size), first))
        return;
    TQRResourceStream once;
    encode(first, once);
    TValue second;
    VLFuzzCheck(decode(once.GetData(), once.GetPosition(), second));
    TQRResourceStream twice;
    encode(second, twice);
    VLFuzzCheck(same(first, second) && VLSameBytes(once, twice));
}

bool SameComponent(const TVLComponentData& a, const TVLComponentData& b)
{
    const TQRComponentRecord& x = a.record;
    const TQRComponentRecord& y = b.record;
    return x.family == y.family && x.componentClass == y.componentClass && x.name.Equals(y.name) &&
           x.subFamilyName.Equals(y.subFamilyName) && x.version == y.version && x.versionText.Equals(y.versionText) &&
           x.description.Equals(y.description) && x.interfaceVersion == y.interfaceVersion &&
           a.tail.GetCount() == b.tail.GetCount() &&
           (a.tail.GetCount() == 0 || std::memcmp(&a.tail[0], &b.tail[0], a.tail.GetCount()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CheckRoundTrip<TQRStringArray>(
        data, size,
        [](const uint8* d, int32 n, TQRStringArray& list) {
            VLDecodeStringList(d, n, list);
            return true;
        },
        VLEncodeStringList, VLSameStrings);
    CheckRoundTrip<TQRHeapString>(
        data, size,
        [](const uint8* d, int32 n, TQRHeapString& text) {
            VLDecodeText(d, n, text);
            return true;
        },
        VLEncodeText, [](const TQRHeapString& a, const TQRHeapString& b) { return a.Equals(b); });
    CheckRoundTrip<TVLComponentData>(
        data, size,
        [](const uint8* d, int32 n, TVLComponentData& c) { return VLDecodeComponent(d, n, c) == kQRNoError; },
        VLEncodeComponent, SameComponent);
    return 0;
}
