// A token handler that reads every field of a tagged text with the reader its tag stands
// for, the way record classes do: nested blocks recurse, lists go through ReadBlocksWithTag,
// typed values are checked. Unknown tags go to the base, which skips them. Window-info
// records are also written again and read back, which must give the same record.
//
// Shared by the robustness tests and the fuzz program of the tagged text.
#pragma once

#include "QRException.h"
#include "QRMemMgr.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRToken.h"
#include "QRWindowInfo.h"

#include <cstdlib>
#include <memory>

inline bool QRSameWindowInfo(const TQRWindowInfo& a, const TQRWindowInfo& b)
{
    return a.windowType == b.windowType && a.hasCloseBox == b.hasCloseBox && a.resizable == b.resizable
           && a.floating == b.floating && a.toggle == b.toggle && a.hasZoomBox == b.hasZoomBox
           && a.dockable == b.dockable && a.clickFlag == b.clickFlag && a.title.Equals(b.title)
           && a.baseTitle.Equals(b.baseTitle) && a.bounds == b.bounds && a.limitRect == b.limitRect
           && a.sizeLimits == b.sizeLimits && a.sizeState == b.sizeState && a.docked == b.docked
           && a.growStyle == b.growStyle && a.initiallyVisible == b.initiallyVisible;
}

class TQRTokenProbe : public TQRTokenHandler {
public:
    // Fields read with a typed reader, and fields left to the base; nested blocks included.
    int32 typedFields = 0;
    int32 unknownFields = 0;

    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        ++typedFields;
        if (ReadRecord(tag, stream))
            return;
        switch (tag) {
        case 'PCls': case 'Part': case 'PInT': case 'Cnst': case 'TxtS': case 'Colr':
            ReadNested(stream);
            return;
        case 'Kids':
            ReadBlocksWithTag(kTokenAnyTag, stream, this);
            return;
        case 'Ptls':
            ReadBlocksWithTag('PCls', stream, this);
            return;
        case 'WInf':
            ReadWindowInfo(stream);
            return;
        case 'PIDT': case 'PVrs': case 'TTpB': case 'TTpI': case 'PExt': case 'SLft': case 'SRig':
        case 'STop': case 'SBot': case 'WndT':
            TokenReadLong(stream);
            break;
        case 'Face': TokenReadInt(stream); break;
        case 'LogS': case 'UISt': TokenReadShort(stream); break;
        case 'RedT': case 'GrnT': case 'BluT': case 'CtxM': TokenReadUShort(stream); break;
        case 'Enab': case 'Shwn': case 'Targ': TokenReadBoolean(stream); break;
        case 'Rati': TokenReadFloat(stream); break;
        case 'DatS': TokenReadDouble(stream); break;
        case 'Mark': TokenReadChar(stream); break;
        case 'PPsT': case 'PSzT': {
            TQRPoint point;
            TokenReadPoint(stream, point);
            break;
        }
        case 'Bnds': case 'RLim': {
            TQRRect rect;
            TokenReadRect(stream, rect);
            break;
        }
        case 'Tabs': {
            int32 values[4];
            TokenReadLongArray(stream, 4, values);
            break;
        }
        case 'Ramp': {
            float values[3];
            TokenReadFloatArray(stream, 3, values);
            break;
        }
        case 'Name': case 'Clas': case 'FntN': case 'Titl': {
            TQRString255 string;
            TokenReadString(stream, string);
            return;
        }
        case 'Note': {
            TQRHeapString text;
            TokenReadQuotedText(stream, text, true);
            return;
        }
        case 'Faml': case 'WinL': TokenReadTag(stream); return;
        case 'Data': {
            uint8 bytes[8];
            stream.SkipDelimiters();
            TokenReadHex(stream, bytes, 8);
            return;
        }
        case 'Bits': {
            uint8 bytes[4];
            TQRTokenCodecState state;
            TokenReadSixBit(stream, bytes, 1, state);
            TokenReadSixBit(stream, bytes + 1, 3, state);
            return;
        }
        case 'Keep': {
            uint8* bytes;
            int32 size;
            TokenCopyBlock(stream, bytes, size);
            QRMemMgr::Free(bytes);
            return;
        }
        case 'Word': {
            TQRTokenBuffer token;
            int32 result = TokenReadNext(stream, token, true);
            if (result != kQRNoError)
                QRThrow(result);
            return;
        }
        default:
            --typedFields;
            ++unknownFields;
            TQRTokenHandler::ReadTag(tag, stream);
            return;
        }
        TokenCheckValue(stream);
    }

    void ReadListItem(TQRFourCC tag, TQRStream& stream, void*) override
    {
        if (tag == 'PCls')
            ReadNested(stream);
        else
            TokenSkipBlock(stream);
    }

protected:
    // Records a derived probe reads itself; true when the tag was taken.
    virtual bool ReadRecord(TQRFourCC, TQRStream&) { return false; }
    virtual std::unique_ptr<TQRTokenProbe> MakeNested() const { return std::make_unique<TQRTokenProbe>(); }

private:
    void ReadNested(TQRStream& stream)
    {
        std::unique_ptr<TQRTokenProbe> nested = MakeNested();
        nested->ReadBlock(stream);
        typedFields += nested->typedFields;
        unknownFields += nested->unknownFields;
    }

    // What was read must write and read back as itself.
    static void ReadWindowInfo(TQRStream& stream)
    {
        TQRWindowInfo info;
        TokenReadWindowState(stream, info);
        TQRMemoryStream text;
        TokenWriteWindowState(text, kWindowInfoTag, info);
        int32 size = text.GetPosition();
        TQRMemoryStream again;
        again.InitOnBuffer(text.GetData(), size, kQRStreamRead);
        TQRWindowInfo copy;
        TokenReadTag(again);
        TokenReadWindowState(again, copy);
        if (!QRSameWindowInfo(info, copy))
            std::abort();
    }
};
