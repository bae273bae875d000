#include "QRColorRecord.h"

#include "QRToken.h"

namespace {

constexpr TQRFourCC kTagRed = 'RedT';
constexpr TQRFourCC kTagGreen = 'GrnT';
constexpr TQRFourCC kTagBlue = 'BluT';

// Made on the stack around the colour for one read or write.
class TQRColorRecord final : public TQRTokenHandler {
public:
    explicit TQRColorRecord(TQRRGB48& color) : fColor(color) {}

    // Unsigned reading takes "-1" as 65535, so records written with signed channels read too.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        switch (tag) {
        case kTagRed: fColor.red = TokenReadUShort(stream); break;
        case kTagGreen: fColor.green = TokenReadUShort(stream); break;
        case kTagBlue: fColor.blue = TokenReadUShort(stream); break;
        default: TQRTokenHandler::ReadTag(tag, stream); return;
        }
        TokenCheckValue(stream);
    }

    void WriteBody(TQRStream& stream) override
    {
        TokenWriteUShort(stream, kTagRed, fColor.red);
        TokenWriteUShort(stream, kTagGreen, fColor.green);
        TokenWriteUShort(stream, kTagBlue, fColor.blue);
    }

private:
    TQRRGB48& fColor;
};

} // namespace

void TokenWriteColor(TQRStream& stream, TQRFourCC tag, const TQRRGB48& color)
{
    TQRRGB48 copy = color;
    TQRColorRecord(copy).WriteTagged(tag, stream);
}

void TokenReadColor(TQRStream& stream, TQRRGB48& color)
{
    TQRColorRecord(color).ReadBlock(stream);
}
