// Arbitrary bytes decoded as a skin. Bad text may throw the readers' code and nothing else;
// whatever decodes, encoded and decoded again, is the same skin, and its second encoding is the
// first.
#include "QRException.h"
#include "VLBodyPartEditor.h"

#include "support/VLCodecFuzzChecks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    TQRCountedPtr<TGWBody> first;
    try {
        VLDecodeBody(data, int32(size), first);
    } catch (const TQRException&) {
        return 0;
    }
    TQRResourceStream once;
    VLEncodeBody(*first.Get(), once);
    TQRCountedPtr<TGWBody> second;
    VLDecodeBody(once.GetData(), once.GetPosition(), second);
    TQRResourceStream twice;
    VLEncodeBody(*second.Get(), twice);
    VLFuzzCheck(VLSameSkin(*first.Get(), *second.Get()) && VLSameBytes(once, twice));
    return 0;
}
