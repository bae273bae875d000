// What the fuzz programs of the editors' codecs check: a failed check aborts, which the fuzzer
// reports with the input.
#pragma once

#include "QRStream.h"
#include "QRStringArray.h"

#include <cstdlib>
#include <cstring>

inline void VLFuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

inline bool VLSameStrings(const TQRStringArray& a, const TQRStringArray& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (uint32 i = 0; i < a.GetCount(); ++i)
        if (!a[i].Equals(b[i]))
            return false;
    return true;
}

// What two streams have written.
inline bool VLSameBytes(TQRMemoryStream& a, TQRMemoryStream& b)
{
    return a.GetPosition() == b.GetPosition() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetPosition())) == 0;
}
