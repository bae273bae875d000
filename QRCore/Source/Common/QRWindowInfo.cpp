/*
 * Stores a window record as a block of tagged values and reads it back. Both entry points wrap a
 * record in a short-lived handler, which maps each tag to one field when reading and emits the
 * fields in a fixed order when writing. Nothing here resets the record before a read, so a field
 * whose tag does not turn up keeps the value the caller gave it.
 */
#include "QRWindowInfo.h"

#include "QRToken.h"

namespace {

// These codes identify the fields in stored data and serve both directions. Changing one makes
// data written earlier fall through to the default case of ReadTag.
constexpr TQRFourCC kTagWindowType = 'WndT';
constexpr TQRFourCC kTagCloseBox = 'Clos';
constexpr TQRFourCC kTagResizable = 'Resz';
// The trailing space is part of the tag, padding it to four characters.
constexpr TQRFourCC kTagFloating = 'Flt ';
constexpr TQRFourCC kTagToggle = 'Togl';
constexpr TQRFourCC kTagZoomBox = 'Zoom';
constexpr TQRFourCC kTagDockable = 'Dock';
constexpr TQRFourCC kTagClick = 'ClkS';
constexpr TQRFourCC kTagTitle = 'Titl';
constexpr TQRFourCC kTagBounds = 'Bnds';
constexpr TQRFourCC kTagSizeLimits = 'RLim';
constexpr TQRFourCC kTagSizeState = 'SzSt';
constexpr TQRFourCC kTagDocked = 'Dokd';
constexpr TQRFourCC kTagGrowStyle = 'GrwS';
constexpr TQRFourCC kTagInitiallyVisible = 'IniV';

// Made on the stack around the record for one read or write.
class TQRWindowInfoRecord final : public TQRTokenHandler {
public:
    explicit TQRWindowInfoRecord(TQRWindowInfo& info) : fInfo(info) {}

    // Cases that break go on to the shared TokenCheckValue at the end; the title and unknown tags
    // return before it.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        switch (tag) {
        case kTagWindowType: fInfo.windowType = int32(TokenReadInt(stream)); break;
        case kTagCloseBox: fInfo.hasCloseBox = TokenReadBoolean(stream); break;
        case kTagResizable: fInfo.resizable = TokenReadBoolean(stream); break;
        case kTagFloating: fInfo.floating = TokenReadBoolean(stream); break;
        case kTagToggle: fInfo.toggle = TokenReadBoolean(stream); break;
        case kTagZoomBox: fInfo.hasZoomBox = TokenReadBoolean(stream); break;
        case kTagDockable: fInfo.dockable = TokenReadBoolean(stream); break;
        case kTagClick: fInfo.clickFlag = TokenReadBoolean(stream); break;
        case kTagTitle:
            TokenReadString(stream, fInfo.title);
            // baseTitle is never written by WriteBody, so after reading it equals the stored
            // title, whatever it was when the record was saved.
            fInfo.baseTitle = fInfo.title;
            return;
        case kTagBounds: TokenReadRect(stream, fInfo.bounds); break;
        case kTagSizeLimits: TokenReadRect(stream, fInfo.sizeLimits); break;
        case kTagSizeState: fInfo.sizeState = int32(TokenReadInt(stream)); break;
        case kTagDocked: fInfo.docked = TokenReadBoolean(stream); break;
        case kTagGrowStyle: fInfo.growStyle = int32(TokenReadInt(stream)); break;
        case kTagInitiallyVisible: fInfo.initiallyVisible = TokenReadBoolean(stream); break;
        // Tags not known here are left to the base class, value included.
        default: TQRTokenHandler::ReadTag(tag, stream); return;
        }
        TokenCheckValue(stream);
    }

    void WriteBody(TQRStream& stream) override
    {
        // Signed fields go out as their unsigned bit pattern: -1 is written as 4294967295. The
        // casts to int32 in ReadTag are the counterpart.
        TokenWriteUnsigned(stream, kTagWindowType, uint32(fInfo.windowType));
        TokenWriteBoolean(stream, kTagCloseBox, fInfo.hasCloseBox);
        TokenWriteBoolean(stream, kTagResizable, fInfo.resizable);
        TokenWriteRect(stream, kTagSizeLimits, fInfo.sizeLimits);
        TokenWriteBoolean(stream, kTagFloating, fInfo.floating);
        TokenWriteBoolean(stream, kTagToggle, fInfo.toggle);
        TokenWriteBoolean(stream, kTagZoomBox, fInfo.hasZoomBox);
        TokenWriteBoolean(stream, kTagDockable, fInfo.dockable);
        TokenWriteBoolean(stream, kTagClick, fInfo.clickFlag);
        TokenWriteString(stream, kTagTitle, fInfo.title);
        TokenWriteRect(stream, kTagBounds, fInfo.bounds);
        TokenWriteUnsigned(stream, kTagSizeState, uint32(fInfo.sizeState));
        // Only zero or non-zero survives: a value of 2 is written as true. The same holds for
        // initiallyVisible below.
        TokenWriteBoolean(stream, kTagDocked, fInfo.docked != 0);
        TokenWriteUnsigned(stream, kTagGrowStyle, uint32(fInfo.growStyle));
        TokenWriteBoolean(stream, kTagInitiallyVisible, fInfo.initiallyVisible != 0);
    }

private:
    // Refers to the caller's record, which must outlive the handler; ReadTag changes it directly.
    TQRWindowInfo& fInfo;
};

} // namespace

void TokenWriteWindowState(TQRStream& stream, TQRFourCC tag, const TQRWindowInfo& info)
{
    // The handler needs a record it may modify, as the same class also reads, so the const one is
    // copied.
    TQRWindowInfo copy = info;
    TQRWindowInfoRecord(copy).WriteTagged(tag, stream);
}

void TokenReadWindowState(TQRStream& stream, TQRWindowInfo& info)
{
    // Fields are stored as they arrive, so a read that stops part way leaves the earlier ones
    // changed.
    TQRWindowInfoRecord(info).ReadBlock(stream);
}
