/*
 * Reads and writes colours as tagged records, with or without a colour scheme index. The four free
 * functions wrap the caller's colour in a short-lived TQRColorRecord, whose ReadTag and WriteBody
 * handle the fields inside the block. An indexed colour keeps its own channels beside the index,
 * and Resolve chooses between them and the global scheme.
 */
#include "QRColorRecord.h"

#include "QRColorScheme.h"
#include "QRToken.h"

namespace {

constexpr TQRFourCC kTagRed = 'RedT';
constexpr TQRFourCC kTagGreen = 'GrnT';
constexpr TQRFourCC kTagBlue = 'BluT';
constexpr TQRFourCC kTagIndex = 'CInd';

// Made on the stack around the colour (and the index, for the indexed record) for one read or
// write.
class TQRColorRecord final : public TQRTokenHandler {
public:
    // Holds references to the caller's data, so reading changes that data directly and the record
    // must not outlive it. A null index makes a plain record.
    TQRColorRecord(TQRRGB48& color, int32* index) : fColor(color), fIndex(index) {}

    // Unsigned reading takes "-1" as 65535, so records written with signed channels read too.
    // The plain record skips a 'CInd' it meets.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        switch (tag) {
        case kTagRed: fColor.red = TokenReadUShort(stream); break;
        case kTagGreen: fColor.green = TokenReadUShort(stream); break;
        case kTagBlue: fColor.blue = TokenReadUShort(stream); break;
        case kTagIndex:
            if (!fIndex) {
                TQRTokenHandler::ReadTag(tag, stream);
                return;
            }
            *fIndex = TokenReadShort(stream);
            break;
        default: TQRTokenHandler::ReadTag(tag, stream); return;
        }
        // Runs after the values read here; tags passed to the base class return before it.
        TokenCheckValue(stream);
    }

    void WriteBody(TQRStream& stream) override
    {
        TokenWriteUShort(stream, kTagRed, fColor.red);
        TokenWriteUShort(stream, kTagGreen, fColor.green);
        TokenWriteUShort(stream, kTagBlue, fColor.blue);
        if (fIndex)
            TokenWriteShort(stream, kTagIndex, int16(*fIndex));
    }

private:
    TQRRGB48& fColor;
    int32* fIndex;
};

} // namespace

// Indexes from 1 to one below the scheme's count take the scheme's present colour. Zero, negative
// and larger ones, which a stream may hold, fall back to the stored colour.
TQRRGB48 TQRIndexedColor::Resolve() const noexcept
{
    if (index > 0 && index < TQRColorScheme::kSchemeColorCount)
        return QRGlobalColorScheme.GetColor(index);
    return color;
}

void TokenWriteColor(TQRStream& stream, TQRFourCC tag, const TQRRGB48& color)
{
    // The record needs a reference it could write through, so a const colour is copied first.
    TQRRGB48 copy = color;
    TQRColorRecord(copy, nullptr).WriteTagged(tag, stream);
}

void TokenReadColor(TQRStream& stream, TQRRGB48& color)
{
    // A channel whose tag is absent from the block keeps the value the caller passed in.
    TQRColorRecord(color, nullptr).ReadBlock(stream);
}

void TokenWriteIndexedColor(TQRStream& stream, TQRFourCC tag, const TQRIndexedColor& color)
{
    TQRIndexedColor copy = color;
    TQRColorRecord(copy.color, &copy.index).WriteTagged(tag, stream);
}

void TokenReadIndexedColor(TQRStream& stream, TQRIndexedColor& color)
{
    TQRColorRecord(color.color, &color.index).ReadBlock(stream);
}
