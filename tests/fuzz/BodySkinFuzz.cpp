// Arbitrary bytes decoded as a skin. Bad text may throw the readers' code and nothing else;
// whatever decodes is encoded, and from its first encoding on decoding and encoding change
// nothing: the same skin and the same bytes. (The text keeps six digits of a transparency, so
// the first encoding may round away digits that typed text had, down to a transparency of 0
// that the next encoding leaves out.)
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
    TQRCountedPtr<TGWBody> third;
    VLDecodeBody(twice.GetData(), twice.GetPosition(), third);
    TQRResourceStream thrice;
    VLEncodeBody(*third.Get(), thrice);
    VLFuzzCheck(VLSameSkin(*second.Get(), *third.Get()) && VLSameBytes(twice, thrice));
    return 0;
}
