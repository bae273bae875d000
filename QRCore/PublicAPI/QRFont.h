// Font objects: one drawable font of the font list, with a name, a style, a size and the means
// to turn a character into an outline. Every outline comes from the TrueType engine (FreeType)
// through the font's engine record; a font without one draws nothing.
#pragma once

#include "QRCountedPtr.h"
#include "QRRefCounted.h"
#include "QRString.h"
#include "QRTypes.h"

// Font kinds.
constexpr int16 kQRFontKindNone = -1;
constexpr int16 kQRFontKindTrueType = 0;
constexpr int16 kQRFontKindATM = 1;

// Weight bits of font styles; weight 400 sets none and 700 is bold (kQRStyleBold).
constexpr int16 kQRStyleWeight100 = 0x4000;
constexpr int16 kQRStyleWeight200 = 0x0100;
constexpr int16 kQRStyleWeight500 = 0x0400;
constexpr int16 kQRStyleWeight600 = 0x0800;
constexpr int16 kQRStyleWeight800 = 0x1000;
constexpr int16 kQRStyleWeight900 = 0x2000;
// Any other weight: the exact one is kept in the font.
constexpr int16 kQRStyleWeightOther = int16(0x8000);

// The style bits of a weight (100 to 900 in steps of 100; others are kQRStyleWeightOther).
int16 QRStyleOfWeight(int32 weight) noexcept;

// Outline points are in points at the font's size, y growing upward.
struct TQRFloatPoint {
    float x;
    float y;

    constexpr bool operator==(const TQRFloatPoint&) const = default;
};

// {left side bearing, horizontal advance, vertical advance}; entries a back end does not fill
// stay as the caller set them.
struct TQRGlyphAdvance {
    float bearingX = 0;
    float advanceX = 0;
    float advanceY = 0;
};

// Vertical metrics at the font's size; descent is positive.
struct TQRFontMetrics {
    int32 ascent = 0;
    int32 descent = 0;
    int32 widMax = 0;
    int32 leading = 0;

    constexpr bool operator==(const TQRFontMetrics&) const = default;
};

// Each answers 0 to go on; anything else stops the outline with that answer. The context is
// the caller's.
using TQROutlineMoveProc = int32 (*)(const TQRFloatPoint& p, int32 flag, void* context);
using TQROutlineLineProc = int32 (*)(const TQRFloatPoint& p, void* context);
using TQROutlineConicProc = int32 (*)(const TQRFloatPoint& control, const TQRFloatPoint& end, void* context);
using TQROutlineCubicProc = int32 (*)(const TQRFloatPoint& c1, const TQRFloatPoint& c2, const TQRFloatPoint& end,
                                      void* context);
using TQROutlineCloseProc = int32 (*)(void* context);

struct TQROutlineCallbacks {
    TQROutlineMoveProc move;
    TQROutlineLineProc line;
    TQROutlineConicProc conic;
    TQROutlineCubicProc cubic;
    TQROutlineCloseProc close;
};

// One point of a quadratic outline as the engine delivers it.
struct TQROutlinePoint {
    float x;
    float y;
    bool onCurve;
};

// Walks contours: contour c runs from the point after contourEnds[c - 1] (or 0) to
// contourEnds[c]. Contours of fewer than 3 points, and ends that do not grow or leave the
// points, give no callbacks. Answers 0 or the first non-zero callback answer.
int32 QRWalkOutline(const TQROutlinePoint* points, int32 pointCount, const int32* contourEnds, int32 contourCount,
                    const TQROutlineCallbacks& callbacks, void* context);

// A character code of the native code page as the Unicode character maps know it; -1 for the
// bytes that have none and for codes beyond a byte.
int32 QRCharToUnicode(uint16 code) noexcept;

// A FreeType error number as a system error code.
int32 QRFontEngineErrorToCode(int error) noexcept;

// The TrueType engine's handles of one face: opened from its file when first needed (fonts
// from the system's list) or handed over already open (QRAddFontFile). Shared by clones.
class TQRFontEngineRecord;

class TQRFont : public TQRRefCounted {
public:
    TQRFont();
    ~TQRFont() override;

    void GetName(TQRString& out) const { out.Assign(fName); }
    const TQRString& Name() const noexcept { return fName; }
    const TQRString& AlternateName() const noexcept { return fAlternateName; }
    const TQRString& FullName() const noexcept { return fFullName; }
    int16 GetID() const noexcept { return fID; }
    int16 GetKind() const noexcept { return fKind; }
    int16 GetStyle() const noexcept { return fStyle; }
    float GetSize() const noexcept { return fSize; }
    int32 GetWeight() const noexcept { return fWeight; }
    int32 GetPitchAndFamily() const noexcept { return fPitchAndFamily; }
    uint8 GetCharSet() const noexcept { return fCharSet; }
    bool HasEngineRecord() const noexcept { return fEngine != nullptr; }

    // Sets the name, the alternate name and the full name to the same text.
    void SetName(const TQRString& name);
    void SetAlternateName(const TQRString& name) { fAlternateName.Assign(name); }
    void SetFullName(const TQRString& name) { fFullName.Assign(name); }
    void SetID(int16 id) noexcept { fID = id; }
    void SetKind(int16 kind) noexcept { fKind = kind; }
    void SetStyle(int16 style) noexcept { fStyle = style; }
    void SetSize(float size) noexcept { fSize = size; }
    void SetWeight(int32 weight) noexcept { fWeight = weight; }
    void SetPitchAndFamily(int32 value) noexcept { fPitchAndFamily = value; }
    void SetCharSet(uint8 value) noexcept { fCharSet = value; }
    void SetEngineRecord(TQRFontEngineRecord* record);

    // The metrics at the font's size: 0, or 0x80010001 when the face lacks its header or
    // horizontal header. A font without engine record answers 0 and leaves out as it was.
    int32 GetFontInfo(TQRFontMetrics& out);

    // A new font with the same id, kind, size, style, weight, pitch and family, name, full name
    // and engine record (shared); the alternate name and character set are not copied. Throws
    // 0x80010002 without memory.
    void Clone(TQRCountedPtr<TQRFont>& out) const;
    // The fields Clone copies, into this font.
    void CopyFrom(const TQRFont& other);

    // The outline of one character at the font's size through the callbacks, and its advance.
    // An unmapped character answers 0 without callbacks and leaves the advance alone; so does
    // a font without engine record. Engine failures answer their code and leave the advance.
    int32 GetGlyphOutline(TQROutlineMoveProc move, TQROutlineLineProc line, TQROutlineConicProc conic,
                          TQROutlineCubicProc cubic, TQROutlineCloseProc close, uint16 code,
                          TQRGlyphAdvance& advance, void* context);

private:
    TQRHeapString fName;
    TQRHeapString fAlternateName;
    TQRHeapString fFullName;
    int16 fID = 0;
    int16 fKind = kQRFontKindNone;
    int16 fStyle = 0;
    float fSize = 72.0f;
    int32 fWeight = 400;
    int32 fPitchAndFamily = 0;
    uint8 fCharSet = 0;
    TQRFontEngineRecord* fEngine = nullptr;  // one reference held
};

using TQRFontPtr = TQRCountedPtr<TQRFont>;

// A new font with the values above; throws 0x80010002 (from QRCountedPtrHelper) without memory.
void QRNewFont(TQRFontPtr& out);
// A new font of kind ATM named name (name and full name), with id = the font list's count.
void QRNewNamedFont(const TQRString& name, TQRFontPtr& out);
