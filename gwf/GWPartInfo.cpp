/*
 * Reads and writes the settings of a part as tagged values, leaving out those that still have
 * their default. ReadTag gets one tag at a time and fills the matching field, so the order of
 * different tags does not matter to it, while WriteBody compares the fields with a fresh
 * TGWPartInfo to decide what to write. A field missing from the stream keeps what the record held
 * before reading. Both sides share the tag constants, so a field added to one needs its
 * counterpart in the other.
 */
#include "GWPartInfo.h"

#include "QRFontRecord.h"

namespace {

// These codes are what stands in the stream: change one, and data already written under the old
// code falls to the default case of ReadTag.
constexpr TQRFourCC kTagDataField = 'DatF';
constexpr TQRFourCC kTagEnableGroup = 'EnbF';
constexpr TQRFourCC kTagDataScale = 'DatS';
constexpr TQRFourCC kTagHelpList = 'HlpB';
constexpr TQRFourCC kTagHelpIndex = 'HlpI';
constexpr TQRFourCC kTagToolTipList = 'TTpB';
constexpr TQRFourCC kTagToolTipIndex = 'TTpI';
constexpr TQRFourCC kTagTextStyle = 'TxtS';
constexpr TQRFourCC kTagEnabled = 'Enab';
constexpr TQRFourCC kTagShown = 'Shwn';
constexpr TQRFourCC kTagDelayed = 'Dely';
constexpr TQRFourCC kTagEmbossed = 'Embs';
constexpr TQRFourCC kTagSendData = 'SndD';
constexpr TQRFourCC kTagSendEnable = 'SndE';
constexpr TQRFourCC kTagReceiveData = 'RcvD';
constexpr TQRFourCC kTagReceiveEnable = 'RcvE';
constexpr TQRFourCC kTagClipsToParent = 'ClpP';
constexpr TQRFourCC kTagCursor = 'CrID';
constexpr TQRFourCC kTagUseData = 'UseD';
constexpr TQRFourCC kTagErasesBackground = 'PErB';
constexpr TQRFourCC kTagWholeInvalidation = 'MInv';
constexpr TQRFourCC kTagContextMenu = 'CtxM';
constexpr TQRFourCC kTagSwapOrientation = 'SwpO';

// The bytes are compared as they are, but a boolean is written: with a default of 1, a value of 1
// writes nothing and 0 writes false.
void WriteFlagUnlessDefault(TQRStream& stream, TQRFourCC tag, uint8 value, uint8 defaultValue)
{
    if (value != defaultValue)
        TokenWriteBoolean(stream, tag, value != 0);
}

} // namespace

void TGWPartInfo::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagDataField: dataField = TokenReadLong(stream); break;
    case kTagEnableGroup: enableGroup = TokenReadLong(stream); break;
    case kTagDataScale: dataScale = float(TokenReadDouble(stream)); break;
    case kTagHelpList: helpList = TokenReadLong(stream); break;
    case kTagHelpIndex: helpIndex = TokenReadLong(stream); break;
    // The list is kept in 16 bits, so 70000 in the stream would come out as 4464.
    case kTagToolTipList: toolTipList = int16(TokenReadLong(stream)); break;
    case kTagToolTipIndex: toolTipIndex = TokenReadLong(stream); break;
    // The font spec and the edge binding have readers of their own, and unknown tags go to the
    // base class, so these three cases return past the value check at the end.
    case kTagTextStyle: TokenReadFontSpec(stream, textStyle); return;
    case kTagEnabled: enabled = TokenReadBoolean(stream); break;
    case kTagShown: shown = TokenReadBoolean(stream); break;
    case kTagDelayed: delayed = TokenReadBoolean(stream); break;
    case kTagEmbossed: embossed = TokenReadBoolean(stream); break;
    case kTagSendData: sendData = TokenReadBoolean(stream); break;
    case kTagSendEnable: sendEnable = TokenReadBoolean(stream); break;
    case kTagReceiveData: receiveData = TokenReadBoolean(stream); break;
    case kTagReceiveEnable: receiveEnable = TokenReadBoolean(stream); break;
    case kTagClipsToParent: clipsToParent = TokenReadBoolean(stream); break;
    case kTagCursor:
        // A 0 in the stream means "none written": the cursor stays.
        if (int32 id = TokenReadLong(stream); id != 0)
            cursorID = id;
        break;
    case kGWTagEdgeBinding: edgeBinding.ReadBlock(stream); return;
    case kTagUseData: useData = uint8(TokenReadLong(stream)); break;
    case kTagErasesBackground: erasesBackground = TokenReadBoolean(stream); break;
    case kTagWholeInvalidation: wholeInvalidation = TokenReadBoolean(stream); break;
    case kTagContextMenu: contextMenu = TokenReadUShort(stream); break;
    case kTagSwapOrientation: swapOrientation = TokenReadBoolean(stream); break;
    default: TQRTokenHandler::ReadTag(tag, stream); return;
    }
    // Reached by the cases that break, after they have taken their single value from the stream.
    TokenCheckValue(stream);
}

void TGWPartInfo::WriteBody(TQRStream& stream)
{
    // A fresh record supplies the defaults, so they are stated in one place, the type itself. A
    // stream that omits a field relies on its reader starting from the same defaults: changing one
    // alters what existing streams mean.
    const TGWPartInfo defaults;
    if (dataField != defaults.dataField)
        TokenWriteLong(stream, kTagDataField, dataField);
    if (enableGroup != defaults.enableGroup)
        TokenWriteLong(stream, kTagEnableGroup, enableGroup);
    if (dataScale != defaults.dataScale)
        TokenWriteDouble(stream, kTagDataScale, double(dataScale));
    // The index follows its list: with a list set it is written even at its own default, and with
    // the default list neither goes out. The tool tip pair below works the same way.
    if (helpList != defaults.helpList) {
        TokenWriteLong(stream, kTagHelpList, helpList);
        TokenWriteLong(stream, kTagHelpIndex, helpIndex);
    }
    if (toolTipList != defaults.toolTipList) {
        TokenWriteLong(stream, kTagToolTipList, toolTipList);
        TokenWriteLong(stream, kTagToolTipIndex, toolTipIndex);
    }
    // The font writer leaves out exactly the default spec, so a part that inherits any other
    // standard font keeps it.
    TokenWriteFontSpec(stream, kTagTextStyle, textStyle);
    WriteFlagUnlessDefault(stream, kTagEnabled, enabled, defaults.enabled);
    WriteFlagUnlessDefault(stream, kTagShown, shown, defaults.shown);
    WriteFlagUnlessDefault(stream, kTagDelayed, delayed, defaults.delayed);
    WriteFlagUnlessDefault(stream, kTagEmbossed, embossed, defaults.embossed);
    WriteFlagUnlessDefault(stream, kTagSendData, sendData, defaults.sendData);
    WriteFlagUnlessDefault(stream, kTagSendEnable, sendEnable, defaults.sendEnable);
    WriteFlagUnlessDefault(stream, kTagReceiveData, receiveData, defaults.receiveData);
    WriteFlagUnlessDefault(stream, kTagReceiveEnable, receiveEnable, defaults.receiveEnable);
    WriteFlagUnlessDefault(stream, kTagClipsToParent, clipsToParent, defaults.clipsToParent);
    if (cursorID != defaults.cursorID)
        TokenWriteLong(stream, kTagCursor, cursorID);
    // With nothing bound there is no block at all. Otherwise the binding writes itself, and
    // ReadTag hands the block back to it under kGWTagEdgeBinding.
    if (edgeBinding.IsAnyBound())
        edgeBinding.Write(stream);
    WriteFlagUnlessDefault(stream, kTagUseData, useData, defaults.useData);
    WriteFlagUnlessDefault(stream, kTagErasesBackground, erasesBackground, defaults.erasesBackground);
    WriteFlagUnlessDefault(stream, kTagWholeInvalidation, wholeInvalidation, defaults.wholeInvalidation);
    if (contextMenu != defaults.contextMenu)
        TokenWriteUShort(stream, kTagContextMenu, contextMenu);
    WriteFlagUnlessDefault(stream, kTagSwapOrientation, swapOrientation, defaults.swapOrientation);
}
