// A set of pixels made of rectangles, kept as a y-sorted list of boxes in horizontal bands.
//
// The list is canonical after every operation, so equal sets have equal box lists:
// - boxes are sorted by top, then by left;
// - a band is a run of boxes with the same top and bottom; bands do not overlap;
// - boxes of a band are disjoint and never touch;
// - two bands that touch vertically never have the same left and right edges box for box
//   (such bands are merged);
// - the extents are the exact bounding box, {0, 0, 0, 0} when the region is empty.
// Coordinates use the whole int32 range.
//
// Boxes come from QRMemMgr. An operation builds its result in a new box array and replaces
// the old one only at the end, so a failed allocation throws 0x80010002 and leaves the
// region as it was.
#pragma once

#include "QRRect.h"

#include <memory>

// Answers of TQRRegion::RectInRegion.
inline constexpr int32 kQRRectOutside = 0;
inline constexpr int32 kQRRectInside = 1;
inline constexpr int32 kQRRectPartlyInside = 2;

class TQRRegionBuffer;

class TQRRegion {
public:
    TQRRegion() noexcept = default;
    TQRRegion(const TQRRegion& other);
    TQRRegion(TQRRegion&& other) noexcept;
    TQRRegion& operator=(const TQRRegion& other);
    TQRRegion& operator=(TQRRegion&& other) noexcept;
    ~TQRRegion();

    void SetEmpty() noexcept;
    // An empty rect empties the region.
    void SetRect(const TQRRect& rect);
    // An empty rect changes nothing.
    void UnionRect(const TQRRect& rect);
    void Union(const TQRRegion& other);
    void Subtract(const TQRRegion& other);
    void IntersectRect(const TQRRect& rect);
    // Pixels moved beyond the int32 range are dropped.
    void Offset(int32 dx, int32 dy);

    bool IsEmpty() const noexcept { return fCount == 0; }
    // kQRRectOutside, kQRRectInside or kQRRectPartlyInside.
    int32 RectInRegion(const TQRRect& rect) const noexcept;
    void GetBounds(TQRRect& out) const noexcept { out = fExtents; }
    std::unique_ptr<TQRRegion> Clone() const;

    // The canonical boxes, for walkers that need them unmerged.
    int32 BoxCount() const noexcept { return fCount; }
    const TQRRect* Boxes() const noexcept { return fBoxes; }

private:
    void CopyFrom(const TQRRect* boxes, int32 count, const TQRRect& extents);
    void UnionWith(const TQRRect* boxes, int32 count, const TQRRect& extents);
    void SubtractOneRect(const TQRRect& cut);
    void SubtractFromOneRect(const TQRRegion& other, const TQRRect* box, const TQRRect* end);
    void Adopt(TQRRegionBuffer& boxes) noexcept;
    void SwapWith(TQRRegion& other) noexcept;

    int32 fCapacity = 0;
    int32 fCount = 0;
    TQRRect* fBoxes = nullptr;
    TQRRect fExtents = kQRZeroRect;
};

// Walks a region rectangle by rectangle, each column of equal boxes stacked across bands
// answered as one tall rect:
//     for (const TQRRect* r = it.First(); it.More(); r = it.Next()) ...
// Without a region it answers the fallback rect once, or nothing when there is none.
// The region must not change while it is walked.
class TQRRegionIterator {
public:
    TQRRegionIterator(const TQRRegion* region, const TQRRect* fallback);
    TQRRegionIterator(const TQRRegionIterator&) = delete;
    TQRRegionIterator& operator=(const TQRRegionIterator&) = delete;
    ~TQRRegionIterator();

    void Reset();
    const TQRRect* First();
    const TQRRect* Next();
    bool More();

private:
    void MergeDownward();

    const TQRRegion* fRegion;
    TQRRect fFallback;
    bool fHasFallback;
    bool fFallbackPending = false;
    int32 fIndex = 0;
    TQRRect fCurrent = kQRZeroRect;
    int32 fUsed = 1;
    // Regions of a few boxes, nearly every clip, are walked without an allocation.
    static constexpr int32 kHeldFlags = 16;
    bool fHeld[kHeldFlags];
    int32 fFlagCount = kHeldFlags;
    bool* fMerged = fHeld;
};
