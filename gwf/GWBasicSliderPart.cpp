/*
 * Keeps the state of a slider with one or more thumbs and turns clicks, keys, typed text, messages
 * and stream tags into changes of it. fValues holds the minimum, the thumbs in order and the
 * maximum, so thumb i is entry i; fThumbRects and fSkins run parallel to it. Most edits go through
 * SetThumbValues, which snaps, orders and announces values. A subclass supplies the geometry, and
 * TGWSliderTracker converts mouse positions through it. While the slider or its text entry is the
 * target, the entry replaces the drawn value. Stream reading collects tags first and settles them
 * in AfterRead.
 */
#include "GWBasicSliderPart.h"

#include "GWMessages.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRResourceChain.h"
#include "QRStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWBasicSliderPart";

// These tags name the stored fields, and most also name the properties in SetProperty and
// GetProperty. Their exact spelling and case are part of saved data, so changing one makes
// existing streams unreadable for that field.
constexpr TQRFourCC kTagListeners = 'AUMb';
constexpr TQRFourCC kTagThumbCount = 'NbTh';
constexpr TQRFourCC kTagValues = 'Vals';
// Every value when five floats cannot hold them: count + 2 of them, one bare token.
constexpr TQRFourCC kTagAllValues = 'VAll';
constexpr TQRFourCC kTagSnap = 'SnpV';
constexpr TQRFourCC kTagSkins[3] = {'ThI1', 'ThI2', 'ThI3'};
constexpr TQRFourCC kTagDisplayKind = 'DiTy';
constexpr TQRFourCC kTagDisplayOnly = 'DiOn';
constexpr TQRFourCC kTagAddRemove = 'AdRe';
constexpr TQRFourCC kTagEndsAsThumbs = 'DBaT';
constexpr TQRFourCC kTagOverlap = 'AlOv';
constexpr TQRFourCC kTagDecimals = 'NbDc';
constexpr TQRFourCC kTagDisplayMode = 'DiPa';
constexpr TQRFourCC kTagTitle = 'SlTi';
constexpr TQRFourCC kTagValueFactor = 'ValF';
// Older streams.
constexpr TQRFourCC kTagLegacyMinimum = 'MinV';
constexpr TQRFourCC kTagLegacyMaximum = 'MAxV';
constexpr TQRFourCC kTagLegacyCurrent = 'CurV';
constexpr TQRFourCC kTagLegacyImage = 'Imag';
constexpr TQRFourCC kTagLegacyPartID = 'TPId';

// Minimum, three thumbs and maximum: the fixed length of the kTagValues array, whatever the real
// thumb count is.
constexpr int32 kStoredValues = 5;
constexpr float kDegreesPerRadian = 57.29578f;
// 16.16 fixed point of the fraction kind.
constexpr double kFixedOne = 65536.0;
constexpr uint32 kControlBit = 1u << kQRModifierControl;

enum : int16 { kKeyHome = 1, kKeyEnd = 4, kKeyPageUp = 11, kKeyPageDown = 12, kKeyLeft = 28, kKeyRight = 29 };

// Indices into the string list kGWSliderStringsID, so the order of that list matters.
enum : int32 { kSuffixPercent = 1, kSuffixDegree = 2, kSeparator = 3 };

float Snapped(float value, float snap)
{
    // Zero means no snapping and must leave here, as the next step divides by it.
    if (snap == 0)
        return value;
    // Rounds to the nearest multiple of snap, halves away from zero. With snap 2.5, 7 gives 2.8
    // steps, 3.3 after adding 0.5, truncated to 3, so 7.5; -7 gives -7.5 in the same way.
    const double steps = double(value) / snap;
    return float(snap * std::trunc(value >= 0 ? steps + 0.5 : steps - 0.5));
}

} // namespace

TGWBasicSliderPart::TGWBasicSliderPart()
{
    // ResizeThumbs reads fValues.back() as the maximum, so the list needs its three entries before
    // InitValues runs.
    fValues = {0, 100, 100};
    fSkins.resize(3);
    fThumbRects.resize(3);
    InitValues(1, 0, 100, 0, kGWSliderPlain, 0);
}

TGWBasicSliderPart::~TGWBasicSliderPart() = default;

// ---- The value model -----------------------------------------------------------------------------

void TGWBasicSliderPart::ResetIndices() noexcept
{
    // With the range ends as thumbs the usable indices are 0 to count + 1, otherwise 1 to count.
    // For two thumbs that is 0 to 3 or 1 to 2. Call this after every change of the count or of
    // fEndsAsThumbs, so that fCurrent stays a valid index.
    fFirstIndex = fEndsAsThumbs ? 0 : 1;
    fLastIndex = fEndsAsThumbs ? fThumbCount + 1 : fThumbCount;
    fCurrent = std::clamp(fCurrent, fFirstIndex, fLastIndex);
}

// Keeps the leading thumbs and the maximum. Growing {0, 20, 100} to three thumbs gives {0, 20,
// 100, 100, 100}; shrinking {0, 20, 40, 60, 100} to one gives {0, 20, 100}. New entries have no
// skin until LoadThumbImages runs, which is left to the caller.
void TGWBasicSliderPart::ResizeThumbs(int32 n)
{
    n = std::clamp(n, 1, kGWSliderMaxThumbs);
    const float maximum = fValues.back();
    const size_t size = size_t(n) + 2;
    // All three grow before the count changes, so a failure leaves them as they were.
    std::vector<float> values = fValues;
    values.resize(size, maximum);
    // After shrinking, the last entry is a former thumb value, so the maximum has to be put back.
    values.back() = maximum;
    std::vector<TQRRect> rects = fThumbRects;
    rects.resize(size, TQRRect{});
    std::vector<TQRCountedPtr<TGWBody>> skins = fSkins;
    skins.resize(size);
    fValues.swap(values);
    fThumbRects.swap(rects);
    fSkins.swap(skins);
    fThumbCount = n;
    fCurrent = 1;
    ResetIndices();
    fLayoutDirty = true;
}

// Brings every setting to a known start, and the order counts. The flags go first because
// ResizeThumbs derives the index range from fEndsAsThumbs. The skin IDs are zeroed before
// LoadThumbImages, which therefore loads nothing here. SetRange comes after the resize so that it
// also reaches the new thumbs, all of which start at the maximum.
void TGWBasicSliderPart::InitValues(int32 thumbCount, float minimum, float maximum, float snap, int32 displayKind,
                                    int32 decimals)
{
    fDisplayOnly = fAddRemove = fAllowOverlap = fEndsAsThumbs = false;
    fDisplayModeRead = fThumbCountRead = false;
    fDisplayMode = 0;
    std::fill(std::begin(fSkinIDs), std::end(fSkinIDs), int16(0));
    ResizeThumbs(thumbCount < 0 ? 1 : thumbCount);
    LoadThumbImages();
    SetSnap(snap);
    SetRange(minimum, maximum, true);
    fDisplayKind = displayKind;
    std::fill(std::begin(fHalfSizes), std::end(fHalfSizes), TQRPoint{});
    SetDecimals(decimals);
    // An inverted rectangle marks an area as absent; Draw skips the title or the value while its
    // rectangle is still in this state.
    fTitleRect.SetInverted();
    fTrackRect.SetInverted();
    fValueRect.SetInverted();
    fEntryRect.SetInverted();
    fWidestHalfWidth = 0;
    std::fill(fThumbRects.begin(), fThumbRects.end(), TQRRect{});
    fLayoutDirty = true;
    Invalidate();
    SetCursorID(-1);
    fSeparatorPosition = 0;
    fValueFactor = 1.0f;
}

void TGWBasicSliderPart::SetThumbCount(int32 n)
{
    ResizeThumbs(n);
    LoadThumbImages();
}

void TGWBasicSliderPart::SetDecimals(int32 decimals) noexcept
{
    fDecimals = std::clamp(decimals, 0, kGWSliderMaxDecimals);
}

void TGWBasicSliderPart::SetRangeEndsAreThumbs(bool on)
{
    fEndsAsThumbs = on;
    ResetIndices();
    fLayoutDirty = true;
}

void TGWBasicSliderPart::SetCurrentThumb(int32 index) noexcept
{
    fCurrent = std::clamp(index, fFirstIndex, fLastIndex);
}

// Takes the ends in either order: (100, 0) gives 0 to 100. With allThumbs every thumb jumps to the
// new maximum. Without it thumbs may be left outside the range, so the caller has to run
// ClampThumbs next.
void TGWBasicSliderPart::SetRange(float a, float b, bool allThumbs)
{
    fValues.front() = std::min(a, b);
    fValues.back() = std::max(a, b);
    if (allThumbs)
        std::fill(fValues.begin() + 1, fValues.end() - 1, fValues.back());
    fLayoutDirty = true;
}

void TGWBasicSliderPart::SetSnap(float snap)
{
    // A negative, too large or NaN snap fails the test and becomes 0, which turns snapping off.
    fSnap = snap >= 0 && snap <= 100 ? snap : 0;
}

void TGWBasicSliderPart::ClampThumbs()
{
    // Relies on the minimum not exceeding the maximum, as std::clamp is undefined for reversed
    // bounds.
    for (int32 i = 1; i <= fThumbCount; ++i)
        fValues[size_t(i)] = std::clamp(fValues[size_t(i)], fValues.front(), fValues.back());
}

// Adds a thumb before the entry now at index and makes it current. The value is stored as given,
// so the caller has to choose an index that keeps the list sorted. At the thumb limit nothing
// changes, not even the current thumb.
void TGWBasicSliderPart::InsertThumb(int32 index, float value)
{
    if (fThumbCount >= kGWSliderMaxThumbs)
        return;
    // Past the end the thumb goes last, before the maximum.
    const size_t at = size_t(std::clamp(index, 1, fThumbCount + 1));
    fValues.insert(fValues.begin() + ptrdiff_t(at), value);
    fThumbRects.insert(fThumbRects.begin() + ptrdiff_t(at), TQRRect{});
    fSkins.insert(fSkins.begin() + ptrdiff_t(at), TQRCountedPtr<TGWBody>());
    fThumbCount = int32(fValues.size()) - 2;
    fCurrent = int32(at);
    ResetIndices();
    // The thumbs behind the new one moved up an index, and the skin kind depends on the index, so
    // all the images are loaded again.
    LoadThumbImages();
    fLayoutDirty = true;
}

void TGWBasicSliderPart::RemoveThumb(int32 index)
{
    // The last thumb and the range ends stay: each list keeps count + 2 entries.
    if (fThumbCount <= 1 || index < 1 || index > fThumbCount)
        return;
    const ptrdiff_t at = index;
    fValues.erase(fValues.begin() + at);
    fThumbRects.erase(fThumbRects.begin() + at);
    fSkins.erase(fSkins.begin() + at);
    --fThumbCount;
    // The left neighbour becomes current: removing thumb 3 selects thumb 2. Removing thumb 1 keeps
    // index 1, or selects the minimum when the ends are thumbs.
    fCurrent = std::max(index - 1, fEndsAsThumbs ? 0 : 1);
    ResetIndices();
    fLayoutDirty = true;
}

// Replaces the range and the thumbs together. The list includes both ends, so {0, 30, 60, 100}
// with count 4 makes two thumbs and leaves the second current. Surplus thumbs beyond the limit are
// dropped, but the last element still becomes the maximum.
void TGWBasicSliderPart::SetValueList(const float* values, int32 count)
{
    if (!values || count < 2)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    // A list without thumbs keeps one at the minimum: a slider always has a thumb.
    const int32 thumbs = std::clamp(count - 2, 1, kGWSliderMaxThumbs);
    ResizeThumbs(thumbs);
    fValues.front() = values[0];
    for (int32 i = 1; i <= thumbs; ++i)
        fValues[size_t(i)] = i <= count - 2 ? values[i] : values[0];
    fValues.back() = values[count - 1];
    fCurrent = std::clamp(fThumbCount, fFirstIndex, fLastIndex);
    LoadThumbImages();
    ClampThumbs();
}

void TGWBasicSliderPart::NotifyListeners()
{
    TGWTypedValue value;
    value.type = kGWTypeFloat;
    // Listeners get the current thumb's value divided by the data scale; HandleMessage multiplies
    // by the same factor on the way in.
    value.floatValue = fValues[size_t(fCurrent)] / GWDataScaleDivisor(GetPartInfo());
    fSupport.NotifyListeners(*this, value, nullptr);
}

// The central way to change thumbs. A first of -1 adds a thumb with values[0]; a range end only
// becomes current and keeps its value; other indices write count thumbs from first on. A block
// that reaches outside the usable indices is ignored as a whole. notify informs the listeners,
// send raises the activation.
void TGWBasicSliderPart::SetThumbValues(int32 first, const float* values, int32 count, bool redraw, bool notify,
                                        bool send)
{
    if (!values || count < 1)
        return;
    // The sum is taken in 64 bits, so a huge count cannot overflow and slip past the check.
    if (first != -1 && (first < fFirstIndex || int64(first) + count - 1 > fLastIndex))
        return;
    // Snapping works on a copy, as the caller's array is const.
    std::vector<float> incoming(values, values + count);
    for (float& value : incoming)
        value = Snapped(value, fSnap);
    if (first == -1) {
        // Finds the first thumb not below the new value, which keeps the list sorted. Adding 40 to
        // {0, 20, 60, 100} stops at index 2 and gives {0, 20, 40, 60, 100}; an equal value goes in
        // front of its twin.
        int32 i = 1;
        while (i <= fThumbCount && fValues[size_t(i)] < incoming[0])
            ++i;
        InsertThumb(i, incoming[0]);
    } else if (first == 0 || first == fThumbCount + 1) {
        fCurrent = first;
    } else {
        // With the ends as thumbs a block may reach the maximum, which this loop must not
        // overwrite.
        const int32 end = std::min(first + count - 1, fThumbCount);
        for (int32 i = first; i <= end; ++i) {
            float value = incoming[size_t(i - first)];
            const float previous = fValues[size_t(i - 1)];
            // Without overlap a thumb stops at its left neighbour. For thumb 1 that neighbour is
            // the minimum, which holds even when overlap is allowed.
            if (value < previous && (!fAllowOverlap || i == 1))
                value = previous;
            else if (value < fValues.front())
                value = fValues.front();
            else if (value > fValues.back())
                value = fValues.back();
            fValues[size_t(i)] = value;
        }
        // The second pass runs from right to left and pushes written thumbs back below the entry
        // that follows them. In {0, 20, 60, 100} without overlap, setting thumb 1 to 80 passes the
        // first loop, then 60 < 80 pulls it back to 60. With overlap only the maximum still
        // limits.
        for (int32 j = std::min(first + count, fThumbCount + 1); j > first; --j) {
            if (fValues[size_t(j)] < fValues[size_t(j - 1)] && (!fAllowOverlap || j == fThumbCount + 1))
                fValues[size_t(j - 1)] = fValues[size_t(j)];
        }
    }
    fLayoutDirty = true;
    if (redraw)
        Invalidate();
    if (notify)
        NotifyListeners();
    // The entry is refreshed even for silent changes, so it shows the value after snapping and
    // limiting, not the one asked for.
    ShowInEntry();
    if (send)
        NotifyActivated();
}

// ---- Geometry ------------------------------------------------------------------------------------

TQRPoint TGWBasicSliderPart::ValueToOffset(float)
{
    // The subclass has to return the thumb's distance from GetThumbOrigin for a value.
    // OffsetToValue is the way back, and dragging only follows the mouse if the two are inverses.
    QRThrow(kQRErrAbstractCall, kSource, __LINE__);
}

float TGWBasicSliderPart::OffsetToValue(const TQRPoint&)
{
    QRThrow(kQRErrAbstractCall, kSource, __LINE__);
}

TQRPoint TGWBasicSliderPart::GetThumbOrigin(int32)
{
    QRThrow(kQRErrAbstractCall, kSource, __LINE__);
}

void TGWBasicSliderPart::LayoutSlider()
{
    // AfterRead and SetBounds call this, so a subclass without its own layout fails as soon as it
    // is read or resized.
    QRThrow(kQRErrAbstractCall, kSource, __LINE__);
}

void TGWBasicSliderPart::SetRects(const TQRRect& title, const TQRRect& track, const TQRRect& value,
                                  const TQRRect& entry) noexcept
{
    fTitleRect = title;
    fTrackRect = track;
    fValueRect = value;
    fEntryRect = entry;
}

int32 TGWBasicSliderPart::ThumbKind(int32 index) const noexcept
{
    // Kind 0 is the first usable thumb, kind 1 the second, and all later ones share kind 2. Thumbs
    // 1 to 4 give 0, 1, 2, 2; with the ends as thumbs the minimum takes kind 0 and thumb 1 takes
    // kind 1.
    return std::clamp(index - fFirstIndex, 0, 2);
}

// Gives each usable thumb a body of its own, since PlaceThumb lays each out in a different place.
// Must run after a change of count, since new entries have no body. A kind with ID 0 is skipped
// and leaves its entries and half size alone.
void TGWBasicSliderPart::LoadThumbImages()
{
    fWidestHalfWidth = 0;
    for (int32 i = fFirstIndex; i <= fLastIndex; ++i) {
        const int32 kind = ThumbKind(i);
        if (fSkinIDs[kind] == 0)
            continue;
        TQRCountedPtr<TGWBody> skin;
        try {
            TGWBody::Create(skin);
        } catch (const TQRException&) {
            QRThrow(kQRErrInternal, kSource, __LINE__);
        }
        skin->Load(fSkinIDs[kind]);
        fSkins[size_t(i)] = skin;
        TQRRect bounds;
        skin->GetLayoutRect(bounds);
        fHalfSizes[kind] = {bounds.Width() / 2, bounds.Height() / 2};
        fWidestHalfWidth = std::max(fWidestHalfWidth, fHalfSizes[kind].x);
    }
}

// Centres the skin on origin plus offset and records the rectangle that ThumbAt tests. Origin (10,
// 20), offset (30, 0) and half size (8, 8) give the centre (40, 20) and the rectangle 32, 12, 48,
// 28. A thumb without a skin keeps its old rectangle.
void TGWBasicSliderPart::PlaceThumb(int32 index)
{
    TGWBody* skin = fSkins[size_t(index)].Get();
    if (!skin)
        return;
    const TQRPoint origin = GetThumbOrigin(index);
    const TQRPoint offset = ValueToOffset(fValues[size_t(index)]);
    const TQRPoint& half = fHalfSizes[ThumbKind(index)];
    const int32 x = origin.x + offset.x;
    const int32 y = origin.y + offset.y;
    TQRRect& rect = fThumbRects[size_t(index)];
    rect = {x - half.x, y - half.y, x + half.x, y + half.y};
    skin->Layout(rect);
}

void TGWBasicSliderPart::DrawThumbs(TQRPort& port, const TQRRect& area)
{
    const int32 state = IsEnabled() ? 1 : 0;
    auto drawOne = [&](int32 index) {
        TGWBody* skin = fSkins[size_t(index)].Get();
        if (!skin)
            return;
        PlaceThumb(index);
        skin->SetCurrentImage(state);
        skin->Draw(port, area);
    };
    for (int32 i = fFirstIndex; i <= fLastIndex; ++i) {
        if (i != fCurrent)
            drawOne(i);
    }
    // The current thumb is drawn last so that it lies on top where thumbs overlap; ThumbAt tests
    // it first for the same reason.
    drawOne(fCurrent);
}

// ---- Display -------------------------------------------------------------------------------------

float TGWBasicSliderPart::ToDisplayValue(float value) const
{
    const float m = fValues.front();
    const float M = fValues.back();
    // Converts a stored value to the number shown. A range across zero scales each side by itself:
    // in -50 to 200, -25 shows as -50 and 100 as 50. Otherwise the percent counts from the
    // minimum: 30 in 20 to 60 shows as 25.
    switch (fDisplayKind) {
    case kGWSliderFraction: return value * 100;
    case kGWSliderRadians: return value * kDegreesPerRadian;
    case kGWSliderRangePercent:
        if (m < 0 && M > 0)
            return value < 0 ? value * 100 / -m : value * 100 / M;
        // An empty range has no percent of it.
        return M == m ? 0 : (value - m) * 100 / (M - m);
    default: return value * (fValueFactor == 0 ? 1 : fValueFactor);
    }
}

// The inverse of ToDisplayValue, used for typed text; change both together. 25 percent of 20 to 60
// is 40 * 0.25 + 20 = 30. A value factor of 0 counts as 1 in both, which here also avoids a
// division by zero.
float TGWBasicSliderPart::FromDisplayValue(float display) const
{
    const float m = fValues.front();
    const float M = fValues.back();
    switch (fDisplayKind) {
    case kGWSliderFraction: return display * 0.01f;
    case kGWSliderRadians: return display / kDegreesPerRadian;
    case kGWSliderRangePercent:
        if (m < 0 && M > 0)
            return display < 0 ? m * display * -0.01f : M * display * 0.01f;
        return (M - m) * display * 0.01f + m;
    default: return display / (fValueFactor == 0 ? 1 : fValueFactor);
    }
}

// Without a snap, a fraction slider steps by 0.01 and a percent slider over 20 to 60 by 20.4 - 20
// = 0.4. In a range across zero the positive side sets the step for both sides.
float TGWBasicSliderPart::StepSize() const
{
    // One display unit as a distance: for the range percent the offset of the minimum goes.
    return fSnap != 0 ? fSnap : FromDisplayValue(1) - FromDisplayValue(0);
}

// Besides building the text this stores fSeparatorPosition, which TakeClick needs to tell two
// thumbs apart. The port must already have the font used for drawing, as the widths are measured
// with it.
void TGWBasicSliderPart::FormatValue(TQRString& out, TQRPort& port)
{
    TQRHeapString suffix;
    if (fDisplayKind == kGWSliderFraction || fDisplayKind == kGWSliderRangePercent)
        QRGetIndString(suffix, kGWSliderStringsID, kSuffixPercent);
    else if (fDisplayKind == kGWSliderRadians)
        QRGetIndString(suffix, kGWSliderStringsID, kSuffixDegree);
    if (fThumbCount == 2) {
        TQRHeapString separator;
        QRGetIndString(separator, kGWSliderStringsID, kSeparator);
        TQRHeapString second;
        second.AssignFloat(ToDisplayValue(fValues[2]), fDecimals);
        second.Append(suffix);
        out.AssignFloat(ToDisplayValue(fValues[1]), fDecimals);
        out.Append(separator);
        out.Append(second);
        // The text is drawn right aligned, so the separator's middle is found from the right edge.
        // With the edge at 200, a separator 10 wide and a second value 30 wide it is 200 - 5 - 30
        // = 165.
        fSeparatorPosition = fValueRect.right - port.TextWidth(separator) / 2 - port.TextWidth(second);
        return;
    }
    out.AssignFloat(ToDisplayValue(fValues[size_t(fCurrent)]), fDecimals);
    out.Append(suffix);
}

void TGWBasicSliderPart::Draw(TQRPort& port, const TQRRect&)
{
    if (fDisplayMode == 1)
        return;
    TQRPortState state(port);
    port.SetFont(GetPartInfo().textStyle);
    port.SetTextColor(TQRRGB48{0, 0, 0});
    port.SetTransparency(IsEnabled() ? 0.0f : 0.5f);
    TQRRect empty;
    empty.SetInverted();
    if (fTitleRect != empty)
        port.DrawText(fTitleRect, fTitle, kQRAlignLeft, kQRTextCenteredLine);
    if (fValueRect == empty)
        return;
    // While the slider or its entry is the target, the entry shows the value and drawing the text
    // as well would double it.
    TGWHandler* target = GetCurrentTarget();
    if (fEntry && (target == this || target == fEntry.Get()))
        return;
    // The target has gone elsewhere, so the entry is finished. It is only hidden and marked here;
    // DrawClipped removes it once the base's drawing has returned, so the list of children does
    // not change during the pass.
    if (fEntry) {
        fEntry->SetShown(false, false);
        fDropEntry = true;
    }
    TQRHeapString text;
    FormatValue(text, port);
    port.DrawText(fValueRect, text, kQRAlignRight, kQRTextCenteredLine);
}

void TGWBasicSliderPart::DrawClipped(TQRPort& port, const TQRRect& area)
{
    TGWNodePart::DrawClipped(port, area);
    if (fDropEntry)
        DropEntry();
}

void TGWBasicSliderPart::DropEntry()
{
    fDropEntry = false;
    // The local pointer holds a reference, so the entry stays alive until both calls below are
    // done.
    TQRCountedPtr<TGWSliderEditTextPart> entry = std::move(fEntry);
    if (!entry)
        return;
    RemoveChild(entry.Get());
    entry->Detach();
}

void TGWBasicSliderPart::ShowInEntry()
{
    if (fEntry)
        fEntry->SetRealValue(ToDisplayValue(fValues[size_t(fCurrent)]));
}

// Called by the entry when its target change is complete. The redraw lets Draw see where the
// target went and retire the entry if it left both.
void TGWBasicSliderPart::RefreshUnlessTarget()
{
    if (GetCurrentTarget() != this)
        Invalidate();
}

// Becoming the target creates the text entry, unless display mode 1 suppresses all text. Losing
// the target only redraws, because it may just have passed to the entry; Draw decides whether the
// entry goes.
void TGWBasicSliderPart::TargetChanged(bool becameTarget)
{
    TGWNodePart::TargetChanged(becameTarget);
    if (!becameTarget) {
        Invalidate();
        return;
    }
    if (fEntry || fDisplayMode == 1)
        return;
    TGWSliderEditTextPart* entry = new (std::nothrow) TGWSliderEditTextPart(*this);
    if (!entry)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    fEntry.Adopt(entry);
    TGWTextInfo info;
    info.kind = kGWTextKindReal;
    info.decimals = int8(fDecimals);
    info.justification = kQRAlignRight;
    fEntry->SetTextInfo(info);
    fEntry->SetPersistent(false);
    AddChild(fEntry.Get());
    fEntry->SetBounds(fEntryRect, true, false);
    ShowInEntry();
}

TGWSliderEditTextPart::TGWSliderEditTextPart(TGWBasicSliderPart& slider) : fSlider(&slider) {}

void TGWSliderEditTextPart::Detach()
{
    TGWEditTextPart::Detach();
    // The entry can outlive its place in the slider, so the back pointer is cleared and
    // TargetChangeDone tests it.
    fSlider = nullptr;
}

void TGWSliderEditTextPart::TargetChangeDone(bool)
{
    Invalidate();
    if (fSlider)
        fSlider->RefreshUnlessTarget();
}

// Settles what the tags left open, in this order: legacy values may change the thumb count, images
// need the final count and skin IDs, and the layout comes last. A stream without a display mode
// gets mode 1, which shows no text.
void TGWBasicSliderPart::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    ApplyLegacyValues();
    LoadThumbImages();
    if (!fDisplayModeRead)
        fDisplayMode = 1;
    LayoutSlider();
}

void TGWBasicSliderPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TGWNodePart::SetBounds(bounds, invalidate, notify);
    // The layout comes before the entry is moved, as fEntryRect may change with it.
    LayoutSlider();
    if (fEntry && fDisplayMode != 1)
        fEntry->SetBounds(fEntryRect, invalidate, notify);
}

// ---- Clicks --------------------------------------------------------------------------------------

int32 TGWBasicSliderPart::ThumbAt(const TQRPoint& point) const
{
    // Tests the current thumb, then thumb 2, then the others from the left, and returns -1 for no
    // hit. When thumbs 1, 2 and 3 lie on one spot and none is current, the click goes to thumb 2.
    // It uses the rectangles of the last PlaceThumb.
    const int32 limit = fThumbCount + 1;
    auto hits = [&](int32 index) {
        return index >= 0 && index <= limit && fThumbRects[size_t(index)].Contains(point);
    };
    if (hits(fCurrent))
        return fCurrent;
    if (2 >= fFirstIndex && 2 <= fLastIndex && hits(2))
        return 2;
    for (int32 i = fFirstIndex; i <= fLastIndex; ++i) {
        if (hits(i))
            return i;
    }
    return -1;
}

int32 TGWBasicSliderPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    if (fTrackRect.Contains(point)) {
        TQRPoint grab{};
        const int32 oldCurrent = fCurrent;
        // A click beside the thumbs moves the current thumb to the mouse, or with fAddRemove asks
        // for a new one by -1.
        int32 tracked = fAddRemove ? -1 : fCurrent;
        const int32 hit = ThumbAt(point);
        if (hit >= 0) {
            fCurrent = tracked = hit;
            const TQRPoint origin = GetThumbOrigin(hit);
            const TQRPoint offset = ValueToOffset(fValues[size_t(hit)]);
            // The distance from the mouse to the thumb's centre keeps the thumb from jumping when
            // it is grabbed off centre. With the centre at 40 and a click at 43 it is -3, which
            // TrackMouse adds to each mouse position.
            grab = {origin.x + offset.x - point.x, origin.y + offset.y - point.y};
        }
        if (fCurrent != oldCurrent)
            ShowInEntry();
        if (modifiers & kControlBit) {
            if (fAddRemove && tracked != -1) {
                RemoveThumb(tracked);
                Invalidate();
                NotifyActivated();
                InvalidateBoundsUpward();
            }
        } else if (!fDisplayOnly) {
            PostCommand(std::make_unique<TGWSliderTracker>(this, point, grab, tracked, fValues[size_t(fCurrent)],
                                                           oldCurrent));
        }
        return kGWClickTaken;
    }
    if (fValueRect.Contains(point)) {
        if (fThumbCount == 2) {
            // Uses the position that FormatValue stored when the text was last drawn: with 165, a
            // click at 170 selects thumb 2.
            fCurrent = point.x > fSeparatorPosition ? 2 : 1;
            ShowInEntry();
        }
        if (fEntry && GetCurrentTarget() != fEntry.Get() && fEntry->BecomeTarget())
            fEntry->SelectContents();
        return kGWClickTaken;
    }
    return kGWClickNotTaken;
}

TGWSliderTracker::TGWSliderTracker(TGWBasicSliderPart* slider, const TQRPoint& point, const TQRPoint& grabOffset,
                                   int32 tracked, float startValue, int32 oldCurrent)
    : TGWTracker(kGWCommandSliderTrack, slider, false, false, nullptr, slider, nullptr, point, false),
      fSlider(slider), fGrabOffset(grabOffset), fTracked(tracked), fOldCurrent(oldCurrent), fStartValue(startValue),
      fLastValue(startValue), fValue(startValue)
{
    if (!slider)
        QRThrow(kQRErrInternal, kSource, __LINE__);
}

// Listeners are notified on each change, but the activation is held back until the drag ends.
// fLastValue keeps the raw mouse value, so only a new mouse value triggers another call, whatever
// snapping made of it.
void TGWSliderTracker::Apply()
{
    TGWBasicSliderPart& slider = *fSlider.Get();
    slider.SetThumbValues(fTracked, &fValue, 1, true, true, false);
    fLastValue = fValue;
    slider.InvalidateBoundsUpward();
}

TGWTypedValue TGWSliderTracker::ThumbValue() const
{
    const TGWBasicSliderPart& slider = *fSlider.Get();
    // Adding makes the new thumb the current one.
    const int32 thumb = fTracked < 0 ? slider.GetCurrentThumb() : fTracked;
    return TGWTypedValue::Long(GWSliderTruncate(slider.GetValueAt(thumb)));
}

TGWCommand* TGWSliderTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool)
{
    TGWBasicSliderPart& slider = *fSlider.Get();
    // Adding has no thumb yet: its origin is (0, 0), so the mouse maps absolutely.
    const TQRPoint origin = fTracked < 0 ? TQRPoint{} : slider.GetThumbOrigin(fTracked);
    // Converts the mouse to an offset from the origin. With origin 10, grab -3 and the mouse at
    // 53, the offset is 40 and the centre lies at 50, so a thumb grabbed at 43 has moved by 10
    // just like the mouse.
    fValue = slider.OffsetToValue({fGrabOffset.x + current.x - origin.x, fGrabOffset.y + current.y - origin.y});
    switch (phase) {
    case kGWTrackBegin: slider.NotifyChangeBegin(TGWTypedValue::Long(GWSliderTruncate(fValue))); break;
    case kGWTrackMove:
        // A thumb to be added does not follow the mouse; it is inserted once, in the final phase.
        // Applying -1 on each move would insert a thumb every time.
        if (fValue != fLastValue && fTracked != -1) {
            Apply();
            if (!slider.GetPartInfo().delayed)
                slider.NotifyValueChanged(ThumbValue());
        }
        break;
    default:
        if (fValue != fLastValue)
            Apply();
        slider.NotifyChangeEnd(ThumbValue());
        // Selecting another thumb without moving it also counts as a change. When adding, fTracked
        // is -1 and differs from any old current index, so the activation is then sent regardless
        // of the value.
        if (fStartValue != fValue || fOldCurrent != fTracked)
            slider.NotifyActivated();
        break;
    }
    return phase == kGWTrackEnd ? nullptr : this;
}

// ---- Typed values and properties -----------------------------------------------------------------

void TGWBasicSliderPart::GetValue(void* out, TQRFourCC type)
{
    // Single values come from thumb 1, not from the current thumb. Entry 2 exists even with one
    // thumb, where it is the maximum, so the two-element vector then gives value and maximum.
    const float first = fValues[1];
    switch (type) {
    case kGWTypeFloat: *static_cast<float*>(out) = first; return;
    case kGWTypeLong:
        *static_cast<int32*>(out) =
            GWSliderTruncate(fDisplayKind == kGWSliderFraction ? double(first) * kFixedOne : double(first));
        return;
    case kGWTypeShort:
        *static_cast<int16*>(out) = int16(std::clamp(GWSliderTruncate(first), -32768, 32767));
        return;
    case kGWTypeVector2: {
        auto* v = static_cast<float*>(out);
        v[0] = fValues[1];
        v[1] = fValues[2];
        return;
    }
    case kGWTypeVector3: {
        auto* v = static_cast<float*>(out);
        v[0] = fValues[1];
        // With one thumb the three floats are value, minimum and maximum; with two they are both
        // thumbs and the maximum; from three on the first three thumbs.
        v[1] = fThumbCount == 1 ? fValues.front() : fValues[2];
        v[2] = fThumbCount <= 2 ? fValues.back() : fValues[3];
        return;
    }
    case kGWTypeFloatRange: {
        auto* v = static_cast<float*>(out);
        v[0] = fValues.front();
        v[1] = fValues.back();
        return;
    }
    case kGWTypeLongRange: {
        auto* v = static_cast<int32*>(out);
        v[0] = GWSliderTruncate(fValues.front());
        v[1] = GWSliderTruncate(fValues.back());
        return;
    }
    default: TGWNodePart::GetValue(out, type); return;
    }
}

void TGWBasicSliderPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    // Writing starts at thumb 1, and notify controls both the listeners and the activation. The
    // vector types limit their count to the existing thumbs, because SetThumbValues would reject a
    // longer block entirely.
    auto setThumbs = [&](const float* values, int32 count) { SetThumbValues(1, values, count, redraw, notify, notify); };
    switch (type) {
    case kGWTypeFloat: setThumbs(static_cast<const float*>(value), 1); return;
    case kGWTypeLong: {
        const int32 n = *static_cast<const int32*>(value);
        const float v = float(fDisplayKind == kGWSliderFraction ? n / kFixedOne : double(n));
        setThumbs(&v, 1);
        return;
    }
    case kGWTypeShort: {
        const float v = *static_cast<const int16*>(value);
        setThumbs(&v, 1);
        return;
    }
    case kGWTypeVector2: setThumbs(static_cast<const float*>(value), std::min(fThumbCount, 2)); return;
    case kGWTypeVector3: setThumbs(static_cast<const float*>(value), std::min(fThumbCount, 3)); return;
    case kGWTypeFloatRange: {
        const auto* v = static_cast<const float*>(value);
        SetRange(v[0], v[1], true);
        return;
    }
    case kGWTypeLongRange: {
        const auto* v = static_cast<const int32*>(value);
        SetRange(float(v[0]), float(v[1]), true);
        return;
    }
    default: TGWNodePart::SetValue(value, type, redraw, notify); return;
    }
}

bool TGWBasicSliderPart::SetProperty(const TGWPropertyRecord& record)
{
    const void* v = record.value;
    if (!v)
        return TGWNodePart::SetProperty(record);
    auto asFloat = [v] { return *static_cast<const float*>(v); };
    auto asLong = [v] { return *static_cast<const int32*>(v); };
    auto asBool = [v] { return *static_cast<const uint8*>(v) != 0; };
    switch (record.tag) {
    // Setting either end moves all thumbs to the maximum, so the current value has to be set after
    // both. The ends are also sorted: a new minimum of 150 against a maximum of 100 gives the
    // range 100 to 150.
    case kTagLegacyMinimum: SetRange(asFloat(), fValues.back(), true); break;
    case kTagLegacyMaximum: SetRange(asFloat(), fValues.front(), true); break;
    case kTagLegacyCurrent: fValues[size_t(fCurrent)] = asFloat(); break;
    case kTagThumbCount:
        ResizeThumbs(asLong());
        // Records that the count is known, so that ApplyLegacyValues does not cut the slider back
        // to one thumb.
        fThumbCountRead = true;
        LoadThumbImages();
        break;
    case kTagSnap: SetSnap(asFloat()); break;
    case kTagDisplayMode:
        fDisplayMode = asLong();
        fDisplayModeRead = true;
        break;
    case kTagDisplayOnly: fDisplayOnly = asBool(); break;
    case kTagAddRemove: fAddRemove = asBool(); break;
    case kTagOverlap: fAllowOverlap = asBool(); break;
    case kTagEndsAsThumbs: SetRangeEndsAreThumbs(asBool()); break;
    case kTagDisplayKind: fDisplayKind = asLong(); break;
    case kTagDecimals: SetDecimals(asLong()); break;
    case kTagTitle: fTitle.Assign(*static_cast<const TQRString*>(v)); break;
    case kTagValueFactor: fValueFactor = asFloat(); break;
    default:
        for (int32 kind = 0; kind < 3; ++kind) {
            if (record.tag == kTagSkins[kind]) {
                // Only the ID is stored here; the image appears with the next LoadThumbImages.
                fSkinIDs[kind] = *static_cast<const int16*>(v);
                return true;
            }
        }
        return TGWNodePart::SetProperty(record);
    }
    fLayoutDirty = true;
    return true;
}

// The counterpart of SetProperty with the same types: booleans take one byte, skin IDs are int16,
// and the title needs an existing TQRString to assign to.
bool TGWBasicSliderPart::GetProperty(TGWPropertyRecord& record)
{
    void* out = record.out;
    if (!out)
        return TGWNodePart::GetProperty(record);
    auto putFloat = [out](float value) { *static_cast<float*>(out) = value; };
    auto putLong = [out](int32 value) { *static_cast<int32*>(out) = value; };
    auto putBool = [out](bool value) { *static_cast<uint8*>(out) = value ? 1 : 0; };
    switch (record.tag) {
    case kTagLegacyMinimum: putFloat(fValues.front()); return true;
    case kTagLegacyMaximum: putFloat(fValues.back()); return true;
    case kTagLegacyCurrent: putFloat(fValues[size_t(fCurrent)]); return true;
    case kTagThumbCount: putLong(GetThumbCount()); return true;
    case kTagSnap: putFloat(GetSnap()); return true;
    case kTagDisplayMode: putLong(fDisplayMode); return true;
    case kTagDisplayOnly: putBool(fDisplayOnly); return true;
    case kTagAddRemove: putBool(fAddRemove); return true;
    case kTagOverlap: putBool(fAllowOverlap); return true;
    case kTagEndsAsThumbs: putBool(fEndsAsThumbs); return true;
    case kTagDisplayKind: putLong(fDisplayKind); return true;
    case kTagDecimals: putLong(fDecimals); return true;
    case kTagTitle: static_cast<TQRString*>(out)->Assign(fTitle); return true;
    case kTagValueFactor: putFloat(fValueFactor); return true;
    default:
        for (int32 kind = 0; kind < 3; ++kind) {
            if (record.tag == kTagSkins[kind]) {
                *static_cast<int16*>(out) = fSkinIDs[kind];
                return true;
            }
        }
        return TGWNodePart::GetProperty(record);
    }
}

// ---- Messages and keys ---------------------------------------------------------------------------

bool TGWBasicSliderPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type == kGWMsgActivated && fEntry && sender == static_cast<IGWHandler*>(fEntry.Get())) {
        // The user typed a display value, so it is converted back before it is stored. With snap 5
        // and no conversion, typing 12 stores 10, and ShowInEntry writes that 10 back into the
        // entry.
        const float value = FromDisplayValue(fEntry->GetRealValue());
        SetThumbValues(fCurrent, &value, 1, false, false, false);
        SendToNext(kGWMsgActivated, this, nullptr);
        Invalidate();
        return true;
    }
    if (type != kGWMsgValueUpdate)
        return TGWNodePart::HandleMessage(type, sender, data);
    const auto* value = static_cast<const TGWTypedValue*>(data);
    if (!value)
        return false;
    // Undoes the division in NotifyListeners: with a divisor of 10 an incoming 5 is stored as 50
    // and sent out as 5. The value is set without notifying, so an update is not echoed to the
    // listeners.
    const float scale = GWDataScaleDivisor(GetPartInfo());
    switch (value->type) {
    case kGWTypeLong: {
        const float v = scale * float(value->longValue);
        SetThumbValues(fCurrent, &v, 1, false, false, false);
        break;
    }
    case kGWTypeFloat: {
        const float v = scale * value->floatValue;
        SetThumbValues(fCurrent, &v, 1, false, false, false);
        break;
    }
    case kGWTypeLongPair:
        SetRange(float(value->longs[0]), float(value->longs[1]), false);
        // The thumbs keep their values where they can: after a new range of 0 to 50, a thumb at 80
        // moves to 50 and one at 30 stays.
        ClampThumbs();
        break;
    case kGWTypeFloatPair:
        SetRange(value->floats[0], value->floats[1], false);
        ClampThumbs();
        break;
    default: break;
    }
    Invalidate();
    return false;
}

bool TGWBasicSliderPart::HandleKeyDown(TQREvent& event)
{
    const float v = fValues[size_t(fCurrent)];
    const float range = fValues.back() - fValues.front();
    // Shift enlarges the arrow steps only; the page keys move by a tenth of the range, 20 in a
    // range of 200. No limit is needed here, since SetThumbValues stops at the ends and, without
    // overlap, at the neighbouring thumbs.
    const float step = StepSize() * (event.modifiers[kQRModifierShift] ? 10 : 1);
    float next = v;
    switch (event.charCode) {
    case kKeyHome: next = fValues.front(); break;
    case kKeyEnd: next = fValues.back(); break;
    case kKeyPageUp: next = v + 0.1f * range; break;
    case kKeyPageDown: next = v - 0.1f * range; break;
    case kKeyLeft: next = v - step; break;
    case kKeyRight: next = v + step; break;
    default: return TGWNodePart::HandleKeyDown(event);
    }
    SetThumbValues(fCurrent, &next, 1, true, true, true);
    return true;
}

void TGWBasicSliderPart::Detach()
{
    // The entry goes first, while the slider is still attached and can remove its child.
    DropEntry();
    TGWNodePart::Detach();
    fSupport.Clear();
}

// ---- Stream --------------------------------------------------------------------------------------

float TGWBasicSliderPart::StoredValue(int32 i) const
{
    // Fills the fixed array by repeating the maximum: one thumb gives {min, v1, max, max, max}.
    // With four thumbs or more the array ends in thumb values and lacks the maximum.
    return fValues[size_t(std::min(i, fThumbCount + 1))];
}

void TGWBasicSliderPart::ApplyLegacyValues()
{
    // Runs after all tags are read, because legacy values can come in any order and depend on one
    // another. ResizeThumbs makes thumb 1 current, so the old current value lands there. The mask
    // is cleared at the end so that the values are not applied twice.
    if (fLegacyRead == 0)
        return;
    // A one-thumb record of its time, unless the block also gave the count.
    if (!fThumbCountRead)
        ResizeThumbs(1);
    if (fLegacyRead & 1)
        fValues.front() = fLegacy[0];
    if (fLegacyRead & 2)
        fValues.back() = fLegacy[1];
    if (fLegacyRead & 4)
        fValues[size_t(fCurrent)] = fLegacy[2];
    fLegacyRead = 0;
    ClampThumbs();
}

void TGWBasicSliderPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    auto readLong = [&] {
        const int32 value = TokenReadLong(stream);
        TokenCheckValue(stream);
        return value;
    };
    auto readFloat = [&] {
        const float value = TokenReadFloat(stream);
        TokenCheckValue(stream);
        return value;
    };
    auto readBool = [&] {
        const bool value = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return value;
    };
    switch (tag) {
    case kTagListeners: fSupport.ReadTag(stream); return;
    case kTagThumbCount: {
        const int32 n = std::clamp(readLong(), 1, kGWSliderMaxThumbs);
        ResizeThumbs(n);
        // Kinds without a thumb of their own take the half size of the last one in use: with one
        // thumb, kinds 1 and 2 copy kind 0.
        for (int32 kind = n; kind < 3; ++kind)
            fHalfSizes[kind] = fHalfSizes[n - 1];
        fThumbCountRead = true;
        LoadThumbImages();
        return;
    }
    case kTagValues: {
        float stored[kStoredValues];
        TokenReadFloatArray(stream, kStoredValues, stored);
        TokenCheckValue(stream);
        // Without a count the five floats stand for three thumbs between two ends, which is
        // exactly the size ResizeThumbs(3) produces.
        if (!fThumbCountRead) {
            ResizeThumbs(3);
            LoadThumbImages();
            std::copy(stored, stored + kStoredValues, fValues.begin());
            return;
        }
        // The entries that can be copied one to one: three for one thumb, five from three thumbs
        // on. With five thumbs, entries 5 and 6 repeat the last stored float until kTagAllValues,
        // written right after, replaces the whole list.
        const int32 direct = std::min(fThumbCount, 3) + 2;
        for (int32 i = 0; i <= fThumbCount + 1; ++i)
            fValues[size_t(i)] = stored[i < direct ? i : kStoredValues - 1];
        return;
    }
    case kTagAllValues: {
        std::vector<float> all;
        char c = ',';
        // Reads floats as long as a comma follows and puts any other character back for the next
        // tag. The limit lets one value too many in, so an overlong list fails the size test below
        // and is ignored instead of being cut to fit.
        while (c == ',' && all.size() <= size_t(kGWSliderMaxThumbs) + 2) {
            all.push_back(readFloat());
            if (!stream.ReadChar(c))
                break;
            if (c != ',')
                stream.UnreadChar(c);
        }
        if (all.size() == size_t(fThumbCount) + 2)
            std::copy(all.begin(), all.end(), fValues.begin());
        return;
    }
    case kTagSnap: SetSnap(readFloat()); return;
    case kTagDisplayKind: fDisplayKind = readLong(); return;
    case kTagDisplayOnly: fDisplayOnly = readBool(); return;
    case kTagAddRemove: fAddRemove = readBool(); return;
    case kTagEndsAsThumbs: SetRangeEndsAreThumbs(readBool()); return;
    case kTagOverlap: fAllowOverlap = readBool(); return;
    case kTagDecimals: SetDecimals(readLong()); return;
    case kTagDisplayMode:
        fDisplayMode = readLong();
        fDisplayModeRead = true;
        return;
    case kTagTitle: TokenReadStringInto(stream, fTitle); return;
    case kTagValueFactor: fValueFactor = readFloat(); return;
    case kTagLegacyMinimum:
        // Legacy values are only collected, with one bit each in fLegacyRead, and wait for
        // ApplyLegacyValues.
        fLegacy[0] = readFloat();
        fLegacyRead |= 1;
        return;
    case kTagLegacyMaximum:
        fLegacy[1] = readFloat();
        fLegacyRead |= 2;
        return;
    case kTagLegacyCurrent:
        fLegacy[2] = readFloat();
        fLegacyRead |= 4;
        return;
    case kTagLegacyImage:
        TokenReadShort(stream);
        TokenCheckValue(stream);
        // The image itself is dropped, but its bit still marks the record as a legacy one, so it
        // gets a single thumb if no count was read.
        fLegacyRead |= 8;
        return;
    case kTagLegacyPartID: readLong(); return;
    default: break;
    }
    for (int32 kind = 0; kind < 3; ++kind) {
        if (tag == kTagSkins[kind]) {
            fSkinIDs[kind] = TokenReadShort(stream);
            TokenCheckValue(stream);
            return;
        }
    }
    TGWNodePart::ReadTag(tag, stream);
}

void TGWBasicSliderPart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    fSupport.WriteBody(kTagListeners, stream);
    // The count has to precede the values, because ReadTag uses it to interpret both value arrays.
    TokenWriteLong(stream, kTagThumbCount, fThumbCount);
    float stored[kStoredValues];
    for (int32 i = 0; i < kStoredValues; ++i)
        stored[i] = StoredValue(i);
    TokenWriteFloatArray(stream, kTagValues, kStoredValues, stored);
    if (fThumbCount >= 4)
        TokenWriteFloatArray(stream, kTagAllValues, int32(fValues.size()), fValues.data());
    TokenWriteFloat(stream, kTagSnap, fSnap);
    for (int32 kind = 0; kind < 3; ++kind)
        TokenWriteShort(stream, kTagSkins[kind], fSkinIDs[kind]);
    TokenWriteLong(stream, kTagDisplayKind, fDisplayKind);
    TokenWriteBoolean(stream, kTagDisplayOnly, fDisplayOnly);
    TokenWriteBoolean(stream, kTagAddRemove, fAddRemove);
    TokenWriteBoolean(stream, kTagEndsAsThumbs, fEndsAsThumbs);
    TokenWriteBoolean(stream, kTagOverlap, fAllowOverlap);
    TokenWriteLong(stream, kTagDecimals, fDecimals);
    // Written even when it is 0, as AfterRead takes a missing mode for 1.
    TokenWriteLong(stream, kTagDisplayMode, fDisplayMode);
    TokenWriteString(stream, kTagTitle, fTitle);
    // Leaving out a factor of 1 loses nothing, since InitValues sets that value before reading.
    if (fValueFactor != 1.0f)
        TokenWriteFloat(stream, kTagValueFactor, fValueFactor);
}
