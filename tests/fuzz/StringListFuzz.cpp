// Arbitrary bytes decoded as a 'STR#' list. Decoding stays within the bytes; the list decoded,
// encoded and decoded again is the same list, and its second encoding is the first.
#include "VLStringEditor.h"

#include "support/VLCodecFuzzChecks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    TQRStringArray first;
    VLDecodeStringList(data, int32(size), first);
    TQRResourceStream once;
    VLEncodeStringList(first, once);
    TQRStringArray second;
    VLDecodeStringList(once.GetData(), once.GetPosition(), second);
    TQRResourceStream twice;
    VLEncodeStringList(second, twice);
    VLFuzzCheck(VLSameStrings(first, second) && VLSameBytes(once, twice));
    return 0;
}
