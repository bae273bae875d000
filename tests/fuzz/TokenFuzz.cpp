// Arbitrary bytes read as tagged text by a handler that takes every value form, with the
// standard records read (and, for both colour records and window info, written and read back) where
// their tags stand. Bad text may only end in the format codes; depth must come back to 0.
#include "QRColorRecord.h"
#include "QRException.h"
#include "QRFontRecord.h"
#include "QRFontSpec.h"
#include "QRStream.h"
#include "QRToken.h"

#include "support/QRTokenProbe.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class TFuzzProbe final : public TQRTokenProbe {
protected:
    bool ReadRecord(TQRFourCC tag, TQRStream& stream) override
    {
        if (tag == 'TxtS') {
            TQRFontSpec spec;
            TokenReadFontSpec(stream, spec);
            TQRMemoryStream out;
            TokenWriteFontSpec(out, tag, spec);
            return true;
        }
        if (tag == 'Colr')
            return RoundTrip(tag, stream, TQRRGB48{1, 2, 3}, TQRRGB48{4, 5, 6}, TokenReadColor, TokenWriteColor);
        if (tag == 'Fill')
            return RoundTrip(tag, stream, TQRIndexedColor{{1, 2, 3}, 4}, TQRIndexedColor{{5, 6, 7}, 8},
                             TokenReadIndexedColor, TokenWriteIndexedColor);
        return false;
    }

    std::unique_ptr<TQRTokenProbe> MakeNested() const override { return std::make_unique<TFuzzProbe>(); }

private:
    // A colour read, written and read back over other values must come back the same.
    template <class TColor>
    static bool RoundTrip(TQRFourCC tag, TQRStream& stream, TColor color, TColor again,
                          void (*read)(TQRStream&, TColor&), void (*write)(TQRStream&, TQRFourCC, const TColor&))
    {
        read(stream, color);
        TQRMemoryStream out;
        write(out, tag, color);
        TQRMemoryStream in;
        in.InitOnBuffer(out.GetData(), out.GetPosition(), kQRStreamRead);
        TokenReadTag(in);
        read(in, again);
        if (!(again == color))
            std::abort();
        return true;
    }
};

bool IsFormatCode(int32 code)
{
    return code == kQRErrIO || code == kQRErrEndOfData || code == kQRErrInternal;
}

void ReadStream(const uint8_t* data, size_t size, void (*read)(TQRStream&))
{
    TQRMemoryStream stream;
    // A length of 0 would take the length of a NUL-terminated text.
    stream.InitOnBuffer(size ? static_cast<const void*>(data) : "", int32(size), kQRStreamRead);
    try {
        read(stream);
    } catch (const TQRException& e) {
        if (!IsFormatCode(e.GetCode()))
            std::abort();
    }
    if (TQRTokenReadScope::GetDepth() != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    ReadStream(data, size, [](TQRStream& stream) { TFuzzProbe().ReadAll(stream); });
    ReadStream(data, size, [](TQRStream& stream) {
        TQRTokenBuffer token;
        while (TokenReadNext(stream, token, true) == kQRNoError) {
        }
    });
    return 0;
}
