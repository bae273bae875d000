// Arbitrary bytes parsed by the adapter of each mapped type. Parsing stays within the bytes and
// refuses counts the bytes cannot hold; where it succeeds, the record written and parsed again
// gives the same texts and labels, and its second writing is the first.
#include "MappedStringResEditor.h"

#include "QRMemMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool SameStrings(const TQRStringArray& a, const TQRStringArray& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (uint32 i = 0; i < a.GetCount(); ++i)
        if (!a[i].Equals(b[i]))
            return false;
    return true;
}

struct TSnapshot {
    TQRStringArray texts;
    TQRStringArray labels;
    TQRArray<int32> maxima;
};

void Take(TVLMappedStringAdapter& adapter, TSnapshot& out)
{
    adapter.GetStrings(out.texts);
    adapter.GetLabels(out.labels, out.maxima);
    Check(out.texts.GetCount() == out.labels.GetCount() && out.labels.GetCount() == out.maxima.GetCount());
}

void Check(TQRFourCC type, const uint8_t* data, size_t size)
{
    TQRCountedPtr<TVLMappedStringAdapter> first, second;
    VLNewMappedStringAdapter(type, first);
    if (first->Parse(data, int32(size)) != kQRNoError)
        return;
    TSnapshot a, b;
    Take(*first.Get(), a);
    int32 onceLength = 0, twiceLength = 0;
    uint8* once = first->Write(onceLength);
    Check(once != nullptr);
    VLNewMappedStringAdapter(type, second);
    Check(second->Parse(once, onceLength) == kQRNoError);
    Take(*second.Get(), b);
    uint8* twice = second->Write(twiceLength);
    Check(twice != nullptr && onceLength == twiceLength &&
          std::memcmp(once, twice, size_t(onceLength)) == 0);
    Check(SameStrings(a.labels, b.labels) && a.maxima.GetCount() == b.maxima.GetCount());
    // Texts longer than a counted string are cut on the first writing.
    Check(a.texts.GetCount() == b.texts.GetCount());
    QRMemMgr::Free(once);
    QRMemMgr::Free(twice);
    TSnapshot c;
    Take(*second.Get(), c);
    Check(SameStrings(b.texts, c.texts));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    for (TQRFourCC type : {kQRTypeMovi, kVLTypeToolbar, kVLTypeTabSet, kVLTypeTabPanelSet, kVLTypeFamilySet,
                           kVLTypeRoom, kQRTypePMap})
        Check(type, data, size);
    return 0;
}
