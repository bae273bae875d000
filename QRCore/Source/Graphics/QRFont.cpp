/*
 * Binds font objects to FreeType faces and delivers their metrics and glyph outlines. A TQRFont
 * shares a counted TQRFontEngineRecord, which opens its face on first use and closes it when
 * destroyed. GetGlyphOutline goes from character code to glyph, copies the scaled outline into
 * points and has QRWalkOutline report them through the caller's callbacks. A nonzero callback
 * result stops the walk and becomes the return value. A font with no engine record reports success
 * and leaves the output untouched.
 */
#include "QRFont.h"

#include "QRCodePage.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRFixed.h"
#include "QRFontEngine.h"
#include "QRFontList.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <vector>

// Matches exact values only: 400 is the plain 0, while 300 or 450 ends in kQRStyleWeightOther.
int16 QRStyleOfWeight(int32 weight) noexcept
{
    switch (weight) {
    case 100:
        return kQRStyleWeight100;
    case 200:
        return kQRStyleWeight200;
    case 400:
        return 0;
    case 500:
        return kQRStyleWeight500;
    case 600:
        return kQRStyleWeight600;
    case 700:
        return 0x0001;
    case 800:
        return kQRStyleWeight800;
    case 900:
        return kQRStyleWeight900;
    default:
        return kQRStyleWeightOther;
    }
}

int32 QRCharToUnicode(uint16 code) noexcept
{
    return code > 0xFF ? -1 : QRNativeToUnicode(uint8(code));
}

int32 QRFontEngineErrorToCode(int error) noexcept
{
    switch (error) {
    case FT_Err_Ok:
        return kQRNoError;
    case FT_Err_Cannot_Open_Resource:
    case FT_Err_Unknown_File_Format:
    case FT_Err_Invalid_File_Format:
    case FT_Err_Invalid_Offset:
        return kQRErrIO;
    case FT_Err_Out_Of_Memory:
        return kQRErrNoMemory;
    default:
        // The stream and frame errors, Cannot_Open_Stream to Invalid_Frame_Read.
        if (error >= FT_Err_Cannot_Open_Stream && error <= FT_Err_Invalid_Frame_Read)
            return kQRErrIO;
        return kQRErrFontEngine;
    }
}

// ---- The contour walk ----

namespace {

TQRFloatPoint Midpoint(const TQROutlinePoint& a, const TQROutlinePoint& b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

TQRFloatPoint At(const TQROutlinePoint& p)
{
    return {p.x, p.y};
}

// One closed contour of at least three points, points[0] to points[n - 1].
int32 WalkContour(const TQROutlinePoint* points, int32 n, const TQROutlineCallbacks& callbacks, void* context)
{
    const TQROutlinePoint& first = points[0];
    const TQROutlinePoint& last = points[n - 1];
    int32 next = 0;
    // Starting from the last point makes the contour close itself: when that point is on the
    // curve, the loop's final step ends where the move began.
    TQROutlinePoint previous = last;
    int32 result;
    if (last.onCurve) {
        result = callbacks.move(At(last), 0, context);
    } else if (first.onCurve) {
        result = callbacks.move(At(first), 0, context);
        previous = first;
        next = 1;
    } else {
        // All around off-curve points: start between the last and the first. The first step
        // would be a conic from there back to the same place through the last point, which
        // encloses nothing, so the walk goes straight on to the second control point.
        result = callbacks.move(Midpoint(first, last), 0, context);
        previous = first;
        next = 1;
    }
    // An off-curve point draws nothing until the next point is known; two in a row imply an
    // on-curve point halfway between them. For on A, off B, off C the calls are move A, conic B to
    // the midpoint of B and C, conic C to A, close.
    for (; result == 0 && next < n; ++next) {
        const TQROutlinePoint& p = points[next];
        if (p.onCurve)
            result = previous.onCurve ? callbacks.line(At(p), context) : callbacks.conic(At(previous), At(p), context);
        else if (!previous.onCurve)
            result = callbacks.conic(At(previous), Midpoint(previous, p), context);
        previous = p;
    }
    // A pending control point still needs its curve back to the start, which is the first point
    // or, with both ends off the curve, their midpoint.
    if (result == 0 && !previous.onCurve)
        result = callbacks.conic(At(previous), first.onCurve ? At(first) : Midpoint(first, previous), context);
    if (result == 0)
        result = callbacks.close(context);
    return result;
}

} // namespace

int32 QRWalkOutline(const TQROutlinePoint* points, int32 pointCount, const int32* contourEnds, int32 contourCount,
                    const TQROutlineCallbacks& callbacks, void* context)
{
    int32 start = 0;
    for (int32 c = 0; c < contourCount; ++c) {
        const int32 end = contourEnds[c];
        // Ends are inclusive indexes. A bad end is skipped and start stays, while a contour of one
        // or two points is dropped but still moves start on: ends 3, 5, 9 of 10 points walk 0 to 3
        // and 6 to 9.
        if (end < start || end >= pointCount)
            continue;
        const int32 n = end - start + 1;
        if (n >= 3) {
            const int32 result = WalkContour(points + start, n, callbacks, context);
            if (result != 0)
                return result;
        }
        start = end + 1;
    }
    return 0;
}

// ---- The engine ----

FT_LibraryRec_* QRFontEngine() noexcept
{
    // One library serves all records; after a failed start it stays null and the next call tries
    // again.
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0)
        library = nullptr;
    return library;
}

TQRFontEngineRecord::TQRFontEngineRecord(const char* utf8Path, int32 faceIndex) : fPath(utf8Path), fFaceIndex(faceIndex)
{
}

TQRFontEngineRecord::~TQRFontEngineRecord()
{
    if (fFace)
        FT_Done_Face(fFace);
}

int32 TQRFontEngineRecord::Open()
{
    if (fTried)
        return fOpenResult;
    FT_Library library = QRFontEngine();
    if (!library)
        return kQRErrFontEngine;
    // Set only once the library exists, so a missing library is tried again later, while a face
    // that failed to open keeps its first error.
    fTried = true;
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Face(library, fPath.Buffer(), fFaceIndex, &face);
    if (error != 0) {
        fOpenResult = QRFontEngineErrorToCode(error);
        return fOpenResult;
    }
    // The Unicode map of the Windows platform, which the family name was read beside; a face
    // without one keeps the Unicode map the engine chose.
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 1) {
            FT_Set_Charmap(face, map);
            break;
        }
    }
    fFace = face;
    return 0;
}

FT_FaceRec_* TQRFontEngineRecord::Face()
{
    // The result is dropped here; a caller that gets null can ask Open again for the error.
    Open();
    return fFace;
}

// ---- Font objects ----

TQRFont::TQRFont() = default;

TQRFont::~TQRFont()
{
    ReleaseAndClear(fEngine);
}

void TQRFont::SetName(const TQRString& name)
{
    fName.Assign(name);
    fAlternateName.Assign(name);
    fFullName.Assign(name);
}

void TQRFont::SetEngineRecord(TQRFontEngineRecord* record)
{
    QRAssignCountedPtr(fEngine, record);
}

int32 TQRFont::GetFontInfo(TQRFontMetrics& out)
{
    if (!fEngine)
        return 0;
    FT_Face face = fEngine->Face();
    if (!face)
        return kQRErrFailed;
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (!head || !hhea || head->Units_Per_EM == 0)
        return kQRErrFailed;
    // The two 72s cancel, leaving size over units per em. At size 12 with 2048 units, an ascender
    // of 1854 becomes 10.86 before truncation; the descender, negative below the baseline, is
    // negated.
    const double x = double(fSize) * 72.0 / (double(head->Units_Per_EM) * 72.0);
    out.ascent = QRTruncToInt32(x * hhea->Ascender);
    out.descent = QRTruncToInt32(-(x * hhea->Descender));
    out.widMax = QRTruncToInt32(x * hhea->advance_Width_Max);
    out.leading = QRTruncToInt32(x * hhea->Line_Gap);
    return 0;
}

void TQRFont::Clone(TQRFontPtr& out) const
{
    TQRFontPtr copy;
    QRNewFont(copy);
    copy->CopyFrom(*this);
    // out changes only when the copy is complete, so it may even be the pointer that holds this
    // font.
    out = std::move(copy);
}

void TQRFont::CopyFrom(const TQRFont& other)
{
    if (&other == this)
        return;
    fID = other.fID;
    fKind = other.fKind;
    fSize = other.fSize;
    fStyle = other.fStyle;
    fWeight = other.fWeight;
    fPitchAndFamily = other.fPitchAndFamily;
    fName.Assign(other.fName);
    fFullName.Assign(other.fFullName);
    // The copy shares the engine record, and with it the open face.
    SetEngineRecord(other.fEngine);
}

int32 TQRFont::GetGlyphOutline(TQROutlineMoveProc move, TQROutlineLineProc line, TQROutlineConicProc conic,
                               TQROutlineCubicProc cubic, TQROutlineCloseProc close, uint16 code,
                               TQRGlyphAdvance& advance, void* context)
{
    if (!fEngine)
        return 0;
    FT_Face face = fEngine->Face();
    if (!face)
        return fEngine->Open();
    const int32 unicode = QRCharToUnicode(code);
    const FT_UInt index = unicode < 0 ? 0 : FT_Get_Char_Index(face, FT_ULong(unicode));
    // Glyph 0 stands for a missing character: success, with no callback and advance untouched.
    if (index == 0)
        return 0;
    // The engine's sizes are 16-bit pixel counts; NaN fails here too.
    if (!(std::fabs(fSize) <= 65535.0f))
        return kQRErrFontEngine;
    // At 72 dots per inch one 26.6 unit is 1/64 point.
    FT_Error error = FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(double(fSize) * 64.0)), 72, 72);
    // Fonts that share a record share its face, so the size is set before each load and not relied
    // on from an earlier call.
    if (error == 0)
        error = FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP);
    if (error != 0)
        return QRFontEngineErrorToCode(error);

    const FT_GlyphSlot glyph = face->glyph;
    const FT_Outline& outline = glyph->outline;
    std::vector<TQROutlinePoint> points(size_t(outline.n_points));
    for (int32 i = 0; i < outline.n_points; ++i)
        points[size_t(i)] = {float(outline.points[i].x) / 64.0f, float(outline.points[i].y) / 64.0f,
                             FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON};
    // A glyph without contours, such as a space, makes no callbacks but still gets its advance.
    std::vector<int32> ends(outline.contours, outline.contours + outline.n_contours);
    const TQROutlineCallbacks callbacks = {move, line, conic, cubic, close};
    const int32 result =
        QRWalkOutline(points.data(), outline.n_points, ends.data(), outline.n_contours, callbacks, context);
    if (result != 0)
        return result;
    advance.bearingX = float(glyph->metrics.horiBearingX) / 64.0f;
    advance.advanceX = float(glyph->metrics.horiAdvance) / 64.0f;
    advance.advanceY = 0;
    return 0;
}

void QRNewFont(TQRFontPtr& out)
{
    QRNewCounted<TQRFont>(out);
}

void QRNewNamedFont(const TQRString& name, TQRFontPtr& out)
{
    QRNewFont(out);
    out->SetName(name);
    // SetName writes all three names, so the alternate name has to be replaced after it.
    out->SetAlternateName(QREmptyString);
    // The id is the font list's present count; the list is not changed here, so two calls with no
    // addition between them give the same id.
    out->SetID(int16(QRGetFontList()->GetCount()));
    out->SetKind(kQRFontKindATM);
}
