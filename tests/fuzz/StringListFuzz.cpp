// Arbitrary bytes decoded as a 'STR#' list. Decoding stays within the bytes; the list decoded,
// encoded and decoded again is the same list, and its second encoding is the first.
#include "VLStringEditor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool SameLists(const TQRStringArray& a, const TQRStringArray& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (uint32 i = 0; i < a.GetCount(); ++i)
        if (!a[i].Equals(b[i]))
            return false;
    return true;
}

} // namespace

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
    if (!SameLists(first, second) || once.GetPosition() != twice.GetPosition() ||
        std::memcmp(once.GetData(), twice.GetData(), size_t(once.GetPosition())) != 0)
        std::abort();
    return 0;
}
