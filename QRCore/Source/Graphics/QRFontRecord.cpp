/*
 * Reads and writes a font spec as a block of tagged values in a token stream. Both entry points
 * wrap a spec in a handler on the stack, which writes four tags in a fixed order and applies each
 * known tag it reads straight to the spec. The spec's setters affect one another, so the order of
 * the tags matters.
 */
#include "QRFontRecord.h"

#include "QRException.h"
#include "QRFontSpec.h"
#include "QRToken.h"

namespace {

constexpr TQRFourCC kTagStyle = 'Face';
constexpr TQRFourCC kTagSize = 'LogS';
constexpr TQRFourCC kTagName = 'FntN';
constexpr TQRFourCC kTagStandardFont = 'UISt';

// Made on the stack around the spec for one read or write.
class TQRFontRecord final : public TQRTokenHandler {
public:
    explicit TQRFontRecord(TQRFontSpec& spec) : fSpec(spec) {}

    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        switch (tag) {
        case kTagStyle:
            // The style is written unsigned: -1 travels as 65535, and the cast makes it -1 again.
            fSpec.SetStyle(int16(TokenReadInt(stream)));
            break;
        case kTagSize:
            fSpec.SetSize(TokenReadShort(stream));
            break;
        case kTagName: {
            TQRString255 name;
            TokenReadString(stream, name);
            fSpec.SetName(name);
            return;
        }
        case kTagStandardFont: {
            int16 index = TokenReadShort(stream);
            TokenCheckValue(stream);
            // The index reaches into the standard font table.
            if (index < kQRNoStandardFont || index >= kQRStandardFontCount)
                QRThrow(kQRErrIO);
            fSpec.SetStandardIndex(index);
            return;
        }
        default:
            TQRTokenHandler::ReadTag(tag, stream);
            return;
        }
        TokenCheckValue(stream);
    }

    void WriteBody(TQRStream& stream) override
    {
        TQRString63 name;
        fSpec.GetName(name);
        TokenWriteUnsigned(stream, kTagStyle, uint16(fSpec.GetStyle()));
        TokenWriteShort(stream, kTagSize, fSpec.GetSize());
        TokenWriteString(stream, kTagName, name);
        // Written last because SetStyle, SetSize and SetName can reset the standard index on
        // reading. An index that names a standard font then replaces the values read before it.
        TokenWriteShort(stream, kTagStandardFont, int16(fSpec.GetStandardIndex()));
    }

private:
    TQRFontSpec& fSpec;
};

} // namespace

void TokenWriteFontSpec(TQRStream& stream, TQRFourCC tag, const TQRFontSpec& spec, bool always)
{
    // A plain spec that inherits the default is left out, so an absent tag stands for that default
    // unless always is set.
    if (!always && spec.InheritsDefault() && spec.IsPlainStyle())
        return;
    TQRFontSpec copy = spec;
    TQRFontRecord(copy).WriteTagged(tag, stream);
}

void TokenReadFontSpec(TQRStream& stream, TQRFontSpec& spec)
{
    TQRFontRecord(spec).ReadBlock(stream);
}
