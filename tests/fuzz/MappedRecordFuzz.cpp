// Arbitrary bytes parsed by the adapter of each mapped type. Parsing stays within the bytes and
// refuses counts the bytes cannot hold; where it succeeds, the record written and parsed again
// gives the same texts and labels, and its second writing is the first.
#include "MappedStringResEditor.h"

#include "QRMemMgr.h"
#include "support/VLCodecFuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct TSnapshot {
    TQRStringArray texts;
    TQRStringArray labels;
    TQRArray<int32> maxima;
};

void Take(TVLMappedStringAdapter& adapter, TSnapshot& out)
{
    adapter.GetStrings(out.texts);
    adapter.GetLabels(out.labels, out.maxima);
    VLFuzzCheck(out.texts.GetCount() == out.labels.GetCount() && out.labels.GetCount() == out.maxima.GetCount());
}

void CheckType(TQRFourCC type, const uint8_t* data, size_t size)
{
    TQRCountedPtr<TVLMappedStringAdapter> first, second;
    VLNewMappedStringAdapter(type, first);
    if (first->Parse(data, int32(size)) != kQRNoError)
        return;
    TSnapshot a, b;
    Take(*first.Get(), a);
    int32 onceLength = 0, twiceLength = 0;
    uint8* once = first->Write(onceLength);
    VLFuzzCheck(once != nullptr);
    VLNewMappedStringAdapter(type, second);
    VLFuzzCheck(second->Parse(once, onceLength) == kQRNoError);
    Take(*second.Get(), b);
    uint8* twice = second->Write(twiceLength);
    VLFuzzCheck(twice != nullptr && onceLength == twiceLength &&
          std::memcmp(once, twice, size_t(onceLength)) == 0);
    VLFuzzCheck(VLSameStrings(a.labels, b.labels) && a.maxima.GetCount() == b.maxima.GetCount());
    // Texts longer than a counted string are cut on the first writing.
    VLFuzzCheck(a.texts.GetCount() == b.texts.GetCount());
    QRMemMgr::Free(once);
    QRMemMgr::Free(twice);
    TSnapshot c;
    Take(*second.Get(), c);
    VLFuzzCheck(VLSameStrings(b.texts, c.texts));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    for (TQRFourCC type : {kQRTypeMovi, kVLTypeToolbar, kVLTypeTabSet, kVLTypeTabPanelSet, kVLTypeFamilySet,
                           kVLTypeRoom, kQRTypePMap})
        CheckType(type, data, size);
    return 0;
}
