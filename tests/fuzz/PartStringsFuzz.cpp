// Arbitrary bytes as a part tree's text: collecting its texts either refuses the bytes with an
// exception or lists them; putting the same list back gives the same bytes, and putting back a
// list with every text changed gives a text with as many texts.
#include "QRException.h"
#include "QRMemMgr.h"
#include "VLPartStrings.h"

#include "support/VLCodecFuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool Collect(const uint8* data, int32 size, TQRStringArray& list)
{
    list.SetGrowth(16);
    try {
        VLCollectPartStrings collector(list);
        collector.Walk(data, size);
    } catch (const TQRException&) {
        return false;
    }
    return true;
}

// The text with the list put back, in a block the caller frees.
uint8* PutBack(const uint8* data, int32 size, const TQRStringArray& list, int32& newSize)
{
    VLReplacePartStrings replacer(list);
    replacer.Replace(data, size);
    return replacer.GetResult(newSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    TQRStringArray texts;
    if (!Collect(data, int32(size), texts))
        return 0;
    int32 sameSize = 0;
    uint8* same = PutBack(data, int32(size), texts, sameSize);
    VLFuzzCheck(sameSize == int32(size) && (size == 0 || std::memcmp(same, data, size) == 0));
    QRMemMgr::Free(same);

    TQRStringArray changed;
    changed.SetGrowth(16);
    for (uint32 i = 0; i < texts.GetCount(); ++i) {
        TQRHeapString text(texts[i]);
        text.AppendChar('x');
        VLFuzzCheck(changed.Append(std::move(text)));
    }
    int32 newSize = 0;
    uint8* rewritten = PutBack(data, int32(size), changed, newSize);
    TQRStringArray again;
    VLFuzzCheck(Collect(rewritten, newSize, again) && again.GetCount() == texts.GetCount());
    QRMemMgr::Free(rewritten);
    return 0;
}
