// The 'PInT' record of every part: its enable group, help and tooltip strings, text style,
// flags, cursor, edge binding and context menu. The program reads and writes the fields
// directly; setting one this way redraws nothing.
#pragma once

#include "GWEdgeBinding.h"
#include "QRFontSpec.h"
#include "QRToken.h"

constexpr TQRFourCC kGWTagPartInfo = 'PInT';
// No string list, no context menu.
constexpr int32 kGWNoStringList = -1;
constexpr uint16 kGWNoContextMenu = 0xFFFF;

class TGWPartInfo : public TQRTokenHandler {
public:
    TGWPartInfo() = default;

    // Any order; unknown tags are skipped and not kept.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // Only the fields that differ from their defaults.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagPartInfo; }

    int32 dataField = 0;                   // 'DatF', kept for subclasses
    int32 enableGroup = 0;                 // 'EnbF'
    float dataScale = 1.0f;                // 'DatS', kept for subclasses
    int32 helpList = kGWNoStringList;      // 'HlpB'
    int32 helpIndex = 0;                   // 'HlpI'
    int16 toolTipList = kGWNoStringList;   // 'TTpB'
    int32 toolTipIndex = 0;                // 'TTpI'
    TQRFontSpec textStyle;                 // 'TxtS', standard font 2 at first
    uint8 enabled = 1;                     // 'Enab'
    uint8 shown = 1;                       // 'Shwn'
    uint8 delayed = 0;                     // 'Dely': value changes reported when they end
    uint8 embossed = 1;                    // 'Embs'
    uint8 sendData = 0;                    // 'SndD', kept for subclasses
    uint8 sendEnable = 0;                  // 'SndE'
    uint8 receiveData = 0;                 // 'RcvD', kept for subclasses
    uint8 receiveEnable = 0;               // 'RcvE'
    uint8 clipsToParent = 1;               // 'ClpP'
    int32 cursorID = 0;                    // 'CrID', 0: no cursor
    TGWEdgeBinding edgeBinding;            // 'Cnst'
    uint8 useData = 0;                     // 'UseD', kept for subclasses
    uint8 erasesBackground = 0;            // 'PErB'
    uint8 wholeInvalidation = 0;           // 'MInv': bounds changes invalidate whole areas
    uint16 contextMenu = kGWNoContextMenu; // 'CtxM'
    uint8 swapOrientation = 0;             // 'SwpO'
};

// 'DatS' as a divisor: 0 would divide by zero and counts as 1.
inline float GWDataScaleDivisor(const TGWPartInfo& info) noexcept
{
    return info.dataScale == 0 ? 1.0f : info.dataScale;
}
