// What the fuzz programs of the editors' codecs check: a failed check aborts, which the fuzzer
// reports with the input.
#pragma once

#include "GWBody.h"
#include "QRStream.h"
#include "QRStringArray.h"

#include <cmath>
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

// What the skin editor keeps of a skin: offsets, image references (ids not on the chain stay
// pending, so they are compared with the held images), and each slice's rectangle, binding and flags.
inline bool VLSameSkin(TGWBody& a, TGWBody& b)
{
    if (a.fTopLeftOffset != b.fTopLeftOffset || a.fBottomRightOffset != b.fBottomRightOffset ||
        a.GetSliceCount() != b.GetSliceCount())
        return false;
    for (int32 i = 0; i < kGWBodyImageCount; ++i) {
        const TQRImageRef& x = a.GetImage(i);
        const TQRImageRef& y = b.GetImage(i);
        // The token writer keeps six decimals of a float, so a read transparency comes back within
        // half a millionth.
        if (x.GetImage() != y.GetImage() || x.GetHitImage() != y.GetHitImage() || x.GetImageID() != y.GetImageID() ||
            x.GetHitImageID() != y.GetHitImageID() || std::fabs(x.GetTransparency() - y.GetTransparency()) > 5e-7f ||
            x.GetTransferKind() != y.GetTransferKind())
            return false;
    }
    for (uint32 i = 0; i < a.GetSliceCount(); ++i) {
        const TGWBodySlice& x = a.GetSlice(i);
        const TGWBodySlice& y = b.GetSlice(i);
        if (x.fSource != y.fSource || !(x.fConstraint == y.fConstraint) || x.fFunctions != y.fFunctions)
            return false;
    }
    return true;
}
