// Region operations by the band method: both operands are walked band by band from the top,
// the part of a band that only one operand covers goes to that side's non-overlapping
// routine, the part both cover to the overlapping routine, and every new band is merged
// into the band above it when they touch and have the same x spans. The result is built
// in a fresh box array, so the result may be either operand.
#include "QRRegion.h"

#include "QRException.h"
#include "QRMemMgr.h"
#include "QRThreadShelf.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// A window update makes and drops hundreds of regions of a rect or a few boxes (each part's
// regions, the clips it draws under). Arrays of that size go back to a shelf of the thread and
// are handed out again, instead of a round through the allocator and its freed-block checks.
constexpr int32 kSmallBoxes = 4;

// What the shelf still holds when its thread ends.
void ReleaseKeptBoxes(TQRRect* boxes) noexcept
{
    QRMemMgr::TakeBack(boxes);
    QRMemMgr::Free(boxes);
}

using TSmallArrayShelf = TQRThreadShelf<TQRRect, 32, ReleaseKeptBoxes>;

// An array for count boxes; capacity answers its size.
TQRRect* NewBoxes(int64 count, int32& capacity)
{
    if (count <= kSmallBoxes) {
        capacity = kSmallBoxes;
        if (TQRRect* boxes = TSmallArrayShelf::Take()) {
            QRMemMgr::TakeBack(boxes);
            return boxes;
        }
    } else {
        if (count > INT32_MAX / int64(sizeof(TQRRect)))
            throw TQRException(kQRErrNoMemory);
        capacity = int32(count);
    }
    return static_cast<TQRRect*>(QRMemMgr::Allocate(size_t(capacity) * sizeof(TQRRect)));
}

// A kept array counts as freed for the memory manager: freeing it again is still reported
// and cannot hand it to two regions. Sanitizer builds keep none, so that they see every free.
void FreeBoxes(TQRRect* boxes, int32 capacity) noexcept
{
    if (!boxes)
        return;
    if (capacity == kSmallBoxes && QRMemMgr::Keep(boxes)) {
        if (TSmallArrayShelf::Keep(boxes))
            return;
        QRMemMgr::TakeBack(boxes);
    }
    QRMemMgr::Free(boxes);
}

} // namespace

// The result under construction; its boxes are freed unless a region adopts them.
class TQRRegionBuffer {
public:
    TQRRegionBuffer() = default;
    TQRRegionBuffer(const TQRRegionBuffer&) = delete;
    TQRRegionBuffer& operator=(const TQRRegionBuffer&) = delete;
    ~TQRRegionBuffer() { FreeBoxes(fBoxes, fCapacity); }

    int32 Count() const { return fCount; }
    TQRRect& operator[](int32 i) { return fBoxes[i]; }
    void Truncate(int32 count) { fCount = count; }
    void Append(int32 left, int32 top, int32 right, int32 bottom)
    {
        if (fCount == fCapacity)
            Reserve(fCapacity > 0 ? int64(fCapacity) * 2 : 1);
        fBoxes[fCount++] = {left, top, right, bottom};
    }
    // Compacts a result that uses less than half its array. Failing to shrink only costs
    // memory, so the larger array is kept then.
    void Shrink() noexcept
    {
        if (fCount == 0) {
            FreeBoxes(fBoxes, fCapacity);
            fBoxes = nullptr;
            fCapacity = 0;
            return;
        }
        if (fCapacity == kSmallBoxes || fCount >= fCapacity / 2)
            return;
        try {
            if (fCount <= kSmallBoxes) {
                int32 capacity = 0;
                TQRRect* small = NewBoxes(fCount, capacity);
                std::memcpy(small, fBoxes, size_t(fCount) * sizeof(TQRRect));
                FreeBoxes(fBoxes, fCapacity);
                fBoxes = small;
                fCapacity = capacity;
            } else {
                Resize(fCount);
            }
        } catch (const TQRException&) {
        }
    }
    TQRRect* Release(int32& capacity)
    {
        capacity = fCapacity;
        fCapacity = 0;
        return std::exchange(fBoxes, nullptr);
    }

    // A guess of the result's size: results of small operands, nearly always a few boxes
    // whatever the guess, start in a small array and grow when they must.
    void Reserve(int64 capacity)
    {
        if (!fBoxes && capacity <= 2 * kSmallBoxes)
            fBoxes = NewBoxes(kSmallBoxes, fCapacity);
        else if (capacity > fCapacity)
            Resize(capacity);
    }

private:
    void Resize(int64 capacity)
    {
        if (capacity > INT32_MAX / int64(sizeof(TQRRect)))
            throw TQRException(kQRErrNoMemory);
        if (!fBoxes) {
            fBoxes = NewBoxes(capacity, fCapacity);
            return;
        }
        fBoxes = static_cast<TQRRect*>(QRMemMgr::Reallocate(fBoxes, size_t(capacity) * sizeof(TQRRect)));
        fCapacity = int32(capacity);
    }

    TQRRect* fBoxes = nullptr;
    int32 fCount = 0;
    int32 fCapacity = 0;
};

namespace {

using TBoxBuffer = TQRRegionBuffer;

// One operand: a region's boxes, or a single rect on the stack.
struct TBoxList {
    const TQRRect* boxes;
    int32 count;
    TQRRect extents;
};

TBoxList ListOf(const TQRRegion& region)
{
    TBoxList list = {region.Boxes(), region.BoxCount(), kQRZeroRect};
    region.GetBounds(list.extents);
    return list;
}

// Boxes of one band run from band to the returned end.
const TQRRect* BandEnd(const TQRRect* band, const TQRRect* end)
{
    const TQRRect* r = band;
    while (r != end && r->top == band->top)
        ++r;
    return r;
}

bool Covers(const TQRRect& box, const TQRRect& r)
{
    return box.left <= r.left && box.top <= r.top && box.right >= r.right && box.bottom >= r.bottom;
}

// The bounds of boxes in band order: the first's top, the last's bottom, the widest sides; the
// zero rect for none.
TQRRect ExtentsOf(const TQRRect* boxes, int32 count) noexcept
{
    if (count == 0)
        return kQRZeroRect;
    TQRRect extents = {boxes[0].left, boxes[0].top, boxes[0].right, boxes[count - 1].bottom};
    for (int32 i = 1; i < count; ++i) {
        extents.left = std::min(extents.left, boxes[i].left);
        extents.right = std::max(extents.right, boxes[i].right);
    }
    return extents;
}

// A result of a few boxes built on the stack; Append answers false when it is full.
class TStackBoxes {
public:
    static constexpr int32 kRoom = 16;
    int32 Count() const { return fCount; }
    TQRRect& operator[](int32 i) { return fBoxes[i]; }
    const TQRRect* Boxes() const { return fBoxes; }
    void Truncate(int32 count) { fCount = count; }
    bool Append(int32 left, int32 top, int32 right, int32 bottom)
    {
        if (fCount == kRoom)
            return false;
        fBoxes[fCount++] = {left, top, right, bottom};
        return true;
    }

private:
    TQRRect fBoxes[kRoom];
    int32 fCount = 0;
};

// Merges the band starting at curStart (the last one) into the band starting at prevStart
// when they touch and have the same x spans; answers where the last band now starts.
template <typename TOut>
int32 Coalesce(TOut& out, int32 prevStart, int32 curStart)
{
    const int32 count = out.Count() - curStart;
    if (count != curStart - prevStart || out[prevStart].bottom != out[curStart].top)
        return curStart;
    for (int32 i = 0; i < count; ++i) {
        if (out[prevStart + i].left != out[curStart + i].left || out[prevStart + i].right != out[curStart + i].right)
            return curStart;
    }
    const int32 bottom = out[curStart].bottom;
    for (int32 i = 0; i < count; ++i)
        out[prevStart + i].bottom = bottom;
    out.Truncate(curStart);
    return prevStart;
}

void CopyBand(TBoxBuffer& out, const TQRRect* r, const TQRRect* end, int32 top, int32 bottom)
{
    for (; r != end; ++r)
        out.Append(r->left, top, r->right, bottom);
}

// Adds a span to the band being built, extending its last box when they overlap or touch.
void MergeSpan(TBoxBuffer& out, int32 bandStart, const TQRRect& span, int32 top, int32 bottom)
{
    if (out.Count() > bandStart && out[out.Count() - 1].right >= span.left) {
        TQRRect& last = out[out.Count() - 1];
        last.right = std::max(last.right, span.right);
    } else {
        out.Append(span.left, top, span.right, bottom);
    }
}

void UnionBands(TBoxBuffer& out, const TQRRect* r1, const TQRRect* r1End, const TQRRect* r2,
                const TQRRect* r2End, int32 top, int32 bottom)
{
    const int32 bandStart = out.Count();
    while (r1 != r1End || r2 != r2End) {
        const bool takeFirst = r2 == r2End || (r1 != r1End && r1->left < r2->left);
        MergeSpan(out, bandStart, takeFirst ? *r1++ : *r2++, top, bottom);
    }
}

void IntersectBands(TBoxBuffer& out, const TQRRect* r1, const TQRRect* r1End, const TQRRect* r2,
                    const TQRRect* r2End, int32 top, int32 bottom)
{
    while (r1 != r1End && r2 != r2End) {
        const int32 left = std::max(r1->left, r2->left);
        const int32 right = std::min(r1->right, r2->right);
        if (left < right)
            out.Append(left, top, right, bottom);
        // Advance the box that ends first; it can meet nothing further right.
        const int32 r1Right = r1->right;
        const int32 r2Right = r2->right;
        if (r1Right <= r2Right)
            ++r1;
        if (r2Right <= r1Right)
            ++r2;
    }
}

// The spans of the minuend band r1 minus those of the subtrahend band r2; left is where the
// part of the current minuend box still to be decided begins.
void SubtractBands(TBoxBuffer& out, const TQRRect* r1, const TQRRect* r1End, const TQRRect* r2,
                   const TQRRect* r2End, int32 top, int32 bottom)
{
    int32 left = r1->left;
    const auto nextMinuend = [&] {
        if (++r1 != r1End)
            left = r1->left;
    };
    while (r1 != r1End && r2 != r2End) {
        if (r2->right <= left) {
            ++r2; // wholly to the left of what remains
        } else if (r2->left <= left) {
            // Covers the left end of what remains.
            left = r2->right;
            if (left >= r1->right)
                nextMinuend();
            else
                ++r2;
        } else if (r2->left < r1->right) {
            // Cuts into the minuend: the part before it survives.
            out.Append(left, top, r2->left, bottom);
            left = r2->right;
            if (left >= r1->right)
                nextMinuend();
            else
                ++r2;
        } else {
            // Starts beyond the minuend: the rest of it survives.
            out.Append(left, top, r1->right, bottom);
            nextMinuend();
        }
    }
    while (r1 != r1End) {
        out.Append(left, top, r1->right, bottom);
        nextMinuend();
    }
}

using TOverlapFn = void (*)(TBoxBuffer&, const TQRRect*, const TQRRect*, const TQRRect*, const TQRRect*, int32, int32);
using TNonOverlapFn = void (*)(TBoxBuffer&, const TQRRect*, const TQRRect*, int32, int32);

struct TBandOp {
    TOverlapFn overlap;
    TNonOverlapFn onlyFirst; // null: bands of one side alone are dropped
    TNonOverlapFn onlySecond;
};

constexpr TBandOp kUnionOp = {UnionBands, CopyBand, CopyBand};
constexpr TBandOp kIntersectOp = {IntersectBands, nullptr, nullptr};
constexpr TBandOp kSubtractOp = {SubtractBands, CopyBand, nullptr};

int32 ClampToInt32(int64 v) { return int32(std::clamp<int64>(v, INT32_MIN, INT32_MAX)); }

// first op second into out; both operands are not empty.
void Combine(TBoxBuffer& out, const TBandOp& op, const TBoxList& first, const TBoxList& second)
{
    out.Reserve(2 * int64(std::max(first.count, second.count)));
    const TQRRect* r1 = first.boxes;
    const TQRRect* const r1End = first.boxes + first.count;
    const TQRRect* r2 = second.boxes;
    const TQRRect* const r2End = second.boxes + second.count;
    int32 prevBand = 0;
    // Adds what fn puts out as a new band and merges it into the band above.
    const auto emit = [&](auto fn, auto... args) {
        const int32 curBand = out.Count();
        fn(out, args...);
        if (out.Count() != curBand)
            prevBand = Coalesce(out, prevBand, curBand);
    };

    // Bottom of the last band handled: the top of what is still to come.
    int32 ybot = std::min(first.extents.top, second.extents.top);
    do {
        const TQRRect* const r1BandEnd = BandEnd(r1, r1End);
        const TQRRect* const r2BandEnd = BandEnd(r2, r2End);
        int32 ytop;
        if (r1->top < r2->top) {
            const int32 top = std::max(r1->top, ybot);
            const int32 bottom = std::min(r1->bottom, r2->top);
            if (top < bottom && op.onlyFirst)
                emit(op.onlyFirst, r1, r1BandEnd, top, bottom);
            ytop = r2->top;
        } else if (r2->top < r1->top) {
            const int32 top = std::max(r2->top, ybot);
            const int32 bottom = std::min(r2->bottom, r1->top);
            if (top < bottom && op.onlySecond)
                emit(op.onlySecond, r2, r2BandEnd, top, bottom);
            ytop = r1->top;
        } else {
            ytop = r1->top;
        }
        ybot = std::min(r1->bottom, r2->bottom);
        if (ybot > ytop)
            emit(op.overlap, r1, r1BandEnd, r2, r2BandEnd, ytop, ybot);
        if (r1->bottom == ybot)
            r1 = r1BandEnd;
        if (r2->bottom == ybot)
            r2 = r2BandEnd;
    } while (r1 != r1End && r2 != r2End);

    const bool firstLeft = r1 != r1End;
    const TNonOverlapFn rest = firstLeft ? op.onlyFirst : op.onlySecond;
    const TQRRect* r = firstLeft ? r1 : r2;
    const TQRRect* const rEnd = firstLeft ? r1End : r2End;
    while (rest && r != rEnd) {
        const TQRRect* const bandEnd = BandEnd(r, rEnd);
        emit(rest, r, bandEnd, std::max(r->top, ybot), r->bottom);
        r = bandEnd;
    }
}

} // namespace

void TQRRegion::Adopt(TBoxBuffer& boxes) noexcept
{
    boxes.Shrink();
    FreeBoxes(fBoxes, fCapacity);
    fCount = boxes.Count();
    fBoxes = boxes.Release(fCapacity);
    fExtents = ExtentsOf(fBoxes, fCount);
}

void TQRRegion::CopyFrom(const TQRRect* boxes, int32 count, const TQRRect& extents)
{
    if (boxes == fBoxes)
        return;
    if (count == 0) {
        SetEmpty();
        return;
    }
    if (count > fCapacity) {
        int32 capacity = 0;
        TQRRect* storage = NewBoxes(count, capacity);
        FreeBoxes(fBoxes, fCapacity);
        fBoxes = storage;
        fCapacity = capacity;
    }
    std::memcpy(fBoxes, boxes, size_t(count) * sizeof(TQRRect));
    fCount = count;
    fExtents = extents;
}

// The shortcuts spare the band walk when one side is empty or one box holds the other.
void TQRRegion::UnionWith(const TQRRect* boxes, int32 count, const TQRRect& extents)
{
    if (count == 0 || boxes == fBoxes || (fCount == 1 && Covers(fBoxes[0], extents)))
        return;
    if (fCount == 0 || (count == 1 && Covers(boxes[0], fExtents))) {
        CopyFrom(boxes, count, extents);
        return;
    }
    TBoxBuffer out;
    Combine(out, kUnionOp, ListOf(*this), {boxes, count, extents});
    Adopt(out);
}

TQRRegion::TQRRegion(const TQRRegion& other) { CopyFrom(other.fBoxes, other.fCount, other.fExtents); }

TQRRegion::TQRRegion(TQRRegion&& other) noexcept { SwapWith(other); }

TQRRegion& TQRRegion::operator=(const TQRRegion& other)
{
    CopyFrom(other.fBoxes, other.fCount, other.fExtents);
    return *this;
}

TQRRegion& TQRRegion::operator=(TQRRegion&& other) noexcept
{
    if (&other != this) {
        SetEmpty();
        SwapWith(other);
    }
    return *this;
}

void TQRRegion::SwapWith(TQRRegion& other) noexcept
{
    std::swap(fCapacity, other.fCapacity);
    std::swap(fCount, other.fCount);
    std::swap(fBoxes, other.fBoxes);
    std::swap(fExtents, other.fExtents);
}

TQRRegion::~TQRRegion() { FreeBoxes(fBoxes, fCapacity); }

void TQRRegion::SetEmpty() noexcept
{
    FreeBoxes(fBoxes, fCapacity);
    fBoxes = nullptr;
    fCapacity = 0;
    fCount = 0;
    fExtents = kQRZeroRect;
}

void TQRRegion::SetRect(const TQRRect& rect)
{
    if (rect.IsEmpty())
        SetEmpty();
    else
        CopyFrom(&rect, 1, rect);
}

void TQRRegion::UnionRect(const TQRRect& rect)
{
    if (!rect.IsEmpty())
        UnionWith(&rect, 1, rect);
}

void TQRRegion::Union(const TQRRegion& other) { UnionWith(other.fBoxes, other.fCount, other.fExtents); }

void TQRRegion::Subtract(const TQRRegion& other)
{
    if (&other == this) {
        SetEmpty();
        return;
    }
    if (fCount == 0 || other.fCount == 0 || !fExtents.Overlaps(other.fExtents))
        return;
    // Parts side by side: the other's boxes, in bands from the top, may all miss this one.
    const TQRRect* box = other.fBoxes;
    const TQRRect* const end = box + other.fCount;
    while (box != end && box->top < fExtents.bottom && !box->Overlaps(fExtents))
        ++box;
    if (box == end || box->top >= fExtents.bottom)
        return;
    // A part behind one in front of it: a box of the other's holding this one leaves nothing.
    // Such a box starts in a band at or above this one's top.
    for (const TQRRect* b = box; b != end && b->top <= fExtents.top; ++b) {
        if (Covers(*b, fExtents)) {
            SetEmpty();
            return;
        }
    }
    if (fCount == 1) {
        if (other.fCount == 1)
            SubtractOneRect(*box);
        else
            SubtractFromOneRect(other, box, end);
        return;
    }
    TBoxBuffer out;
    Combine(out, kSubtractOp, ListOf(*this), ListOf(other));
    Adopt(out);
}

// One rect less another that cuts into it without holding it: at most a band above the cut,
// one beside it (a box on either side) and one below. The side band is narrower than the
// whole width, so no two bands merge, and the boxes come out canonical.
void TQRRegion::SubtractOneRect(const TQRRect& cut)
{
    const TQRRect a = fBoxes[0];
    TQRRect boxes[4];
    int32 count = 0;
    if (cut.top > a.top)
        boxes[count++] = {a.left, a.top, a.right, cut.top};
    const int32 top = std::max(a.top, cut.top);
    const int32 bottom = std::min(a.bottom, cut.bottom);
    if (cut.left > a.left)
        boxes[count++] = {a.left, top, cut.left, bottom};
    if (cut.right < a.right)
        boxes[count++] = {cut.right, top, a.right, bottom};
    if (cut.bottom < a.bottom)
        boxes[count++] = {a.left, cut.bottom, a.right, a.bottom};
    CopyFrom(boxes, count, ExtentsOf(boxes, count));
}

// This one rect less the other's boxes from the first that meets it on: the band walk with a
// single box on one side, each of the other's bands cutting its span into the gaps between
// its boxes, and the rect's whole span between and around those bands. The few boxes of the
// result are gathered on the stack and copied into the region's own array; a result too large
// for that takes the general walk.
void TQRRegion::SubtractFromOneRect(const TQRRegion& other, const TQRRect* box, const TQRRect* end)
{
    const TQRRect a = fBoxes[0];
    TStackBoxes out;
    int32 prevBand = 0;
    const auto closeBand = [&](int32 curBand) {
        if (out.Count() != curBand)
            prevBand = Coalesce(out, prevBand, curBand);
    };
    bool fits = true;
    int32 y = a.top;
    while (fits && box != end && box->top < a.bottom) {
        const TQRRect* const bandEnd = BandEnd(box, end);
        if (box->top > y) {
            const int32 curBand = out.Count();
            fits = out.Append(a.left, y, a.right, box->top);
            closeBand(curBand);
        }
        const int32 top = std::max(box->top, y);
        const int32 bottom = std::min(box->bottom, a.bottom);
        const int32 curBand = out.Count();
        int32 x = a.left;
        for (const TQRRect* r = box; fits && r != bandEnd && r->left < a.right && x < a.right; ++r) {
            if (r->right <= x)
                continue;
            if (r->left > x)
                fits = out.Append(x, top, r->left, bottom);
            x = r->right;
        }
        if (fits && x < a.right)
            fits = out.Append(x, top, a.right, bottom);
        closeBand(curBand);
        y = bottom;
        box = bandEnd;
    }
    if (fits && y < a.bottom) {
        const int32 curBand = out.Count();
        fits = out.Append(a.left, y, a.right, a.bottom);
        closeBand(curBand);
    }
    if (!fits) {
        TBoxBuffer whole;
        Combine(whole, kSubtractOp, ListOf(*this), ListOf(other));
        Adopt(whole);
        return;
    }
    CopyFrom(out.Boxes(), out.Count(), ExtentsOf(out.Boxes(), out.Count()));
}

void TQRRegion::IntersectRect(const TQRRect& rect)
{
    if (fCount == 0)
        return;
    if (rect.IsEmpty() || !fExtents.Overlaps(rect)) {
        SetEmpty();
        return;
    }
    // A clip narrowed to a cell, a row at a time: a rect around the region changes nothing, and
    // one box is cut in place, without a band walk or a new buffer.
    if (Covers(rect, fExtents))
        return;
    if (fCount == 1) {
        fBoxes[0].Intersect(rect);
        fExtents = fBoxes[0];
        return;
    }
    TBoxBuffer out;
    Combine(out, kIntersectOp, ListOf(*this), {&rect, 1, rect});
    Adopt(out);
}

void TQRRegion::Offset(int32 dx, int32 dy)
{
    if (fCount == 0)
        return;
    const bool fits = int64(fExtents.left) + dx >= INT32_MIN && int64(fExtents.right) + dx <= INT32_MAX
                      && int64(fExtents.top) + dy >= INT32_MIN && int64(fExtents.bottom) + dy <= INT32_MAX;
    if (fits) {
        for (int32 i = 0; i < fCount; ++i)
            fBoxes[i].Offset(dx, dy);
        fExtents.Offset(dx, dy);
        return;
    }
    // Boxes pushed past the limits are cut there; bands that lose different boxes may then
    // match their neighbours, so the result is rebuilt band by band.
    TBoxBuffer out;
    out.Reserve(fCount);
    int32 prevBand = 0;
    const TQRRect* const end = fBoxes + fCount;
    for (const TQRRect* band = fBoxes; band != end;) {
        const TQRRect* const bandEnd = BandEnd(band, end);
        const int32 top = ClampToInt32(int64(band->top) + dy);
        const int32 bottom = ClampToInt32(int64(band->bottom) + dy);
        const int32 curBand = out.Count();
        for (const TQRRect* r = band; top < bottom && r != bandEnd; ++r) {
            const int32 left = ClampToInt32(int64(r->left) + dx);
            const int32 right = ClampToInt32(int64(r->right) + dx);
            if (left < right)
                out.Append(left, top, right, bottom);
        }
        if (out.Count() != curBand)
            prevBand = Coalesce(out, prevBand, curBand);
        band = bandEnd;
    }
    Adopt(out);
}

int32 TQRRegion::RectInRegion(const TQRRect& rect) const noexcept
{
    if (fCount == 0 || !fExtents.Overlaps(rect))
        return kQRRectOutside;
    // Walk the boxes with (x, y) at the first point of the rect not yet known to be covered.
    bool partIn = false;
    bool partOut = false;
    int32 x = rect.left;
    int32 y = rect.top;
    for (const TQRRect* box = fBoxes; box != fBoxes + fCount; ++box) {
        if (box->bottom <= y)
            continue; // above the part still to be decided
        if (box->top > y) {
            partOut = true; // a strip above this band is uncovered
            if (partIn || box->top >= rect.bottom)
                break;
            y = box->top;
        }
        if (box->right <= x)
            continue;
        if (box->left > x) {
            partOut = true; // a gap on the left
            if (partIn)
                break;
        }
        if (box->left < rect.right) {
            partIn = true;
            if (partOut)
                break;
        }
        if (box->right < rect.right)
            break; // boxes of a band never touch, so the rest of this row is uncovered
        y = box->bottom;
        if (y >= rect.bottom)
            break;
        x = rect.left;
    }
    if (!partIn)
        return kQRRectOutside;
    return y < rect.bottom ? kQRRectPartlyInside : kQRRectInside;
}

std::unique_ptr<TQRRegion> TQRRegion::Clone() const { return std::make_unique<TQRRegion>(*this); }

TQRRegionIterator::TQRRegionIterator(const TQRRegion* region, const TQRRect* fallback)
    : fRegion(region), fFallback(fallback ? *fallback : kQRZeroRect), fHasFallback(fallback != nullptr)
{
    Reset();
}

TQRRegionIterator::~TQRRegionIterator()
{
    if (fMerged != fHeld)
        QRMemMgr::Free(fMerged);
}

void TQRRegionIterator::Reset()
{
    fIndex = 0;
    fUsed = 1;
    fFallbackPending = fRegion == nullptr && fHasFallback;
    const int32 count = fRegion ? fRegion->BoxCount() : 0;
    if (count > fFlagCount) {
        void* flags = QRMemMgr::Allocate(size_t(count));
        if (fMerged != fHeld)
            QRMemMgr::Free(fMerged);
        fMerged = static_cast<bool*>(flags);
        fFlagCount = count;
    }
    // Every drawing call walks its clip: the held flags are cleared in one store, not a call.
    if (fMerged == fHeld)
        std::memset(fHeld, 0, sizeof(fHeld));
    else
        std::fill_n(fMerged, count, false);
}

const TQRRect* TQRRegionIterator::First()
{
    Reset();
    if (!fRegion)
        return fHasFallback ? &fFallback : nullptr;
    if (fRegion->IsEmpty())
        return nullptr;
    MergeDownward();
    return &fCurrent;
}

const TQRRect* TQRRegionIterator::Next()
{
    if (!fRegion)
        return nullptr;
    const int32 count = fRegion->BoxCount();
    if (++fUsed > count)
        return nullptr;
    do
        ++fIndex;
    while (fIndex < count && fMerged[fIndex]);
    if (fIndex >= count)
        return nullptr;
    MergeDownward();
    return &fCurrent;
}

bool TQRRegionIterator::More()
{
    if (!fRegion)
        return std::exchange(fFallbackPending, false);
    return fUsed <= fRegion->BoxCount();
}

// Absorbs the boxes stacked exactly under the current one, band after band.
void TQRRegionIterator::MergeDownward()
{
    const TQRRect* const boxes = fRegion->Boxes();
    const int32 count = fRegion->BoxCount();
    fCurrent = boxes[fIndex];
    for (int32 i = fIndex + 1; i < count && boxes[i].top <= fCurrent.bottom; ++i) {
        const TQRRect& box = boxes[i];
        if (!fMerged[i] && box.top == fCurrent.bottom && box.left == fCurrent.left && box.right == fCurrent.right) {
            fCurrent.bottom = box.bottom;
            fMerged[i] = true;
            ++fUsed;
        }
    }
}
